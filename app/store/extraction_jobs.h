#pragma once

// Page extraction jobs: admitting a job of one to twenty page versions, the
// reading task's loop over its attempts (take one, save what came of it),
// stopping a job and listing a page version's attempts. At most one job of
// the store is active ("pending" or "save-failed") at a time; the `status`
// column of a job or attempt row and the `status` key of its stored data
// always change together, and the column is what a read believes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/extraction_json.h"
#include "app/json/page_extraction_request.h"
#include "app/json/received_command.h"
#include "app/store/sql.h"

namespace kelvra::app {

// One job reads at most this many pages: the front end's selection limit,
// and a job that ends in reasonable time.
inline constexpr std::size_t kMaxExtractionPages = 20;
// A page version's attempts are listed this many at a time.
inline constexpr std::size_t kExtractionListLimit = 50;

// extract_pages: admits a job over the notebook command envelope
// (commandId, notebookId, expectedRevision, payload {pageVersionIds,
// force}), its receipt digesting the arguments as received and the job
// reading their record, and answers {admission, jobId, requestCount}, where
// requestCount is how many attempts must ask the reader. Raises the notebook revision by
// one and keeps the answer as the command's receipt, so the same command id
// answers the same admission again and creates nothing. `reading_available`
// says whether a reader can be reached for new requests; a job whose every
// attempt reuses an earlier reading needs none. Opens its own transaction;
// every refusal leaves the store unchanged.
Result<nlohmann::json> store_start_extraction_job(StoreConnection& connection, const ReceivedCommand& received,
                                                  const ExtractPagesRequest& extract, bool reading_available);

// What the reading task gets for the next attempt of its job.
struct NextExtractionAttempt {
  ExtractionAttemptData data;      // already "pending", with startedAt
  std::vector<std::uint8_t> image;  // the prepared image; empty when a reading is reused
  std::optional<PageRecognition> reused;
};

// Hands the job's next queued attempt to the reading task. None when the job
// is no longer "pending", or when nothing is queued: the job is then finished
// ("failed" when an attempt failed or was interrupted, else "complete").
// Never changes the notebook revision.
Result<std::optional<NextExtractionAttempt>> store_take_next_extraction_attempt(StoreConnection& connection,
                                                                               std::string_view job_id);

// Saves what came of an attempt and raises its notebook's revision by one.
// A reading of a pending attempt becomes the page version's reading unless
// the page left the collection or its reading changed or was corrected since
// the attempt was made. A failure whose code stops the job (a lost
// connection, a cancel, refused credentials) ends the job and cancels its
// queued attempts. An attempt that is no longer pending keeps its status but
// still records the outcome.
Result<void> store_save_extraction_attempt(StoreConnection& connection, std::string_view attempt_id,
                                           const ExtractionOutcome& outcome);

// Ends a job whose held reading was saved late: its queued attempts are
// canceled and the job is "interrupted". Checks no notebook and leaves the
// revision.
Result<void> store_interrupt_extraction_job(StoreConnection& connection, std::string_view job_id);

// Writes a job's status column and the status inside its data, in whatever
// transaction the caller has open. An unknown job changes nothing.
Result<void> store_write_extraction_job_status(StoreConnection& connection, std::string_view job_id,
                                               ExtractionJobStatus status);

// One attempt of the notebook, its status taken from the row's column;
// invalid_request "This extraction does not belong to the notebook." when
// the notebook has no such attempt.
Result<ExtractionAttemptData> store_read_extraction_attempt(StoreConnection& connection,
                                                            std::string_view notebook_id,
                                                            std::string_view attempt_id);
// The same attempt as listed: its data without `text` and `lines`.
Result<nlohmann::json> build_extraction_attempt_entry(StoreConnection& connection, std::string_view notebook_id,
                                                      std::string_view attempt_id);

// list_page_extractions over {notebookId, pageVersionId, extractionId?,
// beforeRowId?}: with `extractionId` the whole attempt, else {attempts,
// nextRowId}: up to kExtractionListLimit entries, newest first, below
// `beforeRowId`, and the row id to pass for the next ones (null after the
// last).
Result<nlohmann::json> store_list_page_extractions(StoreConnection& connection,
                                                   const PageExtractionListRequest& request);

// The oldest active job of the store, whatever its notebook, as its
// ExtractionJobSummary written with sorted keys; JSON null when no job is
// active. Runs inside the caller's transaction when there is one.
Result<nlohmann::json> store_next_extraction_job(StoreConnection& connection);

// Stops an active job of the notebook with `status` ("canceled" or
// "interrupted"): the attempt in flight takes that status, the queued ones
// are canceled, and the notebook revision rises by one. A job that has
// already ended is left as it is and answers success. Opens its own
// transaction, so the caller must have none open; every failure leaves the
// store unchanged. invalid_request "The extraction job is unavailable." for
// an unknown job and "The job does not belong to this notebook." for a job
// of another notebook.
Result<void> store_set_extraction_job_status(StoreConnection& connection, std::string_view notebook_id,
                                             std::string_view job_id, std::string_view status);

}  // namespace kelvra::app
