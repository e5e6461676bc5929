/*
 * Answers small questions about written lines by reading their text afresh on each call and
 * keeping nothing between calls. Point questions go through one range-checked reader, and
 * questions about letters and matching go through the scalar item reader. Pairs of equations are
 * handled as text joined or parted at the "∧" sign, which the solver then classifies. Reading and
 * solving failures are folded into the ordinary negative result, so a caller cannot tell them from
 * a plain no.
 */
#include "app/marking/points_and_pairs.h"

#include <algorithm>
#include <set>
#include <utility>

#include "app/reading/line_patterns.h"
#include "app/reading/written_lines.h"
#include "core/budget.h"
#include "core/parser/item_reader.h"
#include "core/slips/normal_forms.h"
#include "core/text/trim.h"
#include "core/text/unicode_classes.h"

namespace kelvra::app {
namespace {

constexpr std::string_view kPairMinusSign = "−";

// The pattern is anchored at the start and wants "=" right after m and optional spaces, so "mx =
// 2" and "slope = 2" do not match. Being static, it is built once.
const re2::RE2& slope_line_pattern() {
  static const re2::RE2 pattern(R"(^\s*m\s*=)");
  return compiled_line_pattern(pattern, "the pattern of a slope line");
}

// A coordinate as the slope formula writes it: "-" for "−", and a negative
// one bracketed so that y2 - (-2) does not read as y2 -- 2.
std::string slope_coordinate_text(std::string_view coordinate) {
  std::string text(coordinate);
  // The search goes on one byte after the match because the sign of several bytes has just become
  // a single "-". "−1/2" turns into "-1/2" and is then bracketed whole as "(-1/2)".
  for (std::size_t at = text.find(kPairMinusSign); at != std::string::npos; at = text.find(kPairMinusSign, at + 1)) {
    text.replace(at, kPairMinusSign.size(), "-");
  }
  if (!text.empty() && text.front() == '-') return "(" + text + ")";
  return text;
}

// The index comes from a list kept apart from the lines, so it is checked here; an index past the
// end counts as a line that is no point.
std::optional<PointReading> point_of_line(const std::vector<WrittenLine>& lines, std::uint64_t line_index,
                                          const core::Notation& notation) {
  if (line_index >= lines.size()) return std::nullopt;
  return read_point_text(lines[line_index].text, notation);
}

// The set keeps the names sorted and without repeats, which the std::includes calls on it depend
// on.
std::set<std::string> letters_of_text(std::string_view text) {
  std::set<std::string> letters;
  const auto reading = core::read_scalar_item(text, "s");
  if (!reading) return letters;
  for (const core::ScalarSymbol& symbol : reading->symbols) letters.insert(symbol.name);
  return letters;
}

// Accepts letters beyond ASCII too, so an accented word stays one run of letters when a letter is
// renamed.
bool is_pair_letter(char32_t c) { return core::is_ascii_letter(c) || core::is_unicode_alphabetic(c); }

}  // namespace

std::optional<SlopeFormula> slope_formula_from_points(std::string_view line_text,
                                                      const std::vector<WrittenLine>& lines,
                                                      const std::vector<std::uint64_t>& point_lines,
                                                      const core::Notation& notation) {
  if (point_lines.size() < 2) return std::nullopt;
  if (!re2::RE2::PartialMatch(re2::StringPiece(line_text.data(), line_text.size()), slope_line_pattern())) {
    return std::nullopt;
  }
  const std::uint64_t first_line = point_lines[point_lines.size() - 2];
  const std::uint64_t second_line = point_lines.back();
  const auto first = point_of_line(lines, first_line, notation);
  const auto second = point_of_line(lines, second_line, notation);
  if (!first || !second) return std::nullopt;
  SlopeFormula formula;
  // Nothing is computed: (0; 0) then (2; 4) gives the text "m=(4-0)/(2-0)". Two points with equal
  // x therefore still give a formula, with a denominator such as 2-2.
  formula.text = "m=(" + slope_coordinate_text(second->y) + "-" + slope_coordinate_text(first->y) + ")/(" +
                 slope_coordinate_text(second->x) + "-" + slope_coordinate_text(first->x) + ")";
  formula.first_line = first_line;
  formula.second_line = second_line;
  return formula;
}

// Phrased as a test for keeping a line: unnamed points, lines that are no point and indexes out of
// range all give true. Names are compared exactly, so "a" does not match "A".
bool line_is_not_named_point(const std::vector<WrittenLine>& lines, const core::Notation& notation,
                             std::string_view name, std::uint64_t line_index) {
  const auto point = point_of_line(lines, line_index, notation);
  return !(point && point->name && *point->name == name);
}

std::vector<std::size_t> collect_flagged_threads(std::optional<std::size_t> first,
                                                 const std::vector<std::size_t>& recent_threads,
                                                 std::optional<std::size_t> skip,
                                                 const std::vector<WorkingThread>& threads) {
  std::vector<std::size_t> flagged;
  // Neither the range nor the relation flag of this index is checked, and the walk below may add
  // it again. A caller that wants it once passes the same index as `skip`: first 1, recent {0, 2,
  // 3} and skip 1 give 1, 3, 2, 0 when 0, 2 and 3 hold relations.
  if (first) flagged.push_back(*first);
  for (auto recent = recent_threads.rbegin(); recent != recent_threads.rend(); ++recent) {
    const std::size_t index = *recent;
    if (skip && index == *skip) continue;
    if (index < threads.size() && threads[index].relation) flagged.push_back(index);
  }
  return flagged;
}

// Each line is converted on its own before joining, so "x = 0,5" and "y = 1" under a decimal comma
// give "x = 0.5 ∧ y = 1".
std::string system_text_of_pair(std::string_view a, std::string_view b, const core::Notation& notation) {
  std::string text = written_line_to_expression(a, notation);
  text += " ";
  text += kAndSignText;
  text += " ";
  text += written_line_to_expression(b, notation);
  return text;
}

std::optional<std::pair<std::string, std::string>> system_on_one_line(const WrittenLine& line,
                                                                      const core::Notation& notation) {
  // Points and check lines are turned away on the text as written, before conversion can part them
  // into members.
  if (read_point_text(line.text, notation) || read_check_line(line.text)) return std::nullopt;
  const std::string expression = written_line_to_expression(line.text, notation);
  const std::size_t and_at = expression.find(kAndSignText);
  // Exactly one sign is required, so three joined equations give none. Searching again from inside
  // the first sign is enough, since the later bytes of a UTF-8 character cannot begin another one.
  if (and_at == std::string::npos || expression.find(kAndSignText, and_at + 1) != std::string::npos) {
    return std::nullopt;
  }
  std::string first = core::trimmed_utf8(std::string_view(expression).substr(0, and_at));
  std::string second = core::trimmed_utf8(std::string_view(expression).substr(and_at + kAndSignText.size()));
  // A sign at either end, as in "∧ y = 1", leaves one side empty and is not a system.
  if (first.empty() || second.empty()) return std::nullopt;
  return std::pair(std::move(first), std::move(second));
}

core::EquationPairSolution classify_system_text(std::string_view text) {
  const auto reading = core::read_scalar_item(text, "s");
  if (!reading) return core::equation_pair::NotAPair{};
  // Every call starts its own budget, so one costly system takes nothing from the next.
  core::ComputationBudget budget = core::start_computation_budget();
  auto solution = core::solve_equation_pair(reading->item, budget);
  if (!solution) return core::equation_pair::NotAPair{};
  return std::move(*solution);
}

// An empty set is included in any other, so a text with no letters, or one that does not read, is
// nested with everything. A caller that needs readable texts must check that separately.
bool letter_sets_nested(std::string_view a, std::string_view b) {
  const std::set<std::string> first = letters_of_text(a);
  const std::set<std::string> second = letters_of_text(b);
  return std::includes(first.begin(), first.end(), second.begin(), second.end()) ||
         std::includes(second.begin(), second.end(), first.begin(), first.end());
}

// Failure to read comes before comparison, so an unreadable text does not match even itself.
bool scalar_texts_match(std::string_view a, std::string_view b) {
  const auto first = core::read_scalar_item(a, "s");
  if (!first) return false;
  const auto second = core::read_scalar_item(b, "s");
  return second && core::scalar_items_match(first->item, second->item);
}

// The length is counted in characters, not bytes, so a single non-ASCII letter passes while a
// symbol with a longer name does not.
std::optional<std::string> single_letter_of_text(std::string_view text) {
  const auto reading = core::read_scalar_item(text, "s");
  if (!reading || reading->symbols.size() != 1) return std::nullopt;
  const std::string& name = reading->symbols.front().name;
  if (core::utf8_to_scalars(name).size() != 1) return std::nullopt;
  return name;
}

std::optional<std::string> rename_single_letter(std::string_view a, std::string_view b) {
  const auto from = single_letter_of_text(a);
  const auto to = single_letter_of_text(b);
  if (!from || !to || *from == *to) return std::nullopt;
  // This searches the raw text, words included: "sen t" cannot be rewritten in s because "sen"
  // already holds an s.
  if (a.find(*to) != std::string_view::npos) return std::nullopt;
  // Taking the front is valid because single_letter_of_text gives back names of exactly one
  // character. The text is walked as characters so that no letter is cut between its bytes.
  const char32_t letter = core::utf8_to_scalars(*from).front();
  const std::u32string chars = core::utf8_to_scalars(a);
  std::string renamed;
  std::size_t at = 0;
  while (at < chars.size()) {
    if (!is_pair_letter(chars[at])) {
      core::append_utf8(renamed, chars[at]);
      ++at;
      continue;
    }
    // A run of letters: the letter alone or repeated is the unknown (t, tt);
    // any other run is a word such as "sen" or "cos" and stays as written.
    std::size_t end = at;
    while (end < chars.size() && is_pair_letter(chars[end])) ++end;
    const bool only_the_letter = std::all_of(chars.begin() + static_cast<std::ptrdiff_t>(at),
                                             chars.begin() + static_cast<std::ptrdiff_t>(end),
                                             [letter](char32_t c) { return c == letter; });
    // In "cos s = 0" with x as the new letter, the run "cos" holds other letters and is copied,
    // while the run "s" becomes "x". A run "tt" becomes "xx", one new letter for each old one.
    for (std::size_t k = at; k < end; ++k) {
      if (only_the_letter) {
        renamed += *to;
      } else {
        core::append_utf8(renamed, chars[k]);
      }
    }
    at = end;
  }
  return renamed;
}

std::optional<std::string> text_without_and_sign(const std::optional<std::string>& text) {
  if (!text || text->find(kAndSignText) != std::string::npos) return std::nullopt;
  return text;
}

}  // namespace kelvra::app
