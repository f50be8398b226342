// A worksheet cell as the core reads it, whatever front-end it comes from,
// and the value a cell takes part as in the curve's and the scaling's
// arithmetic.
//
// A front-end hands each cell over as one of the kinds below. The core
// converts the kinds it knows by its own rules (cell_rules.h); text and
// values only the host can interpret (a date, a currency, an object's
// default value) go to the front-end's HostRules, because what they mean is
// the host's to say: the COM add-in and the XLL read text as OLE Automation
// does, in the user's locale.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvel::worksheet {

enum class CellKind {
  Number,   // a plain double
  Text,     // text, read by the front-end's rule
  Boolean,  // TRUE or FALSE
  Empty,    // a blank cell: 0, or false
  Error,    // a worksheet error value such as #N/A
  Missing,  // an omitted optional argument (never a cell of a table)
  Array,    // several cells given where one value is wanted: none converts
  Host,     // a value only the front-end can convert
};

// A view of one cell; what it refers to stays valid until the reader that
// gave it reads its next cell.
struct Cell {
  CellKind kind = CellKind::Empty;
  double number = 0;          // Number
  bool flag = false;          // Boolean
  std::u16string_view text;   // Text, UTF-16 as every host holds it
  int32_t error_code = 0;     // Error: the host's code for it
  const void* host = nullptr; // Host: the front-end's own value

  static Cell of(double value) { return {CellKind::Number, value, false, {}, 0, nullptr}; }
  static Cell boolean(bool value) { return {CellKind::Boolean, 0, value, {}, 0, nullptr}; }
  static Cell empty() { return {}; }
  static Cell missing() { return {CellKind::Missing, 0, false, {}, 0, nullptr}; }
  static Cell array() { return {CellKind::Array, 0, false, {}, 0, nullptr}; }
  static Cell text_of(std::u16string_view text) { return {CellKind::Text, 0, false, text, 0, nullptr}; }
  static Cell error(int32_t code) { return {CellKind::Error, 0, false, {}, code, nullptr}; }
  static Cell of_host(const void* value) { return {CellKind::Host, 0, false, {}, 0, value}; }
};

// What a cell takes part as in arithmetic. A product is a number; a sum
// with a date is a date (a host may give dates); an empty operand counts as
// 0 and null makes the result null. Empty is also what a fresh result
// element holds until it is written.
struct Quantity {
  enum class Kind : uint8_t { Empty, Number, Date, Null };
  Kind kind = Kind::Empty;
  double value = 0;

  static Quantity of(double value) { return {Kind::Number, value}; }
  static Quantity date(double serial) { return {Kind::Date, serial}; }
  static Quantity null() { return {Kind::Null, 0}; }
  bool empty() const { return kind == Kind::Empty; }
};

// A front-end's conversions of the cells the core cannot read itself: Text
// and Host cells. Each fails as the core's conversions fail (throws Error,
// or the front-end's error for a failed call into its host).
class HostRules {
 public:
  virtual double to_double(const Cell& cell) const = 0;
  // Rounded to the nearest integer, halves to even; outside 32 bits an
  // overflow.
  virtual int32_t to_int32(const Cell& cell) const = 0;
  // Null counts as false.
  virtual bool to_flag(const Cell& cell) const = 0;
  virtual Quantity quantity(const Cell& cell) const = 0;

 protected:
  ~HostRules() = default;
};

}  // namespace quorvel::worksheet
