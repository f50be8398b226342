/*
 * Turns the argument list into an Invocation, or throws UsageError with the message for the user.
 * The first argument picks the command, and the command picks which of the restricted options are
 * accepted. A cursor then hands out the remaining arguments one by one: an option that needs a
 * value draws it from the same cursor, a parser converts it, and set_once stores it and refuses a
 * second one. Options that a command requires are checked last, once everything has been read. The
 * parse functions return nullopt instead of throwing, so the message is worded where the option is
 * known.
 */
#include "cli/arguments.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "cli/points_input.h"

namespace quorvel::cli {
namespace {

std::optional<Command> command_named(std::string_view name) {
  if (name == "hull") return Command::Hull;
  if (name == "blend") return Command::Blend;
  if (name == "scale") return Command::Scale;
  if (name == "chart") return Command::Chart;
  return std::nullopt;
}

// The bare word "help" counts only in first place, where this is called; after a command it is
// taken as the input file's name.
bool is_help(std::string_view arg) { return arg == "--help" || arg == "-h" || arg == "help"; }

// Holds only the options whose acceptance depends on the command; --svg, --delimiter and
// --error-numbers are accepted with each command and have no entry.
struct OptionRules {
  bool select, order, ratio;
};

OptionRules rules_of(Command command) {
  switch (command) {
    case Command::Hull: return {true, true, true};
    case Command::Blend: return {false, true, false};
    case Command::Scale: return {false, false, true};
    case Command::Chart: return {true, true, true};
  }
  return {false, false, false};
}

const char* name_of(Command command) {
  switch (command) {
    case Command::Hull: return "hull";
    case Command::Blend: return "blend";
    case Command::Scale: return "scale";
    case Command::Chart: return "chart";
  }
  return "";
}

// Walks the arguments after the command, handing out option values.
class ArgumentCursor {
 public:
  // Keeps a reference, and take() returns views into its strings, so args must outlive both the
  // cursor and the views.
  explicit ArgumentCursor(const std::vector<std::string>& args) : args_(args) {}
  bool done() const { return next_ >= args_.size(); }
  // Does no bounds check: the caller must have seen done() return false first.
  std::string_view take() { return args_[next_++]; }
  // The value of `option`, given inline (--order=3) or as the next argument.
  std::string_view value_of(std::string_view option, std::optional<std::string_view> inline_value) {
    // An inline value counts even when empty, so "--order=" passes "" on to the parser, which
    // refuses it. Without one, the next argument is taken whatever it starts with, which is what
    // lets "--order -1" work.
    if (inline_value) return *inline_value;
    if (done()) throw UsageError(std::string(option) + " needs a value");
    return take();
  }

 private:
  const std::vector<std::string>& args_;
  size_t next_ = 0;
};

template <class T>
void set_once(std::optional<T>& slot, T value, std::string_view option) {
  // A repeat is refused even when both values are equal. T is deduced from the slot and from the
  // value, so callers must pass exactly the slot's type, hence the std::string conversions at the
  // calls.
  if (slot) throw UsageError(std::string(option) + " is given twice");
  slot = std::move(value);
}

// Runs after the whole list is read, so a required option may stand before or after the input. A
// help request returns earlier and skips this: "blend --help" needs no --order.
void check_complete(const Invocation& invocation) {
  const char* name = name_of(invocation.command);
  if (invocation.command == Command::Blend && !invocation.order)
    throw UsageError(std::string(name) + " needs --order N");
  if (invocation.command == Command::Scale && !invocation.ratio)
    throw UsageError(std::string(name) + " needs --ratio R");
  if (invocation.command == Command::Chart && !invocation.svg_path)
    throw UsageError(std::string(name) + " needs --svg FILE");
}

}  // namespace

std::optional<int32_t> parse_order(std::string_view text) {
  // from_chars takes a minus sign but no plus sign.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // With the plus removed, from_chars would read "+-5" as -5, so a second sign is refused here.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
  }
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use: "3x" and "3.0" both yield 3 with end
  // short of the text, and the second test refuses them. Empty text and 2147483648 fail through
  // error instead.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<Separator> parse_delimiter(std::string_view text) {
  if (text == ",") return Separator::Comma;
  if (text == ";") return Separator::Semicolon;
  if (text == "tab" || text == "\t") return Separator::Tab;
  return std::nullopt;
}

std::optional<double> parse_ratio(std::string_view text) {
  const NumberReading reading = read_number(text);
  // Each other kind of reading becomes nullopt, so the caller has a single failure to report. Zero
  // and negative ratios are not filtered here.
  if (reading.kind != NumberReading::Kind::Number) return std::nullopt;
  return reading.value;
}

Invocation parse_arguments(const std::vector<std::string>& args) {
  Invocation invocation;
  if (args.empty()) throw UsageError("no command given");
  if (is_help(args.front())) {
    invocation.help = true;
    return invocation;
  }
  const std::optional<Command> command = command_named(args.front());
  if (!command) throw UsageError("unknown command \"" + args.front() + "\"");
  invocation.command = *command;
  const OptionRules allowed = rules_of(*command);

  ArgumentCursor cursor(args);
  // Steps past the command, already read through args.front(); the empty check above makes this
  // take() valid.
  cursor.take();
  std::optional<std::string> input;
  bool options_ended = false;
  while (!cursor.done()) {
    const std::string_view arg = cursor.take();
    // The size test leaves a lone "-" as an input name. A longer argument with a leading dash,
    // such as "-5", is an option unless "--" came before it.
    const bool is_option = !options_ended && arg.size() > 1 && arg.front() == '-';
    if (!is_option) {
      set_once(input, std::string(arg), "the input file");
      continue;
    }
    if (arg == "--") {
      // From here on even a second "--" is an input name.
      options_ended = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      // Later arguments are not examined, but a mistake before this point has already thrown.
      invocation.help = true;
      return invocation;
    }
    std::string_view option = arg;
    std::optional<std::string_view> inline_value;
    // Splits at the first equals sign only, so "--svg=a=b.svg" gives the option "--svg" and the
    // value "a=b.svg".
    if (const size_t equals = arg.find('='); equals != std::string_view::npos) {
      option = arg.substr(0, equals);
      inline_value = arg.substr(equals + 1);
    }
    const std::string option_name(option);
    // A flag with an inline value, or an option the command does not allow, matches no branch and
    // reaches the final else: "hull --select=TRUE" and "scale --order 3" are both reported as
    // having no such option.
    if (option == "--select" && allowed.select && !inline_value) {
      // A plain bool has no unset state for set_once to test, so the flags check for repeats
      // themselves.
      if (invocation.select) throw UsageError("--select is given twice");
      invocation.select = true;
    } else if (option == "--error-numbers" && !inline_value) {
      if (invocation.error_numbers) throw UsageError("--error-numbers is given twice");
      invocation.error_numbers = true;
    } else if (option == "--order" && allowed.order) {
      const std::string_view text = cursor.value_of(option, inline_value);
      const std::optional<int32_t> order = parse_order(text);
      if (!order)
        throw UsageError("--order takes a whole number from -2147483648 to 2147483647, not \"" +
                         std::string(text) + "\"");
      // Stored only after parsing, so a malformed second value is reported as malformed, not as a
      // repeat.
      set_once(invocation.order, *order, option);
    } else if (option == "--ratio" && allowed.ratio) {
      const std::string_view text = cursor.value_of(option, inline_value);
      const std::optional<double> ratio = parse_ratio(text);
      if (!ratio) throw UsageError("--ratio takes a finite number, not \"" + std::string(text) + "\"");
      set_once(invocation.ratio, *ratio, option);
    } else if (option == "--delimiter") {
      const std::string_view text = cursor.value_of(option, inline_value);
      const std::optional<Separator> separator = parse_delimiter(text);
      if (!separator)
        throw UsageError("--delimiter takes \",\", \";\" or \"tab\", not \"" + std::string(text) + "\"");
      set_once(invocation.separator, *separator, option);
    } else if (option == "--svg") {
      const std::string_view path = cursor.value_of(option, inline_value);
      if (path.empty()) throw UsageError("--svg needs a file name");
      if (path == "-") throw UsageError("--svg needs a file name; the chart never goes to standard output");
      set_once(invocation.svg_path, std::string(path), option);
    } else {
      throw UsageError(std::string(name_of(*command)) + " has no option " + option_name);
    }
  }
  // With no input named, the field keeps the value it was constructed with.
  if (input) invocation.input = *input;
  check_complete(invocation);
  return invocation;
}

const char* usage_text() {
  // A raw literal: line breaks and quotes print as typed, but a closing parenthesis directly
  // followed by a double quote would end the text early.
  return R"(Usage:
  quorvel hull  [--select] [--order N] [--ratio R] [--svg FILE] [INPUT]
  quorvel blend --order N [--svg FILE] [INPUT]
  quorvel scale --ratio R [--svg FILE] [INPUT]
  quorvel chart [--select] [--order N] [--ratio R] --svg FILE [INPUT]
  quorvel --help
Every command also takes --delimiter ,|;|tab and --error-numbers.

Commands (each gives the bits the worksheet function gives for the same numbers):
  hull   =Quorvel(points, flags, order, ratio): the convex hull of the points,
         clockwise from the leftmost, closed by a copy of its first row;
         with --order N smoothed by the blended curve (N points inserted into
         each edge; 0: no smoothing), with --ratio R then scaled by R about
         the mean of its vertices.
  blend  =Blended(polygon, N): N points inserted into each edge of the closed
         polygon INPUT, whose last row repeats the first and is not read.
  scale  =distance(polygon, R): the closed polygon INPUT scaled by R about the
         mean of its vertices; the last row is not read.
  chart  writes one SVG of the points with the hull polygon, and with the
         outlines "hull --order N" and "hull --ratio R" print when those
         options are given; prints nothing.

Options:
  --select    column 3 holds each row's selection flag: TRUE or FALSE in any
              case, or a number (selected unless 0); empty: not selected
  --order N   a whole number (32-bit); -1 or less leaves no result
  --ratio R   any finite number
  --svg FILE  also write an SVG chart of the input points and the result;
              FILE may not name the input, nor be "-"
  --delimiter ,|;|tab
              the field separator, instead of the one the first line shows
  --error-numbers
              a failure's message also names the error the worksheet function
              raises for it, e.g. "Subscript out of range, error 9"

Input: CSV from INPUT, or from standard input when INPUT is absent or "-":
  x in column 1, y in column 2, further columns ignored (with --select the
  flag in column 3). Fields are separated by semicolons when the first line
  has one (outside quotes), else by tabs when it has a tab between fields and
  no comma, else by commas; with semicolons a decimal comma is accepted
  (1,5;2,5). A first line with text but no number in its first two fields is
  a header and is skipped. An empty or missing field counts as 0. Blank
  lines are skipped; spaces around fields, CRLF line ends, quoted fields and
  a UTF-8 byte-order mark are accepted; UTF-16 is refused. NaN, infinities
  and numbers beyond a double's range are rejected in every data row.

Output: one "x,y" line per row, the closing row included, each number the
  shortest text that reads back to the same double ("-0" keeps its sign);
  an empty element prints as an empty field.

Exit status: 0 done; 1 bad input or no result, also a result beyond the
  range of a double (the reason on standard error, nothing on standard
  output); 2 usage error.
)";
}

}  // namespace quorvel::cli
