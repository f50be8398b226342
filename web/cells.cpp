/*
 * Builds the core's cells from a call's kind codes and doubles, and converts those the core cannot
 * read itself. The core gets a cell from core_cell or option_cell and comes back through web_rules
 * for Text and Host cells. Text then goes through the whole-number and flag rules, while a Host
 * cell fails every conversion.
 */
#include "web/cells.h"

#include "web/text_rules.h"
#include "worksheet/cell_rules.h"

namespace quorvel::web {
namespace {

using worksheet::Cell;
using worksheet::CellKind;

// The failures carry no place: the reader that converts the cell adds it.
[[noreturn]] void refuse(WebCause cause) { throw WebError(ErrorKind::TypeMismatch, cause, {}); }

class WebRules final : public worksheet::HostRules {
 public:
  double to_double(const Cell& cell) const override { return number_of(cell); }
  int32_t to_int32(const Cell& cell) const override { return worksheet::rounded_to_int32(number_of(cell)); }
  bool to_flag(const Cell& cell) const override {
    if (cell.kind != CellKind::Text) refuse(WebCause::DataValue);
    if (const std::optional<bool> flag = flag_of(cell.text)) return *flag;
    refuse(WebCause::TextNotFlag);
  }
  worksheet::Quantity quantity(const Cell& cell) const override { return worksheet::Quantity::of(number_of(cell)); }

 private:
  // Shared by the double, integer and quantity conversions, so "42" gives 42 in all three and
  // "1.5" fails in all three.
  static double number_of(const Cell& cell) {
    if (cell.kind != CellKind::Text) refuse(WebCause::DataValue);
    if (const std::optional<double> number = whole_number_of(cell.text)) return *number;
    refuse(WebCause::TextNotWhole);
  }
};

}  // namespace

const worksheet::HostRules& web_rules() noexcept {
  static const WebRules rules;
  return rules;
}

worksheet::Cell core_cell(CellCode code, double value, const TextsView& texts) noexcept {
  switch (code) {
    case CellCode::Number: return Cell::of(value);
    case CellCode::Text: return Cell::text_of(texts.text(static_cast<int32_t>(value)));
    case CellCode::Boolean: return Cell::boolean(value != 0);
    case CellCode::Empty: return Cell::empty();
    case CellCode::Error: return Cell::error(static_cast<int32_t>(value));
    case CellCode::DataValue: return Cell::of_host(&texts);  // what it points to is never read
  }
  // Callers cast a raw byte to CellCode; one that no case names becomes a blank cell.
  return Cell::empty();
}

worksheet::Cell option_cell(const ArgumentView& argument, const TextsView& texts) noexcept {
  if (argument.omitted) return Cell::missing();
  // Both sizes count: a 3 x 1 range with one copied cell is still an Array. Past this check, index
  // 0 is the sole copied cell.
  if (argument.rows != 1 || argument.columns != 1 || argument.copied_rows != 1 || argument.copied_columns != 1)
    return Cell::array();
  return core_cell(static_cast<CellCode>(argument.kinds[0]), argument.values[0], texts);
}

}  // namespace quorvel::web
