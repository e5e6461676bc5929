#include "core/data/delimited_table.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "core/testing/manual_budget_clock.h"

namespace kelvra::core::data::delimited_table_test {
namespace {

// The table as {"header","records"} JSON, or "code: message".
std::string read_table(std::string_view bytes, char32_t delimiter = U',', bool has_header = false,
                       const OutsideCancelHook& is_canceled = {}) {
  const auto table = data_read_delimited_table(bytes, delimiter, has_header, is_canceled);
  if (!table) return table.error().code + ": " + table.error().message;
  EXPECT_EQ(table->delimiter, delimiter);
  EXPECT_EQ(table->has_header, has_header);
  return nlohmann::json{{"header", table->header}, {"records", table->records}}.dump();
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// `count` records of `width` one-letter fields, each ended by a line feed.
std::string records_of(std::size_t count, std::size_t width) {
  std::string line = repeated("x,", width);
  line.back() = '\n';
  return repeated(line, count);
}

constexpr std::string_view kBounds = "import_limit: The table exceeds its row, column or cell bounds.";
constexpr std::string_view kUneven = "invalid_csv: Every logical record must have the same number of fields.";
constexpr std::string_view kTooMany = "import_limit: Use at most 10,000 observations and 100,000 cells.";
constexpr std::string_view kNotAllowed = "import_limit: Choose comma, semicolon or tab and a file within 8 MiB.";
constexpr std::string_view kNotUtf8 = "invalid_utf8: The original is not UTF-8.";

TEST(DataReadDelimitedTable, RecordsFieldsAndQuotes) {
  const std::string empty = R"({"header":["Column 1"],"records":[]})";
  const std::string one_two = R"({"header":["a","b"],"records":[["1","2"]]})";
  struct Case {
    std::string bytes;
    bool has_header;
    std::string expected;  // the table, its width ("width 32") or the failure
  };
  const Case cases[] = {
      {"", false, empty},
      {"", true, empty},
      {"\xEF\xBB\xBF", true, empty},
      {"\xEF\xBB\xBF" "a,b\n1,2", true, one_two},
      // Every line end, with or without one after the last record.
      {"a,b\n1,2\n", true, one_two},
      {"a,b\r\n1,2\r\n", true, one_two},
      {"a,b\r1,2", true, one_two},
      {"a,b\n1,2", true, one_two},
      {"a,b\r\r\n", false, std::string(kUneven)},  // a CR and then a CRLF: an empty record between
      // Without a header every record is data.
      {"a,b\n1,2\n", false, R"({"header":["Column 1","Column 2"],"records":[["a","b"],["1","2"]]})"},
      // Line ends and delimiters inside quotes stay in the text.
      {"\"x\r\ny\",\"p\rq\",\"m\nn\",\"a,b\"\n", false,
       R"({"header":["Column 1","Column 2","Column 3","Column 4"],"records":[["x\r\ny","p\rq","m\nn","a,b"]]})"},
      {"\"say \"\"hi\"\"\",\"\",\"\"\"\"\n", false,
       R"({"header":["Column 1","Column 2","Column 3"],"records":[["say \"hi\"","","\""]]})"},
      {"\"a\"", false, R"({"header":["Column 1"],"records":[["a"]]})"},
      {"a,\n,", false, R"({"header":["Column 1","Column 2"],"records":[["a",""],["",""]]})"},
      {"\u00e9,\u00fc x", true, R"({"header":["é","ü x"],"records":[]})"},
      // Quotes only open a field.
      {"ab\"c,d", false, "invalid_csv: A quote must begin a quoted field."},
      {" \"a\"", false, "invalid_csv: A quote must begin a quoted field."},
      {"\"a\" ,b", false, "invalid_csv: Characters follow a closed quoted field."},
      {"\"a\"x", false, "invalid_csv: Characters follow a closed quoted field."},
      {"\"abc\n", false, "invalid_csv: Close the quoted field."},
      {"\"", false, "invalid_csv: Close the quoted field."},
      // A blank line is a record of one empty field: fine in one column only.
      {"a\n\nb\n", false, R"({"header":["Column 1"],"records":[["a"],[""],["b"]]})"},
      {"a\n\n", false, R"({"header":["Column 1"],"records":[["a"],[""]]})"},
      {"a,b\n\nc,d\n", false, std::string(kUneven)},
      {"a,b\nc\n", true, std::string(kUneven)},
      // Field bytes: 4,096 and 4,097, quoted or not.
      {std::string(4096, 'x'), false, R"({"header":["Column 1"],"records":[[")" + std::string(4096, 'x') + "\"]]}"},
      {"\"" + std::string(4094, 'x') + "\"\"\"", false,
       R"({"header":["Column 1"],"records":[[")" + std::string(4094, 'x') + "\\\"\"]]}"},
      {std::string(4097, 'x'), false, std::string(kBounds)},
      {"\"" + std::string(4097, 'x') + "\"", false, std::string(kBounds)},
      {repeated("\u00e9", 2049), false, std::string(kBounds)},
      // 33 fields read but make no table; a 34th is refused while reading.
      {records_of(1, 32), false, "width 32"},
      {records_of(1, 33), false, std::string(kUneven)},
      {records_of(1, 34), false, std::string(kBounds)},
      {records_of(10'001, 10), false, std::string(kTooMany)},
      {records_of(10'002, 1), true, std::string(kBounds)},
      {records_of(5'000, 21), false, std::string(kTooMany)},
      {records_of(5'000, 20), false, "width 20"},
      // Validity of the bytes comes before their reading.
      {"a,\x80", false, std::string(kNotUtf8)},
      {"\xC0\xAF", false, std::string(kNotUtf8)},
      {"\"\xED\xA0\x80", false, std::string(kNotUtf8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 40));
    const std::string read = read_table(c.bytes, U',', c.has_header);
    if (c.expected.starts_with("width ")) {
      ASSERT_TRUE(read.starts_with("{")) << read;
      EXPECT_EQ(std::to_string(nlohmann::json::parse(read).at("header").size()), c.expected.substr(6));
    } else {
      EXPECT_EQ(read, c.expected);
    }
  }
}

TEST(DataReadDelimitedTable, RecordLimitCountsDataRecordsOnly) {
  const auto with_header = data_read_delimited_table(records_of(10'001, 10), U',', true, {});
  ASSERT_TRUE(with_header) << with_header.error().message;
  EXPECT_EQ(with_header->records.size(), 10'000U);
  EXPECT_EQ(with_header->header.size(), 10U);
}

TEST(DataReadDelimitedTable, DelimitersAndInputSize) {
  EXPECT_EQ(read_table("a\tb\nc\td", U','), R"({"header":["Column 1"],"records":[["a\tb"],["c\td"]]})");
  EXPECT_EQ(read_table("a\tb,c", U'\t'), R"({"header":["Column 1","Column 2"],"records":[["a","b,c"]]})");
  EXPECT_EQ(read_table("a;b", U';'), R"({"header":["Column 1","Column 2"],"records":[["a","b"]]})");
  for (const char32_t refused : {U':', U'|', U' ', U'\u00e9', U'\0'}) {
    EXPECT_EQ(read_table("a:b", refused), kNotAllowed);
  }
  // 8 MiB exactly: 8,192 lines of 1,024 bytes.
  const std::string at_limit = repeated(std::string(1023, 'x') + "\n", 8192);
  ASSERT_EQ(at_limit.size(), kTableInputByteLimit);
  const auto read = data_read_delimited_table(at_limit, U',', false, {});
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->records.size(), 8192U);
  EXPECT_EQ(read_table(at_limit + "x"), kNotAllowed);
  // The size and the delimiter come before the bytes' validity.
  EXPECT_EQ(read_table("\x80", U':'), kNotAllowed);
}

TEST(DataReadDelimitedTable, CancelAtTheStartAndEveryFourThousandNinetySixCharacters) {
  // Characters, not bytes: 4,095 two-byte letters on their own lines are
  // read with a single look at the cancel check.
  const std::string below = repeated("\u00e9\n", 2047) + "\u00e9";
  int asked = 0;
  const auto cancel_after_start = [&asked] { return ++asked > 1; };
  EXPECT_TRUE(read_table(below, U',', false, cancel_after_start).starts_with("{"));
  EXPECT_EQ(asked, 1);
  asked = 0;
  EXPECT_EQ(read_table(below + "\n", U',', false, cancel_after_start), "canceled: Table review was canceled.");
  EXPECT_EQ(asked, 2);
  // Canceled before anything else is looked at.
  EXPECT_EQ(read_table("\x80", U':', false, [] { return true; }), "canceled: Table review was canceled.");
}

TEST(DataReadDelimitedTable, TenSecondsExactlyAreStillAllowed) {
  for (const auto& [step, characters, expected] : {
           std::tuple{std::chrono::nanoseconds(std::chrono::seconds(10)), 8191U, true},
           std::tuple{std::chrono::nanoseconds(std::chrono::seconds(10)), 8192U, false},
           std::tuple{std::chrono::nanoseconds(std::chrono::seconds(10)) + std::chrono::nanoseconds(1), 4095U, true},
           std::tuple{std::chrono::nanoseconds(std::chrono::seconds(10)) + std::chrono::nanoseconds(1), 4096U, false},
       }) {
    kelvra::test_support::ManualBudgetClock fake_clock;
    const auto start = fake_clock.instant;
    int asked = 0;
    // Each look after the first finds the clock one step further on.
    const auto advance = [&] {
      fake_clock.instant = start + step * asked++;
      return false;
    };
    const auto table = data_read_delimited_table(repeated("x\n", characters / 2) + (characters % 2 ? "x" : ""), U',',
                                                 false, advance, fake_clock);
    EXPECT_EQ(table.has_value(), expected) << characters;
    if (!expected) {
      EXPECT_EQ(table.error(), (MathError{"import_limit", "Table parsing reached its ten-second limit."}));
    }
  }
}

}  // namespace
}  // namespace kelvra::core::data::delimited_table_test
