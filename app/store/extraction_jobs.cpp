/*
 * Runs page-reading jobs for notebooks out of SQLite tables, with one row for a job and one
 * attempt row for each page it covers. Admission writes the job and its queued attempts together;
 * the reading task then takes one attempt, which marks it pending, and saves its outcome before
 * taking the next. Asking for another when none is queued ends the job. A status is kept in a
 * column, which the queries filter on, and inside the row's JSON data, so writes change both.
 * Errors travel back as values, and a return before the commit leaves the transaction uncommitted.
 */
#include "app/store/extraction_jobs.h"

#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "app/document/ids.h"
#include "app/json/command_arguments.h"
#include "app/json/notebook_json.h"
#include "app/store/notebook_state.h"
#include "app/store/page_store.h"
#include "app/store/receipts.h"
#include "app/store/record_readers.h"
#include "app/store/store_error.h"
#include "core/json/codec_value.h"
#include "core/json/format.h"
#include "core/text/trim.h"

namespace kelvra::app {

namespace {

// Used both to look up an earlier receipt and to hash the payload for the new one, so the two
// calls must keep naming the same command for a repeat to be recognised.
constexpr std::string_view kExtractCommand = "extract_pages";

// Every attempt of a job as its summary, in the order the reading task takes
// them.
Result<std::vector<ExtractionAttemptSummary>> read_job_attempt_summaries(StoreConnection& connection,
                                                                         std::string_view job_id) {
  // The same ordering picks the next queued attempt in store_take_next_extraction_attempt, so the
  // two queries must change together or the summary would list pages in a different order from the
  // one they are read in.
  auto query = store_prepare(connection,
                             "SELECT id,status,page_version_id FROM page_extraction_attempts WHERE job_id=?1 "
                             "ORDER BY ordinal,rowid");
  if (!query) return std::unexpected(storage_error_to_app_error(std::move(query.error())));
  auto rows = store_query_all<std::string, std::string, std::string>(*query, {job_id});
  if (!rows) return std::unexpected(storage_error_to_app_error(std::move(rows.error())));
  std::vector<ExtractionAttemptSummary> attempts;
  attempts.reserve(rows->size());
  for (auto& [id, status, page_version_id] : *rows) {
    // The column text is wrapped as a JSON string so the enum's own JSON reader can check it. A
    // status it does not know fails the whole list instead of dropping one attempt.
    auto known = core::read_json_value<ExtractionAttemptStatus>(nlohmann::json(status));
    if (!known) return std::unexpected(invalid_data_error());
    attempts.push_back({.id = std::move(id), .page_version_id = std::move(page_version_id), .status = *known});
  }
  return attempts;
}

// What extract_pages asks for, read in the order its refusals are reported.
struct ExtractPagesArguments {
  std::string command_id;
  std::string notebook_id;
  // After a successful read this holds at least one id and at most kMaxExtractionPages, with no
  // repeats, in the order the request gave. That order becomes the order in which the attempts are
  // inserted.
  std::vector<std::string> page_version_ids;
  // Skips the search for an earlier reading of the same picture, so each chosen page counts as a
  // new request.
  bool force = false;
};

// The limit is spelled out in words here while the check uses kMaxExtractionPages, so a change to
// one needs a change to the other.
constexpr std::string_view kChoosePages = "Choose one to twenty different pages to extract.";

// Stops at the first refusal, so the order of the checks decides which error a request with
// several problems gets. Nothing is read from the store here, which lets the caller run it before
// opening its transaction.
Result<ExtractPagesArguments> read_extract_pages_arguments(const ExtractPagesRequest& request) {
  ExtractPagesArguments out;
  auto command_id = require_text_member(request.command_id, "commandId");
  if (!command_id) return std::unexpected(std::move(command_id.error()));
  // The command id later becomes the key of the stored receipt, so its form is checked before any
  // work is done under it.
  if (auto valid = validate_record_id(*command_id); !valid) return std::unexpected(std::move(valid.error()));
  out.command_id = std::move(*command_id);
  auto notebook_id = require_text_member(request.notebook_id, "notebookId");
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  out.notebook_id = std::move(*notebook_id);

  // A missing list is malformed data, while a list that is present but empty falls through to the
  // message about choosing pages.
  if (!request.page_version_ids) return std::unexpected(invalid_data_error());
  out.page_version_ids = *request.page_version_ids;
  // Repeats show up as a smaller set: the ids a, b, a give three entries but two distinct ones,
  // and the request is refused. Without this a page would get two attempts in one job.
  const std::unordered_set<std::string> distinct(out.page_version_ids.begin(), out.page_version_ids.end());
  if (out.page_version_ids.empty() || out.page_version_ids.size() > kMaxExtractionPages ||
      distinct.size() != out.page_version_ids.size()) {
    return std::unexpected(invalid_request_error(kChoosePages));
  }
  out.force = request.force;
  return out;
}

// Step 11 of the admission for one page version: the attempt's data, and
// whether it needs a request to the reader.
Result<std::pair<ExtractionAttemptData, bool>> admit_attempt(StoreConnection& connection,
                                                             const ExtractPagesArguments& request,
                                                             const PageCollection& collection,
                                                             const std::string& page_version_id,
                                                             const std::string& job_id, const std::string& now) {
  // Looks the page version up in the notebook's current pages, both to prove it is still shown and
  // to learn its rotation. The pointer leads into the caller's collection and is valid just as
  // long as that is left unchanged.
  const PageEntry* entry = nullptr;
  for (const auto& candidate : collection.entries) {
    if (candidate.page_version_id == page_version_id) {
      entry = &candidate;
      break;
    }
  }
  if (entry == nullptr) {
    return std::unexpected(new_app_error("stale_pages", "Choose pages currently in this notebook."));
  }
  // The preview is fetched for the page's present rotation. Its hash is what the search for an
  // earlier reading matches on, and its id tells the taking step which image bytes to load.
  auto preview =
      store_read_page_derivative(connection, request.notebook_id, page_version_id, entry->quarter_turns, "preview");
  if (!preview) return std::unexpected(std::move(preview.error()));

  // Set when an earlier attempt can supply the text. store_take_next_extraction_attempt looks at
  // this stored id to decide between copying that reading and loading the image.
  std::optional<std::string> cached_from;
  bool needs_request = true;
  // The search is limited to the same notebook, the same picture hash and the same adapter
  // profile, so a reading made under another profile is not offered for reuse.
  if (!request.force) {
    auto reusable = store_find_reusable_extraction(connection, request.notebook_id, preview->sha256,
                                                   kPageReadingAdapterProfile);
    if (!reusable) return std::unexpected(std::move(reusable.error()));
    if (*reusable) {
      needs_request = false;
      if (const auto id = (*reusable)->find("id"); (*reusable)->is_object() && id != (*reusable)->end() &&
                                                   id->is_string()) {
        cached_from = id->get<std::string>();
      }
    }
  }
  // Remembers which reading the page has at admission, possibly none. reading_may_be_adopted
  // compares it with the page's reading when the result arrives, to notice a change made in
  // between.
  auto base = store_read_page_reading_head(connection, page_version_id);
  if (!base) return std::unexpected(std::move(base.error()));

  ExtractionAttemptData data;
  data.adapter_profile = std::string(kPageReadingAdapterProfile);
  data.asset_id = preview->id;
  data.base_reading_id = std::move(*base);
  data.cached_from = std::move(cached_from);
  data.created_at = now;
  data.id = new_uuid_text();
  data.job_id = job_id;
  data.metadata = ExtractionRequestMetadata{.improve_mathpix = false};
  data.notebook_id = request.notebook_id;
  data.page_version_id = page_version_id;
  data.prepared_hash = preview->sha256;
  data.quarter_turns = entry->quarter_turns;
  // Has to agree with the 'queued' literal in the INSERT that stores this record, since column and
  // data carry the same status.
  data.status = ExtractionAttemptStatus::Queued;
  return std::pair{std::move(data), needs_request};
}

// The attempt's stored data with `status` from the row's column, as stored:
// keys this program does not read are kept.
Result<nlohmann::json> read_attempt_value(StoreConnection& connection, std::string_view notebook_id,
                                          std::string_view attempt_id) {
  // Asking for the notebook along with the id makes an attempt of another notebook look the same
  // as one that does not exist, and both get the same refusal.
  auto row = store_query_row_if_any<std::string, std::string>(
      connection, "SELECT data,status FROM page_extraction_attempts WHERE id=?1 AND notebook_id=?2",
      {attempt_id, notebook_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row) return std::unexpected(invalid_request_error("This extraction does not belong to the notebook."));
  auto& [text, status] = **row;
  auto value = parse_stored_json(text);
  if (!value) return std::unexpected(std::move(value.error()));
  // The column wins over whatever status the data holds. Data that is valid JSON but not an object
  // is passed on unchanged, which is why callers test is_object before touching its keys.
  if (value->is_object()) (*value)["status"] = std::move(status);
  return value;
}

// Computes the next revision without writing it, so a caller can refuse before changing rows and
// can store the number beside them.
Result<std::int64_t> raised_notebook_revision(std::uint64_t revision) {
  // A revision at the signed maximum cannot be raised: SQLite would turn the
  // sum into a floating-point value and the notebook could never be edited
  // again.
  if (revision >= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::unexpected(invalid_request_error("Notebook revision limit reached."));
  }
  // The check above also keeps this cast and sum in range: 41 gives 42, and 9223372036854775806
  // gives 9223372036854775807, the last value that can be reached.
  return static_cast<std::int64_t>(revision) + 1;
}

// Stored data is printed with sorted keys, nested records included.
template <typename Record>
std::string stored_data_text(const Record& record) {
  return core::print_json_value(core::write_json_value(record));
}

// Writes a job's status column and the status inside its data together.
Result<void> write_job_status(StoreConnection& connection, std::string_view job_id, std::string_view status) {
  // One bound value feeds both places, so the column and the JSON cannot differ after this
  // statement.
  return store_execute_mapped(
      connection, "UPDATE page_extraction_jobs SET status=?1,data=json_set(data,'$.status',?1) WHERE id=?2",
      {status, job_id});
}

// Touches queued rows alone. An attempt already in flight is 'pending' and keeps that status, so
// the caller has to settle it separately.
Result<void> cancel_queued_extraction_attempts(StoreConnection& connection, std::string_view job_id) {
  return store_execute_mapped(connection,
                              "UPDATE page_extraction_attempts SET status='canceled',"
                              "data=json_set(data,'$.status','canceled') WHERE job_id=?1 AND status='queued'",
                              {job_id});
}

// Expects the number already raised by raised_notebook_revision, not the current one, and passes
// on success or failure without the helper's value.
Result<void> raise_notebook_revision(StoreConnection& connection, std::string_view notebook_id,
                                     std::int64_t revision) {
  auto raised = store_raise_notebook_revision(connection, notebook_id, revision);
  if (!raised) return std::unexpected(std::move(raised.error()));
  return {};
}


// Failures that end the whole job, not only their attempt: the connection is
// gone, the student stopped, or the reader refuses this account, so the next
// pages would fail the same way.
struct StoppingFailure {
  std::string_view code;
  ExtractionJobStatus job;
  ExtractionAttemptStatus attempt;
};
// A code missing from this table fails its own attempt and leaves the job running, so the next
// queued page is still tried. Adding a code here makes that failure cancel the remaining queued
// pages as well.
constexpr StoppingFailure kStoppingFailures[] = {
    {"timeout", ExtractionJobStatus::Interrupted, ExtractionAttemptStatus::Interrupted},
    {"network_error", ExtractionJobStatus::Interrupted, ExtractionAttemptStatus::Interrupted},
    {"transport_unavailable", ExtractionJobStatus::Interrupted, ExtractionAttemptStatus::Interrupted},
    {"canceled", ExtractionJobStatus::Canceled, ExtractionAttemptStatus::Canceled},
    {"rate_limited", ExtractionJobStatus::Failed, ExtractionAttemptStatus::Failed},
    {"unauthorized", ExtractionJobStatus::Failed, ExtractionAttemptStatus::Failed},
    {"provider_auth", ExtractionJobStatus::Failed, ExtractionAttemptStatus::Failed},
    {"provider_access", ExtractionJobStatus::Failed, ExtractionAttemptStatus::Failed},
    {"invalid_credentials", ExtractionJobStatus::Failed, ExtractionAttemptStatus::Failed},
    {"provider_authentication", ExtractionJobStatus::Failed, ExtractionAttemptStatus::Failed},
};

// A null answer means the job goes on. Otherwise the pointer leads into the constant table and
// stays valid for the whole run.
const StoppingFailure* find_stopping_failure(std::string_view code) {
  for (const auto& failure : kStoppingFailures) {
    if (failure.code == code) return &failure;
  }
  return nullptr;
}

// Whether a reading saved now may become the page version's reading: only
// for an attempt still in flight, on a page still shown, whose reading is
// still the one the attempt started from and was not typed by the student.
Result<bool> reading_may_be_adopted(StoreConnection& connection, const ExtractionAttemptData& attempt,
                                    bool was_pending) {
  // A result that arrives after its attempt was stopped must not replace the page's reading, and
  // this answers before any query is made.
  if (!was_pending) return false;
  auto head = store_read_page_reading_head(connection, attempt.page_version_id);
  if (!head) return std::unexpected(std::move(head.error()));
  // Both sides may be empty, which counts as a match and lets a page without a reading receive its
  // first one. If the attempt started from reading r1 and the page now has r2, the newer one
  // stays.
  if (*head != attempt.base_reading_id) return false;
  if (*head) {
    auto current = store_read_page_reading(connection, "page_reading_versions", attempt.notebook_id, **head);
    if (!current) return std::unexpected(std::move(current.error()));
    // The match above does not rule this out, because the reading the attempt started from may
    // itself have been typed by the student.
    if (current->corrected) return false;
  }
  // The pages are read again because they can change between admission and the arrival of the
  // result; a page version no longer among them gets no new reading.
  auto collection = store_read_page_collection(connection, attempt.notebook_id);
  if (!collection) return std::unexpected(std::move(collection.error()));
  for (const auto& entry : collection->entries) {
    if (entry.page_version_id == attempt.page_version_id) return true;
  }
  return false;
}

// Records a reading in the attempt and, when allowed, makes it the page's
// reading; answers the attempt's new status.
Result<ExtractionAttemptStatus> save_recognition(StoreConnection& connection, ExtractionAttemptData& attempt,
                                                 const PageRecognition& reading, bool was_pending,
                                                 std::int64_t new_revision) {
  // The reading is kept in the attempt whether or not the page adopts it, so it can still be
  // looked up by the attempt's id later.
  attempt.text = reading.text;
  attempt.lines = reading.lines;
  attempt.confidence = reading.confidence;
  attempt.provider_request_id = reading.provider_request_id;
  attempt.duration_ms = reading.duration_ms;

  auto adopt = reading_may_be_adopted(connection, attempt, was_pending);
  if (!adopt) return std::unexpected(std::move(adopt.error()));
  if (*adopt) {
    // The reading carries the attempt's id and the raised revision. The notebook itself moves to
    // that revision later in the same transaction, in store_save_extraction_attempt.
    auto saved = store_save_page_reading(connection, attempt.notebook_id, attempt.page_version_id, reading.text,
                                         attempt.id, false, new_revision);
    if (!saved) return std::unexpected(std::move(saved.error()));
  }
  // A late result adds its text but does not reopen the attempt: one that was canceled stays
  // canceled.
  if (!was_pending) return attempt.status;
  // Trimming serves this test alone and the stored text keeps its spaces. A reading of nothing but
  // spaces counts as Empty, while one with a single letter among them is Complete. Adoption was
  // decided before this and does not depend on it.
  return core::trimmed_utf8(reading.text).empty() ? ExtractionAttemptStatus::Empty
                                                  : ExtractionAttemptStatus::Complete;
}

// Records a failure in the attempt and stops the job when its code says so;
// answers the attempt's new status.
Result<ExtractionAttemptStatus> save_failure(StoreConnection& connection, ExtractionAttemptData& attempt,
                                             const AppError& failure, bool was_pending) {
  attempt.error = failure;
  const StoppingFailure* stopping = find_stopping_failure(failure.code);
  if (stopping != nullptr) {
    // The attempt being saved is normally pending, so this cancels the pages after it and not the
    // attempt itself, whose row the caller writes afterwards.
    if (auto canceled = cancel_queued_extraction_attempts(connection, attempt.job_id); !canceled) {
      return std::unexpected(std::move(canceled.error()));
    }
    if (auto written = store_write_extraction_job_status(connection, attempt.job_id, stopping->job); !written) {
      return std::unexpected(std::move(written.error()));
    }
  }
  // The error is recorded even when the attempt had already ended, but its status is then left as
  // it was.
  if (!was_pending) return attempt.status;
  // For a pending attempt, "timeout" gives Interrupted and "canceled" gives Canceled, while a code
  // outside the table gives Failed and lets the job continue.
  return stopping != nullptr ? stopping->attempt : ExtractionAttemptStatus::Failed;
}

// The reading an attempt reuses, from the earlier attempt it names.
Result<PageRecognition> read_reused_reading(StoreConnection& connection, std::string_view notebook_id,
                                            std::string_view earlier_id) {
  auto earlier = store_read_extraction_attempt(connection, notebook_id, earlier_id);
  if (!earlier) return std::unexpected(std::move(earlier.error()));
  // Tests for a text that is absent, not one that is empty: an earlier attempt that found nothing
  // on the page still has a text and can be reused.
  if (!earlier->text) return std::unexpected(invalid_request_error("Missing text."));
  // Missing lines become a JSON null so the result has the same shape as a fresh reading, and the
  // duration is zero because no request is made for this page.
  return PageRecognition{.text = std::move(*earlier->text),
                         .lines = earlier->lines ? std::move(*earlier->lines) : core::JsonBox(nullptr),
                         .confidence = earlier->confidence,
                         .provider_request_id = std::move(earlier->provider_request_id),
                         .duration_ms = 0};
}

}  // namespace

Result<nlohmann::json> store_start_extraction_job(StoreConnection& connection, const ReceivedCommand& received,
                                                  const ExtractPagesRequest& extract, bool reading_available) {
  // The receipt is looked up before anything else. A repeat of a command that already succeeded
  // would otherwise be refused by the job it started itself, or by the revision it raised, instead
  // of getting its first answer back.
  auto replay = replay_command_receipt(connection, kExtractCommand, received);
  if (!replay) return std::unexpected(std::move(replay.error()));
  if (*replay) return std::move(**replay);

  auto request = read_extract_pages_arguments(extract);
  if (!request) return std::unexpected(std::move(request.error()));

  // From here to the commit the active-job check, the revision check and all the inserts belong to
  // one transaction, so no half-admitted job can remain.
  auto transaction = store_begin(connection);
  if (!transaction) return std::unexpected(storage_error_to_app_error(std::move(transaction.error())));

  // One job may be active across all notebooks, since the query behind this does not filter by
  // notebook. A job in 'save-failed' blocks a new one just as a pending one does.
  auto active = store_next_extraction_job(connection);
  if (!active) return std::unexpected(std::move(active.error()));
  if (!active->is_null()) {
    return std::unexpected(new_app_error(
        "image_job_pending", "A page extraction is already active. Wait or stop that job before starting another."));
  }

  auto notebook = store_read_notebook(connection, request->notebook_id);
  if (!notebook) return std::unexpected(std::move(notebook.error()));
  // The revision the front end saw must be written as a whole non-negative
  // number and be the notebook's.
  if (extract.expected_revision != notebook->revision) {
    return std::unexpected(new_app_error("revision_conflict", "The notebook changed before extraction was admitted."));
  }
  // Kept for the answer, where it tells the front end which revision this change started from; the
  // notebook is read again after the raise.
  const std::uint64_t base_revision = notebook->revision;
  auto new_revision = raised_notebook_revision(base_revision);
  if (!new_revision) return std::unexpected(std::move(new_revision.error()));

  auto collection = store_read_page_collection(connection, request->notebook_id);
  if (!collection) return std::unexpected(std::move(collection.error()));
  // One timestamp serves the job and all its attempts, so their creation times agree.
  auto now = store_now_timestamp(connection);
  if (!now) return std::unexpected(std::move(now.error()));

  const ExtractionJobData job{.created_at = *now,
                              .force = request->force,
                              .id = new_uuid_text(),
                              .notebook_id = request->notebook_id,
                              .page_version_ids = request->page_version_ids,
                              .status = ExtractionJobStatus::Pending};
  // The values go in by position without column names, so they must follow the table's column
  // order. The 'pending' literal has to match the status in the job's data.
  if (auto inserted = store_execute_mapped(
          connection, "INSERT INTO page_extraction_jobs VALUES(?1,?2,'pending',?3,?4)",
          {job.id, job.notebook_id, stored_data_text(job), *new_revision});
      !inserted) {
    return std::unexpected(std::move(inserted.error()));
  }

  std::int64_t request_count = 0;
  // One page that cannot be admitted refuses the whole command. The last value stored is the same
  // revision for all attempts of the job, so their order comes from rowid, which follows the order
  // of the requested ids.
  for (const auto& page_version_id : request->page_version_ids) {
    auto attempt = admit_attempt(connection, *request, *collection, page_version_id, job.id, *now);
    if (!attempt) return std::unexpected(std::move(attempt.error()));
    if (attempt->second) ++request_count;
    if (auto inserted = store_execute_mapped(
            connection, "INSERT INTO page_extraction_attempts VALUES(?1,?2,?3,?4,'queued',?5,?6)",
            {attempt->first.id, job.notebook_id, job.id, page_version_id, stored_data_text(attempt->first),
             *new_revision});
        !inserted) {
      return std::unexpected(std::move(inserted.error()));
    }
  }
  // This can be decided only after the loop has counted the pages that need the reader. With three
  // pages and two reusable readings the count is 1, and the command is refused if the reader is
  // not available; with all three reusable it is 0 and the job runs without it. Rows inserted by
  // then are not committed.
  if (request_count > 0 && !reading_available) {
    return std::unexpected(new_app_error("image_recognition_unavailable",
                                         "Configure the Mathpix application ID and key to extract these pages. You "
                                         "can review originals and enter readings offline."));
  }

  // Must come before the two reads below, so that the answer shows the notebook as it stands after
  // the change: with a base revision of 7 the returned notebook carries 8.
  if (auto raised = raise_notebook_revision(connection, job.notebook_id, *new_revision); !raised) {
    return std::unexpected(std::move(raised.error()));
  }
  auto updated = store_read_notebook(connection, job.notebook_id);
  if (!updated) return std::unexpected(std::move(updated.error()));
  auto pages = store_read_pages_state(connection, job.notebook_id);
  if (!pages) return std::unexpected(std::move(pages.error()));

  nlohmann::json admission = nlohmann::json::object();
  admission["baseRevision"] = base_revision;
  admission["changes"] = nlohmann::json{{"pages", std::move(*pages)}};
  admission["commandId"] = request->command_id;
  admission["kind"] = "notebookMutation";
  admission["notebook"] = wire_write_notebook_value(*updated);
  admission["version"] = 1;
  nlohmann::json answer = nlohmann::json::object();
  answer["admission"] = std::move(admission);
  answer["jobId"] = job.id;
  answer["requestCount"] = request_count;

  // The receipt is written inside the job's transaction, so a job cannot exist without the answer
  // that a repeat of its command needs, nor a receipt without its job.
  auto hash = hash_command_payload(kExtractCommand, received);
  if (!hash) return std::unexpected(std::move(hash.error()));
  auto receipt = write_command_receipt(answer);
  if (!receipt) return std::unexpected(std::move(receipt.error()));
  if (auto stored = store_insert_command_receipt(connection, request->command_id, job.notebook_id, *hash, *receipt);
      !stored) {
    return std::unexpected(std::move(stored.error()));
  }
  if (auto committed = store_commit(std::move(*transaction)); !committed) {
    return std::unexpected(storage_error_to_app_error(std::move(committed.error())));
  }
  return answer;
}

// Answers the oldest job that is pending or 'save-failed', or a JSON null when there is none,
// which admission relies on to see that it may go ahead. The join drops a job whose notebook row
// is gone.
Result<nlohmann::json> store_next_extraction_job(StoreConnection& connection) {
  auto job = store_query_row_if_any<std::string, std::string, std::string, std::string>(
      connection,
      "SELECT j.id,j.notebook_id,n.title,j.status FROM page_extraction_jobs j JOIN notebooks n ON n.id=j.notebook_id "
      "WHERE j.status IN ('pending','save-failed') ORDER BY j.rowid LIMIT 1");
  if (!job) return std::unexpected(storage_error_to_app_error(std::move(job.error())));
  if (!job->has_value()) return nlohmann::json(nullptr);
  auto& [job_id, notebook_id, title, status] = **job;

  auto attempts = read_job_attempt_summaries(connection, job_id);
  if (!attempts) return std::unexpected(std::move(attempts.error()));
  // The query lets through two statuses, so anything other than "pending" here is 'save-failed'. A
  // further status in the WHERE clause would need its own case.
  const ExtractionJobSummary summary{.attempts = std::move(*attempts),
                                     .job_id = std::move(job_id),
                                     .notebook_id = std::move(notebook_id),
                                     .status = status == "pending" ? ExtractionJobStatus::Pending
                                                                   : ExtractionJobStatus::SaveFailed,
                                     .title = std::move(title)};
  return core::write_json_value(summary);
}

// Opens no transaction and checks neither owner nor current status, so it also fits inside the
// transactions of the methods that take and save attempts.
Result<void> store_write_extraction_job_status(StoreConnection& connection, std::string_view job_id,
                                               ExtractionJobStatus status) {
  return write_job_status(connection, job_id, extraction_job_status_name(status));
}

// Moves an active job to the given status, for instance when it is stopped, and settles its
// unfinished attempts. It opens its own transaction, unlike store_write_extraction_job_status, and
// repeating it on a job that has ended changes nothing.
Result<void> store_set_extraction_job_status(StoreConnection& connection, std::string_view notebook_id,
                                             std::string_view job_id, std::string_view status) {
  auto transaction = store_begin(connection);
  if (!transaction) return std::unexpected(storage_error_to_app_error(std::move(transaction.error())));

  auto owner = store_query_row_if_any<std::string>(
      connection, "SELECT notebook_id FROM page_extraction_jobs WHERE id=?1", {job_id});
  if (!owner) return std::unexpected(storage_error_to_app_error(std::move(owner.error())));
  if (!owner->has_value()) {
    return std::unexpected(new_app_error("invalid_request", "The extraction job is unavailable."));
  }
  // Checked before any write, so a job id paired with the wrong notebook cannot change that job or
  // raise the other notebook's revision.
  if (std::get<0>(**owner) != notebook_id) {
    return std::unexpected(new_app_error("invalid_request", "The job does not belong to this notebook."));
  }

  auto current = store_query_value<std::string>(connection, "SELECT status FROM page_extraction_jobs WHERE id=?1",
                                                {job_id});
  if (!current) return std::unexpected(storage_error_to_app_error(std::move(current.error())));
  // A job that already ended stays as it ended, so a stop that races with the
  // job's own end is harmless. Dropping the guard ends the read transaction.
  if (*current != "pending" && *current != "save-failed") return {};

  // The job stays active until the next opening interrupts it when its
  // notebook's revision cannot be raised.
  auto revision =
      store_query_value<std::int64_t>(connection, "SELECT revision FROM notebooks WHERE id=?1", {notebook_id});
  if (!revision) return std::unexpected(storage_error_to_app_error(std::move(revision.error())));
  // Just the possibility is tested; the number is dropped because the UPDATE below adds one itself
  // within the same transaction. A negative stored revision turns into a huge unsigned number in
  // the cast and is refused too.
  if (auto raised = raised_notebook_revision(static_cast<std::uint64_t>(*revision)); !raised) {
    return std::unexpected(std::move(raised.error()));
  }

  // The attempt in flight takes the job's new status; the queued ones will
  // never be taken.
  if (auto moved = store_execute_mapped(connection,
                                        "UPDATE page_extraction_attempts SET status=?1,"
                                        "data=json_set(data,'$.status',?1) WHERE job_id=?2 AND status='pending'",
                                        {status, job_id});
      !moved) {
    return moved;
  }
  // With the status "interrupted", attempts that stood at complete, pending, queued, queued end as
  // complete, interrupted, canceled, canceled. Finished attempts match neither update and keep
  // their result.
  if (auto canceled = cancel_queued_extraction_attempts(connection, job_id); !canceled) return canceled;
  if (auto written = write_job_status(connection, job_id, status); !written) return written;
  if (auto raised = store_execute_mapped(connection, "UPDATE notebooks SET revision=revision+1 WHERE id=?1",
                                         {notebook_id});
      !raised) {
    return raised;
  }
  if (auto committed = store_commit(std::move(*transaction)); !committed) {
    return std::unexpected(storage_error_to_app_error(std::move(committed.error())));
  }
  return {};
}

// Leaves an attempt in flight and the notebook's revision as they are. It opens no transaction, so
// its two updates are a single step just when the caller already holds one.
Result<void> store_interrupt_extraction_job(StoreConnection& connection, std::string_view job_id) {
  if (auto canceled = cancel_queued_extraction_attempts(connection, job_id); !canceled) return canceled;
  return store_write_extraction_job_status(connection, job_id, ExtractionJobStatus::Interrupted);
}

// The typed view of an attempt. Its status comes from the column through read_attempt_value, and
// data that does not fit the record is an error, not a record with gaps.
Result<ExtractionAttemptData> store_read_extraction_attempt(StoreConnection& connection,
                                                            std::string_view notebook_id,
                                                            std::string_view attempt_id) {
  auto value = read_attempt_value(connection, notebook_id, attempt_id);
  if (!value) return std::unexpected(std::move(value.error()));
  auto data = core::read_json_value<ExtractionAttemptData>(*value);
  if (!data) return std::unexpected(invalid_data_error());
  return std::move(*data);
}

Result<nlohmann::json> build_extraction_attempt_entry(StoreConnection& connection, std::string_view notebook_id,
                                                      std::string_view attempt_id) {
  auto value = read_attempt_value(connection, notebook_id, attempt_id);
  if (!value) return std::unexpected(std::move(value.error()));
  if (value->is_object()) {
    // A list entry leaves out the reading itself. Asking store_list_page_extractions for one
    // extraction by id returns the record with both keys still in it.
    value->erase("text");
    value->erase("lines");
  }
  return value;
}

Result<nlohmann::json> store_list_page_extractions(StoreConnection& connection,
                                                   const PageExtractionListRequest& request) {
  auto notebook_id = require_text_member(request.notebook_id, "notebookId");
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  auto page_version_id = require_text_member(request.page_version_id, "pageVersionId");
  if (!page_version_id) return std::unexpected(std::move(page_version_id.error()));
  // Made for its refusal alone, as the version it returns is not used.
  if (auto version = store_read_page_version(connection, "page_versions", *notebook_id, *page_version_id);
      !version) {
    return std::unexpected(std::move(version.error()));
  }

  // With an extraction id the answer is that one attempt and the paging fields play no part;
  // without one it is a page of the list.
  if (request.extraction_id) {
    auto attempt = read_attempt_value(connection, *notebook_id, *request.extraction_id);
    if (!attempt) return std::unexpected(std::move(attempt.error()));
    // A value that is not an object is given end() as its owner, so it meets the same refusal as a
    // missing or foreign page id. The notebook was already matched when the row was read.
    const auto owner = attempt->is_object() ? attempt->find("pageVersionId") : attempt->end();
    if (owner == attempt->end() || !owner->is_string() || *owner != *page_version_id) {
      return std::unexpected(invalid_request_error("This reading belongs to another page."));
    }
    return attempt;
  }

  // Newest first, and the row named by before_row_id is itself left out, so the last rowid of one
  // page can be passed straight back to get the next. A first page needs a number above all stored
  // rowids.
  auto query = store_prepare(connection,
                             "SELECT id,rowid FROM page_extraction_attempts WHERE notebook_id=?1 AND "
                             "page_version_id=?2 AND rowid<?3 ORDER BY rowid DESC LIMIT ?4");
  if (!query) return std::unexpected(storage_error_to_app_error(std::move(query.error())));
  auto rows = store_query_all<std::string, std::int64_t>(
      *query, {*notebook_id, *page_version_id, request.before_row_id, static_cast<std::int64_t>(kExtractionListLimit)});
  if (!rows) return std::unexpected(storage_error_to_app_error(std::move(rows.error())));
  nlohmann::json attempts = nlohmann::json::array();
  for (const auto& [id, rowid] : *rows) {
    auto entry = build_extraction_attempt_entry(connection, *notebook_id, id);
    if (!entry) return std::unexpected(std::move(entry.error()));
    attempts.push_back(std::move(*entry));
  }
  // A full page may have more behind it, so its last rowid is the next cursor. With a limit of 3
  // and rows 9, 7, 4, 2, the first page ends with 4 and the second holds 2 and a null. If the rows
  // end exactly at the limit, one further call returns an empty list.
  nlohmann::json next = rows->size() == kExtractionListLimit ? nlohmann::json(std::get<1>(rows->back()))
                                                             : nlohmann::json(nullptr);
  return nlohmann::json{{"attempts", std::move(attempts)}, {"nextRowId", std::move(next)}};
}

// Hands out one attempt and marks it as in flight, or answers empty when the job has nothing more
// to give. Save the outcome of one attempt before asking for the next, since the check that ends a
// job does not look for attempts still pending.
Result<std::optional<NextExtractionAttempt>> store_take_next_extraction_attempt(StoreConnection& connection,
                                                                               std::string_view job_id) {
  auto transaction = store_begin(connection);
  if (!transaction) return std::unexpected(storage_error_to_app_error(std::move(transaction.error())));

  auto job = store_query_row<std::string, std::string>(
      connection, "SELECT notebook_id,status FROM page_extraction_jobs WHERE id=?1", {job_id});
  if (!job) return std::unexpected(storage_error_to_app_error(std::move(job.error())));
  const auto& [notebook_id, job_status] = *job;
  // A job stopped or waiting for a held reading hands out nothing more.
  if (job_status != "pending") return std::optional<NextExtractionAttempt>();

  auto queued = store_query_row_if_any<std::string>(
      connection,
      "SELECT id FROM page_extraction_attempts WHERE job_id=?1 AND status='queued' ORDER BY ordinal,rowid LIMIT 1",
      {job_id});
  if (!queued) return std::unexpected(storage_error_to_app_error(std::move(queued.error())));
  if (!*queued) {
    // Failed or interrupted attempts make the whole job Failed, while canceled and empty ones do
    // not count against it: complete, empty, failed ends as Failed, and complete, empty ends as
    // Complete.
    auto any_failed = store_query_value<std::int64_t>(
        connection,
        "SELECT EXISTS(SELECT 1 FROM page_extraction_attempts WHERE job_id=?1 AND status IN ('failed','interrupted'))",
        {job_id});
    if (!any_failed) return std::unexpected(storage_error_to_app_error(std::move(any_failed.error())));
    const auto finished = *any_failed != 0 ? ExtractionJobStatus::Failed : ExtractionJobStatus::Complete;
    if (auto written = store_write_extraction_job_status(connection, job_id, finished); !written) {
      return std::unexpected(std::move(written.error()));
    }
    // The job's end is a write as well, so this path needs its own commit before it answers that
    // nothing is left.
    if (auto committed = store_commit(std::move(*transaction)); !committed) {
      return std::unexpected(storage_error_to_app_error(std::move(committed.error())));
    }
    return std::optional<NextExtractionAttempt>();
  }

  NextExtractionAttempt next;
  auto data = store_read_extraction_attempt(connection, notebook_id, std::get<0>(**queued));
  if (!data) return std::unexpected(std::move(data.error()));
  next.data = std::move(*data);
  // Exactly one of the two is filled: the earlier reading, which needs no request, or the image
  // bytes to send. Both are loaded before the attempt is marked, so a failure here leaves it
  // queued.
  if (next.data.cached_from) {
    auto reused = read_reused_reading(connection, notebook_id, *next.data.cached_from);
    if (!reused) return std::unexpected(std::move(reused.error()));
    next.reused = std::move(*reused);
  } else {
    if (next.data.asset_id.empty()) return std::unexpected(invalid_request_error("Missing assetId."));
    auto bytes = store_query_value<SqlBytes>(connection, "SELECT bytes FROM image_assets WHERE id=?1 AND notebook_id=?2",
                                             {next.data.asset_id, notebook_id});
    if (!bytes) return std::unexpected(storage_error_to_app_error(std::move(bytes.error())));
    next.image = std::move(*bytes);
  }

  auto now = store_now_timestamp(connection);
  if (!now) return std::unexpected(std::move(now.error()));
  // Saving later depends on this status: a result counts in full just while the attempt is still
  // pending. It is set in the record as well as in the UPDATE so that the stored data agrees with
  // the column.
  next.data.status = ExtractionAttemptStatus::Pending;
  next.data.started_at = std::move(*now);
  if (auto taken = store_execute_mapped(connection,
                                        "UPDATE page_extraction_attempts SET status='pending',data=?1 WHERE id=?2",
                                        {stored_data_text(next.data), std::get<0>(**queued)});
      !taken) {
    return std::unexpected(std::move(taken.error()));
  }
  // Committed before the attempt is handed out, so no transaction stays open while the page is
  // being read and a stop can move the pending row meanwhile.
  if (auto committed = store_commit(std::move(*transaction)); !committed) {
    return std::unexpected(storage_error_to_app_error(std::move(committed.error())));
  }
  return std::optional<NextExtractionAttempt>(std::move(next));
}

// Stores a reading or a failure for an attempt and raises the notebook's revision in one
// transaction. Results for attempts that were stopped meanwhile are accepted too, but they keep
// their status and do not change the page's reading.
Result<void> store_save_extraction_attempt(StoreConnection& connection, std::string_view attempt_id,
                                           const ExtractionOutcome& outcome) {
  auto transaction = store_begin(connection);
  if (!transaction) return std::unexpected(storage_error_to_app_error(std::move(transaction.error())));

  auto notebook_id =
      store_query_value<std::string>(connection, "SELECT notebook_id FROM page_extraction_attempts WHERE id=?1",
                                     {attempt_id});
  if (!notebook_id) return std::unexpected(storage_error_to_app_error(std::move(notebook_id.error())));
  auto attempt = store_read_extraction_attempt(connection, *notebook_id, attempt_id);
  if (!attempt) return std::unexpected(std::move(attempt.error()));
  // Taken before anything is changed, because the status is overwritten further down and both save
  // paths need to know whether the attempt was still in flight.
  const bool was_pending = attempt->status == ExtractionAttemptStatus::Pending;
  // The page and job ids come from the stored JSON and serve as keys for the reads and writes that
  // follow, so empty ones are refused before any row is touched.
  if (attempt->page_version_id.empty()) return std::unexpected(invalid_request_error("Missing pageVersionId."));
  if (attempt->job_id.empty()) return std::unexpected(invalid_request_error("Missing jobId."));
  // The row's notebook is the one the attempt belongs to, whatever its data says.
  attempt->notebook_id = *notebook_id;

  auto notebook = store_read_notebook(connection, *notebook_id);
  if (!notebook) return std::unexpected(std::move(notebook.error()));
  // Worked out before the outcome is saved, because an adopted reading is stored with this number.
  auto new_revision = raised_notebook_revision(notebook->revision);
  if (!new_revision) return std::unexpected(std::move(new_revision.error()));

  // Both paths fill in the attempt in memory and answer its status. They may also write other
  // rows, the page's reading or the job and its queued attempts, but the attempt's own row is
  // written below.
  auto status = std::holds_alternative<PageRecognition>(outcome)
                    ? save_recognition(connection, *attempt, std::get<PageRecognition>(outcome), was_pending,
                                       *new_revision)
                    : save_failure(connection, *attempt, std::get<AppError>(outcome), was_pending);
  if (!status) return std::unexpected(std::move(status.error()));

  auto now = store_now_timestamp(connection);
  if (!now) return std::unexpected(std::move(now.error()));
  // Must be set before the record is printed for the UPDATE, or the data would keep the old status
  // beside the new column value.
  attempt->status = *status;
  attempt->finished_at = std::move(*now);
  if (auto saved = store_execute_mapped(connection, "UPDATE page_extraction_attempts SET status=?1,data=?2 WHERE id=?3",
                                        {extraction_attempt_status_name(*status), stored_data_text(*attempt),
                                         attempt_id});
      !saved) {
    return saved;
  }
  // Raised even when the page did not adopt the reading, since the stored attempt has changed in
  // either case.
  if (auto raised = raise_notebook_revision(connection, *notebook_id, *new_revision); !raised) return raised;
  if (auto committed = store_commit(std::move(*transaction)); !committed) {
    return std::unexpected(storage_error_to_app_error(std::move(committed.error())));
  }
  return {};
}

}  // namespace kelvra::app
