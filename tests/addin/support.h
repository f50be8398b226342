// What the COM suites share: Quorvel.dll loaded by path and reached through
// its exports (no registration needed), COM initialised per test, and
// Invoke calls; the VARIANTs of their arguments and the readers of their
// results come from tests/common.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "addin/generated_interfaces.h"
#include "geometry/point.h"
#include "tests/common/bits.h"
#include "tests/common/variants.h"
#include "automation/holders.h"

namespace quorvel::test {

using automation::ComRef;
using automation::Variant;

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

ComRef<IClassFactory> class_factory();
// A new QuorvelFunctions object through the class object.
template <class Interface>
ComRef<Interface> create_object() {
  ComRef<Interface> object;
  const HRESULT hr = class_factory()->CreateInstance(nullptr, IID_PPV_ARGS(object.out()));
  EXPECT_EQ(hr, S_OK);
  return object;
}

// Every COM test runs in a single-threaded apartment, as Excel's calls do.
class ComTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

using automation::ExceptionRecord;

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

// The bytes in use in every heap of the process.
size_t heap_bytes_in_use();

// The private memory committed in the process's address space.
size_t committed_private_bytes();
// The address space reserved or committed, by the process or for it.
size_t address_space_in_use();

// For its lifetime, every free region of the address space is reserved but
// one of `bytes`: what a 32-bit host has left once its own memory is laid
// out.
class AddressSpaceLeft {
 public:
  explicit AddressSpaceLeft(size_t bytes);
  ~AddressSpaceLeft();
  AddressSpaceLeft(const AddressSpaceLeft&) = delete;
  AddressSpaceLeft& operator=(const AddressSpaceLeft&) = delete;

 private:
  std::vector<void*> reserved_;
};

// The rows of the closed unit square, (0,0) (1,0) (1,1) (0,1) (0,0).
std::vector<Point> unit_square();

}  // namespace quorvel::test
