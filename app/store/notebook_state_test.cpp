/*
 * Runs the notebook state readers and writers against a real test notebook database. Many tests
 * change rows with plain SQL between two reads on the same connection, so they check both the
 * decoding and that a value kept by the connection is not answered once its table has changed. The
 * fixture supplies the connection, the notebook id and helpers that insert records directly.
 * Failures are compared by code and message, or against invalid_data_error, because callers must
 * be able to tell a missing notebook, a missing head and a broken record apart.
 */
#include "app/store/notebook_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/question_context_json.h"
#include "app/testing/notebook_fixture.h"
#include "core/json/format.h"
#include "core/wire/math_result_json.h"

namespace kelvra::app::notebook_state_test {
namespace {

using testing::TestNotebook;

constexpr std::string_view kStorageMessage = "The notebook storage operation could not be completed.";

// GoogleTest builds a new fixture object for each test, so rows that one test deletes or breaks
// are not seen by the next.
class NotebookStateTest : public ::testing::Test {
 protected:
  StoreConnection& connection() { return fixture.connection(); }
  const std::string& notebook() const { return fixture.notebook_id; }

  // ASSERT_TRUE returns only from this helper, so a failed statement marks the test as failed
  // while the test body runs on. The SQL is printed to show which statement it was.
  void run(std::string_view sql, const SqlParams& params = {}) {
    auto done = store_execute(connection(), sql, params);
    ASSERT_TRUE(done) << sql << ": " << done.error().message;
  }

  // A failed query ends the test at value(), so a comparison is never made with a made-up count.
  std::int64_t count(std::string_view sql) { return store_query_value<std::int64_t>(connection(), sql).value(); }

  // Writes the action straight into the table, with the ids both in their columns and inside the
  // stored text. Nothing is kept with the connection in advance, so a later summary has to come
  // from this row. The values are listed without column names and depend on the table's column
  // order.
  void insert_action(const std::string& notebook_id, const std::string& id, const std::string& kind) {
    NotebookAction action;
    action.id = id;
    action.notebook_id = notebook_id;
    action.kind = kind;
    auto text = wire_write_notebook_action_json(action);
    ASSERT_TRUE(text);
    run("INSERT INTO notebook_actions VALUES(?1,?2,NULL,?3,0)", {id, notebook_id, *text});
  }

  // Adds the mathematics without making it current. A test that needs it as the current one sets
  // current_math_id on the notebook itself.
  void insert_mathematics(const std::string& id) {
    MathRevision revision;
    revision.id = id;
    revision.expression = "x^2";
    revision.reason = "accept";
    auto text = wire_write_math_revision_json(revision);
    ASSERT_TRUE(text);
    run("INSERT INTO mathematics VALUES(?1,?2,?3,0)", {id, notebook(), *text});
  }

  // The kind is fixed to recognition because both attempt queries filter on it. The order of calls
  // matters too: the newest request is the one inserted last.
  void insert_request(const std::string& id, const std::string& source_id, const std::string& status,
                      const std::optional<std::string>& metadata = std::nullopt) {
    run("INSERT INTO requests VALUES(?1,?2,'recognition',?3,NULL,NULL,?4,?5)",
        {id, notebook(), source_id, status, metadata});
  }

  TestNotebook fixture;
};

// Uses EXPECT, so a wrong code does not hide a wrong message.
void expect_error(const AppError& error, std::string_view code, std::string_view message) {
  EXPECT_EQ(error.code, code);
  EXPECT_EQ(error.message, message);
}

// Reads every kind of head of an untouched notebook: each must exist already, since a missing one
// would be an error and not an empty value.
TEST_F(NotebookStateTest, NewNotebookStartsWithEmptyHeads) {
  auto summary = store_read_notebook(connection(), notebook());
  ASSERT_TRUE(summary) << summary.error().message;
  EXPECT_EQ(summary->id, notebook());
  EXPECT_EQ(summary->title, "Test notebook");
  EXPECT_EQ(summary->revision, 1u);
  // This number comes from no column of the notebook row; it is the value the summary type starts
  // with.
  EXPECT_EQ(summary->schema_version, 16u);
  EXPECT_EQ(summary->notation, "pt");
  EXPECT_EQ(summary->current_math_revision_id, std::nullopt);

  auto draft = store_read_current_draft(connection(), notebook());
  ASSERT_TRUE(draft) << draft.error().message;
  EXPECT_EQ(draft->text, "");
  EXPECT_EQ(draft->parent_id, std::nullopt);

  auto question = store_read_current_question(connection(), notebook());
  ASSERT_TRUE(question) << question.error().message;
  EXPECT_EQ(question->text, "");
  EXPECT_EQ(question->context, QuestionContext{question_context::Current{}});

  auto head = store_read_editing_head(connection(), notebook());
  ASSERT_TRUE(head);
  // The comparison covers both fields, so the head must be absent and the redo stack empty.
  EXPECT_EQ(*head, EditingPosition{});
  auto view = store_read_editing_view(connection(), notebook());
  ASSERT_TRUE(view);
  EXPECT_EQ(*view, EditingHead{});

  auto extent = store_read_paper_extent(connection(), notebook());
  ASSERT_TRUE(extent);
  EXPECT_EQ(*extent, (Surface{300.0, 280.0}));

  auto source = store_read_current_source(connection(), notebook());
  ASSERT_TRUE(source) << source.error().message;
  EXPECT_TRUE(source->active_stroke_ids.empty());
}

// Separates two cases: a notebook that is not there, which is not_found, and an existing notebook
// whose head rows are gone, which is a storage failure.
TEST_F(NotebookStateTest, MissingNotebookAndMissingHeads) {
  auto missing = store_read_notebook(connection(), "nobody");
  ASSERT_FALSE(missing);
  expect_error(missing.error(), "not_found", "This notebook is unavailable.");
  // Shows that the selection reads the notebook row before the heads, which would have answered
  // with a storage error.
  auto selection = store_read_notebook_selection(connection(), "nobody");
  ASSERT_FALSE(selection);
  expect_error(selection.error(), "not_found", "This notebook is unavailable.");

  run("DELETE FROM current_drafts");
  run("DELETE FROM current_questions");
  run("DELETE FROM editing_heads");
  run("DELETE FROM paper_extents");
  // The selection is in the list because it goes through the draft reader and so meets the missing
  // draft head, although its notebook still exists.
  const std::vector<AppError> failures = {
      store_read_current_draft(connection(), notebook()).error(),
      store_read_current_question(connection(), notebook()).error(),
      store_read_editing_head(connection(), notebook()).error(),
      store_read_paper_extent(connection(), notebook()).error(),
      store_read_notebook_selection(connection(), notebook()).error(),
  };
  for (const auto& failure : failures) expect_error(failure, "storage_error", kStorageMessage);
}

TEST_F(NotebookStateTest, UndecodableHeadRecordsAreInvalidData) {
  // This is well-formed JSON, a list with one empty object, so it is the frame and not the syntax
  // that is refused.
  run("UPDATE editing_heads SET redo='[{}]'");
  auto head = store_read_editing_head(connection(), notebook());
  ASSERT_FALSE(head);
  EXPECT_EQ(head.error(), invalid_data_error());

  // Adds stray text after an otherwise good record, which must be refused as a whole.
  run("UPDATE draft_versions SET data=data||' x'");
  auto draft = store_read_current_draft(connection(), notebook());
  ASSERT_FALSE(draft);
  EXPECT_EQ(draft.error(), invalid_data_error());
}

// Follows the list from empty to a, b, then saves it unchanged, then reorders it. Just the first
// and the last of these may write a row.
TEST_F(NotebookStateTest, SavingASourceWritesOnlyAChangedList) {
  auto first = store_read_current_source(connection(), notebook());
  ASSERT_TRUE(first);

  auto saved = store_save_source_revision(connection(), notebook(), {"a", "b"}, 1);
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_NE(saved->id, first->id);
  EXPECT_EQ(saved->parent_id, first->id);
  EXPECT_EQ(saved->active_stroke_ids, (std::vector<std::string>{"a", "b"}));
  auto current = store_read_current_source(connection(), notebook());
  ASSERT_TRUE(current);
  EXPECT_EQ(*current, *saved);

  // Counted after the first save, so the two checks below measure exactly what the later saves
  // add.
  const auto sources = count("SELECT count(*) FROM sources");
  // A different ordinal alone is no reason for a new revision: the list is the same, so the
  // earlier revision comes back.
  auto same = store_save_source_revision(connection(), notebook(), {"a", "b"}, 2);
  ASSERT_TRUE(same);
  EXPECT_EQ(*same, *saved);
  EXPECT_EQ(count("SELECT count(*) FROM sources"), sources);

  // The same two ids in another order must give one new row whose parent is the revision before
  // it.
  auto reordered = store_save_source_revision(connection(), notebook(), {"b", "a"}, 2);
  ASSERT_TRUE(reordered);
  EXPECT_EQ(reordered->parent_id, saved->id);
  EXPECT_EQ(count("SELECT count(*) FROM sources"), sources + 1);
}

// Puts a1 at the undo head and a2, a3 on the redo stack. The view must name a3, the last frame, as
// the next action to redo.
TEST_F(NotebookStateTest, EditingViewNamesTheHeadAndTheTopRedoFrame) {
  insert_action(notebook(), "a1", "save_expression_draft");
  insert_action(notebook(), "a2", "erase_strokes");
  insert_action(notebook(), "a3", "add_strokes");
  std::vector<RedoFrame> frames(2);
  frames[0].action_id = "a2";
  frames[1].action_id = "a3";
  auto redo = wire_write_redo_frame_list_json(frames);
  ASSERT_TRUE(redo);
  run("UPDATE editing_heads SET head_id='a1',redo=?1", {*redo});

  auto view = store_read_editing_view(connection(), notebook());
  ASSERT_TRUE(view) << view.error().message;
  EXPECT_EQ(view->head_action_id, "a1");
  EXPECT_EQ(view->undo, (ActionRef{"a1", "save_expression_draft"}));
  EXPECT_EQ(view->redo, (ActionRef{"a3", "add_strokes"}));

  // Changes the row after a view was read from it. The second view must lose its redo action, so
  // the position kept by the first read may not be answered again.
  run("UPDATE editing_heads SET redo='[]'");
  view = store_read_editing_view(connection(), notebook());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->redo, std::nullopt);

  // An action of another notebook is no action of this one.
  const std::string other = testing::add_test_notebook(fixture.store, "Other");
  insert_action(other, "theirs", "add_strokes");
  // The action does exist, but under the other notebook, so the refusal comes from the ownership
  // check and not from a missing row.
  auto foreign = store_read_action_summary(connection(), notebook(), "theirs");
  ASSERT_FALSE(foreign);
  expect_error(foreign.error(), "not_found", "This record does not belong to the notebook.");
}

// Goes through each way a result can be absent or partial: no id, an id without a row, a row
// without an evaluation, and then a full row. The origin gets the same treatment at the end.
TEST_F(NotebookStateTest, MathResultAndOriginAreOptional) {
  auto no_id = store_load_math_result(connection(), std::nullopt);
  ASSERT_TRUE(no_id);
  EXPECT_FALSE(no_id->has_value());
  insert_mathematics("m1");
  auto no_row = store_load_math_result(connection(), std::string("m1"));
  ASSERT_TRUE(no_row);
  EXPECT_FALSE(no_row->has_value());

  core::MathResult result;
  result.expression = "x^2";
  auto result_text = core::wire_write_math_result_json(result);
  ASSERT_TRUE(result_text);
  // The NULL is the evaluation column, which must come back as no evaluation and not as an error.
  run("INSERT INTO math_results VALUES('m1',?1,NULL)", {*result_text});
  auto loaded = store_load_math_result(connection(), std::string("m1"));
  ASSERT_TRUE(loaded) << loaded.error().message;
  ASSERT_TRUE(loaded->has_value());
  EXPECT_EQ((*loaded)->result, result);
  EXPECT_EQ((*loaded)->evaluation, std::nullopt);

  auto evaluation_text = wire_write_evaluation_json(Evaluation{});
  ASSERT_TRUE(evaluation_text);
  run("UPDATE math_results SET evaluation_json=?1", {*evaluation_text});
  loaded = store_load_math_result(connection(), std::string("m1"));
  ASSERT_TRUE(loaded);
  EXPECT_EQ((*loaded)->evaluation, Evaluation{});
  // An empty object is valid JSON but no evaluation. The stored result is still good, yet the read
  // as a whole has to fail.
  run("UPDATE math_results SET evaluation_json='{}'");
  loaded = store_load_math_result(connection(), std::string("m1"));
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), invalid_data_error());

  auto no_origin = store_read_math_input_origin(connection(), std::string("m1"));
  ASSERT_TRUE(no_origin);
  EXPECT_FALSE(no_origin->has_value());
  const InputOrigin origin{input_origin::Ink{"s1", "c1", false}};
  auto origin_text = wire_write_input_origin_json(origin);
  ASSERT_TRUE(origin_text);
  run("INSERT INTO math_input_origins VALUES('m1',?1,?2)", {notebook(), *origin_text});
  auto read_origin = store_read_math_input_origin(connection(), std::string("m1"));
  ASSERT_TRUE(read_origin) << read_origin.error().message;
  EXPECT_EQ(*read_origin, origin);
}

// Uses two sources so that the two ways of asking can disagree. The first source has a pending
// request and a later failed one, and the second has a completed one.
TEST_F(NotebookStateTest, RecognitionAttemptOfASourceOrThePendingOne) {
  auto first = store_read_current_source(connection(), notebook());
  ASSERT_TRUE(first);
  auto second = store_save_source_revision(connection(), notebook(), {"k"}, 1);
  ASSERT_TRUE(second);
  insert_request("pending-1", first->id, "pending");
  insert_request("failed-1", first->id, "failed", R"({"error":{"code":"network_error","message":"Offline."}})");
  insert_request("done-2", second->id, "complete", R"({"model":"m"})");

  // Asked without a source, the read must pass over the two newer requests and find the pending
  // one, even though it belongs to a source that is no longer current.
  auto pending = store_read_recognition_attempt(connection(), notebook(), std::nullopt);
  ASSERT_TRUE(pending) << pending.error().message;
  ASSERT_TRUE(pending->has_value());
  EXPECT_EQ((*pending)->request_id, "pending-1");
  EXPECT_EQ((*pending)->status, RecognitionStatus::Pending);

  // Asked for the first source, it answers the later failed request and not the pending one.
  auto of_first = store_read_recognition_attempt(connection(), notebook(), first->id);
  ASSERT_TRUE(of_first) << of_first.error().message;
  ASSERT_TRUE(of_first->has_value());
  EXPECT_EQ((*of_first)->request_id, "failed-1");
  EXPECT_EQ((*of_first)->source_revision_id, first->id);
  EXPECT_EQ((*of_first)->status, RecognitionStatus::Failed);
  EXPECT_EQ((*of_first)->error, new_app_error("network_error", "Offline."));

  // The metadata of this request names a model but no error, so the attempt carries none.
  auto of_second = store_read_recognition_attempt(connection(), notebook(), second->id);
  ASSERT_TRUE(of_second);
  EXPECT_EQ((*of_second)->error, std::nullopt);

  // Makes the newest request the pending one and gives the old one an unknown status. The pending
  // query filters by status, so the unreadable name is not met and the read succeeds.
  run("UPDATE requests SET status='pending' WHERE id='done-2'");
  run("UPDATE requests SET status='lost' WHERE id='pending-1'");
  pending = store_read_recognition_attempt(connection(), notebook(), std::nullopt);
  ASSERT_TRUE(pending);
  EXPECT_EQ((*pending)->request_id, "done-2");

  // A status outside the known set, metadata that is no JSON, and an error
  // member that is no error record all fail alike.
  run("UPDATE requests SET status='complete' WHERE id='done-2'");
  // Each pair leaves one thing to blame: the first has a bad status with no metadata, and the
  // other two have a good status with bad metadata.
  const std::pair<std::string_view, std::optional<std::string>> broken_rows[] = {
      {"lost", std::nullopt}, {"pending", "{"}, {"pending", R"({"error":"offline"})"}};
  for (const auto& [status, metadata] : broken_rows) {
    // Changes the newest request of the first source, which is the row the read below picks.
    run("UPDATE requests SET status=?1,metadata=?2 WHERE id='failed-1'", {status, metadata});
    auto broken = store_read_recognition_attempt(connection(), notebook(), first->id);
    ASSERT_FALSE(broken) << status;
    EXPECT_EQ(broken.error(), invalid_data_error());
  }

  // A source without requests is an ordinary case and answers none.
  auto none = store_read_recognition_attempt(connection(), notebook(), std::string("no-such-source"));
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());
}

TEST_F(NotebookStateTest, QuestionContextRowIsAuthoritative) {
  // This first read matters: it lets the connection keep the question before its context row is
  // added.
  auto question = store_read_current_question(connection(), notebook());
  ASSERT_TRUE(question);
  const QuestionContext context{question_context::WorkingStep{"step-1"}};
  auto text = wire_write_question_context_json(context);
  ASSERT_TRUE(text);
  // Writes the context table alone, leaving the draft text and its head untouched. The new context
  // shows up only if the kept question is dropped on a change to that table.
  run("INSERT INTO question_contexts VALUES(?1,?2,?3)", {question->id, notebook(), *text});
  auto read = store_read_current_question(connection(), notebook());
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->context, context);
}

// What this connection reads after a raise is what any connection reads.
TEST_F(NotebookStateTest, RaisingTheRevisionStampsTheNotebook) {
  // Opens a second connection to the same database file, which has kept nothing yet, so its
  // answers come from the tables. It aborts on failure because an ASSERT cannot be used in a
  // lambda that returns a value.
  auto fresh = [&] {
    auto other = store_open_connection(fixture.folder.file(kNotebookDatabaseFileName));
    if (!other) std::abort();
    return std::pair(store_read_notebook(*other, notebook()).value(),
                     store_read_current_source(*other, notebook()).value());
  };
  // This and the following reads fill what the connection keeps, so the raise starts with a kept
  // notebook and a kept source.
  const NotebookSummary before = store_read_notebook(connection(), notebook()).value();
  ASSERT_TRUE(store_read_current_source(connection(), notebook()));
  ASSERT_TRUE(store_save_source_revision(connection(), notebook(), {"a"}, 2));
  ASSERT_TRUE(store_read_current_source(connection(), notebook()));

  // A new notebook stands at 1, so raising it to 7 shows that the number is stored as given and
  // not counted up by one.
  auto raised = store_raise_notebook_revision(connection(), notebook(), 7);
  ASSERT_TRUE(raised) << raised.error().message;
  EXPECT_EQ(raised->revision, 7U);
  EXPECT_EQ(raised->title, before.title);
  const auto [notebook_row, source] = fresh();
  EXPECT_EQ(*raised, notebook_row);
  // Checks the kept values after the raise against the second connection: the notebook must show
  // the new revision and stamp, and the source must be the one saved above.
  EXPECT_EQ(store_read_notebook(connection(), notebook()).value(), notebook_row);
  EXPECT_EQ(store_read_current_source(connection(), notebook()).value(), source);
  EXPECT_EQ(source.active_stroke_ids, std::vector<std::string>{"a"});

  // No notebook has this id, so the update changes no rows, which must be reported as a missing
  // notebook.
  auto missing = store_raise_notebook_revision(connection(), "00000000-0000-4000-8000-000000000000", 2);
  ASSERT_FALSE(missing);
  expect_error(missing.error(), "not_found", "This notebook is unavailable.");
}

// Reads the selection of a new notebook, changes what it is made from, and reads again. Each later
// read must reflect the writes made since the one before.
TEST_F(NotebookStateTest, SelectionCopiesTheHeadsOfTheNotebook) {
  auto selection = store_read_notebook_selection(connection(), notebook());
  ASSERT_TRUE(selection) << selection.error().message;
  auto source = store_read_current_source(connection(), notebook());
  auto draft = store_read_current_draft(connection(), notebook());
  ASSERT_TRUE(source && draft);
  EXPECT_EQ(selection->geometry_selection, std::nullopt);
  EXPECT_EQ(selection->connected_selection, std::nullopt);
  EXPECT_EQ(selection->document_revision_id, std::nullopt);
  EXPECT_EQ(selection->math_revision_id, std::nullopt);
  EXPECT_EQ(selection->source_revision_id, source->id);
  EXPECT_EQ(selection->draft_version_id, draft->id);
  EXPECT_TRUE(selection->page_collection_revision_id.has_value());
  EXPECT_TRUE(selection->page_review_state_id.has_value());

  // The selection sits beside another member in the stored state, and only the selection part may
  // come back.
  const nlohmann::json geometry = {{"objectIds", {"p", "q"}}, {"itemId", "i1"}};
  run("INSERT INTO geometry_view_state VALUES(?1,?2)",
      {notebook(), core::print_json_value({{"generation", 3}, {"selection", geometry}})});
  run("INSERT INTO algebra_view_state VALUES(?1,'{\"selection\":\"row-2\"}')", {notebook()});
  // A head row whose document is NULL must answer none, just as it did before the row existed.
  run("INSERT INTO math_document_heads VALUES(?1,NULL)", {notebook()});
  insert_mathematics("m1");
  run("UPDATE notebooks SET current_math_id='m1' WHERE id=?1", {notebook()});

  selection = store_read_notebook_selection(connection(), notebook());
  ASSERT_TRUE(selection) << selection.error().message;
  EXPECT_EQ(selection->geometry_selection, geometry);
  EXPECT_EQ(selection->connected_selection, nlohmann::json("row-2"));
  EXPECT_EQ(selection->document_revision_id, std::nullopt);
  EXPECT_EQ(selection->math_revision_id, "m1");

  // Changes just the document head, to show that a write to this one table is enough for the
  // selection to be read anew.
  run("UPDATE math_document_heads SET document_id='doc-1'");
  auto again = store_read_notebook_selection(connection(), notebook());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->document_revision_id, "doc-1");
  // Nothing was written since the last read, so a repeated call must give an equal selection.
  EXPECT_EQ(*store_read_notebook_selection(connection(), notebook()), *again);
}

}  // namespace
}  // namespace kelvra::app::notebook_state_test
