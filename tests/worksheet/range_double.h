// A stand-in for Excel's Range object, for tests only.
//
// A COM object that answers Excel's Range interface identity and IDispatch
// and nothing of Range beyond what the worksheet functions call: `Rows`
// (an object whose `Count` is the range's row count), both late-bound by
// name, and the default member (row, column) that reads one cell. Cells are
// counted from the range's top-left cell, (1, 1); a cell beyond its last row
// or column reads as empty without error, as Excel's cells below or to the
// right of a range do. The Range interface is answered with the IDispatch
// vtable: callers tell a Range by its identity and then call it late-bound.
//
// Called without arguments, the default member answers the range's value:
// a one-row range's first cell, as Excel answers for a one-cell reference.
//
// On request it also serves Excel's block read: `Resize(rows, columns)`
// answers a block object whose `Value` is the block's cells from the range's
// top-left cell (cells beyond the range included), a two-dimensional array
// of VARIANT with bounds 1..rows and 1..columns, or for a 1 x 1 block the
// single value. A cell set to fail makes the block's Value fail.
//
// It counts every call made on it, so tests can check how often each cell
// was read, and it can answer a read with a cell object (whose own default
// value is the cell's value) instead of the value, and fail chosen calls the
// way Excel fails them, with DISP_E_EXCEPTION and an exception record.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "geometry/point.h"
#include "automation/holders.h"

namespace quorvel::test {

class RangeDouble final : public IDispatch {
 public:
  // A range of `rows` rows with every cell empty.
  static automation::ComRef<RangeDouble> create(int32_t rows);
  // One row per point: x in column 1, y in column 2, as doubles.
  static automation::ComRef<RangeDouble> with_points(const std::vector<Point>& points);

  // The contents.
  void set(int32_t row, int32_t column, automation::Variant value);
  // Successive reads of the cell answer these values in turn, the last one
  // from then on.
  void set_sequence(int32_t row, int32_t column, std::vector<automation::Variant> values);
  // What Rows.Count answers; the row count given at creation by default.
  void set_count(automation::Variant count);
  // Reading this cell fails as Excel fails: DISP_E_EXCEPTION, the record
  // holding `code` and `description`, with the source "Microsoft Excel".
  void fail_cell(int32_t row, int32_t column, HRESULT code, std::wstring description);
  // Reading Rows fails the same way.
  void fail_rows(HRESULT code, std::wstring description);
  // Reads answer a cell object instead of the cell's value.
  void answer_cell_objects(bool on) { state_->cell_objects = on; }
  // Off: an object that serves the same calls but is no Range.
  void answer_range_interface(bool on) { state_->range_interface = on; }
  // On: Resize and the block's Value are served (off by default: the name
  // Resize is then unknown, as on an object that is not Excel's).
  void serve_blocks(bool on) { state_->serve_blocks = on; }
  // Resize, or the block's Value, fails as Excel fails.
  void fail_resize(HRESULT code, std::wstring description);
  void fail_block_value(HRESULT code, std::wstring description);
  // The block's Value answers its cells with rows and columns swapped.
  void answer_blocks_transposed(bool on) { state_->blocks_transposed = on; }

  // The counts.
  int reads(int32_t row, int32_t column) const;  // default-member calls for one cell
  int total_reads() const { return state_->total_reads; }
  int rows_calls() const { return state_->rows_calls; }
  int count_calls() const { return state_->count_calls; }
  int cell_value_reads() const { return state_->cell_value_reads; }  // of cell objects
  int value_reads() const { return state_->value_reads; }  // of the range's own value
  int resize_calls() const { return state_->resize_calls; }
  // The (rows, columns) of the last Resize.
  std::pair<int32_t, int32_t> last_resize() const { return state_->last_resize; }
  int block_value_reads() const { return state_->block_value_reads; }
  // Every IDispatch call (GetIDsOfNames and Invoke) on the range and on the
  // objects it hands out.
  int host_calls() const { return state_->host_calls; }
  // Rows and cell objects handed out and not yet released.
  int live_helpers() const { return state_->live_helpers; }
  ULONG references() const { return references_; }

  // The VT_DISPATCH argument a caller passes for the range.
  automation::Variant argument();

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override;
  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO* exception,
                                   UINT* argument_error) override;

  struct Failure {
    HRESULT code;
    std::wstring description;
  };
  struct Cell {
    std::vector<automation::Variant> values;  // answered in turn, the last one repeated
    size_t next = 0;
    std::optional<Failure> failure;
  };
  struct State {
    int32_t rows = 0;
    // The cells of with_points(), as doubles; a cell set or failed in
    // `cells` overrides its point. Kept compact: the call benchmark serves
    // a million points.
    std::vector<Point> points;
    automation::Variant count;
    std::map<std::pair<int32_t, int32_t>, Cell> cells;
    std::map<std::pair<int32_t, int32_t>, int> reads;
    std::optional<Failure> rows_failure;
    std::optional<Failure> resize_failure;
    std::optional<Failure> block_value_failure;
    bool cell_objects = false;
    bool range_interface = true;
    bool serve_blocks = false;
    bool blocks_transposed = false;
    int resize_calls = 0;
    std::pair<int32_t, int32_t> last_resize{0, 0};
    int block_value_reads = 0;
    int host_calls = 0;
    int total_reads = 0;
    int rows_calls = 0;
    int count_calls = 0;
    int cell_value_reads = 0;
    int value_reads = 0;
    int live_helpers = 0;
  };

 private:
  explicit RangeDouble(int32_t rows);
  ~RangeDouble() = default;
  HRESULT read_cell(DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                    UINT* argument_error);
  HRESULT read_value(VARIANT* result, EXCEPINFO* exception);
  HRESULT resize(DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception);

  ULONG references_ = 1;
  std::shared_ptr<State> state_;
};

// Fills an exception record as Excel does for a failed call.
HRESULT excel_failure(EXCEPINFO* exception, const RangeDouble::Failure& failure);

// The value a read of cell `key` answers next, or the failure it is set to.
HRESULT next_value(RangeDouble::State& state, std::pair<int32_t, int32_t> key,
                   automation::Variant& value, EXCEPINFO* exception);

}  // namespace quorvel::test
