/*
 * Late-bound calls into automation objects. A VARIANT yields an object pointer, a name is resolved
 * to a DISPID, and property and default-value reads all end in the same invoke. A failed call
 * leaves as a HostError, with the object's own code and texts when it raised an exception.
 */
#include "worksheet/ole/host_calls.h"

#include <cstring>
#include <string>

#include "worksheet/ole/automation_names.h"

namespace quorvel::worksheet {
namespace {

// The host's error of a failed Invoke: for DISP_E_EXCEPTION the code and
// texts of its exception record (a macro error number becomes 0x800A0000 +
// number), else `hr` itself.
HostError host_error(HRESULT hr, automation::ExceptionRecord& record) {
  if (hr != DISP_E_EXCEPTION) return HostError(hr);
  // A server may postpone filling the record, so this has to run before scode, wCode and the texts
  // are read.
  if (record.pfnDeferredFillIn) record.pfnDeferredFillIn(&record);
  HRESULT code = hr;
  // A failing scode wins over wCode; wCode 1004 (0x3EC) alone gives 0x800A03EC. With neither, the
  // code stays DISP_E_EXCEPTION.
  if (FAILED(record.scode)) code = record.scode;
  else if (record.wCode) code = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, record.wCode);
  return HostError(code, record.description(), record.source());
}

}  // namespace

IUnknown* held_object(const VARIANT& value) noexcept {
  // The whole type is matched, so an array of objects or a VT_BYREF | VT_VARIANT gives null. The
  // pointer is borrowed: no reference is added.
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
  // The cast needs Variant to be laid out exactly as VARIANT, since Invoke walks the arguments as
  // raw VARIANTs. The final 0 means no named arguments.
  DISPPARAMS parameters = {reinterpret_cast<VARIANT*>(arguments), nullptr, count, 0};
  Variant result;
  automation::ExceptionRecord exception;
  UINT argument_error = 0;
  const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters,
                                    result.out(), exception.get(), &argument_error);
  if (FAILED(hr)) throw host_error(hr, exception);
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
  return invoke(object, member_id(object, name), DISPATCH_PROPERTYGET, arguments, count);
}

Variant default_value(IDispatch* object) {
  return invoke(object, DISPID_VALUE, DISPATCH_PROPERTYGET, nullptr, 0);
}

}  // namespace quorvel::worksheet
