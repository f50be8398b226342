// Registration and unregistration against a registry of the test's own:
// what is written, that unregistration removes exactly that, and what a
// failure leaves behind.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "addin/component.h"
#include "addin/registration.h"

namespace quorvel::addin {
namespace {

// Each test runs register_component or unregister_component on a fake store that keeps keys in a
// std::map, then compares the map with an expected one or with a snapshot taken earlier. Every
// store call that changes something passes through one counter. A test can therefore run once to
// learn how many such calls there are, then repeat the run with each call in turn made to fail.
// Reads bypass the counter, so they neither fail nor shift the numbering. The expected strings are
// spelled out here, so a changed constant in the component shows up as a difference.
const std::wstring class_key = L"CLSID\\{28D12D5E-22C6-412C-9DCB-D19DDCEC759F}";
const std::wstring office_key = L"Software\\Microsoft\\Office\\Excel\\Addins\\Quorvel.QuorvelFunctions";
const std::wstring description =
    L"=Quorvel(xyRangeArray as variant, optional condiRangeVector as variant, optional order as variant, "
    L"optional ratio as variant) as variant\r\n"
    L"=Blended(PolyxyRangeArray as variant, order as long) as variant\r\n"
    L"=Distance(PolyxyRangeArray as polygon, ratio as double) as variant";
const std::wstring module = L"C:\\Add-ins\\Quorvel\\Quorvel.dll";

// Keys by (root, path); a key's values by name, each as "type:data".
class FakeRegistry final : public RegistryStore {
 public:
  using Values = std::map<std::wstring, std::wstring>;
  using Keys = std::map<std::pair<Root, std::wstring>, Values>;

  // Makes the parents as well, as the Windows registry does: for "A\\B\\C" the loop adds "A" and
  // "A\\B", and the last line adds the full path. However many parents it adds, the call counts as
  // one operation.
  HRESULT create_key(Root root, const std::wstring& path) override {
    if (due()) return E_ACCESSDENIED;
    for (size_t at = path.find(L'\\'); at != std::wstring::npos; at = path.find(L'\\', at + 1)) {
      // Indexing adds an empty entry only where none exists, so creating a key again keeps the
      // values already in it.
      keys[{root, path.substr(0, at)}];
    }
    keys[{root, path}];
    return S_OK;
  }
  HRESULT set_value(Root root, const std::wstring& path, const RegistryValue& value) override {
    if (due()) return E_ACCESSDENIED;
    // A value needs its key first. Without this check the indexing below would create the key
    // silently, and a set_value made before its create_key would go unnoticed.
    if (!keys.contains({root, path})) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    // A number is kept in decimal, so 9 becomes "dword:9". The prefix keeps it distinct from the
    // text "9", which becomes "sz:9".
    keys[{root, path}][value.name] =
        value.type == REG_DWORD ? L"dword:" + std::to_wstring(value.number) : L"sz:" + value.text;
    return S_OK;
  }
  // A missing key or value counts as success, which a repeated unregistration relies on. The
  // lookup uses find because indexing would add the key it is meant to clean up.
  HRESULT delete_value(Root root, const std::wstring& path, const std::wstring& name) override {
    if (due()) return E_ACCESSDENIED;
    if (auto key = keys.find({root, path}); key != keys.end()) key->second.erase(name);
    return S_OK;
  }
  // Leaving a key in place is also S_OK, so callers can't tell from the result whether it went.
  // Since a key with subkeys stays, children have to be deleted before their parents.
  HRESULT delete_key_if_empty(Root root, const std::wstring& path) override {
    if (due()) return E_ACCESSDENIED;
    const auto key = keys.find({root, path});
    if (key == keys.end() || !key->second.empty()) return S_OK;
    for (const auto& [other, values] : keys) {
      // The added backslash limits the match to real descendants: "CLSID\\X" keeps "CLSID", while
      // a sibling such as "CLSID2" doesn't.
      if (other.first == root && other.second.starts_with(path + L"\\")) return S_OK;
    }
    keys.erase(key);
    return S_OK;
  }
  // Holds one path only, so registering a second copy replaces the first. The error differs from
  // the one the key operations return; the tests check only that a failure comes back.
  HRESULT register_type_library(const std::wstring& module_path) override {
    if (due()) return TYPE_E_REGISTRYACCESS;
    type_library = module_path;
    return S_OK;
  }
  // Clears whatever is registered without looking at its path, so the decision to keep a library
  // another copy uses has to be made before this call.
  HRESULT unregister_type_library(const ComponentDescription&, bool) override {
    if (due()) return TYPE_E_REGISTRYACCESS;
    type_library.reset();
    return S_OK;
  }

  // Yields nothing for a missing key, a missing value or a number. An empty string is still a
  // value: "sz:" gives an empty text, not nullopt. The 3 is the length of the prefix, so
  // "sz:Apartment" gives "Apartment".
  std::optional<std::wstring> text_value(Root root, const std::wstring& path, const std::wstring& name) override {
    const auto key = keys.find({root, path});
    if (key == keys.end()) return std::nullopt;
    const auto value = key->second.find(name);
    if (value == key->second.end() || !value->second.starts_with(L"sz:")) return std::nullopt;
    return value->second.substr(3);
  }
  // The server in this registry is reported whatever the flags are; each flag adds the servers of
  // one kind of registration held elsewhere. The empty value name is the key's default value,
  // where the DLL's path is stored.
  std::vector<std::wstring> class_servers(const std::wstring& key, bool every_scope, bool every_view) override {
    std::vector<std::wstring> servers;
    if (every_view) servers = other_views;
    if (every_scope) servers.insert(servers.end(), other_scope.begin(), other_scope.end());
    if (auto own = text_value(Root::Classes, key + L"\\InprocServer32", L"")) servers.push_back(*own);
    return servers;
  }

  Keys keys;
  std::optional<std::wstring> type_library;
  // The servers of registrations this registry does not hold: in the other
  // registry view of the same scope, in the other scope in the same view.
  std::vector<std::wstring> other_views;
  std::vector<std::wstring> other_scope;
  // The operation (counted from 0) that fails; with failure_sticks every
  // later one fails too.
  std::optional<int> failing_operation;
  bool failure_sticks = false;
  // Tests set this back to 0 between two calls, so that failing_operation counts from the start of
  // the second one.
  int operations = 0;

 private:
  // Counts as it checks, so each operation must call it exactly once. With failing_operation at 3,
  // the fourth call fails and the fifth succeeds, which lets the undo after a failure go through.
  bool due() {
    const int operation = operations++;
    return failing_operation &&
           (operation == *failing_operation || (failure_sticks && operation > *failing_operation));
  }
};

// Keys that others own: the Office application's Addins key with another
// add-in in it, and another class.
FakeRegistry registry_with_neighbours() {
  FakeRegistry registry;
  // Seeding the map directly bypasses create_key, so each parent is listed. Otherwise registration
  // would add them, the other add-in below would keep them from being deleted, and the snapshots
  // would differ.
  for (const wchar_t* parent : {L"Software", L"Software\\Microsoft", L"Software\\Microsoft\\Office",
                                L"Software\\Microsoft\\Office\\Excel", L"Software\\Microsoft\\Office\\Excel\\Addins"}) {
    registry.keys[{Root::CurrentUser, parent}];
  }
  registry.keys[{Root::CurrentUser, L"Software\\Microsoft\\Office\\Excel\\Addins\\Other.Connect"}] = {
      {L"LoadBehavior", L"dword:3"}};
  registry.keys[{Root::Classes, L"CLSID"}];
  // This subkey keeps "CLSID" from being empty, so the parent must survive when the component's
  // own class is removed.
  registry.keys[{Root::Classes, L"CLSID\\{00000000-1111-2222-3333-444444444444}"}] = {{L"", L"sz:other"}};
  return registry;
}

TEST(RegistrationTest, WritesTheClassTheProgIdAndTheOfficeEntry) {
  FakeRegistry registry;
  ASSERT_EQ(register_component(quorvel_component(), module, registry), S_OK);
  // The whole map is compared, so an extra key fails the test as surely as a missing one. Keys
  // with no values are the parents create_key adds, or keys whose presence alone matters.
  const FakeRegistry::Keys expected = {
      {{Root::Classes, L"CLSID"}, {}},
      {{Root::Classes, class_key}, {}},
      {{Root::Classes, class_key + L"\\InprocServer32"}, {{L"", L"sz:" + module}, {L"ThreadingModel", L"sz:Apartment"}}},
      {{Root::Classes, class_key + L"\\ProgID"}, {{L"", L"sz:Quorvel.QuorvelFunctions"}}},
      {{Root::Classes, class_key + L"\\Programmable"}, {}},
      {{Root::Classes, L"Quorvel.QuorvelFunctions"}, {}},
      {{Root::Classes, L"Quorvel.QuorvelFunctions\\CLSID"}, {{L"", L"sz:{28D12D5E-22C6-412C-9DCB-D19DDCEC759F}"}}},
      {{Root::CurrentUser, L"Software"}, {}},
      {{Root::CurrentUser, L"Software\\Microsoft"}, {}},
      {{Root::CurrentUser, L"Software\\Microsoft\\Office"}, {}},
      {{Root::CurrentUser, L"Software\\Microsoft\\Office\\Excel"}, {}},
      {{Root::CurrentUser, L"Software\\Microsoft\\Office\\Excel\\Addins"}, {}},
      {{Root::CurrentUser, office_key},
       {{L"FriendlyName", L"sz:Quorvel Functions"}, {L"Description", L"sz:" + description},
        {L"LoadBehavior", L"dword:9"}}},
  };
  EXPECT_EQ(registry.keys, expected);
  EXPECT_EQ(registry.type_library, module);
}

TEST(RegistrationTest, DescriptionHoldsThreeLinesWithNoLineEndAfterTheLast) {
  const auto entries = registry_entries(quorvel_component(), module);
  ASSERT_TRUE(entries);
  const RegistryEntry& office = entries->back();
  // These two checks pin the positions used here: the Office entry comes last and Description is
  // its second value. A reordering stops the test here instead of comparing the wrong text.
  ASSERT_EQ(office.path, office_key);
  ASSERT_EQ(office.values.at(1).name, L"Description");
  const std::wstring& text = office.values.at(1).text;
  EXPECT_EQ(text, description);
  size_t pairs = 0;
  // Searching resumes two characters on, past the pair just found. Three lines have two separators
  // between them, hence the 2 below.
  for (size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at + 2)) ++pairs;
  EXPECT_EQ(pairs, 2u);
  EXPECT_FALSE(text.ends_with(L"\r\n"));
}

TEST(RegistrationTest, RegisteringAgainWritesTheSameEntries) {
  FakeRegistry registry;
  ASSERT_EQ(register_component(quorvel_component(), module, registry), S_OK);
  const FakeRegistry::Keys first = registry.keys;
  ASSERT_EQ(register_component(quorvel_component(), module, registry), S_OK);
  EXPECT_EQ(registry.keys, first);
}

TEST(RegistrationTest, UnregisteringRemovesExactlyWhatRegistrationWrote) {
  FakeRegistry registry = registry_with_neighbours();
  const FakeRegistry::Keys before = registry.keys;
  ASSERT_EQ(register_component(quorvel_component(), module, registry), S_OK);
  ASSERT_EQ(unregister_component(quorvel_component(), module, registry), S_OK);
  EXPECT_EQ(registry.keys, before);
  EXPECT_FALSE(registry.type_library);
}

TEST(RegistrationTest, UnregisteringLeavesOthersValuesAndTheKeysHoldingThem) {
  FakeRegistry registry;
  ASSERT_EQ(register_component(quorvel_component(), module, registry), S_OK);
  // Office may add settings of its own beside the add-in's.
  registry.keys[{Root::CurrentUser, office_key}][L"CommandLineSafe"] = L"dword:0";
  ASSERT_EQ(unregister_component(quorvel_component(), module, registry), S_OK);
  const FakeRegistry::Values left = {{L"CommandLineSafe", L"dword:0"}};
  // Equality also shows that the add-in's own three values are gone, not just that the foreign one
  // stayed. The extra parentheses keep the macro from splitting its arguments at the comma inside
  // the braces.
  EXPECT_EQ((registry.keys[{Root::CurrentUser, office_key}]), left);
  EXPECT_FALSE(registry.keys.contains({Root::Classes, class_key}));
}

TEST(RegistrationTest, UnregisteringWhatWasNeverRegisteredSucceeds) {
  FakeRegistry registry = registry_with_neighbours();
  const FakeRegistry::Keys before = registry.keys;
  EXPECT_EQ(unregister_component(quorvel_component(), module, registry), S_OK);
  EXPECT_EQ(registry.keys, before);
}

// Every operation registration makes, made to fail in turn: the failure comes
// back, and what was written before it is taken away again.
TEST(RegistrationTest, AFailedWriteFailsRegistrationAndUndoesIt) {
  FakeRegistry counting;
  ASSERT_EQ(register_component(quorvel_component(), module, counting), S_OK);
  const int operations = counting.operations;
  // Keeps the loop from passing because it hardly ran. The expected map above needs at least 13
  // operations: seven values, five keys without subkeys, and the type library.
  ASSERT_GT(operations, 10);
  for (int failing = 0; failing < operations; ++failing) {
    FakeRegistry registry = registry_with_neighbours();
    const FakeRegistry::Keys before = registry.keys;
    // Seeding made no counted calls, so number 0 is registration's own first operation. Only this
    // one fails; the undo's calls have higher numbers and succeed.
    registry.failing_operation = failing;
    const HRESULT hr = register_component(quorvel_component(), module, registry);
    EXPECT_TRUE(FAILED(hr)) << "operation " << failing;
    EXPECT_EQ(registry.keys, before) << "operation " << failing;
    EXPECT_FALSE(registry.type_library) << "operation " << failing;
  }
}

TEST(RegistrationTest, UnregisteringGoesOnPastAFailureAndReportsIt) {
  FakeRegistry counting;
  ASSERT_EQ(register_component(quorvel_component(), module, counting), S_OK);
  // Drops registration's share of the count, so the loop below covers unregistration's operations
  // alone.
  counting.operations = 0;
  ASSERT_EQ(unregister_component(quorvel_component(), module, counting), S_OK);
  const int operations = counting.operations;
  for (int failing = 0; failing < operations; ++failing) {
    FakeRegistry registry;
    ASSERT_EQ(register_component(quorvel_component(), module, registry), S_OK);
    registry.operations = 0;
    registry.failing_operation = failing;
    EXPECT_TRUE(FAILED(unregister_component(quorvel_component(), module, registry))) << "operation " << failing;
    // One step failed; a second pass finishes the job.
    registry.failing_operation.reset();
    // Much is already gone by now, so this pass succeeds only because deleting something absent
    // counts as success.
    EXPECT_EQ(unregister_component(quorvel_component(), module, registry), S_OK);
    EXPECT_EQ(registry.keys.count({Root::Classes, class_key}), 0u) << "operation " << failing;
    EXPECT_EQ(registry.keys.count({Root::CurrentUser, office_key}), 0u) << "operation " << failing;
  }
}

// Another registration of the class that is still visible keeps what it
// shares with this one; once it is gone too, nothing is left.
TEST(RegistrationTest, UnregisteringLeavesWhatAnotherRegistrationStillUses) {
  const std::wstring other = L"D:\\Copy\\Quorvel.dll";
  const std::wstring prog_id_key = L"Quorvel.QuorvelFunctions\\CLSID";
  struct Case {
    const char* name;
    // A plain function pointer can't carry captures, so the other DLL's path is handed in as a
    // parameter.
    void (*other_registration)(FakeRegistry&, const std::wstring& other);
    // What must remain after the first DLL is unregistered. The class key belongs to one view and
    // scope, so only a copy registered over it keeps it. The Office entry stays as long as any
    // other registration of the class is visible.
    bool class_stays, library_stays, prog_id_stays, office_stays;
  } cases[] = {
      // A copy at another path registered since, in the same view and scope.
      {"copy registered since",
       [](FakeRegistry& r, const std::wstring& path) { register_component(quorvel_component(), path, r); }, true,
       true, true, true},
      {"the other bitness's DLL", [](FakeRegistry& r, const std::wstring& path) { r.other_views = {path}; }, false,
       false, true, true},
      // The type library's registration is one for both scopes.
      {"the other scope", [](FakeRegistry& r, const std::wstring& path) { r.other_scope = {path}; }, false, true,
       false, true},
      {"a ProgID of another class",
       [](FakeRegistry& r, const std::wstring&) {
         // The ProgID now names a foreign class, so its key is no longer this component's to
         // delete, while everything else goes.
         r.keys[{Root::Classes, L"Quorvel.QuorvelFunctions\\CLSID"}][L""] = L"sz:{00000000-1111-2222-3333-444444444444}";
       },
       false, false, true, false},
  };
  for (const Case& c : cases) {
    FakeRegistry registry = registry_with_neighbours();
    ASSERT_EQ(register_component(quorvel_component(), module, registry), S_OK);
    // Has to follow the registration above: in the first case it overwrites the server path, and
    // unregistering then finds a path that isn't its own.
    c.other_registration(registry, other);
    ASSERT_EQ(unregister_component(quorvel_component(), module, registry), S_OK) << c.name;
    EXPECT_EQ(registry.text_value(Root::Classes, class_key + L"\\InprocServer32", L"").has_value(), c.class_stays)
        << c.name;
    EXPECT_EQ(registry.type_library.has_value(), c.library_stays) << c.name;
    EXPECT_EQ(registry.keys.contains({Root::Classes, prog_id_key}), c.prog_id_stays) << c.name;
    EXPECT_EQ(registry.keys.contains({Root::CurrentUser, office_key}), c.office_stays) << c.name;
  }
  // Unregistering the copy that holds the class then removes everything.
  FakeRegistry registry = registry_with_neighbours();
  const FakeRegistry::Keys before = registry.keys;
  ASSERT_EQ(register_component(quorvel_component(), module, registry), S_OK);
  ASSERT_EQ(register_component(quorvel_component(), other, registry), S_OK);
  // The class now names the second DLL, so this call must leave the shared entries to it and still
  // report success.
  ASSERT_EQ(unregister_component(quorvel_component(), module, registry), S_OK);
  ASSERT_EQ(unregister_component(quorvel_component(), other, registry), S_OK);
  EXPECT_EQ(registry.keys, before);
}

TEST(RegistrationTest, ProgIdIsTheLibraryNameAPointAndTheClassName) {
  const ComponentDescription& c = quorvel_component();
  // Splits "Quorvel.QuorvelFunctions" at its single point, so renaming the library or the class
  // without the ProgID fails here.
  EXPECT_EQ(std::wstring(c.prog_id), std::wstring(c.type_library_name) + L"." + c.class_name);
  EXPECT_EQ(std::wstring(c.threading_model), L"Apartment");
}

}  // namespace
}  // namespace quorvel::addin
