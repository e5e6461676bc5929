/*
 * Exercises the reading of cells and tables and the dataset check through their public functions.
 * Values and rows are compared as JSON text, and failures by code and message, so a change of
 * wording or of the order of checks shows up here. The check's cases start from rows that the
 * table reader made and break them on purpose, while the limit tests build inputs that land
 * exactly on a limit and then one step past it. Most tests run a list of cases in one loop, with a
 * trace naming the case that failed.
 */
#include "core/data/cells.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/data/data_json.h"
#include "core/data/testing/data_fixtures.h"
#include "core/json/codec.h"

namespace kelvra::core::data::cells_test {
namespace {

using kelvra::test_support::data_specification;

Column column_of(std::string id, ColumnKind kind) { return kelvra::test_support::data_column(std::move(id), kind); }

// The value read from `text` as its JSON, or "code: message".
std::string cell_value_text(const Column& column, std::string_view text) {
  // The null pointer becomes a JSON null origin, which the value read does not depend on.
  const auto cell = data_parse_cell(column, text, nullptr, {});
  if (!cell) return cell.error().code + ": " + cell.error().message;
  // Runs for every text that gives a cell, so each case also proves that the raw text is kept
  // untrimmed, even when the value is missing or invalid.
  EXPECT_EQ(cell->raw_text, text);
  return wire_write_cell_value_value(cell->value).dump();
}

// Columns that differ in one or a few settings read the same or similar texts, so a changed result
// can be traced to a setting: "2,5" is a number with a comma as decimal mark, and "2.5" is then
// invalid.
TEST(DataParseCell, TextsByColumnKindAndReadingSettings) {
  Column numeric = column_of("n", ColumnKind::Numeric);
  Column trimmed = numeric;
  trimmed.interpretation.trim_whitespace = true;
  trimmed.interpretation.missing_tokens = {"NA"};
  Column comma = numeric;
  comma.interpretation.decimal_mark = ",";
  Column text = column_of("t", ColumnKind::Text);
  Column text_na = text;
  text_na.interpretation.missing_tokens = {"NA", ""};
  Column category = column_of("c", ColumnKind::Categorical);
  category.category_levels = {{"f", "Female"}, {"m", "Male"}};
  // Covers three routes: "F" is mapped to a level, "f" is a level id with no mapping, and "G" is
  // mapped to "g", which is no level. The label "Female" is not accepted as an id.
  category.interpretation.category_token_map = {{"F", "f"}, {"G", "g"}};
  category.interpretation.missing_tokens = {"NA"};
  // Keeps the boolean tokens that the fixture gives it, which the cases show to include "true" and
  // "false" in lower case. The next column replaces that map, and then "true" is unknown.
  Column truth = column_of("b", ColumnKind::Boolean);
  Column yes_no = truth;
  yes_no.interpretation.boolean_token_map = {{"yes", true}, {"no", false}};
  yes_no.interpretation.missing_tokens = {"NA"};

  // The expected texts list their keys alphabetically, "code" before "kind", because the JSON
  // library's default object sorts them when dumped.
  const std::string blank = R"({"kind":"missing","reason":"blank"})";
  const std::string not_recorded = R"({"kind":"missing","reason":"notRecorded"})";
  const std::string bad_number = R"({"code":"invalid_number","kind":"invalid"})";
  // 2.5 is held as the exact fraction 5/2, its parts written as strings, so no rounding can hide
  // in the comparison.
  const std::string five_halves = R"({"kind":"numeric","value":{"denominator":"2","numerator":"5"}})";
  struct Case {
    const Column* column;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {&numeric, "2.5", five_halves},
      {&numeric, "2.5 ", bad_number},
      {&trimmed, "2.5 ", five_halves},
      {&trimmed, "\u00a02.5\u2003\t", five_halves},
      {&comma, "2,5", five_halves},
      {&comma, "2.5", bad_number},
      {&numeric, "", blank},
      {&numeric, "   ", bad_number},
      {&trimmed, "   ", blank},
      {&text, "   ", R"({"kind":"text","value":"   "})"},
      {&text, "", blank},
      {&text_na, "", blank},  // blank before a missing token that is empty
      {&numeric, "NA", bad_number},
      {&trimmed, " NA ", not_recorded},
      {&trimmed, "na", bad_number},
      {&text_na, "NA", not_recorded},
      {&category, "NA", not_recorded},
      {&yes_no, "NA", not_recorded},
      {&category, "f", R"({"kind":"categorical","value":"f"})"},
      {&category, "F", R"({"kind":"categorical","value":"f"})"},
      {&category, "m", R"({"kind":"categorical","value":"m"})"},
      {&category, "x", R"({"code":"unknown_category","kind":"invalid"})"},
      {&category, "Female", R"({"code":"unknown_category","kind":"invalid"})"},
      {&category, "G", R"({"code":"unknown_category","kind":"invalid"})"},  // mapped to no level
      {&truth, "true", R"({"kind":"boolean","value":true})"},
      {&truth, "false", R"({"kind":"boolean","value":false})"},
      {&truth, "True", R"({"code":"unknown_boolean","kind":"invalid"})"},
      {&yes_no, "yes", R"({"kind":"boolean","value":true})"},
      {&yes_no, "true", R"({"code":"unknown_boolean","kind":"invalid"})"},
      {&text, std::string(4096, 'x'), R"({"kind":"text","value":")" + std::string(4096, 'x') + "\"}"},
      {&text, std::string(4097, 'x'), "cell_limit: A cell contains more than 4096 bytes."},
      // The raw text counts, before trimming.
      {&trimmed, std::string(4096, ' ') + "1", "cell_limit: A cell contains more than 4096 bytes."},
  };
  for (const auto& c : cases) {
    // Cut to 20 bytes so that the cases with thousands of characters do not flood the trace.
    SCOPED_TRACE(c.column->id + " <" + c.text.substr(0, 20) + ">");
    EXPECT_EQ(cell_value_text(*c.column, c.text), c.expected);
  }
  // A whole cell this time: the trimming changes the value, to 3/1, but not the raw text " 3 ",
  // and the origin and required sources come back as given.
  const auto kept = data_parse_cell(trimmed, " 3 ", nlohmann::json{{"field", 2}}, {nlohmann::json("s1")});
  ASSERT_TRUE(kept);
  EXPECT_EQ(wire_write_data_cell_value(*kept).dump(),
            R"({"origin":{"field":2},"rawText":" 3 ","requiredSources":["s1"],)"
            R"("value":{"kind":"numeric","value":{"denominator":"1","numerator":"3"}}})");
}

// The columns stand in the order mass, kind, the reverse of their alphabetical order. Field
// numbers therefore cannot be confused with the order in which a row's cells are written.
DataSpecification two_column_specification() {
  Column kind = column_of("kind", ColumnKind::Categorical);
  kind.category_levels = {{"cat", "Cat"}, {"dog", "Dog"}};
  return data_specification({column_of("mass", ColumnKind::Numeric), kind});
}

// Texts that do not fit their column leave the table readable, whereas a wrong field count, an
// overlong text or an invalid specification yields no rows at all.
TEST(DataParseTable, RowsNamedBySourceAndRecord) {
  const DataSpecification specification = two_column_specification();
  // Record 1 has a text that is no number, and record 2 a blank and an unknown category; all three
  // rows must still come back.
  const auto rows = data_parse_table(specification, {{"4.5", "cat"}, {"x", "dog"}, {"", "cow"}}, "S");
  ASSERT_TRUE(rows) << rows.error().message;
  ASSERT_EQ(rows->size(), 3U);
  std::string written;
  // This writer puts the members in an order of its own, "id" before "cells" and "rawText" before
  // "value", so the expected text differs in layout from the dumped JSON above. The cell of "kind"
  // is written first yet names field 1, its place in the specification.
  ASSERT_TRUE(wire_write_data_row_json(rows->at(2), written));
  EXPECT_EQ(written,
            R"({"id":"S:row:2","cells":{"kind":{"rawText":"cow","value":{"kind":"invalid","code":"unknown_category"},)"
            R"("origin":{"field":1,"record":2,"sourceId":"S"},"requiredSources":[]},)"
            R"("mass":{"rawText":"","value":{"kind":"missing","reason":"blank"},)"
            R"("origin":{"field":0,"record":2,"sourceId":"S"},"requiredSources":[]}},)"
            R"("origin":{"record":2,"sourceId":"S"}})");
  EXPECT_EQ(rows->at(0).id, "S:row:0");
  EXPECT_EQ(rows->at(1).cells.at("mass").value, CellValue{cell_value::Invalid{"invalid_number"}});
  // No records is a valid table with no rows, not an error.
  EXPECT_TRUE(data_parse_table(specification, {}, "S").value().empty());

  struct Case {
    std::vector<std::vector<std::string>> records;
    MathError expected;
  };
  // In the first case record 0 is sound and record 1 is short, so a late fault discards the rows
  // already made.
  const Case failures[] = {
      {{{"1", "cat"}, {"2"}}, {"invalid_rows", "Map every source field to a reviewed column."}},
      {{{"1", "cat", "3"}}, {"invalid_rows", "Map every source field to a reviewed column."}},
      {{{"1", std::string(4097, 'c')}}, {"cell_limit", "A cell contains more than 4096 bytes."}},
  };
  for (const auto& [records, expected] : failures) {
    const auto read = data_parse_table(specification, records, "S");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), expected);
  }
  DataSpecification unnamed = specification;
  // A name of one space is enough to fail the specification, although the record itself is sound.
  unnamed.name = " ";
  EXPECT_EQ(data_parse_table(unnamed, {{"1", "cat"}}, "S").error().code, "invalid_data_schema");
}

// These rows have already passed the whole check inside data_parse_table, so a later failure comes
// from the change made to them. value() throws if the reading itself fails.
std::vector<Row> sample_rows(const DataSpecification& specification) {
  return data_parse_table(specification, {{"1", "cat"}, {"2/3", "dog"}}, "S").value();
}

// Each case applies its change to fresh copies and expects either a pass or one exact error. Cases
// with two faults fix which of them is reported.
TEST(DataCheckDataset, RowsAgreeWithTheirColumns) {
  const DataSpecification specification = two_column_specification();
  using Change = std::function<void(DataSpecification&, std::vector<Row>&)>;
  // Sets the value of the second row's categorical cell and leaves its raw text "dog" alone, so
  // the check is seen to judge the value and not to read the text again. The value is captured by
  // copy because the returned function outlives the argument.
  const auto second_kind = [](CellValue value) {
    return [value](DataSpecification&, std::vector<Row>& rows) { rows[1].cells.at("kind").value = value; };
  };
  const std::string distinct = "Each observation needs a distinct identity and one cell per column.";
  const std::string differs = "A cell differs from its reviewed meaning.";
  mpz_class big;
  mpz_ui_pow_ui(big.get_mpz_t(), 2, 256);  // 257 bits
  struct Case {
    std::string_view label;
    Change change;
    std::string expected;  // "code: message", or empty when the rows pass
  };
  const Case cases[] = {
      {"as read", [](DataSpecification&, std::vector<Row>&) {}, ""},
      {"repeated id", [](DataSpecification&, std::vector<Row>& rows) { rows[1].id = rows[0].id; },
       "invalid_rows: " + distinct},
      {"empty id", [](DataSpecification&, std::vector<Row>& rows) { rows[0].id = ""; }, "invalid_rows: " + distinct},
      {"a cell too many",
       [](DataSpecification&, std::vector<Row>& rows) { rows[0].cells["extra"] = rows[0].cells.at("mass"); },
       "invalid_rows: " + distinct},
      {"another column's cell",
       [](DataSpecification&, std::vector<Row>& rows) {
         // One cell is added and one erased, so the row still has two cells and passes the count;
         // the lookup by column is what finds the gap.
         rows[1].cells["other"] = rows[1].cells.at("mass");
         rows[1].cells.erase("mass");
       },
       "invalid_rows: Missing column in row."},
      {"a removed level",
       [](DataSpecification& s, std::vector<Row>&) { s.columns[1].category_levels.pop_back(); },
       "invalid_rows: " + differs},
      {"a number in a categorical column", second_kind(cell_value::Numeric{DataRational{1}}),
       "invalid_rows: " + differs},
      {"a text in a categorical column", second_kind(cell_value::Text{"dog"}), "invalid_rows: " + differs},
      {"a boolean in a categorical column", second_kind(cell_value::Boolean{true}), "invalid_rows: " + differs},
      {"an unknown missing reason", second_kind(cell_value::Missing{"lost"}), "invalid_rows: " + differs},
      {"not applicable", second_kind(cell_value::Missing{"notApplicable"}), ""},
      {"source removed", second_kind(cell_value::Missing{"sourceRemoved"}), ""},
      {"invalid with any code", second_kind(cell_value::Invalid{"anything"}), ""},
      {"a number of 257 bits",
       [big](DataSpecification&, std::vector<Row>& rows) {
         // The column is numeric, so the kind agrees and the size of the number is the sole reason
         // for the refusal.
         rows[0].cells.at("mass").value = cell_value::Numeric{DataRational{mpq_class(big)}};
       },
       "invalid_rows: " + differs},
      {"a raw text of 4,097 bytes",
       [](DataSpecification&, std::vector<Row>& rows) { rows[1].cells.at("kind").raw_text = std::string(4097, 'd'); },
       "data_limit: Keep each cell within 4096 bytes."},
      {"disagreement before the raw text's size",
       [](DataSpecification&, std::vector<Row>& rows) {
         // The same cell breaks both rules, and the error names the value: agreement is tested
         // before length.
         rows[1].cells.at("kind").raw_text = std::string(4097, 'd');
         rows[1].cells.at("kind").value = cell_value::Text{"d"};
       },
       "invalid_rows: " + differs},
      {"a first row's fault before a second's",
       [](DataSpecification&, std::vector<Row>& rows) {
         // The length is the last test within a row and the id the first, so this result shows
         // that row 0 is finished before row 1 is begun.
         rows[0].cells.at("mass").raw_text = std::string(4097, 'd');
         rows[1].id = "";
       },
       "data_limit: Keep each cell within 4096 bytes."},
      {"an origin nested past the writer's depth",
       [](DataSpecification&, std::vector<Row>& rows) {
         // An empty array wrapped 200 times. The row checks do not look at a row's origin, so this
         // is noticed when the size of the JSON text is taken, after all rows have passed.
         nlohmann::json nested = nlohmann::json::array();
         for (int depth = 0; depth < 200; ++depth) nested = nlohmann::json::array({nested});
         rows[1].origin = nested;
       },
       "invalid_rows: Unable to encode rows."},
      {"an invalid specification", [](DataSpecification& s, std::vector<Row>&) { s.origin_kind = "found"; },
       "invalid_data_schema: Use bounded descriptions and a supported origin."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    DataSpecification changed = specification;
    // Made from the unchanged specification, so a case that alters the specification sets it
    // against rows that were right before.
    std::vector<Row> rows = sample_rows(specification);
    c.change(changed, rows);
    const auto checked = data_check_dataset(changed, rows);
    if (c.expected.empty()) {
      EXPECT_TRUE(checked) << checked.error().message;
    } else {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error().code + ": " + checked.error().message, c.expected);
    }
  }
}

// Tests the row limit and the cell limit, separately and together, with cells as small as possible
// so that the snapshot's size does not interfere.
TEST(DataCheckDataset, RowAndCellCounts) {
  const auto specification_of = [](std::size_t width) {
    std::vector<Column> columns;
    for (std::size_t at = 0; at < width; ++at) columns.push_back(column_of("c" + std::to_string(at), ColumnKind::Text));
    return data_specification(columns);
  };
  // Rows of one text cell "x" per column, made without the table reader.
  const auto rows_of = [](const DataSpecification& specification, std::size_t count) {
    // One row serves as the pattern for all; just the ids are then made distinct, as the check
    // would otherwise refuse the copies.
    Row row;
    for (const Column& column : specification.columns) {
      row.cells.emplace(column.id, Cell{"x", cell_value::Text{"x"}, nullptr, {}});
    }
    std::vector<Row> rows(count, row);
    for (std::size_t at = 0; at < count; ++at) rows[at].id = std::to_string(at);
    return rows;
  };
  struct Case {
    std::size_t rows;
    std::size_t width;
    bool passes;
  };
  // 10,000 rows of 10 meet both limits at once. 3,125 rows of 32 make 100,000 cells, and one row
  // more makes 100,032. 10,001 rows of one column break the row limit alone.
  for (const auto& [count, width, passes] : {Case{10'000, 10, true}, Case{3'125, 32, true}, Case{3'126, 32, false},
                                             Case{10'001, 1, false}}) {
    SCOPED_TRACE(std::to_string(count) + " x " + std::to_string(width));
    const DataSpecification specification = specification_of(width);
    const auto checked = data_check_dataset(specification, rows_of(specification, count));
    EXPECT_EQ(checked.has_value(), passes);
    if (!passes) {
      EXPECT_EQ(checked.error(), (MathError{"data_limit", "Use at most 10,000 rows and 100,000 cells."}));
    }
  }
  // The table road applies the same check.
  EXPECT_EQ(data_parse_table(specification_of(1), std::vector<std::vector<std::string>>(10'001, {""}), "S")
                .error()
                .code,
            "data_limit");
}

// The rows' JSON text may reach 32 MiB exactly, and not a byte more.
TEST(DataCheckDataset, SnapshotOfThirtyTwoMebibytes) {
  const DataSpecification specification = data_specification({column_of("t", ColumnKind::Text)});
  constexpr std::size_t kRows = 10'000;
  std::vector<Row> rows;
  rows.reserve(kRows);
  for (std::size_t at = 0; at < kRows; ++at) {
    // 3,200 bytes in 10,000 rows give 32,000,000, which leaves 1,554,432 for the JSON around them
    // and the growth below. The value is an invalid code of fixed length; a text value would
    // repeat the raw text and count each byte twice.
    rows.push_back(Row{std::to_string(at), {{"t", Cell{std::string(3'200, 'x'), cell_value::Invalid{"x"}, nullptr, {}}}},
                       nullptr});
  }
  std::size_t size = json_text_size(rows).value();
  // If the rows started at or over the limit, the loop would add nothing and the test would prove
  // nothing.
  ASSERT_LT(size, kDatasetSnapshotByteLimit);
  // Each byte more of a raw text is a byte more of the text.
  for (std::size_t at = 0; size < kDatasetSnapshotByteLimit; at = (at + 1) % kRows) {
    // With at most 700 bytes more a cell holds 3,900, under the limit of 4,096. At most 2,221 rows
    // need to grow, so none is reached twice, and the last step takes just what remains.
    const std::size_t grow = std::min<std::size_t>(kDatasetSnapshotByteLimit - size, 700);
    rows[at].cells.at("t").raw_text.append(grow, 'x');
    size += grow;
  }
  // Measured again, so the sum kept in the loop is not taken on trust.
  ASSERT_EQ(json_text_size(rows).value(), kDatasetSnapshotByteLimit);
  EXPECT_TRUE(data_check_dataset(specification, rows));
  // The last row was not reached by the loop, so its text is far below the cell limit and the
  // snapshot's size is the one limit exceeded.
  rows.back().cells.at("t").raw_text.push_back('x');
  EXPECT_EQ(data_check_dataset(specification, rows).error(),
            (MathError{"data_limit", "Keep the interpreted snapshot within 32 MiB."}));
}

// The table road measures the rows it makes as the check measures a list
// of rows: 32 MiB exactly pass, a byte more is refused.
TEST(DataParseTable, SnapshotOfThirtyTwoMebibytes) {
  // In a numeric column a run of x is invalid, and its value holds just the error code, so
  // lengthening the text does not lengthen the value.
  const DataSpecification specification = data_specification({column_of("n", ColumnKind::Numeric)});
  // Each text is an invalid number, so a byte more of it is a byte more of
  // the rows' text.
  std::vector<std::vector<std::string>> records(10'000, {std::string(3'000, 'x')});
  // Taken from rows the reader made, so the ids and the origins with source, record and field are
  // counted too.
  std::size_t size = json_text_size(data_parse_table(specification, records, "S").value()).value();
  ASSERT_LT(size, kDatasetSnapshotByteLimit);
  for (std::size_t at = 0; size < kDatasetSnapshotByteLimit; at = (at + 1) % records.size()) {
    // 3,000 bytes plus at most 800 stay under the cell limit, and at most 4,444 of the 10,000
    // records need to grow, so none grows twice.
    const std::size_t grow = std::min<std::size_t>(kDatasetSnapshotByteLimit - size, 800);
    records[at][0].append(grow, 'x');
    size += grow;
  }
  const auto at_limit = data_parse_table(specification, records, "S");
  ASSERT_TRUE(at_limit) << at_limit.error().message;
  // Compares the reader's running measure with an independent one: the reader accepted these rows,
  // and json_text_size puts them exactly on the limit.
  ASSERT_EQ(json_text_size(*at_limit).value(), kDatasetSnapshotByteLimit);
  // This record was not lengthened, so it now holds 3,001 bytes and the refusal can come only from
  // the total.
  records.back()[0].push_back('x');
  EXPECT_EQ(data_parse_table(specification, records, "S").error(),
            (MathError{"data_limit", "Keep the interpreted snapshot within 32 MiB."}));
}

}  // namespace
}  // namespace kelvra::core::data::cells_test
