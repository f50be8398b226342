/*
 * Reads fixture files into cases and judges the outcome of a call against them. load_folder()
 * sorts the file names and hands each path to load(), which strips a line, then either acts on its
 * keyword or adds it as a row to the list opened last. Malformed input throws std::runtime_error
 * with path and line, so a broken fixture stops the run. difference() reports a mismatch as text
 * instead and leaves the failing to its caller.
 */
#include "tests/common/fixtures.h"
#include "tests/common/same_bits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quorvel::fixtures {
namespace {

[[noreturn]] void bad(const std::string& path, int line, const std::string& what) {
  throw std::runtime_error(path + ":" + std::to_string(line) + ": " + what);
}

double number(const std::string& text, const std::string& path, int line) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so "1.5x" leaves `end` on the x and is
  // refused. Empty text leaves `end` on the terminator, which looks like success, hence its own
  // test.
  if (text.empty() || *end != '\0') bad(path, line, "not a number: " + text);
  return value;
}

std::string strip(std::string line) {
  // The comment goes before the blanks do, so "1 2  # corner" becomes "1 2" without trailing
  // spaces. A '#' inside a case name cuts the name too.
  if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
  // '\r' counts as blank, so files with Windows line ends read the same.
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

using test::same_bits;

std::string show(const Point& p) {
  std::ostringstream out;
  out.precision(17);
  out << p.x << " " << p.y;
  return out.str();
}

}  // namespace

std::vector<Case> load(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::vector<Case> cases;
  std::optional<Case> current;
  // Points into *current, at its points or its expected rows. After `end` the check for an open
  // case keeps it from being used, and the next `case` clears it.
  std::vector<Point>* rows = nullptr;
  std::string raw;
  for (int line = 1; std::getline(in, raw); ++line) {
    const std::string text = strip(raw);
    if (text.empty()) continue;
    std::istringstream words(text);
    std::string word, rest;
    words >> word;
    // Takes the whole remainder, so a case name may contain spaces; after a lone keyword `rest`
    // stays empty.
    std::getline(words >> std::ws, rest);
    if (word == "case") {
      if (current) bad(path, line, "case inside case");
      current = Case{};
      current->name = rest;
      rows = nullptr;
      continue;
    }
    if (!current) bad(path, line, "outside a case");
    if (word == "end") {
      cases.push_back(std::move(*current));
      current.reset();
    } else if (word == "function") {
      if (rest == "quorvel") current->function = Function::Quorvel;
      else if (rest == "blended") current->function = Function::Blended;
      else if (rest == "distance") current->function = Function::Distance;
      else bad(path, line, "unknown function " + rest);
    } else if (word == "order") {
      // Read as a double, which holds every int32_t exactly.
      current->order = static_cast<int32_t>(number(rest, path, line));
    } else if (word == "ratio") {
      current->ratio = number(rest, path, line);
    } else if (word == "points") {
      rows = &current->points;
    } else if (word == "expect") {
      rows = &current->expected;
    } else if (word == "expect-empty") {
      current->expect_empty = true;
    } else if (word == "expect-error") {
      current->expect_error = static_cast<int32_t>(number(rest, path, line));
    } else {
      // Any line without a known first word lands here, misspelt keywords included: "ordr 3" after
      // `points` is taken as a row and fails in number() on "ordr".
      if (!rows) bad(path, line, "a row outside points or expect");
      std::istringstream pair(text);
      std::string x, y, extra;
      pair >> x >> y;
      if (y.empty() || (pair >> extra)) bad(path, line, "a row needs x and y");
      rows->push_back({number(x, path, line), number(y, path, line)});
    }
  }
  if (current) bad(path, 0, "case " + current->name + " has no end");
  return cases;
}

std::vector<Case> load_folder(const std::string& folder) {
  std::vector<std::string> names;
  // A folder that cannot be opened leaves `names` empty and so throws below like one without
  // fixtures; a wrong path cannot pass as a suite of no cases.
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".txt") names.push_back(name);
    }
    closedir(dir);
  }
  if (names.empty()) throw std::runtime_error("no fixtures in " + folder);
  // readdir promises no order; sorting keeps the order of the cases the same on every machine.
  std::sort(names.begin(), names.end());
  std::vector<Case> all;
  for (const std::string& name : names) {
    std::vector<Case> cases = load(folder + "/" + name);
    for (Case& c : cases) all.push_back(std::move(c));
  }
  return all;
}

std::optional<std::string> difference(const Case& c, const Outcome& actual) {
  if (c.expect_error) {
    // An outcome without an error is an empty optional, which equals no expected code, so a call
    // that wrongly succeeds is reported here. Rows are not looked at when an error is expected.
    if (actual.error == c.expect_error) return std::nullopt;
    return "expected error " + std::to_string(*c.expect_error);
  }
  if (actual.error) return "unexpected error " + std::to_string(*actual.error);
  if (c.expect_empty != actual.empty)
    return c.expect_empty ? "expected the empty result" : "unexpected empty result";
  if (c.expect_empty) return std::nullopt;
  // Sizes must agree before the loop, which indexes the expected rows by the actual count.
  if (actual.rows.size() != c.expected.size())
    return "expected " + std::to_string(c.expected.size()) + " rows, got " +
           std::to_string(actual.rows.size());
  for (size_t r = 0; r < actual.rows.size(); ++r) {
    const Point& e = c.expected[r];
    const Point& a = actual.rows[r];
    if (!same_bits(e.x, a.x) || !same_bits(e.y, a.y))
      return "row " + std::to_string(r + 1) + ": expected " + show(e) + ", got " + show(a);
  }
  return std::nullopt;
}

}  // namespace quorvel::fixtures
