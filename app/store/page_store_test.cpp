/*
 * Exercises the page store's operations against a new test notebook per test, checking results
 * both through the store's own reads and with direct SQL. Pages, images and extraction attempts
 * come from fixture helpers, while collections, review states and readings are written through the
 * calls under test. A page has to exist before it is shown or read, and a reading has to be saved
 * before a passage can name it, so the tests build their records in that order. Later tests
 * combine these records to follow clearing, settling, the front end's state and the export.
 */
#include "app/store/page_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/store/drafts.h"
#include "app/store/notebook_state.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/page_store_records.h"
#include "core/json/codec_value.h"
#include "core/text/unicode_classes.h"

namespace kelvra::app::page_store_test {
namespace {

using testing::add_test_extraction_attempt;
using testing::add_test_image;
using testing::add_test_page;
using testing::TestNotebook;
using testing::TestPage;

// These texts are compared word for word with the store's answers, so rewording a message in the
// store also means changing it here.
constexpr std::string_view kNotInNotebook = "This record does not belong to the notebook.";
constexpr std::string_view kMismatch = "The passage does not match its saved reading.";
constexpr std::string_view kStalePages =
    "A selected passage belongs to an earlier page. Choose active pages before accepting.";

// Both comparisons are non-fatal, so when the code differs the message is still compared and
// reported. The caller hands over the error itself and must therefore expect the call to fail.
void expect_error(const AppError& error, std::string_view code, std::string_view message) {
  EXPECT_EQ(error.code, code);
  EXPECT_EQ(error.message, message);
}

// Reads the single number a counting query answers. The result is unwrapped directly, so this is
// meant for statements that are expected to succeed.
std::int64_t count(StoreConnection& connection, std::string_view sql, const SqlParams& params) {
  return store_query_value<std::int64_t>(connection, sql, params).value();
}

// Takes the page id and the version id from the same test page, so an entry cannot pair one page
// with another's version. Without a second argument the page is shown unrotated.
PageEntry entry_of(const TestPage& page, std::uint8_t turns = 0) {
  return PageEntry{.page_id = page.page_id, .page_version_id = page.version.id, .quarter_turns = turns};
}

// Asserts that the save wrote a version, so passing the entries that are already current fails
// here. The fatal assertion leaves only this helper; the calling test still goes on to its next
// line.
void show_pages(TestNotebook& fixture, const std::vector<PageEntry>& entries, std::int64_t ordinal = 1) {
  ASSERT_TRUE(store_save_page_collection(fixture.connection(), fixture.notebook_id, entries, ordinal).value());
}

// Saves a text with no extraction behind it and not marked as corrected. Each call appends a
// version, even for an unchanged text, and that version becomes the page version's current
// reading.
PageReading save_reading(TestNotebook& fixture, const TestPage& page, std::string text) {
  return store_save_page_reading(fixture.connection(), fixture.notebook_id, page.version.id, std::move(text),
                                 std::nullopt, false, 1)
      .value();
}

// ---------------------------------------------------------------------------
// Versioned records

TEST(PageStoreTest, CollectionSavesAppendOnlyOnChangeAndChainParents) {
  // The two pages exist in the notebook from here on but belong to no collection until they are
  // shown, which is why the first collection read below is still empty.
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const auto a = add_test_page(connection, fixture.notebook_id, "A");
  const auto b = add_test_page(connection, fixture.notebook_id, "B");
  const auto first = store_read_page_collection(connection, fixture.notebook_id).value();
  EXPECT_TRUE(first.entries.empty());

  show_pages(fixture, {entry_of(a), entry_of(b)});
  const auto second = store_read_page_collection(connection, fixture.notebook_id).value();
  // The first save already has a parent: a new notebook starts with an empty collection version,
  // and the chain hangs from that one.
  EXPECT_EQ(second.parent_id, first.id);
  EXPECT_EQ(second.entries.size(), 2U);

  // Same pages, order and rotation: nothing written.
  EXPECT_FALSE(store_save_page_collection(connection, fixture.notebook_id, {entry_of(a), entry_of(b)}, 2).value());
  // A swap and a rotation are each a change.
  EXPECT_TRUE(store_save_page_collection(connection, fixture.notebook_id, {entry_of(b), entry_of(a)}, 3).value());
  // The order is that of the version just saved and only the turns of the second page differ, so
  // rotation alone has to count as a change.
  EXPECT_TRUE(store_save_page_collection(connection, fixture.notebook_id, {entry_of(b), entry_of(a, 1)}, 4).value());
  // Four versions: the initial empty one, the shown pair, the swap and the rotation. The repeated
  // save in between added none; had it written, the count would be five.
  EXPECT_EQ(count(connection, "SELECT COUNT(*) FROM page_collections WHERE notebook_id=?1", {fixture.notebook_id}), 4);
}

TEST(PageStoreTest, ReviewStateSaveIgnoresTheGivenId) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  // A new notebook already has a review state, so there is a current one to compare with before
  // anything is saved.
  auto state = store_read_page_review_state(connection, fixture.notebook_id).value();
  EXPECT_EQ(state.source_mode, "writing");
  EXPECT_EQ(state.interpretation_mode, "mathematics");
  const std::string first_id = state.id;

  // Only the id differs from the current state here, and that must not count as a change.
  state.id = "another-id";
  EXPECT_FALSE(store_save_page_review_state(connection, fixture.notebook_id, state, 1).value());
  // The state still carries the made-up id when it is saved with a real change. The stored version
  // must then have an id that is neither this one nor the first, which the last two checks
  // confirm.
  state.source_mode = "pages";
  EXPECT_TRUE(store_save_page_review_state(connection, fixture.notebook_id, state, 1).value());
  const auto current = store_read_page_review_state(connection, fixture.notebook_id).value();
  EXPECT_EQ(current.source_mode, "pages");
  EXPECT_NE(current.id, first_id);
  EXPECT_NE(current.id, "another-id");
}

TEST(PageStoreTest, ReadingsChainThroughOneHeadPerPageVersion) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const auto page = add_test_page(connection, fixture.notebook_id);
  // Having no reading yet is a normal answer without a value, not an error, unlike a missing
  // collection head.
  EXPECT_EQ(store_read_page_reading_head(connection, page.version.id).value(), std::nullopt);

  const auto first = save_reading(fixture, page, "x+1");
  // The same text is saved twice on purpose: the store does not compare texts, so this yields a
  // second version whose parent is the first.
  const auto second = save_reading(fixture, page, "x+1");
  EXPECT_EQ(first.parent_id, std::nullopt);
  EXPECT_EQ(second.parent_id, first.id);
  EXPECT_EQ(store_read_page_reading_head(connection, page.version.id).value(), second.id);
  // The second save has to move the existing head row. A second row for the same page version
  // would leave it unclear which reading is current.
  EXPECT_EQ(count(connection, "SELECT COUNT(*) FROM page_reading_heads WHERE page_version_id=?1", {page.version.id}),
            1);
}

TEST(PageStoreTest, MovingHeadsChecksOwnershipBeforeMovingAnything) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  // Both starting versions are kept whole, so the moves at the end can be checked against complete
  // records and not just their ids.
  const auto initial_collection = store_read_page_collection(connection, fixture.notebook_id).value();
  const auto initial_view = store_read_page_review_state(connection, fixture.notebook_id).value();
  show_pages(fixture, {entry_of(add_test_page(connection, fixture.notebook_id))});
  const auto shown = store_read_page_collection(connection, fixture.notebook_id).value();

  // The other notebook lives in the same store, so its collection id names a real record. The
  // refusal therefore rests on which notebook owns the version, not on the id being unknown.
  const auto other = testing::add_test_notebook(fixture.store);
  const auto foreign = store_read_page_collection(connection, other).value();
  expect_error(store_move_page_heads(connection, fixture.notebook_id, foreign.id, std::nullopt).error(), "not_found",
               kNotInNotebook);
  // The refused move must leave the head on the shown pages.
  EXPECT_EQ(store_read_page_collection(connection, fixture.notebook_id).value().id, shown.id);

  // Going back makes the earlier version current again. Equality of the whole record shows that
  // the move neither rewrites that version nor appends a copy with a new id.
  ASSERT_TRUE(store_move_page_heads(connection, fixture.notebook_id, initial_collection.id, std::nullopt).has_value());
  EXPECT_EQ(store_read_page_collection(connection, fixture.notebook_id).value(), initial_collection);
  // No other review state was saved in this test, so this names the version the head already
  // points at, which is accepted like any other move.
  ASSERT_TRUE(store_move_page_heads(connection, fixture.notebook_id, std::nullopt, initial_view.id).has_value());
  EXPECT_EQ(store_read_page_review_state(connection, fixture.notebook_id).value(), initial_view);
}

// ---------------------------------------------------------------------------
// Passages

TEST(PageStoreTest, PassageTextsCountCharactersAndDropOnePairOfDelimiters) {
  // Start and end count characters of the saved reading, with the end exclusive, and they apply to
  // the text before white space or delimiters are removed.
  struct Case {
    std::string reading;
    std::uint64_t start;
    std::optional<std::uint64_t> end;  // none: to the end of the text
    std::string expected;
  };
  // White space outside the delimiters goes first, then one pair, and what lies inside stays as it
  // is: "$ x $" gives " x ". "$$x$" does not end in two dollars, so only a single-dollar pair is
  // taken and "$x" remains. A lone "$" cannot be both opening and closing, and "\\[x" has no
  // closing part, so both stay whole. In "say $y$ now" characters 4 to 7 are "$y$", which gives
  // "y".
  const Case cases[] = {
      {"$$x^2$$", 0, {}, "x^2"},
      {"  \\(a+b\\)  ", 0, {}, "a+b"},
      {"\\[y\\]", 0, {}, "y"},
      {"$x$", 0, {}, "x"},
      {"$$", 0, {}, ""},
      {"$", 0, {}, "$"},
      {"$ x $", 0, {}, " x "},
      {"$$x$", 0, {}, "$x"},
      {"\\[x", 0, {}, "\\[x"},
      {" \t\u00a0", 0, {}, ""},
      {"x\u00b2 + 1", 0, 2, "x\u00b2"},
      {"say $y$ now", 4, 7, "y"},
  };
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const auto page = add_test_page(connection, fixture.notebook_id);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reading);
    const auto reading = save_reading(fixture, page, c.reading);
    // The default end is the number of characters, not bytes. The reading of a space, a tab and a
    // no-break space has three characters in four bytes, so its byte length would lie past the end
    // and be refused.
    const std::uint64_t end = c.end.value_or(core::utf8_to_scalars(c.reading).size());
    // The page was never put into a collection, so the active check has to be off for these
    // passages to be accepted.
    const auto texts = store_check_page_passages(connection, fixture.notebook_id,
                                                 {PagePassage{page.version.id, reading.id, c.start, end}}, false);
    ASSERT_TRUE(texts.has_value()) << texts.error().message;
    EXPECT_EQ(*texts, std::vector<std::string>{c.expected});
  }
}

TEST(PageStoreTest, PassageChecksRefuseInOrder) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const auto active = add_test_page(connection, fixture.notebook_id, "active");
  // This page stands for a removed one simply by never being shown; its version and its reading
  // exist all the same.
  const auto removed = add_test_page(connection, fixture.notebook_id, "removed");
  show_pages(fixture, {entry_of(active)});
  const auto reading = save_reading(fixture, active, "x\u00b2+1");  // four characters, five bytes
  const auto older = save_reading(fixture, removed, "y");

  struct Case {
    const char* name;
    PagePassage passage;
    bool require_active;
    std::string_view code;  // empty: accepted
    std::string_view message;
  };
  // The end may equal the text's length, four, but five is refused; five is also the byte length,
  // so a check counting bytes would let it through. A range must hold at least one character, so 2
  // to 2 fails. A real reading paired with another page's version is a mismatch, while an unknown
  // reading id is not_found. The last two rows use the same passage and differ only in whether the
  // page must be active.
  const Case cases[] = {
      {"to the end", {active.version.id, reading.id, 0, 4}, true, "", ""},
      {"empty range", {active.version.id, reading.id, 2, 2}, false, "invalid_request", kMismatch},
      {"past the end", {active.version.id, reading.id, 0, 5}, false, "invalid_request", kMismatch},
      {"other page's reading", {removed.version.id, reading.id, 0, 1}, false, "invalid_request", kMismatch},
      {"unknown reading", {active.version.id, "nope", 0, 1}, false, "not_found", kNotInNotebook},
      {"removed page allowed", {removed.version.id, older.id, 0, 1}, false, "", ""},
      {"removed page refused", {removed.version.id, older.id, 0, 1}, true, "stale_pages", kStalePages},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto texts = store_check_page_passages(connection, fixture.notebook_id, {c.passage}, c.require_active);
    if (c.code.empty()) {
      EXPECT_TRUE(texts.has_value());
    } else {
      // This assertion is fatal because the error can only be read once the call is known to have
      // failed.
      ASSERT_FALSE(texts.has_value());
      expect_error(texts.error(), c.code, c.message);
    }
  }

  // One valid passage is repeated to reach the limit. Duplicates are not merged: twenty copies are
  // accepted and give twenty texts.
  const PagePassage good{active.version.id, reading.id, 0, 1};
  EXPECT_EQ(store_check_page_passages(connection, fixture.notebook_id, std::vector<PagePassage>(20, good), true)
                .value()
                .size(),
            20U);
  // Twenty-one are refused before anything is read, even the collection.
  ASSERT_TRUE(store_execute(connection, "DELETE FROM page_collection_heads WHERE notebook_id=?1", {fixture.notebook_id})
                  .has_value());
  // With the head row deleted, the active check could not read the current collection and would
  // end in a storage failure. Getting the message about the number of passages shows that the
  // count is tested before that read.
  expect_error(
      store_check_page_passages(connection, fixture.notebook_id, std::vector<PagePassage>(21, good), true).error(),
      "invalid_request", "Select at most twenty passages.");
}

TEST(PageStoreTest, PagesOriginNeedsItsNotebooksCollectionAndOnePassage) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const auto page = add_test_page(connection, fixture.notebook_id);
  show_pages(fixture, {entry_of(page)});
  const auto collection = store_read_page_collection(connection, fixture.notebook_id).value();
  const auto reading = save_reading(fixture, page, "x+1");
  const auto other = testing::add_test_notebook(fixture.store);
  const auto foreign = store_read_page_collection(connection, other).value();

  // Typed input names no pages, so it passes without a collection or a passage.
  EXPECT_TRUE(store_check_pages_origin(connection, fixture.notebook_id, input_origin::Typed{}).has_value());
  // The passage covers all three characters of "x+1" and its page is in the current collection, so
  // both the range and the active check hold.
  EXPECT_TRUE(store_check_pages_origin(connection, fixture.notebook_id,
                                      input_origin::Pages{collection.id, {{page.version.id, reading.id, 0, 3}}, false})
                  .has_value());
  // The collection is read first, so a foreign one is reported before the
  // missing passages.
  expect_error(store_check_pages_origin(connection, fixture.notebook_id, input_origin::Pages{foreign.id, {}, false})
                   .error(),
               "not_found", kNotInNotebook);
  // The collection now belongs to the notebook, which leaves the empty passage list as the only
  // reason to refuse.
  expect_error(
      store_check_pages_origin(connection, fixture.notebook_id, input_origin::Pages{collection.id, {}, false}).error(),
      "invalid_request", "Page-derived mathematics requires a selected passage.");
}

// ---------------------------------------------------------------------------
// Clearing and settling

TEST(PageStoreTest, ClearingReleasesWhatHungOnRemovedPages) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const auto& notebook = fixture.notebook_id;
  const auto page = add_test_page(connection, notebook);
  show_pages(fixture, {entry_of(page)});
  const auto collection = store_read_page_collection(connection, notebook).value();
  const auto reading = save_reading(fixture, page, "x+1");
  // The draft and the current mathematics below share this origin. Its single passage lies on the
  // page about to be removed, so neither has another page to rest on.
  const InputOrigin from_pages = input_origin::Pages{collection.id, {{page.version.id, reading.id, 0, 3}}, false};

  // The selection and the passage give the clearing something to take out of the review view; the
  // source mode is left as it was so that it can be compared afterwards.
  auto view = store_read_page_review_state(connection, notebook).value();
  view.selected_page_id = page.page_id;
  view.passages = {{page.version.id, reading.id, 0, 3}};
  ASSERT_TRUE(store_save_page_review_state(connection, notebook, view, 1).value());
  ASSERT_TRUE(store_save_draft_version(connection, notebook, "x+1", from_pages, 1).has_value());
  ASSERT_TRUE(store_execute(connection, "INSERT INTO mathematics VALUES('m1',?1,'{}',1)", {notebook}).has_value());
  ASSERT_TRUE(store_execute(connection, "INSERT INTO math_input_origins VALUES('m1',?1,?2)",
                            {notebook, wire_write_input_origin_json(from_pages).value()})
                  .has_value());
  // The mathematics has to be the notebook's current one before the clearing, or the later check
  // for no current mathematics would hold without anything being released.
  ASSERT_TRUE(store_execute(connection, "UPDATE notebooks SET current_math_id='m1' WHERE id=?1", {notebook}));
  // Two attempts on the same removed page, differing in status, show that only waiting work is
  // canceled and a finished one keeps its result.
  const auto queued = add_test_extraction_attempt(connection, notebook, page.version.id, "queued");
  const auto finished = add_test_extraction_attempt(connection, notebook, page.version.id, "complete");
  // Both imports start with the same publication token; one is still receiving and the other is
  // done, so only the first may be interrupted.
  for (const auto& [id, status] : {std::pair{"receiving", "receiving"}, std::pair{"done", "complete"}}) {
    ASSERT_TRUE(store_execute(connection, "INSERT INTO page_imports VALUES(?1,?2,'{}','token',?3,NULL)",
                              {id, notebook, status})
                    .has_value());
  }

  ASSERT_TRUE(store_clear_notebook_pages(connection, notebook, 2).has_value());

  EXPECT_TRUE(store_read_page_collection(connection, notebook).value().entries.empty());
  const auto cleared_view = store_read_page_review_state(connection, notebook).value();
  EXPECT_EQ(cleared_view.selected_page_id, std::nullopt);
  EXPECT_TRUE(cleared_view.passages.empty());
  // Clearing takes the selection and passages out of the view but keeps the mode the user was
  // working in.
  EXPECT_EQ(cleared_view.source_mode, view.source_mode);
  // The draft is not merely emptied: its origin becomes typed, so it no longer names passages on
  // pages that are gone.
  const auto draft = store_read_current_draft(connection, notebook).value();
  EXPECT_EQ(draft.text, "");
  EXPECT_TRUE(std::holds_alternative<input_origin::Typed>(draft.origin));
  EXPECT_EQ(store_read_notebook(connection, notebook).value().current_math_revision_id, std::nullopt);
  // Reads one text column of the row with the given id, so each statement passed in has to take
  // the id as its first parameter.
  auto status_of = [&](std::string_view sql, const std::string& id) {
    return store_query_value<std::string>(connection, sql, {id}).value();
  };
  EXPECT_EQ(status_of("SELECT status FROM page_extraction_attempts WHERE id=?1", queued), "canceled");
  // The status is held twice, in its own column and inside the stored JSON. Both must change
  // together, or readers of one would disagree with readers of the other.
  EXPECT_EQ(status_of("SELECT json_extract(data,'$.status') FROM page_extraction_attempts WHERE id=?1", queued),
            "canceled");
  EXPECT_EQ(status_of("SELECT status FROM page_extraction_attempts WHERE id=?1", finished), "complete");
  EXPECT_EQ(status_of("SELECT status FROM page_imports WHERE id=?1", "receiving"), "interrupted");
  // An interrupted import also loses its publication token; the status alone does not show that.
  EXPECT_EQ(count(connection, "SELECT COUNT(*) FROM page_imports WHERE id='receiving' AND publication_token IS NULL",
                  {}),
            1);
  EXPECT_EQ(status_of("SELECT status FROM page_imports WHERE id=?1", "done"), "complete");

  // Clearing again writes no version but still interrupts unfinished imports.
  ASSERT_TRUE(store_execute(connection, "UPDATE page_imports SET status='receiving' WHERE id='receiving'").has_value());
  // Adds up the versions of the three chains that clearing can append to. An append to any one of
  // them raises the sum, so an equal sum before and after means that nothing was written.
  const auto versions = [&] {
    return count(connection,
                 "SELECT (SELECT COUNT(*) FROM page_collections WHERE notebook_id=?1)+(SELECT COUNT(*) FROM "
                 "page_review_state WHERE notebook_id=?1)+(SELECT COUNT(*) FROM draft_versions WHERE notebook_id=?1)",
                 {notebook});
  };
  const auto before = versions();
  // The collection is already empty, the view has no selection and the draft is typed, so no chain
  // has a change to record. The import reset above still has to be handled.
  ASSERT_TRUE(store_clear_notebook_pages(connection, notebook, 3).has_value());
  EXPECT_EQ(versions(), before);
  EXPECT_EQ(status_of("SELECT status FROM page_imports WHERE id=?1", "receiving"), "interrupted");
}

TEST(PageStoreTest, SettlingKeepsWhatStillRestsOnAnActivePage) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const auto& notebook = fixture.notebook_id;
  const auto kept = add_test_page(connection, notebook, "kept");
  const auto gone = add_test_page(connection, notebook, "gone");
  show_pages(fixture, {entry_of(kept), entry_of(gone)});
  const auto collection = store_read_page_collection(connection, notebook).value();
  const auto kept_reading = save_reading(fixture, kept, "a");
  const auto gone_reading = save_reading(fixture, gone, "b");
  // The passages rest on one page that goes and one that stays. The departing page comes first, so
  // a decision based on the first passage alone would release the draft.
  const InputOrigin mixed = input_origin::Pages{
      collection.id, {{gone.version.id, gone_reading.id, 0, 1}, {kept.version.id, kept_reading.id, 0, 1}}, false};
  const auto draft = store_save_draft_version(connection, notebook, "a b", mixed, 1).value();
  const auto queued_kept = add_test_extraction_attempt(connection, notebook, kept.version.id, "queued");

  // The collection drops the page before the settling runs, since settling judges what was removed
  // by the pages that are still shown.
  show_pages(fixture, {entry_of(kept)}, 2);
  ASSERT_TRUE(store_settle_removed_pages(connection, notebook, 2).has_value());
  // The same draft id means that no replacement version was written, which is stricter than
  // comparing the text.
  EXPECT_EQ(store_read_current_draft(connection, notebook).value().id, draft.id);
  // The page is still shown, so its waiting reading must stay in the queue.
  EXPECT_EQ(store_query_value<std::string>(connection, "SELECT status FROM page_extraction_attempts WHERE id=?1",
                                           {queued_kept})
                .value(),
            "queued");
}

// ---------------------------------------------------------------------------
// Page state and export

TEST(PageStoreTest, PagesStateOfAnEmptyNotebook) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  add_test_image(connection, fixture.notebook_id, 100);  // an image of a removed page still counts
  // The 100 bytes come from an image that no entry refers to, so the total has to be taken from
  // the notebook's stored images and not from the pages shown.
  const auto state = store_read_pages_state(connection, fixture.notebook_id).value();
  EXPECT_EQ(state["collectionId"], store_read_page_collection(connection, fixture.notebook_id).value().id);
  EXPECT_EQ(state["entries"], nlohmann::json::array());
  EXPECT_EQ(state["retainedBytes"], 100);
  EXPECT_EQ(state["review"],
            core::write_json_value(store_read_page_review_state(connection, fixture.notebook_id).value()));
}

TEST(PageStoreTest, PagesStateEntryFollowsRotationAttemptsAndReadings) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const auto& notebook = fixture.notebook_id;
  const auto page = add_test_page(connection, notebook);
  show_pages(fixture, {entry_of(page, 1)});
  // Reads the whole state anew on each call and returns a copy of its first entry, so entries
  // taken at different steps can be compared with one another.
  auto entry = [&] { return store_read_pages_state(connection, notebook).value()["entries"].at(0); };

  auto first = entry();
  // The page is shown with one quarter turn, so the entry must carry the images prepared for that
  // rotation and not the unrotated ones.
  const auto preview_at_one =
      store_read_page_derivative(connection, notebook, page.version.id, 1, "preview").value();
  EXPECT_EQ(first["extraction"], nullptr);
  EXPECT_EQ(first["readingId"], nullptr);
  // No finished extraction of this preview's bytes exists yet, so a reading would have to be
  // requested.
  EXPECT_EQ(first["requiresRequest"], true);
  EXPECT_EQ(first["quarterTurns"], 1);
  EXPECT_EQ(first["name"], "Page 1");
  EXPECT_EQ(first["origin"], "camera");
  EXPECT_EQ(first["pageId"], page.page_id);
  EXPECT_EQ(first["pageVersionId"], page.version.id);
  EXPECT_EQ(first["original"], core::write_json_value(page.original));
  EXPECT_EQ(first["preview"], core::write_json_value(preview_at_one));
  EXPECT_EQ(first["thumbnail"],
            core::write_json_value(
                store_read_page_derivative(connection, notebook, page.version.id, 1, "thumbnail").value()));

  // A finished reading of the same prepared preview serves; a newer queued
  // attempt is the one shown.
  add_test_extraction_attempt(connection, notebook, page.version.id, "complete", preview_at_one.sha256, 1);
  const auto queued = add_test_extraction_attempt(connection, notebook, page.version.id, "queued", "", 2);
  const auto reading = save_reading(fixture, page, "x");
  auto second = entry();
  // The two fields follow different attempts: the finished one, matched by the preview's digest,
  // makes a request unnecessary, while the newer queued one is what the entry shows as its
  // extraction.
  EXPECT_EQ(second["requiresRequest"], false);
  EXPECT_EQ(second["extraction"], (nlohmann::json{{"id", queued}, {"status", "queued"}}));
  // The current reading comes from the page version's reading head, so it appears even though the
  // attempt shown is still queued.
  EXPECT_EQ(second["readingId"], reading.id);

  // Rotating reads the other preview, for which no reading exists.
  show_pages(fixture, {entry_of(page, 2)}, 3);
  auto third = entry();
  EXPECT_EQ(third["requiresRequest"], true);
  // Rotation only selects among prepared images; the original stays the same at every turn.
  EXPECT_EQ(third["original"], first["original"]);
  EXPECT_NE(third["preview"], first["preview"]);
}

TEST(PageStoreTest, PagesStateFailsWholeWhenARecordIsMissing) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const auto page = add_test_page(connection, fixture.notebook_id);
  show_pages(fixture, {entry_of(page, 3)});
  // Only the thumbnail at the rotation shown is deleted. The preview at that rotation and the
  // images of the other rotations remain, so this single gap has to be enough to fail the call.
  ASSERT_TRUE(store_execute(connection, "DELETE FROM page_derivatives WHERE quarter_turns=3 AND purpose='thumbnail'")
                  .has_value());
  expect_error(store_read_pages_state(connection, fixture.notebook_id).error(), "storage_error",
               "The notebook storage operation could not be completed.");
}

TEST(PageStoreTest, ExportListsEveryPageRecordOfTheNotebook) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  nlohmann::json fresh = nlohmann::json::object();
  ASSERT_TRUE(store_collect_page_records(connection, fixture.notebook_id, fresh).has_value());
  // Thirteen keys are the lists of collections and review states, the ids of the two current ones,
  // the export kind and the eight lists that are still empty.
  EXPECT_EQ(fresh.size(), 13U);
  EXPECT_EQ(fresh["pageCollections"].size(), 1U);
  EXPECT_EQ(fresh["pageReviewStates"].size(), 1U);
  EXPECT_EQ(fresh["pageCollectionId"], fresh["pageCollections"][0]["id"]);
  EXPECT_EQ(fresh["pageReviewStateId"], fresh["pageReviewStates"][0]["id"]);
  EXPECT_EQ(fresh["exportKind"], "manifest");
  // Lists without records are present as empty arrays. A key left out would read as null here and
  // fail the comparison.
  for (const char* key : {"pageVersions", "pageReadings", "pageExtractionJobs", "pageExtractionAttempts",
                          "imageAssets", "sourcePages", "pageDerivatives", "pageReadingHeads"}) {
    EXPECT_EQ(fresh[key], nlohmann::json::array()) << key;
  }

  const auto page = add_test_page(connection, fixture.notebook_id);
  show_pages(fixture, {entry_of(page)});
  const auto reading = save_reading(fixture, page, "x");
  testing::add_test_notebook(fixture.store);  // another notebook's records stay out
  nlohmann::json full = nlohmann::json::object();
  ASSERT_TRUE(store_collect_page_records(connection, fixture.notebook_id, full).has_value());
  EXPECT_EQ(full["pageVersions"], nlohmann::json::array({core::write_json_value(page.version)}));
  // The initial empty version is exported along with the shown one, oldest first, so the current
  // collection is the second element.
  EXPECT_EQ(full["pageCollections"].size(), 2U);
  EXPECT_EQ(full["pageCollections"][1]["id"], full["pageCollectionId"]);
  // One page brings nine images: the original, plus a preview and a thumbnail for each of the four
  // rotations. The eight prepared ones also have a derivative row each.
  EXPECT_EQ(full["imageAssets"].size(), 9U);
  EXPECT_EQ(full["pageDerivatives"].size(), 8U);
  EXPECT_EQ(full["sourcePages"],
            nlohmann::json::array({{{"createdAt", "2024-05-01T10:00:00.000Z"},
                                    {"id", page.page_id},
                                    {"notebookId", fixture.notebook_id}}}));
  // A head is exported as a plain pair of page version and reading, which lets whoever reads the
  // export tell the current reading from earlier ones.
  EXPECT_EQ(full["pageReadingHeads"],
            nlohmann::json::array({{{"pageVersionId", page.version.id}, {"readingId", reading.id}}}));
}

}  // namespace
}  // namespace kelvra::app::page_store_test
