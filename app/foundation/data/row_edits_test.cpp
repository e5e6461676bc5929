/*
 * Runs patches of corrections, removals and insertions against three small rows and a ten-column
 * table. Most tests go through edit_pets or edit_rows, which read the patch as a request would be
 * read, apply it and copy the resulting rows out. The copying test calls edit_captured_rows
 * directly, because it compares row addresses that a copy would lose. Together the tests pin the
 * order of the steps, the origin chain of a corrected cell, the refusals and the exact edge of
 * both limits.
 */
#include "app/foundation/data/row_edits.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/data/testing/data_fixtures.h"
#include "core/json/format.h"

namespace kelvra::app {
namespace {

using core::data::ColumnKind;
using core::data::Row;
using nlohmann::json;
namespace cell_value = core::data::cell_value;

// The dataset version set here is what corrected cells must name as parentVersionId.
DataContext edited_context() {
  DataContext context;
  context.id = "ctx";
  context.notebook_id = "nb";
  context.dataset_version_id = "version-1";
  return context;
}

// Three pets: rows S:row:0..2, the first with a required source.
std::vector<Row> pet_rows() {
  std::vector<Row> rows = test_support::data_rows_of(
      test_support::data_analysis_specification(),
      {{"150", "cat", "true", "a"}, {"160", "dog", "false", "b"}, {"170", "cat", "true", "c"}});
  // This is the one cell given required sources here, so keeping and dropping them can be told
  // apart.
  rows[0].cells["height"].required_sources = {json{{"kind", "draft"}, {"id", "d1"}}};
  return rows;
}

// Leaves `independent` and `missingReason` out; a test that needs one adds it to the returned
// object.
json correction(const std::string& row, const std::string& column, const std::string& text) {
  return {{"rowId", row}, {"columnId", column}, {"rawText", text}};
}

// The patch applied to rows lying in `rows`, and the edited rows copied out.
Result<std::vector<Row>> edit_rows(json patch, const core::data::DataSpecification& specification,
                                   const std::vector<Row>& rows) {
  CapturedRowView view;
  // The view borrows these rows, so `rows` must outlive it.
  for (const Row& row : rows) view.rows.push_back(&row);
  // Going through read_data_request lets a test pass malformed members, such as a number for a row
  // id or a text for a list.
  auto edited = edit_captured_rows(read_data_request(json{{"patch", std::move(patch)}}).patch, edited_context(),
                                   specification, std::move(view));
  if (!edited) return std::unexpected(std::move(edited.error()));
  // Some pointers in the edited view name copies the view itself owns, so the rows are copied out
  // before it goes out of scope.
  std::vector<Row> copied;
  for (const Row* row : edited->rows) copied.push_back(*row);
  return copied;
}

// The fixture rows are temporaries that live until this statement ends, which is enough because
// edit_rows returns copies.
Result<std::vector<Row>> edit_pets(json patch) {
  return edit_rows(std::move(patch), test_support::data_analysis_specification(), pet_rows());
}

// The captured rows are shared with the store's reader: an edit copies the
// rows it changes and leaves the others where they lie, untouched.
TEST(DataRowEdits, CopiesOnlyTheRowsItChanges) {
  // Kept as a named local so that its row addresses stay valid for the comparisons below.
  const std::vector<Row> captured = pet_rows();
  CapturedRowView view;
  for (const Row& row : captured) view.rows.push_back(&row);
  auto edited =
      edit_captured_rows(read_data_request(json{{"patch",
                                                 {{"cells", {correction("S:row:1", "note", "x"),
                                                             correction("S:row:1", "pet", "dog")}},
                                                  {"removeRowIds", {"S:row:2"}}}}})
                             .patch,
                         edited_context(), test_support::data_analysis_specification(), std::move(view));
  ASSERT_TRUE(edited) << edited.error().message;
  ASSERT_EQ(edited->rows.size(), 2U);
  // Compares addresses, not contents: the untouched row must still be the captured one.
  EXPECT_EQ(edited->rows[0], &captured[0]);
  EXPECT_EQ(edited->copies.size(), 1U);  // one copy for both corrections of the row
  EXPECT_EQ(edited->rows[1], &edited->copies.front());
  EXPECT_EQ(edited->rows[1]->cells.at("note").raw_text, "x");
  // Compared with a freshly built fixture, so a correction written through to the captured rows
  // would fail here.
  EXPECT_EQ(captured, pet_rows());
}

TEST(DataRowEdits, CorrectionsChainTheirOriginsAndKeepOrDropSources) {
  const std::vector<Row> before = pet_rows();
  // Corrects the cell that carries the required source, after an earlier correction of the same
  // cell to 152 in the patch below.
  json independent = correction("S:row:0", "height", "151");
  independent["independent"] = true;
  json marked = correction("S:row:2", "note", "n/a");
  marked["missingReason"] = "notApplicable";
  auto rows = edit_pets({{"cells", {correction("S:row:0", "height", "152"), correction("S:row:1", "indoor", "true"),
                                    independent, correction("S:row:1", "pet", "bird"), marked}}});
  ASSERT_TRUE(rows) << rows.error().message;
  // The second correction of a cell points back at the first one, which
  // points at the cell as read.
  const core::data::Cell& height = (*rows)[0].cells.at("height");
  EXPECT_EQ(height.raw_text, "151");
  EXPECT_EQ(height.value, core::data::CellValue(cell_value::Numeric{core::data::DataRational{151}}));
  // The first correction kept the source and the second, being independent, dropped it.
  EXPECT_TRUE(height.required_sources.empty());
  EXPECT_EQ(height.origin, json({{"kind", "correction"},
                                 {"parentVersionId", "version-1"},
                                 {"previousOrigin",
                                  {{"kind", "correction"},
                                   {"parentVersionId", "version-1"},
                                   {"previousOrigin", before[0].cells.at("height").origin.value()}}}}));
  // A correction without `independent` keeps the sources the old value required.
  auto first = edit_pets({{"cells", {correction("S:row:0", "height", "152")}}});
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ((*first)[0].cells.at("height").required_sources, before[0].cells.at("height").required_sources);
  EXPECT_EQ((*rows)[1].cells.at("indoor").value, core::data::CellValue(cell_value::Boolean{true}));
  // A category the column does not know is stored as an invalid value; the patch itself is not
  // refused.
  EXPECT_EQ((*rows)[1].cells.at("pet").value, core::data::CellValue(cell_value::Invalid{"unknown_category"}));
  EXPECT_EQ((*rows)[2].cells.at("note").value, core::data::CellValue(cell_value::Missing{"notApplicable"}));
  // The reason replaces the value, while the text typed for the cell is still kept.
  EXPECT_EQ((*rows)[2].cells.at("note").raw_text, "n/a");
  // A cell without a correction stays equal even though its row was copied for its neighbours.
  EXPECT_EQ((*rows)[1].cells.at("height"), before[1].cells.at("height"));
}

TEST(DataRowEdits, RemovesAfterCorrectingAndAppendsInsertedRows) {
  // Names all four columns plus `colour`, which is no column of the schema and must be left out of
  // the row.
  json inserted = {{"height", "180"}, {"pet", "dog"}, {"indoor", "false"}, {"note", "new"}, {"colour", "ignored"}};
  auto rows = edit_pets({{"cells", {correction("S:row:1", "note", "checked")}},
                         {"removeRowIds", {"S:row:1"}},
                         {"insertRows", {inserted, inserted}}});
  ASSERT_TRUE(rows) << rows.error().message;
  ASSERT_EQ(rows->size(), 4U);
  // Row 1 is corrected and removed by the same patch; the correction is accepted and the row is
  // still gone, leaving rows 0 and 2 ahead of the two inserted ones.
  EXPECT_EQ((*rows)[0].id, "S:row:0");
  EXPECT_EQ((*rows)[1].id, "S:row:2");
  for (const Row* row : {&(*rows)[2], &(*rows)[3]}) {
    EXPECT_EQ(row->id.size(), 36U + 6U) << row->id;  // a fresh source and ":row:0"
    EXPECT_EQ(row->id.substr(36), ":row:0");
    EXPECT_EQ(row->cells.size(), 4U);
    EXPECT_EQ(row->cells.at("note").raw_text, "new");
  }
  // Both rows come from the same entry, so their fresh source ids alone tell them apart.
  EXPECT_NE((*rows)[2].id, (*rows)[3].id);
  // No patch changes nothing; lists that are not arrays are empty.
  EXPECT_EQ(edit_pets(nullptr).value(), pet_rows());
  // The doubled braces build a JSON object here, not an array, so nothing is removed although a
  // captured row's id appears in it.
  EXPECT_EQ(edit_pets({{"cells", "all"}, {"removeRowIds", {{"id", "S:row:0"}}}}).value(), pet_rows());
}

TEST(DataRowEdits, RefusesTheFirstFailingEntry) {
  json unknown_reason = correction("S:row:0", "note", "x");
  unknown_reason["missingReason"] = "sourceRemoved";
  // One byte over the cell limit and paired with a valid reason: the refusal shows that the text
  // is read before the reason can replace its value.
  json long_text = correction("S:row:0", "note", std::string(core::data::kCellTextByteLimit + 1, 'x'));
  long_text["missingReason"] = "notApplicable";
  const struct {
    const char* name;
    json patch;
    std::string code;
    std::string message;
  } cases[] = {
      {"a removal naming a number", {{"removeRowIds", {0}}}, "invalid_request", "Remove rows in this dataset."},
      {"a removal of no captured row",
       {{"cells", {correction("S:row:9", "note", "x")}}, {"removeRowIds", {"S:row:9"}}},
       "invalid_request",
       "Remove rows in this dataset."},
      {"a cell without a column", {{"cells", {{{"rowId", "S:row:0"}, {"rawText", "x"}}}}}, "invalid_request",
       "Missing columnId."},
      {"an unknown column", {{"cells", {correction("S:row:0", "colour", "x")}}}, "missing_column",
       "Choose a column in this captured schema."},
      {"an unknown row", {{"cells", {correction("S:row:7", "note", "x")}}}, "invalid_request",
       "Edit a row in this captured dataset."},
      {"a cell without a text", {{"cells", {{{"rowId", "S:row:0"}, {"columnId", "note"}, {"rawText", 3}}}}},
       "invalid_request", "Missing rawText."},
      {"another missing reason", {{"cells", {unknown_reason}}}, "invalid_request",
       "Choose a supported missing reason."},
      {"a missing text too long to read", {{"cells", {long_text}}}, "cell_limit", "A cell contains more than 4096 bytes."},
      {"an inserted row without every column",
       {{"insertRows", {{{"height", "1"}, {"pet", "cat"}, {"indoor", "true"}}}}},
       "invalid_request",
       "Supply all cells for an inserted row."},
  };
  // Each patch starts from fresh rows, so no case depends on another. The case that corrects and
  // removes the unknown row 9 expects the removal message, which fixes removals as the first of
  // the two checks.
  for (const auto& c : cases) {
    auto rows = edit_pets(c.patch);
    ASSERT_FALSE(rows) << c.name;
    EXPECT_EQ(rows.error().code, c.code) << c.name;
    EXPECT_EQ(rows.error().message, c.message) << c.name;
  }
}

// Ten text columns c0..c9 over three rows.
core::data::DataSpecification wide_specification() {
  std::vector<core::data::Column> columns;
  for (int i = 0; i < 10; ++i) columns.push_back(test_support::data_column("c" + std::to_string(i), ColumnKind::Text));
  return test_support::data_specification(std::move(columns));
}

TEST(DataRowEdits, KeepsOneEditWithinItsSizeAndCellLimits) {
  const core::data::DataSpecification specification = wide_specification();
  // One value per column, used for all three rows; row ids again run from S:row:0 to S:row:2.
  const std::vector<std::string> record(10, "v");
  const std::vector<Row> rows = test_support::data_rows_of(specification, {record, record, record});
  json inserted = json::object();
  for (const auto& column : specification.columns) inserted[column.id] = "w";
  // Builds a patch with the given number of corrections plus two removals and three insertions.
  // Over ten columns those five rows count 50 cells, so the patch touches corrections + 50.
  const auto patch_of = [&](std::size_t corrections) {
    json cells = json::array();
    // The column index wraps at ten, so 950 corrections fall on the same ten cells again and again
    // and still count one by one. They go to row 2, the row that is not removed.
    for (std::size_t i = 0; i < corrections; ++i) cells.push_back(correction("S:row:2", "c" + std::to_string(i % 10), "x"));
    return json{{"cells", cells}, {"removeRowIds", {"S:row:0", "S:row:1"}}, {"insertRows", {inserted, inserted, inserted}}};
  };
  const auto edit = [&](json patch) { return edit_rows(std::move(patch), specification, rows); };
  // 950 + 50 is exactly 1,000, the largest count accepted; 951 below makes 1,001.
  auto within = edit(patch_of(950));
  ASSERT_TRUE(within) << within.error().message;
  // Three rows less two removed plus three inserted.
  EXPECT_EQ(within->size(), 4U);
  EXPECT_EQ(edit(patch_of(951)).error().message, "Keep one edit within 1,000 cells.");

  // {"pad":"…"} is its padding and ten bytes more.
  const auto padded = [](std::size_t bytes) { return json{{"pad", std::string(bytes - 10, 'p')}}; };
  // Checks the padding arithmetic first, so that the two edits below really sit at the limit and
  // one byte past it.
  ASSERT_EQ(core::json_value_text_size(padded(kDataRowEditByteLimit)), kDataRowEditByteLimit);
  // The patch holds no list at all, yet its whole text counts toward the size limit.
  EXPECT_TRUE(edit(padded(kDataRowEditByteLimit)));
  EXPECT_EQ(edit(padded(kDataRowEditByteLimit + 1)).error().message, "Keep one edit within 128 KiB.");
}

}  // namespace
}  // namespace kelvra::app
