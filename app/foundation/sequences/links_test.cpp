#include "app/foundation/sequences/links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/item_refs.h"
#include "app/testing/number_items.h"

namespace kelvra::app {
namespace {

using testing::NumberItemsBuilder;

// Items "s" and "t" linked to the group S@1, "u" linked to none, and a
// reference to a version "v@1" this same change made; the change's document
// lists the group under `groups`.
struct LinkedNotebook {
  NumberItemsBuilder notebook;
  MathDocumentChange change;

  explicit LinkedNotebook(std::vector<ScopeRef> groups) {
    for (const char* id : {"s", "t"}) notebook.sequence(id, testing::multiple_of_index_specification(), {{"k", "@k"}});
    notebook.sequence("u", testing::multiple_of_index_specification(), {{"k", "2"}}, false);
    change.document = *notebook.workspace().document;
    change.document->items.push_back(ItemRef{"v", "v@1"});
    change.document->connected_scopes = std::move(groups);
  }

  Result<void> follow() { return follow_sequence_group_change(notebook.workspace(), change); }
};

TEST(SequenceLinks, ItemsFollowAMovedGroupEachWithItsOwnVersions) {
  LinkedNotebook linked({ScopeRef{"S", "S@2"}});
  const std::vector<ItemRef> before = linked.change.document->items;
  ASSERT_TRUE(linked.follow());
  ASSERT_EQ(linked.change.items.size(), 2U);
  ASSERT_EQ(linked.change.sequence_contexts.size(), 2U);
  const std::vector<ItemRef>& after = linked.change.document->items;
  for (std::size_t k = 0; k < 2; ++k) {
    const Item& item = linked.change.items[k];
    const SequenceContext& context = linked.change.sequence_contexts[k];
    const std::string id = k == 0 ? "s" : "t";
    EXPECT_EQ(item.item_id, id);
    EXPECT_EQ(item.parent_version_id, id + "@1");
    EXPECT_EQ(item.context_version_id, context.id);
    EXPECT_FALSE(item.interpretation_diagnostic);
    EXPECT_EQ(context.parent_id, id + "-context");
    EXPECT_EQ(context.scalar_scope, (ScopeRef{"S", "S@2"}));
    EXPECT_EQ(context.parameters, linked.notebook.sequence_context(id).parameters);
    const auto listed = std::ranges::find(after, id, &ItemRef::item_id);
    ASSERT_NE(listed, after.end());
    EXPECT_EQ(*listed, item_ref_of_version(item));
  }
  EXPECT_NE(linked.change.items[0].id, linked.change.items[1].id);
  // The unlinked item and the version made by this change stay as listed.
  EXPECT_EQ(after.size(), before.size());
  EXPECT_EQ(*std::ranges::find(after, std::string("u"), &ItemRef::item_id), (ItemRef{"u", "u@1"}));
  EXPECT_EQ(after.back(), (ItemRef{"v", "v@1"}));
  // The stored versions are untouched.
  EXPECT_EQ(linked.notebook.sequence_context("s").scalar_scope, (ScopeRef{"S", "S@1"}));
}

TEST(SequenceLinks, ARemovedGroupMarksItsItemsOnce) {
  LinkedNotebook removed({});
  ASSERT_TRUE(removed.follow());
  ASSERT_EQ(removed.change.items.size(), 2U);
  const Item& marked = removed.change.items[0];
  EXPECT_EQ(marked.interpretation_diagnostic,
            new_app_error("missing_dependency", "The sequence's shared group was removed. Review its bindings."));
  EXPECT_EQ(removed.change.sequence_contexts[0].scalar_scope, (ScopeRef{"S", "S@1"}));

  // Written again with the marked versions stored, nothing more is made.
  LinkedNotebook again({});
  for (const char* id : {"s", "t"}) again.notebook.item(id).interpretation_diagnostic = marked.interpretation_diagnostic;
  ASSERT_TRUE(again.follow());
  EXPECT_TRUE(again.change.items.empty());
  EXPECT_TRUE(again.change.sequence_contexts.empty());

  // A marked item whose group is back under a newer version follows it and
  // keeps its mark until its bindings are reviewed.
  LinkedNotebook back({ScopeRef{"S", "S@3"}});
  back.notebook.item("s").interpretation_diagnostic = marked.interpretation_diagnostic;
  ASSERT_TRUE(back.follow());
  ASSERT_FALSE(back.change.items.empty());
  EXPECT_EQ(back.change.items[0].interpretation_diagnostic, marked.interpretation_diagnostic);
  EXPECT_EQ(back.change.sequence_contexts[0].scalar_scope, (ScopeRef{"S", "S@3"}));
}

TEST(SequenceLinks, AMissingContextStopsThePass) {
  LinkedNotebook linked({ScopeRef{"S", "S@1"}});
  EXPECT_TRUE(linked.follow());
  EXPECT_TRUE(linked.change.items.empty());
  linked.notebook.item("t").context_version_id = "gone";
  auto refused = linked.follow();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), invalid_request_error("This sequence's recorded context is unavailable."));
  MathDocumentChange without_document;
  EXPECT_TRUE(follow_sequence_group_change(linked.notebook.workspace(), without_document));
}

}  // namespace
}  // namespace kelvra::app
