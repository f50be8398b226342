#include "addin/functions_dispatch.h"

#include <algorithm>

#include "addin/dispatch_arguments.h"
#include "addin/error_boundary.h"
#include "addin/module.h"
#include "automation/holders.h"

namespace quorvel::addin {

namespace {

using automation::ComRef;
using automation::Variant;

// The member ids quorvel.idl gives the three methods.
constexpr DISPID dispatch_id_quorvel = 0x60030001;
constexpr DISPID dispatch_id_blended = 0x60030002;
constexpr DISPID dispatch_id_distance = 0x60030003;

// The interface's own methods are exactly the functions of the method-table
// description; the members it inherits from IDispatch are not among them.
bool is_own_method(ITypeInfo* vtable, DISPID member) {
  const auto described = ComRef<ITypeInfo2>::query(vtable, IID_ITypeInfo2);
  UINT index = 0;
  return described && SUCCEEDED(described->GetFuncIndexOfMemId(member, INVOKE_FUNC, &index));
}

// Both halves of _QuorvelFunctions' description, each with a reference.
struct Descriptions {
  ComRef<ITypeInfo> dispatch;
  ComRef<ITypeInfo> vtable;
};

HRESULT descriptions(Descriptions& found) {
  RETURN_IF_FAILED(functions_type_info(found.dispatch.out(), found.vtable.out()));
  return S_OK;
}

// A failed method's error information as the exception record of Invoke,
// as the standard ITypeInfo::Invoke hands it on.
HRESULT exception_of(HRESULT failure, EXCEPINFO* exception) {
  if (exception) {
    exception->scode = failure;
    ComRef<IErrorInfo> info;
    if (GetErrorInfo(0, info.out()) == S_OK && info) {
      info->GetDescription(&exception->bstrDescription);
      info->GetHelpFile(&exception->bstrHelpFile);
      info->GetSource(&exception->bstrSource);
      info->GetHelpContext(&exception->dwHelpContext);
    }
  }
  return DISP_E_EXCEPTION;
}

}  // namespace

// The method itself, through the interface, with the prepared arguments. Its
// result is made once, in the caller's VARIANT: the standard
// ITypeInfo::Invoke has the method write into a VARIANT of its own and then
// copies it, which needs a large result's memory twice and fails half way
// when there is room for it once only.
HRESULT FunctionsDispatch::call_method(DISPID member, const DispatchArguments& arguments, VARIANT* result,
                                       EXCEPINFO* exception) {
  Variant discarded;
  VARIANT* const target = result ? result : &discarded.get();
  // What a caller leaves out of an optional VARIANT* parameter: the missing
  // marker, by reference. A method may write over it (Quorvel leaves its
  // selection table there), so it is cleared after the call.
  Variant missing[4] = {Variant::missing(), Variant::missing(), Variant::missing(), Variant::missing()};
  const auto table = [&](UINT position) {
    VARIANT* given = arguments.variant_parameter(position);
    return given ? given : &missing[position].get();
  };
  HRESULT hr = E_UNEXPECTED;
  switch (member) {
    case dispatch_id_quorvel:
      hr = Quorvel(table(0), table(1), table(2), table(3), target);
      break;
    case dispatch_id_blended:
      hr = Blended(table(0), arguments.long_parameter(1), target);
      break;
    case dispatch_id_distance:
      hr = distance(table(0), arguments.double_parameter(1), target);
      break;
  }
  return FAILED(hr) ? exception_of(hr, exception) : hr;
}

HRESULT FunctionsDispatch::GetTypeInfoCount(UINT* count) {
  RETURN_HR_IF_NULL(E_POINTER, count);
  *count = 1;
  return S_OK;
}

HRESULT FunctionsDispatch::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  RETURN_HR_IF_NULL(E_POINTER, info);
  *info = nullptr;
  RETURN_HR_IF(DISP_E_BADINDEX, index != 0);
  return functions_type_info(info, nullptr);
}

HRESULT FunctionsDispatch::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  RETURN_HR_IF(DISP_E_UNKNOWNINTERFACE, !IsEqualIID(riid, IID_NULL));
  RETURN_HR_IF(E_INVALIDARG, names == nullptr || ids == nullptr || count == 0);
  // The type information would look a null name up as any other.
  RETURN_HR_IF(E_INVALIDARG, std::any_of(names, names + count, [](LPOLESTR name) { return name == nullptr; }));
  Descriptions described;
  RETURN_IF_FAILED(descriptions(described));
  const HRESULT found = described.dispatch->GetIDsOfNames(names, count, ids);
  if (FAILED(found) && found != DISP_E_UNKNOWNNAME) return found;
  if (!is_own_method(described.vtable.get(), ids[0])) {
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  return found;
}

HRESULT FunctionsDispatch::Invoke(DISPID member, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                                  VARIANT* result, EXCEPINFO* exception, UINT* argument_error) {
  RETURN_HR_IF(DISP_E_UNKNOWNINTERFACE, !IsEqualIID(riid, IID_NULL));
  RETURN_HR_IF(E_INVALIDARG, params == nullptr);
  Descriptions described;
  RETURN_IF_FAILED(descriptions(described));
  ITypeInfo* const vtable = described.vtable.get();
  // The members are methods: there is no property to read or assign to.
  RETURN_HR_IF(DISP_E_MEMBERNOTFOUND, !is_own_method(vtable, member) || !(flags & DISPATCH_METHOD) ||
                                          (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)));
  // The exception record is the callee's to fill; a caller's leftovers in it
  // must not read as part of this call's error.
  if (exception) *exception = EXCEPINFO{};
  return com_boundary([&]() -> HRESULT {
    DispatchArguments arguments(*params);
    RETURN_IF_FAILED(arguments.prepare(vtable, member, argument_error));
    HRESULT invoked = call_method(member, arguments, result, exception);
    const HRESULT written_back = arguments.write_back(argument_error);
    if (SUCCEEDED(invoked) && FAILED(written_back)) {
      if (result) automation::clear(*result);
      invoked = written_back;
    }
    return invoked;
  });
}

}  // namespace quorvel::addin
