/*
 * Checks how an accepted group version lands in a change and its document, and that a proposed one
 * exists only in the trial copy. The fixture mixes systems that must move with ones that must
 * stay, and the tests compare whole reference lists, so order counts as well as content. Each test
 * edits its own copy of the document and leaves the builder's workspace as it was.
 */
#include "app/group_links/group_workspace.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/group_links/references.h"
#include "app/testing/connected_groups.h"

namespace kelvra::app::connected_group_workspace_test {
namespace {

using nlohmann::json;
using testing::ConnectedGroupBuilder;

// The fixed creation text "then" is a marker: finding it on a new version shows that the field was
// carried over and not filled in again.
System system_of(std::string id, std::string system_id, ScopeRef scope, std::vector<ItemRef> equations) {
  System system;
  system.id = std::move(id);
  system.system_id = std::move(system_id);
  system.notebook_id = "nb";
  system.scope = std::move(scope);
  system.equations = std::move(equations);
  system.unknowns = {"S:x"};
  system.created_at = "then";
  return system;
}

// Group S@1 with members e0, e1; its systems T and U are current, V is not;
// W is current but belongs to group R.
ConnectedGroupBuilder group_with_systems() {
  ConnectedGroupBuilder builder;
  builder.member("e0", "x + y = 3").member("e1", "x - y = 1");
  const ScopeRef s1{"S", "S@1"};
  auto& systems = builder.workspace.systems;
  // The order here decides the order of the new versions in the change: T, then U. V and W sit
  // between them, so skipping them is tested in mid-loop.
  systems.push_back(system_of("T@1", "T", s1, {ConnectedGroupBuilder::ref("e0"), ConnectedGroupBuilder::ref("e1")}));
  systems.push_back(system_of("V@1", "V", s1, {ConnectedGroupBuilder::ref("e0")}));
  systems.push_back(system_of("W@1", "W", ScopeRef{"R", "R@1"}, {ConnectedGroupBuilder::ref("e0")}));
  systems.push_back(system_of("U@1", "U", s1, {ConnectedGroupBuilder::ref("e1")}));
  builder.workspace.document->connected_scopes.insert(builder.workspace.document->connected_scopes.begin(),
                                                    ScopeRef{"R", "R@1"});
  // W, which must not move, comes first, and R likewise stands before S among the groups. A
  // reference that was removed and appended instead of replaced in place would change the lists'
  // order.
  builder.workspace.document->connected_systems = {SystemRef{"W", "W@1"}, SystemRef{"T", "T@1"}, SystemRef{"U", "U@1"}};
  return builder;
}

// The next version of S: e0 in a new version, e1 no longer a member, n new.
Scope next_version(const ConnectedGroupBuilder& builder) {
  // Starts from S@1, so the bindings and the context reference stay as they were unless a test
  // changes them.
  Scope next = builder.workspace.scopes.front();
  next.id = "S@2";
  next.parent_id = "S@1";
  next.members = {ItemRef{"e0", "e0@2"}, ConnectedGroupBuilder::ref("n")};
  return next;
}

TEST(GroupWorkspace, CommitPointsTheDocumentAtTheVersionAndMovesItsCurrentSystems) {
  const ConnectedGroupBuilder builder = group_with_systems();
  const Scope accepted = next_version(builder);
  Context context = builder.workspace.contexts.front();
  context.id = "S-context-2";
  MathDocumentChange change;
  change.selected_item_id = "n";
  Document document = *builder.workspace.document;

  commit_connected_group_version(builder.workspace, change, document, accepted, context);

  EXPECT_EQ(document.connected_scopes, (std::vector<ScopeRef>{{"R", "R@1"}, {"S", "S@2"}}));
  // V is left out because the document does not list it, W because its group is R.
  ASSERT_EQ(change.systems.size(), 2u);
  const System& t = change.systems[0];
  const System& u = change.systems[1];
  EXPECT_EQ(t.system_id, "T");
  EXPECT_EQ(u.system_id, "U");
  // The text form of a UUID has 36 characters: 32 hexadecimal digits and 4 hyphens.
  EXPECT_EQ(t.id.size(), 36u);
  EXPECT_NE(t.id, u.id);
  EXPECT_EQ(t.parent_id, "T@1");
  EXPECT_EQ(u.parent_id, "U@1");
  EXPECT_EQ(t.scope, (ScopeRef{"S", "S@2"}));
  EXPECT_EQ(t.created_at, "then");
  EXPECT_EQ(t.unknowns, std::vector<std::string>{"S:x"});
  // e0 follows its new version; e1 left the group and keeps its reference.
  EXPECT_EQ(t.equations, (std::vector<ItemRef>{{"e0", "e0@2"}, {"e1", "e1@1"}}));
  // W keeps its version, and T and U keep their places with the new ids, which are generated and
  // so have to be read from the change.
  EXPECT_EQ(document.connected_systems,
            (std::vector<SystemRef>{{"W", "W@1"}, {"T", t.id}, {"U", u.id}}));
  EXPECT_EQ(change.contexts, std::vector<Context>{context});
  EXPECT_EQ(change.scopes, std::vector<Scope>{accepted});
  EXPECT_EQ(change.connected_selection, (json{{"itemId", "n"}, {"scopeId", "S"}, {"systemId", nullptr}}));
}

TEST(GroupWorkspace, FirstVersionOfANewGroupIsAppended) {
  const ConnectedGroupBuilder builder = group_with_systems();
  // A copy of S under another group id. No system belongs to N, so none may move even though S has
  // two current ones.
  Scope fresh = builder.workspace.scopes.front();
  fresh.id = "N@1";
  fresh.scope_id = "N";
  MathDocumentChange change;
  // An earlier selection with every member filled in, to show that the commit replaces the whole
  // object and does not merge into it.
  change.connected_selection = json{{"itemId", "old"}, {"scopeId", "S"}, {"systemId", "T"}};
  Document document = *builder.workspace.document;

  commit_connected_group_version(builder.workspace, change, document, fresh, std::nullopt);

  EXPECT_EQ(document.connected_scopes, (std::vector<ScopeRef>{{"R", "R@1"}, {"S", "S@1"}, {"N", "N@1"}}));
  EXPECT_EQ(document.connected_systems, builder.workspace.document->connected_systems);
  EXPECT_TRUE(change.systems.empty());
  EXPECT_TRUE(change.contexts.empty());
  // The item is null because this change never had a selected item set.
  EXPECT_EQ(change.connected_selection, (json{{"itemId", nullptr}, {"scopeId", "N"}, {"systemId", nullptr}}));
}

TEST(GroupWorkspace, ProposedGroupIsFoundInACopyOnly) {
  const ConnectedGroupBuilder builder = group_with_systems();
  const MathDocumentState before = builder.workspace;
  MathDocumentChange change;
  Item n = builder.member_item("n", "y := 2");
  change.items.push_back(n);
  // Only the version id changes. The item id stays e0, so the copy ends up with two versions of
  // the same item.
  Item e0 = builder.workspace.items[0];
  e0.id = "e0@2";
  change.items.push_back(e0);
  const Scope proposed = next_version(builder);
  Context context = builder.workspace.contexts.front();
  context.id = "S-context-2";
  Scope pointed = proposed;
  // The group has to name the added context. Otherwise the lookup below would follow the reference
  // to the first context, which it copied from S@1.
  pointed.context_version_id = context.id;

  const MathDocumentState copy = add_proposed_connected_group(builder.workspace, change, pointed, context);

  EXPECT_EQ(builder.workspace.items.size(), before.items.size());
  EXPECT_EQ(builder.workspace.scopes, before.scopes);
  EXPECT_EQ(builder.workspace.contexts, before.contexts);
  auto group = resolve_connected_group_ref(copy, connected_group_naming_of(ScopeRef{"S", "S@2"}));
  ASSERT_TRUE(group) << group.error().message;
  EXPECT_EQ((*group)->id, "S@2");
  auto found_context = find_connected_group_context(copy, **group);
  ASSERT_TRUE(found_context) << found_context.error().message;
  EXPECT_EQ((*found_context)->id, "S-context-2");
  // The members are e0 in its new version and the new item n, and both are found only because the
  // change's items were added to the copy.
  for (const ItemRef& member : (*group)->members) {
    auto item = find_connected_group_member(copy, **group, member);
    ASSERT_TRUE(item) << member.item_id << ": " << item.error().message;
    EXPECT_EQ((*item)->id, member.version_id);
  }
  // The same lookup on the original workspace must fail, since S@2 was added to the copy alone.
  EXPECT_FALSE(resolve_connected_group_ref(builder.workspace, connected_group_naming_of(ScopeRef{"S", "S@2"})));
}

}  // namespace
}  // namespace kelvra::app::connected_group_workspace_test
