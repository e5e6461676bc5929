#include "app/marking/statements.h"

#include <algorithm>
#include <ranges>
#include <utility>

#include "app/reading/written_lines.h"
#include "core/algebra/periodic_description.h"
#include "core/text/trim.h"
#include "core/text/unicode_classes.h"

namespace kelvra::app {

namespace {

// A separator of a statement text, by character positions.
struct StatementSeparator {
  std::size_t start = 0;
  std::size_t end = 0;
};

std::vector<StatementSeparator> statement_separators(std::u32string_view chars) {
  std::vector<StatementSeparator> separators;
  for (std::size_t at = 0; at < chars.size(); ++at) {
    if (chars[at] == U',' || chars[at] == U';' || chars[at] == U'\u2227') separators.push_back({at, at + 1});
  }
  return separators;
}

bool reads_as_periodic_solution(const std::string& text) {
  return core::read_periodic_solution_text(text).has_value();
}

std::optional<std::string> last_statement_after_separator(std::u32string_view chars,
                                                          const std::vector<StatementSeparator>& separators) {
  for (const StatementSeparator& separator : std::views::reverse(separators)) {
    std::string piece = core::trimmed_utf8(chars.substr(separator.end));
    if (reads_as_periodic_solution(piece)) return piece;
  }
  return std::nullopt;
}

std::optional<std::string> first_statement_before_separator(std::u32string_view chars,
                                                            const std::vector<StatementSeparator>& separators) {
  for (const StatementSeparator& separator : separators) {
    std::string piece = core::trimmed_utf8(chars.substr(0, separator.start));
    if (reads_as_periodic_solution(piece)) return piece;
  }
  return std::nullopt;
}

// ∈, or the command \in (not the start of a longer command such as \infty).
bool names_set_membership(std::u32string_view chars) {
  if (chars.find(U'\u2208') != std::u32string_view::npos) return true;
  constexpr std::u32string_view kInCommand = U"\\in";
  for (std::size_t at = chars.find(kInCommand); at != std::u32string_view::npos;
       at = chars.find(kInCommand, at + 1)) {
    const std::size_t after = at + kInCommand.size();
    if (after == chars.size() || !core::is_ascii_letter(chars[after])) return true;
  }
  return false;
}

// The words a condition on the unknown may open with after its comma:
// 0 ≤ x < 2π, pour 0 ≤ x < 2π, para x ∈ [0, 2π[.
constexpr std::u32string_view kConditionWords[] = {U"for", U"para", U"pour", U"avec"};

// The tail without the word it opens with, when it opens with one of the
// condition words, in any case, and white space.
std::u32string_view without_condition_word(std::u32string_view tail) {
  std::size_t end = 0;
  while (end < tail.size() && core::is_ascii_letter(tail[end])) ++end;
  if (end == 0 || end == tail.size() || !core::is_unicode_white_space(tail[end])) return tail;
  std::u32string word(tail.substr(0, end));
  for (char32_t& c : word) {
    if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
  }
  if (std::ranges::find(kConditionWords, std::u32string_view(word)) == std::ranges::end(kConditionWords)) return tail;
  return core::trim_unicode_white_space(tail.substr(end));
}

// A sign of a chain: whether it is "<" or ">" written or turned (≥ is a
// ">" that holds at its end), and whether it holds at its end.
struct ChainSign {
  std::size_t start = 0;
  std::size_t end = 0;
  bool less = true;
  bool with_end = false;
};

std::vector<ChainSign> chain_signs(std::u32string_view chars) {
  std::vector<ChainSign> signs;
  for (std::size_t at = 0; at < chars.size(); ++at) {
    const char32_t c = chars[at];
    if (c == U'\u2264' || c == U'\u2265') {
      signs.push_back({at, at + 1, c == U'\u2264', true});
    } else if (c == U'<' || c == U'>') {
      const bool with_end = at + 1 < chars.size() && chars[at + 1] == U'=';
      signs.push_back({at, at + (with_end ? 2 : 1), c == U'<', with_end});
      if (with_end) ++at;
    } else if (c == U'=' || c == U'\u2260') {
      return {};
    }
  }
  return signs;
}

// A chain on one letter, a ≤ x < b or b > x ≥ a, as the interval it bounds
// the letter to: x ∈ [a; b[. None for any other text.
std::optional<std::string> chain_as_interval(std::u32string_view tail) {
  const std::vector<ChainSign> signs = chain_signs(tail);
  if (signs.size() != 2 || signs[0].less != signs[1].less) return std::nullopt;
  std::u32string_view low = core::trim_unicode_white_space(tail.substr(0, signs[0].start));
  const std::u32string_view letter =
      core::trim_unicode_white_space(tail.substr(signs[0].end, signs[1].start - signs[0].end));
  std::u32string_view high = core::trim_unicode_white_space(tail.substr(signs[1].end));
  if (low.empty() || high.empty() || letter.size() != 1 || !core::is_ascii_letter(letter.front())) return std::nullopt;
  bool low_closed = signs[0].with_end;
  bool high_closed = signs[1].with_end;
  if (!signs[0].less) {
    std::swap(low, high);
    std::swap(low_closed, high_closed);
  }
  std::u32string interval(letter);
  interval.append(U" \u2208 ");
  interval.push_back(low_closed ? U'[' : U']');
  interval.append(low);
  interval.append(U"; ");
  interval.append(high);
  interval.push_back(high_closed ? U']' : U'[');
  return core::scalars_to_utf8(interval);
}

bool comma_before_digit(std::u32string_view chars, std::size_t comma) {
  for (std::size_t at = comma + 1; at < chars.size(); ++at) {
    if (core::is_unicode_white_space(chars[at])) continue;
    return core::is_ascii_digit(chars[at]);
  }
  return false;
}


// The cases of an equation in one symbol: x = 3 has one; x = ±3 has two, and
// so has x = 3 ∨ x = -3, the form a written "±" takes in an expression text.
std::optional<core::PutInAssignment> read_equation_cases(std::string_view text) {
  if (auto assignment = core::read_put_in_assignment(text)) return assignment;
  const std::size_t split = text.find(kOrSignText);
  if (split == std::string_view::npos) return std::nullopt;
  const std::string_view rest = text.substr(split + kOrSignText.size());
  if (rest.find(kOrSignText) != std::string_view::npos) return std::nullopt;
  const auto first = core::read_trig_equation_sides(text.substr(0, split));
  const auto second = core::read_trig_equation_sides(rest);
  if (!first || !second || first->first != second->first) return std::nullopt;
  return core::PutInAssignment{first->first, {first->second, second->second}};
}

}  // namespace

std::optional<std::string> read_statement_text(std::string_view text) {
  const std::u32string all = core::utf8_to_scalars(text);
  const std::u32string_view chars = core::trim_unicode_white_space(all);
  std::string whole = core::scalars_to_utf8(chars);
  if (reads_as_periodic_solution(whole)) return whole;
  const std::vector<StatementSeparator> separators = statement_separators(chars);
  if (auto after = last_statement_after_separator(chars, separators)) return after;
  return first_statement_before_separator(chars, separators);
}

std::optional<LineStatementSplit> split_line_statement(std::string_view text) {
  const std::u32string chars = core::utf8_to_scalars(text);
  for (const StatementSeparator& separator : std::views::reverse(statement_separators(chars))) {
    const std::u32string_view tail =
        without_condition_word(core::trim_unicode_white_space(std::u32string_view(chars).substr(separator.end)));
    std::optional<std::string> statement;
    if (names_set_membership(tail)) {
      statement = core::scalars_to_utf8(tail);
    } else {
      statement = chain_as_interval(tail);
    }
    if (!statement || !reads_as_periodic_solution(*statement)) continue;
    std::string head = core::trimmed_utf8(std::u32string_view(chars).substr(0, separator.start));
    // The first passing tail decides: an empty head leaves the line whole.
    if (head.empty()) return std::nullopt;
    return LineStatementSplit{std::move(head), std::move(*statement)};
  }
  return std::nullopt;
}

std::vector<std::string> split_statement_parts(std::string_view text) {
  const std::u32string chars = core::utf8_to_scalars(text);
  std::vector<std::string> parts;
  const auto close_part = [&](std::size_t from, std::size_t to) {
    std::string part = core::trimmed_utf8(std::u32string_view(chars).substr(from, to - from));
    if (!part.empty()) parts.push_back(std::move(part));
  };
  long depth = 0;
  std::size_t from = 0;
  for (std::size_t at = 0; at < chars.size(); ++at) {
    const char32_t c = chars[at];
    if (c == U'(' || c == U'[' || c == U'{') {
      ++depth;
    } else if (c == U')' || c == U']' || c == U'}') {
      --depth;
    } else if (depth == 0 && (c == U';' || (c == U',' && !comma_before_digit(chars, at)))) {
      close_part(from, at);
      from = at + 1;
    }
  }
  close_part(from, chars.size());
  return parts;
}

std::optional<TrigCaseStep> match_trig_case_step(std::string_view earlier, std::string_view next) {
  if (auto symbol = core::read_put_in_key(earlier)) {
    if (auto value = core::read_put_in_value(next)) return TrigCaseStep{std::move(*symbol), std::move(*value)};
  }
  // One case of an equation with two: "±", or the two written out.
  const std::optional<core::PutInAssignment> cases = read_equation_cases(earlier);
  std::optional<std::pair<core::PutInKey, std::string>> chosen = core::read_trig_equation_sides(next);
  if (!cases || !chosen || cases->values.size() < 2 || chosen->first != cases->key) return std::nullopt;
  // One value of sen x taken to be solved on its own is a step; one value
  // of the unknown itself is an answer that drops the others.
  if (chosen->first.kind != core::PutInKey::Kind::Call) return std::nullopt;
  if (std::find(cases->values.begin(), cases->values.end(), chosen->second) == cases->values.end()) return std::nullopt;
  return TrigCaseStep{std::move(chosen->first), std::move(chosen->second)};
}

}  // namespace kelvra::app
