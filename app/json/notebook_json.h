#pragma once

// The notebook's own records: its header, the versions of the expression and
// question drafts (and the source references an expression draft's text
// gives the items read from it), the undo chain with the selection on each
// side of an edit, the redo frames and the editing head. Declared order (the
// stored text):
//
//   NotebookSummary       id, title, schemaVersion, revision, currentMathRevisionId (null), updatedAt, notation
//   DraftVersion          id, notebookId, parentId (null), text, origin
//   QuestionDraftVersion  context (left out when absent or current), id, notebookId, parentId (null), text
//   Selection             geometrySelection, algebraSelection, documentRevisionId (each left out),
//                         sourceRevisionId, mathRevisionId (null), draftVersionId,
//                         pageCollectionRevisionId, pageReviewStateId (each left out)
//   ViewSelectionPatch    selection (null)
//   NotebookAction        id, notebookId, parentActionId (null), kind, before, after, draftChanged,
//                         createdAt (left out)
//   RedoFrame             actionId, movedDraft, resultingDraftId, movedPageReview, resultingPageReviewId (left out)
//   ActionRef             id, kind
//   EditingHead           headActionId, undo, redo (each null when absent)
//   Mutation              commandId, notebookId, expectedRevision, payload
//   ReceiptAssetRef       _assetId (null)
//   ReceiptReviewRef      _reviewId (null)
//   ReceiptVersionRef     _versionId (null)
//
// Every record skips keys it does not know, except the command envelope
// Mutation: a command with a member the applier does not know is refused
// rather than half understood.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json/ink_json.h"
#include "app/json/question_context_json.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// The notebook store's schema version, reported with every notebook header so
// the front end can tell which records it is looking at.
inline constexpr std::uint32_t kNotebookSchemaVersion = 16;

struct NotebookSummary {
  std::string id;
  std::string title;
  std::uint32_t schema_version = kNotebookSchemaVersion;
  std::uint64_t revision = 0;
  std::optional<std::string> current_math_revision_id;
  std::string updated_at;
  std::string notation = "pt";  // the key of the notebook's notation row

  friend bool operator==(const NotebookSummary&, const NotebookSummary&) = default;
};

// One version of the expression draft.
struct DraftVersion {
  std::string id;
  std::string notebook_id;
  std::optional<std::string> parent_id;  // the version it replaced
  std::string text;
  InputOrigin origin;

  friend bool operator==(const DraftVersion&, const DraftVersion&) = default;
};

// One version of the tutor question draft. A stored version without a
// context reads as about the current mathematics, so the context starts
// there; a version about the current mathematics is stored without one.
struct QuestionDraftVersion {
  std::optional<QuestionContext> context = QuestionContext{question_context::Current{}};
  std::string id;
  std::string notebook_id;
  std::optional<std::string> parent_id;
  std::string text;

  friend bool operator==(const QuestionDraftVersion&, const QuestionDraftVersion&) = default;
};

// What was selected in the notebook at one moment: the heads of its
// records and the selections of the geometry and algebra views, which are
// kept as the JSON those views gave.
struct Selection {
  std::optional<core::JsonBox> geometry_selection;
  std::optional<core::JsonBox> connected_selection;
  std::optional<std::string> document_revision_id;
  std::string source_revision_id;
  std::optional<std::string> math_revision_id;
  std::string draft_version_id;
  std::optional<std::string> page_collection_revision_id;
  std::optional<std::string> page_review_state_id;

  friend bool operator==(const Selection&, const Selection&) = default;
};

// What a history step writes over the geometry or algebra view's state: the
// selection on the step's side (null for none), every other member of the
// state kept.
struct ViewSelectionPatch {
  std::optional<core::JsonBox> selection;
};

// One undoable edit, chained to the one before it.
struct NotebookAction {
  std::string id;
  std::string notebook_id;
  std::optional<std::string> parent_action_id;
  std::string kind;  // as the command applier names the edit
  Selection before;
  Selection after;
  bool draft_changed = false;
  std::optional<std::string> created_at;

  friend bool operator==(const NotebookAction&, const NotebookAction&) = default;
};

// One entry of a notebook's redo list: the undone action and where a redo
// moves the draft and the page review state.
struct RedoFrame {
  std::string action_id;
  bool moved_draft = false;
  std::string resulting_draft_id;
  bool moved_page_review = false;
  std::optional<std::string> resulting_page_review_id;

  friend bool operator==(const RedoFrame&, const RedoFrame&) = default;
};

struct ActionRef {
  std::string id;
  std::string kind;

  friend bool operator==(const ActionRef&, const ActionRef&) = default;
};

// What undo and redo would do now.
struct EditingHead {
  std::optional<std::string> head_action_id;
  std::optional<ActionRef> undo;  // the head action
  std::optional<ActionRef> redo;  // the action of the last redo frame

  friend bool operator==(const EditingHead&, const EditingHead&) = default;
};

// The envelope of one notebook command. The front end builds it; the payload
// is read later by the command it names.
struct Mutation {
  std::string command_id;
  std::string notebook_id;
  std::uint64_t expected_revision = 0;
  core::JsonBox payload;  // kept as given, a null included

  friend bool operator==(const Mutation&, const Mutation&) = default;
};

// What a stored command receipt keeps in place of a bulky record: the
// record's id exactly as the answer held it, or null when it had none. The
// records themselves are read again by id when the receipt is replayed, so a
// receipt stays small however large the images, strokes or drafts are.
struct ReceiptAssetRef {
  core::JsonBox asset_id;  // an image asset of a page entry
  friend bool operator==(const ReceiptAssetRef&, const ReceiptAssetRef&) = default;
};
struct ReceiptReviewRef {
  core::JsonBox review_id;  // the page review state
  friend bool operator==(const ReceiptReviewRef&, const ReceiptReviewRef&) = default;
};
struct ReceiptVersionRef {
  core::JsonBox version_id;  // an expression or question draft version
  friend bool operator==(const ReceiptVersionRef&, const ReceiptVersionRef&) = default;
};

const core::JsonRecord<NotebookSummary>& json_record(core::JsonType<NotebookSummary>);
const core::JsonRecord<DraftVersion>& json_record(core::JsonType<DraftVersion>);
const core::JsonRecord<QuestionDraftVersion>& json_record(core::JsonType<QuestionDraftVersion>);
const core::JsonRecord<Selection>& json_record(core::JsonType<Selection>);
const core::JsonRecord<ViewSelectionPatch>& json_record(core::JsonType<ViewSelectionPatch>);
const core::JsonRecord<NotebookAction>& json_record(core::JsonType<NotebookAction>);
const core::JsonRecord<RedoFrame>& json_record(core::JsonType<RedoFrame>);
const core::JsonRecord<ActionRef>& json_record(core::JsonType<ActionRef>);
const core::JsonRecord<EditingHead>& json_record(core::JsonType<EditingHead>);
const core::JsonRecord<Mutation>& json_record(core::JsonType<Mutation>);
const core::JsonRecord<ReceiptAssetRef>& json_record(core::JsonType<ReceiptAssetRef>);
const core::JsonRecord<ReceiptReviewRef>& json_record(core::JsonType<ReceiptReviewRef>);
const core::JsonRecord<ReceiptVersionRef>& json_record(core::JsonType<ReceiptVersionRef>);

nlohmann::json wire_write_notebook_value(const NotebookSummary& notebook);
nlohmann::json wire_write_draft_version_value(const DraftVersion& draft);
core::JsonResult<std::string> wire_write_draft_version_json(const DraftVersion& draft);
nlohmann::json wire_write_question_draft_version_value(const QuestionDraftVersion& draft);
core::JsonResult<std::string> wire_write_question_draft_version_json(const QuestionDraftVersion& draft);
core::JsonResult<std::string> wire_write_notebook_action_json(const NotebookAction& action);
nlohmann::json wire_write_redo_frame_list_value(const std::vector<RedoFrame>& frames);
core::JsonResult<std::string> wire_write_redo_frame_list_json(const std::vector<RedoFrame>& frames);
nlohmann::json wire_write_editing_head_value(const EditingHead& head);
core::JsonResult<std::string> wire_write_selection_json(const Selection& selection);

// The source references of the text of a draft version: one typed reference
// for typed and legacy text, one ink reference for ink (candidateId null when
// no candidate was chosen), and one page reference per passage, in the
// origin's order, for text taken from pages. Never fails.
std::vector<nlohmann::json> source_refs_of_input(const DraftVersion& draft);

// The whole-text readers of the stored records are in app/json/stored_readers.h.
core::JsonResult<Mutation> wire_read_mutation_value(const nlohmann::json& value);

// Key positions in declared order. Selection and NotebookAction skip other
// keys (the position one past their last field); Mutation refuses them.
inline constexpr std::size_t kSelectionOtherField = 8;
inline constexpr std::size_t kNotebookActionOtherField = 8;
std::size_t wire_read_selection_field(std::string_view key);
std::size_t wire_read_notebook_action_field(std::string_view key);
core::JsonResult<std::size_t> wire_read_mutation_field(std::string_view key);

}  // namespace kelvra::app
