/*
 * Imitates an Excel Range for late-bound COM callers, answering from cells and points that a test
 * has stored and counting what is asked. A caller looks up a name, then calls Invoke: Rows and
 * Resize give small helper objects that are asked in turn for Count or Value, while the default
 * member gives a cell or the whole value. Cell contents come from next_value, except that a block
 * copies untouched point coordinates directly. Range and helpers share one state, so counters stay
 * together and a helper can outlive its range. Cells and planned failures have to be set before
 * the read they should affect.
 */
#include "tests/worksheet/range_double.h"

#include <cwchar>

#include "worksheet/ole/grid.h"

namespace quorvel::test {

using automation::ComRef;
using automation::Variant;

namespace {

// Excel's identifiers for the members the double serves.
constexpr DISPID rows_id = 0x102;
// An id counts only together with the kind of object it is sent to: count_id works on a Rows
// helper and is refused by a block, and value_id the other way round.
constexpr DISPID count_id = 0x76;
constexpr DISPID resize_id = 0x100;
constexpr DISPID value_id = 0x6;

// Automation names ignore case, so "rows" finds Rows as well.
bool same_name(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b) == 0; }

// The coordinate a cell of the points holds, when nothing set or failed
// overrides it; null otherwise.
const double* plain_coordinate(const RangeDouble::State& state, int32_t row, int32_t column) {
  // Row 0 has to be excluded first: it would pass the size test and then index one place before
  // the first point.
  if (row < 1 || static_cast<size_t>(row) > state.points.size() || (column != 1 && column != 2)) return nullptr;
  // Any entry for the cell hides the point, even one that only holds a failure. Testing for an
  // empty map first spares large ranges a lookup for each cell.
  if (!state.cells.empty() && state.cells.count({row, column})) return nullptr;
  const Point& point = state.points[static_cast<size_t>(row) - 1];
  return column == 1 ? &point.x : &point.y;
}

// The value of a block of rows x columns cells from the top-left cell: a
// two-dimensional array of VARIANT, or for one cell its value.
HRESULT block_value(RangeDouble::State& state, int32_t rows, int32_t columns, VARIANT* result,
                    EXCEPINFO* exception) {
  VariantInit(result);
  if (state.block_value_failure) return excel_failure(exception, *state.block_value_failure);
  // A block of one cell answers with the bare value instead of a 1 x 1 array, so callers have to
  // handle both forms.
  if (rows == 1 && columns == 1) {
    Variant value;
    if (const HRESULT hr = next_value(state, {1, 1}, value, exception); FAILED(hr)) return hr;
    value.move_to(*result);
    return S_OK;
  }
  // When blocks are transposed, a request for 3 rows and 2 columns is answered with an array of 2
  // rows and 3 columns.
  const int32_t shown_rows = state.blocks_transposed ? columns : rows;
  const int32_t shown_columns = state.blocks_transposed ? rows : columns;
  SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(shown_rows), 1},
                              {static_cast<ULONG>(shown_columns), 1}};
  automation::SafeArray array(SafeArrayCreate(VT_VARIANT, 2, bounds));
  if (!array.get()) return E_OUTOFMEMORY;
  // The array is this call's own: its elements are written in place, the
  // row index varying fastest.
  VARIANT* elements = static_cast<VARIANT*>(array.get()->pvData);
  // Cells are visited column by column in the requested shape, also when the array is transposed.
  // This order decides which of several failing cells is reported.
  for (int32_t c = 1; c <= columns; ++c) {
    for (int32_t r = 1; r <= rows; ++r) {
      const int32_t shown_row = state.blocks_transposed ? c : r, shown_column = state.blocks_transposed ? r : c;
      // In an array of 3 rows and 2 columns, cell (2, 2) lands at offset 1 * 3 + 1 = 4.
      VARIANT& element = elements[static_cast<size_t>(shown_column - 1) * static_cast<size_t>(shown_rows) +
                                  static_cast<size_t>(shown_row - 1)];
      // A point's coordinate is written as it stands (the element starts
      // empty), as a host fills its block; anything else is the cell's value.
      if (const double* coordinate = plain_coordinate(state, r, c)) {
        V_VT(&element) = VT_R8;
        V_R8(&element) = *coordinate;
        continue;
      }
      Variant value;
      if (const HRESULT hr = next_value(state, {r, c}, value, exception); FAILED(hr)) return hr;
      value.move_to(element);
    }
  }
  // The result gets its type only once all cells are filled, so a failure on the way leaves it
  // empty, and release() hands the array to the caller.
  V_VT(result) = VT_ARRAY | VT_VARIANT;
  V_ARRAY(result) = array.release();
  return S_OK;
}

// The small objects a range hands out: the Rows of the range, a block and,
// on request, a cell. Each answers IDispatch only; Rows knows `Count`, a
// block its `Value`, a cell its default value.
class Helper final : public IDispatch {
 public:
  enum class Kind { Rows, Cell, Block };
  Helper(Kind kind, std::shared_ptr<RangeDouble::State> state, Variant value)
      : kind_(kind), state_(std::move(state)), value_(std::move(value)) {
    // Counted up here and down in Release, so a test can tell from the state whether a caller let
    // go of all helpers.
    ++state_->live_helpers;
  }
  // A block of rows x columns cells.
  Helper(std::shared_ptr<RangeDouble::State> state, int32_t rows, int32_t columns)
      : Helper(Kind::Block, std::move(state), Variant()) {
    // The size is kept instead of a value, because a block collects its cells only when Value is
    // read.
    rows_ = rows;
    columns_ = columns;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    // COM requires the output pointer to be null when an interface is refused.
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      // The state is reached through a member, so the count has to go down before the object is
      // deleted; the remaining count is returned from a local for the same reason.
      --state_->live_helpers;
      delete this;
    }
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
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    // Counted before any check, so refused look-ups are host calls too.
    ++state_->host_calls;
    if (count != 1) return DISP_E_UNKNOWNNAME;
    if (kind_ == Kind::Rows && same_name(names[0], L"Count")) {
      ids[0] = count_id;
      return S_OK;
    }
    if (kind_ == Kind::Block && same_name(names[0], L"Value")) {
      ids[0] = value_id;
      return S_OK;
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO* exception, UINT*) override {
    ++state_->host_calls;
    if (!(flags & DISPATCH_PROPERTYGET) || !result) return DISP_E_MEMBERNOTFOUND;
    if (parameters && parameters->cArgs != 0) return DISP_E_BADPARAMCOUNT;
    if (kind_ == Kind::Block && id == value_id) {
      ++state_->block_value_reads;
      // The array is built anew at each read, so cells with a sequence of values move on each
      // time.
      return block_value(*state_, rows_, columns_, result, exception);
    }
    if (kind_ == Kind::Rows && id == count_id) {
      ++state_->count_calls;
    } else if (kind_ == Kind::Cell && id == DISPID_VALUE) {
      ++state_->cell_value_reads;
    } else {
      return DISP_E_MEMBERNOTFOUND;
    }
    // A copy is returned and the helper keeps its value for further reads. VariantCopy clears the
    // destination first, so the caller must pass an initialised VARIANT.
    return VariantCopy(result, &value_.get());
  }

 private:
  // Private, so that a helper can only be created on the heap and ended through Release.
  ~Helper() = default;
  Kind kind_;
  // Starts at one for the reference that answer_helper hands out. It is a plain integer, so a
  // helper belongs on a single thread.
  ULONG references_ = 1;
  std::shared_ptr<RangeDouble::State> state_;
  Variant value_;
  int32_t rows_ = 0;
  int32_t columns_ = 0;
};

// Hands out a new helper as a VT_DISPATCH result.
void answer_helper(VARIANT* result, Helper* helper) {
  // VariantInit does not free earlier contents, so result must not own anything at this point.
  VariantInit(result);
  V_VT(result) = VT_DISPATCH;
  V_DISPATCH(result) = helper;  // the helper's first reference goes to the caller
}

}  // namespace

// Reports a failure the way an automation server does: the return value only says that an
// exception occurred, and the real code stands in scode. The caller frees the two strings. A null
// exception means that the caller wants no details.
HRESULT excel_failure(EXCEPINFO* exception, const RangeDouble::Failure& failure) {
  if (exception) {
    *exception = EXCEPINFO{};
    exception->scode = failure.code;
    exception->bstrSource = SysAllocString(L"Microsoft Excel");
    exception->bstrDescription = SysAllocString(failure.description.c_str());
  }
  return DISP_E_EXCEPTION;
}

RangeDouble::RangeDouble(int32_t rows) : state_(std::make_shared<State>()) {
  state_->rows = rows;
  // What Count reports is stored apart from the number of rows, so set_count can change the
  // answer, even to something that is no number, without changing the range's own value.
  state_->count = Variant::from_int32(rows);
}

ComRef<RangeDouble> RangeDouble::create(int32_t rows) {
  return ComRef<RangeDouble>::adopt(new RangeDouble(rows));
}

ComRef<RangeDouble> RangeDouble::with_points(const std::vector<Point>& points) {
  ComRef<RangeDouble> range = create(static_cast<int32_t>(points.size()));
  // Points stay in their vector and get no cell entries; the cell map holds only what a test sets
  // on top of them.
  range->state_->points = points;
  return range;
}

// A single value is a sequence of length one, and since the last value of a sequence repeats, each
// read returns it. The vector is filled by moving because an initialiser list would copy.
void RangeDouble::set(int32_t row, int32_t column, Variant value) {
  std::vector<Variant> values;
  values.push_back(std::move(value));
  set_sequence(row, column, std::move(values));
}

void RangeDouble::set_sequence(int32_t row, int32_t column, std::vector<Variant> values) {
  // Creates the entry if there is none, which from then on hides a stored point. Setting a cell
  // again replaces its values and starts from the first, but a planned failure stays and still
  // wins.
  Cell& cell = state_->cells[{row, column}];
  cell.values = std::move(values);
  cell.next = 0;
}

// Takes effect for Rows objects handed out afterwards; those already given out hold a copy of the
// old count.
void RangeDouble::set_count(Variant count) { state_->count = std::move(count); }

void RangeDouble::fail_cell(int32_t row, int32_t column, HRESULT code, std::wstring description) {
  state_->cells[{row, column}].failure = Failure{code, std::move(description)};
}

void RangeDouble::fail_rows(HRESULT code, std::wstring description) {
  state_->rows_failure = Failure{code, std::move(description)};
}

void RangeDouble::fail_resize(HRESULT code, std::wstring description) {
  state_->resize_failure = Failure{code, std::move(description)};
}

void RangeDouble::fail_block_value(HRESULT code, std::wstring description) {
  state_->block_value_failure = Failure{code, std::move(description)};
}

int RangeDouble::reads(int32_t row, int32_t column) const {
  // Uses find so that asking about a cell that was never read gives 0 and adds no entry.
  const auto found = state_->reads.find({row, column});
  return found == state_->reads.end() ? 0 : found->second;
}

Variant RangeDouble::argument() {
  Variant v;
  V_VT(&v.get()) = VT_DISPATCH;
  // The VARIANT receives a reference of its own, so the double stays alive as long as either the
  // test or the argument holds it.
  V_DISPATCH(&v.get()) = automation::ComRef<IDispatch>::share(this).detach();
  return v;
}

HRESULT RangeDouble::QueryInterface(REFIID iid, void** object) {
  if (iid == IID_IUnknown || iid == IID_IDispatch ||
      (iid == worksheet::range_interface_id && state_->range_interface)) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG RangeDouble::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT RangeDouble::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return S_OK;
}

HRESULT RangeDouble::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  *info = nullptr;
  return E_NOTIMPL;
}

HRESULT RangeDouble::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  ++state_->host_calls;
  if (count != 1) return DISP_E_UNKNOWNNAME;
  if (same_name(names[0], L"Rows")) {
    ids[0] = rows_id;
    return S_OK;
  }
  // Without block service the name is unknown, and a caller has to fall back to reading single
  // cells.
  if (state_->serve_blocks && same_name(names[0], L"Resize")) {
    ids[0] = resize_id;
    return S_OK;
  }
  ids[0] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT RangeDouble::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                            VARIANT* result, EXCEPINFO* exception, UINT* argument_error) {
  ++state_->host_calls;
  if (!result) return E_INVALIDARG;
  // The order matters: the default member and Resize are served whatever the call flags say, while
  // everything after them must be a property read of Rows.
  if (id == DISPID_VALUE) return read_cell(parameters, result, exception, argument_error);
  if (id == resize_id && state_->serve_blocks) return resize(parameters, result, exception);
  if (id != rows_id || !(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
  if (parameters && parameters->cArgs != 0) return DISP_E_BADPARAMCOUNT;
  // Counted before the planned failure, so failed attempts show up as well.
  ++state_->rows_calls;
  if (state_->rows_failure) return excel_failure(exception, *state_->rows_failure);
  answer_helper(result, new Helper(Helper::Kind::Rows, state_, Variant(state_->count)));
  return S_OK;
}

// The default member as Excel's Range serves it: (row, column) with the row
// a 32-bit and the column a 16-bit integer, last argument first. Anything
// else is refused, so a caller that passes them otherwise is caught.
HRESULT RangeDouble::read_cell(DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                               UINT* argument_error) {
  if (!parameters || parameters->cArgs == 0) return read_value(result, exception);
  if (parameters->cArgs != 2 || parameters->cNamedArgs != 0) return DISP_E_BADPARAMCOUNT;
  // Arguments arrive in reverse, so index 0 is the column and index 1 the row. The same indices go
  // into argument_error below when a type is wrong.
  const VARIANT& column_argument = parameters->rgvarg[0];
  const VARIANT& row_argument = parameters->rgvarg[1];
  if (V_VT(&row_argument) != VT_I4) {
    if (argument_error) *argument_error = 1;
    return DISP_E_TYPEMISMATCH;
  }
  if (V_VT(&column_argument) != VT_I2) {
    if (argument_error) *argument_error = 0;
    return DISP_E_TYPEMISMATCH;
  }
  const std::pair<int32_t, int32_t> key{V_I4(&row_argument), V_I2(&column_argument)};
  // Both counters grow before the value is fetched, so a read that fails is counted too.
  ++state_->total_reads;
  ++state_->reads[key];

  Variant value;
  if (const HRESULT hr = next_value(*state_, key, value, exception); FAILED(hr)) return hr;
  if (state_->cell_objects) {
    // The value is taken from the sequence now, when the cell object is made; reading that object
    // several times does not move the sequence on.
    answer_helper(result, new Helper(Helper::Kind::Cell, state_, std::move(value)));
    return S_OK;
  }
  VariantInit(result);
  value.move_to(*result);
  return S_OK;
}

// Resize(rows, columns): a block from the top-left cell, which may reach
// beyond the range's own rows and columns.
HRESULT RangeDouble::resize(DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception) {
  ++state_->resize_calls;
  if (!parameters || parameters->cArgs != 2 || parameters->cNamedArgs != 0)
    return DISP_E_BADPARAMCOUNT;
  if (state_->resize_failure) return excel_failure(exception, *state_->resize_failure);
  const VARIANT& columns = parameters->rgvarg[0];
  const VARIANT& rows = parameters->rgvarg[1];
  if (V_VT(&rows) != VT_I4 || V_VT(&columns) != VT_I4) return DISP_E_TYPEMISMATCH;
  // Recorded before the size check, so a test can also see a refused request.
  state_->last_resize = {V_I4(&rows), V_I4(&columns)};
  // Sizes below 1 are refused with an automation exception, as the host does, rather than a plain
  // error code.
  if (V_I4(&rows) < 1 || V_I4(&columns) < 1)
    return excel_failure(exception, {MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 1004),
                                     L"Application-defined or object-defined error"});
  answer_helper(result, new Helper(state_, V_I4(&rows), V_I4(&columns)));
  return S_OK;
}

// Fetches what a cell gives at this read. An entry in the map goes before a stored point, and a
// planned failure before any values. A cell with neither leaves value as it was, so callers pass a
// fresh, empty one.
HRESULT next_value(RangeDouble::State& state, std::pair<int32_t, int32_t> key, Variant& value,
                   EXCEPINFO* exception) {
  const auto found = state.cells.find(key);
  if (found == state.cells.end()) {
    const auto [row, column] = key;
    if (row >= 1 && static_cast<size_t>(row) <= state.points.size() && (column == 1 || column == 2)) {
      const Point& point = state.points[static_cast<size_t>(row) - 1];
      value = Variant::from_double(column == 1 ? point.x : point.y);
    }
    return S_OK;
  }
  RangeDouble::Cell& cell = found->second;
  if (cell.failure) return excel_failure(exception, *cell.failure);
  if (!cell.values.empty()) {
    value = cell.values[cell.next];
    // Stops at the last element: after {True, False} the reads give True, False, False and so on.
    if (cell.next + 1 < cell.values.size()) ++cell.next;
  }
  return S_OK;
}

// The default member without arguments is the range's value, as when a
// cell reference is passed for a number: for one row the value of its first
// cell, for more rows an array of its cells (columns 1 and 2).
HRESULT RangeDouble::read_value(VARIANT* result, EXCEPINFO* exception) {
  ++state_->value_reads;
  VariantInit(result);
  if (state_->rows == 1) {
    Variant value;
    if (const HRESULT hr = next_value(*state_, {1, 1}, value, exception); FAILED(hr)) return hr;
    value.move_to(*result);
    return S_OK;
  }
  // With 0 or fewer rows the array still gets one row, so it never has an empty dimension.
  const int32_t rows = state_->rows < 1 ? 1 : state_->rows;
  SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(rows), 1}, {2, 1}};
  automation::SafeArray array(SafeArrayCreate(VT_VARIANT, 2, bounds));
  if (!array.get()) return E_OUTOFMEMORY;
  for (int32_t r = 1; r <= rows; ++r) {
    for (int32_t c = 1; c <= 2; ++c) {
      Variant value;
      if (const HRESULT hr = next_value(*state_, {r, c}, value, exception); FAILED(hr)) return hr;
      LONG indices[2] = {r, c};
      // SafeArrayPutElement stores a copy, so the local value can be released at the end of each
      // round.
      SafeArrayPutElement(array.get(), indices, &value.get());
    }
  }
  V_VT(result) = VT_ARRAY | VT_VARIANT;
  V_ARRAY(result) = array.release();
  return S_OK;
}

}  // namespace quorvel::test
