// The command line of the quorvel tool: a command, its options, one input.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/csv.h"

namespace quorvel::cli {

enum class Command { Hull, Blend, Scale, Chart };

struct Invocation {
  bool help = false;  // --help: the usage on standard output, nothing else
  Command command = Command::Hull;
  bool select = false;
  bool error_numbers = false;  // messages also name the worksheet function's error
  std::optional<int32_t> order;
  std::optional<double> ratio;
  std::optional<Separator> separator;  // --delimiter; absent: detected
  std::optional<std::string> svg_path;
  std::string input = "-";  // "-": standard input
};

// A command line that cannot be run; the tool shows the reason and the usage.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `args` excludes the program name.
Invocation parse_arguments(const std::vector<std::string>& args);

// A whole number in the 32-bit range, with an optional sign; nothing else.
std::optional<int32_t> parse_order(std::string_view text);
// ",", ";" or "tab" (or a tab itself).
std::optional<Separator> parse_delimiter(std::string_view text);
// Any finite decimal number.
std::optional<double> parse_ratio(std::string_view text);

const char* usage_text();

}  // namespace quorvel::cli
