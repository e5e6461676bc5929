/*
 * Turns the JSON reading of a page into exercises of lines, with the page's drawings and the
 * elements it could not read set apart. An element's text is cut into rows, the prose of a text
 * element is wrapped in \text, clean_reading_latex drops the math delimiters, split_into_choices
 * parts the row at words, spaces and arrows, and line_text gives a mathematics choice the
 * marking's spelling. That order matters: the delimiters tell prose from mathematics, so they go
 * after the prose is wrapped. PageReader carries what outlives one element: the result, whose last
 * exercise takes new lines, and the running number of choices. The character scanners work on
 * UTF-32 text, while the functions around them take and return UTF-8.
 */
#include "app/reading/page_reading.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "app/reading/line_patterns.h"
#include "app/reading/written_lines.h"
#include "core/numeric.h"
#include "core/parser/item_reader.h"
#include "core/parser/tokenizer.h"
#include "core/text/replace.h"
#include "core/text/trim.h"
#include "core/text/unicode_classes.h"
#include "core/text/utf8.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {
namespace {

// Deeper nesting than this is copied as written: no hand writes it, and
// rewriting it would only spend the stack.
constexpr int kMaxSpellingDepth = 64;

// Finds \text{v} and \text{ V }, an "or" sign read as a word. clean_reading_latex makes it a bare
// v first, so that with_written_ors judges both spellings by one rule. The static is compiled at
// the first call and shared by later ones, as in the pattern functions below.
const re2::RE2& text_v_pattern() {
  static const re2::RE2 pattern(R"(\\text\s*\{\s*[vV]\s*\})");
  return compiled_line_pattern(pattern, "the pattern of a written or");
}

// What parts a row into choices: word commands, wide spaces and arrows. \mathrm counts as a word
// from three characters on, so \mathrm{cm} stays inside its mathematics. A group with braces
// inside it does not match, which is why text_element_latex strips braces from prose before
// wrapping it.
const re2::RE2& separator_pattern() {
  static const re2::RE2 pattern(
      R"(\\(?:text|textbf|textit|operatorname)[\s\x1C-\x1F]*\{[^{}]*\}|\\mathrm[\s\x1C-\x1F]*\{[^{}]{3,}\}|)"
      R"(\\q?quad|\\(?:Long)?[Rr]ightarrow|\\Leftrightarrow|\\implies|\\iff|\\therefore)");
  return compiled_line_pattern(pattern, "the pattern of a choice separator");
}

// Matches the two ends of a word command, its name with "{" and its last "}", so that replacing
// both with nothing leaves the word: \text{ or } becomes " or ".
const re2::RE2& word_command_pattern() {
  static const re2::RE2 pattern(R"(^\\[a-z]+[\s\x1C-\x1F]*\{|\}$)");
  return compiled_line_pattern(pattern, "the pattern of a word command");
}

const re2::RE2& word_content_pattern() {
  static const re2::RE2 pattern(R"([\p{L}\p{N}])");
  return compiled_line_pattern(pattern, "the pattern of a word's content");
}

// \d in RE2 covers 0 to 9 alone, so digits of other scripts do not make a comma a decimal one.
const re2::RE2& digit_pattern() {
  static const re2::RE2 pattern(R"(\A\d\z)");
  return compiled_line_pattern(pattern, "the pattern of a digit");
}

// A label opening an element: "a)", "1.", "(2)", followed by a blank or the end.
const re2::RE2& label_pattern() {
  // The blank after the label keeps a decimal whole: "1.5" is no label, while "2) x = 3" gives
  // "2)" and "x = 3". The (?s) lets the rest run over line breaks, since the pattern has to match
  // the full text.
  static const re2::RE2 pattern(R"((?s)\s*(\(?(?:[A-Za-z]|\d{1,3})[.)])(?:\s+(.*))?)");
  return compiled_line_pattern(pattern, "the pattern of an exercise label");
}

// A word of two letters or more: prose, not a letter of mathematics.
const re2::RE2& prose_word_pattern() {
  static const re2::RE2 pattern(R"(\pL\pL)");
  return compiled_line_pattern(pattern, "the pattern of a prose word");
}

// U+00AA is the first letter past ASCII, so the characters between skip the Unicode lookup.
bool is_letter(char32_t c) { return core::is_ascii_letter(c) || (c >= U'\u00AA' && core::is_unicode_alphabetic(c)); }
bool is_blank(char32_t c) { return core::is_unicode_white_space(c); }

// --- clean_reading_latex ---------------------------------------------------

// The length of the math delimiter starting at `at`: \( \) \[ \] or $.
std::size_t delimiter_at(std::u32string_view chars, std::size_t at) {
  // `at` must lie inside `chars`; only the character after it is checked against the end. A $$
  // counts as two delimiters of length 1, which the loops of the callers step over one by one.
  if (chars[at] == U'$') return 1;
  if (chars[at] == U'\\' && at + 1 < chars.size()) {
    const char32_t next = chars[at + 1];
    if (next == U'(' || next == U')' || next == U'[' || next == U']') return 2;
  }
  return 0;
}

// The first position from `at` on that is neither blank nor in a delimiter.
std::size_t next_written(std::u32string_view chars, std::size_t at) {
  // Answers chars.size() when nothing written is left, so callers compare with the size before
  // they index.
  while (at < chars.size()) {
    if (is_blank(chars[at])) {
      ++at;
    } else if (const std::size_t length = delimiter_at(chars, at)) {
      at += length;
    } else {
      break;
    }
  }
  return at;
}

// The last character before `at` that is neither blank nor in a delimiter.
std::optional<char32_t> previous_written(std::u32string_view chars, std::size_t at) {
  // Walks back over the same things next_written walks over. A bracket is passed over only with
  // its backslash: before the v of "\(x=2\) v" it skips the blank and \) and answers 2, while the
  // ")" of "(2) v" is itself the answer.
  while (at > 0) {
    const char32_t c = chars[at - 1];
    if (is_blank(c) || c == U'$') {
      --at;
    } else if (at >= 2 && chars[at - 2] == U'\\' && (c == U'(' || c == U')' || c == U'[' || c == U']')) {
      at -= 2;
    } else {
      return c;
    }
  }
  return std::nullopt;
}

// In x=1 v x=2, the v that a hand writes for "or".
std::u32string with_written_ors(std::u32string chars) {
  // The line must open with a letter other than v and an "=", and a v becomes ∨ only between a
  // value and that same letter with its own "=". In "x=1 v x=2" the letter is x, the v follows 1
  // and precedes "x=", so it is replaced. In "x=1 v y=2" the letter differs and the v stays.
  const std::size_t first = next_written(chars, 0);
  if (first >= chars.size() || !is_letter(chars[first]) || chars[first] == U'v' || chars[first] == U'V') return chars;
  const char32_t letter = chars[first];
  const std::size_t sign = next_written(chars, first + 1);
  if (sign >= chars.size() || chars[sign] != U'=') return chars;
  std::u32string out;
  out.reserve(chars.size());
  for (std::size_t at = 0; at < chars.size(); ++at) {
    const char32_t c = chars[at];
    bool is_or = false;
    // A letter or a backslash just before the v means it belongs to a name or to a command such as
    // \vee, so it is left alone.
    if ((c == U'v' || c == U'V') && (at == 0 || (!is_letter(chars[at - 1]) && chars[at - 1] != U'\\'))) {
      const auto before = previous_written(chars, at);
      // A value ends in a digit, in ")" or in "}", the last for forms such as \frac{1}{2}.
      const bool after_value = before && (*before == U')' || *before == U'}' || core::is_ascii_digit(*before));
      const std::size_t next = next_written(chars, at + 1);
      if (after_value && next < chars.size() && chars[next] == letter) {
        const std::size_t equals = next_written(chars, next + 1);
        is_or = equals < chars.size() && chars[equals] == U'=';
      }
    }
    if (is_or) {
      out.append(U" \u2228 ");
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Runs after with_written_ors in clean_reading_latex. The contents of a formula stay where they
// are; only its marks go.
std::u32string without_delimiters(std::u32string_view chars) {
  std::u32string out;
  out.reserve(chars.size());
  for (std::size_t at = 0; at < chars.size();) {
    if (const std::size_t length = delimiter_at(chars, at)) {
      at += length;
    } else {
      out.push_back(chars[at++]);
    }
  }
  return out;
}

// --- normalize_latex_spelling ----------------------------------------------

std::size_t command_name_length(std::u32string_view chars, std::size_t at) {
  // Counts the ASCII letters after the backslash at `at`, the backslash left out: 4 for
  // \frac{1}{2}, 0 for \{.
  std::size_t end = at + 1;
  while (end < chars.size() && core::is_ascii_letter(chars[end])) ++end;
  return end - at - 1;
}

std::size_t skip_blanks(std::u32string_view chars, std::size_t at) {
  while (at < chars.size() && is_blank(chars[at])) ++at;
  return at;
}

// The signs the spelling writes for commands; none for a command kept as written.
std::optional<std::u32string_view> command_sign(std::u32string_view name) {
  struct Sign {
    std::u32string_view name;
    std::u32string_view sign;
  };
  // Names are compared whole, so \le and \leq cannot be mistaken for each other and the order of
  // the rows is free. An empty sign differs from none: \displaystyle is found and vanishes, while
  // an unlisted command is kept.
  static constexpr Sign kSigns[] = {
      {U"displaystyle", U""}, {U"quad", U" "},     {U"qquad", U" "},     {U"times", U"\u00B7"},
      {U"cdot", U"\u00B7"},   {U"div", U"\u00F7"}, {U"pm", U"\u00B1"},   {U"leqslant", U"\u2264"},
      {U"leq", U"\u2264"},    {U"le", U"\u2264"},  {U"geqslant", U"\u2265"}, {U"geq", U"\u2265"},
      {U"ge", U"\u2265"},     {U"neq", U"\u2260"}, {U"vee", U"\u2228"},  {U"lor", U"\u2228"},
      {U"wedge", U"\u2227"},  {U"land", U"\u2227"},
  };
  for (const Sign& sign : kSigns) {
    if (sign.name == name) return sign.sign;
  }
  return std::nullopt;
}

// One argument of a command: a group's contents, a command or one character.
struct Argument {
  std::u32string_view text;
  // The position just past the argument, its closing brace included, counted in the text the
  // argument was read from.
  std::size_t next = 0;
};

// Rewrites one text. The parts it works on are views into that text, so the
// closing brace of every group and the next "]" are found once, up front:
// a text of unclosed groups costs no more than one of closed ones.
class Speller {
 public:
  // Pairs braces with a stack, so a "}" closes the latest open "{". In "{a{b}" the inner group at
  // 2 closes at 4 and the outer one at 0 keeps kNone. A backslash skips the character after it, so
  // \{ and \} open and close nothing, as in spell. The text behind `all` must outlive the Speller,
  // which keeps only a view.
  explicit Speller(std::u32string_view all)
      : all_(all), group_close_(all.size(), kNone), index_close_(all.size() + 1, kNone) {
    std::vector<std::size_t> open;
    for (std::size_t at = 0; at < all.size(); ++at) {
      if (all[at] == U'\\') {
        ++at;
      } else if (all[at] == U'{') {
        open.push_back(at);
      } else if (all[at] == U'}' && !open.empty()) {
        group_close_[open.back()] = at;
        open.pop_back();
      }
    }
    // Filled from the end: a position holds its own "]" or else the answer of the position after
    // it. The spare last slot stays kNone, so the last character needs no special case. For "[3]x"
    // positions 0 to 2 hold 2 and position 3 holds kNone.
    for (std::size_t at = all.size(); at-- > 0;) index_close_[at] = all[at] == U']' ? at : index_close_[at + 1];
  }

  std::u32string run() {
    std::u32string out;
    spell(all_, 0, out);
    return out;
  }

 private:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

  // Pointer arithmetic that holds only for views cut from all_. Passing a copied string to spell
  // or read_argument would give a meaningless offset into the two tables.
  std::size_t offset(std::u32string_view part) const { return static_cast<std::size_t>(part.data() - all_.data()); }

  // A close found in the whole text, as a position in `part`, when it lies there.
  static std::optional<std::size_t> within(std::size_t close, std::size_t start, std::u32string_view part) {
    // The tables know the whole text, but a part must not reach past its own end. In
    // \frac{\sqrt[3}{2]} the "]" lies beyond the first group, so inside that group the "[" has no
    // close.
    if (close == kNone || close < start || close >= start + part.size()) return std::nullopt;
    return close - start;
  }

  std::optional<std::size_t> group_end(std::u32string_view part, std::size_t open) const {
    const std::size_t start = offset(part);
    return within(group_close_[start + open], start, part);
  }

  std::optional<std::size_t> index_end(std::u32string_view part, std::size_t open) const {
    const std::size_t start = offset(part);
    return within(index_close_[start + open], start, part);
  }

  // Follows TeX in taking one unit when there is no group: \frac12 has the arguments 1 and 2, and
  // \frac\pi2 has \pi and 2. An unclosed group gives none, and the caller then keeps the command's
  // name.
  std::optional<Argument> read_argument(std::u32string_view chars, std::size_t at) const {
    at = skip_blanks(chars, at);
    // A "}" here closes a group around the command, so the command has no argument left to take.
    if (at >= chars.size() || chars[at] == U'}') return std::nullopt;
    if (chars[at] == U'{') {
      const auto end = group_end(chars, at);
      if (!end) return std::nullopt;
      return Argument{chars.substr(at + 1, *end - at - 1), *end + 1};
    }
    if (chars[at] == U'\\' && at + 1 < chars.size()) {
      // At least one character goes with the backslash, so an escape such as \% is taken whole
      // although it has no letters.
      const std::size_t length = std::max<std::size_t>(command_name_length(chars, at), 1);
      return Argument{chars.substr(at, length + 1), at + length + 1};
    }
    return Argument{chars.substr(at, 1), at + 1};
  }

  // Writes the command at `at` (a backslash and letters); answers where
  // reading goes on.
  std::size_t spell_command(std::u32string_view chars, std::size_t at, int depth, std::u32string& out) {
    const std::size_t length = command_name_length(chars, at);
    const std::u32string_view name = chars.substr(at + 1, length);
    const std::size_t next = at + 1 + length;
    // The brackets keep the grouping the bar gave: \dfrac{a+b}{2} becomes (a+b)/(2). When either
    // argument is missing, \frac is written and reading goes on right after the name, so whatever
    // follows is still spelled and no text is lost.
    if (name == U"frac" || name == U"dfrac" || name == U"tfrac") {
      const auto top = read_argument(chars, next);
      const auto bottom = top ? read_argument(chars, top->next) : std::nullopt;
      if (!bottom) {
        out.append(U"\\frac");
        return next;
      }
      out.push_back(U'(');
      spell(top->text, depth + 1, out);
      out.append(U")/(");
      spell(bottom->text, depth + 1, out);
      out.push_back(U')');
      return bottom->next;
    }
    // A root without an index becomes √(…), one with an index becomes a power: \sqrt[3]{8} gives
    // (8)^(1/3). An unclosed index or a missing radicand keeps \sqrt and resumes after the name,
    // as \frac does.
    if (name == U"sqrt") {
      std::optional<std::u32string_view> index;
      std::size_t from = skip_blanks(chars, next);
      if (from < chars.size() && chars[from] == U'[') {
        const auto close = index_end(chars, from);
        if (!close) {
          out.append(U"\\sqrt");
          return next;
        }
        index = chars.substr(from + 1, *close - from - 1);
        from = *close + 1;
      }
      const auto radicand = read_argument(chars, from);
      if (!radicand) {
        out.append(U"\\sqrt");
        return next;
      }
      if (index) {
        out.push_back(U'(');
        spell(radicand->text, depth + 1, out);
        out.append(U")^(1/");
        spell(*index, depth + 1, out);
        out.push_back(U')');
      } else {
        out.append(U"\u221A(");
        spell(radicand->text, depth + 1, out);
        out.push_back(U')');
      }
      return radicand->next;
    }
    // The sizing words are dropped and their bracket is read next as plain text. The dot of \left.
    // and \right. stands for no bracket, so it goes too; kept, it would read as a full stop or a
    // decimal point.
    if (name == U"left" || name == U"right") {
      return next < chars.size() && chars[next] == U'.' ? next + 1 : next;
    }
    if (const auto sign = command_sign(name)) {
      out.append(*sign);
      return next;
    }
    // Only the name is copied. A group after an unknown command is read by the caller's loop, so
    // its contents are spelled as well.
    out.append(chars.substr(at, next - at));
    return next;
  }

  void spell(std::u32string_view chars, int depth, std::u32string& out) {
    // Groups, fractions and roots recurse with depth + 1, and this bound stops the recursion on
    // deeply nested input without dropping text.
    if (depth > kMaxSpellingDepth) {
      out.append(chars);
      return;
    }
    for (std::size_t at = 0; at < chars.size();) {
      const char32_t c = chars[at];
      if (c == U'\\' && at + 1 < chars.size()) {
        if (core::is_ascii_letter(chars[at + 1])) {
          at = spell_command(chars, at, depth, out);
          continue;
        }
        const char32_t escaped = chars[at + 1];
        if (escaped == U',' || escaped == U';' || escaped == U':' || escaped == U'!' || is_blank(escaped)) {
          out.push_back(U' ');
        } else if (escaped == U'{' || escaped == U'}') {
          out.push_back(escaped);
        } else if (escaped != U'(' && escaped != U')' && escaped != U'[' && escaped != U']') {
          out.push_back(c);
          out.push_back(escaped);
        }
        at += 2;
        continue;
      }
      // Handles a sign or brace whose group is closed: x^{2} becomes x^(2) and x_{1} becomes x_1.
      // Without such a group, as in x^2 or an unmatched "{", the character falls through and is
      // copied like the rest.
      if (c == U'^' || c == U'_' || c == U'{') {
        const std::size_t open = c == U'{' ? at : skip_blanks(chars, at + 1);
        const auto close = open < chars.size() && chars[open] == U'{' ? group_end(chars, open) : std::nullopt;
        if (close) {
          const std::u32string_view inner = chars.substr(open + 1, *close - open - 1);
          if (c == U'^') {
            out.append(U"^(");
            spell(inner, depth + 1, out);
            out.push_back(U')');
          } else if (c == U'_') {
            out.push_back(U'_');
            spell(inner, depth + 1, out);
          } else if (inner == U",") {
            out.push_back(U',');  // 2{,}5: how LaTeX writes a decimal comma
          } else {
            out.push_back(U'{');
            spell(inner, depth + 1, out);
            out.push_back(U'}');
          }
          at = *close + 1;
          continue;
        }
      }
      if (c == U'$') {
        // dropped
      } else if (c == U'~') {
        out.push_back(U' ');
      } else if (c == U'\u00D7' || c == U'\u22C5' || c == U'\u2219' || c == U'*') {
        out.push_back(U'\u00B7');
      } else if (c == U'\u2212' || c == U'\u2013') {
        // The minus sign and the en dash both become the ASCII hyphen, so later readers of the
        // line meet one minus.
        out.push_back(U'-');
      } else {
        out.push_back(c);
      }
      ++at;
    }
  }

  std::u32string_view all_;
  std::vector<std::size_t> group_close_;  // per "{": its "}", or kNone
  std::vector<std::size_t> index_close_;  // per position: the next "]", or kNone
};

// The Speller lives only for this call and its result owns its characters, so `chars` may be
// changed or freed afterwards.
std::u32string spelled(std::u32string_view chars) { return Speller(chars).run(); }

// --- choices -----------------------------------------------------------------

bool is_choice_end_mark(char32_t c) { return c == U'.' || c == U',' || c == U';'; }

std::string mathematics_choice_text(std::string part) {
  // An alignment mark becomes a blank rather than nothing, so "x &= 2" keeps its parts separate.
  std::replace(part.begin(), part.end(), '&', ' ');
  // These go before the end marks are trimmed. Otherwise the dot of a closing \right. would be cut
  // as punctuation and a bare \right would stay.
  core::replace_every(part, "\\left.", "");
  core::replace_every(part, "\\right.", "");
  const std::u32string scalars = core::utf8_to_scalars(part);
  std::u32string_view chars = core::trim_unicode_white_space(scalars);
  while (!chars.empty() && is_choice_end_mark(chars.front())) chars.remove_prefix(1);
  while (!chars.empty() && is_choice_end_mark(chars.back())) chars.remove_suffix(1);
  return core::trimmed_utf8(chars);
}

// --- boxes -----------------------------------------------------------------

// A coordinate truncated toward zero and held within 0 to `limit`.
std::uint32_t page_coordinate(double value, std::uint32_t limit) {
  const std::int64_t whole = core::saturating_double_to_i64(value);
  if (whole <= 0) return 0;
  // Compared in 64 bits before narrowing, so a huge coordinate lands on the limit instead of
  // wrapping around. On a page 1000 wide, 1200.7 gives 1000.
  return whole >= static_cast<std::int64_t>(limit) ? limit : static_cast<std::uint32_t>(whole);
}

std::optional<std::uint32_t> page_dimension(const nlohmann::json& value) {
  if (!value.is_number()) return std::nullopt;
  const std::uint32_t dimension =
      page_coordinate(value.get<double>(), std::numeric_limits<std::uint32_t>::max());
  // A size under one pixel truncates to 0 and is refused, which keeps fraction_box from dividing
  // by zero.
  if (dimension == 0) return std::nullopt;
  return dimension;
}

std::optional<ReadingPageSize> reading_page_size(const nlohmann::json& reading) {
  if (!reading.is_object()) return std::nullopt;
  const auto width = reading.find("width");
  const auto height = reading.find("height");
  if (width == reading.end() || height == reading.end()) return std::nullopt;
  const auto w = page_dimension(*width);
  const auto h = page_dimension(*height);
  if (!w || !h) return std::nullopt;
  return ReadingPageSize{*w, *h};
}

ReadBox fraction_box(const ElementBox& box, const ReadingPageSize& page) {
  // Held as double so that the divisions are not whole-number ones: a box from 100 to 300 on a
  // page 1000 wide has left 0.1 and width 0.2. The differences are unsigned, and rely on right and
  // bottom being the larger sides, as reading_element_box gives them.
  const double width = page.width;
  const double height = page.height;
  return ReadBox{box.left / width, box.top / height, (box.right - box.left) / width, (box.bottom - box.top) / height};
}

std::string member_text(const nlohmann::json& element, const char* key) {
  // A missing member and one that is not a string both read as empty text, so callers need one
  // test for either.
  const auto found = element.find(key);
  return found != element.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// --- the reader --------------------------------------------------------------

// Mathpix writes a text element as prose with its mathematics between
// delimiters. The prose becomes \text{…} words, so that the choices tell a
// sentence from a line; prose without a word of two letters ("a) ", " v ")
// stays as written, where a label or an "or" is read from it.
std::string text_element_latex(std::string_view text) {
  // Collects prose until a formula opens, then writes the prose and copies the formula with its
  // delimiters. "Solve \(x=2\)" becomes "\text{Solve }\(x=2\)", while "a) \(x=2\)" stays as it is,
  // for "a) " has no two letters together.
  std::string out;
  std::string prose;
  const auto flush_prose = [&] {
    std::string kept;
    for (const char c : prose) {
      // Braces are left out because separator_pattern takes only groups without braces inside; one
      // kept here would hide the whole sentence from it.
      if (c != '{' && c != '}') kept.push_back(c);
    }
    if (re2::RE2::PartialMatch(kept, prose_word_pattern())) {
      out.append("\\text{").append(kept).append("}");
    } else {
      out.append(kept);
    }
    prose.clear();
  };
  std::size_t at = 0;
  while (at < text.size()) {
    std::string_view close;
    std::size_t open_length = 0;
    if (text.compare(at, 2, "\\(") == 0) {
      close = "\\)";
      open_length = 2;
    } else if (text.compare(at, 2, "\\[") == 0) {
      close = "\\]";
      open_length = 2;
    } else if (text.compare(at, 2, "$$") == 0) {
      // Tested before the single $, which would otherwise read the two signs as an empty formula
      // and leave the mathematics behind them as prose.
      close = "$$";
      open_length = 2;
    } else if (text[at] == '$') {
      close = "$";
      open_length = 1;
    }
    if (open_length == 0) {
      prose.push_back(text[at++]);
      continue;
    }
    const std::size_t end = text.find(close, at + open_length);
    // A delimiter that is not closed opens no formula: the rest of the text joins the prose and
    // the last flush writes it.
    if (end == std::string_view::npos) {
      prose.append(text.substr(at));
      break;
    }
    flush_prose();
    out.append(text.substr(at, end + close.size() - at));
    at = end + close.size();
  }
  flush_prose();
  return out;
}

// The environments that only lay rows out; their row breaks part lines.
bool is_row_layout(std::string_view name) {
  return name == "aligned" || name == "align" || name == "align*" || name == "gathered" || name == "gather" ||
         name == "gather*" || name == "split" || name == "array";
}

// The rows of an element's text: its lines, and the rows of a layout
// environment (aligned, array, ...) at the outer level; the rows of a
// system (cases) stay together.
std::vector<std::string> element_rows(std::string_view text) {
  // Starts with one row, so even empty text gives a row. \begin{aligned}x&=1\\y&=2\end{aligned}
  // gives "x&=1" and "y&=2", the layout's own commands dropped, while \begin{cases} and its \end
  // are copied with the rows between them.
  std::vector<std::string> rows(1);
  std::vector<bool> environments;  // whether each open environment is a row layout
  std::size_t kept_environments = 0;  // the open ones that are not
  std::size_t braces = 0;
  for (std::size_t at = 0; at < text.size();) {
    const bool begin = text.compare(at, 7, "\\begin{") == 0;
    if (begin || text.compare(at, 5, "\\end{") == 0) {
      const std::size_t name_start = at + (begin ? 7 : 5);
      const std::size_t name_end = text.find('}', name_start);
      if (name_end != std::string_view::npos) {
        const std::string_view name = text.substr(name_start, name_end - name_start);
        std::size_t next = name_end + 1;
        const bool layout = is_row_layout(name);
        if (begin) {
          environments.push_back(layout);
          if (!layout) ++kept_environments;
          // The column letters of an array, as in {cc}, are layout and not mathematics, so they
          // are skipped with the opening.
          if (name == "array" && next < text.size() && text[next] == '{') {
            const std::size_t columns_end = text.find('}', next);
            if (columns_end != std::string_view::npos) next = columns_end + 1;
          }
        } else if (!environments.empty()) {
          // An \end closes the innermost open environment whatever its name, so kept_environments
          // stays equal to the number of false entries in the stack. An \end with nothing open
          // changes neither.
          if (!environments.back()) --kept_environments;
          environments.pop_back();
        }
        if (!layout) rows.back().append(text.substr(at, next - at));
        at = next;
        continue;
      }
    }
    const char c = text[at];
    if (c == '\n' || (c == '\\' && at + 1 < text.size() && text[at + 1] == '\\' && braces == 0 && kept_environments == 0)) {
      rows.emplace_back();
      at += c == '\n' ? 1 : 2;
      continue;
    }
    if (c == '\\' && at + 1 < text.size()) {
      rows.back().append(text.substr(at, 2));
      at += 2;
      continue;
    }
    if (c == '{') ++braces;
    if (c == '}' && braces > 0) --braces;
    rows.back().push_back(c);
    ++at;
  }
  return rows;
}

// Protects the commas that part a point's coordinates or a call's arguments.
std::vector<bool> decimal_comma_protection(std::u32string_view chars) {
  // A bracket is protected when the one around it is, when an argument-list word stands before its
  // "(", or when a ";" lies directly inside it. In "(2,5; 3)" the comma is protected, in "(2,5 +
  // 1)" it is not and may become a point.
  std::vector<bool> protection(chars.size(), false);
  std::vector<bool> open;  // per bracket open here: whether its commas are protected
  for (std::size_t at = 0; at < chars.size(); ++at) {
    const char32_t c = chars[at];
    if (c == U'(' || c == U'[' || c == U'{') {
      bool protect = !open.empty() && open.back();
      if (!protect && c == U'(') {
        std::size_t end = at;
        while (end > 0 && is_blank(chars[end - 1])) --end;
        std::size_t start = end;
        while (start > 0 && core::is_ascii_letter(chars[start - 1])) --start;
        protect = start < end && core::is_argument_list_word(core::scalars_to_utf8(chars.substr(start, end - start)));
      }
      if (!protect) {
        // A ";" inside the bracket, at its own level, parts a point's coordinates.
        std::size_t depth = 0;
        // Starts on the bracket itself, so depth is 1 at its own level and returns to 0 at its
        // close. The scan is repeated for nested brackets, so its cost can grow with the square of
        // the length; line_text calls this only for texts within kMaxReadLineCharacters.
        for (std::size_t look = at; look < chars.size(); ++look) {
          const char32_t d = chars[look];
          if (d == U'(' || d == U'[' || d == U'{') ++depth;
          if (d == U')' || d == U']' || d == U'}') {
            if (--depth == 0) break;
          }
          if (d == U';' && depth == 1) {
            protect = true;
            break;
          }
        }
      }
      open.push_back(protect);
    } else if (c == U')' || c == U']' || c == U'}') {
      if (!open.empty()) open.pop_back();
    } else if (c == U',' && !open.empty() && open.back()) {
      protection[at] = true;
    }
  }
  return protection;
}

// What the lines of one element share. Only source.row changes, as read_element moves from row to
// row.
struct ElementFacts {
  SourceSpan source;
  std::optional<double> confidence;
  std::optional<ReadBox> box;
  bool printed = false;
};

// A mathematics choice in the marking's spelling. With a notation that writes
// decimals with a comma, its decimal commas become points, as the checker
// reads them; a point keeps its commas, which read_point_text reads by the
// notation.
std::string line_text(std::string_view choice, const core::Notation& notation) {
  std::u32string chars = core::utf8_to_scalars(choice);
  // Spelling comes before the decimal commas, since it is what turns 2{,}5 into 2,5; the step
  // below can then make it 2.5.
  const std::string text = core::trimmed_utf8(spelled(chars));
  chars = core::utf8_to_scalars(text);
  // The length is tested first, so an overlong text is neither parsed as a point nor scanned for
  // brackets. It comes back with its commas, and add_choice sets it aside.
  if (notation.decimal == "," && chars.size() <= kMaxReadLineCharacters && !read_point_text(text, notation)) {
    chars = decimal_commas_to_points(chars, decimal_comma_protection(chars));
  }
  return core::scalars_to_utf8(chars);
}

class PageReader {
 public:
  // The notation is held by reference and must outlive the reader.
  explicit PageReader(const core::Notation& notation) : notation_(notation) { reading_.rules = kPageReadingRules; }

  // A reading that is no object or has no "lines" array leaves a result without exercises, not an
  // error. A missing page size costs the boxes and the drawings, while the lines are still read.
  void read(const nlohmann::json& reading) {
    const auto page = reading_page_size(reading);
    const nlohmann::json* elements = nullptr;
    if (reading.is_object()) {
      const auto found = reading.find("lines");
      if (found != reading.end() && found->is_array()) elements = &*found;
    }
    if (elements == nullptr) return;
    for (std::size_t index = 0; index < elements->size(); ++index) {
      read_element((*elements)[index], index, page);
    }
  }

  // Moves the result out, so it is called once, after read.
  WrittenReading take() { return std::move(reading_); }

 private:
  void read_element(const nlohmann::json& element, std::size_t index, std::optional<ReadingPageSize> page) {
    if (!element.is_object()) return;
    const auto output = element.find("conversion_output");
    // An element marked as not converted leaves no trace, not even among the unread ones. A
    // missing flag or one that is no boolean does not exclude it.
    if (output != element.end() && output->is_boolean() && !output->get<bool>()) return;
    const std::string type = member_text(element, "type");
    if (type == "diagram" || type == "chart") {
      // A box exists only when the page size does, so *page can be read here. A drawing without a
      // usable box is left out.
      if (const auto box = reading_element_box(element, page)) reading_.drawings.push_back(fraction_box(*box, *page));
      return;
    }
    const std::string text = member_text(element, "text");
    if ((type != "math" && type != "text") || core::trimmed_utf8(text).empty()) {
      // The text is kept when there is some, otherwise the type, so the entry still tells what was
      // passed over.
      reading_.unread.push_back(text.empty() ? type : text);
      return;
    }
    ElementFacts facts;
    facts.source = SourceSpan{index, 0, 1};
    const auto confidence = element.find("confidence");
    if (confidence != element.end() && confidence->is_number()) {
      const double value = confidence->get<double>();
      // A value outside 0 to 1 is treated as no confidence at all rather than clamped.
      if (value >= 0.0 && value <= 1.0) facts.confidence = value;
    }
    if (const auto box = reading_element_box(element, page)) facts.box = fraction_box(*box, *page);
    const auto printed = element.find("is_printed");
    facts.printed = printed != element.end() && printed->is_boolean() && printed->get<bool>();

    const std::vector<std::string> rows = element_rows(text);
    // A label is looked for once per element, in its first choice. A space, a mark or a link in
    // that place also ends the search, so an "a)" further on stays part of its line.
    bool opening = true;
    for (std::size_t row = 0; row < rows.size(); ++row) {
      facts.source.row = row;
      const std::string latex = type == "text" ? text_element_latex(rows[row]) : rows[row];
      // count_ is passed by reference, so numbering runs on through the rows and elements of the
      // page instead of starting over.
      std::vector<LineChoice> choices = split_into_choices(clean_reading_latex(latex), count_, facts.source);
      for (LineChoice& choice : choices) {
        if (opening && (choice.kind == ChoiceKind::Mathematics || choice.kind == ChoiceKind::Word)) {
          opening = false;
          // The choice was nothing but a label: the exercise has been opened and there is no line
          // to add.
          if (!take_label(choice)) continue;
        }
        opening = false;
        add_choice(choice, facts);
      }
    }
  }

  // Starts an exercise when the choice opens with a label; answers whether
  // anything of the choice is left to read.
  bool take_label(LineChoice& choice) {
    // "a) x = 2" opens an exercise labelled "a)" and leaves "x = 2" in the choice. The exercise is
    // added even when nothing follows, so lines of later elements go to it.
    std::string label;
    std::string rest;
    if (!re2::RE2::FullMatch(choice.text, label_pattern(), &label, &rest)) return true;
    reading_.exercises.push_back(ReadExercise{label, {}, {}});
    choice.text = core::trimmed_utf8(rest);
    return !choice.text.empty();
  }

  ReadExercise& exercise() {
    // Lines met before the first label need an exercise too, so one without a label is made when
    // it is first asked for. The returned reference holds until another exercise is added.
    if (reading_.exercises.empty()) reading_.exercises.emplace_back();
    return reading_.exercises.back();
  }

  void add_choice(const LineChoice& choice, const ElementFacts& facts) {
    if (choice.kind == ChoiceKind::Word) {
      // A word is stored as a sentence in its own text, without the spelling or the decimal points
      // that line_text gives mathematics. Spaces, marks and links leave no line.
      exercise().lines.push_back(
          ReadLine{choice.text, false, {facts.source}, facts.confidence, facts.box, std::string(kReadLineSentence), {}});
      return;
    }
    if (choice.kind != ChoiceKind::Mathematics) return;
    std::string text = line_text(choice.text, notation_);
    // Spelling can leave nothing, as with a lone \displaystyle.
    if (text.empty()) return;
    // Counted in characters after spelling, because that is the text that would be stored. An
    // overlong one is recorded whole with its reason instead of being cut.
    if (core::count_scalars(text) > kMaxReadLineCharacters) {
      exercise().left_out.push_back(LeftOutText{std::move(text), std::string(kLeftOutTooLong), {facts.source}});
      return;
    }
    ReadLine line{std::move(text), false, {facts.source}, facts.confidence, facts.box,
                  std::string(facts.printed ? kReadLinePrinted : kReadLineMath), {}};
    // Reads line.text and not `text`, which was moved into the line just above.
    if (auto check = read_check_line(line.text)) {
      line.check = ReadLineCheck{std::move(check->letter), std::move(check->value), std::move(check->working)};
    }
    exercise().lines.push_back(std::move(line));
  }

  const core::Notation& notation_;
  WrittenReading reading_;
  std::uint64_t count_ = 0;
};

}  // namespace

std::string clean_reading_latex(std::string_view latex) {
  std::string text(latex);
  // The steps depend on their order. "\(x=1\) \text{v} \(x=2\)" first gets a bare v, then
  // with_written_ors, which looks through delimiters, makes it ∨, and last the delimiters go.
  re2::RE2::GlobalReplace(&text, text_v_pattern(), " v ");
  return core::scalars_to_utf8(without_delimiters(with_written_ors(core::utf8_to_scalars(text))));
}

std::string normalize_latex_spelling(std::string_view latex) {
  // The spelling alone: unlike line_text it neither trims nor turns decimal commas into points.
  return core::scalars_to_utf8(spelled(core::utf8_to_scalars(latex)));
}

std::optional<ElementBox> reading_element_box(const nlohmann::json& element, std::optional<ReadingPageSize> page) {
  if (!page || !element.is_object()) return std::nullopt;
  const auto contour = element.find("cnt");
  if (contour == element.end() || !contour->is_array()) return std::nullopt;
  std::optional<ElementBox> box;
  for (const nlohmann::json& point : *contour) {
    // A malformed point is skipped and the others still count. Since page_coordinate holds values
    // within the page, a contour that runs over the edge is cut there.
    if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number()) continue;
    const std::uint32_t x = page_coordinate(point[0].get<double>(), page->width);
    const std::uint32_t y = page_coordinate(point[1].get<double>(), page->height);
    if (!box) {
      box = ElementBox{x, y, x, y};
    } else {
      box->left = std::min(box->left, x);
      box->top = std::min(box->top, y);
      box->right = std::max(box->right, x);
      box->bottom = std::max(box->bottom, y);
    }
  }
  // No usable point, or points on one vertical or horizontal line, give no box, so a box returned
  // here has a width and a height above zero.
  if (!box || box->right == box->left || box->bottom == box->top) return std::nullopt;
  return box;
}

// "x=2 \Rightarrow y=3" gives the mathematics "x=2", a link without text and the mathematics
// "y=3", numbered from `count` on. `count` is left at the next free number for the following call,
// and stops at its maximum instead of wrapping to 0.
std::vector<LineChoice> split_into_choices(std::string_view line, std::uint64_t& count, const SourceSpan& source) {
  std::vector<LineChoice> choices;
  const auto add = [&](std::string text, ChoiceKind kind) {
    choices.push_back(LineChoice{std::move(text), count, source, kind});
    if (count < std::numeric_limits<std::uint64_t>::max()) ++count;
  };
  const auto add_mathematics = [&](std::string_view part) {
    std::string text = mathematics_choice_text(std::string(part));
    if (!text.empty()) add(std::move(text), ChoiceKind::Mathematics);
  };
  std::size_t at = 0;
  const re2::StringPiece whole(line.data(), line.size());
  while (at <= line.size()) {
    re2::StringPiece found;
    // With no separator left, the remainder is the last piece of mathematics. An empty match is
    // treated the same way, as it would leave `at` in place and the loop without end.
    if (!separator_pattern().Match(whole, at, line.size(), re2::RE2::UNANCHORED, &found, 1) || found.empty()) {
      add_mathematics(line.substr(at));
      break;
    }
    // `found` is a view into `line`, so the difference of the pointers is the separator's
    // position.
    const std::size_t start = static_cast<std::size_t>(found.data() - line.data());
    add_mathematics(line.substr(at, start - at));
    std::string separator(found.data(), found.size());
    if (separator == "\\quad" || separator == "\\qquad") {
      add("", ChoiceKind::Space);
    } else if (separator.starts_with("\\text") || separator.starts_with("\\operatorname") ||
               separator.starts_with("\\mathrm")) {
      // Strips the command down to its word. One with a letter or digit is a word; one without,
      // such as \text{.}, is a mark.
      re2::RE2::GlobalReplace(&separator, word_command_pattern(), "");
      std::string word = core::trimmed_utf8(separator);
      const bool has_content = re2::RE2::PartialMatch(word, word_content_pattern());
      add(std::move(word), has_content ? ChoiceKind::Word : ChoiceKind::Mark);
    } else {
      add("", ChoiceKind::Link);
    }
    at = start + found.size();
  }
  return choices;
}

std::string join_with_space(const std::vector<LineChoice>& choices) {
  std::string out;
  for (std::size_t at = 0; at < choices.size(); ++at) {
    // Choices without text still take their blank, so "x", a space and "y" join with two blanks
    // between x and y.
    if (at > 0) out.push_back(' ');
    out.append(choices[at].text);
  }
  return out;
}

std::vector<ReadBox> diagram_boxes(const nlohmann::json& elements, std::optional<ReadingPageSize> page) {
  std::vector<ReadBox> boxes;
  if (!page || !elements.is_array()) return boxes;
  for (const nlohmann::json& element : elements) {
    if (!element.is_object()) continue;
    const std::string type = member_text(element, "type");
    if (type != "diagram" && type != "chart") continue;
    if (const auto box = reading_element_box(element, page)) boxes.push_back(fraction_box(*box, *page));
  }
  return boxes;
}

std::u32string decimal_commas_to_points(std::u32string_view characters, const std::vector<bool>& protection) {
  std::u32string out(characters);
  // Starts at 1 and stops before the last character because a decimal comma needs a digit on both
  // sides: "2,5, 3" becomes "2.5, 3". One character replaces one, so positions keep matching
  // `protection`; a position past its end counts as unprotected.
  for (std::size_t at = 1; at + 1 < out.size(); ++at) {
    const bool is_protected = at < protection.size() && protection[at];
    if (out[at] == U',' && !is_protected && marking_char_is_digit(characters[at - 1]) &&
        marking_char_is_digit(characters[at + 1])) {
      out[at] = U'.';
    }
  }
  return out;
}

bool marking_char_is_digit(char32_t character) {
  std::string text;
  core::append_utf8(text, character);
  return re2::RE2::FullMatch(text, digit_pattern());
}

std::vector<std::string> equation_difference_text(const std::vector<std::string>& equations) {
  std::vector<std::string> out;
  out.reserve(equations.size());
  for (const std::string& equation : equations) {
    // Cut at the first "=", with both sides bracketed so that their own signs stay inside: "2x = x
    // + 4" becomes "((2x) − (x + 4))".
    const std::size_t sign = equation.find('=');
    const std::string left = core::trimmed_utf8(std::string_view(equation).substr(0, sign));
    const std::string right =
        sign == std::string::npos ? std::string() : core::trimmed_utf8(std::string_view(equation).substr(sign + 1));
    out.push_back("((" + left + ") \xE2\x88\x92 (" + right + "))");
  }
  return out;
}

std::vector<std::string> name_equals_texts(std::string_view name, const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (const std::string& text : texts) out.push_back(std::string(name) + "=" + text);
  return out;
}

bool all_short_points(const std::vector<std::string>& texts) {
  // Points are read in the source notation, not in a student's. The length is tested before the
  // parse, and an empty list answers true.
  const core::Notation& notation = core::lookup_source_notation();
  return std::all_of(texts.begin(), texts.end(), [&](const std::string& text) {
    return core::count_scalars(text) <= 40 && read_point_text(text, notation).has_value();
  });
}

bool all_texts_within_240(const std::vector<std::string>& texts) {
  return std::all_of(texts.begin(), texts.end(), [](const std::string& text) { return core::count_scalars(text) <= 240; });
}

bool all_single_equations(const std::vector<std::string>& texts, const core::Notation& notation) {
  return std::all_of(texts.begin(), texts.end(), [&](const std::string& text) {
    if (core::count_scalars(text) > 240) return false;
    // The text takes the same path as a written line, so words and notation are settled before the
    // item is read. Only a relation whose op is "eq" passes; an inequality does not. An empty list
    // answers true.
    const auto reading = core::read_scalar_item(written_line_to_expression(text, notation), "s");
    if (!reading) return false;
    // std::get_if needs a pointer to the variant itself, so the item is first cast to its variant
    // base.
    const auto* relation = std::get_if<core::item::Relation>(static_cast<const core::ScalarItem::variant*>(&reading->item));
    return relation != nullptr && relation->op == "eq";
  });
}

std::optional<NamedPointValues> named_point_values(std::string_view text) {
  const auto point = read_point_text(text, core::lookup_source_notation());
  // A point without a name gives none, and so does one with a coordinate that read_check_value
  // cannot read: the result is complete or absent.
  if (!point || !point->name) return std::nullopt;
  auto x = read_check_value(point->x);
  auto y = read_check_value(point->y);
  if (!x || !y) return std::nullopt;
  return NamedPointValues{*point->name, core::wire_write_rational_value(*x), core::wire_write_rational_value(*y)};
}

void keep_text_with_letter(std::string text, std::vector<std::string>& list) {
  const std::u32string chars = core::utf8_to_scalars(text);
  // A text without a letter, such as "2 + 3 = 5", is dropped. Those kept are appended in the order
  // of the calls, repeats included.
  if (std::any_of(chars.begin(), chars.end(), [](char32_t c) { return core::is_unicode_alphabetic(c); })) {
    list.push_back(std::move(text));
  }
}

WrittenReading read_page_reading(const nlohmann::json& reading, const core::Notation& notation) {
  // A new reader for each call, so exercises and choice numbers start afresh with the page.
  PageReader reader(notation);
  reader.read(reading);
  return reader.take();
}

}  // namespace kelvra::app
