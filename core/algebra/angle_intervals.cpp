/*
 * Reads an interval of angles from handwritten or LaTeX text into exact ends counted in
 * half-turns, and writes such an interval back as LaTeX. Reading rewrites LaTeX spellings to plain
 * characters, takes off an optional letter with "∈", judges the outer brackets, splits the inside
 * once and reads both ends in one shared unit. The first step that fails ends the reading with no
 * value, so no partly filled interval gets out.
 */
#include "core/algebra/angle_intervals.h"

#include <array>
#include <utility>
#include <variant>

#include "core/algebra/angle_forms.h"
#include "core/algebra/solution_families.h"
#include "core/parser/item_reader.h"
#include "core/text/replace.h"
#include "core/text/trim.h"
#include "core/text/unicode_classes.h"

namespace kelvra::core {

namespace {

constexpr char32_t kIntervalElementOf = U'\u2208';        // ∈
constexpr std::string_view kIntervalDegree = "\xC2\xB0";  // °

// LaTeX spellings turned into the characters the reading looks for. Order
// matters: "\infty" goes before "\in", which would otherwise eat its start,
// and each longer degree spelling before the shorter ones inside it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kIntervalSpellings{{
    {"\\left.", ""},
    {"\\right.", ""},
    {"\\left", ""},
    {"\\right", ""},
    {"\\lbrack", "["},
    {"\\rbrack", "]"},
    {"\\infty", "\xE2\x88\x9E"},  // ∞
    {"\\in", "\xE2\x88\x88"},     // ∈
    {"\\pi", "\xCF\x80"},         // π
    {"^{\\circ}", kIntervalDegree},
    {"^(\\circ)", kIntervalDegree},
    {"^\\circ", kIntervalDegree},
    {"\\circ", kIntervalDegree},
    {"^(\xC2\xB0)", kIntervalDegree},
    {"^\xC2\xB0", kIntervalDegree},
}};

// The one letter a student names the unknown with before "∈".
bool interval_is_unknown_letter(char32_t c) { return is_ascii_letter(c) || (c > 0xA9 && is_unicode_alphabetic(c)); }

}  // namespace

std::optional<BoundedRational> read_angle_interval_endpoint(std::string_view text, bool in_degrees) {
  std::string written(text);
  // The mark is dropped whichever unit is asked for. Texts from read_angle_interval_text have only
  // "°" left by now; the LaTeX spellings matter to direct callers.
  replace_every(written, "^{\\circ}", "");
  replace_every(written, "^\\circ", "");
  replace_every(written, kIntervalDegree, "");
  const std::string trimmed = trimmed_utf8(written);
  auto reading = read_scalar_item(trimmed, "w");
  if (!reading) return std::nullopt;
  const auto *expression = std::get_if<item::Expression>(&reading->item);
  // A relation is a readable item but no angle, which is what refuses "[x = 0, π]".
  if (expression == nullptr) return std::nullopt;
  // No unknown and no parameter: any letter leaves the form unread.
  auto form = angle_form_of(expression->value, "", std::nullopt);
  if (!form) return std::nullopt;
  if (in_degrees) {
    // In degrees a multiple of π is refused, so "[0°, π]" fails; 90 becomes 90/180 = 1/2.
    if (!rational_is_zero(form->piCoefficient)) return std::nullopt;
    auto half_turns = rational_divide(form->constantTerm, rational_from_integer(180));
    if (!half_turns) return std::nullopt;
    return *half_turns;
  }
  // In radians a plain number is refused, so "[0, 1]" fails. Zero passes, having no constant part,
  // and needs no π.
  if (!rational_is_zero(form->constantTerm)) return std::nullopt;
  return form->piCoefficient;
}

std::optional<AngleInterval> read_angle_interval_text(std::string_view text) {
  std::string written = trimmed_utf8(text);
  // Each spelling is replaced throughout before the next is tried, so "\left." must precede
  // "\left", which would leave its dot behind.
  for (const auto &[spelling, replacement] : kIntervalSpellings) replace_every(written, spelling, replacement);

  // Code points make one character one element: θ takes two bytes in UTF-8 but must count as a
  // single letter below.
  const std::u32string scalars = utf8_to_scalars(written);
  std::u32string_view interval(scalars);
  // The search starts at 1, so a leading "∈" with no letter before it is not found and then fails
  // the bracket test.
  const std::size_t element = scalars.find(kIntervalElementOf, 1);
  if (element != std::u32string::npos) {
    const std::u32string_view unknown = trim_unicode_white_space(interval.substr(0, element));
    if (unknown.size() != 1 || !interval_is_unknown_letter(unknown.front())) return std::nullopt;
    interval = interval.substr(element + 1);
  }
  interval = trim_unicode_white_space(interval);
  // A lone "[" would serve as both brackets, and the length size() - 2 below would wrap around.
  if (interval.size() < 2) return std::nullopt;

  // "(" and "]" open the lower end, "[" closes it; ")" and "[" open the
  // upper end, "]" closes it.
  const char32_t first = interval.front();
  const char32_t last = interval.back();
  if (first != U'(' && first != U']' && first != U'[') return std::nullopt;
  if (last != U')' && last != U'[' && last != U']') return std::nullopt;
  AngleInterval read;
  read.lowerClosed = first == U'[';
  read.upperClosed = last == U']';

  const std::u32string_view inner = interval.substr(1, interval.size() - 2);
  // A semicolon wins over a comma, so "[0,5; 1]" splits into "0,5" and " 1" and not inside the
  // first number.
  std::size_t split = inner.find(U';');
  if (split == std::u32string_view::npos) split = inner.find(U',');
  if (split == std::u32string_view::npos) return std::nullopt;

  const std::string interval_text = scalars_to_utf8(interval);
  // One mark sets the unit for both ends: "[0, 90°]" reads its 0 in degrees too.
  read.inDegrees =
      interval_text.find(kIntervalDegree) != std::string::npos || interval_text.find("\\circ") != std::string::npos;
  auto lower = read_angle_interval_endpoint(scalars_to_utf8(inner.substr(0, split)), read.inDegrees);
  auto upper = read_angle_interval_endpoint(scalars_to_utf8(inner.substr(split + 1)), read.inDegrees);
  // Equal ends are accepted, so "[π, π]" reads as a single angle.
  if (!lower || !upper || *lower > *upper) return std::nullopt;
  read.lower = std::move(*lower);
  read.upper = std::move(*upper);
  return read;
}

std::optional<std::string> angle_interval_latex(const AngleInterval &interval, const NotationInterval &notation) {
  auto lower = angle_latex(interval.lower, interval.inDegrees);
  auto upper = angle_latex(interval.upper, interval.inDegrees);
  if (!lower || !upper) return std::nullopt;
  // A closed end is a square bracket in either convention; only open ends follow the row. From
  // closed 0 to open 2π gives "[0, 2\pi)" or "[0 ; 2\pi[".
  std::string text = interval.lowerClosed ? std::string("[") : notation.open;
  text += *lower;
  text += notation.separator;
  text += *upper;
  text += interval.upperClosed ? std::string("]") : notation.close;
  return text;
}

}  // namespace kelvra::core
