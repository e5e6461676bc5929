/*
 * Carries the text of a streamed model answer into the notebook store piece by piece and turns the
 * outcome into front-end events. Both callbacks take the same path: write through with_store, and
 * on a refusal raise the request's cancel signal. The tutor callback appends the new piece alone,
 * while the guide callback saves the whole text so far from a buffer it shares with its task.
 */
#include "app/commands/reply_pieces.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/errors_json.h"
#include "app/providers/provider_failure.h"
#include "app/store/guide_store.h"
#include "app/store/requests.h"
#include "core/json/member.h"

namespace kelvra::app {

void TutorReplyDelta::operator()(std::string_view piece) const {
  // The store and the request table are taken one after the other, never
  // together.
  Result<bool> taken = with_store(*service_, [&](NotebookStore& store) {
    return store_append_tutor_text(store.connection, request_id_, piece);
  });
  if (taken) {
    // False is not a refusal: the piece is dropped, and the request is neither cancelled nor
    // reported as failed.
    if (*taken) {
      service_->events(nlohmann::json{{"delta", piece},
                                      {"kind", "tutorDelta"},
                                      {"mathRevisionId", core::json_text_or_null(math_revision_id_)},
                                      {"notebookId", notebook_id_},
                                      {"requestId", request_id_}});
    }
    return;
  }
  *refusal_ = taken.error();
  (void)cancel_tracked_request(*service_, request_id_);
  service_->events(nlohmann::json{{"error", wire_write_app_error_value(taken.error())},
                                  {"kind", "requestFailed"},
                                  {"notebookId", notebook_id_},
                                  {"requestId", request_id_}});
}

void GuideReplyChunk::operator()(std::string_view piece) const {
  std::string text;
  std::uint64_t pieces = 0;
  {
    // The count and the copy of the text are taken under one lock, so the number reported and the
    // text saved both belong to this piece.
    std::lock_guard held(buffer_->lock);
    buffer_->text += piece;
    pieces = ++buffer_->pieces;
    text = buffer_->text;
  }
  // While a carry-up runs the text stays in the buffer: the guide's last
  // save, which waits for the carry-up, writes all of it.
  if (service_->carry_running.load()) {
    emit_guide_event(*service_, "guideProgress", notebook_id_, request_id_, pieces, nlohmann::json::object());
    return;
  }
  // The buffer, the store and the request table are taken one after the
  // other, never together.
  Result<void> saved = with_store(*service_, [&](NotebookStore& store) {
    return store_save_guide_raw_response(store.connection, request_id_, text);
  });
  {
    std::lock_guard held(buffer_->lock);
    if (saved) {
      // Moves forward after a successful save alone, so it never runs ahead of what the store
      // accepted.
      buffer_->saved_text = std::move(text);
    } else if (saved.error().code == kResponseLimitCode) {
      // The first limit refusal is kept, while `save_error` below holds the latest one.
      if (!buffer_->response_limit) buffer_->response_limit = saved.error();
    } else {
      buffer_->save_error = saved.error();
    }
  }
  if (!saved) (void)cancel_tracked_request(*service_, request_id_);
  // Sent after a failed save too, because the sequence counts pieces received, not pieces saved.
  emit_guide_event(*service_, "guideProgress", notebook_id_, request_id_, pieces, nlohmann::json::object());
}

void emit_guide_event(const NotebookService& service, std::string_view kind, std::string_view notebook_id,
                      std::string_view request_id, std::uint64_t sequence, nlohmann::json extra) {
  // Writing a string key into a JSON array or number throws, so such an `extra` becomes an empty
  // object first.
  if (!extra.is_object()) extra = nlohmann::json::object();
  // The fixed keys are written last and win over entries of `extra`, the reverse of
  // emit_request_event.
  extra["guideId"] = request_id;
  extra["kind"] = kind;
  extra["notebookId"] = notebook_id;
  extra["requestId"] = request_id;
  extra["sequence"] = sequence;
  service.events(extra);
}

void emit_request_event(const NotebookService& service, std::string_view kind, std::string_view notebook_id,
                        std::string_view request_id, std::string_view source_revision_id,
                        const std::optional<std::string>& math_revision_id, const nlohmann::json& extra) {
  nlohmann::json event{{"kind", kind},
                       {"mathRevisionId", core::json_text_or_null(math_revision_id)},
                       {"notebookId", notebook_id},
                       {"requestId", request_id},
                       {"sourceRevisionId", source_revision_id}};
  if (extra.is_object()) {
    for (const auto& [key, value] : extra.items()) event[key] = value;
  }
  service.events(event);
}

}  // namespace kelvra::app
