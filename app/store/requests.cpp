/*
 * Admits, streams and finishes the requests a notebook makes of the tutor, a guide or source
 * recognition. The request commands in the table meet in `admit_request`, which fills an
 * `Admission` through a step for its kind, checks sizes, and then writes the pending request row,
 * the guide attempt and a user and tutor message pair that share the request id. Later
 * `store_append_tutor_text` grows the tutor message piece by piece, and `store_finish_request`
 * ends message and request together and raises the notebook revision. The streaming path shares
 * one mutex-guarded slot across the process, and it checks the slot against the row before relying
 * on it.
 */
#include "app/store/requests.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/identity/connected.h"
#include "app/identity/counting.h"
#include "app/identity/data.h"
#include "app/identity/geometry.h"
#include "app/identity/integers.h"
#include "app/identity/logic.h"
#include "app/identity/probability.h"
#include "app/identity/scalar.h"
#include "app/identity/sequences.h"
#include "app/json/errors_json.h"
#include "app/json/guide_json.h"
#include "app/json/logic_json.h"
#include "app/json/math_document_json.h"
#include "app/json/question_context_json.h"
#include "app/json/tutor_json.h"
#include "app/json/tutor_request.h"
#include "app/math/identity.h"
#include "app/store/drafts.h"
#include "app/store/guide_store.h"
#include "app/store/receipts.h"
#include "app/store/recognition.h"
#include "app/store/record_readers.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/text/unicode_classes.h"
#include "core/text/utf8.h"

namespace kelvra::app {
namespace {

constexpr std::string_view kRequestPendingMessage =
    "A response is already in progress. Wait or stop it before requesting another.";
// Both stale messages go out under the code `stale_math_revision`. This one answers a question
// about the current mathematics, the next one a question tied to a step of a guide.
constexpr std::string_view kStaleMathMessage =
    "The mathematical context changed. Send the question with its current context.";
constexpr std::string_view kStaleStepMessage = "This question's step context changed.";

// The statuses `store_finish_request` accepts. "pending" and "streaming" are absent, so a request
// cannot be finished into a state that still counts as running.
constexpr std::array<std::string_view, 5> kTerminalStatuses = {"failed", "complete", "canceled", "incomplete",
                                                               "interrupted"};
// A textual terminal reason outside this list is stored as "protocol_incomplete", so readers of
// the metadata meet a closed set of words.
constexpr std::array<std::string_view, 9> kTerminalReasons = {
    "stop",          "length",         "filtered",           "app_stopped",         "network_error",
    "user_canceled", "response_limit", "protocol_incomplete", "provider_interrupted"};

// For these profiles `prepare_retry` leaves the math id empty. `kPolynomialGuideProfileId` is
// absent on purpose of the check in `check_guide_anchor`, which compares the admission's math id
// with the anchor's revision and would refuse an empty one.
constexpr std::array<std::string_view, 10> kVersionAnchoredProfiles = {
    kScalarAlgebraProfileId,     kConnectedAlgebraProfileId, kLogicProfileId,
    kRealFunctionsProfileId,     kEuclideanPlaneProfileId,   kIntegerNumberTheoryProfileId,
    kRationalSequencesProfileId, kFiniteCountingProfileId,   kFiniteProbabilityProfileId,
    kFiniteDataProfileId};

AppError revision_limit_error() { return new_app_error("invalid_request", "Notebook revision limit reached."); }

// The size is a template parameter so that the status, reason and profile lists, which differ in
// length, share one search. The match is exact and case-sensitive.
template <std::size_t N>
bool is_one_of(std::string_view text, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), text) != names.end();
}

// UTF-8 continuation bytes have 10 as their top two bits. In "é", bytes C3 A9, C3 masks to C0 and
// starts a character, while A9 masks to 80 and continues it.
bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U; }

// The text without leading and trailing Unicode white space.
std::string trim_white_space(std::string_view text) {
  // The scans below step by whole characters and need valid UTF-8. Invalid text is repaired and
  // trimmed in a second call, so the result then holds the repaired text, not the original bytes.
  // The recursion ends because the repaired text passes the check.
  if (!core::is_valid_utf8(text)) return trim_white_space(core::utf8_lossy(text));
  // Takes the offset of a character's first byte and returns the character with the offset just
  // after it. Starting in the middle of a character would decode a fragment.
  auto decode_at = [&](std::size_t at) {
    std::size_t end = at + 1;
    while (end < text.size() && is_continuation_byte(text[end])) ++end;
    const std::u32string scalar = core::utf8_to_scalars(text.substr(at, end - at));
    return std::pair<char32_t, std::size_t>(scalar.empty() ? U'\0' : scalar.front(), end);
  };
  // If the text is white space throughout, `begin` reaches the end here, the backward loop does
  // not run and the result is empty.
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto [scalar, next] = decode_at(begin);
    if (!core::is_unicode_white_space(scalar)) break;
    begin = next;
  }
  std::size_t end = text.size();
  // Walks back one character at a time, from its last byte to its first. For "é " (C3 A9 20) `end`
  // starts at 3, the space moves it to 2, then the lead is found at 0, "é" is not white space, and
  // the first two bytes are kept.
  while (end > begin) {
    std::size_t lead = end - 1;
    while (lead > begin && is_continuation_byte(text[lead])) --lead;
    if (!core::is_unicode_white_space(decode_at(lead).first)) break;
    end = lead;
  }
  return std::string(text.substr(begin, end - begin));
}

// Decides two things: whether a question is empty, and whether an answer that failed had produced
// text worth keeping.
bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

// The first four kinds are stored as 'tutor' requests and get a message pair. `Recognize` is
// stored as 'recognition' and gets no messages.
enum class RequestKind { AskTutor, ContinueTutor, StartGuide, RetryGuide, Recognize };

bool is_guide(RequestKind kind) { return kind == RequestKind::StartGuide || kind == RequestKind::RetryGuide; }

// What one admission settles before it writes anything.
struct Admission {
  RequestKind kind = RequestKind::AskTutor;
  std::string request_id;
  // Starts from the notebook's math revision in some cases and may be replaced, or emptied, by the
  // step for the request's kind. Empty is a valid outcome and is stored as null.
  std::optional<std::string> math_id;
  // A private copy of the prepared context, because a continuation adds members to it before it is
  // measured and stored.
  nlohmann::json tutor_context = nlohmann::json::object();
  nlohmann::json question_draft_version_id;  // the payload's value, null when absent
  std::string question;
  // Set by `prepare_retry` alone; it links the new attempt to the one it repeats.
  std::optional<std::string> retry_of;
  // Set for a recognition alone, from the payload of the source being read.
  std::optional<std::string> source_hash;
};

// The profile id of a guide anchor given as JSON, when it has one.
std::optional<std::string> anchor_profile_id(const nlohmann::json& anchor) {
  return core::json_optional_text(core::json_member_or_null(anchor, "profile"), "id");
}

// Whether a question draft's context may start a guide: the contexts that
// name settled mathematics (an object of a construction among them), not a
// reading, a working step or a step of another guide.
bool context_allows_guide(const QuestionContext& context) {
  return !std::holds_alternative<question_context::SourceReading>(context) &&
         !std::holds_alternative<question_context::WorkingStep>(context) &&
         !std::holds_alternative<question_context::GuideStep>(context);
}

// Takes the question from the saved draft, not from the payload's own text, and refuses it when
// the mathematics it was asked about no longer matches. May replace `admission.math_id` with the
// revision of a guide step.
Result<void> prepare_question_from_draft(CommandFrame& frame, StoreConnection& connection, Admission& admission,
                                         const TutorRequestPayload& request, const std::string& draft_id) {
  const std::string& notebook_id = frame.notebook_id();
  auto draft = store_read_question_draft_version(connection, notebook_id, draft_id);
  if (!draft) return std::unexpected(std::move(draft.error()));
  admission.question = std::move(draft->text);

  auto context = store_read_question_context(connection, notebook_id, draft_id);
  if (!context) return std::unexpected(std::move(context.error()));
  if (admission.kind == RequestKind::StartGuide && !context_allows_guide(*context)) {
    return std::unexpected(new_app_error(
        "invalid_request", "Return this question to current mathematics before requesting a guide."));
  }

  auto resolved = store_resolve_guide_step(connection, notebook_id, *context);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  const nlohmann::json& payload_math =
      request.math_revision_id ? static_cast<const nlohmann::json&>(*request.math_revision_id) : core::json_null();
  // Both parts are needed: a guide step context that resolves to nothing is held to the current
  // mathematics like an ordinary question.
  const bool names_guide_step = std::holds_alternative<question_context::GuideStep>(*context) && *resolved;
  if (!names_guide_step) {
    // An absent payload id compares like JSON null, so presence is tested separately. A payload
    // that omits the id is refused here even when the notebook has no math revision and null would
    // have matched.
    const bool payload_has_math = request.math_revision_id.has_value();
    const auto& current = frame.notebook.current_math_revision_id;
    // A guide anchored on an item or a group is captured without a math
    // revision (null): there is nothing of it the current revision can outdate.
    const nlohmann::json& captured = core::json_member_or_null(admission.tutor_context, "mathematicalRevisionId");
    const bool context_stale = captured.is_string() && optional_text_differs(current, captured);
    if (!payload_has_math || optional_text_differs(current, payload_math) || context_stale) {
      return std::unexpected(new_app_error("stale_math_revision", kStaleMathMessage));
    }
  } else {
    // A question about a guide step keeps the step's own revision, which may be older than the
    // notebook's current one. The payload must name that revision, and the captured context must
    // equal the draft's context member for member. If the step has no revision, a null or absent
    // payload id matches.
    admission.math_id = core::json_optional_text(**resolved, "mathematicalRevisionId");
    if (optional_text_differs(admission.math_id, payload_math) ||
        core::json_member_or_null(admission.tutor_context, "questionContext") != wire_write_question_context_value(*context)) {
      return std::unexpected(new_app_error("stale_math_revision", kStaleStepMessage));
    }
  }

  if (admission.kind == RequestKind::StartGuide) {
    const nlohmann::json& anchor = core::json_member_or_null(admission.tutor_context, "guideAnchor");
    // A polynomial guide needs an accepted revision, and the anchor must name the same one the
    // admission carries. Other profiles skip this test because their anchors need not name a math
    // revision.
    if (anchor_profile_id(anchor) == kPolynomialGuideProfileId &&
        (!admission.math_id || optional_text_differs(admission.math_id, core::json_member_or_null(anchor, "mathRevisionId")))) {
      return std::unexpected(new_app_error("invalid_request", "Accept mathematics before requesting a guide."));
    }
  }

  // Sending the question that stands in the question box empties the box.
  if (draft_id == frame.question_draft.id) {
    // The emptied box is saved under the revision this command creates and with a `Current`
    // context, so the next question does not inherit the item or step of the one just sent.
    auto saved = store_save_question_draft(connection, notebook_id, "", frame.new_revision,
                                           QuestionContext{question_context::Current{}});
    if (!saved) return std::unexpected(std::move(saved.error()));
  }
  return {};
}

// Continues an answer that was cut off. The question and math id come from the earlier exchange,
// so the notebook's current revision plays no part, and the payload supplies just the message id.
Result<void> prepare_continuation(CommandFrame& frame, StoreConnection& connection, Admission& admission,
                                  const TutorRequestPayload& request) {
  const std::string& notebook_id = frame.notebook_id();
  auto message_id = require_text_member(request.message_id, "messageId");
  if (!message_id) return std::unexpected(std::move(message_id.error()));
  auto message = store_read_tutor_message(connection, notebook_id, *message_id);
  if (!message) return std::unexpected(std::move(message.error()));
  if (message->guide_id) {
    return std::unexpected(new_app_error(
        "invalid_request", "Request a new guide attempt instead of continuing a structured response."));
  }
  // "incomplete" is either passed to `store_finish_request` directly or chosen there when a failed
  // answer already had text. Pending, complete and canceled answers are refused.
  if (message->role != "tutor" || message->status != "incomplete") {
    return std::unexpected(new_app_error("invalid_request", "Only an incomplete answer can be continued."));
  }
  // This row is written when the answer ends. It may be absent, and then the continuation goes
  // ahead; when present, an answer stopped as "filtered" cannot be continued.
  auto metadata = store_query_row_if_any<std::string>(
      connection, "SELECT data FROM message_metadata WHERE message_id=?1", {*message_id});
  if (!metadata) return std::unexpected(storage_error_to_app_error(std::move(metadata.error())));
  if (*metadata) {
    auto value = parse_stored_json(std::get<0>(**metadata));
    if (!value) return std::unexpected(std::move(value.error()));
    if (core::json_member_or_null(*value, "terminalReason") == "filtered") {
      return std::unexpected(new_app_error("invalid_request", "Edit the question before asking again."));
    }
  }
  // The message leads to its request, and the request to the user message that holds the question.
  // Since `insert_tutor_messages` stores the question again with each continuation, a continuation
  // of a continuation finds it the same way.
  auto request_id = store_query_value<std::string>(
      connection, "SELECT request_id FROM messages WHERE id=?1 AND notebook_id=?2", {*message_id, notebook_id});
  if (!request_id) return std::unexpected(storage_error_to_app_error(std::move(request_id.error())));
  auto question = store_read_request_question(connection, *request_id);
  if (!question) return std::unexpected(std::move(question.error()));
  admission.question = std::move(*question);
  admission.math_id = message->math_revision_id;
  admission.tutor_context["continuationOf"] = *message_id;
  // Just the tail of the answer is sent along, cut by Unicode scalars so no character is split. It
  // is added before the context is measured in `admit_request`, so it counts toward the context
  // limit.
  admission.tutor_context["partialText"] = std::string(core::last_scalars(message->text, kContinuationPartialChars));
  return {};
}

// Repeats an earlier guide attempt with its question, draft version and math id. The anchor of the
// new attempt is not copied from the old one: `insert_guide_attempt` reads it from the prepared
// context.
Result<void> prepare_retry(CommandFrame& frame, StoreConnection& connection, Admission& admission,
                           const TutorRequestPayload& request) {
  auto guide_id = require_text_member(request.guide_id, "guideId");
  if (!guide_id) return std::unexpected(std::move(guide_id.error()));
  auto attempt = store_read_guide_attempt(connection, frame.notebook_id(), *guide_id);
  if (!attempt) return std::unexpected(std::move(attempt.error()));
  if (core::json_member_or_null(*attempt, "status") == "pending") {
    return std::unexpected(new_app_error("invalid_request", "Stop the active guide before retrying."));
  }
  auto question = require_text_field(*attempt, "question");
  if (!question) return std::unexpected(std::move(question.error()));
  admission.question = std::move(*question);
  admission.question_draft_version_id = core::json_member_or_null(*attempt, "questionDraftVersionId");
  const nlohmann::json& anchor = core::json_member_or_null(*attempt, "anchor");
  // The scalar, connected, logic, function, plane, integer, sequence,
  // counting, probability and data anchors name an item, group, proof or
  // construction version, no math revision.
  const std::optional<std::string> profile = anchor_profile_id(anchor);
  const bool names_no_revision = profile && is_one_of(*profile, kVersionAnchoredProfiles);
  // Assigns in both cases, so a math id taken earlier from the notebook does not survive into a
  // retry whose anchor names no revision. An unlisted or missing profile reads the anchor's
  // "mathRevisionId".
  admission.math_id = names_no_revision ? std::nullopt : core::json_optional_text(anchor, "mathRevisionId");
  // Moved last, because the id was needed above to read the attempt.
  admission.retry_of = std::move(*guide_id);
  return {};
}

// For this profile the anchor's `math_revision_id` holds the id of a proof version. The proof and
// the logic context it names are loaded and compared with the snapshot as whole JSON values, so
// one extra or missing member is enough to refuse the anchor.
Result<void> check_logic_anchor(StoreConnection& connection, std::string_view notebook_id,
                                const GuideAnchor& anchor) {
  auto proof = store_read_logic_proof(connection, notebook_id, anchor.math_revision_id);
  if (!proof) return std::unexpected(std::move(proof.error()));
  auto context = store_read_logic_context(connection, notebook_id, proof->context_version_id);
  if (!context) return std::unexpected(std::move(context.error()));
  if (wire_write_proof_value(*proof) != core::json_member_or_null(anchor.snapshot, "proof") ||
      wire_write_logic_context_value(*context) != core::json_member_or_null(anchor.snapshot, "context")) {
    return std::unexpected(
        new_app_error("invalid_request", "The guide anchor must match the saved argument and signature."));
  }
  return {};
}

// Here `math_revision_id` holds the id of an item version. The saved item must have a meaning and
// a context, and both item and context must equal the anchor's snapshot in their written form.
Result<void> check_scalar_algebra_anchor(StoreConnection& connection, std::string_view notebook_id,
                                         const GuideAnchor& anchor, const Admission& admission) {
  auto item = store_read_math_item(connection, "math_items", notebook_id, anchor.math_revision_id);
  if (!item) return std::unexpected(std::move(item.error()));
  // The meaning can be absent or present as JSON null; both count as not interpreted.
  if (!item->meaning || (*item->meaning)->is_null()) {
    return std::unexpected(new_app_error("invalid_request", "An interpreted item is required."));
  }
  const AppError mismatch = new_app_error("invalid_request", "The guide anchor must match saved mathematics.");
  if (!item->context_version_id) return std::unexpected(mismatch);
  auto context = store_read_math_context(connection, "math_contexts", notebook_id, *item->context_version_id);
  if (!context) return std::unexpected(std::move(context.error()));
  if (wire_write_item_value(*item) != core::json_member_or_null(anchor.snapshot, "item") ||
      wire_write_context_value(*context) != core::json_member_or_null(anchor.snapshot, "context")) {
    return std::unexpected(mismatch);
  }
  // A new guide must also have been asked about exactly this item version in exactly this context
  // version. A retry skips the comparison and relies on the snapshot check above.
  if (admission.kind == RequestKind::StartGuide) {
    const QuestionContext expected{question_context::Item{ItemRef{item->item_id, item->id}, item->context_version_id}};
    if (core::json_member_or_null(admission.tutor_context, "questionContext") != wire_write_question_context_value(expected)) {
      return std::unexpected(
          new_app_error("invalid_request", "The guide must use this question's item and context."));
    }
  }
  return {};
}

// Chooses the check by profile: logic and scalar anchors are compared with saved rows, a
// polynomial anchor with the admission's math id. Other profiles need no check at this point and
// pass.
Result<void> check_guide_anchor(StoreConnection& connection, std::string_view notebook_id, const GuideAnchor& anchor,
                                const Admission& admission) {
  const std::string& profile = anchor.profile.id;
  if (profile == kLogicProfileId) return check_logic_anchor(connection, notebook_id, anchor);
  if (profile == kScalarAlgebraProfileId) return check_scalar_algebra_anchor(connection, notebook_id, anchor, admission);
  // For a new guide this was already tested against the draft. For a retry it is the test that the
  // prepared anchor names the same revision as the attempt being repeated.
  if (profile == kPolynomialGuideProfileId && (!admission.math_id || *admission.math_id != anchor.math_revision_id)) {
    return std::unexpected(new_app_error("invalid_request", "The guide anchor changed before admission."));
  }
  return {};
}

// Needs the question, draft version and `retry_of` already settled by the step for the kind. An
// anchor that cannot be read ends the admission with an invalid data error.
Result<void> insert_guide_attempt(StoreConnection& connection, std::string_view notebook_id,
                                  const Admission& admission) {
  auto anchor = wire_read_guide_anchor_value(core::json_member_or_null(admission.tutor_context, "guideAnchor"));
  if (!anchor) return std::unexpected(invalid_data_error());
  if (auto checked = check_guide_anchor(connection, notebook_id, *anchor, admission); !checked) return checked;
  nlohmann::json record = nlohmann::json::object();
  // The anchor is written from the parsed value, so the stored form is the one the wire writer
  // gives, not the text it arrived in.
  record["anchor"] = wire_write_guide_anchor_value(*anchor);
  // The attempt takes the request's id, the same one the message pair carries as `guide_id`. One
  // id therefore finds the request, the attempt and its messages.
  record["id"] = admission.request_id;
  record["notebookId"] = notebook_id;
  // `prepare_retry` looks up "anchor", "question" and "questionDraftVersionId" by these names, so
  // a renamed member has to change there too.
  record["question"] = admission.question;
  record["questionDraftVersionId"] = admission.question_draft_version_id;
  record["retryOf"] = core::json_text_or_null(admission.retry_of);
  if (auto inserted = store_execute(connection, "INSERT INTO guide_attempts(id,notebook_id,data) VALUES(?1,?2,?3)",
                                    {admission.request_id, notebook_id, core::print_json_value(record)});
      !inserted) {
    return std::unexpected(storage_error_to_app_error(std::move(inserted.error())));
  }
  return {};
}

// The message must have a `request_id`, which is dereferenced unchecked. The whole message is
// stored as JSON, with its ids and ordinal repeated in columns so queries can select on them.
Result<void> insert_message(StoreConnection& connection, std::string_view notebook_id, const TutorMessage& message,
                            std::int64_t ordinal) {
  auto text = wire_write_tutor_message_json(message);
  if (!text) return std::unexpected(invalid_data_error());
  // There is no column list, so the values must follow the table's column order: id, notebook,
  // math id, request, data, ordinal.
  if (auto inserted = store_execute(connection, "INSERT INTO messages VALUES(?1,?2,?3,?4,?5,?6)",
                                    {message.id, notebook_id, message.math_revision_id, *message.request_id,
                                     std::move(*text), ordinal});
      !inserted) {
    return std::unexpected(storage_error_to_app_error(std::move(inserted.error())));
  }
  // The tutor message is a copy of the user message, so a question with a context gets a row here
  // for both of them.
  if (message.question_context) {
    auto context_text = wire_write_question_context_json(*message.question_context);
    if (!context_text) return std::unexpected(invalid_data_error());
    if (auto inserted = store_execute(connection, "INSERT INTO guide_message_contexts VALUES(?1,?2,?3)",
                                      {message.id, notebook_id, std::move(*context_text)});
        !inserted) {
      return std::unexpected(storage_error_to_app_error(std::move(inserted.error())));
    }
  }
  return {};
}

// Stores the context and the message pair for a tutor request. The context arrives as text so that
// what is stored is the same string `admit_request` measured against the limit.
Result<void> insert_tutor_messages(CommandFrame& frame, StoreConnection& connection, const Admission& admission,
                                   const TutorRequestPayload& request,
                                   const std::string& context_text) {
  const std::string& notebook_id = frame.notebook_id();
  if (auto inserted = store_execute(connection, "INSERT INTO tutor_contexts VALUES(?1,?2)",
                                    {admission.request_id, context_text});
      !inserted) {
    return std::unexpected(storage_error_to_app_error(std::move(inserted.error())));
  }
  std::optional<QuestionContext> question_context;
  // A missing or null context leaves the messages without one; a value that is present but
  // unreadable is an error.
  if (const auto& value = core::json_member_or_null(admission.tutor_context, "questionContext"); !value.is_null()) {
    auto read = wire_read_question_context_value(value);
    if (!read) return std::unexpected(invalid_data_error());
    question_context = std::move(*read);
  }

  TutorMessage user;
  user.id = new_uuid_text();
  user.math_revision_id = admission.math_id;
  user.role = "user";
  user.text = admission.question;
  user.status = "complete";
  user.request_id = admission.request_id;
  user.continuation_of = request.message_id;
  if (is_guide(admission.kind)) user.guide_id = admission.request_id;
  user.question_context = std::move(question_context);

  // Copying after the user message is filled in gives the answer the same request, guide, math id,
  // continuation and question context. A field set on `user` below this line would not reach the
  // tutor message.
  TutorMessage tutor = user;
  tutor.id = new_uuid_text();
  tutor.role = "tutor";
  tutor.text.clear();
  tutor.status = "pending";

  // The ordinal limit was checked before anything was written.
  const std::int64_t user_ordinal = 2 * frame.new_revision;
  if (auto done = insert_message(connection, notebook_id, user, user_ordinal); !done) return done;
  return insert_message(connection, notebook_id, tutor, user_ordinal + 1);
}

// Runs in a fixed order: limits and the pending check, then the step for the kind, then size
// checks on what that step produced, then the source, and last the inserts. The request row goes
// in before the attempt and the messages that carry its id.
Result<BranchOutcome> admit_request(CommandFrame& frame, NotebookStore& store, const TutorRequestPayload& request,
                                    RequestKind kind) {
  StoreConnection& connection = store.connection;
  const std::string& notebook_id = frame.notebook_id();
  const bool tutor = kind != RequestKind::Recognize;
  // Message ordinals are built from twice the revision, so a revision too large for that is
  // refused before any work is done. A recognition has no messages and skips the limit.
  if (tutor && frame.new_revision > kLargestMessageRevision) return std::unexpected(revision_limit_error());

  Admission admission;
  admission.kind = kind;
  admission.request_id = new_uuid_text();

  // The scope differs by kind. One pending tutor request blocks tutor requests in every notebook,
  // while a pending recognition blocks just another recognition in the same notebook.
  auto pending = tutor ? store_query_value<bool>(
                             connection, "SELECT EXISTS(SELECT 1 FROM requests WHERE kind='tutor' AND status='pending')")
                       : store_query_value<bool>(connection,
                                                 "SELECT EXISTS(SELECT 1 FROM requests WHERE notebook_id=?1 AND "
                                                 "kind='recognition' AND status='pending')",
                                                 {notebook_id});
  if (!pending) return std::unexpected(storage_error_to_app_error(std::move(pending.error())));
  if (*pending) return std::unexpected(new_app_error("request_pending", kRequestPendingMessage));

  // A default that holds while the notebook has a math revision but no document revision. A guide
  // step, a continuation or a retry replaces it below.
  if (!frame.before.document_revision_id && frame.before.math_revision_id) {
    admission.math_id = frame.before.math_revision_id;
  }
  if (frame.prepared.tutor_context) {
    if (!(*frame.prepared.tutor_context)->is_object()) return std::unexpected(invalid_data_error());
    admission.tutor_context = **frame.prepared.tutor_context;
  }
  // A retry overwrites this with the draft version of the attempt it repeats.
  admission.question_draft_version_id = request.question_draft_version_id;

  std::optional<std::string> source_id;
  switch (kind) {
    case RequestKind::AskTutor:
    case RequestKind::StartGuide:
      // With a draft version id the saved text is used as it stands. Without one the payload must
      // carry the question, which is trimmed here.
      if (admission.question_draft_version_id.is_string()) {
        const auto draft_id = admission.question_draft_version_id.get<std::string>();
        if (auto done = prepare_question_from_draft(frame, connection, admission, request, draft_id); !done) {
          return std::unexpected(std::move(done.error()));
        }
      } else {
        auto question = require_text_member(request.question, "question");
        if (!question) return std::unexpected(std::move(question.error()));
        admission.question = trim_white_space(*question);
      }
      break;
    case RequestKind::ContinueTutor:
      if (auto done = prepare_continuation(frame, connection, admission, request); !done) {
        return std::unexpected(std::move(done.error()));
      }
      break;
    case RequestKind::RetryGuide:
      if (auto done = prepare_retry(frame, connection, admission, request); !done) {
        return std::unexpected(std::move(done.error()));
      }
      break;
    case RequestKind::Recognize: {
      auto source = store_read_source_revision(connection, "sources", notebook_id, frame.before.source_revision_id);
      if (!source) return std::unexpected(std::move(source.error()));
      // The payload is read for its hash, which goes into the request row beside the source id.
      // The source id is moved out afterwards, since this call still needs the source.
      auto payload = store_read_recognition_payload(connection, notebook_id, *source);
      if (!payload) return std::unexpected(std::move(payload.error()));
      admission.source_hash = std::move(payload->hash);
      source_id = std::move(source->id);
      break;
    }
  }

  if (tutor) {
    // Length is counted in Unicode scalars, not bytes, so "é" counts as one. The check comes after
    // the switch because a question may come from a draft, an earlier message or an attempt as
    // well as from the payload.
    if (is_blank(admission.question) || core::count_scalars(admission.question) > kTutorQuestionMaxChars) {
      return std::unexpected(new_app_error("invalid_request", "Ask a question between 1 and 6000 characters."));
    }
    // `prepare_question_from_draft` ran for a guide only if a draft id was given, so this line is
    // what stops a guide asked with bare text.
    if (kind == RequestKind::StartGuide && !admission.question_draft_version_id.is_string()) {
      return std::unexpected(new_app_error("invalid_request", "Save the question before requesting a guide."));
    }
  }

  // Printed after the switch, so the members a continuation adds are included in the count.
  const std::string context_text = core::print_json_value(admission.tutor_context);
  if (core::count_scalars(context_text) > kTutorContextMaxChars) {
    return std::unexpected(new_app_error("context_limit", "This question needs a smaller mathematical context."));
  }

  // A recognition already has its source. A guide uses the source its anchor names, which may not
  // be the notebook's current one; the other tutor kinds use the current one. The read confirms
  // that the chosen revision can be found for this notebook.
  if (!source_id) {
    std::string chosen = frame.before.source_revision_id;
    if (is_guide(kind)) {
      auto anchored = require_text_field(core::json_member_or_null(admission.tutor_context, "guideAnchor"), "sourceRevisionId");
      if (!anchored) return std::unexpected(std::move(anchored.error()));
      chosen = std::move(*anchored);
    }
    auto source = store_read_source_revision(connection, "sources", notebook_id, chosen);
    if (!source) return std::unexpected(std::move(source.error()));
    source_id = std::move(chosen);
  }

  // The row starts as 'pending', and that is what the check near the top of this function finds
  // until `store_finish_request` ends the request.
  if (auto inserted = store_execute(
          connection,
          "INSERT INTO requests(id,notebook_id,kind,source_id,math_id,source_hash,status) "
          "VALUES(?1,?2,?3,?4,?5,?6,'pending')",
          {admission.request_id, notebook_id, tutor ? "tutor" : "recognition", source_id, admission.math_id,
           admission.source_hash});
      !inserted) {
    return std::unexpected(storage_error_to_app_error(std::move(inserted.error())));
  }
  if (is_guide(kind)) {
    if (auto done = insert_guide_attempt(connection, notebook_id, admission); !done) {
      return std::unexpected(std::move(done.error()));
    }
  }
  if (tutor) {
    if (auto done = insert_tutor_messages(frame, connection, admission, request, context_text); !done) {
      return std::unexpected(std::move(done.error()));
    }
  }

  BranchOutcome outcome;
  outcome.changed = true;
  // Moved out at the very end, because the inserts above still use the id.
  outcome.request_id = std::move(admission.request_id);
  return outcome;
}

// These four differ just in the kind they pass on. They exist as separate functions because the
// command table takes a handler as a template argument.
Result<BranchOutcome> ask_tutor(CommandFrame& frame, NotebookStore& store, const TutorRequestPayload& request) {
  return admit_request(frame, store, request, RequestKind::AskTutor);
}
Result<BranchOutcome> continue_tutor(CommandFrame& frame, NotebookStore& store, const TutorRequestPayload& request) {
  return admit_request(frame, store, request, RequestKind::ContinueTutor);
}
Result<BranchOutcome> start_guide(CommandFrame& frame, NotebookStore& store, const TutorRequestPayload& request) {
  return admit_request(frame, store, request, RequestKind::StartGuide);
}
Result<BranchOutcome> retry_guide(CommandFrame& frame, NotebookStore& store, const TutorRequestPayload& request) {
  return admit_request(frame, store, request, RequestKind::RetryGuide);
}
// A recognition reads nothing of its payload.
Result<BranchOutcome> recognize_source(CommandFrame& frame, NotebookStore& store) {
  return admit_request(frame, store, TutorRequestPayload{}, RequestKind::Recognize);
}

// Moving the guide view is not undoable; an unchanged position keeps the
// notebook revision.
Result<BranchOutcome> set_guide_view(CommandFrame& frame, NotebookStore& store, const GuideCaseRequest& request) {
  StoreConnection& connection = store.connection;
  auto before = store_read_guide_position(connection, frame.notebook_id());
  if (!before) return std::unexpected(std::move(before.error()));
  if (auto stored = store_set_guide_position(connection, frame.notebook_id(), request); !stored) {
    return std::unexpected(std::move(stored.error()));
  }
  // The position is read back instead of being compared with the request, so the change is judged
  // on what the store holds before and after.
  auto after = store_read_guide_position(connection, frame.notebook_id());
  if (!after) return std::unexpected(std::move(after.error()));
  BranchOutcome outcome;
  outcome.changed = *before != *after;
  return outcome;
}

// The names are the command names a payload is matched by. `recognize_source` is entered directly,
// with no payload reader in front of it. The size is fixed: a removed entry without a changed size
// would leave an empty one at the end.
constexpr std::array<CommandKind, 6> kRequestKinds = {{
    {"ask_tutor", &read_payload_then<read_tutor_request_payload, ask_tutor>},
    {"continue_tutor", &read_payload_then<read_tutor_request_payload, continue_tutor>},
    {"start_guide", &read_payload_then<read_tutor_request_payload, start_guide>, KindTrait::names_guide},
    {"retry_guide", &read_payload_then<read_tutor_request_payload, retry_guide>, KindTrait::names_guide},
    {"recognize_source", &recognize_source, KindTrait::reports_source | KindTrait::leaves_messages_out},
    {"set_guide_view", &read_payload_then<read_guide_case_request, set_guide_view>, KindTrait::reports_guide_view},
}};

// Shared by the status and row readers, so an unknown request id gives the same error from both.
AppError request_unavailable_error() { return new_app_error("invalid_request", "This request is unavailable."); }

AppError response_limit_error() { return new_app_error("response_limit", "The tutor response is too long."); }

}  // namespace

CommandKinds request_command_kinds() { return kRequestKinds; }

namespace {

// While an answer streams, every piece rewrites the whole tutor message, and
// what it reads back is the message written for the piece before. Finding,
// reading and writing the whole message again for each piece costs time that
// grows with the answer, so the message written last is kept with the place
// where its text ends, and a piece whose row still holds exactly those bytes
// splices its own escaped characters in there. What a stored text holds is a
// function of its bytes alone, so the slot never answers for a changed
// message: anything else goes the whole way. A request has one tutor message
// and one answer streams at a time, so one slot serves.
struct StreamedMessage {
  std::string request_id;
  std::string message_id;
  std::string data;            // the message as last written
  // Counted before escaping, as the answer limit is, while `text_end` is an offset into the
  // escaped JSON. The two grow by different amounts and cannot stand in for each other.
  std::size_t text_bytes = 0;  // the answer's length
  std::size_t text_end = 0;    // where the closing quote of the text value is in `data`
};

// Hands out and takes in whole copies under the lock, so no reference to the kept message is used
// outside it. A caller edits its copy and gives it back once the row is written.
class StreamedMessageSlot {
 public:
  std::optional<StreamedMessage> kept_for(std::string_view request_id) const {
    const std::lock_guard lock(mutex_);
    if (!kept_ || kept_->request_id != request_id) return std::nullopt;
    return kept_;
  }

  // Replaces whatever was kept, even for another request; that request's next piece then takes the
  // whole way.
  void keep(StreamedMessage message) {
    const std::lock_guard lock(mutex_);
    kept_ = std::move(message);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<StreamedMessage> kept_;
};

// One slot for the process, whichever connection is used. That works because the kept bytes are
// compared with the row before each splice.
StreamedMessageSlot& streamed_message_slot() {
  static StreamedMessageSlot slot;
  return slot;
}

// The place in `data`, the streaming message as just written, where more
// escaped text can be spliced with the same bytes as writing the longer
// message whole would give: the text is valid UTF-8 (nothing in it was
// replaced), the data reads back as the same message, and the escaped text
// follows the first "text" key, which in the declared order only scalar
// members precede. None when any of that fails; the next piece then goes the
// whole way.
std::optional<std::size_t> spliceable_text_end(const TutorMessage& message, std::string_view data) {
  if (!core::is_valid_utf8(message.text)) return std::nullopt;
  // Parsing the written text and comparing the messages shows whether writing changed anything. If
  // it did, a splice could drift from what a full rewrite would store.
  const auto read_back = parse_tutor_message(data);
  if (!read_back || *read_back != message) return std::nullopt;
  constexpr std::string_view kTextKey = "\"text\":";
  std::string member(kTextKey);
  core::append_json_string(member, message.text);
  // The key with the escaped text must stand exactly at the first match. In {"id":"a","text":"Hi"}
  // the key is at 10 and the member is 11 bytes long, so the result is 20, the closing quote, and
  // new text goes in before it.
  const std::size_t at = data.find(kTextKey);
  if (at == std::string_view::npos || data.compare(at, member.size(), member) != 0) return std::nullopt;
  return at + member.size() - 1;
}

constexpr std::string_view kUpdateMessageData = "UPDATE messages SET data=?1 WHERE id=?2";

// The piece spliced into the kept message; none when the slot cannot serve
// it (another message is kept, the row changed since, the piece is not valid
// UTF-8 and would be replaced as the whole message is written).
std::optional<Result<bool>> append_to_kept_message(StoreConnection& connection, std::string_view request_id,
                                                   std::string_view chunk) {
  StreamedMessageSlot& slot = streamed_message_slot();
  std::optional<StreamedMessage> kept = slot.kept_for(request_id);
  if (!kept || !core::is_valid_utf8(chunk)) return std::nullopt;
  // SQLite does the comparison, so the row is not loaded or parsed. It also stands in for a status
  // check: the kept bytes say "streaming", and an ended message has different bytes. An error or a
  // mismatch falls back to the whole way, which reports what is wrong.
  const auto unchanged = store_query_value<std::int64_t>(
      connection, "SELECT data=?1 FROM messages WHERE id=?2 AND request_id=?3",
      {kept->data, kept->message_id, request_id});
  if (!unchanged || *unchanged != 1) return std::nullopt;
  // Subtracting avoids an overflowing sum, and cannot wrap because a message is kept after passing
  // this same limit. With 10 bytes left, a piece of 10 is accepted and one of 11 is refused.
  if (chunk.size() > kTutorAnswerMaxBytes - kept->text_bytes) {
    return Result<bool>(std::unexpected(response_limit_error()));
  }
  std::string escaped;
  core::append_json_string(escaped, chunk);
  // Drops the quotes `append_json_string` puts around the piece. An empty piece gives two quotes
  // and so an empty insert.
  const std::string_view inside = std::string_view(escaped).substr(1, escaped.size() - 2);
  kept->data.insert(kept->text_end, inside);
  if (auto updated = store_execute_mapped(connection, kUpdateMessageData, {kept->data, kept->message_id});
      !updated) {
    return Result<bool>(std::unexpected(std::move(updated.error())));
  }
  // A piece a"b adds 3 to `text_bytes`, but its escaped form a\"b adds 4 to `text_end`.
  kept->text_bytes += chunk.size();
  kept->text_end += inside.size();
  // Kept after the update has succeeded, so a failed write leaves the slot as it was. If the row
  // is later rolled back, the comparison above notices and the slot is passed over.
  slot.keep(std::move(*kept));
  return Result<bool>(true);
}

}  // namespace

// The role filter is needed because the user and tutor messages of a request share its id.
Result<TutorMessage> store_read_request_tutor_message(StoreConnection& connection, std::string_view request_id) {
  auto data = store_query_value<std::string>(
      connection, "SELECT data FROM messages WHERE request_id=?1 AND json_extract(data,'$.role')='tutor'",
      {request_id});
  if (!data) return std::unexpected(storage_error_to_app_error(std::move(data.error())));
  return parse_tutor_message(*data);
}

// Returns true when the piece is stored and false when the answer has already ended, so a late
// piece changes nothing. An answer that would pass the byte limit gives an error and leaves the
// row untouched.
Result<bool> store_append_tutor_text(StoreConnection& connection, std::string_view request_id,
                                     std::string_view chunk) {
  if (auto appended = append_to_kept_message(connection, request_id, chunk)) return std::move(*appended);
  auto message = store_read_request_tutor_message(connection, request_id);
  if (!message) return std::unexpected(std::move(message.error()));
  if (message->status != "pending" && message->status != "streaming") return false;
  // The first test protects the subtraction in the second: the sizes are unsigned, and a stored
  // text already over the limit would wrap to a huge allowance.
  if (message->text.size() > kTutorAnswerMaxBytes || chunk.size() > kTutorAnswerMaxBytes - message->text.size()) {
    return std::unexpected(response_limit_error());
  }
  message->text.append(chunk);
  // The first piece turns "pending" into "streaming" in the message alone. The request row stays
  // 'pending', which `store_finish_request` relies on.
  message->status = "streaming";
  auto text = wire_write_tutor_message_json(*message);
  if (!text) return std::unexpected(invalid_data_error());
  if (auto updated = store_execute_mapped(connection, kUpdateMessageData, {*text, message->id}); !updated) {
    return std::unexpected(std::move(updated.error()));
  }
  // The offset is found before the text is moved into the slot. When it cannot be found the slot
  // keeps its old content, which no longer matches a rewritten row and so is not used for it.
  if (const auto text_end = spliceable_text_end(*message, *text)) {
    streamed_message_slot().keep(
        StreamedMessage{std::string(request_id), message->id, std::move(*text), message->text.size(), *text_end});
  }
  return true;
}

// Ends a request once: true when this call ended it, false when it had already ended. The message,
// its metadata, the request row and the notebook revision are written in one transaction, so they
// change together or not at all.
Result<bool> store_finish_request(StoreConnection& connection, std::string_view request_id, std::string_view status,
                                  nlohmann::json metadata) {
  if (!is_one_of(status, kTerminalStatuses)) {
    return std::unexpected(new_app_error("invalid_request", "Choose a terminal request status."));
  }
  if (metadata.is_object()) {
    const auto reason = metadata.find("terminalReason");
    // A missing reason or one that is not text is left as it is; just an unknown word is replaced.
    if (reason != metadata.end() && reason->is_string() &&
        !is_one_of(reason->get_ref<const std::string&>(), kTerminalReasons)) {
      *reason = "protocol_incomplete";
    }
  }
  auto current = store_read_request_status(connection, request_id);
  if (!current) return std::unexpected(std::move(current.error()));
  if (*current != "pending") return false;
  // Read for the notebook id, which is needed to raise the revision at the end.
  auto row = store_read_request_row(connection, request_id);
  if (!row) return std::unexpected(std::move(row.error()));

  auto transaction = store_begin(connection);
  if (!transaction) return std::unexpected(storage_error_to_app_error(std::move(transaction.error())));

  // A copy, because the stored status may differ from the one passed in, and both message and
  // request row must receive the same one.
  std::string final_status(status);
  auto tutor_row = store_query_row_if_any<std::string, std::string>(
      connection, "SELECT id,data FROM messages WHERE request_id=?1 AND json_extract(data,'$.role')='tutor'",
      {request_id});
  if (!tutor_row) return std::unexpected(storage_error_to_app_error(std::move(tutor_row.error())));
  // A recognition has no tutor message and goes straight to the request row.
  if (*tutor_row) {
    auto& [message_id, data] = **tutor_row;
    auto message = parse_tutor_message(data);
    if (!message) return std::unexpected(std::move(message.error()));
    // A message that has already ended keeps its text, status and metadata, while the request
    // itself is still closed below.
    if (message->status == "pending" || message->status == "streaming") {
      // An answer cut off after some text is kept as incomplete, so the
      // person can ask for the rest.
      if (final_status == "failed" && !is_blank(message->text)) final_status = "incomplete";
      // Worked out from the status as passed in, not from `final_status`, so an answer kept as
      // incomplete still records why it stopped.
      const std::string reason = request_terminal_reason(core::json_optional_text(metadata, "terminalReason"), status);
      std::optional<TransportDetails> transport;
      // A missing "error" or "transport" reads as null and leaves the details empty. Details that
      // are present but unreadable stop the whole ending.
      if (const auto& value = core::json_member_or_null(core::json_member_or_null(metadata, "error"), "transport"); !value.is_null()) {
        auto read = core::read_json_value<TransportDetails>(value);
        if (!read) return std::unexpected(invalid_data_error());
        transport = std::move(*read);
      }
      nlohmann::json ending = nlohmann::json::object();
      ending["terminalReason"] = reason;
      ending["transport"] = transport ? wire_write_transport_details_value(*transport) : nlohmann::json(nullptr);
      // `prepare_continuation` reads "terminalReason" back from this row. The conflict clause
      // replaces a row that already exists for the message.
      if (auto stored = store_execute(connection,
                                      "INSERT INTO message_metadata VALUES(?1,?2) ON CONFLICT(message_id) DO UPDATE "
                                      "SET data=excluded.data",
                                      {message_id, core::print_json_value(ending)});
          !stored) {
        return std::unexpected(storage_error_to_app_error(std::move(stored.error())));
      }
      // The same reason and transport go into the message too. Rewriting it also makes its bytes
      // differ from those kept for streaming, so a late piece cannot be spliced in.
      message->status = final_status;
      message->terminal_reason = reason;
      message->transport = std::move(transport);
      auto text = wire_write_tutor_message_json(*message);
      if (!text) return std::unexpected(invalid_data_error());
      if (auto updated = store_execute(connection, "UPDATE messages SET data=?1 WHERE id=?2", {std::move(*text), message_id});
          !updated) {
        return std::unexpected(storage_error_to_app_error(std::move(updated.error())));
      }
    }
  }

  // The request row gets the full metadata, while the message's row has just the reason and
  // transport. The status condition keeps the result of an already ended request from being
  // overwritten.
  if (auto updated = store_execute(connection, "UPDATE requests SET status=?1,metadata=?2 WHERE id=?3 AND status='pending'",
                                   {final_status, core::print_json_value(metadata), request_id});
      !updated) {
    return std::unexpected(storage_error_to_app_error(std::move(updated.error())));
  }
  // Done before the commit, so a revision that cannot be raised also undoes the ending written
  // above.
  if (auto raised = store_raise_revision_for_ended_request(connection, row->notebook_id); !raised) {
    return std::unexpected(std::move(raised.error()));
  }
  if (auto committed = store_commit(std::move(*transaction)); !committed) {
    return std::unexpected(storage_error_to_app_error(std::move(committed.error())));
  }
  return true;
}

Result<void> store_raise_revision_for_ended_request(StoreConnection& connection, std::string_view notebook_id) {
  // A revision at the signed maximum cannot be raised; SQLite would turn the
  // sum into a floating-point value and the notebook could never be edited
  // again. The request stays pending until the next opening interrupts it.
  auto revision =
      store_query_value<std::int64_t>(connection, "SELECT revision FROM notebooks WHERE id=?1", {notebook_id});
  if (!revision) return std::unexpected(storage_error_to_app_error(std::move(revision.error())));
  if (*revision == std::numeric_limits<std::int64_t>::max()) return std::unexpected(revision_limit_error());
  // The time is set in the same statement as the revision, in UTC with milliseconds and a trailing
  // Z.
  return store_execute_mapped(
      connection,
      "UPDATE notebooks SET revision=revision+1,updated_at=strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE id=?1",
      {notebook_id});
}

// An unknown id is reported as an unavailable request, not as a storage error, which is why the
// query is allowed to find no row.
Result<std::string> store_read_request_status(StoreConnection& connection, std::string_view request_id) {
  auto row = store_query_row_if_any<std::string>(connection, "SELECT status FROM requests WHERE id=?1", {request_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row) return std::unexpected(request_unavailable_error());
  return std::move(std::get<0>(**row));
}

// The source and math ids may be null in the table and come back empty. A guide anchored on an
// item or a proof, for example, has no math id.
Result<RequestRow> store_read_request_row(StoreConnection& connection, std::string_view request_id) {
  auto row = store_query_row_if_any<std::string, std::optional<std::string>, std::optional<std::string>>(
      connection, "SELECT notebook_id,source_id,math_id FROM requests WHERE id=?1", {request_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row) return std::unexpected(request_unavailable_error());
  auto& [notebook_id, source_id, math_id] = **row;
  return RequestRow{std::move(notebook_id), std::move(source_id), std::move(math_id)};
}

// The question lives in the user message, not in the request row, so a request without messages,
// such as a recognition, has none to return.
Result<std::string> store_read_request_question(StoreConnection& connection, std::string_view request_id) {
  auto text = store_query_value<std::string>(
      connection,
      "SELECT json_extract(data,'$.text') FROM messages WHERE request_id=?1 AND json_extract(data,'$.role')='user'",
      {request_id});
  if (!text) return std::unexpected(storage_error_to_app_error(std::move(text.error())));
  return std::move(*text);
}

// Gives JSON null both when no context row exists and when the row holds null, so callers do not
// see the difference.
Result<nlohmann::json> store_read_tutor_context(StoreConnection& connection, std::string_view request_id) {
  auto row = store_query_row_if_any<std::optional<std::string>>(
      connection, "SELECT data FROM tutor_contexts WHERE request_id=?1", {request_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row || !std::get<0>(**row)) return nlohmann::json(nullptr);
  return parse_stored_json(*std::get<0>(**row));
}

// Absent text equals JSON null and nothing else. "a" against "a" does not differ, "a" against null
// does, and text "7" against the number 7 does, because the types are compared as well.
bool optional_text_differs(const std::optional<std::string>& text, const nlohmann::json& value) {
  return core::json_text_or_null(text) != value;
}

// The highest ordinal is the newest question, since ordinals grow with the revision. An empty
// result can mean that there is no user message or that the last one had no math id.
Result<std::optional<std::string>> store_read_last_user_math_id(StoreConnection& connection,
                                                                std::string_view notebook_id) {
  auto row = store_query_row_if_any<std::optional<std::string>>(
      connection,
      "SELECT math_id FROM messages WHERE notebook_id=?1 AND json_extract(data,'$.role')='user' ORDER BY ordinal "
      "DESC LIMIT 1",
      {notebook_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row) return std::optional<std::string>();
  return std::move(std::get<0>(**row));
}

// Looks across notebooks, matching the tutor check in `admit_request` that keeps a second request
// from starting. The result is the earliest pending request by row order with its notebook's
// title, or JSON null when none is pending.
Result<nlohmann::json> store_read_global_tutor_activity(StoreConnection& connection) {
  auto row = store_query_row_if_any<std::string, std::string, std::string, std::string>(
      connection,
      "SELECT r.id,r.notebook_id,n.title,r.status FROM requests r JOIN notebooks n ON n.id=r.notebook_id WHERE "
      "r.kind='tutor' AND r.status='pending' ORDER BY r.rowid LIMIT 1");
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row) return nlohmann::json(nullptr);
  auto& [request_id, notebook_id, title, status] = **row;
  nlohmann::json activity = nlohmann::json::object();
  activity["notebookId"] = std::move(notebook_id);
  activity["requestId"] = std::move(request_id);
  activity["status"] = std::move(status);
  activity["title"] = std::move(title);
  return activity;
}

}  // namespace kelvra::app
