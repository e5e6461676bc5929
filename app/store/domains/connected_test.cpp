#include "app/store/domains/connected.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/store/item_review_store.h"
#include "app/store/record_readers.h"
#include "app/testing/algebra_groups.h"
#include "app/testing/notebook_fixture.h"

namespace kelvra::app::connected_store_test {
namespace {

using testing::AlgebraGroupRows;
using testing::expect_refused;
using testing::TestNotebook;

MathDocumentState empty_state(const TestNotebook& notebook) {
  MathDocumentState state;
  state.notebook_id = notebook.notebook_id;
  return state;
}

std::vector<std::string> item_ids(const MathDocumentState& state) {
  std::vector<std::string> ids;
  for (const Item& item : state.items) ids.push_back(item.id);
  return ids;
}

Scope scope_with_title(const std::string& notebook_id, std::string title) {
  Scope scope;
  scope.id = "g-size";
  scope.scope_id = "s";
  scope.notebook_id = notebook_id;
  scope.title = std::move(title);
  scope.context_version_id = "c";
  return scope;
}

TEST(AlgebraVersionStore, AVersionIsStoredUpToTwoHundredFiftySixKibibytes) {
  TestNotebook notebook;
  const std::size_t bare = wire_write_scope_json(scope_with_title(notebook.notebook_id, "")).value().size();
  const Scope largest = scope_with_title(notebook.notebook_id, std::string(262144 - bare, 'a'));
  ASSERT_EQ(wire_write_scope_json(largest).value().size(), 262144u);

  const Scope over = scope_with_title(notebook.notebook_id, std::string(262145 - bare, 'a'));
  expect_refused(store_save_algebra_scope(notebook.connection(), notebook.notebook_id, over), "result_limit",
                 "The algebra record exceeds 256 KiB.");
  EXPECT_EQ(testing::table_row_counts(notebook.connection())["algebra_scope_versions"], 0);

  ASSERT_TRUE(store_save_algebra_scope(notebook.connection(), notebook.notebook_id, largest));
  EXPECT_EQ(store_read_algebra_scope(notebook.connection(), "algebra_scope_versions", notebook.notebook_id, "g-size"),
            largest);
  // Versions are appended: the same id again is the store's refusal.
  auto again = store_save_algebra_scope(notebook.connection(), notebook.notebook_id, largest);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().code, "storage_error");
}

TEST(AlgebraGroupLoading, AGroupAndItsMembersAreLoadedOnce) {
  TestNotebook notebook;
  AlgebraGroupRows rows(notebook.connection(), notebook.notebook_id);
  const ItemRef sum = rows.item("sum", "x + y = a");
  const ItemRef difference = rows.item("difference", "x - y = 1");
  const std::string context = rows.context("c", {testing::given_value("a", 3)});
  const ScopeRef first = rows.group("g1", context, {sum, difference});
  const ScopeRef second = rows.group("g2", context, {difference});

  MathDocumentState state = empty_state(notebook);
  ASSERT_TRUE(store_load_algebra_group(notebook.connection(), state, first));
  ASSERT_TRUE(store_load_algebra_group(notebook.connection(), state, second));
  EXPECT_EQ(item_ids(state), (std::vector<std::string>{"sum-v", "difference-v"}));
  ASSERT_EQ(state.contexts.size(), 1u);
  EXPECT_EQ(state.contexts[0].given_values, std::vector<nlohmann::json>{testing::given_value("a", 3)});
  ASSERT_EQ(state.scopes.size(), 2u);

  // A group already in the state is not read again: with its row gone the
  // load still succeeds and adds nothing.
  ASSERT_TRUE(store_execute(notebook.connection(), "DELETE FROM algebra_scope_versions WHERE id='g1'"));
  ASSERT_TRUE(store_load_algebra_group(notebook.connection(), state, first));
  EXPECT_EQ(state.scopes.size(), 2u);
  expect_refused(store_load_algebra_group(notebook.connection(), state, ScopeRef{"s", "g9"}), "not_found",
                 "This record does not belong to the notebook.");
}

TEST(AlgebraGroupLoading, AVersionMustMatchWhatNamesIt) {
  TestNotebook notebook;
  AlgebraGroupRows rows(notebook.connection(), notebook.notebook_id);
  const ItemRef sum = rows.item("sum", "x + y = a");
  const ItemRef elsewhere = rows.item("elsewhere", "x = 2", "t");
  const std::string context = rows.context("c");
  const std::string other_context = rows.context("c-other", {}, "t");
  rows.group("g-ok", context, {sum});
  rows.group("g-context", other_context, {sum});
  rows.group("g-scope", context, {elsewhere});
  rows.group("g-ids", context, {ItemRef{"difference", "sum-v"}});
  const ScopeRef ok{"s", "g-ok"};
  rows.system("sys", "sys-v", ok, {sum}, {"s:x"});

  struct Case {
    const char* what;
    ScopeRef group;
    const char* message;
  };
  const Case cases[] = {
      {"another group's id", {"t", "g-ok"}, "The group identity differs from its version."},
      {"a context of another group", {"s", "g-context"}, "The context belongs to another group."},
      {"a member of another scope", {"s", "g-scope"}, "The group contains an invalid member."},
      {"a member named by another item id", {"s", "g-ids"}, "The group contains an invalid member."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MathDocumentState state = empty_state(notebook);
    expect_refused(store_load_algebra_group(notebook.connection(), state, c.group), "invalid_request", c.message);
  }
  MathDocumentState state = empty_state(notebook);
  expect_refused(store_load_algebra_system(notebook.connection(), state, SystemRef{"other", "sys-v"}),
                 "invalid_request", "The system identity differs from its version.");

  // A version of another notebook is not this notebook's.
  const std::string stranger = testing::add_test_notebook(notebook.store);
  MathDocumentState foreign;
  foreign.notebook_id = stranger;
  expect_refused(store_load_algebra_group(notebook.connection(), foreign, ok), "not_found",
                 "This record does not belong to the notebook.");
}

TEST(AlgebraReferenceResolution, PayloadReferencesAreReadByTheirType) {
  TestNotebook notebook;
  AlgebraGroupRows rows(notebook.connection(), notebook.notebook_id);
  const ItemRef sum = rows.item("sum", "x + y = a");
  const ScopeRef group = rows.group("g1", rows.context("c"), {sum});
  rows.system("sys", "sys-v", group, {sum}, {"s:x"});
  const nlohmann::json scope_ref = {{"scopeId", "s"}, {"versionId", "g1"}};
  const nlohmann::json system_ref = {{"systemId", "sys"}, {"versionId", "sys-v"}};

  struct Case {
    nlohmann::json payload;
    std::size_t groups;
    std::size_t systems;
    const char* refusal;  // nullptr: resolved
  };
  const Case cases[] = {
      {nlohmann::json::object(), 0, 0, nullptr},
      {{{"scope", "g1"}}, 0, 0, nullptr},
      {{{"scope", nlohmann::json::array({"s", "g1"})}}, 0, 0, nullptr},
      {{{"scope", scope_ref}}, 1, 0, nullptr},
      {{{"scope", nullptr}, {"system", nullptr}}, 0, 0, nullptr},
      {{{"system", system_ref}}, 1, 1, nullptr},
      {{{"scope", scope_ref}, {"system", system_ref}}, 1, 1, nullptr},
      {{{"system", "sys-v"}}, 0, 0, "invalid_data"},
      {{{"scope", {{"scopeId", "s"}}}}, 0, 0, "invalid_data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload.dump());
    MathDocumentState state = empty_state(notebook);
    auto resolved = store_resolve_algebra_refs(notebook.connection(), state, c.payload);
    if (c.refusal != nullptr) {
      expect_refused(resolved, c.refusal, "The notebook command or stored record is invalid.");
      continue;
    }
    ASSERT_TRUE(resolved) << resolved.error().message;
    EXPECT_EQ(state.scopes.size(), c.groups);
    EXPECT_EQ(state.systems.size(), c.systems);
  }
}

TEST(AlgebraReferenceResolution, TheReviewLoaderBringsTheDocumentsGroupsAndSystems) {
  TestNotebook notebook;
  AlgebraGroupRows rows(notebook.connection(), notebook.notebook_id);
  const ItemRef sum = rows.item("sum", "x + y = a");
  const ItemRef difference = rows.item("difference", "x - y = 1");
  const ItemRef given = rows.item("given", "a = 3");
  const ScopeRef first = rows.group("g1", rows.context("c1", {testing::given_value("a", 3)}), {sum, difference});
  rows.group("g2", rows.context("c2"), {given, sum});
  rows.system("sys", "sys-v", first, {sum, difference}, {"s:x", "s:y"});
  rows.current_document("doc");

  auto review = store_load_item_review(notebook.connection(), {{"notebookId", notebook.notebook_id}});
  ASSERT_TRUE(review) << review.error().message;
  const MathDocumentState& state = review->state;
  ASSERT_EQ(state.scopes.size(), 2u);
  EXPECT_EQ(state.scopes[0].id, "g1");
  EXPECT_EQ(state.scopes[1].id, "g2");
  ASSERT_EQ(state.systems.size(), 1u);
  EXPECT_EQ(state.systems[0].scope, first);
  EXPECT_EQ(item_ids(state), (std::vector<std::string>{"sum-v", "difference-v", "given-v"}));
  std::vector<std::string> contexts;
  for (const Context& context : state.contexts) contexts.push_back(context.id);
  EXPECT_EQ(contexts, (std::vector<std::string>{"c1", "c2"}));

  // A group the document names but the store no longer holds fails the review.
  ASSERT_TRUE(store_execute(notebook.connection(), "DELETE FROM algebra_scope_versions WHERE id='g2'"));
  auto broken = store_load_item_review(notebook.connection(), {{"notebookId", notebook.notebook_id}});
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().code, "not_found");
}

}  // namespace
}  // namespace kelvra::app::connected_store_test
