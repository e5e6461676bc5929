/*
 * Reads and writes a step chain as nested JSON records, where a chain holds links and a link holds
 * parts and attempts, each level going through the declaration of the level below. An attempt has
 * a hand-written codec, since it is an array known by position and not an object with keys. The
 * order of members in a record sets the key order of the text form, while generic values come out
 * sorted.
 */
#include "core/wire/steps_json.h"

#include "core/json/codec_value.h"

namespace kelvra::core {

namespace {

constexpr std::size_t kAttemptLength = 3;  // [first, second, worked]
constexpr std::string_view kAttemptExpecting = "an array of length 3";

}  // namespace

bool JsonCodec<StepAttempt>::read(const JsonNode& node, JsonReadContext& context, StepAttempt& out) {
  if (node.is_broken()) return context.fail_broken();
  const auto* array = std::get_if<JsonArray>(&node.storage);
  if (array == nullptr) return context.fail_type(node, kAttemptExpecting);
  // The length is settled before anything is indexed, so two elements fail with "invalid length 2"
  // instead of reading past the end.
  if (array->items.size() != kAttemptLength) {
    return context.fail("invalid length " + std::to_string(array->items.size()) + ", expected " +
                        std::string(kAttemptExpecting));
  }
  // Reading stops at the first element that fails, so the error is that of the earliest bad one,
  // and `out` may already hold the elements before it.
  return JsonStringCodec::read(array->items[0], context, out.first) &&
         JsonStringCodec::read(array->items[1], context, out.second) &&
         JsonBoolCodec::read(array->items[2], context, out.worked);
}

void JsonCodec<StepAttempt>::write_text(const StepAttempt& value, JsonTextWriter& writer) {
  writer.open('[');
  writer.comma_if_needed();
  writer.string(value.first);
  writer.comma_if_needed();
  writer.string(value.second);
  writer.comma_if_needed();
  writer.raw(value.worked ? "true" : "false");
  writer.close(']');
}

nlohmann::json JsonCodec<StepAttempt>::write_value(const StepAttempt& value) {
  return nlohmann::json::array({value.first, value.second, value.worked});
}

const JsonRecord<StepPart>& json_record(JsonType<StepPart>) {
  static const JsonRecord<StepPart> record(
      "StepPart", JsonUnknownKeys::Skip,
      {json_field<&StepPart::from>("from"), json_field<&StepPart::to>("to"),
       json_field<&StepPart::kept>("kept", kJsonLeftOutWhenAbsent),
       json_field<&StepPart::wrote>("wrote", kJsonLeftOutWhenAbsent)});
  return record;
}

const JsonRecord<StepLink>& json_record(JsonType<StepLink>) {
  // `tried` may be missing on reading because an empty list is not written; `line` has no such
  // option and appears as null.
  static const JsonRecord<StepLink> record(
      "StepLink", JsonUnknownKeys::Skip,
      {json_field<&StepLink::does>("does"), json_field<&StepLink::values>("values"),
       json_field<&StepLink::parts>("parts"),
       json_field<&StepLink::tried>("tried", {JsonPresence::Defaulted, JsonOmit::WhenEmpty}),
       json_field<&StepLink::line>("line")});
  return record;
}

const JsonRecord<StepChain>& json_record(JsonType<StepChain>) {
  // `failed` is left out only when unset: 0 is a set value and is written.
  static const JsonRecord<StepChain> record(
      "SmallSteps", JsonUnknownKeys::Skip,
      {json_field<&StepChain::way>("way"), json_field<&StepChain::rule>("rule"),
       json_field<&StepChain::links>("links"),
       json_field<&StepChain::failed, JsonOptionalCodec<JsonUsizeCodec>>("failed", kJsonLeftOutWhenAbsent)});
  return record;
}

nlohmann::json wire_write_small_steps_value(const SmallSteps& steps) { return write_json_value(steps); }

}  // namespace kelvra::core
