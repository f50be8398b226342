// The one vocabulary of owning holders for what COM and OLE Automation hand
// out: VARIANT, BSTR, SAFEARRAY and its lock, COM interface pointers, the
// exception record of IDispatch::Invoke, function descriptions and registry
// keys; and the mapping of failing OLE Automation HRESULTs to the system's
// error kinds.
//
// Every such thing the code makes or is given lives in one of these holders
// from the moment it exists until it is handed on, so an error thrown on any
// path frees it. Each holder names the address an API fills in out(): what
// it held is freed first.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "worksheet/error.h"

namespace quorvel::automation {

// Throws the error that a failing OLE Automation call stands for: type
// mismatch, overflow, subscript out of range, division by zero, out of
// memory; a failure no error kind describes goes on as a HostError carrying
// its HRESULT.
[[noreturn]] void raise_failure(HRESULT hr);

inline void check(HRESULT hr) {
  if (FAILED(hr)) raise_failure(hr);
}

// Clears a VARIANT the caller owns (VariantClear); the holders below clear
// their own.
void clear(VARIANT& value) noexcept;

// A VARIANT that clears itself. Layout-compatible with VARIANT, so an array
// of Variant can serve as the argument vector of IDispatch::Invoke.
class Variant {
 public:
  Variant() noexcept { VariantInit(&value_); }
  ~Variant() { VariantClear(&value_); }
  Variant(const Variant& other);
  Variant& operator=(const Variant& other);
  Variant(Variant&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
  Variant& operator=(Variant&& other) noexcept;

  static Variant from_double(double value) noexcept;
  static Variant from_int32(int32_t value) noexcept;
  static Variant from_int16(int16_t value) noexcept;
  static Variant from_bool(bool value) noexcept;
  // What callers pass for an omitted optional argument: VT_ERROR holding
  // DISP_E_PARAMNOTFOUND.
  static Variant missing() noexcept;
  // Takes ownership of `array`, whose elements are of type `element_type`.
  static Variant owning_array(SAFEARRAY* array, VARTYPE element_type) noexcept;
  // VT_BYREF | VT_ARRAY | element_type: refers to *array without owning it.
  static Variant referring_to_array(SAFEARRAY** array, VARTYPE element_type) noexcept;
  // A deep copy (VariantCopy): strings and arrays are duplicated.
  static Variant copy_of(const VARIANT& source);
  // The value a reference refers to, copied by value (VariantCopyInd); a
  // value that is no reference, copied.
  static Variant copy_indirect_of(const VARIANT& source);

  VARTYPE type() const noexcept { return V_VT(&value_); }
  const VARIANT& get() const noexcept { return value_; }
  VARIANT& get() noexcept { return value_; }
  // Cleared, for an API that writes its result into a VARIANT.
  VARIANT* out() noexcept;
  void clear() noexcept { VariantClear(&value_); }

  // Moves the value into `target`, clearing what `target` held; this
  // Variant is empty afterwards.
  void move_to(VARIANT& target) noexcept;

 private:
  VARIANT value_;
};

static_assert(sizeof(Variant) == sizeof(VARIANT));
static_assert(std::is_standard_layout_v<Variant>);

// A BSTR that frees itself.
class Bstr {
 public:
  Bstr() noexcept = default;
  explicit Bstr(std::wstring_view text);
  ~Bstr() { SysFreeString(text_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  Bstr& operator=(Bstr&& other) noexcept;
  // Takes over a BSTR the caller owns.
  static Bstr adopt(BSTR text) noexcept {
    Bstr held;
    held.text_ = text;
    return held;
  }

  BSTR get() const noexcept { return text_; }
  // Freed, for an API that writes a new BSTR.
  BSTR* out() noexcept;
  BSTR release() noexcept { return std::exchange(text_, nullptr); }
  std::wstring str() const { return text_ ? std::wstring(text_, SysStringLen(text_)) : std::wstring(); }

 private:
  BSTR text_ = nullptr;
};

// The bounds of one array dimension, both inclusive.
struct Bounds {
  int32_t lower;
  int32_t upper;
};

// A SAFEARRAY that destroys itself with all its elements.
class SafeArray {
 public:
  SafeArray() noexcept = default;
  explicit SafeArray(SAFEARRAY* adopted) noexcept : array_(adopted) {}
  ~SafeArray() { reset(); }
  SafeArray(const SafeArray&) = delete;
  SafeArray& operator=(const SafeArray&) = delete;
  SafeArray(SafeArray&& other) noexcept : array_(std::exchange(other.array_, nullptr)) {}
  SafeArray& operator=(SafeArray&& other) noexcept;

  // A two-dimensional array, every element zero or empty. An upper bound
  // below its lower bound is a subscript error; a size that cannot be
  // allocated (or that the API's 32-bit byte count cannot express) is the
  // out-of-memory error.
  static SafeArray create(VARTYPE element_type, Bounds rows, Bounds columns);
  // A one-dimensional array, the same rules.
  static SafeArray create(VARTYPE element_type, Bounds elements);
  // False when create() is sure to fail with the out-of-memory error for the
  // size alone, before it asks for memory. Bounds must be in order.
  static bool fits(VARTYPE element_type, Bounds rows, Bounds columns) noexcept;

  SAFEARRAY* get() const noexcept { return array_; }
  // The address a VT_BYREF | VT_ARRAY VARIANT refers to.
  SAFEARRAY** address() noexcept { return &array_; }
  SAFEARRAY* release() noexcept { return std::exchange(array_, nullptr); }
  void reset() noexcept;

 private:
  SAFEARRAY* array_ = nullptr;
};

// Keeps an array locked while its elements are reached through pointers:
// a locked array cannot be destroyed or resized under them.
class ArrayLock {
 public:
  explicit ArrayLock(SAFEARRAY* array);
  ~ArrayLock() { SafeArrayUnlock(array_); }
  ArrayLock(const ArrayLock&) = delete;
  ArrayLock& operator=(const ArrayLock&) = delete;

  // Element (row, column) of a two-dimensional array; an index outside its
  // dimension is a subscript error.
  void* element(int32_t row, int32_t column) const;
  // Element i of a one-dimensional array.
  void* element(int32_t index) const;

 private:
  SAFEARRAY* array_;
};

// A COM interface pointer that releases itself.
template <class Interface>
class ComRef {
 public:
  ComRef() noexcept = default;
  // Takes over a reference the caller already holds.
  static ComRef adopt(Interface* pointer) noexcept {
    ComRef ref;
    ref.pointer_ = pointer;
    return ref;
  }
  // Takes a further reference (AddRef).
  static ComRef share(Interface* pointer) noexcept {
    if (pointer) pointer->AddRef();
    return adopt(pointer);
  }
  ~ComRef() { reset(); }
  ComRef(const ComRef& other) noexcept : pointer_(other.pointer_) {
    if (pointer_) pointer_->AddRef();
  }
  ComRef& operator=(const ComRef& other) noexcept {
    ComRef copy(other);
    std::swap(pointer_, copy.pointer_);
    return *this;
  }
  ComRef(ComRef&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComRef& operator=(ComRef&& other) noexcept {
    ComRef moved(std::move(other));
    std::swap(pointer_, moved.pointer_);
    return *this;
  }

  // The interface `iid` of `object`, or an empty reference when it does
  // not answer.
  static ComRef query(IUnknown* object, REFIID iid) noexcept {
    void* found = nullptr;
    if (!object || FAILED(object->QueryInterface(iid, &found))) return {};
    return adopt(static_cast<Interface*>(found));
  }

  Interface* get() const noexcept { return pointer_; }
  Interface* operator->() const noexcept { return pointer_; }
  explicit operator bool() const noexcept { return pointer_ != nullptr; }
  void reset() noexcept {
    if (pointer_) std::exchange(pointer_, nullptr)->Release();
  }
  // Released, for an API that writes a new reference.
  Interface** out() noexcept {
    reset();
    return &pointer_;
  }
  // Hands the reference over to a caller that keeps it without a holder (an
  // out parameter, a cache whose lifetime is the module's, a VARIANT's own).
  Interface* detach() noexcept { return std::exchange(pointer_, nullptr); }

  // The references `object` holds, as AddRef reports them; for tests that
  // check what others keep of an object.
  static ULONG references(Interface* object) noexcept {
    const ULONG counted = object->AddRef();
    object->Release();
    return counted - 1;
  }

 private:
  Interface* pointer_ = nullptr;
};

// The exception record IDispatch::Invoke fills, its strings freed with it.
struct ExceptionRecord : EXCEPINFO {
  ExceptionRecord() noexcept : EXCEPINFO{} {}
  ~ExceptionRecord();
  ExceptionRecord(const ExceptionRecord&) = delete;
  ExceptionRecord& operator=(const ExceptionRecord&) = delete;

  EXCEPINFO* get() noexcept { return this; }
  std::wstring description() const { return text(bstrDescription); }
  std::wstring source() const { return text(bstrSource); }

 private:
  static std::wstring text(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }
};

// A function description lent by a type description (GetFuncDesc), given
// back (ReleaseFuncDesc) when the holder goes.
class FunctionDescription {
 public:
  explicit FunctionDescription(ITypeInfo* owner) noexcept : owner_(owner) {}
  ~FunctionDescription() { reset(); }
  FunctionDescription(const FunctionDescription&) = delete;
  FunctionDescription& operator=(const FunctionDescription&) = delete;

  const FUNCDESC* operator->() const noexcept { return description_; }
  // Given back, for GetFuncDesc to lend another.
  FUNCDESC** out() noexcept {
    reset();
    return &description_;
  }

 private:
  void reset() noexcept {
    if (description_) owner_->ReleaseFuncDesc(std::exchange(description_, nullptr));
  }

  ITypeInfo* owner_;
  FUNCDESC* description_ = nullptr;
};

// An open registry key that closes itself.
class RegistryKey {
 public:
  RegistryKey() noexcept = default;
  ~RegistryKey() { reset(); }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  HKEY get() const noexcept { return key_; }
  // Closed, for an API that opens or creates a key.
  HKEY* out() noexcept {
    reset();
    return &key_;
  }
  void reset() noexcept;

 private:
  HKEY key_ = nullptr;
};

}  // namespace quorvel::automation
