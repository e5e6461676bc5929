#pragma once

// Reading photographed pages: admitting an extraction job, the background
// task that reads its pages one at a time through Mathpix and saves each
// result, following, stopping a job, and saving again a reading that arrived
// but could not be stored. A reading is paid for once: when its save fails it
// is held in memory (the service's held extraction results), the job waits
// as "save-failed", and the student saves it again without a second request.
//
// Locks are taken one at a time and never across the request, except in the
// two orders that need both: the store, then request tracking (admission
// registers the job before the store is released, so no other command sees a
// pending job without its cancel flag); the held results, then the store (a
// retried save cannot be lost between the two).

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/extraction_command_json.h"
#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// What the reading task of one job holds: the registration owns the job's
// entry in request tracking, whose cancel flag the task watches; dropping it
// at the task's end takes the job out of tracking.
struct PageExtractionTask {
  ServiceHandle service;
  std::string notebook_id;
  std::string job_id;
  std::optional<RequestRegistration> registration;
};

// extract_pages: admits the job under the store lock (a repeated command id
// answers its receipt and starts nothing), registers it in request tracking
// before the store is released and starts its reading task; the answer is
// the admission. When tracking is unavailable the job is set "interrupted"
// before the refusal is answered, so no job stays pending without a task.
Result<nlohmann::json> start_page_extraction(const ServiceHandle& service, const ExtractPagesArguments& command);

// page_extraction_activity: a held result first ({attempts: [], jobId,
// notebookId, status "save-failed", title "Unsaved page extraction"}), else
// the store's oldest active job, else null.
Result<nlohmann::json> read_page_extraction_activity(NotebookService& service);

// cancel_page_extraction: cancels the job in the store, raises its cancel
// flag when its task still runs, announces "pagesChanged" and answers
// {canceled: true}. A job that has already ended is left as it is.
Result<nlohmann::json> cancel_page_extraction_job(NotebookService& service, const ExtractionJobArguments& command);

// retry_page_result_save: saves the job's held result onto its attempt, ends
// the job "interrupted" (its unread pages are canceled), drops the held
// result, announces "pagesChanged" and answers {saved: true}. No request is
// sent. A failed save keeps the result held for another try.
Result<nlohmann::json> retry_held_page_result(NotebookService& service, const ExtractionJobArguments& command);

// The reading task: announces its start, then per attempt: takes it,
// announces it, reads it (a reused reading is taken as it is) and saves the
// result, announcing the save; stops at a raised cancel flag or when the job
// has nothing more to read, leaves request tracking and announces its end.
// A take that fails interrupts the job; a save that fails holds the result
// and leaves the job "save-failed" (or, when the held results are broken and
// nothing could be held, "interrupted"). Each failure is announced once with
// its error before the end.
Task<void> run_page_extraction_job(PageExtractionTask task);

// {"error": the error or null, "kind": "pagesChanged", "notebookId",
// "requestId": the job id}.
void emit_page_job_event(NotebookService& service, std::string_view notebook_id, std::string_view job_id,
                         const AppError* error);

}  // namespace kelvra::app
