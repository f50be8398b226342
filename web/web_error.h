// A failure of a call on the web whose cause the web add-in knows better
// than the core can: a cell beyond the ones Excel passes, text whose number
// depends on a locale, a data type's value. It is an Error of the kind the
// core would raise there, so the skip mode drops it like any other; the
// function's boundary reads its cause for the message Excel shows.
#pragma once

#include <cstdint>

#include "worksheet/error.h"

namespace quorvel::web {

enum class WebCause {
  BeyondGivenCells,  // a cell outside the range or array Excel passed
  TextNotWhole,      // text that is not a whole number written in digits
  TextByLocale,      // an option's text whose number would depend on a locale
  TextNotFlag,       // text that is neither TRUE, FALSE nor a whole number
  DataValue,         // a data type's value (an entity, a linked value)
  ErrorValue,        // a worksheet error value such as #N/A
  Missing,           // a required argument left out
  SeveralCells,      // several cells where one value is wanted
  NotANumber,        // a value that converts to no number
};

// Which argument, and where in it, for the message.
struct Place {
  const char* argument = "";
  int32_t row = 0;
  int32_t column = 0;
};

class WebError : public Error {
 public:
  WebError(ErrorKind kind, WebCause cause, Place place) noexcept : Error(kind), cause_(cause), place_(place) {}
  WebCause web_cause() const noexcept { return cause_; }
  const Place& place() const noexcept { return place_; }

 private:
  WebCause cause_;
  Place place_;
};

}  // namespace quorvel::web
