/*
 * Evaluates an elementary function at an exact argument, giving a closed form where one is known
 * and otherwise an unevaluated call. The public entry charges a step and hands the argument to one
 * helper chosen by name. Helpers with a domain or sign condition settle it first through
 * functions_compare_exact, and turn an undecided order into condition_unavailable rather than
 * guess. The forward trigonometric functions reduce rational multiples of π to a small table of
 * sines, and the inverse ones run that same reduction over a list of special angles until a value
 * matches the argument. All this work draws on the caller's budget.
 */
#include "core/functions/exact_elementary.h"

#include <gmpxx.h>

#include <array>
#include <string>
#include <utility>
#include <variant>

#include "core/functions/exact_arithmetic.h"
#include "core/functions/exact_compare.h"
#include "core/functions/function_builders.h"

namespace kelvra::core {
namespace {

namespace fe = function_expr;

using ElementaryOutcome = MathOutcome<FunctionExpr>;

// Returns the bare unexpected value, which converts to whatever MathOutcome the calling function
// returns, including the optional one of functions_trig_at_pi_multiple.
std::unexpected<MathError> fail_elementary(std::string_view code, std::string_view message) {
  return std::unexpected(math_error_with_code(code, message));
}

// Special angles of the inverse functions as coefficients of π, in the order
// they are tried.
constexpr std::array<std::pair<std::int64_t, std::int64_t>, 9> kArcsineSpecialAngles = {{
    {-1, 2},
    {-1, 3},
    {-1, 4},
    {-1, 6},
    {0, 1},
    {1, 6},
    {1, 4},
    {1, 3},
    {1, 2},
}};
// Shorter than the arcsine list: 0 and ±1/4 are left to the plain rational tests in
// elementary_arctangent, and at ±1/2 the cosine is 0, so there is no tangent.
constexpr std::array<std::pair<std::int64_t, std::int64_t>, 4> kArctangentSpecialAngles = {{
    {-1, 3},
    {-1, 6},
    {1, 6},
    {1, 3},
}};

// The pointer leads into value, so it must not be used once value has been moved from or
// destroyed. Null means that the top node is not a rational, even if the whole expression has a
// rational value.
const BoundedRational* elementary_rational(const FunctionExpr& value) {
  const auto* rational = std::get_if<fe::Rational>(&value);
  return rational == nullptr ? nullptr : &rational->value;
}

bool elementary_is_rational(const FunctionExpr& value, std::int64_t integer) {
  const BoundedRational* rational = elementary_rational(value);
  return rational != nullptr && *rational == rational_from_integer(integer);
}

// The argument of a call to `name`, or null.
FunctionExpr* elementary_call_argument(FunctionExpr& value, std::string_view name) {
  // The pointer is not const, so that callers can move the inner argument out of a call they are
  // about to discard.
  auto* call = std::get_if<fe::ElementaryCall>(&value);
  return call != nullptr && call->function == name ? &*call->argument : nullptr;
}

FunctionExpr unevaluated_elementary_call(std::string_view name, FunctionExpr argument) {
  return functions_make_elementary_call(name, std::move(argument));
}

// Wraps the integer as an expression, so each use costs at least the one step that a comparison
// charges.
MathOutcome<ExactComparison> compare_elementary_argument(const FunctionExpr& value, std::int64_t integer,
                                                         ComputationBudget& budget) {
  return functions_compare_exact(value, functions_make_small_rational(integer, 1), budget);
}

// The rational is passed as the left factor, the side on which functions_pi_coefficient looks for
// it.
ElementaryOutcome elementary_pi_multiple(std::int64_t numerator, std::int64_t denominator) {
  return functions_multiply_exact(functions_make_small_rational(numerator, denominator), fe::Pi{});
}

// Zero and positive arguments come back unchanged and negative ones negated. There is no
// unevaluated form: abs of an unevaluated sin(1) fails, because its sign stays undecided.
ElementaryOutcome elementary_abs(FunctionExpr argument, ComputationBudget& budget) {
  const auto sign = compare_elementary_argument(argument, 0, budget);
  if (!sign) return std::unexpected(sign.error());
  if (*sign == ExactComparison::less) return functions_negate_exact(std::move(argument));
  if (*sign == ExactComparison::undecided) {
    return fail_elementary("condition_unavailable", "The sign of this exact value is unresolved.");
  }
  return argument;
}

// n / d with every square k² (k up to the trial limit) taken out into s.
ElementaryOutcome elementary_take_square_factors(const BoundedRational& value, ComputationBudget& budget) {
  // From here on value = s²·n/d holds after every completed removal. The value must not be 0:
  // every square divides 0, so the first inner loop would run on until the budget ended it.
  mpz_class n = value.numerator();
  mpz_class d = value.denominator();
  BoundedRational s = rational_one();
  // Composite k find nothing new, since the squares of their prime factors are already gone. A
  // square whose root lies beyond the limit stays under the root, which leaves the result correct
  // but less reduced.
  for (std::int64_t k = 2; k <= kExactSquareFactorTrialLimit; ++k) {
    // Every candidate costs a step even when it divides nothing, and each square taken out costs
    // one more.
    if (auto charged = check_computation_budget(budget, 1); !charged) return std::unexpected(charged.error());
    const mpz_class square = mpz_class(k) * k;
    const std::string k_text = std::to_string(k);
    auto factor = rational_from_parts(k_text, "1");
    if (!factor) return std::unexpected(factor.error());
    // Repeats because the same square can divide more than once: 32 goes to 8 and then to 2 with k
    // = 2, so s becomes 4 and √32 turns into 4·√2.
    while (mpz_divisible_p(n.get_mpz_t(), square.get_mpz_t()) != 0) {
      if (auto charged = check_computation_budget(budget, 1); !charged) return std::unexpected(charged.error());
      // mpz_divexact is defined only for divisions without remainder, which the loop condition has
      // just established.
      mpz_divexact(n.get_mpz_t(), n.get_mpz_t(), square.get_mpz_t());
      auto product = rational_multiply(s, *factor);
      if (!product) return std::unexpected(product.error());
      s = std::move(*product);
    }
    // A square in the denominator divides s instead: for 1/8, k = 2 leaves d = 2 and s = 1/2, so
    // the result is 1/2·√(1/2).
    while (mpz_divisible_p(d.get_mpz_t(), square.get_mpz_t()) != 0) {
      if (auto charged = check_computation_budget(budget, 1); !charged) return std::unexpected(charged.error());
      mpz_divexact(d.get_mpz_t(), d.get_mpz_t(), square.get_mpz_t());
      auto quotient = rational_divide(s, *factor);
      if (!quotient) return std::unexpected(quotient.error());
      s = std::move(*quotient);
    }
  }
  // With s at 1 the original value still stands, so it is kept under a plain call instead of being
  // multiplied by 1.
  if (rational_is_one(s)) return unevaluated_elementary_call("sqrt", fe::Rational{value});
  // The GMP integers go back through their decimal text into a bounded rational, and that
  // conversion can fail.
  auto rest = rational_from_parts(n.get_str(), d.get_str());
  if (!rest) return std::unexpected(rest.error());
  return functions_multiply_exact(fe::Rational{std::move(s)},
                                  unevaluated_elementary_call("sqrt", fe::Rational{std::move(*rest)}));
}

// The sign is settled before anything else, so a negative number never reaches the root or the
// factoring below. Zero passes as equal.
ElementaryOutcome elementary_sqrt(FunctionExpr argument, ComputationBudget& budget) {
  const auto sign = compare_elementary_argument(argument, 0, budget);
  if (!sign) return std::unexpected(sign.error());
  if (*sign == ExactComparison::less) {
    return fail_elementary("undefined_expression", "Square root requires a nonnegative real argument.");
  }
  if (*sign == ExactComparison::undecided) {
    return fail_elementary("condition_unavailable", "The square-root condition is unresolved.");
  }
  const BoundedRational* value = elementary_rational(argument);
  // A nonnegative argument that is not a single rational, such as π, stays under the root; only
  // rationals are simplified.
  if (value == nullptr) return unevaluated_elementary_call("sqrt", std::move(argument));
  // Perfect squares end here, for example 9/4 as 3/2, and only the remaining rationals pay for the
  // trial division.
  if (auto root = rational_exact_sqrt(*value)) return fe::Rational{std::move(*root)};
  return elementary_take_square_factors(*value, budget);
}

// There is no domain test, as exp is defined for every real argument. A product is handled
// completely in the first branch and never reaches the tests after it.
ElementaryOutcome elementary_exp(FunctionExpr argument, ComputationBudget& budget) {
  if (auto* product = std::get_if<fe::Multiply>(&argument)) {
    const BoundedRational* factor = elementary_rational(*product->left);
    FunctionExpr* logarithm_argument = elementary_call_argument(*product->right, "log");
    // Applies exp(k·log x) = x^k, and only with the rational on the left and the logarithm on the
    // right. A factor such as 1/2 fails the denominator test, so that product stays an unevaluated
    // exp.
    if (factor != nullptr && logarithm_argument != nullptr && factor->denominator() == 1 &&
        factor->numerator().fits_sint_p()) {
      // fits_sint_p has already bounded the factor, so narrowing it does not change k.
      const auto k = static_cast<std::int32_t>(factor->numerator().get_si());
      return functions_integer_power_exact(std::move(*logarithm_argument), k, budget);
    }
    return unevaluated_elementary_call("exp", std::move(argument));
  }
  if (elementary_is_rational(argument, 0)) return functions_one();
  // exp(log x) gives back x itself, moved out of the discarded call.
  if (FunctionExpr* inner = elementary_call_argument(argument, "log")) return std::move(*inner);
  if (elementary_is_rational(argument, 1)) return FunctionExpr{fe::E{}};
  return unevaluated_elementary_call("exp", std::move(argument));
}

ElementaryOutcome elementary_log(FunctionExpr argument, ComputationBudget& budget) {
  const auto sign = compare_elementary_argument(argument, 0, budget);
  if (!sign) return std::unexpected(sign.error());
  // Zero is refused together with the negative numbers, unlike in the square root, where it is
  // allowed.
  if (*sign == ExactComparison::equal || *sign == ExactComparison::less) {
    return fail_elementary("undefined_expression", "The real logarithm requires a positive argument.");
  }
  if (*sign == ExactComparison::undecided) {
    return fail_elementary("condition_unavailable", "The logarithm argument's positivity is unresolved.");
  }
  if (elementary_is_rational(argument, 1)) return functions_zero();
  if (std::holds_alternative<fe::E>(argument)) return functions_one();
  // log(exp x) = x holds for every real x. The positivity test comes first here too, and exp
  // passes it because its sign is known without an enclosure.
  if (FunctionExpr* inner = elementary_call_argument(argument, "exp")) return std::move(*inner);
  return unevaluated_elementary_call("log", std::move(argument));
}

ElementaryOutcome elementary_trig(std::string_view name, std::string_view inverse, FunctionExpr argument,
                                  ComputationBudget& budget) {
  // sin(asin x) = x holds wherever the inner call is defined, and likewise for the other two
  // pairs. The reverse, asin(sin x), is not undone by the inverse helpers, since it returns x only
  // within the principal range.
  if (FunctionExpr* inner = elementary_call_argument(argument, inverse)) return std::move(*inner);
  // The rational 0 counts as 0·π, so sin(0) and cos(0) are also answered here.
  if (const auto q = functions_pi_coefficient(argument)) {
    auto value = functions_trig_at_pi_multiple(name, *q, budget);
    if (!value) return std::unexpected(value.error());
    // An empty result means that the angle is outside the table, such as π/5, and the call is then
    // kept unevaluated.
    if (*value) return std::move(**value);
  }
  return unevaluated_elementary_call(name, std::move(argument));
}

ElementaryOutcome elementary_arcsine_or_arccosine(std::string_view name, FunctionExpr argument,
                                                  ComputationBudget& budget) {
  // An undecided lower bound is not refused yet, because the upper comparison may still prove the
  // input out of range, which is the more definite error.
  const auto below = compare_elementary_argument(argument, -1, budget);
  if (!below) return std::unexpected(below.error());
  if (*below == ExactComparison::less) {
    return fail_elementary("undefined_expression", "The inverse-trigonometric input must be in [-1,1].");
  }
  const auto above = compare_elementary_argument(argument, 1, budget);
  if (!above) return std::unexpected(above.error());
  if (*above == ExactComparison::greater) {
    return fail_elementary("undefined_expression", "The inverse-trigonometric input must be in [-1,1].");
  }
  // The bounds are compared once more for the undecided test, as two separate
  // charged comparisons.
  const auto lower_bound = compare_elementary_argument(argument, -1, budget);
  if (!lower_bound) return std::unexpected(lower_bound.error());
  const auto upper_bound = compare_elementary_argument(argument, 1, budget);
  if (!upper_bound) return std::unexpected(upper_bound.error());
  if (*lower_bound == ExactComparison::undecided || *upper_bound == ExactComparison::undecided) {
    return fail_elementary("condition_unavailable", "The inverse-trigonometric input bounds are unresolved.");
  }
  // The entries run from -π/2 to π/2, the principal range of the arcsine. Sine takes no value
  // twice there, so no more than one entry can match.
  for (const auto& [numerator, denominator] : kArcsineSpecialAngles) {
    // Dereferenced without a test, which relies on the table having small entries and nonzero
    // denominators.
    const BoundedRational c = *rational_from_parts(std::to_string(numerator), std::to_string(denominator));
    auto sine = functions_trig_at_pi_multiple("sin", c, budget);
    if (!sine) return std::unexpected(sine.error());
    // The match uses the expressions' own equality and not functions_compare_exact, so it depends
    // on the argument having the form that the trigonometric reduction produces.
    if (!*sine || **sine != argument) continue;
    auto angle = elementary_pi_multiple(numerator, denominator);
    // A failed angle is returned as it is for both functions; otherwise asin is finished and only
    // acos goes on.
    if (!angle || name == "asin") return angle;
    auto quarter_turn = elementary_pi_multiple(1, 2);
    if (!quarter_turn) return quarter_turn;
    // Uses acos x = π/2 - asin x. For x = 1/2 the matching angle is π/6, and π/2 - π/6 is π/3.
    return functions_add_exact(std::move(*quarter_turn), functions_negate_exact(std::move(*angle)));
  }
  return unevaluated_elementary_call(name, std::move(argument));
}

// The arctangent takes every real argument, so no bounds are compared and no undecided order can
// stop it.
ElementaryOutcome elementary_arctangent(FunctionExpr argument, ComputationBudget& budget) {
  for (const auto& [numerator, denominator] : kArctangentSpecialAngles) {
    const BoundedRational c = *rational_from_parts(std::to_string(numerator), std::to_string(denominator));
    auto tangent = functions_trig_at_pi_multiple("tan", c, budget);
    if (!tangent) return std::unexpected(tangent.error());
    if (*tangent && **tangent == argument) return elementary_pi_multiple(numerator, denominator);
  }
  // These three values are recognised only as plain rationals, after the search over the angles
  // has already been charged.
  if (elementary_is_rational(argument, 0)) return functions_zero();
  if (elementary_is_rational(argument, 1)) return elementary_pi_multiple(1, 4);
  if (elementary_is_rational(argument, -1)) return elementary_pi_multiple(-1, 4);
  return unevaluated_elementary_call("atan", std::move(argument));
}

}  // namespace

// Takes the argument by value and moves it on, so an unevaluated call can keep the tree it was
// given. The step charged here comes on top of those the helper charges.
MathOutcome<FunctionExpr> functions_evaluate_elementary_exact(std::string_view name, FunctionExpr argument,
                                                              ComputationBudget& budget) {
  if (auto charged = check_computation_budget(budget, 1); !charged) return std::unexpected(charged.error());
  if (name == "abs") return elementary_abs(std::move(argument), budget);
  if (name == "sqrt") return elementary_sqrt(std::move(argument), budget);
  if (name == "exp") return elementary_exp(std::move(argument), budget);
  if (name == "log") return elementary_log(std::move(argument), budget);
  if (name == "sin") return elementary_trig("sin", "asin", std::move(argument), budget);
  if (name == "cos") return elementary_trig("cos", "acos", std::move(argument), budget);
  if (name == "tan") return elementary_trig("tan", "atan", std::move(argument), budget);
  if (name == "asin" || name == "acos") return elementary_arcsine_or_arccosine(name, std::move(argument), budget);
  if (name == "atan") return elementary_arctangent(std::move(argument), budget);
  return fail_elementary("invalid_function", "Unknown elementary function.");
}

// Has three outcomes: an error, an empty optional for an angle without a table entry, and the
// exact value.
MathOutcome<std::optional<FunctionExpr>> functions_trig_at_pi_multiple(std::string_view name, const BoundedRational& q,
                                                                       ComputationBudget& budget) {
  if (auto charged = check_computation_budget(budget, 1); !charged) return std::unexpected(charged.error());
  if (name != "sin" && name != "cos" && name != "tan") {
    return fail_elementary("invalid_function", "Unknown elementary function.");
  }
  const mpz_class& b = q.denominator();
  // These denominators all divide 12, which makes the count of twelfths whole. 12 itself is left
  // out because odd multiples of π/12 have no entry in the sine table.
  if (b != 1 && b != 2 && b != 3 && b != 4 && b != 6) return std::nullopt;
  const long denominator = b.get_si();
  // q·π reduced into [0, 2π), counted in twelfths of π (0 to 23).
  mpz_class r;
  // The floor remainder is never negative, so negative angles wrap round correctly. For q = -1/4
  // the remainder of -1 by 8 is 7, and m = 12·7/4 = 21, which is 7π/4.
  mpz_fdiv_r_ui(r.get_mpz_t(), q.numerator().get_mpz_t(), static_cast<unsigned long>(2 * denominator));
  const std::int64_t m = 12 * r.get_si() / denominator;
  auto sine = functions_exact_sine_twelfths(m);
  if (!sine) return std::unexpected(sine.error());
  // Cosine is sine a quarter turn ahead, and a quarter turn is 6 twelfths. Both are worked out for
  // every name, so an error in either one ends the call.
  auto cosine = functions_exact_sine_twelfths(m + 6);
  if (!cosine) return std::unexpected(cosine.error());
  if (name == "sin") return std::move(*sine);
  if (name == "cos") return std::move(*cosine);
  auto tangent = functions_divide_exact(std::move(*sine), std::move(*cosine), budget);
  if (!tangent) return std::unexpected(tangent.error());
  return std::move(*tangent);
}

// Gives sin(k·π/12) for any integer k by folding the angle into the first quarter turn. For k = 20
// the sign is -1, c = 4 and j = 4, so the result is -1/2·√3.
MathOutcome<FunctionExpr> functions_exact_sine_twelfths(std::int64_t k) {
  std::int64_t r = k % 24;
  // The remainder takes the sign of k in C++, so -3 has to be lifted to 21 before the folding.
  if (r < 0) r += 24;
  // The second half turn mirrors the first with the sign changed. The half turn itself, r = 12,
  // stays on the positive side and folds to j = 0.
  const std::int64_t sign = r <= 12 ? 1 : -1;
  const std::int64_t c = r <= 12 ? r : 24 - r;
  // Sine is symmetric about a quarter turn, so 7 to 12 fold back to 5 to 0 and j always lies
  // between 0 and 6.
  const std::int64_t j = c <= 6 ? c : 12 - c;
  MathOutcome<FunctionExpr> magnitude;
  switch (j) {
    case 0:
      magnitude = functions_make_small_rational(0, 1);
      break;
    case 2:
      magnitude = functions_make_small_rational(1, 2);
      break;
    case 3:
    case 4:
      // j - 1 is the number under the root: 2 for π/4 and 3 for π/3, giving 1/2·√2 and 1/2·√3.
      magnitude =
          functions_multiply_exact(functions_make_small_rational(1, 2),
                                   functions_make_elementary_call("sqrt", functions_make_small_rational(j - 1, 1)));
      break;
    case 6:
      magnitude = functions_make_small_rational(1, 1);
      break;
    // Reached for j = 1 and j = 5, the angles π/12 and 5π/12. The denominators admitted by
    // functions_trig_at_pi_multiple never lead here, so this concerns direct callers.
    default:
      return fail_elementary("exact_unavailable", "This angle has no admitted exact reduction.");
  }
  if (!magnitude) return magnitude;
  return functions_multiply_exact(functions_make_small_rational(sign, 1), std::move(*magnitude));
}

}  // namespace kelvra::core
