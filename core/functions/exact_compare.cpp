/*
 * Orders two expression trees exactly, or reports the order as undecided, which is a normal result
 * and not an error. Comparison tries equal shapes first, then sign rules when one side is zero,
 * then the arguments of two calls to the same monotone function, and last rational intervals that
 * contain the two values. Comparison and sign rules call each other, while the interval code
 * recurses over the tree on its own. Each comparison and each enclosed node costs one budget step,
 * and budget, depth and size failures are passed up, never turned into an undecided result.
 */
#include "core/functions/exact_compare.h"

#include <string_view>
#include <utility>
#include <variant>

#include "core/functions/function_builders.h"

namespace kelvra::core {
namespace {

namespace fe = function_expr;

// π and e to 50 decimals, truncated: each constant lies in [N, N + 1] / 10^50.
constexpr const char* kExactPiDigits = "314159265358979323846264338327950288419716939937510";
constexpr const char* kExactEDigits = "271828182845904523536028747135266249775724709369995";
// Must match the decimals held in both digit strings; a different value would shift both
// enclosures by a power of ten.
constexpr unsigned long kExactConstantDecimals = 50;
// Square roots are enclosed on a grid of 10^-40.
constexpr unsigned long kExactSqrtDecimals = 40;

using EnclosureOutcome = MathOutcome<std::optional<ExactEnclosure>>;

std::unexpected<MathError> fail_compare_limit(std::string_view message) {
  return std::unexpected(math_error_with_code(kCodeComputationLimit, message));
}

FunctionExpr compare_rational_constant(std::int64_t value) { return fe::Rational{rational_from_integer(value)}; }

ExactComparison exact_order_of(const mpq_class& a, const mpq_class& b) {
  const int order = cmp(a, b);
  if (order < 0) return ExactComparison::less;
  if (order > 0) return ExactComparison::greater;
  return ExactComparison::equal;
}

ExactComparison exact_order_of(const BoundedRational& a, const BoundedRational& b) {
  return exact_order_of(a.as_mpq(), b.as_mpq());
}

mpq_class enclosure_power_of_ten(unsigned long exponent) {
  mpz_class power;
  mpz_ui_pow_ui(power.get_mpz_t(), 10, exponent);
  return mpq_class(power);
}

// The digits are truncated, so the constant is at least n / 10^50 and below (n + 1) / 10^50.
// Rounded digits could put it outside these bounds.
ExactEnclosure constant_enclosure(const char* digits) {
  const mpz_class n(digits, 10);
  const mpq_class scale = enclosure_power_of_ten(kExactConstantDecimals);
  mpq_class lower = mpq_class(n) / scale;
  mpq_class upper = mpq_class(n + 1) / scale;
  return ExactEnclosure{std::move(lower), std::move(upper)};
}

// The least and the greatest of the four corner products. Two enclosures
// above zero, the common case of constants and their powers, need only two
// of them; at a few thousand bits each product is the cost that matters.
ExactEnclosure product_enclosure(const ExactEnclosure& x, const ExactEnclosure& y) {
  if (sgn(x.lower) > 0 && sgn(y.lower) > 0) return ExactEnclosure{x.lower * y.lower, x.upper * y.upper};
  // With signs mixed, any corner can be an extreme: [-1, 2] times [3, 4] has corners -3, -4, 6 and
  // 8, so the result is [-4, 8].
  const mpq_class corners[] = {x.lower * y.lower, x.lower * y.upper, x.upper * y.lower, x.upper * y.upper};
  ExactEnclosure result{corners[0], corners[0]};
  for (const mpq_class& corner : corners) {
    if (corner < result.lower) result.lower = corner;
    if (corner > result.upper) result.upper = corner;
  }
  return result;
}

// Expects `base` in lowest terms with a positive denominator, because the result is assembled
// without being reduced.
mpq_class enclosure_rational_power(const mpq_class& base, unsigned long exponent) {
  mpz_class numerator;
  mpz_class denominator;
  mpz_pow_ui(numerator.get_mpz_t(), base.get_num_mpz_t(), exponent);
  mpz_pow_ui(denominator.get_mpz_t(), base.get_den_mpz_t(), exponent);
  // Powers of coprime integers stay coprime, and the denominator stays
  // positive: the fraction is already in lowest terms.
  mpq_class result;
  // Swapping hands over the big integers without copying their digits and leaves the temporaries
  // with the fresh rational's parts.
  mpz_swap(mpq_numref(result.get_mpq_t()), numerator.get_mpz_t());
  mpz_swap(mpq_denref(result.get_mpq_t()), denominator.get_mpz_t());
  return result;
}

// floor(value · 10^80) for value >= 0, then its integer square root.
mpz_class enclosure_scaled_isqrt(const mpq_class& value) {
  mpz_class scale_squared;
  mpz_ui_pow_ui(scale_squared.get_mpz_t(), 10, 2 * kExactSqrtDecimals);
  mpz_class floor_value;
  mpz_fdiv_q(floor_value.get_mpz_t(), mpz_class(value.get_num() * scale_squared).get_mpz_t(), value.get_den_mpz_t());
  mpz_class root;
  mpz_sqrt(root.get_mpz_t(), floor_value.get_mpz_t());
  return root;
}

bool exceeds_enclosure_bits(const mpq_class& value) {
  return mpz_sizeinbase(value.get_num_mpz_t(), 2) > kExactEnclosureBitLimit ||
         mpz_sizeinbase(value.get_den_mpz_t(), 2) > kExactEnclosureBitLimit;
}

// Has three outcomes: an error, no enclosure, or an interval containing the value. Children go
// through functions_enclose_exact and not straight back here, so each is charged and tested
// against the depth and size limits before its bounds are used.
EnclosureOutcome enclose_node(const FunctionExpr& value, ComputationBudget& budget, std::uint32_t depth) {
  const std::uint32_t inner = depth + 1;
  return std::visit(
      [&](const auto& node) -> EnclosureOutcome {
        using Node = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<Node, fe::Rational>) {
          return ExactEnclosure{node.value.as_mpq(), node.value.as_mpq()};
        } else if constexpr (std::is_same_v<Node, fe::Pi>) {
          return constant_enclosure(kExactPiDigits);
        } else if constexpr (std::is_same_v<Node, fe::E>) {
          return constant_enclosure(kExactEDigits);
        } else if constexpr (std::is_same_v<Node, fe::Negate>) {
          auto x = functions_enclose_exact(*node.value, budget, inner);
          if (!x || !*x) return x;
          // Negation reverses the order, so the bounds trade places: [1, 2] becomes [-2, -1].
          return ExactEnclosure{-(*x)->upper, -(*x)->lower};
        } else if constexpr (fe::kIsOneOf<Node, fe::Add, fe::Multiply, fe::Divide>) {
          // Both operands are enclosed before either's absence is looked at,
          // so the second one's failure is never hidden.
          auto x = functions_enclose_exact(*node.left, budget, inner);
          if (!x) return x;
          auto y = functions_enclose_exact(*node.right, budget, inner);
          if (!y) return y;
          if (!*x || !*y) return std::nullopt;
          const ExactEnclosure& l = **x;
          const ExactEnclosure& r = **y;
          if constexpr (std::is_same_v<Node, fe::Add>) {
            return ExactEnclosure{l.lower + r.lower, l.upper + r.upper};
          } else if constexpr (std::is_same_v<Node, fe::Multiply>) {
            return product_enclosure(l, r);
          } else {
            // A divisor interval that touches zero has no bounded reciprocal. This also keeps the
            // divisions on the next line away from zero.
            if (sgn(r.lower) <= 0 && sgn(r.upper) >= 0) return std::nullopt;
            // The reciprocal of an interval on one side of zero swaps its ends: [2, 4] gives [1/4,
            // 1/2], and [-4, -2] gives [-1/2, -1/4].
            return product_enclosure(l, ExactEnclosure{1 / r.upper, 1 / r.lower});
          }
        } else if constexpr (std::is_same_v<Node, fe::IntegerPower>) {
          // Tested before the base is enclosed, so an exponent out of range spends no steps on the
          // base.
          if (node.exponent < 0 || node.exponent > kExactEnclosurePowerLimit) return std::nullopt;
          auto x = functions_enclose_exact(*node.base, budget, inner);
          if (!x || !*x) return x;
          const auto exponent = static_cast<unsigned long>(node.exponent);
          mpq_class p = enclosure_rational_power((*x)->lower, exponent);
          mpq_class q = enclosure_rational_power((*x)->upper, exponent);
          const bool straddles_zero = sgn((*x)->lower) <= 0 && sgn((*x)->upper) >= 0;
          // The ends alone miss the minimum of an even power across zero: [-2, 1] squared has end
          // values 4 and 1, yet 0 is reached inside, so the result is [0, 4].
          if (exponent % 2 == 0 && straddles_zero) return ExactEnclosure{mpq_class(0), p > q ? p : q};
          // An even power reverses an interval below zero: [-3, -2] squared gives 9 and 4, swapped
          // to [4, 9]. Odd powers keep the order.
          if (p > q) std::swap(p, q);
          return ExactEnclosure{std::move(p), std::move(q)};
        } else if constexpr (std::is_same_v<Node, fe::ElementaryCall>) {
          if (node.function != "sqrt") return std::nullopt;
          auto x = functions_enclose_exact(*node.argument, budget, inner);
          if (!x || !*x) return x;
          // One negative lower bound is enough to give up, even if the value itself may be zero or
          // more.
          if (sgn((*x)->lower) < 0) return std::nullopt;
          const mpq_class scale = enclosure_power_of_ten(kExactSqrtDecimals);
          mpq_class lower = mpq_class(enclosure_scaled_isqrt((*x)->lower)) / scale;
          // The added 1 is needed for irrational roots and is applied to perfect squares too. √4
          // gets [2, 2 + 10^-40], so an unfolded √4 against 2 ends undecided.
          mpq_class upper = mpq_class(enclosure_scaled_isqrt((*x)->upper) + 1) / scale;
          return ExactEnclosure{std::move(lower), std::move(upper)};
        } else {
          return std::nullopt;
        }
      },
      value.variant());
}

// The sign of a against 0 by shape, or undecided where only the general rule
// can help. Returns none when the shape has no sign rule at all.
MathOutcome<std::optional<ExactComparison>> compare_sign_rule(const FunctionExpr& a, ComputationBudget& budget) {
  using SignOutcome = MathOutcome<std::optional<ExactComparison>>;
  return std::visit(
      [&](const auto& node) -> SignOutcome {
        using Node = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<Node, fe::Rational>) {
          return exact_order_of(node.value, rational_zero());
        } else if constexpr (fe::kIsOneOf<Node, fe::Pi, fe::E, fe::PositiveRealPower>) {
          return ExactComparison::greater;
        } else if constexpr (std::is_same_v<Node, fe::Negate>) {
          auto inner = functions_compare_exact(*node.value, compare_rational_constant(0), budget);
          if (!inner) return std::unexpected(inner.error());
          return exact_comparison_opposite(*inner);
        } else if constexpr (fe::kIsOneOf<Node, fe::Multiply, fe::Divide>) {
          const FunctionExpr zero = compare_rational_constant(0);
          auto left = functions_compare_exact(*node.left, zero, budget);
          if (!left) return std::unexpected(left.error());
          auto right = functions_compare_exact(*node.right, zero, budget);
          if (!right) return std::unexpected(right.error());
          // Both signs are needed for the rule, but the whole product or quotient may still have a
          // usable enclosure, so this returns none.
          if (*left == ExactComparison::undecided || *right == ExactComparison::undecided) return std::nullopt;
          // Must come before the test for equal below, or 0 / 0 would count as zero. `undecided`
          // here also stops the general rule from being tried.
          if (std::is_same_v<Node, fe::Divide> && *right == ExactComparison::equal) {
            return ExactComparison::undecided;
          }
          if (*left == ExactComparison::equal || *right == ExactComparison::equal) return ExactComparison::equal;
          // Neither side is zero or undecided any more, so equal signs mean a positive result and
          // different signs a negative one.
          return *left == *right ? ExactComparison::greater : ExactComparison::less;
        } else if constexpr (std::is_same_v<Node, fe::ElementaryCall>) {
          if (node.function == "exp") return ExactComparison::greater;
          if (node.function == "log") {
            // log is increasing and zero at 1, so the order of its argument against 1 is the sign:
            // log(2) is positive because 2 > 1.
            auto against_one = functions_compare_exact(*node.argument, compare_rational_constant(1), budget);
            if (!against_one) return std::unexpected(against_one.error());
            return *against_one;
          }
          return std::nullopt;
        } else {
          return std::nullopt;
        }
      },
      a.variant());
}

// Calls whose function is increasing (or, for acos, decreasing) order like
// their arguments.
bool is_monotone_call_name(std::string_view name) {
  return name == "sqrt" || name == "atan" || name == "asin" || name == "acos" || name == "exp" || name == "log";
}

MathOutcome<ExactComparison> compare_general_rule(const FunctionExpr& a, const FunctionExpr& b,
                                                  ComputationBudget& budget) {
  const auto a_pi = functions_pi_coefficient(a);
  const auto b_pi = functions_pi_coefficient(b);
  // π is positive, so multiples of it order like their coefficients: 1/2 · π exceeds 1/3 · π
  // because 1/2 > 1/3. This can prove equality, which the overlapping enclosures of π could not.
  if (a_pi && b_pi) return exact_order_of(*a_pi, *b_pi);
  auto a_enclosure = functions_enclose_exact(a, budget, 0);
  if (!a_enclosure) return std::unexpected(a_enclosure.error());
  auto b_enclosure = functions_enclose_exact(b, budget, 0);
  if (!b_enclosure) return std::unexpected(b_enclosure.error());
  if (!*a_enclosure || !*b_enclosure) return ExactComparison::undecided;
  const ExactEnclosure& x = **a_enclosure;
  const ExactEnclosure& y = **b_enclosure;
  // Strict tests, because intervals that merely touch may hold the same value.
  if (x.upper < y.lower) return ExactComparison::less;
  if (x.lower > y.upper) return ExactComparison::greater;
  // Equality is provable only when both intervals are single points, as for an unfolded 1/2 + 1/3
  // against 5/6, where both are [5/6, 5/6].
  if (x.lower == x.upper && y.lower == y.upper) return exact_order_of(x.lower, y.lower);
  return ExactComparison::undecided;
}

}  // namespace

// Used both for swapped operands and for decreasing functions. Equal and undecided read the same
// from either side and pass through.
ExactComparison exact_comparison_opposite(ExactComparison outcome) {
  switch (outcome) {
    case ExactComparison::less:
      return ExactComparison::greater;
    case ExactComparison::greater:
      return ExactComparison::less;
    default:
      return outcome;
  }
}

MathOutcome<ExactComparison> functions_compare_exact(const FunctionExpr& a, const FunctionExpr& b,
                                                     ComputationBudget& budget) {
  if (auto charged = check_computation_budget(budget, 1); !charged) return std::unexpected(charged.error());
  // Equal shapes are settled before any rule, so sin(1) equals sin(1) although neither has an
  // enclosure.
  if (a == b) return ExactComparison::equal;
  if (functions_expr_is_zero(b)) {
    auto sign = compare_sign_rule(a, budget);
    if (!sign) return std::unexpected(sign.error());
    if (*sign) return **sign;
    return compare_general_rule(a, b, budget);
  }
  if (functions_expr_is_zero(a)) {
    // The swapped call has its zero on the right and takes the branch above, so it cannot swap
    // again. It charges a further step.
    auto sign = functions_compare_exact(b, a, budget);
    if (!sign) return sign;
    return exact_comparison_opposite(*sign);
  }
  const auto* a_call = std::get_if<fe::ElementaryCall>(&a);
  const auto* b_call = std::get_if<fe::ElementaryCall>(&b);
  if (a_call != nullptr && b_call != nullptr && a_call->function == b_call->function &&
      is_monotone_call_name(a_call->function)) {
    // √2 against √3 is settled by 2 against 3, without enclosing either root. The inner outcome is
    // final: if the arguments are undecided, enclosures of the two calls are not tried.
    auto inner = functions_compare_exact(*a_call->argument, *b_call->argument, budget);
    if (!inner) return inner;
    return a_call->function == "acos" ? exact_comparison_opposite(*inner) : *inner;
  }
  const auto* a_rational = std::get_if<fe::Rational>(&a);
  const auto* b_rational = std::get_if<fe::Rational>(&b);
  if (a_rational != nullptr && b_rational != nullptr) return exact_order_of(a_rational->value, b_rational->value);
  return compare_general_rule(a, b, budget);
}

// Gives q when the shape reads as q · π, with zero as 0 · π; for example 1/2 · (3 · π) gives 3/2.
// A sum such as π + π and a product with its rational on the right are not recognised. The walk
// charges no budget.
std::optional<BoundedRational> functions_pi_coefficient(const FunctionExpr& value) {
  return std::visit(
      [](const auto& node) -> std::optional<BoundedRational> {
        using Node = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<Node, fe::Rational>) {
          if (rational_is_zero(node.value)) return rational_zero();
          return std::nullopt;
        } else if constexpr (std::is_same_v<Node, fe::Pi>) {
          return rational_one();
        } else if constexpr (std::is_same_v<Node, fe::Negate>) {
          auto inner = functions_pi_coefficient(*node.value);
          if (!inner) return std::nullopt;
          return rational_negate(*inner);
        } else if constexpr (std::is_same_v<Node, fe::Multiply>) {
          const auto* factor = std::get_if<fe::Rational>(&*node.left);
          if (factor == nullptr) return std::nullopt;
          auto inner = functions_pi_coefficient(*node.right);
          if (!inner) return std::nullopt;
          // Leaving the rational bound is no error here; the value just does not count as a
          // multiple of π, and callers go on to their other rules.
          auto product = rational_multiply(factor->value, *inner);
          if (!product) return std::nullopt;
          return *product;
        } else if constexpr (std::is_same_v<Node, fe::Divide>) {
          const auto* divisor = std::get_if<fe::Rational>(&*node.right);
          if (divisor == nullptr) return std::nullopt;
          auto inner = functions_pi_coefficient(*node.left);
          if (!inner) return std::nullopt;
          // A zero divisor fails in the division and so also ends as no coefficient.
          auto quotient = rational_divide(*inner, divisor->value);
          if (!quotient) return std::nullopt;
          return *quotient;
        } else {
          return std::nullopt;
        }
      },
      value.variant());
}

MathOutcome<std::optional<ExactEnclosure>> functions_enclose_exact(const FunctionExpr& value, ComputationBudget& budget,
                                                                   std::uint32_t depth) {
  if (auto charged = check_computation_budget(budget, 1); !charged) return std::unexpected(charged.error());
  // The outermost expression has depth 0 and the limit itself is still allowed. The test runs
  // before descending, which bounds the recursion.
  if (depth > kExactEnclosureDepthLimit) return fail_compare_limit("Exact comparison reached its depth limit.");
  auto enclosure = enclose_node(value, budget, depth);
  if (!enclosure || !*enclosure) return enclosure;
  // Checking after each node means that a parent only ever combines bounds already within the
  // limit, so their size cannot grow unchecked through nested products and powers.
  if (exceeds_enclosure_bits((*enclosure)->lower) || exceeds_enclosure_bits((*enclosure)->upper)) {
    return fail_compare_limit("Exact comparison reached its enclosure limit.");
  }
  return enclosure;
}

}  // namespace kelvra::core
