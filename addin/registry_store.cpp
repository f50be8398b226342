// The system registry behind RegistryStore: Win32 registry calls and the
// OLE Automation type-library registration.
#include <windows.h>
#include <oleauto.h>

#include <cwchar>
#include <optional>
#include <vector>

#include "addin/error_boundary.h"
#include "addin/registration.h"
#include "automation/holders.h"

// The per-user type-library registration is in oleaut32 (and its import
// library) but not in the mingw-w64 headers.
extern "C" {
// Declared by hand, so the signature, calling convention and C linkage have to match the oleaut32
// export exactly; otherwise the link fails or the arguments arrive wrong.
HRESULT WINAPI RegisterTypeLibForUser(ITypeLib* library, OLECHAR* full_path, OLECHAR* help_dir);
HRESULT WINAPI UnRegisterTypeLibForUser(REFGUID libid, WORD major, WORD minor, LCID locale,
                                        SYSKIND system);
}

namespace quorvel::addin {

namespace {

using automation::ComRef;

// Both codes mean "not there": the first for a missing key or value, the second for a missing part
// of the path. The delete methods turn either into S_OK, so removing something twice succeeds.
bool is_absent(LSTATUS status) { return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND; }

class SystemRegistry final : public RegistryStore {
 public:
  explicit SystemRegistry(Scope scope) : scope_(scope) {}

  // RegCreateKeyExW opens a key that already exists and creates missing parents, so repeating a
  // registration is no error.
  HRESULT create_key(Root root, const std::wstring& path) override {
    automation::RegistryKey key;
    return HRESULT_FROM_WIN32(RegCreateKeyExW(hive(root), full_path(root, path).c_str(), 0, nullptr, 0,
                                              KEY_SET_VALUE, nullptr, key.out(), nullptr));
  }

  // Creates the key when it is absent, so a value can be written without a create_key call first.
  HRESULT set_value(Root root, const std::wstring& path, const RegistryValue& value) override {
    automation::RegistryKey key;
    RETURN_IF_FAILED(HRESULT_FROM_WIN32(RegCreateKeyExW(hive(root), full_path(root, path).c_str(), 0, nullptr,
                                                        0, KEY_SET_VALUE, nullptr, key.out(), nullptr)));
    const BYTE* data;
    DWORD size;
    if (value.type == REG_DWORD) {
      data = reinterpret_cast<const BYTE*>(&value.number);
      size = sizeof(value.number);
    } else {
      data = reinterpret_cast<const BYTE*>(value.text.c_str());
      // The size is in bytes and counts the terminating null: "abc" gives (3 + 1) * 2 = 8.
      size = static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t));
    }
    return HRESULT_FROM_WIN32(
        RegSetValueExW(key.get(), value.name.empty() ? nullptr : value.name.c_str(), 0, value.type, data, size));
  }

  HRESULT delete_value(Root root, const std::wstring& path, const std::wstring& name) override {
    automation::RegistryKey key;
    // Opened, not created: removing a value must not bring its key into being.
    const LSTATUS opened = RegOpenKeyExW(hive(root), full_path(root, path).c_str(), 0, KEY_SET_VALUE, key.out());
    if (is_absent(opened)) return S_OK;
    RETURN_IF_FAILED(HRESULT_FROM_WIN32(opened));
    const LSTATUS deleted = RegDeleteValueW(key.get(), name.empty() ? nullptr : name.c_str());
    return is_absent(deleted) ? S_OK : HRESULT_FROM_WIN32(deleted);
  }

  HRESULT delete_key_if_empty(Root root, const std::wstring& path) override {
    const std::wstring key_path = full_path(root, path);
    DWORD subkeys = 0, values = 0;
    {
      // This scope closes the query handle before the deletion below; a key deleted while a handle
      // is open lingers until that handle is closed.
      automation::RegistryKey key;
      const LSTATUS opened = RegOpenKeyExW(hive(root), key_path.c_str(), 0, KEY_QUERY_VALUE, key.out());
      if (is_absent(opened)) return S_OK;
      RETURN_IF_FAILED(HRESULT_FROM_WIN32(opened));
      RETURN_IF_FAILED(HRESULT_FROM_WIN32(RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr,
                                                           nullptr, &values, nullptr, nullptr, nullptr, nullptr)));
    }
    // Values have to be counted here because RegDeleteKeyW refuses only a key with subkeys; one
    // that still holds values would be deleted along with them.
    if (subkeys != 0 || values != 0) return S_OK;
    const LSTATUS deleted = RegDeleteKeyW(hive(root), key_path.c_str());
    return is_absent(deleted) ? S_OK : HRESULT_FROM_WIN32(deleted);
  }

  HRESULT register_type_library(const std::wstring& module_path) override {
    ComRef<ITypeLib> library;
    RETURN_IF_FAILED(LoadTypeLibEx(module_path.c_str(), REGKIND_NONE, library.out()));
    auto path = const_cast<OLECHAR*>(module_path.c_str());
    return scope_ == Scope::User ? RegisterTypeLibForUser(library.get(), path, nullptr)
                                 : RegisterTypeLib(library.get(), path, nullptr);
  }

  std::optional<std::wstring> text_value(Root root, const std::wstring& path, const std::wstring& name) override {
    return read_text(hive(root), full_path(root, path), name, 0);
  }

  // Makes one lookup per hive and view, up to 2 * 2 = 4, and skips those that find no server. The
  // result may name the same path more than once, for instance on 32-bit Windows, where both view
  // flags read the same key.
  std::vector<std::wstring> class_servers(const std::wstring& class_key, bool every_scope,
                                          bool every_view) override {
    std::vector<std::wstring> servers;
    const std::wstring path = full_path(Root::Classes, class_key + L"\\InprocServer32");
    const std::vector<HKEY> hives =
        every_scope ? std::vector<HKEY>{HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER} : std::vector<HKEY>{hive(Root::Classes)};
    for (HKEY scope_hive : hives) {
      // A 32-bit server is registered in the 32-bit view; the view of the
      // calling code is this build's (no flag). On 32-bit Windows the flags
      // all name the one registry.
      const std::vector<REGSAM> views = every_view ? std::vector<REGSAM>{KEY_WOW64_64KEY, KEY_WOW64_32KEY}
                                                   : std::vector<REGSAM>{0};
      for (REGSAM view : views) {
        if (auto server = read_text(scope_hive, path, L"", view)) servers.push_back(std::move(*server));
      }
    }
    return servers;
  }

  HRESULT unregister_type_library(const ComponentDescription& c, bool other_platform_stays) override {
    if (other_platform_stays) {
      // Deletes just the win32 or win64 key, so the sibling platform's key and the version and
      // locale keys above it stay.
      const LSTATUS deleted = RegDeleteKeyW(HKEY_CLASSES_ROOT, platform_key(c).c_str());
      return is_absent(deleted) ? S_OK : HRESULT_FROM_WIN32(deleted);
    }
    const HRESULT hr = scope_ == Scope::User
                           ? UnRegisterTypeLibForUser(c.libid, c.major_version, c.minor_version, c.locale, c.system)
                           : UnRegisterTypeLib(c.libid, c.major_version, c.minor_version, c.locale, c.system);
    // A failure is reported only if this platform's key can still be opened afterwards; otherwise
    // the library counts as unregistered.
    if (SUCCEEDED(hr) || type_library_registered(c)) return hr;
    return S_OK;  // there was nothing to remove
  }

 private:
  // The scope matters for Root::Classes alone; Root::CurrentUser is HKEY_CURRENT_USER even in a
  // machine-wide registration.
  HKEY hive(Root root) const {
    return root == Root::Classes && scope_ == Scope::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  }

  // Classes are written to the scope's own Software\Classes rather than
  // through HKEY_CLASSES_ROOT, which would send a machine-wide write to the
  // user's hive whenever the user already has the key.
  static std::wstring full_path(Root root, const std::wstring& path) {
    return root == Root::Classes ? L"Software\\Classes\\" + path : path;
  }

  // Whether this version of the library is registered for this platform.
  static bool type_library_registered(const ComponentDescription& c) {
    automation::RegistryKey key;
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, platform_key(c).c_str(), 0, KEY_QUERY_VALUE, key.out()) == ERROR_SUCCESS;
  }

  // TypeLib\{libid}\major.minor\locale\win32|win64, numbers in hex.
  static std::wstring platform_key(const ComponentDescription& c) {
    // 38 characters for the braced GUID plus the terminating null.
    wchar_t libid[39];
    StringFromGUID2(c.libid, libid, static_cast<int>(std::size(libid)));
    // Version 1.10 with locale 1033 becomes "1.a\409".
    return std::wstring(L"TypeLib\\") + libid + L"\\" + hex(c.major_version) + L"." + hex(c.minor_version) +
           L"\\" + hex(c.locale) + L"\\" + (c.system == SYS_WIN64 ? L"win64" : L"win32");
  }

  // Returns nothing for an absent key or value, a failed read or a type that is not a string; a
  // value that exists but is empty comes back as an empty string. REG_EXPAND_SZ text is returned
  // with its variables unexpanded. `view` is 0 for this build's own view or one of the KEY_WOW64
  // flags.
  static std::optional<std::wstring> read_text(HKEY root, const std::wstring& path, const std::wstring& name,
                                               REGSAM view) {
    automation::RegistryKey key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE | view, key.out()) != ERROR_SUCCESS) return std::nullopt;
    const wchar_t* value_name = name.empty() ? nullptr : name.c_str();
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.get(), value_name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
      return std::nullopt;
    }
    // The registry may hold a string without its terminating null, so one extra zeroed character
    // is kept. "abc" stored in 6 bytes gets 6 / 2 + 1 = 4 characters, the last staying null. If
    // the value has outgrown the buffer by the second query, that query fails and nothing is
    // returned.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key.get(), value_name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    // Cuts the text at its first null, dropping the stored terminator and the spare character, as
    // later string comparisons would count them.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
  }

  // Lowercase, without prefix or leading zeros, built from the last digit forwards: 1033 yields 9,
  // then 0, then 4, giving "409". The do-while makes zero come out as "0" and not as an empty
  // string.
  static std::wstring hex(unsigned long number) {
    std::wstring digits;
    do {
      digits.insert(digits.begin(), L"0123456789abcdef"[number % 16]);
      number /= 16;
    } while (number != 0);
    return digits;
  }

  // Set once at construction; selects the hive for Root::Classes and the per-user or machine-wide
  // type-library calls.
  Scope scope_;
};

}  // namespace

std::unique_ptr<RegistryStore> system_registry(Scope scope) { return std::make_unique<SystemRegistry>(scope); }

}  // namespace quorvel::addin
