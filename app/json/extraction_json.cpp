/*
 * Declares the JSON mapping of extraction jobs, their attempts and the short summaries of both.
 * Each table is built on the first call and shared by later callers, and the status name functions
 * read from the same enum tables, so the names they give equal the names in JSON. Record fields
 * are listed in alphabetical key order, which makes the text form, printed in declaration order,
 * match the sorted value form; a new field has to go in its alphabetical place to keep that.
 */
#include "app/json/extraction_json.h"

#include "app/json/errors_json.h"
#include "core/json/codec.h"

namespace kelvra::app {

using core::JsonUnknownKeys;
using core::json_field;
using core::kJsonDefaulted;
using core::kJsonLeftOutWhenAbsent;

std::string_view extraction_job_status_name(ExtractionJobStatus status) {
  return json_enum(core::JsonType<ExtractionJobStatus>{}).name(status);
}

std::string_view extraction_attempt_status_name(ExtractionAttemptStatus status) {
  return json_enum(core::JsonType<ExtractionAttemptStatus>{}).name(status);
}

const core::JsonEnum<ExtractionJobStatus>& json_enum(core::JsonType<ExtractionJobStatus>) {
  // Position ties each name to its enumerator, so order matters as much as spelling. The names use
  // hyphens, as in save-failed, unlike the underscores of the transport names.
  static const core::JsonEnum<ExtractionJobStatus> names{"pending", "save-failed", "complete",
                                                         "failed",  "canceled",    "interrupted"};
  return names;
}

const core::JsonEnum<ExtractionAttemptStatus>& json_enum(core::JsonType<ExtractionAttemptStatus>) {
  // This list is not interchangeable with the job statuses: pending is in slot 1 here and slot 0
  // there, queued and empty exist only for attempts, and save-failed only for jobs.
  static const core::JsonEnum<ExtractionAttemptStatus> names{"queued", "pending",     "complete", "empty",
                                                             "failed", "interrupted", "canceled"};
  return names;
}

const core::JsonRecord<ExtractionRequestMetadata>& json_record(core::JsonType<ExtractionRequestMetadata>) {
  // improveMathpix may be missing, so {} reads as metadata with the default value.
  static const core::JsonRecord<ExtractionRequestMetadata> record(
      "ExtractionRequestMetadata", JsonUnknownKeys::Skip,
      {json_field<&ExtractionRequestMetadata::improve_mathpix>("improveMathpix", kJsonDefaulted)});
  return record;
}

const core::JsonRecord<ExtractionJobData>& json_record(core::JsonType<ExtractionJobData>) {
  // Only id and status are required, so {"id":"j","status":"pending"} reads as a job with the rest
  // at their defaults. Dropping the default from another field would refuse records that lack its
  // key.
  static const core::JsonRecord<ExtractionJobData> record(
      "ExtractionJobData", JsonUnknownKeys::Skip,
      {json_field<&ExtractionJobData::created_at>("createdAt", kJsonDefaulted),
       json_field<&ExtractionJobData::force>("force", kJsonDefaulted), json_field<&ExtractionJobData::id>("id"),
       json_field<&ExtractionJobData::notebook_id>("notebookId", kJsonDefaulted),
       json_field<&ExtractionJobData::page_version_ids>("pageVersionIds", kJsonDefaulted),
       json_field<&ExtractionJobData::status>("status")});
  return record;
}

// Admission keys read as their defaults, so an attempt written by an older
// or a partial writer still reads; the result keys appear only once there is
// a result.
const core::JsonRecord<ExtractionAttemptData>& json_record(core::JsonType<ExtractionAttemptData>) {
  // id and status carry no option and must be present. startedAt is left out in the same way as
  // the result keys, so an attempt that has not started is written without it, and one with no
  // text set has no text key at all.
  static const core::JsonRecord<ExtractionAttemptData> record(
      "ExtractionAttemptData", JsonUnknownKeys::Skip,
      {json_field<&ExtractionAttemptData::adapter_profile>("adapterProfile", kJsonDefaulted),
       json_field<&ExtractionAttemptData::asset_id>("assetId", kJsonDefaulted),
       json_field<&ExtractionAttemptData::base_reading_id>("baseReadingId", kJsonDefaulted),
       json_field<&ExtractionAttemptData::cached_from>("cachedFrom", kJsonDefaulted),
       json_field<&ExtractionAttemptData::confidence>("confidence", kJsonLeftOutWhenAbsent),
       json_field<&ExtractionAttemptData::created_at>("createdAt", kJsonDefaulted),
       json_field<&ExtractionAttemptData::duration_ms>("durationMs", kJsonLeftOutWhenAbsent),
       json_field<&ExtractionAttemptData::error>("error", kJsonLeftOutWhenAbsent),
       json_field<&ExtractionAttemptData::finished_at>("finishedAt", kJsonLeftOutWhenAbsent),
       json_field<&ExtractionAttemptData::id>("id"),
       json_field<&ExtractionAttemptData::job_id>("jobId", kJsonDefaulted),
       json_field<&ExtractionAttemptData::lines>("lines", kJsonLeftOutWhenAbsent),
       json_field<&ExtractionAttemptData::metadata>("metadata", kJsonDefaulted),
       json_field<&ExtractionAttemptData::notebook_id>("notebookId", kJsonDefaulted),
       json_field<&ExtractionAttemptData::page_version_id>("pageVersionId", kJsonDefaulted),
       json_field<&ExtractionAttemptData::prepared_hash>("preparedHash", kJsonDefaulted),
       json_field<&ExtractionAttemptData::provider_request_id>("providerRequestId", kJsonLeftOutWhenAbsent),
       json_field<&ExtractionAttemptData::quarter_turns>("quarterTurns", kJsonDefaulted),
       json_field<&ExtractionAttemptData::started_at>("startedAt", kJsonLeftOutWhenAbsent),
       json_field<&ExtractionAttemptData::status>("status"),
       json_field<&ExtractionAttemptData::text>("text", kJsonLeftOutWhenAbsent)});
  return record;
}

const core::JsonRecord<ExtractionAttemptSummary>& json_record(core::JsonType<ExtractionAttemptSummary>) {
  // No field here has a default, so a summary without pageVersionId is refused, where
  // ExtractionAttemptData would accept the gap.
  static const core::JsonRecord<ExtractionAttemptSummary> record(
      "ExtractionAttemptSummary", JsonUnknownKeys::Skip,
      {json_field<&ExtractionAttemptSummary::id>("id"),
       json_field<&ExtractionAttemptSummary::page_version_id>("pageVersionId"),
       json_field<&ExtractionAttemptSummary::status>("status")});
  return record;
}

const core::JsonRecord<ExtractionJobSummary>& json_record(core::JsonType<ExtractionJobSummary>) {
  // These keys are required too: a missing attempts key is refused, not read as a job without
  // attempts.
  static const core::JsonRecord<ExtractionJobSummary> record(
      "ExtractionJobSummary", JsonUnknownKeys::Skip,
      {json_field<&ExtractionJobSummary::attempts>("attempts"), json_field<&ExtractionJobSummary::job_id>("jobId"),
       json_field<&ExtractionJobSummary::notebook_id>("notebookId"),
       json_field<&ExtractionJobSummary::status>("status"), json_field<&ExtractionJobSummary::title>("title")});
  return record;
}

}  // namespace kelvra::app
