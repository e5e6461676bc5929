#include "core/polynomial_lines/polynomial_latex.h"

#include <array>
#include <span>

#include "core/text/unicode_classes.h"

namespace kelvra::core {

namespace {

MathError latex_error(std::string_view message) {
  return math_error_with_code(kCodeInvalidExpression, message);
}

bool is_latex_spacing(char32_t c) {
  return c == U' ' || c == U'!' || c == U',' || c == U':' || c == U';';
}

// Sizing and spacing commands add nothing to the mathematics; a bracket
// after \left or \big is copied as an ordinary character.
constexpr std::array<std::u32string_view, 8> kDroppedCommands = {
    U"big", U"Big", U"bigl", U"bigr", U"left", U"right", U"quad", U"qquad"};

bool is_one_of(std::u32string_view name, std::span<const std::u32string_view> names) {
  for (const auto candidate : names) {
    if (candidate == name) return true;
  }
  return false;
}

MathOutcome<std::string> convert_latex(std::u32string_view characters) {
  std::string out;
  out.reserve(characters.size());
  std::size_t at = 0;
  while (at < characters.size()) {
    const char32_t current = characters[at];
    if (current != U'\\') {
      append_utf8(out, current);
      ++at;
      continue;
    }
    if (at + 1 < characters.size() && is_latex_spacing(characters[at + 1])) {
      at += 2;
      continue;
    }
    std::size_t end = at + 1;
    while (end < characters.size() && is_ascii_letter(characters[end])) ++end;
    const std::u32string_view name = characters.substr(at + 1, end - at - 1);
    at = end;
    if (is_one_of(name, kDroppedCommands)) continue;
    if (name == U"cdot" || name == U"times") {
      out += '*';
      continue;
    }
    if (name == U"div") {
      out += '/';
      continue;
    }
    if (name == U"frac" || name == U"dfrac" || name == U"tfrac") {
      // Both groups are found before either is converted, so an unclosed
      // denominator is reported ahead of a bad command inside the numerator.
      auto numerator = read_latex_braced_group(characters, at);
      if (!numerator) return std::unexpected(std::move(numerator.error()));
      auto denominator = read_latex_braced_group(characters, at);
      if (!denominator) return std::unexpected(std::move(denominator.error()));
      auto numerator_text = convert_latex(*numerator);
      if (!numerator_text) return numerator_text;
      auto denominator_text = convert_latex(*denominator);
      if (!denominator_text) return denominator_text;
      out += "((";
      out += *numerator_text;
      out += ")/(";
      out += *denominator_text;
      out += "))";
      continue;
    }
    std::string message = "Unsupported LaTeX command \\";
    for (const char32_t letter : name) append_utf8(message, letter);
    message += ". Use polynomial-v1 notation.";
    return std::unexpected(latex_error(message));
  }
  return out;
}

}  // namespace

MathOutcome<std::u32string> read_latex_braced_group(std::u32string_view characters,
                                                    std::size_t& position) {
  std::size_t at = position;
  while (at < characters.size() && is_unicode_white_space(characters[at])) ++at;
  if (at >= characters.size() || characters[at] != U'{') {
    return std::unexpected(latex_error("A LaTeX fraction needs two braced groups."));
  }
  const std::size_t start = at + 1;
  std::size_t depth = 1;
  for (at = start; at < characters.size(); ++at) {
    if (characters[at] == U'{') {
      ++depth;
    } else if (characters[at] == U'}' && --depth == 0) {
      position = at + 1;
      return std::u32string(characters.substr(start, at - start));
    }
  }
  return std::unexpected(latex_error("Close the braced LaTeX fraction group."));
}

MathOutcome<std::string> polynomial_latex_to_plain(std::string_view text) {
  if (text.find('\\') == std::string_view::npos) return std::string(text);
  return convert_latex(utf8_to_scalars(text));
}

}  // namespace kelvra::core
