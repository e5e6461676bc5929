/*
 * Checks how probability items bound to a shared group respond when a change moves the group,
 * keeps it or drops it. Each case builds a change from the notebook's current document, runs
 * check_probability_shared_links on it and inspects the items and contexts that the call added to
 * the change.
 */
#include "app/foundation/probability/links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/testing/probability_items.h"

namespace kelvra::app {
namespace {

using testing::ProbabilityItemsBuilder;

const AppError kProbabilityRemoved = new_app_error("missing_dependency", kProbabilityGroupRemovedMessage);

// A change writing the current document with the group listed as given
// (none: the group left the document).
MathDocumentChange probability_rewriting(ProbabilityItemsBuilder& notebook, std::optional<ScopeRef> group) {
  // The document is copied whole and only its connected scopes are replaced, so the group is the
  // one thing that differs from the stored state.
  MathDocumentChange change;
  change.document = *notebook.workspace().document;
  change.document->connected_scopes.clear();
  if (group) change.document->connected_scopes.push_back(*group);
  return change;
}

// "b" binds its weight of C to the group's letter c, "u" is typed alone,
// and the counting item "k" is bound to the same group.
ProbabilityItemsBuilder probability_links_notebook() {
  // Only "b" should ever be followed: "u" has no link to the group, and "k" has one but belongs to
  // another family, which shows that the check filters by family as well as by binding.
  ProbabilityItemsBuilder notebook;
  notebook
      .probability("b", testing::weighted_outcomes_specification(),
                   {{"wA", "1"}, {"wB", "2"}, {"wC", "@c"}, {"sA", "1"}, {"sB", "2"}, {"sC", "3"}})
      .weighted("u", false)
      .counting_item("k", testing::choose_group_specification(), {{"k", "@c"}});
  return notebook;
}

TEST(ProbabilityGroupLinks, BoundItemsFollowTheGroupAndAreMarkedOnceWhenItLeaves) {
  ProbabilityItemsBuilder notebook = probability_links_notebook();
  // The items were bound at "S@1", so listing "S@2" stands for a newer version of the same group.
  const ScopeRef moved{"S", "S@2"};
  MathDocumentChange change = probability_rewriting(notebook, moved);
  ASSERT_TRUE(check_probability_shared_links(notebook.workspace(), change));
  ASSERT_EQ(change.items.size(), 1U);  // neither the typed item nor the counting one
  ASSERT_EQ(change.probability_contexts.size(), 1U);
  const Item& item = change.items[0];
  EXPECT_EQ(item.item_id, "b");
  EXPECT_EQ(item.parent_version_id, "b@1");
  // The new item version and its new context come as a pair: the item must name the added context,
  // whose parent is the old one.
  EXPECT_EQ(item.context_version_id, change.probability_contexts[0].id);
  EXPECT_EQ(change.probability_contexts[0].parent_id, "b-context");
  EXPECT_EQ(change.probability_contexts[0].scalar_scope, moved);
  // The document's own item list must point at the new version too, or it would go on naming
  // "b@1".
  EXPECT_NE(std::ranges::find(change.document->items, ItemRef{"b", item.id}), change.document->items.end());

  // Listing the version already bound, "S@1", is no change for the item, so no new version is
  // made.
  MathDocumentChange current = probability_rewriting(notebook, ScopeRef{"S", "S@1"});
  ASSERT_TRUE(check_probability_shared_links(notebook.workspace(), current));
  EXPECT_TRUE(current.items.empty());

  MathDocumentChange removal = probability_rewriting(notebook, std::nullopt);
  ASSERT_TRUE(check_probability_shared_links(notebook.workspace(), removal));
  ASSERT_EQ(removal.items.size(), 1U);
  EXPECT_EQ(removal.items[0].interpretation_diagnostic, kProbabilityRemoved);
  // After removal the context still names the last group version it was bound to; the loss is
  // recorded in the item's diagnostic instead.
  EXPECT_EQ(removal.probability_contexts[0].scalar_scope, (ScopeRef{"S", "S@1"}));
  // Stored, the marked version is left alone by the next command.
  notebook.workspace().items.push_back(removal.items[0]);
  // Item, context and document are stored together because the document lists the marked version
  // and that version refers to its context. A later check starting from only some of them would
  // find a broken reference.
  notebook.workspace().probability_contexts.push_back(removal.probability_contexts[0]);
  notebook.workspace().document = removal.document;
  MathDocumentChange again = probability_rewriting(notebook, std::nullopt);
  ASSERT_TRUE(check_probability_shared_links(notebook.workspace(), again));
  EXPECT_TRUE(again.items.empty());
}

TEST(ProbabilityGroupLinks, AMissingContextStopsTheCheck) {
  ProbabilityItemsBuilder notebook = probability_links_notebook();
  // The item now names a context that does not exist. The check must return that error and not
  // pass over the item, even though the group has moved and "b" would otherwise be rewritten.
  notebook.item("b").context_version_id = "gone";
  MathDocumentChange change = probability_rewriting(notebook, ScopeRef{"S", "S@2"});
  auto checked = check_probability_shared_links(notebook.workspace(), change);
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error(), invalid_request_error("The recorded Probability context is unavailable."));
}

}  // namespace
}  // namespace kelvra::app
