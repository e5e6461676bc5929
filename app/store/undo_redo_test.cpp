#include "app/store/undo_redo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/math_document_json.h"
#include "app/json/ink_json.h"
#include "app/json/math_json.h"
#include "app/json/notebook_json.h"
#include "app/store/command_applier.h"
#include "app/store/drafts.h"
#include "app/document/ids.h"
#include "app/store/math_revisions.h"
#include "app/store/notebook_state.h"
#include "app/store/record_readers.h"
#include "app/testing/must.h"
#include "app/testing/notebook_fixture.h"
#include "core/json/codec_value.h"
#include "core/wire/math_result_json.h"

namespace kelvra::app::undo_redo_test {
namespace {

using testing::must;
using testing::TestNotebook;

class UndoRedoTest : public ::testing::Test {
 protected:
  StoreConnection& connection() { return fixture_->connection(); }
  const std::string& notebook() const { return fixture_->notebook_id; }

  std::int64_t revision() {
    return static_cast<std::int64_t>(must(store_read_notebook(connection(), notebook())).revision);
  }
  Selection selection() { return must(store_read_notebook_selection(connection(), notebook())); }
  EditingPosition head() { return must(store_read_editing_head(connection(), notebook())); }
  std::int64_t count(std::string_view sql) { return must(store_query_value<std::int64_t>(connection(), sql)); }

  Result<nlohmann::json> apply(std::string_view command, const std::string& command_id = new_uuid_text(),
                               PreparedInputs prepared = {}, nlohmann::json payload = nlohmann::json::object()) {
    nlohmann::json args = {{"commandId", command_id},
                           {"notebookId", notebook()},
                           {"expectedRevision", revision()},
                           {"payload", std::move(payload)}};
    return apply_notebook_command(fixture_->store, command, read_received_mutation(std::move(args)),
                                  std::move(prepared));
  }

  // A fresh ink source revision (no strokes) made current, as an ink edit
  // would leave it.
  std::string new_source(std::int64_t ordinal) {
    SourceRevision source;
    source.id = new_uuid_text();
    source.parent_id = selection().source_revision_id;
    must(store_execute(connection(), "INSERT INTO sources VALUES(?1,?2,?3,?4)",
                       {source.id, notebook(), must(wire_write_source_revision_json(source)), ordinal}));
    must(store_execute(connection(), "UPDATE notebooks SET current_source_id=?1 WHERE id=?2", {source.id, notebook()}));
    return source.id;
  }

  std::string new_draft(const std::string& text, std::int64_t ordinal) {
    return must(store_save_draft_version(connection(), notebook(), text, InputOrigin{input_origin::Typed{}}, ordinal))
        .id;
  }

  // A math revision of the notebook, not made current.
  std::string add_math_revision(const std::string& expression) {
    MathRevision revision;
    revision.id = new_uuid_text();
    revision.expression = expression;
    revision.reason = "accepted";
    must(store_execute(connection(), "INSERT INTO mathematics VALUES(?1,?2,?3,0)",
                       {revision.id, notebook(), must(wire_write_math_revision_json(revision))}));
    return revision.id;
  }

  // Runs `edit` the way an undoable command does: the Selection before and
  // after, the recorded action and the raised revision, in one transaction.
  template <typename Edit>
  std::string record_edit(std::string_view kind, Edit&& edit) {
    auto transaction = must(store_begin(connection()));
    const std::int64_t next = revision() + 1;
    const Selection before = selection();
    const EditingPosition position = head();
    edit(next);
    const Selection after = selection();
    auto id = must(store_record_action(connection(), notebook(), position, kind, before, after, next));
    must(store_execute(connection(), "UPDATE notebooks SET revision=?1 WHERE id=?2", {next, notebook()}));
    must(store_commit(std::move(transaction)));
    return id;
  }

  std::unique_ptr<TestNotebook> fixture_ = std::make_unique<TestNotebook>();
};

TEST_F(UndoRedoTest, NothingToUndoOrRedoChangesNothing) {
  const std::int64_t start = revision();
  for (std::string_view command : {"undo_edit", "redo_edit"}) {
    SCOPED_TRACE(command);
    auto answer = must(apply(command));
    EXPECT_EQ(answer["baseRevision"], start);
    EXPECT_FALSE(answer["changes"].contains("editing"));
    EXPECT_EQ(revision(), start);
    EXPECT_EQ(head(), EditingPosition{});
  }
  EXPECT_EQ(count("SELECT count(*) FROM notebook_actions"), 0);
}

TEST_F(UndoRedoTest, RecordedActionChainsToTheHeadAndEmptiesRedo) {
  const Selection start = selection();
  const std::string first = record_edit("stroke", [&](std::int64_t next) { new_source(next); });
  const std::string second = record_edit("clear", [&](std::int64_t next) { new_draft("x^2", next); });

  auto row = must(store_query_row<std::optional<std::string>, std::string, std::int64_t>(
      connection(), "SELECT parent_id,data,ordinal FROM notebook_actions WHERE id=?1", {second}));
  EXPECT_EQ(std::get<0>(row), first);
  EXPECT_EQ(std::get<2>(row), revision());
  auto action = must(store_read_notebook_action(connection(), notebook(), second));
  EXPECT_EQ(action.kind, "clear");
  EXPECT_EQ(action.parent_action_id, first);
  EXPECT_TRUE(action.draft_changed);
  EXPECT_EQ(action.before.draft_version_id, start.draft_version_id);
  EXPECT_EQ(action.after, selection());
  ASSERT_TRUE(action.created_at);
  EXPECT_EQ(action.created_at->size(), std::string("2024-01-01T00:00:00.000Z").size());
  EXPECT_FALSE(must(store_read_notebook_action(connection(), notebook(), first)).draft_changed);

  must(apply("undo_edit"));
  ASSERT_EQ(head().redo.size(), 1u);
  record_edit("stroke", [&](std::int64_t next) { new_source(next); });
  EXPECT_TRUE(head().redo.empty());
  EXPECT_EQ(count("SELECT count(*) FROM notebook_actions"), 3);
}

TEST_F(UndoRedoTest, UndoWalksBackAndRedoForwardInReverseOrder) {
  const Selection s0 = selection();
  const std::string a = record_edit("stroke", [&](std::int64_t next) { new_source(next); });
  const Selection s1 = selection();
  const std::string b = record_edit("clear", [&](std::int64_t next) {
    new_source(next);
    new_draft("cleared", next);
  });
  const Selection s2 = selection();
  const std::int64_t start = revision();

  auto answer = must(apply("undo_edit"));
  EXPECT_EQ(selection(), s1);
  EXPECT_EQ(revision(), start + 1);
  EXPECT_EQ(answer["changes"]["editing"],
            (nlohmann::json{{"headActionId", a},
                            {"redo", {{"id", b}, {"kind", "clear"}}},
                            {"undo", {{"id", a}, {"kind", "stroke"}}}}));
  EXPECT_TRUE(answer["changes"].contains("draft"));
  EXPECT_TRUE(answer["changes"].contains("source"));

  answer = must(apply("undo_edit"));
  EXPECT_EQ(selection(), s0);
  EXPECT_EQ(answer["changes"]["editing"]["headActionId"], nullptr);
  EXPECT_EQ(answer["changes"]["editing"]["undo"], nullptr);
  EXPECT_EQ(answer["changes"]["editing"]["redo"]["id"], a);
  ASSERT_EQ(head().redo.size(), 2u);
  EXPECT_EQ(head().redo[0].action_id, b);
  EXPECT_EQ(head().redo[1].action_id, a);

  must(apply("redo_edit"));
  EXPECT_EQ(selection(), s1);
  EXPECT_EQ(head().head_action_id, a);
  answer = must(apply("redo_edit"));
  EXPECT_EQ(selection(), s2);
  EXPECT_EQ(head().head_action_id, b);
  EXPECT_TRUE(head().redo.empty());
  EXPECT_EQ(answer["changes"]["editing"]["redo"], nullptr);
  EXPECT_EQ(revision(), start + 4);
  EXPECT_EQ(count("SELECT count(*) FROM notebook_actions"), 2);
  // The current draft's text is mirrored into the single-row table too.
  EXPECT_EQ(must(store_query_value<std::string>(connection(), "SELECT expression FROM drafts WHERE notebook_id=?1",
                                                {notebook()})),
            "cleared");
}

// The draft moves back only while it is still where the action left it, and
// forward only when the undo moved it and nothing moved it since.
TEST_F(UndoRedoTest, DraftFollowsOnlyWhileUntouched) {
  struct Case {
    const char* name;
    bool action_changes_draft;
    bool edited_before_undo;
    bool edited_before_redo;
  };
  const Case cases[] = {
      {"action without draft change", false, false, false},
      {"untouched draft", true, false, false},
      {"draft edited before the undo", true, true, false},
      {"draft edited before the redo", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture_ = std::make_unique<TestNotebook>();  // each case on its own notebook

    const std::string original = selection().draft_version_id;
    record_edit("clear", [&](std::int64_t next) {
      new_source(next);
      if (c.action_changes_draft) new_draft("after", next);
    });
    const std::string action_after = selection().draft_version_id;
    if (c.edited_before_undo) new_draft("edited", revision());
    const std::string before_undo = selection().draft_version_id;

    must(apply("undo_edit"));
    const bool moved = c.action_changes_draft && !c.edited_before_undo;
    EXPECT_EQ(selection().draft_version_id, moved ? original : before_undo);
    ASSERT_EQ(head().redo.size(), 1u);
    EXPECT_EQ(head().redo[0].moved_draft, moved);
    EXPECT_EQ(head().redo[0].resulting_draft_id, selection().draft_version_id);

    if (c.edited_before_redo) new_draft("edited again", revision());
    const std::string before_redo = selection().draft_version_id;
    must(apply("redo_edit"));
    EXPECT_EQ(selection().draft_version_id, moved && !c.edited_before_redo ? action_after : before_redo);
  }
}

TEST_F(UndoRedoTest, SaveAfterUndoEmptiesTheRedoStack) {
  record_edit("stroke", [&](std::int64_t next) { new_source(next); });
  must(apply("undo_edit"));
  ASSERT_EQ(head().redo.size(), 1u);

  must(apply("save_expression_draft", new_uuid_text(), {},
             {{"expression", "x+1"}, {"intent", "user-edit"}}));
  EXPECT_TRUE(head().redo.empty());
  const Selection saved = selection();
  const std::int64_t start = revision();
  auto answer = must(apply("redo_edit"));
  EXPECT_EQ(revision(), start);
  EXPECT_FALSE(answer["changes"].contains("editing"));
  EXPECT_EQ(selection(), saved);
  EXPECT_EQ(count("SELECT count(*) FROM notebook_actions"), 1);
  EXPECT_FALSE(head().head_action_id);
}

TEST_F(UndoRedoTest, PageReviewMovesOnlyWhenTheActionMovedIt) {
  // A second review state of the notebook, copied from the current one.
  auto copy_review_state = [&](std::int64_t ordinal) {
    const std::string id = new_uuid_text();
    must(store_execute(connection(),
                       "INSERT INTO page_review_state SELECT ?1,notebook_id,json_set(data,'$.id',?1),?3 FROM "
                       "page_review_state WHERE id=(SELECT state_id FROM page_review_heads WHERE notebook_id=?2)",
                       {id, notebook(), ordinal}));
    must(store_execute(connection(), "UPDATE page_review_heads SET state_id=?1 WHERE notebook_id=?2",
                       {id, notebook()}));
    return id;
  };
  const std::string original = *selection().page_review_state_id;

  // An action that kept the review state: a review moved since stays put.
  record_edit("stroke", [&](std::int64_t next) { new_source(next); });
  const std::string moved_since = copy_review_state(revision());
  must(apply("undo_edit"));
  EXPECT_EQ(selection().page_review_state_id, moved_since);
  EXPECT_FALSE(head().redo.back().moved_page_review);
  must(apply("redo_edit"));
  EXPECT_EQ(selection().page_review_state_id, moved_since);

  // An action that moved it: undo brings it back, redo forward again.
  std::string action_after;
  record_edit("clear", [&](std::int64_t next) { action_after = copy_review_state(next); });
  must(apply("undo_edit"));
  EXPECT_EQ(selection().page_review_state_id, moved_since);
  EXPECT_TRUE(head().redo.back().moved_page_review);
  EXPECT_EQ(head().redo.back().resulting_page_review_id, moved_since);
  must(apply("redo_edit"));
  EXPECT_EQ(selection().page_review_state_id, action_after);
  EXPECT_NE(original, action_after);
}

TEST_F(UndoRedoTest, MathematicsAndDocumentHeadFollowTheSelection) {
  const std::string math = add_math_revision("x^2-1");
  record_edit("accept", [&](std::int64_t) {
    must(store_execute(connection(), "UPDATE notebooks SET current_math_id=?1 WHERE id=?2", {math, notebook()}));
  });
  auto answer = must(apply("undo_edit"));
  EXPECT_EQ(selection().math_revision_id, std::nullopt);
  EXPECT_EQ(answer["changes"]["mathematics"]["revision"], nullptr);

  // The redo arrives with the analysis computed for the revision it restores.
  auto prepared = std::make_shared<PreparedMathChange>();
  prepared->revision = must(store_read_math_revision(connection(), "mathematics", notebook(), math));
  prepared->result.emplace();
  prepared->result->expression = "x^2-1";
  prepared->result->root_set = "{-1, 1}";
  prepared->origin = InputOrigin{input_origin::Typed{}};
  PreparedInputs inputs;
  inputs.math = prepared;
  answer = must(apply("redo_edit", new_uuid_text(), std::move(inputs)));
  EXPECT_EQ(selection().math_revision_id, math);
  EXPECT_EQ(answer["changes"]["mathematics"]["revision"]["id"], math);
  EXPECT_EQ(answer["changes"]["mathematics"]["result"]["rootSet"], "{-1, 1}");
  EXPECT_EQ(count("SELECT count(*) FROM math_results"), 1);
}

TEST_F(UndoRedoTest, ApplySelectionSetsOrClearsHeads) {
  const Selection start = selection();
  ASSERT_TRUE(start.page_collection_revision_id);
  Document document;
  document.id = new_uuid_text();
  document.notebook_id = notebook();
  must(store_execute(connection(), "INSERT INTO math_documents VALUES(?1,?2,?3)",
                     {document.id, notebook(), must(wire_write_document_json(document))}));
  auto document_head = [&] {
    return must(store_query_value<std::optional<std::string>>(
        connection(), "SELECT document_id FROM math_document_heads WHERE notebook_id=?1", {notebook()}));
  };

  Selection target = start;
  target.document_revision_id = document.id;
  must(store_apply_selection(connection(), notebook(), target));
  EXPECT_EQ(document_head(), document.id);

  // No document and no page heads named: the document head is cleared, the
  // page heads stay.
  target.document_revision_id.reset();
  target.page_collection_revision_id.reset();
  target.page_review_state_id.reset();
  must(store_apply_selection(connection(), notebook(), target));
  EXPECT_EQ(document_head(), std::nullopt);
  EXPECT_EQ(selection(), start);

  struct Case {
    const char* name;
    void (*spoil)(Selection&);
  };
  const Case refused[] = {
      {"unknown source", [](Selection& s) { s.source_revision_id = "no-such-source"; }},
      {"unknown mathematics", [](Selection& s) { s.math_revision_id = "no-such-math"; }},
      {"unknown draft", [](Selection& s) { s.draft_version_id = "no-such-draft"; }},
      {"unknown document", [](Selection& s) { s.document_revision_id = "no-such-document"; }},
      {"unknown page collection", [](Selection& s) { s.page_collection_revision_id = "no-such-pages"; }},
      {"unknown page review", [](Selection& s) { s.page_review_state_id = "no-such-review"; }},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    Selection spoiled = start;
    c.spoil(spoiled);
    auto applied = store_apply_selection(connection(), notebook(), spoiled);
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error(), new_app_error("not_found", "This record does not belong to the notebook."));
  }
}

TEST_F(UndoRedoTest, BrokenHistoryFailsWithoutChangingTheNotebook) {
  const std::string a = record_edit("stroke", [&](std::int64_t next) { new_source(next); });
  const std::string action_text = must(
      store_query_value<std::string>(connection(), "SELECT data FROM notebook_actions WHERE id=?1", {a}));
  const Selection kept = selection();
  const std::int64_t start = revision();
  auto head_text = [&] {
    return must(store_query_value<std::string>(
        connection(), "SELECT coalesce(head_id,'') || redo FROM editing_heads WHERE notebook_id=?1", {notebook()}));
  };
  struct Case {
    const char* name;
    const char* command;
    const char* spoil;  // ?1 the notebook
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"head names no action", "undo_edit", "UPDATE editing_heads SET head_id='missing' WHERE notebook_id=?1",
       "not_found", "This record does not belong to the notebook."},
      {"redo frame names no action", "redo_edit",
       "UPDATE editing_heads SET redo='[{\"actionId\":\"missing\",\"movedDraft\":false,\"resultingDraftId\":"
       "\"d\",\"movedPageReview\":false}]' WHERE notebook_id=?1",
       "not_found", "This record does not belong to the notebook."},
      {"redo text does not decode", "redo_edit", "UPDATE editing_heads SET redo='[{' WHERE notebook_id=?1",
       "invalid_data", "The notebook command or stored record is invalid."},
      {"action names a source of no record", "undo_edit",
       "UPDATE notebook_actions SET data=json_set(data,'$.before.sourceRevisionId','gone') WHERE notebook_id=?1",
       "not_found", "This record does not belong to the notebook."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    must(store_execute(connection(), c.spoil, {notebook()}));
    const std::string spoiled_head = head_text();

    auto answer = apply(c.command);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), new_app_error(c.code, c.message));
    EXPECT_EQ(revision(), start);
    EXPECT_EQ(selection(), kept);
    EXPECT_EQ(head_text(), spoiled_head);
    EXPECT_EQ(count("SELECT count(*) FROM commands"), 0);

    // Back to the recorded history for the next case.
    must(store_execute(connection(), "UPDATE editing_heads SET head_id=?2,redo='[]' WHERE notebook_id=?1",
                       {notebook(), a}));
    must(store_execute(connection(), "UPDATE notebook_actions SET data=?2 WHERE id=?1", {a, action_text}));
  }
}

// The whole road through the real branches: a stroke, a typed draft, a
// cleared thought; undo takes back the clearing and the stroke, redo brings
// both again.
TEST_F(UndoRedoTest, UndoAndRedoAcrossInkAndDrafts) {
  Stroke stroke{"s1", Surface{120.0, 90.0}, "pen", {Sample{0.0, 0.0, 0.0, 0.5}, Sample{10.0, 5.0, 1.0, 0.5}}};
  auto answer = must(apply("apply_ink_edit", new_uuid_text(), {},
                           {{"activeStrokeIds", {"s1"}}, {"addStroke", core::write_json_value(stroke)}}));
  EXPECT_EQ(answer["changes"]["editing"]["undo"]["kind"], "stroke");
  must(apply("save_expression_draft", new_uuid_text(), {}, {{"expression", "x^2"}}));
  const Selection drafted = selection();
  answer = must(apply("clear_thought"));
  EXPECT_EQ(answer["changes"]["editing"]["undo"]["kind"], "clear");
  const Selection cleared = selection();
  ASSERT_NE(cleared.source_revision_id, drafted.source_revision_id);
  ASSERT_NE(cleared.draft_version_id, drafted.draft_version_id);

  answer = must(apply("undo_edit"));
  EXPECT_EQ(selection(), drafted);
  EXPECT_EQ(answer["changes"]["draft"]["text"], "x^2");
  EXPECT_EQ(answer["changes"]["source"]["revision"]["activeStrokeIds"], nlohmann::json::array({"s1"}));
  EXPECT_EQ(answer["changes"]["editing"]["undo"]["kind"], "stroke");

  // The stroke's action did not change the draft: its undo leaves "x^2".
  must(apply("undo_edit"));
  EXPECT_EQ(selection().draft_version_id, drafted.draft_version_id);
  EXPECT_TRUE(must(store_read_current_source(connection(), notebook())).active_stroke_ids.empty());

  must(apply("redo_edit"));
  EXPECT_EQ(selection(), drafted);
  answer = must(apply("redo_edit"));
  EXPECT_EQ(selection(), cleared);
  EXPECT_EQ(answer["changes"]["draft"]["text"], "");
  EXPECT_EQ(count("SELECT count(*) FROM notebook_actions"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM strokes"), 1);
}

TEST_F(UndoRedoTest, RepeatedCommandIdUndoesOnce) {
  record_edit("stroke", [&](std::int64_t next) { new_source(next); });
  const Selection s1 = selection();
  record_edit("stroke", [&](std::int64_t next) { new_source(next); });

  const std::string id = new_uuid_text();
  nlohmann::json args = {{"commandId", id},
                         {"notebookId", notebook()},
                         {"expectedRevision", revision()},
                         {"payload", nlohmann::json::object()}};
  auto first = must(apply_notebook_command(fixture_->store, "undo_edit", read_received_mutation(args)));
  auto again = must(apply_notebook_command(fixture_->store, "undo_edit", read_received_mutation(args)));
  EXPECT_EQ(again["changes"]["editing"], first["changes"]["editing"]);
  EXPECT_EQ(selection(), s1);
  EXPECT_EQ(head().redo.size(), 1u);
}

}  // namespace
}  // namespace kelvra::app::undo_redo_test
