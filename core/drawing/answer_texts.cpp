/*
 * Writes lines, parabolas and point lists as compact texts, and reads the point lists back. Both
 * line writers end in answer_line_text, and the parabola borrows the line's text for its lower
 * terms, so signs and fractions come out alike everywhere. The curve reader accepts what the curve
 * writer produces, and also looser spacing and plus signs.
 */
#include "core/drawing/answer_texts.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/text/decimal_integer.h"
#include "core/text/trim.h"
#include "core/text/unicode_classes.h"

namespace kelvra::core {

namespace {

constexpr std::string_view kCurveAnswerWord = "curva";

// coefficient·letter: the coefficient's numerator before the letter, 1 and −1
// left as the sign alone, the denominator after the letter (3x/4, -x/3).
std::string answer_letter_part(const mpq_class& coefficient, std::string_view letter) {
  std::string text = coefficient.get_num().get_str();
  // Only the numerator is looked at, so 1/2 also loses its 1 and becomes x/2. Callers keep zero
  // out, which would be written as 0x.
  if (text == "1") {
    text.clear();
  } else if (text == "-1") {
    text = "-";
  }
  text += letter;
  if (coefficient.get_den() != 1) {
    text += '/';
    text += coefficient.get_den().get_str();
  }
  return text;
}

std::string answer_line_text(const mpq_class& slope, const mpq_class& intercept) {
  std::string text = "y=";
  if (sgn(slope) != 0) text += answer_letter_part(slope, "x");
  const bool has_x = sgn(slope) != 0;
  // A negative intercept brings its own minus, so a plus is needed only between an x term and a
  // positive number: 2x+3, but plain 5 when the slope is zero.
  if (sgn(intercept) > 0 && has_x) text += '+';
  if (sgn(intercept) != 0) text += format_fraction_text(intercept);
  // With both parts zero nothing has been written after "y=" yet.
  if (sgn(slope) == 0 && sgn(intercept) == 0) text += '0';
  return text;
}

std::optional<LatticePoint> read_curve_piece(std::string_view piece) {
  // The shortest possible piece, (0;0), has five characters.
  if (piece.size() < 5 || piece.front() != '(' || piece.back() != ')') return std::nullopt;
  const std::string_view inside = piece.substr(1, piece.size() - 2);
  // The first semicolon parts the piece; in (1;2;3) the second part is then "2;3", which is no
  // number and is refused.
  const std::size_t separator = inside.find(';');
  if (separator == std::string_view::npos) return std::nullopt;
  const std::optional<std::int64_t> x = read_signed_decimal_int64(inside.substr(0, separator));
  const std::optional<std::int64_t> y = read_signed_decimal_int64(inside.substr(separator + 1));
  if (!x || !y) return std::nullopt;
  return LatticePoint{*x, *y};
}

}  // namespace

std::string format_coefficient_text(const BoundedRational& slope, const BoundedRational& intercept) {
  return answer_line_text(slope.as_mpq(), intercept.as_mpq());
}

std::string format_quadratic_text(const QuadraticCoefficients& coefficients) {
  if (rational_is_zero(coefficients.a)) return format_coefficient_text(coefficients.b, coefficients.c);
  std::string text = "y=" + answer_letter_part(coefficients.a.as_mpq(), "x^2");
  // Drops the "y=" of the line text. For b = -3 and c = 2 the rest is "-3x+2", which joins without
  // a plus; a rest of "0" means both lower terms vanish.
  const std::string rest = format_coefficient_text(coefficients.b, coefficients.c).substr(2);
  if (rest == "0") return text;
  if (rest.front() != '-') text += '+';
  return text + rest;
}

std::string line_text_through_points(const LatticePoint& first, const LatticePoint& second) {
  // Equal x values must leave here, since the slope below divides by their difference. The same
  // point given twice also ends up as a vertical line.
  if (first.x == second.x) return "x=" + std::to_string(first.x);
  // In GMP, not in 64 bits: the difference of two far apart coordinates does
  // not fit a machine integer. The results stay far within the value bound.
  const BoundedRational x1 = rational_from_integer(first.x);
  const BoundedRational y1 = rational_from_integer(first.y);
  const BoundedRational x2 = rational_from_integer(second.x);
  const BoundedRational y2 = rational_from_integer(second.y);
  const mpq_class slope = (y2.as_mpq() - y1.as_mpq()) / (x2.as_mpq() - x1.as_mpq());
  const mpq_class intercept = y1.as_mpq() - slope * x1.as_mpq();
  return answer_line_text(slope, intercept);
}

std::string format_curve_answer(std::span<const LatticePoint> points) {
  std::string text(kCurveAnswerWord);
  for (const LatticePoint& point : points) {
    text += " (" + std::to_string(point.x) + ';' + std::to_string(point.y) + ')';
  }
  return text;
}

std::optional<std::vector<LatticePoint>> read_curve_answer(std::string_view text) {
  const std::string trimmed = trimmed_utf8(text);
  // This is a view into the trimmed string, which has to stay alive while the view is read.
  std::string_view rest = trimmed;
  if (!rest.starts_with(kCurveAnswerWord)) return std::nullopt;
  rest.remove_prefix(kCurveAnswerWord.size());
  // Points are parted by any Unicode white space: a no-break space pasted
  // between two points parts them as a plain space does.
  const std::u32string scalars = utf8_to_scalars(rest);
  std::u32string_view words = scalars;
  std::vector<LatticePoint> points;
  while (true) {
    while (!words.empty() && is_unicode_white_space(words.front())) words.remove_prefix(1);
    if (words.empty()) break;
    const auto word_end = std::ranges::find_if(words, is_unicode_white_space);
    const auto word_length = static_cast<std::size_t>(word_end - words.begin());
    const std::optional<LatticePoint> point = read_curve_piece(scalars_to_utf8(words.substr(0, word_length)));
    // One bad piece refuses the whole answer, so a caller never gets part of the points. This also
    // catches "curvas (1;2)", whose first word after the prefix is "s".
    if (!point) return std::nullopt;
    points.push_back(*point);
    words.remove_prefix(word_length);
  }
  if (points.empty()) return std::nullopt;
  return points;
}

}  // namespace kelvra::core
