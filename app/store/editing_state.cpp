/*
 * Fills in the editing records a notebook lacks, one kind after another, and returns the first
 * error it meets without going on. For each of the two drafts it asks whether the head row exists
 * and, if not, stores a version row and then the head that points to it. The editing head and the
 * paper extent need no such question, because INSERT OR IGNORE leaves an existing row alone. No
 * transaction is opened here, so inserts made before a failure go away only if the caller rolls
 * back.
 */
#include "app/store/editing_state.h"

#include <string>
#include <utility>

#include "app/document/ids.h"
#include "app/json/notebook_json.h"

namespace kelvra::app {

namespace {

// A head row that is already there is what the notebook's history hangs on;
// only a missing one is made.
Result<bool> head_row_exists(StoreConnection& connection, std::string_view sql, std::string_view notebook_id) {
  // EXISTS yields one row holding 0 or 1, so a missing head arrives as false and an error means
  // that the query itself failed.
  auto exists = store_query_value<bool>(connection, sql, {notebook_id});
  if (!exists) return std::unexpected(storage_error_to_app_error(std::move(exists.error())));
  return *exists;
}

Result<void> init_first_draft(StoreConnection& connection, std::string_view notebook_id, bool legacy) {
  auto stored = store_query_row_if_any<std::string>(connection, "SELECT expression FROM drafts WHERE notebook_id=?1",
                                                    {notebook_id});
  if (!stored) return std::unexpected(storage_error_to_app_error(std::move(stored.error())));

  DraftVersion draft;
  draft.id = new_uuid_text();
  draft.notebook_id = std::string(notebook_id);
  if (*stored) draft.text = std::move(std::get<0>(**stored));
  // The origin depends on `legacy` alone: a legacy notebook without a `drafts` row gets an empty
  // text but still LegacyUnattributed.
  draft.origin = legacy ? InputOrigin{input_origin::LegacyUnattributed{}} : InputOrigin{input_origin::Typed{}};
  auto text = wire_write_draft_version_json(draft);
  if (!text) return std::unexpected(invalid_data_error());

  // NULL is the parent and 0 the ordinal, as this version starts the chain. It goes in before the
  // head, so the head never names an id that is not stored yet.
  if (auto done = store_execute_mapped(connection, "INSERT INTO draft_versions VALUES(?1,?2,NULL,?3,0)",
                          {draft.id, notebook_id, std::move(*text)});
      !done) {
    return done;
  }
  return store_execute_mapped(connection, "INSERT INTO current_drafts VALUES(?1,?2)", {notebook_id, draft.id});
}

Result<void> init_first_question(StoreConnection& connection, std::string_view notebook_id) {
  QuestionDraftVersion question;  // about the current mathematics, empty
  question.id = new_uuid_text();
  question.notebook_id = std::string(notebook_id);
  auto text = wire_write_question_draft_version_json(question);
  if (!text) return std::unexpected(invalid_data_error());

  if (auto done = store_execute_mapped(connection, "INSERT INTO question_draft_versions VALUES(?1,?2,NULL,?3,0)",
                          {question.id, notebook_id, std::move(*text)});
      !done) {
    return done;
  }
  return store_execute_mapped(connection, "INSERT INTO current_questions VALUES(?1,?2)", {notebook_id, question.id});
}

// The largest surface any stroke of the notebook was drawn on, but never
// below the minimum paper.
constexpr std::string_view kInitPaperExtentSql =
    "INSERT OR IGNORE INTO paper_extents SELECT ?1,CASE WHEN w>300.0 THEN w ELSE 300.0 END,"
    "CASE WHEN h>280.0 THEN h ELSE 280.0 END FROM (SELECT "
    "COALESCE(MAX(CAST(json_extract(data,'$.surface.width') AS DOUBLE PRECISION)),0) AS w,"
    "COALESCE(MAX(CAST(json_extract(data,'$.surface.height') AS DOUBLE PRECISION)),0) AS h "
    "FROM strokes WHERE notebook_id=?1) m";

}  // namespace

Result<void> store_init_editing_state(StoreConnection& connection, std::string_view notebook_id, bool legacy) {
  auto has_draft =
      head_row_exists(connection, "SELECT EXISTS(SELECT 1 FROM current_drafts WHERE notebook_id=?1)", notebook_id);
  if (!has_draft) return std::unexpected(std::move(has_draft.error()));
  if (!*has_draft) {
    if (auto done = init_first_draft(connection, notebook_id, legacy); !done) return done;
  }

  auto has_question =
      head_row_exists(connection, "SELECT EXISTS(SELECT 1 FROM current_questions WHERE notebook_id=?1)", notebook_id);
  if (!has_question) return std::unexpected(std::move(has_question.error()));
  if (!*has_question) {
    if (auto done = init_first_question(connection, notebook_id); !done) return done;
  }

  // Only the key is given, so the other columns take their table defaults.
  if (auto done = store_execute_mapped(connection, "INSERT OR IGNORE INTO editing_heads(notebook_id) VALUES(?1)", {notebook_id});
      !done) {
    return done;
  }
  // Without strokes MAX is NULL, COALESCE makes it 0 and the minimum wins. Width and height are
  // maximised separately, so 1000x200 and 250x900 give 1000x900, a size that no single stroke had.
  return store_execute_mapped(connection, kInitPaperExtentSql, {notebook_id});
}

}  // namespace kelvra::app
