/*
 * Declares one table per notebook record that ties JSON keys to struct members, and builds the
 * readers and writers on those tables. The generic core functions work from the json_record
 * overload for a type, so reading, text writing, value writing and key lookup share one list of
 * fields. The order of entries is both the key order of the stored text and the position the key
 * lookups return, so moving an entry changes both. Two records need more than a table: the
 * question draft has its own codec and omission test for the context, and the command envelope
 * carries its payload around the reader.
 */
#include "app/json/notebook_json.h"

#include <utility>
#include <variant>
#include <vector>

#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/json/name_match.h"

namespace kelvra::app {

using core::JsonFieldOptions;
using core::JsonOmit;
using core::JsonPresence;
using core::JsonUnknownKeys;
using core::json_field;

namespace {

// The question draft's context: absent reads as the member's default (the
// current mathematics), but a null is no context at all and is refused as
// the family refuses any non-record.
struct PresentQuestionContextCodec {
  using Inner = core::JsonCodec<QuestionContext>;
  // Inner gets the node even when it is null, so a null fails there instead of becoming an empty
  // optional. The result is assigned only after a full read; on failure `out` keeps what it held.
  static bool read(const core::JsonNode& node, core::JsonReadContext& context, std::optional<QuestionContext>& out) {
    QuestionContext value;
    if (!Inner::read(node, context, value)) return false;
    out = std::move(value);
    return true;
  }
  // Only reading differs from a plain optional, so both writers hand over to the optional codec.
  static void write_text(const std::optional<QuestionContext>& value, core::JsonTextWriter& writer) {
    core::JsonOptionalCodec<Inner>::write_text(value, writer);
  }
  static nlohmann::json write_value(const std::optional<QuestionContext>& value) {
    return core::JsonOptionalCodec<Inner>::write_value(value);
  }
};

// A draft about the current mathematics is stored without `context`, as is one
// without any context: a reader takes the missing key as the current
// mathematics, so both read back as they were meant.
core::JsonFieldOps question_draft_context_field() {
  auto field = json_field<&QuestionDraftVersion::context, PresentQuestionContextCodec>(
      "context", {JsonPresence::Defaulted, JsonOmit::WhenAbsent});
  // Replaces the omission test with a wider one: nullopt and Current are both left out, while a
  // WorkingStep is written. The record arrives as an untyped pointer, so the cast holds only while
  // this field is used in the QuestionDraftVersion table.
  field.omitted = [](const void* record) {
    const auto& context = static_cast<const QuestionDraftVersion*>(record)->context;
    return !context.has_value() || std::holds_alternative<question_context::Current>(*context);
  };
  return field;
}

}  // namespace

// The table is built on the first call and shared by later ones; C++ runs that initialization once
// even when threads arrive together. currentMathRevisionId has no omission option, so an absent id
// is written as null instead of being dropped.
const core::JsonRecord<NotebookSummary>& json_record(core::JsonType<NotebookSummary>) {
  static const core::JsonRecord<NotebookSummary> record(
      "NotebookSummary", JsonUnknownKeys::Skip,
      {json_field<&NotebookSummary::id>("id"), json_field<&NotebookSummary::title>("title"),
       json_field<&NotebookSummary::schema_version>("schemaVersion"),
       json_field<&NotebookSummary::revision>("revision"),
       json_field<&NotebookSummary::current_math_revision_id>("currentMathRevisionId"),
       json_field<&NotebookSummary::updated_at>("updatedAt"), json_field<&NotebookSummary::notation>("notation")});
  return record;
}

// A missing parentId reads as no parent, since the member is optional, while a missing origin or
// text fails the read.
const core::JsonRecord<DraftVersion>& json_record(core::JsonType<DraftVersion>) {
  static const core::JsonRecord<DraftVersion> record(
      "DraftVersion", JsonUnknownKeys::Skip,
      {json_field<&DraftVersion::id>("id"), json_field<&DraftVersion::notebook_id>("notebookId"),
       json_field<&DraftVersion::parent_id>("parentId"), json_field<&DraftVersion::text>("text"),
       json_field<&DraftVersion::origin>("origin")});
  return record;
}

// The context entry comes first, so its key leads the text whenever it is written. When the key is
// missing, the struct's own default, Current, stays in place.
const core::JsonRecord<QuestionDraftVersion>& json_record(core::JsonType<QuestionDraftVersion>) {
  static const core::JsonRecord<QuestionDraftVersion> record(
      "QuestionDraftVersion", JsonUnknownKeys::Skip,
      {question_draft_context_field(), json_field<&QuestionDraftVersion::id>("id"),
       json_field<&QuestionDraftVersion::notebook_id>("notebookId"),
       json_field<&QuestionDraftVersion::parent_id>("parentId"), json_field<&QuestionDraftVersion::text>("text")});
  return record;
}

// mathRevisionId is the one optional id here that is written as null; the other absent optionals
// lose their key. The member connected_selection is stored under "algebraSelection". The eight
// entries take positions 0 to 7, so adding one means raising kSelectionOtherField too.
const core::JsonRecord<Selection>& json_record(core::JsonType<Selection>) {
  static const core::JsonRecord<Selection> record(
      "Selection", JsonUnknownKeys::Skip,
      {json_field<&Selection::geometry_selection>("geometrySelection", core::kJsonNullablePresent),
       json_field<&Selection::connected_selection>("algebraSelection", core::kJsonNullablePresent),
       json_field<&Selection::document_revision_id>("documentRevisionId", core::kJsonNullablePresent),
       json_field<&Selection::source_revision_id>("sourceRevisionId"),
       json_field<&Selection::math_revision_id>("mathRevisionId"),
       json_field<&Selection::draft_version_id>("draftVersionId"),
       json_field<&Selection::page_collection_revision_id>("pageCollectionRevisionId", core::kJsonLeftOutWhenAbsent),
       json_field<&Selection::page_review_state_id>("pageReviewStateId", core::kJsonLeftOutWhenAbsent)});
  return record;
}

// No omission option is set, so an empty selection is written as an explicit null. That null is
// what clears the view's selection.
const core::JsonRecord<ViewSelectionPatch>& json_record(core::JsonType<ViewSelectionPatch>) {
  static const core::JsonRecord<ViewSelectionPatch> record(
      "ViewSelectionPatch", JsonUnknownKeys::Skip, {json_field<&ViewSelectionPatch::selection>("selection")});
  return record;
}

// Both sides go through Selection's table, so a change there also changes the text of stored
// actions. createdAt is at position 7, and kNotebookActionOtherField has to stay one past the last
// entry.
const core::JsonRecord<NotebookAction>& json_record(core::JsonType<NotebookAction>) {
  static const core::JsonRecord<NotebookAction> record(
      "NotebookAction", JsonUnknownKeys::Skip,
      {json_field<&NotebookAction::id>("id"), json_field<&NotebookAction::notebook_id>("notebookId"),
       json_field<&NotebookAction::parent_action_id>("parentActionId"), json_field<&NotebookAction::kind>("kind"),
       json_field<&NotebookAction::before>("before"), json_field<&NotebookAction::after>("after"),
       json_field<&NotebookAction::draft_changed>("draftChanged"),
       json_field<&NotebookAction::created_at>("createdAt", core::kJsonLeftOutWhenAbsent)});
  return record;
}

// movedPageReview is written even when false, whereas resultingPageReviewId appears only when it
// has a value.
const core::JsonRecord<RedoFrame>& json_record(core::JsonType<RedoFrame>) {
  static const core::JsonRecord<RedoFrame> record(
      "RedoFrame", JsonUnknownKeys::Skip,
      {json_field<&RedoFrame::action_id>("actionId"), json_field<&RedoFrame::moved_draft>("movedDraft"),
       json_field<&RedoFrame::resulting_draft_id>("resultingDraftId"),
       // A frame without movedPageReview reads as not moving the page review.
       json_field<&RedoFrame::moved_page_review>("movedPageReview", {JsonPresence::Defaulted, JsonOmit::Never}),
       json_field<&RedoFrame::resulting_page_review_id>("resultingPageReviewId", core::kJsonLeftOutWhenAbsent)});
  return record;
}

const core::JsonRecord<ActionRef>& json_record(core::JsonType<ActionRef>) {
  static const core::JsonRecord<ActionRef> record(
      "ActionRef", JsonUnknownKeys::Skip, {json_field<&ActionRef::id>("id"), json_field<&ActionRef::kind>("kind")});
  return record;
}

// A default-constructed head writes three nulls, which says there is nothing to undo or redo.
const core::JsonRecord<EditingHead>& json_record(core::JsonType<EditingHead>) {
  static const core::JsonRecord<EditingHead> record(
      "EditingHead", JsonUnknownKeys::Skip,
      {json_field<&EditingHead::head_action_id>("headActionId"), json_field<&EditingHead::undo>("undo"),
       json_field<&EditingHead::redo>("redo")});
  return record;
}

// The payload key has to be present, but its value may be null; wire_read_mutation_value depends
// on that difference.
const core::JsonRecord<Mutation>& json_record(core::JsonType<Mutation>) {
  static const core::JsonRecord<Mutation> record(
      "Mutation", JsonUnknownKeys::Refuse,
      {json_field<&Mutation::command_id>("commandId"), json_field<&Mutation::notebook_id>("notebookId"),
       json_field<&Mutation::expected_revision>("expectedRevision"), json_field<&Mutation::payload>("payload")});
  return record;
}

// A reference without its key reads as null, the same as a record that had no
// id: replay treats both as nothing to read back.
const core::JsonRecord<ReceiptAssetRef>& json_record(core::JsonType<ReceiptAssetRef>) {
  static const core::JsonRecord<ReceiptAssetRef> record(
      "ReceiptAssetRef", JsonUnknownKeys::Skip,
      {json_field<&ReceiptAssetRef::asset_id>("_assetId", core::kJsonDefaulted)});
  return record;
}

const core::JsonRecord<ReceiptReviewRef>& json_record(core::JsonType<ReceiptReviewRef>) {
  static const core::JsonRecord<ReceiptReviewRef> record(
      "ReceiptReviewRef", JsonUnknownKeys::Skip,
      {json_field<&ReceiptReviewRef::review_id>("_reviewId", core::kJsonDefaulted)});
  return record;
}

// Because unknown keys are skipped and the one key is defaulted, an object without "_versionId"
// reads as a null reference and not as an error.
const core::JsonRecord<ReceiptVersionRef>& json_record(core::JsonType<ReceiptVersionRef>) {
  static const core::JsonRecord<ReceiptVersionRef> record(
      "ReceiptVersionRef", JsonUnknownKeys::Skip,
      {json_field<&ReceiptVersionRef::version_id>("_versionId", core::kJsonDefaulted)});
  return record;
}

// The value writers return nlohmann::json, whose objects keep their keys sorted, so the table's
// order is lost in this form.
nlohmann::json wire_write_notebook_value(const NotebookSummary& notebook) { return core::write_json_value(notebook); }
nlohmann::json wire_write_draft_version_value(const DraftVersion& draft) { return core::write_json_value(draft); }
// The text form keeps the table's order. It returns a JsonResult, so a caller has to check it
// before using the string.
core::JsonResult<std::string> wire_write_draft_version_json(const DraftVersion& draft) {
  return core::write_json_text(draft);
}
// The context is left out by the same test in the value form and in the text form.
nlohmann::json wire_write_question_draft_version_value(const QuestionDraftVersion& draft) {
  return core::write_json_value(draft);
}
core::JsonResult<std::string> wire_write_question_draft_version_json(const QuestionDraftVersion& draft) {
  return core::write_json_text(draft);
}
core::JsonResult<std::string> wire_write_notebook_action_json(const NotebookAction& action) {
  return core::write_json_text(action);
}
nlohmann::json wire_write_redo_frame_list_value(const std::vector<RedoFrame>& frames) {
  return core::write_json_value(frames);
}
core::JsonResult<std::string> wire_write_redo_frame_list_json(const std::vector<RedoFrame>& frames) {
  return core::write_json_text(frames);
}
nlohmann::json wire_write_editing_head_value(const EditingHead& head) { return core::write_json_value(head); }
core::JsonResult<std::string> wire_write_selection_json(const Selection& selection) {
  return core::write_json_text(selection);
}

// Splits the payload off only when it is an object or an array. A missing payload, a scalar or
// null payload, and a value such as `["c","n",1]` go to the ordinary reader whole, which reports
// errors in its usual words.
core::JsonResult<Mutation> wire_read_mutation_value(const nlohmann::json& value) {
  const nlohmann::json* payload = core::json_member(value, "payload");
  if (payload == nullptr || !payload->is_structured()) return core::read_json_value<Mutation>(value);
  // The payload is kept as given: only the envelope goes through the
  // reader, and a large payload (a chunk of an upload, 65,536 numbers) is
  // copied once instead of being walked into the reader's tree and back.
  nlohmann::json envelope = nlohmann::json::object();
  // get_ref throws unless `value` is an object, which having found a "payload" member implies.
  // Unknown members are copied along with the known ones, so the reader still sees and refuses
  // them.
  for (const auto& [key, member] : value.get_ref<const nlohmann::json::object_t&>()) {
    if (key != "payload") envelope.emplace(key, member);
  }
  // The null holds the payload's place: without the key, the reader would report a missing field
  // for every structured payload.
  envelope.emplace("payload", nullptr);
  auto mutation = core::read_json_value<Mutation>(envelope);
  // The real payload goes in only after the envelope has read; otherwise the envelope's own error
  // is returned.
  if (mutation) mutation->payload = *payload;
  return mutation;
}

// Chooses by the kind of origin the variant holds. An origin with two page passages gives two
// references and one with no passages gives an empty list, while ink and typed text give exactly
// one. A new kind of origin falls into the last branch and counts as typed unless it gets a branch
// of its own.
std::vector<nlohmann::json> source_refs_of_input(const DraftVersion& draft) {
  std::vector<nlohmann::json> sources;
  if (const auto* ink = std::get_if<input_origin::Ink>(&draft.origin)) {
    // nlohmann::json builds an object from a list of pairs that each start with a string. Both
    // arms of the candidate choice are JSON values, so a missing candidate keeps its key with a
    // null.
    sources.push_back({{"kind", "ink"},
                       {"sourceRevisionId", ink->source_revision_id},
                       {"candidateId", ink->candidate_id ? nlohmann::json(*ink->candidate_id) : nlohmann::json()},
                       {"draftVersionId", draft.id}});
  } else if (const auto* pages = std::get_if<input_origin::Pages>(&draft.origin)) {
    // A page reference is the passage's own JSON with "kind" set on it; unlike the other branches,
    // this one adds no draftVersionId.
    for (const PagePassage& passage : pages->passages) {
      nlohmann::json source = wire_write_page_passage_value(passage);
      source["kind"] = "page";
      sources.push_back(std::move(source));
    }
  } else {
    sources.push_back({{"kind", "typed"}, {"draftVersionId", draft.id}});
  }
  return sources;
}

// The match is by exact case, and a failed match becomes the position past the last field:
// "SourceRevisionId" gives 8, "sourceRevisionId" gives 3.
std::size_t wire_read_selection_field(std::string_view key) {
  return core::match_json_record_field<Selection>(key).value_or(kSelectionOtherField);
}
std::size_t wire_read_notebook_action_field(std::string_view key) {
  return core::match_json_record_field<NotebookAction>(key).value_or(kNotebookActionOtherField);
}
// The error is passed on here, because an unknown member of a command has to be refused and has no
// position to stand for it.
core::JsonResult<std::size_t> wire_read_mutation_field(std::string_view key) {
  return core::match_json_record_field<Mutation>(key);
}

}  // namespace kelvra::app
