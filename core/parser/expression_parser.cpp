/*
 * Turns scalar tokens into an expression tree by recursive descent: scalar_parse_expression splits
 * at plus and minus, scalar_parse_product at multiplication and division, scalar_parse_power reads
 * signs, primes, factorials, exponents and percents, and scalar_parse_primary reads one operand,
 * calling back up for groups. The ScalarParser they share carries the position, the node and depth
 * counts, the open bars and the conditions under which the result is defined. After a successful
 * read the position stands on the first unused token, which the caller judges. An error is handed
 * up at once.
 */
#include "core/parser/expression_parser.h"

#include <charconv>
#include <set>

#include "core/latex.h"
#include "core/parser/ellipsis.h"
#include "core/text/unicode_classes.h"
#include "core/weigh.h"
#include "core/working/expression_steps.h"

namespace kelvra::core {
namespace {

using Kind = ScalarTokenKind;

constexpr char32_t kAlpha = U'\u03B1';
constexpr char32_t kBeta = U'\u03B2';

MathError exponent_syntax_limit_error() {
  return math_error_with_code("syntax_limit", "Integer exponents are bounded at 1,024.");
}

MathError derivative_order_error() {
  return math_error_with_code("derivative_unavailable", "Kelvra takes derivatives up to the third.");
}

MathError common_error() {
  return math_error_with_code("common_of_whole_numbers", "mmc and mdc are of whole numbers greater than zero.");
}

MathError counting_form_error() { return interpretation_needed_error("Write \u207FC\u2096 as {}^{n}C_{k}."); }

const ScalarToken* peek(const ScalarParser& p, std::size_t ahead = 0) {
  const std::size_t at = p.position + ahead;
  return at < p.tokens.size() ? &p.tokens[at] : nullptr;
}

bool peek_is(const ScalarParser& p, Kind kind, std::size_t ahead = 0) {
  const ScalarToken* token = peek(p, ahead);
  return token != nullptr && token->kind == kind;
}

// The limit is tested before depth changes, so a refused level needs no leave.
MathOutcome<void> enter(ScalarParser& p) {
  if (p.depth + 1 > kScalarDepthLimit) {
    return std::unexpected(math_error_with_code("syntax_limit", "Nesting exceeds 32 levels."));
  }
  ++p.depth;
  return {};
}

void leave(ScalarParser& p) { --p.depth; }

std::string condition_of(const Expr& expression) { return expr_to_latex(expression, 0) + " \\ne 0"; }

bool is_zero_rational(const Expr& e) {
  const auto* number = e.as<expr::Rational>();
  return number != nullptr && number->value == rational_zero();
}

// Reads a nested construct between enter() and leave().
template <typename Read>
MathOutcome<Expr> nested(ScalarParser& p, Read&& read) {
  // leave runs only on success. After an error depth stays raised, so the parser state is not fit
  // for a second attempt; callers hand the error straight up.
  if (auto entered = enter(p); !entered) return std::unexpected(entered.error());
  auto value = read();
  if (value) leave(p);
  return value;
}

// entries must hold at least one entry, and the first must be a term, not a mark. Without an
// ellipsis the sum grows to the left: a − b + c becomes Add(Add(a, Negate(b)), c), and each Negate
// and Add counts towards the node limit. With one, the completed list becomes a single flat Add
// that is not counted, so it may hold more terms than the 128-node limit would let through.
MathOutcome<Expr> finish_sum(std::vector<EllipsisEntry> entries, bool ellipsis, ScalarParser& p) {
  if (ellipsis) {
    auto list = scalar_expand_ellipsis(entries);
    if (!list) return std::unexpected(list.error());
    std::vector<FlaggedTerm> terms;
    terms.reserve(list->size());
    for (auto& entry : *list) terms.push_back({entry.negative, std::move(*entry.term)});
    return Expr(expr::Add{negate_flagged_terms(std::move(terms))});
  }
  Expr sum = std::move(*entries.front().term);
  for (std::size_t i = 1; i < entries.size(); ++i) {
    Expr term = std::move(*entries[i].term);
    if (entries[i].negative) {
      auto negated = scalar_count_node(p, expr::Negate{std::move(term)});
      if (!negated) return negated;
      term = std::move(*negated);
    }
    std::vector<Expr> pair;
    pair.reserve(2);
    pair.push_back(std::move(sum));
    pair.push_back(std::move(term));
    auto added = scalar_count_node(p, expr::Add{std::move(pair)});
    if (!added) return added;
    sum = std::move(*added);
  }
  return sum;
}

// Kinds that begin a factor written right after another: 2x, 3(x+1), 2√3.
bool starts_implicit_factor(Kind kind) {
  // Number is left out, so a number written right after another factor is not multiplied. Bar is
  // left to scalar_parse_product, because the same token may be closing an absolute value there.
  switch (kind) {
    case Kind::Symbol:
    case Kind::Open:
    case Kind::Fraction:
    case Kind::SquareRoot:
    case Kind::Trig:
    case Kind::Derivative:
    case Kind::Differential:
    case Kind::Constant:
    case Kind::Function:
    case Kind::Root:
    case Kind::Counting:
      return true;
    default:
      return false;
  }
}

// An integer exponent after a caret: an optional Open, an optional Minus, a
// Number without a point, and the Close owed to the Open.
struct IntegerExponentShape {
  bool open = false;
  bool minus = false;
};

// Looks ahead from the caret and moves nothing; the caller then skips tokens by the shape
// returned. ^{-2} sets both flags. ^{2n} gives nothing because no Close follows the number, and
// ^{1.5} because of the point; both are then read as general powers.
std::optional<IntegerExponentShape> integer_exponent_ahead(const ScalarParser& p) {
  IntegerExponentShape shape;
  std::size_t ahead = 1;
  if (peek_is(p, Kind::Open, ahead)) {
    shape.open = true;
    ++ahead;
  }
  if (peek_is(p, Kind::Minus, ahead)) {
    shape.minus = true;
    ++ahead;
  }
  const ScalarToken* number = peek(p, ahead);
  if (number == nullptr || number->kind != Kind::Number || number->text.find('.') != std::string::npos) {
    return std::nullopt;
  }
  if (shape.open && !peek_is(p, Kind::Close, ahead + 1)) return std::nullopt;
  return shape;
}

bool is_angle_letter(const ScalarToken& token) {
  return token.kind == Kind::Symbol && (token.letter == kAlpha || token.letter == kBeta);
}

// Step 2 of a trigonometric reading: a letter other than α and β (after an
// optional parenthesis and a number without degrees) makes a real function.
bool letter_makes_real_function(const ScalarParser& p) {
  // sen x and sen 2x give true. In sen 30° the number is not skipped, because its degree mark
  // follows, and in sen 2α the letter reached is an angle's, so both give false.
  std::size_t ahead = 0;
  if (peek_is(p, Kind::Open, ahead)) ++ahead;
  const ScalarToken* token = peek(p, ahead);
  if (token != nullptr && token->kind == Kind::Number && !peek_is(p, Kind::Degree, ahead + 1)) ++ahead;
  token = peek(p, ahead);
  return token != nullptr && token->kind == Kind::Symbol && !is_angle_letter(*token);
}

MathOutcome<Expr> read_real_function(ScalarParser& p, std::string_view name) {
  auto argument = scalar_parse_function_argument(p);
  if (!argument) return argument;
  return scalar_count_node(p, expr::Real{std::string(name), std::move(*argument)});
}

// Success with an empty optional means that no exponent was written, which differs from a failed
// read. The exponent stands before the argument, so it is held until
// scalar_apply_function_exponent wraps the finished call.
MathOutcome<std::optional<Expr>> read_function_exponent(ScalarParser& p) {
  if (!peek_is(p, Kind::Caret)) return std::optional<Expr>();
  ++p.position;
  auto exponent = scalar_parse_primary(p);
  if (!exponent) return std::unexpected(exponent.error());
  return std::optional<Expr>(std::move(*exponent));
}

// token is already behind the position, so offset 0 is what follows the number. A degree mark is
// used up and leaves no trace in the tree: the value is then simply a number of degrees.
MathOutcome<Expr> read_number(ScalarParser& p, const ScalarToken& token) {
  auto value = rational_from_decimal_text(token.text);
  if (!value) return std::unexpected(value.error());
  if (peek_is(p, Kind::Degree)) {
    ++p.position;
    value = scalar_read_minutes_seconds(p, std::move(*value));
    if (!value) return std::unexpected(value.error());
  }
  // A mixed number: 3\frac{1}{2} is 7/2.
  static constexpr Kind kMixed[] = {Kind::Fraction, Kind::Open, Kind::Number, Kind::Close,
                                    Kind::Open,     Kind::Number, Kind::Close};
  bool mixed = token.text.find('.') == std::string::npos;
  for (std::size_t i = 0; mixed && i < std::size(kMixed); ++i) mixed = peek_is(p, kMixed[i], i);
  if (mixed) {
    const std::string& numerator = peek(p, 2)->text;
    const std::string& denominator = peek(p, 5)->text;
    mixed = numerator.find('.') == std::string::npos && denominator.find('.') == std::string::npos;
    // A point in either part rules out a mixed number. No token of the fraction has been used yet,
    // so 3 followed by the fraction 1.5/2 is left for the product to multiply. Otherwise all seven
    // tokens are skipped and 3 + 1/2 makes one node, 7/2.
    if (mixed) {
      auto fraction = rational_from_parts(numerator, denominator);
      if (!fraction) return std::unexpected(fraction.error());
      p.position += std::size(kMixed);
      value = rational_add(*value, *fraction);
      if (!value) return std::unexpected(value.error());
    }
  }
  return scalar_count_node(p, make_rational(std::move(*value)));
}

}  // namespace

std::string format_symbol_id(std::string_view prefix, char32_t letter) {
  std::string id(prefix);
  id += ':';
  append_utf8(id, letter);
  return id;
}

Expr expr_natural_log(Expr expression) { return expr::Real{"ln", std::move(expression)}; }

// Nodes are counted as they are made, so a tree that is too large is refused while it is being
// built. The test comes before the increment, so a refusal leaves the count unchanged.
MathOutcome<Expr> scalar_count_node(ScalarParser& parser, Expr node) {
  if (parser.nodes + 1 > kScalarNodeLimit) {
    return std::unexpected(math_error_with_code("syntax_limit", "This item exceeds 128 syntax nodes."));
  }
  ++parser.nodes;
  return node;
}

MathOutcome<void> scalar_expect_close(ScalarParser& parser) {
  if (!peek_is(parser, Kind::Close)) return std::unexpected(interpretation_needed_error("Close each group in this expression."));
  ++parser.position;
  return {};
}

// The first entry is never flagged negative, since a leading sign is read inside
// scalar_parse_power. A minus before a later term stays a flag, not a node, as the ellipsis
// readings compare signs apart from shapes. 1 + 2 + … + 10 gives the entries 1, 2, mark, 10.
MathOutcome<Expr> scalar_parse_expression(ScalarParser& parser) {
  auto first = scalar_parse_product(parser);
  if (!first) return first;
  std::vector<EllipsisEntry> entries;
  entries.push_back(EllipsisEntry{false, std::move(*first)});
  bool ellipsis = false;
  while (peek_is(parser, Kind::Plus) || peek_is(parser, Kind::Minus)) {
    const bool negative = peek(parser)->kind == Kind::Minus;
    ++parser.position;
    if (peek_is(parser, Kind::Ellipsis)) {
      ++parser.position;
      entries.push_back(EllipsisEntry{negative, std::nullopt});
      ellipsis = true;
      continue;
    }
    auto term = scalar_parse_product(parser);
    if (!term) return term;
    entries.push_back(EllipsisEntry{negative, std::move(*term)});
  }
  return finish_sum(std::move(entries), ellipsis, parser);
}

// Keeps two records of the same factors: product, a tree that grows to the left, and factors, a
// flat list for scalar_expand_ellipsis. For 2·4·…·20 the list is 2, 4, mark, 20, and once it is
// completed the tree is dropped. A division has no place in the list, so it ends list_open and
// only the tree goes on.
MathOutcome<Expr> scalar_parse_product(ScalarParser& parser) {
  auto first = scalar_parse_power(parser);
  if (!first) return first;
  Expr product = std::move(*first);
  // The factors as an ellipsis would read them, kept only while one may come.
  std::vector<EllipsisEntry> factors;
  if (parser.ellipsis_written) factors.push_back(EllipsisEntry{false, product});
  bool list_open = parser.ellipsis_written;
  bool ellipsis = false;

  const auto multiply = [&](Expr factor) -> MathOutcome<void> {
    // The copy for the list must be taken before the factor is moved into the tree.
    if (list_open) factors.push_back(EllipsisEntry{false, factor});
    std::vector<Expr> pair;
    pair.reserve(2);
    pair.push_back(std::move(product));
    pair.push_back(std::move(factor));
    auto made = scalar_count_node(parser, expr::Multiply{std::move(pair)});
    if (!made) return std::unexpected(made.error());
    product = std::move(*made);
    return {};
  };

  while (const ScalarToken* token = peek(parser)) {
    const Kind kind = token->kind;
    // In 2|x| the first bar begins a factor because no bar is open. Inside an absolute value the
    // same token after an operand has to end the product, so that scalar_parse_primary can find
    // its closing bar.
    if (starts_implicit_factor(kind) || (kind == Kind::Bar && parser.open_bars == 0)) {
      // product is everything read so far, so xy is refused while 2xy passes, as 2x is already a
      // Multiply.
      if (kind == Kind::Symbol && product.is<expr::Symbol>()) {
        return std::unexpected(math_error_with_code("ambiguous_symbols",
                                                    "Separate multiplied symbols with * to confirm their meaning."));
      }
      auto factor = scalar_parse_power(parser);
      if (!factor) return factor;
      if (auto done = multiply(std::move(*factor)); !done) return std::unexpected(done.error());
    } else if (kind == Kind::Times) {
      ++parser.position;
      if (peek_is(parser, Kind::Ellipsis)) {
        ++parser.position;
        ellipsis = true;
        if (list_open) factors.push_back(EllipsisEntry{false, std::nullopt});
        continue;
      }
      auto factor = scalar_parse_power(parser);
      if (!factor) return factor;
      if (auto done = multiply(std::move(*factor)); !done) return std::unexpected(done.error());
    } else if (kind == Kind::Divide) {
      ++parser.position;
      // The divisor is a single power, so 6 ÷ 2x is (6 ÷ 2)·x. Slashes right after it belong to
      // the divisor and group from the left: 6 ÷ 2/3/4 divides by (2/3)/4.
      auto divisor = scalar_parse_power(parser);
      if (!divisor) return divisor;
      // 6 ÷ 2/3 is 6 ÷ (2/3).
      while (peek_is(parser, Kind::Slash)) {
        ++parser.position;
        auto denominator = scalar_parse_power(parser);
        if (!denominator) return denominator;
        divisor = scalar_build_divide(parser, std::move(*divisor), std::move(*denominator));
        if (!divisor) return divisor;
      }
      auto quotient = scalar_build_divide(parser, std::move(product), std::move(*divisor));
      if (!quotient) return quotient;
      product = std::move(*quotient);
      list_open = false;
    } else if (kind == Kind::Slash) {
      // Slashes with no ÷ before them divide the whole product so far: 6/2/3 is (6/2)/3, and 1/2x
      // is (1/2)·x.
      ++parser.position;
      auto denominator = scalar_parse_power(parser);
      if (!denominator) return denominator;
      auto quotient = scalar_build_divide(parser, std::move(product), std::move(*denominator));
      if (!quotient) return quotient;
      product = std::move(*quotient);
      list_open = false;
    } else {
      // A closing bar with a bar open, a number, or anything else ends the product.
      break;
    }
  }

  // Tested after the last factor, so the order does not matter: 2·4·…·8/2 is refused just as
  // 8/2·…·2 is.
  if (ellipsis && !list_open) {
    return std::unexpected(math_error_with_code(
        "ellipsis_step", "An ellipsis is read among factors that multiply, with no division between them."));
  }
  if (ellipsis) {
    auto list = scalar_expand_ellipsis(factors);
    if (!list) return std::unexpected(list.error());
    std::vector<Expr> all;
    all.reserve(list->size());
    // No factor carries a negative flag, since a sign is part of the factor's own term, as in
    // 2·(−4); moving the terms alone loses nothing.
    for (auto& entry : *list) all.push_back(std::move(*entry.term));
    return Expr(expr::Multiply{std::move(all)});
  }
  return product;
}

// A sign takes the whole power after it, so −x^2 is Negate(x^2), not (−x)^2, and each sign goes
// one level deeper, which bounds a long run of them. After the operand the order is fixed: primes,
// factorials, one exponent, percents. So 3!^2 is (3!)^2 and 5^2% is (5^2)/100.
MathOutcome<Expr> scalar_parse_power(ScalarParser& parser) {
  if (peek_is(parser, Kind::Plus) || peek_is(parser, Kind::Minus)) {
    const bool minus = peek(parser)->kind == Kind::Minus;
    ++parser.position;
    auto operand = nested(parser, [&] { return scalar_parse_power(parser); });
    if (!operand || !minus) return operand;
    return scalar_count_node(parser, expr::Negate{std::move(*operand)});
  }

  auto base = scalar_parse_primary(parser);
  if (!base) return base;

  if (const ScalarToken* primes = peek(parser); primes != nullptr && primes->kind == Kind::Primes) {
    const std::uint8_t order = primes->count;
    ++parser.position;
    if (order < 1 || order > kMaxDerivativeOrder) return std::unexpected(derivative_order_error());
    std::optional<Box<Expr>> at;
    // After a bare symbol the group is the point at which the derivative is taken, so f'(2) keeps
    // 2 in the node. After any other base the group is left for the product, where it becomes a
    // factor.
    if (base->is<expr::Symbol>() && peek_is(parser, Kind::Open)) {
      auto point = scalar_parse_primary(parser);
      if (!point) return point;
      at = Box<Expr>(std::move(*point));
    }
    base = scalar_count_node(parser, expr::Derivative{std::move(*base), "", order, std::move(at)});
    if (!base) return base;
  }

  while (peek_is(parser, Kind::Factorial)) {
    ++parser.position;
    base = scalar_count_node(parser, expr::Factorial{std::move(*base)});
    if (!base) return base;
  }

  if (peek_is(parser, Kind::Caret)) {
    if (const auto shape = integer_exponent_ahead(parser)) {
      parser.position += 1 + (shape->open ? 1 : 0) + (shape->minus ? 1 : 0);
      const std::string& text = peek(parser)->text;
      std::int32_t magnitude = 0;
      const auto read = std::from_chars(text.data(), text.data() + text.size(), magnitude);
      // from_chars reports a value too large for 32 bits through ec, and the ptr test refuses text
      // that was not read to its end.
      if (read.ec != std::errc() || read.ptr != text.data() + text.size() || magnitude > kIntegerExponentLimit) {
        return std::unexpected(exponent_syntax_limit_error());
      }
      ++parser.position;
      if (shape->open) {
        if (auto closed = scalar_expect_close(parser); !closed) return std::unexpected(closed.error());
      }
      const std::int32_t exponent = shape->minus ? -magnitude : magnitude;
      // 0^0 and 0^-1 end here because the base is a literal zero. Any other base with a negative
      // exponent is admitted under the condition that it is not zero, and that text must be made
      // before the base is moved into the node. x^0 adds no condition.
      if (is_zero_rational(*base) && exponent <= 0) {
        return std::unexpected(
            math_error_with_code("undefined_expression", "Zero to this power has no admitted meaning."));
      }
      if (exponent < 0) parser.conditions.push_back(condition_of(*base));
      base = scalar_count_node(parser, expr::IntegerPower{std::move(*base), exponent});
      if (!base) return base;
    } else {
      ++parser.position;
      auto exponent = scalar_parse_primary(parser);
      if (!exponent) return exponent;
      return scalar_count_node(parser, expr::Power{std::move(*base), std::move(*exponent)});
    }
  }

  // 50% becomes 50/100 and costs two nodes, the hundred and the division.
  while (peek_is(parser, Kind::Percent)) {
    ++parser.position;
    auto hundred = scalar_count_node(parser, make_integer(100));
    if (!hundred) return hundred;
    base = scalar_build_divide(parser, std::move(*base), std::move(*hundred));
    if (!base) return base;
  }
  return base;
}

MathOutcome<Expr> scalar_parse_primary(ScalarParser& parser) {
  const ScalarToken* current = peek(parser);
  if (current == nullptr) return std::unexpected(interpretation_needed_error("Complete this mathematical statement."));
  const ScalarToken token = *current;
  ++parser.position;

  switch (token.kind) {
    case Kind::Number:
      return read_number(parser, token);
    // A letter right before a parenthesis is a call, so x(x+1) is x applied to x+1, while 3(x+1)
    // is a product.
    case Kind::Symbol: {
      const std::string id = format_symbol_id(parser.prefix, token.letter);
      if (!peek_is(parser, Kind::Open)) return scalar_count_node(parser, make_symbol(id));
      ++parser.position;
      auto argument = nested(parser, [&]() -> MathOutcome<Expr> {
        auto inner = scalar_parse_expression(parser);
        if (!inner) return inner;
        if (auto closed = scalar_expect_close(parser); !closed) return std::unexpected(closed.error());
        return inner;
      });
      if (!argument) return argument;
      return scalar_count_node(parser, expr::Call{id, std::move(*argument)});
    }
    case Kind::Open:
      // A group makes no node of its own.
      return nested(parser, [&]() -> MathOutcome<Expr> {
        auto inner = scalar_parse_expression(parser);
        if (!inner) return inner;
        if (auto closed = scalar_expect_close(parser); !closed) return std::unexpected(closed.error());
        return inner;
      });
    case Kind::Fraction: {
      auto numerator = scalar_parse_primary(parser);
      if (!numerator) return numerator;
      auto denominator = scalar_parse_primary(parser);
      if (!denominator) return denominator;
      return scalar_build_divide(parser, std::move(*numerator), std::move(*denominator));
    }
    case Kind::SquareRoot: {
      // nested bounds a run of roots such as √√√x, in which no group would raise the depth.
      auto radicand = nested(parser, [&] { return scalar_parse_primary(parser); });
      if (!radicand) return radicand;
      return scalar_count_node(parser, expr::Root{std::move(*radicand)});
    }
    case Kind::GcdLcm: {
      if (!peek_is(parser, Kind::Open)) return std::unexpected(common_error());
      ++parser.position;
      std::vector<Expr> operands;
      // The operands are gathered in the vector outside; the empty Expr returned on success only
      // tells nested that the read went well. A single operand is refused after its group is
      // closed.
      auto read = nested(parser, [&]() -> MathOutcome<Expr> {
        auto operand = scalar_parse_expression(parser);
        if (!operand) return operand;
        operands.push_back(std::move(*operand));
        while (peek_is(parser, Kind::ArgumentComma)) {
          ++parser.position;
          operand = scalar_parse_expression(parser);
          if (!operand) return operand;
          operands.push_back(std::move(*operand));
        }
        if (auto closed = scalar_expect_close(parser); !closed) return std::unexpected(closed.error());
        return Expr();
      });
      if (!read) return read;
      if (operands.size() < 2) return std::unexpected(common_error());
      return scalar_count_node(parser, expr::Common{token.gcd, std::move(operands)});
    }
    case Kind::Bar: {
      // Raised before the inside is read, so that a bar after an operand closes. A bar where an
      // operand is due opens another value instead: ||x| + 1| is the absolute value of |x| + 1.
      // The count is lowered only on success, like depth.
      ++parser.open_bars;
      auto value = nested(parser, [&]() -> MathOutcome<Expr> {
        auto inner = scalar_parse_expression(parser);
        if (!inner) return inner;
        if (!peek_is(parser, Kind::Bar)) return std::unexpected(interpretation_needed_error("Close each absolute value with its bar."));
        ++parser.position;
        return inner;
      });
      if (!value) return value;
      --parser.open_bars;
      return scalar_count_node(parser, expr::Absolute{std::move(*value)});
    }
    case Kind::Trig:
    case Kind::Function: {
      // sen^2 30° is the square of sen 30°; sen^{-1} x is a power, not an inverse.
      auto exponent = read_function_exponent(parser);
      if (!exponent) return std::unexpected(exponent.error());
      auto call = token.kind == Kind::Trig ? scalar_parse_trig_call(parser, token.name)
                                           : scalar_parse_named_function(parser, token.name);
      if (!call) return call;
      return scalar_apply_function_exponent(parser, std::move(*call), std::move(*exponent));
    }
    case Kind::Derivative: {
      if (token.count < 1 || token.count > kMaxDerivativeOrder) return std::unexpected(derivative_order_error());
      // Before a parenthesis the operand is the group alone, so in d/dx (x+1)^2 the exponent
      // applies to the derivative. Otherwise it is a whole power, so d/dx x^3 takes x^3.
      auto operand = nested(parser, [&] {
        return peek_is(parser, Kind::Open) ? scalar_parse_primary(parser) : scalar_parse_power(parser);
      });
      if (!operand) return operand;
      return scalar_count_node(parser, expr::Derivative{std::move(*operand), format_symbol_id(parser.prefix, token.letter),
                                                        token.count, std::nullopt});
    }
    case Kind::Differential: {
      // With a letter the differential is a symbol of its own: prefix s and letter x give s:dx,
      // which stays distinct from s:x.
      if (token.letter != kNoLetter) {
        std::string id(parser.prefix);
        id += ":d";
        append_utf8(id, token.letter);
        return scalar_count_node(parser, make_symbol(std::move(id)));
      }
      if (!peek_is(parser, Kind::Open)) return std::unexpected(interpretation_needed_error("Write a differential as d(\u2026)."));
      auto operand = scalar_parse_primary(parser);
      if (!operand) return operand;
      // Order 0 marks the differential d(u).
      return scalar_count_node(parser, expr::Derivative{std::move(*operand), "", 0, std::nullopt});
    }
    case Kind::Constant:
      return scalar_count_node(parser, expr::Constant{std::string(token.name)});
    case Kind::Root: {
      auto radicand = scalar_parse_function_argument(parser);
      if (!radicand) return radicand;
      return scalar_count_node(parser, expr::NthRoot{token.root_index, std::move(*radicand)});
    }
    case Kind::Counting: {
      if (!peek_is(parser, Kind::Open)) return std::unexpected(counting_form_error());
      ++parser.position;
      auto n = scalar_parse_expression(parser);
      if (!n) return n;
      if (!peek_is(parser, Kind::ArgumentComma)) return std::unexpected(counting_form_error());
      ++parser.position;
      auto k = scalar_parse_expression(parser);
      if (!k) return k;
      if (auto closed = scalar_expect_close(parser); !closed) return std::unexpected(closed.error());
      return scalar_count_node(parser, expr::Count{std::string(token.name), std::move(*n), std::move(*k)});
    }
    // Reached by a token that cannot begin an operand, such as Close, Times, or an Ellipsis with
    // no term before it.
    default:
      return std::unexpected(interpretation_needed_error("Review the operators and operands in this statement."));
  }
}

// The degree mark must already be used up. Each part is optional and is taken only when both its
// number and its mark are there, minutes before seconds. 30°15′36″ gives 30 + 15/60 + 36/3600 =
// 1513/50.
MathOutcome<BoundedRational> scalar_read_minutes_seconds(ScalarParser& parser, BoundedRational degrees) {
  const auto add_part = [&](Kind mark, const char* divisor) -> MathOutcome<void> {
    if (!peek_is(parser, Kind::Number) || !peek_is(parser, mark, 1)) return {};
    auto part = rational_from_decimal_text(peek(parser)->text);
    if (!part) return std::unexpected(part.error());
    parser.position += 2;
    auto scale = rational_from_parts(divisor, "1");
    if (!scale) return std::unexpected(scale.error());
    auto share = rational_divide(*part, *scale);
    if (!share) return std::unexpected(share.error());
    auto sum = rational_add(degrees, *share);
    if (!sum) return std::unexpected(sum.error());
    degrees = std::move(*sum);
    return {};
  };
  if (auto minutes = add_part(Kind::Minute, "60"); !minutes) return std::unexpected(minutes.error());
  if (auto seconds = add_part(Kind::Second, "3600"); !seconds) return std::unexpected(seconds.error());
  return degrees;
}

// Scans the argument without using any token. A degree mark met on the way settles the answer as
// false. Otherwise a Constant token makes it true, and so does a Fraction token at the start; a
// plain number, letter or group gives false and is left to the caller's other tests.
bool scalar_angle_reads_as_radians(const ScalarParser& parser) {
  const ScalarToken* start = peek(parser);
  if (start == nullptr) return false;
  std::size_t depth = 0;
  bool constant = false;
  for (std::size_t i = parser.position; i < parser.tokens.size(); ++i) {
    const Kind kind = parser.tokens[i].kind;
    if (kind == Kind::Open) {
      ++depth;
    } else if (kind == Kind::Close) {
      // At depth 0 this Close belongs to a group around the call, and at depth 1 it ends the
      // argument's first group. Stopping at both also keeps the unsigned depth from passing below
      // zero.
      if (depth <= 1) break;
      --depth;
    } else if (kind == Kind::Plus || kind == Kind::Minus || kind == Kind::Relation) {
      if (depth == 0) break;
    } else if (kind == Kind::Degree) {
      return false;
    } else if (kind == Kind::Constant) {
      constant = true;
    }
  }
  const Kind first = start->kind;
  if ((first != Kind::Open && first != Kind::Fraction && first != Kind::Constant) || constant) return constant;
  return first == Kind::Fraction;
}

MathOutcome<Expr> scalar_parse_trig_call(ScalarParser& parser, std::string_view name) {
  // Both tests look ahead from the start of the argument, so they must run before any of its
  // tokens is used.
  if (scalar_angle_reads_as_radians(parser) || letter_makes_real_function(parser)) {
    return read_real_function(parser, name);
  }

  bool close_owed = false;
  if (peek_is(parser, Kind::Open)) {
    // Inside parentheses only a single angle, or a sum written with degrees,
    // is read as an angle.
    bool sign_inside = false;
    bool degrees = false;
    std::size_t depth = 0;
    // Scans to the Close that matches the first Open. A sign counts only directly inside that
    // group, a degree mark at any depth. sen(30° + 15°) and sen(−30°) are then read as
    // expressions, while sen(30°) is read as a single angle with its Close still owed.
    for (std::size_t i = parser.position; i < parser.tokens.size(); ++i) {
      const Kind kind = parser.tokens[i].kind;
      if (kind == Kind::Open) {
        ++depth;
      } else if (kind == Kind::Close) {
        if (--depth == 0) break;
      } else if ((kind == Kind::Plus || kind == Kind::Minus) && depth == 1) {
        sign_inside = true;
      } else if (kind == Kind::Degree) {
        degrees = true;
      }
    }
    ++parser.position;
    if (sign_inside && degrees) {
      auto angle = scalar_parse_expression(parser);
      if (!angle) return angle;
      if (auto closed = scalar_expect_close(parser); !closed) return std::unexpected(closed.error());
      return scalar_count_node(parser, expr::Trig{std::string(name), std::move(*angle)});
    }
    close_owed = true;
  }

  const ScalarToken* token = peek(parser);
  std::optional<MathOutcome<Expr>> angle;
  if (token != nullptr && token->kind == Kind::Number && peek_is(parser, Kind::Degree, 1)) {
    auto value = rational_from_decimal_text(token->text);
    if (!value) return std::unexpected(value.error());
    parser.position += 2;
    value = scalar_read_minutes_seconds(parser, std::move(*value));
    if (!value) return std::unexpected(value.error());
    angle = scalar_count_node(parser, make_rational(std::move(*value)));
  } else if (token != nullptr && token->kind == Kind::Number) {
    return std::unexpected(interpretation_needed_error("Write the angle's degrees: sen 30\u00B0."));
  } else if (token != nullptr && is_angle_letter(*token)) {
    ++parser.position;
    angle = scalar_count_node(parser, make_symbol(format_symbol_id(parser.prefix, token->letter)));
  } else {
    return std::unexpected(interpretation_needed_error("A function of an angle takes a number of degrees or an angle's letter, \u03B1 or "
                                  "\u03B2: sen 30\u00B0, sen \u03B1."));
  }
  // Each branch that gets here has set the optional, so the test is on the outcome inside it,
  // which fails when the node limit is reached.
  if (!*angle) return *angle;
  if (close_owed) {
    if (auto closed = scalar_expect_close(parser); !closed) return std::unexpected(closed.error());
  }
  return scalar_count_node(parser, expr::Trig{std::string(name), std::move(**angle)});
}

MathOutcome<Expr> scalar_parse_named_function(ScalarParser& parser, std::string_view name) {
  if (name == "abs") {
    // abs(x) is |x|, one level deep as the bars are; the tokenizer reads the
    // word only before its bracket, so the group follows.
    auto value = scalar_parse_primary(parser);
    if (!value) return value;
    return scalar_count_node(parser, expr::Absolute{std::move(*value)});
  }
  if (name == "logb") {
    // log₂ 8 is ln 8 / ln 2; the tokenizer always puts the base in parentheses.
    auto base = scalar_parse_primary(parser);
    if (!base) return base;
    auto argument = scalar_parse_function_argument(parser);
    if (!argument) return argument;
    auto log_argument = scalar_count_node(parser, expr_natural_log(std::move(*argument)));
    if (!log_argument) return log_argument;
    auto log_base = scalar_count_node(parser, expr_natural_log(std::move(*base)));
    if (!log_base) return log_base;
    // The base comes first in the tokens but ends up in the denominator. A base with a letter adds
    // the condition that its ln is not zero; a numeric one is weighed, which matters for base 1,
    // as ln 1 is 0.
    return scalar_build_divide(parser, std::move(*log_argument), std::move(*log_base));
  }
  std::string_view reciprocal_of;
  if (name == "sec") reciprocal_of = "cos";
  if (name == "cosec") reciprocal_of = "sen";
  if (name == "cotg") reciprocal_of = "tg";
  // These are the two tests scalar_parse_trig_call starts with, so the call below always takes its
  // angle path. sec x keeps its own name through read_real_function, while cosec α becomes 1 / sen
  // α under the condition that sen α is not zero.
  if (!reciprocal_of.empty() && !scalar_angle_reads_as_radians(parser) && !letter_makes_real_function(parser)) {
    // sec 60° is 1 / cos 60°.
    auto call = scalar_parse_trig_call(parser, reciprocal_of);
    if (!call) return call;
    auto one = scalar_count_node(parser, make_integer(1));
    if (!one) return one;
    return scalar_build_divide(parser, std::move(*one), std::move(*call));
  }
  return read_real_function(parser, name);
}

MathOutcome<Expr> scalar_parse_function_argument(ScalarParser& parser) {
  // ln 2x is ln(2x), while ln x + 1 is ln(x) + 1 and ln 2·x is ln(2)·x.
  return nested(parser, [&]() -> MathOutcome<Expr> {
    auto argument = scalar_parse_primary(parser);
    if (!argument) return argument;
    // Only letters and constants join the argument: ln 2xy takes (2·x)·y, while in ln 2(x+1) the
    // group is left over and multiplies ln 2.
    while (peek_is(parser, Kind::Symbol) || peek_is(parser, Kind::Constant)) {
      auto next = scalar_parse_primary(parser);
      if (!next) return next;
      std::vector<Expr> pair;
      pair.reserve(2);
      pair.push_back(std::move(*argument));
      pair.push_back(std::move(*next));
      argument = scalar_count_node(parser, expr::Multiply{std::move(pair)});
      if (!argument) return argument;
    }
    return argument;
  });
}

MathOutcome<Expr> scalar_apply_function_exponent(ScalarParser& parser, Expr value, std::optional<Expr> exponent) {
  if (!exponent) return value;
  // The 2 of sen^2 is a whole Rational and gives an IntegerPower. A minus makes the exponent a
  // Negate node, not a Rational, so sen^{-1} goes on to the general Power below.
  if (const auto* number = exponent->as<expr::Rational>(); number != nullptr && number->value.denominator() == 1) {
    const mpz_class& integer = number->value.numerator();
    // The range is tested on the big integer, before the cast to 32 bits could cut it.
    if (integer > kIntegerExponentLimit || integer < -kIntegerExponentLimit) {
      return std::unexpected(exponent_syntax_limit_error());
    }
    return scalar_count_node(parser, expr::IntegerPower{std::move(value), static_cast<std::int32_t>(integer.get_si())});
  }
  return scalar_count_node(parser, expr::Power{std::move(value), std::move(*exponent)});
}

// Every Divide node of the parser is built here, so this is where the denominator is checked. With
// a letter in it the division is admitted under a condition: 1/(x − 2) records that x − 2 is not
// zero. The condition is written before the denominator is moved into the node.
MathOutcome<Expr> scalar_build_divide(ScalarParser& parser, Expr numerator, Expr denominator) {
  std::set<std::string> symbols;
  collect_expr_symbols(denominator, symbols);
  if (!symbols.empty()) {
    parser.conditions.push_back(condition_of(denominator));
  } else {
    // A denominator without letters has a fixed value: a known zero is refused and a known
    // non-zero goes on. If it cannot be weighed, the division is still built for the two error
    // codes named below, and other errors are handed up.
    auto is_zero = scalar_weighs_to_zero(denominator);
    if (is_zero) {
      if (*is_zero) {
        return std::unexpected(math_error_with_code("undefined_expression", "Division by zero is undefined."));
      }
    } else if (is_zero.error().code != kCodeRealValue && is_zero.error().code != kCodeRootUnavailable) {
      return std::unexpected(is_zero.error());
    }
  }
  return scalar_count_node(parser, expr::Divide{std::move(numerator), std::move(denominator)});
}

}  // namespace kelvra::core
