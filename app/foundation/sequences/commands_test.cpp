/*
 * Runs the commands through their public entry point on a small notebook built in memory and
 * compares errors and resulting records. The helpers supply the notebook, a valid payload and the
 * current base id, so a test states only what differs. A command returns its change without
 * storing it, so several calls on one notebook start from the same state unless the test edits the
 * workspace in between.
 */
#include "app/foundation/sequences/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/item_refs.h"
#include "app/testing/number_items.h"

namespace kelvra::app::sequences_commands_test {
namespace {

using nlohmann::json;
using testing::NumberItemsBuilder;

// The version of "s" that the replacing, setting and branching tests name in their payloads.
const json kCommandItemRef = {{"itemId", "s"}, {"versionId", "s@1"}};

// The group S (k := 9, its context's scalar symbols k, b and q) and the item
// "s" (a_n = k·n), k bound to the group's k, or to 2 in an item without group.
NumberItemsBuilder command_notebook(bool linked = true) {
  // The unlinked form gives k a local value, which set_sequence_parameters may change, and leaves
  // the item without a group to branch.
  NumberItemsBuilder notebook;
  notebook.group.symbols({"k", "b", "q"});
  notebook.sequence("s", testing::multiple_of_index_specification(), {{"k", linked ? "@k" : "2"}}, linked);
  return notebook;
}

Result<MathDocumentChange> apply(NumberItemsBuilder& notebook, std::string_view name, json payload) {
  // Filled in only when the key is absent, so a test can pass an outdated or null base. A payload
  // that lacks the key cannot be sent through this helper.
  if (!payload.contains("baseDocumentId")) payload["baseDocumentId"] = "document-1";
  return sequences_apply_item_command(name, json{{"payload", std::move(payload)}}, notebook.workspace());
}

// The changes can add or overwrite top-level members but not remove them; a test that needs one
// gone erases it afterwards.
json accept_payload(const json& changes = json::object()) {
  json payload = {{"mappingConfirmed", true}, {"first", 0},   {"last", nullptr},    {"name", "a"},
                  {"index", "n"},             {"mode", "explicit"}, {"text", "a_n = 2*n"}};
  payload.update(changes);
  return payload;
}

// Fills the document with references to other items up to `count`.
void fill_document(NumberItemsBuilder& notebook, std::size_t count) {
  // The references already present count too, so `count` is the final total. Only references are
  // added, without item records, which is enough for tests of the limit.
  auto& items = notebook.workspace().document->items;
  while (items.size() < count) items.push_back(ItemRef{"x" + std::to_string(items.size()), "x@1"});
}

TEST(SequenceCommand, EveryCommandStartsFromTheCurrentDocument) {
  NumberItemsBuilder notebook = command_notebook();
  const AppError stale = new_app_error("stale_document", "Review the current document before applying this change.");
  // Another id, null while a document exists, and a value that is no text are all refused alike.
  for (const json& base : {json("document-0"), json(nullptr), json(1)}) {
    auto refused = apply(notebook, "accept_sequence", accept_payload({{"baseDocumentId", base}}));
    ASSERT_FALSE(refused) << base;
    EXPECT_EQ(refused.error(), stale) << base;
  }
  // Calls the command directly, since the helper would add the base id; an absent base is treated
  // like null.
  auto absent =
      sequences_apply_item_command("accept_sequence", json{{"payload", accept_payload()}}, notebook.workspace());
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error(), stale);
  // The helper supplies the current base here, so the command gets past the stale check and the
  // unknown name is reported.
  auto unknown = apply(notebook, "append_sequence", json::object());
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), invalid_request_error("Unknown sequence edit."));
}

TEST(SequenceCommand, AcceptingStoresTheReviewedItemWithATypedSource) {
  NumberItemsBuilder notebook = command_notebook();
  // Only the JSON value true confirms; the text "true" and the number 1 do not.
  for (const json& confirmed : {json("true"), json(1), json(false)}) {
    auto refused = apply(notebook, "accept_sequence", accept_payload({{"mappingConfirmed", confirmed}}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), invalid_request_error("Confirm the sequence's indices, initial values and bindings."));
  }
  // A structured definition without text is shown by its LaTeX; its draft is empty.
  json structured = accept_payload({{"specification", testing::multiple_of_index_specification()}});
  structured.erase("text");
  auto accepted = apply(notebook, "accept_sequence", structured);
  ASSERT_TRUE(accepted) << accepted.error().message;
  ASSERT_EQ(accepted->items.size(), 1U);
  ASSERT_EQ(accepted->sequence_contexts.size(), 1U);
  ASSERT_EQ(accepted->draft_versions.size(), 1U);
  const Item& item = accepted->items[0];
  const SequenceContext& context = accepted->sequence_contexts[0];
  EXPECT_EQ(item.authored_text, "a_{n}=k\\cdot n");
  EXPECT_EQ(accepted->draft_versions[0].text, "");
  // Ids are new on each run, so the expected source is built from the id of the returned draft.
  const json typed = {{"draftVersionId", accepted->draft_versions[0].id}, {"kind", "typed"}};
  EXPECT_EQ(item.sources, std::vector<json>{typed});
  EXPECT_EQ(accepted->accepted_source_lists, std::vector<std::vector<json>>{{typed}});
  EXPECT_EQ((**item.meaning)["family"], (json{{"id", "sequence-v1"}, {"version", 1}}));
  EXPECT_EQ((**item.meaning)["payload"], testing::multiple_of_index_specification());
  EXPECT_EQ(item.context_version_id, context.id);
  EXPECT_EQ(item.scope_id, context.scope_id);
  // Nothing was replaced, so this is the first version of a new item.
  EXPECT_FALSE(item.parent_version_id);
  ASSERT_TRUE(accepted->document);
  EXPECT_EQ(accepted->document->parent_id, "document-1");
  EXPECT_NE(accepted->document->id, "document-1");
  EXPECT_EQ(accepted->document->items.back(), item_ref_of_version(item));
  EXPECT_EQ(accepted->selected_item_id, item.item_id);
}

TEST(SequenceCommand, AReplacementFitsAFullDocumentAndMovesToItsEnd) {
  NumberItemsBuilder notebook = command_notebook(false);
  fill_document(notebook, 100);
  auto& listed = notebook.workspace().document->items;
  std::swap(listed[16], listed.back());  // "s" somewhere in the middle
  auto replaced = apply(notebook, "accept_sequence", accept_payload({{"replaceItem", kCommandItemRef}}));
  ASSERT_TRUE(replaced) << replaced.error().message;
  const auto& items = replaced->document->items;
  // The old reference is removed before the limit is checked: 100 becomes 99, and the new version
  // makes it 100 again.
  ASSERT_EQ(items.size(), 100U);
  EXPECT_EQ(items.back(), item_ref_of_version(replaced->items[0]));
  EXPECT_EQ(items.back().item_id, "s");
  EXPECT_EQ(std::ranges::count(items, std::string("s"), &ItemRef::item_id), 1);
  EXPECT_EQ(replaced->items[0].parent_version_id, "s@1");
  // The context is versioned along with the item, so it points to its predecessor as well.
  EXPECT_EQ(replaced->sequence_contexts[0].parent_id, "s-context");

  // The replacement was not stored, so the document is still full, and an item that replaces
  // nothing would be number 101.
  auto added = apply(notebook, "accept_sequence", accept_payload());
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error(), invalid_request_error("Keep at most 100 active mathematical items."));
}

TEST(SequenceCommand, AcceptingTakesSourcesFromTheFunctionOrTheDraft) {
  NumberItemsBuilder notebook = command_notebook();
  notebook.function("fn", "k*x", "[0, inf)");
  // A source set by hand on the function, so that the test can recognise it on the converted item.
  const json source = {{"draftVersionId", "d0"}, {"kind", "typed"}};
  notebook.item("fn").sources = {source};
  json converting = accept_payload({{"sourceFunction", {{"itemId", "fn"}, {"versionId", "fn@1"}}}});
  converting.erase("mode");
  auto converted = apply(notebook, "accept_sequence", converting);
  ASSERT_TRUE(converted) << converted.error().message;
  EXPECT_EQ(converted->items[0].sources, std::vector<json>{source});
  // The function's sources were taken over, so no draft version for typed text is made.
  EXPECT_TRUE(converted->draft_versions.empty());
  ASSERT_EQ(converted->evidence.size(), 1U);
  const json& evidence = converted->evidence[0];
  EXPECT_EQ(evidence["kind"], "sequenceFunctionDomainCheck");
  EXPECT_EQ(evidence["notebookId"], "nb");
  // The evidence can be found from the conversion stored in the item's meaning, which the next
  // check compares with it.
  EXPECT_EQ(evidence["id"], evidence["conversion"]["domainCheckEvidenceId"]);
  EXPECT_EQ((**converted->items[0].meaning)["payload"]["conversion"], evidence["conversion"]);

  // Matches the payload's base draft, so the command gets past the stale check and reports the
  // absent batch.
  notebook.workspace().current_draft.id = "draft-2";
  const json from_draft = accept_payload({{"fromDraft", true}, {"baseDraftId", "draft-2"}});
  auto no_batch = apply(notebook, "accept_sequence", from_draft);
  ASSERT_FALSE(no_batch);
  EXPECT_EQ(no_batch.error(), invalid_request_error("Prepare the source reading."));
  const json other = {{"draftVersionId", "d1"}, {"kind", "typed"}};
  // The items list [source, other], [other] and nothing. The repeated source is dropped and the
  // item without sources is passed over, leaving source and other in that order.
  notebook.workspace().batch = Batch{"batch", "nb", std::nullopt, std::nullopt,
                                     {json{{"sources", {source, other}}}, json{{"sources", {other}}}, json::object()},
                                     ""};
  auto drafted = apply(notebook, "accept_sequence", from_draft);
  ASSERT_TRUE(drafted) << drafted.error().message;
  EXPECT_EQ(drafted->items[0].sources, (std::vector<json>{source, other}));
  // The batch is present now, but the current draft is "draft-2", so a reading based on "draft-1"
  // is refused.
  auto stale = apply(notebook, "accept_sequence", accept_payload({{"fromDraft", true}, {"baseDraftId", "draft-1"}}));
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error(), new_app_error("stale_draft", "The source draft changed. Review the current reading."));
}

TEST(SequenceCommand, SettingParametersChangesOnlyLocalValues) {
  NumberItemsBuilder notebook = command_notebook(false);
  // Adds a parameter bound to a group symbol next to the local k, so one context holds both kinds.
  notebook.sequence_context("s").parameters.push_back(
      SequenceParameter{"z", "z", SequenceBinding(binding::Scalar{"S:k"})});
  const auto with = [](const json& changes) {
    json payload = {{"item", kCommandItemRef}, {"contextId", "s-context"}};
    payload.update(changes);
    return payload;
  };
  // Each row spoils one thing in an otherwise valid payload. In the row with k and z, k comes
  // first and is accepted, then the linked z refuses the whole command. The last row gives k the
  // JSON number 0.5, which is refused as a value.
  const struct {
    json payload;
    AppError error;
  } refusals[] = {
      {with({{"contextId", "other"}, {"values", json::object()}}),
       new_app_error("stale_item", "Use the current sequence and its captured parameters.")},
      {with({{"values", json::array()}}), invalid_request_error("Supply explicit local parameter values.")},
      {with({{"values", {{"m", "1"}}}}), invalid_request_error("Choose a declared sequence parameter.")},
      {with({{"values", {{"k", "1"}, {"z", "1"}}}}), invalid_request_error("Edit a linked value in its shared group.")},
      {with({{"values", {{"k", 0.5}}}}), invalid_data_error()},
  };
  for (const auto& r : refusals) {
    auto refused = apply(notebook, "set_sequence_parameters", r.payload);
    ASSERT_FALSE(refused) << r.payload.dump();
    EXPECT_EQ(refused.error(), r.error) << r.payload.dump();
  }

  // Naming no parameter is still an edit: the bindings stay equal, but a new context version
  // follows "s-context".
  auto unchanged = apply(notebook, "set_sequence_parameters", with({{"values", json::object()}}));
  ASSERT_TRUE(unchanged) << unchanged.error().message;
  EXPECT_EQ(unchanged->sequence_contexts[0].parameters, notebook.sequence_context("s").parameters);
  EXPECT_EQ(unchanged->sequence_contexts[0].parent_id, "s-context");

  auto cleared = apply(notebook, "set_sequence_parameters", with({{"values", {{"k", nullptr}}}}));
  ASSERT_TRUE(cleared) << cleared.error().message;
  // Null removes the binding, while the parameter itself stays declared.
  EXPECT_FALSE(cleared->sequence_contexts[0].parameters[0].binding);
  const Item& item = cleared->items[0];
  EXPECT_EQ(item.item_id, "s");
  EXPECT_EQ(item.parent_version_id, "s@1");
  EXPECT_EQ(item.context_version_id, cleared->sequence_contexts[0].id);
  const auto& items = cleared->document->items;
  // Searched by item id because the reference is replaced in place and not moved to the end.
  EXPECT_EQ(*std::ranges::find(items, std::string("s"), &ItemRef::item_id), item_ref_of_version(item));
  // Setting parameters leaves the selection unset, unlike accepting or branching.
  EXPECT_FALSE(cleared->selected_item_id);
}

TEST(SequenceCommand, BranchingCopiesTheItemAndItsGroup) {
  NumberItemsBuilder unlinked = command_notebook(false);
  // Leaves room for exactly one more reference under the limit of 100. The title in the payload
  // names a branched group, so it has no effect on an item without one.
  fill_document(unlinked, 99);
  auto copied = apply(unlinked, "branch_sequence", {{"item", kCommandItemRef}, {"title", "ignored"}});
  ASSERT_TRUE(copied) << copied.error().message;
  EXPECT_TRUE(copied->scopes.empty());
  const Item& copy = copied->items[0];
  const SequenceContext& copy_context = copied->sequence_contexts[0];
  EXPECT_NE(copy.item_id, "s");
  // The copied item still points to the version it came from, while its context, checked below,
  // starts without a parent.
  EXPECT_EQ(copy.parent_version_id, "s@1");
  EXPECT_EQ(copy.scope_id, copy_context.scope_id);
  EXPECT_NE(copy_context.scope_id, "N");
  EXPECT_FALSE(copy_context.parent_id);
  EXPECT_FALSE(copy_context.scalar_scope);
  EXPECT_EQ(copied->document->items.back(), item_ref_of_version(copy));
  EXPECT_EQ(copied->selected_item_id, copy.item_id);
  // The first branch was not stored, so the document still holds 99 references; one more fills it
  // and the next branch is refused.
  fill_document(unlinked, 100);
  auto full = apply(unlinked, "branch_sequence", {{"item", kCommandItemRef}});
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error(), invalid_request_error("The branch exceeds the 100-item limit."));

  NumberItemsBuilder linked = command_notebook();
  auto branched = apply(linked, "branch_sequence", {{"item", kCommandItemRef}});
  ASSERT_TRUE(branched) << branched.error().message;
  ASSERT_FALSE(branched->scopes.empty());
  // The answer may hold several scopes, so the branch is found by its link to the original group.
  const auto group = std::ranges::find(branched->scopes, std::optional<ScopeRef>(ScopeRef{"S", "S@1"}),
                                       &Scope::branch_of);
  ASSERT_NE(group, branched->scopes.end());
  EXPECT_EQ(group->title, "Sequence branch");
  const SequenceContext& context = branched->sequence_contexts.back();
  EXPECT_EQ(context.scalar_scope, (ScopeRef{group->scope_id, group->id}));
  const std::string& symbol = std::get<binding::Scalar>(*context.parameters[0].binding).symbol_id;
  // The binding must have moved to the branch's own symbol: a new id, but still the name "k" in
  // the branched context.
  EXPECT_NE(symbol, "S:k");
  const auto branched_context = std::ranges::find(branched->contexts, group->context_version_id, &Context::id);
  ASSERT_NE(branched_context, branched->contexts.end());
  EXPECT_TRUE(std::ranges::any_of(branched_context->symbols, [&](const ContextSymbol& candidate) {
    return candidate.id == symbol && candidate.name == "k";
  }));
  // The branched sequence item is added after the group's change, so it is the last item, the
  // selected one and the last reference.
  EXPECT_EQ(branched->selected_item_id, branched->items.back().item_id);
  EXPECT_EQ(branched->document->items.back(), item_ref_of_version(branched->items.back()));
}

}  // namespace
}  // namespace kelvra::app::sequences_commands_test
