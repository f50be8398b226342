// Shared fixtures: point sets or polygons, the options of a call and the
// exact rows it must return. The same files run through the native code and
// through the worksheet functions of both Windows builds, so every build has
// to give the same bits.
//
// File format, one item per line, '#' starts a comment:
//   case NAME
//   function quorvel | blended | distance     (default quorvel)
//   order N                                    (optional)
//   ratio R                                    (optional)
//   points                                     then one "x y" per line
//   expect                                     then one "x y" per line
//   expect-empty                               the empty result instead
//   expect-error N                             a raised error instead
//   end
// Numbers are written as the shortest decimal that reads back to the double.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "geometry/point.h"

namespace quorvel::fixtures {

enum class Function { Quorvel, Blended, Distance };

struct Case {
  std::string name;
  Function function = Function::Quorvel;
  std::optional<int32_t> order;
  std::optional<double> ratio;
  std::vector<Point> points;
  std::vector<Point> expected;
  bool expect_empty = false;
  std::optional<int32_t> expect_error;
};

// Test logs name a case rather than dump its bytes.
inline void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::vector<Case> load(const std::string& path);

// Every *.txt file of the fixture folder, in name order.
std::vector<Case> load_folder(const std::string& folder);

// The outcome of a call in a form every build can produce and compare.
struct Outcome {
  std::vector<Point> rows;
  bool empty = false;
  std::optional<int32_t> error;
};

// Compares bit for bit; returns a description of the first difference, or
// nothing when they agree.
std::optional<std::string> difference(const Case& c, const Outcome& actual);

}  // namespace quorvel::fixtures
