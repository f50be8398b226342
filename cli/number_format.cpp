/*
 * Rows are built from elements and elements from doubles, so every number gets its text from
 * format_double.
 */
#include "cli/number_format.h"

#include <charconv>

namespace quorvel::cli {

std::string format_double(double value) {
  // The longest shortest form is "-2.2250738585072014e-308": 24 characters.
  char text[32];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminating null; written.ptr marks the end.
  return std::string(text, written.ptr);
}

std::string format_element(const worksheet::Quantity& element) {
  return element.empty() ? std::string() : format_double(element.value);
}

std::string format_rows(const worksheet::ResultTable& table) {
  std::string text;
  // Rows count from 1, so rows() itself is included.
  for (int32_t r = 1; r <= table.rows(); ++r) {
    text += format_element(table.get(r, 1));
    text += ',';
    text += format_element(table.get(r, 2));
    text += '\n';
  }
  return text;
}

}  // namespace quorvel::cli
