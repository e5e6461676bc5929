/*
 * Follows a Data item to its rows and checks each step: reading the specification, choosing the
 * context, gathering the chunks and withdrawing sources, then testing row selections against a
 * version. Most of the tests build a small notebook and alter its state directly to reach states
 * that must be refused. data_refusal turns a result into "code: message", or "answered" when it
 * succeeded, so one string comparison covers both outcomes.
 */
#include "app/foundation/data/captured.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/data_documents.h"
#include "core/data/data_json.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::data_refusal;
using testing::DataDocumentBuilder;

TEST(CapturedData, SpecificationIsReadUnderExactlyTheDataFamily) {
  const json payload = core::wire_write_data_specification_value(testing::pets_specification());
  json no_columns = payload;
  // An empty column list still reads as a specification, so this payload gets past the reading and
  // is stopped by the engine's check.
  no_columns["columns"] = json::array();
  const json family = testing::data_investigation_family();
  // The flag and the refusal are expected separately because recognising an item looks only at the
  // family id, while reading compares the whole family. Version 2 is therefore recognised as Data
  // and then refused. The order of members does not count, but 1.0 in place of 1 and an extra
  // member do.
  const struct {
    const char* label;
    std::optional<json> meaning;
    bool data;            // is_data_investigation
    std::string refusal;  // empty: read
  } cases[] = {
      {"members in another order",
       json{{"payload", payload}, {"family", {{"version", 1}, {"id", "data-investigation-v1"}}}}, true, ""},
      {"version 2", json{{"family", {{"id", "data-investigation-v1"}, {"version", 2}}}, {"payload", payload}}, true,
       "invalid_request: This Data family needs a compatible reader."},
      {"version 1.0", json{{"family", {{"id", "data-investigation-v1"}, {"version", 1.0}}}, {"payload", payload}},
       true, "invalid_request: This Data family needs a compatible reader."},
      {"an extra family member",
       json{{"family", {{"id", "data-investigation-v1"}, {"version", 1}, {"x", 0}}}, {"payload", payload}}, true,
       "invalid_request: This Data family needs a compatible reader."},
      {"the probability family",
       json{{"family", {{"id", "probability-investigation-v1"}, {"version", 1}}}, {"payload", payload}}, false,
       "invalid_request: This Data family needs a compatible reader."},
      {"no meaning", std::nullopt, false, "invalid_request: Review this Data item."},
      {"no payload", json{{"family", family}}, true, "invalid_data: The notebook command or stored record is invalid."},
      {"a specification the engine refuses", json{{"family", family}, {"payload", no_columns}}, true,
       "invalid_data_schema: Name this Data investigation and define 1\u201332 columns."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Item item;
    // An empty optional stands for an item that has no meaning at all, which is refused before any
    // family is looked for.
    item.meaning = c.meaning;
    EXPECT_EQ(is_data_investigation(item), c.data);
    auto read = read_data_item_specification(item);
    if (c.refusal.empty()) {
      ASSERT_TRUE(read) << read.error().message;
      // The payload was written from this same specification, so equality shows that nothing is
      // lost in writing and reading it back.
      EXPECT_EQ(*read, testing::pets_specification());
    } else {
      EXPECT_EQ(data_refusal(read), c.refusal);
    }
  }
}

TEST(CapturedData, ContextIsTheFirstOfTheNotebookWithTheItemsId) {
  DataDocumentBuilder notebook;
  notebook.pets();
  // A foreign context with the item's id ahead of its own, and a twin after.
  DataContext foreign = notebook.context("d");
  // The id stays the same, so the notebook is all that tells this context from the item's own.
  foreign.notebook_id = "other";
  DataContext twin = notebook.context("d");
  // A different dataset version makes it matter which of the two is returned: taking the twin
  // would lead to other rows.
  twin.dataset_version_id = "twin";
  // After both insertions the order is foreign, own, twin, which puts the expected context at
  // index 1.
  notebook.state.data_contexts.insert(notebook.state.data_contexts.begin(), foreign);
  notebook.state.data_contexts.push_back(twin);
  auto found = find_item_data_context(notebook.state, notebook.item("d"));
  ASSERT_TRUE(found) << found.error().message;
  // Addresses are compared, since the twin has the same id and notebook and an id check could not
  // tell them apart.
  EXPECT_EQ(*found, &notebook.state.data_contexts[1]);

  // Only the foreign context is left, so an item whose id does match must still be refused because
  // of the notebook.
  notebook.state.data_contexts.erase(notebook.state.data_contexts.begin() + 1,
                                     notebook.state.data_contexts.end());
  Item without = notebook.item("d");
  without.context_version_id.reset();
  // A braced list needs one element type, so the address of the local item is cast to a pointer to
  // const. One probe names a context that no longer matches, the other names none, and both get
  // the same refusal.
  for (const Item* probe : {&notebook.item("d"), static_cast<const Item*>(&without)}) {
    EXPECT_EQ(data_refusal(find_item_data_context(notebook.state, *probe)),
              "invalid_request: The captured dataset context is unavailable.");
  }
}

TEST(CapturedData, RowsAreCopiedInChunkOrderAndMustMatchTheVersionsCount) {
  // The two chunks hold two rows each, so listing both gives 4 and listing the first one twice
  // gives 6. The count is held against the rows as listed, repeats included, and is refused
  // whether it is too high or too low.
  const struct {
    const char* label;
    std::vector<std::string> chunks;
    std::uint64_t row_count;
    std::string notebook_id;
    std::string refusal;  // empty: the rows of the chunks in order
  } cases[] = {
      {"all chunks", {"d-chunk-0", "d-chunk-1"}, 4, "nb", ""},
      {"in the listed order", {"d-chunk-1", "d-chunk-0"}, 4, "nb", ""},
      {"a chunk listed twice", {"d-chunk-0", "d-chunk-0", "d-chunk-1"}, 6, "nb", ""},
      {"no chunks, no rows", {}, 0, "nb", ""},
      {"no chunks, one row", {}, 1, "nb", "invalid_request: Dataset row count differs from its chunks."},
      {"fewer rows than counted", {"d-chunk-0"}, 3, "nb",
       "invalid_request: Dataset row count differs from its chunks."},
      {"more rows than counted", {"d-chunk-0", "d-chunk-1"}, 3, "nb",
       "invalid_request: Dataset row count differs from its chunks."},
      {"a chunk not loaded", {"d-chunk-0", "gone"}, 4, "nb", "invalid_request: A captured row chunk is unavailable."},
      {"a version of another notebook", {"d-chunk-0", "d-chunk-1"}, 4, "other",
       "invalid_request: The captured dataset is unavailable."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    DataDocumentBuilder notebook;
    notebook.pets();
    std::vector<core::data::Row> expected;
    for (const std::string& chunk : c.chunks) {
      // A chunk that is not loaded is skipped, because at() would throw for it before the function
      // under test is reached.
      if (!notebook.state.data_chunks.contains(chunk)) continue;
      const auto& rows = notebook.state.data_chunks.at(chunk)->rows;
      // Rows are gathered in the order the case lists its chunks, so the swapped case expects the
      // second chunk's rows first.
      expected.insert(expected.end(), rows.begin(), rows.end());
    }
    DataVersion& version = notebook.version("d");
    version.chunks = c.chunks;
    version.row_count = c.row_count;
    // Only the version is given to another notebook. The context stays as it was, so the refusal
    // must come from looking up the version and not from the context.
    version.notebook_id = c.notebook_id;
    auto rows = read_captured_rows(notebook.state, notebook.context("d"));
    if (c.refusal.empty()) {
      ASSERT_TRUE(rows) << rows.error().message;
      EXPECT_EQ(*rows, expected);
    } else {
      EXPECT_EQ(data_refusal(rows), c.refusal);
    }
  }
}

TEST(CapturedData, WithdrawnSourcesMarkOnlyTheCellsThatCiteThem) {
  DataDocumentBuilder notebook;
  // All four rows sit in the first chunk here, so a single reference reaches them.
  notebook.pets("d", 4);
  std::vector<core::data::Row>& stored = notebook.chunk_to_change("d-chunk-0");
  // Rows 0 and 1 share the source "s" in their pets; row 2 cites the number
  // 1 and row 3 nothing.
  stored[0].cells.at("pet").required_sources = {json("s")};
  // The source "t" stays active; one withdrawn source among several is enough to blank the cell.
  stored[1].cells.at("pet").required_sources = {json("t"), json("s")};
  stored[2].cells.at("pet").required_sources = {json(1)};
  // A copy taken after the sources are set serves both as the base of the expected rows and as
  // proof that the chunk was left alone.
  const std::vector<core::data::Row> before = stored;
  // Neither the text "1" nor 1.0 equals the number 1 that row 2 cites, so only "s" has an effect.
  notebook.context("d").inactive_value_sources = {json("1"), json(1.0), json("s")};

  auto rows = read_captured_rows(notebook.state, notebook.context("d"));
  ASSERT_TRUE(rows) << rows.error().message;
  ASSERT_EQ(rows->size(), 4u);
  for (std::size_t index = 0; index < rows->size(); ++index) {
    SCOPED_TRACE(index);
    core::data::Row expected = before[index];
    // Only the value of the pet cell differs. Comparing whole rows also shows that raw text,
    // origin and sources are kept and that the other cells are untouched.
    if (index < 2) expected.cells.at("pet").value = core::data::cell_value::Missing{"sourceRemoved"};
    EXPECT_EQ((*rows)[index], expected);
  }
  // The loaded chunk is never changed; the analyses' view copies only the
  // rows it changes.
  EXPECT_EQ(stored, before);
  auto view = view_captured_rows(notebook.state, notebook.context("d"));
  ASSERT_TRUE(view) << view.error().message;
  ASSERT_EQ(view->rows.size(), 4u);
  for (std::size_t index = 0; index < 4; ++index) EXPECT_EQ(*view->rows[index], (*rows)[index]) << index;
  // Equal addresses show that rows 2 and 3 are read where they lie in the chunk; equal contents
  // alone would not rule out a copy.
  EXPECT_EQ(view->rows[2], &stored[2]);
  EXPECT_EQ(view->rows[3], &stored[3]);
  // One copy each for rows 0 and 1.
  EXPECT_EQ(view->copies.size(), 2u);
}

TEST(CapturedData, RowSelectionsMustNameTheCurrentVersion) {
  DataVersion version;
  version.id = "v2";
  version.dataset_id = "D";
  // The ids are taken as JSON and not as strings, so that a case can pass a number where a text is
  // required.
  const auto selection = [](json dataset, json captured) {
    return json{{"kind", "rowIds"}, {"datasetId", std::move(dataset)}, {"capturedVersionId", std::move(captured)},
                {"rowIds", {"r1"}}};
  };
  const json current = selection("D", "v2");
  const json old = selection("D", "v1");
  const json column_test = {{"kind", "equals"}, {"columnId", "pet"}};
  // Selections are placed at the top, under a "not" and in a list of terms, to show that the walk
  // reaches each place. In the last case a current selection comes before an old one, so a good
  // term does not excuse a later bad one. Null, a column test and a "not" without a term hold no
  // selection and are accepted.
  const struct {
    const char* label;
    json filter;
    bool accepted;
  } cases[] = {
      {"null", nullptr, true},
      {"the current version", current, true},
      {"the current version deep inside",
       {{"kind", "all"}, {"terms", {column_test, {{"kind", "not"}, {"term", current}}}}}, true},
      {"a filter of no selection", column_test, true},
      {"not without a term", {{"kind", "not"}}, true},
      {"an earlier version inside all and not",
       {{"kind", "all"}, {"terms", {{{"kind", "not"}, {"term", old}}}}}, false},
      {"another dataset", selection("E", "v2"), false},
      {"a dataset id as a number", selection(7, "v2"), false},
      {"no captured version", json{{"kind", "rowIds"}, {"datasetId", "D"}}, false},
      {"terms of any kind are looked at", {{"kind", "any"}, {"terms", {current, old}}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto checked = check_row_selection_versions(c.filter, version);
    // An accepted filter yields no value to compare, so the text "answered" stands for success and
    // the full message for a refusal.
    EXPECT_EQ(data_refusal(checked),
              c.accepted ? "answered"
                         : "invalid_request: Row selections belong to their captured dataset version; select rows "
                           "again after an edit.");
  }
}

}  // namespace
}  // namespace kelvra::app
