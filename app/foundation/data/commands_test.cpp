/*
 * Runs review_data_item against small notebooks from DataDocumentBuilder and checks the change it
 * answers, or the refusal. Payloads start from on_pets for a listed item or accepting_typed_pets
 * for a new one, and run_data_command wraps them into a command. Refusals are compared as one text
 * through tables of cases, while accepted changes are followed across their records: document to
 * item, item to data context, context to dataset version. The notebook is set up first and then
 * passed as const, so cases sharing one all start from the same state.
 */
#include "app/foundation/data/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/data_documents.h"
#include "core/data/data_json.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::DataDocumentBuilder;

// Folds both outcomes into one string, so a table can mix refusals with successes; an error reads
// as its code, a colon and its message, as in "stale_item: Use the current dataset version."
std::string data_command_refusal(const Result<MathDocumentChange>& change) {
  return change ? "answered" : change.error().code + ": " + change.error().message;
}

// The command is given a payload and nothing else, so the base document has to be named inside the
// payload.
Result<MathDocumentChange> run_data_command(const DataDocumentBuilder& notebook, std::string_view name, json payload) {
  return review_data_item(name, json{{"payload", std::move(payload)}}, notebook.input());
}

// One command and what it answers: "answered" or "code: message".
struct DataCommandCase {
  // Printed when the expectation fails, to tell apart cases that run the same command.
  const char* name;
  std::string command;
  nlohmann::json payload;
  std::string refusal;
};

template <std::size_t N>
void expect_data_command_answers(const DataDocumentBuilder& notebook, const DataCommandCase (&cases)[N]) {
  for (const DataCommandCase& c : cases) {
    EXPECT_EQ(data_command_refusal(run_data_command(notebook, c.command, c.payload)), c.refusal) << c.name;
  }
}

json item_ref_value(const std::string& item_id, const std::string& version_id) {
  return {{"itemId", item_id}, {"versionId", version_id}};
}

// A typed table of two pets accepted as a new item.
json accepting_typed_pets(json payload = json::object()) {
  // Members already in the payload, such as baseDocumentId, are kept, but the three set here
  // overwrite any passed in.
  core::data::DataSpecification specification = testing::pets_specification();
  specification.observation_unit = "One pet";
  payload["mappingConfirmed"] = true;
  payload["specification"] = core::wire_write_data_specification_value(specification);
  // A header and two rows, the second with an empty note; the accepted version is expected to
  // count 2 rows.
  payload["text"] = "height,pet,indoor,note\n150,cat,true,a\n162,dog,false,\n";
  return payload;
}

// Targets the listed version d@1 in document doc. Both members are overwritten, so a case that
// needs another document or version changes them after the call.
json on_pets(json payload = json::object()) {
  payload["baseDocumentId"] = "doc";
  payload["item"] = item_ref_value("d", "d@1");
  return payload;
}

// Grows the lists up to the given sizes and never shortens them. The padding is bare references
// with no item or step records behind them, which is enough for limits that go by the length of
// the lists.
void fill_data_document(DataDocumentBuilder& notebook, std::size_t items, std::size_t steps = 0) {
  Document& document = *notebook.state.document;
  while (document.items.size() < items) document.items.push_back(ItemRef{"pad" + std::to_string(document.items.size()), "pad@1"});
  while (document.working_step_ids.size() < steps) document.working_step_ids.push_back("step" + std::to_string(document.working_step_ids.size()));
}

TEST(DataCommands, EveryCommandStartsFromTheCurrentDocumentAndItem) {
  DataDocumentBuilder notebook;
  notebook.pets("d");
  // A second version of the item that the document does not list.
  Item old = notebook.item("d");
  // The copy is loaded in the state but not listed, so d@0 is found and then refused as not
  // current. The unloaded d@9 fails earlier, in the lookup itself, with a different message.
  old.id = "d@0";
  notebook.state.items.push_back(old);
  json numbered_context = on_pets();
  // A contextId that is present but not text still counts as given: it matches no recorded id and
  // is refused instead of being ignored.
  numbered_context["contextId"] = 7;
  json other_context = on_pets();
  other_context["contextId"] = "d-context@0";
  json current_context = on_pets();
  current_context["contextId"] = "d-context";
  // The order of checks shows in the messages: document, then item, then context, then the
  // command's own work. The unknown command carries the current context because an unknown name is
  // refused after those checks have passed.
  const DataCommandCase cases[] = {
      {"no document named", "branch_data", [] { json p = on_pets(); p.erase("baseDocumentId"); return p; }(),
       "stale_document: Review the current document before editing data."},
      {"another document", "branch_data", [] { json p = on_pets(); p["baseDocumentId"] = "doc@0"; return p; }(),
       "stale_document: Review the current document before editing data."},
      {"a version the document does not list", "branch_data",
       [] { json p = on_pets(); p["item"] = item_ref_value("d", "d@0"); return p; }(),
       "stale_item: Use the current dataset version."},
      {"a version not loaded", "branch_data", [] { json p = on_pets(); p["item"] = item_ref_value("d", "d@9"); return p; }(),
       "stale_item: This item version is absent from the selected document."},
      {"a context given as a number", "branch_data", numbered_context, "stale_context: Use the current data context."},
      {"another context", "edit_data_rows", other_context, "stale_context: Use the current data context."},
      {"an unknown command after the checks", "rename_data", current_context, "invalid_request: Unknown Data change."},
      {"a branch of no item", "branch_data", json{{"baseDocumentId", "doc"}}, "invalid_request: Choose a Data item."},
      {"the current context", "branch_data", current_context, "answered"},
  };
  expect_data_command_answers(notebook, cases);
}

TEST(DataCommands, AcceptingInANotebookWithoutADocumentMakesTheFirstOne) {
  DataDocumentBuilder notebook;
  notebook.state.document.reset();
  // With no current document, naming any base is stale; the null base in the next call is what
  // matches.
  EXPECT_EQ(data_command_refusal(run_data_command(notebook, "accept_data", accepting_typed_pets({{"baseDocumentId", "doc"}}))),
            "stale_document: Review the current document before editing data.");
  auto change = run_data_command(notebook, "accept_data", accepting_typed_pets({{"baseDocumentId", nullptr}}));
  ASSERT_TRUE(change) << change.error().message;
  ASSERT_TRUE(change->document);
  EXPECT_FALSE(change->document->parent_id);
  EXPECT_FALSE(change->base_document_id);
  ASSERT_EQ(change->items.size(), 1U);
  const Item& item = change->items[0];
  EXPECT_EQ(change->document->items, std::vector<ItemRef>({ItemRef{item.item_id, item.id}}));
  EXPECT_EQ(change->selected_item_id, item.item_id);
  EXPECT_FALSE(item.parent_version_id);
  EXPECT_EQ(item.authored_text, "Pets");
  // A new item gets a fresh scope, a UUID in text form: 32 hex digits and 4 hyphens make 36
  // characters.
  EXPECT_EQ(item.scope_id.size(), 36U);
  EXPECT_EQ((**item.meaning)["family"], testing::data_investigation_family());
  const DataRecordWrites& writes = change->data_records;
  ASSERT_EQ(writes.versions.size(), 1U);
  ASSERT_EQ(writes.contexts.size(), 1U);
  EXPECT_EQ(item.context_version_id, writes.contexts[0].id);
  EXPECT_EQ(writes.contexts[0].dataset_version_id, writes.versions[0].id);
  EXPECT_FALSE(writes.contexts[0].parent_id);
  EXPECT_FALSE(writes.versions[0].parent_id);
  EXPECT_EQ(writes.versions[0].row_count, 2U);
  EXPECT_EQ(writes.assets.size(), 1U);
}

TEST(DataCommands, BranchingKeepsTheSourceWhileEditsReplaceIt) {
  DataDocumentBuilder notebook;
  notebook.pets("d");
  // A source already inactive in the item's context has to carry over to the next context, for a
  // branch as well as an edit.
  const json withdrawn = {{"kind", "draft"}, {"id", "draft@0"}};
  notebook.context("d").inactive_value_sources = {withdrawn};
  const struct {
    const char* command;
    json payload;
    bool keeps_source;
    std::size_t rows;
  } cases[] = {
      {"branch_data", on_pets(), true, 4},
      {"edit_data_rows", on_pets({{"patch", {{"removeRowIds", {"d:row:3"}}}}}), false, 3},
      {"edit_data_rows", on_pets(), false, 4},
  };
  // The builder's table has 4 rows, so removing d:row:3 leaves 3. An edit without a patch keeps
  // all 4 and still writes a new version.
  for (const auto& c : cases) {
    auto change = run_data_command(notebook, c.command, c.payload);
    ASSERT_TRUE(change) << c.command << ": " << change.error().message;
    ASSERT_EQ(change->items.size(), 1U);
    const Item& next = change->items[0];
    const DataVersion& version = change->data_records.versions.at(0);
    const DataContext& context = change->data_records.contexts.at(0);
    EXPECT_EQ(next.parent_version_id, "d@1") << c.command;
    EXPECT_EQ(next.scope_id, notebook.item("d").scope_id) << c.command;
    EXPECT_EQ(context.parent_id, "d-context") << c.command;
    EXPECT_EQ(context.inactive_value_sources, std::vector<core::JsonBox>{withdrawn}) << c.command;
    // A branch's first dataset version also has the source's version as its parent, although it
    // belongs to a different dataset.
    EXPECT_EQ(version.parent_id, "d-version") << c.command;
    EXPECT_EQ(version.row_count, c.rows) << c.command;
    // A branch goes after its source, giving two entries; an edit takes over the entry of d,
    // leaving one.
    std::vector<ItemRef> listed = change->document->items;
    EXPECT_EQ(listed.back(), (ItemRef{next.item_id, next.id})) << c.command;
    if (c.keeps_source) {
      EXPECT_NE(next.item_id, "d");
      EXPECT_NE(version.dataset_id, "d-dataset");
      EXPECT_EQ(listed, std::vector<ItemRef>({ItemRef{"d", "d@1"}, ItemRef{next.item_id, next.id}}));
    } else {
      EXPECT_EQ(next.item_id, "d");
      EXPECT_EQ(version.dataset_id, "d-dataset");
      EXPECT_EQ(listed, std::vector<ItemRef>({ItemRef{"d", next.id}}));
    }
  }
}

TEST(DataCommands, ADocumentHoldsAtMostAHundredItemsAndSteps) {
  DataDocumentBuilder notebook;
  notebook.pets("d");
  // Item d plus 99 padding references fills the document exactly to its limit.
  fill_data_document(notebook, 100, 100);
  // The limit applies to the resulting list: an edit stays at 100, while a branch or new item
  // would make 101. An item given as null wins over replaceItem, so that accept counts as new. The
  // step limit is checked before the item is looked up, so a payload naming no item still gets
  // that message.
  const DataCommandCase cases[] = {
      {"a change of a listed item", "edit_data_rows", on_pets(), "answered"},
      {"a branch", "branch_data", on_pets(), "invalid_request: Keep at most 100 active items."},
      {"a new item", "accept_data", accepting_typed_pets({{"baseDocumentId", "doc"}}),
       "invalid_request: Keep at most 100 active items."},
      {"a new item, `item` null over a replaced one", "accept_data",
       accepting_typed_pets({{"baseDocumentId", "doc"}, {"item", nullptr}, {"replaceItem", item_ref_value("d", "d@1")}}),
       "invalid_request: Keep at most 100 active items."},
      {"a working step before anything is read", "append_working_step", json{{"baseDocumentId", "doc"}},
       "invalid_request: Keep at most 100 Working steps."},
  };
  expect_data_command_answers(notebook, cases);
}

TEST(DataCommands, AWorkingStepKeepsTheAnalysisAsItsEvidence) {
  DataDocumentBuilder notebook;
  notebook.pets("d");
  json payload = DataDocumentBuilder::request("d", "data_quality");
  payload["baseDocumentId"] = "doc";
  payload["explanation"] = "One height is unreadable";
  auto change = run_data_command(notebook, "append_working_step", payload);
  ASSERT_TRUE(change) << change.error().message;
  ASSERT_EQ(change->steps.size(), 1U);
  ASSERT_EQ(change->evidence.size(), 1U);
  const Step& step = change->steps[0];
  const json& evidence = change->evidence[0];
  EXPECT_EQ(evidence["notebookId"], "nb");
  EXPECT_EQ(step.evidence_ids, std::vector<std::string>{evidence["id"].get<std::string>()});
  EXPECT_EQ(step.conclusion, json({{"kind", "result"}, {"value", evidence["result"]}}));
  // The step holds a full copy of the evidence besides citing its id, so the two must stay equal.
  EXPECT_EQ(step.data, evidence);
  EXPECT_EQ(step.rule, json({{"operation", "data_quality"}, {"version", 1}}));
  EXPECT_EQ(step.relation, "dataAnalysis");
  EXPECT_EQ(step.context_version_id, "d-context");
  // The premise pins the exact item version analysed, not just the item.
  EXPECT_EQ(step.premises, std::vector<ItemRef>({ItemRef{"d", "d@1"}}));
  EXPECT_EQ(step.explanation, "One height is unreadable");
  EXPECT_EQ(change->document->working_step_ids, std::vector<std::string>{step.id});
  // Keeping an analysis writes a step and its evidence and makes no new item version.
  EXPECT_TRUE(change->items.empty());
}

}  // namespace
}  // namespace kelvra::app
