#pragma once

// Reads of a notebook's current state. The notebook row names the current ink
// source and mathematics; head rows name the current drafts, the undo
// position and the writing surface. Every read takes the store's connection
// (inside the caller's transaction when there is one); a required head row
// that is missing is a storage failure, a stored record that does not decode
// is invalid_data.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/errors.h"
#include "app/json/ink_json.h"
#include "app/json/math_json.h"
#include "app/json/notebook_json.h"
#include "app/store/source_revisions.h"
#include "app/store/sql.h"

namespace kelvra::app {

// The undo position of a notebook as stored: the head action (none before
// the first undoable edit) and the redo stack, oldest frame first.
struct EditingPosition {
  std::optional<std::string> head_action_id;
  std::vector<RedoFrame> redo;

  friend bool operator==(const EditingPosition&, const EditingPosition&) = default;
};

// A revision's stored analysis.
struct StoredMathResult {
  core::MathResult result;
  std::optional<Evaluation> evaluation;
};

// The notebook row; not_found "This notebook is unavailable." when absent.
Result<NotebookSummary> store_read_notebook(StoreConnection& connection, std::string_view notebook_id);
// Sets the notebook's revision and stamps it as updated now; answers the
// notebook as it then stands.
Result<NotebookSummary> store_raise_notebook_revision(StoreConnection& connection, std::string_view notebook_id,
                                                      std::int64_t revision);
// Every notebook row, most recently updated first (ties by id).
Result<std::vector<NotebookSummary>> store_read_all_notebooks(StoreConnection& connection);
Result<SourceRevision> store_read_current_source(StoreConnection& connection, std::string_view notebook_id);
// The same as the connection keeps it, for readers that would otherwise copy
// a long list of strokes.
Result<std::shared_ptr<const ResolvedSource>> store_read_current_resolved_source(StoreConnection& connection,
                                                                                std::string_view notebook_id);
// Makes the current source followed by `change` (giving `active_stroke_ids`)
// the current source; an empty change keeps the current one. Answers the
// revision that is current afterwards.
Result<std::shared_ptr<const ResolvedSource>> store_save_source_change(StoreConnection& connection,
                                                                       std::string_view notebook_id,
                                                                       std::vector<std::string> active_stroke_ids,
                                                                       const SourceListChange& change,
                                                                       std::int64_t ordinal);
// Makes `active_stroke_ids` the current source unless the current revision
// already lists exactly these ids in this order; answers the revision that is
// current afterwards.
Result<SourceRevision> store_save_source_revision(StoreConnection& connection, std::string_view notebook_id,
                                                  const std::vector<std::string>& active_stroke_ids,
                                                  std::int64_t ordinal);
Result<Surface> store_read_paper_extent(StoreConnection& connection, std::string_view notebook_id);
Result<DraftVersion> store_read_current_draft(StoreConnection& connection, std::string_view notebook_id);
// After the notebook's current draft was written as `draft`: what reading it
// would answer, kept as if it had been read.
void store_keep_current_draft(StoreConnection& connection, std::string_view notebook_id, const DraftVersion& draft);
// The current question draft with its authoritative context.
Result<QuestionDraftVersion> store_read_current_question(StoreConnection& connection, std::string_view notebook_id);
Result<EditingPosition> store_read_editing_head(StoreConnection& connection, std::string_view notebook_id);
Result<ActionRef> store_read_action_summary(StoreConnection& connection, std::string_view notebook_id,
                                            std::string_view action_id);
// The summary of an action this connection has just inserted.
void store_keep_recorded_action_summary(StoreConnection& connection, std::string_view notebook_id,
                                        const ActionRef& summary);
Result<EditingHead> store_read_editing_view(StoreConnection& connection, std::string_view notebook_id);
// None for no id or no stored analysis.
Result<std::optional<StoredMathResult>> store_load_math_result(StoreConnection& connection,
                                                               const std::optional<std::string>& math_id);
Result<std::optional<InputOrigin>> store_read_math_input_origin(StoreConnection& connection,
                                                                const std::optional<std::string>& math_id);
// With a source revision id: the newest recognition request of that source,
// whatever its status; without: the newest pending one.
Result<std::optional<RecognitionAttempt>> store_read_recognition_attempt(
    StoreConnection& connection, std::string_view notebook_id, const std::optional<std::string>& source_revision_id);

// What is current in the notebook now (heads, document, view selections).
// Read again only once something in the store has changed since the last
// reading.
Result<Selection> store_read_notebook_selection(StoreConnection& connection, std::string_view notebook_id);
// Keeps `selection` as the notebook's current one, for a caller whose later
// writes touch nothing the selection is read from.
void store_keep_notebook_selection(StoreConnection& connection, std::string_view notebook_id,
                                   const Selection& selection);

}  // namespace kelvra::app
