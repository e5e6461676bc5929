/*
 * These tests run the integer item commands on a small in-memory notebook and check the change or
 * the error each call answers. Payloads mostly pass through accepting or on_item, which add the
 * base document id the commands ask for, and then through apply. An answered change is not written
 * back to the notebook, so later calls in a test start from the same document unless the test
 * edits the builder's workspace itself. Where the order of checks matters, one payload breaks
 * several rules and the expected message shows which check comes first.
 */
#include "app/foundation/integers/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/number_items.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::NumberItemsBuilder;

// Wraps the payload as the command's `payload` member and runs it on the builder's live workspace,
// so an edit made through workspace() between two calls is seen by the second.
Result<MathDocumentChange> apply(NumberItemsBuilder& notebook, std::string_view name, json payload) {
  return integers_apply_item_command(name, {{"payload", std::move(payload)}}, notebook.workspace());
}

// Sets the two members that an accept needs before its content is looked at. Both are assigned
// last, so a payload that carries its own values for them loses those; a test of a bad
// confirmation has to build its payload by hand.
json accepting(json payload) {
  payload["baseDocumentId"] = "document-1";
  payload["mappingConfirmed"] = true;
  return payload;
}

// Names the item by its first version: "n" becomes item "n" at version "n@1", the version the
// builder stores. An `item` or `baseDocumentId` already in the payload is overwritten, so a test
// wanting another version must change it afterwards.
json on_item(const std::string& item_id, json payload = json::object()) {
  payload["baseDocumentId"] = "document-1";
  payload["item"] = {{"itemId", item_id}, {"versionId", item_id + "@1"}};
  return payload;
}

// Pads the document's item list to `count` entries.
void fill_document(NumberItemsBuilder& notebook, std::size_t count) {
  // Item ids come from the growing size and stay distinct, while the version id "pad@1" is shared
  // and no item is stored behind it: only the list's length counts. A list already at `count` or
  // longer is left alone, so a test can call this twice with rising counts.
  std::vector<ItemRef>& items = notebook.workspace().document->items;
  while (items.size() < count) items.push_back(ItemRef{"pad" + std::to_string(items.size()), "pad@1"});
}

// The base check treats an absent member, an explicit null and a notebook without a document alike
// as null. Null therefore passes only when there is no document, and an id passes only when it is
// the current one.
TEST(IntegerCommands, EveryCommandStartsFromTheCurrentDocument) {
  NumberItemsBuilder notebook;
  NumberItemsBuilder fresh;
  fresh.workspace().document.reset();
  const AppError stale = new_app_error("stale_document", "Review the current document before applying this change.");
  const struct {
    const char* label;
    NumberItemsBuilder& notebook;
    json base;  // "absent": no member
    bool accepted;
  } cases[] = {
      {"the current document", notebook, "document-1", true},
      {"no member beside a document", notebook, "absent", false},
      {"null beside a document", notebook, nullptr, false},
      {"no member without a document", fresh, "absent", true},
      {"an id without a document", fresh, "document-1", false},
  };
  for (const auto& c : cases) {
    json payload = {{"mappingConfirmed", true}, {"text", "a=3"}};
    // The marker is compared as a JSON string, so the null case does not match it and is sent as
    // an explicit null member, apart from the case with no member at all.
    if (c.base != "absent") payload["baseDocumentId"] = c.base;
    auto change = apply(c.notebook, "accept_integer", payload);
    if (!c.accepted) {
      ASSERT_FALSE(change) << c.label;
      EXPECT_EQ(change.error(), stale) << c.label;
      continue;
    }
    ASSERT_TRUE(change) << c.label << ": " << change.error().message;
    ASSERT_TRUE(change->document) << c.label;
    // The id is made afresh on each call, so only its length can be checked; the parent is known
    // and is compared exactly, with no parent expected when the notebook had no document.
    EXPECT_EQ(change->document->id.size(), 36U) << c.label;
    const MathDocumentState& workspace = c.notebook.workspace();
    EXPECT_EQ(change->document->parent_id,
              workspace.document ? std::optional<std::string>(workspace.document->id) : std::nullopt);
  }
  // The base id is the right one here because that check comes before the name is looked up; with
  // a wrong base the answer would be stale_document instead.
  auto unknown = apply(notebook, "remove_integer", {{"baseDocumentId", "document-1"}});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), invalid_request_error("Unknown integer edit."));
}

TEST(IntegerAccept, StoresTheReviewedItemWithItsTypedDraft) {
  NumberItemsBuilder notebook;
  // The confirmation is the text "true", not the JSON boolean, and is refused even though the rest
  // of the payload is acceptable.
  auto refused = apply(notebook, "accept_integer",
                       {{"baseDocumentId", "document-1"}, {"mappingConfirmed", "true"}, {"text", "a=3"}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), invalid_request_error("Confirm the names, integer values and bindings."));

  auto change = apply(notebook, "accept_integer", accepting({{"text", "a=3, 7"}, {"name", "gcd"}}));
  ASSERT_TRUE(change) << change.error().message;
  ASSERT_EQ(change->items.size(), 1U);
  ASSERT_EQ(change->integer_contexts.size(), 1U);
  ASSERT_EQ(change->draft_versions.size(), 1U);
  const Item& item = change->items[0];
  const IntegerContext& context = change->integer_contexts[0];
  // The draft version's id is fresh, so the expected source is built from the answer itself: the
  // item must point at the very draft stored in the same change.
  const json typed = {{{"draftVersionId", change->draft_versions[0].id}, {"kind", "typed"}}};
  EXPECT_EQ(json(item.sources), typed);
  EXPECT_EQ(json(change->accepted_source_lists), json::array({typed}));
  EXPECT_EQ(change->draft_versions[0].text, "a=3, 7");
  EXPECT_EQ(item.authored_text, "a=3, 7");
  EXPECT_EQ(item.scope_id, context.scope_id);
  EXPECT_EQ(item.context_version_id, context.id);
  EXPECT_FALSE(item.parent_version_id);
  EXPECT_FALSE(item.interpretation_diagnostic);
  // The item leaves the command without a creation time; code that relies on `created_at` can't
  // use the item as answered here.
  EXPECT_TRUE(item.created_at.empty());
  EXPECT_EQ((**item.meaning)["family"], json({{"id", "integer-investigation-v1"}, {"version", 1}}));
  EXPECT_EQ((**item.meaning)["payload"]["name"], "gcd");
  EXPECT_EQ(change->selected_item_id, item.item_id);
  EXPECT_EQ(change->document->items.back(), (ItemRef{item.item_id, item.id}));

  // Without a text the authored text is built from the inputs, with the underscore escaped for
  // LaTeX: n_1 with -4 reads n\_1=-4, the same form integer_inputs_latex gives.
  auto untitled = apply(notebook, "accept_integer", accepting({{"inputs", {{{"name", "n_1"}, {"value", "-4"}}}}}));
  ASSERT_TRUE(untitled) << untitled.error().message;
  EXPECT_EQ(untitled->items[0].authored_text, "n\\_1=-4");
}

TEST(IntegerAccept, TheValuesRoleLeavesTheItemWithoutSources) {
  NumberItemsBuilder notebook;
  notebook.group.symbols({"a"});
  notebook.integer("s", {{"x", "-17"}, {"y", "5"}}, false);
  const json ink = {{"kind", "ink"}, {"sourceRevisionId", "r1"}};
  notebook.workspace().current_draft.id = "draft-7";
  // The batch, the current draft and the payload's `baseDraftId` all name draft-7, so the ink
  // recorded in the batch belongs to the draft being accepted.
  notebook.workspace().batch = Batch{"batch", "nb", std::nullopt, "draft-7", {{{"sources", {ink}}}}, ""};
  auto change =
      apply(notebook, "accept_integer",
            accepting({{"fromDraft", true},
                       {"baseDraftId", "draft-7"},
                       {"sourceRole", "values"},
                       {"scopeRef", {{"scopeId", "S"}, {"versionId", "S@1"}}},
                       {"inputs", {{{"name", "t"}, {"value", "3"}}, {{"name", "l"}, {"scalarSymbolId", "S:a"}}}}}));
  ASSERT_TRUE(change) << change.error().message;
  // With the values role the ink is evidence for the typed values and not for the item. The item
  // has no sources, yet the list is still answered as accepted, and the ink moves to the binding
  // of t. The input l takes its value from the group and gets none.
  EXPECT_TRUE(change->items[0].sources.empty());
  EXPECT_EQ(json(change->accepted_source_lists), json::array({json::array({ink})}));
  const std::vector<InputBinding>& bound = change->integer_contexts[0].bindings;
  EXPECT_EQ(bound[0].sources, std::vector<core::JsonBox>{ink});
  EXPECT_TRUE(bound[1].sources.empty());

  // Dividing -17 by 5 gives -17 = 5 * -4 + 3, so the path to `r` selects 3. A division rounding
  // toward zero would leave -2, and the copied binding below would not match.
  const json copied = {{"item", {{"itemId", "s"}, {"versionId", "s@1"}}},
                       {"operationArguments", {{"operation", "integer_division"}, {"a", "s:x"}, {"b", "s:y"}}},
                       {"resultValuePath", "/result/r"}};
  // The input has a name but no value: its value comes from the copied calculation, and
  // `copied_from` on the binding, not `sources`, records that origin.
  auto copy = apply(notebook, "accept_integer",
                    accepting({{"sourceRole", "values"}, {"sourceValue", copied}, {"inputs", {{{"name", "r"}}}}}));
  ASSERT_TRUE(copy) << copy.error().message;
  EXPECT_TRUE(copy->items[0].sources.empty());
  EXPECT_TRUE(copy->draft_versions.empty());
  const InputBinding& copied_binding = copy->integer_contexts[0].bindings[0];
  EXPECT_EQ(copied_binding.binding, ValueBinding(binding::Local{"3"}));
  EXPECT_TRUE(copied_binding.sources.empty());
  EXPECT_TRUE(copied_binding.copied_from);
}

TEST(IntegerAccept, AReplacementMovesToTheEndAndFreesItsPlace) {
  NumberItemsBuilder notebook;
  notebook.integer("n", {{"x", "3"}}, false);
  notebook.item("n").sources = {json{{"kind", "page"}, {"pageId", "p"}}};
  // The list holds 100 entries with n among them. A replacement takes out the old entry before
  // adding the new one, so the count goes 100, 99, 100 and stays within the limit.
  fill_document(notebook, 100);
  const json replace = {{"itemId", "n"}, {"versionId", "n@1"}};
  auto replaced = apply(notebook, "accept_integer", accepting({{"replaceItem", replace}, {"text", "x=4"}}));
  ASSERT_TRUE(replaced) << replaced.error().message;
  const Item& item = replaced->items[0];
  EXPECT_EQ(item.item_id, "n");
  EXPECT_EQ(item.parent_version_id, "n@1");
  // A replacement keeps the old version's sources although new text is given, and so no typed
  // draft is made for it.
  EXPECT_EQ(item.sources, notebook.item("n").sources);
  EXPECT_TRUE(replaced->draft_versions.empty());
  EXPECT_EQ(replaced->integer_contexts[0].parent_id, "n-context");
  const std::vector<ItemRef>& listed = replaced->document->items;
  EXPECT_EQ(listed.size(), 100U);
  EXPECT_EQ(listed.back(), (ItemRef{"n", item.id}));
  EXPECT_EQ(std::ranges::count(listed, std::string("n"), &ItemRef::item_id), 1);

  // The first change was not stored, so the list still has its 100 entries. The same text without
  // `replaceItem` would make 101 and is refused.
  auto added = apply(notebook, "accept_integer", accepting({{"text", "x=4"}}));
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error(), invalid_request_error("Keep at most 100 active mathematical items."));
}

TEST(IntegerSetValues, NewLocalValuesMakeNewVersionsInPlace) {
  NumberItemsBuilder notebook;
  // The "@a" value links l to the group's letter a; the other three inputs hold typed values of
  // their own.
  notebook.integer("n", {{"x", "3"}, {"y", "4"}, {"z", "5"}, {"l", "@a"}});
  // Each binding starts with a source and a copy origin, so the checks after the edit can tell
  // which bindings lost them and which kept them.
  for (InputBinding& bound : notebook.integer_context("n").bindings) {
    bound.sources = {json{{"kind", "page"}, {"pageId", "p"}}};
    bound.copied_from = json{{"value", "3"}};
  }
  const std::size_t place = notebook.workspace().document->items.size() - 1;
  auto change =
      apply(notebook, "set_integer_values",
            on_item("n", {{"contextId", "n-context"}, {"values", {{"n:x", "12"}, {"n:y", nullptr}, {"n:z", "5"}}}}));
  ASSERT_TRUE(change) << change.error().message;
  const Item& item = change->items.at(0);
  const IntegerContext& context = change->integer_contexts.at(0);
  EXPECT_EQ(item.parent_version_id, "n@1");
  EXPECT_EQ(item.context_version_id, context.id);
  EXPECT_EQ(item.item_id, "n");
  EXPECT_EQ(context.parent_id, "n-context");
  EXPECT_EQ(change->document->items.at(place), (ItemRef{"n", item.id}));
  EXPECT_FALSE(change->selected_item_id);
  const std::vector<InputBinding>& bound = context.bindings;
  EXPECT_EQ(bound[0].binding, ValueBinding(binding::Local{"12"}));
  // A null clears the input: the binding stays local but holds no value.
  EXPECT_EQ(bound[1].binding, ValueBinding(binding::Local{}));
  EXPECT_EQ(bound[2].binding, ValueBinding(binding::Local{"5"}));
  // Naming an input in `values` drops the record of where its old value came from, even when the
  // text is unchanged, as with z, which is 5 before and after. The linked l is not named and keeps
  // its source.
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_TRUE(bound[k].sources.empty()) << k;
    EXPECT_FALSE(bound[k].copied_from) << k;
  }
  EXPECT_EQ(bound[3].sources.size(), 1U);

  // The keys are checked in byte order whatever order the payload lists them in. In the case with
  // three bad entries n:l comes before n:q and n:z, so the linked input is reported, not the
  // unknown one or the number. Without n:l the unknown n:q is met first.
  const struct {
    const char* label;
    json payload;
    AppError refusal;
  } cases[] = {
      {"another context", on_item("n", {{"contextId", "other"}, {"values", json::object()}}),
       new_app_error("stale_item", "Use the current Numbers item and its captured inputs.")},
      {"no context named", on_item("n", {{"values", json::object()}}),
       new_app_error("stale_item", "Use the current Numbers item and its captured inputs.")},
      {"values as a list", on_item("n", {{"contextId", "n-context"}, {"values", json::array()}}),
       invalid_request_error("Supply explicit local integer values.")},
      {"the first key in byte order decides",
       on_item("n", {{"contextId", "n-context"}, {"values", {{"n:z", 5}, {"n:q", "1"}, {"n:l", "1"}}}}),
       invalid_request_error("Edit a linked value in its shared group.")},
      {"an unknown input", on_item("n", {{"contextId", "n-context"}, {"values", {{"n:q", "1"}, {"n:z", "1"}}}}),
       invalid_request_error("Choose a declared named input.")},
      {"a number", on_item("n", {{"contextId", "n-context"}, {"values", {{"n:x", 12}}}}),
       invalid_request_error("Use exact integer text.")},
  };
  for (const auto& c : cases) {
    auto refused = apply(notebook, "set_integer_values", c.payload);
    ASSERT_FALSE(refused) << c.label;
    EXPECT_EQ(refused.error(), c.refusal) << c.label;
  }
  // An empty `values` object is a valid edit: it makes a new context version whose bindings equal
  // the old ones, sources and copy origins included.
  auto unchanged =
      apply(notebook, "set_integer_values", on_item("n", {{"contextId", "n-context"}, {"values", json::object()}}));
  ASSERT_TRUE(unchanged) << unchanged.error().message;
  EXPECT_EQ(unchanged->integer_contexts.at(0).bindings, notebook.integer_context("n").bindings);
}

// The `padding` member means nothing to the operation but is kept with the request, which lets a
// test grow the evidence. It is present even when empty, so each added letter adds exactly one
// byte.
json euclid_step(const std::string& padding = "") {
  return on_item(
      "n", {{"operation", "integer_euclid"}, {"a", "n:x"}, {"b", "n:y"}, {"explanation", "gcd"}, {"padding", padding}});
}

TEST(IntegerWorkingStep, KeepsTheOperationAnswerAsEvidence) {
  NumberItemsBuilder notebook;
  // For 240 and 46 the remainders run 10, 6, 4, 2, 0, which makes the gcd 2.
  notebook.integer("n", {{"x", "240"}, {"y", "46"}}, false);
  auto change = apply(notebook, "append_working_step", euclid_step());
  ASSERT_TRUE(change) << change.error().message;
  ASSERT_EQ(change->steps.size(), 1U);
  ASSERT_EQ(change->evidence.size(), 1U);
  const Step& step = change->steps[0];
  const json& evidence = change->evidence[0];
  EXPECT_EQ(step.premises, std::vector<ItemRef>{(ItemRef{"n", "n@1"})});
  EXPECT_EQ(step.conclusion, json({{"kind", "result"}, {"value", evidence["result"]}}));
  EXPECT_EQ(step.context_version_id, "n-context");
  EXPECT_EQ(step.relation, "integerResult");
  EXPECT_EQ(step.rule, json({{"id", "integer_euclid"}, {"version", 1}}));
  EXPECT_EQ(step.explanation, "gcd");
  EXPECT_EQ(step.evidence_ids, std::vector<std::string>{evidence["id"].get<std::string>()});
  // The step keeps the whole payload as its arguments, members the operation does not use
  // included, and the inputs as the evidence captured them.
  EXPECT_EQ(step.integer, json({{"arguments", euclid_step()}, {"inputs", evidence["inputs"]}}));
  EXPECT_EQ(evidence["notebookId"], "nb");
  EXPECT_EQ(evidence["result"]["gcd"], "2");
  EXPECT_EQ(change->document->working_step_ids, std::vector<std::string>{step.id});
  EXPECT_FALSE(change->selected_item_id);
}

TEST(IntegerWorkingStep, EvidenceIsMeasuredAsStoredAndStepsAreBounded) {
  NumberItemsBuilder notebook;
  notebook.integer("n", {{"x", "240"}, {"y", "46"}}, false);
  auto base = apply(notebook, "append_working_step", euclid_step());
  ASSERT_TRUE(base) << base.error().message;
  json stamped = base->evidence[0];
  // The evidence is answered without a creation time but is measured with one, so a time of the
  // stored length is added before the remaining room is worked out.
  stamped["createdAt"] = "2026-01-31T12:00:00.000Z";
  // Ids have a fixed length and the letter p needs no JSON escape, so `room` letters bring the
  // evidence to exactly 262,144 bytes. That is still accepted, and one letter more is refused.
  const std::size_t room = 262'144 - stamped.dump().size();
  EXPECT_TRUE(apply(notebook, "append_working_step", euclid_step(std::string(room, 'p'))));
  auto over = apply(notebook, "append_working_step", euclid_step(std::string(room + 1, 'p')));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(),
            new_app_error("result_limit", "The integer result exceeds 256 KiB. Choose a smaller window."));

  // With 99 steps listed the next one is the hundredth and is accepted; once 100 are listed a
  // further one is refused.
  std::vector<std::string>& steps = notebook.workspace().document->working_step_ids;
  while (steps.size() < 99) steps.push_back("step" + std::to_string(steps.size()));
  EXPECT_TRUE(apply(notebook, "append_working_step", euclid_step()));
  steps.push_back("step99");
  json unknown_item = euclid_step();
  // No version n@9 is stored, yet the answer is about the step limit: the count is checked before
  // the item is looked up.
  unknown_item["item"]["versionId"] = "n@9";
  auto full = apply(notebook, "append_working_step", unknown_item);
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error(), invalid_request_error("Keep at most 100 active Working steps."));
}

TEST(IntegerBranch, AnUnlinkedItemBecomesANewItemAlone) {
  NumberItemsBuilder notebook;
  notebook.integer("n", {{"x", "3"}, {"y", ""}}, false);
  // A title that is not text does not stop this branch, because an unlinked item makes no new
  // scope that would carry a title.
  auto change = apply(notebook, "branch_integer", on_item("n", {{"title", 5}}));
  ASSERT_TRUE(change) << change.error().message;
  EXPECT_TRUE(change->scopes.empty());
  ASSERT_EQ(change->items.size(), 1U);
  const Item& item = change->items[0];
  const IntegerContext& context = change->integer_contexts.at(0);
  EXPECT_NE(item.item_id, "n");
  // The new item records the version it came from although its item id is new. Its context starts
  // afresh without a parent and in a scope of its own, while the bindings are copied unchanged.
  EXPECT_EQ(item.parent_version_id, "n@1");
  EXPECT_EQ(item.context_version_id, context.id);
  EXPECT_EQ(item.scope_id, context.scope_id);
  EXPECT_EQ(item.meaning, notebook.item("n").meaning);
  EXPECT_EQ(item.authored_text, "n");
  EXPECT_FALSE(context.parent_id);
  EXPECT_NE(context.scope_id, "N");
  EXPECT_EQ(context.bindings, notebook.integer_context("n").bindings);
  EXPECT_EQ(change->selected_item_id, item.item_id);
  EXPECT_EQ(change->document->items.back(), (ItemRef{item.item_id, item.id}));
  EXPECT_EQ(change->document->parent_id, "document-1");
}

TEST(IntegerBranch, ALinkedItemFollowsTheGroupBranchByLetterName) {
  NumberItemsBuilder notebook;
  notebook.group.symbols({"a", "b"});
  notebook.group.context().given_values.clear();
  notebook.integer("n", {{"x", "3"}, {"l", "@b"}});
  auto change = apply(notebook, "branch_integer", on_item("n"));
  ASSERT_TRUE(change) << change.error().message;
  // The branched group's ids are fresh, so it is found by the group version it was branched from.
  // Its title is the default, as this payload gives none.
  const auto branch =
      std::ranges::find(change->scopes, std::optional<ScopeRef>(ScopeRef{"S", "S@1"}), &Scope::branch_of);
  ASSERT_NE(branch, change->scopes.end());
  EXPECT_EQ(branch->title, "Integer branch");
  const auto renamed = std::ranges::find(change->contexts, branch->context_version_id, &Context::id);
  ASSERT_NE(renamed, change->contexts.end());
  const IntegerContext& context = change->integer_contexts.at(0);
  EXPECT_EQ(context.scalar_scope, (ScopeRef{branch->scope_id, branch->id}));
  EXPECT_EQ(context.bindings[0].binding, ValueBinding(binding::Local{"3"}));
  const auto& linked = std::get<binding::Scalar>(context.bindings[1].binding);
  // The group branch has letters with new ids, so the old link can't be carried over as it was.
  // The id now bound is looked up in the branch's own context and must belong to the letter named
  // b, while the input keeps its id n:l.
  const auto symbol = std::ranges::find(renamed->symbols, linked.symbol_id, &ContextSymbol::id);
  ASSERT_NE(symbol, renamed->symbols.end());
  EXPECT_EQ(symbol->name, "b");
  EXPECT_EQ(context.bindings[1].input_id, "n:l");
  // The branched item joins the document version that records the group
  // branch.
  const Item& item = change->items.back();
  EXPECT_EQ(item.context_version_id, context.id);
  EXPECT_EQ(change->document->items.back(), (ItemRef{item.item_id, item.id}));
  EXPECT_NE(std::ranges::find(change->document->connected_scopes, ScopeRef{branch->scope_id, branch->id}),
            change->document->connected_scopes.end());
  EXPECT_EQ(change->selected_item_id, item.item_id);

  // The group has no letter with this id, so there is no name to look for in the branch and the
  // whole command is refused.
  notebook.integer_context("n").bindings[1].binding = binding::Scalar{"S:zz"};
  auto unbound = apply(notebook, "branch_integer", on_item("n", {{"title", "Mine"}}));
  ASSERT_FALSE(unbound);
  EXPECT_EQ(unbound.error(), invalid_request_error("The original binding is unavailable."));
}

TEST(IntegerBranch, TheItemMustBeCurrentAndTheDocumentHaveRoom) {
  NumberItemsBuilder notebook;
  notebook.integer("n", {{"x", "3"}}, false);
  // With 99 entries the branch becomes the hundredth and fits; with 100 it would be one too many.
  fill_document(notebook, 99);
  EXPECT_TRUE(apply(notebook, "branch_integer", on_item("n")));
  fill_document(notebook, 100);
  auto full = apply(notebook, "branch_integer", on_item("n"));
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error(), invalid_request_error("The branch exceeds the 100-item limit."));
  // Taking n out leaves 99 entries, so the limit no longer refuses the branch. The item is still
  // stored but the document does not list it, and that alone gives the second message.
  std::erase(notebook.workspace().document->items, ItemRef{"n", "n@1"});
  auto dropped = apply(notebook, "branch_integer", on_item("n"));
  ASSERT_FALSE(dropped);
  EXPECT_EQ(dropped.error(), invalid_request_error("Branch the current Numbers item."));
}

}  // namespace
}  // namespace kelvra::app
