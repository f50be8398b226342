// The quorvel tool as a function of its arguments and streams, so that the
// executable is a one-line main and tests can run it in process.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quorvel::cli {

// Exit statuses.
inline constexpr int exit_success = 0;
inline constexpr int exit_failure = 1;  // bad input, no result, a file that cannot be read or written
inline constexpr int exit_usage = 2;

// `args` excludes the program name. Writes the result rows to `out` only
// when the whole command has succeeded; every message goes to `err`.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err);

}  // namespace quorvel::cli
