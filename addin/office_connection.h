// Office's add-in connection interface as the class answers it: Office
// connects the add-in through it and tells it of start-up, updates and
// shutdown. The add-in adds nothing to Office (no menus, no work of its own),
// so every notification succeeds and does nothing.
#pragma once

#include "addin/generated_interfaces.h"

namespace quorvel::addin {

class OfficeConnection : public _IDTExtensibility2 {
 public:
  // The interface's own IDispatch knows its five notifications by name (ids 1
  // to 5, as Office's type library numbers them) and nothing else; it has no
  // type description of its own here.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override;

  HRESULT STDMETHODCALLTYPE OnConnection(IDispatch* application, ext_ConnectMode mode, IDispatch* add_in,
                                         SAFEARRAY** custom) override;
  HRESULT STDMETHODCALLTYPE OnDisconnection(ext_DisconnectMode mode, SAFEARRAY** custom) override;
  HRESULT STDMETHODCALLTYPE OnAddInsUpdate(SAFEARRAY** custom) override;
  HRESULT STDMETHODCALLTYPE OnStartupComplete(SAFEARRAY** custom) override;
  HRESULT STDMETHODCALLTYPE OnBeginShutdown(SAFEARRAY** custom) override;

 protected:
  OfficeConnection() = default;
  ~OfficeConnection() = default;
};

}  // namespace quorvel::addin
