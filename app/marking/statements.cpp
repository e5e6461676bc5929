#include "app/marking/statements.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <ranges>
#include <utility>

#include "app/reading/written_lines.h"
#include "core/algebra/periodic_description.h"
#include "core/comparison/condition_lines.h"
#include "core/latex.h"
#include "core/parser/item_reader.h"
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

// The words a condition on the unknown may open with after its comma, or
// written in place of the comma:
// 0 ≤ x < 2π, pour 0 ≤ x < 2π, para x ∈ [0, 2π[.
constexpr std::u32string_view kConditionWords[] = {U"for", U"para", U"pour", U"avec", U"with", U"com"};

// The text with its ASCII capitals in lower case: the words are matched in
// any case.
std::u32string lower_ascii(std::u32string_view text) {
  std::u32string lower(text);
  for (char32_t& c : lower) {
    if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
  }
  return lower;
}

// The tail without the word it opens with, when it opens with one of the
// condition words, in any case, and white space.
std::u32string_view without_condition_word(std::u32string_view tail) {
  std::size_t end = 0;
  while (end < tail.size() && core::is_ascii_letter(tail[end])) ++end;
  if (end == 0 || end == tail.size() || !core::is_unicode_white_space(tail[end])) return tail;
  const std::u32string word = lower_ascii(tail.substr(0, end));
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


// The number sets a condition may name, as the item reader writes them or
// in LaTeX.
constexpr std::pair<std::u32string_view, char32_t> kNumberSetNames[] = {
    {U"\\mathbb{N}", U'\u2115'}, {U"\\mathbb N", U'\u2115'}, {U"\\mathbb{Z}", U'\u2124'},
    {U"\\mathbb Z", U'\u2124'},  {U"\\mathbb{R}", U'\u211D'}, {U"\\mathbb R", U'\u211D'},
};

std::u32string with_set_signs(std::u32string_view tail) {
  std::u32string text(tail);
  for (const auto& [name, sign] : kNumberSetNames) {
    for (std::size_t at = text.find(name); at != std::u32string::npos; at = text.find(name, at + 1)) {
      text.replace(at, name.size(), 1, sign);
    }
  }
  constexpr std::u32string_view kInCommand = U"\\in";
  for (std::size_t at = text.find(kInCommand); at != std::u32string::npos; at = text.find(kInCommand, at + 1)) {
    const std::size_t after = at + kInCommand.size();
    if (after < text.size() && core::is_ascii_letter(text[after])) continue;
    text.replace(at, kInCommand.size(), 1, U'\u2208');
  }
  return text;
}

// x ∈ ℕ, x ∈ ℤ, x ∈ ℝ⁺ and their marks (ℕ₀, ℕ*, ℝ⁺₀, ℝ+*, ℝ^-, ℝ_0^+) as
// the condition's text; none for any other tail, or for ℝ itself.
std::optional<std::string> number_set_condition(std::u32string_view tail, const core::Notation& notation) {
  const std::size_t in = tail.find(U'\u2208');
  if (in == std::u32string_view::npos) return std::nullopt;
  const std::u32string_view letter = core::trim_unicode_white_space(tail.substr(0, in));
  const std::u32string_view set = core::trim_unicode_white_space(tail.substr(in + 1));
  if (letter.size() != 1 || !core::is_ascii_letter(letter.front()) || set.empty()) return std::nullopt;
  bool plus = false;
  bool minus = false;
  bool zero = false;
  bool star = false;
  for (const char32_t c : set.substr(1)) {
    if (c == U'+' || c == U'\u207A') {
      plus = true;
    } else if (c == U'-' || c == U'\u207B' || c == U'\u2212') {
      minus = true;
    } else if (c == U'0' || c == U'\u2080') {
      zero = true;
    } else if (c == U'*') {
      star = true;
    } else if (c != U'^' && c != U'_' && c != U'{' && c != U'}' && !core::is_unicode_white_space(c)) {
      return std::nullopt;
    }
  }
  const std::string name = core::scalars_to_utf8(letter);
  if (set.front() == U'\u2124' && !plus && !minus && !zero && !star) {
    return name + " " + std::string(core::kWholeNumbersMember);
  }
  if (set.front() == U'\u2115' && !plus && !minus) {
    const std::int64_t from = star ? 1 : zero ? 0 : notation.sets.naturals_from;
    return name + " \xE2\x89\xA5 " + std::to_string(from) + " \xE2\x88\xA7 " + name + " " +  // ≥, ∧
           std::string(core::kWholeNumbersMember);
  }
  if (set.front() == U'\u211D' && plus != minus) {
    const bool with_zero = zero || (!star && notation.sets.signed_with_zero);
    const char* sign = plus ? (with_zero ? " \xE2\x89\xA5 0" : " > 0") : (with_zero ? " \xE2\x89\xA4 0" : " < 0");
    return name + sign;
  }
  return std::nullopt;
}

// The condition one piece of a tail writes, as its text, with the letter it
// is on.
std::optional<std::pair<std::string, std::string>> read_condition_piece(std::u32string_view tail,
                                                                        const core::Notation& notation) {
  const std::u32string text = with_set_signs(without_condition_word(core::trim_unicode_white_space(tail)));
  std::optional<std::string> condition = number_set_condition(text, notation);
  if (!condition) condition = written_line_to_expression(core::scalars_to_utf8(text), notation);
  auto read = core::read_letter_condition(*condition, core::kConditionScope);
  if (!read) return std::nullopt;
  return std::pair(std::move(*condition), std::move(read->letter));
}

std::vector<StatementSeparator> condition_separators(std::u32string_view chars, const core::Notation& notation);

// Most conditions one line may write after its relation: x > 0, x < 5,
// x ≠ 3 is three; a line is short, and each more is one more reading.
constexpr std::size_t kConditionPieceLimit = 4;

// The conditions a tail writes, each parted from the next as the first from
// the relation ("," ";" or a word), all on one letter: their texts joined by
// " ∧ ", with the letter. The whole tail is read first, so a comma inside an
// interval (x ∈ [0, 5]) stays with it.
std::optional<std::pair<std::string, std::string>> read_condition_tail(std::u32string_view tail,
                                                                       const core::Notation& notation,
                                                                       std::size_t pieces = 1) {
  if (auto whole = read_condition_piece(tail, notation)) return whole;
  if (pieces >= kConditionPieceLimit) return std::nullopt;
  for (const StatementSeparator& separator : condition_separators(tail, notation)) {
    auto first = read_condition_piece(tail.substr(0, separator.start), notation);
    if (!first) continue;
    auto rest = read_condition_tail(tail.substr(separator.end), notation, pieces + 1);
    if (!rest || rest->second != first->second) continue;
    return std::pair(first->first + " \xE2\x88\xA7 " + rest->first, std::move(first->second));  // ∧
  }
  return std::nullopt;
}

// A relation that only bounds its letter by a value, x > 7 or 2 ≤ x: an
// answer, which a condition after it would not restrict.
bool bounds_letter_alone(const core::item::Relation& relation) {
  for (const auto& [side, other] : {std::pair(&relation.left, &relation.right),
                                     std::pair(&relation.right, &relation.left)}) {
    if (side->as<core::expr::Symbol>() == nullptr) continue;
    std::set<std::string> letters;
    core::collect_expr_symbols(*other, letters);
    if (letters.empty()) return true;
  }
  return false;
}

// The head as an equation or an inequality in one letter: the letter's
// symbol id. An inequality that only bounds the letter is an answer, and
// has none.
std::optional<std::string> relation_letter(std::string_view head, const core::Notation& notation) {
  auto reading = core::read_scalar_item(written_line_to_expression(head, notation), core::kConditionScope);
  if (!reading) return std::nullopt;
  const auto* relation = std::get_if<core::item::Relation>(&reading->item);
  if (relation == nullptr || reading->symbols.size() != 1) return std::nullopt;
  const std::string_view op = relation->op;
  if (op != "eq" && (!(op == "lt" || op == "le" || op == "gt" || op == "ge") || bounds_letter_alone(*relation))) {
    return std::nullopt;
  }
  return reading->symbols.front().id;
}

// Whether `word` (lower case) stands in `chars` at `at`, in any case.
bool word_at(std::u32string_view chars, std::size_t at, std::u32string_view word) {
  if (word.empty() || at + word.size() > chars.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    char32_t c = chars[at + k];
    if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
    if (c != word[k]) return false;
  }
  return true;
}

// Where one of the words stands alone, with white space on both sides, in
// any case: the separators a word makes.
template <typename Words>
void append_word_separators(std::u32string_view chars, const Words& words,
                            std::vector<StatementSeparator>& separators) {
  for (std::size_t at = 1; at < chars.size(); ++at) {
    if (!core::is_unicode_white_space(chars[at - 1]) || !core::is_ascii_letter(chars[at])) continue;
    for (const std::u32string_view word : words) {
      const std::size_t end = at + word.size();
      if (end >= chars.size() || !core::is_unicode_white_space(chars[end]) || !word_at(chars, at, word)) continue;
      separators.push_back({at, end});
      break;
    }
  }
}

// Where a condition may part from its equation: "," and ";", and the
// notation's word for "and" or a word a condition opens with, with white
// space on both sides; in the order they stand.
std::vector<StatementSeparator> condition_separators(std::u32string_view chars, const core::Notation& notation) {
  const std::u32string and_word = lower_ascii(core::utf8_to_scalars(notation.answers.and_word));
  std::vector<std::u32string_view> words(std::begin(kConditionWords), std::end(kConditionWords));
  words.push_back(and_word);
  std::vector<StatementSeparator> separators;
  for (std::size_t at = 0; at < chars.size(); ++at) {
    if (chars[at] == U',' || chars[at] == U';') separators.push_back({at, at + 1});
  }
  append_word_separators(chars, words, separators);
  std::ranges::sort(separators, {}, &StatementSeparator::start);
  return separators;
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
  // A word that opens the statement parts it from the line as a comma does:
  // tan x = 1 for 0° ≤ x < 360°.
  std::vector<StatementSeparator> separators = statement_separators(chars);
  append_word_separators(chars, kConditionWords, separators);
  std::ranges::sort(separators, {}, &StatementSeparator::start);
  for (const StatementSeparator& separator : std::views::reverse(separators)) {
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
    // A word after a comma is the comma's: the head ends before the comma.
    if (head.ends_with(',') || head.ends_with(';') || head.ends_with("\xE2\x88\xA7")) continue;
    // The first passing tail decides: an empty head leaves the line whole.
    if (head.empty()) return std::nullopt;
    return LineStatementSplit{std::move(head), std::move(*statement)};
  }
  return std::nullopt;
}

std::optional<LineConditionSplit> split_line_condition(std::string_view text, const core::Notation& notation) {
  const std::u32string chars = core::utf8_to_scalars(text);
  const std::u32string_view all(chars);
  for (const StatementSeparator& separator : condition_separators(all, notation)) {
    std::string head = core::trimmed_utf8(all.substr(0, separator.start));
    const std::optional<std::string> letter = relation_letter(head, notation);
    if (!letter) continue;
    auto condition = read_condition_tail(all.substr(separator.end), notation);
    if (!condition || condition->second != *letter) continue;
    std::optional<core::LetterCondition> read = core::read_letter_condition(condition->first, core::kConditionScope);
    if (!read) continue;
    return LineConditionSplit{std::move(head), std::move(condition->first), std::move(*read)};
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
