/*
 * Settles a guide's outcome in the store, or keeps it in memory until a later command can store
 * it. save_guide_outcome tries the store and, on failure, writes the outcome as JSON into the
 * service's held results under its request id. save_held_guide_result_arm later reads that entry
 * back, stores it and removes it. The two JSON helpers must agree on member names, since one reads
 * what the other wrote.
 */
#include "app/commands/guide_outcomes.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/commands/guide_requests.h"
#include "app/json/command_arguments.h"
#include "app/json/errors_json.h"
#include "app/store/guide_store.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

AppError guide_recovery_unavailable() {
  return new_app_error("request_unavailable", "Guide recovery is unavailable.");
}

// The notebook id is kept with the outcome so that a later save can refuse a request made from
// another notebook. A missing plan is written as null, which read_held_guide turns back into an
// empty result.
nlohmann::json held_guide_value(const std::string& notebook_id, const GuideOutcome& outcome) {
  return nlohmann::json{{"metadata", *outcome.metadata},
                        {"notebookId", notebook_id},
                        {"rawResponse", outcome.raw_response},
                        {"result", outcome.result ? core::write_json_value(*outcome.result) : nlohmann::json(nullptr)},
                        {"status", outcome.status}};
}

Result<GuideOutcome> read_held_guide(const nlohmann::json& held) {
  GuideOutcome outcome;
  const std::string* status = core::json_text_member(held, "status");
  const std::string* raw = core::json_text_member(held, "rawResponse");
  // Status and text are required, but an empty text is valid, as for a guide that failed before
  // its first piece. Metadata may be null.
  if (status == nullptr || raw == nullptr) return std::unexpected(invalid_data_error());
  outcome.status = *status;
  outcome.raw_response = *raw;
  outcome.metadata = core::json_member_or_null(held, "metadata");
  if (const nlohmann::json& result = core::json_member_or_null(held, "result"); !result.is_null()) {
    auto guide = wire_read_resolved_guide_value(result);
    if (!guide) return std::unexpected(invalid_data_error());
    outcome.result = std::move(*guide);
  }
  return outcome;
}

}  // namespace

GuideEnding save_guide_outcome(NotebookService& service, const std::string& notebook_id, const std::string& request_id,
                               const GuideOutcome& outcome, const std::optional<AppError>& save_error) {
  // A known save error skips the store and goes straight to holding. Otherwise the store's bool
  // tells whether this call ended the request: true gives already_ended = false, and false gives
  // already_ended = true, which end_stopped_guide uses to stay silent.
  Result<bool> saved = save_error ? Result<bool>(std::unexpect, *save_error)
                                  : with_store(service, [&](NotebookStore& store) {
                                      return store_finish_guide_attempt(store.connection, request_id,
                                                                        outcome.raw_response, outcome.result,
                                                                        outcome.status, outcome.metadata);
                                    });
  if (saved) {
    return {"guideComplete",
            nlohmann::json{{"error", core::json_member_or_null(outcome.metadata, "error")}, {"status", outcome.status}},
            !*saved};
  }
  // The store call has returned before this lock is taken. Taking it inside that call would
  // reverse the order used by save_held_guide_result_arm and could deadlock the two.
  if (auto held = service.held_guide_results.lock()) {
    (**held)[request_id] = held_guide_value(notebook_id, outcome);
  }
  return {"guideWaitingToSave", nlohmann::json{{"error", wire_write_app_error_value(saved.error())}}};
}

Task<CommandAnswer> save_held_guide_result_arm(ServiceHandle service, std::string, nlohmann::json args) {
  auto request_id = require_text_field(args, "requestId");
  if (!request_id) co_return std::unexpected(std::move(request_id.error()));
  auto guide_id = require_text_field(args, "guideId");
  if (!guide_id) co_return std::unexpected(std::move(guide_id.error()));
  auto notebook_id = require_text_field(args, "notebookId");
  if (!notebook_id) co_return std::unexpected(std::move(notebook_id.error()));
  if (*request_id != *guide_id) {
    co_return std::unexpected(new_app_error("not_found", "The request does not belong to this guide."));
  }
  auto read_attempt = [&] {
    return with_store_reading(*service, [&](NotebookStore& store) {
      return store_read_guide_attempt(store.connection, *notebook_id, *guide_id);
    });
  };
  // This first read is a check alone: its value is dropped, and an attempt that cannot be read in
  // this notebook stops the command before the held results are touched.
  if (auto attempt = read_attempt(); !attempt) co_return std::unexpected(std::move(attempt.error()));
  {
    // The held results stay locked while the store saves, never the other
    // way round.
    auto held = service->held_guide_results.lock();
    if (!held) co_return std::unexpected(guide_recovery_unavailable());
    const auto entry = (*held)->find(*request_id);
    // No held entry is not an error. The command then goes on to the event and the stored attempt,
    // so repeating it after a successful save is answered like the first time.
    if (entry != (*held)->end()) {
      if (core::json_member_or_null(entry->second, "notebookId") != *notebook_id) {
        co_return std::unexpected(new_app_error("not_found", "The guide belongs to another notebook."));
      }
      auto outcome = read_held_guide(entry->second);
      if (!outcome) co_return std::unexpected(std::move(outcome.error()));
      auto saved = with_store(*service, [&](NotebookStore& store) {
        return store_finish_guide_attempt(store.connection, *request_id, outcome->raw_response, outcome->result,
                                          outcome->status, outcome->metadata);
      });
      // A failed save leaves here with the entry still in the map, so the command can be tried
      // again. The entry is erased only once the store has answered without an error.
      if (!saved) co_return std::unexpected(std::move(saved.error()));
      (*held)->erase(entry);
    }
  }
  service->events(nlohmann::json{
      {"guideId", *guide_id}, {"kind", "guideSaved"}, {"notebookId", *notebook_id}, {"requestId", *request_id}});
  // The attempt is read anew so that the answer shows what the save just wrote, not the state seen
  // by the first read.
  co_return read_attempt();
}

}  // namespace kelvra::app
