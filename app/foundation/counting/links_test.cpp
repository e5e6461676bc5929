/*
 * Exercises how a document change that lists a group at another version, or drops it, reaches the
 * counting items bound to that group. Each test builds a notebook, copies its document into a
 * change with the wanted group listed, runs the check and reads the items and contexts the check
 * added to that same change. Nothing reaches the notebook unless a test stores it there itself.
 */
#include "app/foundation/counting/links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/testing/counting_items.h"

namespace kelvra::app {
namespace {

using testing::choose_group_specification;
using testing::CountingItemsBuilder;

const AppError kCountingRemoved = new_app_error("missing_dependency", kCountingGroupRemovedMessage);

// A change writing the current document with the group listed as given
// (none: the group left the document).
MathDocumentChange counting_rewriting(CountingItemsBuilder& notebook, std::optional<ScopeRef> group) {
  MathDocumentChange change;
  // This is a copy, so versions the check lists in the change leave the notebook's own document as
  // it was.
  change.document = *notebook.workspace().document;
  change.document->connected_scopes.clear();
  if (group) change.document->connected_scopes.push_back(*group);
  return change;
}

bool counting_listed(const MathDocumentChange& change, const ItemRef& ref) {
  return std::ranges::find(change.document->items, ref) != change.document->items.end();
}

// Of three items only r is rewritten: u has no linked group, and the document lists o at a version
// the notebook does not hold.
TEST(CountingGroupLinks, BoundItemsFollowTheGroupsListedVersion) {
  CountingItemsBuilder notebook;
  notebook.counting("r", choose_group_specification(), {{"k", "@c"}})
      .counting("u", choose_group_specification(), {{"k", "3"}}, false)
      .counting("o", choose_group_specification(), {{"k", "@d"}});
  notebook.workspace().document->items.back().version_id = "o@2";  // made by this same change
  const ScopeRef moved{"S", "S@2"};
  MathDocumentChange change = counting_rewriting(notebook, moved);
  ASSERT_TRUE(check_counting_shared_links(notebook.workspace(), change));
  ASSERT_EQ(change.items.size(), 1U);
  ASSERT_EQ(change.counting_contexts.size(), 1U);
  const Item& item = change.items[0];
  const CountingContext& context = change.counting_contexts[0];
  EXPECT_EQ(item.item_id, "r");
  EXPECT_EQ(item.parent_version_id, "r@1");
  EXPECT_EQ(item.context_version_id, context.id);
  EXPECT_FALSE(item.interpretation_diagnostic);
  EXPECT_EQ(context.parent_id, "r-context");
  EXPECT_EQ(context.scalar_scope, moved);
  EXPECT_EQ(context.bindings, notebook.context("r").bindings);
  EXPECT_TRUE(counting_listed(change, ItemRef{"r", item.id}));
  EXPECT_TRUE(counting_listed(change, ItemRef{"u", "u@1"}));
  EXPECT_TRUE(counting_listed(change, ItemRef{"o", "o@2"}));

  // S@1 is the version the contexts already name, so there is nothing to move.
  MathDocumentChange current = counting_rewriting(notebook, ScopeRef{"S", "S@1"});
  ASSERT_TRUE(check_counting_shared_links(notebook.workspace(), current));
  EXPECT_TRUE(current.items.empty());
  // A change that carries no document succeeds and gains no items.
  MathDocumentChange without_document;
  ASSERT_TRUE(check_counting_shared_links(notebook.workspace(), without_document));
  EXPECT_TRUE(without_document.items.empty());
}

TEST(CountingGroupLinks, ARemovedGroupMarksEachBoundItemOnce) {
  CountingItemsBuilder notebook;
  notebook.counting("r", choose_group_specification(), {{"k", "@c"}})
      .counting("q", choose_group_specification(), {{"k", "@d"}})
      .counting("m", choose_group_specification(), {{"k", "@e"}});
  // A different diagnostic does not shield q: the removal error replaces it, whereas m already
  // carries that exact error and gets no second version.
  notebook.item("q").interpretation_diagnostic = new_app_error("invalid_counting", "Something else.");
  notebook.item("m").interpretation_diagnostic = kCountingRemoved;
  MathDocumentChange removal = counting_rewriting(notebook, std::nullopt);
  ASSERT_TRUE(check_counting_shared_links(notebook.workspace(), removal));
  ASSERT_EQ(removal.items.size(), 2U);
  for (const Item& item : removal.items) {
    EXPECT_NE(item.item_id, "m");
    EXPECT_EQ(item.interpretation_diagnostic, kCountingRemoved) << item.item_id;
  }
  // The context still names S@1, the last version it was bound to, though the document no longer
  // lists the group.
  EXPECT_EQ(removal.counting_contexts[0].scalar_scope, (ScopeRef{"S", "S@1"}));

  // Stored, the marked versions are left alone by the next command.
  for (const Item& item : removal.items) notebook.workspace().items.push_back(item);
  for (const CountingContext& context : removal.counting_contexts) {
    notebook.workspace().counting_contexts.push_back(context);
  }
  // The document has to move along with the items and contexts, because it is what makes the
  // marked versions the current ones.
  notebook.workspace().document = removal.document;
  MathDocumentChange again = counting_rewriting(notebook, std::nullopt);
  ASSERT_TRUE(check_counting_shared_links(notebook.workspace(), again));
  EXPECT_TRUE(again.items.empty());
  EXPECT_TRUE(again.counting_contexts.empty());
}

TEST(CountingGroupLinks, AMissingContextStopsTheCheck) {
  CountingItemsBuilder notebook;
  notebook.counting("r", choose_group_specification(), {{"k", "@c"}});
  // The item itself is found, but its context id matches no record; the check then fails as a
  // whole instead of passing r over.
  notebook.item("r").context_version_id = "gone";
  MathDocumentChange change = counting_rewriting(notebook, ScopeRef{"S", "S@2"});
  auto checked = check_counting_shared_links(notebook.workspace(), change);
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error(), invalid_request_error("The recorded Counting context is unavailable."));
}

}  // namespace
}  // namespace kelvra::app
