/*
 * Admits page reading jobs, runs each in a background coroutine, and answers the commands that
 * follow, cancel or re-save one. Admission writes the job and registers its cancel flag in one
 * hold of the store lock, then hands a task to the loop, which alternates short store accesses
 * with a reading made outside them. The store carries the job's state from step to step; the
 * cancel flag, the held results and the event sink are the other shared state. A finished reading
 * ends in the store or, when its save fails, in the held results, from where a retry writes it to
 * the store.
 */
#include "app/service/page_extraction.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/diagnostics.h"
#include "app/json/command_arguments.h"
#include "app/json/errors_json.h"
#include "app/providers/mathpix_call.h"
#include "app/providers/provider_failure.h"
#include "app/providers/reading_route.h"
#include "app/run_time/background_task.h"
#include "app/service/computation.h"
#include "app/store/extraction_jobs.h"
#include "app/store/receipts.h"

namespace kelvra::app {

namespace {

// The prepared preview is made to fit this; a larger image is never sent.
constexpr std::size_t kMaxPageReadingImageBytes = 1'400'000;

constexpr std::string_view kHeldResultMessage =
    "The extraction response is held in memory. Retry saving it before closing; this will not send another "
    "provider request.";

// Shapes a refusal decided here like a failed provider call, so both take the same conversion to
// AppError.
AppError page_reading_error(std::string_view code, std::string_view message) {
  return provider_failure_to_app_error(new_provider_failure(std::string(code), std::string(message)));
}

AppError canceled_reading_error() { return provider_failure_to_app_error(request_canceled_failure()); }

// The Mathpix route: the image is sent unchanged, under the page deadline,
// raced against the job's cancel flag.
Task<ExtractionOutcome> read_page_through_mathpix(const ProviderSettings& settings,
                                                  std::span<const std::uint8_t> image, std::stop_token cancel) {
  // The ID and the key are dereferenced below without another check, so this test has to come
  // first.
  if (!mathpix_configured(settings)) {
    co_return page_reading_error("image_recognition_unavailable",
                                 "Configure the Mathpix application ID and key to extract pages. Originals and "
                                 "manual readings stay available.");
  }
  // The limit itself still passes: 1,400,000 bytes are sent, 1,400,001 are refused before a
  // request is made.
  if (image.size() > kMaxPageReadingImageBytes) {
    co_return page_reading_error("image_request_limit", "The prepared image exceeds the extraction limit.");
  }
  // The deadline is a fixed point counted from this moment, not a span renewed at each step: a
  // setting of 300 ms gives the call start and start + 300 ms.
  const auto start = std::chrono::steady_clock::now();
  if (cancel.stop_requested()) co_return canceled_reading_error();
  auto read = co_await read_page_with_mathpix(settings, *settings.mathpix_application_id,
                                              *settings.mathpix_application_key, image, cancel, start,
                                              start + settings.page_reading_deadline);
  if (read) co_return std::move(*read);
  // Cancellation has to be sorted out before the next line, because std::get throws when the
  // variant holds something other than a ProviderFailure.
  if (is_provider_canceled(read.error())) co_return canceled_reading_error();
  co_return provider_failure_to_app_error(std::get<ProviderFailure>(read.error()));
}

// A result whose save failed with `failure`. Held, the job waits as
// "save-failed" and the student is told the reading is kept. With the held
// results broken nothing is kept, so the job cannot wait for a retry: it is
// interrupted and the save failure itself is announced.
void keep_unsaved_result(NotebookService& service, const PageExtractionTask& task, std::string attempt_id,
                         ExtractionOutcome result, const AppError& failure) {
  bool held = false;
  // The entry goes in before the status is written, so a job marked save-failed by this function
  // already has its result to retry. The lock ends with this if, and the store is then taken
  // without it.
  if (auto table = service.held_extraction_results.lock()) {
    (*table)->insert_or_assign(task.job_id,
                               HeldExtractionResult{task.notebook_id, std::move(attempt_id), std::move(result)});
    held = true;
  }
  if (held) {
    (void)with_store(service, [&](NotebookStore& store) {
      // This write may fail as the save did, and its outcome is dropped: the retry and the
      // activity answer both go by the held entry, not by the stored status.
      return store_write_extraction_job_status(store.connection, task.job_id, ExtractionJobStatus::SaveFailed);
    });
    // The code stays that of the failed save; only the message is replaced.
    const AppError announced = new_app_error(failure.code, kHeldResultMessage);
    emit_page_job_event(service, task.notebook_id, task.job_id, &announced);
    return;
  }
  (void)with_store(service, [&](NotebookStore& store) {
    return store_set_extraction_job_status(store.connection, task.notebook_id, task.job_id, "interrupted");
  });
  emit_page_job_event(service, task.notebook_id, task.job_id, &failure);
}

// The cancel and retry commands send this form as it is. The task's events go through
// emit_page_job_event, which adds "error", null or not, so the presence of that field tells the
// two kinds apart.
nlohmann::json page_job_event(std::string_view notebook_id, std::string_view job_id) {
  return nlohmann::json{{"kind", "pagesChanged"}, {"notebookId", notebook_id}, {"requestId", job_id}};
}

// A reading task that stopped by an exception ends its job as a failed claim
// does: interrupted, so that the student can start it again. A job whose
// result is held keeps waiting for its save.
void end_stopped_page_job(NotebookService& service, const std::string& notebook_id, const std::string& job_id) {
  // Broken held results count as holding nothing, so the job is then interrupted. The lock is
  // released at the end of this statement, before the store is taken.
  if (auto held = service.held_extraction_results.lock(); held && (*held)->contains(job_id)) return;
  auto ended = with_store(service, [&](NotebookStore& store) {
    return store_set_extraction_job_status(store.connection, notebook_id, job_id, "interrupted");
  });
  // A failed write is only logged; the events below still go out, so the front end learns that the
  // reading stopped.
  if (!ended) write_failure_diagnostic("a stopped page job was not recorded as interrupted", ended.error());
  const AppError stopped = computation_error();
  // The same pair a failing run sends: the event with the error, then a closing one without.
  emit_page_job_event(service, notebook_id, job_id, &stopped);
  emit_page_job_event(service, notebook_id, job_id, nullptr);
}

}  // namespace

void emit_page_job_event(NotebookService& service, std::string_view notebook_id, std::string_view job_id,
                         const AppError* error) {
  nlohmann::json event = page_job_event(notebook_id, job_id);
  event["error"] = error == nullptr ? nlohmann::json(nullptr) : wire_write_app_error_value(*error);
  service.events(event);
}

// The task is a by-value parameter, so it lives in the coroutine frame across each suspension. A
// reference parameter could dangle once start_page_extraction has returned.
Task<void> run_page_extraction_job(PageExtractionTask task) {
  NotebookService& service = *task.service;
  // The registration must be set: it is dereferenced unchecked, and start_page_extraction fills it
  // in.
  const std::stop_token cancel = task.registration->cancel();
  emit_page_job_event(service, task.notebook_id, task.job_id, nullptr);
  while (!cancel.stop_requested()) {
    // Awaited ahead of both store steps of a round, the take here and the save below, and outside
    // the store access itself.
    co_await pass_carry_gate(service);
    auto next = with_store(service, [&](NotebookStore& store) {
      return store_take_next_extraction_attempt(store.connection, task.job_id);
    });
    if (!next) {
      (void)with_store(service, [&](NotebookStore& store) {
        return store_set_extraction_job_status(store.connection, task.notebook_id, task.job_id, "interrupted");
      });
      emit_page_job_event(service, task.notebook_id, task.job_id, &next.error());
      break;
    }
    // There are two layers to unpack: an error means that the take failed, an empty optional that
    // nothing is left to read, which is the ordinary end.
    if (!*next) break;
    emit_page_job_event(service, task.notebook_id, task.job_id, nullptr);
    NextExtractionAttempt& attempt = **next;
    std::optional<ExtractionOutcome> result;
    // A reused reading goes through the same save and events as a new one; only the request is
    // left out.
    if (attempt.reused) {
      result.emplace(std::move(*attempt.reused));
    } else {
      // The reader is chosen for each page anew: a page refused as signed
      // out leaves the next one to Mathpix.
      if (choose_reading_route(service.providers, is_signed_in_to_service(service.account)) == ReadingRoute::Service) {
        ReadingAccount reader{service.account, service.account_client};
        result.emplace(co_await read_page_through_service(std::move(reader), task.notebook_id, attempt.image, cancel));
      } else {
        result.emplace(co_await read_page_through_mathpix(service.providers, attempt.image, cancel));
      }
    }
    // The cancel flag is not looked at between reading and saving: whatever came back, a reading
    // or the cancellation as an error, goes to the store, and the loop condition then stops the
    // next round.
    co_await pass_carry_gate(service);
    auto saved = with_store(service, [&](NotebookStore& store) {
      return store_save_extraction_attempt(store.connection, attempt.data.id, *result);
    });
    if (!saved) {
      // The loop ends at the first unsaved result, so one held entry per job id is enough. The
      // attempt's id and result are moved out here and must not be used afterwards.
      keep_unsaved_result(service, task, std::move(attempt.data.id), std::move(*result), saved.error());
      break;
    }
    emit_page_job_event(service, task.notebook_id, task.job_id, nullptr);
  }
  // Leaving request tracking before the last event: a front end that
  // cancels after it raises no flag.
  task.registration.reset();
  // A run through n pages sends 2n + 2 events: the start, the take and the save of each page, and
  // this one. One page makes four.
  emit_page_job_event(service, task.notebook_id, task.job_id, nullptr);
}

Result<nlohmann::json> start_page_extraction(const ServiceHandle& service, const ExtractPagesArguments& command) {
  if (!command.notebook_id) return std::unexpected(command.notebook_id.error());
  nlohmann::json admission;
  std::optional<PageExtractionTask> task;
  {
    // The enclosing block is the whole hold of the store lock. The task is built inside but
    // spawned after it, since the task needs the store for its first take.
    auto guard = lock_notebook_store(*service);
    if (!guard) return std::unexpected(std::move(guard.error()));
    StoreConnection& connection = guard->connection();
    auto replayed = replay_command_receipt(connection, "extract_pages", command.received);
    if (!replayed) return std::unexpected(std::move(replayed.error()));
    // A replay returns before the reader and the admission are looked at, so a repeated command
    // gets its first answer even if the settings have changed since.
    if (*replayed) return std::move(**replayed);
    // Passed on rather than refused here, because a job whose pages all reuse earlier readings is
    // admitted without a reader.
    const bool reading_available = mathpix_configured(service->providers) || is_signed_in_to_service(service->account);
    auto admitted = store_start_extraction_job(connection, command.received, command.request, reading_available);
    if (!admitted) return std::unexpected(std::move(admitted.error()));
    auto job_id = require_text_field(*admitted, "jobId");
    if (!job_id) return std::unexpected(std::move(job_id.error()));
    auto registration = register_request(service, *job_id);
    if (!registration) {
      (void)store_set_extraction_job_status(connection, *command.notebook_id, *job_id, "interrupted");
      return std::unexpected(std::move(registration.error()));
    }
    task.emplace(PageExtractionTask{service, *command.notebook_id, std::move(*job_id), std::move(*registration)});
    admission = std::move(*admitted);
  }
  // The ids are copied before the task is moved into the coroutine below; after that move they
  // could no longer be relied on.
  TaskCleanUp clean_up = [service, notebook = task->notebook_id, job = task->job_id] {
    end_stopped_page_job(*service, notebook, job);
  };
  spawn_background_task(service->run_time, run_page_extraction_job(std::move(*task)), "a page reading task stopped",
                        std::move(clean_up));
  return admission;
}

Result<nlohmann::json> read_page_extraction_activity(NotebookService& service) {
  {
    auto held = service.held_extraction_results.lock();
    // Broken held results are refused instead of falling through to the store, so that an
    // unreadable table is not taken for an empty one.
    if (!held) return std::unexpected(new_app_error("storage_unavailable", "Image recovery is unavailable."));
    if (!(*held)->empty()) {
      // One entry is answered at a time, the first in the table's order; another held job comes up
      // once this one is gone.
      const auto& [job_id, entry] = *(*held)->begin();
      return nlohmann::json{{"attempts", nlohmann::json::array()},
                            {"jobId", job_id},
                            {"notebookId", entry.notebook_id},
                            {"status", "save-failed"},
                            {"title", "Unsaved page extraction"}};
    }
  }
  return with_store_reading(service,
                            [](NotebookStore& store) { return store_next_extraction_job(store.connection); });
}

Result<nlohmann::json> cancel_page_extraction_job(NotebookService& service, const ExtractionJobArguments& command) {
  if (!command.notebook_id) return std::unexpected(command.notebook_id.error());
  if (!command.job_id) return std::unexpected(command.job_id.error());
  // The store comes first, so a task woken by the flag finds its job already canceled. If this
  // write fails the flag stays down and the reading goes on.
  auto canceled = with_store(service, [&](NotebookStore& store) {
    return store_set_extraction_job_status(store.connection, *command.notebook_id, *command.job_id, "canceled");
  });
  if (!canceled) return std::unexpected(std::move(canceled.error()));
  if (auto raised = cancel_tracked_request(service, *command.job_id); !raised) {
    return std::unexpected(std::move(raised.error()));
  }
  service.events(page_job_event(*command.notebook_id, *command.job_id));
  return nlohmann::json{{"canceled", true}};
}

Result<nlohmann::json> retry_held_page_result(NotebookService& service, const ExtractionJobArguments& command) {
  if (!command.notebook_id) return std::unexpected(command.notebook_id.error());
  if (!command.job_id) return std::unexpected(command.job_id.error());
  auto held = service.held_extraction_results.lock();
  if (!held) return std::unexpected(new_app_error("storage_unavailable", "Pending image results are unavailable."));
  const auto entry = (*held)->find(*command.job_id);
  // A job held for another notebook gets the same answer as an unknown job.
  if (entry == (*held)->end() || entry->second.notebook_id != *command.notebook_id) {
    return std::unexpected(new_app_error("not_found", "No unsaved extraction result exists for this job."));
  }
  // The result is passed in place, not moved, since a failed save must leave the entry whole for
  // the next try.
  auto saved = with_store(service, [&](NotebookStore& store) {
    return store_save_extraction_attempt(store.connection, entry->second.attempt_id, entry->second.result);
  });
  if (!saved) return std::unexpected(std::move(saved.error()));
  auto closed = with_store(service, [&](NotebookStore& store) {
    return store_interrupt_extraction_job(store.connection, *command.job_id);
  });
  // The entry is erased only after both writes; if closing the job fails, the result stays held
  // although its save went through.
  if (!closed) return std::unexpected(std::move(closed.error()));
  (*held)->erase(entry);
  service.events(page_job_event(*command.notebook_id, *command.job_id));
  return nlohmann::json{{"saved", true}};
}

}  // namespace kelvra::app
