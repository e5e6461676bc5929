/*
 * Drives the four probability commands through their single entry point with JSON payloads, and
 * checks the change or the refusal that comes back. The payload helpers give a request that fits
 * "document-1", which a test then alters in the part it is about. Applying a command leaves the
 * notebook untouched, so one notebook serves several commands in a row, and a change from one call
 * is not visible to the next. Tests that need a full document or stored runs edit the notebook's
 * state directly.
 */
#include "app/foundation/probability/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/finite_items/probability_item.h"
#include "app/json/review_request.h"
#include "app/testing/probability_items.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::ProbabilityItemsBuilder;

// Wraps the payload in a command envelope with no other member. The command takes the state as
// const, so what it did has to be read from the returned change.
Result<MathDocumentChange> apply_probability(ProbabilityItemsBuilder& notebook, std::string_view name,
                                             json payload) {
  return apply_probability_command(name, json{{"payload", std::move(payload)}}, notebook.workspace());
}

// An accepted proposal of "Weighted outcomes" with its inputs typed.
json accepting_probability(json payload = json::object()) {
  // The document id, the confirmation and the specification are written over whatever the caller
  // passed. A test that needs another value for one of them has to set it on the returned payload.
  payload["baseDocumentId"] = "document-1";
  payload["mappingConfirmed"] = true;
  payload["specification"] = testing::weighted_outcomes_specification();
  json bindings = json::array();
  for (const auto& [input_id, value] : testing::weighted_outcomes_bindings()) {
    bindings.push_back(ProbabilityItemsBuilder::local(input_id, value));
  }
  // Bindings are the exception: a caller's own list is kept, and the typed ones are put in just
  // when there is none.
  if (!payload.contains("bindings")) payload["bindings"] = std::move(bindings);
  return payload;
}

json on_probability_item(const std::string& item_id, json payload = json::object()) {
  payload["baseDocumentId"] = "document-1";
  payload["item"] = ProbabilityItemsBuilder::ref(item_id);
  return payload;
}

// Pads the document's list with references alone; no items are stored for them. That is enough for
// the limit on active items, which counts the references.
void fill_probability_document(ProbabilityItemsBuilder& notebook, std::size_t count) {
  std::vector<ItemRef>& items = notebook.workspace().document->items;
  while (items.size() < count) items.push_back(ItemRef{"pad" + std::to_string(items.size()), "pad@1"});
}

TEST(ProbabilityCommands, EveryCommandStartsFromTheCurrentDocument) {
  ProbabilityItemsBuilder notebook;
  const AppError stale = new_app_error("stale_document", "Review the current document before applying this change.");
  // The notebook has a current document, so an explicit null is as stale as a wrong id. The
  // payload with the member erased, below, is treated like null.
  for (const json& base : {json("document-0"), json(nullptr)}) {
    json payload = accepting_probability();
    payload["baseDocumentId"] = base;
    auto change = apply_probability(notebook, "accept_probability", payload);
    ASSERT_FALSE(change) << base;
    EXPECT_EQ(change.error(), stale) << base;
  }
  json absent = accepting_probability();
  absent.erase("baseDocumentId");
  auto refused = apply_probability(notebook, "accept_probability", absent);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), stale);

  auto change = apply_probability(notebook, "accept_probability", accepting_probability());
  ASSERT_TRUE(change) << change.error().message;
  EXPECT_EQ(change->document->parent_id, "document-1");
  EXPECT_EQ(change->base_document_id, "document-1");

  // The base document is right here, so the refusal can only be about the name; with a wrong one
  // the stale error would come first.
  auto unknown = apply_probability(notebook, "accept_counting", {{"baseDocumentId", "document-1"}});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), invalid_request_error("Unknown probability edit."));
}

TEST(ProbabilityAccept, StoresTheReviewedItemAndItsContext) {
  ProbabilityItemsBuilder notebook;
  // Only the JSON value true confirms, and it is asked before any review.
  for (const json& flag : {json("true"), json(1), json(nullptr)}) {
    json unconfirmed = accepting_probability();
    unconfirmed["mappingConfirmed"] = flag;
    // With the specification gone as well, a review would have its own complaint; the confirmation
    // message shows that the review was not reached.
    unconfirmed.erase("specification");
    auto refused = apply_probability(notebook, "accept_probability", unconfirmed);
    ASSERT_FALSE(refused) << flag;
    EXPECT_EQ(refused.error(), invalid_request_error("Confirm the names, probability values and bindings."));
  }

  json payload = accepting_probability({{"text", ""}});
  // An unreduced fraction: the stored binding below must read "1/2", so the text is kept in lowest
  // terms rather than as typed.
  payload["bindings"][0]["binding"]["value"] = "2/4";
  auto change = apply_probability(notebook, "accept_probability", payload);
  ASSERT_TRUE(change) << change.error().message;
  ASSERT_EQ(change->items.size(), 1U);
  ASSERT_EQ(change->probability_contexts.size(), 1U);
  const Item& item = change->items[0];
  const ProbabilityContext& context = change->probability_contexts[0];
  // The payload's text is empty, so the item takes the specification's name as its authored text.
  EXPECT_EQ(item.authored_text, "Weighted outcomes");
  EXPECT_EQ(item.scope_id, context.scope_id);
  // The item and its context are created together and must name each other: the item holds the
  // context's id, and both share one scope.
  EXPECT_EQ(item.context_version_id, context.id);
  EXPECT_FALSE(item.parent_version_id);
  EXPECT_EQ(item.meaning, json({{"family", {{"id", "probability-investigation-v1"}, {"version", 1}}},
                                {"payload", testing::weighted_outcomes_specification()}}));
  EXPECT_EQ(context.bindings[0].binding, ValueBinding(binding::Local{"1/2"}));
  EXPECT_EQ(change->selected_item_id, item.item_id);
  EXPECT_EQ(change->document->items.back(), (ItemRef{item.item_id, item.id}));
  ASSERT_EQ(change->draft_versions.size(), 1U);
  // A payload that names no sources gets a typed draft of its own, and the item's single source
  // points at that draft.
  EXPECT_EQ(json(item.sources), json::array({{{"draftVersionId", change->draft_versions[0].id}, {"kind", "typed"}}}));

  // Two outcomes labelled alike need their confirmation as the JSON value true.
  json twins = accepting_probability();
  twins["specification"]["space"]["outcomes"][1]["label"] = "A";
  for (const json& flag : {json(true), json("true")}) {
    twins["distinctLabelsConfirmed"] = flag;
    auto accepted = apply_probability(notebook, "accept_probability", twins);
    // A JSON boolean equals true here, but the text "true" does not, so the second flag takes the
    // refusal branch.
    if (flag == true) {
      EXPECT_TRUE(accepted) << accepted.error().message;
    } else {
      ASSERT_FALSE(accepted);
      EXPECT_EQ(accepted.error(), invalid_request_error("Confirm that equal labels represent distinct identities."));
    }
  }
}

TEST(ProbabilityAccept, AReplacementFreesItsPlaceBeforeTheCount) {
  ProbabilityItemsBuilder notebook;
  notebook.weighted("w", false);
  // A page source, unlike the typed draft a new item gets, shows below that the replacement
  // carried over the sources of the item it replaces.
  notebook.item("w").sources = {json{{"kind", "page"}, {"pageId", "p"}}};
  // The count includes w itself, so the document holds w and 99 padding references.
  fill_probability_document(notebook, 100);
  // Replacing takes w out before the new version is counted: 100 - 1 + 1 is 100, which the limit
  // allows.
  auto replaced = apply_probability(notebook, "accept_probability",
                                    accepting_probability({{"replaceItem", ProbabilityItemsBuilder::ref("w")}}));
  ASSERT_TRUE(replaced) << replaced.error().message;
  const Item& item = replaced->items[0];
  EXPECT_EQ(item.item_id, "w");
  EXPECT_EQ(item.parent_version_id, "w@1");
  EXPECT_EQ(item.sources, notebook.item("w").sources);
  EXPECT_EQ(replaced->probability_contexts[0].parent_id, "w-context");
  // The new context has the old one as its parent and stays in the same scope, so the replacement
  // is a later version and not a separate item.
  EXPECT_EQ(replaced->probability_contexts[0].scope_id, "w-scope");
  EXPECT_EQ(replaced->document->items.size(), 100U);
  // The new reference goes to the end of the list, not to the place the old one had.
  EXPECT_EQ(replaced->document->items.back(), (ItemRef{"w", item.id}));

  // The notebook still holds its 100 items, since the replacement was answered but not applied.
  // One more would make 101.
  auto added = apply_probability(notebook, "accept_probability", accepting_probability());
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error(), invalid_request_error("Keep at most 100 active mathematical items."));
}

TEST(ProbabilitySetInputs, NewLocalValuesMustStillMakeAUsableModel) {
  ProbabilityItemsBuilder notebook;
  // The input wC is linked through "@c" to a shared group, and the others hold local values. That
  // makes wC the input this command must refuse to edit.
  notebook.probability("w", testing::weighted_outcomes_specification(),
                       {{"wA", "1"}, {"wB", "2"}, {"wC", "@c"}, {"sA", "1"}, {"sB", "2"}, {"sC", "3"}});
  const auto setting = [](json inputs, json context = "w-context") {
    return on_probability_item("w", {{"contextId", std::move(context)}, {"inputs", std::move(inputs)}});
  };
  // Two edits at once: "2/4" is stored as "1/2", and the empty text clears sA. Clearing is
  // allowed, and the model still passes its check with sA unset.
  auto change = apply_probability(notebook, "set_probability_inputs", setting({{"wA", "2/4"}, {"sA", ""}}));
  ASSERT_TRUE(change) << change.error().message;
  const ProbabilityContext& context = change->probability_contexts.at(0);
  EXPECT_EQ(context.parent_id, "w-context");
  EXPECT_EQ(context.bindings[0].binding, ValueBinding(binding::Local{"1/2"}));
  EXPECT_EQ(context.bindings[3].binding, ValueBinding(binding::Local{}));
  // New values make a new context and a new item version that points to it; w@1 and w-context
  // become their parents and are not changed.
  EXPECT_EQ(change->items.at(0).context_version_id, context.id);
  EXPECT_EQ(change->items.at(0).parent_version_id, "w@1");

  const AppError stale = new_app_error("stale_item", "Use the current Probability item and its captured inputs.");
  // The cases run from the request's shape to its values. The last two are both texts, but "half"
  // is no number, while "-1" is a number that cannot serve as a weight.
  const struct {
    const char* label;
    json payload;
    std::string code;
    std::string message;  // empty: the engine's own
  } cases[] = {
      {"an older context", setting({{"wA", "1"}}, "w-context-0"), stale.code, stale.message},
      {"inputs as a list", setting(json::array()), "invalid_request", "Supply explicit local probability values."},
      {"a linked input before a valid one", setting({{"wA", "1"}, {"wC", "2"}}), "invalid_request",
       "Edit a linked value in its shared group."},
      {"an undeclared input", setting({{"x", "1"}}), "invalid_request", "Choose a declared named input."},
      {"a number", setting({{"wA", 0.5}}), "invalid_request", "Use exact probability text."},
      {"letters", setting({{"wA", "half"}}), "invalid_probability", ""},
      {"a negative weight", setting({{"wA", "-1"}}), "negative_weight", ""},
  };
  for (const auto& c : cases) {
    auto refused = apply_probability(notebook, "set_probability_inputs", c.payload);
    ASSERT_FALSE(refused) << c.label;
    EXPECT_EQ(refused.error().code, c.code) << c.label << ": " << refused.error().message;
    // An empty message in the table leaves the wording to the engine and compares the code alone.
    if (!c.message.empty()) {
      EXPECT_EQ(refused.error().message, c.message) << c.label;
    }
  }
}

TEST(ProbabilityBranch, CopiesTheItemAndBranchesItsGroup) {
  ProbabilityItemsBuilder notebook;
  notebook.numbers().group.context().given_values.clear();
  // Item w has local values alone, while b draws wC from the shared group, so branching b also has
  // to branch that group.
  notebook.weighted("w", false)
      .probability("b", testing::weighted_outcomes_specification(),
                   {{"wA", "1"}, {"wB", "2"}, {"wC", "@c"}, {"sA", "1"}, {"sB", "2"}, {"sC", "3"}});
  auto alone = apply_probability(notebook, "branch_probability", on_probability_item("w"));
  ASSERT_TRUE(alone) << alone.error().message;
  // With nothing linked there is no group to copy, and the change holds no scope.
  EXPECT_TRUE(alone->scopes.empty());
  const Item& copy = alone->items.at(0);
  EXPECT_NE(copy.item_id, "w");
  // The copy has its own item id but names w@1 as its parent version, so its origin can be
  // followed although the items are independent.
  EXPECT_EQ(copy.parent_version_id, "w@1");
  EXPECT_EQ(alone->probability_contexts.at(0).bindings, notebook.context("w").bindings);
  EXPECT_NE(alone->probability_contexts.at(0).scope_id, "w-scope");
  EXPECT_EQ(alone->selected_item_id, copy.item_id);

  // The number 7 is no text, so the branched group falls back to the default title.
  auto bound = apply_probability(notebook, "branch_probability", on_probability_item("b", {{"title", 7}}));
  ASSERT_TRUE(bound) << bound.error().message;
  const auto branch =
      std::ranges::find(bound->scopes, std::optional<ScopeRef>(ScopeRef{"S", "S@1"}), &Scope::branch_of);
  ASSERT_NE(branch, bound->scopes.end());
  EXPECT_EQ(branch->title, "Probability branch");
  // The new context must refer to the branched group and not to S, or the copy would still share
  // its linked values with b.
  EXPECT_EQ(bound->probability_contexts.at(0).scalar_scope, (ScopeRef{branch->scope_id, branch->id}));

  // Takes w out of the document's list but leaves the item in the notebook. The refusal shows that
  // being current depends on the list, not on being stored.
  std::erase(notebook.workspace().document->items, ItemRef{"w", "w@1"});
  auto dropped = apply_probability(notebook, "branch_probability", on_probability_item("w"));
  ASSERT_FALSE(dropped);
  EXPECT_EQ(dropped.error(), invalid_request_error("Branch the current Probability item."));
}

// Builds the same payload on each call, so a test can send it once and compare the step's stored
// arguments with a fresh one.
json law_step() {
  return on_probability_item("w", {{"operation", "probability_law"}, {"explanation", "the law"}});
}

TEST(ProbabilityWorkingStep, KeepsTheOperationAnswerAsEvidence) {
  ProbabilityItemsBuilder notebook;
  notebook.weighted("w", false);
  auto change = apply_probability(notebook, "append_working_step", law_step());
  ASSERT_TRUE(change) << change.error().message;
  ASSERT_EQ(change->steps.size(), 1U);
  ASSERT_EQ(change->evidence.size(), 1U);
  const Step& step = change->steps[0];
  const json& evidence = change->evidence[0];
  EXPECT_EQ(step.premises, std::vector<ItemRef>{(ItemRef{"w", "w@1"})});
  EXPECT_EQ(step.conclusion, json({{"kind", "result"}, {"value", evidence["result"]}}));
  EXPECT_EQ(step.context_version_id, "w-context");
  EXPECT_EQ(step.relation, "probabilityResult");
  // The rule's id is the operation's own name.
  EXPECT_EQ(step.rule, json({{"id", "probability_law"}, {"version", 1}}));
  EXPECT_EQ(step.explanation, "the law");
  EXPECT_EQ(step.probability, json({{"arguments", law_step()}, {"inputs", evidence["inputs"]}}));
  // A probability step fills the probability record and leaves the counting one empty.
  EXPECT_FALSE(step.counting);
  EXPECT_EQ(evidence["notebookId"], "nb");
  EXPECT_EQ(evidence["result"]["kind"], "law");
  EXPECT_EQ(change->document->working_step_ids, std::vector<std::string>{step.id});

  // The limit is tested from both sides: 99 steps leave room for one more, and the next id brings
  // the list to 100, where a further step is refused. The padding ids have no stored steps behind
  // them.
  std::vector<std::string>& steps = notebook.workspace().document->working_step_ids;
  while (steps.size() < 99) steps.push_back("step" + std::to_string(steps.size()));
  EXPECT_TRUE(apply_probability(notebook, "append_working_step", law_step()));
  steps.push_back("step99");
  auto full = apply_probability(notebook, "append_working_step", law_step());
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error(), invalid_request_error("Keep at most 100 active Working steps."));
}

// The status is passed as JSON, not as text, so that a null one can be stored.
json stored_run(const std::string& id, const std::string& item_id, const std::string& context_id, json status) {
  return {{"id", id},
          {"itemRef", ProbabilityItemsBuilder::ref(item_id)},
          {"contextId", context_id},
          {"status", std::move(status)},
          {"result", {{"trials", 10}}}};
}

// The explanation is the number 3 on purpose; the checks at the end of the run test depend on it
// being no text.
json keeping(const std::string& run_id, const std::string& context_id = "w-context") {
  return on_probability_item(
      "w", {{"operation", "keep_probability_run"}, {"runId", run_id}, {"contextId", context_id}, {"explanation", 3}});
}

TEST(ProbabilityWorkingStep, KeepsAFinishedRunOfThisModelAndContext) {
  ProbabilityItemsBuilder notebook;
  notebook.weighted("w", false).weighted("v", false);
  // The runs differ from "done" in status, in context or in item, so a refusal below can be laid
  // to one of these.
  notebook.workspace().probability_runs = {
      stored_run("pending", "w", "w-context", "pending"),  stored_run("done", "w", "w-context", "complete"),
      stored_run("stopped", "w", "w-context", "canceled"), stored_run("lost", "w", "w-context", "interrupted"),
      stored_run("older", "w", "w-context-0", "complete"), stored_run("other", "v", "v-context", "complete"),
      stored_run("unmarked", "w", "w-context", nullptr),
  };
  const std::string wrong_run = "Choose a saved run from this model and context.";
  // A run of an older context is refused even when the request names that same context, because
  // the item has moved on to w-context. Naming the older context for "done" fails as well,
  // although that run fits the item.
  const struct {
    const char* label;
    json payload;
    std::string refusal;  // empty: kept
  } cases[] = {
      {"a complete run", keeping("done"), ""},
      {"a canceled run", keeping("stopped"), ""},
      {"an interrupted run", keeping("lost"), ""},
      {"a run without a status", keeping("unmarked"), ""},
      {"a pending run", keeping("pending"), "Wait for the run to finish before keeping it."},
      {"a run of an older context", keeping("older", "w-context-0"), wrong_run},
      {"a run named under another context", keeping("done", "w-context-0"), wrong_run},
      {"a run of another item", keeping("other", "v-context"), wrong_run},
      {"no such run", keeping("nothing"), wrong_run},
  };
  for (const auto& c : cases) {
    auto change = apply_probability(notebook, "append_working_step", c.payload);
    if (!c.refusal.empty()) {
      ASSERT_FALSE(change) << c.label;
      EXPECT_EQ(change.error(), invalid_request_error(c.refusal)) << c.label;
      // A refused command has no change to look at, so the checks below are left to the kept runs.
      continue;
    }
    ASSERT_TRUE(change) << c.label << ": " << change.error().message;
    const json& evidence = change->evidence.at(0);
    const Step& step = change->steps.at(0);
    const json* run = nullptr;
    // Looks the run up by id among the stored ones, so that the evidence can be compared with the
    // complete run, its status and result included.
    for (const json& stored : notebook.workspace().probability_runs) {
      if (stored["id"] == c.payload["runId"]) run = &stored;
    }
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(evidence["result"], json({{"kind", "trials"}, {"run", *run}})) << c.label;
    EXPECT_EQ(evidence["arguments"], c.payload) << c.label;
    EXPECT_EQ(evidence["profile"], json({{"id", "finite-probability-v1"}, {"version", 1}}));
    // The inputs must equal the item's captured context as loaded directly, which shows that they
    // are not taken from the run.
    EXPECT_EQ(evidence["inputs"], *load_probability_item_context(notebook.workspace(), read_item_request(c.payload)));
    EXPECT_EQ(step.rule, json({{"id", "keep_probability_run"}, {"version", 1}}));
    EXPECT_EQ(step.conclusion, json({{"kind", "result"}, {"value", evidence["result"]}}));
    // The explanation is no text, so the step has none, but the arguments
    // keep the payload exactly as sent.
    EXPECT_FALSE(step.explanation);
    EXPECT_EQ(step.probability, json({{"arguments", c.payload}, {"inputs", evidence["inputs"]}}));
  }
}

}  // namespace
}  // namespace kelvra::app
