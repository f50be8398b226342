// The DLL as a module: its exports, resources, class object and the rule for
// unloading.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support.h"

namespace quorvel::test {
namespace {

// Checks a built DLL from the outside. Its exports and type library are read through the module
// handle, its version block through the file path, and its class object through the entry points a
// COM client would call. The unloading tests then follow can_unload_now as references and locks
// come and go. That answer covers the whole module, so a reference left over from one test would
// upset the next one that expects S_OK.
class ModuleTest : public ComTest {};

// EnumResourceLanguagesW passes its last argument through untouched, so the LONG_PTR carries the
// address of the caller's vector. Returning TRUE keeps the enumeration going; FALSE would stop it
// after the first language and hide a second one.
BOOL CALLBACK collect_language(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR languages) {
  reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
  return TRUE;
}

TEST_F(ModuleTest, ExportsTheServerEntryPointsByTheirPlainNames) {
  const HMODULE module = QuorvelDll::get().module;
  ASSERT_NE(module, nullptr);
  for (const char* name :
       {"DllRegisterServer", "DllUnregisterServer", "DllGetClassObject", "DllCanUnloadNow", "DllInstall"}) {
    // GetProcAddress matches the exact exported name, so an entry point exported only in a
    // decorated stdcall form, such as _DllCanUnloadNow@0, would give null here.
    EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
  }
}

TEST_F(ModuleTest, PerUserInstallTakesOnlyUserOrMachine) {
  // An unknown scope is refused before anything is written.
  EXPECT_EQ(QuorvelDll::get().install(TRUE, L"everyone"), E_INVALIDARG);
  // The scope is checked when uninstalling too, and a near match is refused like any other unknown
  // word.
  EXPECT_EQ(QuorvelDll::get().install(FALSE, L"users"), E_INVALIDARG);
}

TEST_F(ModuleTest, TypeLibraryIsResourceOneOfTypeTypelibInTheNeutralLanguageOnly) {
  const HMODULE module = QuorvelDll::get().module;
  EXPECT_NE(FindResourceExW(module, L"TYPELIB", MAKEINTRESOURCEW(1), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)),
            nullptr);
  std::vector<WORD> languages;
  // Finding the neutral entry above does not rule out further languages, so they are all collected
  // and compared.
  EnumResourceLanguagesW(module, L"TYPELIB", MAKEINTRESOURCEW(1), collect_language,
                         reinterpret_cast<LONG_PTR>(&languages));
  // The braces make a vector with one element of value 0, the neutral language id, not an empty
  // vector.
  EXPECT_EQ(languages, std::vector<WORD>{0});
}

class VersionResourceTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    DWORD ignored = 0;
    // A size of 0 means the call failed, for instance because the file has no version resource, so
    // SetUp stops before reading into an empty buffer.
    const DWORD size = GetFileVersionInfoSizeW(QuorvelDll::path(), &ignored);
    ASSERT_GT(size, 0u);
    block.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(QuorvelDll::path(), 0, size, block.data()));
  }

  // Looks up one entry of the string table for language 0409 and code page 04B0, both in hex. A
  // missing entry gives nullopt, which keeps it apart from an entry that is present but empty.
  std::optional<std::wstring> text(const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length)) return std::nullopt;
    const auto* chars = static_cast<const wchar_t*>(value);
    // The reported length counts characters and may include the terminator: "Quorvel" reported as
    // 8 with its NUL yields 7 characters. Length is tested first because length - 1 would wrap
    // around at zero.
    return std::wstring(chars, length > 0 && chars[length - 1] == L'\0' ? length - 1 : length);
  }

  // Owns the version data. VerQueryValueW returns pointers into this buffer, so it must not be
  // resized while such a pointer is in use.
  std::vector<unsigned char> block;
};

TEST_F(VersionResourceTest, NamesTheProductAndTheFileAndMarksTheDllSelfRegistering) {
  EXPECT_EQ(text(L"ProductName"), L"Quorvel");
  EXPECT_EQ(text(L"OriginalFilename"), L"Quorvel.dll");
  EXPECT_EQ(text(L"OLESelfRegister"), L"");
}

TEST_F(VersionResourceTest, FixedPartIsADllForWin32WithNoFlags) {
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // The length is asserted before the fields are read through the pointer.
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  EXPECT_EQ(fixed->dwFileFlags, 0u);
}

TEST_F(ModuleTest, ClassObjectOnlyForTheClass) {
  const QuorvelDll& dll = QuorvelDll::get();
  // Starts as a non-null dummy, so the null check after the call proves that the failing call
  // cleared the pointer itself.
  void* object = reinterpret_cast<void*>(1);
  // IID_IDispatch is a well-formed GUID that does not name this class, so the refusal comes from
  // the class id and not from the requested interface.
  EXPECT_EQ(dll.get_class_object(IID_IDispatch, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(dll.get_class_object(CLSID_QuorvelFunctions, IID_IDispatch, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  ComRef<IUnknown> unknown;
  EXPECT_EQ(dll.get_class_object(CLSID_QuorvelFunctions, IID_PPV_ARGS(unknown.out())), S_OK);
}

TEST_F(ModuleTest, EveryCreationMakesANewObject) {
  ComRef<IClassFactory> factory = class_factory();
  ComRef<IUnknown> first, second;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_PPV_ARGS(first.out())), S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_PPV_ARGS(second.out())), S_OK);
  // Both references are still held here, so the second object cannot have reused the address of a
  // freed first one.
  EXPECT_NE(first.get(), second.get());
}

TEST_F(ModuleTest, CreationRefusesAggregationAndUnknownInterfaces) {
  ComRef<IClassFactory> factory = class_factory();
  ComRef<IUnknown> outer;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_PPV_ARGS(outer.out())), S_OK);
  void* object = reinterpret_cast<void*>(1);
  // IID_IUnknown is the one interface COM lets an aggregating caller ask for, so the outer object
  // is the only ground for refusal.
  EXPECT_EQ(factory->CreateInstance(outer.get(), IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  object = reinterpret_cast<void*>(1);
  // IClassFactory belongs to the class object and not to the objects it creates.
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  // The test's own references must go first, or they would hold the module and hide a leaked
  // object.
  outer.reset();
  factory.reset();
  EXPECT_EQ(QuorvelDll::get().can_unload_now(), S_OK) << "the refused creation left an object alive";
}

TEST_F(ModuleTest, CanUnloadOnlyWithNoObjectAliveAndNoLockHeld) {
  const QuorvelDll& dll = QuorvelDll::get();
  EXPECT_EQ(dll.can_unload_now(), S_OK);

  ComRef<IClassFactory> factory = class_factory();
  EXPECT_EQ(dll.can_unload_now(), S_FALSE) << "a client holds the class object";
  ComRef<IDispatch> object;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_PPV_ARGS(object.out())), S_OK);
  // The lock is taken while the factory is still held, so it can outlast both the factory and the
  // object below.
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  factory.reset();
  EXPECT_EQ(dll.can_unload_now(), S_FALSE) << "an object and a lock";

  object.reset();
  EXPECT_EQ(dll.can_unload_now(), S_FALSE) << "a lock";
  ASSERT_EQ(dll.get_class_object(CLSID_QuorvelFunctions, IID_PPV_ARGS(factory.out())), S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_PPV_ARGS(object.out())), S_OK);
  // The new object exists before the lock is dropped, so once the factory goes too, the object
  // alone holds the module.
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  factory.reset();
  EXPECT_EQ(dll.can_unload_now(), S_FALSE) << "an object";

  // Interfaces other than the first keep the object alive too.
  ComRef<_IDTExtensibility2> connection;
  // QueryInterface adds a reference of its own, so resetting object below leaves the same object
  // alive through connection.
  ASSERT_EQ(object->QueryInterface(IID_PPV_ARGS(connection.out())), S_OK);
  object.reset();
  EXPECT_EQ(dll.can_unload_now(), S_FALSE) << "an object through its connection interface";
  connection.reset();
  EXPECT_EQ(dll.can_unload_now(), S_OK);
}

TEST_F(ModuleTest, SurplusReleasesAndUnlocksLeaveTheLockCountAtZero) {
  const QuorvelDll& dll = QuorvelDll::get();
  IClassFactory* factory = nullptr;
  // A raw pointer is used because ComRef would pair the one reference with one Release. Adopting
  // it twice gives two, and the calls that follow rely on the class object outliving its count.
  ASSERT_EQ(dll.get_class_object(CLSID_QuorvelFunctions, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
            S_OK);
  // A client's mistakes: one Release too many, an unlock it never locked.
  ComRef<IClassFactory>::adopt(factory).reset();
  ComRef<IClassFactory>::adopt(factory).reset();
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(dll.can_unload_now(), S_OK);
  // The count was not driven below zero: one lock is still one lock.
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  // Had the extra unlock taken the count to -1, this lock would only bring it back to 0 and the
  // answer would be S_OK.
  EXPECT_EQ(dll.can_unload_now(), S_FALSE);
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(dll.can_unload_now(), S_OK);
}

}  // namespace
}  // namespace quorvel::test
