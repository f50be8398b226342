// The add-in's one class. It holds nothing but its reference count: each
// method call works on its arguments alone.
//   IUnknown, IDispatch, _QuorvelFunctions  the worksheet functions (the
//                                           IDispatch is _QuorvelFunctions')
//   _IDTExtensibility2                      Office's connection notifications
//   ISupportErrorInfo                       failures carry error information
#pragma once

#include <atomic>

#include "addin/functions_dispatch.h"
#include "addin/office_connection.h"

namespace quorvel::addin {

class QuorvelFunctions final : public FunctionsDispatch, public OfficeConnection, public ISupportErrorInfo {
 public:
  QuorvelFunctions() noexcept;
  QuorvelFunctions(const QuorvelFunctions&) = delete;
  QuorvelFunctions& operator=(const QuorvelFunctions&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE Quorvel(VARIANT* xyRangeArray, VARIANT* condRangeVector, VARIANT* order,
                                    VARIANT* ratio, VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE Blended(VARIANT* PolyxyRangeArray, LONG* order, VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE distance(VARIANT* PolyxyRangeArray, double* ratio, VARIANT* result) override;

  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override;

 private:
  ~QuorvelFunctions();
  std::atomic<ULONG> references_{1};
};

}  // namespace quorvel::addin
