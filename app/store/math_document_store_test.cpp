/*
 * Runs the source review on notebooks whose items, contexts and documents are written straight
 * into the store's tables, then reads back what the document head names and compares it with what
 * was stored. A shared notebook supplies ink revisions that overlap the current one by one stroke
 * or by none; tests add items to it, write the document, run the review and look up item versions
 * by item id. Later tests use prepared geometry and linked-domain notebooks to follow a removal
 * into constructions, groups and contexts, and to check that a refused command leaves the tables
 * unchanged. Items must be added before the document is written, since writing it copies the list
 * collected so far.
 */
#include "app/store/math_document_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/identity/counting.h"
#include "app/identity/probability.h"
#include "app/json/integers_json.h"
#include "app/json/math_document_json.h"
#include "app/store/document_change.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/notebook_state.h"
#include "app/store/page_store.h"
#include "app/store/record_readers.h"
#include "app/store/view_common.h"
#include "app/testing/geometry_store_notebook.h"
#include "app/testing/linked_domain_book.h"
#include "app/testing/notebook_fixture.h"
#include "core/json/format.h"
#include "core/json/member.h"

namespace kelvra::app::math_document_store_test {
namespace {

using testing::TestNotebook;

// The revision id alone varies between the ink references built here; the null candidate and the
// fixed draft version merely complete the shape.
nlohmann::json ink_source(const std::string& revision) {
  return {{"kind", "ink"}, {"sourceRevisionId", revision}, {"candidateId", nullptr}, {"draftVersionId", "d"}};
}

// Two calls with the same page version give equal JSON. The data context test relies on this when
// it lists one removed page twice and expects it to be recorded once.
nlohmann::json page_source(const std::string& page_version) {
  return {{"kind", "page"}, {"pageVersionId", page_version}, {"readingVersionId", "r"}, {"start", 0}, {"end", 1}};
}

// Typed text stays current whatever pages and ink the notebook holds, so it serves as the source
// that cannot be lost. Beside a removed page it makes an item that lost part of its sources; alone
// it keeps an item out of the item-level review, so a new version must come from its context.
const nlohmann::json kTyped = {{"kind", "typed"}, {"draftVersionId", "d"}};

// A meaning reduced to its family. The id decides which kind of context the review looks for
// behind the item, as the logic, integer, probability and data cases below show.
nlohmann::json family(const std::string& id) { return {{"family", {{"id", id}, {"version", 1}}}}; }

// A notebook with one live page ("pv-live") and ink whose current revision
// holds the strokes s2 and s3. `old_ink` ({s1, s2}) shares s2 with it;
// `empty_ink` (the notebook's first revision) holds no stroke at all.
struct ReviewNotebook {
  // The order of the saves matters: the first revision's id is read before another one replaces it
  // as current, and {s2, s3} is saved last so that it is the current ink. Failures are reported
  // with EXPECT because the fatal ASSERT forms return from the function, which a constructor does
  // not allow.
  ReviewNotebook() {
    auto& db = connection();
    empty_ink = store_read_current_source(db, id()).value().id;
    old_ink = store_save_source_revision(db, id(), {"s1", "s2"}, 2).value().id;
    EXPECT_TRUE(store_save_source_revision(db, id(), {"s2", "s3"}, 3).has_value());
    EXPECT_TRUE(store_save_page_collection(db, id(), {PageEntry{"page", "pv-live", 0}}, 3).has_value());
  }

  StoreConnection& connection() { return fixture.connection(); }
  const std::string& id() const { return fixture.notebook_id; }

  // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and the
  // failure is still reported with the statement's text.
  void run(std::string_view sql, const SqlParams& params) {
    auto done = store_execute(connection(), sql, params);
    ASSERT_TRUE(done.has_value()) << sql;
  }

  // Stores version `<name>-v1` of item `<name>` and lists it in the document.
  void add_item(const std::string& name, std::vector<nlohmann::json> sources,
                std::optional<nlohmann::json> meaning = std::nullopt,
                std::optional<std::string> context = std::nullopt, bool flagged = false) {
    // `id` names this one version, while `item_id` stays the same when the review stores a
    // successor. Tests therefore look an item up by `item_id` and compare the version found with
    // `<name>-v1`.
    Item item;
    item.id = name + "-v1";
    item.notebook_id = id();
    item.item_id = name;
    item.authored_text = "x";
    item.sources = std::move(sources);
    item.scope_id = "scope";
    item.meaning = std::move(meaning);
    // The same code and message the review itself writes, so the item looks as if an earlier
    // review had already flagged it.
    if (flagged) item.interpretation_diagnostic = new_app_error(kSourceReviewRequiredCode, kSourceReviewRequiredMessage);
    item.context_version_id = std::move(context);
    item.created_at = "2024-01-01T00:00:00.000Z";
    run("INSERT INTO math_items VALUES(?1,?2,?3)", {item.id, id(), wire_write_item_json(item).value()});
    // The order of the calls becomes the order of the document's items, which the review has to
    // preserve.
    refs.push_back(ItemRef{item.item_id, item.id});
  }

  // Stores "doc-1" with the items added so far, a working step and a proof,
  // and makes it current.
  void write_document() {
    // Call this after the last add_item: `refs` is copied here, and an item added later would not
    // be listed. No step or proof record is stored by this fixture; the two ids are there to show
    // whether a review carries them over or empties the lists.
    Document document;
    document.id = "doc-1";
    document.notebook_id = id();
    document.items = refs;
    document.working_step_ids = {"step-1"};
    document.proofs = {ProofRef{"proof-1", "proof-v1"}};
    run("INSERT INTO math_documents VALUES(?1,?2,?3)", {document.id, id(), wire_write_document_json(document).value()});
    run("INSERT INTO math_document_heads VALUES(?1,?2)", {id(), document.id});
  }

  Result<void> review(bool clear = false) { return store_review_document_sources(connection(), id(), clear); }

  // Goes through the head, so after a review it returns the new version if one was made and the
  // old one otherwise. The head must name a document: a null head makes `head.value()` throw.
  Document current_document() {
    const auto head = store_query_value<std::optional<std::string>>(
                          connection(), "SELECT document_id FROM math_document_heads WHERE notebook_id=?1", {id()})
                          .value();
    return store_read_math_document(connection(), "math_documents", id(), head.value()).value();
  }

  // The table name is joined into the text because SQL parameters can stand for values only. The
  // count covers the whole table, which lets a test notice a new version even when no document
  // lists it.
  std::int64_t rows(std::string_view table) {
    return store_query_value<std::int64_t>(connection(), "SELECT count(*) FROM " + std::string(table), {}).value();
  }

  // Takes a version id, not an item id; version_of supplies the one a document lists.
  Item item(const std::string& version_id) {
    return store_read_math_item(connection(), "math_items", id(), version_id).value();
  }

  // The version of an item that the document lists, none when it left.
  static std::optional<std::string> version_of(const Document& document, const std::string& item_id) {
    // Static because the geometry and linked-domain tests ask the same question of documents that
    // come from other fixtures.
    for (const ItemRef& ref : document.items) {
      if (ref.item_id == item_id) return ref.version_id;
    }
    return std::nullopt;
  }

  TestNotebook fixture;
  std::string empty_ink;
  std::string old_ink;
  // Item id and version id of the items added so far; write_document turns the list into the
  // document's items.
  std::vector<ItemRef> refs;
};

TEST(SourceRefersToTest, MeasuresReferencesAgainstTheCurrentPagesAndInk) {
  ReviewNotebook notebook;
  const CurrentSources current = store_read_current_sources(notebook.connection(), notebook.id()).value();
  struct Case {
    const char* name;
    nlohmann::json reference;
    bool current;
  };
  // The current ink is {s2, s3}, so a revision with {s1, s2} still counts through s2, while the
  // revision without strokes has nothing to share. A page or ink reference lacking its id is not
  // current, yet an unfamiliar or malformed kind is, so a reference the check cannot interpret
  // does not cost an item its source.
  const Case cases[] = {
      {"page in the collection", page_source("pv-live"), true},
      {"another version of that page", page_source("pv-old"), false},
      {"page without a version", {{"kind", "page"}}, false},
      {"ink sharing one active stroke", ink_source(notebook.old_ink), true},
      {"ink of a revision without strokes", ink_source(notebook.empty_ink), false},
      {"ink of an unknown revision", ink_source("no-such-revision"), false},
      {"ink without a revision", {{"kind", "ink"}}, false},
      {"typed", kTyped, true},
      {"unknown kind", {{"kind", "voice"}}, true},
      {"numeric kind", {{"kind", 5}}, true},
      {"no kind", nlohmann::json::object(), true},
      {"not an object", "text", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(source_refers_to(current, c.reference), c.current);
  }

  // One stale reference is enough to lose a value: b goes although its typed source is current.
  // This is stricter than the rule for items, which stay while one source remains. c and d carry
  // no source array and stay, so values 0, 2 and 3 are expected in that order.
  const std::vector<nlohmann::json> values = {
      {{"symbolId", "a"}, {"sources", {kTyped, page_source("pv-live")}}},
      {{"symbolId", "b"}, {"sources", {kTyped, page_source("pv-old")}}},
      {{"symbolId", "c"}, {"sources", "not a list"}},
      {{"symbolId", "d"}},
  };
  EXPECT_EQ(retain_current_source_values(values, current),
            (std::vector<nlohmann::json>{values[0], values[2], values[3]}));
}

TEST(MathDocumentReviewTest, ItemsAreKeptFlaggedOrDroppedByTheirSources) {
  enum class Outcome { Kept, Flagged, Dropped };
  struct Case {
    const char* name;
    std::vector<nlohmann::json> sources;
    bool flagged;
    Outcome outcome;
  };
  ReviewNotebook notebook;
  // In "part lost" the old ink still counts through s2 and the page does not, so one source of two
  // remains and the item is flagged. In "all lost" neither counts and the item leaves. An empty
  // source list is different from a list gone stale: it had nothing to lose and is kept. A flag
  // already present prevents another flagged version, but not removal once the last source is
  // gone.
  const std::vector<Case> cases = {
      {"typed", {kTyped}, false, Outcome::Kept},
      {"unknown kinds", {{{"kind", 5}}, {{"kind", "voice"}}}, false, Outcome::Kept},
      {"no sources", {}, false, Outcome::Kept},
      {"live ink and page", {ink_source(notebook.old_ink), page_source("pv-live")}, false, Outcome::Kept},
      {"part lost", {ink_source(notebook.old_ink), page_source("pv-gone")}, false, Outcome::Flagged},
      {"all lost", {page_source("pv-gone"), ink_source(notebook.empty_ink)}, false, Outcome::Dropped},
      {"flagged, part lost", {kTyped, page_source("pv-gone")}, true, Outcome::Kept},
      {"flagged, all lost", {page_source("pv-gone")}, true, Outcome::Dropped},
  };
  // The case's name doubles as the item id, so names must differ for version_of to find the right
  // outcome.
  for (const Case& c : cases) notebook.add_item(c.name, c.sources, std::nullopt, std::nullopt, c.flagged);
  notebook.write_document();

  ASSERT_TRUE(notebook.review().has_value());
  const Document document = notebook.current_document();
  // The changed document is a new version that points back at the old one; without `clear` its
  // working steps and proofs are carried over.
  EXPECT_EQ(document.parent_id, "doc-1");
  EXPECT_EQ(document.working_step_ids, std::vector<std::string>{"step-1"});
  EXPECT_EQ(document.proofs.size(), 1u);

  // The switch below looks at one case at a time; comparing the complete lists as well catches
  // reordered items and items that should not be there.
  std::vector<std::string> listed_order;
  for (const ItemRef& ref : document.items) listed_order.push_back(ref.item_id);
  std::vector<std::string> expected_order;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto version = ReviewNotebook::version_of(document, c.name);
    switch (c.outcome) {
      case Outcome::Kept:
        // Still the first version: an unaffected item keeps its reference, and no successor is
        // stored for it.
        EXPECT_EQ(version, std::string(c.name) + "-v1");
        break;
      case Outcome::Dropped:
        EXPECT_EQ(version, std::nullopt);
        break;
      case Outcome::Flagged: {
        ASSERT_TRUE(version.has_value());
        const Item flagged = notebook.item(*version);
        const Item original = notebook.item(std::string(c.name) + "-v1");
        // Only the diagnostic is new. The successor keeps the full source list, including the page
        // that is gone, along with the item id and the creation time, and names the version it
        // replaced.
        EXPECT_EQ(flagged.parent_version_id, original.id);
        EXPECT_EQ(flagged.item_id, original.item_id);
        EXPECT_EQ(flagged.sources, original.sources);
        EXPECT_EQ(flagged.created_at, original.created_at);
        ASSERT_TRUE(flagged.interpretation_diagnostic.has_value());
        EXPECT_EQ(flagged.interpretation_diagnostic->code, kSourceReviewRequiredCode);
        EXPECT_EQ(flagged.interpretation_diagnostic->message, kSourceReviewRequiredMessage);
        break;
      }
    }
    if (c.outcome != Outcome::Dropped) expected_order.push_back(c.name);
  }
  EXPECT_EQ(listed_order, expected_order);

  // Nothing further lost: no new item or document version, the head stays.
  const std::int64_t documents = notebook.rows("math_documents");
  const std::int64_t items = notebook.rows("math_items");
  // The flagged item still cites pv-gone, so this pass meets the same loss again. The flag it now
  // carries is what stops a further version; without that check each review would add one more
  // item and document.
  ASSERT_TRUE(notebook.review().has_value());
  EXPECT_EQ(notebook.rows("math_documents"), documents);
  EXPECT_EQ(notebook.rows("math_items"), items);
  EXPECT_EQ(notebook.current_document().id, document.id);
}

TEST(MathDocumentReviewTest, ClearingDropsEveryItemStepAndProof) {
  ReviewNotebook notebook;
  // An ordinary review would keep these three: one typed, one without sources, one whose ink
  // shares s2 with the current ink. That they leave shows that `clear` decides before sources are
  // considered.
  notebook.add_item("a", {kTyped});
  notebook.add_item("b", {});
  notebook.add_item("c", {ink_source(notebook.old_ink)});
  notebook.write_document();

  ASSERT_TRUE(notebook.review(true).has_value());
  const Document cleared = notebook.current_document();
  EXPECT_EQ(cleared.parent_id, "doc-1");
  EXPECT_TRUE(cleared.items.empty());
  EXPECT_TRUE(cleared.working_step_ids.empty());
  EXPECT_TRUE(cleared.proofs.empty());
  EXPECT_EQ(notebook.rows("math_items"), 3);  // earlier versions stay

  // An empty document has nothing left to clear: no further version.
  ASSERT_TRUE(notebook.review(true).has_value());
  EXPECT_EQ(notebook.current_document().id, cleared.id);
}

// The circle and line accepted through the service, as the geometry
// workspace accepts them.
class GeometryReviewTest : public ::testing::Test {
 protected:
  GeometryReviewTest() { notebook.accept_circle_and_line(); }

  // For a caller that already holds the store's guard and works on its connection; the overload
  // without arguments takes the guard itself.
  Document current(StoreConnection& connection) {
    const auto head = store_read_document_head(connection, notebook.id).value().value();
    return store_read_math_document(connection, "math_documents", notebook.id, head).value();
  }
  Document current() {
    // The guard ends with this function, so a test can run a command through the service right
    // after reading. The abort stands in for ASSERT, which cannot be used in a function that
    // returns a value.
    auto guard = lock_notebook_store(*notebook.test.service);
    if (!guard) std::abort();
    return current(guard->connection());
  }

  testing::GeometryStoreNotebook notebook;
};

TEST_F(GeometryReviewTest, ClearingTheThoughtLeavesNoConstruction) {
  const Document before = current();
  ASSERT_EQ(before.constructions.size(), 1u);
  // Runs the complete command through the service instead of calling the review directly, so the
  // test covers the review as the command uses it.
  ASSERT_TRUE(notebook.test.run("clear_thought", notebook.test.edit(notebook.id, nlohmann::json::object())));
  const Document cleared = current();
  // The direct parent link shows that the command produced a single document version, not a chain
  // of intermediate ones.
  EXPECT_EQ(cleared.parent_id, before.id);
  EXPECT_TRUE(cleared.constructions.empty());
  EXPECT_TRUE(cleared.items.empty());
  EXPECT_TRUE(cleared.connected_scopes.empty());
}

TEST_F(GeometryReviewTest, AnObjectWhoseSourceIsRemovedLeavesItsConstruction) {
  // Held for the whole test, because the records are written and reviewed directly on the guarded
  // connection; reads below use the overload that takes it.
  auto guard = lock_notebook_store(*notebook.test.service);
  ASSERT_TRUE(guard);
  StoreConnection& connection = guard->connection();
  const std::string& id = notebook.id;
  Document document = current(connection);
  const ConstructionRef before = document.constructions.at(0);
  const Construction recorded =
      store_read_geometry_construction(connection, "geometry_constructions", id, before.version_id).value();

  // B, as if it had been read from a page the notebook no longer holds.
  auto listed = std::ranges::find_if(document.items, [&](const ItemRef& ref) {
    // The document lists only ids, so each listed version is read to find the item by the label in
    // its meaning.
    const Item item = store_read_math_item(connection, "math_items", id, ref.version_id).value();
    const nlohmann::json& payload = item.meaning ? core::json_member_or_null(*item.meaning, "payload") : nullptr;
    return core::json_member_or_null(payload, "label") == "B";
  });
  ASSERT_NE(listed, document.items.end());
  Item from_page = store_read_math_item(connection, "math_items", id, listed->version_id).value();
  // The parent must be taken before the next line overwrites the id. The item id is left alone, so
  // this is a new version of B and not another item; its only source is a page version the
  // notebook does not hold.
  from_page.parent_version_id = from_page.id;
  from_page.id = "B-from-page";
  from_page.sources = {page_source("pv-removed")};
  ASSERT_TRUE(store_insert_record(connection, "math_items", id, from_page.id, from_page));
  // `listed` points into `document.items`, so this replaces B's version in the copy that is stored
  // next. The construction still names B's former version at this point.
  listed->version_id = from_page.id;
  document.parent_id = document.id;
  document.id = "doc-with-B-from-page";
  ASSERT_TRUE(store_insert_record(connection, "math_documents", id, document.id, document));
  // The review starts from the head, so without this step it would read the former document, in
  // which B has its original source.
  ASSERT_TRUE(store_write_document_head(connection, id, document.id));

  ASSERT_TRUE(store_review_document_sources(connection, id, false));
  const Document reviewed = current(connection);
  EXPECT_EQ(reviewed.parent_id, document.id);
  EXPECT_EQ(ReviewNotebook::version_of(reviewed, from_page.item_id), std::nullopt);
  ASSERT_EQ(reviewed.constructions.size(), 1u);
  const ConstructionRef& now = reviewed.constructions[0];
  // The construction keeps its identity and gets a new version, because the version recorded
  // before still has B among its members.
  EXPECT_EQ(now.construction_id, before.construction_id);
  ASSERT_NE(now.version_id, before.version_id);
  const Construction followed =
      store_read_geometry_construction(connection, "geometry_constructions", id, now.version_id).value();
  EXPECT_EQ(followed.parent_version_id, before.version_id);
  // Only the number of members is compared with the recorded list, since members may have moved to
  // newer versions. The loop then checks each one against the reviewed document; a member the
  // document does not list yields no version and fails the comparison.
  std::vector<ItemRef> expected = recorded.members;
  std::erase_if(expected, [&](const ItemRef& member) { return member.item_id == from_page.item_id; });
  EXPECT_EQ(followed.members.size(), expected.size());
  for (const ItemRef& member : followed.members) {
    EXPECT_EQ(ReviewNotebook::version_of(reviewed, member.item_id), member.version_id) << member.item_id;
  }
}

// A domain listed twice would review its records twice; the groups move
// before the constructions and function items that name their versions.
TEST(MathDocumentReviewTest, EachDomainReviewsOnceAndGroupsComeFirst) {
  std::vector<std::string_view> domains;
  for (const DomainSourceReview& row : document_source_reviews()) {
    // Counted before the name is added, so zero means that no earlier row carried this domain.
    EXPECT_EQ(std::ranges::count(domains, row.domain), 0) << row.domain;
    domains.push_back(row.domain);
  }
  const auto connected = std::ranges::find(domains, "connected");
  ASSERT_NE(connected, domains.end());
  // Both iterators belong to the same vector, so comparing them compares the positions in which
  // the two domains run.
  EXPECT_LT(connected, std::ranges::find(domains, "geometry"));
}

TEST(MathDocumentReviewTest, WithoutADocumentNothingHappens) {
  TestNotebook fixture;
  // The first pass has no head row at all, the second a row whose document is null. Both mean that
  // there is no current document, and even with `clear` the review must not create an empty one.
  for (const bool with_empty_head : {false, true}) {
    if (with_empty_head) {
      ASSERT_TRUE(store_execute(fixture.connection(), "INSERT INTO math_document_heads VALUES(?1,NULL)",
                                {fixture.notebook_id}));
    }
    EXPECT_TRUE(store_review_document_sources(fixture.connection(), fixture.notebook_id, true));
    EXPECT_EQ(store_query_value<std::int64_t>(fixture.connection(), "SELECT count(*) FROM math_documents", {}).value(),
              0);
  }
}

TEST(MathDocumentReviewTest, ScalarContextsLoseValuesCitingRemovedSources) {
  ReviewNotebook notebook;
  // The three kinds of given value: current source, removed source, and no `sources` member, which
  // counts as kept.
  const nlohmann::json live = {{"symbolId", "a"}, {"value", "1"}, {"sources", {kTyped}}};
  const nlohmann::json gone = {{"symbolId", "b"}, {"value", "2"}, {"sources", {page_source("pv-gone")}}};
  const nlohmann::json bare = {{"symbolId", "c"}, {"value", "3"}};
  auto add_context = [&](const std::string& context_id, std::vector<nlohmann::json> values,
                         std::optional<nlohmann::json> argument) {
    Context context;
    context.id = context_id;
    context.notebook_id = notebook.id();
    context.scope_id = "scope";
    context.given_values = std::move(values);
    context.evaluation_argument = std::move(argument);
    notebook.run("INSERT INTO math_contexts VALUES(?1,?2,?3)",
                 {context.id, notebook.id(), wire_write_context_json(context).value()});
  };
  // From {a, b, c} the review drops b, whose page is gone, and keeps a and c. The evaluation
  // argument cites an ink revision that does not exist; such a revision has no active strokes, so
  // the argument is dropped too.
  add_context("changed-c1", {live, gone, bare}, nlohmann::json{{"value", "x"}, {"sources", {ink_source("gone")}}});
  add_context("current-c1", {live, bare}, nlohmann::json{{"value", "x"}, {"sources", {kTyped}}});
  // The logic family keeps its values elsewhere: its context is not touched.
  add_context("logic-c1", {gone}, std::nullopt);
  // This item has no meaning and so no family, yet its context is reviewed like that of the item
  // that names scalar-v1.
  notebook.add_item("changed", {kTyped}, std::nullopt, "changed-c1");
  notebook.add_item("current", {kTyped}, family("scalar-v1"), "current-c1");
  notebook.add_item("logic", {kTyped}, family("logic-v1"), "logic-c1");
  notebook.write_document();

  ASSERT_TRUE(notebook.review().has_value());
  const Document document = notebook.current_document();
  EXPECT_EQ(ReviewNotebook::version_of(document, "current"), "current-v1");
  EXPECT_EQ(ReviewNotebook::version_of(document, "logic"), "logic-v1");
  // The item gets a new version only to name the new context. Its own source is typed and still
  // current, so no review flag is set.
  const Item item = notebook.item(ReviewNotebook::version_of(document, "changed").value());
  EXPECT_EQ(item.parent_version_id, "changed-v1");
  EXPECT_FALSE(item.interpretation_diagnostic.has_value());
  const Context context =
      store_read_math_context(notebook.connection(), "math_contexts", notebook.id(), item.context_version_id.value())
          .value();
  EXPECT_EQ(context.parent_id, "changed-c1");
  EXPECT_EQ(context.given_values, (std::vector<nlohmann::json>{live, bare}));
  EXPECT_FALSE(context.evaluation_argument.has_value());
  // Three contexts were added and only the changed one gained a successor: 3 + 1 = 4.
  EXPECT_EQ(notebook.rows("math_contexts"), 4);
}

// The integer and probability contexts share their binding form; a binding
// resting on a removed source loses its value and its sources.
TEST(MathDocumentReviewTest, BindingsOnRemovedSourcesAreReset) {
  // The contexts are put together as text because the test compares the stored text exactly,
  // member order included.
  const std::string gone_page = core::print_json_value(page_source("pv-gone"));
  const std::string bindings = R"([{"inputId":"live","binding":{"kind":"local","value":"3"},"sources":[{"draftVersionId":"d","kind":"typed"}]},)"
                               R"({"inputId":"gone","binding":{"kind":"scalar","symbolId":"x"},"sources":[)" +
                               gone_page + R"(],"copiedFrom":{"item":"other"}}])";
  // The live binding is unchanged. The one resting on the removed page becomes a local binding
  // with a null value and no sources, while its input id and `copiedFrom` stay.
  const std::string reset_bindings =
      R"([{"inputId":"live","binding":{"kind":"local","value":"3"},"sources":[{"draftVersionId":"d","kind":"typed"}]},)"
      R"({"inputId":"gone","binding":{"kind":"local","value":null},"sources":[],"copiedFrom":{"item":"other"}}])";
  struct Case {
    const char* family;
    const char* table;
    std::string stored;    // the context's text, "NB" standing for the notebook id
    std::string expected;  // the new version's text, with "NEW" for its id
  };
  // The integer context stores a null parent and scalar scope, the probability context has neither
  // member. In both, the new version names ctx-1 as its parent.
  const Case cases[] = {
      {"integer-investigation-v1", "integer_contexts",
       R"({"id":"ctx-1","notebookId":"NB","scopeId":"scope","parentId":null,"profile":{"id":"p"},"scalarScope":null,"bindings":)" +
           bindings + "}",
       R"({"id":"NEW","notebookId":"NB","scopeId":"scope","parentId":"ctx-1","profile":{"id":"p"},"scalarScope":null,"bindings":)" +
           reset_bindings + "}"},
      {"probability-investigation-v1", "probability_contexts",
       R"({"id":"ctx-1","notebookId":"NB","scopeId":"scope","profile":{"id":"p"},"bindings":)" + bindings + "}",
       // An absent scalar scope is written back as null, as every stored
       // context writes it.
       R"({"id":"NEW","notebookId":"NB","scopeId":"scope","parentId":"ctx-1","profile":{"id":"p"},"scalarScope":null,"bindings":)" +
           reset_bindings + "}"},
  };
  // Replaces the first occurrence only, and the placeholder must be present: otherwise `find`
  // returns npos and `replace` throws. The new context's id exists only after the review, which is
  // why the expected text holds a placeholder for it.
  auto with_notebook = [](std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    // A fresh notebook for each case, since both reuse the ids item-v1 and doc-1.
    ReviewNotebook notebook;
    notebook.run("INSERT INTO " + std::string(c.table) + " VALUES('ctx-1',?1,?2)",
                 {notebook.id(), with_notebook(c.stored, "NB", notebook.id())});
    notebook.add_item("item", {kTyped}, family(c.family), "ctx-1");
    notebook.write_document();

    ASSERT_TRUE(notebook.review().has_value());
    const Item item = notebook.item(ReviewNotebook::version_of(notebook.current_document(), "item").value());
    EXPECT_EQ(item.parent_version_id, "item-v1");
    const std::string new_context = item.context_version_id.value();
    const auto stored = store_read_record_text(notebook.connection(), c.table, notebook.id(), new_context);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, with_notebook(with_notebook(c.expected, "NB", notebook.id()), "NEW", new_context));

    // Nothing else rests on a removed source now.
    const std::int64_t documents = notebook.rows("math_documents");
    // The reset binding has an empty source list, so a second review finds nothing stale and
    // stores no document.
    ASSERT_TRUE(notebook.review().has_value());
    EXPECT_EQ(notebook.rows("math_documents"), documents);
  }
}

TEST(MathDocumentReviewTest, DataContextsRecordEachRemovedSourceOnce) {
  ReviewNotebook notebook;
  const nlohmann::json gone_a = page_source("pv-gone-a");
  const nlohmann::json gone_b = page_source("pv-gone-b");
  // The context already records gone_a as inactive. The dataset cites gone_a, typed text, gone_b,
  // a live page and gone_b again, so only gone_b is new and is added once: [gone_a] becomes
  // [gone_a, gone_b].
  const nlohmann::json context = {{"id", "dc-1"},           {"notebookId", notebook.id()},
                                  {"parentId", nullptr},    {"datasetVersionId", "dv-1"},
                                  {"inactiveValueSources", {gone_a}}, {"profile", {{"id", "p"}}}};
  notebook.run("INSERT INTO data_contexts VALUES('dc-1',?1,?2)", {notebook.id(), core::print_json_value(context)});
  notebook.run("INSERT INTO data_versions VALUES('dv-1',?1,?2)", {notebook.id(), R"({"id":"dv-1"})"});
  // The dataset's sources are stored in a row of their own under the dataset version's id, which
  // the context names as `datasetVersionId`.
  notebook.run("INSERT INTO data_source_dependencies VALUES('dv-1',?1,?2)",
               {notebook.id(), core::print_json_value({{"id", "dv-1"},
                                                       {"sources", {gone_a, kTyped, gone_b, page_source("pv-live"),
                                                                    gone_b}}})});
  notebook.add_item("data", {kTyped}, family("data-investigation-v1"), "dc-1");
  notebook.write_document();

  ASSERT_TRUE(notebook.review().has_value());
  const Item item = notebook.item(ReviewNotebook::version_of(notebook.current_document(), "data").value());
  EXPECT_EQ(item.parent_version_id, "data-v1");
  const nlohmann::json stored =
      store_read_record_json(notebook.connection(), "data_contexts", notebook.id(), item.context_version_id.value())
          .value();
  EXPECT_EQ(stored.at("parentId"), "dc-1");
  EXPECT_EQ(stored.at("inactiveValueSources"), (nlohmann::json{gone_a, gone_b}));
  // Only the context moves to a new version; it goes on naming the same dataset version.
  EXPECT_EQ(stored.at("datasetVersionId"), "dv-1");

  // Every removed source is listed now: a second review changes nothing.
  const std::int64_t contexts = notebook.rows("data_contexts");
  ASSERT_TRUE(notebook.review().has_value());
  EXPECT_EQ(notebook.rows("data_contexts"), contexts);
}

TEST(MathDocumentReviewTest, DomainItemsWithoutTheirContextFail) {
  struct Case {
    const char* family;
    const char* message;
  };
  const Case cases[] = {
      {"integer-investigation-v1", "Missing Numbers context."},
      {"probability-investigation-v1", "Missing Probability context."},
      {"data-investigation-v1", "Missing Data context."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    ReviewNotebook notebook;
    // No context version is given although the family needs one. The source is typed and current,
    // so the failure comes from the missing context and not from a removed source.
    notebook.add_item("item", {kTyped}, family(c.family));
    notebook.write_document();
    const auto reviewed = notebook.review();
    ASSERT_FALSE(reviewed.has_value());
    EXPECT_EQ(reviewed.error().code, "invalid_request");
    EXPECT_EQ(reviewed.error().message, c.message);
  }
}

}  // namespace
}  // namespace kelvra::app::math_document_store_test

namespace kelvra::app::math_document_store_test {
namespace {

using testing::kLinkedDomains;
using testing::LinkedDomainBook;

// Every item row that names a context comes after that context's row.
void require_contexts_before_items(StoreConnection& connection) {
  // Builds one subquery over the five context tables. A context found in any of them satisfies the
  // check, so the trigger does not need to know the item's family.
  std::string exists;
  for (const char* table :
       {"math_contexts", "sequence_contexts", "integer_contexts", "counting_contexts", "probability_contexts"}) {
    if (!exists.empty()) exists += " UNION ALL ";
    exists += std::string("SELECT 1 FROM ") + table + " WHERE id=json_extract(NEW.data,'$.contextVersionId')";
  }
  // The trigger runs for each inserted item, so a context stored later in the same transaction
  // comes too late and the insert fails. Being temporary, it exists for this connection only and
  // leaves the notebook's schema alone.
  ASSERT_TRUE(store_execute(connection,
                            "CREATE TEMP TRIGGER contexts_first AFTER INSERT ON main.math_items "
                            "WHEN json_extract(NEW.data,'$.contextVersionId') IS NOT NULL AND NOT EXISTS (" +
                                exists + ") BEGIN SELECT RAISE(ABORT,'an item before its context'); END"));
}

// Looks the record up by id alone, without the notebook. The table name is joined into the text,
// so pass only fixed names; text that is not JSON makes the parse throw.
nlohmann::json stored_json(StoreConnection& connection, std::string_view table, const std::string& id) {
  return nlohmann::json::parse(
      store_query_value<std::string>(connection, "SELECT data FROM " + std::string(table) + " WHERE id=?1", {id})
          .value());
}

TEST(SourceFollowUpTest, RemovingAPageMovesEveryLinkedDomainInOneDocument) {
  LinkedDomainBook book;
  StoreConnection& db = book.db();
  const std::string& id = book.fixture.notebook_id;
  const Document before = book.current_document();
  const std::int64_t documents = store_query_value<std::int64_t>(db, "SELECT count(*) FROM math_documents").value();
  // Installed after the book has stored its own records, so that the order is checked for the rows
  // the removal writes.
  require_contexts_before_items(db);

  auto removed = book.remove_page();
  ASSERT_TRUE(removed) << removed.error().message;
  const Document after = book.current_document();
  // Several domains change their records, yet exactly one document is added and its parent is the
  // former head: the domains revise one shared document instead of storing one each.
  EXPECT_EQ(store_query_value<std::int64_t>(db, "SELECT count(*) FROM math_documents").value(), documents + 1);
  EXPECT_EQ(after.parent_id, before.id);
  EXPECT_FALSE(ReviewNotebook::version_of(after, book.from_page.item_id));

  // The group lost B, and the construction followed it.
  ASSERT_EQ(after.connected_scopes.size(), 1U);
  // The group keeps its scope id and gets a new version. The contexts checked below must name this
  // version, not the one they were stored with.
  const ScopeRef group = after.connected_scopes[0];
  EXPECT_EQ(group.scope_id, book.group.scope_id);
  EXPECT_NE(group.version_id, book.group.version_id);
  ASSERT_EQ(after.constructions.size(), 1U);
  EXPECT_NE(after.constructions[0], before.constructions.at(0));

  for (std::size_t i = 0; i < book.linked.size(); ++i) {
    // `linked` and `kLinkedDomains` run in parallel: the same index gives the item and the table
    // that holds its context.
    const ItemRef& was = book.linked[i];
    SCOPED_TRACE(was.item_id);
    const auto now = ReviewNotebook::version_of(after, was.item_id);
    ASSERT_TRUE(now);
    ASSERT_NE(*now, was.version_id);
    const Item item = store_read_math_item(db, "math_items", id, *now).value();
    const nlohmann::json context = stored_json(db, kLinkedDomains[i].context_table, item.context_version_id.value());
    // The context follows the group to its new version. The item is versioned for that reason
    // alone and not flagged.
    EXPECT_EQ(context["scalarScope"]["versionId"], group.version_id);
    EXPECT_FALSE(item.interpretation_diagnostic);
    if (kLinkedDomains[i].family_id == kCountingFamilyId) {
      // Its binding rested on the removed page alone: released first.
      EXPECT_EQ(context["bindings"][0]["binding"], (nlohmann::json{{"kind", "local"}, {"value", nullptr}}));
      EXPECT_EQ(context["bindings"][0]["sources"], nlohmann::json::array());
      // The counting item moves twice: releasing its binding stores one version, and following the
      // group stores another on top of it. The final version's parent is therefore the
      // intermediate one, whereas the other domains take a single step from the version listed
      // before.
      EXPECT_NE(item.parent_version_id, was.version_id);
    } else {
      EXPECT_EQ(item.parent_version_id, was.version_id);
    }
  }
}

// A probability item whose new version would exceed its record bound makes
// the last step refuse, after every other step stored its versions.
TEST(SourceFollowUpTest, AFailingStepRollsTheWholeCommandBack) {
  LinkedDomainBook book;
  StoreConnection& db = book.db();
  const std::string& id = book.fixture.notebook_id;
  // Stored 4 bytes within the bound; its new version's ids are longer.
  Item large;
  large.id = "large-v1";
  large.notebook_id = id;
  large.item_id = "large";
  large.scope_id = "linked";
  large.meaning = testing::family_meaning(kProbabilityFamilyId);
  large.context_version_id = "large-context";
  large.created_at = "2024-01-01T00:00:00.000Z";
  // Measures the item's JSON before any padding. If it took 300 bytes, 261,840 characters of one
  // byte each would be added to reach 262,140, just under the 262,144 bytes of 256 KiB.
  const std::size_t base = wire_write_item_json(large).value().size();
  book.add_linked_item(kLinkedDomains[3], "large", std::string(262'140 - base, 'x'));
  // Taken after the large item is stored, so the counts describe exactly the state the refused
  // command must leave behind.
  const auto before = testing::table_row_counts(db);
  const auto head = store_read_document_head(db, id).value();

  auto removed = book.remove_page();
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().code, "invalid_request");
  EXPECT_EQ(removed.error().message, "Keep each probability record within 256 KiB.");
  // The steps before the refusal had already inserted versions, which would show here as higher
  // counts if they were not rolled back. The unchanged head shows that the notebook still reads
  // its former document.
  EXPECT_EQ(testing::table_row_counts(db), before);
  EXPECT_EQ(store_read_document_head(db, id).value(), head);
}

}  // namespace
}  // namespace kelvra::app::math_document_store_test
