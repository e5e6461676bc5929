#pragma once

// Test support for the wire forms: reads one JSON text on the chosen roads
// and compares what was read (written back by the text writer) or the
// failure's exact message.

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/json/codec_value.h"
#include "core/json/name_match.h"
#include "core/testing/test_support_namespaces.h"

namespace kelvra::core::test_support {

enum WireRoad : unsigned { kTextRoad = 1, kValueRoad = 2, kContentRoad = 4, kEveryRoad = 7 };

struct WireCase {
  unsigned roads;
  std::string input;
  // "=" followed by the text writer's output of what was read, or the
  // failure's exact message.
  std::string expected;
};

// Reads `input` on one road and writes what was read with the text writer:
// "=" and the text, or the failure's message.
using WireRoundTrip = std::string (*)(const std::string& input, WireRoad road);

void run_wire_cases_with(WireRoundTrip round_trip, std::initializer_list<WireCase> cases);

// One call of a key or name matcher: "=" and the position it answers, or
// the failure's exact message.
struct NameMatchCase {
  JsonResult<std::size_t> (*matcher)(std::string_view);
  std::string_view name;
  std::string_view expected;
};

void expect_name_matches(std::initializer_list<NameMatchCase> cases);

// The body matcher of a tagged family's variant at position `Variant`, as
// a matcher of one argument for the cases above.
template <typename Family, std::size_t Variant>
JsonResult<std::size_t> match_variant_field(std::string_view key) {
  return match_json_variant_field<Family>(Variant, key);
}

template <typename T, typename Codec = JsonCodec<T>>
std::string wire_round_trip(const std::string& input, WireRoad road) {
  JsonResult<T> read = std::unexpected(JsonError{});
  if (road == kTextRoad) {
    read = read_json_text<T, Codec>(input);
  } else if (road == kValueRoad) {
    auto value = parse_json_value(input);
    if (!value) return "the case's input is no JSON value: " + value.error().message;
    read = read_json_value<T, Codec>(*value);
  } else {
    const JsonDocument document = parse_json_document(input);
    if (document.syntax_error) return "the case's input is no JSON document";
    read = read_json_node<T, Codec>(document.root, JsonRoad::Content);
  }
  if (!read) return read.error().message;
  return "=" + write_json_text<T, Codec>(*read).value_or("?");
}

template <typename T, typename Codec = JsonCodec<T>>
void run_wire_cases(std::initializer_list<WireCase> cases) {
  run_wire_cases_with(&wire_round_trip<T, Codec>, cases);
}

// Writes `value` with both writers, checks the two texts, and reads each
// back (text from the text writer, the generic value from the value writer)
// to an equal value.
template <typename T>
void expect_both_writers(const T& value, std::string_view text, std::string_view sorted) {
  const auto written = write_json_text(value);
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, text);
  const nlohmann::json generic = write_json_value(value);
  EXPECT_EQ(print_json_value(generic), sorted);
  auto from_text = read_json_text<T>(*written);
  ASSERT_TRUE(from_text) << from_text.error().message;
  EXPECT_TRUE(*from_text == value);
  auto from_value = read_json_value<T>(generic);
  ASSERT_TRUE(from_value) << from_value.error().message;
  EXPECT_TRUE(*from_value == value);
}

}  // namespace kelvra::core::test_support
