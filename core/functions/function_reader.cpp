/*
 * Reads typed or LaTeX notation into a FunctionExpr tree. functions_read_expression runs the
 * stages in a fixed order: bound the size, rewrite signs and commands to plain text, split it into
 * tokens, parse, and validate the finished tree. The parser descends from sums through products,
 * signs and powers to primaries, and parentheses and call arguments lead back to sums. The levels
 * share one FunctionParserState, which holds the position in the tokens and the nesting count that
 * limits recursion. The first error ends the read.
 */
#include "core/functions/function_reader.h"

#include <array>
#include <limits>
#include <optional>
#include <utility>

#include "core/budget.h"
#include "core/functions/exact_eval.h"
#include "core/functions/function_builders.h"
#include "core/notation.h"
#include "core/parser/notation_rewrites.h"
#include "core/rational.h"
#include "core/text/replace.h"
#include "core/text/unicode_classes.h"

namespace kelvra::core {
namespace {

namespace fe = function_expr;

constexpr std::string_view kReaderCodeInputLimit = "input_limit";
constexpr std::string_view kReaderCodeInvalidSymbol = "invalid_symbol";
// Covers both too many tokens and nesting that is too deep; only the message tells them apart.
constexpr std::string_view kReaderCodeExpressionLimit = "expression_limit";
constexpr std::string_view kReaderCodeInvalidMeasurement = "invalid_measurement";

MathError reader_invalid(std::string_view message) { return math_error_with_code(kCodeInvalidExpression, message); }

// Unicode signs students and recognisers write for plain operators, in the
// order they are replaced.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kReaderCharacterRewrites{{
    {"\u2212", "-"},
    {"\u2013", "-"},
    {"\u03C0", "pi"},
    {"\u00B2", "^2"},
    {"\u00B3", "^3"},
    {"\u00D7", "*"},
    {"\u00B7", "*"},
}};

// LaTeX commands with a plain form, in the order they are replaced. Sizing
// commands vanish, so "\left(" is just "("; "\operatorname" leaves its braced
// name behind.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kReaderLatexRewrites{{
    {"\\left", ""},
    {"\\right", ""},
    {"\\cdot", "*"},
    {"\\times", "*"},
    {"\\pi", "pi"},
    {"\\,", " "},
    {"\\!", ""},
    {"\\mathrm{e}", "e"},
    {"\\operatorname", ""},
}};

// Function names whose LaTeX command is the name with a backslash.
constexpr std::array<std::string_view, 13> kReaderCommandNames{
    "sqrt", "sin", "cos", "tan", "asin", "acos", "atan", "approx", "degrees", "exp", "log", "ln", "abs",
};

// Names that need a parenthesised argument.
constexpr std::array<std::string_view, 13> kReaderFunctionNames{
    "ln", "abs", "exp", "log", "sin", "cos", "tan", "sqrt", "asin", "acos", "atan", "approx", "degrees",
};

// Names read as an elementary call of the same name. The square root is
// read by its name in the notation table (reader_is_square_root_name).
constexpr std::array<std::string_view, 9> kReaderElementaryNames{
    "asin", "acos", "atan", "abs", "exp", "log", "sin", "cos", "tan",
};

// The elementary function a square root is read as.
constexpr std::string_view kReaderSquareRoot = "sqrt";

// Letters, digits and underscores run together into one name, so log_2 reaches the parser as a
// single token and its base has to be cut off behind this prefix.
constexpr std::string_view kReaderWrittenBasePrefix = "log_";

template <std::size_t N>
bool reader_is_one_of(const std::array<std::string_view, N>& names, std::string_view name) {
  for (const std::string_view candidate : names) {
    if (candidate == name) return true;
  }
  return false;
}

// "\frac{a}{b}" becomes "((a)/(b))", first occurrence first, until none is
// left. Each pass removes one "\frac" (those inside the arguments are copied
// once), so the loop ends; the size limit bounds the growth.
MathOutcome<std::string> reader_expand_fractions(std::string text) {
  constexpr std::string_view kFraction = "\\frac";
  // The search starts from the front after each replacement, so inner fractions are found on later
  // passes: \frac{\frac{1}{2}}{3} becomes ((\frac{1}{2})/(3)) and then ((((1)/(2)))/(3)).
  for (std::size_t at = text.find(kFraction); at != std::string::npos; at = text.find(kFraction)) {
    auto numerator = functions_read_braced_group(text, at + kFraction.size());
    if (!numerator) return std::unexpected(std::move(numerator.error()));
    auto denominator = functions_read_braced_group(text, numerator->next);
    if (!denominator) return std::unexpected(std::move(denominator.error()));
    // The inner parentheses keep a sum such as a+1 whole on its side of the slash. The outer pair
    // makes the fraction one primary, so a power written after it applies to all of it.
    std::string expanded = "((" + numerator->inner + ")/(" + denominator->inner + "))";
    text.replace(at, denominator->next - at, expanded);
    if (text.size() > kFunctionExpandedByteLimit) {
      return std::unexpected(math_error_with_code(kReaderCodeInputLimit, "Expanded notation is too large."));
    }
  }
  return text;
}

// The plain text the tokens are read from.
MathOutcome<std::string> reader_rewrite_notation(std::string_view input) {
  // "+-" is the typed ±, as every reader of typed mathematics reads it.
  std::string text = write_typed_plus_minus(input);
  for (const auto& [from, to] : kReaderCharacterRewrites) replace_every(text, from, to);
  for (const auto& [from, to] : kReaderLatexRewrites) replace_every(text, from, to);
  // Has to happen while the groups still have their braces, since the step below turns braces into
  // parentheses and the arguments could no longer be found.
  auto expanded = reader_expand_fractions(std::move(text));
  if (!expanded) return expanded;
  text = std::move(*expanded);
  // The backslash is part of the search, so \sin is not found inside \asin. A command that no
  // table matches keeps its backslash and is refused by the tokenizer.
  for (const std::string_view name : kReaderCommandNames) {
    std::string command = "\\";
    command += name;
    replace_every(text, command, name);
  }
  // Remaining braces are plain grouping: x^{2} becomes x^(2), and \sqrt{x}, by now sqrt{x},
  // becomes the call sqrt(x).
  for (char& c : text) {
    if (c == '{') c = '(';
    if (c == '}') c = ')';
  }
  return text;
}

std::optional<FunctionTokenKind> reader_operator_kind(char32_t c) {
  switch (c) {
    case U'(':
      return FunctionTokenKind::Open;
    case U')':
      return FunctionTokenKind::Close;
    case U'*':
      return FunctionTokenKind::Times;
    case U'+':
      return FunctionTokenKind::Plus;
    case U',':
      return FunctionTokenKind::Comma;
    case U'-':
      return FunctionTokenKind::Minus;
    case U'/':
      return FunctionTokenKind::Slash;
    case U'^':
      return FunctionTokenKind::Caret;
    case U'\u00B0':
      return FunctionTokenKind::Degree;
    default:
      return std::nullopt;
  }
}

// Digits count only after the first letter, so x2 is one name while 2x is a number followed by a
// name.
bool reader_is_name_continuation(char32_t c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == U'_'; }

// The tokens of plain text, followed by the End token.
MathOutcome<std::vector<FunctionToken>> reader_tokenize(std::string_view text) {
  const std::u32string chars = utf8_to_scalars(text);
  std::vector<FunctionToken> tokens;
  std::size_t at = 0;
  while (at < chars.size()) {
    const char32_t c = chars[at];
    if (is_unicode_white_space(c)) {
      ++at;
      continue;
    }
    if (const auto kind = reader_operator_kind(c)) {
      tokens.push_back(FunctionToken{*kind, {}});
      ++at;
    } else if (is_square_root_sign_in_any_notation(c)) {
      tokens.push_back(FunctionToken{FunctionTokenKind::Root, {}});
      ++at;
    } else if (is_ascii_digit(c) || c == U'.') {
      // The whole run is taken before it is judged. Stopping at the second point would split 1.2.3
      // into 1.2 and .3, which the product level would multiply without an error.
      std::string digits;
      std::size_t points = 0;
      for (; at < chars.size() && (is_ascii_digit(chars[at]) || chars[at] == U'.'); ++at) {
        if (chars[at] == U'.') ++points;
        digits.push_back(static_cast<char>(chars[at]));
      }
      if (points > 1) return std::unexpected(reader_invalid("Use one decimal point per number."));
      tokens.push_back(FunctionToken{FunctionTokenKind::Number, std::move(digits)});
    } else if (is_ascii_letter(c)) {
      // Takes the longest run, so xy is one symbol and not x times y. The casts to char lose
      // nothing because the loop admits ASCII only.
      std::string name;
      for (; at < chars.size() && reader_is_name_continuation(chars[at]); ++at) {
        name.push_back(static_cast<char>(chars[at]));
      }
      if (name.size() > kFunctionNameLimit) {
        return std::unexpected(math_error_with_code(kReaderCodeInvalidSymbol, "Names are limited to 32 characters."));
      }
      tokens.push_back(FunctionToken{FunctionTokenKind::Name, std::move(name)});
    } else {
      // The ± written for a typed "+-" ends up here too, since no branch above takes it.
      std::string message = "Unrecognised character ";
      append_utf8(message, c);
      message += ".";
      return std::unexpected(reader_invalid(message));
    }
    // Tested inside the loop so that overlong input stops early. The End token is added later and
    // does not count.
    if (tokens.size() > kFunctionTokenLimit) {
      return std::unexpected(
          math_error_with_code(kReaderCodeExpressionLimit, "The expression exceeds its token limit."));
    }
  }
  // The parser relies on this last token. It stops the parsing loops and keeps the current
  // position valid, even for empty text, where it is the only token.
  tokens.push_back(FunctionToken{FunctionTokenKind::End, {}});
  return tokens;
}

const FunctionToken& reader_current(const FunctionParserState& state) { return state.tokens[state.position]; }

bool reader_at(const FunctionParserState& state, FunctionTokenKind kind) { return reader_current(state).kind == kind; }

// x degrees in radians: x·π/180.
FunctionExpr reader_degrees_to_radians(FunctionExpr degrees) {
  // Multiplies before dividing, so 90° is built as (90·π)/180, with nothing rounded.
  return functions_make_divide(functions_make_multiply(std::move(degrees), FunctionExpr{fe::Pi{}}),
                               functions_make_small_rational(180, 1));
}

// log of `value` to `base`, as the quotient of two natural logarithms.
FunctionExpr reader_logarithm_to_base(FunctionExpr base, FunctionExpr value) {
  // In the tree "log" is the natural logarithm, so log(2, 8) becomes log(8)/log(2): the base comes
  // first but ends up in the denominator.
  return functions_make_divide(functions_make_elementary_call("log", std::move(value)),
                               functions_make_elementary_call("log", std::move(base)));
}

// The integer an exponent stands for: a rational, or the negation of one,
// that is a whole number within the signed 32-bit range.
std::optional<std::int32_t> reader_integer_exponent(const FunctionExpr& exponent) {
  bool negative = false;
  const fe::Rational* rational = std::get_if<fe::Rational>(&exponent.variant());
  // The minus of x^-2 can arrive as a Negate node around the number, so one layer of negation is
  // looked through.
  if (const auto* negation = std::get_if<fe::Negate>(&exponent.variant())) {
    rational = std::get_if<fe::Rational>(&negation->value->variant());
    negative = true;
  }
  if (rational == nullptr || rational->value.denominator() != 1) return std::nullopt;
  // The sign is applied before the range test because the range is not symmetric: -2147483648 fits
  // and 2147483648 does not. Wrapping the negation gives both arms one type, as GMP's minus yields
  // an expression object.
  const mpz_class value = negative ? mpz_class(-rational->value.numerator()) : rational->value.numerator();
  // Must precede get_si, which keeps only the low bits of a number too large for a long.
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value.get_si());
}

// approx(value, precision): both arguments must evaluate exactly to rationals.
MathOutcome<FunctionExpr> reader_measurement(const FunctionExpr& value_text, const FunctionExpr& precision_text) {
  // The arguments are worked out during reading, without bindings, because the node stores two
  // rationals and not expressions. approx(1/2+1, 0.1) thus holds 3/2 and 1/10.
  ComputationBudget budget = start_computation_budget();
  auto value = functions_evaluate_exact_node(value_text, FunctionBindings{}, budget, 0);
  if (!value) return std::unexpected(std::move(value.error()));
  auto precision = functions_evaluate_exact_node(precision_text, FunctionBindings{}, budget, 0);
  if (!precision) return std::unexpected(std::move(precision.error()));
  const auto* exact_value = std::get_if<fe::Rational>(&value->variant());
  const auto* exact_precision = std::get_if<fe::Rational>(&precision->variant());
  if (exact_value == nullptr || exact_precision == nullptr) {
    return std::unexpected(math_error_with_code(kReaderCodeInvalidMeasurement,
                                                "Enter a decimal or rational value and positive absolute precision."));
  }
  FunctionExpr measurement = fe::Approximate{exact_value->value, exact_precision->value};
  // A measurement is a single node, hence the limit of 1.
  if (auto valid = functions_validate_expression(measurement, 1); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  return measurement;
}

// A name followed by "(": the "(" is next. One or two arguments.
MathOutcome<FunctionExpr> reader_parse_call(FunctionParserState& state, const std::string& name) {
  functions_take_token(state);
  auto first = functions_parse_sum(state);
  if (!first) return first;
  std::optional<FunctionExpr> second;
  if (reader_at(state, FunctionTokenKind::Comma)) {
    functions_take_token(state);
    auto parsed = functions_parse_sum(state);
    if (!parsed) return parsed;
    second = std::move(*parsed);
  }
  if (!reader_at(state, FunctionTokenKind::Close))
    return std::unexpected(reader_invalid("Close the function argument."));
  functions_take_token(state);

  // Two arguments are settled before any one-argument reading, so sin(x,y) and log_2(x,y) are
  // refused and the second argument is never silently dropped.
  if (second) {
    if (name == "log") return reader_logarithm_to_base(std::move(*first), std::move(*second));
    if (name == "approx") return reader_measurement(*first, *second);
    return std::unexpected(reader_invalid("Use log(base, value) or approx(value, absolute precision)."));
  }
  if (name.size() > 3 && name.starts_with(kReaderWrittenBasePrefix)) {
    // The base is read as an expression of its own, with its own tokens and nesting count:
    // log_2(8) has base 2 and log_a(x) has the symbol a.
    auto base = functions_read_expression(std::string_view(name).substr(kReaderWrittenBasePrefix.size()));
    if (!base) return base;
    return reader_logarithm_to_base(std::move(*base), std::move(*first));
  }
  if (is_square_root_name_in_any_notation(name)) {
    return functions_make_elementary_call(kReaderSquareRoot, std::move(*first));
  }
  // The list includes log, so log(x) with one argument gives the same tree as ln(x) below.
  if (reader_is_one_of(kReaderElementaryNames, name)) return functions_make_elementary_call(name, std::move(*first));
  if (name == "ln") return functions_make_elementary_call("log", std::move(*first));
  if (name == "degrees") return reader_degrees_to_radians(std::move(*first));
  // Kept as a call that validation refuses: a one-argument measurement has
  // no precision.
  if (name == "approx") return functions_make_elementary_call("approx", std::move(*first));
  // Any other name is kept as a call, so g(x) parses without the reader knowing g.
  return FunctionExpr{fe::FunctionCall{name, std::move(*first)}};
}

MathOutcome<FunctionExpr> reader_parse_primary(FunctionParserState& state);

MathError reader_nested_too_deeply() {
  return math_error_with_code(kReaderCodeExpressionLimit, "Notation is nested too deeply.");
}

// After "√": the radicand is the primary that follows, as the item reader
// reads it, so √(x − 1) is the root of the bracket and √2x is √2 times x.
// Each sign counts as one level of nesting.
MathOutcome<FunctionExpr> reader_parse_root(FunctionParserState& state) {
  // A run such as √√√x goes from root to primary and back without passing functions_parse_unary,
  // so the limit has to be checked here as well.
  if (state.nesting >= kFunctionNestingLimit) return std::unexpected(reader_nested_too_deeply());
  ++state.nesting;
  auto radicand = reader_parse_primary(state);
  --state.nesting;
  if (!radicand) return radicand;
  // The finished root is itself a primary, so a following power applies to the root: √x^2 is
  // (√x)^2.
  return functions_make_elementary_call(kReaderSquareRoot, std::move(*radicand));
}

MathOutcome<FunctionExpr> reader_parse_primary(FunctionParserState& state) {
  // At the end of the text this is the End token, which falls to the default case, so "2*" is
  // refused for its missing factor.
  const FunctionToken token = functions_take_token(state);
  switch (token.kind) {
    case FunctionTokenKind::Root:
      return reader_parse_root(state);
    case FunctionTokenKind::Number: {
      auto value = rational_from_decimal_text(token.text);
      if (!value) return std::unexpected(std::move(value.error()));
      return FunctionExpr{fe::Rational{std::move(*value)}};
    }
    case FunctionTokenKind::Name:
      // The constants are tested before the parenthesis, so e(x+1) is a product and not a call.
      if (token.text == "e") return FunctionExpr{fe::E{}};
      if (token.text == "pi") return FunctionExpr{fe::Pi{}};
      // With x as plain_name, x(x+1) is a product; otherwise the same text is a call of x with
      // argument x+1.
      if (reader_at(state, FunctionTokenKind::Open)) {
        // The product level multiplies the parenthesis in, as after e and pi.
        if (token.text == state.plain_name) return FunctionExpr{fe::Symbol{token.text}};
        return reader_parse_call(state, token.text);
      }
      // Without this test, sin x would be read as a symbol named sin multiplied by x.
      if (reader_is_one_of(kReaderFunctionNames, token.text)) {
        return std::unexpected(reader_invalid("Put the function argument in parentheses."));
      }
      return FunctionExpr{fe::Symbol{token.text}};
    case FunctionTokenKind::Open: {
      auto inner = functions_parse_sum(state);
      if (!inner) return inner;
      if (!reader_at(state, FunctionTokenKind::Close)) return std::unexpected(reader_invalid("Close the parenthesis."));
      functions_take_token(state);
      return inner;
    }
    default:
      return std::unexpected(reader_invalid("Enter a number, symbol or function argument."));
  }
}

}  // namespace

// Returns a copy. The position stops at the last token, so End can be taken repeatedly and
// reader_current stays in bounds.
FunctionToken functions_take_token(FunctionParserState& state) {
  FunctionToken token = state.tokens[state.position];
  if (state.position + 1 < state.tokens.size()) ++state.position;
  return token;
}

MathOutcome<FunctionExpr> functions_parse_sum(FunctionParserState& state) {
  auto sum = functions_parse_product(state);
  if (!sum) return sum;
  // Folds from the left, adding a subtracted term as its negation: a-b+c becomes (a+(-b))+c.
  while (reader_at(state, FunctionTokenKind::Plus) || reader_at(state, FunctionTokenKind::Minus)) {
    const bool minus = functions_take_token(state).kind == FunctionTokenKind::Minus;
    auto term = functions_parse_product(state);
    if (!term) return term;
    sum = functions_make_add(std::move(*sum), minus ? functions_make_negate(std::move(*term)) : std::move(*term));
  }
  return sum;
}

MathOutcome<FunctionExpr> functions_parse_product(FunctionParserState& state) {
  auto product = functions_parse_unary(state);
  if (!product) return product;
  // A number, name, parenthesis or root right after a factor multiplies at the same rank as * and
  // /, so 1/2x is (1/2)·x. Minus is not among them, which leaves x-1 to the sum level.
  while (true) {
    const FunctionTokenKind next = reader_current(state).kind;
    const bool divide = next == FunctionTokenKind::Slash;
    if (next == FunctionTokenKind::Times || divide) {
      functions_take_token(state);
    } else if (next != FunctionTokenKind::Number && next != FunctionTokenKind::Name &&
               next != FunctionTokenKind::Open && next != FunctionTokenKind::Root) {
      return product;
    }
    auto factor = functions_parse_unary(state);
    if (!factor) return factor;
    product = divide ? functions_make_divide(std::move(*product), std::move(*factor))
                     : functions_make_multiply(std::move(*product), std::move(*factor));
  }
}

// Parentheses, call arguments, exponents and repeated signs all come back to this level, so
// counting here bounds the recursion, with root signs counted separately.
MathOutcome<FunctionExpr> functions_parse_unary(FunctionParserState& state) {
  if (state.nesting >= kFunctionNestingLimit) return std::unexpected(reader_nested_too_deeply());
  ++state.nesting;
  MathOutcome<FunctionExpr> result;
  if (reader_at(state, FunctionTokenKind::Plus)) {
    functions_take_token(state);
    result = functions_parse_unary(state);
  } else if (reader_at(state, FunctionTokenKind::Minus)) {
    functions_take_token(state);
    result = functions_parse_unary(state);
    // The power has already been read, so -x^2 is -(x^2).
    if (result) result = functions_make_negate(std::move(*result));
  } else {
    result = functions_parse_power(state);
  }
  // Reached on success and failure alike, because the branches store their outcome instead of
  // returning it.
  --state.nesting;
  return result;
}

MathOutcome<FunctionExpr> functions_parse_power(FunctionParserState& state) {
  auto base = reader_parse_primary(state);
  if (!base) return base;
  // The degree sign binds tighter than the caret: 30°^2 squares the converted angle, while in x^2°
  // the exponent is 2°.
  if (reader_at(state, FunctionTokenKind::Degree)) {
    functions_take_token(state);
    base = reader_degrees_to_radians(std::move(*base));
  }
  if (!reader_at(state, FunctionTokenKind::Caret)) return base;
  functions_take_token(state);
  // Reading a signed operand allows x^-2, and as that level reads powers itself, x^a^b is x^(a^b).
  auto exponent = functions_parse_unary(state);
  if (!exponent) return exponent;
  // Exponents that are not whole numbers in the 32-bit range, such as the symbol in x^a, become a
  // PositiveRealPower.
  if (const auto integer = reader_integer_exponent(*exponent)) {
    return functions_make_integer_power(std::move(*base), *integer);
  }
  return FunctionExpr{fe::PositiveRealPower{std::move(*base), std::move(*exponent)}};
}

MathOutcome<FunctionExpr> functions_read_expression(std::string_view text, const FunctionReadContext& context) {
  if (text.size() > kFunctionTextByteLimit) {
    return std::unexpected(math_error_with_code(kReaderCodeInputLimit, "The expression exceeds 8 KiB."));
  }
  auto plain = reader_rewrite_notation(text);
  if (!plain) return std::unexpected(std::move(plain.error()));
  auto tokens = reader_tokenize(*plain);
  if (!tokens) return std::unexpected(std::move(tokens.error()));
  FunctionParserState state{std::move(*tokens), 0, 0, context.plain_name};
  auto tree = functions_parse_sum(state);
  if (!tree) return tree;
  // The sum stops at the first token it cannot use and still succeeds, so leftovers such as the
  // parenthesis in "x)" are caught here.
  if (!reader_at(state, FunctionTokenKind::End))
    return std::unexpected(reader_invalid("Unexpected trailing notation."));
  // Nodes are limited separately from tokens because one token can ask for several: a degree sign
  // brings a multiplication, π, a division and 180.
  if (auto valid = functions_validate_expression(*tree, kFunctionsExpressionNodeLimit); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  return tree;
}

}  // namespace kelvra::core
