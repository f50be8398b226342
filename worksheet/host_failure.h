// The core's word for a failed call into a front-end's host (a Range's
// property, an object's default value): the front-end throws its own error
// derived from this one, and the skip mode drops it as it drops an Error.
#pragma once

#include <exception>

namespace quorvel::worksheet {

class HostFailure : public std::exception {
 public:
  const char* what() const noexcept override { return "the host call failed"; }
};

}  // namespace quorvel::worksheet
