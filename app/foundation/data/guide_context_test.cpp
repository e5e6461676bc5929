/*
 * Builds a guide snapshot from a test notebook, loads a workspace from it, and compares that
 * workspace with the notebook the snapshot was taken from. One test covers a whole snapshot, one
 * replaces or removes single members to tell required ones from optional ones, and one adds a
 * captured probability model. The snapshot is edited as plain JSON before the load, so the
 * notebook keeps the values the results are checked against.
 */
#include "app/foundation/data/guide_context.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/finite_items/probability_item.h"
#include "app/testing/data_documents.h"
#include "app/testing/probability_items.h"

namespace kelvra::app::data_guide_context_test {
namespace {

using nlohmann::json;
using testing::DataDocumentBuilder;

// The source revision is set here, beside what the builder supplies, so that the first test can
// tell a read revision from the empty default.
json pets_snapshot(DataDocumentBuilder& notebook) {
  json snapshot = notebook.guide_snapshot("d");
  snapshot["sourceRevisionId"] = "ink@7";
  return snapshot;
}

TEST(DataGuideContext, TheSnapshotAloneGivesTheCapturedWorkspace) {
  DataDocumentBuilder notebook;
  notebook.pets();
  auto workspace = load_data_guide_context(pets_snapshot(notebook));
  ASSERT_TRUE(workspace) << workspace.error().message;
  ASSERT_EQ(workspace->items.size(), 1U);
  EXPECT_EQ(workspace->items.front(), notebook.item("d"));
  EXPECT_EQ(workspace->data_contexts, notebook.state.data_contexts);
  EXPECT_EQ(workspace->data_versions, notebook.state.data_versions);
  EXPECT_EQ(testing::chunk_rows_of(*workspace), notebook.written_chunks());
  EXPECT_EQ(workspace->notebook_id, "nb");
  EXPECT_EQ(workspace->current_draft.id, "captured");
  EXPECT_EQ(workspace->source_revision_id, "ink@7");
  EXPECT_EQ(workspace->notation, "pt");
  // Read from the snapshot, not from the notebook as it is now.
  EXPECT_FALSE(workspace->document);
  EXPECT_TRUE(workspace->probability_contexts.empty());
}

TEST(DataGuideContext, MembersThatDoNotReadAreRefused) {
  DataDocumentBuilder notebook;
  notebook.pets();
  const json whole = pets_snapshot(notebook);
  // One member of a whole snapshot is changed per case, so a refusal can be traced to that member;
  // `answer` is the error code, or "read" when the load succeeds.
  struct Case {
    const char* key;
    json value;  // null: removed
    const char* answer;
  };
  const Case cases[] = {
      {"item", nullptr, "invalid_data"},
      {"context", nullptr, "invalid_data"},
      {"dataset", json::array(), "invalid_data"},
      // Absent even where the version has no chunks; an empty map reads.
      {"localChunks", nullptr, "invalid_data"},
      {"localChunks", json::array(), "invalid_data"},
      {"localChunks", {{"d-chunk-0", {{{"id", 3}}}}}, "invalid_data"},
      {"localChunks", json::object(), "read"},
      {"sourceRevisionId", 7, "read"},
      // A model that is not an object is no model.
      {"model", "w", "read"},
      {"model", nullptr, "read"},
  };
  for (const Case& c : cases) {
    json snapshot = whole;
    if (c.value.is_null()) {
      snapshot.erase(c.key);
    } else {
      snapshot[c.key] = c.value;
    }
    // The dataset has to agree with the empty map: its chunk list and row count are emptied too,
    // so the case tests the map itself and not rows the version names but the map lacks.
    if (std::string(c.key) == "localChunks" && std::string(c.answer) == "read") {
      snapshot["dataset"]["chunks"] = json::array();
      snapshot["dataset"]["rowCount"] = 0;
    }
    auto workspace = load_data_guide_context(snapshot);
    EXPECT_EQ(workspace ? "read" : workspace.error().code, c.answer) << c.key << " " << c.value.dump();
    if (workspace) {
      EXPECT_TRUE(workspace->probability_contexts.empty()) << c.key;
      // The number 7 is not text, so it is dropped rather than refused.
      if (std::string(c.key) == "sourceRevisionId") {
        EXPECT_EQ(workspace->source_revision_id, "");
      }
    }
  }
}

TEST(DataGuideContext, ACapturedModelJoinsItsProbabilityRecords) {
  testing::ProbabilityItemsBuilder probability;
  probability.weighted("w");
  auto captured = load_probability_item_context(probability.workspace(),
                                                read_item_request(testing::ProbabilityItemsBuilder::request("w")));
  ASSERT_TRUE(captured) << captured.error().message;
  DataDocumentBuilder notebook;
  notebook.pets();
  json snapshot = pets_snapshot(notebook);
  snapshot["model"] = *captured;

  auto workspace = load_data_guide_context(snapshot);
  ASSERT_TRUE(workspace) << workspace.error().message;
  // The data item first, then the model's members and its item.
  EXPECT_EQ(workspace->items.front().id, "d@1");
  EXPECT_EQ(workspace->items.back().id, "w@1");
  ASSERT_EQ(workspace->probability_contexts.size(), 1U);
  EXPECT_EQ(workspace->probability_contexts.front(), probability.context("w"));
  // The scope comes from the model and the data context from the snapshot: neither is lost or
  // doubled by the join.
  EXPECT_EQ(workspace->scopes.size(), 1U);
  EXPECT_EQ(workspace->data_contexts.size(), 1U);

  // An object is read as a model, so one lacking its context fails the whole load, unlike the text
  // "w" above, which is ignored.
  snapshot["model"].erase("context");
  auto broken = load_data_guide_context(snapshot);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().code, "invalid_data");
}

}  // namespace
}  // namespace kelvra::app::data_guide_context_test
