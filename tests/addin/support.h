// What the COM suites share: Quorvel.dll loaded by path and reached through
// its exports (no registration needed), COM initialised per test, and
// builders for Invoke calls, their arguments and their results.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "addin/generated_interfaces.h"
#include "geometry/point.h"
#include "worksheet/variant.h"

namespace quorvel::test {

using Microsoft::WRL::ComPtr;
using worksheet::Variant;

inline constexpr DISPID quorvel_id = 0x60030001;
inline constexpr DISPID blended_id = 0x60030002;
inline constexpr DISPID distance_id = 0x60030003;

// The DLL under test, loaded once per program from the build tree.
struct QuorvelDll {
  HMODULE module;
  HRESULT(STDAPICALLTYPE* get_class_object)(REFCLSID, REFIID, void**);
  HRESULT(STDAPICALLTYPE* can_unload_now)();
  HRESULT(STDAPICALLTYPE* install)(BOOL, PCWSTR);

  static const QuorvelDll& get();
  static const wchar_t* path();
};

ComPtr<IClassFactory> class_factory();
// A new QuorvelFunctions object through the class object.
template <class Interface>
ComPtr<Interface> create_object() {
  ComPtr<Interface> object;
  const HRESULT hr = class_factory()->CreateInstance(nullptr, __uuidof(Interface), &object);
  EXPECT_EQ(hr, S_OK);
  return object;
}

// Every COM test runs in a single-threaded apartment, as Excel's calls do.
class ComTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// An exception record that frees its strings.
struct ExceptionRecord : EXCEPINFO {
  ExceptionRecord() : EXCEPINFO{} {}
  ~ExceptionRecord();
  ExceptionRecord(const ExceptionRecord&) = delete;
  ExceptionRecord& operator=(const ExceptionRecord&) = delete;
  std::wstring description() const { return bstrDescription ? bstrDescription : L""; }
  std::wstring source() const { return bstrSource ? bstrSource : L""; }
};

// One IDispatch::Invoke call: arguments in the order the method lists them,
// named ones by position.
class DispatchCall {
 public:
  DispatchCall(IDispatch* object, DISPID member) : object_(object), member_(member) {}
  DispatchCall& arg(Variant value);
  DispatchCall& named(DISPID position, Variant value);
  HRESULT run(WORD flags = DISPATCH_METHOD);

  Variant result;
  ExceptionRecord exception;
  UINT argument_error = 0xFFFFFFFF;
  // The index into rgvarg the call used for the n-th positional argument,
  // as argument_error reports it.
  UINT index_of_positional(size_t n) const;

 private:
  IDispatch* object_;
  DISPID member_;
  std::vector<Variant> positional_;
  std::vector<std::pair<DISPID, Variant>> named_;
};

// The VT_ERROR value callers pass for an omitted optional argument.
Variant missing();
// VT_BYREF | VT_VARIANT referring to target: a script's variable.
Variant reference_to(Variant& target);
// Points as a two-column array of VARIANT doubles, rows 1..n, columns 1..2.
Variant points_array(const std::vector<Point>& points);
// The rows of a two-column result whose elements are doubles; fails the test
// for anything else.
std::vector<Point> result_rows(const Variant& result);

// The bytes in use in every heap of the process.
size_t heap_bytes_in_use();

// The rows of the closed unit square, (0,0) (1,0) (1,1) (0,1) (0,0).
std::vector<Point> unit_square();

}  // namespace quorvel::test

namespace quorvel {
// Rows compare bit for bit; tests print them as pairs.
bool operator==(const Point& a, const Point& b);
void PrintTo(const Point& p, std::ostream* out);
}  // namespace quorvel
