#include "addin/functions_dispatch.h"

#include "addin/dispatch_arguments.h"
#include "addin/error_boundary.h"
#include "addin/module.h"
#include "worksheet/variant.h"

namespace quorvel::addin {

namespace {

using worksheet::ComRef;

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
  ITypeInfo* dispatch = nullptr;
  ITypeInfo* vtable = nullptr;
  RETURN_IF_FAILED(functions_type_info(&dispatch, &vtable));
  found = {ComRef<ITypeInfo>::adopt(dispatch), ComRef<ITypeInfo>::adopt(vtable)};
  return S_OK;
}

}  // namespace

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
  // The members are methods: there is no property to assign to.
  RETURN_HR_IF(DISP_E_MEMBERNOTFOUND,
               !is_own_method(vtable, member) || (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)));
  // The exception record is the callee's to fill; a caller's leftovers in it
  // must not read as part of this call's error.
  if (exception) *exception = EXCEPINFO{};
  return com_boundary([&]() -> HRESULT {
    DispatchArguments arguments(*params);
    RETURN_IF_FAILED(arguments.prepare(vtable, member, argument_error));
    HRESULT invoked = vtable->Invoke(static_cast<_QuorvelFunctions*>(this), member, flags, arguments.get(),
                                     result, exception, argument_error);
    const HRESULT written_back = arguments.write_back(argument_error);
    if (SUCCEEDED(invoked) && FAILED(written_back)) {
      if (result) VariantClear(result);
      invoked = written_back;
    }
    return invoked;
  });
}

}  // namespace quorvel::addin
