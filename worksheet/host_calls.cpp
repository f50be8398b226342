/*
 * Calls members of the host's objects through IDispatch: a name is resolved to a member id, and
 * invoke() then makes the call with a record ready for the host's error details. A failing HRESULT
 * from either step is thrown as a HostError, so a returned value means success. Two helpers find
 * the object a VARIANT holds.
 */
#include "worksheet/host_calls.h"

#include <cstring>
#include <string>

#include "worksheet/host_error.h"

namespace quorvel::worksheet {
namespace {

// The exception record a failed Invoke fills, freed whatever happens.
class ExceptionRecord {
 public:
  // Zeroed so that the destructor frees null strings, which is harmless, when the call fills
  // nothing.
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
    // The host may postpone filling the record, so this must run before any field is read.
    if (info_.pfnDeferredFillIn) info_.pfnDeferredFillIn(&info_);
    HRESULT code = hr;
    // A failing scode wins over wCode; wCode 1004 (0x3EC) gives 0x800A03EC, and with neither the
    // code stays DISP_E_EXCEPTION.
    if (FAILED(info_.scode)) code = info_.scode;
    else if (info_.wCode) code = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, info_.wCode);
    return HostError(code, text(info_.bstrDescription), text(info_.bstrSource));
  }

 private:
  static std::wstring text(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }
  EXCEPINFO info_;
};

}  // namespace

// The pointer is borrowed: no reference is added, so it is valid only while the VARIANT keeps its
// object.
IUnknown* held_object(const VARIANT& value) noexcept {
  switch (V_VT(&value)) {
    case VT_DISPATCH: return V_DISPATCH(&value);
    case VT_UNKNOWN: return V_UNKNOWN(&value);
    case VT_BYREF | VT_DISPATCH: return V_DISPATCHREF(&value) ? *V_DISPATCHREF(&value) : nullptr;
    case VT_BYREF | VT_UNKNOWN: return V_UNKNOWNREF(&value) ? *V_UNKNOWNREF(&value) : nullptr;
    default: return nullptr;
  }
}

ComRef<IDispatch> dispatch_of(const VARIANT& value) noexcept {
  if (V_VT(&value) == VT_DISPATCH) return ComRef<IDispatch>::share(V_DISPATCH(&value));
  if (V_VT(&value) == (VT_BYREF | VT_DISPATCH) && V_DISPATCHREF(&value))
    return ComRef<IDispatch>::share(*V_DISPATCHREF(&value));
  return ComRef<IDispatch>::query(held_object(value), IID_IDispatch);
}

Variant invoke(IDispatch* object, DISPID id, WORD flags, Variant* arguments, UINT count) {
  // No argument is named, and Invoke expects positional ones in reverse, the last argument first.
  DISPPARAMS parameters = {reinterpret_cast<VARIANT*>(arguments), nullptr, count, 0};
  Variant result;
  ExceptionRecord exception;
  UINT argument_error = 0;
  const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters,
                                    result.out(), exception.get(), &argument_error);
  // The texts are copied into the error before unwinding frees the record.
  if (FAILED(hr)) throw exception.error(hr);
  return result;
}

DISPID member_id(IDispatch* object, const wchar_t* name) {
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  const HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) throw HostError(hr, L"Object doesn't support this property or method");
  return id;
}

Variant property(IDispatch* object, const wchar_t* name, Variant* arguments, UINT count) {
  // The name is looked up again on each read, costing two calls into the host.
  return invoke(object, member_id(object, name), DISPATCH_PROPERTYGET, arguments, count);
}

Variant default_value(IDispatch* object) {
  return invoke(object, DISPID_VALUE, DISPATCH_PROPERTYGET, nullptr, 0);
}

}  // namespace quorvel::worksheet
