#include "cli/commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>

#include "cli/arguments.h"
#include "cli/line_reader.h"
#include "cli/number_format.h"
#include "cli/points_input.h"
#include "cli/svg_chart.h"
#include "geometry/hull.h"
#include "worksheet/cell.h"
#include "worksheet/cell_ops.h"
#include "worksheet/cell_rules.h"
#include "worksheet/error.h"
#include "worksheet/functions.h"
#include "worksheet/macro_errors.h"
#include "worksheet/outline.h"
#include "worksheet/result_table.h"

namespace quorvel::cli {
namespace {

// A command that cannot give a result; the text says why in plain words. A
// failure of the geometry also carries its error, whose kind and number the
// worksheet function would raise, shown on request (--error-numbers).
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& reason) : std::runtime_error(reason) {}
  Failure(const std::string& reason, const Error& error)
      : std::runtime_error(reason), error_(error) {}
  const std::optional<Error>& error() const { return error_; }

 private:
  std::optional<Error> error_;
};

// The cause of a failure as the tool says it: the core's words, but of the
// input where the table is the tool's input.
std::string tool_cause_words(const Error& e) {
  if (e.cause() == ErrorCause::Failure) {
    switch (e.failure()) {
      case quorvel::Failure::NoPoints: return "the input holds no points";
      case quorvel::Failure::TooManyPoints: return "the input holds more points than 32-bit row numbers count";
      case quorvel::Failure::NoRows:
        return "the input holds no rows; a closed polygon lists its vertices and repeats the first";
      default: break;
    }
  }
  if (e.cause() == ErrorCause::Unspecified) return std::string("the command failed: ") + e.what();
  return quorvel::cause_words(e);
}

Failure failure_of(const Error& e, const std::string& context = "") {
  return Failure(context + tool_cause_words(e), e);
}

// The message of a failure; with `error_numbers` also the kind and number of
// the error the worksheet function raises for the same cause.
std::string message_of(const Failure& failure, bool error_numbers) {
  std::string message = failure.what();
  if (error_numbers && failure.error()) {
    message += " (" + worksheet::macro_error_words(failure.error()->kind()) + ")";
  }
  return message;
}

std::string source_name(const std::string& input) {
  return input == "-" ? "standard input" : input;
}

std::string title_name(const std::string& input) {
  if (input == "-") return "standard input";
  const size_t slash = input.find_last_of('/');
  return slash == std::string::npos ? input : input.substr(slash + 1);
}

// The input's point rows, read in blocks from the file or standard input.
PointRows read_input(const Invocation& run, std::istream& in) {
  const ReadOptions options{run.select ? FlagColumn::Third : FlagColumn::Absent, run.separator};
  try {
    if (run.input == "-") {
      LineReader lines = LineReader::of_stream(in, source_name(run.input));
      return read_point_rows(lines, options);
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(run.input.c_str(), "rb"), std::fclose);
    if (!file) throw Failure("cannot open " + run.input + ": " + std::strerror(errno));
    LineReader lines = LineReader::of_file(file.get(), run.input);
    return read_point_rows(lines, options);
  } catch (const ReadError& e) {
    throw Failure(e.what());
  } catch (const InputError& e) {
    const std::string where = e.field() == 0 ? "" : ", line " + std::to_string(e.line()) +
                                                        ", field " + std::to_string(e.field());
    throw Failure(source_name(run.input) + where + ": " + e.what());
  }
}

// The chart goes to its own file, never over the input it is drawn from
// (also when the two names differ but reach the same file).
void check_chart_path(const Invocation& run) {
  if (!run.svg_path || run.input == "-") return;
  struct stat input {}, chart {};
  if (stat(run.input.c_str(), &input) != 0 || stat(run.svg_path->c_str(), &chart) != 0) return;
  if (input.st_dev == chart.st_dev && input.st_ino == chart.st_ino)
    throw UsageError("--svg " + *run.svg_path + " names the input file; the chart would overwrite it");
}

void write_file(const std::string& path, const std::string& content) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw Failure("cannot write " + path + ": " + std::strerror(errno));
  const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  const int error = errno;
  if (std::fclose(file) != 0 || !written)
    throw Failure("cannot write " + path + ": " + std::strerror(written ? errno : error));
}

using worksheet::Cell;
using worksheet::ResultTable;

std::vector<Point> drawable_rows(const ResultTable& table) {
  std::vector<Point> rows;
  for (int32_t r = 1; r <= table.rows(); ++r)
    if (!table.get(r, 1).empty() && !table.get(r, 2).empty())
      rows.push_back({table.get(r, 1).value, table.get(r, 2).value});
  return rows;
}

// The outcome of a command: the rows it prints and the chart it can draw.
struct Result {
  std::optional<ResultTable> rows;  // absent: the command prints nothing
  Chart chart;
};

// The points a hull is built from. The hull of none fails; the input tells
// an empty file from a selection that leaves nothing.
std::span<const Point> hull_points(const PointRows& input) {
  if (input.points.empty() && !input.left_out.empty())
    throw failure_of(Error(ErrorKind::SubscriptOutOfRange, ErrorCause::NoRowSelected));
  return input.points;
}

// A result that holds an infinity or a NaN is no result: the arithmetic left
// the range of a double, and the tool's own input would refuse the rows.
void check_finite(const ResultTable& table) {
  for (int32_t r = 1; r <= table.rows(); ++r)
    for (int32_t c = 1; c <= 2; ++c)
      if (!table.get(r, c).empty() && !std::isfinite(table.get(r, c).value))
        throw Failure("the result overflows the range of a double (row " + std::to_string(r) +
                      (c == 1 ? ", x)" : ", y)"));
}

// The options as a worksheet passes them: numbers, or omitted.
struct OutlineOptions {
  std::optional<int32_t> order;  // absent: no smoothing, as 0
  std::optional<double> ratio;   // absent: no scaling
};

// The outline the worksheet function gives for the points, composed as it
// composes it; where that function returns an empty value (its smoothing or
// scaling failed) the tool fails, naming the error.
ResultTable outline_or_fail(std::span<const Point> points, const OutlineOptions& options) {
  const Cell order = options.order ? Cell::of(*options.order) : Cell::missing();
  const Cell ratio = options.ratio ? Cell::of(*options.ratio) : Cell::missing();
  std::optional<ResultTable> rows;
  std::optional<Error> dropped;
  try {
    rows = worksheet::outline_of_points(points, order, ratio, worksheet::no_host_rules(), &dropped);
  } catch (const Error& e) {
    throw failure_of(e);
  }
  if (!rows) throw failure_of(dropped.value_or(Error(quorvel::Failure::MemoryExhausted)), "the result is empty: ");
  check_finite(*rows);
  return std::move(*rows);
}

std::string options_label(const Invocation& run) {
  std::string label;
  if (run.order) label += "order " + std::to_string(*run.order);
  if (run.ratio) label += (label.empty() ? "" : ", ") + std::string("ratio ") + format_double(*run.ratio);
  return label;
}

Result hull_command(const Invocation& run, const PointRows& input) {
  const std::span<const Point> points = hull_points(input);
  Result result;
  result.rows = outline_or_fail(points, {run.order, run.ratio});
  const bool plain_hull = run.order.value_or(0) == 0 && !run.ratio;
  result.chart.title = (plain_hull ? "Convex hull of " : "Quorvel outline of ") + title_name(run.input);
  result.chart.points = points;
  result.chart.left_out = input.left_out;
  result.chart.outlines.push_back(
      {plain_hull ? "hull polygon" : "outline (" + options_label(run) + ")",
       drawable_rows(*result.rows), plain_hull});
  return result;
}

Result chart_command(const Invocation& run, const PointRows& input) {
  const std::span<const Point> points = hull_points(input);
  Result result;
  result.chart.title = "Outlines of " + title_name(run.input);
  result.chart.points = points;
  result.chart.left_out = input.left_out;
  result.chart.outlines.push_back({"hull polygon", drawable_rows(outline_or_fail(points, {})), true});
  if (run.order)
    result.chart.outlines.push_back({"smoothed, order " + std::to_string(*run.order),
                                     drawable_rows(outline_or_fail(points, {run.order, {}})), false});
  if (run.ratio)
    result.chart.outlines.push_back({"scaled, ratio " + format_double(*run.ratio),
                                     drawable_rows(outline_or_fail(points, {{}, run.ratio})), false});
  return result;
}

// A closed polygon's vertices: every row but the closing one.
std::span<const Point> polygon_vertices(const PointRows& input) {
  if (input.points.empty()) throw failure_of(Error(quorvel::Failure::NoRows));
  return std::span<const Point>(input.points).first(input.points.size() - 1);
}

// The closing row is never read; one that does not repeat the first row
// usually means an open vertex list, whose last vertex is then lost.
void note_open_polygon(const PointRows& input, const std::string& input_name, std::ostream& err) {
  if (input.points.size() < 2) return;
  const Point& first = input.points.front();
  const Point& last = input.points.back();
  if (first.x == last.x && first.y == last.y) return;
  err << "quorvel: note: " << source_name(input_name) << ", line " << input.last_line
      << ": the last row does not repeat the first; as the closing row of the polygon it is not read\n";
}

// Blend and scale: one function of the closed polygon in the input, charted
// over the polygon's vertices.
template <class Transform>
Result polygon_command(const Invocation& run, const PointRows& input, std::ostream& err,
                       Transform transform, const std::string& title, const std::string& label) {
  const std::span<const Point> vertices = polygon_vertices(input);
  Result result;
  try {
    result.rows = transform(std::span<const Point>(input.points));
  } catch (const Error& e) {
    throw failure_of(e);
  }
  check_finite(*result.rows);
  note_open_polygon(input, run.input, err);
  result.chart.title = title + " of " + title_name(run.input);
  result.chart.points_label = "polygon vertices";
  result.chart.points = vertices;
  result.chart.outlines.push_back({label, drawable_rows(*result.rows), false});
  return result;
}

Result blend_command(const Invocation& run, const PointRows& input, std::ostream& err) {
  int32_t order = *run.order;
  return polygon_command(
      run, input, err,
      [&](std::span<const Point> polygon) { return worksheet::blended(worksheet::PointGrid(polygon), order); },
      "Blended curve", "blended, order " + std::to_string(*run.order));
}

Result scale_command(const Invocation& run, const PointRows& input, std::ostream& err) {
  return polygon_command(
      run, input, err,
      [&](std::span<const Point> polygon) { return worksheet::distance(worksheet::PointGrid(polygon), *run.ratio); },
      "Scaled polygon", "scaled, ratio " + format_double(*run.ratio));
}

Result run_command(const Invocation& run, const PointRows& input, std::ostream& err) {
  switch (run.command) {
    case Command::Hull: return hull_command(run, input);
    case Command::Blend: return blend_command(run, input, err);
    case Command::Scale: return scale_command(run, input, err);
    case Command::Chart: return chart_command(run, input);
  }
  throw Failure("unknown command");
}

}  // namespace

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
  Invocation invocation;
  try {
    invocation = parse_arguments(args);
  } catch (const UsageError& e) {
    err << "quorvel: " << e.what() << "\n\n" << usage_text();
    return exit_usage;
  }
  if (invocation.help) {
    out << usage_text() << std::flush;
    return out ? exit_success : exit_failure;
  }

  try {
    check_chart_path(invocation);
  } catch (const UsageError& e) {
    err << "quorvel: " << e.what() << "\n\n" << usage_text();
    return exit_usage;
  }

  try {
    const PointRows input = read_input(invocation, in);
    const Result result = run_command(invocation, input, err);
    if (invocation.svg_path) write_file(*invocation.svg_path, render_svg(result.chart));
    if (result.rows) {
      out << format_rows(*result.rows) << std::flush;
      if (!out) throw Failure("cannot write standard output");
    }
    return exit_success;
  } catch (const Failure& e) {
    err << "quorvel: " << message_of(e, invocation.error_numbers) << "\n";
  } catch (const Error& e) {  // a failure no step above names, e.g. memory
    err << "quorvel: " << message_of(failure_of(e), invocation.error_numbers) << "\n";
  } catch (const std::bad_alloc&) {
    err << "quorvel: not enough memory\n";
  }
  return exit_failure;
}

}  // namespace quorvel::cli
