/*
 * Declares how ink records, input origins and recognition states map to JSON, and wraps the shared
 * codec in named read and write functions. Each declaration lists its fields once, and readers and
 * writers both work from that list, so a wrapper only picks the type and the form, value or text.
 * Three parts do work of their own: the stroke list reply, the lookup of an error in recognition
 * metadata, and the origin codec at the end, which accepts extra items after some array tags.
 */
#include "app/json/ink_json.h"

#include <optional>
#include <string_view>
#include <utility>

#include "core/json/codec_value.h"
#include "core/json/member_lookups.h"
#include "core/json/name_match.h"
#include "core/json/parse.h"

namespace kelvra::app {

using core::JsonUnknownKeys;
using core::json_field;

const core::JsonRecord<Surface>& json_record(core::JsonType<Surface>) {
  // Built on the first call and shared by later ones, so the returned reference stays valid until
  // the program ends. The language makes this first build safe across threads.
  static const core::JsonRecord<Surface> record(
      "Surface", JsonUnknownKeys::Refuse,
      {json_field<&Surface::width>("width"), json_field<&Surface::height>("height")});
  return record;
}

const core::JsonRecord<Sample>& json_record(core::JsonType<Sample>) {
  static const core::JsonRecord<Sample> record(
      "Sample", JsonUnknownKeys::Refuse,
      {json_field<&Sample::x>("x"), json_field<&Sample::y>("y"), json_field<&Sample::elapsed_ms>("elapsedMs"),
       json_field<&Sample::pressure>("pressure")});
  return record;
}

// The order of the fields is also the order of the written text and of the array form, so a field
// moved or inserted here changes how positional strokes are read.
const core::JsonRecord<Stroke>& json_record(core::JsonType<Stroke>) {
  static const core::JsonRecord<Stroke> record(
      "Stroke", JsonUnknownKeys::Refuse,
      {json_field<&Stroke::id>("id"), json_field<&Stroke::surface>("surface"),
       json_field<&Stroke::pointer_type>("pointerType"), json_field<&Stroke::samples>("samples")});
  return record;
}

const core::JsonRecord<SourceRevision>& json_record(core::JsonType<SourceRevision>) {
  static const core::JsonRecord<SourceRevision> record(
      "SourceRevision", JsonUnknownKeys::Skip,
      {json_field<&SourceRevision::id>("id"), json_field<&SourceRevision::parent_id>("parentId"),
       json_field<&SourceRevision::active_stroke_ids>("activeStrokeIds")});
  return record;
}

// Carries the same record name as SourceRevision, so read errors do not tell the two apart. The
// three lists leave their key out when absent; parentId has no such option.
const core::JsonRecord<StoredSource>& json_record(core::JsonType<StoredSource>) {
  using core::kJsonLeftOutWhenAbsent;
  static const core::JsonRecord<StoredSource> record(
      "SourceRevision", JsonUnknownKeys::Skip,
      {json_field<&StoredSource::id>("id"), json_field<&StoredSource::parent_id>("parentId"),
       json_field<&StoredSource::active_stroke_ids>("activeStrokeIds", kJsonLeftOutWhenAbsent),
       json_field<&StoredSource::added_stroke_ids>("addedStrokeIds", kJsonLeftOutWhenAbsent),
       json_field<&StoredSource::removed_stroke_ids>("removedStrokeIds", kJsonLeftOutWhenAbsent)});
  return record;
}

const core::JsonRecord<Candidate>& json_record(core::JsonType<Candidate>) {
  static const core::JsonRecord<Candidate> record(
      "Candidate", JsonUnknownKeys::Skip,
      {json_field<&Candidate::id>("id"), json_field<&Candidate::source_revision_id>("sourceRevisionId"),
       json_field<&Candidate::latex>("latex"), json_field<&Candidate::status>("status"),
       json_field<&Candidate::error>("error")});
  return record;
}

// The two positions name their codec explicitly, in place of the one their member type would
// select.
const core::JsonRecord<PagePassage>& json_record(core::JsonType<PagePassage>) {
  using PositionCodec = core::JsonUsizeCodec;
  static const core::JsonRecord<PagePassage> record(
      "PagePassage", JsonUnknownKeys::Refuse,
      {json_field<&PagePassage::page_version_id>("pageVersionId"),
       json_field<&PagePassage::reading_version_id>("readingVersionId"),
       json_field<&PagePassage::start, PositionCodec>("start"),
       json_field<&PagePassage::end, PositionCodec>("end")});
  return record;
}

// The first name of a variant is the tag found in JSON, as in a kind of typed. The typed and
// legacy-unattributed variants have no fields, which the codec's read at the end of the file
// relies on.
const core::JsonTaggedFamily<InputOrigin>& json_tagged(core::JsonType<InputOrigin>) {
  using input_origin::Ink;
  using input_origin::Pages;
  static const core::JsonTaggedFamily<InputOrigin> family(
      "InputOrigin",
      {core::json_unit_variant("typed", "Typed"),
       core::json_variant("ink", "Ink", JsonUnknownKeys::Skip,
                          {json_field<&Ink::source_revision_id>("sourceRevisionId"),
                           json_field<&Ink::candidate_id>("candidateId"), json_field<&Ink::corrected>("corrected")}),
       core::json_variant("pages", "Pages", JsonUnknownKeys::Skip,
                          {json_field<&Pages::collection_revision_id>("collectionRevisionId"),
                           json_field<&Pages::passages>("passages"), json_field<&Pages::corrected>("corrected")}),
       core::json_unit_variant("legacy-unattributed", "LegacyUnattributed")});
  return family;
}

// The names carry no enumerator beside them and are matched by position, so they must stay in the
// order in which RecognitionStatus declares its values.
const core::JsonEnum<RecognitionStatus>& json_enum(core::JsonType<RecognitionStatus>) {
  static const core::JsonEnum<RecognitionStatus> names{"pending", "complete", "failed", "canceled", "interrupted"};
  return names;
}

const core::JsonRecord<RecognitionAttempt>& json_record(core::JsonType<RecognitionAttempt>) {
  static const core::JsonRecord<RecognitionAttempt> record(
      "RecognitionAttempt", JsonUnknownKeys::Skip,
      {json_field<&RecognitionAttempt::request_id>("requestId"),
       json_field<&RecognitionAttempt::source_revision_id>("sourceRevisionId"),
       json_field<&RecognitionAttempt::status>("status"), json_field<&RecognitionAttempt::error>("error")});
  return record;
}

const core::JsonRecord<RecognitionState>& json_record(core::JsonType<RecognitionState>) {
  static const core::JsonRecord<RecognitionState> record(
      "RecognitionState", JsonUnknownKeys::Skip,
      {json_field<&RecognitionState::current_source_attempt>("currentSourceAttempt"),
       json_field<&RecognitionState::active_attempt>("activeAttempt")});
  return record;
}

nlohmann::json wire_write_surface_value(const Surface& surface) { return core::write_json_value(surface); }
nlohmann::json wire_write_stroke_value(const Stroke& stroke) { return core::write_json_value(stroke); }
core::JsonResult<std::string> wire_write_stroke_json(const Stroke& stroke) { return core::write_json_text(stroke); }
// Builds the JSON array of strokes in two passes, one to measure and one to write. The first
// stroke that fails in either pass ends the call with its error, and no partial list is returned.
core::JsonResult<nlohmann::json> wire_write_stroke_list_reply_text(const std::vector<Stroke>& strokes) {
  // Made at its exact size, measured first, in the bytes the answer carries:
  // a text that grows as it is written holds up to three times its size
  // while it moves, and a copy into the answer would hold twice.
  std::size_t size = strokes.empty() ? 2 : strokes.size() + 1;
  // The starting size covers the punctuation: n strokes need two brackets and n - 1 commas, so n +
  // 1 bytes, while an empty list still needs 2. Three strokes of 10 bytes each give 4 + 30 = 34.
  for (const Stroke& stroke : strokes) {
    auto measured = core::json_text_size(stroke);
    if (!measured) return std::unexpected(std::move(measured.error()));
    size += *measured;
  }
  std::vector<std::uint8_t> text;
  text.reserve(size);
  text.push_back('[');
  for (const Stroke& stroke : strokes) {
    // Each stroke is written to a text of its own and freed after the copy, so beside the reserved
    // buffer only one stroke's text is held at a time.
    auto one = core::write_json_sorted_text(stroke);
    if (!one) return std::unexpected(std::move(one.error()));
    // A size above 1 means that a stroke already follows the opening bracket, so the first one
    // gets no comma.
    if (text.size() > 1) text.push_back(',');
    text.insert(text.end(), one->begin(), one->end());
  }
  text.push_back(']');
  // Moved, so the buffer is handed over without a second copy here.
  return core::prepared_json_text(std::move(text));
}
nlohmann::json wire_write_source_revision_value(const SourceRevision& revision) {
  return core::write_json_value(revision);
}
core::JsonResult<std::string> wire_write_source_revision_json(const SourceRevision& revision) {
  return core::write_json_text(revision);
}
nlohmann::json wire_write_stored_source_value(const StoredSource& source) { return core::write_json_value(source); }
core::JsonResult<std::string> wire_write_stored_source_json(const StoredSource& source) {
  return core::write_json_text(source);
}
nlohmann::json wire_write_candidate_value(const Candidate& candidate) { return core::write_json_value(candidate); }
core::JsonResult<std::string> wire_write_candidate_json(const Candidate& candidate) {
  return core::write_json_text(candidate);
}
nlohmann::json wire_write_page_passage_value(const PagePassage& passage) { return core::write_json_value(passage); }
nlohmann::json wire_write_input_origin_value(const InputOrigin& origin) { return core::write_json_value(origin); }
core::JsonResult<std::string> wire_write_input_origin_json(const InputOrigin& origin) {
  return core::write_json_text(origin);
}
core::JsonResult<InputOrigin> wire_read_input_origin_value(const nlohmann::json& value) {
  return core::read_json_value<InputOrigin>(value);
}
core::JsonResult<InputOrigin> wire_read_input_origin_json(std::string_view text) {
  return core::read_json_text<InputOrigin>(text);
}
nlohmann::json wire_write_recognition_status_value(RecognitionStatus status) {
  return core::write_json_value(status);
}
core::JsonResult<RecognitionStatus> wire_read_recognition_status_value(const nlohmann::json& value) {
  return core::read_json_value<RecognitionStatus>(value);
}
// Wraps the name in a JSON string and reads it as a value, so both entry points accept the same
// names and give the same errors.
core::JsonResult<RecognitionStatus> wire_read_recognition_status_name(std::string_view name) {
  return wire_read_recognition_status_value(nlohmann::json(name));
}
core::JsonResult<std::optional<AppError>> wire_read_recognition_metadata_error(std::string_view metadata) {
  auto value = core::parse_json_value(metadata);
  if (!value) return std::unexpected(std::move(value.error()));
  const nlohmann::json* error = core::json_member(*value, "error");
  // No error key is a success with an empty optional. Text that does not parse, or an error member
  // that does not read as an AppError, fails the call instead.
  if (error == nullptr) return std::optional<AppError>();
  auto read = core::read_json_value<AppError>(*error);
  if (!read) return std::unexpected(std::move(read.error()));
  return std::optional<AppError>(std::move(*read));
}
nlohmann::json wire_write_recognition_state_value(const RecognitionState& state) {
  return core::write_json_value(state);
}

core::JsonResult<Stroke> wire_parse_stroke(std::string_view text) { return core::read_json_text<Stroke>(text); }
core::JsonResult<SourceRevision> wire_parse_source_revision(std::string_view text) {
  return core::read_json_text<SourceRevision>(text);
}
core::JsonResult<StoredSource> wire_parse_stored_source(std::string_view text) {
  return core::read_json_text<StoredSource>(text);
}
core::JsonResult<Candidate> wire_parse_candidate(std::string_view text) {
  return core::read_json_text<Candidate>(text);
}
core::JsonResult<Surface> wire_read_surface_json(std::string_view text) { return core::read_json_text<Surface>(text); }
core::JsonResult<std::vector<Sample>> wire_read_sample_list_json(std::string_view text) {
  return core::read_json_text<std::vector<Sample>>(text);
}
core::JsonResult<std::size_t> wire_read_stroke_field(std::string_view key) {
  return core::match_json_record_field<Stroke>(key);
}

}  // namespace kelvra::app

namespace kelvra::core {

// Lets an origin without fields carry further array items. For an array of typed and 5, the tag
// alone reads as Typed, so that is the result and the 5 is not looked at. For ink or pages the try
// does not end in a field-less origin, and the whole array is read with its fields.
bool JsonCodec<app::InputOrigin>::read(const JsonNode& node, JsonReadContext& context, app::InputOrigin& out) {
  const auto* array = std::get_if<JsonArray>(&node.storage);
  if (array != nullptr && array->items.size() > 1) {
    // Read the tag on its own first; only a field-less origin stops there.
    const JsonNode& tag = array->items.front();
    if (tag.kind() == JsonNode::Kind::String || tag.kind() == JsonNode::Kind::Unsigned) {
      const JsonNode tag_alone{JsonArray{{tag}, false}};
      // The try gets its own context and its own origin, so when it fails the caller's output is
      // untouched and the full read below reports the error.
      JsonReadContext probe{context.road, context.syntax_error, {}};
      app::InputOrigin origin;
      if (read_json_tagged(ops(), &origin, tag_alone, probe) &&
          (std::holds_alternative<app::input_origin::Typed>(origin) ||
           std::holds_alternative<app::input_origin::LegacyUnattributed>(origin))) {
        // The one-item array was made with its broken flag false, so the real array's flag has to
        // be checked here; without this a broken array would pass as a complete origin.
        if (array->broken) return context.fail_broken();
        out = std::move(origin);
        return true;
      }
    }
  }
  // Objects, arrays of one item and origins with fields all take the ordinary path.
  return read_json_tagged(ops(), &out, node, context);
}

nlohmann::json JsonCodec<app::InputOrigin>::write_value(const app::InputOrigin& value) {
  nlohmann::json out;
  write_json_tagged_value(ops(), &value, out);
  return out;
}

}  // namespace kelvra::core
