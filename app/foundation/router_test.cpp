#include "app/foundation/router.h"

#include <gtest/gtest.h>

#include <string>

#include "app/testing/geometry_documents.h"
#include "app/testing/number_items.h"
#include "app/testing/operation_documents.h"
#include "app/testing/scalar_items.h"

namespace kelvra::app::router_test {
namespace {

using nlohmann::json;

// A state with one item version whose meaning has the given family.
MathDocumentState router_state(json family) {
  MathDocumentState state;
  state.notebook_id = "nb";
  Item item = testing::scalar_item_version("item-1", "version-1", "x + 1");
  if (family.is_null()) {
    item.meaning.reset();
  } else {
    (**item.meaning)["family"] = std::move(family);
  }
  state.items.push_back(item);
  return state;
}

json step_payload(json extra) {
  json payload = {{"item", {{"itemId", "item-1"}, {"versionId", "version-1"}}}};
  payload.update(extra);
  return json{{"payload", payload}};
}

TEST(MathDocumentFamily, GoesByNameThenByTheWorkingStepsProfileAndItem) {
  const json data = {{"id", "data-investigation-v1"}, {"version", 1}};
  const json scalar = {{"id", "scalar-v1"}, {"version", 1}};
  struct Case {
    const char* label;
    const char* name;
    json arguments;
    json item_family;
    DocumentFamily family;
  };
  const Case cases[] = {
      {"data by name", "edit_data_rows", json::object(), scalar, DocumentFamily::data},
      {"integers by name", "set_integer_values", json::object(), scalar, DocumentFamily::integers},
      {"geometry in the name", "set_geometry_inputs", json::object(), scalar, DocumentFamily::geometry},
      {"function specification", "accept_function_specification", json::object(), scalar,
       DocumentFamily::geometry},
      {"a group's context", "set_algebra_context", json::object(), scalar, DocumentFamily::scalar},
      {"a proof command", "remove_logic_proof", json::object(), scalar, DocumentFamily::logic},
      {"a logic formula's context", "set_math_context", json{{"payload", {{"family", "logic-v1"}}}}, scalar,
       DocumentFamily::logic},
      {"a logic acceptance", "accept_math_items", json{{"payload", {{"family", "logic-v1"}}}}, scalar,
       DocumentFamily::logic},
      {"another family's acceptance", "accept_math_items", json{{"payload", {{"family", "logic-v2"}}}}, scalar,
       DocumentFamily::scalar},
      {"the data item comes before the profile", "append_working_step",
       step_payload({{"profile", "finite-counting-v1"}}), data, DocumentFamily::data},
      {"profile alone", "append_working_step", step_payload({{"profile", "rational-sequences-v1"}}), scalar,
       DocumentFamily::sequences},
      {"probability item", "append_working_step", step_payload(json::object()),
       json{{"id", "probability-investigation-v1"}, {"version", 2}}, DocumentFamily::probability},
      {"null construction", "append_working_step", step_payload({{"constructionRef", nullptr}}), scalar,
       DocumentFamily::geometry},
      {"scalar family version 3", "append_working_step", step_payload(json::object()), json{{"id", "scalar-v1"}, {"version", 3}},
       DocumentFamily::geometry},
      // The function family is tested strictly: nlohmann's == holds 3 equal
      // to 3.0, and neither a text version nor a third member names it.
      {"scalar family version 3.0", "append_working_step", step_payload(json::object()),
       json{{"id", "scalar-v1"}, {"version", 3.0}}, DocumentFamily::scalar},
      {"scalar family version \"3\"", "append_working_step", step_payload(json::object()),
       json{{"id", "scalar-v1"}, {"version", "3"}}, DocumentFamily::scalar},
      {"scalar family version 3 with more", "append_working_step", step_payload(json::object()),
       json{{"id", "scalar-v1"}, {"version", 3}, {"kind", "function"}}, DocumentFamily::scalar},
      {"scalar item", "append_working_step", step_payload(json::object()), scalar, DocumentFamily::scalar},
      {"item without meaning", "append_working_step", step_payload(json::object()), nullptr, DocumentFamily::scalar},
      {"stale item", "append_working_step",
       json{{"payload", {{"item", {{"itemId", "item-1"}, {"versionId", "version-0"}}}}}}, data,
       DocumentFamily::scalar},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(math_document_family(c.name, c.arguments, router_state(c.item_family)), c.family) << c.label;
  }
}

TEST(RouteMathDocumentCommand, RefusesFamiliesThatCannotBeReadAndAppliesScalarCommands) {
  MathDocumentState state = router_state(json{{"id", "scalar-v1"}, {"version", 1}});
  auto data = route_math_document_command("accept_data", json::object(), state);
  ASSERT_FALSE(data);
  EXPECT_EQ(data.error().code, "family_unavailable");
  // A data command is applied on the whole review input, which holds the
  // upload it names.
  ItemReviewInput review;
  review.state = state;
  auto reviewed = route_math_document_command("accept_data", json{{"payload", {{"baseDocumentId", "stale"}}}}, review);
  ASSERT_FALSE(reviewed);
  EXPECT_EQ(reviewed.error(), new_app_error("stale_document", "Review the current document before editing data."));

  // A counting command reaches the counting applier, which answers in its
  // own words.
  auto counting = route_math_document_command("accept_counting", json{{"payload", {{"baseDocumentId", "stale"}}}}, state);
  ASSERT_FALSE(counting);
  EXPECT_EQ(counting.error(),
            new_app_error("stale_document", "Review the current document before applying this change."));

  auto unknown = route_math_document_command("rename_math_item", json::object(), state);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message, "Unknown mathematical edit.");

  auto prepared = route_math_document_command("prepare_math_items", json::object(), state);
  ASSERT_TRUE(prepared) << prepared.error().message;

  // A proof command is the logic edit's: it answers in its own words.
  auto logic = route_math_document_command("edit_logic_proof", json{{"payload", {{"baseDocumentId", "stale"}}}}, state);
  ASSERT_FALSE(logic);
  EXPECT_EQ(logic.error().message, "The document changed. Review its current version.");
}

// A scalar change of a group gives the group a new version; the
// construction drawing on it follows, and so do its object items, which
// take the group's new context.
TEST(RouteMathDocumentCommand, AScalarChangeOfAGroupMovesItsConstruction) {
  testing::GeometryDocumentBuilder builder;
  builder.group.symbols({"a"});
  builder.construction("C").object("A", "A", testing::free_point("a", "0"));
  const MathDocumentState& state = builder.state();
  const json arguments = {
      {"payload",
       {{"baseDocumentId", state.document->id},
        {"scope", {{"scopeId", "S"}, {"versionId", builder.group_ref().version_id}}},
        {"givenValues", json::array({{{"symbolId", "S:a"}, {"value", testing::exact_value(2)}}})}}}};
  auto change = route_math_document_command("set_algebra_context", arguments, state);
  ASSERT_TRUE(change) << change.error().message;
  ASSERT_EQ(change->scopes.size(), 1u);
  const Scope& group = change->scopes.front();
  EXPECT_NE(group.id, builder.group_ref().version_id);

  ASSERT_EQ(change->constructions.size(), 1u);
  const Construction& construction = change->constructions.front();
  EXPECT_EQ(construction.construction_id, "C");
  EXPECT_EQ(construction.parent_version_id, "C@1");
  EXPECT_EQ(construction.scope_ref, (ScopeRef{"S", group.id}));
  ASSERT_EQ(change->items.size(), 1u);
  EXPECT_EQ(change->items.front().item_id, "A");
  EXPECT_EQ(change->items.front().context_version_id, group.context_version_id);
  EXPECT_EQ(construction.members, (std::vector<ItemRef>{ItemRef{"A", change->items.front().id}}));
  ASSERT_TRUE(change->document);
  EXPECT_EQ(change->document->constructions, (std::vector<ConstructionRef>{ConstructionRef{"C", construction.id}}));
}

// The same change moves an integer item linked to the group: it gets a new
// version whose context names the group's new version.
TEST(RouteMathDocumentCommand, AScalarChangeOfAGroupMovesItsIntegerItems) {
  testing::NumberItemsBuilder builder;
  builder.group.symbols({"a"});
  builder.group.context().given_values.clear();
  builder.integer("n", {{"x", "@a"}});
  const json arguments = {
      {"payload", {{"baseDocumentId", "document-1"}, {"scope", builder.group.request()["scope"]}, {"domain", "real"}}}};
  auto change = route_math_document_command("set_algebra_context", arguments, builder.workspace());
  ASSERT_TRUE(change) << change.error().message;
  ASSERT_EQ(change->scopes.size(), 1u);
  const Scope& group = change->scopes.front();
  ASSERT_EQ(change->integer_contexts.size(), 1u);
  EXPECT_EQ(change->integer_contexts.front().scalar_scope, (ScopeRef{"S", group.id}));
  ASSERT_FALSE(change->items.empty());
  const Item& item = change->items.back();
  EXPECT_EQ(item.item_id, "n");
  EXPECT_EQ(item.context_version_id, change->integer_contexts.front().id);
  EXPECT_EQ(change->document->items.back(), (ItemRef{"n", item.id}));
}

// A scalar change is handed to the families that follow one only when
// they may find something to move or refuse; when they may, each refusal is
// still theirs. The change lists the state's one item version and what the
// case adds.
TEST(FollowScalarChange, AsksTheFamiliesWheneverTheyMayHaveSomethingToFollow) {
  struct Case {
    const char* name;
    json family;  // of the state's item; null: the item has no meaning
    std::vector<ItemRef> more_listed;
    // The refusal's code; empty: the change comes back as it was.
    std::string refusal;
  };
  const Case cases[] = {
      {"a scalar item", json{{"id", "scalar-v1"}, {"version", 1}}, {}, ""},
      {"an item with no meaning", nullptr, {}, ""},
      {"a listed item the state lacks", json{{"id", "scalar-v1"}, {"version", 1}}, {{"item-9", "version-9"}},
       "stale_item"},
      {"a function item that does not read", json{{"id", "scalar-v1"}, {"version", 3}}, {}, "invalid_data"},
      {"an integer item with no recorded context", json{{"id", "integer-investigation-v1"}, {"version", 1}}, {},
       "invalid_request"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const MathDocumentState state = router_state(test.family);
    MathDocumentChange change;
    change.document = Document{};
    change.document->items = {ItemRef{"item-1", "version-1"}};
    change.document->items.insert(change.document->items.end(), test.more_listed.begin(), test.more_listed.end());
    const Document listed = *change.document;
    auto followed = follow_scalar_change(DocumentFamily::scalar, state, std::move(change));
    ASSERT_EQ(followed.has_value(), test.refusal.empty()) << (followed ? "" : followed.error().message);
    if (!followed) {
      EXPECT_EQ(followed.error().code, test.refusal) << followed.error().message;
      continue;
    }
    EXPECT_TRUE(followed->items.empty());
    EXPECT_EQ(followed->document, std::optional<Document>(listed));
  }
}

}  // namespace
}  // namespace kelvra::app::router_test
