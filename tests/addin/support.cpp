/*
 * Connects the COM suites to the DLL and measures the memory of the test process. The exports are
 * looked up once and kept in a static, from which class_factory obtains the class object that new
 * objects are made with. DispatchCall gathers arguments in reading order, and run() lays them out
 * the way Invoke expects and afterwards moves the array's contents back into their owners. The
 * memory functions walk the process heaps or the address space, and AddressSpaceLeft fills that
 * space up to simulate a crowded host.
 */
#include "support.h"

#include <cstdint>

#include "automation/holders.h"

namespace quorvel::test {

const QuorvelDll& QuorvelDll::get() {
  // Initialised on the first call and kept until the process ends. A failed load is kept as well,
  // with all pointers null, and is not tried again.
  static const QuorvelDll dll = [] {
    QuorvelDll loaded{};
    loaded.module = LoadLibraryW(path());
    if (!loaded.module) return loaded;
    auto find = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(loaded.module, name)); };
    loaded.get_class_object = reinterpret_cast<decltype(loaded.get_class_object)>(find("DllGetClassObject"));
    loaded.can_unload_now = reinterpret_cast<decltype(loaded.can_unload_now)>(find("DllCanUnloadNow"));
    loaded.install = reinterpret_cast<decltype(loaded.install)>(find("DllInstall"));
    return loaded;
  }();
  return dll;
}

const wchar_t* QuorvelDll::path() { return QUORVEL_DLL_PATH; }

// Failures are recorded without stopping the test, and the reference returned is then empty.
ComRef<IClassFactory> class_factory() {
  const QuorvelDll& dll = QuorvelDll::get();
  ComRef<IClassFactory> factory;
  EXPECT_NE(dll.module, nullptr) << "cannot load the DLL";
  if (dll.get_class_object) {
    EXPECT_EQ(dll.get_class_object(CLSID_QuorvelFunctions, IID_PPV_ARGS(factory.out())), S_OK);
  }
  return factory;
}

void ComTest::SetUp() { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK); }
void ComTest::TearDown() { CoUninitialize(); }


DispatchCall& DispatchCall::arg(Variant value) {
  positional_.push_back(std::move(value));
  return *this;
}

DispatchCall& DispatchCall::named(DISPID position, Variant value) {
  named_.emplace_back(position, std::move(value));
  return *this;
}

// With one named and three positional arguments, n = 0 gives 1 + 3 - 1 - 0 = 3, the last element,
// and n = 2 gives 1, the first after the named one. n must be below the number of positional
// arguments.
UINT DispatchCall::index_of_positional(size_t n) const {
  return static_cast<UINT>(named_.size() + positional_.size() - 1 - n);
}

HRESULT DispatchCall::run(WORD flags) {
  // rgvarg: the named arguments first, then the positional ones, last first.
  // The array holds shallow copies: the Variants keep ownership.
  std::vector<VARIANTARG> arguments;
  // names[i] belongs to arguments[i], so both are filled in the same loop, before any positional
  // argument is added.
  std::vector<DISPID> names;
  for (auto& [position, value] : named_) {
    arguments.push_back(value.get());
    names.push_back(position);
  }
  for (auto it = positional_.rbegin(); it != positional_.rend(); ++it) arguments.push_back(it->get());
  DISPPARAMS params{arguments.data(), names.data(), static_cast<UINT>(arguments.size()),
                    static_cast<UINT>(names.size())};
  const HRESULT hr = object_->Invoke(member_, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result.out(),
                                     &exception, &argument_error);
  // A by-value argument may have been converted in place by the callee only
  // through a reference, never directly; copy back what the array holds so
  // each Variant still owns its own value.
  for (size_t i = 0; i < named_.size(); ++i) named_[i].second.get() = arguments[i];
  for (size_t i = 0; i < positional_.size(); ++i) positional_[i].get() = arguments[arguments.size() - 1 - i];
  return hr;
}

size_t heap_bytes_in_use() {
  HANDLE heaps[256];
  const DWORD count = GetProcessHeaps(256, heaps);
  size_t total = 0;
  for (DWORD h = 0; h < count && h < 256; ++h) {
    // The lock keeps other threads from changing the heap during the walk.
    HeapLock(heaps[h]);
    // A zeroed entry tells HeapWalk to start at the beginning of the heap.
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[h], &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
    }
    HeapUnlock(heaps[h]);
  }
  return total;
}

namespace {

// The bytes of the regions of the address space that pass `counts`.
template <class Counts>
size_t regions_bytes(Counts&& counts) {
  size_t total = 0;
  MEMORY_BASIC_INFORMATION region;
  const char* address = nullptr;
  while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
    if (counts(region)) total += region.RegionSize;
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    // Stops if the end of a region wraps round, which would otherwise start the walk over from low
    // addresses.
    if (next <= address) break;
    address = next;
  }
  return total;
}

}  // namespace

size_t committed_private_bytes() {
  return regions_bytes([](const MEMORY_BASIC_INFORMATION& r) { return r.State == MEM_COMMIT && r.Type == MEM_PRIVATE; });
}

size_t address_space_in_use() {
  return regions_bytes([](const MEMORY_BASIC_INFORMATION& r) { return r.State != MEM_FREE; });
}

AddressSpaceLeft::AddressSpaceLeft(size_t bytes) {
  // Reserved before the filling and released after it, so the loop cannot take or split the block
  // that is to stay free.
  void* left = VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
  // Goes from 256 MB down to 64 KB, the granularity of reservations, and repeats each size until
  // it no longer fits, so large gaps take few calls and small ones are still closed.
  for (size_t size = size_t{1} << 28; size >= 65536; size /= 2) {
    while (void* region = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS)) reserved_.push_back(region);
  }
  if (left) VirtualFree(left, 0, MEM_RELEASE);
}

AddressSpaceLeft::~AddressSpaceLeft() {
  for (void* region : reserved_) VirtualFree(region, 0, MEM_RELEASE);
}

std::vector<Point> unit_square() { return {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}; }

}  // namespace quorvel::test
