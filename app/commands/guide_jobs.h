#pragma once

// The generation task of a guide: it asks the chat model for a plan, keeps
// the streamed text, checks a complete answer with the exact engines on the
// blocking pool and ends the guide with its outcome.

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/commands/reply_pieces.h"
#include "app/errors.h"
#include "app/json/guide_json.h"
#include "app/providers/tutor_chat_body.h"
#include "app/run_time/run_time.h"
#include "app/service/notebook_service.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// What the generation task holds of its request.
struct GuideJob {
  ServiceHandle service;
  std::string request_id;
  std::string notebook_id;
  core::JsonBox context;
  std::vector<TutorHistoryEntry> history;
  std::string question;
  GuideAnchor anchor;
  std::stop_token cancel;
  std::optional<RequestRegistration> registration;
  // Shared with the callback that keeps the streamed text, and with the
  // clean-up of a generation that stops by an exception.
  std::shared_ptr<GuideReplyBuffer> buffer = std::make_shared<GuideReplyBuffer>();
};

// Sends one event of the job's guide.
void send_guide_event(NotebookService& service, std::string_view kind, const GuideJob& job, std::uint64_t sequence,
                      core::JsonBox extra = core::JsonBox::object());

// The metadata of a guide that failed with `error`.
nlohmann::json guide_failure_metadata(const AppError& error);

// What the command registers for the task, under the store lock the
// applier ran under: none when the request is no longer pending or
// already has a task.
Result<std::optional<GuideJob>> prepare_guide_job(const ServiceHandle& service, NotebookStore& store,
                                                  const std::string& notebook_id, const std::string& request_id,
                                                  nlohmann::json context, GuideAnchor anchor,
                                                  std::vector<TutorHistoryEntry>& history);

// The task: the chat request, the check of a complete answer, the saved or
// held outcome and the event that ends the guide.
Task<void> run_guide_generation(GuideJob job);

// A generation that stopped by an exception ends its guide as failed, with
// the sentence of a stopped computation and the text received so far, so
// that the next question or guide can start.
void end_stopped_guide(NotebookService& service, const std::string& notebook_id, const std::string& request_id,
                       GuideReplyBuffer& buffer);

}  // namespace kelvra::app
