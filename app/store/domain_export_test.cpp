/*
 * Fills the domain tables for two notebooks with raw SQL, exports one and compares every key with
 * the rows inserted for it. A table of key, table name and row shape drives both the inserts and
 * the expectations, while the two head tables are written and checked by hand because their output
 * is built from columns. A second test stores broken JSON and expects the export to fail.
 */
#include "app/store/domain_export.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/testing/notebook_fixture.h"

namespace kelvra::app::domain_export_test {
namespace {

using testing::TestNotebook;

// ASSERT_TRUE needs a function returning void and leaves only this helper: a failed statement
// marks the test as failed, but the caller carries on.
void run(TestNotebook& fixture, const std::string& sql, const SqlParams& params) {
  auto done = store_execute(fixture.connection(), sql, params);
  ASSERT_TRUE(done.has_value()) << sql << ": " << done.error().message;
}

// How the rows of a table are keyed: a record table holds many records per
// notebook, a view state one row per notebook, and the probability runs name
// their request.
enum class Shape { Records, ViewState, Runs };

struct TableKey {
  std::string_view key;
  std::string_view table;
  Shape shape;
};

// Lists each exported key except mathDocumentHeads and pageMarkingHeads. A table added to the
// export needs a row here too, or the key count in the first test no longer matches.
constexpr TableKey kTables[] = {
    {"mathDocuments", "math_documents", Shape::Records},
    {"mathItems", "math_items", Shape::Records},
    {"mathContexts", "math_contexts", Shape::Records},
    {"workingSteps", "math_steps", Shape::Records},
    {"mathEvidence", "math_evidence", Shape::Records},
    {"mathReviewBatches", "math_review_batches", Shape::Records},
    {"mathViewState", "math_view_state", Shape::ViewState},
    {"logicProofVersions", "logic_proof_versions", Shape::Records},
    {"logicChecks", "logic_checks", Shape::Records},
    {"logicModels", "logic_models", Shape::Records},
    {"logicViewState", "logic_view_state", Shape::ViewState},
    {"algebraScopes", "algebra_scope_versions", Shape::Records},
    {"algebraSystems", "algebra_system_versions", Shape::Records},
    {"algebraViewState", "algebra_view_state", Shape::ViewState},
    {"geometryConstructions", "geometry_constructions", Shape::Records},
    {"geometryViewState", "geometry_view_state", Shape::ViewState},
    {"sequenceContexts", "sequence_contexts", Shape::Records},
    {"sequenceViewState", "sequence_view_state", Shape::ViewState},
    {"integerContexts", "integer_contexts", Shape::Records},
    {"integerViewState", "integer_view_state", Shape::ViewState},
    {"countingContexts", "counting_contexts", Shape::Records},
    {"countingViewState", "counting_view_state", Shape::ViewState},
    {"probabilityRuns", "probability_runs", Shape::Runs},
    {"probabilityContexts", "probability_contexts", Shape::Records},
    {"probabilityViewState", "probability_view_state", Shape::ViewState},
    {"dataAssets", "data_assets", Shape::Records},
    {"dataAssetChunks", "data_asset_chunks", Shape::Records},
    {"dataImports", "data_imports", Shape::Records},
    {"dataVersions", "data_versions", Shape::Records},
    {"dataChunks", "data_chunks", Shape::Records},
    {"dataContexts", "data_contexts", Shape::Records},
    {"dataSourceDependencies", "data_source_dependencies", Shape::Records},
    {"dataViewState", "data_view_state", Shape::ViewState},
    {"pageMarkings", "page_markings", Shape::Records},
};

// The values are positional, so their order has to match the table's columns. A table name cannot
// be a bound parameter and is joined into the text from the constants above. For a view state the
// id is ignored, since the notebook id is its key.
void insert_row(TestNotebook& fixture, const TableKey& table, const std::string& notebook_id, const std::string& id,
                const std::string& data) {
  const std::string name(table.table);
  switch (table.shape) {
    case Shape::Records:
      run(fixture, "INSERT INTO " + name + " VALUES(?1,?2,?3)", {id, notebook_id, data});
      break;
    case Shape::ViewState:
      run(fixture, "INSERT INTO " + name + " VALUES(?1,?2)", {notebook_id, data});
      break;
    case Shape::Runs:
      run(fixture, "INSERT INTO " + name + " VALUES(?1,?2,?3,?4)", {id, notebook_id, "req-" + id, data});
      break;
  }
}

TEST(DomainExportTest, EveryTableOfTheNotebookInInsertionOrder) {
  TestNotebook fixture;
  const std::string mine = fixture.notebook_id;
  const std::string other = testing::add_test_notebook(fixture.store, "Other");

  for (const TableKey& table : kTables) {
    const std::string key(table.key);
    // The other notebook's row goes in first, so a query lacking the notebook filter would show it
    // at the front of the array.
    insert_row(fixture, table, other, key + "-other", R"({"notebook":"other"})");
    // Ids against insertion order, so an order by id would show.
    insert_row(fixture, table, mine, key + "-z", R"({"n":1})");
    // A view state keeps one row per notebook, so a second insert is made only for the other
    // shapes.
    if (table.shape != Shape::ViewState) insert_row(fixture, table, mine, key + "-a", R"({"n":[2,{"b":1,"a":0}]})");
  }
  run(fixture, "INSERT INTO math_document_heads VALUES(?1,'mathDocuments-z')", {mine});
  run(fixture, "INSERT INTO math_document_heads VALUES(?1,NULL)", {other});
  // Page p2 is inserted before p1, so sorting by page key instead of rowid would reverse the
  // expected array.
  run(fixture, "INSERT INTO page_marking_heads VALUES(?1,'p2','pageMarkings-a')", {mine});
  run(fixture, "INSERT INTO page_marking_heads VALUES(?1,'p1','pageMarkings-z')", {mine});
  run(fixture, "INSERT INTO page_marking_heads VALUES(?1,'p1','pageMarkings-other')", {other});

  nlohmann::json state = nlohmann::json::object();
  auto added = store_read_domain_export(fixture.connection(), mine, state);
  ASSERT_TRUE(added.has_value()) << added.error().message;
  // The 34 listed tables and the two heads make 36 keys; an exported key missing from kTables is
  // caught here, as the loop below would not look for it.
  EXPECT_EQ(state.size(), std::size(kTables) + 2);

  const nlohmann::json one = nlohmann::json::parse(R"({"n":1})");
  // Written with a before b, unlike the inserted text: the comparison is between parsed values,
  // where the order of object members does not count.
  const nlohmann::json two = nlohmann::json::parse(R"({"n":[2,{"a":0,"b":1}]})");
  for (const TableKey& table : kTables) {
    SCOPED_TRACE(table.key);
    const nlohmann::json expected =
        table.shape == Shape::ViewState ? nlohmann::json::array({one}) : nlohmann::json::array({one, two});
    EXPECT_EQ(state[std::string(table.key)], expected);
  }
  EXPECT_EQ(state["mathDocumentHeads"], nlohmann::json::parse(R"([{"documentId":"mathDocuments-z"}])"));
  EXPECT_EQ(state["pageMarkingHeads"], nlohmann::json::parse(R"([{"markingId":"pageMarkings-a","pageKey":"p2"},
      {"markingId":"pageMarkings-z","pageKey":"p1"}])"));

  // The other notebook's head without a document reads as a null id.
  nlohmann::json other_state = nlohmann::json::object();
  ASSERT_TRUE(store_read_domain_export(fixture.connection(), other, other_state).has_value());
  EXPECT_EQ(other_state["mathDocumentHeads"], nlohmann::json::parse(R"([{"documentId":null}])"));
}

// The stored text breaks off after a key's colon. The insert accepts it, so the fault surfaces
// only when the export parses the row, and one such row in one table is enough to fail the call.
TEST(DomainExportTest, ARowThatIsNoJsonFailsTheExport) {
  TestNotebook fixture;
  run(fixture, "INSERT INTO geometry_view_state VALUES(?1,'{\"lens\":')", {fixture.notebook_id});
  nlohmann::json state = nlohmann::json::object();
  auto added = store_read_domain_export(fixture.connection(), fixture.notebook_id, state);
  ASSERT_FALSE(added.has_value());
  EXPECT_EQ(added.error().code, "invalid_data");
  EXPECT_EQ(added.error().message, "The notebook command or stored record is invalid.");
}

}  // namespace
}  // namespace kelvra::app::domain_export_test
