#include "app/store/extraction_jobs.h"

#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <utility>

namespace kelvra::app {

namespace {

// Writes a job's status column and the status inside its data together, in
// whatever transaction the caller has open. An unknown job changes nothing.
Result<void> write_extraction_job_status(StoreConnection& connection, std::string_view job_id,
                                         std::string_view status) {
  return store_execute_mapped(
      connection, "UPDATE page_extraction_jobs SET status=?1,data=json_set(data,'$.status',?1) WHERE id=?2",
      {status, job_id});
}

// Every attempt of a job as {id, pageVersionId, status}, in the order the
// reading task takes them.
Result<nlohmann::json> read_job_attempt_summaries(StoreConnection& connection, std::string_view job_id) {
  auto query = store_prepare(connection,
                             "SELECT id,status,page_version_id FROM page_extraction_attempts WHERE job_id=?1 "
                             "ORDER BY ordinal,rowid");
  if (!query) return std::unexpected(storage_error_to_app_error(std::move(query.error())));
  auto rows = store_query_all<std::string, std::string, std::string>(*query, {job_id});
  if (!rows) return std::unexpected(storage_error_to_app_error(std::move(rows.error())));
  nlohmann::json attempts = nlohmann::json::array();
  for (auto& [id, status, page_version_id] : *rows) {
    attempts.push_back(
        {{"id", std::move(id)}, {"pageVersionId", std::move(page_version_id)}, {"status", std::move(status)}});
  }
  return attempts;
}

}  // namespace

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
  return nlohmann::json{{"attempts", std::move(*attempts)},
                        {"jobId", std::move(job_id)},
                        {"notebookId", std::move(notebook_id)},
                        {"status", std::move(status)},
                        {"title", std::move(title)}};
}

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
  if (std::get<0>(**owner) != notebook_id) {
    return std::unexpected(new_app_error("invalid_request", "The job does not belong to this notebook."));
  }

  auto current = store_query_value<std::string>(connection, "SELECT status FROM page_extraction_jobs WHERE id=?1",
                                                {job_id});
  if (!current) return std::unexpected(storage_error_to_app_error(std::move(current.error())));
  // A job that already ended stays as it ended, so a stop that races with the
  // job's own end is harmless. Dropping the guard ends the read transaction.
  if (*current != "pending" && *current != "save-failed") return {};

  // A revision at the signed maximum cannot be raised: SQLite would turn the
  // sum into a floating-point value and the notebook could never be edited
  // again. The job stays active until the next opening interrupts it.
  auto revision =
      store_query_value<std::int64_t>(connection, "SELECT revision FROM notebooks WHERE id=?1", {notebook_id});
  if (!revision) return std::unexpected(storage_error_to_app_error(std::move(revision.error())));
  if (*revision == std::numeric_limits<std::int64_t>::max()) {
    return std::unexpected(new_app_error("invalid_request", "Notebook revision limit reached."));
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
  if (auto canceled = store_execute_mapped(connection,
                                           "UPDATE page_extraction_attempts SET status='canceled',"
                                           "data=json_set(data,'$.status','canceled') "
                                           "WHERE job_id=?1 AND status='queued'",
                                           {job_id});
      !canceled) {
    return canceled;
  }
  if (auto written = write_extraction_job_status(connection, job_id, status); !written) return written;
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

}  // namespace kelvra::app
