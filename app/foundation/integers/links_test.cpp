/*
 * Checks how integer items react when a change writes a document whose shared group has moved,
 * left or stayed the same. Each test builds a notebook, derives a change from its document with a
 * chosen group list, runs the pass and inspects the item and context versions added to that
 * change. The pass leaves the notebook itself as it was, so a test that needs a second step on top
 * of the first must store the change before building the next one.
 */
#include "app/foundation/integers/links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/integers/investigations.h"
#include "app/testing/number_items.h"

namespace kelvra::app {
namespace {

using testing::NumberItemsBuilder;

// Compared as a whole error, so the tests pin both the code and the message of the mark.
const AppError kRemoved = new_app_error("missing_dependency", kIntegerGroupRemovedMessage);

// A change writing the current document with the group listed as given
// (none: the group left the document).
MathDocumentChange rewriting(NumberItemsBuilder& notebook, std::optional<ScopeRef> group) {
  MathDocumentChange change;
  change.document = *notebook.workspace().document;
  // The group list is rebuilt from empty, so the document names one group at most. The notebook's
  // own document is untouched, because the change holds a copy.
  change.document->connected_scopes.clear();
  if (group) change.document->connected_scopes.push_back(*group);
  return change;
}

// The change's versions stored as the notebook's own, as the next command
// would load them.
void store(NumberItemsBuilder& notebook, const MathDocumentChange& change) {
  for (const Item& item : change.items) notebook.workspace().items.push_back(item);
  for (const IntegerContext& context : change.integer_contexts)
    notebook.workspace().integer_contexts.push_back(context);
  // The next rewriting copies this document, so it starts from the item versions that the stored
  // change made.
  notebook.workspace().document = change.document;
}

TEST(IntegerGroupLinks, ItemsFollowTheirGroupsListedVersion) {
  NumberItemsBuilder notebook;
  notebook.integer("n", {{"x", "@a"}}).integer("m", {{"y", "@b"}}).integer("u", {{"z", "3"}}, false);
  notebook.integer("o", {{"w", "@c"}});
  // No stored item has the version o@2, so the pass leaves this entry alone even though o links
  // the group.
  notebook.workspace().document->items.back().version_id = "o@2";  // made by this same change
  const ScopeRef moved{"S", "S@2"};
  MathDocumentChange change = rewriting(notebook, moved);
  ASSERT_TRUE(follow_integer_group_change(notebook.workspace(), change));
  ASSERT_EQ(change.items.size(), 2U);
  ASSERT_EQ(change.integer_contexts.size(), 2U);
  for (std::size_t k = 0; k < 2; ++k) {
    // New versions come in document order, n before m. The unlinked u and the already renewed o
    // add none, which is why two are expected from four items.
    const std::string item_id = k == 0 ? "n" : "m";
    const Item& item = change.items[k];
    const IntegerContext& context = change.integer_contexts[k];
    EXPECT_EQ(item.item_id, item_id);
    EXPECT_EQ(item.parent_version_id, item_id + "@1");
    EXPECT_EQ(item.context_version_id, context.id);
    EXPECT_EQ(item.meaning, notebook.item(item_id).meaning);
    EXPECT_FALSE(item.interpretation_diagnostic);
    EXPECT_EQ(context.parent_id, item_id + "-context");
    EXPECT_EQ(context.scalar_scope, moved);
    EXPECT_EQ(context.bindings, notebook.integer_context(item_id).bindings);
    EXPECT_NE(std::ranges::find(change.document->items, ItemRef{item_id, item.id}), change.document->items.end());
  }
  EXPECT_NE(std::ranges::find(change.document->items, ItemRef{"u", "u@1"}), change.document->items.end());
  EXPECT_NE(std::ranges::find(change.document->items, ItemRef{"o", "o@2"}), change.document->items.end());

  // The stored contexts link S@1 and the first change was not stored, so listing S@1 leaves
  // nothing to follow.
  MathDocumentChange current = rewriting(notebook, ScopeRef{"S", "S@1"});
  ASSERT_TRUE(follow_integer_group_change(notebook.workspace(), current));
  EXPECT_TRUE(current.items.empty());
  MathDocumentChange without_document;
  ASSERT_TRUE(follow_integer_group_change(notebook.workspace(), without_document));
  EXPECT_TRUE(without_document.items.empty());
}

TEST(IntegerGroupLinks, ARemovedGroupIsMarkedOnceAndAMoveLaterKeepsTheMark) {
  NumberItemsBuilder notebook;
  notebook.integer("n", {{"x", "@a"}, {"t", "8"}});
  MathDocumentChange removal = rewriting(notebook, std::nullopt);
  ASSERT_TRUE(follow_integer_group_change(notebook.workspace(), removal));
  ASSERT_EQ(removal.items.size(), 1U);
  EXPECT_EQ(removal.items[0].interpretation_diagnostic, kRemoved);
  EXPECT_EQ(removal.integer_contexts[0].scalar_scope, (ScopeRef{"S", "S@1"}));
  // Without this step the document would still name the unmarked n@1, and the second removal below
  // would mark it again.
  store(notebook, removal);

  // The marked item still computes; its linked input reads as missing.
  core::ComputationBudget budget = core::start_computation_budget();
  // The operation reads input t, whose value 8 is held locally, so the missing group behind x does
  // not stop it.
  nlohmann::json primality = {{"item", {{"itemId", "n"}, {"versionId", removal.items[0].id}}},
                              {"operation", "integer_primality"},
                              {"n", "n:t"}};
  auto computed = run_integer_operation(notebook.workspace(), read_item_request(primality), budget);
  ASSERT_TRUE(computed) << computed.error().message;

  MathDocumentChange again = rewriting(notebook, std::nullopt);
  ASSERT_TRUE(follow_integer_group_change(notebook.workspace(), again));
  EXPECT_TRUE(again.items.empty());
  EXPECT_TRUE(again.integer_contexts.empty());

  // The context still links S@1, so a list with S@3 counts as a move: the item gets a rebound
  // context. The mark stays, because a returning group does not replace the review of the
  // bindings.
  MathDocumentChange back = rewriting(notebook, ScopeRef{"S", "S@3"});
  ASSERT_TRUE(follow_integer_group_change(notebook.workspace(), back));
  ASSERT_EQ(back.items.size(), 1U);
  EXPECT_EQ(back.items[0].interpretation_diagnostic, kRemoved);
  EXPECT_EQ(back.items[0].parent_version_id, removal.items[0].id);
  EXPECT_EQ(back.integer_contexts[0].scalar_scope, (ScopeRef{"S", "S@3"}));
}

TEST(IntegerGroupLinks, AMissingContextStopsThePass) {
  NumberItemsBuilder notebook;
  notebook.integer("n", {{"x", "@a"}});
  // No stored context has this id, so the lookup fails before the group versions are compared.
  notebook.item("n").context_version_id = "gone";
  MathDocumentChange change = rewriting(notebook, ScopeRef{"S", "S@2"});
  auto followed = follow_integer_group_change(notebook.workspace(), change);
  ASSERT_FALSE(followed);
  EXPECT_EQ(followed.error(), invalid_request_error("This integer's recorded context is unavailable."));
}

}  // namespace
}  // namespace kelvra::app
