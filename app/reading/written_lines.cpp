#include "app/reading/written_lines.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/reading/line_patterns.h"
#include "core/parser/notation_rewrites.h"
#include "core/parser/tokenizer.h"
#include "core/rational.h"
#include "core/text/trim.h"
#include "core/text/unicode_classes.h"
#include "core/text/utf8.h"

namespace kelvra::app {
namespace {

constexpr char32_t kLineMinusSign = U'\u2212';  // −
constexpr char32_t kLinePlusMinus = U'\u00B1';  // ±
constexpr char32_t kLineAndSign = U'\u2227';    // ∧
constexpr char32_t kLineOrSign = U'\u2228';     // ∨
constexpr char32_t kLineTimesDot = U'\u00B7';   // ·

const re2::RE2& point_pattern(const core::Notation& notation) {
  // The notation's decimal mark chooses the coordinate's pattern, so that a
  // comma parts the coordinates only where it cannot be a decimal mark.
  static const re2::RE2 with_point(
      R"(\s*(?:([A-Z])\s*=\s*)?\(\s*([-−]?\d+(?:\.\d+)?(?:/\d+)?)\s*[;,]\s*([-−]?\d+(?:\.\d+)?(?:/\d+)?)\s*\)\s*)");
  static const re2::RE2 with_comma(
      R"(\s*(?:([A-Z])\s*=\s*)?\(\s*([-−]?\d+(?:,\d+)?(?:/\d+)?)\s*[;,]\s*([-−]?\d+(?:,\d+)?(?:/\d+)?)\s*\)\s*)");
  return compiled_line_pattern(notation.decimal == "," ? with_comma : with_point, "the pattern of a point");
}

const re2::RE2& check_line_pattern() {
  static const re2::RE2 pattern(R"(\s*(\pL)\s*=\s*\(([^()]*)\)\s*:(.*))");
  return compiled_line_pattern(pattern, "the pattern of a check line");
}

const re2::RE2& check_value_pattern() {
  static const re2::RE2 pattern(R"(([-−]?)(\d+)(?:[.,](\d+))?(?:/(\d+))?)");
  return compiled_line_pattern(pattern, "the pattern of a check value");
}

bool is_line_letter(char32_t c) {
  return core::is_ascii_letter(c) || (c >= U'\u00AA' && core::is_unicode_alphabetic(c));
}
bool is_line_opening_bracket(char32_t c) { return c == U'(' || c == U'[' || c == U'{'; }
bool is_line_closing_bracket(char32_t c) { return c == U')' || c == U']' || c == U'}'; }
bool is_line_sign(char32_t c) { return c == U'+' || c == U'-' || c == kLineMinusSign; }

std::size_t skip_line_white_space(std::u32string_view chars, std::size_t at) {
  while (at < chars.size() && core::is_unicode_white_space(chars[at])) ++at;
  return at;
}

// Whether the bracket at `open` follows, white space aside, a word whose
// call parts its arguments with commas.
bool bracket_opens_argument_list(std::u32string_view chars, std::size_t open) {
  std::size_t end = open;
  while (end > 0 && core::is_unicode_white_space(chars[end - 1])) --end;
  std::size_t start = end;
  while (start > 0 && core::is_ascii_letter(chars[start - 1])) --start;
  if (start == end) return false;
  std::string word;
  for (std::size_t at = start; at < end; ++at) word.push_back(static_cast<char>(chars[at]));
  return core::is_argument_list_word(word);
}

// 2,5 → 2.5, for a notation whose decimal mark is a comma.
void write_decimal_points(std::u32string& chars) {
  // One entry per bracket open at the current position: whether its commas
  // part arguments.
  std::vector<bool> argument_lists;
  for (std::size_t at = 0; at < chars.size(); ++at) {
    const char32_t c = chars[at];
    if (is_line_opening_bracket(c)) {
      argument_lists.push_back(c != U'[' && bracket_opens_argument_list(chars, at));
    } else if (is_line_closing_bracket(c)) {
      if (!argument_lists.empty()) argument_lists.pop_back();
    } else if (c == U',' && at > 0 && at + 1 < chars.size() && core::is_ascii_digit(chars[at - 1]) &&
               core::is_ascii_digit(chars[at + 1]) && (argument_lists.empty() || !argument_lists.back())) {
      chars[at] = U'.';
    }
  }
}

// Whether the number ending at `last` belongs to what stands before it: an
// exponent or a logarithm's base (x^2(…), log_2(8)), or a function's
// argument (log 2(8), sen 2(x)). A "·" after it would change the reading.
bool number_is_bound_before(std::u32string_view chars, std::size_t last) {
  std::size_t start = last;
  while (start > 0 && (core::is_ascii_digit(chars[start - 1]) || chars[start - 1] == U'.')) --start;
  while (start > 0 && core::is_unicode_white_space(chars[start - 1])) --start;
  if (start == 0) return false;
  const char32_t before = chars[start - 1];
  return before == U'^' || before == U'_' || core::is_ascii_letter(before);
}

// A letter that stands alone: no letter right before or after it (in sen x
// or mdc, the letters make a word) and no backslash before it.
bool is_lone_line_letter(std::u32string_view chars, std::size_t at) {
  if (!core::is_ascii_letter(chars[at])) return false;
  if (at > 0 && (core::is_ascii_letter(chars[at - 1]) || chars[at - 1] == U'\\')) return false;
  return at + 1 >= chars.size() || !core::is_ascii_letter(chars[at + 1]);
}

// The letters that stand alone in the line as unknowns: not before a bracket
// (a call, f(x)) and not before a prime (a derivative, f'(x)).
std::u32string unknowns_of_line(std::u32string_view chars) {
  std::u32string unknowns;
  for (std::size_t at = 0; at < chars.size(); ++at) {
    if (!is_lone_line_letter(chars, at)) continue;
    const std::size_t next = skip_line_white_space(chars, at + 1);
    const char32_t after = next < chars.size() ? chars[next] : char32_t{0};
    if (after != U'(' && after != U'\'' && after != U'\u2032') unknowns.push_back(chars[at]);
  }
  return unknowns;
}

// The products a line writes without a sign, written with "·":
// (x − 2)(x − 3), 2(x + 1), and x(x − 1) when x is an unknown of the line.
// A letter before a bracket is otherwise a function's name, as in f(x) = x³
// or f(2) = 8, and stays so. Exponents and logarithm bases keep their
// reading: x^2(x − 1), e^x(x + 1), log_2(8) and log_(2)(8) stay as written.
std::u32string write_explicit_products(std::u32string_view chars) {
  const std::u32string unknowns = unknowns_of_line(chars);
  std::u32string out;
  out.reserve(chars.size() + 8);
  std::vector<std::size_t> opened;
  for (std::size_t at = 0; at < chars.size(); ++at) {
    const char32_t c = chars[at];
    out.push_back(c);
    const bool raised_or_lowered = at > 0 && (chars[at - 1] == U'^' || chars[at - 1] == U'_');
    bool product = false;
    if (c == U'(') {
      opened.push_back(at);
    } else if (c == U')') {
      const bool base = !opened.empty() && opened.back() > 0 && chars[opened.back() - 1] == U'_';
      if (!opened.empty()) opened.pop_back();
      product = !base;
    } else if (core::is_ascii_digit(c)) {
      // Only a number's last digit can meet a bracket, so only then is the
      // number looked back over: asking at every digit would read a long
      // run of digits once per digit.
      product = at + 1 < chars.size() && chars[at + 1] == U'(' && !number_is_bound_before(chars, at);
    } else if (is_lone_line_letter(chars, at)) {
      product = !raised_or_lowered && unknowns.find(c) != std::u32string::npos;
    }
    if (!product) continue;
    // A number's digits run on: only the last one meets the bracket.
    const std::size_t next = core::is_ascii_digit(c) ? at + 1 : skip_line_white_space(chars, at + 1);
    if (next < chars.size() && chars[next] == U'(') {
      out.push_back(kLineTimesDot);
      at = next - 1;
    }
  }
  return out;
}

struct LineRelationSign {
  std::size_t start = 0;
  std::size_t end = 0;
};

// The relation signs outside brackets, in order; "<=" and ">=" are one sign.
std::vector<LineRelationSign> relation_signs_outside_brackets(std::u32string_view chars) {
  std::vector<LineRelationSign> signs;
  std::size_t depth = 0;
  for (std::size_t at = 0; at < chars.size(); ++at) {
    const char32_t c = chars[at];
    if (is_line_opening_bracket(c)) {
      ++depth;
    } else if (is_line_closing_bracket(c)) {
      if (depth > 0) --depth;
    } else if (depth == 0) {
      if (c == U'=' || c == U'≤' || c == U'≥' || c == U'≠') {
        signs.push_back({at, at + 1});
      } else if (c == U'<' || c == U'>') {
        const std::size_t end = at + 1 < chars.size() && chars[at + 1] == U'=' ? at + 2 : at + 1;
        signs.push_back({at, end});
        at = end - 1;
      }
    }
  }
  return signs;
}

// a = b = c → a = b ∧ b = c. A line with a sign but nothing on one of its
// sides is left as it is, and so is a line with a ";" the reading could not
// part: its equations are no chain (2x + y = 5; x − y = 1 is not
// 2x + y = 5; x − y = 5; x − y = 1).
std::u32string split_relation_chain(std::u32string chars) {
  if (chars.find(kLineAndSign) != std::u32string::npos || chars.find(kLineOrSign) != std::u32string::npos ||
      chars.find(U';') != std::u32string::npos) {
    return chars;
  }
  const std::vector<LineRelationSign> signs = relation_signs_outside_brackets(chars);
  if (signs.size() < 2) return chars;
  const std::u32string_view all(chars);
  std::vector<std::u32string_view> members;
  std::size_t from = 0;
  for (const LineRelationSign& sign : signs) {
    members.push_back(core::trim_unicode_white_space(all.substr(from, sign.start - from)));
    from = sign.end;
  }
  members.push_back(core::trim_unicode_white_space(all.substr(from)));
  for (const std::u32string_view member : members) {
    if (member.empty()) return chars;
  }
  std::u32string out;
  for (std::size_t k = 0; k < signs.size(); ++k) {
    if (k > 0) out.append(U" \u2227 ");
    out.append(members[k]);
    out.push_back(U' ');
    out.append(all.substr(signs[k].start, signs[k].end - signs[k].start));
    out.push_back(U' ');
    out.append(members[k + 1]);
  }
  return out;
}

// The line with every "±" written as one sign. A "±" that begins a side or a
// group is a sign of the number after it: "+" is then left out.
std::u32string with_one_sign(std::u32string_view chars, bool plus) {
  std::u32string out;
  out.reserve(chars.size());
  for (std::size_t at = 0; at < chars.size(); ++at) {
    if (chars[at] != kLinePlusMinus) {
      out.push_back(chars[at]);
      continue;
    }
    const std::u32string_view before = core::trim_unicode_white_space(out);
    constexpr std::u32string_view kSideStarts = U"([{=<>≤≥≠∧∨,;";
    const bool leading = before.empty() || kSideStarts.find(before.back()) != std::u32string_view::npos;
    if (!leading) {
      out.push_back(plus ? U'+' : U'-');
      continue;
    }
    if (!plus) out.push_back(U'-');
    at = skip_line_white_space(chars, at + 1) - 1;
  }
  return out;
}

// A general solution's parameter clause at the end of a line, ", k ∈ ℤ",
// "; n ∈ Z" or ", k integer" in the notation's word: the text before it and
// the parameter's letter.
struct ParameterTail {
  std::string head;
  std::string letter;
  bool in_words = false;
};

std::optional<ParameterTail> read_parameter_tail(std::string_view text, const core::Notation& notation) {
  // Most lines hold no set sign and no word after their last comma.
  if (text.find(',') == std::string_view::npos && text.find(';') == std::string_view::npos) return std::nullopt;
  static const re2::RE2 pattern(
      R"((?s)^(.*\S)\s*[,;]\s*([a-z])\s*(?:\x{2208}\s*(?:\x{2124}|Z|\\mathbb\s*\{?Z\}?)|(\pL+))\s*$)");
  std::string head;
  std::string letter;
  std::string word;
  if (!re2::RE2::FullMatch(text, compiled_line_pattern(pattern, "the pattern of a parameter clause"), &head, &letter,
                           &word)) {
    return std::nullopt;
  }
  if (!word.empty() && !equal_but_ascii_case(notation.answers.integer_word, word)) return std::nullopt;
  if (head.find(letter) == std::string::npos) return std::nullopt;
  return ParameterTail{std::move(head), std::move(letter), !word.empty()};
}

// Whether none of the rewrites of read_written_line changes `line`: it is
// well-formed UTF-8 (whose scalars write it back byte for byte), with no
// bracket a product could open before, no comma a decimal mark could be, no
// "±" and no "+" a minus follows, and at most one relation sign, so no chain.
// Most lines of a working are such, and are then passed on as written.
bool line_stays_as_written(std::string_view line, const core::Notation& notation) {
  if (line.find('(') != std::string_view::npos) return false;
  if (notation.decimal == "," && line.find(',') != std::string_view::npos) return false;
  std::size_t relations = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '=' || c == '<' || c == '>') ++relations;
    if (c == '+' && at + 1 < line.size() && (line[at + 1] == '-' || line.substr(at + 1).starts_with("\xE2\x88\x92"))) {
      return false;  // +- or +−
    }
  }
  constexpr std::string_view kCountedSigns[] = {"\xE2\x89\xA4", "\xE2\x89\xA5", "\xE2\x89\xA0"};  // ≤ ≥ ≠
  for (const std::string_view sign : kCountedSigns) {
    for (std::size_t at = line.find(sign); at != std::string_view::npos; at = line.find(sign, at + sign.size())) {
      ++relations;
    }
  }
  return relations < 2 && line.find("\xC2\xB1") == std::string_view::npos && core::is_valid_utf8(line);  // ±
}

// The members of a line parted by the notation's "or" word between white
// space, in any case, or by "∨": x ≈ 3.73 or x ≈ 0.27.
std::vector<std::string_view> rounded_members(std::string_view text, const core::Notation& notation) {
  std::vector<std::string_view> members;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t from = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text.substr(at).starts_with(kOrSignText)) {
      members.push_back(text.substr(from, at - from));
      at += kOrSignText.size();
      from = at;
      continue;
    }
    if (!blank(text[at])) {
      ++at;
      continue;
    }
    std::size_t start = at;
    while (start < text.size() && blank(text[start])) ++start;
    std::size_t end = start;
    while (end < text.size() && !blank(text[end])) ++end;
    const std::string_view word = text.substr(start, end - start);
    if (end < text.size() && !word.empty() && equal_but_ascii_case(notation.answers.or_word, word)) {
      members.push_back(text.substr(from, at - from));
      from = end;
      at = end;
    } else {
      at = start;
    }
  }
  members.push_back(text.substr(from));
  return members;
}

}  // namespace

std::string point_relations_text(std::string_view x, std::string_view y) {
  return "x = " + std::string(x) + " " + std::string(kAndSignText) + " y = " + std::string(y);
}

std::string written_line_to_expression(std::string_view text, const core::Notation& notation) {
  return written_line_to_expression(text, notation, kAnswerUnknown);
}

std::string written_line_to_expression(std::string_view text, const core::Notation& notation,
                                       std::string_view unknown) {
  return read_written_line(text, notation, unknown).expression;
}

WrittenExpression read_written_line(std::string_view text, const core::Notation& notation, std::string_view unknown) {
  // The parameter clause is the whole line's: x = π/4 + 2kπ ∨ x = −π/4 + 2kπ,
  // k ∈ ℤ, and x = ±π/4 + 2kπ, k ∈ ℤ, are read without it, their families
  // joined, and it is written once after them.
  if (auto tail = read_parameter_tail(text, notation)) {
    WrittenExpression head = read_written_line(tail->head, notation, unknown);
    if (tail->in_words || head.expression.find(kOrSignText) != std::string::npos) {
      head.expression += ", " + tail->letter + " \xE2\x88\x88 \xE2\x84\xA4";  // ∈ ℤ
      return head;
    }
  }
  if (const auto point = read_point_text(text, notation)) {
    std::string x = point->x;
    std::string y = point->y;
    if (notation.decimal == ",") {
      std::replace(x.begin(), x.end(), ',', '.');
      std::replace(y.begin(), y.end(), ',', '.');
    }
    return WrittenExpression{point_relations_text(x, y), std::nullopt};
  }
  std::optional<AnswerLineReading> answer = read_answer_line(text, notation, unknown);
  if (const std::string_view line = answer ? std::string_view(answer->text) : text;
      line_stays_as_written(line, notation)) {
    std::string expression(line);
    return WrittenExpression{std::move(expression), std::move(answer)};
  }
  std::u32string chars = core::utf8_to_scalars(answer ? std::string_view(answer->text) : text);
  if (notation.decimal == ",") write_decimal_points(chars);
  chars = split_relation_chain(write_explicit_products(chars));
  core::write_typed_plus_minus(chars);
  if (chars.find(kLinePlusMinus) != std::u32string::npos) {
    std::u32string both = with_one_sign(chars, true);
    both.append(U" \u2228 ");
    both.append(with_one_sign(chars, false));
    chars = std::move(both);
  }
  return WrittenExpression{core::scalars_to_utf8(chars), std::move(answer)};
}

std::optional<std::vector<std::string>> interval_union_members(std::string_view expression) {
  // Most texts join nothing by ∨.
  if (expression.find(kOrSignText) == std::string_view::npos) return std::nullopt;
  const std::u32string chars = core::utf8_to_scalars(expression);
  if (chars.find(kLineAndSign) != std::u32string::npos) return std::nullopt;
  std::vector<std::u32string> members;
  for (std::size_t from = 0;;) {
    const std::size_t at = chars.find(kLineOrSign, from);
    members.emplace_back(core::trim_unicode_white_space(std::u32string_view(chars).substr(from, at - from)));
    if (at == std::u32string::npos) break;
    from = at + 1;
  }
  if (members.size() > kAnswerSetValueLimit) return std::nullopt;
  bool bounded = false;
  std::vector<std::string> out;
  for (std::u32string& member : members) {
    const std::vector<LineRelationSign> signs = relation_signs_outside_brackets(member);
    if (signs.empty() || signs.size() > 2) return std::nullopt;
    if (signs.size() == 2) {
      for (const LineRelationSign& sign : signs) {
        const char32_t c = member[sign.start];
        if (c != U'<' && c != U'>' && c != U'≤' && c != U'≥') return std::nullopt;
      }
      bounded = true;
      member = split_relation_chain(std::move(member));
    }
    out.push_back(core::scalars_to_utf8(member));
  }
  if (!bounded) return std::nullopt;
  return out;
}

std::optional<PointReading> read_point_text(std::string_view text, const core::Notation& notation) {
  // Every point is written in brackets; most lines have none.
  if (text.find('(') == std::string_view::npos) return std::nullopt;
  std::string name;
  PointReading point;
  if (!re2::RE2::FullMatch(text, point_pattern(notation), &name, &point.x, &point.y)) return std::nullopt;
  if (!name.empty()) point.name = std::move(name);
  return point;
}

bool rounds_to(double value, double written, std::size_t places) {
  const double unit = std::pow(10.0, -static_cast<double>(places));
  return std::abs(value - written) <= 0.5 * unit * (1 + kRoundingSlack) + kRoundingSlack * unit;
}

std::optional<RoundedAnswer> read_rounded_answer(std::string_view text, const core::Notation& notation) {
  // ≈ or ≃ between a letter and a number.
  if (text.find("\xE2\x89") == std::string_view::npos) return std::nullopt;
  static const re2::RE2 pattern(
      R"(\s*(\pL)\s*(?:\x{2248}|\x{2243})\s*(\x{00B1}|\+[-\x{2212}])?\s*([-\x{2212}]?)(\d+)(?:([.,])(\d+))?\s*)");
  RoundedAnswer answer;
  std::size_t members = 0;
  for (const std::string_view member : rounded_members(text, notation)) {
    if (++members > kAnswerSetValueLimit) return std::nullopt;
    std::string letter;
    std::string plus_minus;
    std::string sign;
    std::string whole;
    std::string mark;
    std::string places;
    if (!re2::RE2::FullMatch(member, compiled_line_pattern(pattern, "the pattern of a rounded answer"), &letter,
                             &plus_minus, &sign, &whole, &mark, &places)) {
      return std::nullopt;
    }
    if (!mark.empty() && mark != notation.decimal) return std::nullopt;
    if (!answer.letter.empty() && letter != answer.letter) return std::nullopt;
    answer.letter = std::move(letter);
    const std::string digits = whole + (places.empty() ? "" : "." + places);
    if (!plus_minus.empty()) {
      // ±a is both values, and stands alone: ±−a writes nothing more.
      if (!sign.empty() || members > 1) return std::nullopt;
      answer.plus_minus = true;
      answer.values.push_back(RoundedValue{digits, places.size()});
      answer.values.push_back(RoundedValue{"-" + digits, places.size()});
      continue;
    }
    if (answer.plus_minus) return std::nullopt;
    answer.values.push_back(RoundedValue{(sign.empty() ? "" : "-") + digits, places.size()});
  }
  if (answer.values.empty()) return std::nullopt;
  return answer;
}

std::optional<CheckLineReading> read_check_line(std::string_view text) {
  std::string letter;
  std::string value;
  std::string working;
  if (!re2::RE2::FullMatch(text, check_line_pattern(), &letter, &value, &working)) return std::nullopt;
  CheckLineReading reading{.letter = std::move(letter), .value = core::trimmed_utf8(value)};
  if (reading.value.empty()) return std::nullopt;
  const std::u32string chars = core::utf8_to_scalars(working);
  const std::u32string_view all(chars);
  std::size_t from = 0;
  while (true) {
    const std::size_t sign = all.find(U'=', from);
    std::string part = core::trimmed_utf8(all.substr(from, sign == std::u32string_view::npos ? sign : sign - from));
    if (part.empty()) return std::nullopt;
    reading.working.push_back(std::move(part));
    if (sign == std::u32string_view::npos) break;
    from = sign + 1;
  }
  return reading;
}

bool line_mentions_letter(std::string_view text, std::string_view letter) {
  const std::u32string letter_chars = core::utf8_to_scalars(letter);
  if (letter_chars.empty()) return false;
  const std::u32string chars = core::utf8_to_scalars(text);
  for (std::size_t at = chars.find(letter_chars.front()); at != std::u32string::npos;
       at = chars.find(letter_chars.front(), at + 1)) {
    const bool letter_before = at > 0 && is_line_letter(chars[at - 1]);
    const bool letter_after = at + 1 < chars.size() && is_line_letter(chars[at + 1]);
    if (!letter_before && !letter_after) return true;
  }
  return false;
}

std::optional<core::BoundedRational> read_check_value(std::string_view text) {
  std::string minus;
  std::string whole;
  std::string decimals;
  std::string denominator;
  if (!re2::RE2::FullMatch(text, check_value_pattern(), &minus, &whole, &decimals, &denominator)) return std::nullopt;
  auto written = core::rational_from_decimal_text(decimals.empty() ? whole : whole + "." + decimals);
  if (!written) return std::nullopt;
  if (!denominator.empty()) {
    auto under = core::rational_from_parts(denominator, "1");
    if (!under || core::rational_is_zero(*under)) return std::nullopt;
    written = core::rational_divide(*written, *under);
    if (!written) return std::nullopt;
  }
  return minus.empty() ? *written : core::rational_negate(*written);
}

std::vector<std::string> read_zero_product_factors(std::string_view text) {
  const std::u32string chars = core::utf8_to_scalars(text);
  const std::u32string_view all(chars);
  const std::size_t equals = all.find(U'=');
  if (equals == std::u32string_view::npos || all.find(U'=', equals + 1) != std::u32string_view::npos) return {};
  // x(x − 1) <= 0 is an inequality, as x(x − 1) ≤ 0 is.
  if (all.find_first_of(U"<>") != std::u32string_view::npos) return {};
  const std::u32string_view left = core::trim_unicode_white_space(all.substr(0, equals));
  const std::u32string_view right = core::trim_unicode_white_space(all.substr(equals + 1));
  std::u32string_view side;
  if (right == U"0") {
    side = left;
  } else if (left == U"0") {
    side = right;
  } else {
    return {};
  }

  // A run that ends in a function's name opens a call at the next bracket:
  // sin(x) is one factor, never sin times (x).
  const auto ends_in_call = [](std::u32string_view run) {
    auto tokens = core::scalar_tokenize(core::scalars_to_utf8(run));
    return tokens && !tokens->empty() &&
           (tokens->back().kind == core::ScalarTokenKind::Trig || tokens->back().kind == core::ScalarTokenKind::Function);
  };
  bool in_call = false;

  std::vector<std::string> factors;
  const auto keep = [&factors](std::u32string_view factor) {
    factor = core::trim_unicode_white_space(factor);
    for (const char32_t c : factor) {
      if (is_line_letter(c)) {
        factors.push_back(core::scalars_to_utf8(factor));
        return;
      }
    }
  };
  std::size_t depth = 0;
  std::size_t run_start = !side.empty() && is_line_sign(side.front()) ? 1 : 0;
  std::size_t group_start = 0;
  for (std::size_t at = run_start; at < side.size(); ++at) {
    const char32_t c = side[at];
    if (c == U'/' || c == U':' || c == U'÷') return {};
    if (c == U'(') {
      if (depth == 0) {
        in_call = ends_in_call(side.substr(run_start, at - run_start));
        if (!in_call) keep(side.substr(run_start, at - run_start));
        group_start = at;
      }
      ++depth;
    } else if (c == U')') {
      if (depth == 0) return {};
      if (--depth == 0 && !in_call) {
        keep(side.substr(group_start, at + 1 - group_start));
        run_start = at + 1;
      }
    } else if (depth > 0) {
      continue;
    } else if (is_line_sign(c)) {
      return {};
    } else if (c == U'*' || c == kLineTimesDot || c == U'×') {
      keep(side.substr(run_start, at - run_start));
      run_start = at + 1;
    } else if (c == U'^' && at + 1 < side.size() && core::is_ascii_digit(side[at + 1])) {
      keep(side.substr(run_start, at - run_start));
      while (at + 1 < side.size() && core::is_ascii_digit(side[at + 1])) ++at;
      run_start = at + 1;
    }
  }
  if (depth > 0) return {};
  keep(side.substr(run_start));
  if (factors.size() < 2) return {};
  return factors;
}

std::optional<std::string> continued_step_text(std::string_view text) {
  const std::string line = core::trimmed_utf8(text);
  if (!line.starts_with('=')) return std::nullopt;
  std::string rest = core::trimmed_utf8(std::string_view(line).substr(1));
  if (rest.empty() || relation_pattern_matches(rest)) return std::nullopt;
  return rest;
}

std::optional<std::string> letter_defined_by(std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string letter = core::trimmed_utf8(text.substr(0, equals));
  const std::string value = core::trimmed_utf8(text.substr(equals + 1));
  const bool one_letter = letter.size() == 1 && std::isalpha(static_cast<unsigned char>(letter.front())) != 0;
  if (!one_letter || value.empty() || relation_pattern_matches(value)) return std::nullopt;
  return letter;
}

bool relation_pattern_matches(std::string_view text) {
  static const re2::RE2 pattern("[=<>≤≥≠]");
  return re2::RE2::PartialMatch(text, compiled_line_pattern(pattern, "the pattern of a relation"));
}

bool inequality_pattern_matches(std::string_view text) {
  static const re2::RE2 pattern("[<>≤≥]");
  return re2::RE2::PartialMatch(text, compiled_line_pattern(pattern, "the pattern of an inequality"));
}

bool unit_pattern_matches(std::string_view text) {
  static const re2::RE2 pattern(R"((?i)[\d)]\s*(?:cm|mm|km|dm|kg|mg|ml|cl|dl|kz)(?:[^\p{L}]|\z))");
  return re2::RE2::PartialMatch(text, compiled_line_pattern(pattern, "the pattern of a unit"));
}

}  // namespace kelvra::app
