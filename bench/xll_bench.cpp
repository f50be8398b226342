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
//                XLL's own time;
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
#include <vector>

#include "addin/generated_interfaces.h"
#include "bench/bench_range.h"
#include "bench/point_sets.h"
#include "tests/xll/xll_host.h"
#include "worksheet/variant.h"

using quorvel::Point;
using quorvel::bench::BenchRange;
using quorvel::test::xll::Argument;
using quorvel::test::xll::Host;
using quorvel::worksheet::ComRef;
using quorvel::worksheet::Variant;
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
double time_com(IDispatch* object, BenchRange* range) {
  Variant points = range->argument();
  Variant omitted[3];
  for (Variant& v : omitted) {
    V_VT(&v.get()) = VT_ERROR;
    V_ERROR(&v.get()) = DISP_E_PARAMNOTFOUND;
  }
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
  double own;
};

XllTimes time_xll(Host& host, const std::string& a1) {
  std::vector<Argument> arguments;
  arguments.push_back(Argument::reference(a1));
  const double coerced_before = host.coerce_seconds();
  const double start = now_seconds();
  const auto result = host.call(L"Quorvel", std::move(arguments));
  const double seconds = now_seconds() - start;
  if (result.type != xl::xltypeMulti) {
    std::fprintf(stderr, "Quorvel through the XLL gave no polygon\n");
    std::exit(1);
  }
  return {seconds, seconds - (host.coerce_seconds() - coerced_before)};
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
    std::vector<ComRef<BenchRange>> ranges;
    std::vector<std::shared_ptr<double>> owns;
    int32_t column = 0;
    for (int32_t n : {100000, 1000000}) {
      const std::vector<Point> points = quorvel::bench::make_point_set(quorvel::bench::PointSetKind::square, n);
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
      ranges.push_back(BenchRange::create(points, true));
      BenchRange* range = ranges.back().get();
      // The XLL's own time is taken from the same calls as the whole call's.
      auto own = std::make_shared<double>(1e300);
      cases.push_back({"xll_call", n, [&host, a1, own] {
                         const XllTimes t = time_xll(host, a1);
                         *own = std::min(*own, t.own);
                         return t.call;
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
    // Per size: xll_call, plain_read, com_range, then the XLL's own time.
    for (size_t size = 0; size < owns.size(); ++size)
      cases.insert(cases.begin() + static_cast<std::ptrdiff_t>(size * 4 + 1),
                   Case{"xll_own", cases[size * 4].rows, nullptr, *owns[size]});
    FILE* out = _wfopen(argv[3], L"w");
    if (!out) return 1;
    std::fprintf(out, "{\"bits\": %d, \"results\": [\n", static_cast<int>(sizeof(void*) * 8));
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      std::fprintf(out, "  {\"name\": \"%s\", \"rows\": %d, \"seconds\": %.9g}%s\n", c.name.c_str(), c.rows, c.best,
                   i + 1 < cases.size() ? "," : "");
      std::printf("%-11s %8d rows  %9.3f ms\n", c.name.c_str(), c.rows, c.best * 1e3);
    }
    std::fprintf(out, "], \"sink\": %g}\n", sink);
    std::fclose(out);
    for (size_t i = 0; i + 3 < cases.size(); i += 4) {
      std::printf("%d rows: XLL own / plain read %.2f (target <= 3), XLL call / COM call %.2f (target < 1)\n",
                  cases[i].rows, cases[i + 1].best / cases[i + 2].best, cases[i].best / cases[i + 3].best);
    }
  }
  CoUninitialize();
  return 0;
}
