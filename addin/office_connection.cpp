/*
 * Answers Office's connection interface without acting on anything: the five notifications return
 * S_OK, and the IDispatch half resolves their names to ids and accepts those ids. The name table
 * and the id range derived from it serve both GetIDsOfNames and Invoke. No state is kept, so calls
 * may come in any order.
 */
#include "addin/office_connection.h"

#include <cwchar>
#include <iterator>

#include "addin/error_boundary.h"

namespace quorvel::addin {

namespace {

// The position decides the id: index 0 is id 1 and index 4 is id 5, so the order must not change.
constexpr const wchar_t* notification_names[] = {
    L"OnConnection", L"OnDisconnection", L"OnAddInsUpdate", L"OnStartupComplete", L"OnBeginShutdown",
};
constexpr DISPID first_notification = 1;
constexpr DISPID last_notification = first_notification + static_cast<DISPID>(std::size(notification_names)) - 1;

}  // namespace

HRESULT OfficeConnection::GetTypeInfoCount(UINT* count) {
  RETURN_HR_IF_NULL(E_POINTER, count);
  *count = 0;
  return S_OK;
}

HRESULT OfficeConnection::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  RETURN_HR_IF_NULL(E_POINTER, info);
  *info = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT OfficeConnection::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  RETURN_HR_IF(DISP_E_UNKNOWNINTERFACE, !IsEqualIID(riid, IID_NULL));
  RETURN_HR_IF(E_INVALIDARG, names == nullptr || ids == nullptr || count == 0);
  // Set before the search, so that every id has a value even when the lookup fails.
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  for (DISPID id = first_notification; id <= last_notification; ++id) {
    if (_wcsicmp(names[0], notification_names[id - first_notification]) == 0) {
      // Stays set when parameter names follow: a count of 2 gives a valid ids[0] with
      // DISP_E_UNKNOWNNAME.
      ids[0] = id;
      // The notifications' parameters are not looked up by name.
      return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    }
  }
  return DISP_E_UNKNOWNNAME;
}

HRESULT OfficeConnection::Invoke(DISPID member, REFIID riid, LCID, WORD, DISPPARAMS*, VARIANT* result,
                                 EXCEPINFO*, UINT*) {
  RETURN_HR_IF(DISP_E_UNKNOWNINTERFACE, !IsEqualIID(riid, IID_NULL));
  // The id alone is checked. Id 3 succeeds without a call to OnAddInsUpdate, so work added to a
  // notification method would not run through Invoke.
  RETURN_HR_IF(DISP_E_MEMBERNOTFOUND, member < first_notification || member > last_notification);
  if (result) VariantInit(result);
  return S_OK;
}

HRESULT OfficeConnection::OnConnection(IDispatch*, ext_ConnectMode, IDispatch*, SAFEARRAY**) { return S_OK; }
HRESULT OfficeConnection::OnDisconnection(ext_DisconnectMode, SAFEARRAY**) { return S_OK; }
HRESULT OfficeConnection::OnAddInsUpdate(SAFEARRAY**) { return S_OK; }
HRESULT OfficeConnection::OnStartupComplete(SAFEARRAY**) { return S_OK; }
HRESULT OfficeConnection::OnBeginShutdown(SAFEARRAY**) { return S_OK; }

}  // namespace quorvel::addin
