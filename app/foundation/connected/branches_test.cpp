/*
 * Runs whole branches over one small group and reads back what they add to the change and the
 * document. Each test starts from branch_group, sends a payload through branch and then inspects
 * the records, or compares error_of with the expected refusal. The base group is S, its versions
 * end in "@1" and its letters are written "S:x", while the branch's ids are new on each run, so
 * expectations are built from the ids found in the result.
 */
#include "app/foundation/connected/branches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/connected_groups.h"
#include "core/value_json/meaning_json.h"

namespace kelvra::app::connected_branches_test {
namespace {

using nlohmann::json;
using testing::ConnectedGroupBuilder;

// x + y = a and x − y = 1 saved as the system T in x and y, with a = 3; a
// function f with a hole at t = 1, a fraction with a hole at x = 1 and a
// scalar definition b := 2 + 1, each bound to its member.
ConnectedGroupBuilder branch_group() {
  ConnectedGroupBuilder builder;
  // The two equations come first, so they are members 0 and 1; the copied system is checked by
  // those places.
  builder.saved_system({"x + y = a", "x - y = 1"}, "xy")
      .member("f", "f(t) = (t^2 - 1)/(t - 1)")
      .member("fraction", "(x^2 - 1)/(x - 1)")
      .member("d", "b := 2 + 1")
      .member("parametric", "k*x = 2")
      .bind("f", "f")
      .bind("b", "d")
      .given("a", 3);
  // The order matters to the tests: x is declared first and is expected at the front of the
  // branch's context.
  builder.symbols({"x", "y", "a", "k", "b"});
  builder.symbols({"f"}, "function");
  // Only systems listed in the document are copied into a branch, so T has to be listed here.
  builder.workspace.document->connected_systems.push_back(SystemRef{"T", "T@1"});
  // A member the student typed, whose source the adopted result cites.
  for (const char* item : {"f", "fraction"}) {
    const auto found = std::ranges::find_if(builder.workspace.items, [&](const Item& i) { return i.item_id == item; });
    Item typed = *found;
    // Gives these two members a source that can be told apart, "draft-f" and "draft-fraction", for
    // the tests that follow sources into an adopted result.
    typed.sources = {{{"draftVersionId", std::string("draft-") + item}, {"kind", "typed"}}};
    // The list is rebuilt in the same order, with the one item replaced.
    StateItems items;
    for (const Item& i : builder.workspace.items) items.push_back(i.item_id == item ? typed : i);
    builder.workspace.items = std::move(items);
  }
  return builder;
}

// A condition in the form the payload carries, with both operands already written as expression
// values.
json condition(const char* op, json left, json right) {
  return {{"operator", op}, {"left", std::move(left)}, {"right", std::move(right)}};
}
// Takes the full id, such as "S:x" for a letter of the group or "f:bound:t" for the argument of f.
json symbol_expr(const std::string& id) { return core::wire_write_expr_value(core::make_symbol(id)); }
json integer_expr(std::int64_t value) { return core::wire_write_expr_value(core::make_integer(value)); }

// What one call wrote: the change starts empty, the document as a copy of the base's, so the
// base's entries remain visible in it.
struct Branched {
  MathDocumentChange change;
  Document document;
};

Result<Branched> branch(const ConnectedGroupBuilder& builder, json payload) {
  // The builder's fields that name the group are merged over the payload and win where both have
  // the same key.
  payload.update(builder.request());
  Branched branched{{}, *builder.workspace.document};
  auto done = branch_connected_group(builder.workspace, read_connected_group_request(payload), branched.change,
                                     branched.document);
  if (!done) return std::unexpected(done.error());
  return branched;
}

// Turns success and refusal into one string, so tables can compare either with a plain text.
std::string error_of(const Result<Branched>& branched) {
  return branched ? "ok" : branched.error().code + ": " + branched.error().message;
}

// Searches the items of the change alone, so finding an id also shows that the branch created it
// and did not reuse the base's item.
const Item& new_item(const MathDocumentChange& change, const std::string& item_id) {
  const auto found = std::ranges::find_if(change.items, [&](const Item& item) { return item.item_id == item_id; });
  EXPECT_NE(found, change.items.end()) << item_id;
  return *found;
}

// The copy the branch made of a base member: the new item in the same place
// of the branch's member list.
const Item& copy_of(const ConnectedGroupBuilder& builder, const Branched& branched, const std::string& item_id) {
  const auto& members = builder.workspace.scopes.front().members;
  const auto at = std::ranges::find_if(members, [&](const ItemRef& ref) { return ref.item_id == item_id; });
  // The place carries over because members are copied in order and additions go to the end. A
  // definition replaced by an adopted one keeps its place too.
  return new_item(branched.change, branched.change.scopes.back().members[at - members.begin()].item_id);
}

core::Meaning meaning_of(const Item& item) {
  // Reads the stored payload back, so the tests judge what was written and not a value held in
  // memory. An unreadable payload throws and fails the test.
  return core::wire_read_meaning_value((**item.meaning)["payload"]).value();
}

// One branch with a single condition, followed through each kind of record: group, items,
// bindings, context, draft, system, document lists and selection.
TEST(ConnectedBranches, CopyEveryRecordUnderTheBranchsOwnIdentities) {
  ConnectedGroupBuilder builder = branch_group();
  System older = builder.workspace.systems.front();  // no longer listed: not copied
  older.id = "T@0";
  builder.workspace.systems.push_back(older);
  // The spaces and the tab around the title must be trimmed, and the condition is given in the
  // base's letter S:x, not the branch's.
  const auto branched = branch(builder, {{"title", "  x positive \t"},
                                         {"conditions", {condition("gt", symbol_expr("S:x"), integer_expr(0))}}});
  ASSERT_TRUE(branched) << error_of(branched);
  const MathDocumentChange& change = branched->change;
  ASSERT_EQ(change.scopes.size(), 1u);
  const Scope& group = change.scopes.front();
  const std::string prefix = group.scope_id + ":";
  EXPECT_NE(group.scope_id, "S");
  // The link to the base is branch_of alone; the branch has no parent version.
  EXPECT_FALSE(group.parent_id);
  EXPECT_EQ(group.branch_of, (ScopeRef{"S", "S@1"}));
  EXPECT_EQ(group.title, "x positive");

  // Nothing of the branch names the base group's letters or items.
  for (const Item& item : change.items) {
    EXPECT_EQ(item.scope_id, group.scope_id);
    EXPECT_FALSE(item.parent_version_id);
    // The opening quote belongs to the search, so it finds ids that begin with "S:" and not the
    // same letters inside a longer id.
    EXPECT_EQ((*item.meaning)->dump().find("\"S:"), std::string::npos) << item.authored_text;
  }
  const core::Meaning copied_f = meaning_of(copy_of(builder, *branched, "f"));
  const auto* function = std::get_if<core::item::FunctionDefinition>(&copied_f);
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(function->function, prefix + "f");
  // An argument is named after its item, not after the group, so it must follow the copy's new
  // item id.
  EXPECT_EQ(function->argument, copy_of(builder, *branched, "f").item_id + ":bound:t");
  // Both halves of each binding move: the letter to the branch's prefix, the provider to the
  // copied item.
  EXPECT_EQ(group.bindings, (std::vector<ScopeBinding>{{prefix + "f", copy_of(builder, *branched, "f").item_id},
                                                       {prefix + "b", copy_of(builder, *branched, "d").item_id}}));

  ASSERT_EQ(change.contexts.size(), 1u);
  const Context& context = change.contexts.front();
  EXPECT_EQ(context.id, group.context_version_id);
  EXPECT_EQ(context.scope_id, group.scope_id);
  EXPECT_FALSE(context.parent_id);
  EXPECT_EQ(context.symbols.front().id, prefix + "x");
  EXPECT_EQ(context.given_values.front()["symbolId"], prefix + "a");

  // The condition is a typed relation item the branch context assumes.
  ASSERT_EQ(context.assumptions.size(), 1u);
  // The condition is added after the copies, so its item is the last member.
  EXPECT_EQ(context.assumptions.front(), group.members.back());
  const Item& case_item = new_item(change, context.assumptions.front().item_id);
  EXPECT_EQ(case_item.authored_text, "x > 0");
  // Copied members keep their sources and need no new draft, so the condition's draft is the only
  // one.
  ASSERT_EQ(change.draft_versions.size(), 1u);
  EXPECT_EQ(change.draft_versions.front().text, "x > 0");
  EXPECT_EQ(case_item.sources, (std::vector<json>{{{"draftVersionId", change.draft_versions.front().id}, {"kind", "typed"}}}));

  // The current system follows over the copied members; the base stays listed.
  ASSERT_EQ(change.systems.size(), 1u);
  const System& system = change.systems.front();
  EXPECT_EQ(system.scope, (ScopeRef{group.scope_id, group.id}));
  // The references must name the copies by their new item and version ids, not the base's
  // equations.
  EXPECT_EQ(system.equations, (std::vector<ItemRef>{group.members[0], group.members[1]}));
  EXPECT_EQ(system.unknowns, (std::vector<std::string>{prefix + "x", prefix + "y"}));
  EXPECT_EQ(branched->document.connected_scopes,
            (std::vector<ScopeRef>{{"S", "S@1"}, {group.scope_id, group.id}}));
  EXPECT_EQ(branched->document.connected_systems,
            (std::vector<SystemRef>{{"T", "T@1"}, {system.system_id, system.id}}));
  // The base's items stay listed, each has one copy beside it, and the one extra entry is the
  // condition.
  EXPECT_EQ(branched->document.items.size(), 2 * builder.workspace.document->items.size() + 1);
  // Nothing was adopted, so the selection falls to the first member. The copied system is not
  // selected, as the null systemId below shows.
  EXPECT_EQ(change.selected_item_id, group.members.front().item_id);
  EXPECT_EQ(change.connected_selection,
            (json{{"itemId", group.members.front().item_id}, {"scopeId", group.scope_id}, {"systemId", nullptr}}));

  // A second branch of the same version is another group.
  const auto again = branch(builder, json::object());
  ASSERT_TRUE(again) << error_of(again);
  // The new ids are drawn on each call, so repeating a branch gives a different group with the
  // same origin and, without a title, the default one.
  EXPECT_NE(again->change.scopes.front().scope_id, group.scope_id);
  EXPECT_EQ(again->change.scopes.front().branch_of, group.branch_of);
  EXPECT_EQ(again->change.scopes.front().title, "A new branch");
}

// Pairs each limit with the value just beyond it, then breaks the payload or the group in one way
// at a time. An answer of "ok" marks input that is accepted or ignored.
TEST(ConnectedBranches, RefuseBranchesTheGroupCannotHold) {
  const std::string letters_120(120, 'b');
  std::string accents;
  // Each "é" takes two bytes, so this title is 240 bytes long and passes only if characters are
  // counted.
  for (int i = 0; i < 120; ++i) accents += "é";
  // An assumption must also be a member, or its reference could not be resolved in the branch.
  // Twelve of them leave room for four conditions under the limit of sixteen.
  const auto twelve_assumptions = [](ConnectedGroupBuilder& g) {
    for (int i = 0; i < 12; ++i) {
      const std::string item = "assumed" + std::to_string(i);
      g.member(item, "x > " + std::to_string(-i));
      g.context().assumptions.push_back(ConnectedGroupBuilder::ref(item));
    }
  };
  const auto conditions = [](int count) {
    json list = json::array();
    // The conditions y ≠ 0, y ≠ 1 and so on differ from each other, so none is a repeat of
    // another.
    for (int i = 0; i < count; ++i) list.push_back(condition("ne", symbol_expr("S:y"), integer_expr(i)));
    return list;
  };
  // A null change leaves the fixture as built; otherwise it alters the group before the branch is
  // made.
  struct Case {
    const char* name;
    std::function<void(ConnectedGroupBuilder&)> change;
    json payload;
    std::string answer;
  };
  const std::string title_refused = "invalid_request: Give the branch a title of 1–120 characters.";
  const Case cases[] = {
      {"120 letters", nullptr, {{"title", letters_120}}, "ok"},
      {"120 characters of two bytes", nullptr, {{"title", accents}}, "ok"},
      {"121 letters", nullptr, {{"title", letters_120 + "b"}}, title_refused},
      {"only spaces", nullptr, {{"title", " \u00a0 "}}, title_refused},
      {"a title that is no text", nullptr, {{"title", 7}}, "ok"},
      {"twelve assumptions and four cases", twelve_assumptions, {{"conditions", conditions(4)}}, "ok"},
      {"twelve assumptions and five cases", twelve_assumptions, {{"conditions", conditions(5)}},
       "invalid_request: This branch exceeds sixteen assumptions."},
      {"a case on another group's letter", nullptr,
       {{"conditions", {condition("gt", symbol_expr("R:x"), integer_expr(0))}}},
       "invalid_request: A case refers to a symbol outside the group."},
      {"a case without an operator", nullptr, {{"conditions", {{{"left", integer_expr(1)}, {"right", integer_expr(0)}}}}},
       "invalid_data: The notebook command or stored record is invalid."},
      {"conditions that are no list", nullptr, {{"conditions", "x > 0"}}, "ok"},
      {"an assumption outside the group",
       [](ConnectedGroupBuilder& g) { g.context().assumptions.push_back(ConnectedGroupBuilder::ref("elsewhere")); },
       {}, "invalid_request: The branch assumption is unavailable."},
      {"a system over a removed member",
       [](ConnectedGroupBuilder& g) { g.workspace.systems.front().equations.push_back(ConnectedGroupBuilder::ref("gone")); },
       {}, "invalid_request: Review the incomplete system before branching."},
      {"an older group version",
       [](ConnectedGroupBuilder& g) { g.workspace.document->connected_scopes.front().version_id = "S@2"; }, {},
       "stale_scope: The group changed. Review its current version."},
      {"given values the context refuses", nullptr, {{"givenValues", nullptr}},
       "invalid_request: Supply a list of exact given values."},
  };
  for (const Case& c : cases) {
    // Built anew for each case, because a change alters the group and must not reach the next
    // case.
    ConnectedGroupBuilder builder = branch_group();
    if (c.change) c.change(builder);
    // A payload written as {} is JSON null, so it is sent as an empty object.
    EXPECT_EQ(error_of(branch(builder, c.payload.is_null() ? json::object() : c.payload)), c.answer) << c.name;
  }
}

// The base gives a = 3. A new list must replace that value and not add to it, which is why a
// single entry is expected.
TEST(ConnectedBranches, ReplaceTheGivenValuesOnlyWhenAsked) {
  const ConnectedGroupBuilder builder = branch_group();
  const auto branched =
      branch(builder, {{"givenValues", {{{"symbolId", "x"}, {"value", ConnectedGroupBuilder::rational_value(5)}}}}});
  ASSERT_TRUE(branched) << error_of(branched);
  const Context& context = branched->change.contexts.front();
  ASSERT_EQ(context.given_values.size(), 1u);
  // The request says just "x"; the stored value must name the branch's own letter, not "S:x".
  EXPECT_EQ(context.given_values.front()["symbolId"], branched->change.scopes.front().scope_id + ":x");
  EXPECT_EQ(context.given_values.front()["value"], ConnectedGroupBuilder::rational_value(5));
}

// Builds an operation request on one member at its first version, in the form of the adoptResult
// field. It holds no scope, which the branch sets itself.
json adopt(const char* item, const char* operation, json arguments = nullptr) {
  json request = {{"operation", {{"id", operation}, {"version", 1}}},
                  {"item", {{"itemId", item}, {"versionId", std::string(item) + "@1"}}}};
  // The field is left out altogether when there are no arguments.
  if (!arguments.is_null()) request["arguments"] = std::move(arguments);
  return request;
}

// Takes each kind of result in turn: a function definition, the same with further conditions, an
// expression and a scalar definition. Definitions must replace the copied member, while an
// expression must be added.
TEST(ConnectedBranches, AdoptAnEstablishedResultAsTheBranchsMember) {
  const ConnectedGroupBuilder builder = branch_group();

  // f(t) = t + 1 for t ≠ 1: the exclusion folds into the adopted body as
  // (t − 1)/(t − 1), and the definition replaces the copy of f.
  const auto folded = branch(builder, {{"adoptResult", adopt("f", "resolve")}});
  ASSERT_TRUE(folded) << error_of(folded);
  const Item& f = copy_of(builder, *folded, "f");
  // Selecting the id found at f's old place shows that the definition went into the copy and was
  // not appended as a second f.
  EXPECT_EQ(folded->change.selected_item_id, f.item_id);
  // The condition t ≠ 1 lives on in the body, so it must not appear as an assumption as well.
  EXPECT_TRUE(folded->change.contexts.front().assumptions.empty());
  const core::Meaning adopted_f = meaning_of(f);
  const auto* definition = std::get_if<core::item::FunctionDefinition>(&adopted_f);
  ASSERT_NE(definition, nullptr);
  const auto* product = definition->body.as<core::expr::Multiply>();
  ASSERT_NE(product, nullptr);
  ASSERT_EQ(product->factors.size(), 2u);
  const auto* exclusion = product->factors[1].as<core::expr::Divide>();
  ASSERT_NE(exclusion, nullptr);
  // Equal sides make the factor 1 wherever it is defined, so it carries the exclusion and changes
  // no value.
  EXPECT_EQ(*exclusion->numerator, *exclusion->denominator);
  // The excluded difference must use the argument of the copied item; the base's "f:bound:t" would
  // name a symbol the new definition does not bind.
  EXPECT_NE(core::wire_write_expr_value(*exclusion->numerator).dump().find(f.item_id + ":bound:t"), std::string::npos);
  EXPECT_EQ(f.authored_text, core::scalar_item_latex(meaning_of(f)));
  // The typed draft first, then the sources of the members used.
  ASSERT_EQ(f.sources.size(), 2u);
  EXPECT_EQ(f.sources[0]["draftVersionId"], folded->change.draft_versions.back().id);
  EXPECT_EQ(f.sources[1], (json{{"draftVersionId", "draft-f"}, {"kind", "typed"}}));

  // A payload exclusion of the argument folds too, nested; one on another
  // letter stays a case.
  const json t_bound = symbol_expr("f:bound:t");
  const auto nested = branch(builder, {{"adoptResult", adopt("f", "resolve")},
                                       {"conditions", {condition("ne", t_bound, integer_expr(2)),
                                                       condition("ne", symbol_expr("S:x"), integer_expr(0))}}});
  ASSERT_TRUE(nested) << error_of(nested);
  const core::Meaning nested_f = meaning_of(copy_of(builder, *nested, "f"));
  const auto* twice = std::get_if<core::item::FunctionDefinition>(&nested_f);
  ASSERT_NE(twice, nullptr);
  ASSERT_NE(twice->body.as<core::expr::Multiply>(), nullptr);
  // The list holds t ≠ 2 from the payload before t ≠ 1 from the operation, so the first fold ends
  // up inside: (body · (t − 2)/(t − 2)) · (t − 1)/(t − 1).
  EXPECT_NE(twice->body.as<core::expr::Multiply>()->factors[0].as<core::expr::Multiply>(), nullptr);
  ASSERT_EQ(nested->change.contexts.front().assumptions.size(), 1u);
  EXPECT_EQ(new_item(nested->change, nested->change.contexts.front().assumptions.front().item_id).authored_text,
            "x \\ne 0");

  // An expression becomes a new member, not an assumption; its hole at
  // x = 1 is a case of the branch.
  const auto expression = branch(builder, {{"adoptResult", adopt("fraction", "resolve")}});
  ASSERT_TRUE(expression) << error_of(expression);
  const Scope& group = expression->change.scopes.front();
  const Context& context = expression->change.contexts.front();
  ASSERT_EQ(context.assumptions.size(), 1u);
  const Item& published = new_item(expression->change, *expression->change.selected_item_id);
  // Published after the conditions, so it comes last among the members, behind the item for x ≠ 1.
  EXPECT_EQ(group.members.back().item_id, published.item_id);
  EXPECT_NE(context.assumptions.front().item_id, published.item_id);
  EXPECT_EQ(published.authored_text, "x + 1");
  // The draft made for the result comes first, so the member's own source is found at the end.
  EXPECT_EQ(published.sources.back(), (json{{"draftVersionId", "draft-fraction"}, {"kind", "typed"}}));

  // A scalar definition takes the place of the member defining it.
  const auto scalar = branch(builder, {{"adoptResult", adopt("d", "resolve")}});
  ASSERT_TRUE(scalar) << error_of(scalar);
  EXPECT_EQ(*scalar->change.selected_item_id, copy_of(builder, *scalar, "d").item_id);
  // The right side 2 + 1 is stored as the computed 3, with the text rewritten to match.
  EXPECT_EQ(copy_of(builder, *scalar, "d").authored_text, "b \\coloneqq 3");
}

// Varies only the operation request. Each answer is read from the branch's assumptions, or from
// the refusal when no branch is made.
TEST(ConnectedBranches, AdoptOnlyAnEstablishedResultAndAnExistingCase) {
  // k·x = 2 has two cases: k ≠ 0, and k = 0 with −2 ≠ 0; neither carries a
  // value, so the branch takes only their conditions.
  struct Case {
    json adopted;
    std::string answer;  // the assumptions the branch holds, or the refusal
  };
  const json target = {{"targetSymbolId", "S:x"}};
  // Takes any JSON value, so that a negative, a fractional and a text index can be sent. These
  // choose no case, and the branch then holds no conditions.
  const auto with_case = [&](json index) {
    json adopted = adopt("parametric", "solve_symbolic_linear", target);
    adopted["caseIndex"] = std::move(index);
    return adopted;
  };
  const Case cases[] = {
      {with_case(1), "k = 0; -2 \\ne 0; "},
      {with_case(0), "k \\ne 0; "},
      {with_case(-1), ""},
      {with_case(0.5), ""},
      {with_case("1"), ""},
      {with_case(2), "invalid_request: Choose a case from this result."},
      {adopt("fraction", "check_identity", {{"conclusion", "x"}}),
       "invalid_request: Recalculate an established result before adopting it."},
      {adopt("fraction", "Resolve"), "operation_unavailable: Choose an operation from the connected algebra profile."},
  };
  // One group serves all the cases, since branch does not alter it.
  const ConnectedGroupBuilder builder = branch_group();
  for (const Case& c : cases) {
    const auto branched = branch(builder, {{"adoptResult", c.adopted}});
    std::string answer;
    if (!branched) {
      answer = error_of(branched);
    } else {
      // The texts are joined in the order of the assumptions, so the expected string also fixes
      // the order of a case's conditions.
      for (const ItemRef& assumed : branched->change.contexts.front().assumptions) {
        answer += new_item(branched->change, assumed.item_id).authored_text + "; ";
      }
      // These results publish no item, so the selection must be the first copied member.
      EXPECT_EQ(branched->change.selected_item_id, branched->change.scopes.front().members.front().item_id);
    }
    EXPECT_EQ(answer, c.answer) << c.adopted.dump();
  }
}

}  // namespace
}  // namespace kelvra::app::connected_branches_test
