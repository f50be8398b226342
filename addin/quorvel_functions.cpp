#include "addin/quorvel_functions.h"

#include "addin/error_boundary.h"
#include "addin/module.h"
#include "worksheet/ole/functions.h"

namespace quorvel::addin {

QuorvelFunctions::QuorvelFunctions() noexcept { object_created(); }

QuorvelFunctions::~QuorvelFunctions() { object_destroyed(); }

HRESULT QuorvelFunctions::QueryInterface(REFIID riid, void** object) {
  // The casts below matter: each base has its own method table, and IDispatch is inherited twice,
  // so a pointer to the wrong base would call the wrong methods.
  RETURN_HR_IF_NULL(E_POINTER, object);
  // IUnknown is the _QuorvelFunctions face, whichever interface it is asked
  // from: that is the object's identity.
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
      IsEqualIID(riid, IID__QuorvelFunctions)) {
    *object = static_cast<_QuorvelFunctions*>(this);
  } else if (IsEqualIID(riid, IID__IDTExtensibility2)) {
    *object = static_cast<_IDTExtensibility2*>(this);
  } else if (IsEqualIID(riid, IID_ISupportErrorInfo)) {
    *object = static_cast<ISupportErrorInfo*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG QuorvelFunctions::AddRef() { return ++references_; }

ULONG QuorvelFunctions::Release() {
  // The count is kept in a local because references_ is gone after the delete. It starts at 1, so
  // the creator owes one Release.
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

namespace {

// [out, retval] memory arrives uninitialised; it leaves empty on failure.
template <class Call>
HRESULT call_function(bool arguments_given, VARIANT* result, Call&& call) {
  // Without a result there is nowhere to put an answer, so this comes before VariantInit. The
  // argument check follows it, so that a null argument still leaves an empty result.
  RETURN_HR_IF_NULL(E_POINTER, result);
  VariantInit(result);
  RETURN_HR_IF(E_POINTER, !arguments_given);
  const HRESULT hr = com_boundary(call);
  // Drops whatever the worksheet code had stored before it failed.
  if (FAILED(hr)) automation::clear(*result);
  return hr;
}

}  // namespace

HRESULT QuorvelFunctions::Quorvel(VARIANT* xyRangeArray, VARIANT* condRangeVector, VARIANT* order,
                                  VARIANT* ratio, VARIANT* result) {
  // All four pointers are required, even for the parameters that are optional to the caller.
  const bool given = xyRangeArray && condRangeVector && order && ratio;
  return call_function(given, result, [&] { worksheet::quorvel(xyRangeArray, condRangeVector, order, ratio, result); });
}

HRESULT QuorvelFunctions::Blended(VARIANT* PolyxyRangeArray, LONG* order, VARIANT* result) {
  return call_function(PolyxyRangeArray && order, result, [&] { worksheet::blended(PolyxyRangeArray, order, result); });
}

HRESULT QuorvelFunctions::distance(VARIANT* PolyxyRangeArray, double* ratio, VARIANT* result) {
  return call_function(PolyxyRangeArray && ratio, result, [&] { worksheet::distance(PolyxyRangeArray, ratio, result); });
}

HRESULT QuorvelFunctions::InterfaceSupportsErrorInfo(REFIID riid) {
  // S_FALSE for the other interfaces, IDispatch included.
  return IsEqualIID(riid, IID__QuorvelFunctions) ? S_OK : S_FALSE;
}

}  // namespace quorvel::addin
