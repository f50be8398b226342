// The IDispatch half of _QuorvelFunctions, served from the embedded type
// library: the names, parameter names and member ids are the library's, and
// Invoke checks the arguments against the library's description and calls
// the method through the interface.
// The three methods themselves are the derived class's.
#pragma once

#include "addin/generated_interfaces.h"

namespace quorvel::addin {
class DispatchArguments;
}

namespace quorvel::addin {

class FunctionsDispatch : public _QuorvelFunctions {
 public:
  // Always 1: the description of _QuorvelFunctions.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  // The three method names and, after a method name, its parameter names, in
  // any case. Every other name, the inherited IUnknown and IDispatch members'
  // included, is unknown.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override;
  // Runs one of the three methods. Arguments are brought to the types the
  // library declares first (dispatch_arguments.h), so that scripts, which
  // pass everything as VARIANTs, can call them.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override;

 protected:
  FunctionsDispatch() = default;
  ~FunctionsDispatch() = default;

 private:
  HRESULT call_method(DISPID member, const DispatchArguments& arguments, VARIANT* result, EXCEPINFO* exception);
};

}  // namespace quorvel::addin
