// The whole call under Wine: Quorvel through IDispatch::Invoke on the DLL,
// as Excel makes it (every argument by reference), on 10^3 to 10^6 seeded
// points, beside the floor of one plain read of every cell and one
// VariantChangeTypeEx per cell, in the same process.
//
//   quorvel_bench_call DLL_PATH JSON_OUT [REPETITIONS]
//
// Each case runs REPETITIONS times (5), all cases interleaved in a shuffled
// order per round; the JSON holds the fastest time per call of each case
// and, for the Range cases, the calls the Range received per call.
#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/worksheet/range_double.h"
#include "bench/point_sets.h"
#include "geometry/hull.h"
#include "automation/holders.h"

using quorvel::Point;
using quorvel::test::RangeDouble;
using quorvel::automation::ComRef;
using quorvel::automation::SafeArray;
using quorvel::automation::Variant;

namespace {

constexpr DISPID quorvel_id = 0x60030001;

double now_seconds() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency;
}

ComRef<IDispatch> create_object(const wchar_t* dll_path) {
  HMODULE module = LoadLibraryW(dll_path);
  if (!module) return {};
  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  auto get_class_object =
      reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
  // The class identifier of QuorvelFunctions, as the type library gives it.
  ComRef<ITypeLib> library;
  if (!get_class_object || FAILED(LoadTypeLibEx(dll_path, REGKIND_NONE, library.out()))) return {};
  CLSID clsid = CLSID_NULL;
  for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
    TYPEKIND kind;
    library->GetTypeInfoType(i, &kind);
    if (kind != TKIND_COCLASS) continue;
    ComRef<ITypeInfo> info;
    library->GetTypeInfo(i, info.out());
    TYPEATTR* attributes = nullptr;
    info->GetTypeAttr(&attributes);
    clsid = attributes->guid;
    info->ReleaseTypeAttr(attributes);
  }
  ComRef<IClassFactory> factory;
  if (FAILED(get_class_object(clsid, IID_IClassFactory, reinterpret_cast<void**>(factory.out())))) return {};
  ComRef<IDispatch> object;
  factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(object.out()));
  return object;
}


// rows x columns VARIANTs (bounds from 1), element (r, c) made by `element`.
Variant variant_table(int32_t rows, int32_t columns, const std::function<void(VARIANT&, int32_t, int32_t)>& element) {
  SafeArray array = SafeArray::create(VT_VARIANT, {1, rows}, {1, columns});
  VARIANT* data = nullptr;
  SafeArrayAccessData(array.get(), reinterpret_cast<void**>(&data));
  // The row index varies fastest.
  for (int32_t c = 1; c <= columns; ++c)
    for (int32_t r = 1; r <= rows; ++r) element(data[(c - 1) * rows + (r - 1)], r, c);
  SafeArrayUnaccessData(array.get());
  return Variant::owning_array(array.release(), VT_VARIANT);
}

Variant points_of_variants(const std::vector<Point>& points) {
  return variant_table(static_cast<int32_t>(points.size()), 2, [&](VARIANT& v, int32_t r, int32_t c) {
    V_VT(&v) = VT_R8;
    V_R8(&v) = c == 1 ? points[r - 1].x : points[r - 1].y;
  });
}

Variant points_of_doubles(const std::vector<Point>& points) {
  const int32_t rows = static_cast<int32_t>(points.size());
  SafeArray array = SafeArray::create(VT_R8, {1, rows}, {1, 2});
  double* data = nullptr;
  SafeArrayAccessData(array.get(), reinterpret_cast<void**>(&data));
  for (int32_t r = 0; r < rows; ++r) {
    data[r] = points[r].x;
    data[rows + r] = points[r].y;
  }
  SafeArrayUnaccessData(array.get());
  return Variant::owning_array(array.release(), VT_R8);
}

Variant all_selected(int32_t rows) {
  return variant_table(rows, 1, [](VARIANT& v, int32_t, int32_t) {
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = VARIANT_TRUE;
  });
}

// Quorvel(points, selection, order, ratio) through Invoke, each argument a
// reference to the caller's variable as Excel passes it. The caller's
// selection variable is reset afterwards (a missing one receives the table),
// outside the timed region. Returns the seconds of the Invoke alone.
double time_quorvel(IDispatch* object, Variant& points, const Variant& selection,
                    const Variant& order) {
  Variant selection_variable(selection), order_variable(order), ratio = Variant::missing();
  Variant arguments[4];
  // Last argument first.
  Variant* variables[4] = {&ratio, &order_variable, &selection_variable, &points};
  for (int i = 0; i < 4; ++i) {
    V_VT(&arguments[i].get()) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&arguments[i].get()) = &variables[i]->get();
  }
  DISPPARAMS parameters = {reinterpret_cast<VARIANT*>(arguments), nullptr, 4, 0};
  Variant result;
  EXCEPINFO exception = {};
  UINT argument_error = 0;
  const double start = now_seconds();
  const HRESULT hr = object->Invoke(quorvel_id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                    &parameters, result.out(), &exception, &argument_error);
  const double seconds = now_seconds() - start;
  if (FAILED(hr)) {
    std::fprintf(stderr, "Quorvel failed: 0x%08lx\n", static_cast<unsigned long>(hr));
    std::exit(1);
  }
  for (Variant& argument : arguments) V_VT(&argument.get()) = VT_EMPTY;  // references only
  return seconds;
}

// Times one pass over every cell of the VARIANT array, `value(cell)` giving
// the double each cell adds to the sink.
template <class Value>
double time_pass(const Variant& points, double& sink, Value&& value) {
  SAFEARRAY* array = V_ARRAY(&points.get());
  const double start = now_seconds();
  VARIANT* data = nullptr;
  SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
  const size_t cells = static_cast<size_t>(array->rgsabound[0].cElements) * array->rgsabound[1].cElements;
  double total = 0;
  for (size_t i = 0; i < cells; ++i) total += value(data[i]);
  SafeArrayUnaccessData(array);
  const double seconds = now_seconds() - start;
  sink += total;
  return seconds;
}

// The floor: one plain pass that reads every cell.
double time_plain_read(const Variant& points, double& sink) {
  return time_pass(points, sink,
                   [](const VARIANT& cell) { return V_VT(&cell) == VT_R8 ? V_R8(&cell) : 0.0; });
}

// One VariantChangeTypeEx to VT_R8 per cell.
double time_change_type(const Variant& points, double& sink) {
  VARIANT converted;
  VariantInit(&converted);
  return time_pass(points, sink, [&](VARIANT& cell) {
    VariantChangeTypeEx(&converted, &cell, LOCALE_USER_DEFAULT, 0, VT_R8);
    return V_R8(&converted);
  });
}

// The fresh memory a call with no selection argument must fill: the
// selection table it leaves in the caller's variable ((n + 1) x 2 VARIANTs,
// column 1 true), which the caller frees. (The point table and the hull's
// link table are kept from one call to the next.) On a machine where first
// touching a page is slow this, not reading, bounds the call.
double time_selection_table(int32_t rows, double& sink) {
  const double start = now_seconds();
  SafeArray table = SafeArray::create(VT_VARIANT, {0, rows}, {0, 1});
  VARIANT* data = nullptr;
  SafeArrayAccessData(table.get(), reinterpret_cast<void**>(&data));
  for (int32_t i = 1; i <= rows; ++i) {
    V_VT(&data[rows + 1 + i]) = VT_BOOL;
    V_BOOL(&data[rows + 1 + i]) = VARIANT_TRUE;
  }
  sink += V_BOOL(&data[rows + 1 + rows]);
  SafeArrayUnaccessData(table.get());
  return now_seconds() - start;
}

struct Case {
  std::string name;
  int32_t rows;
  std::function<double()> run;  // seconds of one call
  std::function<int()> calls;   // calls into the Range per call; -1 when none
  double best = 1e300;
  int range_calls = -1;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: quorvel_bench_call DLL_PATH JSON_OUT [REPETITIONS]\n");
    return 2;
  }
  const int repetitions = argc > 3 ? _wtoi(argv[3]) : 5;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int status = 0;
  {
    ComRef<IDispatch> object = create_object(argv[1]);
    if (!object) {
      std::fprintf(stderr, "cannot create QuorvelFunctions from the DLL\n");
      return 1;
    }
    double sink = 0;
    struct Inputs {
      std::vector<Point> points;
      Variant variants, doubles, selection;
      ComRef<RangeDouble> range, range_cells;
    };
    std::vector<Inputs> inputs;
    std::vector<Case> cases;
    // QUORVEL_BENCH_CALL_SIZES="1000000" runs some sizes only.
    std::vector<int32_t> sizes = {1000, 10000, 100000, 1000000};
    if (const char* chosen = std::getenv("QUORVEL_BENCH_CALL_SIZES")) {
      sizes.clear();
      for (const char* p = chosen; *p;) {
        char* end = nullptr;
        const long n = std::strtol(p, &end, 10);
        if (end == p) break;
        if (n > 0) sizes.push_back(static_cast<int32_t>(n));
        p = end;
      }
    }
    inputs.reserve(std::size(sizes));
    for (int32_t n : sizes) {
      Inputs& in = inputs.emplace_back();
      in.points = quorvel::bench::make_point_set(quorvel::bench::PointSetKind::square, n);
      in.variants = points_of_variants(in.points);
      in.doubles = points_of_doubles(in.points);
      in.selection = all_selected(n);
      in.range = RangeDouble::with_points(in.points);
      in.range->serve_blocks(true);
      in.range_cells = RangeDouble::with_points(in.points);
    }
    for (size_t s = 0; s < std::size(sizes); ++s) {
      Inputs* in = &inputs[s];
      const int32_t n = sizes[s];
      IDispatch* o = object.get();
      const auto no_calls = [] { return -1; };
      cases.push_back({"plain_read", n, [in, &sink] { return time_plain_read(in->variants, sink); }, no_calls});
      cases.push_back({"change_type", n, [in, &sink] { return time_change_type(in->variants, sink); }, no_calls});
      cases.push_back({"selection_table", n, [n, &sink] { return time_selection_table(n, sink); }, no_calls});
      cases.push_back({"hull_alone", n,
                       [in, &sink] {
                         const double start = now_seconds();
                         sink += static_cast<double>(quorvel::hull_vertices(in->points).size());
                         return now_seconds() - start;
                       },
                       no_calls});
      cases.push_back({"variant_array", n, [in, o] { return time_quorvel(o, in->variants, Variant::missing(), Variant::missing()); }, no_calls});
      cases.push_back({"r8_array", n, [in, o] { return time_quorvel(o, in->doubles, Variant::missing(), Variant::missing()); }, no_calls});
      cases.push_back({"selection", n, [in, o] { return time_quorvel(o, in->variants, in->selection, Variant::missing()); }, no_calls});
      cases.push_back({"order_2", n, [in, o] { return time_quorvel(o, in->variants, Variant::missing(), Variant::from_int32(2)); }, no_calls});
      // Quorvel over a Range, with the calls the Range received.
      const auto range_case = [&](const char* name, RangeDouble* range) {
        auto calls_before = std::make_shared<int>(0);
        cases.push_back({name, n,
                         [range, o, calls_before] {
                           Variant argument = range->argument();
                           *calls_before = range->host_calls();
                           return time_quorvel(o, argument, Variant::missing(), Variant::missing());
                         },
                         [range, calls_before] { return range->host_calls() - *calls_before; }});
      };
      range_case("range", in->range.get());
      // A Range that cannot be read as a block: every cell is one call.
      if (n <= 100000) range_case("range_cell_by_cell", in->range_cells.get());
    }
    std::mt19937 shuffle(20261218);
    std::vector<size_t> order(cases.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (int round = 0; round < repetitions; ++round) {
      std::shuffle(order.begin(), order.end(), shuffle);
      for (size_t i : order) {
        Case& c = cases[i];
        // Small cases run often enough to be timed well; the time is per call.
        const int calls = std::max(1, 1000000 / c.rows / 10);
        double total = 0;
        for (int k = 0; k < calls; ++k) total += c.run();
        c.best = std::min(c.best, total / calls);
        c.range_calls = c.calls();
      }
    }
    FILE* out = _wfopen(argv[2], L"w");
    if (!out) return 1;
    std::fprintf(out, "{\"bits\": %d, \"results\": [\n", static_cast<int>(sizeof(void*) * 8));
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      std::fprintf(out, "  {\"name\": \"%s\", \"rows\": %d, \"seconds\": %.9g, \"range_calls\": %d}%s\n",
                   c.name.c_str(), c.rows, c.best, c.range_calls, i + 1 < cases.size() ? "," : "");
    }
    std::fprintf(out, "], \"sink\": %g}\n", sink);
    std::fclose(out);
  }
  CoUninitialize();
  return status;
}
