/*
 * Keeps a notebook's tutor guides in SQLite: reading an attempt, checking that it still fits the
 * current mathematics, answering questions about its steps, ending its request and exporting it.
 * An attempt's id is also its request's id, so status and metadata come from the requests row
 * while the guide itself sits in guide_attempts. Most readers go through store_read_guide_attempt,
 * which merges both rows into one JSON object, and then pick its anchor or result apart. While the
 * request is pending, raw text can be saved over and over; store_finish_guide_attempt then ends it
 * once, in one transaction, and later saves do nothing. Failures travel back as AppError values,
 * with storage errors mapped on the way.
 */
#include "app/store/guide_store.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "app/json/guide_json.h"
#include "app/json/tutor_json.h"
#include "app/math/identity.h"
#include "app/store/receipts.h"
#include "app/store/record_readers.h"
#include "app/store/requests.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/text/utf8.h"

namespace kelvra::app {

namespace {

// A NULL column becomes JSON null, so callers can look up members without a separate test for
// absence. Text that is present but does not parse is still an error.
Result<nlohmann::json> parse_optional_json(const std::optional<std::string>& text) {
  if (!text) return nlohmann::json(nullptr);
  return parse_stored_json(*text);
}

// A SQL value that json_extract answered, as JSON.
nlohmann::json sql_value_json(const SqlValue& value) {
  // The SQL type decides the JSON type. SQLite's json_extract gives true as the integer 1 and a
  // nested object as its text, so those arrive here as a number and a string. A SQL NULL, as from
  // a missing path, falls through to JSON null.
  const auto& storage = value.storage();
  if (const auto* text = std::get_if<std::string>(&storage)) return *text;
  if (const auto* integer = std::get_if<std::int64_t>(&storage)) return *integer;
  if (const auto* real = std::get_if<double>(&storage)) return *real;
  return nullptr;
}

AppError stale_guide_error() {
  return new_app_error("stale_guide",
                       "This guide belongs to earlier mathematics. Return to the notebook to request a guide for "
                       "the current state.");
}

// Builds the question object for one step of a prepared guide. The attempt is read through the
// notebook, so a guide of another notebook fails before its steps are looked at.
Result<nlohmann::json> guide_step_question(StoreConnection& connection, std::string_view notebook_id,
                                           const QuestionContext& context,
                                           const question_context::GuideStep& guide_step) {
  auto attempt = store_read_guide_attempt(connection, notebook_id, guide_step.guide_id);
  if (!attempt) return std::unexpected(std::move(attempt.error()));
  // A null result and one that no longer reads as a guide both leave this empty, and the caller
  // gets the same guide_unavailable error for either.
  std::optional<ResolvedGuide> guide;
  if (const auto* result = core::json_member(*attempt, "result"); result != nullptr && !result->is_null()) {
    if (auto read = wire_read_resolved_guide_value(*result)) guide = std::move(*read);
  }
  if (!guide) return std::unexpected(new_app_error("guide_unavailable", "This guide has no prepared steps."));
  // Points into guide->steps, so guide must stay alive and unchanged until the step has been
  // written out at the end.
  const GuideStep* step = nullptr;
  for (const auto& candidate : guide->steps) {
    if (candidate.id == guide_step.step_id) {
      step = &candidate;
      break;
    }
  }
  if (step == nullptr) return std::unexpected(new_app_error("not_found", "This step does not belong to the guide."));

  // Only the cases the step's operation names are kept, in the guide's order and not the step's.
  // With guide cases a, b, c and case_ids c, a the array holds a, then c; a step that names none
  // gets an empty array.
  nlohmann::json cases = nlohmann::json::array();
  for (const auto& guide_case : guide->cases) {
    if (std::ranges::find(step->operation.case_ids, guide_case.id) != step->operation.case_ids.end()) {
      cases.push_back(wire_write_guide_case_value(guide_case));
    }
  }
  // The anchor and its profile are looked up with null as the fallback, so an attempt that lacks
  // either still yields a question, with null in the fields drawn from them.
  const nlohmann::json anchor = core::json_member_or_null(*attempt, "anchor");
  const nlohmann::json profile = core::json_member_or_null(anchor, "profile");
  const nlohmann::json* profile_id = core::json_member(profile, "id");
  // The is_string test must come before get_ref, which throws when the value holds another type.
  const bool polynomial = profile_id != nullptr && profile_id->is_string() &&
                          profile_id->get_ref<const std::string&>() == kPolynomialGuideProfileId;
  // The revision id is given only for the polynomial profile; for other profiles the field is
  // present but null. The profile written here is the guide's own, while the test above reads the
  // one in the anchor.
  return nlohmann::json{
      {"cases", std::move(cases)},
      {"guideTitle", guide->title},
      {"mathematicalRevisionId",
       polynomial ? core::json_member_or_null(anchor, "mathRevisionId") : nlohmann::json(nullptr)},
      {"profile", wire_write_profile_id_value(guide->profile)},
      {"questionContext", wire_write_question_context_value(context)},
      {"sourceOrigin", core::json_member_or_null(anchor, "sourceOrigin")},
      {"step", wire_write_guide_step_value(*step)}};
}

}  // namespace

// Returns the stored attempt object with the request's outcome set on it as extra members. Members
// of the same name in the stored data are overwritten, so the table columns win.
Result<nlohmann::json> store_read_guide_attempt(StoreConnection& connection, std::string_view notebook_id,
                                                std::string_view guide_id) {
  // The notebook is part of the WHERE clause, so an unknown guide and a guide of another notebook
  // both come back as no row and give the same not_found error.
  auto row = store_query_row_if_any<std::string, std::string, std::optional<std::string>, std::string,
                                    std::optional<std::string>>(
      connection,
      "SELECT g.data,g.raw_response,g.result,r.status,r.metadata FROM guide_attempts g JOIN requests r ON r.id=g.id "
      "WHERE g.id=?1 AND g.notebook_id=?2",
      {guide_id, notebook_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row) return std::unexpected(new_app_error("not_found", "This guide does not belong to the notebook."));
  // These names refer into row, which lets the text be moved out below but means row has to
  // outlive their use.
  auto& [data_text, raw_response, result_text, status, metadata_text] = **row;
  auto attempt = parse_stored_json(data_text);
  if (!attempt) return std::unexpected(std::move(attempt.error()));
  // Members are set on the stored object; anything else cannot hold them.
  if (!attempt->is_object()) return std::unexpected(invalid_data_error());
  // Stays null while no guide has been stored, so readers must expect an attempt without a result.
  auto result = parse_optional_json(result_text);
  if (!result) return std::unexpected(std::move(result.error()));
  auto metadata = parse_optional_json(metadata_text);
  if (!metadata) return std::unexpected(std::move(metadata.error()));

  auto& out = *attempt;
  out["rawResponse"] = std::move(raw_response);
  out["result"] = std::move(*result);
  // A request the app stopped carries no reason of its own.
  out["terminalReason"] = status == "interrupted" ? nlohmann::json("app_stopped")
                                                  : core::json_member_or_null(*metadata, "terminalReason");
  // The move has to follow the terminalReason line, which still compares status with
  // "interrupted".
  out["status"] = std::move(status);
  out["diagnostic"] = core::json_member_or_null(*metadata, "error");
  // out is a reference to the object inside attempt, so a plain return would copy the whole JSON
  // value; the move avoids that.
  return std::move(out);
}

// Finds the case whose id equals the value's caseId, taking the first on duplicates, or null when
// none fits. The pointer leads into cases and holds only while that vector is left unchanged.
const nlohmann::json* find_case_by_case_id(const nlohmann::json& value, const std::vector<nlohmann::json>& cases) {
  const nlohmann::json& wanted = core::json_member_or_null(value, "caseId");
  for (const nlohmann::json& candidate : cases) {
    if (core::json_strictly_equal(core::json_member_or_null(candidate, "id"), wanted)) return &candidate;
  }
  return nullptr;
}

// Passes only when three revision ids agree: the notebook's current one, the one the request
// expects and the one the guide was anchored to. If the request and the guide both say m3 but the
// notebook has moved on to m4, the answer is stale_guide. A notebook with no current revision is
// stale too.
Result<void> store_check_guide_anchor(StoreConnection& connection, std::string_view notebook_id,
                                      const GuideCaseRequest& payload,
                                      const std::optional<std::string>& current_math_revision_id) {
  auto guide_id = require_text_member(payload.guide_id, "guideId");
  if (!guide_id) return std::unexpected(std::move(guide_id.error()));
  // Read before the revisions are compared, so a guide that is not in this notebook is reported as
  // not_found and not as stale.
  auto attempt = store_read_guide_attempt(connection, notebook_id, *guide_id);
  if (!attempt) return std::unexpected(std::move(attempt.error()));
  auto expected = require_text_member(payload.expected_math_revision_id, "expectedMathRevisionId");
  if (!expected) return std::unexpected(std::move(expected.error()));
  const nlohmann::json anchor = core::json_member_or_null(*attempt, "anchor");
  const auto* anchored = core::json_member(anchor, "mathRevisionId");
  const bool fits = current_math_revision_id && *current_math_revision_id == *expected && anchored != nullptr &&
                    anchored->is_string() && anchored->get_ref<const std::string&>() == *expected;
  if (!fits) return std::unexpected(stale_guide_error());
  return {};
}

// Answers guide step questions from the guide attempt and hands the other kinds of context to
// store_read_question_records. Callers that may meet a guide step should come through here.
Result<QuestionRecords> store_read_guide_question_records(StoreConnection& connection, std::string_view notebook_id,
                                                          const QuestionContext& context) {
  const auto* guide_step = std::get_if<question_context::GuideStep>(&context);
  if (guide_step == nullptr) return store_read_question_records(connection, notebook_id, context);
  auto question = guide_step_question(connection, notebook_id, context, *guide_step);
  if (!question) return std::unexpected(std::move(question.error()));
  return question_records::Answered{std::move(*question)};
}

// Success has two forms: a built question object, or an empty optional, which means the question
// was checked but its object is still to be built. Callers must not take the empty form for a
// failure.
Result<std::optional<nlohmann::json>> store_resolve_guide_step(StoreConnection& connection,
                                                               std::string_view notebook_id,
                                                               const QuestionContext& context) {
  auto records = store_read_guide_question_records(connection, notebook_id, context);
  if (!records) return std::unexpected(std::move(records.error()));
  // A domain's facts re-run its calculations, which never happens inside a
  // store transaction: what the question names has been read and checked,
  // and its object is built once the store is left.
  if (question_facts_are_computed(*records)) return std::optional<nlohmann::json>();
  return build_question_object(std::move(*records), context);
}

// Remembers which step of which guide the notebook is at and whether the guide is open. Nothing is
// written until the step has been found in a guide of this notebook.
Result<void> store_set_guide_position(StoreConnection& connection, std::string_view notebook_id,
                                      const GuideCaseRequest& payload) {
  auto guide_id = require_text_member(payload.guide_id, "guideId");
  if (!guide_id) return std::unexpected(std::move(guide_id.error()));
  auto step_id = require_text_member(payload.step_id, "stepId");
  if (!step_id) return std::unexpected(std::move(step_id.error()));
  // The ids are copied into the context because both are needed again for the stored position,
  // where they are moved.
  const QuestionContext context{question_context::GuideStep{.guide_id = *guide_id, .step_id = *step_id}};
  // Run only for its checks: the question object is dropped, and an empty optional passes as well.
  if (auto resolved = store_resolve_guide_step(connection, notebook_id, context); !resolved) {
    return std::unexpected(std::move(resolved.error()));
  }
  const std::optional<bool>& open = payload.open;
  // open has no default; leaving it out is refused, so an omitted value cannot quietly close or
  // open the guide.
  if (!open) {
    return std::unexpected(new_app_error("invalid_request", "Choose whether the guide is open."));
  }
  const nlohmann::json position{{"guideId", std::move(*guide_id)}, {"open", *open}, {"stepId", std::move(*step_id)}};
  // A notebook has at most one position row, so a new position replaces the old one instead of
  // adding to a list.
  auto stored = store_execute(
      connection, "INSERT INTO guide_positions VALUES(?1,?2) ON CONFLICT(notebook_id) DO UPDATE SET data=excluded.data",
      {notebook_id, core::print_json_value(position)});
  if (!stored) return std::unexpected(storage_error_to_app_error(std::move(stored.error())));
  return {};
}

// A notebook with no saved position answers JSON null, which is not an error.
Result<nlohmann::json> store_read_guide_position(StoreConnection& connection, std::string_view notebook_id) {
  auto row = store_query_row_if_any<std::string>(connection, "SELECT data FROM guide_positions WHERE notebook_id=?1",
                                                 {notebook_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row) return nlohmann::json(nullptr);
  return parse_stored_json(std::get<0>(**row));
}

Result<QuestionContext> store_read_question_context(StoreConnection& connection, std::string_view notebook_id,
                                                    std::string_view draft_id) {
  auto row = store_query_row_if_any<std::string>(
      connection, "SELECT data FROM question_contexts WHERE notebook_id=?1 AND draft_id=?2", {notebook_id, draft_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  // A draft with no stored context asks about the current state. Only a missing row gets this
  // default; a row that cannot be read is reported as invalid data, so a damaged context does not
  // silently turn into a question about something else.
  if (!*row) return QuestionContext{question_context::Current{}};
  auto context = wire_read_question_context_json(std::get<0>(**row));
  if (!context) return std::unexpected(invalid_data_error());
  return std::move(*context);
}

// Gathers what a draft's question refers to: first its context, then the records that context
// names.
Result<QuestionDraftRecords> store_read_question_draft_records(StoreConnection& connection,
                                                               std::string_view notebook_id,
                                                               std::string_view draft_id) {
  // Only the success of this read matters here; the version itself is not used. Its error ends the
  // call before the context is looked up.
  auto draft = store_read_question_draft_version(connection, notebook_id, draft_id);
  if (!draft) return std::unexpected(std::move(draft.error()));
  auto context = store_read_question_context(connection, notebook_id, draft_id);
  if (!context) return std::unexpected(std::move(context.error()));
  auto records = store_read_guide_question_records(connection, notebook_id, *context);
  if (!records) return std::unexpected(std::move(records.error()));
  // The context is moved only now, since reading the records above still needed it.
  return QuestionDraftRecords{std::move(*context), std::move(*records)};
}

// Stores the response text received so far. The UPDATE replaces the column, so each call must pass
// the whole text and not just the newest piece.
Result<void> store_save_guide_raw_response(StoreConnection& connection, std::string_view request_id,
                                           std::string_view raw_response) {
  // The limit counts Unicode scalars, not bytes, so an é counts once although it takes two bytes
  // in UTF-8. Text of exactly the limit is accepted. This test comes before the status check, so
  // text that is too long is an error even for a request that has ended.
  if (core::count_scalars(raw_response) > kGuideRawResponseMaxChars) {
    return std::unexpected(new_app_error("response_limit", "The guide response exceeds its size limit."));
  }
  auto status = store_read_request_status(connection, request_id);
  if (!status) return std::unexpected(std::move(status.error()));
  // Text that arrives after the request ended belongs to no attempt.
  if (*status != "pending") return {};
  return store_execute_mapped(connection, "UPDATE guide_attempts SET raw_response=?1 WHERE id=?2",
                              {raw_response, request_id});
}

// Ends a guide request: stores the response and guide, rewrites the tutor's message, saves the
// metadata and sets the request's final status. True means this call committed the ending; false
// means the request was no longer pending and nothing was changed, so a repeated call does not
// overwrite the first outcome.
Result<bool> store_finish_guide_attempt(StoreConnection& connection, std::string_view request_id,
                                        std::string_view raw_response, const std::optional<ResolvedGuide>& guide,
                                        std::string_view status, const nlohmann::json& metadata) {
  auto current = store_read_request_status(connection, request_id);
  if (!current) return std::unexpected(std::move(current.error()));
  if (*current != "pending") return false;
  // Read for its notebook id, which is needed near the end to raise that notebook's revision.
  auto request = store_read_request_row(connection, request_id);
  if (!request) return std::unexpected(std::move(request.error()));

  // Every write below rolls back with the guard unless the commit is reached,
  // so a failed save can be made again whole.
  auto transaction = store_begin(connection);
  if (!transaction) return std::unexpected(storage_error_to_app_error(std::move(transaction.error())));
  // Without a guide this stays empty, and store_read_guide_attempt later shows the result as null.
  std::optional<std::string> result;
  if (guide) {
    auto text = wire_write_resolved_guide_json(*guide);
    if (!text) return std::unexpected(invalid_data_error());
    result = std::move(*text);
  }
  if (auto saved = store_execute_mapped(connection, "UPDATE guide_attempts SET raw_response=?1,result=?2 WHERE id=?3",
                                        {raw_response, result, request_id});
      !saved) {
    return std::unexpected(std::move(saved.error()));
  }

  // The stored message is read, changed in its text, status and terminal reason, and written back,
  // so its other fields keep their values.
  auto message = store_read_request_tutor_message(connection, request_id);
  if (!message) return std::unexpected(std::move(message.error()));
  if (guide) {
    message->text = guide->title;
  } else {
    // With no guide, a status of "complete" means the request ran to its end and still gave
    // nothing usable; other statuses get the neutral wording.
    message->text = status == "complete" ? "The guide could not be prepared." : "Guide request ended.";
  }
  message->status = std::string(status);
  const std::string* reason = core::json_text_member(metadata, "terminalReason");
  // A missing reason clears the field, so one left in the stored message does not survive.
  message->terminal_reason = reason != nullptr ? std::optional<std::string>(*reason) : std::nullopt;
  auto written = wire_write_tutor_message_json(*message);
  if (!written) return std::unexpected(invalid_data_error());
  if (auto updated = store_execute_mapped(connection, "UPDATE messages SET data=?1 WHERE id=?2",
                                          {std::move(*written), message->id});
      !updated) {
    return std::unexpected(std::move(updated.error()));
  }

  // Printed once and stored twice, so the message's metadata and the request's metadata hold the
  // same text.
  const std::string metadata_text = core::print_json_value(metadata);
  if (auto kept = store_execute_mapped(
          connection,
          "INSERT INTO message_metadata VALUES(?1,?2) ON CONFLICT(message_id) DO UPDATE SET data=excluded.data",
          {message->id, metadata_text});
      !kept) {
    return std::unexpected(std::move(kept.error()));
  }
  // This is what closes the request: once status is no longer "pending", the guards here and in
  // store_save_guide_raw_response turn later writes away.
  if (auto ended = store_execute_mapped(connection, "UPDATE requests SET status=?1,metadata=?2 WHERE id=?3",
                                        {status, metadata_text, request_id});
      !ended) {
    return std::unexpected(std::move(ended.error()));
  }
  // Kept inside the transaction, so the raised revision and the guide's ending become visible
  // together or not at all.
  if (auto raised = store_raise_revision_for_ended_request(connection, request->notebook_id); !raised) {
    return std::unexpected(std::move(raised.error()));
  }
  if (auto committed = store_commit(std::move(*transaction)); !committed) {
    return std::unexpected(storage_error_to_app_error(std::move(committed.error())));
  }
  return true;
}

// Loads what is needed to work on one case of a guide: the mathematical state, the guide's anchor
// and the chosen case. The anchor check comes first, so a case is not handed out for mathematics
// that has since changed.
Result<GuidedCaseLoad> store_load_guided_case(StoreConnection& connection, const GuidedCaseArguments& arguments) {
  auto notebook_id = require_text_member(arguments.notebook_id, "notebookId");
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  const GuideCaseRequest& payload = arguments.payload;
  auto state = store_read_math_state(connection, *notebook_id, std::nullopt);
  if (!state) return std::unexpected(std::move(state.error()));
  const std::optional<std::string> current_id =
      state->current ? std::optional<std::string>(state->current->id) : std::nullopt;
  if (auto fits = store_check_guide_anchor(connection, *notebook_id, payload, current_id); !fits) {
    return std::unexpected(std::move(fits.error()));
  }
  auto guide_id = require_text_member(payload.guide_id, "guideId");
  if (!guide_id) return std::unexpected(std::move(guide_id.error()));
  // store_check_guide_anchor reports only pass or fail, so the attempt is read again here for its
  // contents.
  auto attempt = store_read_guide_attempt(connection, *notebook_id, *guide_id);
  if (!attempt) return std::unexpected(std::move(attempt.error()));
  auto anchor = wire_read_guide_anchor_value(core::json_member_or_null(*attempt, "anchor"));
  if (!anchor) return std::unexpected(invalid_data_error());
  // An unreadable result is invalid data here, whereas guide_step_question answers
  // guide_unavailable for one.
  auto guide = wire_read_resolved_guide_value(core::json_member_or_null(*attempt, "result"));
  if (!guide) return std::unexpected(invalid_data_error());

  const std::optional<std::string>& case_id = payload.case_id;
  // A missing case id is treated like an unknown one: both leave chosen at the end and give the
  // same invalid_request error. The test must stay ahead of the move below, which dereferences
  // chosen.
  const auto chosen = !case_id ? guide->cases.end() : std::ranges::find(guide->cases, *case_id, &GuideCase::id);
  if (chosen == guide->cases.end()) {
    return std::unexpected(new_app_error("invalid_request", "Choose a case from this guide."));
  }
  return GuidedCaseLoad{std::move(*state), std::move(*anchor), std::move(*chosen)};
}

Result<bool> store_guide_attempt_exists(StoreConnection& connection, std::string_view request_id) {
  auto exists =
      store_query_value<std::int64_t>(connection, "SELECT EXISTS(SELECT 1 FROM guide_attempts WHERE id=?1)", {request_id});
  if (!exists) return std::unexpected(storage_error_to_app_error(std::move(exists.error())));
  return *exists != 0;
}

// Gives a short summary for those of the given messages that are a tutor's guide message, in the
// order of the ids. If only m2 of m1, m2, m3 belongs to a guide, the array has one entry, so
// callers must match on the guide id and not on position.
Result<nlohmann::json> store_list_guide_summaries(StoreConnection& connection, std::string_view notebook_id,
                                                  const std::vector<std::string>& message_ids) {
  nlohmann::json summaries = nlohmann::json::array();
  for (const auto& message_id : message_ids) {
    // The request id links a message to its guide. The role test leaves out messages of the same
    // request that were not written by the tutor.
    auto guide = store_query_row_if_any<std::string>(
        connection,
        "SELECT g.id FROM guide_attempts g JOIN messages m ON m.request_id=g.id WHERE m.id=?1 AND m.notebook_id=?2 "
        "AND json_extract(m.data,'$.role')='tutor'",
        {message_id, notebook_id});
    if (!guide) return std::unexpected(storage_error_to_app_error(std::move(guide.error())));
    if (!*guide) continue;
    const std::string& guide_id = std::get<0>(**guide);
    // Title and check status are pulled out by SQLite, which spares parsing the whole result here.
    // Both are NULL while the guide has no result, and so become JSON null.
    auto row = store_query_row<std::string, std::string, std::optional<std::string>, SqlValue, SqlValue>(
        connection,
        "SELECT g.data,r.status,r.metadata,json_extract(g.result,'$.title'),json_extract(g.result,'$.status') FROM "
        "guide_attempts g JOIN requests r ON r.id=g.id WHERE g.id=?1 AND g.notebook_id=?2",
        {guide_id, notebook_id});
    if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
    auto& [data_text, status, metadata_text, title, check_status] = *row;
    auto data = parse_stored_json(data_text);
    if (!data) return std::unexpected(std::move(data.error()));
    auto metadata = parse_optional_json(metadata_text);
    if (!metadata) return std::unexpected(std::move(metadata.error()));
    // The two states differ: status is how the request stands, while checkStatus is the status
    // recorded inside the guide's result.
    summaries.push_back({{"checkStatus", sql_value_json(check_status)},
                         {"diagnostic", core::json_member_or_null(*metadata, "error")},
                         {"id", guide_id},
                         {"mathRevisionId",
                          core::json_member_or_null(core::json_member_or_null(*data, "anchor"), "mathRevisionId")},
                         {"status", std::move(status)},
                         {"title", sql_value_json(title)}});
  }
  return summaries;
}

// Adds the notebook's guide data to state under four keys. Each query takes the notebook id as its
// only parameter and yields one JSON text per row, a shape new entries should keep.
Result<void> store_export_guides(StoreConnection& connection, std::string_view notebook_id, nlohmann::json& state) {
  // json() embeds a stored column as nested JSON; without it json_object would write the column as
  // a quoted string. raw_response is left bare because it is plain text and need not be valid
  // JSON. A NULL result comes out as null. Ordering by rowid keeps the rows in a steady order,
  // which guidePositions does not need with its single row per notebook.
  constexpr JsonRowsKey kExports[] = {
      {"guides",
       "SELECT json_object('attempt',json(data),'rawResponse',raw_response,'result',json(result)) FROM "
       "guide_attempts WHERE notebook_id=?1 ORDER BY rowid"},
      {"guidePositions", "SELECT data FROM guide_positions WHERE notebook_id=?1"},
      {"questionContexts",
       "SELECT json_object('draftId',draft_id,'context',json(data)) FROM question_contexts WHERE notebook_id=?1 "
       "ORDER BY rowid"},
      {"guideMessageContexts",
       "SELECT json_object('messageId',message_id,'context',json(data)) FROM guide_message_contexts WHERE "
       "notebook_id=?1 ORDER BY rowid"},
  };
  return store_add_json_rows(connection, notebook_id, kExports, state);
}

}  // namespace kelvra::app
