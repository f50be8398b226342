#include "automation/holders.h"

#include <climits>
#include <cstring>

#include "automation/host_error.h"

namespace quorvel::automation {

void raise_failure(HRESULT hr) {
  switch (hr) {
    case DISP_E_TYPEMISMATCH:
    case DISP_E_BADVARTYPE:  // Wine's VarMul answers this for an error value
      raise(ErrorKind::TypeMismatch);
    case DISP_E_OVERFLOW:
      raise(ErrorKind::Overflow);
    case DISP_E_BADINDEX:
      raise(ErrorKind::SubscriptOutOfRange);
    case DISP_E_DIVBYZERO:
      raise(ErrorKind::DivisionByZero);
    case E_OUTOFMEMORY:
      raise(ErrorKind::OutOfMemory);
    case DISP_E_ARRAYISLOCKED:
      // Macro code's "array is fixed or temporarily locked" has no kind of
      // its own here; it is not a bad index, so it goes on unchanged.
      throw HostError(hr, L"This array is fixed or temporarily locked");
    default:
      throw HostError(hr);
  }
}

void clear(VARIANT& value) noexcept { VariantClear(&value); }

// ---- Variant ----

namespace {

// The copy an OLE copy function made into `copy`, or its failure raised. A
// copy that failed half way (a record whose IRecordInfo fails) holds the
// source's pointers without references of its own: it is not to be cleared.
void keep_or_raise(HRESULT hr, VARIANT& copy) {
  if (FAILED(hr)) VariantInit(&copy);
  check(hr);
}

}  // namespace

Variant::Variant(const Variant& other) {
  VariantInit(&value_);
  keep_or_raise(VariantCopy(&value_, const_cast<VARIANT*>(&other.value_)), value_);
}

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    Variant copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other) {
    VariantClear(&value_);
    value_ = other.value_;
    VariantInit(&other.value_);
  }
  return *this;
}

Variant Variant::from_double(double value) noexcept {
  Variant v;
  V_VT(&v.value_) = VT_R8;
  V_R8(&v.value_) = value;
  return v;
}

Variant Variant::from_int32(int32_t value) noexcept {
  Variant v;
  V_VT(&v.value_) = VT_I4;
  V_I4(&v.value_) = value;
  return v;
}

Variant Variant::from_int16(int16_t value) noexcept {
  Variant v;
  V_VT(&v.value_) = VT_I2;
  V_I2(&v.value_) = value;
  return v;
}

Variant Variant::from_bool(bool value) noexcept {
  Variant v;
  V_VT(&v.value_) = VT_BOOL;
  V_BOOL(&v.value_) = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

Variant Variant::missing() noexcept {
  Variant v;
  V_VT(&v.value_) = VT_ERROR;
  V_ERROR(&v.value_) = DISP_E_PARAMNOTFOUND;
  return v;
}

Variant Variant::owning_array(SAFEARRAY* array, VARTYPE element_type) noexcept {
  Variant v;
  V_VT(&v.value_) = VT_ARRAY | element_type;
  V_ARRAY(&v.value_) = array;
  return v;
}

Variant Variant::referring_to_array(SAFEARRAY** array, VARTYPE element_type) noexcept {
  Variant v;
  V_VT(&v.value_) = VT_BYREF | VT_ARRAY | element_type;
  V_ARRAYREF(&v.value_) = array;
  return v;
}

Variant Variant::copy_of(const VARIANT& source) {
  Variant v;
  keep_or_raise(VariantCopy(&v.value_, const_cast<VARIANT*>(&source)), v.value_);
  return v;
}

Variant Variant::copy_indirect_of(const VARIANT& source) {
  Variant v;
  keep_or_raise(VariantCopyInd(&v.value_, const_cast<VARIANT*>(&source)), v.value_);
  return v;
}

VARIANT* Variant::out() noexcept {
  VariantClear(&value_);
  return &value_;
}

void Variant::move_to(VARIANT& target) noexcept {
  VariantClear(&target);
  target = value_;
  VariantInit(&value_);
}

// ---- Bstr ----

Bstr::Bstr(std::wstring_view text) {
  if (text.size() > UINT_MAX / sizeof(OLECHAR) - 1) raise(ErrorKind::OutOfMemory);
  text_ = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!text_) raise(ErrorKind::OutOfMemory);
}

Bstr& Bstr::operator=(Bstr&& other) noexcept {
  if (this != &other) {
    SysFreeString(text_);
    text_ = std::exchange(other.text_, nullptr);
  }
  return *this;
}

BSTR* Bstr::out() noexcept {
  SysFreeString(std::exchange(text_, nullptr));
  return &text_;
}

// ---- SafeArray ----

namespace {

// The bound of one dimension as the API takes it. The element counts and
// the byte count the API computes from them are 32-bit (ULONG) on every
// build; a size beyond that would wrap around and yield an array smaller
// than its bounds claim, so it is refused here as memory that cannot be had.
SAFEARRAYBOUND dimension(Bounds bounds) {
  if (bounds.upper < bounds.lower) raise(ErrorKind::SubscriptOutOfRange);
  const uint64_t count = static_cast<uint64_t>(int64_t{bounds.upper} - bounds.lower + 1);
  if (count > ULONG_MAX) raise(ErrorKind::OutOfMemory);
  return {static_cast<ULONG>(count), bounds.lower};
}

uint64_t element_size(VARTYPE element_type) {
  switch (element_type) {
    case VT_VARIANT: return sizeof(VARIANT);
    case VT_R8:
    case VT_DATE:
    case VT_CY:
    case VT_I8:
    case VT_UI8: return 8;
    case VT_DECIMAL: return sizeof(DECIMAL);
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN: return sizeof(void*);
    default: return 4;
  }
}

// Whether the API's 32-bit element and byte counts can express the size.
bool expressible(VARTYPE element_type, const SAFEARRAYBOUND* bounds, UINT dimensions) noexcept {
  uint64_t cells = 1;
  for (UINT d = 0; d < dimensions; ++d) {
    cells *= bounds[d].cElements;  // two factors below 2^32 cannot overflow
    if (cells > ULONG_MAX) return false;
  }
  return cells * element_size(element_type) <= ULONG_MAX;
}

SafeArray create_checked(VARTYPE element_type, SAFEARRAYBOUND* bounds, UINT dimensions) {
  if (!expressible(element_type, bounds, dimensions)) raise(ErrorKind::OutOfMemory);
  SAFEARRAY* array = SafeArrayCreate(element_type, dimensions, bounds);
  if (!array) raise(ErrorKind::OutOfMemory);
  return SafeArray(array);
}

}  // namespace

SafeArray& SafeArray::operator=(SafeArray&& other) noexcept {
  if (this != &other) {
    reset();
    array_ = std::exchange(other.array_, nullptr);
  }
  return *this;
}

SafeArray SafeArray::create(VARTYPE element_type, Bounds rows, Bounds columns) {
  // The API takes the bounds leftmost dimension first.
  SAFEARRAYBOUND bounds[2] = {dimension(rows), dimension(columns)};
  return create_checked(element_type, bounds, 2);
}

bool SafeArray::fits(VARTYPE element_type, Bounds rows, Bounds columns) noexcept {
  const uint64_t row_count = static_cast<uint64_t>(int64_t{rows.upper} - rows.lower + 1);
  const uint64_t column_count = static_cast<uint64_t>(int64_t{columns.upper} - columns.lower + 1);
  if (row_count > ULONG_MAX || column_count > ULONG_MAX) return false;
  const SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(row_count), rows.lower},
                                    {static_cast<ULONG>(column_count), columns.lower}};
  return expressible(element_type, bounds, 2);
}

SafeArray SafeArray::create(VARTYPE element_type, Bounds elements) {
  SAFEARRAYBOUND bounds[1] = {dimension(elements)};
  return create_checked(element_type, bounds, 1);
}

void SafeArray::reset() noexcept {
  if (array_) SafeArrayDestroy(std::exchange(array_, nullptr));
}

// ---- ArrayLock ----

ArrayLock::ArrayLock(SAFEARRAY* array) : array_(array) { check(SafeArrayLock(array)); }

void* ArrayLock::element(int32_t row, int32_t column) const {
  if (SafeArrayGetDim(array_) != 2) raise(ErrorKind::SubscriptOutOfRange);
  // The index vector lists the dimensions in the order they were declared,
  // the row first (the order SafeArrayCreate takes their bounds in).
  LONG indices[2] = {row, column};
  void* element = nullptr;
  check(SafeArrayPtrOfIndex(array_, indices, &element));
  return element;
}

void* ArrayLock::element(int32_t index) const {
  if (SafeArrayGetDim(array_) != 1) raise(ErrorKind::SubscriptOutOfRange);
  LONG indices[1] = {index};
  void* element = nullptr;
  check(SafeArrayPtrOfIndex(array_, indices, &element));
  return element;
}

// ---- ExceptionRecord, RegistryKey ----

ExceptionRecord::~ExceptionRecord() {
  SysFreeString(bstrSource);
  SysFreeString(bstrDescription);
  SysFreeString(bstrHelpFile);
}

void RegistryKey::reset() noexcept {
  if (key_) RegCloseKey(std::exchange(key_, nullptr));
}

}  // namespace quorvel::automation
