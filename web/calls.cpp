/*
 * Runs one decoded worksheet call and turns whatever comes of it into an Answer: a table, an empty
 * result, or an error number with words. The call's function picks a runner, which wraps the
 * argument views as cell sources and hands them, with the options, to the worksheet functions
 * under the web's conversion rules. Failures mostly travel as exceptions, naming the argument and
 * cell where these are known, and answer(), the single entry point, turns them into words.
 */
#include "web/calls.h"

#include <new>
#include <optional>
#include <string>

#include "geometry/hull.h"
#include "web/cells.h"
#include "web/text_rules.h"
#include "web/web_error.h"
#include "worksheet/cell_rules.h"
#include "worksheet/functions.h"
#include "worksheet/macro_errors.h"

namespace quorvel::web {
namespace {

using worksheet::Cell;
using worksheet::ResultTable;

std::string cell_name(const Place& place) {
  return std::string(place.argument) + " row " + std::to_string(place.row) + ", column " +
         std::to_string(place.column);
}

std::string beyond_words(const Place& place) {
  const std::string argument = place.argument;
  const std::string why = ": Excel passes a custom function only the cells of its range or array";
  // Tested first, so that a flag's place never reaches the column test. After it, column 2 is
  // taken as y missing from a one-column table, and other places are named cell by cell.
  if (argument == "condRangeVector")
    return "condRangeVector has fewer rows than xyRangeArray" + why +
           ", so no flag is read below it; give one flag per point row";
  if (place.column == 2)
    return argument + " has one column" + why + ", so y is not read from the column to its right; give x and y";
  return cell_name(place) + " lies outside the cells given" + why;
}

std::string web_words(const WebError& e) {
  const Place& place = e.place();
  switch (e.web_cause()) {
    case WebCause::BeyondGivenCells: return beyond_words(place);
    case WebCause::TextNotWhole:
      return cell_name(place) +
             " holds text that is not a whole number: on the web text is read without your locale, so only "
             "whole numbers of up to 15 digits read as numbers; enter the number as a number";
    case WebCause::TextByLocale:
      return std::string(place.argument) +
             " holds text whose number depends on the locale: on the web text is read without your locale, so "
             "only whole numbers of up to 15 digits read as numbers; enter the number as a number";
    case WebCause::TextNotFlag: return cell_name(place) + " holds text that is neither TRUE, FALSE nor a whole number";
    case WebCause::DataValue: return cell_name(place) + " holds a data type's value, which is no number";
    case WebCause::ErrorValue: return cell_name(place) + " holds an error value";
    case WebCause::Missing: return std::string(place.argument) + " is missing";
    case WebCause::SeveralCells: return std::string(place.argument) + " is more than one cell";
    case WebCause::NotANumber: return std::string(place.argument) + " does not convert to a number";
  }
  return "the call failed";
}

std::string words_of(const Error& e) {
  // A WebError arrives here as a plain Error, so its own cause and place are recovered by the
  // cast; other errors get the general words for their cause.
  if (const auto* web = dynamic_cast<const WebError*>(&e)) return web_words(*web);
  return cause_words(e);
}

Answer failed(ErrorKind kind, const std::string& words) {
  Answer answer;
  answer.outcome = Outcome::Failed;
  answer.error_number = worksheet::macro_error(kind).number;
  answer.message = words + " (" + worksheet::macro_error_words(kind) + ")";
  return answer;
}

Answer table_answer(const std::optional<ResultTable>& table) {
  Answer answer;
  // No table is a result of its own, not a failure: no error number or message is set.
  if (!table) {
    answer.outcome = Outcome::Empty;
    return answer;
  }
  const int32_t rows = table->rows();
  // Checked before the arrays are sized, so an oversized result costs no further memory for its
  // elements.
  if (rows > most_result_rows)
    return failed(ErrorKind::OutOfMemory, "the result has " + std::to_string(rows) + " rows, more than a sheet's");
  answer.outcome = Outcome::Table;
  answer.rows = rows;
  answer.kinds.resize(static_cast<size_t>(rows) * 2);
  answer.values.resize(static_cast<size_t>(rows) * 2);
  for (int32_t r = 1; r <= rows; ++r) {
    for (int32_t c = 1; c <= 2; ++c) {
      const worksheet::Quantity value = table->get(r, c);
      // Row-major with two columns, while the table counts from 1: row 3, column 2 lands at (3 -
      // 1) * 2 + 1 = 5.
      const size_t i = static_cast<size_t>(r - 1) * 2 + static_cast<size_t>(c - 1);
      using Kind = worksheet::Quantity::Kind;
      answer.kinds[i] = static_cast<uint8_t>(value.kind == Kind::Empty  ? ElementCode::Empty
                                             : value.kind == Kind::Null ? ElementCode::Null
                                                                        : ElementCode::Number);
      answer.values[i] = value.value;
    }
  }
  return answer;
}

const ArgumentView& argument(const CallView& call, int32_t index) {
  // Static because a reference to it is returned; an argument past the count reads just like one
  // passed as omitted.
  static const ArgumentView omitted;
  return index < call.argument_count ? call.arguments[index] : omitted;
}

// A table argument Excel always passes (a required one); omitted it is no
// table.
const ArgumentView& required_table(const CallView& call, int32_t index, const char* name) {
  const ArgumentView& table = argument(call, index);
  if (table.omitted) throw WebError(ErrorKind::TypeMismatch, WebCause::Missing, {name, 1, 1});
  return table;
}

// The order of Blended and the ratio of distance: omitted, or one that does
// not convert, fails the call, as in the desktop add-ins.
template <class Conversion>
auto required_option(const CallView& call, int32_t index, const char* name, Conversion&& conversion) {
  const Cell cell = option_cell(argument(call, index), call.texts);
  try {
    // Raised inside the try so that a missing option takes the same path as a failed conversion
    // and gets its cause below.
    if (cell.kind == worksheet::CellKind::Missing) raise(ErrorKind::TypeMismatch);
    return conversion(cell);
  } catch (const WebError& e) {
    // Kind and cause stay, but the place becomes the option itself, since the conversion is given
    // a lone cell and not the argument's name. This handler has to precede the one for Error, the
    // base class, which would otherwise take these too.
    throw WebError(e.kind(), e.web_cause(), {name, 1, 1});
  } catch (const Error& e) {
    // An error value is reported as such before the cause is looked at, whatever the conversion
    // made of it.
    if (cell.kind == worksheet::CellKind::Error) throw WebError(e.kind(), WebCause::ErrorValue, {name, 1, 1});
    // A cause already set says more than the cell's kind could, so it passes unchanged; only an
    // unspecified one is worked out from the cell.
    if (e.cause() != ErrorCause::Unspecified) throw;
    const WebCause cause = cell.kind == worksheet::CellKind::Missing ? WebCause::Missing
                           : cell.kind == worksheet::CellKind::Array ? WebCause::SeveralCells
                                                                     : WebCause::NotANumber;
    throw WebError(e.kind(), cause, {name, 1, 1});
  }
}

void refuse_text_by_locale(const Cell& option, const char* name) {
  if (option.kind == worksheet::CellKind::Text && reads_by_locale(option.text))
    throw WebError(ErrorKind::TypeMismatch, WebCause::TextByLocale, {name, 1, 1});
}

std::optional<ResultTable> run_quorvel(const CallView& call) {
  const ArgumentView& points_argument = required_table(call, 0, "xyRangeArray");
  ArgumentCells points(points_argument, call.texts, "xyRangeArray");
  const ArgumentView& flags_argument = argument(call, 1);
  std::optional<ArgumentCells> flags;
  // Left unset, this becomes the null pointer below, which is how worksheet::quorvel is told that
  // no flags were given.
  if (!flags_argument.omitted) flags.emplace(flags_argument, call.texts, "condRangeVector");
  const Cell order = option_cell(argument(call, 2), call.texts);
  const Cell ratio = option_cell(argument(call, 3), call.texts);
  // The row count is the range's own as Excel passed it, not the count of copied rows. The result
  // is held until the options' text has been checked, so an error thrown by the computation itself
  // is reported first.
  std::optional<ResultTable> result =
      worksheet::quorvel(points_argument.rows, points, flags ? &*flags : nullptr, order, ratio, web_rules());
  // The options' conversions fail silently (no smoothing, a ratio of 0);
  // text the desktop may have read in its locale fails the call here.
  refuse_text_by_locale(order, "order");
  // When both options hold such text, the message names order, which is checked first.
  refuse_text_by_locale(ratio, "ratio");
  return result;
}

std::optional<ResultTable> run_blended(const CallView& call) {
  const PolygonArgument polygon(required_table(call, 0, "PolyxyRangeArray"), call.texts, "PolyxyRangeArray");
  int32_t order = required_option(call, 1, "order", [](const Cell& cell) { return worksheet::to_int32(cell, web_rules()); });
  return worksheet::blended(polygon, order);
}

std::optional<ResultTable> run_distance(const CallView& call) {
  const PolygonArgument polygon(required_table(call, 0, "PolyxyRangeArray"), call.texts, "PolyxyRangeArray");
  const double ratio =
      required_option(call, 1, "ratio", [](const Cell& cell) { return worksheet::to_double(cell, web_rules()); });
  return worksheet::distance(polygon, ratio);
}

std::optional<ResultTable> run(const CallView& call) {
  switch (call.function) {
    case Function::Quorvel: return run_quorvel(call);
    case Function::Blended: return run_blended(call);
    case Function::Distance: return run_distance(call);
  }
  // Reached only by a function value outside the enumeration; read_call lets none through.
  raise(ErrorKind::TypeMismatch);
}

}  // namespace

Answer answer(const CallView& call) noexcept {
  // Two levels, because the inner handlers build strings and can themselves run out of memory;
  // what they throw is caught outside, not by their neighbours. As the function is noexcept, an
  // exception that got past would end the program.
  try {
    try {
      return table_answer(run(call));
    } catch (const Error& e) {
      return failed(e.kind(), words_of(e));
    } catch (const GeometryError& e) {
      return failed(kind_of(e.failure()), failure_cause_words(e.failure()));
    } catch (const std::bad_alloc&) {
      return failed(ErrorKind::OutOfMemory, "not enough memory");
    } catch (const std::exception& e) {
      return failed(ErrorKind::TypeMismatch, std::string("the call failed: ") + e.what());
    }
  } catch (...) {
    // Even the words could not be had.
    Answer answer;
    // Only a number is set, since building a message could fail again.
    answer.error_number = worksheet::macro_error(ErrorKind::OutOfMemory).number;
    return answer;
  }
}

}  // namespace quorvel::web
