#include "worksheet/ole/cell_values.h"

#include <optional>

#include "worksheet/error.h"
#include "worksheet/ole/grid.h"
#include "worksheet/ole/host_calls.h"

namespace quorvel::worksheet {
namespace {

bool is_object(const VARIANT& value) {
  return V_VT(&value) == VT_DISPATCH || V_VT(&value) == VT_UNKNOWN;
}

// The VARIANT a cell value stands for once its VT_BYREF | VT_VARIANT
// references are followed (at most reference_depth_limit deep, as
// examined() follows an argument's). A link that refers to nothing has no
// value to read: a type mismatch, as a null typed reference is.
const VARIANT& referred(const VARIANT& operand) {
  const ChainEnd end = end_of_chain(operand);
  if (end.how == ChainEnd::How::NullLink) raise(ErrorKind::TypeMismatch);
  return *end.value;
}

// The value an operand stands for: references followed and an object
// replaced by its default value. Refers either to `operand` or to `storage`.
const VARIANT& plain_value(const VARIANT& operand, Variant& storage) {
  const VARIANT* value = &referred(operand);
  // An array is no value: conversions and arithmetic refuse it. It is not
  // handed to oleaut32 for that: its copy of an array holding records that
  // fail to copy "succeeds" with elements that share the records'
  // descriptions without a reference, and VarMul takes an array of objects
  // for an object and calls through the array's descriptor.
  if (V_VT(value) & VT_ARRAY) raise(ErrorKind::TypeMismatch);
  if (V_ISBYREF(value)) {
    // A reference to nothing has no value to read; following it would crash.
    if (!V_BYREF(value)) raise(ErrorKind::TypeMismatch);
    storage = Variant::copy_indirect_of(*value);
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

// The double a number holds, for the numeric types whose value is worked
// out here: exactly, or with the one rounding of a plain conversion (a
// 64-bit integer beyond 2^53, a currency's division by 10^4). oleaut32's
// own conversions may round twice where the 32-bit Wine does them on the
// x87 unit, and every build must give the same bits. A date is its serial
// number. Nothing for any other type.
std::optional<double> number_in(const VARIANT& value) {
  switch (V_VT(&value)) {
    case VT_R8: return V_R8(&value);
    case VT_DATE: return V_DATE(&value);
    case VT_R4: return V_R4(&value);
    case VT_I1: return V_I1(&value);
    case VT_UI1: return V_UI1(&value);
    case VT_I2: return V_I2(&value);
    case VT_UI2: return V_UI2(&value);
    case VT_I4: return V_I4(&value);
    case VT_UI4: return V_UI4(&value);
    case VT_INT: return V_INT(&value);
    case VT_UINT: return V_UINT(&value);
    case VT_I8: return static_cast<double>(V_I8(&value));
    case VT_UI8: return static_cast<double>(V_UI8(&value));
    case VT_CY: return static_cast<double>(V_CY(&value).int64) / 10000.0;
    default: return std::nullopt;
  }
}

// An operand of the arithmetic as the double it takes part as, and whether
// it is a date (a sum with a date stays a date).
struct Number {
  double value;
  bool date;
};

// Whether a plain value takes part in arithmetic as a number: empty, a
// boolean, a number or a date, a decimal, a text (which may still read as
// no number). Null, an error value and any other kind are left to the
// automation arithmetic.
bool takes_part_as_number(const VARIANT& value) {
  switch (V_VT(&value)) {
    case VT_EMPTY:
    case VT_BOOL:
    case VT_DECIMAL:
    case VT_BSTR: return true;
    default: return number_in(value).has_value();
  }
}

// The number such a value takes part as: empty as 0, a boolean as -1 or 0,
// a number or a date as its double, a decimal or a text through oleaut32's
// conversion (a text that reads as no number is a type mismatch).
Number arithmetic_number(const VARIANT& value) {
  switch (V_VT(&value)) {
    case VT_EMPTY: return {0.0, false};
    case VT_BOOL: return {V_BOOL(&value) != VARIANT_FALSE ? -1.0 : 0.0, false};
    case VT_DECIMAL:
    case VT_BSTR: return {V_R8(&converted(value, VT_R8).get()), false};
    default: return {*number_in(value), V_VT(&value) == VT_DATE};
  }
}

Variant as_variant(double value, bool date) noexcept {
  Variant result = Variant::from_double(value);
  if (date) V_VT(&result.get()) = VT_DATE;
  return result;
}

using Operation = HRESULT(WINAPI*)(LPVARIANT, LPVARIANT, LPVARIANT);

// What the arithmetic leaves to oleaut32: a null operand (the result is
// null) and the kinds no number stands for.
Variant automation_arithmetic(Operation operation, const VARIANT& left, const VARIANT& right) {
  // Wine's VarMul answers an error value with DISP_E_BADVARTYPE; an error
  // value is a type mismatch in every operation.
  if (V_VT(&left) == VT_ERROR || V_VT(&right) == VT_ERROR) raise(ErrorKind::TypeMismatch);
  Variant result;
  check(operation(const_cast<VARIANT*>(&left), const_cast<VARIANT*>(&right), result.out()));
  return result;
}

// One operation on two operands, each rounded once in double arithmetic
// when both take part as numbers. `date_result` says whether the result is
// a date, given whether each operand is one.
template <class DoubleOperation, class DateRule>
Variant binary(Operation operation, DoubleOperation&& in_doubles, DateRule&& date_result,
               const VARIANT& left_operand, const VARIANT& right_operand) {
  Variant left_storage, right_storage;
  const VARIANT& left = plain_value(left_operand, left_storage);
  const VARIANT& right = plain_value(right_operand, right_storage);
  if (!takes_part_as_number(left) || !takes_part_as_number(right))
    return automation_arithmetic(operation, left, right);
  const Number a = arithmetic_number(left);
  const Number b = arithmetic_number(right);
  return as_variant(in_doubles(a.value, b.value), date_result(a.date, b.date));
}

}  // namespace

double to_double(const VARIANT& operand) {
  Variant storage;
  const VARIANT& value = plain_value(operand, storage);
  if (const std::optional<double> number = number_in(value)) return *number;
  switch (V_VT(&value)) {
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

Quantity quantity_of(const VARIANT& operand) {
  Variant storage;
  const VARIANT& value = plain_value(operand, storage);
  if (V_VT(&value) == VT_NULL) return Quantity::null();
  if (!takes_part_as_number(value)) {
    // What no number stands for fails as the automation arithmetic fails;
    // should it answer, its answer is taken as it stands.
    const Variant one = Variant::from_double(1.0);
    const Variant answer = automation_arithmetic(VarMul, value, one.get());
    if (!takes_part_as_number(answer.get()) || V_VT(&answer.get()) == VT_BSTR) raise(ErrorKind::TypeMismatch);
    return quantity_of(answer.get());
  }
  if (V_VT(&value) == VT_EMPTY) return {};
  const Number number = arithmetic_number(value);
  return number.date ? Quantity::date(number.value) : Quantity::of(number.value);
}

// A date less a number stays a date, while the difference of two dates is a
// number of days.
Variant difference(const VARIANT& left, const VARIANT& right) {
  return binary(VarSub, [](double a, double b) { return a - b; }, [](bool a, bool b) { return a != b; }, left,
                right);
}

Cell cell_of(const VARIANT& value) noexcept {
  switch (V_VT(&value)) {
    case VT_R8: return Cell::of(V_R8(&value));
    case VT_BOOL: return Cell::boolean(V_BOOL(&value) != VARIANT_FALSE);
    case VT_EMPTY: return Cell::empty();
    case VT_ERROR:
      if (V_ERROR(&value) == DISP_E_PARAMNOTFOUND) return Cell::missing();
      break;
    default: break;
  }
  return Cell::of_host(&value);
}

namespace {

// A Host cell's VARIANT, or a Text cell as a BSTR, as a Range's Value gives
// a text cell, converted.
template <class Conversion>
auto on_variant(const Cell& cell, Conversion&& conversion) {
  if (cell.kind == CellKind::Host) return conversion(*static_cast<const VARIANT*>(cell.host));
  Variant text;
  Bstr string(std::wstring_view(reinterpret_cast<const wchar_t*>(cell.text.data()), cell.text.size()));
  V_VT(&text.get()) = VT_BSTR;
  V_BSTR(&text.get()) = string.release();
  return conversion(text.get());
}

class OleRules final : public HostRules {
 public:
  double to_double(const Cell& cell) const override {
    return on_variant(cell, [](const VARIANT& value) { return worksheet::to_double(value); });
  }
  int32_t to_int32(const Cell& cell) const override {
    return on_variant(cell, [](const VARIANT& value) { return worksheet::to_int32(value); });
  }
  bool to_flag(const Cell& cell) const override {
    return on_variant(cell, [](const VARIANT& value) { return worksheet::to_bool_null_as_false(value); });
  }
  Quantity quantity(const Cell& cell) const override {
    return on_variant(cell, [](const VARIANT& value) { return quantity_of(value); });
  }

};

}  // namespace

const HostRules& ole_rules() noexcept {
  static const OleRules rules;
  return rules;
}

}  // namespace quorvel::worksheet
