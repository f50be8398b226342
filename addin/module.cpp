// The DLL's module: entry point, class object, the type-library cache, and
// the exports for the class object, unloading and self-registration.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <atomic>
#include <cwchar>
#include <new>

#include "addin/component.h"
#include "addin/error_boundary.h"
#include "addin/generated_interfaces.h"
#include "addin/module.h"
#include "addin/quorvel_functions.h"
#include "addin/registration.h"
#include "automation/holders.h"
#include "windows/runtime_state.h"

using quorvel::automation::ComRef;

namespace quorvel::addin {

namespace {

HMODULE this_module = nullptr;
std::atomic<long> live_objects{0};
// LockServer's locks, and the references clients hold on the class object:
// either keeps the code they will call in memory.
std::atomic<long> server_locks{0};

// Gives back one lock; a client's surplus Release or LockServer(FALSE) leaves
// the count at 0 rather than below, where it would hide the locks of others
// and keep DllCanUnloadNow answering S_FALSE for good (or, raised again, S_OK
// while a lock is held). Returns the count left.
long release_lock() noexcept {
  long held = server_locks.load();
  while (held > 0 && !server_locks.compare_exchange_weak(held, held - 1)) {
  }
  return held > 0 ? held - 1 : 0;
}

class ClassFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    RETURN_HR_IF_NULL(E_POINTER, object);
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++server_locks + 1); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(release_lock() + 1); }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    RETURN_HR_IF_NULL(E_POINTER, object);
    *object = nullptr;
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr);
    // A new object holds one reference, which is given back once the
    // caller has its own through QueryInterface (or was refused one).
    const auto created = ComRef<_QuorvelFunctions>::adopt(new (std::nothrow) QuorvelFunctions);
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, created.get());
    return created->QueryInterface(riid, object);
  }

  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) {
      ++server_locks;
    } else {
      release_lock();
    }
    return S_OK;
  }
};

// The class object is static: it lives as long as the module.
ClassFactory class_factory;

// The type descriptions, loaded on first use and kept until the DLL unloads.
// Plain pointers holding a reference each, so that the module needs no exit
// handler for them; the references are taken and given back through ComRef.
SRWLOCK type_info_lock = SRWLOCK_INIT;
ITypeInfo* dispatch_type_info = nullptr;
ITypeInfo* vtable_type_info = nullptr;

HRESULT load_type_info() {
  ComRef<ITypeLib> library;
  RETURN_IF_FAILED(LoadTypeLibEx(module_path().c_str(), REGKIND_NONE, library.out()));
  ComRef<ITypeInfo> dispatch;
  RETURN_IF_FAILED(library->GetTypeInfoOfGuid(quorvel_component().default_interface, dispatch.out()));
  HREFTYPE vtable_reference = 0;
  RETURN_IF_FAILED(dispatch->GetRefTypeOfImplType(-1, &vtable_reference));
  ITypeInfo* vtable = nullptr;
  RETURN_IF_FAILED(dispatch->GetRefTypeInfo(vtable_reference, &vtable));
  // The cache keeps the two references, given back when the DLL unloads.
  dispatch_type_info = dispatch.detach();
  vtable_type_info = vtable;
  return S_OK;
}

void release_type_info() {
  ComRef<ITypeInfo>::adopt(std::exchange(dispatch_type_info, nullptr));
  ComRef<ITypeInfo>::adopt(std::exchange(vtable_type_info, nullptr));
}

std::optional<Scope> install_scope(PCWSTR command_line) {
  if (command_line == nullptr || *command_line == L'\0' || _wcsicmp(command_line, L"machine") == 0) {
    return Scope::Machine;
  }
  if (_wcsicmp(command_line, L"user") == 0) return Scope::User;
  return std::nullopt;
}

HRESULT install(bool registering, Scope scope) {
  return com_boundary([&]() -> HRESULT {
    const std::wstring path = module_path();
    // Registering an empty path would make a class that cannot load.
    RETURN_HR_IF(E_UNEXPECTED, path.empty());
    const auto store = system_registry(scope);
    return registering ? register_component(quorvel_component(), path, *store)
                       : unregister_component(quorvel_component(), path, *store);
  });
}

}  // namespace

void object_created() noexcept { ++live_objects; }
void object_destroyed() noexcept { --live_objects; }

std::wstring module_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(this_module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

HRESULT functions_type_info(ITypeInfo** dispatch, ITypeInfo** vtable) noexcept {
  return com_boundary([&]() -> HRESULT {
    AcquireSRWLockExclusive(&type_info_lock);
    const HRESULT loaded = dispatch_type_info ? S_OK : load_type_info();
    if (SUCCEEDED(loaded)) {
      if (dispatch) *dispatch = ComRef<ITypeInfo>::share(dispatch_type_info).detach();
      if (vtable) *vtable = ComRef<ITypeInfo>::share(vtable_type_info).detach();
    }
    ReleaseSRWLockExclusive(&type_info_lock);
    return loaded;
  });
}

}  // namespace quorvel::addin

using namespace quorvel::addin;

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      this_module = instance;
      DisableThreadLibraryCalls(instance);
      break;
    case DLL_PROCESS_DETACH:
      // At process exit (reserved set) oleaut32 may already be gone, and
      // the process gives everything back anyway; a FreeLibrary must.
      if (reserved == nullptr) {
        release_type_info();
        quorvel::windows::release_module_memory();
      }
      break;
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
  RETURN_HR_IF_NULL(E_POINTER, object);
  *object = nullptr;
  RETURN_HR_IF(CLASS_E_CLASSNOTAVAILABLE, !IsEqualCLSID(clsid, quorvel_component().clsid));
  return class_factory.QueryInterface(riid, object);
}

STDAPI DllCanUnloadNow() { return live_objects == 0 && server_locks == 0 ? S_OK : S_FALSE; }

STDAPI DllRegisterServer() { return install(true, Scope::Machine); }

STDAPI DllUnregisterServer() { return install(false, Scope::Machine); }

// regsvr32 /n /i:user Quorvel.dll registers for the current user only, with
// no administrator rights; /u /n /i:user removes that registration.
// "machine" (or no text) is the same as DllRegisterServer.
STDAPI DllInstall(BOOL registering, PCWSTR command_line) {
  const auto scope = install_scope(command_line);
  RETURN_HR_IF(E_INVALIDARG, !scope);
  return install(registering != FALSE, *scope);
}

}  // extern "C"
