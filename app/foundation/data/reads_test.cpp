/*
 * Checks read_data_cell_origin on the pets notebook, first for a cell it should find, then for
 * each kind of refusal. Expected values come from the builder's own rows, so the tests hold no
 * cell contents themselves.
 */
#include "app/foundation/data/reads.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/testing/data_documents.h"
#include "core/data/data_json.h"

namespace kelvra::app::data_reads_test {
namespace {

using testing::DataDocumentBuilder;

TEST(DataCellOrigin, AnswersTheCapturedCell) {
  DataDocumentBuilder builder;
  builder.pets();
  const auto rows = builder.rows("d");
  ASSERT_GE(rows.size(), 3u);
  const std::string column = testing::pets_specification().columns[1].id;
  nlohmann::json args = DataDocumentBuilder::request("d");
  args["rowId"] = rows[2].id;  // in the second chunk
  args["columnId"] = column;
  auto cell = read_data_cell_origin(builder.input(), read_data_request(args));
  ASSERT_TRUE(cell) << cell.error().message;
  // Compares the written JSON forms, so a difference in any member that is written shows up in the
  // failure message.
  EXPECT_EQ(core::wire_write_data_cell_value(*cell), core::wire_write_data_cell_value(rows[2].cells.at(column)));
}

TEST(DataCellOrigin, RefusesWhatTheCapturedRowsDoNotHold) {
  DataDocumentBuilder builder;
  builder.pets();
  const std::string row = builder.rows("d")[0].id;
  // Only the item is taken from the standard request; each case adds its own row and column
  // members.
  const nlohmann::json item = DataDocumentBuilder::request("d")["item"];
  struct Case {
    std::string name;
    nlohmann::json args;
    std::string message;
  };
  // The first case lacks a column as well, yet the refusal is about the row, which fixes the order
  // of the two checks. The third names a real row so that the column check is reached.
  const Case cases[] = {
      {"an unknown row before the column", {{"item", item}, {"rowId", "nowhere"}}, "Choose a dataset row."},
      {"a row id that is no text", {{"item", item}, {"rowId", 0}, {"columnId", "x"}}, "Choose a dataset row."},
      {"no column", {{"item", item}, {"rowId", row}}, "Missing columnId."},
      {"an unknown column", {{"item", item}, {"rowId", row}, {"columnId", "nowhere"}}, "Choose a reviewed column."},
  };
  for (const Case& c : cases) {
    auto cell = read_data_cell_origin(builder.input(), read_data_request(c.args));
    ASSERT_FALSE(cell) << c.name;
    EXPECT_EQ(cell.error().code, "invalid_request") << c.name;
    EXPECT_EQ(cell.error().message, c.message) << c.name;
  }

  // Column `x` does not exist, so these arguments would be refused in any case. Getting the item's
  // and then the context's refusal instead shows that both come before the column lookup.
  const nlohmann::json args = {{"item", item}, {"rowId", row}, {"columnId", "x"}};
  nlohmann::json stale = args;
  stale["item"]["versionId"] = "d@9";
  auto stale_item = read_data_cell_origin(builder.input(), read_data_request(stale));
  ASSERT_FALSE(stale_item);
  EXPECT_EQ(stale_item.error().code, "stale_item");
  // Done after the stale item check, because it changes the notebook for the rest of the test.
  builder.state.data_contexts.clear();
  auto no_context = read_data_cell_origin(builder.input(), read_data_request(args));
  ASSERT_FALSE(no_context);
  EXPECT_EQ(no_context.error().message, "The captured dataset context is unavailable.");
}

}  // namespace
}  // namespace kelvra::app::data_reads_test
