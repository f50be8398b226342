// Registration and unregistration of the component, driven by its static
// description. What registration writes is listed once, as data
// (registry_entries); unregistration walks the same list backwards and
// removes exactly those values, and the keys they leave empty.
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

struct RegistryKey {
  Root root;
  std::wstring path;
  // None: a key that is there for its own sake or as a parent; unregistration
  // removes it once it is empty.
  std::vector<RegistryValue> values;
};

// Every key and value registration writes, parents before children. Nothing
// when the add-in record does not read back.
std::optional<std::vector<RegistryKey>> registry_entries(const ComponentDescription& component,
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
  // A library that is not registered counts as unregistered.
  virtual HRESULT unregister_type_library(const ComponentDescription& component) = 0;
};

// The system's registry, for one scope.
std::unique_ptr<RegistryStore> system_registry(Scope scope);

// Writes every entry, then the type library. On the first failure undoes what
// it wrote and returns that failure.
HRESULT register_component(const ComponentDescription& component, const std::wstring& module_path,
                           RegistryStore& store);

// Removes the type library's registration and every entry registration
// writes; goes on past a failure and returns the first one.
HRESULT unregister_component(const ComponentDescription& component, RegistryStore& store);

}  // namespace quorvel::addin
