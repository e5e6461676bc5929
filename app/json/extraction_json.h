#pragma once

// The records of reading photographed pages: what the page reader answers
// for one page, and the extraction job and attempt rows the page store keeps
// while a reading task works through a job. Job and attempt data are stored
// with their keys in byte-wise order, so every record below declares its
// fields in that order and the text writer keeps it.
//
//   ExtractionJobData      createdAt, force, id, notebookId, pageVersionIds,
//                          status
//   ExtractionAttemptData  adapterProfile, assetId, baseReadingId, cachedFrom,
//                          confidence, createdAt, durationMs, error,
//                          finishedAt, id, jobId, lines, metadata,
//                          notebookId, pageVersionId, preparedHash,
//                          providerRequestId, quarterTurns, startedAt,
//                          status, text
//   ExtractionJobSummary   attempts [{id, pageVersionId, status}], jobId,
//                          notebookId, status, title
//
// An attempt's admission keys read as their defaults when absent; the keys
// a taken or finished attempt gains are left out until it has them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/reading_json.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// A page reading holds at most this many characters (Unicode scalar
// values): beyond it a reading could not be stored, shown or corrected.
inline constexpr std::size_t kMaxPageTextCharacters = 128000;

// What came of one attempt: the page's reading or the reader's failure.
using ExtractionOutcome = std::variant<PageRecognition, AppError>;

// A job is active while it is Pending or SaveFailed; the others are final.
enum class ExtractionJobStatus { Pending, SaveFailed, Complete, Failed, Canceled, Interrupted };
// Queued until the reading task takes it, Pending while it is read.
enum class ExtractionAttemptStatus { Queued, Pending, Complete, Empty, Failed, Interrupted, Canceled };

// The stored names ("pending", "save-failed", ...; "queued", "empty", ...).
std::string_view extraction_job_status_name(ExtractionJobStatus status);
std::string_view extraction_attempt_status_name(ExtractionAttemptStatus status);

// The options sent with every page request.
struct ExtractionRequestMetadata {
  bool improve_mathpix = false;

  friend bool operator==(const ExtractionRequestMetadata&, const ExtractionRequestMetadata&) = default;
};

// One job: written once at admission, later only its status changes.
struct ExtractionJobData {
  std::string created_at;
  bool force = false;  // no earlier reading is reused
  std::string id;
  std::string notebook_id;
  std::vector<std::string> page_version_ids;  // in the order asked for
  ExtractionJobStatus status = ExtractionJobStatus::Pending;

  friend bool operator==(const ExtractionJobData&, const ExtractionJobData&) = default;
};

// One attempt to read one page version within one job.
struct ExtractionAttemptData {
  std::string adapter_profile;
  std::string asset_id;  // the preview sent to the reader, at the page's rotation
  std::optional<std::string> base_reading_id;  // the page's reading when the attempt was made
  std::optional<std::string> cached_from;      // the finished attempt whose reading is reused
  std::optional<double> confidence;
  std::string created_at;
  std::optional<std::uint64_t> duration_ms;
  std::optional<AppError> error;
  std::optional<std::string> finished_at;
  std::string id;
  std::string job_id;
  std::optional<core::JsonBox> lines;
  ExtractionRequestMetadata metadata;
  std::string notebook_id;
  std::string page_version_id;
  std::string prepared_hash;  // sha256 of the asset's bytes
  std::optional<std::string> provider_request_id;
  std::uint8_t quarter_turns = 0;
  std::optional<std::string> started_at;
  ExtractionAttemptStatus status = ExtractionAttemptStatus::Queued;
  std::optional<std::string> text;

  friend bool operator==(const ExtractionAttemptData&, const ExtractionAttemptData&) = default;
};

// One attempt of the active job as the front end follows it.
struct ExtractionAttemptSummary {
  std::string id;
  std::string page_version_id;
  ExtractionAttemptStatus status = ExtractionAttemptStatus::Queued;

  friend bool operator==(const ExtractionAttemptSummary&, const ExtractionAttemptSummary&) = default;
};

// The active job of the store, with its notebook's title.
struct ExtractionJobSummary {
  std::vector<ExtractionAttemptSummary> attempts;  // in the order they are taken
  std::string job_id;
  std::string notebook_id;
  ExtractionJobStatus status = ExtractionJobStatus::Pending;
  std::string title;

  friend bool operator==(const ExtractionJobSummary&, const ExtractionJobSummary&) = default;
};

const core::JsonEnum<ExtractionJobStatus>& json_enum(core::JsonType<ExtractionJobStatus>);
const core::JsonEnum<ExtractionAttemptStatus>& json_enum(core::JsonType<ExtractionAttemptStatus>);
const core::JsonRecord<ExtractionRequestMetadata>& json_record(core::JsonType<ExtractionRequestMetadata>);
const core::JsonRecord<ExtractionJobData>& json_record(core::JsonType<ExtractionJobData>);
const core::JsonRecord<ExtractionAttemptData>& json_record(core::JsonType<ExtractionAttemptData>);
const core::JsonRecord<ExtractionAttemptSummary>& json_record(core::JsonType<ExtractionAttemptSummary>);
const core::JsonRecord<ExtractionJobSummary>& json_record(core::JsonType<ExtractionJobSummary>);

}  // namespace kelvra::app
