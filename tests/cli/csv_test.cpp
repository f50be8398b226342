/*
 * Checks how CSV text is cut into records and how its faults are reported. CsvSplit compares the
 * fields and the starting line of the records from split_csv; CsvSplitError expects an InputError
 * that carries the line and field of a quoting fault. The last two tests cover reading a field
 * past a record's end and putting arbitrary bytes into a message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/csv.h"

namespace quorvel::cli {
namespace {

struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::pair<int, std::vector<std::string>>> records;  // line, fields
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class CsvSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(CsvSplit, GivesTheRecordsWithTheirLines) {
  const std::vector<CsvRecord> records = split_csv(GetParam().text);
  // ASSERT, not EXPECT: with differing counts the loop would index past the end of the expected
  // records.
  ASSERT_EQ(records.size(), GetParam().records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].line, GetParam().records[i].first) << "record " << i;
    EXPECT_EQ(records[i].fields, GetParam().records[i].second) << "record " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dialect, CsvSplit,
    testing::Values(
        SplitCase{"plain", "1,2\n3,4\n", {{1, {"1", "2"}}, {2, {"3", "4"}}}},
        SplitCase{"no_final_newline", "1,2\n3,4", {{1, {"1", "2"}}, {2, {"3", "4"}}}},
        SplitCase{"crlf", "1,2\r\n3,4\r\n", {{1, {"1", "2"}}, {2, {"3", "4"}}}},
        SplitCase{"blank_lines_skipped_but_counted", "\n1,2\n \t\n\r\n3,4\n\n",
                  {{2, {"1", "2"}}, {5, {"3", "4"}}}},
        SplitCase{"spaces_and_tabs_trimmed", "  1 ,\t2\t\n", {{1, {"1", "2"}}}},
        SplitCase{"empty_fields_kept", ",,\n1,\n", {{1, {"", "", ""}}, {2, {"1", ""}}}},
        SplitCase{"quoted_fields", "\"1.5\", \"a,b\" ,\"say \"\"hi\"\"\"\n",
                  {{1, {"1.5", "a,b", "say \"hi\""}}}},
        SplitCase{"quoted_spaces_kept", "\" 1 \",\"\"\n", {{1, {" 1 ", ""}}}},
        SplitCase{"byte_order_mark_dropped", "\xEF\xBB\xBFx,y\n", {{1, {"x", "y"}}}},
        SplitCase{"nothing", "", {}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

struct BadCase {
  const char* name;
  std::string text;
  // Both count from 1.
  int line, field;
  const char* problem;
};

void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

class CsvSplitError : public testing::TestWithParam<BadCase> {};

TEST_P(CsvSplitError, NamesLineAndField) {
  try {
    split_csv(GetParam().text);
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.line(), GetParam().line);
    EXPECT_EQ(e.field(), GetParam().field);
    EXPECT_NE(std::string(e.what()).find(GetParam().problem), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Quotes, CsvSplitError,
    testing::Values(BadCase{"unclosed", "1,2\n3,\"4\n5\"\n", 2, 2, "not closed"},
                    BadCase{"text_after_closing_quote", "\n\"1\"2,3\n", 2, 1, "follows the closing"},
                    BadCase{"unclosed_at_end_of_input", "1,\"", 1, 2, "not closed"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(CsvRecordField, MissingFieldsAreEmpty) {
  const CsvRecord record{1, {"7"}};
  EXPECT_EQ(record.field(1), "7");
  EXPECT_EQ(record.field(2), "");
  EXPECT_EQ(record.field(3), "");
}

TEST(QuotedForMessage, EscapesControlBytesAndCutsLongText) {
  EXPECT_EQ(quoted_for_message("a\"b\\c"), "\"a\\\"b\\\\c\"");
  // The explicit length 3 is needed because the text holds a zero byte; built from the bare
  // literal, the string would end after the a.
  EXPECT_EQ(quoted_for_message(std::string("a\0\x1b", 3)), "\"a\\x00\\x1B\"");
  // Of the 50 characters 40 are kept, and the three dots go inside the closing quote.
  EXPECT_EQ(quoted_for_message(std::string(50, 'z')), "\"" + std::string(40, 'z') + "...\"");
}

}  // namespace
}  // namespace quorvel::cli
