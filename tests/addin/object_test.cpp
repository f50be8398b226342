// The QuorvelFunctions object's interfaces: COM identity, the dual
// interface as its IDispatch, Office's connection interface, and error
// information for callers of the method table.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support.h"

namespace quorvel::test {
namespace {

// Looks at one object through each of its interfaces. SetUp creates it and keeps its IUnknown,
// query fetches the other faces from there, and the tests compare pointers, call the two dispatch
// interfaces, and read the error information that a failed method table call leaves behind. That
// information belongs to the calling thread, so it has to be taken right after the failure it
// describes.
class ObjectTest : public ComTest {
 protected:
  void SetUp() override {
    ComTest::SetUp();
    object = create_object<IUnknown>();
    ASSERT_TRUE(object);
  }

  // A failed query is recorded but does not stop the test, and the returned reference is then
  // null.
  template <class Interface>
  ComRef<Interface> query() {
    ComRef<Interface> face;
    EXPECT_EQ(object->QueryInterface(IID_PPV_ARGS(face.out())), S_OK);
    return face;
  }

  ComRef<IUnknown> object;
};

// COM requires a query for IUnknown to give the same pointer from any interface of an object, so
// these pointers can be compared. The reference is released on return: the result is for
// comparison, and stays valid only while the caller holds the object.
IUnknown* identity(IUnknown* face) {
  ComRef<IUnknown> unknown;
  EXPECT_EQ(face->QueryInterface(IID_PPV_ARGS(unknown.out())), S_OK);
  return unknown.get();
}

TEST_F(ObjectTest, EveryInterfaceLeadsBackToTheSameIdentity) {
  ComRef<IDispatch> dispatch = query<IDispatch>();
  ComRef<_QuorvelFunctions> functions = query<_QuorvelFunctions>();
  ComRef<_IDTExtensibility2> connection = query<_IDTExtensibility2>();
  ComRef<ISupportErrorInfo> error_info = query<ISupportErrorInfo>();
  // The list type is spelled out because the four pointers have different types and would not
  // deduce to one.
  for (IUnknown* face : std::initializer_list<IUnknown*>{dispatch.get(), functions.get(), connection.get(),
                                                          error_info.get()}) {
    EXPECT_EQ(identity(face), object.get());
  }
  // And every interface reaches every other.
  ComRef<_QuorvelFunctions> again;
  EXPECT_EQ(connection->QueryInterface(IID_PPV_ARGS(again.out())), S_OK);
  EXPECT_EQ(again.get(), functions.get());
  ComRef<_IDTExtensibility2> connection_again;
  EXPECT_EQ(error_info->QueryInterface(IID_PPV_ARGS(connection_again.out())), S_OK);
  EXPECT_EQ(connection_again.get(), connection.get());
}

TEST_F(ObjectTest, DispatchInterfaceIsTheDualInterface) {
  ComRef<IDispatch> dispatch = query<IDispatch>();
  ComRef<_QuorvelFunctions> functions = query<_QuorvelFunctions>();
  // The connection interface has an IDispatch of its own, so the object could answer this query in
  // two ways. It must hand out the dual interface's, or late-bound callers would not find the
  // functions.
  EXPECT_EQ(static_cast<IDispatch*>(functions.get()), dispatch.get());
  DISPID id = 0;
  LPOLESTR name = const_cast<LPOLESTR>(L"Blended");
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
  EXPECT_EQ(id, blended_id);
}

TEST_F(ObjectTest, RefusesInterfacesItDoesNotHave) {
  for (const IID& iid : {IID_IClassFactory, IID_IPersist, IID_IStream, IID_IMarshal}) {
    // Reset for each interface, so every refusal has to clear the pointer itself.
    void* face = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(iid, &face), E_NOINTERFACE);
    EXPECT_EQ(face, nullptr);
  }
  // With nowhere to store a result, the query must report the null pointer and not write through
  // it.
  EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(ObjectTest, ConnectionNotificationsSucceedAndChangeNothing) {
  ComRef<_IDTExtensibility2> connection = query<_IDTExtensibility2>();
  ComRef<IDispatch> application = create_object<IDispatch>();  // any object stands in for Excel
  // A vector with no elements still has one dimension, which is what the check after the
  // notifications looks for.
  automation::SafeArray custom(SafeArrayCreateVector(VT_VARIANT, 0, 0));
  EXPECT_EQ(connection->OnConnection(application.get(), ext_cm_Startup, nullptr, custom.address()), S_OK);
  EXPECT_EQ(connection->OnAddInsUpdate(custom.address()), S_OK);
  EXPECT_EQ(connection->OnStartupComplete(custom.address()), S_OK);
  EXPECT_EQ(connection->OnBeginShutdown(custom.address()), S_OK);
  EXPECT_EQ(connection->OnDisconnection(ext_dm_HostShutdown, custom.address()), S_OK);
  // The add-in keeps no reference to the application and leaves the array alone.
  EXPECT_EQ(ComRef<IDispatch>::references(application.get()), 1u);
  EXPECT_EQ(SafeArrayGetDim(custom.get()), 1u);

  // Its own IDispatch answers the five names, and nothing of the functions.
  DISPID id = 0;
  LPOLESTR name = const_cast<LPOLESTR>(L"onstartupcomplete");
  EXPECT_EQ(connection->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
  EXPECT_EQ(id, 4);
  DISPPARAMS none{};
  // The argument list is empty here, so the notification succeeds through Invoke without its
  // array.
  EXPECT_EQ(connection->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr,
                               nullptr),
            S_OK);
  name = const_cast<LPOLESTR>(L"Quorvel");
  EXPECT_EQ(connection->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
  // A function's id means nothing on this interface, so going around the name lookup does not
  // reach the function either.
  EXPECT_EQ(connection->Invoke(quorvel_id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr,
                               nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
}

TEST_F(ObjectTest, SupportsErrorInformationOnTheDualInterface) {
  ComRef<ISupportErrorInfo> error_info = query<ISupportErrorInfo>();
  EXPECT_EQ(error_info->InterfaceSupportsErrorInfo(IID__QuorvelFunctions), S_OK);
  // S_FALSE tells a client not to rely on error information after a failure on this interface.
  EXPECT_EQ(error_info->InterfaceSupportsErrorInfo(IID__IDTExtensibility2), S_FALSE);
}

// Holds copies of the texts, so it stays usable after the error object is released.
struct ErrorInformation {
  std::wstring description;
  std::wstring source;
  GUID interface_id;
};

// GetErrorInfo hands over the thread's error object and clears it, so a second call without a new
// failure gives nullopt.
std::optional<ErrorInformation> take_error_info() {
  ComRef<IErrorInfo> info;
  if (GetErrorInfo(0, info.out()) != S_OK || !info) return std::nullopt;
  automation::Bstr description, source;
  ErrorInformation taken{};
  info->GetDescription(description.out());
  info->GetSource(source.out());
  info->GetGUID(&taken.interface_id);
  taken.description = description.str();
  taken.source = source.str();
  return taken;
}

TEST_F(ObjectTest, MethodTableCallersGetTheFailureAndItsErrorInformation) {
  ComRef<_QuorvelFunctions> functions = query<_QuorvelFunctions>();
  Variant polygon = points_array(unit_square(), VT_VARIANT);
  // Passed by address, so the method changes the caller's variable: -1 becomes 0 before the
  // subscript fails, and the failure does not undo it.
  LONG order = -1;
  Variant result;
  // The low word holds the Visual Basic error number: 9 is a subscript out of range, and 0x0B
  // below is 11, division by zero.
  EXPECT_EQ(functions->Blended(&polygon.get(), &order, result.out()), static_cast<HRESULT>(0x800A0009));
  EXPECT_EQ(order, 0) << "the increment stays";
  EXPECT_EQ(result.type(), VT_EMPTY);
  // Taking the information here also clears it, so the description checked after the second
  // failure cannot be left over from this one.
  const auto info = take_error_info();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->description, L"Subscript out of range");
  EXPECT_EQ(info->source, L"Quorvel");
  EXPECT_TRUE(IsEqualGUID(info->interface_id, IID__QuorvelFunctions));

  Variant single_row = points_array({{1, 2}}, VT_VARIANT);
  double ratio = 2;
  EXPECT_EQ(functions->distance(&single_row.get(), &ratio, result.out()), static_cast<HRESULT>(0x800A000B));
  // With no error information the default has an empty description, so the comparison fails
  // cleanly where dereferencing an empty optional would not.
  EXPECT_EQ(take_error_info().value_or(ErrorInformation{}).description, L"Division by zero");
}

TEST_F(ObjectTest, MethodTableCallsSucceedWithTheirResult) {
  ComRef<_QuorvelFunctions> functions = query<_QuorvelFunctions>();
  Variant polygon = points_array({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, VT_VARIANT);
  double ratio = 0.5;
  Variant result;
  ASSERT_EQ(functions->distance(&polygon.get(), &ratio, result.out()), S_OK);
  // At ratio 0.5 each corner of the 2 by 2 square moves 0.5 inward on both axes, so (2, 0) becomes
  // (1.5, 0.5), and the closing point still repeats the first. These values are exact in binary,
  // so they can be compared bit for bit.
  EXPECT_TRUE(same_bits({{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}, {0.5, 0.5}}, result_doubles(result.get())));
  EXPECT_EQ(functions->distance(&polygon.get(), nullptr, result.out()), E_POINTER);
  // result held the polygon from the call before, so an empty value shows that a failed call
  // leaves no old answer behind.
  EXPECT_EQ(result.type(), VT_EMPTY);
}

}  // namespace
}  // namespace quorvel::test
