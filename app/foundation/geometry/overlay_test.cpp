/*
 * Checks how overlay_proposed_records combines a recorded state with an edit: items, groups and
 * constructions give way by version id, contexts are appended, and the recorded state stays as it
 * was. One test covers the empty edit; the other puts replaced, repeated and new records into a
 * single edit and compares positions as well as contents, because a lookup that takes the first
 * match depends on order.
 */
#include "app/foundation/geometry/overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/group_links/references.h"
#include "app/testing/connected_groups.h"

namespace kelvra::app::geometry_overlay_test {
namespace {

using testing::ConnectedGroupBuilder;

Item item_version(std::string id, std::string item_id, std::string text) {
  Item item;
  item.id = std::move(id);
  item.notebook_id = "nb";
  item.item_id = std::move(item_id);
  item.authored_text = std::move(text);
  item.scope_id = "S";
  return item;
}

// Keeps list order, so comparing two results checks position as well as membership.
std::vector<std::string> version_ids(const StateItems& items) {
  std::vector<std::string> ids;
  for (const Item& item : items) ids.push_back(item.id);
  return ids;
}

// Group S with members a ("a = 2") and b ("b = 3"), and construction K@1.
MathDocumentState recorded_state() {
  ConnectedGroupBuilder builder;
  builder.member("a", "a = 2").member("b", "b = 3");
  Construction construction;
  construction.id = "K@1";
  construction.construction_id = "K";
  construction.title = "Recorded";
  builder.workspace.constructions.push_back(construction);
  // The document names the construction as well, so the state is consistent: the version in the
  // list is also the one the document refers to.
  builder.workspace.document->constructions.push_back(ConstructionRef{"K", "K@1"});
  return builder.workspace;
}

TEST(GeometryOverlay, AnEmptyEditGivesTheRecordedState) {
  const MathDocumentState recorded = recorded_state();
  // A default edit has no document and empty lists, so no step of the overlay has anything to
  // replace or append.
  const MathDocumentState overlaid = overlay_proposed_records(recorded, DocumentEdit{});
  EXPECT_EQ(overlaid.document, recorded.document);
  EXPECT_EQ(version_ids(overlaid.items), version_ids(recorded.items));
  EXPECT_EQ(overlaid.contexts, recorded.contexts);
  EXPECT_EQ(overlaid.scopes, recorded.scopes);
  EXPECT_EQ(overlaid.constructions, recorded.constructions);
}

TEST(GeometryOverlay, EditRecordsReplaceTheirVersionIdsAndFollowTheRecordedOnes) {
  const MathDocumentState recorded = recorded_state();
  const MathDocumentState before = recorded;

  DocumentEdit edit;
  Document next = *recorded.document;
  next.id = "document-2";
  edit.document = next;
  // Two versions with one id: the later stands. A recorded id is replaced.
  edit.items = {item_version("c@1", "c", "first"), item_version("a@1", "a", "a = 5"),
                item_version("c@1", "c", "second")};
  Context reused = recorded.contexts.front();
  // The context keeps its recorded id but gains a value, which makes the two distinguishable when
  // the lookup is checked below.
  reused.given_values.push_back(testing::connected_given_value("S:a", 7));
  edit.contexts = {reused};
  Scope group = recorded.scopes.front();
  group.title = "Renamed";
  edit.scopes = {group};
  Construction construction = recorded.constructions.front();
  construction.title = "Proposed";
  // Copied after the retitling, then given new ids, so it matches no recorded version and must be
  // appended.
  Construction other = construction;
  other.id = "L@1";
  other.construction_id = "L";
  edit.constructions = {construction, other};

  const MathDocumentState overlaid = overlay_proposed_records(recorded, edit);
  EXPECT_EQ(overlaid.document->id, "document-2");
  // From a@1, b@1 the recorded a@1 is dropped, leaving b@1. The first c@1 is skipped because a
  // later one has its id, then a@1 and the second c@1 follow in the edit's order.
  EXPECT_EQ(version_ids(overlaid.items), (std::vector<std::string>{"b@1", "a@1", "c@1"}));
  EXPECT_EQ(overlaid.items[1].authored_text, "a = 5");
  EXPECT_EQ(overlaid.items[2].authored_text, "second");
  ASSERT_EQ(overlaid.contexts.size(), 2u);
  // The first match by id is still the recorded context.
  auto found = find_connected_group_context(overlaid, overlaid.scopes.front());
  ASSERT_TRUE(found);
  // The first star unwraps the result, the second follows the pointer to the context.
  EXPECT_EQ(**found, recorded.contexts.front());
  ASSERT_EQ(overlaid.scopes.size(), 1u);
  EXPECT_EQ(overlaid.scopes.front().title, "Renamed");
  ASSERT_EQ(overlaid.constructions.size(), 2u);
  // K@1 is removed and appended again before L@1 is added, so the edit's order decides these
  // positions.
  EXPECT_EQ(overlaid.constructions[0].title, "Proposed");
  EXPECT_EQ(overlaid.constructions[1].id, "L@1");

  // Nothing reaches the recorded state.
  EXPECT_EQ(recorded.document, before.document);
  EXPECT_EQ(version_ids(recorded.items), version_ids(before.items));
  // Checked against literal text because item versions may be shared between copies of a state: a
  // change made in place could show in `before` too.
  EXPECT_EQ(recorded.items[0].authored_text, "a = 2");
  EXPECT_EQ(recorded.contexts, before.contexts);
  EXPECT_EQ(recorded.scopes, before.scopes);
  EXPECT_EQ(recorded.constructions, before.constructions);
}

}  // namespace
}  // namespace kelvra::app::geometry_overlay_test
