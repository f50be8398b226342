#include "addin/registration.h"

#include <string_view>

#include "addin/error_boundary.h"
#include "addin/office_addin_record.h"

namespace quorvel::addin {

namespace {

std::wstring guid_text(const GUID& guid) {
  // 32 hex digits, 4 hyphens, 2 braces and the NUL make 39.
  wchar_t text[39];
  StringFromGUID2(guid, text, static_cast<int>(std::size(text)));
  return text;
}

// The record's strings are ASCII; the registry takes UTF-16.
std::wstring widen(const std::string& ansi) {
  // MultiByteToWideChar treats a source length of 0 as an error, so empty text is answered here.
  if (ansi.empty()) return {};
  const int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), length);
  return wide;
}

std::wstring class_key_of(const ComponentDescription& component) { return L"CLSID\\" + guid_text(component.clsid); }

RegistryValue text_value(std::wstring name, std::wstring text) {
  return {std::move(name), REG_SZ, std::move(text), 0};
}

RegistryValue number_value(std::wstring name, DWORD number) {
  return {std::move(name), REG_DWORD, {}, number};
}

// The add-in entry lives under Addins of the record's application key, which
// must name the current user's hive: Office add-ins registered this way are
// per user.
std::optional<RegistryEntry> office_addin_key(const ComponentDescription& component) {
  const auto data = read_office_addin_record(component.office_addin_record);
  if (!data) return std::nullopt;
  constexpr std::string_view user_hive = "HKEY_CURRENT_USER\\";
  if (!data->application_key.starts_with(user_hive)) return std::nullopt;
  const std::wstring application = widen(data->application_key.substr(user_hive.size()));
  return RegistryEntry{Sharing::Office,
                     Root::CurrentUser,
                     application + L"\\Addins\\" + component.prog_id,
                     {text_value(L"FriendlyName", widen(data->friendly_name)),
                      text_value(L"Description", widen(data->description)),
                      number_value(L"LoadBehavior", data->load_behavior)}};
}

}  // namespace

std::optional<std::vector<RegistryEntry>> registry_entries(const ComponentDescription& component,
                                                         const std::wstring& module_path) {
  auto office = office_addin_key(component);
  if (!office) return std::nullopt;
  const std::wstring class_key = class_key_of(component);
  const std::wstring prog_id = component.prog_id;
  return std::vector<RegistryEntry>{
      {Sharing::Class, Root::Classes, class_key, {}},
      {Sharing::Class,
       Root::Classes,
       class_key + L"\\InprocServer32",
       {text_value(L"", module_path), text_value(L"ThreadingModel", component.threading_model)}},
      {Sharing::Class, Root::Classes, class_key + L"\\ProgID", {text_value(L"", prog_id)}},
      // Marks the class as an automation server: Excel lists such classes
      // in its Automation add-ins dialog.
      {Sharing::Class, Root::Classes, class_key + L"\\Programmable", {}},
      {Sharing::ProgId, Root::Classes, prog_id, {}},
      {Sharing::ProgId, Root::Classes, prog_id + L"\\CLSID", {text_value(L"", guid_text(component.clsid))}},
      std::move(*office),
  };
}

HRESULT register_component(const ComponentDescription& component, const std::wstring& module_path,
                           RegistryStore& store) {
  const auto entries = registry_entries(component, module_path);
  if (!entries) return E_UNEXPECTED;
  auto write_all = [&]() -> HRESULT {
    for (const RegistryEntry& key : *entries) {
      RETURN_IF_FAILED(store.create_key(key.root, key.path));
      for (const RegistryValue& value : key.values) {
        RETURN_IF_FAILED(store.set_value(key.root, key.path, value));
      }
    }
    return store.register_type_library(module_path);
  };
  const HRESULT written = write_all();
  // A half-made registration would leave a class that cannot be loaded.
  if (FAILED(written)) unregister_component(component, module_path, store);
  return written;
}

HRESULT unregister_component(const ComponentDescription& component, const std::wstring& module_path,
                             RegistryStore& store) {
  const auto entries = registry_entries(component, module_path);
  if (!entries) return E_UNEXPECTED;
  const std::wstring class_key = class_key_of(component);
  // Read before any removal, since removing the Class group deletes this value. A missing value
  // counts as ours, which lets a registration that stopped before writing it be cleaned up;
  // another module's path leaves the Class group and the type library alone.
  const auto server = store.text_value(Root::Classes, class_key + L"\\InprocServer32", L"");
  // Paths name the same file whatever their case.
  const bool class_is_ours = !server || _wcsicmp(server->c_str(), module_path.c_str()) == 0;

  HRESULT first_failure = S_OK;
  auto note = [&](HRESULT hr) {
    // Removal goes on after a failure and reports the first one, so one stubborn key does not keep
    // the rest in place.
    if (FAILED(hr) && SUCCEEDED(first_failure)) first_failure = hr;
  };
  auto remove = [&](Sharing sharing) {
    // Backwards, so that InprocServer32, ProgID and Programmable go before the class key that
    // holds them; the class key would otherwise not be empty and would stay.
    for (auto key = entries->rbegin(); key != entries->rend(); ++key) {
      if (key->sharing != sharing) continue;
      // Only the values named in the list are deleted, and the key goes only if nothing else is
      // left in it, so additions by others survive.
      for (const RegistryValue& value : key->values) note(store.delete_value(key->root, key->path, value.name));
      note(store.delete_key_if_empty(key->root, key->path));
    }
  };
  if (class_is_ours) {
    remove(Sharing::Class);
    // Asked after the class keys are removed, so that the answer reflects the registry without
    // them. The ProgId and Office checks below depend on the same order.
    if (store.class_servers(class_key, true, false).empty()) {
      note(store.unregister_type_library(component, !store.class_servers(class_key, true, true).empty()));
    }
  }
  // The ProgId may have been taken over by another class; it is removed only if its CLSID is this
  // component's or is missing. The comparison ignores case because hex digits may be written
  // either way.
  const auto prog_id_class = store.text_value(Root::Classes, std::wstring(component.prog_id) + L"\\CLSID", L"");
  const bool prog_id_is_ours =
      !prog_id_class || _wcsicmp(prog_id_class->c_str(), guid_text(component.clsid).c_str()) == 0;
  if (prog_id_is_ours && store.class_servers(class_key, false, true).empty()) remove(Sharing::ProgId);
  // Does not depend on class_is_ours: the Office entry stays as long as class_servers still
  // reports a server for the class.
  if (store.class_servers(class_key, true, true).empty()) remove(Sharing::Office);
  return first_failure;
}

}  // namespace quorvel::addin
