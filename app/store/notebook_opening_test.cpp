/*
 * Exercises the read side against a real store: each case builds its own notebook fixture, writes
 * rows with plain SQL or the testing helpers, then reads them back through the store functions and
 * compares values, JSON or errors. Rows written by hand must therefore match the table layout and
 * the JSON the readers parse. Results are asserted before they are dereferenced, since a failed
 * one holds an error in place of a value.
 */
#include "app/store/notebook_opening.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/json/tutor_json.h"
#include "app/store/view_math.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/view_test_records.h"

namespace kelvra::app::notebook_opening_test {
namespace {

using testing::TestNotebook;

// Creation times cannot be chosen through the fixture, so the tests set this column directly. The
// strings passed in share one fixed-width UTC form, in which text order is also time order.
// ASSERT_TRUE in a void helper leaves only the helper: the calling test is marked failed but runs
// on.
void set_updated_at(TestNotebook& fixture, const std::string& id, const std::string& at) {
  ASSERT_TRUE(store_execute(fixture.connection(), "UPDATE notebooks SET updated_at=?1 WHERE id=?2", {at, id}));
}

// The id, the notebook id and the request id "r" are written into the row and into its JSON as
// well; keep the two in step when changing either. The caller picks the ordinal, and a higher one
// means a later message.
void add_message(TestNotebook& fixture, const std::string& id, const std::string& role, const std::string& text,
                 std::int64_t ordinal) {
  nlohmann::json data = {{"id", id},      {"notebookId", fixture.notebook_id}, {"requestId", "r"},
                         {"role", role},  {"text", text},                      {"mathRevisionId", nullptr},
                         {"status", "complete"}};
  // No column list is given, so the values depend on the number and order of the columns of
  // messages.
  ASSERT_TRUE(store_execute(fixture.connection(), "INSERT INTO messages VALUES(?1,?2,NULL,'r',?3,?4)",
                            {id, fixture.notebook_id, data.dump(), ordinal}));
}

TEST(NotebookOpening, NewNotebookOpensWithEveryKeyAndEmptyParts) {
  TestNotebook fixture;
  auto view = store_open_notebook(fixture.connection(), fixture.notebook_id, std::nullopt, std::nullopt);
  ASSERT_TRUE(view) << view.error().message;
  nlohmann::json written = wire_write_notebook_view_value(*view);
  // This loop has to come before the null checks below: operator[] on a non-const JSON object adds
  // a missing key as null, so there an absent key would look the same as a null one.
  for (const char* key : {"candidate", "computationDiagnostic", "draft", "draftExpression", "editing", "evaluation",
                          "guideView", "guides", "history", "historyHasMore", "mathDocument", "mathOrigin",
                          "mathReviewBatchId", "mathRevision", "messages", "messagesHasMore", "notebook", "pages",
                          "paperExtent", "questionDraft", "recognition", "result", "sourceRevision", "strokes"}) {
    EXPECT_TRUE(written.contains(key)) << key;
  }
  // The loop proves that none of the 24 keys is missing; the size proves that there is no further
  // one. A new key in the view needs a change in both places.
  EXPECT_EQ(written.size(), 24u);
  for (const char* key : {"candidate", "mathRevision", "result", "evaluation", "mathOrigin", "guideView",
                          "mathReviewBatchId", "computationDiagnostic", "mathDocument"}) {
    EXPECT_EQ(written[key], nullptr) << key;
  }
  EXPECT_EQ(written["strokes"], nlohmann::json::array());
  EXPECT_EQ(written["guides"], nlohmann::json::array());
  EXPECT_EQ(written["draftExpression"], "");
  EXPECT_FALSE(written["messagesHasMore"].get<bool>());
  // With no strokes on the page the extent is still not zero but this minimum size.
  EXPECT_EQ(written["paperExtent"], (nlohmann::json{{"height", 280.0}, {"width", 300.0}}));
  EXPECT_TRUE(written["pages"].is_object());
}

// Four ids fail the check itself: empty, 129 characters, a full stop, and a letter outside ASCII.
TEST(NotebookOpening, RefusesBadIdsAndCursorsAndToleratesAMissingRevision) {
  TestNotebook fixture;
  for (const std::string& id : {std::string(), std::string(129, 'a'), std::string("a.b"), std::string("é")}) {
    auto refused = store_open_notebook(fixture.connection(), id, std::nullopt, std::nullopt);
    ASSERT_FALSE(refused) << id;
    EXPECT_EQ(refused.error().message, "The record identifier is invalid.");
  }
  // 128 characters is the longest id accepted, so this one gets as far as the lookup and fails
  // with not_found instead.
  auto unknown = store_open_notebook(fixture.connection(), std::string(128, 'a'), std::nullopt, std::nullopt);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().code, "not_found");

  add_message(fixture, "m1", "user", "Why?", 2);
  // "m1" is a real record but a message, and it is passed as the revision cursor. A cursor that
  // names no revision is refused rather than read as the first page.
  auto cursor = store_open_notebook(fixture.connection(), fixture.notebook_id, std::nullopt, std::string("m1"));
  ASSERT_FALSE(cursor);
  EXPECT_EQ(cursor.error().message, "The history page is unavailable.");

  // A current revision whose row is gone opens as no mathematics.
  ASSERT_TRUE(store_execute(fixture.connection(), "PRAGMA foreign_keys=OFF"));
  ASSERT_TRUE(store_execute(fixture.connection(), "UPDATE notebooks SET current_math_id='gone'"));
  auto view = store_open_notebook(fixture.connection(), fixture.notebook_id, std::nullopt, std::nullopt);
  ASSERT_TRUE(view) << view.error().message;
  EXPECT_FALSE(view->math_revision);
  EXPECT_FALSE(view->result);
  // Only the mathematics is empty; the message added above still comes through.
  EXPECT_EQ(view->messages.size(), 1u);
}

TEST(NotebookOpening, ListsNewestFirstAndPagesSummariesBeforeACursor) {
  TestNotebook fixture;
  const std::string second = testing::add_test_notebook(fixture.store, "Second");
  const std::string third = testing::add_test_notebook(fixture.store, "Third");
  set_updated_at(fixture, fixture.notebook_id, "2026-01-01T00:00:00.000Z");
  set_updated_at(fixture, second, "2026-03-01T00:00:00.000Z");
  set_updated_at(fixture, third, "2026-03-01T00:00:00.000Z");

  auto all = store_list_notebooks(fixture.connection());
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 3u);
  // The ids of the two March notebooks come from the store, so which is smaller is not known here;
  // std::min picks the one that must come first.
  EXPECT_EQ((*all)[0].id, std::min(second, third));  // equal times: ascending id
  EXPECT_EQ((*all)[2].id, fixture.notebook_id);

  // A limit of 0 is raised to 1, so one summary comes back rather than none.
  auto one = store_list_notebook_summaries(fixture.connection(), 0, std::nullopt);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->size(), 1u);
  // Both March notebooks carry exactly the cursor's time and drop out, which leaves the January
  // one although the limit of 100 has room for all three.
  auto before = store_list_notebook_summaries(fixture.connection(), 100, std::string("2026-03-01T00:00:00.000Z"));
  ASSERT_TRUE(before);
  ASSERT_EQ(before->size(), 1u);  // equal to the cursor is not "before"
  EXPECT_EQ((*before)[0]["notebook"]["id"], fixture.notebook_id);
}

// The excerpt must come from m1, though it is the oldest: m3 has the highest ordinal but holds
// only spaces, and m2 is the tutor's.
TEST(NotebookOpening, SummaryShowsTheCurrentPolynomialAndTheLatestQuestion) {
  TestNotebook fixture;
  add_message(fixture, "m1", "user", std::string(500, 'q'), 2);
  add_message(fixture, "m2", "tutor", "An answer", 3);
  add_message(fixture, "m3", "user", "   ", 4);
  nlohmann::json revision = {{"id", "math-1"},       {"parentId", nullptr},
                             {"candidateId", nullptr}, {"expression", "p(x) = x^2 + c"},
                             {"evaluationArgument", {{"numerator", "1"}, {"denominator", "2"}}},
                             {"parameter", {{"numerator", "3"}, {"denominator", "1"}}},
                             {"domain", "real"},       {"reason", "accepted"}};
  ASSERT_TRUE(store_execute(fixture.connection(), "INSERT INTO mathematics VALUES('math-1',?1,?2,2)",
                            {fixture.notebook_id, revision.dump()}));
  // The summary finds its polynomial through this pointer, so the row is inserted first and then
  // made current.
  ASSERT_TRUE(store_execute(fixture.connection(), "UPDATE notebooks SET current_math_id='math-1'"));

  auto summary = build_notebook_summary(fixture.connection(), fixture.notebook_id);
  ASSERT_TRUE(summary) << summary.error().message;
  EXPECT_EQ((*summary)["expression"], "p(x) = x^2 + c");
  EXPECT_EQ((*summary)["parameter"], revision["parameter"]);
  EXPECT_EQ((*summary)["evaluationArgument"], revision["evaluationArgument"]);
  // The 500 characters are cut to the first 180, with no ellipsis added.
  EXPECT_EQ((*summary)["questionExcerpt"], std::string(180, 'q'));
  EXPECT_EQ((*summary)["notebook"]["currentMathRevisionId"], "math-1");
}

// The selected item is listed by its text, a data item by its dataset's
// name set as a name (the braces and backslashes a name cannot carry left out).
TEST(NotebookOpening, SummaryListsTheSelectedItemAndADatasetByItsName) {
  const nlohmann::json data_meaning = testing::parsed(R"({"family":{"id":"data","version":1},"payload":{"kind":"dataInvestigation"}})");
  // An item without a meaning and a scalar one are listed by their text unchanged; only the data
  // item is wrapped. "Heights {cm}" loses both braces and becomes \text{Heights cm}, the doubled
  // backslash in the literal being a single one in the value.
  const struct {
    std::optional<nlohmann::json> meaning;
    std::string authored_text;
    std::string expression;
  } cases[] = {
      {std::nullopt, "x^2 - 5x + 6", "x^2 - 5x + 6"},
      {testing::family_meaning("scalar"), "y = 2x", "y = 2x"},
      {data_meaning, "Test scores", "\\text{Test scores}"},
      {data_meaning, "Heights {cm}", "\\text{Heights cm}"},
  };
  for (const auto& each : cases) {
    // A new store for each case lets all of them reuse the ids "a" and "doc".
    TestNotebook fixture;
    auto& db = fixture.connection();
    const auto item = testing::insert_test_item(db, fixture.notebook_id, "a", each.meaning, each.authored_text);
    testing::insert_current_document(db, testing::test_document(fixture.notebook_id, "doc", {item}));
    // The selection refers to the item by its id, so it is saved after the item and the document
    // that holds it.
    ASSERT_TRUE(store_save_math_view(db, fixture.notebook_id, testing::parsed(R"({"selectedItemId":"a"})")));
    auto summary = build_notebook_summary(db, fixture.notebook_id);
    ASSERT_TRUE(summary) << summary.error().message;
    EXPECT_EQ((*summary)["expression"], each.expression) << each.authored_text;
  }
}

}  // namespace
}  // namespace kelvra::app::notebook_opening_test
