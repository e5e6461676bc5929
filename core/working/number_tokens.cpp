#include "core/working/number_tokens.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/text/unicode_classes.h"
#include "core/text/utf8.h"

namespace kelvra::core {
namespace {

constexpr std::string_view kFractionCommand = "\\frac";

// A \frac whose brace groups are being counted: the bracket depth it began
// at and how many of its groups have opened.
struct OpenFraction {
  std::ptrdiff_t depth = 0;
  std::uint8_t groups = 0;
};

// How many bytes the UTF-8 sequence that starts here claims, from its lead
// byte, cut at the end of the text; a stray byte counts as one.
std::size_t sequence_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<std::uint8_t>(text[at]);
  std::size_t length = 1;
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  return std::min(length, text.size() - at);
}

// Whether the character of `length` bytes at `at` is Unicode white space; an
// ill-formed sequence is not.
bool is_white_space_at(std::string_view text, std::size_t at, std::size_t length) {
  const std::string_view character = text.substr(at, length);
  if (!is_valid_utf8(character)) return false;
  const std::u32string scalars = utf8_to_scalars(character);
  return scalars.size() == 1 && is_unicode_white_space(scalars.front());
}

}  // namespace

std::vector<NumberToken> find_number_tokens(std::string_view text) {
  std::vector<NumberToken> tokens;
  std::vector<OpenFraction> fractions;
  std::ptrdiff_t depth = 0;
  bool in_denominator = false;
  std::ptrdiff_t denominator_depth = 0;
  bool after_slash = false;

  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (text.substr(at).starts_with(kFractionCommand)) {
      fractions.push_back({depth, 0});
      at += kFractionCommand.size();
      continue;
    }
    if (c == '(' || c == '{') {
      const std::ptrdiff_t outer = depth;
      ++depth;
      if (c == '{' && !fractions.empty() && fractions.back().depth == outer) {
        OpenFraction& fraction = fractions.back();
        ++fraction.groups;
        if (fraction.groups == 2) {
          in_denominator = true;
          denominator_depth = depth;
        }
      }
      after_slash = false;
      ++at;
      continue;
    }
    if (c == ')' || c == '}') {
      if (in_denominator && depth == denominator_depth) {
        in_denominator = false;
        if (!fractions.empty()) fractions.pop_back();
      }
      --depth;
      after_slash = false;
      ++at;
      continue;
    }
    if (is_ascii_digit(static_cast<unsigned char>(c))) {
      std::size_t end = at + 1;
      while (end < text.size() && (is_ascii_digit(static_cast<unsigned char>(text[end])) || text[end] == '.')) ++end;
      if (!in_denominator && !after_slash) {
        tokens.push_back({at, end, std::string(text.substr(at, end - at))});
      }
      after_slash = false;
      at = end;
      continue;
    }
    const std::size_t length = sequence_length(text, at);
    if (!is_white_space_at(text, at, length)) after_slash = c == '/';
    at += length;
  }
  return tokens;
}

}  // namespace kelvra::core
