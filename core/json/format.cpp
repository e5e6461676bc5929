#include "core/json/format.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/json/json_key.h"
#include "core/json/parse.h"
#include "core/text/length_prefixed.h"
#include "core/text/utf8.h"

namespace kelvra::core {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void append_debug_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : utf8_lossy(text)) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += "\\u{";
          if (byte >= 0x10) out += kHexDigits[byte >> 4];
          out += kHexDigits[byte & 0xF];
          out += '}';
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace

void append_json_double(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (value == 0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  // Bodies with hundreds of thousands of coordinates pass through here, so
  // the work stays on the stack: no temporary strings per number. Whole
  // values, the most common coordinates, need no search for the shortest
  // digits: below 2^53 every one is exact and has fewer than 17 digits.
  constexpr double kExactWholeLimit = 9007199254740992.0;
  if (std::fabs(value) < kExactWholeLimit && value == std::trunc(value)) {
    char whole[24];
    out.append(whole, std::to_chars(whole, whole + sizeof whole, static_cast<std::int64_t>(value)).ptr);
    out += ".0";
    return;
  }
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  // "-d.ddde+XX": split into sign, significant digits and exponent.
  const char* at = buffer;
  const char* const end = written.ptr;
  const bool negative = *at == '-';
  if (negative) ++at;
  char digits[32];
  int length = 0;
  for (; at != end && *at != 'e'; ++at) {
    if (*at != '.') digits[length++] = *at;
  }
  ++at;  // the 'e'
  const bool negative_exponent = at != end && *at == '-';
  if (at != end && (*at == '-' || *at == '+')) ++at;
  int exponent = 0;
  for (; at != end; ++at) exponent = exponent * 10 + (*at - '0');
  if (negative_exponent) exponent = -exponent;
  const int point = exponent + 1;  // digits before the decimal point
  const int trailing_zeros = point - length;
  const std::string_view all(digits, static_cast<std::size_t>(length));

  if (negative) out += '-';
  if (trailing_zeros >= 0 && point <= 16) {
    out += all;
    out.append(static_cast<std::size_t>(trailing_zeros), '0');
    out += ".0";
  } else if (point > 0 && point <= 16) {
    out += all.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += all.substr(static_cast<std::size_t>(point));
  } else if (point > -5 && point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += all;
  } else {
    out += all.front();
    if (length > 1) {
      out += '.';
      out += all.substr(1);
    }
    out += 'e';
    char exponent_text[16];
    const auto exponent_end = std::to_chars(exponent_text, exponent_text + sizeof exponent_text, point - 1).ptr;
    out.append(exponent_text, exponent_end);
  }
}

std::string format_json_double(double value) {
  std::string out;
  append_json_double(out, value);
  return out;
}

namespace {

// Words are read little-endian: the first byte of the text is the lowest.
static_assert(std::endian::native == std::endian::little);

constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr std::uint64_t kEveryHighBit = 0x8080808080808080ULL;

// The high bit of each byte of `word` (read little-endian) that is below a
// space, a quote, a backslash or outside ASCII: the bytes a plain copy
// cannot take as they are. A borrow may also mark a byte after a marked
// one, never before it, so the lowest mark is always a true one.
std::uint64_t word_look_marks(std::uint64_t word) {
  const auto zero_bytes = [](std::uint64_t v) { return (v - kEveryByte) & ~v & kEveryHighBit; };
  const std::uint64_t below_space = (word - kEveryByte * 0x20) & ~word & kEveryHighBit;
  return below_space | (word & kEveryHighBit) | zero_bytes(word ^ (kEveryByte * '"')) |
         zero_bytes(word ^ (kEveryByte * '\\'));
}

#if defined(__SSE2__)
// The same marks for the sixteen bytes at `bytes`, one bit each and exact
// for each byte.
unsigned sixteen_look_marks(const char* bytes) {
  const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  // As signed bytes, those outside ASCII are negative, so below a space.
  const __m128i marked = _mm_or_si128(
      _mm_cmplt_epi8(loaded, _mm_set1_epi8(0x20)),
      _mm_or_si128(_mm_cmpeq_epi8(loaded, _mm_set1_epi8('"')), _mm_cmpeq_epi8(loaded, _mm_set1_epi8('\\'))));
  return static_cast<unsigned>(_mm_movemask_epi8(marked));
}
#endif

// Where the first byte at or after `at` lies that word_look_marks marks;
// the size of `source` when there is none. Sixteen bytes are looked at in
// one step where the processor has SSE2, then eight in a machine word.
std::size_t first_byte_needing_a_look(std::string_view source, std::size_t at) {
  const std::size_t size = source.size();
#if defined(__SSE2__)
  const auto marks_at = [&](std::size_t from) { return sixteen_look_marks(source.data() + from); };
  while (at + sizeof(__m128i) <= size) {
    if (const unsigned marks = marks_at(at); marks != 0) return at + static_cast<std::size_t>(std::countr_zero(marks));
    at += sizeof(__m128i);
  }
  if (at < size && size >= sizeof(__m128i)) {
    // The last sixteen bytes, overlapping those already passed, whose
    // marks are dropped.
    const std::size_t from = size - sizeof(__m128i);
    const unsigned marks = marks_at(from) >> (at - from);
    return marks != 0 ? at + static_cast<std::size_t>(std::countr_zero(marks)) : size;
  }
#endif
  while (at + sizeof(std::uint64_t) <= size) {
    std::uint64_t word;
    std::memcpy(&word, source.data() + at, sizeof word);
    if (const std::uint64_t marks = word_look_marks(word); marks != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    }
    at += sizeof word;
  }
  // A tail shorter than a word, a byte at a time: copying it into a padded
  // word costs a call and a stalled load, which short texts (most keys)
  // would pay on every look.
  for (; at < size; ++at) {
    const auto byte = static_cast<unsigned char>(source[at]);
    if (byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\') return at;
  }
  return size;
}

// Where escaped text goes.
struct JsonEscapeAppend {
  std::string& out;
  void put(std::string_view text) { out.append(text); }
  void put(char c) { out += c; }
};

// The bytes escaping adds for each byte: one for a quote, a backslash and
// the five controls with a short escape, five for the other controls
// (written as six bytes), none for the rest.
constexpr std::array<std::uint8_t, 256> kJsonEscapeAddedBytes = [] {
  std::array<std::uint8_t, 256> added{};
  for (std::size_t byte = 0; byte < 0x20; ++byte) added[byte] = 5;
  for (const char c : {'"', '\\', '\b', '\f', '\n', '\r', '\t'}) added[static_cast<unsigned char>(c)] = 1;
  return added;
}();

// What escaping adds to a text taken as valid UTF-8, and whether the text
// holds a byte outside ASCII (only such a text can be malformed).
struct JsonEscapeTally {
  std::size_t added = 0;
  bool outside_ascii = false;
};

// Counted without writing: sixteen bytes looked at in one step where the
// processor has SSE2, eight in a machine word, and only the bytes marked
// there looked up in the table.
JsonEscapeTally tally_json_escapes(std::string_view text) {
  JsonEscapeTally tally;
  const auto tally_byte = [&](std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    tally.added += kJsonEscapeAddedBytes[byte];
    if (byte >= 0x80) tally.outside_ascii = true;
  };
  std::size_t at = 0;
#if defined(__SSE2__)
  for (; at + sizeof(__m128i) <= text.size(); at += sizeof(__m128i)) {
    for (unsigned marks = sixteen_look_marks(text.data() + at); marks != 0; marks &= marks - 1) {
      tally_byte(at + static_cast<std::size_t>(std::countr_zero(marks)));
    }
  }
#endif
  // Eight plain bytes of the rest in one look, as most short texts are.
  for (; at + sizeof(std::uint64_t) <= text.size(); at += sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    if (word_look_marks(word) != 0) break;
  }
  for (; at < text.size(); ++at) tally_byte(at);
  return tally;
}

// Escapes `source` into `sink`, taking it as valid UTF-8; answers whether it
// met a byte outside ASCII, which only then needs checking.
template <typename Sink>
bool escape_json_text(Sink& sink, std::string_view source) {
  bool outside_ascii = false;
  std::size_t plain_from = 0;
  // Runs of characters that need no escape are copied whole: most texts
  // have none that do, so they are passed many bytes at a time.
  const auto flush = [&](std::size_t up_to) {
    sink.put(source.substr(plain_from, up_to - plain_from));
    plain_from = up_to + 1;
  };
  const std::size_t size = source.size();
  for (std::size_t at = first_byte_needing_a_look(source, 0); at < size;
       at = first_byte_needing_a_look(source, at + 1)) {
    const char c = source[at];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) outside_ascii = true;
    if (byte < 0x20 || c == '"' || c == '\\') {
      flush(at);
      switch (c) {
        case '"':
          sink.put("\\\"");
          break;
        case '\\':
          sink.put("\\\\");
          break;
        case '\b':
          sink.put("\\b");
          break;
        case '\f':
          sink.put("\\f");
          break;
        case '\n':
          sink.put("\\n");
          break;
        case '\r':
          sink.put("\\r");
          break;
        case '\t':
          sink.put("\\t");
          break;
        default:
          sink.put("\\u00");
          sink.put(kHexDigits[byte >> 4]);
          sink.put(kHexDigits[byte & 0xF]);
      }
    }
  }
  flush(size);
  return outside_ascii;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out += '"';
  JsonEscapeAppend sink{out};
  if (escape_json_text(sink, text) && !is_valid_utf8(text)) {
    // Malformed text is written as its lossy reading, from the start.
    out.resize(start);
    out += '"';
    escape_json_text(sink, utf8_lossy(text));
  }
  out += '"';
}

std::size_t json_string_size(std::string_view text) {
  const JsonEscapeTally tally = tally_json_escapes(text);
  if (tally.outside_ascii && !is_valid_utf8(text)) {
    // Malformed text is measured as its lossy reading, which is well-formed.
    const std::string lossy = utf8_lossy(text);
    return lossy.size() + tally_json_escapes(lossy).added + 2;
  }
  return text.size() + tally.added + 2;  // the quotes
}

namespace {

// The two texts of a generic value differ only in these: a record's text
// spells doubles in the shortest form that reads back and writes what has
// no JSON form as null; a reply's text spells them as nlohmann's dump()
// does and refuses a text that is not UTF-8, as dump() does.
enum class JsonTextStyle { Record, Reply };

const nlohmann::json::binary_t* prepared_json_bytes(const nlohmann::json& value) {
  if (!value.is_binary()) return nullptr;
  const auto& bytes = value.get_ref<const nlohmann::json::binary_t&>();
  return bytes.has_subtype() && bytes.subtype() == kPreparedJsonTextSubtype ? &bytes : nullptr;
}

template <typename Number>
void append_json_integer(std::string& out, Number number) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

template <JsonTextStyle kStyle>
bool append_json_string_as(std::string& out, std::string_view text) {
  if constexpr (kStyle == JsonTextStyle::Record) {
    append_json_string(out, text);
  } else {
    out += '"';
    JsonEscapeAppend sink{out};
    if (escape_json_text(sink, text) && !is_valid_utf8(text)) return false;
    out += '"';
  }
  return true;
}

// dump()'s form of a binary value that is no prepared text.
void append_dumped_binary(std::string& out, const nlohmann::json::binary_t& bytes) {
  out += "{\"bytes\":[";
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    if (index > 0) out += ',';
    append_json_integer(out, static_cast<unsigned>(bytes[index]));
  }
  out += "],\"subtype\":";
  if (bytes.has_subtype()) {
    append_json_integer(out, bytes.subtype());
  } else {
    out += "null";
  }
  out += '}';
}

// dump()'s spelling of a double, from the same conversion dump() calls.
void append_dumped_double(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[64];
  out.append(buffer, nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value));
}

// How much text a streamed value gathers before handing it on.
constexpr std::size_t kJsonTextPieceBytes = 16'384;

// Where the text goes: whole into `out`, or, with a sink, handed on in
// pieces, so that `out` holds a few kilobytes at most.
struct JsonTextOut {
  std::string& out;
  JsonTextSink* sink = nullptr;

  void pass_on() {
    if (sink != nullptr && out.size() >= kJsonTextPieceBytes) {
      sink->take(out);
      out.clear();
    }
  }
};

// Answers false for a reply's text that is not UTF-8 and for containers
// nested deeper than `depth_left` levels (the value itself being the first).
template <JsonTextStyle kStyle>
bool append_json_value_as(JsonTextOut& text, const nlohmann::json& value,
                          std::size_t depth_left = std::numeric_limits<std::size_t>::max()) {
  constexpr bool kReply = kStyle == JsonTextStyle::Reply;
  std::string& out = text.out;
  switch (value.type()) {
    case nlohmann::json::value_t::discarded:
      out += kReply ? "<discarded>" : "null";
      return true;
    case nlohmann::json::value_t::null:
      out += "null";
      return true;
    case nlohmann::json::value_t::binary:
      if (const auto* prepared = prepared_json_bytes(value)) {
        out.append(reinterpret_cast<const char*>(prepared->data()), prepared->size());
      } else if constexpr (kReply) {
        append_dumped_binary(out, value.get_ref<const nlohmann::json::binary_t&>());
      } else {
        out += "null";
      }
      return true;
    case nlohmann::json::value_t::boolean:
      out += value.get_ref<const bool&>() ? "true" : "false";
      return true;
    case nlohmann::json::value_t::number_unsigned:
      append_json_integer(out, value.get_ref<const std::uint64_t&>());
      return true;
    case nlohmann::json::value_t::number_integer:
      append_json_integer(out, value.get_ref<const std::int64_t&>());
      return true;
    case nlohmann::json::value_t::number_float:
      if constexpr (kReply) {
        append_dumped_double(out, value.get_ref<const double&>());
      } else {
        append_json_double(out, value.get_ref<const double&>());
      }
      return true;
    case nlohmann::json::value_t::string:
      return append_json_string_as<kStyle>(out, value.get_ref<const std::string&>());
    case nlohmann::json::value_t::array: {
      if (depth_left == 0) return false;
      out += '[';
      // Whole numbers (a byte list holds 65,536 of them) are made in a
      // buffer, each with its comma, and appended a buffer at a time:
      // appending each number's few digits would cost more than making them.
      char buffer[512];
      std::size_t used = 0;
      constexpr std::size_t kWholeNumberRoom = 1 + 20;  // a comma and 20 digits
      bool first = true;
      for (const auto& item : value.get_ref<const nlohmann::json::array_t&>()) {
        if (item.is_number_integer()) {
          if (used + kWholeNumberRoom > sizeof buffer) {
            out.append(buffer, used);
            used = 0;
            text.pass_on();
          }
          if (!first) buffer[used++] = ',';
          char* const place = buffer + used;
          char* const end = buffer + sizeof buffer;
          used = static_cast<std::size_t>(
              (item.is_number_unsigned() ? std::to_chars(place, end, item.get_ref<const std::uint64_t&>())
                                         : std::to_chars(place, end, item.get_ref<const std::int64_t&>()))
                  .ptr -
              buffer);
        } else {
          if (used != 0) {
            out.append(buffer, used);
            used = 0;
          }
          if (!first) out += ',';
          if (!append_json_value_as<kStyle>(text, item, depth_left - 1)) return false;
          text.pass_on();
        }
        first = false;
      }
      out.append(buffer, used);
      out += ']';
      return true;
    }
    case nlohmann::json::value_t::object: {
      if (depth_left == 0) return false;
      // The object keeps its keys in a sorted map, so walking it is the
      // byte-wise order.
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.get_ref<const nlohmann::json::object_t&>()) {
        if (!first) out += ',';
        first = false;
        if (!append_json_string_as<kStyle>(out, key)) return false;
        out += ':';
        if (!append_json_value_as<kStyle>(text, member, depth_left - 1)) return false;
        text.pass_on();
      }
      out += '}';
      return true;
    }
  }
  return true;
}

bool expand_prepared_json_texts(nlohmann::json& value) {
  if (const auto text = prepared_json_text_of(value)) {
    auto parsed = parse_json_value(*text);
    if (!parsed) return false;
    value = std::move(*parsed);
    return true;
  }
  if (value.is_array() || value.is_object()) {
    for (auto& member : value) {
      if (!expand_prepared_json_texts(member)) return false;
    }
  }
  return true;
}

std::size_t format_decimal_digits(std::uint64_t magnitude) {
  std::size_t digits = 1;
  while (magnitude >= 10) {
    magnitude /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

nlohmann::json prepared_json_text(std::string_view text) {
  return nlohmann::json::binary(nlohmann::json::binary_t::container_type(text.begin(), text.end()),
                                kPreparedJsonTextSubtype);
}

nlohmann::json prepared_json_text(std::vector<std::uint8_t>&& bytes) {
  return nlohmann::json::binary(std::move(bytes), kPreparedJsonTextSubtype);
}

std::optional<std::string_view> prepared_json_text_of(const nlohmann::json& value) {
  const auto* bytes = prepared_json_bytes(value);
  if (bytes == nullptr) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

std::optional<nlohmann::json> parse_prepared_json_texts(nlohmann::json value) {
  if (!expand_prepared_json_texts(value)) return std::nullopt;
  return value;
}

std::size_t json_value_text_size(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::binary:
      if (const auto* prepared = prepared_json_bytes(value)) return prepared->size();
      return 4;
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      return 4;
    case nlohmann::json::value_t::boolean:
      return value.get_ref<const bool&>() ? 4 : 5;
    case nlohmann::json::value_t::number_unsigned:
      return format_decimal_digits(value.get_ref<const std::uint64_t&>());
    case nlohmann::json::value_t::number_integer: {
      const std::int64_t number = value.get_ref<const std::int64_t&>();
      // The magnitude in unsigned arithmetic, so the most negative value has one.
      const std::uint64_t magnitude =
          number < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
      return format_decimal_digits(magnitude) + (number < 0 ? 1 : 0);
    }
    case nlohmann::json::value_t::number_float:
      return format_json_double(value.get_ref<const double&>()).size();
    case nlohmann::json::value_t::string:
      return json_string_size(value.get_ref<const std::string&>());
    case nlohmann::json::value_t::array: {
      const auto& items = value.get_ref<const nlohmann::json::array_t&>();
      std::size_t size = 2 + (items.empty() ? 0 : items.size() - 1);
      for (const auto& item : items) size += json_value_text_size(item);
      return size;
    }
    case nlohmann::json::value_t::object: {
      const auto& members = value.get_ref<const nlohmann::json::object_t&>();
      // Braces, a colon per member and a comma between members.
      std::size_t size = 2 + members.size() + (members.empty() ? 0 : members.size() - 1);
      for (const auto& [key, member] : members) size += json_string_size(key) + json_value_text_size(member);
      return size;
    }
  }
  return 0;
}

std::size_t json_value_text_size_up_to(const nlohmann::json& value, std::size_t cap) {
  const std::size_t passed = cap + 1;
  if (!value.is_array() && !value.is_object()) return std::min(json_value_text_size(value), passed);
  // Brackets, then each item with the comma or colon that goes with it.
  std::size_t size = 2;
  if (value.is_array()) {
    const auto& items = value.get_ref<const nlohmann::json::array_t&>();
    for (std::size_t index = 0; index < items.size() && size <= cap; ++index) {
      size += (index == 0 ? 0 : 1) + json_value_text_size_up_to(items[index], cap - std::min(size, cap));
    }
  } else {
    bool first = true;
    for (const auto& [key, member] : value.get_ref<const nlohmann::json::object_t&>()) {
      if (size > cap) break;
      size += (first ? 1 : 2) + json_string_size(key);
      first = false;
      if (size <= cap) size += json_value_text_size_up_to(member, cap - size);
    }
  }
  return std::min(size, passed);
}

namespace {

// What json_value_text_size_within_depth walks: the length, or
// kTooDeepForTextSize once a container lies deeper than `max_depth`. A plain
// number comes back in a register, where an optional returned through memory
// makes every level wait on its flag's store.
constexpr std::size_t kTooDeepForTextSize = std::numeric_limits<std::size_t>::max();

std::size_t json_text_size_within_depth(const nlohmann::json& value, std::size_t max_depth) {
  if (!value.is_structured()) return json_value_text_size(value);
  if (max_depth == 0) return kTooDeepForTextSize;
  std::size_t size = 2;
  if (value.is_array()) {
    const auto& items = value.get_ref<const nlohmann::json::array_t&>();
    size += items.empty() ? 0 : items.size() - 1;
    for (const auto& item : items) {
      const std::size_t item_size = json_text_size_within_depth(item, max_depth - 1);
      if (item_size == kTooDeepForTextSize) return kTooDeepForTextSize;
      size += item_size;
    }
    return size;
  }
  const auto& members = value.get_ref<const nlohmann::json::object_t&>();
  size += members.size() + (members.empty() ? 0 : members.size() - 1);
  for (const auto& [key, member] : members) {
    const std::size_t member_size = json_text_size_within_depth(member, max_depth - 1);
    if (member_size == kTooDeepForTextSize) return kTooDeepForTextSize;
    size += json_string_size(key) + member_size;
  }
  return size;
}

}  // namespace

std::optional<std::size_t> json_value_text_size_within_depth(const nlohmann::json& value, std::size_t max_depth) {
  const std::size_t size = json_text_size_within_depth(value, max_depth);
  if (size == kTooDeepForTextSize) return std::nullopt;
  return size;
}

std::string print_json_value(const nlohmann::json& value) {
  std::string out;
  append_json_value(out, value);
  return out;
}

void append_json_value(std::string& out, const nlohmann::json& value) {
  JsonTextOut text{out};
  append_json_value_as<JsonTextStyle::Record>(text, value);
}

bool stream_json_value_within_depth(const nlohmann::json& value, std::size_t max_depth, JsonTextSink& sink) {
  std::string out;
  out.reserve(kJsonTextPieceBytes + kJsonTextPieceBytes / 4);
  JsonTextOut text{out, &sink};
  if (!append_json_value_as<JsonTextStyle::Record>(text, value, max_depth)) return false;
  if (!out.empty()) sink.take(out);
  return true;
}

std::expected<std::string, std::string> print_json_reply(const nlohmann::json& value) {
  std::string out;
  // A reply of megabytes made at about its size: a text that grows as it is
  // written holds up to three times its size while it moves. The size is
  // print_json_value's, which spells some doubles shorter: a sixteenth more
  // covers them. A value nested past the reader's bound is left to grow.
  if (const auto size = json_value_text_size_within_depth(value, kJsonMaxDepth)) out.reserve(*size + *size / 16);
  JsonTextOut text{out};
  if (!append_json_value_as<JsonTextStyle::Reply>(text, value)) {
    return std::unexpected("A text of the answer is not UTF-8.");
  }
  return out;
}

bool append_json_reply_string(std::string& out, std::string_view text) {
  return append_json_string_as<JsonTextStyle::Reply>(out, text);
}

bool append_json_reply_value(std::string& out, const nlohmann::json& value) {
  JsonTextOut text{out};
  return append_json_value_as<JsonTextStyle::Reply>(text, value);
}

void append_json_reply_double(std::string& out, double value) { append_dumped_double(out, value); }

std::string describe_json_node(const JsonNode& node) {
  switch (node.kind()) {
    case JsonNode::Kind::Null:
    case JsonNode::Kind::Broken:
      return "null";
    case JsonNode::Kind::Bool:
      return std::get<bool>(node.storage) ? "boolean `true`" : "boolean `false`";
    case JsonNode::Kind::Unsigned:
      return "integer `" + std::to_string(std::get<std::uint64_t>(node.storage)) + "`";
    case JsonNode::Kind::Signed:
      return "integer `" + std::to_string(std::get<std::int64_t>(node.storage)) + "`";
    case JsonNode::Kind::Float:
      return "floating point `" + format_json_double(std::get<double>(node.storage)) + "`";
    case JsonNode::Kind::String: {
      std::string out = "string ";
      append_debug_quoted(out, std::get<std::string>(node.storage));
      return out;
    }
    case JsonNode::Kind::Array:
      return "sequence";
    case JsonNode::Kind::Object:
      return "map";
  }
  return "null";
}

std::string json_name_list(std::span<const std::string_view> names) {
  std::string out;
  if (names.size() > 2) out += "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += names.size() == 2 ? " or " : ", ";
    out += '`';
    out += names[i];
    out += '`';
  }
  return out;
}

// Keys of values (json_key.h): every value but a text or a container is
// appended as the library writes it.
void append_json_key(std::string& key, const nlohmann::json& value) {
  if (value.is_string()) {
    key.push_back('"');
    append_length_prefixed(key, value.get_ref<const std::string&>());
  } else if (value.is_object()) {
    key.push_back('{');
    for (auto member = value.begin(); member != value.end(); ++member) {
      key.push_back(',');
      append_length_prefixed(key, member.key());
      append_json_key(key, member.value());
    }
    key.push_back('}');
  } else if (value.is_array()) {
    key.push_back('[');
    for (const nlohmann::json& element : value) {
      key.push_back(',');
      append_json_key(key, element);
    }
    key.push_back(']');
  } else {
    key.append(value.dump());
  }
}

}  // namespace kelvra::core
