// One call of a worksheet function as the script hands it over: a block of
// bytes in the module's memory holding each argument's cells as Excel passed
// them (a two-dimensional array of JavaScript values, or nothing for an
// omitted argument), in a compact form the script fills in one pass.
//
// Layout, little-endian, every offset in bytes from the block's start:
//   int32 function                         0 Quorvel, 1 Blended, 2 distance
//   int32 argument count                   at most max_arguments
//   per argument, six int32:
//     rows, columns                        as Excel passed it; rows -1: omitted
//     copied rows, copied columns          the top-left cells the block holds
//     kinds offset                         copied rows x columns CellCodes, row-major
//     values offset                        as many doubles, 8-aligned
//   int32 text count, text starts offset, text units offset
//     text k is the UTF-16 units [starts[k], starts[k + 1]) (count + 1 uint32)
// A cell's double is its number (Number), 1 or 0 (Boolean), its index among
// the texts (Text), Excel's error number (Error), and 0 otherwise.
//
// The script copies only the cells the functions can read (two columns of
// points, one of flags, one cell of an option), so a table of many columns
// costs no more than one of two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quorvel::web {

enum class Function : int32_t { Quorvel = 0, Blended = 1, Distance = 2 };

inline constexpr int32_t max_arguments = 4;

enum class CellCode : uint8_t {
  Number = 0,
  Text = 1,
  Boolean = 2,
  Empty = 3,
  Error = 4,
  DataValue = 5,  // a value of a data type (an entity, a linked value): no number
};

// One argument's cells: rows x columns as Excel passed it, of which the
// copied top-left block is at hand.
struct ArgumentView {
  bool omitted = true;
  int32_t rows = 0;
  int32_t columns = 0;
  int32_t copied_rows = 0;
  int32_t copied_columns = 0;
  const uint8_t* kinds = nullptr;
  const double* values = nullptr;
};

struct TextsView {
  int32_t count = 0;
  const uint32_t* starts = nullptr;
  const char16_t* units = nullptr;

  std::u16string_view text(int32_t index) const;
};

struct CallView {
  Function function = Function::Quorvel;
  int32_t argument_count = 0;
  ArgumentView arguments[max_arguments];
  TextsView texts;
};

// The call a block of `size` bytes holds; nothing when the block is not one
// (a count, an offset or an extent that leaves it, a misaligned table, an
// unknown cell code): the script and the module disagree, never the user.
std::optional<CallView> read_call(std::span<const std::byte> block);

}  // namespace quorvel::web
