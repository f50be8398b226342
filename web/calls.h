// The three worksheet functions on a call block (call_block.h), and what
// Excel is to show: the result table, the empty result, or the failure's
// words for a #VALUE! error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "web/call_block.h"

namespace quorvel::web {

enum class Outcome : int32_t { Table = 0, Empty = 1, Failed = 2 };

// An element of a result table, as the script hands it to Excel.
enum class ElementCode : uint8_t { Empty = 0, Number = 1, Null = 2 };

struct Answer {
  Outcome outcome = Outcome::Failed;
  int32_t rows = 0;
  std::vector<uint8_t> kinds;  // rows x 2 ElementCodes, row-major
  std::vector<double> values;  // rows x 2
  // A failure: the number macro code knows its kind by, and why, in words.
  int32_t error_number = 0;
  std::string message;
};

// Never throws: every failure is an Answer.
Answer answer(const CallView& call) noexcept;

// The most rows a result may have: a sheet's. A taller one fails, as the
// XLL's does.
inline constexpr int32_t most_result_rows = 1 << 20;

}  // namespace quorvel::web
