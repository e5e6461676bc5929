#include "core/parser/tokenizer.h"

#include <expected>
#include <limits>

#include "core/notation.h"
#include "core/parser/notation_rewrites.h"
#include "core/parser/word_lists.h"
#include "core/results/expected.h"
#include "core/text/unicode_classes.h"

namespace kelvra::core {
namespace {

constexpr std::string_view kCodeSyntaxLimit = "syntax_limit";
constexpr std::string_view kCodeInterpretationNeeded = "interpretation_needed";
constexpr std::string_view kCodeDerivativeUnavailable = "derivative_unavailable";

// A run of primes is counted in eight bits; a longer run is refused rather
// than wrapped round into a lower derivative.
constexpr std::size_t kMaxPrimes = std::numeric_limits<std::uint8_t>::max();

// Root indexes that make a Root token; 2 is the square root.
constexpr std::uint32_t kMinRootIndex = 2;
constexpr std::uint32_t kMaxRootIndex = 64;

constexpr char32_t kScriptSmallE = U'\u212F';  // ℯ
// The window reads this sign as the root of index 3, as √[3] is.
constexpr char32_t kCubeRootSign = U'\u221B';  // ∛
constexpr std::uint32_t kCubeRootIndex = 3;
constexpr char32_t kGreekSymbols[] = {U'α', U'β', U'γ', U'θ', U'λ', U'μ', U'φ', U'ω'};

MathError interpretation_needed(std::string_view message) {
  return math_error_with_code(kCodeInterpretationNeeded, message);
}

MathError logarithm_base_error() {
  return interpretation_needed("Write a logarithm's base as a number or a letter: \\log_{2}.");
}
MathError differential_error() { return interpretation_needed("Write a differential as dx or d(…)."); }
MathError derivative_letter_error() {
  return interpretation_needed("Write the letter a derivative is taken by: d/dx.");
}
MathError root_index_error() { return interpretation_needed("A root's index is a whole number from 2 to 64."); }
MathError unknown_command_error() {
  return interpretation_needed("This notation needs an explicit reading. Keep it as text or correct it.");
}
MathError unknown_character_error() {
  return interpretation_needed("This notation is preserved for correction or discussion.");
}
MathError too_many_primes_error() {
  return math_error_with_code(kCodeDerivativeUnavailable, "Kelvra takes derivatives up to the third.");
}

bool is_symbol_letter(char32_t c) {
  if (is_ascii_letter(c)) return true;
  for (const char32_t greek : kGreekSymbols) {
    if (c == greek) return true;
  }
  return false;
}

bool is_letter_after_word(char32_t c) { return is_ascii_letter(c) || (c >= U'\u00AA' && is_unicode_alphabetic(c)); }

struct FunctionWord {
  std::string_view word;
  ScalarTokenKind kind;
  std::string_view name;
};

// Whole words that name a function; the name is the token's canonical one.
constexpr FunctionWord kFunctionWords[] = {
    {"tg", ScalarTokenKind::Trig, "tg"},           {"tan", ScalarTokenKind::Trig, "tg"},
    {"sen", ScalarTokenKind::Trig, "sen"},         {"sin", ScalarTokenKind::Trig, "sen"},
    {"cos", ScalarTokenKind::Trig, "cos"},         {"ln", ScalarTokenKind::Function, "ln"},
    {"exp", ScalarTokenKind::Function, "exp"},     {"log", ScalarTokenKind::Function, "log"},
    {"cot", ScalarTokenKind::Function, "cotg"},    {"cotg", ScalarTokenKind::Function, "cotg"},
    {"cotan", ScalarTokenKind::Function, "cotg"},  {"sec", ScalarTokenKind::Function, "sec"},
    {"csc", ScalarTokenKind::Function, "cosec"},   {"cosec", ScalarTokenKind::Function, "cosec"},
    {"cossec", ScalarTokenKind::Function, "cosec"}, {"arcsen", ScalarTokenKind::Function, "arcsen"},
    {"arcsin", ScalarTokenKind::Function, "arcsen"}, {"arccos", ScalarTokenKind::Function, "arccos"},
    {"arctg", ScalarTokenKind::Function, "arctg"}, {"arctan", ScalarTokenKind::Function, "arctg"},
};

struct CountingWord {
  std::string_view word;
  std::string_view name;
};

constexpr CountingWord kCountingWords[] = {{"comb", "comb"}, {"arr", "arr"}, {"arrrep", "arr_rep"}};

// true for a greatest common divisor name, false for a least common multiple
// name of any notation row, none for any other word. mmc and mdc are known
// even to a table that lacked them.
std::optional<bool> gcd_lcm_word(std::string_view word) {
  if (word == "mmc" || word == "mdc") return word == "mdc";
  const auto index = find_function_in_any_notation(word);
  if (index != kNotationFunctionLcm && index != kNotationFunctionGcd) return std::nullopt;
  return index == kNotationFunctionGcd;
}

// The words of the longest name the word rules know; longer words are only
// ever split into letters.
constexpr std::size_t kLongestNamedWord = 6;

const std::vector<std::u32string>& of_words_as_scalars() {
  static const std::vector<std::u32string> words = [] {
    std::vector<std::u32string> out;
    for (const std::string& word : collect_notation_of_words()) out.push_back(utf8_to_scalars(word));
    return out;
  }();
  return words;
}

using Step = Expected<void, MathError>;

class Scanner {
 public:
  // Each token takes at least one character but for a logarithm's base of
  // one character, so the text's length is room enough for nearly all.
  explicit Scanner(std::u32string chars) : chars_(std::move(chars)) { tokens_.reserve(chars_.size()); }

  MathOutcome<std::vector<ScalarToken>> run() {
    while (at_ < chars_.size()) {
      if (Step step = scan_one(); !step) return std::unexpected(std::move(step.error()));
    }
    return std::move(tokens_);
  }

 private:
  char32_t peek(std::size_t offset = 0) const {
    return at_ + offset < chars_.size() ? chars_[at_ + offset] : char32_t{0};
  }
  bool has(std::size_t offset) const { return at_ + offset < chars_.size(); }

  // Position of the first character at or after `from` that is no white space.
  std::size_t skip_white_space(std::size_t from) const {
    while (from < chars_.size() && is_unicode_white_space(chars_[from])) ++from;
    return from;
  }

  void emit(ScalarToken token) {
    if (token.kind != ScalarTokenKind::Symbol) saw_non_symbol_ = true;
    tokens_.push_back(std::move(token));
  }
  void emit(ScalarTokenKind kind) { emit(ScalarToken{.kind = kind}); }
  void emit_named(ScalarTokenKind kind, std::string_view name) { emit(ScalarToken{.kind = kind, .name = name}); }
  void emit_symbol(char32_t c) { emit(ScalarToken{.kind = ScalarTokenKind::Symbol, .letter = c}); }
  void emit_text(ScalarTokenKind kind, std::string text) { emit(ScalarToken{.kind = kind, .text = std::move(text)}); }

  bool last_is(ScalarTokenKind kind) const { return !tokens_.empty() && tokens_.back().kind == kind; }

  // An opening bracket of a call whose commas separate arguments.
  void open_argument_list() {
    emit(ScalarTokenKind::Open);
    ++depth_;
    argument_depths_.push_back(depth_);
  }
  bool inside_argument_list() const { return !argument_depths_.empty() && argument_depths_.back() == depth_; }

  Step scan_one() {
    const char32_t c = peek();
    if (is_unicode_white_space(c)) {
      ++at_;
      return {};
    }
    if (is_ascii_letter(c)) return scan_word();
    if (c == kDifferentialMarker) return scan_differential();
    if (c == U'\'') return scan_apostrophes();
    if (c == kDerivativeMarker) return scan_derivative();
    if (peek(1) == U'[' && is_square_root_sign_in_any_notation(c)) {
      if (auto handled = scan_root_index()) return *handled;
    }
    if (is_ascii_digit(c) || c == U'.') {
      scan_number();
      return {};
    }
    if (c == U'%') {
      emit(ScalarTokenKind::Percent);
      ++at_;
      return {};
    }
    if (c == U'(' || c == U'{') {
      ++depth_;
      emit(ScalarTokenKind::Open);
      ++at_;
      return {};
    }
    if (c == U')' || c == U'}') {
      if (inside_argument_list()) argument_depths_.pop_back();
      if (depth_ > 0) --depth_;
      emit(ScalarTokenKind::Close);
      ++at_;
      return {};
    }
    if (c == U',') {
      if (!inside_argument_list()) return std::unexpected(unknown_character_error());
      emit(ScalarTokenKind::ArgumentComma);
      ++at_;
      return {};
    }
    if (scan_of_word()) return {};
    if (c == U'\\') {
      if (chars_.compare(at_, 5, U"\\frac") != 0) return std::unexpected(unknown_command_error());
      emit(ScalarTokenKind::Fraction);
      at_ += 5;
      return {};
    }
    return scan_single_character();
  }

  // A run of ASCII letters: a function, call or constant name when the whole
  // run is one; otherwise only its first letter is read, and the scan goes on
  // with the rest as a new, shorter word (so senx is four symbols).
  Step scan_word() {
    if (at_ >= word_end_) {
      word_end_ = at_;
      while (word_end_ < chars_.size() && is_ascii_letter(chars_[word_end_])) ++word_end_;
    }
    const std::size_t length = word_end_ - at_;
    if (scan_square_root_word(length)) return {};
    if (length <= kLongestNamedWord) {
      std::string word;
      for (std::size_t i = at_; i < word_end_; ++i) word.push_back(static_cast<char>(chars_[i]));
      if (auto done = scan_named_word(word)) return *done;
    } else if (auto done = scan_call_word(length)) {
      // The lcm and gcd names come from the notation table and may be longer.
      return *done;
    }
    if (scan_of_word()) return {};
    emit_symbol(peek());
    ++at_;
    return {};
  }

  // The whole word as a unit, or none when it is not one here.
  std::optional<Step> scan_named_word(std::string_view word) {
    for (const FunctionWord& entry : kFunctionWords) {
      if (entry.word != word) continue;
      at_ = word_end_;
      if (entry.name == "log" && peek() == U'_') {
        emit_named(ScalarTokenKind::Function, "logb");
        return scan_logarithm_base();
      }
      emit_named(entry.kind, entry.name);
      return Step{};
    }
    if (auto done = scan_call_word(word.size())) return done;
    const std::size_t after = skip_white_space(word_end_);
    const char32_t next = after < chars_.size() ? chars_[after] : char32_t{0};
    // abs(x) is |x|: the word is the function only before its bracket.
    if (word == "abs" && next == U'(') {
      emit_named(ScalarTokenKind::Function, "abs");
      at_ = word_end_;
      return Step{};
    }
    if (word == "e" && next == U'^') {
      emit_named(ScalarTokenKind::Constant, "e");
      ++at_;
      return Step{};
    }
    for (const CountingWord& entry : kCountingWords) {
      if (entry.word == word && (next == U'(' || next == U'{')) {
        emit_named(ScalarTokenKind::Counting, entry.name);
        at_ = after + 1;
        open_argument_list();
        return Step{};
      }
    }
    return std::nullopt;
  }

  // The square root's name in any notation row, as a whole word: sqrt(x)
  // reads as √(x).
  bool scan_square_root_word(std::size_t length) {
    std::string word;
    for (std::size_t i = at_; i < at_ + length; ++i) word.push_back(static_cast<char>(chars_[i]));
    if (!is_square_root_name_in_any_notation(word)) return false;
    emit(ScalarTokenKind::SquareRoot);
    at_ = word_end_;
    return true;
  }

  // An lcm or gcd name of any notation row followed by "(".
  std::optional<Step> scan_call_word(std::size_t length) {
    const std::size_t after = skip_white_space(word_end_);
    if (after >= chars_.size() || chars_[after] != U'(') return std::nullopt;
    std::string word;
    for (std::size_t i = at_; i < at_ + length; ++i) word.push_back(static_cast<char>(chars_[i]));
    const std::optional<bool> gcd = gcd_lcm_word(word);
    if (!gcd) return std::nullopt;
    emit(ScalarToken{.kind = ScalarTokenKind::GcdLcm, .gcd = *gcd});
    at_ = after + 1;
    open_argument_list();
    return Step{};
  }

  // After "log", standing on the "_".
  Step scan_logarithm_base() {
    if (!has(1)) {
      at_ = chars_.size();
      return {};
    }
    const char32_t opener = peek(1);
    if (opener == U'{' || opener == U'(') {
      const char32_t closer = opener == U'{' ? U'}' : U')';
      emit(ScalarTokenKind::Open);
      at_ += 2;
      while (at_ < chars_.size() && peek() != closer) {
        const char32_t c = peek();
        if (is_ascii_digit(c) || c == U'.') {
          scan_number();
        } else if (is_ascii_letter(c)) {
          emit_symbol(c);
          ++at_;
        } else if (c == kScriptSmallE) {
          emit_named(ScalarTokenKind::Constant, "e");
          ++at_;
        } else if (is_unicode_white_space(c)) {
          ++at_;
        } else {
          return std::unexpected(logarithm_base_error());
        }
      }
      // An unclosed base still ends where the text does.
      emit(ScalarTokenKind::Close);
      if (at_ < chars_.size()) ++at_;
      return {};
    }
    // Without brackets the base is a number or one letter. A number is the
    // whole run of digits, as students type log_10(x) for log_{10}(x); white
    // space or a sign there is no base anyone meant, so it is refused.
    if (is_ascii_digit(opener)) {
      emit(ScalarTokenKind::Open);
      ++at_;
      scan_number();
    } else if (is_unicode_alphabetic(opener)) {
      emit(ScalarTokenKind::Open);
      emit_symbol(opener);
      at_ += 2;
    } else {
      return std::unexpected(logarithm_base_error());
    }
    emit(ScalarTokenKind::Close);
    return {};
  }

  // 20% de 50 reads as 20 % × 50.
  bool scan_of_word() {
    if (!last_is(ScalarTokenKind::Percent)) return false;
    const auto length = match_of_word(chars_, at_);
    if (!length) return false;
    emit(ScalarTokenKind::Times);
    at_ += *length;
    return true;
  }

  Step scan_differential() {
    const char32_t next = peek(1);
    if (has(1) && next == U'(') {
      emit(ScalarToken{.kind = ScalarTokenKind::Differential, .letter = kNoLetter});
      ++at_;
      return {};
    }
    if (has(1) && is_ascii_letter(next)) {
      emit(ScalarToken{.kind = ScalarTokenKind::Differential, .letter = next});
      at_ += 2;
      return {};
    }
    return std::unexpected(differential_error());
  }

  Step scan_apostrophes() {
    if (last_is(ScalarTokenKind::Symbol) || last_is(ScalarTokenKind::Close)) {
      std::size_t run = 0;
      while (peek(run) == U'\'' && has(run)) ++run;
      if (run > kMaxPrimes) return std::unexpected(too_many_primes_error());
      emit(ScalarToken{.kind = ScalarTokenKind::Primes, .count = static_cast<std::uint8_t>(run)});
      at_ += run;
      return {};
    }
    if (peek(1) == U'\'' && has(1)) {
      emit(ScalarTokenKind::Second);
      at_ += 2;
      return {};
    }
    emit(ScalarTokenKind::Minute);
    ++at_;
    return {};
  }

  // ⅆ, an optional order digit, then the variable letter.
  Step scan_derivative() {
    std::size_t offset = 1;
    std::uint8_t order = 1;
    if (has(offset) && is_ascii_digit(peek(offset))) {
      order = static_cast<std::uint8_t>(peek(offset) - U'0');
      ++offset;
    }
    if (!has(offset) || !is_ascii_letter(peek(offset))) return std::unexpected(derivative_letter_error());
    emit(ScalarToken{.kind = ScalarTokenKind::Derivative, .letter = peek(offset), .count = order});
    at_ += offset + 1;
    return {};
  }

  // √[n]; none when the bracket holds something other than digits before
  // its "]" (the "√" is then a square root and the "[" is refused).
  std::optional<Step> scan_root_index() {
    std::size_t offset = 2;
    std::uint64_t value = 0;
    bool too_large = false;
    while (has(offset) && is_ascii_digit(peek(offset))) {
      value = value * 10 + (peek(offset) - U'0');
      if (value > std::numeric_limits<std::uint32_t>::max()) {
        too_large = true;
        value = std::numeric_limits<std::uint32_t>::max();
      }
      ++offset;
    }
    if (!has(offset) || peek(offset) != U']') return std::nullopt;
    if (offset == 2 || too_large || value < kMinRootIndex || value > kMaxRootIndex) {
      return Step(std::unexpected(root_index_error()));
    }
    if (value == kMinRootIndex) {
      emit(ScalarTokenKind::SquareRoot);
    } else {
      emit(ScalarToken{.kind = ScalarTokenKind::Root, .root_index = static_cast<std::uint32_t>(value)});
    }
    at_ += offset + 1;
    return Step{};
  }

  void scan_number() {
    std::string text;
    while (at_ < chars_.size() && (is_ascii_digit(peek()) || peek() == U'.')) {
      text.push_back(static_cast<char>(peek()));
      ++at_;
    }
    emit_text(ScalarTokenKind::Number, std::move(text));
  }

  Step scan_single_character() {
    const char32_t c = peek();
    ++at_;
    switch (c) {
      case U'!':
        emit(ScalarTokenKind::Factorial);
        return {};
      case U'*':
      case U'·':
      case U'×':
        emit(ScalarTokenKind::Times);
        return {};
      case U'+':
        emit(ScalarTokenKind::Plus);
        return {};
      case U'-':
        emit(ScalarTokenKind::Minus);
        return {};
      case U'/':
        emit(ScalarTokenKind::Slash);
        return {};
      case U'^':
        emit(ScalarTokenKind::Caret);
        return {};
      case U'|':
        emit(ScalarTokenKind::Bar);
        return {};
      case U'°':
        emit(ScalarTokenKind::Degree);
        return {};
      case U'÷':
        emit(ScalarTokenKind::Divide);
        return {};
      case U':':
        // Between symbols alone a colon is more likely a ratio or a label
        // than a division; it is only read as one after something else.
        if (!saw_non_symbol_) return std::unexpected(unknown_character_error());
        emit(ScalarTokenKind::Divide);
        return {};
      case U'=':
        emit_text(ScalarTokenKind::Relation, "eq");
        return {};
      case U'<':
      case U'>': {
        const bool or_equal = peek() == U'=' && at_ < chars_.size();
        if (or_equal) ++at_;
        emit_text(ScalarTokenKind::Relation, c == U'<' ? (or_equal ? "le" : "lt") : (or_equal ? "ge" : "gt"));
        return {};
      }
      case U'≠':
        emit_text(ScalarTokenKind::Relation, "ne");
        return {};
      case U'≤':
        emit_text(ScalarTokenKind::Relation, "le");
        return {};
      case U'≥':
        emit_text(ScalarTokenKind::Relation, "ge");
        return {};
      case U'π':
        emit_named(ScalarTokenKind::Constant, "pi");
        return {};
      case kScriptSmallE:
        emit_named(ScalarTokenKind::Constant, "e");
        return {};
      case kCubeRootSign:
        emit(ScalarToken{.kind = ScalarTokenKind::Root, .root_index = kCubeRootIndex});
        return {};
      case U'…':
        emit(ScalarTokenKind::Ellipsis);
        return {};
      case U'∧':
        emit(ScalarTokenKind::And);
        return {};
      case U'∨':
        emit(ScalarTokenKind::Or);
        return {};
      default:
        break;
    }
    if (is_square_root_sign_in_any_notation(c)) {
      emit(ScalarTokenKind::SquareRoot);
      return {};
    }
    if (is_symbol_letter(c)) {
      emit_symbol(c);
      return {};
    }
    return std::unexpected(unknown_character_error());
  }

  std::u32string chars_;
  std::size_t at_ = 0;
  // End of the run of ASCII letters the current word belongs to, so that a
  // long run split into letters is measured once.
  std::size_t word_end_ = 0;
  std::vector<ScalarToken> tokens_;
  std::size_t depth_ = 0;
  std::vector<std::size_t> argument_depths_;
  bool saw_non_symbol_ = false;
};

}  // namespace

bool is_argument_list_word(std::string_view word) {
  if (gcd_lcm_word(word)) return true;
  for (const CountingWord& entry : kCountingWords) {
    if (entry.word == word) return true;
  }
  return false;
}

std::optional<std::size_t> match_of_word(std::u32string_view chars, std::size_t position) {
  for (const std::u32string& word : of_words_as_scalars()) {
    // An empty word would stand everywhere and consume nothing.
    if (word.empty() || chars.substr(position, word.size()) != word) continue;
    const std::size_t after = position + word.size();
    if (after < chars.size() && is_letter_after_word(chars[after])) continue;
    return word.size();
  }
  return std::nullopt;
}

MathError scalar_item_too_long_error() {
  return math_error_with_code(kCodeSyntaxLimit, "Keep each mathematical item within 1,024 characters.");
}

MathOutcome<std::vector<ScalarToken>> scalar_tokenize(std::string_view text) {
  if (text.size() > kMaxItemBytes || count_scalars(text) > kMaxItemCharacters) {
    return std::unexpected(scalar_item_too_long_error());
  }
  return Scanner(utf8_to_scalars(normalize_item_notation(text))).run();
}

}  // namespace kelvra::core
