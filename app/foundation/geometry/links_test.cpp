/*
 * Exercises the settling of links between function items, curve items, constructions and their
 * group on documents built in memory. link_chain makes the state, new_first_function or
 * new_group_version makes the edit that disturbs it, and a test then settles the edit and reads it
 * back through the small finders. The state stays the old document throughout, so whatever moved
 * has to show up in the edit and in the edit's own document. The budget's step count tells how
 * many passes ran, since a pass charges the document's item count.
 */
#include "app/foundation/geometry/links.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/geometry_json.h"
#include "app/testing/connected_groups.h"
#include "core/json/codec_value.h"

namespace kelvra::app::geometry_links_test {
namespace {

using nlohmann::json;
using testing::ConnectedGroupBuilder;

std::string numbered(const char* prefix, std::size_t i) { return prefix + std::to_string(i); }
ItemRef first_version(const std::string& item_id) { return ItemRef{item_id, item_id + "@1"}; }

// A chain of `length` constructions of group S: construction Ki holds the
// curve oi of function fi, and f(i+1) is measured on oi. A new version of f1
// then moves one link further in every pass.
MathDocumentState link_chain(std::size_t length) {
  // state and document are references into the builder, so the loop fills the builder's own
  // workspace and the return copies it out.
  ConnectedGroupBuilder builder;
  MathDocumentState& state = builder.workspace;
  Document& document = *state.document;
  for (std::size_t i = 1; i <= length; ++i) {
    const std::string function = numbered("f", i);
    const std::string object = numbered("o", i);
    const std::string construction_id = numbered("K", i);

    json function_payload = {{"body", {{"kind", "symbol"}, {"name", "x"}}},
                             {"scopeRef", core::write_json_value(ScopeRef{"S", "S@1"})}};
    // f1 gets no measurement and hangs on the group alone, so it is the root of the chain. For i =
    // 2 the measurement names K1@1 and o1@1 with the parameter f2:argument:x.
    if (i > 1) {
      Measurement measurement{.construction_ref = ConstructionRef{numbered("K", i - 1), numbered("K", i - 1) + "@1"},
                              .object_ref = first_version(numbered("o", i - 1)),
                              .selector = "length",
                              .parameter_id = function + ":argument:x",
                              .second_object_ref = std::nullopt};
      function_payload["measurement"] = wire_write_measurement_value(measurement);
    }
    Item function_item = builder.member_item(function, function + "(x) = x");
    function_item.context_version_id = "S-context";
    function_item.meaning = json{{"family", {{"id", "scalar-v1"}, {"version", 3}}}, {"payload", function_payload}};

    Item object_item = builder.member_item(object, "curve");
    object_item.scope_id = construction_id;
    object_item.context_version_id = "S-context";
    object_item.meaning =
        json{{"family", {{"id", "plane-geometry-v1"}, {"version", 1}}},
             {"payload",
              {{"constructionId", construction_id},
               {"constructor", {{"kind", "functionCurve"}, {"function", function}}},
               {"functionRef", core::write_json_value(first_version(function))},
               {"kind", "geometryObject"},
               {"label", numbered("c", i)}}}};

    Construction construction;
    construction.id = construction_id + "@1";
    construction.construction_id = construction_id;
    construction.notebook_id = "nb";
    construction.title = "Chain";
    construction.scope_ref = ScopeRef{"S", "S@1"};
    construction.members = {first_version(object)};

    // The document and the state take the same order: f1, o1, f2, o2 and so on. Tests index into
    // it, with f1 at position 0 and o1 at position 1.
    document.items.push_back(first_version(function));
    document.items.push_back(first_version(object));
    document.constructions.push_back(ConstructionRef{construction_id, construction.id});
    state.items.push_back(std::move(function_item));
    state.items.push_back(std::move(object_item));
    state.constructions.push_back(std::move(construction));
  }
  return state;
}

// The edit a review of f1's new version answers.
DocumentEdit new_first_function(const MathDocumentState& state) {
  DocumentEdit edit;
  // The meaning is kept as it was, so whatever else moves does so because of the new version id.
  Item changed = state.items[0];
  changed.id = "f1@2";
  changed.parent_version_id = "f1@1";
  changed.authored_text = "f1(x) = 2x";
  edit.items.push_back(changed);
  Document next = *state.document;
  next.id = "document-2";
  next.parent_id = state.document->id;
  // Settling follows the versions a document lists, so f1@2 has to be listed here as well as
  // stored in the edit.
  next.items[0] = ItemRef{"f1", "f1@2"};
  edit.document = next;
  return edit;
}

// The edit of a scalar change of group S: its version S@2 with a new context.
DocumentEdit new_group_version(const MathDocumentState& state) {
  DocumentEdit edit;
  Scope group = state.scopes.front();
  group.id = "S@2";
  group.parent_id = "S@1";
  group.context_version_id = "S-context-2";
  Context context = state.contexts.front();
  context.id = "S-context-2";
  context.parent_id = "S-context";
  edit.scopes.push_back(group);
  edit.contexts.push_back(context);
  Document next = *state.document;
  next.id = "document-2";
  // Items and constructions stay listed at their first versions, still tied to S@1 or its context,
  // and are left for the settling to move.
  next.connected_scopes = {ScopeRef{"S", "S@2"}};
  edit.document = next;
  return edit;
}

// Also guards the rule of one version per item in an edit: the scan goes on after a match, and a
// second one fails the test. Null means the edit holds no version of the item; otherwise the
// pointer leads into edit.items and is good only while that vector is left alone.
const Item* edit_item(const DocumentEdit& edit, const std::string& item_id) {
  const Item* found = nullptr;
  for (const Item& item : edit.items) {
    if (item.item_id != item_id) continue;
    EXPECT_EQ(found, nullptr) << "two versions of " << item_id;
    found = &item;
  }
  return found;
}

const Construction* edit_construction(const DocumentEdit& edit, const std::string& construction_id) {
  const Construction* found = nullptr;
  for (const Construction& construction : edit.constructions) {
    if (construction.construction_id != construction_id) continue;
    EXPECT_EQ(found, nullptr) << "two versions of " << construction_id;
    found = &construction;
  }
  return found;
}

// An unlisted item gives an empty reference, which then fails a comparison with a named version.
// When an item is listed twice, the first listing answers.
ItemRef listed(const Document& document, const std::string& item_id) {
  for (const ItemRef& reference : document.items) {
    if (reference.item_id == item_id) return reference;
  }
  return {};
}

// A missing key or an unreadable reference throws here, which fails the test.
ItemRef function_ref_of(const Item& item) {
  return core::read_json_value<ItemRef>((*item.meaning)->at("payload").at("functionRef")).value();
}

Measurement measurement_of(const Item& item) {
  return wire_read_measurement_value((*item.meaning)->at("payload").at("measurement")).value();
}

TEST(GeometryLinks, ANewFunctionVersionMovesItsCurveAndConstructionThenSettles) {
  const MathDocumentState state = link_chain(1);
  DocumentEdit edit = new_first_function(state);
  core::ComputationBudget budget = core::start_computation_budget();
  ASSERT_TRUE(settle_geometry_links(state, edit, budget));

  const Item* curve = edit_item(edit, "o1");
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->parent_version_id, "o1@1");
  EXPECT_EQ(function_ref_of(*curve), (ItemRef{"f1", "f1@2"}));
  const Construction* construction = edit_construction(edit, "K1");
  ASSERT_NE(construction, nullptr);
  EXPECT_EQ(construction->parent_version_id, "K1@1");
  // K1 already holds the curve's fresh version after the one pass that changes anything, so a
  // construction does not lag a pass behind its members.
  EXPECT_EQ(construction->members, (std::vector<ItemRef>{{"o1", curve->id}}));
  // The edit brought this version itself, so settling keeps its id instead of making another.
  EXPECT_EQ(edit_item(edit, "f1")->id, "f1@2");

  const Document& document = *edit.document;
  EXPECT_EQ(document.id, "document-2");
  EXPECT_EQ(listed(document, "o1"), (ItemRef{"o1", curve->id}));
  EXPECT_EQ(document.constructions, (std::vector<ConstructionRef>{{"K1", construction->id}}));
  // One pass moved the links, the second found nothing; each charged the
  // document's two items.
  EXPECT_EQ(budget.steps, 2u * 2u);
}

// The chain of three lists six items and takes four passes, 24 steps: three carry the change from
// f1 to o3 and the fourth finds nothing. The document with f1 listed twice has three items and
// runs 101 passes, 303 steps.
TEST(GeometryLinks, OneLinkMovesPerPassAndAChangeInPass101IsRefused) {
  struct Case {
    const char* name;
    std::size_t length;
    bool listed_twice;    // the document lists f1 a second time, at its old version
    std::size_t passes;   // passes run, each charging the document's items
    bool settles;
  };
  // A document that lists one item twice never settles: every pass moves
  // the first listing to a new version of the second.
  const Case cases[] = {
      {"a chain of three", 3, false, 4, true},
      {"an item listed twice", 1, true, 101, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MathDocumentState state = link_chain(c.length);
    if (c.listed_twice) state.document->items.push_back(first_version("f1"));
    DocumentEdit edit = c.listed_twice ? new_group_version(state) : new_first_function(state);
    core::ComputationBudget budget = core::start_computation_budget();
    auto settled = settle_geometry_links(state, edit, budget);
    // Checked before the verdict, so the refused case is held to its exact number of charged
    // passes too.
    EXPECT_EQ(budget.steps, c.passes * edit.document->items.size());
    if (!c.settles) {
      ASSERT_FALSE(settled);
      EXPECT_EQ(settled.error(),
                new_app_error("definition_cycle", "The dependency closure could not settle. Review its connections."));
      continue;
    }
    ASSERT_TRUE(settled) << settled.error().message;
    // A new version of o3 proves that the change reached the far end. Without this check, an
    // untouched o3@1 naming f3@1 would pass the comparison below.
    const Item* last = edit_item(edit, numbered("o", c.length));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(function_ref_of(*last), listed(*edit.document, numbered("f", c.length)));
    EXPECT_EQ(edit.constructions.size(), c.length);
  }
}

// An item can have two reasons to change, as f2 has through its group and its measurement, and
// must still end with a single new version whose parent is the first one.
TEST(GeometryLinks, ANewGroupVersionMovesEverythingOnItOnceEach) {
  const MathDocumentState state = link_chain(2);
  DocumentEdit edit = new_group_version(state);

  core::ComputationBudget budget = core::start_computation_budget();
  ASSERT_TRUE(settle_geometry_links(state, edit, budget));
  ASSERT_EQ(edit.items.size(), 4u);
  for (const char* item_id : {"f1", "f2", "o1", "o2"}) {
    SCOPED_TRACE(item_id);
    const Item* item = edit_item(edit, item_id);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent_version_id, std::string(item_id) + "@1");
    EXPECT_EQ(item->context_version_id, "S-context-2");
    EXPECT_EQ(listed(*edit.document, item_id), (ItemRef{item_id, item->id}));
  }
  // The curves moved with the group in the first pass and with their
  // functions in the second, keeping the version the first pass made.
  EXPECT_EQ(function_ref_of(*edit_item(edit, "o2")), listed(*edit.document, "f2"));
  EXPECT_EQ((*edit_item(edit, "f1")->meaning)->at("payload").at("scopeRef"), core::write_json_value(ScopeRef{"S", "S@2"}));
  // The measurement has two links, the construction and the curve on it. Moving only one would
  // pair a new version of K1 with a curve version it no longer holds.
  const Measurement measured = measurement_of(*edit_item(edit, "f2"));
  EXPECT_EQ(measured.construction_ref, (ConstructionRef{"K1", edit_construction(edit, "K1")->id}));
  EXPECT_EQ(measured.object_ref, listed(*edit.document, "o1"));
  for (const char* construction_id : {"K1", "K2"}) {
    const Construction* construction = edit_construction(edit, construction_id);
    ASSERT_NE(construction, nullptr);
    EXPECT_EQ(construction->scope_ref, (ScopeRef{"S", "S@2"}));
    EXPECT_EQ(construction->parent_version_id, std::string(construction_id) + "@1");
  }
  EXPECT_EQ(budget.steps, 2u * 4u);
}

// The document still lists K1@1 but not its member o1@1. The construction is not dropped with the
// curve: it gets a new version without members, and f1, which does not refer to the curve, gets
// none.
TEST(GeometryLinks, AMemberTheDocumentDroppedLeavesItsConstruction) {
  const MathDocumentState state = link_chain(1);
  DocumentEdit edit;
  Document next = *state.document;
  std::erase(next.items, first_version("o1"));
  edit.document = next;
  core::ComputationBudget budget = core::start_computation_budget();
  ASSERT_TRUE(settle_geometry_links(state, edit, budget));
  const Construction* construction = edit_construction(edit, "K1");
  ASSERT_NE(construction, nullptr);
  EXPECT_TRUE(construction->members.empty());
  EXPECT_EQ(construction->parent_version_id, "K1@1");
  EXPECT_TRUE(edit.items.empty());
}

// Without a document there is no list of current versions to follow, so the one item put in must
// come out as the edit's only content.
TEST(GeometryLinks, AnEditWithoutADocumentIsLeftAlone) {
  const MathDocumentState state = link_chain(1);
  DocumentEdit edit;
  edit.items.push_back(state.items[0]);
  ASSERT_TRUE(review_geometry_item(state, edit));
  EXPECT_EQ(edit.items.size(), 1u);
  EXPECT_FALSE(edit.document);
  EXPECT_TRUE(edit.constructions.empty());
}

TEST(GeometryLinks, AnItemChangedTwiceInOneEditKeepsOneVersion) {
  const MathDocumentState state = link_chain(1);
  DocumentEdit edit;
  std::vector<ItemRef> document_items = state.document->items;
  // The copy still carries the id o1@1, which the empty edit does not hold, so recording it
  // assigns a fresh id and makes o1@1 the parent.
  Item once = state.items[1];
  once.authored_text = "once";
  record_item_version_change(document_items, edit, state.items[1], once);
  ASSERT_EQ(edit.items.size(), 1u);
  const std::string made = edit.items[0].id;
  EXPECT_NE(made, "o1@1");
  // Taken as a copy because the next call rewrites edit.items, and a reference to its first
  // element would change with it.
  const Item made_version = edit.items[0];
  Item twice = made_version;
  twice.authored_text = "twice";
  // This time the edit already holds the id, so the entry is rewritten in place and its parent
  // stays o1@1 instead of becoming the intermediate version.
  record_item_version_change(document_items, edit, made_version, twice);
  ASSERT_EQ(edit.items.size(), 1u);
  EXPECT_EQ(edit.items[0].id, made);
  EXPECT_EQ(edit.items[0].parent_version_id, "o1@1");
  EXPECT_EQ(edit.items[0].authored_text, "twice");
  EXPECT_EQ(document_items[1], (ItemRef{"o1", made}));
}

}  // namespace
}  // namespace kelvra::app::geometry_links_test
