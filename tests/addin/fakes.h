// Objects a hostile or careless caller may hand the DLL, each counting its
// references so a test can check that every one it gave comes back.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <functional>

#include "automation/holders.h"

namespace quorvel::test {

// The references a test holds on a counted object start at 1 and must be
// 1 again after the calls.
class Counted {
 public:
  LONG references() const { return references_; }

 protected:
  ULONG add() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG remove() { return static_cast<ULONG>(InterlockedDecrement(&references_)); }

 private:
  LONG references_ = 1;
};

// A record type description whose size cannot be told: copying a record of
// it fails half way in oleaut32.
class FailingRecordInfo final : public IRecordInfo, public Counted {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return add(); }
  ULONG STDMETHODCALLTYPE Release() override { return remove(); }  // lives on the test's stack
  HRESULT STDMETHODCALLTYPE RecordInit(PVOID) override { return E_FAIL; }
  HRESULT STDMETHODCALLTYPE RecordClear(PVOID) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RecordCopy(PVOID, PVOID) override { return E_FAIL; }
  HRESULT STDMETHODCALLTYPE GetGuid(GUID*) override { return E_FAIL; }
  HRESULT STDMETHODCALLTYPE GetName(BSTR*) override { return E_FAIL; }
  HRESULT STDMETHODCALLTYPE GetSize(ULONG*) override { return E_FAIL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(ITypeInfo**) override { return E_FAIL; }
  HRESULT STDMETHODCALLTYPE GetField(PVOID, LPCOLESTR, VARIANT*) override { return E_FAIL; }
  HRESULT STDMETHODCALLTYPE GetFieldNoCopy(PVOID, LPCOLESTR, VARIANT*, PVOID*) override { return E_FAIL; }
  HRESULT STDMETHODCALLTYPE PutField(ULONG, PVOID, LPCOLESTR, VARIANT*) override { return E_FAIL; }
  HRESULT STDMETHODCALLTYPE PutFieldNoCopy(ULONG, PVOID, LPCOLESTR, VARIANT*) override { return E_FAIL; }
  HRESULT STDMETHODCALLTYPE GetFieldNames(ULONG*, BSTR*) override { return E_FAIL; }
  WINBOOL STDMETHODCALLTYPE IsMatchingType(IRecordInfo*) override { return FALSE; }
  PVOID STDMETHODCALLTYPE RecordCreate() override { return nullptr; }
  HRESULT STDMETHODCALLTYPE RecordCreateCopy(PVOID, PVOID*) override { return E_FAIL; }
  HRESULT STDMETHODCALLTYPE RecordDestroy(PVOID) override { return S_OK; }
};

// An automation object that is no Range: every call of its default member
// (the value, or a cell) is answered by `answer`, which may return a value,
// fail, or call back into the DLL. It lives on the test's stack.
class ScriptedObject final : public IDispatch, public Counted {
 public:
  // Fills *result (or returns a failure) for a call with these arguments.
  using Answer = std::function<HRESULT(DISPPARAMS* arguments, VARIANT* result)>;
  explicit ScriptedObject(Answer answer) : answer_(std::move(answer)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return add(); }
  ULONG STDMETHODCALLTYPE Release() override { return remove(); }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return DISP_E_BADINDEX; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* arguments, VARIANT* result,
                                   EXCEPINFO*, UINT*) override;

 private:
  Answer answer_;
};

}  // namespace quorvel::test
