/*
 * Runs one guide from its registration to its ending event. prepare_guide_job turns a pending
 * request into a GuideJob, and run_guide_generation takes that job by value, sends the chat
 * request, checks a complete answer against the anchor and hands the outcome to
 * save_guide_outcome. The streamed text, its piece count and errors met while keeping it live in a
 * buffer shared with the reply callback, read under the buffer's lock. end_stopped_guide builds a
 * failed outcome from the same buffer when the generation stops early.
 */
#include "app/commands/guide_jobs.h"

#include <chrono>
#include <mutex>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/commands/guide_outcomes.h"
#include "app/guides/guide_family.h"
#include "app/guides/guide_plan.h"
#include "app/json/errors_json.h"
#include "app/providers/provider_failure.h"
#include "app/providers/tutor_chat_call.h"
#include "app/providers/tutor_helpers.h"
#include "app/service/computation.h"
#include "app/store/requests.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using Clock = std::chrono::steady_clock;

// How a chat request that failed ends the guide.
GuideOutcome failed_chat_outcome(const AppError& error, bool has_text, bool save_failed) {
  GuideOutcome outcome;
  // A canceled chat counts as canceled only when the text was being saved without trouble. After a
  // failed save the same code ends as "incomplete" if text had arrived and as "failed" if none
  // had.
  if (error.code == kCanceledCode && !save_failed) {
    outcome.status = "canceled";
  } else {
    outcome.status = has_text ? "incomplete" : "failed";
  }
  const std::string_view reason =
      error.code == "tutor_unavailable" ? std::string_view("not_configured") : provider_failure_reason(error.code);
  outcome.metadata = nlohmann::json{{"error", wire_write_app_error_value(error)}, {"terminalReason", reason}};
  return outcome;
}

// The exact check of a complete answer, on the blocking pool. It waits its
// turn for a permit: the answer has been paid for and would otherwise have
// to be bought again.
Task<Result<ResolvedGuide>> check_guide_answer(const GuideJob& job, std::string answer) {
  // The job is held by reference across the waits below, which works because run_guide_generation
  // awaits this call while its own job stays alive. What goes to the blocking pool is copied or
  // moved instead.
  NotebookService& service = *job.service;
  std::stop_token cancel = job.cancel;
  GuideCancelCheck canceled = [cancel] { return cancel.stop_requested(); };
  auto permit = service.computation_permits->try_acquire();
  if (!permit) {
    auto waited = co_await wait_for_computation_permit(service.computation_permits, canceled, std::nullopt);
    if (!waited) {
      if (waited.error() == PermitWaitEnd::Canceled) {
        co_return std::unexpected(new_app_error("canceled", "Guide checking stopped."));
      }
      co_return std::unexpected(computation_busy_error());
    }
    permit.emplace(std::move(*waited));
  }
  // The permit moves into the closure, so it stays taken for as long as the check itself exists
  // and not just until this coroutine suspends.
  auto work = [answer = std::move(answer), anchor = job.anchor, canceled,
               permit = std::move(*permit)]() { return prepare_guide(answer, anchor, canceled); };
  // Two layers of failure come back. An empty outer result means the pool job gave no answer and
  // becomes computation_error; an error from prepare_guide sits inside the outcome and is passed
  // on unchanged.
  auto outcome = co_await run_service_job(service, std::move(work));
  if (!outcome) co_return std::unexpected(computation_error());
  co_return std::move(*outcome);
}

}  // namespace

void send_guide_event(NotebookService& service, std::string_view kind, const GuideJob& job, std::uint64_t sequence,
                      core::JsonBox extra) {
  emit_guide_event(service, kind, job.notebook_id, job.request_id, sequence, std::move(*extra));
}

Task<void> run_guide_generation(GuideJob job) {
  NotebookService& service = *job.service;
  const std::shared_ptr<GuideReplyBuffer>& buffer = job.buffer;
  ChatRequestInput input;
  input.question_context = job.context;
  input.history = job.history;
  input.question = job.question;
  input.cancel = job.cancel;
  input.on_delta = GuideReplyChunk(job.service, job.request_id, job.notebook_id, buffer);
  input.guide = true;
  auto answer = co_await send_tutor_chat(service.providers, std::move(input));

  std::string text;
  std::string saved_text;
  std::optional<AppError> save_error;
  std::optional<AppError> response_limit;
  std::uint64_t pieces = 0;
  {
    // The fields are copied out together so that text, errors and piece count belong to the same
    // moment. The block ends before the next co_await, since a mutex must not stay locked while
    // the coroutine is suspended.
    std::lock_guard held(buffer->lock);
    text = buffer->text;
    saved_text = buffer->saved_text;
    save_error = buffer->save_error;
    response_limit = buffer->response_limit;
    pieces = buffer->pieces;
  }
  // Event numbers follow the pieces: "guideStarted" takes 0, and the ending takes the number after
  // the count. With 3 pieces the ending is 4, with none it is 1.
  const std::uint64_t sequence = pieces + 1;

  GuideOutcome outcome;
  outcome.raw_response = text;
  // The size limit is looked at before the chat's own answer or error, so it decides the ending
  // whichever of them came back. A save error outranks it, because then the kept text is not the
  // whole record and the outcome has to be held.
  if (response_limit && !save_error) {
    // The answer ended at its size limit: the text the store kept is the
    // answer, and nothing is held.
    outcome.status = "incomplete";
    outcome.raw_response = saved_text;
    outcome.metadata = nlohmann::json{{"error", wire_write_app_error_value(*response_limit)},
                                      {"terminalReason", kResponseLimitCode}};
  } else if (answer) {
    outcome.status = tutor_status_name(tutor_status_of(answer->outcome));
    outcome.metadata = nlohmann::json{
        {"durationMs", answer->elapsed_ms},
        {"providerRequestId", core::json_text_or_null(answer->provider_request_id)},
        {"terminalReason", tutor_terminal_reason_name(tutor_terminal_reason_of(answer->finish_reason))},
        {"usage", answer->usage ? **answer->usage : nlohmann::json(nullptr)}};
  } else {
    // failed_chat_outcome returns a fresh outcome with no text, replacing the one filled above, so
    // the raw response has to be set again after it.
    outcome = failed_chat_outcome(provider_failure_to_app_error(answer.error()), !text.empty(), save_error.has_value());
    outcome.raw_response = text;
  }

  // Other statuses skip the check and carry no plan. When the check fails for a reason other than
  // a cancel, the status stays "complete", the result stays empty and the metadata gains the
  // error.
  if (outcome.status == "complete") {
    auto checked = co_await check_guide_answer(job, text);
    if (checked) {
      outcome.result = std::move(*checked);
    } else {
      if (checked.error().code == kCanceledCode) {
        outcome.status = "canceled";
        (*outcome.metadata)["terminalReason"] = "user_canceled";
      }
      (*outcome.metadata)["error"] = wire_write_app_error_value(checked.error());
    }
  }
  // A stop can arrive after the answer or even after a good check, so it is tested once more here.
  // It overrides the status and drops the checked plan, while the text and the other metadata
  // stay.
  if (job.cancel.stop_requested() && !save_error && !response_limit) {
    outcome.status = "canceled";
    (*outcome.metadata)["terminalReason"] = "user_canceled";
    outcome.result.reset();
  }

  co_await pass_carry_gate(service);
  // The outcome is saved or held first, then the registration is let go, and the event comes last,
  // so whoever hears of the ending finds the request already settled.
  GuideEnding ending = save_guide_outcome(service, job.notebook_id, job.request_id, outcome, save_error);
  job.registration.reset();
  send_guide_event(service, ending.kind, job, sequence, std::move(*ending.extra));
}

nlohmann::json guide_failure_metadata(const AppError& error) {
  return nlohmann::json{{"error", wire_write_app_error_value(error)},
                        {"terminalReason", provider_failure_reason(error.code)}};
}

void end_stopped_guide(NotebookService& service, const std::string& notebook_id, const std::string& request_id,
                       GuideReplyBuffer& buffer) {
  GuideOutcome outcome;
  outcome.status = "failed";
  outcome.metadata = guide_failure_metadata(computation_error());
  std::optional<AppError> save_error;
  std::uint64_t pieces = 0;
  {
    std::lock_guard held(buffer.lock);
    // An answer cut at its size limit keeps the text the store last took.
    outcome.raw_response = buffer.response_limit ? buffer.saved_text : buffer.text;
    save_error = buffer.save_error;
    pieces = buffer.pieces;
  }
  GuideEnding ending = save_guide_outcome(service, notebook_id, request_id, outcome, save_error);
  // A request that had already ended (its outcome saved, or stopped by a
  // cancel) has been told of.
  if (ending.already_ended) return;
  emit_guide_event(service, ending.kind, notebook_id, request_id, pieces + 1, std::move(*ending.extra));
}

Result<std::optional<GuideJob>> prepare_guide_job(const ServiceHandle& service, NotebookStore& store,
                                                  const std::string& notebook_id, const std::string& request_id,
                                                  nlohmann::json context, GuideAnchor anchor,
                                                  std::vector<TutorHistoryEntry>& history) {
  // Registration comes before the question is read, so a request that gets none ends here with an
  // empty optional, which the caller treats as success without a task.
  auto registration = register_pending_request(service, store.connection, request_id, Clock::now());
  if (!registration) return std::unexpected(std::move(registration.error()));
  if (!*registration) return std::nullopt;
  auto question = store_read_request_question(store.connection, request_id);
  if (!question) return std::unexpected(std::move(question.error()));

  GuideJob job;
  job.service = service;
  job.request_id = request_id;
  job.notebook_id = notebook_id;
  job.context = std::move(context);
  job.history = std::move(history);
  job.question = std::move(*question);
  job.anchor = std::move(anchor);
  // The stop token is taken from the registration before the next line moves that registration
  // into the job; afterwards it would be read from a moved-from object.
  job.cancel = (*registration)->cancel();
  job.registration.emplace(std::move(**registration));
  return std::optional<GuideJob>(std::move(job));
}

}  // namespace kelvra::app
