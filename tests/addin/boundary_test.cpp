// Invoke against what a careless or hostile caller passes: null references,
// malformed argument lists, reference chains that loop, property calls,
// records whose description fails. Each must be refused before the method
// runs, without touching what the caller owns.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fakes.h"
#include "support.h"

namespace quorvel::test {
namespace {

// Every test gets a fresh object and sends it argument lists built by hand, either through invoke,
// which takes a raw DISPPARAMS so that counts and pointers can be malformed, or through
// DispatchCall where the exception details matter. Tests then check the returned code and that the
// caller's variables, records and reference counts are as they were.
class BoundaryTest : public ComTest {
 protected:
  void SetUp() override {
    ComTest::SetUp();
    object = create_object<IDispatch>();
    ASSERT_TRUE(object);
  }

  // The previous result is released first, so a value found afterwards comes from this call.
  // argument_error is not reset: read it only after a call expected to report a position.
  HRESULT invoke(DISPID member, DISPPARAMS& params, WORD flags = DISPATCH_METHOD) {
    result.clear();
    return object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result.out(), nullptr,
                          &argument_error);
  }

  // Needed where a test's local variable named object hides the fixture's member.
  IDispatch* object_under_test() { return object.get(); }

  ComRef<IDispatch> object;
  Variant result;
  UINT argument_error = 0;
};

struct Member {
  DISPID id;
  int parameters;
};
// Counts cover the full parameter list, optional ones included, and size what arguments_with
// builds.
constexpr Member members[] = {{quorvel_id, 4}, {blended_id, 2}, {distance_id, 2}};

// Valid arguments for every parameter of a member, in rgvarg order (last
// first), with one replaced by `odd`.
std::vector<Variant> arguments_with(const Member& member, int position, Variant odd) {
  // Parameter p lands at index parameters - 1 - p: with four parameters, position 1 is element 2.
  // A position of -1 matches no parameter, which gives an entirely valid list.
  std::vector<Variant> arguments;
  for (int p = member.parameters - 1; p >= 0; --p) {
    if (p == position) {
      arguments.push_back(std::move(odd));
    } else if (p == 0) {
      arguments.push_back(points_array(unit_square(), VT_VARIANT));
    } else {
      arguments.push_back(Variant::from_int32(1));
    }
  }
  return arguments;
}

constexpr VARTYPE referenced_types[] = {
    VT_I1,   VT_UI1,  VT_I2,      VT_UI2,      VT_I4,    VT_UI4,   VT_INT,  VT_UINT,          VT_I8,
    VT_UI8,  VT_R4,   VT_R8,      VT_CY,       VT_DATE,  VT_BSTR,  VT_BOOL, VT_ERROR,         VT_DECIMAL,
    VT_DISPATCH, VT_UNKNOWN, VT_VARIANT, VT_ARRAY | VT_VARIANT, VT_ARRAY | VT_R8};

TEST_F(BoundaryTest, NullReferenceForAnyParameterIsAnInvalidArgument) {
  for (const Member& member : members) {
    for (int position = 0; position < member.parameters; ++position) {
      for (VARTYPE type : referenced_types) {
        SCOPED_TRACE(testing::Message() << "member " << std::hex << member.id << " parameter " << position
                                        << " VT_BYREF|" << type);
        // Passed directly, and held by a script's variable.
        std::vector<Variant> direct = arguments_with(member, position, null_reference(type));
        // The address of the first VARIANT serves as the whole rgvarg array, which holds only
        // while Variant contains nothing but its VARIANT. The vector must outlive the call.
        DISPPARAMS params{&direct[0].get(), nullptr, static_cast<UINT>(direct.size()), 0};
        EXPECT_EQ(invoke(member.id, params), E_INVALIDARG);
        // The reported index counts in rgvarg order, so for position 0 of a two-parameter member
        // it is 1.
        EXPECT_EQ(argument_error, static_cast<UINT>(member.parameters - 1 - position));

        // Here the outer reference is valid and the null one lies a level deeper, so checking only
        // the argument itself would miss it. The variable is declared before the list that points
        // to it.
        Variant variable = null_reference(type);
        std::vector<Variant> held = arguments_with(member, position, reference_to(variable));
        DISPPARAMS held_params{&held[0].get(), nullptr, static_cast<UINT>(held.size()), 0};
        EXPECT_EQ(invoke(member.id, held_params), E_INVALIDARG);
        EXPECT_EQ(result.type(), VT_EMPTY);
      }
    }
  }
}

TEST_F(BoundaryTest, MalformedArgumentListsAreRefusedBeforeAnythingIsRead) {
  std::vector<Variant> two = arguments_with(members[2], -1, Variant());
  // The codes also fix the order of checks: in the last case the names pointer is null too, yet
  // the excessive count decides the answer. The huge argument count must be refused before
  // indexing, since only two elements exist.
  struct Case {
    const char* name;
    DISPPARAMS params;
    HRESULT expected;
  } cases[] = {
      {"named count without names", {&two[0].get(), nullptr, 2, 1}, E_INVALIDARG},
      {"count without arguments", {nullptr, nullptr, 2, 0}, E_INVALIDARG},
      {"count beyond any parameter list", {&two[0].get(), nullptr, 0xFFFFFFFF, 0}, DISP_E_BADPARAMCOUNT},
      {"more names than arguments", {&two[0].get(), nullptr, 2, 0xFFFFFFFF}, DISP_E_BADPARAMCOUNT},
  };
  for (Case& c : cases) {
    EXPECT_EQ(invoke(distance_id, c.params), c.expected) << c.name;
  }
}

TEST_F(BoundaryTest, ReferenceChainsThatLoopAreATypeMismatch) {
  for (const Member& member : members) {
    for (int position = 0; position < member.parameters; ++position) {
      SCOPED_TRACE(testing::Message() << "member " << std::hex << member.id << " parameter " << position);
      // a refers to itself; b to c and c to b.
      Variant a, b, c;
      // Each variable must exist before it is linked, because the reference stores its address.
      // Assigning a reference to itself closes a loop of one step.
      a = reference_to(a.get());
      b = reference_to(c.get());
      c = reference_to(b.get());
      // Starting at b needs two steps to return, so a check for direct self-reference alone would
      // not stop it. Following without a limit would hang the test rather than fail it.
      for (Variant* start : {&a, &b}) {
        std::vector<Variant> arguments = arguments_with(member, position, reference_to(*start));
        DISPPARAMS params{&arguments[0].get(), nullptr, static_cast<UINT>(arguments.size()), 0};
        EXPECT_EQ(invoke(member.id, params), DISP_E_TYPEMISMATCH);
      }
      // The chains are the caller's: left as they were, owning nothing.
      a.get().vt = b.get().vt = c.get().vt = VT_EMPTY;
    }
  }
}

TEST_F(BoundaryTest, PropertyAssignmentIsNoMemberAndChangesNothing) {
  for (bool named_value : {false, true}) {
    // A string shows both kinds of interference: converting it in place would change its type, and
    // writing a new order back would replace it.
    Variant order = from_string(L"5");
    std::vector<Variant> arguments = {reference_to(order), points_array(unit_square(), VT_VARIANT)};
    DISPID put = DISPID_PROPERTYPUT;
    // A property assignment normally names its value with DISPID_PROPERTYPUT; the call is tried
    // with and without that name.
    DISPPARAMS params{&arguments[0].get(), named_value ? &put : nullptr, 2, named_value ? 1u : 0u};
    EXPECT_EQ(invoke(blended_id, params, DISPATCH_PROPERTYPUT), DISP_E_MEMBERNOTFOUND) << named_value;
    ASSERT_EQ(order.type(), VT_BSTR);
    EXPECT_EQ(std::wstring(order.get().bstrVal), L"5");
  }
}

TEST_F(BoundaryTest, RatioThatIsOnlyReadIsLeftAsItWasAlsoWhenTheCallFails) {
  // One row: distance divides by zero after reading ratio.
  for (Variant (*value)() : {+[] { return from_date(2); }, +[] { return from_string(L"0.5"); },
                             +[] { return Variant(); }}) {
    Variant ratio = value();
    // The copy has its own string allocation, so strings are compared by text below and only the
    // other types byte by byte.
    const Variant before = Variant::copy_of(ratio.get());
    DispatchCall c(object.get(), distance_id);
    c.arg(points_array({{1, 2}}, VT_VARIANT)).arg(reference_to(ratio));
    EXPECT_EQ(c.run(), DISP_E_EXCEPTION);
    EXPECT_EQ(ratio.type(), before.type());
    if (ratio.type() == VT_BSTR) {
      EXPECT_EQ(std::wstring(ratio.get().bstrVal), std::wstring(before.get().bstrVal));
    } else {
      EXPECT_EQ(std::memcmp(&ratio.get(), &before.get(), sizeof(VARIANT)), 0);
    }
  }
}

TEST_F(BoundaryTest, RecordWhoseCopyFailsKeepsItsReferenceCount) {
  FailingRecordInfo description;
  char data[8] = {};
  for (const Member& member : members) {
    for (int position = 0; position < member.parameters; ++position) {
      Variant record;
      record.get().vt = VT_RECORD;
      record.get().pRecInfo = &description;
      record.get().pvRecord = data;
      // Repeated calls let a reference lost or gained on each one add up in the final count.
      for (int call = 0; call < 3; ++call) {
        std::vector<Variant> arguments = arguments_with(member, position, Variant());
        arguments[member.parameters - 1 - position].get() = record.get();  // shallow: the caller's own
        DISPPARAMS params{&arguments[0].get(), nullptr, static_cast<UINT>(arguments.size()), 0};
        EXPECT_TRUE(FAILED(invoke(member.id, params)));
        // The slot only borrows the record. Unless its type is reset, destroying the vector would
        // release a reference that was never added.
        arguments[member.parameters - 1 - position].get().vt = VT_EMPTY;
      }
      record.get().vt = VT_EMPTY;
      EXPECT_EQ(description.references(), 1) << std::hex << member.id << " parameter " << position;
    }
  }
}

// A one-element array of VARIANT holding `element` (which it takes over).
Variant array_holding(VARIANT element) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  // A plain struct copy passes ownership to the array without adding a reference; the new array's
  // elements start out empty, so nothing is overwritten.
  static_cast<VARIANT*>(array->pvData)[0] = element;
  return Variant::owning_array(array, VT_VARIANT);
}

TEST_F(BoundaryTest, ArraysWhereValuesBelongAreATypeMismatchAndKeepTheirContentsReferences) {
  FailingRecordInfo description;
  // Its default value reads as the number 1, so the mismatch must come from the array around it,
  // not from the object.
  ScriptedObject object([](DISPPARAMS*, VARIANT* result) { return V_VT(result) = VT_I4, V_I4(result) = 1, S_OK; });
  char data[8] = {};
  auto record = [&] {
    VARIANT held;
    held.vt = VT_RECORD;
    held.pRecInfo = &description;
    held.pvRecord = data;
    // Sharing adds a reference and detaching leaves it in place, taking the count from 1 to 2
    // until the array that receives the record is destroyed.
    ComRef<IRecordInfo>::share(&description).detach();  // the VARIANT's own
    return held;
  };
  // A table whose first cell holds an array: of a record, of objects.
  for (int cell_kind = 0; cell_kind < 2; ++cell_kind) {
    Variant table = points_array(unit_square(), VT_VARIANT);
    Variant inner;
    if (cell_kind == 0) {
      inner = array_holding(record());
    } else {
      SAFEARRAY* objects = SafeArrayCreateVector(VT_DISPATCH, 0, 1);
      static_cast<IDispatch**>(objects->pvData)[0] = &object;
      ComRef<IDispatch>::share(&object).detach();  // the array's own
      inner = Variant::owning_array(objects, VT_DISPATCH);
    }
    // Moved in, not copied: oleaut32's copy of it would be the fault itself.
    LONG index[2] = {1, 1};
    VARIANT* cell = nullptr;
    ASSERT_EQ(SafeArrayPtrOfIndex(table.get().parray, index, reinterpret_cast<void**>(&cell)), S_OK);
    // From here the table owns the inner array and releases it with its own contents.
    inner.move_to(*cell);
    DispatchCall c(object_under_test(), blended_id);
    c.arg(std::move(table)).arg(Variant::from_int32(1));
    // Unlike a looping reference, a bad cell surfaces while the method runs, so the mismatch
    // arrives as the exception's scode.
    EXPECT_EQ(c.run(), DISP_E_EXCEPTION) << cell_kind;
    EXPECT_EQ(c.exception.scode, static_cast<SCODE>(0x800A000D));
  }
  // Quorvel's order held as a reference to an array of a record.
  Variant order = array_holding(record());
  Variant reference;
  reference.get().vt = VT_BYREF | VT_ARRAY | VT_VARIANT;
  // This borrows the address of order's array pointer, so order keeps ownership and must stay
  // alive through the call.
  reference.get().pparray = &order.get().parray;
  DispatchCall c(object_under_test(), quorvel_id);
  c.arg(points_array(unit_square(), VT_VARIANT)).arg(Variant::missing()).arg(std::move(reference));
  EXPECT_EQ(c.run(), S_OK) << "a failing order is skipped";
  // The array still holds its own reference to the record; without clearing it first the count
  // below would be 2.
  order.clear();
  EXPECT_EQ(description.references(), 1);
  EXPECT_EQ(object.references(), 1);
}

}  // namespace
}  // namespace quorvel::test
