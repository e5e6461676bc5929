/*
 * Exercises the counting store against a real test notebook: collecting contexts, resolving
 * payloads, answering questions, capturing guide cases, writing records and releasing bindings.
 * Most tests are tables whose rows give an input and either a refusal or the expected result, run
 * in a loop with the row's name as trace. Tests build their own `CountingBook`, so stored rows do
 * not leak between them, and the loading tables also start each row from a fresh document state.
 */
#include "app/store/domains/counting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/identity/counting.h"
#include "app/identity/integers.h"
#include "app/store/document_change.h"
#include "app/store/domains/integers.h"
#include "app/store/domains/linked_item_follow_up.h"
#include "app/store/guide_store.h"
#include "app/store/math_document_store.h"
#include "app/store/page_store.h"
#include "app/store/record_readers.h"
#include "app/testing/investigation_store_book.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/view_test_records.h"
#include "core/json/format.h"

namespace kelvra::app::counting_store_test {
namespace {

using nlohmann::json;
using testing::insert_test_item;

// A notebook with a group "g1" of scope "s", and counting and integer items
// whose contexts may be bound to it.
struct CountingBook : testing::InvestigationStoreBook {
  // Builds the context in memory only. Calling it twice with the same arguments gives equal
  // values, which lets a test compare a stored context with a newly built one.
  CountingContext counting_context(std::string id, std::optional<ScopeRef> scope = std::nullopt) const {
    CountingContext context;
    context.id = std::move(id);
    context.notebook_id = fixture.notebook_id;
    context.scope_id = "s";
    context.profile = {{"id", kFiniteCountingProfileId}, {"version", 1}};
    context.scalar_scope = std::move(scope);
    return context;
  }

  // A failed ASSERT here returns from this helper, not from the calling test, which would carry on
  // without the context.
  void insert_counting_context(const CountingContext& context) {
    ASSERT_TRUE(CountingStore::write_contexts(db(), fixture.notebook_id, {context}));
  }

  // The context id is stored as given, so a test can name a context that has no row, or pass none
  // to get an item without a context.
  ItemRef counting_item(const std::string& name, std::optional<std::string> context_id) {
    return item(name, kCountingFamilyId, std::move(context_id));
  }
};

using testing::item_ref_value;

// Collecting goes by version: k1 is passed twice and shares "cc" with k2, yet one context and one
// group come out. The integer and plain items are listed without their own domain's records.
TEST(CountingStore, CollectsEachVersionOnceWithItsGroupAndOnlyListsOtherFamilies) {
  CountingBook book;
  book.insert_counting_context(book.counting_context("cc", book.group));
  const ItemRef first = book.counting_item("k1", "cc");
  const ItemRef second = book.counting_item("k2", "cc");
  // No context is stored under "ic" in this test, and collecting the item still succeeds, since
  // the counting store does not load contexts of other families.
  const ItemRef integer = book.item("n1", kIntegerFamilyId, "ic");
  const ItemRef plain = insert_test_item(book.db(), book.fixture.notebook_id, "plain");

  MathDocumentState state = book.state();
  for (const ItemRef& ref : {first, first, second, integer, plain}) {
    ASSERT_TRUE(CountingStore::collect_item_context(book.db(), state, ref));
  }
  EXPECT_EQ(state.items.size(), 5U);  // the four named and the group's member
  ASSERT_EQ(state.counting_contexts.size(), 1U);
  EXPECT_EQ(state.counting_contexts[0], book.counting_context("cc", book.group));
  ASSERT_EQ(state.scopes.size(), 1U);
  EXPECT_EQ(state.scopes[0].id, "g1");
  EXPECT_TRUE(state.integer_contexts.empty());

  const ItemRef bare = book.counting_item("bare", std::nullopt);
  auto absent = CountingStore::collect_item_context(book.db(), state, bare);
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error(), new_app_error("invalid_request", "The counting context is absent."));
  // The version id is real but the item id is not its own, so the pair is refused instead of the
  // version alone being trusted.
  auto other_item = CountingStore::collect_item_context(book.db(), state, ItemRef{"elsewhere", first.version_id});
  ASSERT_FALSE(other_item);
  EXPECT_EQ(other_item.error().message, "The item identity differs from its version.");
  // A version of another notebook is not one of this notebook's.
  MathDocumentState elsewhere = book.state();
  // Only the state's notebook id changes; the same reference that was collected above is now not
  // found.
  elsewhere.notebook_id = "another";
  auto foreign = CountingStore::collect_item_context(book.db(), elsewhere, first);
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error().code, "not_found");
}

// Each row resolves one payload and checks how many counting and integer contexts were loaded,
// which shows whether the source item reached the store of its own family.
TEST(CountingStore, PayloadReferencesAndTheSourceItem) {
  CountingBook book;
  StoreConnection& db = book.db();
  book.insert_counting_context(book.counting_context("cc"));
  const ItemRef counting = book.counting_item("k1", "cc");
  IntegerContext integer_context;
  integer_context.id = "ic";
  integer_context.notebook_id = book.fixture.notebook_id;
  integer_context.scope_id = "s";
  // Stored here because the integer source row hands n1 to the integer resolver, which loads this
  // context.
  ASSERT_TRUE(IntegerStore::write_contexts(db, book.fixture.notebook_id, {integer_context}));
  const ItemRef integer = book.item("n1", kIntegerFamilyId, "ic");

  // An empty `code` means success, and the counts default to zero. The row with a null source
  // value expects zero because the key's presence alone rules out the source model, although that
  // model names a real counting item. The item and its replacement are the same version, so they
  // yield one context, not two.
  const struct {
    const char* name;
    json payload;
    std::optional<std::string> code;
    std::size_t counting_contexts = 0;
    std::size_t integer_contexts = 0;
  } cases[] = {
      {"nothing named", json::object(), std::nullopt},
      {"null references",
       {{"item", nullptr}, {"replaceItem", nullptr}, {"scopeRef", nullptr}, {"guideCase", nullptr}},
       std::nullopt},
      {"a text item", {{"item", "k1"}}, "invalid_data"},
      {"a scope without version", {{"scopeRef", {{"scopeId", "s"}}}}, "invalid_data"},
      {"the item and its replacement", {{"item", item_ref_value(counting)}, {"replaceItem", item_ref_value(counting)}},
       std::nullopt, 1},
      {"an integer source value", {{"sourceValue", {{"item", item_ref_value(integer)}}}}, std::nullopt, 0, 1},
      {"a counting source model", {{"sourceModel", {{"item", item_ref_value(counting)}}}}, std::nullopt, 1},
      {"a null source value disables the model",
       {{"sourceValue", nullptr}, {"sourceModel", {{"item", item_ref_value(counting)}}}}, std::nullopt},
      {"a source whose item is text", {{"sourceValue", {{"item", "k1"}}}}, std::nullopt},
      {"a source item that is no reference", {{"sourceModel", {{"item", {{"itemId", 1}}}}}}, "invalid_data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new state for each row keeps the counts below to what that row's payload loaded.
    MathDocumentState fresh = book.state();
    auto resolved = store_resolve_counting_payload_refs(db, fresh, read_review_load_payload(c.payload));
    ASSERT_EQ(resolved.has_value(), !c.code.has_value());
    if (!resolved) {
      EXPECT_EQ(resolved.error().code, *c.code);
      continue;
    }
    EXPECT_EQ(fresh.counting_contexts.size(), c.counting_contexts);
    EXPECT_EQ(fresh.integer_contexts.size(), c.integer_contexts);
    // No successful row names a guide case, so nothing may be captured; the null `guideCase`
    // counts as absent.
    EXPECT_FALSE(fresh.pending_derivation);
  }

  // The document's counting items are collected whatever the payload names.
  MathDocumentState listed = book.state();
  // The item is placed in the state without its context, so the one context counted below can only
  // come from the pass over the document's items.
  listed.items.push_back(store_read_math_item(db, "math_items", book.fixture.notebook_id, counting.version_id).value());
  ASSERT_TRUE(store_resolve_counting_payload_refs(db, listed, read_review_load_payload(json::object())));
  EXPECT_EQ(listed.counting_contexts.size(), 1U);
}

// A question names an item version and a context id, and is answered only when that id is the one
// the item recorded.
TEST(CountingStore, AQuestionReadsTheItemOnlyInItsRecordedContext) {
  CountingBook book;
  book.insert_counting_context(book.counting_context("kc", book.group));
  // This second context exists in the notebook, so the mismatch below comes from the item
  // recording "kc", not from a missing row.
  book.insert_counting_context(book.counting_context("kc-2"));
  const ItemRef item = book.counting_item("k1", "kc");
  const ItemRef bare = book.counting_item("bare", std::nullopt);
  const AppError mismatch =
      new_app_error("invalid_request", "This question does not match the counting's recorded context.");
  // The item without a context is refused as having none, not as a mismatch, so the missing
  // context is noticed before the ids are compared.
  const struct {
    const char* name;
    ItemRef item;
    const char* context_id;
    std::optional<AppError> refusal;
  } cases[] = {
      {"its own context", item, "kc", std::nullopt},
      {"another context version, never looked for", item, "kc-2", mismatch},
      {"no context recorded", bare, "kc", new_app_error("invalid_request", "The counting context is absent.")},
      {"a version the notebook lacks", ItemRef{"k9", "k9-v"}, "kc",
       new_app_error("not_found", "This record does not belong to the notebook.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = CountingStore::read_question(book.db(), book.fixture.notebook_id, c.item, c.context_id);
    if (c.refusal) {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(), *c.refusal);
      continue;
    }
    ASSERT_TRUE(read) << read.error().message;
    // A question loads just the item's context and the group it is bound to, and brings no
    // document with it.
    EXPECT_FALSE(read->document);
    ASSERT_EQ(read->counting_contexts.size(), 1U);
    EXPECT_EQ(read->counting_contexts[0].id, "kc");
    EXPECT_EQ(read->scopes.size(), 1U);  // the group the context is bound to
  }
}

// Runs guide cases through the full payload resolver and checks both the captured value and the
// refusals, including guides whose profile is not the counting one.
TEST(CountingStore, CapturesACaseOfACountingGuideOnly) {
  CountingBook book;
  // Case c1 has a snapshot and c2 has none, which covers both forms of the captured value.
  const json cases = json::array({{{"id", "c1"}, {"snapshot", {{"values", {{"k", "4"}}}}}}, {{"id", "c2"}}});
  const std::string counting = book.guide(kFiniteCountingProfileId, cases);
  // It holds the same cases as the counting guide, so the profile is the only thing that can make
  // the results differ.
  const std::string other = book.guide("finite-probability-v1", cases);

  // A case without a snapshot is still captured, with a null `snapshot` inside the object; that
  // differs from a null `captured`, where nothing was taken at all. For the other profile even the
  // unknown case "none" is accepted, because its cases are not looked up.
  const struct {
    const char* name;
    json guide_case;
    std::optional<AppError> refusal;
    json captured;  // null when nothing is captured
  } table[] = {
      {"a case with its snapshot",
       {{"guideId", counting}, {"caseId", "c1"}},
       std::nullopt,
       {{"guideCase", {{"caseId", "c1"}, {"guideId", counting}}}, {"snapshot", {{"values", {{"k", "4"}}}}}}},
      {"a case without one", {{"guideId", counting}, {"caseId", "c2"}}, std::nullopt,
       {{"guideCase", {{"caseId", "c2"}, {"guideId", counting}}}, {"snapshot", nullptr}}},
      {"another profile's guide, whatever the case", {{"guideId", other}, {"caseId", "none"}}, std::nullopt, nullptr},
      {"a missing case", {{"guideId", counting}, {"caseId", "c9"}},
       new_app_error("invalid_request", "Choose a captured guide case."), nullptr},
      {"a case id given as a number", {{"guideId", counting}, {"caseId", 1}},
       new_app_error("invalid_request", "Choose a captured guide case."), nullptr},
      {"no guide id", {{"caseId", "c1"}}, new_app_error("invalid_request", "Missing guideId."), nullptr},
      {"another notebook's guide", {{"guideId", "nowhere"}, {"caseId", "c1"}},
       new_app_error("not_found", "This guide does not belong to the notebook."), nullptr},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.name);
    MathDocumentState state = book.state();
    auto resolved =
        store_resolve_counting_payload_refs(book.db(), state, read_review_load_payload({{"guideCase", c.guide_case}}));
    if (c.refusal) {
      ASSERT_FALSE(resolved);
      EXPECT_EQ(resolved.error(), *c.refusal);
      continue;
    }
    ASSERT_TRUE(resolved) << resolved.error().message;
    // An empty optional becomes a JSON null here, so one comparison serves both the rows that
    // capture a case and the row that captures nothing.
    EXPECT_EQ(state.pending_derivation.value_or(nullptr), c.captured);
  }

  // A result whose cases are no list holds no case.
  ASSERT_TRUE(store_execute(book.db(), "UPDATE guide_attempts SET result='{\"cases\":{}}' WHERE id=?1", {counting}));
  // The guide row now holds an object under `cases`; the same c1 reference that was captured above
  // must be refused as a missing case rather than fail as bad data.
  MathDocumentState state = book.state();
  auto unlisted = store_resolve_counting_payload_refs(
      book.db(), state, read_review_load_payload({{"guideCase", {{"guideId", counting}, {"caseId", "c1"}}}}));
  ASSERT_FALSE(unlisted);
  EXPECT_EQ(unlisted.error().message, "Choose a captured guide case.");
}

TEST(CountingStore, FindsACaseByItsId) {
  // The id "b" occurs twice on purpose, and the first entry has no id at all.
  const std::vector<json> cases = {{{"label", "no id"}}, {{"id", "a"}}, {{"id", "b"}}, {{"id", "b"}, {"n", 2}}};
  // The first match wins: index 2 is returned, not the later "b" at index 3.
  EXPECT_EQ(find_case_by_case_id({{"caseId", "b"}}, cases), &cases[2]);
  // A request without `caseId` matches the first case without `id`, so absent equals absent; it
  // does not mean that no case is found.
  EXPECT_EQ(find_case_by_case_id(json::object(), cases), &cases[0]);
  EXPECT_EQ(find_case_by_case_id({{"caseId", "c"}}, cases), nullptr);
  // The JSON library's own comparison treats 1 and 1.0 as equal, so a plain `==` on the two ids
  // would wrongly match here.
  EXPECT_EQ(find_case_by_case_id({{"caseId", 1}}, {{{"id", 1.0}}}), nullptr);
}

// Covers the write path: a change saved inside a transaction, then refusals for a foreign
// notebook, a repeated id and a record above the size limit.
TEST(CountingStore, ChangesWriteContextsOfTheirOwnNotebookWithinTheBound) {
  CountingBook book;
  StoreConnection& db = book.db();
  const std::string notebook = book.fixture.notebook_id;

  MathDocumentChange change;
  change.counting_contexts = {book.counting_context("cc-1", book.group)};
  // The save runs inside a transaction that the caller opens and commits, so the test plays the
  // caller's part.
  ASSERT_TRUE(store_execute(db, "BEGIN"));
  auto saved = store_save_math_change(db, notebook, change);
  ASSERT_TRUE(saved) << saved.error().message;
  ASSERT_TRUE(store_execute(db, "COMMIT"));
  EXPECT_EQ(store_read_counting_context(db, "counting_contexts", notebook, "cc-1").value(),
            change.counting_contexts[0]);

  CountingContext foreign = book.counting_context("cc-3");
  foreign.notebook_id = "another";
  // The valid record stands first in the list, so the refusal shows that a single foreign record
  // fails the call wherever it stands.
  auto refused = CountingStore::write_contexts(db, notebook, {book.counting_context("cc-2"), foreign});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "The counting context belongs to another notebook.");
  // Context versions are inserted, not replaced: writing "cc-1" again, now without its group, is a
  // storage error and not an update.
  auto again = CountingStore::write_contexts(db, notebook, {book.counting_context("cc-1")});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().code, "storage_error");

  // A record of exactly 256 KiB is stored; one byte more is refused.
  CountingContext large = book.counting_context("cc-large");
  // The empty string puts the profile's quotes into the measured size, so every 'x' added later
  // makes the record exactly one byte longer. `room` is then 262,144 minus that size.
  large.profile = "";
  const std::size_t room = 262'144 - record_json_text(large).value().size();
  *large.profile = std::string(room, 'x');
  ASSERT_TRUE(CountingStore::write_contexts(db, notebook, {large}));
  // The new id has as many characters as "cc-large", so the extra 'x' alone takes the record from
  // 262,144 to 262,145 bytes.
  large.id = "cc-above";
  *large.profile = std::string(room + 1, 'x');
  auto too_large = CountingStore::write_contexts(db, notebook, {large});
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error(), new_app_error("invalid_request", "Keep each counting record within 256 KiB."));
  // Checks that the refused record left no row behind, not just that the call reported an error.
  EXPECT_EQ(store_query_value<std::int64_t>(db, "SELECT count(*) FROM counting_contexts WHERE id='cc-above'").value(),
            0);
}

// Covers the calls that take named arguments: the family test, the review loader and the notebook
// view, which differ in how strictly they treat the item id.
TEST(CountingStore, FamilyTestReviewLoaderAndNamedView) {
  CountingBook book;
  StoreConnection& db = book.db();
  book.insert_counting_context(book.counting_context("cc"));
  const ItemRef item = book.counting_item("k1", "cc");
  // Differs from the family id only in its capital C, so it proves that the comparison is
  // case-sensitive.
  const ItemRef near_miss = book.item("k2", "Counting-investigation-v1", std::nullopt);
  const json named = {{"notebookId", book.fixture.notebook_id}, {"versionId", item.version_id}};
  EXPECT_EQ(CountingStore::is_item(db, read_item_version_arguments(named)).value(), true);
  EXPECT_EQ(CountingStore::is_item(db, read_item_version_arguments({{"notebookId", book.fixture.notebook_id},
                                                                    {"versionId", near_miss.version_id}}))
                .value(),
            false);
  // The family test goes by version alone: a wrong item id still gives true, whereas an unknown
  // version is an error and not false.
  json other_item = named;
  other_item["itemId"] = "elsewhere";
  EXPECT_EQ(CountingStore::is_item(db, read_item_version_arguments(other_item)).value(), true);
  auto unknown = CountingStore::is_item(
      db, read_item_version_arguments({{"notebookId", book.fixture.notebook_id}, {"versionId", "nowhere"}}));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().code, "not_found");

  auto review = CountingStore::load_item_review(db, read_review_load_request(named));
  ASSERT_TRUE(review) << review.error().message;
  ASSERT_EQ(review->state.counting_contexts.size(), 1U);
  json mismatched = named;
  // An explicit null is not the same as leaving the key out: the request without `itemId` loaded
  // above, while this one is refused as a different item.
  mismatched["itemId"] = nullptr;
  auto refused = CountingStore::load_item_review(db, read_review_load_request(mismatched));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "The item identity differs from its version.");

  auto view =
      CountingStore::read_named_view(db, read_item_version_arguments({{"notebookId", book.fixture.notebook_id}}));
  ASSERT_TRUE(view);
  // The view is empty although k1 is stored.
  EXPECT_EQ(*view, (json{{"generation", 0}, {"items", json::object()}}));
  // An unknown notebook is an error, so callers can tell it from a notebook whose view is empty.
  auto missing = CountingStore::read_named_view(db, read_item_version_arguments({{"notebookId", "nowhere"}}));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), new_app_error("not_found", "This notebook is unavailable."));
}

}  // namespace
}  // namespace kelvra::app::counting_store_test

namespace kelvra::app::counting_store_test {
namespace {

// The item row of a counting version names its context, which must be
// stored first.
constexpr std::string_view kContextBeforeItem =
    "CREATE TEMP TRIGGER counting_context_first AFTER INSERT ON main.math_items "
    "WHEN json_extract(NEW.data,'$.contextVersionId') IS NOT NULL AND NOT EXISTS "
    "(SELECT 1 FROM counting_contexts WHERE id=json_extract(NEW.data,'$.contextVersionId')) "
    "BEGIN SELECT RAISE(ABORT,'an item before its context'); END";

// Each row describes the sources of one context's bindings and which bindings must be released. It
// then checks the returned item, the stored rows and the bindings that had to stay as they were.
TEST(CountingStore, BindingsAreReleasedOnlyWhenNoneOfTheirSourcesIsLeft) {
  // "pv-live" is put into the page collection below, "pv-gone" is in no collection, and the ink
  // revision is never stored, so only the first counts as present.
  const json live = {{"kind", "page"}, {"pageVersionId", "pv-live"}};
  const json gone = {{"kind", "page"}, {"pageVersionId", "pv-gone"}};
  const json lost_ink = {{"kind", "ink"}, {"sourceRevisionId", "no-such-revision"}};
  // The outer list holds bindings and the inner one their sources, with `released[i]` belonging to
  // binding i. The unknown-kind row expects no release: a source that cannot be recognised must
  // not be taken as lost.
  const struct {
    const char* name;
    std::vector<std::vector<json>> sources;  // one list a binding
    std::vector<bool> released;
  } cases[] = {
      {"no sources", {{}}, {false}},
      {"one of two still present", {{gone, live}}, {false}},
      {"a kind the review does not know", {{{{"kind", "scan"}}, json{{"pageVersionId", "pv-gone"}}}}, {false}},
      {"every source gone", {{gone, lost_ink}}, {true}},
      {"only the binding without a present source", {{live}, {gone}, {}}, {false, true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CountingBook book;
    StoreConnection& db = book.db();
    const std::string& id = book.fixture.notebook_id;
    // Has to come before the current sources are read, or "pv-live" would count as gone too.
    ASSERT_TRUE(store_save_page_collection(db, id, {PageEntry{"page", "pv-live", 0}}, 1));
    CountingContext context = book.counting_context("cc", book.group);
    for (std::size_t i = 0; i < c.sources.size(); ++i) {
      // Starting from a scalar makes the reset to local visible, and the numbered note in
      // `copied_from` shows that each binding keeps its own.
      context.bindings.push_back(CountingInputBinding{"p" + std::to_string(i), binding::Scalar{"s:a"},
                                                      {c.sources[i].begin(), c.sources[i].end()}, json{{"note", i}}});
    }
    book.insert_counting_context(context);
    const ItemRef ref = book.counting_item("k", "cc");
    const Item before = store_read_math_item(db, "math_items", id, ref.version_id).value();
    // From here on, an item inserted before its context aborts the release, so the order of the
    // two writes is tested and not just their result. The trigger is temporary and lives with this
    // row's connection.
    ASSERT_TRUE(store_execute(db, kContextBeforeItem));
    const CurrentSources current = store_read_current_sources(db, id).value();

    // The release replaces its argument in place, so `before` is kept apart for the comparisons.
    Item item = before;
    auto released = store_release_counting_bindings(db, id, item, current);
    ASSERT_TRUE(released) << released.error().message;
    // The result is for the whole item: a single released binding is enough for true.
    const bool any = std::ranges::find(c.released, true) != c.released.end();
    EXPECT_EQ(*released, any);
    if (!any) {
      EXPECT_EQ(item, before);
      // Only the context from the setup may exist, so a call that releases nothing must not write
      // a new version either.
      EXPECT_EQ(store_query_value<std::int64_t>(db, "SELECT count(*) FROM counting_contexts").value(), 1);
      continue;
    }
    EXPECT_EQ(item.parent_version_id, before.id);
    EXPECT_EQ(item.created_at, before.created_at);
    EXPECT_EQ(item.authored_text, before.authored_text);
    // The caller's copy and the stored row must agree, since the caller goes on working with the
    // returned item.
    EXPECT_EQ(store_read_math_item(db, "math_items", id, item.id).value(), item);
    const CountingContext next =
        store_read_counting_context(db, "counting_contexts", id, item.context_version_id.value()).value();
    // The new context points back at "cc" and keeps its group, so a release changes nothing beyond
    // the bindings.
    EXPECT_EQ(next.parent_id, "cc");
    EXPECT_EQ(next.scalar_scope, book.group);
    ASSERT_EQ(next.bindings.size(), c.sources.size());
    for (std::size_t i = 0; i < c.sources.size(); ++i) {
      const CountingInputBinding& kept = context.bindings[i];
      // For the last row, with flags false, true, false, p1 becomes local without sources, while
      // p0 keeps its live page and p2, which never had sources, keeps its scalar.
      const CountingInputBinding expected =
          c.released[i] ? CountingInputBinding{kept.parameter_id, binding::Local{}, {}, kept.copied_from} : kept;
      EXPECT_EQ(next.bindings[i], expected) << i;
    }
  }
}

// Checks the two early exits, which are taken before any context is read.
TEST(CountingStore, OnlyCountingItemsWithTheirContextAreReleased) {
  CountingBook book;
  StoreConnection& db = book.db();
  const std::string& id = book.fixture.notebook_id;
  const CurrentSources current = store_read_current_sources(db, id).value();
  Item without = store_read_math_item(db, "math_items", id, book.counting_item("k", std::nullopt).version_id).value();
  auto refused = store_release_counting_bindings(db, id, without, current);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "invalid_request");
  EXPECT_EQ(refused.error().message, "Missing Counting context.");

  // No context is stored under "ic", so the call can succeed only because the family is checked
  // before the context is looked up.
  Item other = store_read_math_item(db, "math_items", id, book.item("n", kIntegerFamilyId, "ic").version_id).value();
  // Comparing the result with false also demands success, because a result that holds an error
  // equals no value.
  EXPECT_EQ(store_release_counting_bindings(db, id, other, current), false);
}

}  // namespace
}  // namespace kelvra::app::counting_store_test
