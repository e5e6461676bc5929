/*
 * Turns the active strokes of a source into hashed JSON text, looks up an earlier answer by that
 * hash, and stores a new answer as a candidate. The functions meet in the database: the lookup
 * matches the source_hash of requests and accepts only those whose status is 'complete', which is
 * the status that store_complete_recognition sets. That function does its reads before it opens a
 * transaction, and then writes the candidate, the request and the notebook revision as one unit.
 */
#include "app/store/recognition.h"

#include <array>
#include <limits>
#include <utility>

#include "app/document/ids.h"
#include "app/store/math_revisions.h"
#include "app/store/notebook_state.h"
#include "app/store/record_readers.h"
#include "app/store/requests.h"
#include "core/json/format.h"
#include "core/text/sha256.h"

namespace kelvra::app {
namespace {

// Shared by the limits on strokes, samples and bytes, so the caller learns that the selection is
// too large but not which limit it passed.
AppError recognition_limit_error() {
  return new_app_error("recognition_limit", "Your writing is saved. Select a smaller expression for recognition.");
}

}  // namespace

Result<RecognitionPayload> store_read_recognition_payload(StoreConnection& connection, std::string_view notebook_id,
                                                          const SourceRevision& source) {
  const auto& ids = source.active_stroke_ids;
  if (ids.empty()) {
    return std::unexpected(new_app_error("invalid_request", "Write an expression before interpreting it."));
  }
  // The stroke count is known before any stroke is read, so an oversized
  // selection costs nothing to refuse.
  if (ids.size() > kRecognitionMaxStrokes) return std::unexpected(recognition_limit_error());

  core::JsonTextWriter writer;
  writer.open('[');
  std::size_t samples = 0;
  // The order of the ids goes into the text and so into the hash: the same strokes listed in
  // another order count as different ink.
  for (const auto& id : ids) {
    auto stroke = store_read_stroke(connection, "strokes", notebook_id, id);
    if (!stroke) return std::unexpected(std::move(stroke.error()));
    samples += stroke->samples.size();
    // Checked after each stroke, so reading stops at the first one that passes the limit. Exactly
    // kRecognitionMaxSamples is still accepted.
    if (samples > kRecognitionMaxSamples) return std::unexpected(recognition_limit_error());
    writer.comma_if_needed();
    core::JsonCodec<Stroke>::write_text(*stroke, writer);
  }
  writer.close(']');
  // The writer notes excessive nesting instead of failing at once, so it has to be asked before
  // the text is taken from it.
  if (writer.too_deep()) return std::unexpected(invalid_data_error());
  std::string text = std::move(writer).take();
  // The number of bytes per sample varies, so ink within the sample limit can still be too large
  // as text.
  if (text.size() > kRecognitionMaxPayloadBytes) return std::unexpected(recognition_limit_error());
  // Hashed before `text` is moved into the payload, since its content cannot be relied on after
  // the move.
  std::string hash = core::sha256_hex(text);
  return RecognitionPayload{std::move(text), std::move(hash)};
}

Result<std::optional<std::string>> store_find_reused_recognition(StoreConnection& connection,
                                                                 std::string_view request_id) {
  // Here r is the given request and old a completed one with the same hash and notebook. The outer
  // optional is empty when no row matches, the inner one when json_extract yields NULL; the caller
  // sees none in both cases.
  auto row = store_query_row_if_any<std::optional<std::string>>(
      connection,
      "SELECT json_extract(c.data,'$.latex') FROM requests r JOIN requests old ON r.source_hash=old.source_hash AND "
      "r.notebook_id=old.notebook_id AND old.status='complete' JOIN candidates c ON c.source_id=old.source_id AND "
      "c.notebook_id=old.notebook_id WHERE r.id=?1 ORDER BY c.ordinal DESC LIMIT 1",
      {request_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row) return std::optional<std::string>();
  return std::move(std::get<0>(**row));
}

Result<Candidate> store_complete_recognition(StoreConnection& connection, std::string_view request_id,
                                             std::string_view latex, const nlohmann::json& metadata,
                                             const std::optional<std::string>& error) {
  // An id without a row already fails at this query, as a storage error, so the checks below deal
  // with existing requests only.
  auto kind = store_query_value<std::string>(connection, "SELECT kind FROM requests WHERE id=?1", {request_id});
  if (!kind) return std::unexpected(storage_error_to_app_error(std::move(kind.error())));
  if (*kind != "recognition") {
    return std::unexpected(new_app_error("invalid_request", "Only recognition produces an interpretation."));
  }
  auto row = store_read_request_row(connection, request_id);
  if (!row) return std::unexpected(std::move(row.error()));
  auto status = store_read_request_status(connection, request_id);
  if (!status) return std::unexpected(std::move(status.error()));
  if (*status != "pending") {
    return std::unexpected(new_app_error("canceled", "The recognition request is no longer active."));
  }
  if (!row->source_id) {
    return std::unexpected(new_app_error("invalid_request", "Recognition has no source revision."));
  }
  auto state = store_read_math_state(connection, row->notebook_id, std::nullopt);
  if (!state) return std::unexpected(std::move(state.error()));

  Candidate candidate;
  candidate.id = new_uuid_text();
  candidate.source_revision_id = *row->source_id;
  candidate.latex = std::string(latex);
  // Staleness is decided before the error is looked at: a failed recognition of ink that has since
  // changed is "stale", not "invalid". The error text is kept in either case.
  if (candidate.source_revision_id != state->source.id) {
    candidate.status = "stale";
  } else {
    candidate.status = error ? "invalid" : "valid";
  }
  candidate.error = error;
  // Serialised before the transaction begins, so a failure here has nothing to undo.
  auto candidate_text = wire_write_candidate_json(candidate);
  if (!candidate_text) return std::unexpected(invalid_data_error());
  const std::string metadata_text = core::print_json_value(metadata);

  // A return before store_commit leaves the transaction uncommitted, so the candidate, the request
  // and the revision change together or not at all.
  auto transaction = store_begin(connection);
  if (!transaction) return std::unexpected(storage_error_to_app_error(std::move(transaction.error())));
  // The revision was read as unsigned; anything from the signed maximum up
  // cannot be raised (and a negative stored revision never reads as valid).
  constexpr auto kLargestRevision = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (state->notebook.revision >= kLargestRevision) {
    return std::unexpected(new_app_error("invalid_request", "Notebook revision limit reached."));
  }
  // The check above keeps both the cast and the addition in range. The number is used twice, as
  // the new notebook revision and as the candidate's ordinal: at revision 7 both become 8.
  // Ordering candidates by ordinal, as the reuse lookup does, therefore puts the latest stored
  // first.
  const auto new_revision = static_cast<std::int64_t>(state->notebook.revision) + 1;

  // The values are given by position, so their order has to follow the columns of the candidates
  // table.
  if (auto inserted = store_execute(connection, "INSERT INTO candidates VALUES(?1,?2,?3,?4,?5)",
                                    {candidate.id, row->notebook_id, candidate.source_revision_id,
                                     std::move(*candidate_text), new_revision});
      !inserted) {
    return std::unexpected(storage_error_to_app_error(std::move(inserted.error())));
  }
  if (auto updated = store_execute(connection, "UPDATE requests SET status='complete',metadata=?1 WHERE id=?2",
                                   {metadata_text, request_id});
      !updated) {
    return std::unexpected(storage_error_to_app_error(std::move(updated.error())));
  }
  if (auto raised = store_raise_notebook_revision(connection, row->notebook_id, new_revision); !raised) {
    return std::unexpected(std::move(raised.error()));
  }
  if (auto committed = store_commit(std::move(*transaction)); !committed) {
    return std::unexpected(storage_error_to_app_error(std::move(committed.error())));
  }
  return candidate;
}

}  // namespace kelvra::app
