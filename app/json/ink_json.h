#pragma once

// Ink records and the origin of accepted input. Stored text (the data
// columns of strokes, sources, candidates and math input origins) keeps the
// declared order; values reach the front end with sorted keys.
//
//   Surface         width, height
//   Sample          x, y, elapsedMs, pressure
//   Stroke          id, surface, pointerType, samples
//   SourceRevision  id, parentId (null when absent), activeStrokeIds
//   StoredSource    id, parentId (null when absent), then either
//                   activeStrokeIds (the whole list) or addedStrokeIds and
//                   removedStrokeIds (the change from the parent's list)
//   Candidate       id, sourceRevisionId, latex, status, error (null when absent)
//   PagePassage     pageVersionId, readingVersionId, start, end
//   InputOrigin     kind "typed" | "ink" | "pages" | "legacy-unattributed"
//
// Stroke, Surface, Sample and PagePassage refuse keys they do not know; the
// other records skip them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/errors.h"
#include "app/json/errors_json.h"
#include "core/json/codec.h"

namespace kelvra::app {

// The size of the writing surface a stroke was drawn on.
struct Surface {
  double width = 0.0;
  double height = 0.0;

  friend bool operator==(const Surface&, const Surface&) = default;
};

struct Sample {
  double x = 0.0;
  double y = 0.0;
  double elapsed_ms = 0.0;  // since the stroke began
  double pressure = 0.0;

  friend bool operator==(const Sample&, const Sample&) = default;
};

struct Stroke {
  std::string id;
  Surface surface;
  std::string pointer_type;  // "mouse", "touch" or "pen"
  std::vector<Sample> samples;

  friend bool operator==(const Stroke&, const Stroke&) = default;
};

// The set of strokes that make up one revision of the ink source.
struct SourceRevision {
  std::string id;
  std::optional<std::string> parent_id;
  std::vector<std::string> active_stroke_ids;

  friend bool operator==(const SourceRevision&, const SourceRevision&) = default;
};

// A source revision as its `sources` row holds it. Older rows, and a row
// now and then so that reading one back stays short, carry the whole active
// list; the others carry only what changed from the parent revision: its
// list without `removed_stroke_ids` (order kept), then `added_stroke_ids`
// appended in order. Storing every whole list made the store grow with the
// square of the strokes.
struct StoredSource {
  std::string id;
  std::optional<std::string> parent_id;
  std::optional<std::vector<std::string>> active_stroke_ids;
  std::optional<std::vector<std::string>> added_stroke_ids;
  std::optional<std::vector<std::string>> removed_stroke_ids;

  friend bool operator==(const StoredSource&, const StoredSource&) = default;
};

// One handwriting-recognition candidate of a source revision.
struct Candidate {
  std::string id;
  std::string source_revision_id;
  std::string latex;
  std::string status;  // "valid", "invalid" or "stale"
  std::optional<std::string> error;

  friend bool operator==(const Candidate&, const Candidate&) = default;
};

// A character range of one page reading.
struct PagePassage {
  std::string page_version_id;
  std::string reading_version_id;
  std::uint64_t start = 0;
  std::uint64_t end = 0;

  friend bool operator==(const PagePassage&, const PagePassage&) = default;
};

namespace input_origin {

struct Typed {
  friend bool operator==(const Typed&, const Typed&) = default;
};

struct Ink {
  std::string source_revision_id;
  std::optional<std::string> candidate_id;  // the chosen candidate
  bool corrected = false;                   // the person changed the recognised text

  friend bool operator==(const Ink&, const Ink&) = default;
};

struct Pages {
  std::string collection_revision_id;
  std::vector<PagePassage> passages;
  bool corrected = false;

  friend bool operator==(const Pages&, const Pages&) = default;
};

// Mathematics saved before origins were recorded, whose source is lost.
struct LegacyUnattributed {
  friend bool operator==(const LegacyUnattributed&, const LegacyUnattributed&) = default;
};

}  // namespace input_origin

// Where an accepted input came from.
struct InputOrigin
    : std::variant<input_origin::Typed, input_origin::Ink, input_origin::Pages, input_origin::LegacyUnattributed> {
  using variant::variant;
};

enum class RecognitionStatus { Pending, Complete, Failed, Canceled, Interrupted };

// One recognition request as the front end sees it.
struct RecognitionAttempt {
  std::string request_id;
  std::string source_revision_id;
  RecognitionStatus status = RecognitionStatus::Pending;
  std::optional<AppError> error;

  friend bool operator==(const RecognitionAttempt&, const RecognitionAttempt&) = default;
};

struct RecognitionState {
  // The latest attempt for the current source revision.
  std::optional<RecognitionAttempt> current_source_attempt;
  // The notebook's latest attempt still pending.
  std::optional<RecognitionAttempt> active_attempt;

  friend bool operator==(const RecognitionState&, const RecognitionState&) = default;
};

const core::JsonRecord<Surface>& json_record(core::JsonType<Surface>);
const core::JsonRecord<Sample>& json_record(core::JsonType<Sample>);
const core::JsonRecord<Stroke>& json_record(core::JsonType<Stroke>);
const core::JsonRecord<SourceRevision>& json_record(core::JsonType<SourceRevision>);
const core::JsonRecord<StoredSource>& json_record(core::JsonType<StoredSource>);
const core::JsonRecord<Candidate>& json_record(core::JsonType<Candidate>);
const core::JsonRecord<PagePassage>& json_record(core::JsonType<PagePassage>);
const core::JsonTaggedFamily<InputOrigin>& json_tagged(core::JsonType<InputOrigin>);
const core::JsonEnum<RecognitionStatus>& json_enum(core::JsonType<RecognitionStatus>);
const core::JsonRecord<RecognitionAttempt>& json_record(core::JsonType<RecognitionAttempt>);
const core::JsonRecord<RecognitionState>& json_record(core::JsonType<RecognitionState>);

nlohmann::json wire_write_surface_value(const Surface& surface);
nlohmann::json wire_write_stroke_value(const Stroke& stroke);
core::JsonResult<std::string> wire_write_stroke_json(const Stroke& stroke);
// The strokes as the reply writer writes their generic values (every
// object's keys in order), written without making those values, as the
// prepared text an answer carries.
core::JsonResult<nlohmann::json> wire_write_stroke_list_reply_text(const std::vector<Stroke>& strokes);
nlohmann::json wire_write_source_revision_value(const SourceRevision& revision);
core::JsonResult<std::string> wire_write_source_revision_json(const SourceRevision& revision);
nlohmann::json wire_write_stored_source_value(const StoredSource& source);
core::JsonResult<std::string> wire_write_stored_source_json(const StoredSource& source);
nlohmann::json wire_write_candidate_value(const Candidate& candidate);
core::JsonResult<std::string> wire_write_candidate_json(const Candidate& candidate);
nlohmann::json wire_write_page_passage_value(const PagePassage& passage);
nlohmann::json wire_write_input_origin_value(const InputOrigin& origin);
core::JsonResult<std::string> wire_write_input_origin_json(const InputOrigin& origin);
core::JsonResult<InputOrigin> wire_read_input_origin_value(const nlohmann::json& value);
core::JsonResult<InputOrigin> wire_read_input_origin_json(std::string_view text);
nlohmann::json wire_write_recognition_status_value(RecognitionStatus status);
core::JsonResult<RecognitionStatus> wire_read_recognition_status_value(const nlohmann::json& value);
// A status as its name alone, as the requests table's column holds it.
core::JsonResult<RecognitionStatus> wire_read_recognition_status_name(std::string_view name);
// The error a recognition request's stored metadata names: its `error`
// member, read as an error record; none when the metadata is no object or
// has no such member. A text that does not parse, or an error that does not
// read, fails.
core::JsonResult<std::optional<AppError>> wire_read_recognition_metadata_error(std::string_view metadata);
nlohmann::json wire_write_recognition_state_value(const RecognitionState& state);

// Readers of one whole stored text: the wire_parse_ entries serve the rows of
// strokes, sources and candidates, the wire_read_ ones any text of the record.
core::JsonResult<Stroke> wire_parse_stroke(std::string_view text);
core::JsonResult<SourceRevision> wire_parse_source_revision(std::string_view text);
core::JsonResult<StoredSource> wire_parse_stored_source(std::string_view text);
core::JsonResult<Candidate> wire_parse_candidate(std::string_view text);
core::JsonResult<Surface> wire_read_surface_json(std::string_view text);
core::JsonResult<std::vector<Sample>> wire_read_sample_list_json(std::string_view text);

// The position of a stroke's key in declared order; a stroke refuses any
// other key, with the unknown-field failure that lists its four keys.
core::JsonResult<std::size_t> wire_read_stroke_field(std::string_view key);

}  // namespace kelvra::app

namespace kelvra::core {

// An origin without fields ignores whatever follows its tag, in an array as
// in an object (a plain unit variant refuses surplus array elements).
// Everything else is the declared family's reading.
template <>
struct JsonCodec<app::InputOrigin> {
  static const JsonFamilyOps& ops() { return json_tagged(JsonType<app::InputOrigin>{}).ops(); }
  static bool read(const JsonNode& node, JsonReadContext& context, app::InputOrigin& out);
  static void write_text(const app::InputOrigin& value, JsonTextWriter& writer) {
    write_json_tagged_text(ops(), &value, writer);
  }
  static nlohmann::json write_value(const app::InputOrigin& value);
};

}  // namespace kelvra::core
