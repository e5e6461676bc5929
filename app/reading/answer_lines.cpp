#include "app/reading/answer_lines.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "app/reading/written_lines.h"
#include "core/text/trim.h"
#include "core/text/unicode_classes.h"

namespace kelvra::app {
namespace {

constexpr std::u32string_view kOrSign = U"\u2228";      // ∨
constexpr std::u32string_view kAndSign = U"\u2227";     // ∧
constexpr std::u32string_view kElementOf = U"\u2208";   // ∈
constexpr std::u32string_view kEmptySet = U"\u2205";    // ∅
constexpr std::u32string_view kInfinity = U"\u221E";    // ∞
constexpr std::u32string_view kUnion = U"\u222A";       // ∪
constexpr std::u32string_view kIntersection = U"\u2229";  // ∩
constexpr std::u32string_view kNotElementOf = U"\u2209";  // ∉
constexpr std::u32string_view kNotEqual = U"\u2260";    // ≠
constexpr std::u32string_view kLessEqual = U"\u2264";   // ≤
constexpr std::u32string_view kReals = U"\u211D";       // ℝ

// The LaTeX a keyboard or a reader writes for the signs of an answer, as the
// signs themselves. A command is replaced only where no letter follows it, so
// \in is not the start of \infty.
struct AnswerCommand {
  std::u32string_view command;
  std::u32string_view sign;
};
constexpr std::array<AnswerCommand, 14> kAnswerCommands{{
    {U"\\lor", U" \u2228 "},
    {U"\\vee", U" \u2228 "},
    {U"\\land", U" \u2227 "},
    {U"\\wedge", U" \u2227 "},
    {U"\\infty", U"\u221E"},
    {U"\\emptyset", U"\u2205"},
    {U"\\varnothing", U"\u2205"},
    {U"\\cup", U" \u222A "},
    {U"\\cap", U" \u2229 "},
    {U"\\notin", U" \u2209 "},
    {U"\\in", U" \u2208 "},
    {U"\\{", U"{"},
    {U"\\}", U"}"},
    {U"\\,", U" "},
}};

bool is_relation_sign(char32_t c) {
  return c == U'=' || c == U'<' || c == U'>' || c == U'≤' || c == U'≥' || c == U'≠';
}

bool holds_relation(std::u32string_view text) { return std::ranges::any_of(text, is_relation_sign); }

bool is_opening(char32_t c) { return c == U'(' || c == U'[' || c == U'{'; }
bool is_closing(char32_t c) { return c == U')' || c == U']' || c == U'}'; }

std::u32string lower_ascii(std::u32string_view text) {
  std::u32string out(text);
  for (char32_t& c : out) {
    if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
  }
  return out;
}

// The words students type for ∈ and ∞ where the keyboard lacks the signs:
// x in {2, 3}, x in (-inf, 4), [2, infinity). "in" counts only after white
// space and before more of the line, so that it never cuts a name.
std::optional<std::u32string_view> sign_of_word(std::u32string_view word, bool spaced_before, bool at_end) {
  const std::u32string lower = lower_ascii(word);
  if (lower == U"in" && spaced_before && !at_end) return U" \u2208 ";
  if (lower == U"inf" || lower == U"infinity") return kInfinity;
  return std::nullopt;
}

std::u32string with_signs_for_commands(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const bool word_start = core::is_ascii_letter(text[at]) &&
                            (at == 0 || (!core::is_ascii_letter(text[at - 1]) && text[at - 1] != U'\\'));
    if (word_start) {
      std::size_t end = at;
      while (end < text.size() && core::is_ascii_letter(text[end])) ++end;
      const std::u32string_view word = text.substr(at, end - at);
      const bool spaced_before = at > 0 && core::is_unicode_white_space(text[at - 1]);
      const auto sign = sign_of_word(word, spaced_before, end == text.size());
      out.append(sign ? *sign : word);
      at = end;
      continue;
    }
    bool replaced = false;
    if (text[at] == U'\\') {
      for (const AnswerCommand& entry : kAnswerCommands) {
        if (text.substr(at, entry.command.size()) != entry.command) continue;
        const std::size_t end = at + entry.command.size();
        const bool word_command = core::is_ascii_letter(entry.command.back());
        if (word_command && end < text.size() && core::is_ascii_letter(text[end])) continue;
        out.append(entry.sign);
        at = end;
        replaced = true;
        break;
      }
    }
    if (!replaced) out.push_back(text[at++]);
  }
  return out;
}

// The letters that stand alone in a text (x in 2x + 1, not the letters of
// sen or mdc), each once, in the order met.
std::u32string lone_letters(std::u32string_view text) {
  std::u32string letters;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!core::is_ascii_letter(text[at])) continue;
    if (at > 0 && core::is_ascii_letter(text[at - 1])) continue;
    if (at + 1 < text.size() && core::is_ascii_letter(text[at + 1])) continue;
    if (letters.find(text[at]) == std::u32string::npos) letters.push_back(text[at]);
  }
  return letters;
}

// The pieces of a text parted by a separator outside brackets. A comma
// between two digits is a decimal mark where the notation writes one.
std::vector<std::u32string_view> split_outside_brackets(std::u32string_view text, char32_t separator,
                                                        bool decimal_comma) {
  std::vector<std::u32string_view> pieces;
  std::size_t depth = 0;
  std::size_t from = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char32_t c = text[at];
    if (is_opening(c)) {
      ++depth;
    } else if (is_closing(c)) {
      if (depth > 0) --depth;
    } else if (c == separator && depth == 0) {
      const bool decimal = separator == U',' && decimal_comma && at > 0 && at + 1 < text.size() &&
                           core::is_ascii_digit(text[at - 1]) && core::is_ascii_digit(text[at + 1]);
      if (decimal) continue;
      pieces.push_back(text.substr(from, at - from));
      from = at + 1;
    }
  }
  pieces.push_back(text.substr(from));
  return pieces;
}

std::u32string join_pieces(const std::vector<std::u32string>& pieces, std::u32string_view sign) {
  std::u32string out;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    if (k > 0) {
      out.push_back(U' ');
      out.append(sign);
      out.push_back(U' ');
    }
    out.append(pieces[k]);
  }
  return out;
}

// Runs of white space as one space: a command replaced by its spaced sign
// leaves two around it.
std::u32string single_spaced(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (const char32_t c : text) {
    const bool space = core::is_unicode_white_space(c);
    if (space && !out.empty() && out.back() == U' ') continue;
    out.push_back(space ? U' ' : c);
  }
  return out;
}

AnswerLineReading whole(std::u32string_view text) {
  return AnswerLineReading{core::scalars_to_utf8(text), true, false};
}

// Every real number: x = x holds wherever the unknown has a value, as the
// answer of an identity.
AnswerLineReading every_real(std::u32string_view unknown) {
  std::u32string text(unknown);
  text.append(U" = ");
  text.append(unknown);
  return AnswerLineReading{core::scalars_to_utf8(text), true, false, true};
}

// ℝ, or R alone, names the real numbers.
bool names_the_reals(std::u32string_view body) { return body == kReals || body == U"R"; }

AnswerLineReading no_solution(std::u32string_view unknown) {
  std::u32string text(unknown);
  text.append(U" ");
  text.append(kNotEqual);
  text.append(U" ");
  text.append(unknown);
  return AnswerLineReading{core::scalars_to_utf8(text), true, true};
}

bool is_no_solution_sentence(std::u32string_view line, const core::Notation& notation) {
  std::u32string_view sentence = line;
  while (!sentence.empty() && (sentence.back() == U'.' || sentence.back() == U'!')) sentence.remove_suffix(1);
  const std::string folded = core::scalars_to_utf8(lower_ascii(core::trim_unicode_white_space(sentence)));
  return std::ranges::any_of(notation.answers.no_solution,
                             [&](const std::string& words) { return equal_but_ascii_case(words, folded); });
}

// Whether one of the notation's joining words stands between white space in
// the text, in any case.
bool holds_joining_word(std::string_view text, const core::Notation& notation) {
  // Scanned byte by byte: a search for either of two bytes would search the
  // set once for every byte of the text.
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t start = at;
    while (start < text.size() && blank(text[start])) ++start;
    if (start == text.size()) break;
    std::size_t end = start;
    while (end < text.size() && !blank(text[end])) ++end;
    const std::string_view word = text.substr(start, end - start);
    if (start > 0 && end < text.size() &&
        (equal_but_ascii_case(notation.answers.or_word, word) || equal_but_ascii_case(notation.answers.and_word, word))) {
      return true;
    }
    at = end;
  }
  return false;
}

// Most lines of a working are none of the answer forms: a relation without a
// comma, a semicolon, a brace, a LaTeX command, ∈, ∅, ℝ or a joining word
// is passed over before any reading.
bool may_be_answer(std::string_view text, const core::Notation& notation) {
  constexpr std::string_view kSetSigns[] = {"\xE2\x88\x88", "\xE2\x88\x85", "\xE2\x84\x9D"};  // ∈ ∅ ℝ
  const auto mark = [](char c) { return c == ',' || c == ';' || c == '{' || c == '\\'; };
  if (std::ranges::any_of(text, mark)) return true;
  for (const std::string_view sign : kSetSigns) {
    if (text.find(sign) != std::string_view::npos) return true;
  }
  // A line without a relation sign may be a sentence of no solution.
  if (!relation_pattern_matches(text)) return true;
  return holds_joining_word(text, notation);
}

// The values of a set, {2, 3} or {2; 3}: x = 2 ∨ x = 3; a single pair, {(3, 1)},
// gives x = 3 ∧ y = 1. None for a set with a relation, an empty value or
// several pairs.
std::optional<AnswerLineReading> read_set_values(std::u32string_view inside, const core::Notation& notation,
                                                 std::u32string_view unknown) {
  const std::u32string_view content = core::trim_unicode_white_space(inside);
  if (content.empty()) return no_solution(unknown);
  const bool semicolons = content.find(U';') != std::u32string_view::npos &&
                          split_outside_brackets(content, U';', false).size() > 1;
  const std::vector<std::u32string_view> values =
      split_outside_brackets(content, semicolons ? U';' : U',', notation.decimal == ",");
  if (values.size() > kAnswerSetValueLimit) return std::nullopt;
  if (values.size() == 1) {
    if (const auto point = read_point_text(core::scalars_to_utf8(content), notation)) {
      return whole(core::utf8_to_scalars(point_relations_text(point->x, point->y)));
    }
  }
  std::vector<std::u32string> relations;
  for (const std::u32string_view value : values) {
    const std::u32string_view trimmed = core::trim_unicode_white_space(value);
    if (trimmed.empty() || holds_relation(trimmed) || trimmed.front() == U'(') return std::nullopt;
    std::u32string relation(unknown);
    relation.append(U" = ");
    relation.append(trimmed);
    relations.push_back(std::move(relation));
  }
  return whole(join_pieces(relations, kOrSign));
}

bool is_minus(char32_t c) { return c == U'-' || c == U'\u2212'; }

// −∞ and +∞ (or ∞) as an interval writes them.
bool is_infinite_bound(std::u32string_view bound, bool lower) {
  if (bound.empty()) return false;
  if (lower) return bound.size() >= 2 && is_minus(bound.front()) && bound.substr(1) == kInfinity;
  if (bound.front() == U'+') bound.remove_prefix(1);
  return bound == kInfinity;
}

// ]−∞, +∞[ or (−∞, ∞): both ends infinite, the whole line.
bool is_whole_line_interval(std::u32string_view text) {
  const std::u32string_view interval = core::trim_unicode_white_space(text);
  if (interval.size() < 5 || (interval.front() != U']' && interval.front() != U'(') ||
      (interval.back() != U'[' && interval.back() != U')')) {
    return false;
  }
  const std::u32string_view inside = interval.substr(1, interval.size() - 2);
  std::vector<std::u32string_view> bounds = split_outside_brackets(inside, U';', false);
  if (bounds.size() != 2) bounds = split_outside_brackets(inside, U',', false);
  return bounds.size() == 2 && is_infinite_bound(core::trim_unicode_white_space(bounds[0]), true) &&
         is_infinite_bound(core::trim_unicode_white_space(bounds[1]), false);
}

// One interval as relations of the unknown: ]−3, 3[ gives −3 < x ∧ x < 3,
// [2, +∞[ gives 2 ≤ x. The brackets of both notations are read: ] or ( opens
// without its end, [ with it; [ or ) closes without its end, ] with it.
std::optional<std::vector<std::u32string>> read_interval(std::u32string_view text, std::u32string_view unknown) {
  const std::u32string_view interval = core::trim_unicode_white_space(text);
  if (interval.size() < 5) return std::nullopt;
  const char32_t open = interval.front();
  const char32_t close = interval.back();
  if ((open != U']' && open != U'[' && open != U'(') || (close != U'[' && close != U']' && close != U')')) {
    return std::nullopt;
  }
  const std::u32string_view inside = interval.substr(1, interval.size() - 2);
  std::vector<std::u32string_view> bounds = split_outside_brackets(inside, U';', false);
  if (bounds.size() != 2) {
    bounds = split_outside_brackets(inside, U',', false);
    if (bounds.size() > 2) {
      // 2,5, 3 in a notation with a decimal comma: the bounds part at the
      // comma a space follows.
      const std::size_t parted = inside.find(U", ");
      if (parted == std::u32string_view::npos || inside.find(U", ", parted + 1) != std::u32string_view::npos) {
        return std::nullopt;
      }
      bounds = {inside.substr(0, parted), inside.substr(parted + 1)};
    }
  }
  if (bounds.size() != 2) return std::nullopt;
  const std::u32string_view lower = core::trim_unicode_white_space(bounds[0]);
  const std::u32string_view upper = core::trim_unicode_white_space(bounds[1]);
  if (lower.empty() || upper.empty() || holds_relation(lower) || holds_relation(upper)) return std::nullopt;
  std::vector<std::u32string> relations;
  if (!is_infinite_bound(lower, true)) {
    if (lower.find(kInfinity) != std::u32string_view::npos) return std::nullopt;
    std::u32string relation(lower);
    relation.append(open == U'[' ? std::u32string(U" ") + std::u32string(kLessEqual) + U" " : U" < ");
    relation.append(unknown);
    relations.push_back(std::move(relation));
  }
  if (!is_infinite_bound(upper, false)) {
    if (upper.find(kInfinity) != std::u32string_view::npos) return std::nullopt;
    std::u32string relation(unknown);
    relation.append(close == U']' ? std::u32string(U" ") + std::u32string(kLessEqual) + U" " : U" < ");
    relation.append(upper);
    relations.push_back(std::move(relation));
  }
  if (relations.empty()) return std::nullopt;
  return relations;
}

// An interval, a union of intervals (]−∞, −3[ ∪ ]3, +∞[; [−2, 1[ ∪ [5, +∞[,
// whose bounded member is written as its chain, −2 ≤ x < 1 ∨ 5 ≤ x) or an
// intersection of intervals (]−3, +∞[ ∩ ]−∞, 3[, every relation of every one).
std::optional<AnswerLineReading> read_intervals(std::u32string_view body, std::u32string_view unknown) {
  const bool has_union = body.find(kUnion) != std::u32string_view::npos;
  const bool has_intersection = body.find(kIntersection) != std::u32string_view::npos;
  if (has_union && has_intersection) return std::nullopt;
  const std::u32string_view joining = has_intersection ? kIntersection : kUnion;
  std::vector<std::u32string_view> parts;
  for (std::size_t from = 0;;) {
    const std::size_t at = body.find(joining, from);
    parts.push_back(body.substr(from, at == std::u32string_view::npos ? std::u32string_view::npos : at - from));
    if (at == std::u32string_view::npos) break;
    from = at + joining.size();
  }
  if (parts.size() > kAnswerSetValueLimit) return std::nullopt;
  std::vector<std::u32string> relations;
  for (const std::u32string_view part : parts) {
    auto interval = read_interval(part, unknown);
    if (!interval) return std::nullopt;
    if (has_union && interval->size() == 2) {
      // −2 ≤ x and x < 1 as the chain −2 ≤ x < 1.
      relations.push_back(interval->front() + interval->back().substr(unknown.size()));
      continue;
    }
    for (std::u32string& relation : *interval) relations.push_back(std::move(relation));
  }
  return whole(join_pieces(relations, has_union ? kOrSign : kAndSign));
}

// x ∉ {2, 3}: the unknown is none of the values, x ≠ 2 ∧ x ≠ 3. It excludes
// values and lists no solution, so it is not a whole answer.
std::optional<AnswerLineReading> read_excluded_values(std::u32string_view line, const core::Notation& notation) {
  const std::size_t sign = line.find(kNotElementOf);
  if (sign == std::u32string_view::npos) return std::nullopt;
  const std::u32string_view letter = core::trim_unicode_white_space(line.substr(0, sign));
  const std::u32string_view body = core::trim_unicode_white_space(line.substr(sign + kNotElementOf.size()));
  if (letter.size() != 1 || !core::is_ascii_letter(letter.front())) return std::nullopt;
  if (body.size() < 3 || body.front() != U'{' || body.back() != U'}') return std::nullopt;
  const std::u32string_view inside = core::trim_unicode_white_space(body.substr(1, body.size() - 2));
  const bool semicolons = inside.find(U';') != std::u32string_view::npos;
  const std::vector<std::u32string_view> values =
      split_outside_brackets(inside, semicolons ? U';' : U',', notation.decimal == ",");
  if (values.size() > kAnswerSetValueLimit) return std::nullopt;
  std::vector<std::u32string> relations;
  for (const std::u32string_view value : values) {
    const std::u32string_view trimmed = core::trim_unicode_white_space(value);
    if (trimmed.empty() || holds_relation(trimmed)) return std::nullopt;
    std::u32string relation(letter);
    relation.append(U" ");
    relation.append(kNotEqual);
    relation.append(U" ");
    relation.append(trimmed);
    relations.push_back(std::move(relation));
  }
  return AnswerLineReading{core::scalars_to_utf8(join_pieces(relations, kAndSign)), false, false};
}

// S = {2, 3}, x ∈ {2, 3}, x ∈ ]−3, 3[, S = ∅: the letter before ∈ is the
// unknown; "S =" gives values to the working's unknown.
std::optional<AnswerLineReading> read_set_line(std::u32string_view line, const core::Notation& notation,
                                               std::u32string_view unknown) {
  std::u32string letter;
  std::u32string_view body;
  bool named_set = false;
  if (const std::size_t member = line.find(kElementOf); member != std::u32string_view::npos) {
    const std::u32string_view before = core::trim_unicode_white_space(line.substr(0, member));
    if (before.size() != 1 || !core::is_ascii_letter(before.front())) return std::nullopt;
    letter = std::u32string(before);
    body = core::trim_unicode_white_space(line.substr(member + kElementOf.size()));
  } else {
    const std::size_t equals = line.find(U'=');
    if (equals == std::u32string_view::npos) return std::nullopt;
    if (core::trim_unicode_white_space(line.substr(0, equals)) != U"S") return std::nullopt;
    letter = std::u32string(unknown);
    body = core::trim_unicode_white_space(line.substr(equals + 1));
    named_set = true;
  }
  if (body.empty()) return std::nullopt;
  if (body == kEmptySet) return no_solution(letter);
  if (names_the_reals(body)) return every_real(letter);
  if (body.front() == U'{') {
    if (body.back() != U'}') return std::nullopt;
    return read_set_values(body.substr(1, body.size() - 2), notation, letter);
  }
  // S = (3, 1) where intervals open with "]" is the pair of a system's answer.
  if (named_set && body.front() == U'(' && notation.interval.open != "(") {
    if (const auto point = read_point_text(core::scalars_to_utf8(body), notation)) {
      return whole(core::utf8_to_scalars(point_relations_text(point->x, point->y)));
    }
  }
  if (auto intervals = read_intervals(body, letter)) return intervals;
  if (is_whole_line_interval(body)) return every_real(letter);
  return std::nullopt;
}

// The relations of a line parted by the notation's joining words (x = 2 or
// x = 3, x = 2 ou x = 3): a word counts only between white space and only
// when every part it leaves is a relation, so that no name is cut.
std::optional<std::u32string> read_joining_words(std::u32string_view line, const core::Notation& notation) {
  const std::u32string or_word = lower_ascii(core::utf8_to_scalars(notation.answers.or_word));
  const std::u32string and_word = lower_ascii(core::utf8_to_scalars(notation.answers.and_word));
  std::vector<std::u32string> pieces;
  std::vector<std::u32string_view> signs;
  std::size_t from = 0;
  std::size_t at = 0;
  while (at < line.size()) {
    if (!core::is_unicode_white_space(line[at])) {
      ++at;
      continue;
    }
    std::size_t word_start = at;
    while (word_start < line.size() && core::is_unicode_white_space(line[word_start])) ++word_start;
    std::size_t word_end = word_start;
    while (word_end < line.size() && !core::is_unicode_white_space(line[word_end])) ++word_end;
    const bool spaced_after = word_end < line.size();
    const std::u32string word = lower_ascii(line.substr(word_start, word_end - word_start));
    if (spaced_after && !word.empty() && (word == or_word || word == and_word)) {
      pieces.emplace_back(core::trim_unicode_white_space(line.substr(from, at - from)));
      signs.push_back(word == or_word ? kOrSign : kAndSign);
      from = word_end;
    }
    at = word_end;
  }
  if (signs.empty() || signs.size() >= kAnswerSetValueLimit) return std::nullopt;
  pieces.emplace_back(core::trim_unicode_white_space(line.substr(from)));
  // x = 2 or 3: the letter written once gives it every value listed.
  const std::optional<std::string> letter = letter_defined_by(core::scalars_to_utf8(pieces.front()));
  for (std::u32string& piece : pieces) {
    if (!letter || holds_relation(piece) || piece.empty() || !lone_letters(piece).empty()) continue;
    piece = core::utf8_to_scalars(*letter + " = ") + piece;
  }
  if (!std::ranges::all_of(pieces, [](const std::u32string& piece) { return holds_relation(piece); })) {
    return std::nullopt;
  }
  // x = 2 and x = 3 said of one letter lists its values, as a comma does.
  const bool one_letter_values = letter && std::ranges::all_of(pieces, [&](const std::u32string& piece) {
    return letter_defined_by(core::scalars_to_utf8(piece)) == letter && lone_letters(piece).size() == 1;
  });
  if (one_letter_values) std::ranges::fill(signs, kOrSign);
  std::u32string out = pieces.front();
  for (std::size_t k = 0; k < signs.size(); ++k) {
    out.push_back(U' ');
    out.append(signs[k]);
    out.push_back(U' ');
    out.append(pieces[k + 1]);
  }
  return out;
}

// The mark, besides the comma, that parts the members of a list in the
// notation: the one its points part their coordinates with (";" where the
// comma is the decimal mark), else ";" where the point is the decimal mark;
// none where neither holds.
std::optional<char32_t> list_separator_of(const core::Notation& notation) {
  const std::u32string separator = core::utf8_to_scalars(core::trimmed_utf8(notation.point_separator));
  if (separator.size() == 1 && separator.front() != U',') return separator.front();
  // Where the point is the decimal mark a semicolon can part nothing else.
  if (notation.decimal != ",") return U';';
  return std::nullopt;
}

// x = 2, x = 3 reads as x = 2 ∨ x = 3 (values of one unknown); x = 3, y = 1
// as x = 3 ∧ y = 1 (the answer of a system, or a system written on one
// line), and so does x = 3; y = 1 where the notation parts a list with ";".
// A part without a relation belongs to the part before it (x = 2,5 in a
// notation with a decimal comma).
std::optional<std::u32string> read_parting_commas(std::u32string_view line, const core::Notation& notation) {
  const std::optional<char32_t> separator = list_separator_of(notation);
  const std::vector<std::u32string_view> parts =
      separator ? split_outside_brackets(line, *separator, false) : std::vector<std::u32string_view>{line};
  std::vector<std::u32string> pieces;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::vector<std::u32string_view> members = split_outside_brackets(parts[k], U',', notation.decimal == ",");
    for (std::size_t m = 0; m < members.size(); ++m) {
      if (!pieces.empty() && !holds_relation(members[m])) {
        pieces.back().push_back(m == 0 ? *separator : U',');
        pieces.back().append(members[m]);
        continue;
      }
      pieces.emplace_back(members[m]);
    }
  }
  if (pieces.size() < 2 || pieces.size() > kAnswerSetValueLimit || !holds_relation(pieces.front())) {
    return std::nullopt;
  }
  std::u32string letters;
  bool one_unknown = true;
  for (std::u32string& piece : pieces) {
    piece = std::u32string(core::trim_unicode_white_space(piece));
    const std::u32string own = lone_letters(piece);
    if (own.size() != 1 || (!letters.empty() && own != letters)) one_unknown = false;
    if (letters.empty()) letters = own;
  }
  return join_pieces(pieces, one_unknown ? kOrSign : kAndSign);
}

}  // namespace

bool equal_but_ascii_case(std::string_view table, std::string_view text) {
  if (table.size() != text.size()) return false;
  for (std::size_t k = 0; k < table.size(); ++k) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(table[k]) != lower(text[k])) return false;
  }
  return true;
}


std::optional<std::string> single_unknown_of(std::string_view text) {
  const std::u32string letters = lone_letters(core::utf8_to_scalars(text));
  if (letters.size() != 1) return std::nullopt;
  return core::scalars_to_utf8(letters);
}

std::optional<AnswerLineReading> read_answer_line(std::string_view text, const core::Notation& notation,
                                                  std::string_view unknown) {
  if (!may_be_answer(text, notation)) return std::nullopt;
  const std::u32string unknown_letter = core::utf8_to_scalars(unknown.empty() ? std::string_view("x") : unknown);
  const std::u32string written = core::utf8_to_scalars(text);
  const std::u32string signs = with_signs_for_commands(written);
  const std::u32string_view line = core::trim_unicode_white_space(signs);
  if (line.empty()) return std::nullopt;
  if (is_no_solution_sentence(line, notation) || line == kEmptySet) return no_solution(unknown_letter);
  if (auto set = read_set_line(line, notation, unknown_letter)) return set;
  if (auto excluded = read_excluded_values(line, notation)) return excluded;
  if (line.find(kElementOf) != std::u32string_view::npos || line.find(kNotElementOf) != std::u32string_view::npos) {
    return std::nullopt;
  }
  std::optional<std::u32string> joined = read_joining_words(line, notation);
  if (!joined && line.find(kOrSign) == std::u32string_view::npos && line.find(kAndSign) == std::u32string_view::npos) {
    joined = read_parting_commas(line, notation);
  }
  if (joined) return AnswerLineReading{core::scalars_to_utf8(*joined), false, false};
  // The signs a LaTeX command wrote, spaced as the cases of a line are.
  if (signs != written) return AnswerLineReading{core::scalars_to_utf8(single_spaced(line)), false, false};
  return std::nullopt;
}

}  // namespace kelvra::app
