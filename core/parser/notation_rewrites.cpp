#include "core/parser/notation_rewrites.h"

#include <cstring>
#include <span>

#include "core/parser/word_lists.h"
#include "core/text/unicode_classes.h"

namespace kelvra::core {
namespace {

struct Replacement {
  std::string_view find;
  std::string_view replace;
  // Whether the pattern holds a backslash: it cannot be found in a text
  // without one. Known when the tables are compiled, so a pass over a table
  // searches no pattern for it.
  bool backslash = find.find('\\') != std::string_view::npos;
};

// The order inside each table matters: a longer command comes before its
// prefixes (\cdots before \cdot, \leqslant before \leq before \le), \left
// disappears before \le could turn it into ≤ft, and the \operatorname,
// \text and \mathrm forms come before the bare commands.
constexpr Replacement kSignsAndRelations[] = {
    {"\\cdots", "…"},
    {"\\ldots", "…"},
    {"\\dots", "…"},
    {"...", "…"},
    {"\\lvert", "|"},
    {"\\rvert", "|"},
    {"\\vert", "|"},
    {"\\left", ""},
    {"\\right", ""},
    {"\\cdot", "*"},
    {"\\times", "*"},
    {"\\leqslant", "≤"},
    {"\\geqslant", "≥"},
    {"\\leq", "≤"},
    {"\\geq", "≥"},
    {"\\neq", "≠"},
    {"\\le", "≤"},
    {"\\ge", "≥"},
    {"\\ne", "≠"},
    {"\\div", "÷"},
    {"\\sqrt", "√"},
    {"\\%", "%"},
    {"\\operatorname{mmc}", "mmc"},
    {"\\operatorname{mdc}", "mdc"},
    {"\\text{mmc}", "mmc"},
    {"\\text{mdc}", "mdc"},
    {"\\mathrm{mmc}", "mmc"},
    {"\\mathrm{mdc}", "mdc"},
    {"m.m.c.", "mmc"},
    {"m.d.c.", "mdc"},
    {"\\operatorname{lcm}", "lcm"},
    {"\\operatorname{gcd}", "gcd"},
    {"\\text{lcm}", "lcm"},
    {"\\text{gcd}", "gcd"},
    {"\\mathrm{lcm}", "lcm"},
    {"\\mathrm{gcd}", "gcd"},
    {"\\gcd", "gcd"},
    {"\\land", "∧"},
    {"\\wedge", "∧"},
    {"\\lor", "∨"},
    {"\\vee", "∨"},
};

constexpr Replacement kTrigonometryAndDegrees[] = {
    {"\\operatorname{sen}", " sen "},
    {"\\operatorname{sin}", " sen "},
    {"\\operatorname{cos}", " cos "},
    {"\\operatorname{tg}", " tg "},
    {"\\operatorname{tan}", " tg "},
    {"\\mathrm{sen}", " sen "},
    {"\\mathrm{tg}", " tg "},
    {"\\text{sen}", " sen "},
    {"\\text{tg}", " tg "},
    {"\\sin", " sen "},
    {"\\cos", " cos "},
    {"\\tan", " tg "},
    {"\\sen", " sen "},
    {"\\tg", " tg "},
    {"{}^{\\circ}", "°"},
    {"^{\\circ}", "°"},
    {"^\\circ", "°"},
    {"\\circ", "°"},
    {"\\degree", "°"},
};

constexpr Replacement kLettersAndFunctions[] = {
    {"\\alpha", "α"},
    {"\\beta", "β"},
    {"\\vartheta", "θ"},
    {"\\theta", "θ"},
    {"\\gamma", "γ"},
    {"\\lambda", "λ"},
    {"\\mu", "μ"},
    {"\\varphi", "φ"},
    {"\\phi", "φ"},
    {"\\omega", "ω"},
    {"\\pi", "π"},
    {"\\operatorname{cotg}", " cotg "},
    {"\\operatorname{cotan}", " cotg "},
    {"\\operatorname{cosec}", " cosec "},
    {"\\operatorname{cossec}", " cosec "},
    {"\\operatorname{arcsen}", " arcsen "},
    {"\\operatorname{arctg}", " arctg "},
    {"\\operatorname{sec}", " sec "},
    {"\\arcsin", " arcsen "},
    {"\\arccos", " arccos "},
    {"\\arctan", " arctg "},
    {"\\cot", " cotg "},
    {"\\csc", " cosec "},
    {"\\sec", " sec "},
    {"\\ln", " ln "},
    {"\\exp", " exp "},
    // A space before only, so that \log_2 becomes " log_2".
    {"\\log", " log"},
    {"\\mathrm{e}", "ℯ"},
    {"\\text{e}", "ℯ"},
    {"\\operatorname{e}", "ℯ"},
    {"\\binom", "comb"},
};

constexpr char32_t kSuperscriptN = U'\u207F';      // ⁿ
constexpr char32_t kPlusMinusSign = U'\u00B1';     // ±
constexpr char32_t kMinusSign = U'\u2212';         // −
constexpr char32_t kSuperscriptMinus = U'\u207B';  // ⁻
constexpr char32_t kSubscriptK = U'\u2096';        // ₖ

// Where `pattern` next occurs from `from`. A LaTeX item is full of
// backslashes and every command pattern starts with one, so the second byte
// is compared before the whole pattern: about a hundred passes over a long
// item then cost little more than scanning for the backslashes.
std::size_t find_pattern(std::string_view text, std::string_view pattern, std::size_t from) {
  if (pattern.size() > text.size()) return std::string_view::npos;
  const std::size_t last_start = text.size() - pattern.size();
  while (from <= last_start) {
    const void* hit = std::memchr(text.data() + from, pattern.front(), last_start - from + 1);
    if (hit == nullptr) return std::string_view::npos;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (pattern.size() == 1 || (text[at + 1] == pattern[1] && text.substr(at, pattern.size()) == pattern)) return at;
    from = at + 1;
  }
  return std::string_view::npos;
}

// Replaces every occurrence, left to right without overlap; the replaced
// text is not searched again. No new text is made when nothing occurs.
void replace_all(std::string& text, std::string_view find, std::string_view replace) {
  std::size_t at = find_pattern(text, find, 0);
  if (at == std::string_view::npos) return;
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  while (at != std::string_view::npos) {
    out.append(text, from, at - from);
    out.append(replace);
    from = at + find.size();
    at = find_pattern(text, find, from);
  }
  out.append(text, from, std::string::npos);
  text = std::move(out);
}

void replace_each(std::string& text, std::span<const Replacement> table) {
  // No replacement writes a backslash, so a text without one stays without
  // one and every command pattern can be passed over.
  bool has_backslash = text.find('\\') != std::string::npos;
  for (const Replacement& pair : table) {
    if (!has_backslash && pair.backslash) continue;
    replace_all(text, pair.find, pair.replace);
    if (has_backslash) has_backslash = text.find('\\') != std::string::npos;
  }
}

std::optional<char> subscript_digit(char32_t c) {
  if (c >= U'\u2080' && c <= U'\u2089') return static_cast<char>('0' + (c - U'\u2080'));
  return std::nullopt;
}

// A counting prefix in superscripts starts a word: the character before it
// is no letter, digit or closing sign that it could be an exponent of.
bool starts_counting_word(std::u32string_view chars, std::size_t at) {
  if (at == 0) return true;
  const char32_t before = chars[at - 1];
  if (is_ascii_letter(before) || is_ascii_digit(before)) return false;
  if (before == U'!' || before == U')' || before == U']' || before == U'}') return false;
  return !is_unicode_alphabetic(before) && !is_unicode_numeric(before);
}

void append_ascii(std::u32string& out, std::string_view text) {
  for (const char c : text) out.push_back(static_cast<char32_t>(static_cast<unsigned char>(c)));
}

void append_count_call(std::u32string& out, CountingKind kind, bool repetition, std::u32string_view n,
                       std::u32string_view k) {
  out.push_back(U' ');
  if (kind == CountingKind::Combinations) {
    append_ascii(out, "comb");
  } else {
    append_ascii(out, repetition ? "arrrep" : "arr");
  }
  out.push_back(U'(');
  out.append(n);
  out.push_back(U',');
  out.append(k);
  out.push_back(U')');
  out.push_back(U' ');
}

std::size_t skip_white_space(std::u32string_view chars, std::size_t at) {
  while (at < chars.size() && is_unicode_white_space(chars[at])) ++at;
  return at;
}

// ⁵C₂: superscript n, a counting letter, an optional "'", subscript k.
// Answers the position after the form when it is complete.
std::optional<std::size_t> read_superscript_count(std::u32string_view chars, std::size_t at, std::u32string& out) {
  std::u32string n;
  std::size_t p = at;
  for (; p < chars.size(); ++p) {
    if (const auto digit = superscript_digit(chars[p])) {
      n.push_back(static_cast<char32_t>(*digit));
    } else if (chars[p] == kSuperscriptN) {
      n.push_back(U'n');
    } else {
      break;
    }
  }
  if (n.empty() || p >= chars.size()) return std::nullopt;
  const auto kind = counting_letter_kind(chars[p]);
  if (!kind) return std::nullopt;
  ++p;
  const bool repetition = p < chars.size() && chars[p] == U'\'';
  if (repetition) ++p;
  std::u32string k;
  for (; p < chars.size(); ++p) {
    if (const auto digit = subscript_digit(chars[p])) {
      k.push_back(static_cast<char32_t>(*digit));
    } else if (chars[p] == kSubscriptK) {
      k.push_back(U'k');
    } else {
      break;
    }
  }
  if (k.empty()) return std::nullopt;
  append_count_call(out, *kind, repetition, n, k);
  return p;
}

// {}^{n}C_{k}, starting at the "{" of the empty group.
std::optional<std::size_t> read_latex_count(std::u32string_view chars, std::size_t at, std::u32string& out) {
  std::size_t p = skip_white_space(chars, at + 2);
  if (p >= chars.size() || chars[p] != U'^') return std::nullopt;
  const auto n = read_brace_argument(chars, p + 1);
  if (!n) return std::nullopt;
  p = skip_white_space(chars, n->next);
  if (p >= chars.size()) return std::nullopt;
  const auto kind = counting_letter_kind(chars[p]);
  if (!kind) return std::nullopt;
  ++p;
  const bool repetition = p < chars.size() && chars[p] == U'\'';
  if (repetition) ++p;
  if (p >= chars.size() || chars[p] != U'_') return std::nullopt;
  const auto k = read_brace_argument(chars, p + 1);
  if (!k) return std::nullopt;
  append_count_call(out, *kind, repetition, n->text, k->text);
  return k->next;
}

// ⁵C₂ → " comb(5,2) ", ⁿA'ₖ → " arrrep(n,k) ", {}^{n+1}C_{k} → " comb(n+1,k) ".
std::u32string counting_prefixes(std::u32string_view chars) {
  std::u32string out;
  out.reserve(chars.size() + 16);
  std::size_t at = 0;
  while (at < chars.size()) {
    const char32_t c = chars[at];
    std::optional<std::size_t> next;
    if ((superscript_digit(c) || c == kSuperscriptN) && starts_counting_word(chars, at)) {
      next = read_superscript_count(chars, at, out);
    } else if (c == U'{' && at + 2 < chars.size() && chars[at + 1] == U'}') {
      next = read_latex_count(chars, at, out);
    }
    if (next) {
      at = *next;
    } else {
      out.push_back(c);
      ++at;
    }
  }
  return out;
}

std::u32string superscript_exponents(std::u32string_view chars) {
  std::u32string out;
  out.reserve(chars.size() + 8);
  std::size_t at = 0;
  while (at < chars.size()) {
    const bool minus = chars[at] == kSuperscriptMinus;
    const std::size_t run_start = minus ? at + 1 : at;
    std::size_t run_end = run_start;
    while (run_end < chars.size() && superscript_digit(chars[run_end])) ++run_end;
    if (run_end == run_start) {
      out.push_back(chars[at]);
      ++at;
      continue;
    }
    append_ascii(out, "^(");
    if (minus) out.push_back(U'-');
    for (std::size_t i = run_start; i < run_end; ++i) {
      out.push_back(static_cast<char32_t>(*superscript_digit(chars[i])));
    }
    out.push_back(U')');
    at = run_end;
  }
  return out;
}

bool matches_at(std::u32string_view chars, std::size_t at, std::u32string_view pattern) {
  return chars.substr(at, pattern.size()) == pattern;
}

// The order of a derivative: "^" and one digit, or "^" with a bracketed
// digit, as in ^(2) or ^{2}. Anything else reads as order 1 and leaves the
// "^" unread.
char32_t read_derivative_order(std::u32string_view chars, std::size_t& at) {
  if (at >= chars.size() || chars[at] != U'^') return U'1';
  if (at + 1 < chars.size() && is_ascii_digit(chars[at + 1])) {
    at += 2;
    return chars[at - 1];
  }
  if (at + 3 < chars.size() && (chars[at + 1] == U'(' || chars[at + 1] == U'{') && is_ascii_digit(chars[at + 2]) &&
      (chars[at + 3] == U')' || chars[at + 3] == U'}')) {
    at += 4;
    return chars[at - 2];
  }
  return U'1';
}

void append_derivative(std::u32string& out, char32_t order, char32_t variable, std::optional<char32_t> function) {
  out.push_back(kDerivativeMarker);
  out.push_back(order);
  out.push_back(variable);
  if (function) {
    out.push_back(U'(');
    out.push_back(*function);
    out.push_back(U')');
  }
}

// \frac{d<order><f>}{d<x><order>}
std::optional<std::size_t> read_fraction_derivative(std::u32string_view chars, std::size_t at, std::u32string& out) {
  if (!matches_at(chars, at, U"\\frac{d")) return std::nullopt;
  std::size_t p = at + 7;
  const char32_t top_order = read_derivative_order(chars, p);
  std::optional<char32_t> function;
  if (p < chars.size() && is_ascii_letter(chars[p])) function = chars[p++];
  if (!matches_at(chars, p, U"}{d")) return std::nullopt;
  p += 3;
  if (p >= chars.size() || !is_ascii_letter(chars[p])) return std::nullopt;
  const char32_t variable = chars[p++];
  const char32_t bottom_order = read_derivative_order(chars, p);
  if (p >= chars.size() || chars[p] != U'}') return std::nullopt;
  if (top_order != bottom_order) return std::nullopt;
  append_derivative(out, top_order, variable, function);
  return p + 1;
}

// d<order><f>/d<x><order>, at a "d" that does not end a word or a command.
std::optional<std::size_t> read_slash_derivative(std::u32string_view chars, std::size_t at, std::u32string& out) {
  if (chars[at] != U'd') return std::nullopt;
  if (at > 0 && (is_ascii_letter(chars[at - 1]) || chars[at - 1] == U'\\')) return std::nullopt;
  std::size_t p = at + 1;
  const char32_t top_order = read_derivative_order(chars, p);
  std::optional<char32_t> function;
  if (p + 1 < chars.size() && is_ascii_letter(chars[p]) && chars[p + 1] == U'/') function = chars[p++];
  if (!matches_at(chars, p, U"/d")) return std::nullopt;
  p += 2;
  if (p >= chars.size() || !is_ascii_letter(chars[p])) return std::nullopt;
  const char32_t variable = chars[p++];
  const char32_t bottom_order = read_derivative_order(chars, p);
  if (top_order != bottom_order) return std::nullopt;
  append_derivative(out, top_order, variable, function);
  return p;
}

std::u32string leibniz_derivatives(std::u32string_view chars) {
  std::u32string out;
  out.reserve(chars.size());
  std::size_t at = 0;
  while (at < chars.size()) {
    auto next = read_fraction_derivative(chars, at, out);
    if (!next) next = read_slash_derivative(chars, at, out);
    if (next) {
      at = *next;
    } else {
      out.push_back(chars[at]);
      ++at;
    }
  }
  return out;
}

// Whether only the rewrites that look for no command can change `text`: it
// is plain ASCII, with no backslash (every other table pattern starts with
// one, or with a character outside ASCII), no "{}" (a counting prefix), no
// "d" (a derivative) and no "+-" (a typed ±). No rewrite that applies to
// such a text writes any of these, so every later pass leaves it as it is.
bool only_plain_rewrites_apply(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\\' || c == 'd') return false;
  }
  return text.find("{}") == std::string_view::npos && text.find("+-") == std::string_view::npos;
}

// Whether the text holds "+-" or "+−": most texts hold neither.
bool holds_typed_plus_minus(std::string_view text) {
  return text.find("+-") != std::string_view::npos || text.find("+\xE2\x88\x92") != std::string_view::npos;
}

std::string well_formed(std::string_view text) {
  return is_valid_utf8(text) ? std::string(text) : utf8_lossy(text);
}

}  // namespace

std::optional<BraceArgument> read_brace_argument(std::u32string_view chars, std::size_t position) {
  const std::size_t at = skip_white_space(chars, position);
  if (at >= chars.size()) return std::nullopt;
  if (chars[at] != U'{') return BraceArgument{std::u32string(1, chars[at]), at + 1};
  const std::size_t close = chars.find(U'}', at + 1);
  if (close == std::u32string_view::npos) return std::nullopt;
  return BraceArgument{std::u32string(chars.substr(at + 1, close - at - 1)), close + 1};
}

void write_typed_plus_minus(std::u32string& chars) {
  for (std::size_t at = chars.find(U'+'); at != std::u32string::npos; at = chars.find(U'+', at + 1)) {
    if (at + 1 < chars.size() && (chars[at + 1] == U'-' || chars[at + 1] == kMinusSign)) {
      chars.replace(at, 2, 1, kPlusMinusSign);
    }
  }
}

std::string write_typed_plus_minus(std::string_view text) {
  if (!holds_typed_plus_minus(text)) return std::string(text);
  std::u32string chars = utf8_to_scalars(text);
  write_typed_plus_minus(chars);
  return scalars_to_utf8(chars);
}

std::string rewrite_superscript_exponents(std::string_view text) {
  return scalars_to_utf8(superscript_exponents(utf8_to_scalars(text)));
}

std::string rewrite_leibniz_derivatives(std::string_view text) {
  return scalars_to_utf8(leibniz_derivatives(utf8_to_scalars(text)));
}

std::string normalize_item_notation(std::string_view input) {
  if (only_plain_rewrites_apply(input)) {
    std::string text(input);
    for (const Replacement& pair : kSignsAndRelations) {
      if (!pair.backslash) replace_all(text, pair.find, pair.replace);
    }
    return text;
  }
  std::string text = well_formed(input);
  replace_each(text, kSignsAndRelations);
  replace_all(text, "−", "-");
  replace_all(text, "\\,", " ");
  // Each pattern is a \text command, and no replacement writes a backslash.
  if (text.find('\\') != std::string::npos) {
    for (const std::string& word : collect_notation_of_words()) {
      const std::string spaced = " " + word + " ";
      replace_all(text, "\\text{" + word + "}", spaced);
      replace_all(text, "\\text{" + spaced + "}", spaced);
    }
  }
  replace_each(text, kTrigonometryAndDegrees);
  replace_all(text, "º", "°");
  replace_each(text, kLettersAndFunctions);
  replace_all(text, "′", "'");
  replace_all(text, "″", "''");
  std::u32string chars = utf8_to_scalars(text);
  write_typed_plus_minus(chars);
  return scalars_to_utf8(leibniz_derivatives(superscript_exponents(counting_prefixes(chars))));
}

std::string prepare_differential_text(std::string_view input) {
  std::string text = well_formed(input);
  replace_all(text, "\\mathrm{d}", "d");
  replace_all(text, "\\,", " ");
  const std::u32string chars = leibniz_derivatives(superscript_exponents(utf8_to_scalars(text)));
  // Every test looks at the characters as they were, not at markers already
  // written: in "dd(" the second "d" follows a letter.
  std::u32string out = chars;
  for (std::size_t at = 0; at < chars.size(); ++at) {
    if (chars[at] != U'd') continue;
    if (at > 0 && (is_ascii_letter(chars[at - 1]) || chars[at - 1] == U'\\')) continue;
    if (at + 1 >= chars.size()) continue;
    const char32_t next = chars[at + 1];
    const bool lone_letter = is_ascii_letter(next) && !(at + 2 < chars.size() && is_ascii_letter(chars[at + 2]));
    if (next == U'(' || lone_letter) out[at] = kDifferentialMarker;
  }
  return scalars_to_utf8(out);
}

}  // namespace kelvra::core
