// Quorvel through the XLL under Wine, in the tests' XLL host, at 10^5 and
// 10^6 rows of seeded points on the model sheet, beside a plain read of the
// same XLOPER12 cells and beside the COM call on the same points (through
// IDispatch::Invoke with a Range stand-in that serves blocks, as Excel's
// Range does), in one process.
//
//   quorvel_bench_xll XLL_PATH DLL_PATH JSON_OUT [REPETITIONS]
//
// Cases, each the fastest of REPETITIONS (5), interleaved in a shuffled
// order per round:
//   xll_call     the whole call as Excel makes it, the host's xlCoerce included;
//   xll_own      the same call less the time the host spent in xlCoerce: the
//                XLL's own time (xll_own_less_free: less its xlFree too);
//   hull_alone   the hull builder alone on the same points;
//   plain_read   one pass reading every coerced cell as a double (the cells
//                coerced outside the timed region);
//   com_range    Quorvel through the COM add-in over a Range of the points.
#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "addin/generated_interfaces.h"
#include "tests/worksheet/range_double.h"
#include "bench/point_sets.h"
#include "geometry/hull.h"
#include "tests/xll/xll_host.h"
#include "automation/holders.h"

using quorvel::Point;
using quorvel::test::RangeDouble;
using quorvel::test::xll::Argument;
using quorvel::test::xll::Host;
using quorvel::automation::ComRef;
using quorvel::automation::Variant;
namespace xl = quorvel::xll;

namespace {

constexpr DISPID quorvel_id = 0x60030001;

double now_seconds() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / Host::ticks_per_second();
}

ComRef<IDispatch> create_object(const wchar_t* dll_path) {
  HMODULE module = LoadLibraryW(dll_path);
  if (!module) return {};
  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  auto get_class_object =
      reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
  ComRef<IClassFactory> factory;
  if (!get_class_object || FAILED(get_class_object(CLSID_QuorvelFunctions, IID_PPV_ARGS(factory.out())))) return {};
  ComRef<IDispatch> object;
  factory->CreateInstance(nullptr, IID_PPV_ARGS(object.out()));
  return object;
}

// Quorvel(range) through Invoke, every argument by reference as Excel passes
// it, the optional ones missing.
double time_com(IDispatch* object, RangeDouble* range) {
  Variant points = range->argument();
  Variant omitted[3] = {Variant::missing(), Variant::missing(), Variant::missing()};
  Variant* variables[4] = {&omitted[0], &omitted[1], &omitted[2], &points};  // last first
  VARIANT arguments[4];
  for (int i = 0; i < 4; ++i) {
    V_VT(&arguments[i]) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&arguments[i]) = &variables[i]->get();
  }
  DISPPARAMS parameters = {arguments, nullptr, 4, 0};
  Variant result;
  EXCEPINFO exception = {};
  UINT argument_error = 0;
  const double start = now_seconds();
  const HRESULT hr = object->Invoke(quorvel_id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters,
                                    result.out(), &exception, &argument_error);
  const double seconds = now_seconds() - start;
  if (FAILED(hr) || result.type() != (VT_ARRAY | VT_VARIANT)) {
    std::fprintf(stderr, "Quorvel through COM failed: 0x%08lx\n", static_cast<unsigned long>(hr));
    std::exit(1);
  }
  return seconds;
}

struct XllTimes {
  double call;
  double own;            // less the host's xlCoerce
  double own_less_free;  // less its xlCoerce and xlFree
};

XllTimes time_xll(Host& host, const std::string& a1) {
  std::vector<Argument> arguments;
  arguments.push_back(Argument::reference(a1));
  const double coerced_before = host.coerce_seconds();
  const double freed_before = host.free_seconds();
  const double start = now_seconds();
  const auto result = host.call(L"Quorvel", std::move(arguments));
  const double seconds = now_seconds() - start;
  if (result.type != xl::xltypeMulti) {
    std::fprintf(stderr, "Quorvel through the XLL gave no polygon\n");
    std::exit(1);
  }
  const double own = seconds - (host.coerce_seconds() - coerced_before);
  return {seconds, own, own - (host.free_seconds() - freed_before)};
}

// One pass over the coerced cells, each read as a double.
double time_plain_read(Host& host, const std::string& a1, double& sink) {
  Argument reference = Argument::reference(a1);
  xl::XLOPER12 to_values{};
  to_values.xltype = xl::xltypeNum;
  to_values.val.num = xl::xltypeMulti;
  xl::XLOPER12* arguments[2] = {reference.get(), &to_values};
  xl::XLOPER12 cells{};
  if (host.callback(xl::xlCoerce, 2, arguments, &cells) != xl::xlretSuccess) std::exit(1);
  const double start = now_seconds();
  const size_t count = static_cast<size_t>(cells.val.array.rows) * static_cast<size_t>(cells.val.array.columns);
  double total = 0;
  for (size_t i = 0; i < count; ++i) {
    const xl::XLOPER12& cell = cells.val.array.lparray[i];
    total += cell.xltype == xl::xltypeNum ? cell.val.num : 0.0;
  }
  const double seconds = now_seconds() - start;
  sink += total;
  xl::XLOPER12* freed[1] = {&cells};
  host.callback(xl::xlFree, 1, freed, &to_values);
  return seconds;
}

struct Case {
  std::string name;
  int32_t rows;
  std::function<double()> run;
  double best = 1e300;
  std::string set = {};
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: quorvel_bench_xll XLL_PATH DLL_PATH JSON_OUT [REPETITIONS]\n");
    return 2;
  }
  const int repetitions = argc > 4 ? _wtoi(argv[4]) : 5;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    Host host;
    ComRef<IDispatch> object = create_object(argv[2]);
    if (!host.open(argv[1]) || !object) {
      std::fprintf(stderr, "cannot open the XLL or create the COM object\n");
      return 1;
    }
    double sink = 0;
    std::vector<Case> cases;
    std::vector<ComRef<RangeDouble>> ranges;
    std::vector<std::shared_ptr<std::pair<double, double>>> owns;
    int32_t column = 0;
    // The square set, and the circle set, where most rows stay beside any
    // box and the filter must not cost more than it saves.
    using quorvel::bench::PointSetKind;
    const std::pair<PointSetKind, int32_t> tables[] = {
        {PointSetKind::square, 100000}, {PointSetKind::square, 1000000}, {PointSetKind::circle, 1000000}};
    std::vector<std::string> set_names;
    for (const auto& [kind, n] : tables) {
      const std::vector<Point> points = quorvel::bench::make_point_set(kind, n);
      set_names.emplace_back(quorvel::bench::point_set_name(kind));
      std::vector<double> xs, ys;
      for (const Point& p : points) {
        xs.push_back(p.x);
        ys.push_back(p.y);
      }
      host.sheet().set_numbers(0, column, xs);
      host.sheet().set_numbers(0, column + 1, ys);
      const std::string first(1, static_cast<char>('A' + column)), second(1, static_cast<char>('B' + column));
      const std::string a1 = first + "1:" + second + std::to_string(n);
      column += 2;
      ranges.push_back(RangeDouble::with_points(points));
      ranges.back()->serve_blocks(true);
      RangeDouble* range = ranges.back().get();
      // The XLL's own time is taken from the same calls as the whole call's.
      auto own = std::make_shared<std::pair<double, double>>(1e300, 1e300);
      cases.push_back({"xll_call", n, [&host, a1, own] {
                         const XllTimes t = time_xll(host, a1);
                         own->first = std::min(own->first, t.own);
                         own->second = std::min(own->second, t.own_less_free);
                         return t.call;
                       }});
      cases.push_back({"hull_alone", n, [points, &sink] {
                         const double start = now_seconds();
                         sink += static_cast<double>(quorvel::hull_vertices(points).size());
                         return now_seconds() - start;
                       }});
      cases.push_back({"plain_read", n, [&host, a1, &sink] { return time_plain_read(host, a1, sink); }});
      cases.push_back({"com_range", n, [o = object.get(), range] { return time_com(o, range); }});
      owns.push_back(own);
    }
    std::mt19937 shuffle(20261219);
    std::vector<size_t> order(cases.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (int round = 0; round < repetitions; ++round) {
      std::shuffle(order.begin(), order.end(), shuffle);
      for (size_t i : order) cases[i].best = std::min(cases[i].best, cases[i].run());
    }
    // Per size: xll_call, xll_own, xll_own_less_free, hull_alone, plain_read, com_range.
    constexpr size_t per_size = 6;
    for (size_t size = 0; size < owns.size(); ++size) {
      const auto at = cases.begin() + static_cast<std::ptrdiff_t>(size * per_size + 1);
      const int32_t rows = cases[size * per_size].rows;
      cases.insert(at, {Case{"xll_own", rows, nullptr, owns[size]->first},
                        Case{"xll_own_less_free", rows, nullptr, owns[size]->second}});
    }
    for (size_t i = 0; i < cases.size(); ++i) cases[i].set = set_names[i / per_size];
    FILE* out = _wfopen(argv[3], L"w");
    if (!out) return 1;
    std::fprintf(out, "{\"bits\": %d, \"results\": [\n", static_cast<int>(sizeof(void*) * 8));
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      std::fprintf(out, "  {\"name\": \"%s\", \"set\": \"%s\", \"rows\": %d, \"seconds\": %.9g}%s\n", c.name.c_str(),
                   c.set.c_str(), c.rows, c.best, i + 1 < cases.size() ? "," : "");
      std::printf("%-11s %-7s %8d rows  %9.3f ms\n", c.name.c_str(), c.set.c_str(), c.rows, c.best * 1e3);
    }
    std::fprintf(out, "], \"sink\": %g}\n", sink);
    std::fclose(out);
    for (size_t i = 0; i + per_size <= cases.size(); i += per_size) {
      const double plain = cases[i + 4].best;
      std::printf("%s, %d rows: XLL own / plain read %.2f (target <= 3; less xlFree too %.2f; hull alone %.2f), "
                  "XLL call / COM call %.2f (target < 1)\n",
                  cases[i].set.c_str(), cases[i].rows, cases[i + 1].best / plain, cases[i + 2].best / plain, cases[i + 3].best / plain,
                  cases[i].best / cases[i + 5].best);
    }
  }
  CoUninitialize();
  return 0;
}
