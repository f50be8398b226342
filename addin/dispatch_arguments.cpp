#include "addin/dispatch_arguments.h"

#include <wrl/client.h>

#include <cstring>

#include "addin/error_boundary.h"

namespace quorvel::addin {

namespace {

using Microsoft::WRL::ComPtr;

bool is_missing(const VARIANT& value) { return value.vt == VT_ERROR && value.scode == DISP_E_PARAMNOTFOUND; }

// The bytes a typed reference of this type points to, for the types that a
// converted number can be written back to; 0 for any other.
size_t written_back_size(VARTYPE type) {
  switch (type) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4: return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE: return 8;
    case VT_BSTR: return sizeof(BSTR);
    default: return 0;
  }
}

void point_at(VARIANTARG& argument, VARTYPE type, VARIANT& value) {
  argument.vt = VT_BYREF | type;
  if (type == VT_VARIANT) {
    argument.pvarVal = &value;
  } else {
    argument.byref = &value.lVal;  // every member of the value union starts here
  }
}

}  // namespace

DispatchArguments::DispatchArguments(const DISPPARAMS& caller)
    : caller_(caller), arguments_(caller.rgvarg, caller.rgvarg + caller.cArgs) {
  copies_.reserve(caller.cArgs);
  prepared_ = caller;
  prepared_.rgvarg = arguments_.data();
}

DispatchArguments::~DispatchArguments() {
  for (VARIANT& copy : copies_) VariantClear(&copy);
}

HRESULT DispatchArguments::prepare(ITypeInfo* vtable, DISPID member, UINT* argument_error) {
  RETURN_IF_FAILED(read_parameters(vtable, member));
  RETURN_IF_FAILED(check_count(argument_error));
  const UINT named = caller_.cNamedArgs;
  for (UINT i = 0; i < caller_.cArgs; ++i) {
    // Named arguments come first; the positional ones follow, last first.
    const UINT position = i < named ? static_cast<UINT>(caller_.rgdispidNamedArgs[i]) : caller_.cArgs - 1 - i;
    const Parameter& parameter = parameters_[position];
    const HRESULT prepared = parameter.type == VT_VARIANT ? prepare_variant(i) : prepare_scalar(i, parameter);
    if (FAILED(prepared)) {
      if (argument_error) *argument_error = i;
      return prepared;
    }
  }
  return S_OK;
}

HRESULT DispatchArguments::read_parameters(ITypeInfo* vtable, DISPID member) {
  ComPtr<ITypeInfo2> described;
  RETURN_IF_FAILED(vtable->QueryInterface(IID_PPV_ARGS(&described)));
  UINT index = 0;
  RETURN_IF_FAILED(described->GetFuncIndexOfMemId(member, INVOKE_FUNC, &index));
  FUNCDESC* function = nullptr;
  RETURN_IF_FAILED(vtable->GetFuncDesc(index, &function));
  for (SHORT p = 0; p < function->cParams; ++p) {
    const ELEMDESC& element = function->lprgelemdescParam[p];
    const USHORT flags = element.paramdesc.wParamFlags;
    if (flags & PARAMFLAG_FRETVAL) continue;
    const TYPEDESC& type = element.tdesc;
    parameters_.push_back({type.vt == VT_PTR ? type.lptdesc->vt : type.vt, (flags & PARAMFLAG_FOPT) != 0});
  }
  vtable->ReleaseFuncDesc(function);
  return S_OK;
}

HRESULT DispatchArguments::check_count(UINT* argument_error) const {
  const UINT accepted = static_cast<UINT>(parameters_.size());
  if (caller_.cArgs > accepted || caller_.cNamedArgs > caller_.cArgs) return DISP_E_BADPARAMCOUNT;
  const UINT positional = caller_.cArgs - caller_.cNamedArgs;
  std::vector<bool> given(accepted, false);
  for (UINT p = 0; p < positional; ++p) given[p] = true;
  for (UINT i = 0; i < caller_.cNamedArgs; ++i) {
    const DISPID position = caller_.rgdispidNamedArgs[i];
    if (position < 0 || static_cast<UINT>(position) >= accepted || given[position]) {
      if (argument_error) *argument_error = i;
      return DISP_E_PARAMNOTFOUND;
    }
    given[position] = true;
  }
  for (UINT p = 0; p < accepted; ++p) {
    if (!given[p] && !parameters_[p].optional) {
      return caller_.cNamedArgs == 0 ? DISP_E_BADPARAMCOUNT : DISP_E_PARAMNOTOPTIONAL;
    }
  }
  return S_OK;
}

VARIANT& DispatchArguments::new_copy() {
  VARIANT& copy = copies_.emplace_back();
  VariantInit(&copy);
  return copy;
}

HRESULT DispatchArguments::prepare_variant(UINT index) {
  VARIANTARG& argument = arguments_[index];
  if (argument.vt == (VT_BYREF | VT_VARIANT)) return argument.pvarVal ? S_OK : E_INVALIDARG;
  VARIANT& copy = new_copy();
  RETURN_IF_FAILED(VariantCopyInd(&copy, &argument));
  point_at(argument, VT_VARIANT, copy);
  return S_OK;
}

HRESULT DispatchArguments::prepare_scalar(UINT index, const Parameter& parameter) {
  const VARTYPE target = parameter.type;
  VARIANTARG& argument = arguments_[index];
  if (argument.vt == (VT_BYREF | target)) return argument.byref ? S_OK : E_INVALIDARG;

  if (argument.vt == (VT_BYREF | VT_VARIANT)) {
    VARIANT* variable = argument.pvarVal;
    while (variable && variable->vt == (VT_BYREF | VT_VARIANT)) variable = variable->pvarVal;
    RETURN_HR_IF_NULL(E_INVALIDARG, variable);
    RETURN_HR_IF(DISP_E_PARAMNOTOPTIONAL, is_missing(*variable));
    if (variable->vt == (VT_BYREF | target)) {
      argument = *variable;
      return S_OK;
    }
    if (variable->vt != target) RETURN_IF_FAILED(VariantChangeType(variable, variable, 0, target));
    point_at(argument, target, *variable);
    return S_OK;
  }

  if (argument.vt & VT_BYREF) {
    RETURN_HR_IF(DISP_E_TYPEMISMATCH, written_back_size(argument.vt & ~VT_BYREF) == 0 || !argument.byref);
    VARIANT& copy = new_copy();
    RETURN_IF_FAILED(VariantChangeType(&copy, &argument, 0, target));
    write_backs_.push_back({index, &copy, copy});
    point_at(argument, target, copy);
    return S_OK;
  }

  RETURN_HR_IF(DISP_E_PARAMNOTOPTIONAL, is_missing(argument));
  VARIANT& copy = new_copy();
  RETURN_IF_FAILED(VariantChangeType(&copy, &argument, 0, target));
  point_at(argument, target, copy);
  return S_OK;
}

HRESULT DispatchArguments::write_back(UINT* argument_error) {
  for (const WriteBack& pending : write_backs_) {
    VARIANT& after = *pending.copy;
    const size_t compared = after.vt == VT_R8 ? sizeof(double) : sizeof(LONG);
    if (std::memcmp(&after.lVal, &pending.before.lVal, compared) == 0) continue;

    const VARIANTARG& original = caller_.rgvarg[pending.index];
    const VARTYPE referenced = original.vt & ~VT_BYREF;
    VARIANT converted;
    VariantInit(&converted);
    const HRESULT hr = VariantChangeType(&converted, &after, 0, referenced);
    if (FAILED(hr)) {
      if (argument_error) *argument_error = pending.index;
      return hr;
    }
    if (referenced == VT_BSTR) {
      SysFreeString(*original.pbstrVal);
      *original.pbstrVal = converted.bstrVal;
    } else {
      std::memcpy(original.byref, &converted.lVal, written_back_size(referenced));
    }
  }
  return S_OK;
}

}  // namespace quorvel::addin
