#include "calc/functions.h"

#include <com/sun/star/uno/RuntimeException.hpp>
#include <rtl/ustring.hxx>

#include <cstdio>
#include <new>
#include <optional>

#include "calc/results.h"
#include "worksheet/functions.h"
#include "worksheet/macro_errors.h"

namespace quorvel::calc {

namespace uno = com::sun::star::uno;
using worksheet::Cell;

namespace {

// The message is written on the stack: it may be the report of memory
// running out.
[[noreturn]] void fail_as(ErrorKind kind) {
  const worksheet::MacroError error = worksheet::macro_error(kind);
  char message[64];
  std::snprintf(message, sizeof message, "%d %s", static_cast<int>(error.number), error.text);
  throw uno::RuntimeException(rtl::OUString::createFromAscii(message));
}

// Runs one call; any failure becomes the RuntimeException of its error.
// Calc shows #VALUE! for it (an IllegalArgumentException would be Err:502).
template <class Call>
AnyRows answered(Call&& call) {
  try {
    return call();
  } catch (const Error& e) {
    fail_as(e.kind());
  } catch (const GeometryError& e) {
    fail_as(Error(e).kind());
  } catch (const std::bad_alloc&) {
    fail_as(ErrorKind::OutOfMemory);
  } catch (const uno::RuntimeException&) {
    throw;
  } catch (...) {
    throw uno::RuntimeException("Quorvel failed");
  }
}

// Blended's order and distance's ratio: omitted, they fail the call, as the
// COM dispatch refuses a call that lacks a required argument.
Cell required_cell(const uno::Any& argument) {
  const Cell cell = option_cell(argument);
  if (cell.kind == worksheet::CellKind::Missing) raise(ErrorKind::TypeMismatch);
  return cell;
}

}  // namespace

AnyRows quorvel_of(const uno::Any& xyRangeArray, const uno::Any& condRangeVector, const uno::Any& order,
                   const uno::Any& ratio) {
  return answered([&] {
    AnyGrid points(xyRangeArray);
    std::optional<AnyGrid> flags;
    if (condRangeVector.hasValue()) flags.emplace(condRangeVector);
    return matrix_of(worksheet::quorvel(points.rows(), points, flags ? &*flags : nullptr, option_cell(order),
                                        option_cell(ratio), text_rules()));
  });
}

AnyRows blended_of(const uno::Any& PolyxyRangeArray, const uno::Any& order) {
  return answered([&] {
    const PolygonArgument polygon(PolyxyRangeArray);
    int32_t order_value = worksheet::to_int32(required_cell(order), text_rules());
    return matrix_of(worksheet::blended(polygon, order_value));
  });
}

AnyRows distance_of(const uno::Any& PolyxyRangeArray, const uno::Any& ratio) {
  return answered([&] {
    const PolygonArgument polygon(PolyxyRangeArray);
    const double ratio_value = worksheet::to_double(required_cell(ratio), text_rules());
    return matrix_of(worksheet::distance(polygon, ratio_value));
  });
}

}  // namespace quorvel::calc
