#pragma once

// The shared pieces of JSON output: one double formatter, one string
// escaper, one printer of generic values, and the words the readers use to
// describe what they found.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/json/node.h"

namespace kelvra::core {

// The shortest decimal that reads back to the same double; a whole number
// keeps ".0" (800 → "800.0"); very large and very small magnitudes use an
// exponent ("1e300", "1.5e-7"). NaN and the infinities have no JSON form and
// are written as null.
std::string format_json_double(double value);
// The same text appended to `out`, without allocating beyond `out` itself.
void append_json_double(std::string& out, double value);

// Appends `text` as a JSON string. Invalid UTF-8 never fails: each
// ill-formed sequence is written as U+FFFD.
void append_json_string(std::string& out, std::string_view text);
// The length of what append_json_string appends for `text`, quotes included,
// found without writing it.
std::size_t json_string_size(std::string_view text);

// A prepared text: one JSON text that this program wrote itself (a stored
// record, read back from the store), carried inside a generic value as it
// is, without being parsed into a tree. It is a binary value of this
// subtype; the writers below write it verbatim and the size counts take its
// length, so an answer can hand on megabytes of stored records without
// building and copying their trees. Whoever makes one vouches for the text:
// nothing checks it again. Any other binary value is written as null.
inline constexpr std::uint64_t kPreparedJsonTextSubtype = 0x4a;

// The prepared text `text`.
nlohmann::json prepared_json_text(std::string_view text);
// The prepared text whose bytes are `bytes`, taken without a copy: a writer
// of megabytes writes them in place.
nlohmann::json prepared_json_text(std::vector<std::uint8_t>&& bytes);
// The text `value` carries when it is a prepared text; nullopt otherwise.
std::optional<std::string_view> prepared_json_text_of(const nlohmann::json& value);
// `value` with every prepared text in it replaced by its parsed value, for
// a reader inside the program that walks the tree; nullopt when one of the
// texts does not parse.
std::optional<nlohmann::json> parse_prepared_json_texts(nlohmann::json value);

// A generic value as compact JSON with the keys of every object in byte-wise
// sorted order.
std::string print_json_value(const nlohmann::json& value);
// The same text appended to `out`.
void append_json_value(std::string& out, const nlohmann::json& value);
// Where stream_json_value_within_depth hands the text, piece by piece.
class JsonTextSink {
 public:
  virtual void take(std::string_view piece) = 0;

 protected:
  ~JsonTextSink() = default;
};
// print_json_value(value)'s bytes handed to `sink` in pieces of a few
// kilobytes, in order, for a digest of a value too large to want its whole
// text. False, some pieces handed on already, when the value's containers
// nest deeper than `max_depth` levels (the value itself being the first):
// one walk checks both, never deeper than `max_depth`.
bool stream_json_value_within_depth(const nlohmann::json& value, std::size_t max_depth, JsonTextSink& sink);
// The length of print_json_value(value), found without writing the text,
// for a size check that has no use for the text itself.
std::size_t json_value_text_size(const nlohmann::json& value);
// The same length when it is at most `cap`, else cap + 1: the walk stops
// once the text is known to pass `cap`, for a check of whether it fits.
std::size_t json_value_text_size_up_to(const nlohmann::json& value, std::size_t cap);
// The same length when the value's containers nest at most `max_depth`
// levels (the value itself being the first); nullopt when one lies deeper.
// One walk checks both, and it never goes deeper than `max_depth`, so it is
// safe on a value of any nesting.
std::optional<std::size_t> json_value_text_size_within_depth(const nlohmann::json& value, std::size_t max_depth);

// An answer's text for the page: the bytes nlohmann's dump() writes for the
// value (its spelling of doubles such as "1e+16", its form of a binary
// value), except that prepared texts are written verbatim. A text that is
// not UTF-8 is refused with a message, as dump() refuses it.
std::expected<std::string, std::string> print_json_reply(const nlohmann::json& value);
// The pieces of that text, for a writer that writes a reply from a record
// without making its value: a text as a JSON string, a generic value, and a
// double, each in the reply's spelling. The first two answer false, with
// part of the text appended, for a text that is not UTF-8.
bool append_json_reply_string(std::string& out, std::string_view text);
bool append_json_reply_value(std::string& out, const nlohmann::json& value);
void append_json_reply_double(std::string& out, double value);

// How a reader names a value it could not take: "null", "boolean `true`",
// "integer `-7`", "floating point `2.0`", "string \"abc\"", "sequence", "map".
std::string describe_json_node(const JsonNode& node);

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string json_name_list(std::span<const std::string_view> names);

}  // namespace kelvra::core
