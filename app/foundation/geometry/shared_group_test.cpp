/*
 * Pins how select_shared_group chooses or makes the algebra group for a geometry request, and how
 * record_shared_group_change then stores a changed group. Each test starts from recorded_state,
 * copies its document into `next` and passes that copy with an empty DocumentEdit, so whatever a
 * call wrote shows as a difference from the recorded state. The last two tests hand the selected
 * SharedGroup to the recording step together with the same edit and `next` the selection used.
 */
#include "app/foundation/geometry/shared_group.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/testing/connected_groups.h"

namespace kelvra::app::geometry_shared_group_test {
namespace {

using nlohmann::json;
using testing::ConnectedGroupBuilder;

json scope_ref(std::string scope_id, std::string version_id) {
  return json{{"scopeId", std::move(scope_id)}, {"versionId", std::move(version_id)}};
}

// Group S@1 (listed), its older version S@0 (loaded, not listed), group N@1
// without a loaded context, and construction K@1 drawing on S@1.
MathDocumentState recorded_state() {
  ConnectedGroupBuilder builder;
  builder.symbols({"a"}).member("a", "a = 2");
  // The copy keeps the group id S and changes the version id alone, so a request for S@0 finds a
  // loaded scope that the document does not list.
  Scope older = builder.group();
  older.id = "S@0";
  builder.workspace.scopes.push_back(older);
  Scope lost = builder.group();
  lost.id = "N@1";
  lost.scope_id = "N";
  // No context with this id is added here, which is what makes a request for N@1 fail on its
  // context.
  lost.context_version_id = "N-context";
  builder.workspace.scopes.push_back(lost);
  // Listing N@1 makes its refusal one about the context and not about a stale version. It also
  // brings the listed groups to two, the lowest `listed` count used below.
  builder.workspace.document->connected_scopes.push_back(ScopeRef{"N", "N@1"});
  Construction construction;
  construction.id = "K@1";
  construction.construction_id = "K";
  construction.scope_ref = ScopeRef{"S", "S@1"};
  builder.workspace.constructions.push_back(construction);
  return builder.workspace;
}

json measured_from(std::string version_id) {
  return json{{"constructionRef", {{"constructionId", "K"}, {"versionId", std::move(version_id)}}},
              {"objectRef", {{"itemId", "A"}, {"versionId", "A@1"}}},
              {"selector", "x"},
              {"parameterId", "f:argument:x"}};
}

TEST(GeometrySharedGroup, TheNamedOrMeasuredGroupIsTakenAsListed) {
  struct Case {
    const char* name;
    json payload;
    // Set: the call must be refused with exactly this error. Empty: S@1 and its context must come
    // back.
    std::optional<AppError> error;
  };
  // The malformed `scope` of 4 goes unnoticed because a present scopeRef is the one that decides.
  // S@0 is loaded and so refused as stale, while S@9 is not loaded and gets the other error.
  const Case cases[] = {
      {"scopeRef", {{"scopeRef", scope_ref("S", "S@1")}}, std::nullopt},
      {"scope", {{"scope", scope_ref("S", "S@1")}}, std::nullopt},
      {"scopeRef decides over scope", {{"scopeRef", scope_ref("S", "S@1")}, {"scope", 4}}, std::nullopt},
      {"the measured construction's group", {{"measurement", measured_from("K@1")}}, std::nullopt},
      {"an older version",
       {{"scopeRef", scope_ref("S", "S@0")}},
       new_app_error("stale_scope", "Choose the current shared group version.")},
      {"not loaded",
       {{"scope", scope_ref("S", "S@9")}},
       invalid_request_error("This algebra group version is unavailable.")},
      {"no context", {{"scope", scope_ref("N", "N@1")}}, invalid_request_error("The group context is unavailable.")},
      {"a malformed reference", {{"scopeRef", 5}}, invalid_data_error()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MathDocumentState state = recorded_state();
    DocumentEdit edit;
    Document next = *state.document;
    auto selected = select_shared_group(state, read_geometry_item_request(c.payload), edit, next);
    // Checked before the split on errors, so a refusal and the choice of an existing group must
    // both leave the document and the edit alone.
    EXPECT_EQ(next, *state.document);
    EXPECT_TRUE(edit.scopes.empty() && edit.contexts.empty());
    if (c.error) {
      ASSERT_FALSE(selected);
      EXPECT_EQ(selected.error(), *c.error);
      continue;
    }
    ASSERT_TRUE(selected) << selected.error().message;
    EXPECT_FALSE(selected->created);
    // S@1 stays in front because recorded_state appends its extra scopes behind the builder's own.
    EXPECT_EQ(selected->group, state.scopes.front());
    EXPECT_EQ(selected->context, state.contexts.front());
  }
}

TEST(GeometrySharedGroup, WithoutAGroupOneIsMadeUpToEight) {
  struct Case {
    const char* name;
    json payload;
    std::size_t listed;  // groups the next document lists before
    std::optional<std::string> title;
  };
  // A null scopeRef still counts as present, so the usable `scope` beside it is ignored and a new
  // group is made. A measurement of the unknown K@7 also leads to a new group instead of a
  // refusal. Seven listed groups is the last count with room, since 7 + 1 = 8.
  const Case cases[] = {
      {"no reference", json::object(), 2, "Functions and geometry"},
      {"a null scopeRef hides scope", {{"scopeRef", nullptr}, {"scope", scope_ref("S", "S@1")}}, 2,
       "Functions and geometry"},
      {"a construction that is not there", {{"measurement", measured_from("K@7")}, {"title", "Kite"}}, 2, "Kite"},
      {"a title that is no text", {{"title", 7}}, 7, "Functions and geometry"},
      {"a ninth group", json::object(), 8, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MathDocumentState state = recorded_state();
    DocumentEdit edit;
    Document next = *state.document;
    // The recorded document lists two groups, so a count of 7 adds G2 to G6. The limit has to be
    // counted on `next`, because `state` still lists two.
    while (next.connected_scopes.size() < c.listed) {
      next.connected_scopes.push_back(ScopeRef{"G" + std::to_string(next.connected_scopes.size()), "v"});
    }
    const Document before = next;
    auto selected = select_shared_group(state, read_geometry_item_request(c.payload), edit, next);
    if (!c.title) {
      ASSERT_FALSE(selected);
      EXPECT_EQ(selected.error(), invalid_request_error("Use at most eight shared groups."));
      EXPECT_EQ(next, before);
      continue;
    }
    ASSERT_TRUE(selected) << selected.error().message;
    EXPECT_TRUE(selected->created);
    const Scope& group = selected->group;
    const Context& context = selected->context;
    EXPECT_EQ(group.title, *c.title);
    EXPECT_EQ(group.notebook_id, "nb");
    EXPECT_EQ(group.context_version_id, context.id);
    EXPECT_TRUE(group.members.empty() && group.bindings.empty() && group.created_at.empty());
    // Without a parent or a branch origin the group starts a lineage of its own.
    EXPECT_FALSE(group.parent_id || group.branch_of);
    EXPECT_EQ(context.scope_id, group.scope_id);
    EXPECT_EQ(context.version, 2u);
    EXPECT_EQ(context.notebook_id, "nb");
    EXPECT_TRUE(context.symbols.empty() && context.given_values.empty() && context.assumptions.empty());
    EXPECT_NE(group.scope_id, group.id);
    EXPECT_NE(group.id, context.id);
    ASSERT_EQ(next.connected_scopes.size(), c.listed + 1);
    EXPECT_EQ(next.connected_scopes.back(), (ScopeRef{group.scope_id, group.id}));
    EXPECT_EQ(edit.scopes, std::vector<Scope>{group});
    EXPECT_EQ(edit.contexts, std::vector<Context>{context});
  }
}

// The limit of eight is on making a group; choosing one that is already listed adds no entry and
// passes.
TEST(GeometrySharedGroup, EightListedGroupsStillAcceptOneOfThem) {
  const MathDocumentState state = recorded_state();
  DocumentEdit edit;
  Document next = *state.document;
  while (next.connected_scopes.size() < 8) next.connected_scopes.push_back(ScopeRef{"G", "v"});
  auto selected =
      select_shared_group(state, read_geometry_item_request(json{{"scopeRef", scope_ref("S", "S@1")}}), edit, next);
  ASSERT_TRUE(selected) << selected.error().message;
  EXPECT_FALSE(selected->created);
}

TEST(GeometrySharedGroup, AGroupMadeByTheEditKeepsOneVersion) {
  const MathDocumentState state = recorded_state();
  DocumentEdit edit;
  Document next = *state.document;
  SharedGroup shared = select_shared_group(state, read_geometry_item_request(json::object()), edit, next).value();
  // Copied before recording, which takes `shared` and can give it new ids, as the next test shows.
  const Scope made = shared.group;
  shared.context.symbols.push_back(ContextSymbol{made.scope_id + ":b", "b", "scalar"});
  record_shared_group_change(state, edit, next, shared, true);
  EXPECT_EQ(shared.group, made);
  EXPECT_EQ(edit.scopes, std::vector<Scope>{made});
  // The edit already holds this context, so the grown one must take its place under the same id; a
  // second entry would mean a second version.
  ASSERT_EQ(edit.contexts.size(), 1u);
  EXPECT_EQ(edit.contexts.front().id, made.context_version_id);
  EXPECT_EQ(edit.contexts.front().symbols.size(), 1u);
  EXPECT_EQ(next.connected_scopes.back(), (ScopeRef{made.scope_id, made.id}));
  EXPECT_EQ(next.connected_scopes.size(), state.document->connected_scopes.size() + 1);
}

TEST(GeometrySharedGroup, AChangedRecordedGroupGetsNewVersionsAndItsSystemsFollow) {
  MathDocumentState state = recorded_state();
  // This second builder serves only to produce a system over `a`; the system is listed by hand
  // below so that the document's reference to it can be seen to follow.
  ConnectedGroupBuilder systems;
  systems.system_of({"a"}, "x");
  state.systems = systems.workspace.systems;
  state.document->connected_systems.push_back(SystemRef{"T", "T@1"});

  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "changed" : "unchanged");
    DocumentEdit edit;
    Document next = *state.document;
    SharedGroup shared =
        select_shared_group(state, read_geometry_item_request(json{{"scope", scope_ref("S", "S@1")}}), edit, next)
            .value();
    record_shared_group_change(state, edit, next, shared, changed);
    if (!changed) {
      EXPECT_EQ(next, *state.document);
      EXPECT_TRUE(edit.scopes.empty() && edit.contexts.empty() && edit.systems.empty());
      continue;
    }
    EXPECT_EQ(shared.group.parent_id, "S@1");
    EXPECT_EQ(shared.context.parent_id, "S-context");
    EXPECT_NE(shared.group.id, "S@1");
    EXPECT_NE(shared.context.id, "S-context");
    EXPECT_EQ(shared.group.context_version_id, shared.context.id);
    EXPECT_EQ(edit.scopes, std::vector<Scope>{shared.group});
    EXPECT_EQ(edit.contexts, std::vector<Context>{shared.context});
    // The new version takes the old one's place in the list instead of being appended.
    EXPECT_EQ(next.connected_scopes.front(), (ScopeRef{"S", shared.group.id}));
    ASSERT_EQ(edit.systems.size(), 1u);
    EXPECT_EQ(edit.systems.front().scope, (ScopeRef{"S", shared.group.id}));
    EXPECT_EQ(next.connected_systems, (std::vector<SystemRef>{{"T", edit.systems.front().id}}));

    // Recorded once more in the same edit, the group keeps its one version.
    const SharedGroup first = shared;
    // This second change reaches the edit through the context alone: its entry is replaced by the
    // grown one under the id from the first recording, while the group and the system get no
    // further version.
    shared.context.symbols.push_back(ContextSymbol{"S:b", "b", "scalar"});
    record_shared_group_change(state, edit, next, shared, true);
    EXPECT_EQ(shared.group, first.group);
    EXPECT_EQ(shared.context.id, first.context.id);
    EXPECT_EQ(edit.scopes, std::vector<Scope>{first.group});
    EXPECT_EQ(edit.contexts, std::vector<Context>{shared.context});
    EXPECT_EQ(next.connected_scopes.front(), (ScopeRef{"S", first.group.id}));
    EXPECT_EQ(edit.systems.size(), 1u);
  }
}

}  // namespace
}  // namespace kelvra::app::geometry_shared_group_test
