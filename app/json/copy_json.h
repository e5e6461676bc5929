#pragma once

// The records of copy files: the manifest at the head of every copy file
// (`First`, with the account it was made from and one entry per payload
// member), `Copies`, what copies.json keeps of the last copy made,
// `TakenCopy`, a copy file taken in from the command line, the account's
// readings map that travels inside every copy, and the two files a restore
// keeps beside a received copy (the notebooks it entered, what it answered).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/json/codec.h"

namespace kelvra::app {

// The account whose store was copied.
struct Made {
  std::string id;
  std::string shown;
  bool operator==(const Made&) const = default;
};

// One payload member: its name, its length and the lower-case hexadecimal
// SHA-256 of its bytes.
struct CopyEntry {
  std::string name;
  std::uint64_t bytes = 0;
  std::string sha256;
  bool operator==(const CopyEntry&) const = default;
};

// The manifest. Every key is required; keys a reader does not know are
// passed over.
struct First {
  std::uint64_t format = 0;
  std::int64_t made = 0;
  std::string app;
  Made account;
  std::int64_t pages = 0;
  std::int64_t photographs = 0;
  bool with_photographs = false;
  std::uint32_t store = 0;
  std::vector<CopyEntry> entries;
  bool operator==(const First&) const = default;
};

// When the last kept copy was made and how many notebooks it held; a missing
// key reads as absent, and both are written, null when absent.
struct Copies {
  std::optional<std::int64_t> last_made;
  std::optional<std::int64_t> pages_at_last;
  bool operator==(const Copies&) const = default;
};

// A copy file taken in from the command line, as the front end is told of
// it: the received copy's id and the opened file's name.
struct TakenCopy {
  std::string id;
  std::string name;

  bool operator==(const TakenCopy&) const = default;
};

const core::JsonRecord<Made>& json_record(core::JsonType<Made>);
const core::JsonRecord<CopyEntry>& json_record(core::JsonType<CopyEntry>);
const core::JsonRecord<First>& json_record(core::JsonType<First>);
const core::JsonRecord<Copies>& json_record(core::JsonType<Copies>);
const core::JsonRecord<TakenCopy>& json_record(core::JsonType<TakenCopy>);

core::JsonResult<First> wire_read_copy_manifest_json(std::string_view text);
core::JsonResult<First> wire_read_copy_manifest_value(const nlohmann::json& value);
// Compact, keys in declared order.
core::JsonResult<std::string> wire_write_copy_manifest_json(const First& first);

// Anything unreadable reads as both values absent.
Copies wire_read_copies_json(std::string_view text);
core::JsonResult<std::string> wire_write_copies_json(const Copies& copies);

// An account's readings: for each page reading made at the product's service
// (its request number), the notebook it was made for; ordered by number.
using ReadingsMap = std::map<std::int64_t, std::string>;
// One reading: its number and its notebook.
using Reading = std::pair<std::int64_t, std::string>;

// One JSON object whose keys are signed 64-bit numbers in decimal and whose
// values are texts; of a key given twice the later text is kept. A key must
// begin with "-" or a digit and hold nothing but the number.
core::JsonResult<ReadingsMap> wire_read_readings_map_json(std::string_view text);

// The object a copy carries (and readings.json holds): each number in
// decimal as the key of its text; keys in byte-wise order.
core::JsonBox readings_to_json_object(ReadingsMap readings);

// The notebooks a restore entered, as the file beside its received copy
// keeps them: a JSON array of their ids.
std::string wire_write_entered_ids_json(const std::vector<std::string>& ids);
// The texts of that array, anything else in it passed over; none for a
// text that is no array.
std::vector<std::string> wire_read_entered_ids_json(std::string_view text);
// What a finished restore answered, kept for the account it was restored
// for: {"account": id, "answer": answer}.
std::string wire_write_restored_json(std::string_view account_id, const nlohmann::json& answer);
// The kept answer when the record is `account_id`'s and the answer an
// object; none otherwise.
std::optional<core::JsonBox> wire_read_restored_json(std::string_view text, std::string_view account_id);

}  // namespace kelvra::app
