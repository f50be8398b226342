#include "addin/dispatch_arguments.h"

#include <cstring>

#include "addin/error_boundary.h"
#include "worksheet/ole/grid.h"

namespace quorvel::addin {

namespace {

using automation::ComRef;
using automation::Variant;

// The VARIANT a chain of VT_BYREF|VT_VARIANT references starting at
// `argument` ends in (the argument itself when it is none), or null with the
// failure: E_INVALIDARG for a null link, a type mismatch for a chain too deep.
VARIANT* end_of_chain(VARIANT& argument, HRESULT& failure) {
  const worksheet::ChainEnd end = worksheet::end_of_chain(argument);
  if (end.how != worksheet::ChainEnd::How::Reached) {
    failure = end.how == worksheet::ChainEnd::How::TooDeep ? DISP_E_TYPEMISMATCH : E_INVALIDARG;
    return nullptr;
  }
  // The chain starts at the caller's own, writable argument.
  VARIANT* value = const_cast<VARIANT*>(end.value);
  // A typed reference must point somewhere before anything reads through it.
  if (V_ISBYREF(value) && !V_BYREF(value)) {
    failure = E_INVALIDARG;
    return nullptr;
  }
  return value;
}

bool holds_object(VARTYPE type) {
  const VARTYPE held = type & ~VT_BYREF;
  return held == VT_DISPATCH || held == VT_UNKNOWN;
}

// The bytes of a typed reference's storage for the types a number converts
// to and is stored as plain bytes; 0 for any other.
size_t storage_size(VARTYPE type) {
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
    case VT_R4:
    case VT_ERROR: return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE: return 8;
    default: return 0;
  }
}

void point_at(VARIANTARG& argument, VARTYPE type, VARIANT& value) {
  V_VT(&argument) = VT_BYREF | type;
  if (type == VT_VARIANT) {
    V_VARIANTREF(&argument) = &value;
  } else {
    V_BYREF(&argument) = &V_I4(&value);  // every member of the value union starts here
  }
}

bool same_number(const VARIANT& a, const VARIANT& b) {
  const size_t size = V_VT(&a) == VT_R8 ? sizeof(double) : sizeof(LONG);
  return V_VT(&a) == V_VT(&b) && std::memcmp(&V_I4(&a), &V_I4(&b), size) == 0;
}

// `value` in the type `type`, when it converts and converts back to the same
// value: the type can hold it.
bool converted_exactly(const VARIANT& value, VARTYPE type, Variant& converted) {
  if (FAILED(VariantChangeType(converted.out(), const_cast<VARIANT*>(&value), 0, type))) return false;
  Variant back;
  return SUCCEEDED(VariantChangeType(back.out(), &converted.get(), 0, V_VT(&value))) &&
         same_number(back.get(), value);
}

}  // namespace

HRESULT DispatchArguments::prepare(ITypeInfo* vtable, DISPID member, UINT* argument_error) {
  RETURN_IF_FAILED(read_parameters(vtable, member));
  RETURN_IF_FAILED(check_list(argument_error));
  arguments_.assign(caller_.rgvarg, caller_.rgvarg + caller_.cArgs);
  copies_.reserve(caller_.cArgs);
  by_position_.assign(parameters_.size(), nullptr);
  const UINT named = caller_.cNamedArgs;
  for (UINT i = 0; i < caller_.cArgs; ++i) {
    // Named arguments come first; the positional ones follow, last first.
    const UINT position = i < named ? static_cast<UINT>(caller_.rgdispidNamedArgs[i]) : caller_.cArgs - 1 - i;
    const VARTYPE type = parameters_[position].type;
    const HRESULT prepared = type == VT_VARIANT ? prepare_variant(i) : prepare_scalar(i, type);
    if (FAILED(prepared)) {
      if (argument_error) *argument_error = i;
      return prepared;
    }
    by_position_[position] = &arguments_[i];
  }
  return S_OK;
}

VARIANT* DispatchArguments::variant_parameter(UINT position) const {
  const VARIANTARG* argument = by_position_.at(position);
  return argument ? V_VARIANTREF(argument) : nullptr;
}

LONG* DispatchArguments::long_parameter(UINT position) const {
  const VARIANTARG* argument = by_position_.at(position);
  return argument ? V_I4REF(argument) : nullptr;
}

double* DispatchArguments::double_parameter(UINT position) const {
  const VARIANTARG* argument = by_position_.at(position);
  return argument ? V_R8REF(argument) : nullptr;
}

HRESULT DispatchArguments::read_parameters(ITypeInfo* vtable, DISPID member) {
  const auto described = ComRef<ITypeInfo2>::query(vtable, IID_ITypeInfo2);
  RETURN_HR_IF_NULL(E_NOINTERFACE, described.get());
  UINT index = 0;
  RETURN_IF_FAILED(described->GetFuncIndexOfMemId(member, INVOKE_FUNC, &index));
  automation::FunctionDescription function(vtable);
  RETURN_IF_FAILED(vtable->GetFuncDesc(index, function.out()));
  for (SHORT p = 0; p < function->cParams; ++p) {
    const ELEMDESC& element = function->lprgelemdescParam[p];
    const USHORT flags = element.paramdesc.wParamFlags;
    if (flags & PARAMFLAG_FRETVAL) continue;
    const TYPEDESC& type = element.tdesc;
    parameters_.push_back({type.vt == VT_PTR ? type.lptdesc->vt : type.vt, (flags & PARAMFLAG_FOPT) != 0});
  }
  return S_OK;
}

HRESULT DispatchArguments::check_list(UINT* argument_error) const {
  const UINT accepted = static_cast<UINT>(parameters_.size());
  if (caller_.cArgs > accepted || caller_.cNamedArgs > caller_.cArgs) return DISP_E_BADPARAMCOUNT;
  RETURN_HR_IF(E_INVALIDARG, caller_.cArgs != 0 && caller_.rgvarg == nullptr);
  RETURN_HR_IF(E_INVALIDARG, caller_.cNamedArgs != 0 && caller_.rgdispidNamedArgs == nullptr);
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

Variant& DispatchArguments::new_copy() { return copies_.emplace_back(); }

DispatchArguments::~DispatchArguments() {
  // A lent value is still the caller's, unless the method replaced it.
  for (const Lent& lent : lent_) {
    if (std::memcmp(&lent.copy->get(), &lent.original, sizeof(VARIANT)) == 0) VariantInit(&lent.copy->get());
  }
}

HRESULT DispatchArguments::prepare_variant(UINT index) {
  VARIANTARG& argument = arguments_[index];
  HRESULT failure = S_OK;
  if (!end_of_chain(argument, failure)) return failure;
  if (V_VT(&argument) == (VT_BYREF | VT_VARIANT)) return S_OK;
  // Any other form is lent to the method as it stands, through a reference
  // to a bitwise copy: nothing of the caller's is duplicated (a copy of a
  // table, of a record whose description fails), and the methods read such
  // an argument, writing only over the missing marker.
  Variant& copy = new_copy();
  copy.get() = argument;
  lent_.push_back({&copy, argument});
  point_at(argument, VT_VARIANT, copy.get());
  return S_OK;
}

HRESULT DispatchArguments::prepare_scalar(UINT index, VARTYPE target) {
  VARIANTARG& argument = arguments_[index];
  HRESULT failure = S_OK;
  VARIANT* const source = end_of_chain(argument, failure);
  if (!source) return failure;
  RETURN_HR_IF(DISP_E_PARAMNOTOPTIONAL, worksheet::is_missing(source));
  // A record or an array never converts to a number; a record is not even
  // to be copied for the attempt.
  RETURN_HR_IF(DISP_E_TYPEMISMATCH, (V_VT(source) & VT_TYPEMASK) == VT_RECORD || (V_VT(source) & VT_ARRAY));

  Holder holder;
  if (V_ISBYREF(source)) {
    holder = {nullptr, static_cast<VARTYPE>(V_VT(source) & ~VT_BYREF), V_BYREF(source)};
  } else if (source != &argument) {
    holder.variable = source;
  }
  Variant& copy = new_copy();
  Variant converted;
  RETURN_IF_FAILED(VariantChangeType(converted.out(), source, 0, target));
  copy = std::move(converted);
  if (holder.variable || holder.storage) write_backs_.push_back({index, holder, &copy, copy.get()});
  point_at(argument, target, copy.get());
  return S_OK;
}

HRESULT DispatchArguments::write_back(UINT* argument_error) {
  for (const WriteBack& pending : write_backs_) {
    const VARIANT& after = pending.copy->get();
    if (same_number(after, pending.before)) continue;
    const Holder& holder = pending.holder;

    if (holder.variable) {
      VARIANT& variable = *holder.variable;
      if (holds_object(V_VT(&variable))) continue;
      Variant kept;
      Variant written = converted_exactly(after, V_VT(&variable), kept) ? std::move(kept) : *pending.copy;
      written.move_to(variable);
      continue;
    }

    if (holds_object(holder.typed)) continue;
    Variant converted;
    const HRESULT hr = VariantChangeType(converted.out(), const_cast<VARIANT*>(&after), 0, holder.typed);
    if (FAILED(hr)) {
      if (argument_error) *argument_error = pending.index;
      return hr;
    }
    VARIANT& value = converted.get();
    if (holder.typed == VT_BSTR) {
      BSTR* text = static_cast<BSTR*>(holder.storage);
      // The caller's old text is freed as the new one takes its place.
      const automation::Bstr replaced = automation::Bstr::adopt(std::exchange(*text, std::exchange(V_BSTR(&value), nullptr)));
    } else if (holder.typed == VT_DECIMAL) {
      // The DECIMAL of a VARIANT overlays its type field; the caller's
      // reserved word stays as it was.
      DECIMAL* number = static_cast<DECIMAL*>(holder.storage);
      const USHORT reserved = number->wReserved;
      *number = V_DECIMAL(&value);
      number->wReserved = reserved;
    } else {
      std::memcpy(holder.storage, &V_I4(&value), storage_size(holder.typed));
    }
  }
  return S_OK;
}

}  // namespace quorvel::addin
