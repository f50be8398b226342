// IDispatch's type description and name lookup: the three methods and their
// parameters by name in any case, and nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"

namespace quorvel::test {
namespace {

// Drives name lookup on a live object through its IDispatch. SetUp creates the object, ids_of
// turns a list of names into the parallel pointer and id arrays that GetIDsOfNames expects, and
// the tests compare the HRESULT and the ids together. The first name in a call is the method and
// the rest are its parameters, so the same parameter name can give different ids under different
// methods.
class NamesTest : public ComTest {
 protected:
  void SetUp() override {
    ComTest::SetUp();
    dispatch = create_object<IDispatch>();
    ASSERT_TRUE(dispatch);
  }

  // The ids of a method name and parameter names; the HRESULT beside them.
  std::pair<HRESULT, std::vector<DISPID>> ids_of(std::vector<std::wstring> names) {
    std::vector<LPOLESTR> pointers;
    // Iterates by reference: pointers into loop copies would dangle. The names are taken by value
    // because LPOLESTR needs writable characters, and they live until the call has returned.
    for (std::wstring& name : names) pointers.push_back(name.data());
    // The filler value shows up in a comparison if the call leaves an id unwritten.
    std::vector<DISPID> ids(names.size(), 12345);
    const HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, pointers.data(), static_cast<UINT>(pointers.size()),
                                               LOCALE_USER_DEFAULT, ids.data());
    return {hr, ids};
  }

  ComRef<IDispatch> dispatch;
};

TEST_F(NamesTest, TypeDescriptionIsTheDispatchInterface) {
  UINT count = 0;
  ASSERT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ComRef<ITypeInfo> info;
  ASSERT_EQ(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.out()), S_OK);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  // The attributes belong to the type info, so they are read before ReleaseTypeAttr and not used
  // after it.
  EXPECT_TRUE(IsEqualGUID(attributes->guid, IID__QuorvelFunctions));
  // A dual interface's type info reports itself as a dispatch interface, so this kind is expected
  // even though the interface also has a method table.
  EXPECT_EQ(attributes->typekind, TKIND_DISPATCH);
  info->ReleaseTypeAttr(attributes);
  ComRef<ITypeInfo> none;
  // With a count of 1 the only valid index is 0, so 1 is the first one out of range.
  EXPECT_EQ(dispatch->GetTypeInfo(1, LOCALE_USER_DEFAULT, none.out()), DISP_E_BADINDEX);
  EXPECT_FALSE(none);
}

// One lookup and its expected answer; ids[i] belongs to names[i]. The case name becomes part of
// the test name, so it must be unique and made of characters GoogleTest accepts there.
struct NameRow {
  const char* case_name;
  std::vector<std::wstring> names;
  std::vector<DISPID> ids;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in NameRow's namespace.
// Without it a failure would print the row as raw bytes.
void PrintTo(const NameRow& row, std::ostream* out) { *out << row.case_name; }

class NameLookupTest : public NamesTest, public ::testing::WithParamInterface<NameRow> {};

TEST_P(NameLookupTest, FindsMethodAndParameterIds) {
  const auto [hr, ids] = ids_of(GetParam().names);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(ids, GetParam().ids);
}

// Ids follow the declared positions, not the order asked: quorvel, RATIO, CondRangeVector gives
// quorvel_id, 3, 1. Positions are also per method: order is 2 in Quorvel but 1 in Blended, and
// ratio is 3 in Quorvel but 1 in distance.
INSTANTIATE_TEST_SUITE_P(
    Names, NameLookupTest,
    ::testing::Values(
        // Any mix of cases: the description's "Distance" finds distance.
        NameRow{"Quorvel", {L"Quorvel"}, {quorvel_id}}, NameRow{"QUORVEL", {L"QUORVEL"}, {quorvel_id}},
        NameRow{"blended", {L"blended"}, {blended_id}}, NameRow{"Distance", {L"Distance"}, {distance_id}},
        NameRow{"dIsTaNcE", {L"dIsTaNcE"}, {distance_id}},
        // Parameter names give their zero-based positions.
        NameRow{"QuorvelParameters",
                {L"Quorvel", L"xyRangeArray", L"condRangeVector", L"order", L"ratio"},
                {quorvel_id, 0, 1, 2, 3}},
        NameRow{"QuorvelParametersAnyCase", {L"quorvel", L"RATIO", L"CondRangeVector"}, {quorvel_id, 3, 1}},
        NameRow{"BlendedParameters", {L"Blended", L"PolyxyRangeArray", L"order"}, {blended_id, 0, 1}},
        NameRow{"DistanceParameters", {L"distance", L"ratio", L"polyxyrangearray"}, {distance_id, 1, 0}}),
    [](const auto& info) { return std::string(info.param.case_name); });

TEST_F(NamesTest, EveryOtherNameIsUnknown) {
  // The private hull builder, the inherited members, the class and the
  // library are not methods of the interface.
  for (const wchar_t* name : {L"HullVertices", L"QueryInterface", L"AddRef", L"Release", L"GetTypeInfoCount",
                              L"GetIDsOfNames", L"Invoke", L"QuorvelFunctions", L"_QuorvelFunctions", L"Quorvel ",
                              L"Blend", L"", L"OnConnection"}) {
    const auto [hr, ids] = ids_of({name});
    // The message narrows the name one character at a time, which is enough for the ASCII names in
    // this list.
    EXPECT_EQ(hr, DISP_E_UNKNOWNNAME) << "'" << std::string(name, name + wcslen(name)) << "'";
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
  }
}

TEST_F(NamesTest, UnknownParameterNamesAreMarkedAndTheMethodStillFound) {
  const auto [hr, ids] = ids_of({L"Blended", L"ratio", L"order", L"HullVertices"});
  EXPECT_EQ(hr, DISP_E_UNKNOWNNAME);
  // Each id keeps its own slot: ratio is no parameter of Blended and is marked unknown, yet order
  // after it still gets its position, 1. One unknown name is enough to fail the HRESULT, so
  // callers must look at the ids to see which.
  EXPECT_EQ(ids, (std::vector<DISPID>{blended_id, DISPID_UNKNOWN, 1, DISPID_UNKNOWN}));
}

TEST_F(NamesTest, AnUnknownMethodMakesEveryNameUnknown) {
  const auto [hr, ids] = ids_of({L"HullVertices", L"order"});
  EXPECT_EQ(hr, DISP_E_UNKNOWNNAME);
  // order is a parameter of Quorvel and Blended, but with no method found there is no parameter
  // list to search, so it is unknown as well.
  EXPECT_EQ(ids, (std::vector<DISPID>{DISPID_UNKNOWN, DISPID_UNKNOWN}));
}

// A null among the names is no name to look up, first or later.
TEST_F(NamesTest, ANullNameIsAnInvalidArgument) {
  // The rows put the null after a valid method, in the method's own place, and after a valid
  // parameter. ids_of cannot be used because a std::wstring cannot hold a null pointer.
  for (const std::vector<const wchar_t*>& names :
       {std::vector<const wchar_t*>{L"Quorvel", nullptr}, std::vector<const wchar_t*>{nullptr},
        std::vector<const wchar_t*>{L"Blended", L"order", nullptr}}) {
    std::vector<LPOLESTR> pointers;
    for (const wchar_t* name : names) pointers.push_back(const_cast<LPOLESTR>(name));
    std::vector<DISPID> ids(pointers.size(), 12345);
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, pointers.data(), static_cast<UINT>(pointers.size()),
                                      LOCALE_USER_DEFAULT, ids.data()),
              E_INVALIDARG)
        << names.size() << " names";
  }
}

TEST_F(NamesTest, RefusesAnInterfaceIdOtherThanNull) {
  LPOLESTR name = const_cast<LPOLESTR>(L"Quorvel");
  DISPID id = 0;
  // The interface id argument is reserved and must be IID_NULL; even the object's own dual
  // interface id is refused.
  EXPECT_EQ(dispatch->GetIDsOfNames(IID__QuorvelFunctions, &name, 1, LOCALE_USER_DEFAULT, &id),
            DISP_E_UNKNOWNINTERFACE);
}

}  // namespace
}  // namespace quorvel::test
