#include "app/store/domains/investigation_contexts.h"

#include <gtest/gtest.h>

#include <string>

#include "app/foundation/integers/identity.h"
#include "app/foundation/sequences/identity.h"
#include "app/store/document_change.h"
#include "app/store/domains/integers.h"
#include "app/store/domains/sequences.h"
#include "app/store/record_readers.h"
#include "app/testing/algebra_groups.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/view_test_records.h"

namespace kelvra::app::investigation_contexts_test {
namespace {

using nlohmann::json;
using testing::insert_test_item;
using testing::insert_test_row;

int count_rows(StoreConnection& connection, const std::string& sql) {
  return static_cast<int>(store_query_value<std::int64_t>(connection, sql).value());
}

// A notebook with a group "g1" of scope "s" and integer and sequence items
// whose contexts are bound to it.
struct InvestigationBook {
  InvestigationBook() : rows(fixture.connection(), fixture.notebook_id) {
    const ItemRef member = rows.item("m", "a=3");
    group = rows.group("g1", rows.context("c-s"), {member}, {{"s:a", "m"}});
  }

  IntegerContext integer_context(std::string id, std::optional<ScopeRef> scope) const {
    IntegerContext context;
    context.id = std::move(id);
    context.notebook_id = fixture.notebook_id;
    context.scope_id = "s";
    context.scalar_scope = std::move(scope);
    return context;
  }

  ItemRef integer_item(const std::string& name, std::optional<std::string> context_id) {
    const ItemRef ref = insert_test_item(fixture.connection(), fixture.notebook_id, name,
                                         testing::family_meaning(kIntegerFamilyId, 7));
    Item item = store_read_math_item(fixture.connection(), "math_items", fixture.notebook_id, ref.version_id).value();
    item.id = name + "-v2";
    item.context_version_id = std::move(context_id);
    insert_test_row(fixture.connection(), "math_items", item.id, fixture.notebook_id,
                    wire_write_item_json(item).value());
    return ItemRef{item.item_id, item.id};
  }

  void insert_integer_context(const IntegerContext& context) {
    ASSERT_TRUE(store_write_integer_contexts(fixture.connection(), fixture.notebook_id, {context}));
  }

  MathDocumentState state() const {
    MathDocumentState state;
    state.notebook_id = fixture.notebook_id;
    return state;
  }

  testing::TestNotebook fixture;
  testing::AlgebraGroupRows rows;
  ScopeRef group;
};

TEST(InvestigationContexts, CollectsEachVersionOnceWithItsGroup) {
  InvestigationBook book;
  book.insert_integer_context(book.integer_context("ic", book.group));
  const ItemRef first = book.integer_item("n1", "ic");
  const ItemRef second = book.integer_item("n2", "ic");
  const ItemRef plain = insert_test_item(book.fixture.connection(), book.fixture.notebook_id, "plain");

  MathDocumentState state = book.state();
  for (const ItemRef& ref : {first, first, second, plain}) {
    ASSERT_TRUE(store_collect_integer_item_context(book.fixture.connection(), state, ref));
  }
  EXPECT_EQ(state.items.size(), 4U);  // the three named and the group's member
  ASSERT_EQ(state.integer_contexts.size(), 1U);
  EXPECT_EQ(state.integer_contexts[0].id, "ic");
  ASSERT_EQ(state.scopes.size(), 1U);
  EXPECT_EQ(state.scopes[0].id, "g1");
  // The sequence store claims none of them.
  MathDocumentState other = book.state();
  ASSERT_TRUE(store_collect_sequence_item_context(book.fixture.connection(), other, first));
  EXPECT_TRUE(other.sequence_contexts.empty());
  EXPECT_EQ(other.items.size(), 1U);
}

TEST(InvestigationContexts, RefusalsOfCollectAndResolve) {
  InvestigationBook book;
  const ItemRef bare = book.integer_item("bare", std::nullopt);
  StoreConnection& db = book.fixture.connection();
  MathDocumentState state = book.state();

  auto absent = store_collect_integer_item_context(db, state, bare);
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error().message, "The integer context is absent.");
  auto other_item = store_collect_integer_item_context(db, state, ItemRef{"elsewhere", bare.version_id});
  ASSERT_FALSE(other_item);
  EXPECT_EQ(other_item.error().message, "The item identity differs from its version.");

  const struct {
    const char* name;
    json payload;
    std::optional<std::string> code;
  } cases[] = {
      {"nothing named", json::object(), std::nullopt},
      {"null references", {{"item", nullptr}, {"replaceItem", nullptr}, {"scopeRef", nullptr}}, std::nullopt},
      {"a text item", {{"item", "n1"}}, "invalid_data"},
      {"a scope without version", {{"scopeRef", {{"scopeId", "s"}}}}, "invalid_data"},
      {"the group", {{"scopeRef", {{"scopeId", "s"}, {"versionId", "g1"}}}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MathDocumentState fresh = book.state();
    auto resolved = store_resolve_integer_payload_refs(db, fresh, c.payload);
    EXPECT_EQ(resolved.has_value(), !c.code.has_value());
    if (!resolved && c.code) {
      EXPECT_EQ(resolved.error().code, *c.code);
    }
  }
}

TEST(InvestigationContexts, ChangesWriteContextsOfTheirOwnNotebookWithinTheBound) {
  InvestigationBook book;
  StoreConnection& db = book.fixture.connection();
  const std::string notebook = book.fixture.notebook_id;

  MathDocumentChange change;
  change.integer_contexts = {book.integer_context("ic-1", std::nullopt)};
  SequenceContext sequence;
  sequence.id = "sc-1";
  sequence.notebook_id = notebook;
  sequence.scope_id = "s";
  change.sequence_contexts = {sequence};
  ASSERT_TRUE(store_execute(db, "BEGIN"));
  auto saved = store_save_math_change(db, notebook, change);
  ASSERT_TRUE(saved) << saved.error().message;
  ASSERT_TRUE(store_execute(db, "COMMIT"));
  EXPECT_EQ(store_read_integer_context(db, "integer_contexts", notebook, "ic-1").value(), change.integer_contexts[0]);
  EXPECT_EQ(store_read_sequence_context(db, "sequence_contexts", notebook, "sc-1").value(), sequence);

  IntegerContext foreign = book.integer_context("ic-3", std::nullopt);
  foreign.notebook_id = "another";
  auto refused = store_write_integer_contexts(db, notebook, {book.integer_context("ic-2", std::nullopt), foreign});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "The integer context belongs to another notebook.");

  SequenceContext large = sequence;
  large.id = "sc-large";
  large.profile = std::string(262'144, 'x');
  auto too_large = store_write_sequence_contexts(db, notebook, {large});
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error().message, "Keep each sequence record within 256 KiB.");
  EXPECT_EQ(count_rows(db, "SELECT count(*) FROM sequence_contexts WHERE id='sc-large'"), 0);
}

TEST(InvestigationContexts, NamedViewsAndFamilyTests) {
  InvestigationBook book;
  StoreConnection& db = book.fixture.connection();
  const ItemRef item = book.integer_item("n1", "ic");
  const json named = {{"notebookId", book.fixture.notebook_id}, {"versionId", item.version_id}};
  EXPECT_EQ(store_is_integer_item(db, named).value(), true);
  EXPECT_EQ(store_is_sequence_item(db, named).value(), false);

  auto view = store_read_named_sequence_view(db, {{"notebookId", book.fixture.notebook_id}});
  ASSERT_TRUE(view);
  EXPECT_EQ(*view, (json{{"generation", 0}, {"items", json::object()}}));
  auto missing = store_read_named_integer_view(db, {{"notebookId", "nowhere"}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "This notebook is unavailable.");

  json mismatched = named;
  mismatched["itemId"] = nullptr;
  auto loaded = store_name_investigation_item(db, mismatched);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().message, "The item identity differs from its version.");
  EXPECT_EQ(store_name_investigation_item(db, named).value()["item"],
            (json{{"itemId", "n1"}, {"versionId", item.version_id}}));
}

}  // namespace
}  // namespace kelvra::app::investigation_contexts_test
