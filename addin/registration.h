// Registration and unregistration of the component, driven by its static
// description. What registration writes is listed once, as data
// (registry_entries); unregistration walks the same list backwards and
// removes exactly those values, and the keys they leave empty, of the keys
// that still belong to this registration. Other registrations of the same
// class may be visible at once: the other bitness's DLL (the registry's
// 32-bit view), the other scope (per user and machine-wide), another copy of
// the DLL at another path (which took the class over when it registered).
// They share keys: the ProgID with every registration in its scope, the
// Office entry with every one.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin/component.h"

namespace quorvel::addin {

// Machine-wide (HKEY_LOCAL_MACHINE\Software\Classes, RegisterTypeLib; needs
// administrator rights) or for the current user only
// (HKEY_CURRENT_USER\Software\Classes, RegisterTypeLibForUser).
enum class Scope { Machine, User };

// Classes: the class registration of the scope. CurrentUser: the user's own
// settings, where Office looks for its add-ins whatever the scope.
enum class Root { Classes, CurrentUser };

struct RegistryValue {
  std::wstring name;  // empty: the key's default value
  DWORD type;         // REG_SZ or REG_DWORD
  std::wstring text;
  DWORD number;
};

// Whose a key is, for unregistration:
//   Class   this registration's, while the class's server is this module;
//   ProgId  shared by the registrations in the scope;
//   Office  shared by every registration the user sees.
enum class Sharing { Class, ProgId, Office };

// A key registration writes, with its values.
struct RegistryEntry {
  Sharing sharing;
  Root root;
  std::wstring path;
  // None: a key that is there for its own sake or as a parent; unregistration
  // removes it once it is empty.
  std::vector<RegistryValue> values;
};

// Every key and value registration writes, parents before children. Nothing
// when the add-in record does not read back.
std::optional<std::vector<RegistryEntry>> registry_entries(const ComponentDescription& component,
                                                         const std::wstring& module_path);

// The registry and type-library services registration works on.
class RegistryStore {
 public:
  virtual ~RegistryStore() = default;
  virtual HRESULT create_key(Root root, const std::wstring& path) = 0;
  virtual HRESULT set_value(Root root, const std::wstring& path, const RegistryValue& value) = 0;
  // An absent value or key counts as removed.
  virtual HRESULT delete_value(Root root, const std::wstring& path, const std::wstring& name) = 0;
  // Removes the key if it holds neither values nor subkeys; an absent key
  // counts as removed, a key still in use is left alone.
  virtual HRESULT delete_key_if_empty(Root root, const std::wstring& path) = 0;
  // Registers the type library from resource 1 of the module.
  virtual HRESULT register_type_library(const std::wstring& module_path) = 0;
  // A library that is not registered counts as unregistered. With
  // `other_platform_stays` only this platform's entry goes: the standard
  // unregistration also removes the interfaces' registration, which the
  // other platform's library (the other bitness's DLL) still needs.
  virtual HRESULT unregister_type_library(const ComponentDescription& component, bool other_platform_stays) = 0;
  // A string value, or nothing when it or its key is absent.
  virtual std::optional<std::wstring> text_value(Root root, const std::wstring& path, const std::wstring& name) = 0;
  // The servers (InprocServer32 default values) registered for the class
  // key `class_key` (CLSID\{...}): in this scope's classes or in both
  // scopes', in this registry view (this build's bitness) or in both.
  virtual std::vector<std::wstring> class_servers(const std::wstring& class_key, bool every_scope,
                                                  bool every_view) = 0;
};

// The system's registry, for one scope.
std::unique_ptr<RegistryStore> system_registry(Scope scope);

// Writes every entry, then the type library. On the first failure undoes what
// it wrote and returns that failure.
HRESULT register_component(const ComponentDescription& component, const std::wstring& module_path,
                           RegistryStore& store);

// Removes the registration of the module at `module_path`: the class
// entries only while the class's server is this module (another copy
// registered since has taken them over), and then the type library's
// registration for this platform unless the other scope still registers
// the class in this view (the library's registration is not per scope); the
// ProgID once no registration of the class remains in the scope and its
// CLSID is the class's; the Office entry once none remains at all. Goes on
// past a failure and returns the first one.
HRESULT unregister_component(const ComponentDescription& component, const std::wstring& module_path,
                             RegistryStore& store);

}  // namespace quorvel::addin
