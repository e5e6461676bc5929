#pragma once

// Exact symbolic differentiation of the expression tree. Every result is
// built with the folding constructors below, so a derivative never carries a
// factor 1, a term 0 or a double negation; simplify_derivative then brings
// whatever has a rational form to it. Besides the correct rules the engine
// can follow one of seven wrong ones, each a typical student slip, so that a
// wrong derivative line can be matched to the slip behind it.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/budget.h"
#include "core/errors.h"
#include "core/expr.h"

namespace kelvra::core {

// The rule set of one differentiation. The wrong rules come first, in the
// order a slip detector tries them; Correct is the default.
enum class RuleVariant : std::uint8_t {
  PowerExponentKept,     // (uⁿ)′ = n·uⁿ·u′
  PowerCoefficientLost,  // (uⁿ)′ = uⁿ⁻¹·u′
  ProductOfDerivatives,  // (u·v)′ = u′·v′ when both involve the letter
  QuotientRuleSwapped,   // numerator u·v′ − u′·v
  QuotientRulePlus,      // numerator u′·v + u·v′
  ChainFactorLost,       // the inner derivative left out of powers and functions
  ConstantKept,          // a constant term survives in a sum
  Correct,
};

inline constexpr std::array<RuleVariant, 7> kWrongRuleVariants = {
    RuleVariant::PowerExponentKept,    RuleVariant::PowerCoefficientLost, RuleVariant::ProductOfDerivatives,
    RuleVariant::QuotientRuleSwapped,  RuleVariant::QuotientRulePlus,     RuleVariant::ChainFactorLost,
    RuleVariant::ConstantKept,
};

// derivative_unavailable: |x|, degree angles, common divisors, factorials,
// counts, unknown real functions and orders outside 1..3.
MathError derivative_unavailable_error();
// needs_context: a call of a function, or a derivative, reached by the rules.
MathError function_definition_needed_error();

// Folding constructors: the smallest node standing for the operation.
// Zeros leave sums, ones leave products, a zero factor zeroes a product, an
// add (a multiply) operand is spliced one level into a sum (a product).
Expr calculus_make_sum(std::vector<Expr> terms);
Expr calculus_make_product(std::vector<Expr> factors);
Expr calculus_make_quotient(Expr numerator, Expr denominator);
Expr calculus_make_negation(Expr x);
Expr calculus_make_square(Expr x);
Expr calculus_make_real_call(std::string_view name, const Expr& argument);

// One derivative of `expression` by the symbol id `letter`; one budget step
// per node visited.
MathOutcome<Expr> differentiate_expr(const Expr& expression, std::string_view letter, RuleVariant variant,
                                     ComputationBudget& budget);

// The rational normal form (numerator over denominator) when the expression
// has one without surds; otherwise a copy of it, unchanged.
Expr simplify_derivative(const Expr& expression, ComputationBudget& budget);

// Orders 1 to kMaxDerivativeOrder (the reader's own limit), the correct rules, each step simplified.
MathOutcome<Expr> differentiate_to_order(const Expr& expression, std::string_view letter, std::uint8_t order,
                                         ComputationBudget& budget);

}  // namespace kelvra::core
