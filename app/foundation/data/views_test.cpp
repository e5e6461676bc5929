/*
 * Checks the captured context, the item view and the guide kernel built from one notebook. Each
 * test sets up a workspace with a builder, reads a JSON request through read_data_request and
 * compares the written JSON or the refusal text. The captured context, tested first, then serves
 * as the expected value for the parts that the other two views repeat.
 */
#include "app/foundation/data/views.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/finite_items/probability_item.h"
#include "app/foundation/data/captured.h"
#include "app/testing/data_documents.h"
#include "app/testing/written_answers.h"
#include "app/testing/probability_items.h"
#include "core/data/data_json.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::data_refusal;
using testing::DataDocumentBuilder;
using testing::written_answer;

// The item "d" again as a second version whose family is version 2.
void add_data_family_two_version(DataDocumentBuilder& notebook) {
  Item later = notebook.item("d");
  // Only the id and the family version change, so the copy still leads to the context and dataset
  // recorded for "d".
  later.id = "d@2";
  (**later.meaning)["family"]["version"] = 2;
  notebook.state.items.push_back(later);
}

json data_family_two_request(json request) {
  // The request is taken by value, so the caller's own still names "d@1" afterwards.
  request["item"]["versionId"] = "d@2";
  return request;
}

TEST(DataViews, CapturedContextNamesTheItemsRecordsAndTheirSource) {
  DataDocumentBuilder notebook;
  notebook.pets();
  add_data_family_two_version(notebook);
  const json request = DataDocumentBuilder::request("d");
  auto captured = written_answer(build_captured_data_context(notebook.state, read_data_request(request)),
                                      write_captured_data_context_value);
  ASSERT_TRUE(captured) << captured.error().message;
  // Compares the whole object, so an extra key fails the test as much as a missing one. `profile`
  // is not among the fields that captured_data_context sets; it still has to appear in the written
  // form.
  EXPECT_EQ(*captured, (json{{"context", wire_write_data_context_value(notebook.context("d"))},
                             {"dataset", wire_write_data_version_value(notebook.version("d"))},
                             {"documentId", "doc"},
                             {"item", wire_write_item_value(notebook.item("d"))},
                             {"profile", testing::finite_data_profile()},
                             {"sourceRevisionId", "ink@1"}}));

  // The specification is not read: a later family still shows its context.
  auto later = written_answer(
      build_captured_data_context(notebook.state, read_data_request(data_family_two_request(request))),
      write_captured_data_context_value);
  ASSERT_TRUE(later) << later.error().message;
  EXPECT_EQ(later->at("item").at("id"), "d@2");
  const std::string reader = "invalid_request: This Data family needs a compatible reader.";
  EXPECT_EQ(data_refusal(written_answer(
                read_data_item_view(notebook.state, read_data_request(data_family_two_request(request))),
                write_data_item_view)),
            reader);
  // The kernel has read the context, chunks and rows by the time it reaches the specification, yet
  // it must end in the same refusal as the item view.
  EXPECT_EQ(data_refusal(build_data_guide_kernel(notebook.state, read_data_request(data_family_two_request(request)))),
            reader);

  // Done last because the document is not put back. The item is still found without it, and only
  // `documentId` turns null.
  notebook.state.document.reset();
  auto without_document = written_answer(build_captured_data_context(notebook.state, read_data_request(request)),
                                              write_captured_data_context_value);
  ASSERT_TRUE(without_document) << without_document.error().message;
  EXPECT_TRUE(without_document->at("documentId").is_null());
}

TEST(DataViews, EveryViewRefusesAnItemWithoutItsCapturedRecords) {
  const struct {
    const char* label;
    // Plain function pointers, so the cases capture nothing and make their edits through the two
    // references. The cases follow the order of the lookups: the item first, then its context,
    // then the dataset version.
    void (*change)(DataDocumentBuilder&, json&);
    std::string refusal;
  } cases[] = {
      {"another version", [](DataDocumentBuilder&, json& request) { request["item"]["versionId"] = "d@9"; },
       "stale_item: This item version is absent from the selected document."},
      {"another recorded context", [](DataDocumentBuilder&, json& request) { request["contextVersionId"] = "x"; },
       "stale_context: Use this item's recorded context."},
      {"a context of another notebook",
       [](DataDocumentBuilder& notebook, json&) { notebook.context("d").notebook_id = "other"; },
       "invalid_request: The captured dataset context is unavailable."},
      {"a version gone",
       [](DataDocumentBuilder& notebook, json&) { notebook.context("d").dataset_version_id = "gone"; },
       "invalid_request: The captured dataset is unavailable."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Built anew for each case, since a damaged context would otherwise carry over into the next
    // one.
    DataDocumentBuilder notebook;
    notebook.pets();
    json request = DataDocumentBuilder::request("d");
    c.change(notebook, request);
    EXPECT_EQ(data_refusal(written_answer(build_captured_data_context(notebook.state, read_data_request(request)),
                                               write_captured_data_context_value)),
              c.refusal);
    EXPECT_EQ(data_refusal(written_answer(read_data_item_view(notebook.state, read_data_request(request)),
                                               write_data_item_view)),
              c.refusal);
    // The kernel does far more than the other views, but its lookups come first, so the refusal is
    // the same.
    EXPECT_EQ(data_refusal(build_data_guide_kernel(notebook.state, read_data_request(request))), c.refusal);
  }
}

TEST(DataViews, ItemViewShowsTheSpecificationBesideTheCapturedContext) {
  DataDocumentBuilder notebook;
  notebook.pets();
  // Names no `contextVersionId`: it is optional, and the item's own recorded context is used.
  const json request = {{"item", {{"itemId", "d"}, {"versionId", "d@1"}}}};
  auto view =
      written_answer(read_data_item_view(notebook.state, read_data_request(request)), write_data_item_view);
  ASSERT_TRUE(view) << view.error().message;
  auto captured = written_answer(build_captured_data_context(notebook.state, read_data_request(request)),
                                      write_captured_data_context_value);
  ASSERT_TRUE(captured);
  EXPECT_EQ(view->at("capability"),
            (json{{"availableViews",
                   {"data", "distribution", "groups", "relationships", "model", "working", "connections"}},
                  {"status", "ready"}}));
  EXPECT_EQ(view->at("inputs"), *captured);
  // These three appear twice in the view, at the top level and inside `inputs`, and the two must
  // agree.
  for (const char* key : {"context", "dataset", "item"}) EXPECT_EQ(view->at(key), captured->at(key)) << key;
  EXPECT_EQ(view->at("notation"), "Pets");
  EXPECT_EQ(view->at("specification"), core::wire_write_data_specification_value(testing::pets_specification()));
  // Seven keys: capability, inputs, context, dataset, item, notation and specification. Adding one
  // to the view means changing this count.
  EXPECT_EQ(view->size(), 7u);
}

TEST(DataViews, GuideKernelHoldsThePreviewAndTheQualityOfEveryRow) {
  // 40 observations: the excerpt shows 32, the quality counts all 40.
  std::vector<std::vector<std::string>> records;
  for (int index = 0; index < 40; ++index) {
    // Every fourth row is a dog, from index 0 to 36, which makes 10 dogs and 30 cats; the filter
    // further down relies on the 10.
    records.push_back({std::to_string(150 + index), index % 4 == 0 ? "dog" : "cat", "true", ""});
  }
  DataDocumentBuilder notebook;
  // Chunks of 16 rows split the 40 into 16, 16 and 8, so the third chunk holds 8 rows.
  notebook.data_item("d", testing::pets_specification(), records, 16);
  json request = DataDocumentBuilder::request("d");

  auto kernel = build_data_guide_kernel(notebook.state, read_data_request(request));
  ASSERT_TRUE(kernel) << kernel.error().message;
  EXPECT_EQ(kernel->at("recipe"), json::object());
  EXPECT_EQ(kernel->at("rowExcerpt").size(), 32u);
  EXPECT_EQ(kernel->at("rowExcerpt")[0].at("id"), "d:row:0");
  EXPECT_EQ(kernel->at("quality").at("columns").size(), 4u);
  EXPECT_EQ(kernel->at("quality").at("counts").at("totalRows"), 40);
  json chunk_ids = json::array();
  for (const auto& [id, rows] : kernel->at("localChunks").items()) chunk_ids.push_back(id);
  EXPECT_EQ(chunk_ids, (json{"d-chunk-0", "d-chunk-1", "d-chunk-2"}));
  EXPECT_EQ(kernel->at("localChunks").at("d-chunk-2").size(), 8u);
  EXPECT_EQ(kernel->at("localChunks").at("d-chunk-0")[0],
            core::wire_write_data_row_value(notebook.state.data_chunks.at("d-chunk-0")->rows.at(0)));
  auto captured = written_answer(build_captured_data_context(notebook.state, read_data_request(request)),
                                      write_captured_data_context_value);
  ASSERT_TRUE(captured);
  // The kernel is the captured context with more keys beside it, so none of the added keys may
  // replace one of these.
  for (const auto& [key, value] : captured->items()) EXPECT_EQ(kernel->at(key), value) << key;
  EXPECT_FALSE(kernel->contains("model"));
  EXPECT_FALSE(kernel->contains("modelMapping"));

  // The recipe is the preview's, never the quality's; a model that is no
  // object is no model.
  request["recipe"] = {{"filter", {{"kind", "inCategories"}, {"columnId", "pet"}, {"categoryIds", {"dog"}}}}};
  request["model"] = "m";
  auto filtered = build_data_guide_kernel(notebook.state, read_data_request(request));
  ASSERT_TRUE(filtered) << filtered.error().message;
  EXPECT_EQ(filtered->at("recipe"), request["recipe"]);
  // All 10 dogs fit under the limit of 32, so here the filter and not the row limit sets the
  // excerpt's size. The quality goes on counting all 40 rows.
  EXPECT_EQ(filtered->at("rowExcerpt").size(), 10u);
  EXPECT_EQ(filtered->at("quality").at("counts").at("totalRows"), 40);
  EXPECT_FALSE(filtered->contains("model"));

  // A model object names a probability item; none found fails the kernel.
  request["model"] = {{"columnId", "pet"}};
  // The model object has no `item`, so the lookup is given null and refuses. This happens before
  // the rows are analysed.
  EXPECT_EQ(data_refusal(build_data_guide_kernel(notebook.state, read_data_request(request))),
            "stale_item: This item version is absent from the selected document.");
  // An engine refusal of the preview is the kernel's.
  request["model"] = nullptr;
  request["recipe"] = {{"missing", "sometimes"}};
  auto refused = build_data_guide_kernel(notebook.state, read_data_request(request));
  ASSERT_FALSE(refused);
  // Leaves the engine's code and wording open and requires only that it is not invalid_request,
  // the code the lookups give for unavailable records.
  EXPECT_NE(refused.error().code, "invalid_request");
}

TEST(DataViews, GuideKernelCarriesTheCapturedModelItNames) {
  // The data item "d" in the notebook of the probability item "w".
  testing::ProbabilityItemsBuilder probability;
  probability.weighted("w");
  DataDocumentBuilder data;
  data.pets();
  MathDocumentState& state = probability.workspace();
  // The item alone would not do: the kernel also follows its context, its version and that
  // version's chunks. Both builders have to use the same notebook id, because a version of another
  // notebook is passed over.
  state.data_contexts = data.state.data_contexts;
  state.data_versions = data.state.data_versions;
  state.data_chunks = data.state.data_chunks;
  state.items.push_back(data.item("d"));
  state.document->items.push_back(DataDocumentBuilder::ref("d"));

  // `columnId` plays no part in finding the probability item, but it has to come back in
  // `modelMapping`, which repeats the whole object.
  const json model = {{"item", {{"itemId", "w"}, {"versionId", "w@1"}}}, {"columnId", "pet"}};
  json request = DataDocumentBuilder::request("d");
  request["model"] = model;
  auto kernel = build_data_guide_kernel(state, read_data_request(request));
  ASSERT_TRUE(kernel) << kernel.error().message;
  auto captured_model = load_probability_item_context(state, read_item_request({{"item", model.at("item")}}));
  ASSERT_TRUE(captured_model) << captured_model.error().message;
  EXPECT_EQ(kernel->at("model"), *captured_model);
  EXPECT_EQ(kernel->at("modelMapping"), model);
  // The model is kept under a key of its own, so the kernel's `item` remains the data item
  // although the model names "w".
  EXPECT_EQ(kernel->at("item").at("id"), "d@1");
}

}  // namespace
}  // namespace kelvra::app
