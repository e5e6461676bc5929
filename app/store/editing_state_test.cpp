/*
 * Runs store_init_editing_state against a real database file that holds just the tables it uses,
 * then reads the rows back with plain SQL. Drafts are parsed from their stored JSON, so the tests
 * cover the written form as well as the table columns. The cases are a new notebook, one with
 * older text and strokes, a repeated run and a storage error.
 */
#include "app/store/editing_state.h"

#include <gtest/gtest.h>

#include <string>

#include "app/json/ink_json.h"
#include "app/json/notebook_json.h"
#include "app/json/stored_readers.h"
#include "app/testing/temp_folder.h"
#include "core/json/codec.h"

namespace kelvra::app::editing_state_test {
namespace {

// Only the tables the first editing records touch.
constexpr std::string_view kTables =
    "CREATE TABLE notebooks(id TEXT PRIMARY KEY);"
    "CREATE TABLE strokes(notebook_id TEXT NOT NULL, id TEXT NOT NULL, data TEXT NOT NULL, "
    "PRIMARY KEY(notebook_id,id));"
    "CREATE TABLE drafts(notebook_id TEXT PRIMARY KEY, expression TEXT NOT NULL);"
    "CREATE TABLE draft_versions(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL,parent_id TEXT,data TEXT NOT "
    "NULL,ordinal INTEGER NOT NULL);"
    "CREATE TABLE current_drafts(notebook_id TEXT PRIMARY KEY,draft_id TEXT NOT NULL);"
    "CREATE TABLE question_draft_versions(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL,parent_id TEXT,data TEXT "
    "NOT NULL,ordinal INTEGER NOT NULL);"
    "CREATE TABLE current_questions(notebook_id TEXT PRIMARY KEY,draft_id TEXT NOT NULL);"
    "CREATE TABLE editing_heads(notebook_id TEXT PRIMARY KEY,head_id TEXT,redo TEXT NOT NULL DEFAULT '[]');"
    "CREATE TABLE paper_extents(notebook_id TEXT PRIMARY KEY,width REAL NOT NULL,height REAL NOT NULL);"
    "INSERT INTO notebooks VALUES('nb');";

// GoogleTest builds a new fixture for each test, so every test starts from its own folder and
// database, with the notebook 'nb' and nothing else.
class StoreInitEditingState : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(store_execute_batch(connection_, kTables)); }

  // An error makes value() throw, which fails the running test, so callers need no check of their
  // own.
  std::string text(std::string_view sql) { return store_query_value<std::string>(connection_, sql).value(); }
  // Goes through the head row instead of reading draft_versions directly, which also proves that
  // the head points to a stored version.
  DraftVersion current_draft() {
    return wire_parse_draft_version(text("SELECT d.data FROM draft_versions d JOIN current_drafts h ON h.draft_id=d.id "
                                         "WHERE h.notebook_id='nb'"))
        .value();
  }

  testing::TempFolder folder_;
  // Must stay declared after folder_: its initializer needs the folder, and members are destroyed
  // in reverse order, so the connection goes before the folder does.
  StoreConnection connection_ = store_open_connection(folder_.file("editing.sqlite3")).value();
};

TEST_F(StoreInitEditingState, GivesANewNotebookEmptyTypedDraftsAndTheMinimumPaper) {
  ASSERT_TRUE(store_init_editing_state(connection_, "nb", false));

  const DraftVersion draft = current_draft();
  EXPECT_EQ(draft.notebook_id, "nb");
  EXPECT_EQ(draft.text, "");
  EXPECT_EQ(draft.parent_id, std::nullopt);
  EXPECT_EQ(draft.origin, InputOrigin{input_origin::Typed{}});
  // Compares the id column with the id inside the JSON, which must agree because the head refers
  // to the column.
  EXPECT_EQ(text("SELECT ordinal || ':' || id FROM draft_versions"), "0:" + draft.id);

  const QuestionDraftVersion question =
      wire_parse_question_draft_version(text("SELECT d.data FROM question_draft_versions d JOIN current_questions h "
                                             "ON h.draft_id=d.id WHERE h.notebook_id='nb'"))
          .value();
  EXPECT_EQ(question.text, "");
  EXPECT_EQ(question.parent_id, std::nullopt);
  EXPECT_EQ(question.context, QuestionContext{question_context::Current{}});
  EXPECT_EQ(text("SELECT ordinal FROM question_draft_versions"), "0");

  // In SQL, NULL joined with text is NULL, so coalesce is needed to make an empty head_id visible;
  // '[]' is the default of the redo column.
  EXPECT_EQ(text("SELECT coalesce(head_id,'none') || redo FROM editing_heads WHERE notebook_id='nb'"), "none[]");
  // The columns are REAL, hence 300.0 and not 300 in the text.
  EXPECT_EQ(text("SELECT width || 'x' || height FROM paper_extents WHERE notebook_id='nb'"), "300.0x280.0");
}

TEST_F(StoreInitEditingState, TakesTheLegacyDraftTextAndTheLargestStrokeSurface) {
  ASSERT_TRUE(store_execute_batch(connection_, "INSERT INTO drafts VALUES('nb','2x+1');"));
  // Neither surface is the largest in both directions, so the expected 1000 by 900 shows that each
  // side gets its own maximum.
  for (const Surface surface : {Surface{1000.0, 200.0}, Surface{250.0, 900.0}}) {
    // The width makes the stroke ids differ, as (notebook_id, id) is the primary key.
    const Stroke stroke{"s" + std::to_string(surface.width), surface, "pen", {}};
    ASSERT_TRUE(store_execute(connection_, "INSERT INTO strokes VALUES('nb',?1,?2)",
                              {stroke.id, core::write_json_text(stroke).value()}));
  }
  ASSERT_TRUE(store_init_editing_state(connection_, "nb", true));

  const DraftVersion draft = current_draft();
  EXPECT_EQ(draft.text, "2x+1");
  EXPECT_EQ(draft.origin, InputOrigin{input_origin::LegacyUnattributed{}});
  EXPECT_EQ(text("SELECT width || 'x' || height FROM paper_extents WHERE notebook_id='nb'"), "1000.0x900.0");
}

TEST_F(StoreInitEditingState, ASecondRunWritesNothing) {
  ASSERT_TRUE(store_init_editing_state(connection_, "nb", false));
  // Draft ids are generated anew for each insert, so an added or replaced draft would change this
  // string. Editing heads are counted, since their head_id is NULL and would turn the whole
  // concatenation into NULL.
  const std::string snapshot_sql =
      "SELECT (SELECT group_concat(id || data) FROM draft_versions) || (SELECT group_concat(draft_id) FROM "
      "current_drafts) || (SELECT group_concat(id || data) FROM question_draft_versions) || (SELECT "
      "group_concat(draft_id) FROM current_questions) || (SELECT count(*) FROM editing_heads) || (SELECT "
      "group_concat(width || height) FROM paper_extents)";
  const std::string before = text(snapshot_sql);
  // The older text appears only after the first run, and the second run passes `legacy` as true.
  // If the draft were written again, both its text and its origin would differ.
  ASSERT_TRUE(store_execute_batch(connection_, "INSERT INTO drafts VALUES('nb','changed');"));
  ASSERT_TRUE(store_init_editing_state(connection_, "nb", true));
  EXPECT_EQ(text(snapshot_sql), before);
}

TEST_F(StoreInitEditingState, AStorageFailureIsMapped) {
  // Both drafts are stored before this table is needed, so the error comes from the later insert
  // and has to pass through store_execute_mapped to get its code.
  ASSERT_TRUE(store_execute_batch(connection_, "DROP TABLE editing_heads;"));
  const auto outcome = store_init_editing_state(connection_, "nb", false);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().code, "storage_error");
}

}  // namespace
}  // namespace kelvra::app::editing_state_test
