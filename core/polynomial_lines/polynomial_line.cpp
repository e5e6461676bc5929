/*
 * Turns one typed line into an exact polynomial in x and c, and reduces such a polynomial to three
 * coefficients once c has a value. The text passes a length check, LaTeX conversion and the ±
 * rewrite, then becomes a token list closed by an end token. A recursive-descent parser walks that
 * list once and does the arithmetic as it goes, so no syntax tree is built. The caller's work
 * counter is passed by reference through the parser into the polynomial operations, and the first
 * error ends the reading. Degrees are checked only on the finished sum.
 */
#include "core/polynomial_lines/polynomial_line.h"

#include <optional>
#include <utility>
#include <vector>

#include "core/parser/notation_rewrites.h"
#include "core/polynomial_lines/polynomial_latex.h"
#include "core/text/unicode_classes.h"

namespace kelvra::core {

namespace {

using LineTokenKind = PolynomialTokenKind;

MathError reader_error(std::string_view message) {
  return math_error_with_code(kCodeInvalidExpression, message);
}

// The token of a single character of the notation's table, if it has one.
std::optional<PolynomialToken> single_character_token(char32_t c) {
  const auto plain = [](LineTokenKind kind) {
    return PolynomialToken{.kind = kind, .bracket = 0, .text = {}};
  };
  // The narrowing cast loses nothing, because the switch passes in ASCII brackets only.
  const auto bracket = [](LineTokenKind kind, char32_t which) {
    return PolynomialToken{.kind = kind, .bracket = static_cast<char>(which), .text = {}};
  };
  switch (c) {
    case U'x':
      return plain(LineTokenKind::X);
    case U'c':
      return plain(LineTokenKind::C);
    case U'p':
      return plain(LineTokenKind::P);
    case U'+':
      return plain(LineTokenKind::Plus);
    // The hyphen, the en dash and the minus sign become one token here, so the parser needs a
    // single case for them.
    case U'-':
    case U'\u2013':
    case U'\u2212':
      return plain(LineTokenKind::Minus);
    case U'*':
    case U'\u00B7':
    case U'\u00D7':
      return plain(LineTokenKind::Times);
    case U'/':
    case U'\u00F7':
      return plain(LineTokenKind::Divide);
    case U'^':
      return plain(LineTokenKind::Caret);
    case U'(':
    case U'[':
    case U'{':
      return bracket(LineTokenKind::Open, c);
    case U')':
    case U']':
    case U'}':
      return bracket(LineTokenKind::Close, c);
    case U'=':
      return plain(LineTokenKind::Equals);
    default:
      return std::nullopt;
  }
}

// The list ends with an End token on success, which the parser's peek() relies on when it falls
// back to the last element. White space leaves no token, so "x ²" reads like "x²".
MathOutcome<std::vector<PolynomialToken>> tokenize(std::u32string_view characters) {
  std::vector<PolynomialToken> tokens;
  std::size_t at = 0;
  while (at < characters.size()) {
    const char32_t current = characters[at];
    if (is_unicode_white_space(current)) {
      ++at;
      continue;
    }
    if (is_ascii_digit(current) || current == U'.') {
      std::string run;
      std::size_t points = 0;
      while (at < characters.size() && (is_ascii_digit(characters[at]) || characters[at] == U'.')) {
        if (characters[at] == U'.') ++points;
        run.push_back(static_cast<char>(characters[at]));
        ++at;
      }
      // The second test catches a run without a digit: "." has size 1 and one point. "5." and ".5"
      // pass, while "1.2.3" fails on its two points.
      if (points > 1 || run.size() == points) {
        return std::unexpected(reader_error("Use a valid integer or terminating decimal."));
      }
      tokens.push_back({.kind = LineTokenKind::Number, .bracket = 0, .text = std::move(run)});
      continue;
    }
    if (auto token = single_character_token(current)) {
      tokens.push_back(std::move(*token));
      ++at;
      continue;
    }
    // A superscript is rewritten as a caret and a number, so the parser knows only one form of
    // power. "x²" gives X, Caret, Number "2". A run is joined into one number, so "x²²" becomes
    // exponent "22", which parse_power refuses.
    if (superscript_digit(current)) {
      // The operand must be checked here, while the superscript is still distinct from a typed
      // caret. A caret does not count as an operand, so "x^²" is refused.
      const bool follows_operand =
          !tokens.empty() && (tokens.back().kind == LineTokenKind::Number || tokens.back().kind == LineTokenKind::X ||
                              tokens.back().kind == LineTokenKind::C || tokens.back().kind == LineTokenKind::Close);
      if (!follows_operand) {
        return std::unexpected(reader_error("A superscript exponent must follow an expression."));
      }
      std::string digits;
      while (at < characters.size() && superscript_digit(characters[at])) {
        digits.push_back(*superscript_digit(characters[at]));
        ++at;
      }
      tokens.push_back({.kind = LineTokenKind::Caret, .bracket = 0, .text = {}});
      tokens.push_back({.kind = LineTokenKind::Number, .bracket = 0, .text = std::move(digits)});
      continue;
    }
    std::string message = "Unsupported symbol \u2018";
    append_utf8(message, current);
    message += "\u2019. Polynomial-v1 uses x, c, rational numbers and polynomial operations.";
    return std::unexpected(reader_error(message));
  }
  tokens.push_back({.kind = LineTokenKind::End, .bracket = 0, .text = {}});
  return tokens;
}

// Callers pass the bracket of an Open token, so the default case stands for the round one.
char closing_for(char opening) {
  switch (opening) {
    case '[':
      return ']';
    case '{':
      return '}';
    default:
      return ')';
  }
}

// One parsed sub-expression. The literal is kept while the sub-expression is
// a plain number, since only such a value may divide.
struct ParsedPolynomial {
  // Number tokens set it, and brackets, signs and division of one literal by another keep it.
  // Sums, products and powers clear it, so 6/3 may divide but 1+1 may not.
  std::optional<BoundedRational> literal;
  XcPolynomial polynomial;
};

using ParseOutcome = MathOutcome<ParsedPolynomial>;

// Each level of precedence has its method: parse_sum calls parse_product, which calls
// parse_signed, then parse_primary, which hands a caret to parse_power. A bracket leads from
// parse_primary back to parse_sum. An object reads one line, since the position and node count are
// not reset, and the work counter it refers to must outlive it.
class PolynomialParser {
 public:
  PolynomialParser(std::vector<PolynomialToken> tokens, std::uint64_t& work)
      : tokens_(std::move(tokens)), work_(work) {}

  MathOutcome<XcPolynomial> parse_line() {
    if (peek().kind == LineTokenKind::P) {
      if (auto head = parse_head(); !head) return std::unexpected(std::move(head.error()));
    }
    auto sum = parse_sum();
    if (!sum) return std::unexpected(std::move(sum.error()));
    // The parse methods stop at a token they cannot use without reporting it, so leftovers such as
    // the 2 in "x2" are caught only here.
    if (peek().kind != LineTokenKind::End) {
      return std::unexpected(reader_error(
          "Unexpected notation after the expression. Use x, c and the polynomial operations."));
    }
    // Checking after expansion lets higher terms cancel: "x * x * x - x^2 * x + 1" is accepted as
    // 1. When several terms are too high, the first in the polynomial's order picks the message.
    for (const auto& [monomial, coefficient] : sum->polynomial) {
      if (monomial.x_degree > 2) {
        return std::unexpected(
            reader_error("The expanded expression has degree greater than 2 in x."));
      }
      if (monomial.c_degree > 1) {
        return std::unexpected(
            reader_error("The expanded expression has degree greater than 1 in c."));
      }
    }
    return std::move(sum->polynomial);
  }

 private:
  // A position at or past the end of the list reads as the end token.
  const PolynomialToken& peek() const {
    return position_ < tokens_.size() ? tokens_[position_] : tokens_.back();
  }

  // The token at the position; the position advances, also past the end.
  const PolynomialToken& next_token() {
    // The reference points into tokens_, which is not changed after construction, so callers may
    // keep it while they read further tokens.
    const PolynomialToken& token = peek();
    ++position_;
    return token;
  }

  MathOutcome<void> count_node() {
    // The test comes before the increment, so the 128th node is accepted and the 129th refused.
    // Brackets and signs are counted before the parser recurses into them, which is what bounds
    // the stack depth.
    if (nodes_ >= kPolynomialSyntaxNodeLimit) {
      return std::unexpected(reader_error("This expression exceeds the 128 syntax-node limit."));
    }
    ++nodes_;
    return {};
  }

  MathOutcome<void> expect_closing(char opening) {
    // Taken before next_token() moves the position. In "(x + 1" the missing bracket is reported at
    // token 5, the end token. A superscript adds two to this count, as it was split into two
    // tokens.
    const std::size_t consumed_at = position_ + 1;  // counted from 1, the end token included
    const PolynomialToken& token = next_token();
    const char expected = closing_for(opening);
    if (token.kind == LineTokenKind::Close && token.bracket == expected) return {};
    std::string message = "Expected matching \u2018";
    message += expected;
    message += "\u2019 at token ";
    message += std::to_string(consumed_at);
    message += '.';
    return std::unexpected(reader_error(message));
  }

  // "p(x) =": counts no syntax nodes.
  MathOutcome<void> parse_head() {
    const auto head_error = [] {
      return std::unexpected(reader_error("A definition must begin with p(x) =."));
    };
    // The caller has already seen the p, so it is skipped unchecked.
    next_token();  // p
    const PolynomialToken& opening = next_token();
    if (opening.kind != LineTokenKind::Open) return head_error();
    const char bracket = opening.bracket;
    if (next_token().kind != LineTokenKind::X) return head_error();
    // A wrong closing bracket gets the bracket message rather than the head message: "p(x] = x"
    // reports token 4.
    if (auto closed = expect_closing(bracket); !closed) return closed;
    if (next_token().kind != LineTokenKind::Equals) return head_error();
    return {};
  }

  // Adds the terms from left to right into the first one. A lone product is returned with its
  // literal intact, which lets "(2)" still act as a divisor.
  ParseOutcome parse_sum() {
    auto sum = parse_product();
    if (!sum) return sum;
    while (peek().kind == LineTokenKind::Plus || peek().kind == LineTokenKind::Minus) {
      const bool subtract = next_token().kind == LineTokenKind::Minus;
      auto term = parse_product();
      if (!term) return term;
      // Every plus or minus costs one node on top of its operands, so 64 ones joined by plus signs
      // make 64 + 63 = 127 nodes.
      if (auto counted = count_node(); !counted) return std::unexpected(std::move(counted.error()));
      XcPolynomial added = std::move(term->polynomial);
      // Subtraction is a negation followed by a merge, so it charges the work counter for both.
      if (subtract) {
        auto negated = xc_polynomial_negate(std::move(added), work_);
        if (!negated) return std::unexpected(std::move(negated.error()));
        added = std::move(*negated);
      }
      if (auto merged = xc_polynomial_merge(sum->polynomial, added, work_); !merged) {
        return std::unexpected(std::move(merged.error()));
      }
      sum->literal.reset();
    }
    return sum;
  }

  // Written and implied products and divisions share one precedence and group from the left.
  // "x/2x" is therefore (x/2)·x, with 1/2 at x^2, and "1/2x" is half of x.
  ParseOutcome parse_product() {
    auto product = parse_signed();
    if (!product) return product;
    while (true) {
      const LineTokenKind kind = peek().kind;
      const bool explicit_times = kind == LineTokenKind::Times;
      // A number cannot start an implied factor, so "x2" ends the product at x and parse_line
      // refuses the rest.
      const bool implicit_times = kind == LineTokenKind::X || kind == LineTokenKind::C || kind == LineTokenKind::Open;
      if (explicit_times || implicit_times) {
        // An implied product has no sign to skip; the current token already belongs to the factor.
        if (explicit_times) next_token();
        auto factor = parse_signed();
        if (!factor) return factor;
        if (auto counted = count_node(); !counted)
          return std::unexpected(std::move(counted.error()));
        auto multiplied = xc_polynomial_multiply(product->polynomial, factor->polynomial, work_);
        if (!multiplied) return std::unexpected(std::move(multiplied.error()));
        product->polynomial = std::move(*multiplied);
        product->literal.reset();
      } else if (kind == LineTokenKind::Divide) {
        next_token();
        // Reading the divisor with parse_signed admits "x/-2". It takes one signed operand only,
        // so the next slash divides the result so far.
        auto divisor = parse_signed();
        if (!divisor) return divisor;
        if (auto counted = count_node(); !counted)
          return std::unexpected(std::move(counted.error()));
        if (auto divided = divide(*product, *divisor); !divided) {
          return std::unexpected(std::move(divided.error()));
        }
      } else {
        return product;
      }
    }
  }

  // Changes the dividend in place, both its literal and its polynomial, so that the two keep the
  // same value.
  MathOutcome<void> divide(ParsedPolynomial& dividend, const ParsedPolynomial& divisor) {
    if (!divisor.literal) {
      return std::unexpected(
          reader_error("Divide only by a nonzero rational literal; variable or computed "
                       "denominators are outside polynomial-v1."));
    }
    // Keeping the literal lets a quotient divide in turn: in "x/(2/3/4)" the bracket holds 1/6 and
    // the result is 6x.
    if (dividend.literal) {
      if (auto charged = charge_work(work_, 1); !charged) return charged;
      auto quotient = rational_divide(*dividend.literal, *divisor.literal);
      if (!quotient) return std::unexpected(std::move(quotient.error()));
      dividend.literal = std::move(*quotient);
    }
    if (auto charged = charge_work(work_, dividend.polynomial.size()); !charged) return charged;
    // The loop below cannot be left to find a zero divisor, since a dividend such as x-x has no
    // terms to divide.
    if (rational_is_zero(*divisor.literal)) {
      return std::unexpected(reader_error("Division by zero is undefined."));
    }
    for (auto& [monomial, coefficient] : dividend.polynomial) {
      auto quotient = rational_divide(coefficient, *divisor.literal);
      if (!quotient) return std::unexpected(std::move(quotient.error()));
      coefficient = std::move(*quotient);
    }
    return {};
  }

  // A sign applies to the whole power after it, because parse_primary takes the caret first:
  // "-x^2" is -(x^2). Signs stack by recursion, so "--x" is x.
  ParseOutcome parse_signed() {
    const LineTokenKind kind = peek().kind;
    if (kind != LineTokenKind::Plus && kind != LineTokenKind::Minus) return parse_primary();
    next_token();
    if (auto counted = count_node(); !counted) return std::unexpected(std::move(counted.error()));
    auto operand = parse_signed();
    if (!operand || kind == LineTokenKind::Plus) return operand;
    auto negated = xc_polynomial_negate(std::move(operand->polynomial), work_);
    if (!negated) return std::unexpected(std::move(negated.error()));
    operand->polynomial = std::move(*negated);
    // The literal must follow the sign of the polynomial, or "x/-2" would divide by 2. This costs
    // one more unit of work.
    if (operand->literal) {
      if (auto charged = charge_work(work_, 1); !charged)
        return std::unexpected(std::move(charged.error()));
      operand->literal = rational_negate(*operand->literal);
    }
    return operand;
  }

  // Consumes its token whether or not it fits. An empty line has only the end token, which falls
  // to the default case and asks for an operand.
  ParseOutcome parse_primary() {
    const PolynomialToken& token = next_token();
    ParsedPolynomial base;
    switch (token.kind) {
      case LineTokenKind::Number: {
        if (auto counted = count_node(); !counted)
          return std::unexpected(std::move(counted.error()));
        auto value = rational_from_decimal_text(token.text);
        if (!value) return std::unexpected(std::move(value.error()));
        // The constant is built before the value is moved into the literal; the other order would
        // read a moved-from number.
        base.polynomial = xc_polynomial_constant(*value);
        base.literal = std::move(*value);
        break;
      }
      case LineTokenKind::X:
      case LineTokenKind::C:
        if (auto counted = count_node(); !counted)
          return std::unexpected(std::move(counted.error()));
        base.polynomial = token.kind == LineTokenKind::X ? xc_polynomial_x() : xc_polynomial_c();
        break;
      case LineTokenKind::Open: {
        const char bracket = token.bracket;
        if (auto counted = count_node(); !counted)
          return std::unexpected(std::move(counted.error()));
        auto inner = parse_sum();
        if (!inner) return inner;
        if (auto closed = expect_closing(bracket); !closed) {
          return std::unexpected(std::move(closed.error()));
        }
        // Taking over the whole inner result keeps its literal, so "x/(2)" works like "x/2".
        base = std::move(*inner);
        break;
      }
      default:
        return std::unexpected(
            reader_error("Expected a number, x, c or a parenthesised expression."));
    }
    if (peek().kind != LineTokenKind::Caret) return base;
    return parse_power(std::move(base));
  }

  // One power after a primary; a further caret ends the product.
  ParseOutcome parse_power(ParsedPolynomial base) {
    next_token();  // the caret
    if (auto counted = count_node(); !counted) return std::unexpected(std::move(counted.error()));
    std::optional<char> bracket;
    // The exponent may stand in any of the three bracket kinds, which is how a LaTeX-style "x^{2}"
    // is read. The kind is kept so that the closing one can be matched.
    if (peek().kind == LineTokenKind::Open) bracket = next_token().bracket;
    const PolynomialToken& exponent = next_token();
    // The text is compared, not the value, so "02" and "2.0" are refused although both equal 2.
    if (exponent.kind != LineTokenKind::Number ||
        (exponent.text != "0" && exponent.text != "1" && exponent.text != "2")) {
      return std::unexpected(reader_error("Powers must be the integer 0, 1 or 2."));
    }
    const char power = exponent.text.front();
    if (bracket) {
      if (auto closed = expect_closing(*bracket); !closed) {
        return std::unexpected(std::move(closed.error()));
      }
    }
    // The result starts without a literal, so even "2^1" cannot be a divisor.
    ParsedPolynomial result;
    if (power == '0') {
      // The base is dropped, so 0^0 is 1 as well.
      result.polynomial = xc_polynomial_constant(rational_one());
    } else if (power == '1') {
      result.polynomial = std::move(base.polynomial);
    } else {
      // No degree is checked here: "(x^2)^2" expands to x^4 and parse_line refuses it. Until then
      // only the work limit holds back growth.
      auto squared = xc_polynomial_multiply(base.polynomial, base.polynomial, work_);
      if (!squared) return std::unexpected(std::move(squared.error()));
      result.polynomial = std::move(*squared);
    }
    return result;
  }

  std::vector<PolynomialToken> tokens_;
  std::uint64_t& work_;
  std::size_t position_ = 0;
  std::size_t nodes_ = 0;
};

}  // namespace

// Fields that a kind does not use are ignored in the comparison.
bool polynomial_token_equals(const PolynomialToken& a, const PolynomialToken& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case LineTokenKind::Open:
    case LineTokenKind::Close:
      return a.bracket == b.bracket;
    case LineTokenKind::Number:
      return a.text == b.text;
    default:
      return true;
  }
}

// The length is measured on the text as received, before LaTeX conversion can shorten it. The ±
// rewrite must come before tokenizing, or "x +- 1" would be read as x - 1.
MathOutcome<XcPolynomial> polynomial_parse_line(std::string_view text, std::uint64_t& work) {
  // Every character takes at most four bytes, so a longer text is refused
  // without decoding it.
  if (text.size() > 4 * kPolynomialLineCharacterLimit ||
      utf8_to_scalars(text).size() > kPolynomialLineCharacterLimit) {
    return std::unexpected(reader_error("Use an expression of at most 1024 characters."));
  }
  auto plain = polynomial_latex_to_plain(text);
  if (!plain) return std::unexpected(std::move(plain.error()));
  // "+-" is the typed ±, as every reader of a typed line reads it: a sign
  // the notation has no place for, never a plus before a minus.
  std::u32string characters = utf8_to_scalars(*plain);
  write_typed_plus_minus(characters);
  auto tokens = tokenize(characters);
  if (!tokens) return std::unexpected(std::move(tokens.error()));
  PolynomialParser parser(std::move(*tokens), work);
  return parser.parse_line();
}

MathOutcome<std::array<BoundedRational, 3>> xc_polynomial_coefficients_at(
    const XcPolynomial& polynomial, const BoundedRational& c, std::uint64_t& work) {
  std::uint64_t units = 0;
  // A product that overflows is refused as over the limit; wrapped around, it could pass as a
  // small charge.
  if (__builtin_mul_overflow(static_cast<std::uint64_t>(polynomial.size()), std::uint64_t{2},
                             &units)) {
    return std::unexpected(work_limit_error());
  }
  // The whole cost is charged before any arithmetic, so a refusal does no partial work. Three
  // terms cost 6 units.
  if (auto charged = charge_work(work, units); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  std::array<BoundedRational, 3> coefficients;
  for (const auto& [monomial, coefficient] : polynomial) {
    // A term the reader would have refused is refused here too, rather than
    // indexing past the three coefficients or dropping a power of c.
    if (monomial.x_degree > 2) {
      return std::unexpected(
          reader_error("The expanded expression has degree greater than 2 in x."));
    }
    if (monomial.c_degree > 1) {
      return std::unexpected(
          reader_error("The expanded expression has degree greater than 1 in c."));
    }
    // Terms that differ only in their power of c share a slot, so each is added to what is there.
    // For (c+1)x^2 at c = -1, slot 2 receives -1 and 1 and ends at 0.
    auto& slot = coefficients[static_cast<std::size_t>(monomial.x_degree)];
    MathOutcome<BoundedRational> sum = [&]() -> MathOutcome<BoundedRational> {
      if (monomial.c_degree == 1) {
        auto contribution = rational_multiply(coefficient, c);
        if (!contribution) return contribution;
        return rational_add(slot, *contribution);
      }
      return rational_add(slot, coefficient);
    }();
    if (!sum) return std::unexpected(std::move(sum.error()));
    slot = std::move(*sum);
  }
  return coefficients;
}

MathOutcome<std::array<BoundedRational, 3>> polynomial_line_coefficients_at(
    const PolynomialLine& line, const BoundedRational& c) {
  // Charging a copy means that repeated calls on a line start from the same count and meet the
  // limit in the same way.
  std::uint64_t work = line.work;
  return xc_polynomial_coefficients_at(line.polynomial, c, work);
}

}  // namespace kelvra::core
