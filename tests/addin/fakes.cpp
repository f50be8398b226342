/*
 * Answers the COM calls that the fakes don't settle inline, handing out counted pointers so that a
 * reference not given back leaves references() above 1.
 */
#include "fakes.h"

namespace quorvel::test {

HRESULT FailingRecordInfo::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IRecordInfo)) {
    *object = static_cast<IRecordInfo*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT ScriptedObject::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// Zero agrees with GetTypeInfo, which refuses every index.
HRESULT ScriptedObject::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT ScriptedObject::Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* arguments, VARIANT* result,
                               EXCEPINFO*, UINT*) {
  if (member != DISPID_VALUE) return DISP_E_MEMBERNOTFOUND;
  // The answer goes into a local first, so a failing one leaves the caller's result untouched, and
  // a null result still runs the script.
  automation::Variant answered;
  const HRESULT hr = answer_(arguments, answered.out());
  if (FAILED(hr)) return hr;
  if (result) {
    answered.move_to(*result);
  }
  return hr;
}

}  // namespace quorvel::test
