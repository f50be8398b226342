/*
 * Answers late-bound IDispatch calls from a table of points held in memory. The range and the Part
 * objects it hands out share one State through a shared_ptr, so a Part stays usable after its
 * range is released, and its calls land in the same counter. A caller turns a name into a DISPID
 * with GetIDsOfNames, then passes it to Invoke; Rows and Resize yield a Part, which is asked in
 * the same way for Count or Value. Reference and call counts are plain integers, so one thread at
 * a time may use these objects.
 */
#include "bench/bench_range.h"

#include <cwchar>

#include "worksheet/grid.h"

namespace quorvel::bench {

using worksheet::ComRef;
using worksheet::SafeArray;
using worksheet::Variant;

namespace {

constexpr DISPID rows_id = 0x102;
constexpr DISPID count_id = 0x76;
constexpr DISPID resize_id = 0x100;
constexpr DISPID value_id = 0x6;

// Cell (row, column) counted from the top-left cell: a point's coordinate,
// empty beyond the points or the two columns.
void cell_value(const BenchRange::State& state, int32_t row, int32_t column, VARIANT& value) {
  // Overwrites without clearing, so the VARIANT passed in must not own anything.
  VariantInit(&value);
  // The sign test comes before the cast, which would turn a negative row into a huge index. With 3
  // points, (2, 2) gives y of points[1], while (4, 1) and (1, 3) stay empty.
  if (row < 1 || static_cast<size_t>(row) > state.points.size() || column < 1 || column > 2) return;
  const Point& p = state.points[static_cast<size_t>(row) - 1];
  V_VT(&value) = VT_R8;
  V_R8(&value) = column == 1 ? p.x : p.y;
}

// What the range hands out: Rows (Count), a block (Value).
class Part final : public IDispatch {
 public:
  Part(std::shared_ptr<BenchRange::State> state, int32_t rows, int32_t columns)
      : state_(std::move(state)), rows_(rows), columns_(columns) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid != IID_IUnknown && iid != IID_IDispatch) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (!left) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID,
                                          DISPID* ids) override {
    ++state_->calls;
    // rows_ decides which of the two objects this is, and each knows just its own name.
    if (rows_ == 0 && _wcsicmp(names[0], L"Count") == 0) ids[0] = count_id;
    else if (rows_ > 0 && _wcsicmp(names[0], L"Value") == 0) ids[0] = value_id;
    else return DISP_E_UNKNOWNNAME;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    ++state_->calls;
    VariantInit(result);
    if (rows_ == 0 && id == count_id) {
      V_VT(result) = VT_I4;
      V_I4(result) = static_cast<LONG>(state_->points.size());
      return S_OK;
    }
    if (rows_ == 0 || id != value_id) return DISP_E_MEMBERNOTFOUND;
    // A single cell yields the bare value, not a 1 x 1 array, as Excel does.
    if (rows_ == 1 && columns_ == 1) {
      cell_value(*state_, 1, 1, *result);
      return S_OK;
    }
    SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(rows_), 1}, {static_cast<ULONG>(columns_), 1}};
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 2, bounds);
    if (!array) return E_OUTOFMEMORY;
    auto* data = static_cast<VARIANT*>(array->pvData);
    // The row index varies fastest: in a 3 x 2 block, cell (2, 2) lands at index (2 - 1) * 3 + (2
    // - 1) = 4.
    for (int32_t c = 1; c <= columns_; ++c)
      for (int32_t r = 1; r <= rows_; ++r) cell_value(*state_, r, c, data[(c - 1) * rows_ + (r - 1)]);
    V_VT(result) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(result) = array;
    return S_OK;
  }

 private:
  ~Part() = default;
  ULONG references_ = 1;
  std::shared_ptr<BenchRange::State> state_;
  int32_t rows_;  // 0: the Rows object
  int32_t columns_;
};

// Passes the part's initial reference on to the result, hence no AddRef; clearing the VARIANT
// releases it.
void hand_out(VARIANT* result, IDispatch* part) {
  VariantInit(result);
  V_VT(result) = VT_DISPATCH;
  V_DISPATCH(result) = part;
}

}  // namespace

ComRef<BenchRange> BenchRange::create(std::vector<Point> points, bool blocks) {
  auto state = std::make_shared<State>();
  state->points = std::move(points);
  state->blocks = blocks;
  return ComRef<BenchRange>::adopt(new BenchRange(std::move(state)));
}

Variant BenchRange::argument() {
  Variant v;
  // This reference belongs to the VARIANT, separate from the caller's own.
  AddRef();
  V_VT(&v.get()) = VT_DISPATCH;
  V_DISPATCH(&v.get()) = this;
  return v;
}

HRESULT BenchRange::QueryInterface(REFIID iid, void** object) {
  // The range interface gets the plain IDispatch pointer, so only IDispatch methods may be called
  // through it.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == worksheet::range_interface_id) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG BenchRange::Release() {
  // Copied first, because the member is gone once the object deletes itself.
  const ULONG left = --references_;
  if (!left) delete this;
  return left;
}

HRESULT BenchRange::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return S_OK;
}

HRESULT BenchRange::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  *info = nullptr;
  return E_NOTIMPL;
}

HRESULT BenchRange::GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) {
  ++state_->calls;
  if (_wcsicmp(names[0], L"Rows") == 0) ids[0] = rows_id;
  else if (state_->blocks && _wcsicmp(names[0], L"Resize") == 0) ids[0] = resize_id;
  else return DISP_E_UNKNOWNNAME;
  return S_OK;
}

HRESULT BenchRange::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT* result,
                           EXCEPINFO*, UINT*) {
  // Counted before any check, so rejected calls count too.
  ++state_->calls;
  if (!result) return E_INVALIDARG;
  const UINT count = parameters ? parameters->cArgs : 0;
  if (id == rows_id && count == 0) {
    hand_out(result, new Part(state_, 0, 0));
    return S_OK;
  }
  if (count != 2) return DISP_E_BADPARAMCOUNT;
  // Last argument first: the column (or the column count), then the row.
  Variant second, first;
  // For cell (3, 2), rgvarg[0] holds 2 and rgvarg[1] holds 3. The conversion also accepts doubles
  // and references.
  if (FAILED(VariantChangeType(&second.get(), &parameters->rgvarg[0], 0, VT_I4)) ||
      FAILED(VariantChangeType(&first.get(), &parameters->rgvarg[1], 0, VT_I4)))
    return DISP_E_TYPEMISMATCH;
  if (id == DISPID_VALUE) {
    cell_value(*state_, V_I4(&first.get()), V_I4(&second.get()), *result);
    return S_OK;
  }
  // Sizes below 1 are refused because a Part with 0 rows would act as the Rows object.
  if (id == resize_id && state_->blocks && V_I4(&first.get()) >= 1 && V_I4(&second.get()) >= 1) {
    hand_out(result, new Part(state_, V_I4(&first.get()), V_I4(&second.get())));
    return S_OK;
  }
  return DISP_E_MEMBERNOTFOUND;
}

}  // namespace quorvel::bench
