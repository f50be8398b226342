// An in-process stand-in for Excel's Range over a table of points, for the
// call benchmark: Rows.Count, the default member (row, column) and, when
// asked to, Resize(rows, columns).Value, all late-bound as Excel serves
// them. It counts every call it and the objects it hands out receive.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/point.h"
#include "worksheet/variant.h"

namespace quorvel::bench {

class BenchRange final : public IDispatch {
 public:
  // `blocks`: whether Resize is served (else the name is unknown).
  static worksheet::ComRef<BenchRange> create(std::vector<Point> points, bool blocks);

  worksheet::Variant argument();  // VT_DISPATCH
  int calls() const { return state_->calls; }
  void reset_calls() { state_->calls = 0; }

  struct State {
    std::vector<Point> points;
    bool blocks = false;
    int calls = 0;
  };

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO*, UINT*) override;

 private:
  explicit BenchRange(std::shared_ptr<State> state) : state_(std::move(state)) {}
  ~BenchRange() = default;
  ULONG references_ = 1;
  std::shared_ptr<State> state_;
};

}  // namespace quorvel::bench
