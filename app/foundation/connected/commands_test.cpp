/*
 * Runs the group commands against a small workspace built in memory and checks the change they
 * prepare. Tests start from the same fixture, adjust a copy, send a command through one helper and
 * compare the answer as a single line of text. Where a command succeeds, they go on to look at the
 * records and lists in the change. The command gets the builder's workspace as it stands, and its
 * result is not put back, so several commands can start from one builder.
 */
#include "app/foundation/connected/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/item_refs.h"
#include "app/testing/connected_groups.h"

namespace kelvra::app::connected_commands_test {
namespace {

using nlohmann::json;
using testing::ConnectedGroupBuilder;

// x + y = a and x − y = 1 saved as the current system T in x and y, a square,
// the assumption x > 0 and a = 3; beside the group, a plain item.
ConnectedGroupBuilder command_group() {
  ConnectedGroupBuilder builder;
  builder.saved_system({"x + y = a", "x - y = 1"}, "xy").member("sq", "(x + 1)^2").member("pos", "x > 0").given("a", 3);
  // Makes pos an item in use, which blocks its removal, and ties the group to the real domain,
  // since x > 0 is an order relation.
  builder.context().assumptions.push_back(ConnectedGroupBuilder::ref("pos"));
  builder.symbols({"x", "y", "a"});
  // Listing T@1 is what makes the system current. Removing a system and the check for items in use
  // both go by this list.
  builder.workspace.document->connected_systems.push_back(SystemRef{"T", "T@1"});
  Item plain = builder.member_item("plain", "2x + 1");
  // Another scope id keeps the item outside the group S although the document lists it, so it can
  // serve both as a non-member and as material for a new group.
  plain.scope_id = "plain-scope";
  plain.meaning = testing::connected_meaning_of("2x + 1", "plain-scope", "plain");
  builder.workspace.document->items.push_back(ConnectedGroupBuilder::ref("plain"));
  builder.workspace.items.push_back(std::move(plain));
  return builder;
}

// Names the first version by the fixture's pattern: item_ref("sq") gives itemId sq and versionId
// sq@1.
json item_ref(const std::string& item) { return json{{"itemId", item}, {"versionId", item + "@1"}}; }

// The command on the builder's group and current document, with `fields`
// added to (or replacing) its payload.
Result<MathDocumentChange> run(const ConnectedGroupBuilder& builder, std::string_view name, const json& fields) {
  json payload = builder.request();
  payload["baseDocumentId"] = "document-1";
  // Replaces whole top-level keys: a field sent as null overrides the builder's value with null
  // instead of leaving it in place.
  payload.update(fields);
  return apply_connected_group_command(builder.workspace, name, json{{"payload", std::move(payload)}});
}

// Puts success and failure into one text, so a table can hold either. The error messages are
// thereby compared word for word.
std::string outcome(const Result<MathDocumentChange>& change) {
  return change ? "ok" : change.error().code + ": " + change.error().message;
}

const json kSystemT = {{"systemId", "T"}, {"versionId", "T@1"}};

// Covers the base check and the lookup of the command's name, using the removal of a system
// because it needs just one field.
TEST(ConnectedGroupCommands, AnswerOnlyForTheDocumentTheyWerePreparedOn) {
  const std::string stale = "stale_document: The document changed. Reopen this review.";
  const std::string no_system = "invalid_request: Choose a current system.";
  struct Case {
    const char* name;
    bool has_document;
    std::optional<json> base;  // none: no baseDocumentId at all
    std::string answer;
    std::string command = "remove_algebra_system";
  };
  // In the last two rows the base is current, so the refusal comes from the name alone: one
  // capital letter or one extra letter is enough.
  const Case cases[] = {
      {"the current document", true, json("document-1"), "ok"},
      {"another document", true, json("document-0"), stale},
      {"no base", true, std::nullopt, stale},
      {"a number", true, json(1), stale},
      {"an object", true, json{{"id", "document-1"}}, stale},
      {"no document, null", false, json(nullptr), no_system},
      {"no document, no base", false, std::nullopt, no_system},
      {"no document, a text", false, json("document-1"), stale},
      {"another letter case", true, json("document-1"), "invalid_request: Unknown connected algebra edit.",
       "Remove_algebra_system"},
      {"one letter more", true, json("document-1"), "invalid_request: Unknown connected algebra edit.",
       "remove_algebra_systems"},
  };
  for (const Case& c : cases) {
    ConnectedGroupBuilder builder = command_group();
    // Without a document, a null or absent base is a match. The command then gets as far as
    // looking for T in a new document that lists no system, so the answer is about the system and
    // not about a stale base.
    if (!c.has_document) builder.workspace.document.reset();
    // Built by hand because the run helper fills in baseDocumentId, and some cases need that key
    // to be absent.
    json payload = {{"system", kSystemT}};
    if (c.base) payload["baseDocumentId"] = *c.base;
    auto change = apply_connected_group_command(builder.workspace, c.command, json{{"payload", payload}});
    EXPECT_EQ(outcome(change), c.answer) << c.name;
    // Refused cases have no change to look into.
    if (!change) continue;
    // One new document version, after the one the command saw.
    EXPECT_EQ(change->base_document_id, "document-1");
    EXPECT_EQ(change->document->parent_id, "document-1");
    EXPECT_NE(change->document->id, "document-1");
    // T was the one listed system, so the list is empty after its removal.
    EXPECT_TRUE(change->document->connected_systems.empty());
  }
}

// Fills one list at a time up to its limit and checks the last count that passes or the first that
// fails.
TEST(ConnectedGroupCommands, KeepTheNewDocumentWithinItsLimits) {
  const std::string limit = "document_limit: Use at most 100 items, 100 steps, eight groups and eight systems.";
  // Makes a filler for a wanted total, not for a number of additions: it starts at the items the
  // fixture already lists. The count is captured by value because the returned function outlives
  // this call.
  const auto items = [](std::size_t count) {
    return [count](ConnectedGroupBuilder& g) {
      for (std::size_t i = g.workspace.document->items.size(); i < count; ++i) {
        g.workspace.document->items.push_back(ItemRef{"pad" + std::to_string(i), "pad@1"});
      }
    };
  };
  // Counts from 1 because the fixture's own group is the first. groups(8) adds seven for a total
  // of eight, so a branch would make nine; groups(7) leaves room for that branch.
  const auto groups = [](std::size_t count) {
    return [count](ConnectedGroupBuilder& g) {
      for (std::size_t i = 1; i < count; ++i)
        g.workspace.document->connected_scopes.push_back(ScopeRef{"G" + std::to_string(i), "G@1"});
    };
  };
  // Seven systems beside T make eight, the full number.
  const auto systems = [](ConnectedGroupBuilder& g) {
    for (int i = 1; i < 8; ++i)
      g.workspace.document->connected_systems.push_back(SystemRef{"U" + std::to_string(i), "U@1"});
  };
  // The fixture starts without working steps, so this fills the list to exactly 100 and the
  // appended step is the 101st.
  const auto steps = [](ConnectedGroupBuilder& g) {
    for (int i = 0; i < 100; ++i) g.workspace.document->working_step_ids.push_back("step" + std::to_string(i));
  };
  // A null system asks for a new one. With eight listed that makes nine and is refused.
  const json new_system = {{"equations", {item_ref("e0"), item_ref("e1")}}, {"unknowns", {"x", "y"}}, {"system", nullptr}};
  // The same equations sent as a new version of T: its old entry is dropped before the new one is
  // added, so the count stays at eight and the command passes.
  json next_t = new_system;
  next_t["system"] = kSystemT;
  struct Case {
    const char* name;
    std::function<void(ConnectedGroupBuilder&)> fill;
    const char* command;
    json fields;
    std::string answer;
  };
  const Case cases[] = {
      // The limits hold on the result, so a removal does not save a full document.
      {"101 items", items(101), "remove_algebra_system", {{"system", kSystemT}}, limit},
      {"100 items", items(100), "remove_algebra_system", {{"system", kSystemT}}, "ok"},
      {"a ninth group", groups(8), "branch_algebra_scope", json::object(), limit},
      {"an eighth group", groups(7), "branch_algebra_scope", json::object(), "ok"},
      {"a ninth system", systems, "accept_algebra_system", new_system, limit},
      {"a new version of a system", systems, "accept_algebra_system", next_t, "ok"},
      {"a 101st step", steps, "append_working_step", {{"item", item_ref("sq")}, {"conclusion", "x^2 + 2x + 1"}}, limit},
  };
  for (const Case& c : cases) {
    // A new builder per case, since fill changes the document.
    ConnectedGroupBuilder builder = command_group();
    c.fill(builder);
    EXPECT_EQ(outcome(run(builder, c.command, c.fields)), c.answer) << c.name;
  }
}

// Tells apart references that cannot be read, references to a version that is not listed, and the
// one that is.
TEST(ConnectedGroupCommands, RemoveOnlyACurrentSystem) {
  ConnectedGroupBuilder builder = command_group();
  // The older version is put among the stored systems but not on the document's list, so the
  // refusal shows that being stored does not make a system current.
  System older = builder.workspace.systems.front();
  older.id = "T@0";
  builder.workspace.systems.push_back(older);
  const std::string invalid = "invalid_data: The notebook command or stored record is invalid.";
  struct Case {
    json system;
    std::string answer;
  };
  // The pair written as an array is read as a reference like the object form. A bare text or null
  // cannot be read as one, which is a different error from naming the wrong version.
  const Case cases[] = {
      {json{{"systemId", "T"}, {"versionId", "T@0"}}, "invalid_request: Choose a current system."},
      {json::array({"T", "T@1"}), "ok"},
      {"T", invalid},
      {nullptr, invalid},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(run(builder, "remove_algebra_system", {{"system", c.system}})), c.answer);
}

// Checks what a step and its evidence hold for different mixes of operation, conclusion and
// relation.
TEST(ConnectedGroupCommands, RecordEveryAnsweredResultAsAWorkingStep) {
  ConnectedGroupBuilder builder = command_group();
  builder.context().assumptions.clear();  // resolving then reads the square alone
  struct Case {
    const char* name;
    json fields;
    const char* outcome;
    json conclusion;  // the step's conclusion value; "result": the operation's result
    const char* relation;
  };
  const json resolve = {{"id", "resolve"}, {"version", 1}};
  // (x + 1)^2 equals x^2 + 2x + 1, so the first identity is established. x^2 + 1 is not equal to
  // it (at x = 1 the sides are 2 and 4), yet the refuted check is still stored. A relation sent as
  // the number 7 is not taken, and the default is stored in its place.
  const Case cases[] = {
      {"identity checked by default", {{"conclusion", "x^2 + 2x + 1"}}, "established", "x^2 + 2x + 1", "evaluates"},
      {"a refuted identity is evidence", {{"conclusion", "x^2 + 1"}, {"relation", "derives"}}, "refuted", "x^2 + 1",
       "derives"},
      {"a null conclusion is a value", {{"operation", resolve}, {"conclusion", nullptr}}, "established", nullptr,
       "evaluates"},
      {"no conclusion: the result", {{"operation", resolve}, {"relation", 7}}, "established", "result", "evaluates"},
  };
  for (const Case& c : cases) {
    json fields = c.fields;
    fields["item"] = item_ref("sq");
    fields["explanation"] = "Checked.";
    auto change = run(builder, "append_working_step", fields);
    ASSERT_EQ(outcome(change), "ok") << c.name;
    ASSERT_EQ(change->steps.size(), 1u);
    ASSERT_EQ(change->evidence.size(), 1u);
    const Step& step = change->steps.front();
    const json& evidence = change->evidence.front();
    EXPECT_EQ(evidence["outcome"], c.outcome) << c.name << evidence["diagnostic"];
    // The text "result" is a marker in this table: it stands for whatever the operation answered,
    // which is read from the evidence.
    const json value = c.conclusion == "result" ? evidence["result"] : c.conclusion;
    EXPECT_EQ(step.conclusion, (json{{"kind", "result"}, {"value", value}})) << c.name;
    EXPECT_EQ(step.relation, c.relation) << c.name;
    EXPECT_EQ(step.explanation, "Checked.");
    // The square is the one premise, which relies on the assumptions having been cleared above.
    EXPECT_EQ(step.premises, (std::vector<ItemRef>{ConnectedGroupBuilder::ref("sq")})) << c.name;
    // The step cites its evidence by the id given to that record in the same change.
    EXPECT_EQ(step.evidence_ids, (std::vector<std::string>{evidence["id"].get<std::string>()}));
    EXPECT_EQ(evidence["notebookId"], "nb");
    EXPECT_EQ(step.context_version_id, "S-context");
    const json& algebra = *step.algebra;
    EXPECT_EQ(algebra["scope"], (json{{"scopeId", "S"}, {"versionId", "S@1"}}));
    EXPECT_EQ(algebra["system"], nullptr);
    // Both are written from the same answer. This would catch a step that takes its premises out
    // of the answer before the inputs are written down.
    EXPECT_EQ(algebra["inputs"], evidence["inputs"]);
    // A step sent without an operation must still record the one that was run.
    const json check_identity = {{"id", "check_identity"}, {"version", 1}};
    EXPECT_EQ(algebra["operation"], c.fields.contains("operation") ? resolve : check_identity);
    EXPECT_EQ(change->document->working_step_ids, (std::vector<std::string>{step.id}));
    // The group and what the view shows stay as they were.
    EXPECT_TRUE(change->scopes.empty());
    EXPECT_FALSE(change->connected_selection);
  }
}

// Sends contexts with the same source but different values, to show that a changed value alone
// causes its sources to be cited.
TEST(ConnectedGroupCommands, SetTheContextCitingOnlyChangedValues) {
  const ConnectedGroupBuilder builder = command_group();
  const json typed = {{"draftVersionId", "draft-5"}, {"kind", "typed"}};
  // The source is the same in each use, so the value is the one thing that can make the counts
  // differ.
  const auto given = [&](json value) {
    return json{{"givenValues", {{{"symbolId", "a"}, {"value", std::move(value)}, {"sources", {typed}}}}}};
  };
  // Equal to the value the fixture already gives to a.
  const json three = ConnectedGroupBuilder::rational_value(3);
  struct Case {
    const char* name;
    json fields;
    // How many source lists the change should carry, one per new or changed value.
    std::size_t source_lists;
  };
  // The second row writes 3 in a wrapped form: the comparison goes by the exact value, so it is
  // still unchanged. The last row sends no values, and the old ones are kept without a new
  // citation.
  const Case cases[] = {
      {"the same value", given(three), 0},
      {"the same value wrapped", given(json{{"kind", "rational"}, {"value", three}}), 0},
      {"a changed value", given(ConnectedGroupBuilder::rational_value(5)), 1},
      {"only the domain", {{"domain", "real"}}, 0},
  };
  for (const Case& c : cases) {
    auto change = run(builder, "set_algebra_context", c.fields);
    ASSERT_EQ(outcome(change), "ok") << c.name;
    EXPECT_EQ(change->accepted_source_lists.size(), c.source_lists) << c.name;
    if (c.source_lists == 1) {
      EXPECT_EQ(change->accepted_source_lists.front(), std::vector<json>{typed});
    }
    ASSERT_EQ(change->scopes.size(), 1u);
    ASSERT_EQ(change->contexts.size(), 1u);
    const Scope& group = change->scopes.front();
    EXPECT_EQ(group.parent_id, "S@1");
    EXPECT_EQ(change->contexts.front().parent_id, "S-context");
    // The new group version must point at the new context; keeping the old id would leave the edit
    // without effect on the group.
    EXPECT_EQ(group.context_version_id, change->contexts.front().id);
    // The new version takes the place of S@1 on the document's list, so the group is listed once.
    EXPECT_EQ(change->document->connected_scopes, (std::vector<ScopeRef>{{"S", group.id}}));
    // The system follows the group; the view stays where the student left it.
    ASSERT_EQ(change->systems.size(), 1u);
    // A new group version brings a new version of its current system, with the old one as its
    // parent.
    EXPECT_EQ(change->systems.front().parent_id, "T@1");
    EXPECT_FALSE(change->connected_selection);
  }
  // The assumption x > 0 has no meaning over the complex numbers, so the combined context is
  // refused although the domain was the one field sent.
  EXPECT_EQ(outcome(run(builder, "set_algebra_context", {{"domain", "complex"}})),
            "invalid_request: Order relations require the real domain.");
}

// Removes a free member first, then tries items that are held by the context, by a system, or do
// not belong to the group.
TEST(ConnectedGroupCommands, RemoveAMemberThatNothingElseHolds) {
  ConnectedGroupBuilder builder = command_group();
  builder.workspace.document->items.push_back(ItemRef{"sq", "sq@0"});  // every version goes
  auto change = run(builder, "remove_math_item", {{"item", item_ref("sq")}});
  ASSERT_EQ(outcome(change), "ok");
  ASSERT_EQ(change->scopes.size(), 1u);
  const auto names_sq = [](const ItemRef& ref) { return ref.item_id == "sq"; };
  EXPECT_TRUE(std::ranges::none_of(change->scopes.front().members, names_sq));
  EXPECT_TRUE(std::ranges::none_of(change->document->items, names_sq));
  // Exactly one member is gone, so the removal did not take others with it.
  EXPECT_EQ(change->scopes.front().members.size(), builder.group().members.size() - 1);
  // The removal selects the group itself, with neither an item nor a system.
  EXPECT_EQ(change->connected_selection, (json{{"itemId", nullptr}, {"scopeId", "S"}, {"systemId", nullptr}}));

  const std::string in_use = "invalid_request: This item is an assumption or an equation of the group. Remove it there first.";
  // pos is held by the context's assumptions; e0, on the next line, is held as an equation of the
  // current system T.
  EXPECT_EQ(outcome(run(builder, "remove_math_item", {{"item", item_ref("pos")}})), in_use);
  EXPECT_EQ(outcome(run(builder, "remove_math_item", {{"item", item_ref("e0")}})), in_use);
  // The plain item is on the document's list but not in the group. Membership is tested before
  // use, hence the different message.
  EXPECT_EQ(outcome(run(builder, "remove_math_item", {{"item", item_ref("plain")}})),
            "invalid_request: Choose a member of this exact group version.");
  // An equation of a system the document no longer lists holds nothing.
  builder.workspace.document->connected_systems.clear();
  // The same request was refused above; T's record is still stored, so the document's list made
  // the difference.
  EXPECT_EQ(outcome(run(builder, "remove_math_item", {{"item", item_ref("e0")}})), "ok");
}

// The same equations and unknowns are accepted twice, once as a new version of T and once as a
// separate system.
TEST(ConnectedGroupCommands, AcceptASystemInPlaceOfItsEarlierVersion) {
  const ConnectedGroupBuilder builder = command_group();
  json fields = {{"equations", {item_ref("e0"), item_ref("e1")}}, {"unknowns", {"x", "y"}}, {"system", kSystemT}};
  auto next = run(builder, "accept_algebra_system", fields);
  ASSERT_EQ(outcome(next), "ok");
  ASSERT_EQ(next->systems.size(), 1u);
  const System& system = next->systems.front();
  // One entry with the same system id and the new version id: T@1 has left the list.
  EXPECT_EQ(next->document->connected_systems, (std::vector<SystemRef>{{"T", system.id}}));
  // An accepted system becomes the selection, unlike a change of context, which leaves the view
  // alone.
  EXPECT_EQ(next->connected_selection, (json{{"itemId", nullptr}, {"scopeId", "S"}, {"systemId", "T"}}));

  fields["system"] = nullptr;
  auto added = run(builder, "accept_algebra_system", fields);
  ASSERT_EQ(outcome(added), "ok");
  // The builder was not changed by the first command, so T@1 is still listed and the new system
  // stands beside it.
  EXPECT_EQ(added->document->connected_systems.size(), 2u);
}

TEST(ConnectedGroupCommands, AcceptAReviewedGroupOnlyOnceTheMappingIsConfirmed) {
  ConnectedGroupBuilder builder = command_group();
  // Gives the document a batch to lose: the request names none, and the check near the end expects
  // it to be cleared.
  builder.workspace.document->review_batch_id = "batch-1";
  // A new group of the plain item, which becomes its new version.
  const json review = {{"scope", nullptr}, {"items", {item_ref("plain")}}, {"choices", {json::object()}}};
  // The text "true" is refused like false and null: the confirmation has to be the boolean.
  for (const json& confirmed : {json("true"), json(false), json(nullptr)}) {
    json fields = review;
    fields["mappingConfirmed"] = confirmed;
    EXPECT_EQ(outcome(run(builder, "accept_algebra_scope", fields)),
              "invalid_request: Confirm the shared-symbol mapping before connecting.")
        << confirmed;
  }
  json fields = review;
  fields["mappingConfirmed"] = true;
  auto change = run(builder, "accept_algebra_scope", fields);
  ASSERT_EQ(outcome(change), "ok");
  ASSERT_EQ(change->items.size(), 1u);
  const Item& accepted = change->items.front();
  EXPECT_EQ(accepted.item_id, "plain");
  const auto listed = std::ranges::count_if(change->document->items, [](const ItemRef& ref) { return ref.item_id == "plain"; });
  // With the check below, this shows that the new version replaced the old reference. Appending it
  // would give a count of 2.
  EXPECT_EQ(listed, 1);
  EXPECT_NE(std::ranges::find(change->document->items, item_ref_of_version(accepted)), change->document->items.end());
  EXPECT_FALSE(change->document->review_batch_id);
  ASSERT_EQ(change->scopes.size(), 1u);
  const Scope& group = change->scopes.front();
  // S keeps its place and its version, and the new group comes after it.
  EXPECT_EQ(change->document->connected_scopes, (std::vector<ScopeRef>{{"S", "S@1"}, {group.scope_id, group.id}}));
  // Here the selection names the item too, taken from the review, along with the new group.
  EXPECT_EQ(change->connected_selection,
            (json{{"itemId", "plain"}, {"scopeId", group.scope_id}, {"systemId", nullptr}}));
}

}  // namespace
}  // namespace kelvra::app::connected_commands_test
