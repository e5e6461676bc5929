#pragma once

// Asking the tutor, continuing one of its answers and recognising the
// handwriting. The command records a pending request and answers at once
// with its receipt; a worker task of the request's own then obtains the
// provider's answer, saves it (which ends the request) and tells the front
// end through events. Nobody awaits the worker, and it never fails a
// command: every outcome ends in the store or, when even that fails, in a
// "requestFailed" event.

#include <chrono>
#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/json/ink_json.h"
#include "app/json/math_json.h"
#include "app/providers/tutor_chat_body.h"
#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
#include "app/store/notebook_opening.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// What one question's description of the change between the mathematics of
// the previous question and the current one may take, as JSON text.
inline constexpr std::size_t kTutorTransitionMaxChars = 8000;

// Everything the worker of one request needs, read when it was recorded.
struct TutorRequestJob {
  ServiceHandle service;
  std::string notebook_id;
  std::string request_id;
  bool recognition = false;
  std::string source_revision_id;
  std::optional<std::string> math_revision_id;
  // A tutor request: the stored question, its stored context (null when
  // none) and the conversation before it, oldest first.
  std::string question;
  core::JsonBox tutor_context;
  std::vector<TutorHistoryEntry> history;
  // A recognition: the active strokes of the source revision in order, the
  // LaTeX of an earlier recognition of the same ink, and the current
  // mathematics whose parameter and domain the reading is checked with.
  std::vector<Stroke> strokes;
  std::optional<std::string> reused_latex;
  std::optional<MathRevision> mathematics;
  std::stop_token cancel;
  std::chrono::steady_clock::time_point started;
  // The request's entry in the tracking table, dropped when the worker ends.
  std::optional<RequestRegistration> registration;
};

// The first steps of every command that starts a provider request: a
// repeated command id answers its stored receipt (and nothing else
// happens); otherwise the notebook's open view and its conversation as it
// stands before the request is recorded.
struct RequestCommandStart {
  std::optional<core::JsonBox> receipt;
  std::string notebook_id;
  OpenNotebookView view;
  std::vector<TutorHistoryEntry> history;
};
Result<RequestCommandStart> begin_request_command(NotebookService& service, std::string_view name,
                                                  const nlohmann::json& args);

// The arm of ask_tutor, continue_tutor and recognize_source. A repeated
// command id answers its stored receipt and starts nothing.
Task<CommandAnswer> start_tutor_request(ServiceHandle service, std::string name, nlohmann::json args);

// Carries one recorded request to its end. Started by start_tutor_request
// once the request is tracked and announced.
Task<void> provider_request_task(TutorRequestJob job);

// Raises a request's cancel signal and, unless it is a guide attempt (whose
// own task records how it ended), ends it as canceled by the student; the
// answer is the notebook's open view.
Task<CommandAnswer> cancel_request_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app
