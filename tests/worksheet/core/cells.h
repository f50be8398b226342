// Readers of the tests' own for the worksheet core: points in memory, as a
// front-end whose cells can be read in bulk hands them over, and a table of
// cells of every kind, whose text is read by the stand-in rules below.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "geometry/point.h"
#include "worksheet/cell.h"
#include "worksheet/cell_rules.h"
#include "worksheet/error.h"

namespace quorvel::test {

// Text of a front-end's own for the tests: a number written in C's notation
// reads as that number, "yes" and "no" as flags; anything else is a type
// mismatch. Host cells are refused.
class StandInRules final : public worksheet::HostRules {
 public:
  double to_double(const worksheet::Cell& cell) const override { return number(cell); }
  int32_t to_int32(const worksheet::Cell& cell) const override { return worksheet::rounded_to_int32(number(cell)); }
  bool to_flag(const worksheet::Cell& cell) const override {
    const std::u16string_view text = cell.text;
    if (text == u"yes") return true;
    if (text == u"no") return false;
    return number(cell) != 0;
  }
  worksheet::Quantity quantity(const worksheet::Cell& cell) const override {
    return worksheet::Quantity::of(number(cell));
  }

 private:
  static double number(const worksheet::Cell& cell) {
    if (cell.kind != worksheet::CellKind::Text) raise(ErrorKind::TypeMismatch);
    const std::string narrow(cell.text.begin(), cell.text.end());
    char* end = nullptr;
    const double value = std::strtod(narrow.c_str(), &end);
    if (narrow.empty() || *end != '\0') raise(ErrorKind::TypeMismatch);
    return value;
  }
};

inline const StandInRules& stand_in_rules() {
  static const StandInRules rules;
  return rules;
}

// Points in memory: every cell a plain number; outside the table a subscript
// error, as an array's.
class PointCells {
 public:
  explicit PointCells(std::span<const Point> points) : points_(points) {}
  double to_double(int32_t row, int32_t column) const {
    const std::optional<double> value = plain_number(row, column);
    if (!value) raise(ErrorKind::SubscriptOutOfRange);
    return *value;
  }
  bool to_bool_null_as_false(int32_t row, int32_t column) const { return to_double(row, column) != 0; }
  std::optional<double> plain_number(int32_t row, int32_t column) const {
    if (row < 1 || static_cast<size_t>(row) > points_.size() || column < 1 || column > 2) return std::nullopt;
    const Point& p = points_[static_cast<size_t>(row) - 1];
    return column == 1 ? p.x : p.y;
  }

 private:
  std::span<const Point> points_;
};

// Cells of any kind, in rows of two (or one, for flags); each read counted.
class CellRows {
 public:
  explicit CellRows(std::vector<std::vector<worksheet::Cell>> rows) : rows_(std::move(rows)) {}
  double to_double(int32_t row, int32_t column) { return worksheet::to_double(at(row, column), stand_in_rules()); }
  bool to_bool_null_as_false(int32_t row, int32_t column) {
    return worksheet::to_flag(at(row, column), stand_in_rules());
  }
  int reads() const { return reads_; }

 private:
  const worksheet::Cell& at(int32_t row, int32_t column) {
    ++reads_;
    if (row < 1 || static_cast<size_t>(row) > rows_.size()) raise(ErrorKind::SubscriptOutOfRange);
    const std::vector<worksheet::Cell>& cells = rows_[static_cast<size_t>(row) - 1];
    if (column < 1 || static_cast<size_t>(column) > cells.size()) raise(ErrorKind::SubscriptOutOfRange);
    return cells[static_cast<size_t>(column) - 1];
  }

  std::vector<std::vector<worksheet::Cell>> rows_;
  int reads_ = 0;
};

}  // namespace quorvel::test
