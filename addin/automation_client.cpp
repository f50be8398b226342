// A small automation client of the registered component, as a script or
// Excel would use it: creates Quorvel.QuorvelFunctions by ProgID, looks the
// names up through IDispatch and calls Quorvel on the points of a CSV file.
//
//   quorvel_client POINTS.csv [--order N] [--ratio R]
//
// POINTS.csv: a header line, then one "x,y" row per point. Prints the
// returned rows as "x,y", each number the shortest decimal that reads back
// to the same double; an empty result prints nothing. A failed call prints
// its error and exits with 1; bad usage exits with 2.
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "automation/holders.h"

namespace {

using quorvel::automation::ComRef;
using quorvel::automation::ExceptionRecord;
using quorvel::automation::SafeArray;
using quorvel::automation::Variant;

struct Point {
  double x, y;
};

struct Request {
  std::string file;
  std::optional<long> order;
  std::optional<double> ratio;
};

std::optional<Request> parse_arguments(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  Request request{argv[1], {}, {}};
  for (int i = 2; i + 1 < argc + 1; i += 2) {
    if (i + 1 >= argc) return std::nullopt;
    char* end = nullptr;
    if (std::strcmp(argv[i], "--order") == 0) {
      request.order = std::strtol(argv[i + 1], &end, 10);
    } else if (std::strcmp(argv[i], "--ratio") == 0) {
      request.ratio = std::strtod(argv[i + 1], &end);
    } else {
      return std::nullopt;
    }
    if (end == argv[i + 1] || *end != '\0') return std::nullopt;
  }
  return request;
}

std::optional<std::vector<Point>> read_points(const std::string& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::string line;
  std::getline(in, line);  // the header
  std::vector<Point> points;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const char* text = line.c_str();
    char* end = nullptr;
    const double x = std::strtod(text, &end);
    if (end == text || *end != ',') return std::nullopt;
    const char* second = end + 1;
    const double y = std::strtod(second, &end);
    if (end == second || *end != '\0') return std::nullopt;
    points.push_back({x, y});
  }
  return points;
}

// The points as Excel passes a two-column block: a 2-D array of VARIANT,
// rows 1..n by columns 1..2, each a double.
Variant point_array(const std::vector<Point>& points) {
  SafeArray array = SafeArray::create(VT_VARIANT, {1, static_cast<int32_t>(points.size())}, {1, 2});
  for (size_t i = 0; i < points.size(); ++i) {
    for (LONG column = 1; column <= 2; ++column) {
      LONG index[2] = {static_cast<LONG>(i + 1), column};
      Variant cell = Variant::from_double(column == 1 ? points[i].x : points[i].y);
      SafeArrayPutElement(array.get(), index, &cell.get());
    }
  }
  return Variant::owning_array(array.release(), VT_VARIANT);
}

std::string shortest(double value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

std::string element_text(SAFEARRAY* array, LONG row, LONG column) {
  LONG index[2] = {row, column};
  Variant element;
  if (FAILED(SafeArrayGetElement(array, index, element.out()))) return "?";
  if (element.type() == VT_R8) return shortest(element.get().dblVal);
  if (element.type() == VT_EMPTY) return "";
  Variant number;
  return SUCCEEDED(VariantChangeType(number.out(), &element.get(), 0, VT_R8)) ? shortest(number.get().dblVal) : "?";
}

int print_result(const VARIANT& result) {
  if (result.vt == VT_EMPTY) return 0;
  if (result.vt != (VT_ARRAY | VT_VARIANT) || SafeArrayGetDim(result.parray) != 2) {
    std::fprintf(stderr, "unexpected result type 0x%x\n", result.vt);
    return 1;
  }
  LONG first = 0, last = 0;
  SafeArrayGetLBound(result.parray, 1, &first);
  SafeArrayGetUBound(result.parray, 1, &last);
  for (LONG row = first; row <= last; ++row) {
    std::printf("%s,%s\n", element_text(result.parray, row, 1).c_str(), element_text(result.parray, row, 2).c_str());
  }
  return 0;
}

std::string narrow(const wchar_t* wide) {
  std::string text;
  for (; wide && *wide; ++wide) text += *wide < 128 ? static_cast<char>(*wide) : '?';
  return text;
}

int call_quorvel(const Request& request, const std::vector<Point>& points) {
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(L"Quorvel.QuorvelFunctions", &clsid);
  if (FAILED(hr)) {
    std::fprintf(stderr, "Quorvel.QuorvelFunctions is not registered (0x%08lx)\n", static_cast<unsigned long>(hr));
    return 1;
  }
  ComRef<IDispatch> functions;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(functions.out()));
  if (FAILED(hr)) {
    std::fprintf(stderr, "cannot create Quorvel.QuorvelFunctions (0x%08lx)\n", static_cast<unsigned long>(hr));
    return 1;
  }
  const wchar_t* names[] = {L"Quorvel", L"order", L"ratio"};
  DISPID ids[3];
  hr = functions->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(names), 3, LOCALE_USER_DEFAULT, ids);
  if (FAILED(hr)) {
    std::fprintf(stderr, "GetIDsOfNames failed (0x%08lx)\n", static_cast<unsigned long>(hr));
    return 1;
  }

  // rgvarg holds the named arguments first, then the positional one; a
  // Variant is laid out as a VARIANT.
  Variant arguments[3];
  DISPID named[2];
  UINT named_count = 0;
  if (request.order) {
    arguments[named_count] = Variant::from_int32(*request.order);
    named[named_count++] = ids[1];
  }
  if (request.ratio) {
    arguments[named_count] = Variant::from_double(*request.ratio);
    named[named_count++] = ids[2];
  }
  arguments[named_count] = point_array(points);
  DISPPARAMS params = {&arguments[0].get(), named, named_count + 1, named_count};

  Variant result;
  ExceptionRecord exception;
  UINT argument_error = 0;
  hr = functions->Invoke(ids[0], IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result.out(),
                         exception.get(), &argument_error);
  int status = 0;
  if (hr == DISP_E_EXCEPTION) {
    std::fprintf(stderr, "error %ld: %s\n", static_cast<long>(exception.scode & 0xFFFF),
                 narrow(exception.bstrDescription).c_str());
    status = 1;
  } else if (FAILED(hr)) {
    std::fprintf(stderr, "Invoke failed (0x%08lx)\n", static_cast<unsigned long>(hr));
    status = 1;
  } else {
    status = print_result(result.get());
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const auto request = parse_arguments(argc, argv);
  if (!request) {
    std::fprintf(stderr, "usage: quorvel_client POINTS.csv [--order N] [--ratio R]\n");
    return 2;
  }
  const auto points = read_points(request->file);
  if (!points) {
    std::fprintf(stderr, "cannot read the points of %s\n", request->file.c_str());
    return 2;
  }
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  const int status = call_quorvel(*request, *points);
  CoUninitialize();
  std::fflush(stdout);
  return status;
}
