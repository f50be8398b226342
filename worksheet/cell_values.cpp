#include "worksheet/cell_values.h"

#include "geometry/error.h"
#include "worksheet/grid.h"
#include "worksheet/host_calls.h"

namespace quorvel::worksheet {
namespace {

bool is_object(const VARIANT& value) {
  return V_VT(&value) == VT_DISPATCH || V_VT(&value) == VT_UNKNOWN;
}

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
    // A reference to nothing has no value to read; following it would crash.
    if (!V_BYREF(value)) raise(ErrorKind::TypeMismatch);
    Variant copied;
    const HRESULT hr = VariantCopyInd(copied.out(), const_cast<VARIANT*>(value));
    // A copy that failed half way (a record whose IRecordInfo fails) holds
    // the caller's pointers without references of its own.
    if (FAILED(hr)) VariantInit(&copied.get());
    check(hr);
    storage = std::move(copied);
    value = &storage.get();
  }
  if (is_object(*value)) {
    const ComRef<IDispatch> object = dispatch_of(*value);
    if (!object) raise(ErrorKind::TypeMismatch);
    Variant fetched = default_value(object.get());
    storage = std::move(fetched);
    value = &examined(&storage.get());
    if (V_ISBYREF(value) || (V_VT(value) & VT_ARRAY) || is_object(*value)) raise(ErrorKind::TypeMismatch);
  }
  return *value;
}

Variant converted(const VARIANT& value, VARTYPE type) {
  Variant result;
  check(VariantChangeTypeEx(result.out(), const_cast<VARIANT*>(&value), LOCALE_USER_DEFAULT, 0,
                            type));
  return result;
}

// The numeric types that take part in arithmetic as the double they hold:
// the automation arithmetic refuses some of them, and would keep a decimal
// a decimal, where every method's result holds doubles.
bool takes_part_as_double(VARTYPE type) {
  switch (type) {
    case VT_I1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
    case VT_DECIMAL: return true;
    default: return false;
  }
}

// An arithmetic operand: its plain value, a number of those types as a
// double. Refers either to `operand` or to `storage`.
const VARIANT& arithmetic_operand(const VARIANT& operand, Variant& storage) {
  const VARIANT& value = plain_value(operand, storage);
  if (!takes_part_as_double(V_VT(&value))) return value;
  storage = converted(value, VT_R8);
  return storage.get();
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

template <class DoubleOperation>
Variant binary(Operation operation, DoubleOperation&& in_doubles, const VARIANT& left_operand,
               const VARIANT& right_operand) {
  Variant left_storage, right_storage;
  const VARIANT& left = arithmetic_operand(left_operand, left_storage);
  const VARIANT& right = arithmetic_operand(right_operand, right_storage);
  if (is_double_pair(left, right))
    return Variant::from_double(in_doubles(as_double(left), as_double(right)));
  return automation_arithmetic(operation, left, right);
}

}  // namespace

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
  const VARIANT& value = arithmetic_operand(operand, storage);
  if (is_double_or_empty(value)) return Variant::from_double(as_double(value) * factor);
  const Variant right = Variant::from_double(factor);
  return automation_arithmetic(VarMul, value, right.get());
}

Variant sum(const VARIANT& left, const VARIANT& right) {
  return binary(VarAdd, [](double a, double b) { return a + b; }, left, right);
}

Variant difference(const VARIANT& left, const VARIANT& right) {
  return binary(VarSub, [](double a, double b) { return a - b; }, left, right);
}

}  // namespace quorvel::worksheet
