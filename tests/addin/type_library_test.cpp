// The type library embedded in Quorvel.dll, read back as a client reads it:
// LoadTypeLibEx on the DLL itself, without registration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"

namespace quorvel::test {
namespace {

class TypeLibraryTest : public ComTest {
 protected:
  void SetUp() override {
    ComTest::SetUp();
    // REGKIND_NONE loads the library without registering it, so the test leaves the machine's
    // registry as it was.
    ASSERT_EQ(LoadTypeLibEx(QuorvelDll::path(), REGKIND_NONE, library.out()), S_OK);
  }

  ComRef<ITypeInfo> type_of(const GUID& guid) {
    ComRef<ITypeInfo> info;
    EXPECT_EQ(library->GetTypeInfoOfGuid(guid, info.out()), S_OK);
    return info;
  }

  // A dual interface has two type descriptions, and looking it up by GUID gives the dispatch one.
  // Index -1 asks that one for the reference to its counterpart, which describes the method table
  // with slots, HRESULTs and result parameters.
  ComRef<ITypeInfo> vtable_half() {
    ComRef<ITypeInfo> dispatch = type_of(IID__QuorvelFunctions);
    HREFTYPE reference = 0;
    EXPECT_EQ(dispatch->GetRefTypeOfImplType(-1, &reference), S_OK);
    ComRef<ITypeInfo> vtable;
    EXPECT_EQ(dispatch->GetRefTypeInfo(reference, vtable.out()), S_OK);
    return vtable;
  }

  ComRef<ITypeLib> library;
};

struct Documentation {
  std::wstring name;
  bool has_help_string;
  DWORD help_context;
  bool has_help_file;
};

// Index -1 stands for the library itself; 0 and up are the types in it. Of the help string and
// help file, only whether they are there is kept.
Documentation documentation(ITypeLib* library, INT index) {
  automation::Bstr name, help, file;
  DWORD context = 0;
  EXPECT_EQ(library->GetDocumentation(index, name.out(), help.out(), &context, file.out()), S_OK);
  return {name.str(), !help.str().empty(), context, !file.str().empty()};
}

TEST_F(TypeLibraryTest, LibraryIdentityVersionLocaleAndPlatform) {
  // The structure belongs to the library and has to be handed back with ReleaseTLibAttr. The
  // TYPEATTR and FUNCDESC structures in the later tests follow the same rule with their own
  // release calls.
  TLIBATTR* attributes = nullptr;
  ASSERT_EQ(library->GetLibAttr(&attributes), S_OK);
  EXPECT_TRUE(IsEqualGUID(attributes->guid, LIBID_Quorvel));
  EXPECT_EQ(attributes->wMajorVerNum, 1);
  EXPECT_EQ(attributes->wMinorVerNum, 0);
  EXPECT_EQ(attributes->lcid, 0u);
  // No flags of its own; oleaut32 adds "has a disk image" to a library it
  // loaded from a file.
  EXPECT_EQ(attributes->wLibFlags & ~LIBFLAG_FHASDISKIMAGE, 0);
#ifdef _WIN64
  EXPECT_EQ(attributes->syskind, SYS_WIN64);
#else
  EXPECT_EQ(attributes->syskind, SYS_WIN32);
#endif
  library->ReleaseTLibAttr(attributes);
}

TEST_F(TypeLibraryTest, HoldsExactlyTheInterfaceAndTheClassWithoutHelp) {
  ASSERT_EQ(library->GetTypeInfoCount(), 2u);
  const std::vector<std::wstring> expected = {L"Quorvel", L"_QuorvelFunctions", L"QuorvelFunctions"};
  // Shifted by one against the list: -1 reads expected[0], the library's name, and 1 reads
  // expected[2], the class.
  for (INT index = -1; index < 2; ++index) {
    const Documentation d = documentation(library.get(), index);
    EXPECT_EQ(d.name, expected[index + 1]);
    EXPECT_FALSE(d.has_help_string) << d.name;
    EXPECT_EQ(d.help_context, 0u) << d.name;
    EXPECT_FALSE(d.has_help_file) << d.name;
  }
  TYPEKIND kind;
  ASSERT_EQ(library->GetTypeInfoType(0, &kind), S_OK);
  EXPECT_EQ(kind, TKIND_DISPATCH);
  ASSERT_EQ(library->GetTypeInfoType(1, &kind), S_OK);
  EXPECT_EQ(kind, TKIND_COCLASS);
}

TEST_F(TypeLibraryTest, InterfaceIsAHiddenNonextensibleDualAutomationInterface) {
  ComRef<ITypeInfo> dispatch = type_of(IID__QuorvelFunctions);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(dispatch->GetTypeAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->typekind, TKIND_DISPATCH);
  // oleaut32 reports the dispatch half of a dual interface without the
  // automation flag, which belongs to its method table.
  EXPECT_EQ(attributes->wTypeFlags & ~TYPEFLAG_FOLEAUTOMATION,
            TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FDISPATCHABLE);
  EXPECT_EQ(attributes->wMajorVerNum, 1);
  EXPECT_EQ(attributes->wMinorVerNum, 0);
  dispatch->ReleaseTypeAttr(attributes);

  ComRef<ITypeInfo> vtable = vtable_half();
  ASSERT_EQ(vtable->GetTypeAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->typekind, TKIND_INTERFACE);
  // The dispatchable flag is masked out, so the check holds whether or not it is reported for this
  // half; every other flag must match exactly.
  EXPECT_EQ(attributes->wTypeFlags & ~TYPEFLAG_FDISPATCHABLE,
            TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FOLEAUTOMATION);
  // Counts only the interface's own methods, unlike the table size checked next, which includes
  // the inherited slots.
  EXPECT_EQ(attributes->cFuncs, 3);
  // Seven inherited slots (IUnknown, IDispatch) and the three methods.
  EXPECT_EQ(attributes->cbSizeVft, 10 * sizeof(void*));
  EXPECT_EQ(attributes->cImplTypes, 1);
  vtable->ReleaseTypeAttr(attributes);

  // Index 0 is the single base interface. It has to be IDispatch itself for the seven inherited
  // slots to be right.
  HREFTYPE base_reference = 0;
  ASSERT_EQ(vtable->GetRefTypeOfImplType(0, &base_reference), S_OK);
  ComRef<ITypeInfo> base;
  ASSERT_EQ(vtable->GetRefTypeInfo(base_reference, base.out()), S_OK);
  ASSERT_EQ(base->GetTypeAttr(&attributes), S_OK);
  EXPECT_TRUE(IsEqualGUID(attributes->guid, IID_IDispatch));
  base->ReleaseTypeAttr(attributes);
}

// Every parameter is passed by pointer, so points_to gives the type behind the pointer.
struct ParameterRow {
  const wchar_t* name;  // nullptr: the unnamed result
  VARTYPE points_to;
  USHORT flags;
};

// slot counts from 0 across the whole method table, inherited slots included, so the first own
// method has slot 7. parameters includes the result as its last row, but optional does not count
// it.
struct MethodRow {
  const wchar_t* name;
  MEMBERID id;
  int slot;
  SHORT optional;  // how many of the last parameters a caller may leave out
  std::vector<ParameterRow> parameters;
};
// Found by GoogleTest when it prints a parameter. The plain cast is enough because the method
// names are ASCII.
void PrintTo(const MethodRow& row, std::ostream* out) {
  for (const wchar_t* c = row.name; *c; ++c) *out << static_cast<char>(*c);
}

const USHORT in_out = PARAMFLAG_FIN | PARAMFLAG_FOUT;
const USHORT optional_in_out = in_out | PARAMFLAG_FOPT;
const USHORT result_flags = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;

// Names are compared exactly, including upper and lower case, and the rows must list the
// parameters in declaration order.
const std::vector<MethodRow> method_rows = {
    {L"Quorvel",
     quorvel_id,
     7,
     3,
     {{L"xyRangeArray", VT_VARIANT, in_out},
      {L"condRangeVector", VT_VARIANT, optional_in_out},
      {L"order", VT_VARIANT, optional_in_out},
      {L"ratio", VT_VARIANT, optional_in_out},
      {nullptr, VT_VARIANT, result_flags}}},
    {L"Blended",
     blended_id,
     8,
     0,
     {{L"PolyxyRangeArray", VT_VARIANT, in_out}, {L"order", VT_I4, in_out}, {nullptr, VT_VARIANT, result_flags}}},
    {L"distance",
     distance_id,
     9,
     0,
     {{L"PolyxyRangeArray", VT_VARIANT, in_out}, {L"ratio", VT_R8, in_out}, {nullptr, VT_VARIANT, result_flags}}},
};

class MethodTest : public TypeLibraryTest, public ::testing::WithParamInterface<MethodRow> {};

TEST_P(MethodTest, SlotIdNameAndParametersAsDeclared) {
  const MethodRow& row = GetParam();
  ComRef<ITypeInfo> vtable = vtable_half();
  // Functions are indexed without the inherited slots: slot 7 is index 0 and slot 9 is index 2.
  const UINT index = static_cast<UINT>(row.slot - 7);
  FUNCDESC* function = nullptr;
  ASSERT_EQ(vtable->GetFuncDesc(index, &function), S_OK);
  EXPECT_EQ(function->memid, row.id);
  EXPECT_EQ(function->funckind, FUNC_PUREVIRTUAL);
  EXPECT_EQ(function->invkind, INVOKE_FUNC);
  EXPECT_EQ(function->callconv, CC_STDCALL);
  EXPECT_EQ(function->wFuncFlags, 0);
  // The offset is in bytes, so slot 8 lies at 64 in a 64-bit build and at 32 in a 32-bit one.
  EXPECT_EQ(function->oVft, row.slot * static_cast<SHORT>(sizeof(void*)));
  // This holds for the method-table half only. There each method returns an HRESULT and passes its
  // result through a last parameter marked as the return value.
  EXPECT_EQ(function->elemdescFunc.tdesc.vt, VT_HRESULT);
  EXPECT_EQ(function->cParamsOpt, row.optional);
  ASSERT_EQ(function->cParams, static_cast<SHORT>(row.parameters.size()));
  for (size_t p = 0; p < row.parameters.size(); ++p) {
    const ELEMDESC& element = function->lprgelemdescParam[p];
    EXPECT_EQ(element.tdesc.vt, VT_PTR) << p;
    // lptdesc is meaningful only for a pointer type; after a mismatch it must not be followed.
    if (element.tdesc.vt == VT_PTR) {
      EXPECT_EQ(element.tdesc.lptdesc->vt, row.parameters[p].points_to) << p;
    }
    EXPECT_EQ(element.paramdesc.wParamFlags, row.parameters[p].flags) << p;
  }
  vtable->ReleaseFuncDesc(function);

  // The method's name, then the names of the named parameters.
  BSTR names[8] = {};
  UINT count = 0;
  ASSERT_EQ(vtable->GetNames(row.id, names, 8, &count), S_OK);
  std::vector<std::wstring> actual;
  // GetNames leaves the strings to its caller, so each one is handed to a Bstr.
  for (UINT i = 0; i < count; ++i) actual.push_back(automation::Bstr::adopt(names[i]).str());
  std::vector<std::wstring> expected = {row.name};
  for (const ParameterRow& parameter : row.parameters) {
    // The result has no name and GetNames does not list it: Blended has three parameter rows but
    // gives three names in all, its own and two parameters.
    if (parameter.name) expected.emplace_back(parameter.name);
  }
  EXPECT_EQ(actual, expected);
}

INSTANTIATE_TEST_SUITE_P(Methods, MethodTest, ::testing::ValuesIn(method_rows),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and needs them to be unique, which the method names satisfy.
                           std::string name;
                           for (const wchar_t* c = info.param.name; *c; ++c) name += static_cast<char>(*c);
                           return name;
                         });

TEST_F(TypeLibraryTest, ClassIsCreatableWithTheInterfaceAsItsDefaultAndNoEvents) {
  ComRef<ITypeInfo> coclass = type_of(CLSID_QuorvelFunctions);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(coclass->GetTypeAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
  // Compared without a mask: a further flag, such as hidden, would fail the test.
  EXPECT_EQ(attributes->wTypeFlags, TYPEFLAG_FCANCREATE);
  EXPECT_EQ(attributes->wMajorVerNum, 1);
  EXPECT_EQ(attributes->wMinorVerNum, 0);
  EXPECT_EQ(attributes->cImplTypes, 1);
  coclass->ReleaseTypeAttr(attributes);

  INT flags = 0;
  ASSERT_EQ(coclass->GetImplTypeFlags(0, &flags), S_OK);
  // Equality also rules out the source flag that would mark an events interface; with a single
  // implemented interface, the class has none.
  EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT);
  HREFTYPE reference = 0;
  ASSERT_EQ(coclass->GetRefTypeOfImplType(0, &reference), S_OK);
  ComRef<ITypeInfo> implemented;
  ASSERT_EQ(coclass->GetRefTypeInfo(reference, implemented.out()), S_OK);
  ASSERT_EQ(implemented->GetTypeAttr(&attributes), S_OK);
  EXPECT_TRUE(IsEqualGUID(attributes->guid, IID__QuorvelFunctions));
  implemented->ReleaseTypeAttr(attributes);
}

TEST_F(TypeLibraryTest, OfficeConnectionInterfaceIsNotInTheLibrary) {
  ComRef<ITypeInfo> info;
  // The exact code matters, as another error would only show that the lookup failed and not that
  // the interface is absent.
  EXPECT_EQ(library->GetTypeInfoOfGuid(IID__IDTExtensibility2, info.out()), TYPE_E_ELEMENTNOTFOUND);
}

}  // namespace
}  // namespace quorvel::test
