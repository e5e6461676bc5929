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
    const std::u32string_view tail = core::trim_unicode_white_space(std::u32string_view(chars).substr(separator.end));
    if (!names_set_membership(tail)) continue;
    std::string statement = core::scalars_to_utf8(tail);
    if (!reads_as_periodic_solution(statement)) continue;
    std::string head = core::trimmed_utf8(std::u32string_view(chars).substr(0, separator.start));
    // The first passing tail decides: an empty head leaves the line whole.
    if (head.empty()) return std::nullopt;
    return LineStatementSplit{std::move(head), std::move(statement)};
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
