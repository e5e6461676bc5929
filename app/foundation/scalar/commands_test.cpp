/*
 * Checks the commands on a notebook held in memory: a review is prepared, a command run on the
 * state, and the change it answers either compared or folded back in so that the next command
 * builds on it. Running a command never alters the notebook, so several cases can start from the
 * same state, and a test that wants a stale or unusual state edits the fields directly. Most
 * refusals are told apart by their exact message, since many share one code. The last test runs
 * each typed edit beside its routed command on the same input and requires the same change or the
 * same error.
 */
#include "app/foundation/scalar/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/foundation/item_refs.h"
#include "app/foundation/router.h"
#include "app/testing/scalar_items.h"
#include "core/json/codec_value.h"
#include "core/rational.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app::scalar_commands_test {
namespace {

using nlohmann::json;

// Gives the JSON form in which a value is held in a context, so that expected given values and
// arguments can be compared as whole JSON objects.
json whole(std::int64_t value) { return core::wire_write_rational_value(core::rational_from_integer(value)); }

// A notebook with an expression draft and, as the store would after each
// command, the records of every change folded in.
struct Notebook {
  // Public on purpose: tests reach in to swap the draft, drop the batch's base document, add
  // scopes or set steps before running a command.
  MathDocumentState state;

  // The notebook starts without a document. The draft id here must equal the draft_version_id that
  // prepare() writes, or an acceptance is refused as stale_draft.
  Notebook() {
    state.notebook_id = "nb";
    state.current_draft.id = "draft-1";
    state.current_draft.notebook_id = "nb";
  }

  // Item and context versions are only appended, so a reference to an older version still resolves
  // after its item has moved on. The document is replaced only when the change carries one, and
  // the batch is dropped because its review is used up. Steps and scopes are not carried over; the
  // tests that need them place them in the state themselves.
  void fold(const MathDocumentChange& change) {
    for (const Item& item : change.items) state.items.push_back(item);
    state.contexts.insert(state.contexts.end(), change.contexts.begin(), change.contexts.end());
    if (change.document) state.document = change.document;
    state.batch.reset();
  }

  // Stands in for a stored review. The base document is left unset while there is no document and
  // otherwise names the present one, which is what acceptance checks. The batch id counts item
  // versions, not reviews: the first review is "batch-0", and after a change that adds three
  // versions the next is "batch-3".
  void prepare(const std::vector<std::string>& texts) {
    Batch batch;
    batch.id = "batch-" + std::to_string(state.items.size());
    batch.notebook_id = "nb";
    batch.draft_version_id = "draft-1";
    if (state.document) batch.base_document_id = state.document->id;
    for (const std::string& text : texts) {
      // The braces nest so that "sources" becomes a list holding one object. All items share scope
      // "s", which the tests on groups and assumptions rely on.
      batch.items.push_back(json{{"text", text}, {"scopeId", "s"}, {"sources", json::array({{{"kind", "typed"}}})}});
    }
    state.batch = std::move(batch);
  }

  // Calls the scalar family's entry directly, without the router, and is const, so a change has no
  // effect on later runs until it is folded.
  Result<MathDocumentChange> run(std::string_view name, json payload) const {
    return apply_scalar_document_command(name, json{{"payload", std::move(payload)}}, state);
  }

  // Prepares the texts, accepts them with the choices and keeps the change.
  Result<MathDocumentChange> accept(const std::vector<std::string>& texts, json choices) {
    // The change is folded only on success. After a refusal the prepared batch stays in the state
    // and the document is as it was.
    prepare(texts);
    auto change = run("accept_math_items", json{{"choices", std::move(choices)}});
    if (change) fold(*change);
    return change;
  }

  // Looks up by version id, since state.items holds several versions under one item id and only
  // the document says which is current. The version must have been folded in, as the search result
  // is dereferenced unchecked. The reference points into a vector that fold() grows, so a caller
  // that needs the item after another acceptance has to copy it.
  const Item& item_at(std::size_t position) const {
    const ItemRef& ref = state.document->items.at(position);
    return *std::ranges::find(state.items, ref.version_id, &Item::id);
  }

  // Needs an item that has a context. An item kept as text has none, so it must not be passed
  // here.
  const Context& context_of(const Item& item) const {
    return *std::ranges::find(state.contexts, *item.context_version_id, &Context::id);
  }

  // Follows the document's order, not the order in which versions were stored, so a comparison
  // with it checks placement as well as content.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < state.document->items.size(); ++i) out.push_back(item_at(i).authored_text);
    return out;
  }

  // Leaves baseDocumentId out, which skips the check of the document version. That differs from
  // giving null, which states that there is no document yet and is refused as stale once there is
  // one.
  json payload_for(std::size_t position) const { return json{{"item", core::write_json_value(item_ref_of_version(item_at(position)))}}; }
};

json accept_meaning() { return json{{"mode", "acceptMeaning"}}; }
// The index is the zero-based place in the review, not in the document. It must point to an
// earlier entry that was accepted with a meaning.
json given_for(std::size_t index) { return json{{"mode", "given"}, {"forIndex", index}}; }
json typed_sources() { return json::array({{{"kind", "typed"}}}); }

// The five entries take five paths: f becomes an item, a = 9 becomes a value in f's context, a
// mode that is no text (3) counts as accepting the meaning, keepText makes an item without meaning
// or context, and retainDraft makes no item. Three items result.
TEST(AcceptMathItems, KeepsDefinitionsWithTheirValuesInEveryMode) {
  Notebook notebook;
  auto first = notebook.accept({"f(x) = x^2 - a", "a = 9", "2x + 1 = 7", "a note", "b = 1"},
                               json::array({accept_meaning(), given_for(0), {{"mode", 3}}, {{"mode", "keepText"}},
                                            {{"mode", "retainDraft"}}}));
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(notebook.texts(), (std::vector<std::string>{"f(x) = x^2 - a", "2x + 1 = 7", "a note"}));
  EXPECT_EQ(first->document->review_batch_id, "batch-0");
  EXPECT_FALSE(first->document->parent_id);
  // One list for each review entry, including the value and the retained draft, so five here
  // although only three items were made.
  EXPECT_EQ(first->accepted_source_lists.size(), 5u);
  EXPECT_EQ(first->selected_item_id, notebook.item_at(2).item_id);
  EXPECT_TRUE(notebook.item_at(1).meaning);
  EXPECT_FALSE(notebook.item_at(2).meaning);
  EXPECT_FALSE(notebook.item_at(2).context_version_id);
  const Context f_context = notebook.context_of(notebook.item_at(0));
  // For a function definition the target is its argument x, which leaves a as a free symbol that
  // can take a given value.
  EXPECT_EQ(f_context.target_symbol_id, "s:x");
  EXPECT_EQ(f_context.given_values,
            (std::vector<json>{{{"symbolId", "s:a"}, {"value", whole(9)}, {"sources", typed_sources()}}}));

  // Values for an item already in the document version it: the argument is
  // set, and a second value for a by forItem replaces the first.
  const Item f_before = notebook.item_at(0);
  const json for_f = core::write_json_value(item_ref_of_version(f_before));
  auto second = notebook.accept({"x = 2", "a = 4"}, json::array({{{"mode", "evaluation"}, {"forItem", for_f}},
                                                                 {{"mode", "given"}, {"forItem", for_f}}}));
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(second->document->parent_id, first->document->id);
  // Both entries speak of the same f, so they are gathered into one new version rather than one
  // version for each value.
  EXPECT_EQ(second->items.size(), 1u);
  const Item& f_after = notebook.item_at(0);
  EXPECT_EQ(f_after.item_id, f_before.item_id);
  EXPECT_EQ(f_after.parent_version_id, f_before.id);
  const Context& context = notebook.context_of(f_after);
  // The new context descends from the old one. The given value for a goes from 9 to 4 instead of
  // being refused as supplied twice; that refusal concerns two values for one symbol within a
  // single review.
  EXPECT_EQ(context.parent_id, f_context.id);
  EXPECT_EQ(context.evaluation_argument, (json{{"value", whole(2)}, {"sources", typed_sources()}}));
  EXPECT_EQ(context.given_values,
            (std::vector<json>{{{"symbolId", "s:a"}, {"value", whole(4)}, {"sources", typed_sources()}}}));
}

// One row of the table of refused acceptances. A null message means that only the code is
// compared.
struct Refusal {
  const char* label;
  std::vector<std::string> texts;
  json choices;
  const char* code;
  const char* message;
};

TEST(AcceptMathItems, RefusesChoicesThatDoNotHold) {
  const json keep_f = accept_meaning();
  // Each row reaches a different check. With no texts and no roles the counts agree, so the empty
  // review itself is refused. given_for(0) in the first place points at itself, which is not a
  // preceding entry. In "2a + 1 = 7" the letter a is the target, so it cannot also be given. A
  // mode that is text must match exactly, unlike the non-text mode that counts as accepting the
  // meaning. Only the last row has a code other than invalid_request.
  const Refusal cases[] = {
      {"no roles", {"a = 1"}, json::array(), "invalid_request", "Confirm a role for every review item."},
      {"roles not a list", {"a = 1"}, json::object(), "invalid_request", "Confirm a role for every review item."},
      {"nothing to accept", {}, json::array(), "invalid_request", "This review has no material to accept."},
      {"mode in capitals", {"x = 1"}, json::array({{{"mode", "Given"}}}), "invalid_request",
       "Choose an explicit review role."},
      {"value before any definition", {"a = 1"}, json::array({given_for(0)}), "invalid_request",
       "Choose a preceding definition or an existing item."},
      {"negative index", {"f(x) = x + a", "a = 1"}, json::array({keep_f, {{"mode", "given"}, {"forIndex", -1}}}),
       "invalid_request", "Choose an item for this supplied value."},
      {"fractional index", {"f(x) = x + a", "a = 1"}, json::array({keep_f, {{"mode", "given"}, {"forIndex", 0.5}}}),
       "invalid_request", "Choose an item for this supplied value."},
      {"definition kept as text", {"f(x) = x + a", "a = 1"}, json::array({{{"mode", "keepText"}}, given_for(0)}),
       "invalid_request", "Choose an interpreted definition."},
      {"value for the target", {"2a + 1 = 7", "a = 2"}, json::array({keep_f, given_for(0)}), "invalid_request",
       "Choose a free symbol of the selected definition."},
      {"order relation", {"f(x) = x + a", "a < 2"}, json::array({keep_f, given_for(0)}), "invalid_request",
       "Use an equality for a supplied value."},
      {"no single symbol", {"f(x) = x + a", "a + 1 = 2"}, json::array({keep_f, given_for(0)}), "invalid_request",
       "Use an exact assignment such as a = 2."},
      {"value given twice", {"f(x) = x + a", "a = 1", "a = 2"}, json::array({keep_f, given_for(0), given_for(0)}),
       "invalid_request", "This value has already been supplied."},
      {"evaluation of another letter", {"f(x) = x + a", "a = 2"},
       json::array({keep_f, {{"mode", "evaluation"}, {"forIndex", 0}}}), "invalid_request",
       "The evaluation input must name the selected argument."},
      {"value that is not a number", {"f(x) = x + a", "a = b"}, json::array({keep_f, given_for(0)}),
       "needs_context", "Supply a value for b or choose it as the target."},
  };
  // A fresh notebook for each row keeps a batch left by one refusal out of the next.
  for (const Refusal& c : cases) {
    Notebook notebook;
    auto change = notebook.accept(c.texts, c.choices);
    ASSERT_FALSE(change) << c.label;
    EXPECT_EQ(change.error().code, c.code) << c.label << ": " << change.error().message;
    if (c.message != nullptr) {
      EXPECT_EQ(change.error().message, c.message) << c.label;
    }
  }
}

TEST(AcceptMathItems, RefusesAReviewThatIsMissingOrStale) {
  Notebook notebook;
  // With no batch the answer is about the missing review, not about the empty list of choices.
  auto missing = notebook.run("accept_math_items", json{{"choices", json::array()}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "Prepare this review before accepting.");

  notebook.prepare({"x = 1"});
  // The batch still names "draft-1", so moving the current draft on makes the review stale without
  // touching the batch.
  notebook.state.current_draft.id = "draft-2";
  auto stale_draft = notebook.run("accept_math_items", json{{"choices", json::array({accept_meaning()})}});
  ASSERT_FALSE(stale_draft);
  EXPECT_EQ(stale_draft.error().code, "stale_draft");
  // Put back so that the following cases pass the draft check and reach the ones they are about.
  notebook.state.current_draft.id = "draft-1";

  ASSERT_TRUE(notebook.accept({"x = 1"}, json::array({accept_meaning()})));
  notebook.prepare({"x = 2"});
  // Without a base the review claims to have been made before any document existed, while the
  // state now holds one.
  notebook.state.batch->base_document_id.reset();
  auto stale_document = notebook.run("accept_math_items", json{{"choices", json::array({accept_meaning()})}});
  ASSERT_FALSE(stale_document);
  EXPECT_EQ(stale_document.error().message, "This review belongs to an earlier document.");

  notebook.prepare({"x = 2"});
  // The fault is in the stored review, not in the caller's choices, so the code is invalid_data
  // rather than invalid_request. The batch was prepared anew just above, so its base document is
  // valid again.
  notebook.state.batch->items[0]["sources"] = "typed";
  auto sources = notebook.run("accept_math_items", json{{"choices", json::array({accept_meaning()})}});
  ASSERT_FALSE(sources);
  EXPECT_EQ(sources.error().code, "invalid_data");
}

TEST(AcceptMathItems, AReplacementKeepsItsPlaceAndWhatStillApplies) {
  Notebook notebook;
  // The values for a and c both go to f, so the document lists two items, f and g.
  ASSERT_TRUE(notebook.accept({"f(x) = x^2 - a + c", "a = 9", "c = 1", "g(x) = 2x"},
                              json::array({accept_meaning(), given_for(0), given_for(0), accept_meaning()})));
  const Item old_f = notebook.item_at(0);
  const Context old_context = notebook.context_of(old_f);
  const json replace_f = core::write_json_value(item_ref_of_version(old_f));

  // The choice needs no mode when it names the item to replace. The new f takes the old one's
  // place ahead of g and keeps its item id under a new version.
  auto replaced = notebook.accept({"f(x) = x^2 - a + b"}, json::array({{{"replaceItem", replace_f}}}));
  ASSERT_TRUE(replaced) << replaced.error().message;
  EXPECT_EQ(notebook.texts(), (std::vector<std::string>{"f(x) = x^2 - a + b", "g(x) = 2x"}));
  const Item& f = notebook.item_at(0);
  EXPECT_EQ(f.item_id, old_f.item_id);
  EXPECT_EQ(f.parent_version_id, old_f.id);
  const Context& context = notebook.context_of(f);
  EXPECT_EQ(context.parent_id, old_context.id);
  // The new text has a and b but no c. The value for a carries over, the one for c is dropped with
  // its symbol, and b gets none, which leaves one of the two old values.
  ASSERT_EQ(context.given_values.size(), 1u);
  EXPECT_EQ(context.given_values[0]["symbolId"], "s:a");

  // A target the document no longer lists goes to the end.
  const json replace_g = core::write_json_value(item_ref_of_version(notebook.item_at(1)));
  // The reference to g was taken just before, since item_at() reads the document's list. The
  // version itself stays in state.items, so the replacement still resolves and only its place is
  // lost.
  notebook.state.document->items.pop_back();
  notebook.prepare({"g(x) = 3x"});
  // Here the replacement is named in the review entry instead of the choice, the other way to ask
  // for one. The choice is then a plain acceptMeaning.
  notebook.state.batch->items[0]["replaceItem"] = replace_g;
  auto change = notebook.run("accept_math_items", json{{"choices", json::array({accept_meaning()})}});
  ASSERT_TRUE(change) << change.error().message;
  ASSERT_EQ(change->document->items.size(), 2u);
  EXPECT_EQ(change->document->items[1].item_id, replace_g["itemId"]);
}

// The limit is on the list that would result, not on the number of acceptances: replacing one of
// 100 items leaves 100 and passes, while adding one gives 101 and fails. The same holds when all
// 101 come in a single review.
TEST(AcceptMathItems, HoldsTheDocumentAtAHundredItems) {
  std::vector<std::string> hundred;
  for (int i = 1; i <= 100; ++i) hundred.push_back("x = " + std::to_string(i));
  json hundred_roles = json::array();
  for (int i = 0; i < 100; ++i) hundred_roles.push_back(accept_meaning());

  Notebook notebook;
  ASSERT_TRUE(notebook.accept(hundred, hundred_roles));
  const json replace_first = core::write_json_value(item_ref_of_version(notebook.item_at(0)));
  EXPECT_TRUE(notebook.accept({"x = 0"}, json::array({{{"replaceItem", replace_first}}})));
  auto over = notebook.accept({"x = 101"}, json::array({accept_meaning()}));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().code, "document_limit");

  hundred.push_back("x = 101");
  hundred_roles.push_back(accept_meaning());
  // The temporary notebook may go at the end of this statement, as the result is returned by
  // value.
  auto at_once = Notebook().accept(hundred, hundred_roles);
  ASSERT_FALSE(at_once);
  EXPECT_EQ(at_once.error().code, "document_limit");
}

TEST(ScalarDocumentCommands, EntryChecksTheBaseDocumentAndHandsOverOtherFamilies) {
  Notebook notebook;
  notebook.prepare({"x = 1"});
  // A null base agrees with a state that has no document. Preparing answers the batch already in
  // the state and makes no document version.
  auto prepared = notebook.run("prepare_math_items", json{{"baseDocumentId", nullptr}});
  ASSERT_TRUE(prepared) << prepared.error().message;
  EXPECT_EQ(prepared->review_batch, notebook.state.batch);
  EXPECT_FALSE(prepared->document);

  // A payload naming a group or a system goes to the group's commands,
  // which know no accept_math_items.
  const std::pair<const char*, json> refused[] = {
      {"The document changed; reopen the review.", json{{"baseDocumentId", "document-0"}}},
      {"Unknown connected algebra edit.", json{{"system", {{"systemId", "s"}, {"versionId", "s@1"}}}}},
      {"Unknown connected algebra edit.", json{{"scope", {{"scopeId", "g"}, {"versionId", "g@1"}}}}},
  };
  // The distinct messages show which family answered: all three payloads are sent under the same
  // command name, and only their members decide where they go.
  for (const auto& [message, payload] : refused) {
    auto change = notebook.run("accept_math_items", payload);
    ASSERT_FALSE(change) << payload.dump();
    EXPECT_EQ(change.error().message, message) << payload.dump();
  }
  // Every "algebra_" name is the group's, whatever the payload: its stale
  // check is worded as the group's.
  auto group_command = notebook.run("set_algebra_context", json{{"baseDocumentId", "document-0"}});
  ASSERT_FALSE(group_command);
  EXPECT_EQ(group_command.error().message, "The document changed. Reopen this review.");
  // Logic commands are the logic editor's: its own stale check, and an
  // argument made over the document.
  auto logic = notebook.run("accept_math_items", json{{"family", "logic-v1"}, {"baseDocumentId", "document-0"}});
  ASSERT_FALSE(logic);
  EXPECT_EQ(logic.error().message, "The document changed. Review its current version.");
  // A predicate of arity 0 takes no arguments, so "A" alone is a complete formula and can serve as
  // both premise and goal.
  const json signature = json::parse(R"([{"id": "s:A", "name": "A", "role": "predicate", "arity": 0}])");
  auto argument = notebook.run("create_logic_proof", json{{"baseDocumentId", nullptr},
                                                          {"signature", signature},
                                                          {"premises", {"A"}},
                                                          {"goal", "A"}});
  ASSERT_TRUE(argument) << argument.error().message;
  EXPECT_EQ(argument->proof_versions.size(), 1u);
  auto unknown = notebook.run("rename_math_item", json::object());
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message, "Unknown mathematical edit.");
}

TEST(ScalarDocumentCommands, MembersOfAnActiveGroupAreEditedInTheirGroup) {
  Notebook notebook;
  ASSERT_TRUE(notebook.accept({"x + y = 3", "x - y = 1"}, json::array({accept_meaning(), accept_meaning()})));
  // The group version is put in the state first without being listed by the document, so the same
  // data can be tested as an inactive group and then as an active one.
  Scope scope;
  scope.id = "scope-version-1";
  scope.scope_id = "s";  // the items' own scope
  // Membership names the exact item version, so the tests below run commands without folding them;
  // a new version of the item would no longer be the one listed.
  scope.members = {item_ref_of_version(notebook.item_at(0))};
  scope.context_version_id = "scope-context";
  notebook.state.scopes.push_back(scope);
  Context shared;
  shared.id = "scope-context";
  shared.notebook_id = "nb";
  shared.scope_id = "s";
  notebook.state.contexts.push_back(shared);

  // A group that the document does not list leaves its members alone,
  // except that a replacement of any member goes to its group.
  EXPECT_TRUE(notebook.run("set_math_context", notebook.payload_for(0)));
  notebook.prepare({"x + y = 4"});
  auto replacement = notebook.run(
      "accept_math_items",
      json{{"choices", json::array({{{"replaceItem", core::write_json_value(scope.members[0])}}})}});
  ASSERT_FALSE(replacement);
  EXPECT_EQ(replacement.error().message, "Review this replacement in its connected group.");

  // Listing this version under connected_scopes is what makes the group active. From here a
  // context change on the member is refused, while its removal is handed to the group.
  notebook.state.document->connected_scopes.push_back({"s", "scope-version-1"});
  auto context = notebook.run("set_math_context", notebook.payload_for(0));
  ASSERT_FALSE(context);
  EXPECT_EQ(context.error().message, "Change this item's shared algebra context.");
  // The member leaves through its group: a new group version without it.
  json in_group = notebook.payload_for(0);
  in_group["baseDocumentId"] = notebook.state.document->id;
  auto removal = notebook.run("remove_math_item", in_group);
  ASSERT_TRUE(removal) << removal.error().message;
  // The group loses its only member but is not deleted: a new version with an empty member list
  // follows the old one.
  ASSERT_EQ(removal->scopes.size(), 1u);
  EXPECT_EQ(removal->scopes[0].parent_id, "scope-version-1");
  EXPECT_TRUE(removal->scopes[0].members.empty());
  EXPECT_EQ(removal->document->items, std::vector<ItemRef>{item_ref_of_version(notebook.item_at(1))});
  // The second item belongs to the scope but is not a member of the group, so it is removed by the
  // ordinary command.
  EXPECT_TRUE(notebook.run("remove_math_item", notebook.payload_for(1)));
}

TEST(SetMathContext, MakesNewVersionsFromTheOldContextAndTheChangedKeys) {
  Notebook notebook;
  // z = 1 goes into the first item's context and makes no item, so the document holds 2x + z = 7,
  // x > 0 and x + 1 at places 0, 1 and 2. The lookups below use those places, not the places in
  // the review.
  auto accepted = notebook.accept({"2x + z = 7", "z = 1", "x > 0", "x + 1"},
                                  json::array({accept_meaning(), given_for(0), accept_meaning(), accept_meaning()}));
  ASSERT_TRUE(accepted) << accepted.error().message;
  const Item item = notebook.item_at(0);
  const Context old = notebook.context_of(item);

  // Even a payload that changes nothing makes a new item version and a new context version.
  auto unchanged = notebook.run("set_math_context", notebook.payload_for(0));
  ASSERT_TRUE(unchanged) << unchanged.error().message;
  ASSERT_EQ(unchanged->items.size(), 1u);
  ASSERT_EQ(unchanged->contexts.size(), 1u);
  EXPECT_EQ(unchanged->items[0].parent_version_id, item.id);
  EXPECT_EQ(unchanged->items[0].context_version_id, unchanged->contexts[0].id);
  EXPECT_EQ(unchanged->document->items[0], item_ref_of_version(unchanged->items[0]));
  // Setting back the two members that must differ lets the whole context be compared, so losing
  // any other part of the old one would show.
  Context same = unchanged->contexts[0];
  EXPECT_EQ(same.parent_id, old.id);
  same.id = old.id;
  same.parent_id = old.parent_id;
  EXPECT_EQ(same, old);

  json payload = notebook.payload_for(0);
  payload["targetSymbolId"] = "s:z";
  // The old value for z is cleared together with making z the target, since a target does not take
  // a supplied value. The payload is reused below, so the list stays empty in the later cases.
  payload["givenValues"] = json::array();
  payload["assumptions"] = json::array({core::write_json_value(item_ref_of_version(notebook.item_at(1)))});
  auto changed = notebook.run("set_math_context", payload);
  ASSERT_TRUE(changed) << changed.error().message;
  EXPECT_EQ(changed->contexts[0].target_symbol_id, "s:z");
  EXPECT_EQ(changed->contexts[0].assumptions.size(), 1u);
  // A target that is no text leaves the item's default.
  payload["targetSymbolId"] = nullptr;
  auto cleared = notebook.run("set_math_context", payload);
  ASSERT_TRUE(cleared) << cleared.error().message;
  EXPECT_EQ(cleared->contexts[0].target_symbol_id, "s:x");

  // Place 2 holds x + 1, an expression that states nothing that could be assumed.
  payload["assumptions"] = json::array({core::write_json_value(item_ref_of_version(notebook.item_at(2)))});
  auto expression = notebook.run("set_math_context", payload);
  ASSERT_FALSE(expression);
  EXPECT_EQ(expression.error().message, "An assumption must be a relation.");

  // A version of the same relation x > 0 moved to scope "t", so the refusal can only come from the
  // scope and not from the kind of item. The document does not list this version; it is found
  // among the state's items.
  Item elsewhere = notebook.item_at(1);
  elsewhere.id = "version-elsewhere";
  elsewhere.scope_id = "t";
  notebook.state.items.push_back(elsewhere);
  payload["assumptions"] = json::array({core::write_json_value(item_ref_of_version(elsewhere))});
  auto other_scope = notebook.run("set_math_context", payload);
  ASSERT_FALSE(other_scope);
  EXPECT_EQ(other_scope.error().message, "Assumptions must name a relation in the item's scope.");
}

TEST(ReorderAndRemove, ChangeOnlyTheDocumentsList) {
  Notebook notebook;
  ASSERT_TRUE(notebook.accept({"x = 1", "x = 2", "x = 3"},
                              json::array({accept_meaning(), accept_meaning(), accept_meaning()})));
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < 3; ++i) ids.push_back(notebook.item_at(i).item_id);

  // Reordering answers a new document only. No item gets a new version, which is why the change's
  // item list is empty.
  auto reversed = notebook.run("reorder_math_items", json{{"itemIds", {ids[2], ids[1], ids[0]}}});
  ASSERT_TRUE(reversed) << reversed.error().message;
  EXPECT_EQ(reversed->document->items[0].item_id, ids[2]);
  EXPECT_EQ(reversed->document->items[2].item_id, ids[0]);
  EXPECT_TRUE(reversed->items.empty());

  // The first row has the right number of ids but repeats one, and the third has the right number
  // but an unknown one, so a count alone would not catch them. An entry that is no text is
  // reported as an invalid record instead.
  const std::pair<json, const char*> refused[] = {
      {json{ids[0], ids[0], ids[2]}, "Each item occurs once."},
      {json{ids[0], ids[1]}, "Include every active item exactly once."},
      {json{ids[0], ids[1], "item-9"}, "This item is absent."},
      {json{ids[0], ids[1], 3}, "The notebook command or stored record is invalid."},
  };
  for (const auto& [order, message] : refused) {
    auto change = notebook.run("reorder_math_items", json{{"itemIds", order}});
    ASSERT_FALSE(change) << order.dump();
    EXPECT_EQ(change.error().message, message) << order.dump();
  }

  // The document now lists the first item twice, four entries in all. Removal takes out both of
  // them and leaves two, not three.
  notebook.state.document->items.push_back(notebook.state.document->items[0]);
  auto removed = notebook.run("remove_math_item", notebook.payload_for(0));
  ASSERT_TRUE(removed) << removed.error().message;
  EXPECT_EQ(removed->document->items.size(), 2u);
  EXPECT_EQ(std::ranges::find(removed->document->items, ids[0], &ItemRef::item_id), removed->document->items.end());
}

// Two steps on the first item as the store would hold them: "step-item"
// concluded with the second item, "step-result" with a value.
void hold_two_steps(Notebook& notebook) {
  // Needs a document with at least two items: the first is the premise of both steps, the second
  // the conclusion of one.
  const ItemRef premise = item_ref_of_version(notebook.item_at(0));
  const ItemRef concluded = item_ref_of_version(notebook.item_at(1));
  Step with_item;
  with_item.id = "step-item";
  with_item.premises = {premise};
  with_item.conclusion = json{{"kind", "item"}, {"ref", core::write_json_value(concluded)}};
  Step with_result;
  with_result.id = "step-result";
  with_result.premises = {premise};
  with_result.conclusion = json{{"kind", "result"}, {"value", "x = 1"}};
  notebook.state.steps = {with_item, with_result};
  // The document lists its steps by id apart from the step records in the state, so both have to
  // be set and have to agree.
  notebook.state.document->working_step_ids = {"step-item", "step-result"};
}

TEST(WorkingSteps, RemovingAStepTakesItsConclusionItemAlong) {
  Notebook notebook;
  ASSERT_TRUE(notebook.accept({"x - 1 = 0", "x = 1"}, json::array({accept_meaning(), accept_meaning()})));
  hold_two_steps(notebook);
  const std::vector<ItemRef> items = notebook.state.document->items;

  auto with_item = notebook.run("remove_working_step", json{{"stepId", "step-item"}});
  ASSERT_TRUE(with_item) << with_item.error().message;
  EXPECT_EQ(with_item->document->working_step_ids, std::vector<std::string>{"step-result"});
  EXPECT_EQ(with_item->document->items, std::vector<ItemRef>{items[0]});

  // Runs on the same unfolded state as the removal above, so both steps are present again. This
  // conclusion is a value and not an item, so nothing leaves the item list.
  auto with_result = notebook.run("remove_working_step", json{{"stepId", "step-result"}});
  ASSERT_TRUE(with_result) << with_result.error().message;
  EXPECT_EQ(with_result->document->working_step_ids, std::vector<std::string>{"step-item"});
  EXPECT_EQ(with_result->document->items, items);

  const std::pair<json, const char*> refused[] = {{json::object(), "Missing stepId."},
                                                  {json{{"stepId", "step-9"}}, "This working step is absent."}};
  for (const auto& [payload, message] : refused) {
    auto change = notebook.run("remove_working_step", payload);
    ASSERT_FALSE(change) << payload.dump();
    EXPECT_EQ(change.error().code, "invalid_request");
    EXPECT_EQ(change.error().message, message);
  }
}

TEST(WorkingSteps, AnExpressionConclusionMustCarryAReadableMeaning) {
  Notebook notebook;
  ASSERT_TRUE(notebook.accept({"x - 1 = 0"}, json::array({accept_meaning()})));
  json payload = notebook.payload_for(0);
  // The conclusion claims to be an expression, but its meaning is of no readable kind. It is
  // refused as invalid data instead of being recorded as text.
  payload["conclusion"] = json{{"kind", "expression"}, {"meaning", {{"payload", {{"kind", "nothing"}}}}}};
  auto change = notebook.run("append_working_step", payload);
  ASSERT_FALSE(change);
  EXPECT_EQ(change.error(), invalid_data_error());
}


// A change written out with every new id in the order the text first shows
// it, so that two runs that made the same change write the same text.
std::string change_with_ids_in_order(const MathDocumentChange& change) {
  // The JSON type sorts its object keys, so the written text has the same member order in both
  // runs whatever order is used here. Scopes enter only as a count, while items, contexts, steps
  // and the document are written whole.
  json written = {{"base", change.base_document_id ? json(*change.base_document_id) : json(nullptr)},
                  {"drafts", core::write_json_value(change.draft_versions)},
                  {"sources", change.accepted_source_lists},
                  {"contexts", core::write_json_value(change.contexts)},
                  {"items", core::write_json_value(change.items)},
                  {"evidence", change.evidence},
                  {"steps", core::write_json_value(change.steps)},
                  {"document", change.document ? core::write_json_value(*change.document) : json(nullptr)},
                  {"selected", change.selected_item_id ? json(*change.selected_item_id) : json(nullptr)},
                  {"scopes", change.scopes.size()}};
  const std::string text = written.dump();
  // Matches only lowercase generated ids. Fixed ones such as "draft-1" stay as they are and must
  // be equal in both texts.
  static const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  std::map<std::string, std::size_t> order;
  std::string out;
  std::size_t last = 0;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), uuid); match != std::sregex_iterator(); ++match) {
    out.append(text, last, static_cast<std::size_t>(match->position()) - last);
    // emplace leaves an id already seen with its first number, and the size passed in is the one
    // before insertion. Ids met in the order P, Q, P are therefore written id-0, id-1, id-0, so
    // links between records are still compared and not just blanked out.
    out.append("id-" + std::to_string(order.emplace(match->str(), order.size()).first->second));
    last = static_cast<std::size_t>(match->position() + match->length());
  }
  // Adds what follows the last id, or the whole text when it holds none.
  out.append(text, last);
  return out;
}

// The marker's two edits, given as values, change the document and refuse
// exactly as their commands do on the router's road.
TEST(TypedDocumentEdits, ChangeAndRefuseAsTheirCommands) {
  Notebook notebook;
  ASSERT_TRUE(notebook.accept({"2x + 1 = 5"}, json::array({accept_meaning()})));
  const ItemRef premise_ref = item_ref_of_version(notebook.item_at(0));
  const ItemNaming premise = item_naming_of(premise_ref);
  const std::string document_id = notebook.state.document->id;

  // The setup works on the copy of the state made for one case, so a full document or an added
  // group does not reach the next.
  struct StepCase {
    const char* name;
    // The refusal's code; empty for a step recorded.
    std::string refusal;
    TextWorkingStep step;
    std::function<void(MathDocumentState&)> setup;
  };
  const auto none = [](MathDocumentState&) {};
  // A step need not be right to be recorded. From 2x + 1 = 5 follows x = 2, while 2x = 5 gives x =
  // 5/2, yet that step is kept, as is one whose text does not read. Refusals come from the
  // document version, the item and the limit; a maximum of 0 makes the document full before its
  // first step.
  const StepCase steps[] = {
      {"established", "", {premise, document_id, "2x = 4", "equivalent", false, std::nullopt}, none},
      {"refuted in an interval", "", {premise, document_id, "2x = 5", "implies", true, "x > 0"}, none},
      {"a text that does not read", "", {premise, document_id, "so it is", "equivalent", false, std::nullopt}, none},
      {"a stale document", "stale_document", {premise, "document-0", "2x = 4", "equivalent", false, std::nullopt},
       none},
      {"no document named", "stale_document", {premise, std::nullopt, "2x = 4", "equivalent", false, std::nullopt},
       none},
      {"an item the document lacks", "stale_item",
       {item_naming_of(ItemRef{"item-0", "version-0"}), document_id, "2x = 4", "equivalent", false, std::nullopt},
       none},
      {"a full document",
       "document_limit",
       {premise, document_id, "2x = 4", "equivalent", false, std::nullopt},
       [](MathDocumentState& state) { state.working_steps_max = 0; }},
      {"a member of an active group",
       "",
       {premise, document_id, "2x = 4", "equivalent", false, std::nullopt},
       [&](MathDocumentState& state) {
         Scope scope;
         scope.id = "scope-version-1";
         scope.scope_id = "s";
         scope.members = {premise_ref};
         scope.context_version_id = *notebook.item_at(0).context_version_id;
         state.scopes.push_back(scope);
         state.document->connected_scopes.push_back({"s", "scope-version-1"});
       }},
  };
  for (const StepCase& test : steps) {
    SCOPED_TRACE(test.name);
    ItemReviewInput input;
    input.state = notebook.state;
    test.setup(input.state);
    const TextWorkingStep& step = test.step;
    // The check's record the typed step keeps is written as the command's
    // evidence is.
    auto recorded = append_text_working_step(step, input);
    // Writing the evidence is needed before comparing: the typed edit keeps its check as a record,
    // while the routed command answers its evidence already written.
    const Result<MathDocumentChange> typed =
        recorded ? Result<MathDocumentChange>(with_written_evidence(std::move(*recorded)))
                 : Result<MathDocumentChange>(std::unexpected(recorded.error()));
    // Goes through the router, unlike Notebook::run, because the typed edit promises the result of
    // the whole route. The null rule matches a typed step, which has no member for one.
    auto routed = route_math_document_command(
        "append_working_step",
        document_command_of_payload(json{{"item", core::write_json_value(*step.item.item)},
                                         {"baseDocumentId", step.base_document_id ? json(*step.base_document_id)
                                                                                  : json(nullptr)},
                                         {"conclusion", step.conclusion},
                                         {"relation", step.relation},
                                         {"rule", nullptr},
                                         {"answer", step.answer},
                                         {"interval", step.interval ? json(*step.interval) : json(nullptr)}}),
        input);
    // If only one side succeeds, the message printed is the error of the side that failed.
    ASSERT_EQ(typed.has_value(), routed.has_value()) << (typed ? routed.error().message : typed.error().message);
    EXPECT_EQ(typed ? std::string() : typed.error().code, test.refusal) << (typed ? "" : typed.error().message);
    if (!typed) {
      // Compares the whole error, so the wording must agree as well as the code.
      EXPECT_EQ(typed.error(), routed.error());
      continue;
    }
    // Each run makes its own new ids, so the two changes can be compared only after these are
    // numbered.
    EXPECT_EQ(change_with_ids_in_order(*typed), change_with_ids_in_order(*routed));
    ASSERT_EQ(typed->steps.size(), 1u);
    // A group's member takes its step in its group.
    EXPECT_EQ(typed->steps[0].algebra.has_value(), !input.state.scopes.empty());
  }

  // An acceptance of a review of one item, and the review's refusals.
  struct AcceptCase {
    const char* name;
    std::string refusal;
    std::vector<std::string> texts;
    std::optional<std::string> base;
    std::function<void(MathDocumentState&)> setup;
  };
  // The document already holds one item, so a maximum of 1 leaves no room for another. The
  // two-item review fails because a single choice cannot cover it. "a note" is refused here since
  // its meaning is asked for, whereas keepText would take it as it is.
  const AcceptCase accepts[] = {
      {"one item", "", {"x = 2"}, document_id, none},
      {"a text of run-on letters", "ambiguous_symbols", {"a note"}, document_id, none},
      {"two items", "invalid_request", {"x = 2", "y = 3"}, document_id, none},
      {"a stale document", "stale_document", {"x = 2"}, "document-0", none},
      {"a stale draft", "stale_draft", {"x = 2"}, document_id,
       [](MathDocumentState& state) { state.current_draft.id = "draft-2"; }},
      {"no review", "invalid_request", {"x = 2"}, document_id, [](MathDocumentState& state) { state.batch.reset(); }},
      {"a full document", "document_limit", {"x = 2"}, document_id,
       [](MathDocumentState& state) { state.items_max = 1; }},
  };
  for (const AcceptCase& test : accepts) {
    SCOPED_TRACE(test.name);
    // Replaces the batch of the previous case. Nothing is folded in this loop, so document_id
    // stays the current document throughout.
    notebook.prepare(test.texts);
    ItemReviewInput input;
    input.state = notebook.state;
    test.setup(input.state);
    auto typed = accept_review_meaning(test.base, input);
    // The batch id is read from the notebook and not from the input, whose batch the "no review"
    // case has removed.
    auto routed = route_math_document_command(
        "accept_math_items",
        document_command_of_payload(json{{"batchId", notebook.state.batch->id},
                                         {"baseDocumentId", test.base ? json(*test.base) : json(nullptr)},
                                         {"choices", json::array({accept_meaning()})}}),
        input);
    ASSERT_EQ(typed.has_value(), routed.has_value()) << (typed ? routed.error().message : typed.error().message);
    EXPECT_EQ(typed ? std::string() : typed.error().code, test.refusal) << (typed ? "" : typed.error().message);
    if (!typed) {
      EXPECT_EQ(typed.error(), routed.error());
      continue;
    }
    EXPECT_EQ(change_with_ids_in_order(*typed), change_with_ids_in_order(*routed));
    EXPECT_EQ(typed->items.size(), 1u);
  }
}

}  // namespace
}  // namespace kelvra::app::scalar_commands_test
