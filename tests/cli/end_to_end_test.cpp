// Runs the built quorvel executable as a user would: arguments, standard
// input, files; checks its standard output bit for bit, its messages and its
// exit status, and that a failing run prints nothing on standard output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/number_format.h"
#include "tests/common/fixtures.h"

// POSIX leaves this declaration to the program. run() hands it to posix_spawn so that the tool
// gets the test's own environment.
extern char** environ;

namespace quorvel::cli {
namespace {

// What a finished run left behind, held as copies, so it stays valid after the ToolTest and its
// folder are gone. The status stays -1 when the process could not be started.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

// Binary mode keeps each byte as written, which the exact comparisons rely on. A file that cannot
// be opened reads as an empty string, so a test that cares about the difference has to check for
// the file itself.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) {
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before a process is started on it.
  std::ofstream(path, std::ios::binary) << text;
}

// A fresh folder per test for standard input, output and written files.
class ToolTest {
 public:
  ToolTest() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp overwrites the six X characters in place, so it
    // needs a writable buffer that ends with them.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quorvel-cli-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
  }
  // Removes the folder with all that was written in it, so names from path() are of no use once
  // the object is gone. In ToolTest().run(...) that happens at the end of the full statement,
  // after run has copied the output.
  ~ToolTest() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // Runs the tool once with `input` as its standard input and waits for it to end. The three
  // streams are files and not pipes, so a tool with much output cannot block on a full pipe while
  // this process waits. A further run on the same object replaces the three files, while other
  // files in the folder stay for it to read.
  ToolRun run(const std::vector<std::string>& args, const std::string& input = "") const {
    write_file(path("stdin"), input);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The opens take place in the child, onto descriptors 0, 1 and 2, and leave the test's own
    // streams alone. O_TRUNC clears what an earlier run on the same folder wrote, which could
    // otherwise remain behind a shorter output.
    posix_spawn_file_actions_addopen(&files, 0, path("stdin").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> words{QUORVEL_EXECUTABLE};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer to the strings in words, so words must stay unchanged until the process
    // is started. By convention the first one is the program's name, and a null pointer has to end
    // the list.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid;
    ToolRun result;
    // posix_spawn returns an error number, with 0 for success. On failure pid holds nothing to
    // wait for, so the wait is skipped and the status remains -1.
    if (posix_spawn(&pid, QUORVEL_EXECUTABLE, &files, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      // A tool ended by a signal gets 128 plus the signal's number, as shells report it: 11 gives
      // 139. A crash is thus not mistaken for the tool's own statuses 0, 1 and 2.
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&files);
    // Read only after the wait; earlier the files could hold just a part of the output.
    result.out = read_file(path("stdout"));
    result.err = read_file(path("stderr"));
    return result;
  }

 private:
  std::string dir_;
};

// Loose points for hull, with the centre (1,1) inside the hull. The two closed squares below are
// polygons for blend and scale instead, whose last row repeats the first.
const std::string square_with_centre = "0,0\n2,0\n2,2\n0,2\n1,1\n";
const std::string closed_unit_square = "0,0\n1,0\n1,1\n0,1\n0,0\n";
const std::string closed_square = "0,0\n2,0\n2,2\n0,2\n0,0\n";

// x = 0 .. count - 1 on the parabola y = x * x: every point is a hull vertex.
std::string parabola(int count) {
  std::string text = "x,y\n";
  for (int x = 0; x < count; ++x) text += std::to_string(x) + "," + std::to_string(x * x) + "\n";
  return text;
}

struct SuccessCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string output;
};

void PrintTo(const SuccessCase& c, std::ostream* out) { *out << c.name; }

class Succeeds : public testing::TestWithParam<SuccessCase> {};

// The whole output is compared as text, so row order, number format, a zero's sign and the final
// newline all count.
TEST_P(Succeeds, PrintsTheExactRows) {
  const ToolRun run = ToolTest().run(GetParam().args, GetParam().input);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, GetParam().output);
}

// Hull rows run clockwise from a leftmost vertex and repeat it at the end. Order 1 adds a point
// per edge, pushed outwards: on the unit square the top edge's middle (0.5,1) becomes (0.5,1.125).
// Scaling works about the centre, here (1,1): ratio 0.5 takes x = 0 to 1 + 0.5 * (0 - 1) = 0.5,
// and ratio -1 takes (0,0) to (2,2). With 9,9 as the closing row the result equals scale_by_half,
// so that row has no influence. With --select, a nonzero number such as -1.5 selects its row.
INSTANTIATE_TEST_SUITE_P(
    Commands, Succeeds,
    testing::Values(
        SuccessCase{"hull_of_square_with_centre", {"hull"}, square_with_centre,
                    "0,0\n0,2\n2,2\n2,0\n0,0\n"},
        SuccessCase{"hull_reads_header_crlf_blank_lines_quotes_extra_columns", {"hull", "-"},
                    "x,y\r\n\r\n0,0\r\n\"2\",0\r\n 2 , 2 \r\n0,2,extra\r\n1,1\r\n",
                    "0,0\n0,2\n2,2\n2,0\n0,0\n"},
        SuccessCase{"hull_of_selected_rows", {"hull", "--select"},
                    "x,y,use\n0,0,TRUE\n2,0,1\n2,2,true\n0,2,FALSE\n1,1,\n9,9,0\n-5,7,-1.5\n",
                    "-5,7\n2,2\n2,0\n0,0\n-5,7\n"},
        SuccessCase{"hull_reads_empty_fields_as_zero", {"hull"}, "x,y\n,\n2,\n,2\n",
                    "0,0\n0,2\n2,0\n0,0\n"},
        SuccessCase{"hull_keeps_the_sign_of_zero", {"hull"}, "-0,1\n1,0\n", "-0,1\n1,0\n-0,1\n"},
        SuccessCase{"hull_smoothed_order_1", {"hull", "--order", "1"}, "0,0\n1,0\n1,1\n0,1\n0.5,0.5\n",
                    "0.5,1.125\n1,1\n1.125,0.5\n1,0\n0.5,-0.125\n0,0\n-0.125,0.5\n0,1\n0.5,1.125\n"},
        SuccessCase{"hull_order_0_is_no_smoothing", {"hull", "--order=0"}, square_with_centre,
                    "0,0\n0,2\n2,2\n2,0\n0,0\n"},
        SuccessCase{"hull_scaled_by_half", {"hull", "--ratio", "0.5"}, square_with_centre,
                    "0.5,0.5\n0.5,1.5\n1.5,1.5\n1.5,0.5\n0.5,0.5\n"},
        SuccessCase{"hull_of_128_vertices", {"hull"}, parabola(128), [] {
                      // Clockwise from (0,0), the hull goes straight along the chord to
                      // (127,16129) and comes back down the curve. The loop stops at 1 because
                      // (0,0) is written before and after it, which makes 1 + 127 + 1 = 129 rows
                      // for 128 vertices.
                      std::string rows = "0,0\n";
                      for (int x = 127; x >= 1; --x)  // above the chord: none; below it: right to left
                        rows += std::to_string(x) + "," + std::to_string(x * x) + "\n";
                      return rows + "0,0\n";
                    }()},
        SuccessCase{"blend_unit_square_order_1", {"blend", "--order", "1"}, closed_unit_square,
                    "1.125,0.5\n1,1\n0.5,1.125\n0,1\n-0.125,0.5\n0,0\n0.5,-0.125\n1,0\n1.125,0.5\n"},
        SuccessCase{"blend_order_0_starts_at_the_third_vertex", {"blend", "--order", "0"},
                    closed_unit_square, "1,1\n0,1\n0,0\n1,0\n1,1\n"},
        SuccessCase{"blend_of_a_single_row_has_empty_elements", {"blend", "--order", "2"}, "x,y\n3,4\n",
                    ",\n"},
        SuccessCase{"scale_by_half", {"scale", "--ratio", "0.5"}, closed_square,
                    "0.5,0.5\n1.5,0.5\n1.5,1.5\n0.5,1.5\n0.5,0.5\n"},
        SuccessCase{"scale_by_two", {"scale", "--ratio", "2"}, closed_square,
                    "-1,-1\n3,-1\n3,3\n-1,3\n-1,-1\n"},
        SuccessCase{"scale_by_minus_one", {"scale", "--ratio=-1"}, closed_square,
                    "2,2\n0,2\n0,0\n2,0\n2,2\n"},
        SuccessCase{"scale_never_reads_the_closing_row", {"scale", "--ratio", "0.5"},
                    "0,0\n2,0\n2,2\n0,2\n9,9\n", "0.5,0.5\n1.5,0.5\n1.5,1.5\n0.5,1.5\n0.5,0.5\n"},
        SuccessCase{"hull_of_semicolons_with_decimal_commas", {"hull", "--select"},
                    "x;y;use\r\n0;0;TRUE\r\n2,5;0;1\r\n2,5;2,5;1\r\n0;2,5;1\r\n1;1;1\r\n9;9;0\r\n",
                    "0,0\n0,2.5\n2.5,2.5\n2.5,0\n0,0\n"},
        SuccessCase{"hull_of_tabs", {"hull"}, "x\ty\n0\t0\n2\t0\n2\t2\n0\t2\n1\t1\n",
                    "0,0\n0,2\n2,2\n2,0\n0,0\n"},
        SuccessCase{"delimiter_tab_over_a_comma_in_the_header", {"hull", "--delimiter=tab"},
                    "x\ty,z\n0\t0\n2\t0\n0\t2\n", "0,0\n0,2\n2,0\n0,0\n"}),
    [](const testing::TestParamInfo<SuccessCase>& info) { return std::string(info.param.name); });

struct FailureCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  // 1 for bad input or a missing result, 2 for a wrong command line. The test also picks its check
  // on the form of the message by this value.
  int status;
  std::string message;  // a part of standard error
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class Fails : public testing::TestWithParam<FailureCase> {};

TEST_P(Fails, SaysWhyOnStandardErrorOnly) {
  const ToolRun run = ToolTest().run(GetParam().args, GetParam().input);
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  // A status of 1 allows a single line: the first newline must be the last character. The message
  // check above already fails for an empty text, where npos would equal size() - 1.
  if (GetParam().status == 1) {
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line";
  } else {
    EXPECT_NE(run.err.find("Usage:"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, Fails,
    testing::Values(
        FailureCase{"text_coordinate", {"hull"}, "x,y\n1,2\n\nabc,3\n", 1,
                    "quorvel: standard input, line 4, field 1: \"abc\" is not a number"},
        FailureCase{"nan_coordinate", {"hull"}, "1,nan\n", 1, "line 1, field 2: \"nan\" is not a finite number"},
        FailureCase{"infinite_coordinate", {"blend", "--order", "1"}, "0,0\ninf,1\n0,0\n", 1,
                    "line 2, field 1: \"inf\" is not a finite number"},
        FailureCase{"bad_flag", {"hull", "--select"}, "1,2,1\n3,4,yes\n", 1,
                    "line 2, field 3: \"yes\" is not a selection flag"},
        FailureCase{"unclosed_quote", {"scale", "--ratio", "1"}, "1,\"2\n", 1,
                    "line 1, field 2: the quoted field is not closed"},
        FailureCase{"missing_file", {"hull", "/nonexistent/points.csv"}, "", 1,
                    "cannot open /nonexistent/points.csv"},
        FailureCase{"delimiter_given_against_the_file", {"hull", "--delimiter", ","}, "1;2\n3;4\n", 1,
                    "line 2, field 1: \"3;4\" is not a number"},
        FailureCase{"utf16", {"hull"}, std::string("\xFF\xFEx\0,\0y\0\n\0", 10), 1,
                    "quorvel: standard input: the input is UTF-16 text (byte-order mark FF FE)"},
        FailureCase{"no_break_space", {"hull"}, "1,2\n3,\xC2\xA0" "4\n", 1,
                    "line 2, field 2: \"\\u00A04\" is not a number"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// parabola(129) is one vertex past the 128 that Succeeds accepts. In scale_that_overflows row 2 is
// the first with x = 2, and 2 * 1e308 exceeds the largest double, about 1.8e308. In the last case
// smoothing pushes an edge's middle out by an eighth of the side, as on the unit square: 1.7e308 +
// 3.4e308 / 8 is about 2.1e308, out of range although the input rows are finite.
INSTANTIATE_TEST_SUITE_P(
    NoResult, Fails,
    testing::Values(
        FailureCase{"no_points", {"hull"}, "x,y\n", 1, "the input holds no points"},
        FailureCase{"no_row_selected", {"hull", "--select"}, "1,2,0\n3,4,FALSE\n5,6,\n", 1,
                    "no row is selected"},
        FailureCase{"hull_of_129_vertices", {"hull"}, parabola(129), 1, "more than 128 vertices"},
        FailureCase{"hull_order_minus_one", {"hull", "--order", "-1"}, square_with_centre, 1,
                    "the result is empty: an order of -1 or less"},
        FailureCase{"hull_order_that_overflows", {"hull", "--order", "2147483647"}, square_with_centre, 1,
                    "the result is empty: the order makes the curve's row count overflow"},
        FailureCase{"hull_rows_that_overflow", {"hull", "--order", "1073741823", "--ratio", "2"},
                    square_with_centre, 1, "the result is empty: the order makes the curve's row count overflow"},
        FailureCase{"blend_order_minus_two", {"blend", "--order", "-2"}, closed_unit_square, 1,
                    "an order of -1 or less cannot be smoothed"},
        FailureCase{"blend_of_no_rows", {"blend", "--order", "1"}, "x,y\n", 1, "holds no rows"},
        FailureCase{"scale_of_a_single_row", {"scale", "--ratio", "2"}, "1,1\n", 1,
                    "a polygon of a single row has no vertex to scale about"},
        FailureCase{"scale_that_overflows", {"scale", "--ratio", "1e308"}, closed_square, 1,
                    "quorvel: the result overflows the range of a double (row 2, x)"},
        FailureCase{"hull_scaled_beyond_the_doubles", {"hull", "--ratio=-1e308"}, square_with_centre, 1,
                    "the result overflows the range of a double"},
        FailureCase{"blend_of_the_largest_doubles", {"blend", "--order", "1"},
                    "1.7e308,1.7e308\n-1.7e308,1.7e308\n-1.7e308,-1.7e308\n1.7e308,-1.7e308\n1.7e308,1.7e308\n",
                    1, "the result overflows the range of a double"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// These command lines are refused with status 2, so Fails looks for the usage text in the message
// instead of a single line.
INSTANTIATE_TEST_SUITE_P(
    Usage, Fails,
    testing::Values(FailureCase{"no_arguments", {}, "", 2, "no command"},
                    FailureCase{"unknown_command", {"outline"}, "", 2, "unknown command"},
                    FailureCase{"fractional_order", {"hull", "--order", "2.5"}, "", 2, "whole number"},
                    FailureCase{"infinite_ratio", {"hull", "--ratio", "inf"}, "", 2, "finite number"},
                    FailureCase{"blend_without_order", {"blend"}, "", 2, "needs --order"},
                    FailureCase{"chart_without_svg", {"chart"}, "", 2, "needs --svg"},
                    FailureCase{"svg_to_standard_output", {"hull", "--svg", "-"}, "", 2,
                                "the chart never goes to standard output"},
                    FailureCase{"unknown_delimiter", {"hull", "--delimiter", "|"}, "", 2,
                                "--delimiter takes \",\", \";\" or \"tab\""}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The whole message of each cause: plain words, and the worksheet function's
// error only when asked for.
struct CauseCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string message;
  // Begins with a space because the test joins it directly to the message.
  std::string error;  // what --error-numbers adds
};

void PrintTo(const CauseCase& c, std::ostream* out) { *out << c.name; }

class Cause : public testing::TestWithParam<CauseCase> {};

// Runs the same case twice and compares all of standard error, not just a part as Fails does. The
// runs may differ only in the bracketed error at the end of the line.
TEST_P(Cause, IsSaidInPlainWordsAndNumberedOnRequest) {
  const CauseCase& c = GetParam();
  const ToolRun plain = ToolTest().run(c.args, c.input);
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(plain.err, "quorvel: " + c.message + "\n");
  std::vector<std::string> numbered = c.args;
  // Goes in right after the command, which must stay the first word. The case therefore needs at
  // least one argument.
  numbered.insert(numbered.begin() + 1, "--error-numbers");
  const ToolRun run = ToolTest().run(numbered, c.input);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quorvel: " + c.message + c.error + "\n");
}

// Three numbers occur: 9 where points, rows or a usable order are lacking or the hull has too many
// vertices, 6 where the row count overflows, and 11 where a single row leaves nothing to divide
// by. 1073741823 is 2^30 - 1 and fits an int32_t itself; it is the row count made from it that
// does not.
INSTANTIATE_TEST_SUITE_P(
    NoResult, Cause,
    testing::Values(
        CauseCase{"no_points", {"hull"}, "x,y\n", "the input holds no points",
                  " (Subscript out of range, error 9)"},
        CauseCase{"no_row_selected", {"hull", "--select"}, "1,2,0\n",
                  "no row is selected: every flag is FALSE, 0 or empty",
                  " (Subscript out of range, error 9)"},
        CauseCase{"too_many_vertices", {"hull"}, parabola(129),
                  "the hull has more than 128 vertices, the most it may have",
                  " (Subscript out of range, error 9)"},
        CauseCase{"order_below_zero", {"hull", "--order", "-1"}, square_with_centre,
                  "the result is empty: an order of -1 or less cannot be smoothed",
                  " (Subscript out of range, error 9)"},
        CauseCase{"rows_overflow", {"blend", "--order", "1073741823"}, closed_unit_square,
                  "the order makes the curve's row count overflow a 32-bit count", " (Overflow, error 6)"},
        CauseCase{"order_increment_overflows", {"hull", "--order", "2147483647"}, square_with_centre,
                  "the result is empty: the order makes the curve's row count overflow a 32-bit count",
                  " (Overflow, error 6)"},
        CauseCase{"polygon_of_no_rows", {"scale", "--ratio", "2"}, "",
                  "the input holds no rows; a closed polygon lists its vertices and repeats the first",
                  " (Subscript out of range, error 9)"},
        CauseCase{"single_row_scaled", {"scale", "--ratio", "2"}, "1,1\n",
                  "a polygon of a single row has no vertex to scale about", " (Division by zero, error 11)"}),
    [](const testing::TestParamInfo<CauseCase>& info) { return std::string(info.param.name); });

TEST(Help, GoesToStandardOutput) {
  const ToolRun run = ToolTest().run({"--help"});
  EXPECT_EQ(run.status, 0);
  // rfind with position 0 can match only at the very start, so this tests for a prefix.
  EXPECT_EQ(run.out.rfind("Usage:", 0), 0u);
  EXPECT_NE(run.out.find("quorvel chart"), std::string::npos);
  EXPECT_EQ(run.err, "");
}

TEST(Input, ReadsANamedFile) {
  ToolTest tool;
  write_file(tool.path("square.csv"), square_with_centre);
  // Standard input is empty in this run, so the rows can only come from the named file.
  const ToolRun run = tool.run({"hull", tool.path("square.csv")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "0,0\n0,2\n2,2\n2,0\n0,0\n");
}

TEST(Input, NamesTheFileInMessages) {
  ToolTest tool;
  write_file(tool.path("bad.csv"), "1,2\n3,x\n");
  const ToolRun run = tool.run({"hull", tool.path("bad.csv")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(tool.path("bad.csv") + ", line 2, field 2"), std::string::npos) << run.err;
}

// The last row is taken as the closing one whatever it holds. Here 2,2 drops out, the vertices are
// 0,0 and 2,0, and the output closes with the first again. The note goes to standard error, and
// the status stays 0.
TEST(Input, NotesAnOpenPolygonAndStillGivesTheResult) {
  const ToolRun run = ToolTest().run({"scale", "--ratio", "1"}, "0,0\n2,0\n2,2\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "0,0\n2,0\n0,0\n");
  EXPECT_NE(run.err.find("line 3: the last row does not repeat the first"), std::string::npos)
      << run.err;
}

// The shell's command -v succeeds only if the program is found. The chart tests that depend on
// xmllint skip themselves when it is not.
bool have_xmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

// xmllint's verdict on a file; the output is kept for the failure message.
std::string xml_problems(const std::string& path) {
  // The log lies beside the checked file, so it goes away with the test's folder. The path is put
  // in single quotes for the shell and must not contain one itself.
  const std::string log = path + ".lint";
  const int status = std::system(("xmllint --noout '" + path + "' >'" + log + "' 2>&1").c_str());
  // An empty string means well formed, so callers compare with "" and a failure shows what xmllint
  // said.
  return status == 0 ? "" : "xmllint: " + read_file(log);
}

struct SvgCase {
  const char* name;
  std::vector<std::string> args;  // followed by --svg FILE
  std::string input;
  std::vector<std::string> legend;
};

void PrintTo(const SvgCase& c, std::ostream* out) { *out << c.name; }

class Svg : public testing::TestWithParam<SvgCase> {};

TEST_P(Svg, IsWellFormedXmlWithTheLegend) {
  if (!have_xmllint()) GTEST_SKIP() << "xmllint is not installed";
  ToolTest tool;
  std::vector<std::string> args = GetParam().args;
  args.push_back("--svg");
  args.push_back(tool.path("chart.svg"));
  const ToolRun run = tool.run(args, GetParam().input);
  // ASSERT ends the test here, because after a failed run there is no chart worth checking.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(xml_problems(tool.path("chart.svg")), "");
  const std::string svg = read_file(tool.path("chart.svg"));
  // The > and the closing tag around the label make it match a text element's whole content, not a
  // part of a longer label. The label is compared as it stands in the file, so one with an & would
  // have to be given in its escaped form.
  for (const std::string& label : GetParam().legend)
    EXPECT_NE(svg.find(">" + label + "</text>"), std::string::npos) << label;
}

std::string sample() { return read_file(QUORVEL_SAMPLE); }

// In hull_with_left_out_rows only the last row has flag 0, and that one row is enough for the "not
// selected" entry. A blend of a single row prints a row of empty elements, yet its chart still
// names both series.
INSTANTIATE_TEST_SUITE_P(
    Commands, Svg,
    testing::Values(
        SvgCase{"hull", {"hull"}, square_with_centre, {"points", "hull polygon"}},
        SvgCase{"hull_with_left_out_rows", {"hull", "--select", "--order", "2"},
                "0,0,1\n4,0,1\n2,3,1\n2,1,0\n", {"points", "not selected", "outline (order 2)"}},
        SvgCase{"blend_of_a_single_row", {"blend", "--order", "1"}, "5,5\n",
                {"polygon vertices", "blended, order 1"}},
        SvgCase{"scale", {"scale", "--ratio", "1.1"}, closed_square, {"scaled, ratio 1.1"}},
        SvgCase{"chart_of_the_sample", {"chart", "--order", "2", "--ratio", "1.1"}, sample(),
                {"points", "hull polygon", "smoothed, order 2", "scaled, ratio 1.1"}}),
    [](const testing::TestParamInfo<SvgCase>& info) { return std::string(info.param.name); });

TEST(SvgFile, EscapesTheInputNameInTheTitle) {
  if (!have_xmllint()) GTEST_SKIP() << "xmllint is not installed";
  ToolTest tool;
  // The &, < and quotes have a meaning in XML, and the byte FF is never valid in UTF-8. Any of
  // them copied unchanged into the title could make the chart unreadable to an XML parser.
  const std::string input = tool.path("a&b<\"c\">\xff.csv");
  write_file(input, square_with_centre);
  const ToolRun run = tool.run({"hull", "--svg", tool.path("chart.svg"), input});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(xml_problems(tool.path("chart.svg")), "");
}

TEST(SvgFile, NeverOverwritesTheInput) {
  ToolTest tool;
  write_file(tool.path("in.csv"), square_with_centre);
  // Another name for the same file: a path through the folder and a hard link.
  ASSERT_EQ(link(tool.path("in.csv").c_str(), tool.path("link.csv").c_str()), 0);
  // Comparing names as text would miss the second and third spelling. The hard link shares no path
  // with the input at all, only the file itself.
  for (const std::string& chart : {tool.path("in.csv"), tool.path("./in.csv"), tool.path("link.csv")}) {
    const ToolRun run = tool.run({"hull", "--svg", chart, tool.path("in.csv")});
    EXPECT_EQ(run.status, 2) << chart;
    EXPECT_NE(run.err.find("names the input file"), std::string::npos) << run.err;
  }
  // The error alone is not enough: the input must also still hold its bytes, so the refusal has to
  // come before the chart file is opened for writing.
  EXPECT_EQ(read_file(tool.path("in.csv")), square_with_centre);
}

TEST(SvgFile, NoChartWithoutAResult) {
  ToolTest tool;
  const ToolRun run = tool.run({"chart", "--ratio", "1e308", "--svg", tool.path("c.svg")}, square_with_centre);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("overflows the range of a double"), std::string::npos) << run.err;
  // Opening the file for reading fails if it does not exist, so no chart, not even an empty one,
  // may be left behind.
  EXPECT_FALSE(std::ifstream(tool.path("c.svg")).good());
}

// A million points: a chart that XML tools read, with a handful of elements.
TEST(SvgFile, ChartsAMillionPoints) {
  ToolTest tool;
  {
    // The inner block closes the stream, which flushes it, before the tool reads the file. Row i =
    // 1234 is written as 234,3: x is 1234 % 1000, and y is 1234 / 1000 + 1234 % 7 = 1 + 2.
    std::ofstream big(tool.path("big.csv"), std::ios::binary);
    for (int i = 0; i < 1000000; ++i) big << i % 1000 << ',' << (i / 1000 + i % 7) << '\n';
  }
  // Every other row left out: a million marks, half of them rings.
  {
    std::ofstream big(tool.path("flagged.csv"), std::ios::binary);
    // The third column is i % 2, so odd rows are selected and even ones left out.
    for (int i = 0; i < 1000000; ++i) big << i % 1000 << ',' << (i / 1000 + i % 7) << ',' << i % 2 << '\n';
  }
  for (const auto& args : {std::vector<std::string>{"hull", tool.path("big.csv")},
                           std::vector<std::string>{"hull", "--select", tool.path("flagged.csv")}}) {
    // Puts --svg behind the command and the case's remaining words after it. Both runs write the
    // same chart file, and it is checked before the next run replaces it.
    std::vector<std::string> with_chart{args.front(), "--svg", tool.path("big.svg")};
    with_chart.insert(with_chart.end(), args.begin() + 1, args.end());
    const ToolRun run = tool.run(with_chart);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(xml_problems(tool.path("big.svg")), "") << args.back();
    const std::string svg = read_file(tool.path("big.svg"));
    // Each tag has one <, so the count bounds the number of elements. A chart with an element per
    // point would have a million or more.
    EXPECT_LT(std::count(svg.begin(), svg.end(), '<'), 300) << args.back();
  }
}

TEST(SvgFile, ChartPrintsNothingAndAFailedWriteLeavesStandardOutputEmpty) {
  ToolTest tool;
  const ToolRun chart = tool.run({"chart", "--svg", tool.path("c.svg")}, square_with_centre);
  EXPECT_EQ(chart.status, 0);
  EXPECT_EQ(chart.out, "");
  // The folder no/such does not exist, so the chart cannot be written. The hull itself has a
  // result, but its rows must be held back until the chart is written, or standard output would
  // not be empty.
  const ToolRun unwritable = tool.run({"hull", "--svg", tool.path("no/such/dir.svg")}, square_with_centre);
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.out, "");
  EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos) << unwritable.err;
}

// The shared fixtures through the executable: numbers in as text, rows out
// as text, and still the same bits as every other build.
std::string csv_of(const std::vector<Point>& points) {
  std::string text = "x,y\n";
  // The points pass through text here, so format_double has to write enough digits for the tool to
  // read the same bits back.
  for (const Point& p : points) text += format_double(p.x) + "," + format_double(p.y) + "\n";
  return text;
}

// Turns a fixture into the matching command line. --error-numbers is needed in each form because
// outcome_of takes the error's number from the message.
std::vector<std::string> args_of(const fixtures::Case& c) {
  switch (c.function) {
    case fixtures::Function::Quorvel: {
      std::vector<std::string> args{"hull", "--error-numbers"};
      // An option is passed only if the fixture sets it, so a missing order or ratio is tested as
      // missing and not as 0.
      if (c.order) args.insert(args.end(), {"--order", std::to_string(*c.order)});
      if (c.ratio) args.insert(args.end(), {"--ratio", format_double(*c.ratio)});
      return args;
    }
    case fixtures::Function::Blended:
      return {"blend", "--error-numbers", "--order", std::to_string(c.order.value_or(0))};
    case fixtures::Function::Distance:
      return {"scale", "--error-numbers", "--ratio", format_double(c.ratio.value_or(0))};
  }
  return {};
}

// Turns a run back into the form in which fixtures state their expectation: an empty result, an
// error number or rows.
fixtures::Outcome outcome_of(const ToolRun& run) {
  fixtures::Outcome outcome;
  if (run.status != 0) {
    const size_t mark = run.err.rfind(", error ");
    // This must come before the number is used: a message such as "the result is empty: ...
    // (Overflow, error 6)" carries a number too, but counts as an empty result.
    if (run.err.find("the result is empty") != std::string::npos) {
      outcome.empty = true;
    } else {
      // The mark ", error " is 8 characters long, so atoi starts at the digits and stops at the
      // bracket: "9)" gives 9. Without a mark, as after a crash or a usage error, the outcome is
      // -1.
      outcome.error = mark == std::string::npos ? -1 : std::atoi(run.err.c_str() + mark + 8);
    }
    return outcome;
  }
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t comma = line.find(',');
    // strtod gives 0 for an empty text, so a row of empty elements, printed as a lone comma, comes
    // back as 0,0.
    outcome.rows.push_back({std::strtod(line.substr(0, comma).c_str(), nullptr),
                            std::strtod(line.substr(comma + 1).c_str(), nullptr)});
  }
  return outcome;
}

class SharedFixture : public testing::TestWithParam<fixtures::Case> {};

TEST_P(SharedFixture, GivesTheExpectedBitsAsText) {
  const ToolRun run = ToolTest().run(args_of(GetParam()), csv_of(GetParam().points));
  // difference gives a description only if the outcome departs from the fixture. The tool's own
  // message is added to it, since the outcome keeps no more than a number.
  if (auto diff = fixtures::difference(GetParam(), outcome_of(run))) FAIL() << *diff << "\n" << run.err;
}

INSTANTIATE_TEST_SUITE_P(Executable, SharedFixture,
                         testing::ValuesIn(fixtures::load_folder(QUORVEL_FIXTURES)),
                         [](const testing::TestParamInfo<fixtures::Case>& info) {
                           // The fixture's name becomes part of the test name, so it must be
                           // unique in the folder and made of letters, digits and underscores, or
                           // GoogleTest refuses to register the tests.
                           return info.param.name;
                         });

}  // namespace
}  // namespace quorvel::cli
