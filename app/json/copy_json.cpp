/*
 * Each record type gets one static table of its keys, and the core codec reads and writes the
 * record from it, so the wire functions for records are thin calls. The readings map has numbers
 * for keys and no table; its own codec checks each key before taking the text. The files a restore
 * keeps are handled as plain nlohmann values, where an unusable text reads as empty or none, not
 * as an error.
 */
#include "app/json/copy_json.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/codec_value.h"

namespace kelvra::app {

using core::JsonUnknownKeys;
using core::json_field;

// The unnamed tag argument only picks the overload. The table is a function-local static, built
// once on the first call even when threads race, so the returned reference stays valid for later
// callers.
const core::JsonRecord<Made>& json_record(core::JsonType<Made>) {
  static const core::JsonRecord<Made> record(
      "Made", JsonUnknownKeys::Skip, {json_field<&Made::id>("id"), json_field<&Made::shown>("shown")});
  return record;
}

const core::JsonRecord<CopyEntry>& json_record(core::JsonType<CopyEntry>) {
  static const core::JsonRecord<CopyEntry> record(
      "CopyEntry", JsonUnknownKeys::Skip,
      {json_field<&CopyEntry::name>("name"), json_field<&CopyEntry::bytes>("bytes"),
       json_field<&CopyEntry::sha256>("sha256")});
  return record;
}

const core::JsonRecord<First>& json_record(core::JsonType<First>) {
  // Keys are written in this order, so moving a field changes the text of new manifests.
  static const core::JsonRecord<First> record(
      "First", JsonUnknownKeys::Skip,
      {json_field<&First::format>("format"), json_field<&First::made>("made"), json_field<&First::app>("app"),
       json_field<&First::account>("account"), json_field<&First::pages>("pages"),
       json_field<&First::photographs>("photographs"), json_field<&First::with_photographs>("with_photographs"),
       json_field<&First::store>("store"), json_field<&First::entries>("entries")});
  return record;
}

const core::JsonRecord<Copies>& json_record(core::JsonType<Copies>) {
  static const core::JsonRecord<Copies> record(
      "Copies", JsonUnknownKeys::Skip,
      {json_field<&Copies::last_made>("last_made"), json_field<&Copies::pages_at_last>("pages_at_last")});
  return record;
}

const core::JsonRecord<TakenCopy>& json_record(core::JsonType<TakenCopy>) {
  static const core::JsonRecord<TakenCopy> record(
      "TakenCopy", JsonUnknownKeys::Skip,
      {json_field<&TakenCopy::id>("id"), json_field<&TakenCopy::name>("name")});
  return record;
}

core::JsonResult<First> wire_read_copy_manifest_json(std::string_view text) {
  return core::read_json_text<First>(text);
}

core::JsonResult<First> wire_read_copy_manifest_value(const nlohmann::json& value) {
  return core::read_json_value<First>(value);
}

core::JsonResult<std::string> wire_write_copy_manifest_json(const First& first) {
  return core::write_json_text(first);
}

Copies wire_read_copies_json(std::string_view text) {
  auto copies = core::read_json_text<Copies>(text);
  // One bad value drops the good one too: {"last_made":"soon","pages_at_last":4} fails as a whole
  // and gives both absent.
  return copies ? *copies : Copies{};
}

core::JsonResult<std::string> wire_write_copies_json(const Copies& copies) {
  return core::write_json_text(copies);
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A readings key: an optional "-" and decimal digits, nothing else. A
// fraction or an exponent is a number of the wrong type; a positive number
// past the signed range (but within the unsigned one) is a wrong value, and
// anything larger, or below the signed minimum, a wrong type.
bool read_reading_key(const std::string& key, core::JsonReadContext& context, std::int64_t& out) {
  const auto refuse_syntax = [&] {
    return context.fail("invalid reading key \"" + key + "\", expected a decimal integer", core::JsonErrorKind::Syntax);
  };
  const auto refuse_type = [&] { return context.fail("invalid type: \"" + key + "\", expected i64"); };
  const bool negative = !key.empty() && key[0] == '-';
  std::size_t at = negative ? 1 : 0;
  // Stops "" and a lone "-" by length, "+1" and " 1" by their first character.
  if (at >= key.size() || !is_digit(key[at])) return refuse_syntax();
  std::uint64_t magnitude = 0;
  bool past_unsigned = false;
  for (; at < key.size() && is_digit(key[at]); ++at) {
    const auto digit = static_cast<std::uint64_t>(key[at] - '0');
    // Tested before multiplying: after 1844674407370955161 a 5 still gives the unsigned maximum,
    // while a 6 sets the flag. The magnitude wraps from then on and is not used, but the loop goes
    // on to find where the digits end.
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) past_unsigned = true;
    magnitude = magnitude * 10 + digit;
  }
  // Comes before the range checks, so an overlong number followed by "x" is a syntax error, not a
  // wrong type. Only the first character after the digits decides.
  if (at < key.size()) {
    const char next = key[at];
    return next == '.' || next == 'e' || next == 'E' ? refuse_type() : refuse_syntax();
  }
  constexpr auto kSignedMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (past_unsigned) return refuse_type();
  if (negative) {
    if (magnitude > kSignedMax + 1) return refuse_type();
    // The minimum's magnitude, 9223372036854775808, is one more than the signed maximum, so
    // negating a cast of it would overflow.
    out = magnitude == kSignedMax + 1 ? std::numeric_limits<std::int64_t>::min()
                                      : -static_cast<std::int64_t>(magnitude);
    return true;
  }
  if (magnitude > kSignedMax) return context.fail("invalid value: integer `" + key + "`, expected i64");
  out = static_cast<std::int64_t>(magnitude);
  return true;
}

struct ReadingsMapCodec {
  static bool read(const core::JsonNode& node, core::JsonReadContext& context, ReadingsMap& out) {
    // A broken object is let through, so that an error in the members it does hold is reported
    // ahead of the break itself.
    if (node.is_broken() && node.kind() != core::JsonNode::Kind::Object) return context.fail_broken();
    const auto* object = std::get_if<core::JsonObject>(&node.storage);
    if (object == nullptr) return context.fail_type(node, "a map");
    out.clear();
    for (const auto& [key, member] : object->members) {
      std::int64_t number = 0;
      if (!read_reading_key(key, context, number)) return false;
      std::string text;
      if (!core::JsonStringCodec::read(member, context, text)) return false;
      // Keys are compared as numbers, so "7" and "007" are one entry and the later text replaces
      // the earlier.
      out.insert_or_assign(number, std::move(text));
    }
    return !object->broken || context.fail_broken();
  }
};

}  // namespace

core::JsonResult<ReadingsMap> wire_read_readings_map_json(std::string_view text) {
  return core::read_json_text<ReadingsMap, ReadingsMapCodec>(text);
}

core::JsonBox readings_to_json_object(ReadingsMap readings) {
  // Starting from an object keeps an empty map as {} where a default value would be null. Keys
  // then sort as text: 2 and 10 come out as "10", "2".
  core::JsonBox object = core::JsonBox::object();
  for (auto& [number, notebook] : readings) (*object)[std::to_string(number)] = std::move(notebook);
  return object;
}

std::string wire_write_entered_ids_json(const std::vector<std::string>& ids) { return nlohmann::json(ids).dump(); }

std::vector<std::string> wire_read_entered_ids_json(std::string_view text) {
  const auto ids = core::parse_json_value(text);
  std::vector<std::string> out;
  if (!ids || !ids->is_array()) return out;
  for (const nlohmann::json& id : *ids) {
    // Order and repeats are kept: ["a",2,"a"] gives "a" twice.
    if (id.is_string()) out.push_back(id.get<std::string>());
  }
  return out;
}

std::string wire_write_restored_json(std::string_view account_id, const nlohmann::json& answer) {
  // nlohmann takes a list of pairs that each begin with a string as an object, not as nested
  // arrays.
  const nlohmann::json record = {{"account", account_id}, {"answer", answer}};
  return record.dump();
}

std::optional<core::JsonBox> wire_read_restored_json(std::string_view text, std::string_view account_id) {
  auto parsed = core::parse_json_value(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  nlohmann::json& record = *parsed;
  const auto account = record.find("account");
  const auto answer = record.find("answer");
  // The order of these tests matters: an iterator must be compared with end() before use, and
  // is_string() must come before get_ref, which throws on another type.
  if (account == record.end() || !account->is_string() || account->get_ref<const std::string&>() != account_id ||
      answer == record.end() || !answer->is_object()) {
    return std::nullopt;
  }
  return core::JsonBox(std::move(*answer));
}

}  // namespace kelvra::app
