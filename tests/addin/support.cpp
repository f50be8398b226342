#include "support.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "worksheet/variant.h"

namespace quorvel::test {

using worksheet::ArrayLock;
using worksheet::SafeArray;

const QuorvelDll& QuorvelDll::get() {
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

ComPtr<IClassFactory> class_factory() {
  const QuorvelDll& dll = QuorvelDll::get();
  ComPtr<IClassFactory> factory;
  EXPECT_NE(dll.module, nullptr) << "cannot load the DLL";
  if (dll.get_class_object) {
    EXPECT_EQ(dll.get_class_object(CLSID_QuorvelFunctions, IID_IClassFactory, &factory), S_OK);
  }
  return factory;
}

void ComTest::SetUp() { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK); }
void ComTest::TearDown() { CoUninitialize(); }

ExceptionRecord::~ExceptionRecord() {
  SysFreeString(bstrSource);
  SysFreeString(bstrDescription);
  SysFreeString(bstrHelpFile);
}

DispatchCall& DispatchCall::arg(Variant value) {
  positional_.push_back(std::move(value));
  return *this;
}

DispatchCall& DispatchCall::named(DISPID position, Variant value) {
  named_.emplace_back(position, std::move(value));
  return *this;
}

UINT DispatchCall::index_of_positional(size_t n) const {
  return static_cast<UINT>(named_.size() + positional_.size() - 1 - n);
}

HRESULT DispatchCall::run(WORD flags) {
  // rgvarg: the named arguments first, then the positional ones, last first.
  // The array holds shallow copies: the Variants keep ownership.
  std::vector<VARIANTARG> arguments;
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

Variant missing() { return Variant::from_error(DISP_E_PARAMNOTFOUND); }

Variant reference_to(Variant& target) { return Variant::referring_to(&target.get()); }

Variant points_array(const std::vector<Point>& points) {
  const auto rows = static_cast<int32_t>(points.size());
  if (rows == 0) {
    // No rows: the first dimension has no element.
    SAFEARRAYBOUND bounds[2] = {{0, 1}, {2, 1}};
    return Variant::owning_array(SafeArrayCreate(VT_VARIANT, 2, bounds), VT_VARIANT);
  }
  SafeArray array = SafeArray::create(VT_VARIANT, {1, rows}, {1, 2});
  {
    ArrayLock lock(array.get());
    for (int32_t r = 1; r <= rows; ++r) {
      *static_cast<VARIANT*>(lock.element(r, 1)) = Variant::from_double(points[r - 1].x).get();
      *static_cast<VARIANT*>(lock.element(r, 2)) = Variant::from_double(points[r - 1].y).get();
    }
  }
  return Variant::owning_array(array.release(), VT_VARIANT);
}

std::vector<Point> result_rows(const Variant& result) {
  std::vector<Point> rows;
  const VARIANT& value = result.get();
  EXPECT_EQ(value.vt, VT_ARRAY | VT_VARIANT);
  if (value.vt != (VT_ARRAY | VT_VARIANT)) return rows;
  SAFEARRAY* array = value.parray;
  EXPECT_EQ(SafeArrayGetDim(array), 2u);
  LONG first = 0, last = 0, first_column = 0, last_column = 0;
  SafeArrayGetLBound(array, 1, &first);
  SafeArrayGetUBound(array, 1, &last);
  SafeArrayGetLBound(array, 2, &first_column);
  SafeArrayGetUBound(array, 2, &last_column);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(first_column, 1);
  EXPECT_EQ(last_column, 2);
  ArrayLock lock(array);
  for (LONG r = first; r <= last; ++r) {
    const auto* x = static_cast<const VARIANT*>(lock.element(r, 1));
    const auto* y = static_cast<const VARIANT*>(lock.element(r, 2));
    EXPECT_EQ(x->vt, VT_R8) << "row " << r;
    EXPECT_EQ(y->vt, VT_R8) << "row " << r;
    rows.push_back({x->vt == VT_R8 ? x->dblVal : -999, y->vt == VT_R8 ? y->dblVal : -999});
  }
  return rows;
}

size_t heap_bytes_in_use() {
  HANDLE heaps[256];
  const DWORD count = GetProcessHeaps(256, heaps);
  size_t total = 0;
  for (DWORD h = 0; h < count && h < 256; ++h) {
    HeapLock(heaps[h]);
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[h], &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
    }
    HeapUnlock(heaps[h]);
  }
  return total;
}

std::vector<Point> unit_square() { return {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}; }

}  // namespace quorvel::test

namespace quorvel {
// By their bits: -0 differs from 0, and a NaN equals the same NaN.
bool operator==(const Point& a, const Point& b) {
  return std::bit_cast<uint64_t>(a.x) == std::bit_cast<uint64_t>(b.x) &&
         std::bit_cast<uint64_t>(a.y) == std::bit_cast<uint64_t>(b.y);
}
void PrintTo(const Point& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }
}  // namespace quorvel
