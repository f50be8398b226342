// Loading and unloading the DLL as COM does for a host that calls
// CoFreeUnusedLibraries: every load must give back all it took once it is
// unloaded, thread-local storage indexes and memory alike, or a long-running
// host runs out of them. Its own program, so that nothing else holds the DLL
// loaded.
#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>

#include <cstdint>

#include "support.h"

namespace quorvel::test {
namespace {

// The lowest free TLS index: it rises when a load keeps one for good.
DWORD lowest_free_tls_index() {
  const DWORD index = TlsAlloc();
  TlsFree(index);
  return index;
}

struct Usage {
  DWORD tls_index;
  size_t heap;
  size_t committed;
};

Usage usage() { return {lowest_free_tls_index(), heap_bytes_in_use(), committed_private_bytes()}; }

// One load: the class object, an object, and on request a call that fails
// (an exception inside the DLL) and two that succeed, one of them building a
// hull (which leases the memory kept between calls); then everything
// released and the DLL unloaded once it says it may be.
void load_use_and_unload(bool with_calls) {
  const HMODULE module = LoadLibraryW(QuorvelDll::path());
  ASSERT_NE(module, nullptr) << "load failed: " << GetLastError();
  auto get_class_object = reinterpret_cast<HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**)>(
      reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
  auto can_unload_now =
      reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
  {
    ComRef<IClassFactory> factory;
    ASSERT_EQ(get_class_object(CLSID_QuorvelFunctions, IID_PPV_ARGS(factory.out())), S_OK);
    ComRef<IDispatch> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_PPV_ARGS(object.out())), S_OK);
    if (with_calls) {
      DispatchCall failing(object.get(), quorvel_id);
      failing.arg(from_string(L"not a table"));
      EXPECT_EQ(failing.run(), DISP_E_EXCEPTION);
      DispatchCall scaling(object.get(), distance_id);
      scaling.arg(points_array(unit_square(), VT_VARIANT)).arg(Variant::from_double(2));
      EXPECT_EQ(scaling.run(), S_OK);
      DispatchCall outline(object.get(), quorvel_id);
      outline.arg(points_array(unit_square(), VT_VARIANT));
      EXPECT_EQ(outline.run(), S_OK);
    }
  }
  EXPECT_EQ(can_unload_now(), S_OK);
  ASSERT_TRUE(FreeLibrary(module));
}

class UnloadTest : public ComTest {};

TEST_F(UnloadTest, TenThousandLoadsGiveBackEveryTlsIndexAndAllMemory) {
  constexpr int cycles = 10000;
  constexpr int warm_up = 100;  // the first loads fill oleaut32's and the loader's caches
  constexpr int calls_every = 50;
  for (int i = 0; i < warm_up; ++i) {
    load_use_and_unload(i % calls_every == 0);
    if (HasFatalFailure()) return;
  }
  const Usage before = usage();
  for (int i = warm_up; i < cycles; ++i) {
    load_use_and_unload(i % calls_every == 0);
    if (HasFatalFailure()) return;
  }
  const Usage after = usage();
  EXPECT_EQ(after.tls_index, before.tls_index) << "TLS indexes kept by the unloaded DLL";
  // One byte kept per load would show as almost 10 KB.
  EXPECT_LT(after.heap, before.heap + 4096) << "heap: " << before.heap << " -> " << after.heap;
  EXPECT_LE(after.committed, before.committed + 65536)
      << "committed: " << before.committed << " -> " << after.committed;
}

}  // namespace
}  // namespace quorvel::test
