#include "worksheet/grid.h"

#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "geometry/checked.h"
#include "worksheet/functions.h"

namespace quorvel::worksheet {
namespace {

const VARIANT empty_variant = {};

// ---- what a VARIANT holds ----

// The object a VARIANT holds, directly or by reference; null when none.
IUnknown* held_object(const VARIANT& value) noexcept {
  switch (V_VT(&value)) {
    case VT_DISPATCH: return V_DISPATCH(&value);
    case VT_UNKNOWN: return V_UNKNOWN(&value);
    case VT_BYREF | VT_DISPATCH: return V_DISPATCHREF(&value) ? *V_DISPATCHREF(&value) : nullptr;
    case VT_BYREF | VT_UNKNOWN: return V_UNKNOWNREF(&value) ? *V_UNKNOWNREF(&value) : nullptr;
    default: return nullptr;
  }
}

// The dispatch interface of the object a VARIANT holds; empty when it holds
// none or the object cannot be called late-bound.
ComRef<IDispatch> dispatch_of(const VARIANT& value) noexcept {
  if (V_VT(&value) == VT_DISPATCH) return ComRef<IDispatch>::share(V_DISPATCH(&value));
  if (V_VT(&value) == (VT_BYREF | VT_DISPATCH) && V_DISPATCHREF(&value))
    return ComRef<IDispatch>::share(*V_DISPATCHREF(&value));
  return ComRef<IDispatch>::query(held_object(value), IID_IDispatch);
}

struct HeldArray {
  SAFEARRAY* array;  // null for an array variable that was never allocated
  VARTYPE element_type;
};

std::optional<HeldArray> held_array(const VARIANT& value) noexcept {
  const VARTYPE type = V_VT(&value);
  if (!(type & VT_ARRAY)) return std::nullopt;
  const VARTYPE element_type = type & VT_TYPEMASK;
  if (type & VT_BYREF) {
    if (!V_ARRAYREF(&value)) return std::nullopt;
    return HeldArray{*V_ARRAYREF(&value), element_type};
  }
  return HeldArray{V_ARRAY(&value), element_type};
}

// ---- calls into the host ----

// The exception record a failed Invoke fills, freed whatever happens.
class ExceptionRecord {
 public:
  ExceptionRecord() noexcept { std::memset(&info_, 0, sizeof info_); }
  ~ExceptionRecord() {
    SysFreeString(info_.bstrSource);
    SysFreeString(info_.bstrDescription);
    SysFreeString(info_.bstrHelpFile);
  }
  ExceptionRecord(const ExceptionRecord&) = delete;
  ExceptionRecord& operator=(const ExceptionRecord&) = delete;

  EXCEPINFO* get() noexcept { return &info_; }

  // The host's error: for DISP_E_EXCEPTION the code and texts of the record
  // (a macro error number becomes 0x800A0000 + number), else `hr` itself.
  HostError error(HRESULT hr) {
    if (hr != DISP_E_EXCEPTION) return HostError(hr);
    if (info_.pfnDeferredFillIn) info_.pfnDeferredFillIn(&info_);
    HRESULT code = hr;
    if (FAILED(info_.scode)) code = info_.scode;
    else if (info_.wCode) code = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, info_.wCode);
    return HostError(code, text(info_.bstrDescription), text(info_.bstrSource));
  }

 private:
  static std::wstring text(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }
  EXCEPINFO info_;
};

// Calls member `id` of `object`; `arguments` are in the order IDispatch
// wants them, the last argument first.
Variant invoke(IDispatch* object, DISPID id, WORD flags, Variant* arguments, UINT count) {
  DISPPARAMS parameters = {reinterpret_cast<VARIANT*>(arguments), nullptr, count, 0};
  Variant result;
  ExceptionRecord exception;
  UINT argument_error = 0;
  const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters,
                                    result.out(), exception.get(), &argument_error);
  if (FAILED(hr)) throw exception.error(hr);
  return result;
}

// A property read late-bound: the identifier looked up by name, then read.
Variant property(IDispatch* object, const wchar_t* name) {
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  const HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) throw HostError(hr, L"Object doesn't support this property or method");
  return invoke(object, id, DISPATCH_PROPERTYGET, nullptr, 0);
}

// What an object stands for as a value: its default member read as a
// property, as VariantChangeType reads it.
Variant default_value(IDispatch* object) {
  return invoke(object, DISPID_VALUE, DISPATCH_PROPERTYGET, nullptr, 0);
}

// The Count of a Range's Rows, as the host answers it.
Variant rows_count(const VARIANT& range) {
  const ComRef<IDispatch> object = dispatch_of(range);
  if (!object) raise(ErrorKind::TypeMismatch);
  const Variant rows = property(object.get(), L"Rows");
  const ComRef<IDispatch> rows_object = dispatch_of(examined(&rows.get()));
  if (!rows_object) raise(ErrorKind::TypeMismatch);
  return property(rows_object.get(), L"Count");
}

// ---- arrays ----

int32_t upper_bound_of_rows(const HeldArray& held) {
  // A dynamic array that was never given bounds has no rows to count.
  if (!held.array) raise(ErrorKind::SubscriptOutOfRange);
  LONG upper = 0;
  check(SafeArrayGetUBound(held.array, 1, &upper));
  return upper;
}

Variant element_of(const HeldArray& held, int32_t row, int32_t column) {
  if (!held.array) raise(ErrorKind::SubscriptOutOfRange);
  const ArrayLock lock(held.array);
  void* element = lock.element(row, column);
  if (held.element_type == VT_VARIANT) {
    const VARIANT& value = *static_cast<VARIANT*>(element);
    // A cell that holds an array is no number, flag or operand: not copied
    // (see plain_value).
    if (V_VT(&value) & VT_ARRAY) raise(ErrorKind::TypeMismatch);
    return Variant::copy_of(value);
  }
  if (held.element_type == VT_RECORD) raise(ErrorKind::TypeMismatch);
  // Any other element type: a VARIANT referring to the element, copied by
  // value, which duplicates strings and adds a reference to objects.
  VARIANT reference;
  V_VT(&reference) = VT_BYREF | held.element_type;
  V_BYREF(&reference) = element;
  Variant value;
  const HRESULT hr = VariantCopyInd(value.out(), &reference);
  if (FAILED(hr)) VariantInit(&value.get());  // a half-made copy owns nothing
  check(hr);
  return value;
}

// ---- values ----

// The value an operand stands for: references followed and an object
// replaced by its default value. Refers either to `operand` or to `storage`.
const VARIANT& plain_value(const VARIANT& operand, Variant& storage) {
  const VARIANT* value = &examined(&operand);
  // An array is no value: conversions and arithmetic refuse it. It is not
  // handed to oleaut32 for that: its copy of an array holding records that
  // fail to copy "succeeds" with elements that share the records'
  // descriptions without a reference, and VarMul takes an array of objects
  // for an object and calls through the array's descriptor.
  if (V_VT(value) & VT_ARRAY) raise(ErrorKind::TypeMismatch);
  if (V_ISBYREF(value)) {
    Variant copied;
    const HRESULT hr = VariantCopyInd(copied.out(), const_cast<VARIANT*>(value));
    // A copy that failed half way (a record whose IRecordInfo fails) holds
    // the caller's pointers without references of its own.
    if (FAILED(hr)) VariantInit(&copied.get());
    check(hr);
    storage = std::move(copied);
    value = &storage.get();
  }
  if (V_VT(value) == VT_DISPATCH || V_VT(value) == VT_UNKNOWN) {
    const ComRef<IDispatch> object = dispatch_of(*value);
    if (!object) raise(ErrorKind::TypeMismatch);
    Variant fetched = default_value(object.get());
    storage = std::move(fetched);
    value = &examined(&storage.get());
    if (V_ISBYREF(value) || (V_VT(value) & VT_ARRAY) || V_VT(value) == VT_DISPATCH || V_VT(value) == VT_UNKNOWN)
      raise(ErrorKind::TypeMismatch);
  }
  return *value;
}

Variant converted(const VARIANT& value, VARTYPE type) {
  Variant result;
  check(VariantChangeTypeEx(result.out(), const_cast<VARIANT*>(&value), LOCALE_USER_DEFAULT, 0,
                            type));
  return result;
}

bool is_double_or_empty(const VARIANT& value) {
  return V_VT(&value) == VT_R8 || V_VT(&value) == VT_EMPTY;
}

// Both operands doubles, or empty meeting a double: the case done in double
// arithmetic, empty counting as 0.0.
bool is_double_pair(const VARIANT& left, const VARIANT& right) {
  return is_double_or_empty(left) && is_double_or_empty(right) &&
         (V_VT(&left) == VT_R8 || V_VT(&right) == VT_R8);
}

double as_double(const VARIANT& value) { return V_VT(&value) == VT_R8 ? V_R8(&value) : 0.0; }

using Operation = HRESULT(WINAPI*)(LPVARIANT, LPVARIANT, LPVARIANT);

Variant automation_arithmetic(Operation operation, const VARIANT& left, const VARIANT& right) {
  // Wine's VarMul answers an error value with DISP_E_BADVARTYPE; an error
  // value is a type mismatch in every operation.
  if (V_VT(&left) == VT_ERROR || V_VT(&right) == VT_ERROR) raise(ErrorKind::TypeMismatch);
  Variant result;
  check(operation(const_cast<VARIANT*>(&left), const_cast<VARIANT*>(&right), result.out()));
  return result;
}

}  // namespace

const VARIANT& examined(const VARIANT* argument) noexcept {
  if (!argument) return empty_variant;
  // Callers refer to a VARIANT, not to a reference to one; a deeper chain
  // stops here and then fails as a value of no usable kind.
  for (int depth = 0; depth < 8 && V_VT(argument) == (VT_BYREF | VT_VARIANT); ++depth) {
    if (!V_VARIANTREF(argument)) return empty_variant;
    argument = V_VARIANTREF(argument);
  }
  return *argument;
}

bool is_range(const VARIANT& argument) noexcept {
  return static_cast<bool>(
      ComRef<IUnknown>::query(held_object(examined(&argument)), range_interface_id));
}

int32_t row_count(const VARIANT& argument) {
  const VARIANT& value = examined(&argument);
  if (is_range(value)) return to_int32(rows_count(value).get());
  if (const auto held = held_array(value)) return upper_bound_of_rows(*held);
  raise(ErrorKind::TypeMismatch);
}

int32_t vertex_count(const VARIANT& argument) {
  const VARIANT& value = examined(&argument);
  if (is_range(value)) {
    const Variant one = Variant::from_int32(1);
    return to_int32(difference(rows_count(value).get(), one.get()).get());
  }
  if (const auto held = held_array(value)) return checked_sub(upper_bound_of_rows(*held), 1);
  raise(ErrorKind::TypeMismatch);
}

Variant cell(const VARIANT& argument, int32_t row, int32_t column) {
  const VARIANT& value = examined(&argument);
  if (held_object(value)) {
    const ComRef<IDispatch> object = dispatch_of(value);
    if (!object) raise(ErrorKind::TypeMismatch);
    if (column < std::numeric_limits<int16_t>::min() || column > std::numeric_limits<int16_t>::max())
      raise(ErrorKind::Overflow);
    // IDispatch takes the arguments last first: the column, then the row.
    Variant arguments[2] = {Variant::from_int16(static_cast<int16_t>(column)),
                            Variant::from_int32(row)};
    return invoke(object.get(), DISPID_VALUE, DISPATCH_METHOD | DISPATCH_PROPERTYGET, arguments, 2);
  }
  if (const auto held = held_array(value)) return element_of(*held, row, column);
  raise(ErrorKind::TypeMismatch);
}

bool is_missing(const VARIANT* argument) noexcept {
  if (!argument) return true;
  const VARIANT& value = examined(argument);
  return V_VT(&value) == VT_ERROR && V_ERROR(&value) == DISP_E_PARAMNOTFOUND;
}

double to_double(const VARIANT& operand) {
  Variant storage;
  const VARIANT& value = plain_value(operand, storage);
  switch (V_VT(&value)) {
    case VT_R8: return V_R8(&value);
    case VT_NULL: raise(ErrorKind::InvalidUseOfNull);  // oleaut32 calls it a type mismatch
    case VT_ERROR: raise(ErrorKind::TypeMismatch);
    default: return V_R8(&converted(value, VT_R8).get());
  }
}

int32_t to_int32(const VARIANT& operand) {
  Variant storage;
  const VARIANT& value = plain_value(operand, storage);
  switch (V_VT(&value)) {
    case VT_I4: return V_I4(&value);
    case VT_NULL: raise(ErrorKind::InvalidUseOfNull);
    case VT_ERROR: raise(ErrorKind::TypeMismatch);
    default: return V_I4(&converted(value, VT_I4).get());
  }
}

bool to_bool_null_as_false(const VARIANT& operand) {
  Variant storage;
  const VARIANT& value = plain_value(operand, storage);
  switch (V_VT(&value)) {
    case VT_BOOL: return V_BOOL(&value) != VARIANT_FALSE;
    case VT_NULL: return false;
    case VT_ERROR: raise(ErrorKind::TypeMismatch);
    default: return V_BOOL(&converted(value, VT_BOOL).get()) != VARIANT_FALSE;
  }
}

Variant product(const VARIANT& operand, double factor) {
  Variant storage;
  const VARIANT& value = plain_value(operand, storage);
  if (V_VT(&value) == VT_R8 || V_VT(&value) == VT_EMPTY)
    return Variant::from_double(as_double(value) * factor);
  const Variant right = Variant::from_double(factor);
  return automation_arithmetic(VarMul, value, right.get());
}

Variant sum(const VARIANT& left_operand, const VARIANT& right_operand) {
  Variant left_storage, right_storage;
  const VARIANT& left = plain_value(left_operand, left_storage);
  const VARIANT& right = plain_value(right_operand, right_storage);
  if (is_double_pair(left, right)) return Variant::from_double(as_double(left) + as_double(right));
  return automation_arithmetic(VarAdd, left, right);
}

Variant difference(const VARIANT& left_operand, const VARIANT& right_operand) {
  Variant left_storage, right_storage;
  const VARIANT& left = plain_value(left_operand, left_storage);
  const VARIANT& right = plain_value(right_operand, right_storage);
  if (is_double_pair(left, right)) return Variant::from_double(as_double(left) - as_double(right));
  return automation_arithmetic(VarSub, left, right);
}

}  // namespace quorvel::worksheet
