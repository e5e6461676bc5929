/*
 * Turns a line between powers with the unknown in the exponent into the relation of its exponents.
 * Each side is read as a power or a positive number, a common base is taken from the first power,
 * and both sides are then written as whole powers of that base. Readers return none for a line
 * that doesn't fit and an error only when a step fails, so callers can go on with the line as
 * written. After the rewritten lines have been compared, the last function puts the values of the
 * written lines back into the witness.
 */
#include "core/comparison/exponent_lines.h"

#include <gmpxx.h>

#include <algorithm>
#include <cstdint>
#include <variant>
#include <vector>

#include "core/algebra/item_evaluation.h"
#include "core/expression/expression_builders.h"
#include "core/rational_forms/exact_roots.h"
#include "core/rational_forms/expr_rational_form.h"
#include "core/rational_forms/rational_form.h"

namespace kelvra::core {
namespace {

// One side of the line: base^exponent with the unknown in the exponent, or
// a positive number (whose exponent is then a whole number).
struct PowerSide {
  // Positive in either case, and not 1 when there is an exponent.
  BoundedRational base;
  std::optional<Expr> exponent;
};

// The rational value of a side without symbols (243, 3^5, 1/8); none for a
// side with symbols or without a rational value (√2, ln 2).
MathOutcome<std::optional<BoundedRational>> rational_value_of(const Expr& side, ComputationBudget& budget) {
  if (!expr_symbol_names(side).empty()) return std::optional<BoundedRational>();
  auto form = expr_to_rational_form(side, budget);
  if (!form) {
    // A canceled computation must stop the whole reading. Other failures just mean that this side
    // has no rational value.
    if (form.error().code == kCodeCanceled) return std::unexpected(std::move(form.error()));
    return std::optional<BoundedRational>();
  }
  auto value = rational_form_constant_value(*form);
  if (!value) return std::optional<BoundedRational>();
  return value;
}

// A power counts as one only if its exponent has symbols. 3^5 therefore falls through to the
// second part and is read as the number 243.
MathOutcome<std::optional<PowerSide>> read_power_side(const Expr& side, ComputationBudget& budget) {
  using Side = std::optional<PowerSide>;
  const auto* power = side.as<expr::Power>();
  if (power != nullptr && !expr_symbol_names(*power->exponent).empty()) {
    auto base = rational_value_of(*power->base, budget);
    if (!base) return std::unexpected(std::move(base.error()));
    // Comparing exponents needs a power that takes each value once: 1^t is 1 for every t, and a
    // base of zero or less has no real power for every t.
    if (!*base || rational_sign(**base) <= 0 || rational_is_one(**base)) return Side();
    return Side(PowerSide{std::move(**base), Expr(*power->exponent)});
  }
  auto value = rational_value_of(side, budget);
  if (!value) return std::unexpected(std::move(value.error()));
  // Unlike a base, the number 1 is accepted here, since it is the common base to the power 0: 5^x
  // = 1 becomes x = 0.
  if (!*value || rational_sign(**value) <= 0) return Side();
  return Side(PowerSide{std::move(**value), std::nullopt});
}

std::size_t bit_length(const mpz_class& value) { return mpz_sizeinbase(value.get_mpz_t(), 2); }

// value = root^n with n as large as it goes; value > 0 and value ≠ 1. The
// parts of a bounded rational bound n by their bit length.
MathOutcome<std::pair<BoundedRational, std::int64_t>> least_root(const BoundedRational& value,
                                                                 ComputationBudget& budget) {
  // If value = root^n and value is not 1, one part of the root is at least 2 and its nth power
  // takes more than n bits, so no larger n can work. Counting down finds the largest n first: 8
  // has 4 bits, 4 fails, and 3 gives the root 2.
  const std::size_t widest = std::max(bit_length(value.numerator()), bit_length(value.denominator()));
  for (std::size_t n = widest; n >= 2; --n) {
    // Long parts mean many degrees to try, so the budget is checked at each one.
    if (auto checked = check_computation_budget(budget, 1); !checked) return std::unexpected(checked.error());
    if (auto root = rational_exact_root(static_cast<std::uint32_t>(n), value)) {
      return std::pair{std::move(*root), static_cast<std::int64_t>(n)};
    }
  }
  return std::pair{value, std::int64_t{1}};
}

// k with value = base^k, for a base > 1 that is no power of a smaller
// rational; none when there is no whole k.
MathOutcome<std::optional<std::int64_t>> exponent_over(const BoundedRational& base, const BoundedRational& value,
                                                       ComputationBudget& budget) {
  // 1 has to be taken out first, because least_root requires a value other than 1.
  if (rational_is_one(value)) return std::optional<std::int64_t>(0);
  auto root = least_root(value, budget);
  if (!root) return std::unexpected(std::move(root.error()));
  // The least root of a whole power of the base is the base or its reciprocal, so two comparisons
  // settle it. Over base 2, 8 has the root 2 and gives 3, while 1/4 has the root 1/2, whose
  // reciprocal is 2, and gives −2. Over base 3, 10 matches neither and gives none.
  if (root->first == base) return std::optional<std::int64_t>(root->second);
  auto inverse = rational_divide(rational_one(), root->first);
  if (!inverse) return std::unexpected(std::move(inverse.error()));
  if (*inverse == base) return std::optional<std::int64_t>(-root->second);
  return std::optional<std::int64_t>();
}

// A plain number turns into k alone, a power into k times its exponent: 8^x = 4 over base 2 gives
// 3·x and 2.
Expr scaled_exponent(std::int64_t k, const std::optional<Expr>& exponent) {
  if (!exponent) return make_integer(k);
  if (k == 1) return *exponent;
  return flatten_product_factors({make_integer(k), *exponent});
}

}  // namespace

MathOutcome<std::optional<ExponentRelation>> exponent_relation(const ScalarItem& line, ComputationBudget& budget) {
  using Read = std::optional<ExponentRelation>;
  const auto* relation = std::get_if<item::Relation>(&line);
  if (relation == nullptr) return Read();
  auto left_side = read_power_side(relation->left, budget);
  if (!left_side) return std::unexpected(std::move(left_side.error()));
  auto right_side = read_power_side(relation->right, budget);
  if (!right_side) return std::unexpected(std::move(right_side.error()));
  const std::optional<PowerSide>& left = *left_side;
  const std::optional<PowerSide>& right = *right_side;
  // At least one side must be a power. The base is taken from it below, and it also means that at
  // most one side is a plain number.
  if (!left || !right || (!left->exponent && !right->exponent)) return Read();

  // The common base is the least root of a power's base, taken above 1.
  const PowerSide& first_power = left->exponent ? *left : *right;
  auto root = least_root(first_power.base, budget);
  if (!root) return std::unexpected(std::move(root.error()));
  BoundedRational base = std::move(root->first);
  // The least root of 1/2 is 1/2 itself, so it is turned to 2. An equation keeps this base:
  // (1/2)^x = 8 becomes −x = 3.
  if (base < rational_one()) {
    auto inverse = rational_divide(rational_one(), base);
    if (!inverse) return std::unexpected(std::move(inverse.error()));
    base = std::move(*inverse);
  }
  // An inequality keeps the side of 1 its power is written in: (1/3)^x > 9
  // is (1/3)^x > (1/3)^−2, so x < −2, the sign turned since such a power
  // decreases.
  const bool below_one = first_power.base < rational_one();
  std::string op = relation->op;
  // For (1/4)^x > 8 the least root 1/2 was turned to 2 and is turned back to 1/2 here. The sides
  // are then 2·x and −3, and with the sign reversed the line reads 2·x < −3.
  if (below_one && op != "eq") {
    auto inverse = rational_divide(rational_one(), base);
    if (!inverse) return std::unexpected(std::move(inverse.error()));
    base = std::move(*inverse);
    op = std::string(reverse_relation_code(op).value_or(op));
  }
  // The two sides are left empty until both exponents are known. The base is copied, not moved,
  // because the loop below still divides by it.
  ExponentRelation read{item::Relation{std::move(op), Expr{}, Expr{}}, base, first_power.base, below_one, std::nullopt};
  std::vector<Expr> sides;
  // The left side goes first, and the two assignments after the loop rely on that order.
  for (const PowerSide* side : {&*left, &*right}) {
    auto k = exponent_over(base, side->base, budget);
    if (!k) return std::unexpected(std::move(k.error()));
    if (!*k) return Read();
    if (!side->exponent) read.number = ExponentRelation::Number{side->base, **k};
    sides.push_back(scaled_exponent(**k, side->exponent));
  }
  read.exponents.left = std::move(sides[0]);
  read.exponents.right = std::move(sides[1]);
  return Read(std::move(read));
}

MathOutcome<std::optional<ScalarItem>> exponent_equation(const ScalarItem& line, ComputationBudget& budget) {
  using Rewritten = std::optional<ScalarItem>;
  const auto* relation = std::get_if<item::Relation>(&line);
  // Inequalities are left out here although exponent_relation can read them; they are turned away
  // before any work is spent.
  if (relation == nullptr || relation->op != "eq") return Rewritten();
  auto read = exponent_relation(line, budget);
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read) return Rewritten();
  return Rewritten(std::move((*read)->exponents));
}

MathOutcome<std::optional<std::pair<ScalarItem, ScalarItem>>> exponent_equation_lines(const ScalarItem& previous,
                                                                                      const ScalarItem& next,
                                                                                      ComputationBudget& budget) {
  using Lines = std::optional<std::pair<ScalarItem, ScalarItem>>;
  auto previous_exponents = exponent_equation(previous, budget);
  if (!previous_exponents) return std::unexpected(std::move(previous_exponents.error()));
  auto next_exponents = exponent_equation(next, budget);
  if (!next_exponents) return std::unexpected(std::move(next_exponents.error()));
  // None tells the caller that nothing was rewritten. If just one line was, the other is passed on
  // as it stands: 3^x = 243 with x = 4 becomes x = 5 with x = 4.
  if (!*previous_exponents && !*next_exponents) return Lines();
  return Lines(std::pair{previous_exponents->value_or(previous), next_exponents->value_or(next)});
}

MathOutcome<LineComparison> restate_exponent_witness(MathOutcome<LineComparison> compared, const ScalarItem& previous,
                                                     const ScalarItem& next, ComputationBudget& budget) {
  if (!compared) return compared;
  auto* differs = std::get_if<line_comparison::Differs>(&*compared);
  // Only a witness with values depends on how the lines are written. Equivalent and unavailable
  // outcomes, errors and root witnesses go back unchanged.
  if (differs == nullptr) return compared;
  auto* values = std::get_if<line_witness::Values>(&*differs->witness);
  if (values == nullptr) return compared;
  // For 2^x = 8 and 2^x = 2^4 the exponents x − 3 and x − 4 give 0 and −1 at x = 3; the written
  // lines give 0 and −8 at the same point.
  auto previous_value = evaluate_item_at(previous, values->values, budget);
  auto next_value = evaluate_item_at(next, values->values, budget);
  // Both values are replaced or neither, so a witness never mixes a written line with an
  // exponents' line.
  if (!previous_value || !next_value) return compared;
  return line_comparison::Differs{
      line_witness::Values{values->values, std::move(*previous_value), std::move(*next_value)}};
}

}  // namespace kelvra::core
