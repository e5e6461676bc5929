#include "app/store/domains/investigation_contexts.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/foundation/counting/links.h"
#include "app/foundation/integers/links.h"
#include "app/foundation/probability/links.h"
#include "app/foundation/sequences/links.h"
#include "app/identity/integers.h"
#include "app/identity/sequences.h"
#include "app/store/document_change.h"
#include "app/store/domains/counting.h"
#include "app/store/domains/integers.h"
#include "app/store/domains/linked_item_follow_up.h"
#include "app/store/domains/probability.h"
#include "app/store/domains/sequences.h"
#include "app/store/record_readers.h"
#include "app/testing/connected_group_rows.h"
#include "app/testing/linked_domain_book.h"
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
    ASSERT_TRUE(IntegerStore::write_contexts(fixture.connection(), fixture.notebook_id, {context}));
  }

  MathDocumentState state() const {
    MathDocumentState state;
    state.notebook_id = fixture.notebook_id;
    return state;
  }

  testing::TestNotebook fixture;
  testing::ConnectedGroupRows rows;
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
    ASSERT_TRUE(IntegerStore::collect_item_context(book.fixture.connection(), state, ref));
  }
  EXPECT_EQ(state.items.size(), 4U);  // the three named and the group's member
  ASSERT_EQ(state.integer_contexts.size(), 1U);
  EXPECT_EQ(state.integer_contexts[0].id, "ic");
  ASSERT_EQ(state.scopes.size(), 1U);
  EXPECT_EQ(state.scopes[0].id, "g1");
  // The sequence store claims none of them.
  MathDocumentState other = book.state();
  ASSERT_TRUE(SequenceStore::collect_item_context(book.fixture.connection(), other, first));
  EXPECT_TRUE(other.sequence_contexts.empty());
  EXPECT_EQ(other.items.size(), 1U);
}

TEST(InvestigationContexts, RefusalsOfCollectAndResolve) {
  InvestigationBook book;
  const ItemRef bare = book.integer_item("bare", std::nullopt);
  StoreConnection& db = book.fixture.connection();
  MathDocumentState state = book.state();

  auto absent = IntegerStore::collect_item_context(db, state, bare);
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error().message, "The integer context is absent.");
  auto other_item = IntegerStore::collect_item_context(db, state, ItemRef{"elsewhere", bare.version_id});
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
    auto resolved = IntegerStore::resolve_payload_refs(db, fresh, read_review_load_payload(c.payload));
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
  auto refused = IntegerStore::write_contexts(db, notebook, {book.integer_context("ic-2", std::nullopt), foreign});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "The integer context belongs to another notebook.");

  SequenceContext large = sequence;
  large.id = "sc-large";
  *large.profile = std::string(262'144, 'x');
  auto too_large = SequenceStore::write_contexts(db, notebook, {large});
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error().message, "Keep each sequence record within 256 KiB.");
  EXPECT_EQ(count_rows(db, "SELECT count(*) FROM sequence_contexts WHERE id='sc-large'"), 0);
}

TEST(InvestigationContexts, NamedViewsAndFamilyTests) {
  InvestigationBook book;
  StoreConnection& db = book.fixture.connection();
  const ItemRef item = book.integer_item("n1", "ic");
  const json named = {{"notebookId", book.fixture.notebook_id}, {"versionId", item.version_id}};
  EXPECT_EQ(IntegerStore::is_item(db, read_item_version_arguments(named)).value(), true);
  EXPECT_EQ(SequenceStore::is_item(db, read_item_version_arguments(named)).value(), false);

  auto view =
      SequenceStore::read_named_view(db, read_item_version_arguments({{"notebookId", book.fixture.notebook_id}}));
  ASSERT_TRUE(view);
  EXPECT_EQ(*view, (json{{"generation", 0}, {"items", json::object()}}));
  auto missing = IntegerStore::read_named_view(db, read_item_version_arguments({{"notebookId", "nowhere"}}));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "This notebook is unavailable.");

  json mismatched = named;
  mismatched["itemId"] = nullptr;
  auto loaded = store_name_investigation_item(db, read_review_load_request(mismatched));
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().message, "The item identity differs from its version.");
  EXPECT_EQ(store_name_investigation_item(db, read_review_load_request(named)).value(),
            (ItemRef{"n1", item.version_id}));
}

}  // namespace
}  // namespace kelvra::app::investigation_contexts_test

namespace kelvra::app::investigation_contexts_test {
namespace {

using testing::kLinkedDomains;
using testing::LinkedDomain;

using LinkedRecheck = Result<bool> (*)(StoreConnection&, std::string_view, Document&, InvestigationLinkCheck);

// Each domain's follow-up after the sources of the document changed, with
// the group follow-up of its foundation, in the order they run.
struct LinkedStep {
  const LinkedDomain& domain;
  LinkedRecheck recheck;
  InvestigationLinkCheck follow;
};
const LinkedStep kLinkedSteps[] = {
    {kLinkedDomains[0], SequenceStore::recheck_items, follow_sequence_group_change},
    {kLinkedDomains[1], IntegerStore::recheck_items, follow_integer_group_change},
    {kLinkedDomains[2], CountingStore::recheck_items, check_counting_shared_links},
    {kLinkedDomains[3], ProbabilityStore::recheck_items, check_probability_shared_links},
};

// A domain item linking g1, listed after the group's member; `listed` is
// the group the document lists.
struct LinkedStepBook : InvestigationBook {
  LinkedStepBook(const LinkedDomain& domain, std::vector<ScopeRef> listed, std::string authored_text = "x") {
    moved = rows.group("g2", rows.context("c-s2"), {member}, {{"s:a", "m"}});
    testing::write_linked_context(db(), fixture.notebook_id, domain, "ctx", group, kTypedSource);
    item = testing::write_linked_item(db(), fixture.notebook_id, domain, "it", "ctx", std::move(authored_text));
    document = testing::test_document(fixture.notebook_id, "doc", {member, item});
    document.connected_scopes = std::move(listed);
  }

  StoreConnection& db() { return fixture.connection(); }
  std::int64_t items() { return store_query_value<std::int64_t>(db(), "SELECT count(*) FROM math_items").value(); }

  static inline const json kTypedSource = {{"kind", "typed"}, {"draftVersionId", "d"}};
  const ItemRef member{"m", "m-v"};
  ScopeRef moved;
  ItemRef item;
  Document document;
};

TEST(InvestigationFollowUp, ItemsFollowAMovedGroupAndAreMarkedForARemovedOne) {
  for (const LinkedStep& step : kLinkedSteps) {
    SCOPED_TRACE(step.domain.name);
    {
      // The group the context links is the listed one: nothing to do.
      LinkedStepBook book(step.domain, {ScopeRef{"s", "g1"}});
      const Document before = book.document;
      const std::int64_t items = book.items();
      EXPECT_EQ(step.recheck(book.db(), book.fixture.notebook_id, book.document, step.follow), false);
      EXPECT_EQ(book.document, before);
      EXPECT_EQ(book.items(), items);
    }
    for (const bool removed : {false, true}) {
      SCOPED_TRACE(removed ? "removed" : "moved");
      LinkedStepBook book(step.domain, removed ? std::vector<ScopeRef>{} : std::vector<ScopeRef>{ScopeRef{"s", "g2"}});
      const std::string& id = book.fixture.notebook_id;
      auto changed = step.recheck(book.db(), id, book.document, step.follow);
      ASSERT_TRUE(changed) << changed.error().message;
      EXPECT_TRUE(*changed);
      ASSERT_EQ(book.document.items.size(), 2U);
      EXPECT_EQ(book.document.items[0], book.member);
      const ItemRef now = book.document.items[1];
      EXPECT_EQ(now.item_id, "it");
      const Item next = store_read_math_item(book.db(), "math_items", id, now.version_id).value();
      EXPECT_EQ(next.parent_version_id, book.item.version_id);
      const std::string table(step.domain.context_table);
      const json context = json::parse(store_query_value<std::string>(
                                           book.db(), "SELECT data FROM " + table + " WHERE id=?1",
                                           {next.context_version_id.value()})
                                           .value());
      EXPECT_EQ(context["parentId"], "ctx");
      EXPECT_EQ(context["scalarScope"]["versionId"], removed ? "g1" : "g2");
      if (removed) {
        ASSERT_TRUE(next.interpretation_diagnostic);
        EXPECT_EQ(next.interpretation_diagnostic->code, "missing_dependency");
        EXPECT_EQ(next.interpretation_diagnostic->message,
                  "The " + std::string(step.domain.name) + "'s shared group was removed. Review its bindings.");
      } else {
        EXPECT_FALSE(next.interpretation_diagnostic);
      }
    }
  }
}

TEST(InvestigationFollowUp, OnlyADocumentWithAnItemOfTheFamilyIsRead) {
  for (const LinkedStep& step : kLinkedSteps) {
    SCOPED_TRACE(step.domain.name);
    LinkedStepBook book(step.domain, {});
    const std::string& id = book.fixture.notebook_id;
    const ItemRef unreadable{"lost", "lost-v"};

    // Without an item of the family nothing is read: not even the current
    // draft, which this notebook has lost.
    ASSERT_TRUE(store_execute(book.db(), "DELETE FROM current_drafts WHERE notebook_id=?1", {id}));
    Document plain = testing::test_document(id, "plain", {book.member, unreadable});
    const Document before = plain;
    EXPECT_EQ(step.recheck(book.db(), id, plain, step.follow), false);
    EXPECT_EQ(plain, before);
    Document with_item = testing::test_document(id, "with", {book.member, book.item});
    EXPECT_FALSE(step.recheck(book.db(), id, with_item, step.follow));

    // An item that does not read is skipped by the scan, but refused once
    // an item of the family makes the step collect every item.
    LinkedStepBook again(step.domain, {});
    Document both = testing::test_document(again.fixture.notebook_id, "both", {unreadable, again.item});
    auto refused = step.recheck(again.db(), again.fixture.notebook_id, both, step.follow);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, "not_found");
  }
}

// The new version of a sequence item that follows its group keeps its text
// and changes only in its ids, so the text sets its size.
TEST(InvestigationFollowUp, ASequenceRecordOfExactly256KiBIsWrittenAndOneByteMoreRefused) {
  const LinkedStep& step = kLinkedSteps[0];
  const auto written_size = [](const std::string& text) {
    Item item;
    item.id = std::string(36, 'i');
    item.notebook_id = std::string(36, 'n');
    item.item_id = "it";
    item.parent_version_id = "it-v1";
    item.authored_text = text;
    item.scope_id = "linked";
    item.meaning = testing::family_meaning(kSequenceFamilyId);
    item.context_version_id = std::string(36, 'c');
    item.created_at = "2024-01-01T00:00:00.000Z";
    return wire_write_item_json(item).value().size();
  };
  const std::size_t base = written_size("");
  for (const std::size_t bytes : {std::size_t{262'144}, std::size_t{262'145}}) {
    SCOPED_TRACE(bytes);
    const std::string text(bytes - base, 'x');
    ASSERT_EQ(written_size(text), bytes);
    LinkedStepBook book(step.domain, {ScopeRef{"s", "g2"}}, text);
    ASSERT_EQ(book.fixture.notebook_id.size(), 36U);
    auto changed = step.recheck(book.db(), book.fixture.notebook_id, book.document, step.follow);
    if (bytes == 262'144) {
      EXPECT_EQ(changed, true);
    } else {
      ASSERT_FALSE(changed);
      EXPECT_EQ(changed.error().code, "invalid_request");
      EXPECT_EQ(changed.error().message, "Keep each sequence record within 256 KiB.");
    }
  }
}

}  // namespace
}  // namespace kelvra::app::investigation_contexts_test
