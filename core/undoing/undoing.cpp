/*
 * Decides whether a written line undoes a given operation on two numbers, as 4 × 5 + 3 undoes 23 ÷
 * 5. A text becomes an item through read_undoing_item, and read_number_operation and
 * expr_plain_number then accept only plain numbers, two under one operator. check_undoing_line
 * picks the side of an equation that undoes, match_undoing_expression fits it to the operation and
 * says which number should come back, and exact evaluation settles whether it does.
 * read_division_undoing goes the other way and recovers a quotient and remainder from a line whose
 * dividend and divisor are known. A text or shape that does not fit gives none or a null pointer.
 */
#include "core/undoing/undoing.h"

#include <array>
#include <utility>

#include "core/parser/item_reader.h"
#include "core/weigh.h"

namespace kelvra::core {

namespace {

// The pointer borrows from the item, so the caller must keep the item alive while using it.
const Expr* expression_of_item(const ScalarItem& item) {
  const auto* expression = std::get_if<item::Expression>(&item);
  return expression ? &expression->value : nullptr;
}

// Other relations, such as inequalities, give null and so never count as an undoing.
const item::Relation* equation_of_item(const ScalarItem& item) {
  const auto* relation = std::get_if<item::Relation>(&item);
  return relation && relation->op == "eq" ? relation : nullptr;
}

// The match of an undoing written as product + remainder (either order of the
// two terms, either order of the product's factors).
std::optional<UndoingMatch> match_product_plus_remainder(const NumberOperation& given,
                                                         const QuotientWithRemainder& outcome, const Expr& expression) {
  const auto* sum = expression.as<expr::Add>();
  if (!sum || sum->terms.size() != 2) return std::nullopt;
  const std::array<std::pair<const Expr*, const Expr*>, 2> orders{{{&sum->terms[0], &sum->terms[1]},
                                                                   {&sum->terms[1], &sum->terms[0]}}};
  // For 23 ÷ 5 with outcome 4 remainder 3, the text 3 + 5 × 4 fails in the first order, since 3 is
  // no product, and fits in the second.
  for (const auto& [product_term, added_term] : orders) {
    const auto product = read_number_operation(*product_term);
    const auto added = expr_plain_number(*added_term);
    if (!product || !added || product->op != OperationKind::Multiply || *added != outcome.remainder) continue;
    const bool factors_fit = (product->first == outcome.quotient && product->second == given.second) ||
                             (product->first == given.second && product->second == outcome.quotient);
    // The match fixes only the form. The dividend goes along as the value the expression should
    // have, and the caller compares them.
    if (factors_fit) return UndoingMatch{*product, *added, given.first};
  }
  return std::nullopt;
}

}  // namespace

std::shared_ptr<const ScalarItem> read_undoing_item(std::string_view text) {
  auto reading = share_scalar_reading(text);
  if (!reading) return nullptr;
  // The aliasing constructor points at the item but shares ownership of the whole reading, so the
  // item stays valid for as long as this pointer is held.
  return std::shared_ptr<const ScalarItem>(*reading, &(*reading)->item);
}

// One negation is looked through, so a negated 3 gives -3. A doubly negated number or a sum gives
// none, because nothing is evaluated here.
std::optional<BoundedRational> expr_plain_number(const Expr& expression) {
  if (const auto* number = expression.as<expr::Rational>()) return number->value;
  if (const auto* negate = expression.as<expr::Negate>()) {
    if (const auto* number = negate->value->as<expr::Rational>()) return rational_negate(number->value);
  }
  return std::nullopt;
}

std::optional<BoundedRational> read_number_text(std::string_view text) {
  // The item is held in a local because the expression pointer below points into it. The number is
  // returned by value and outlives it.
  const auto item = read_undoing_item(text);
  const Expr* expression = item ? expression_of_item(*item) : nullptr;
  return expression ? expr_plain_number(*expression) : std::nullopt;
}

std::optional<NumberOperation> read_number_operation(const Expr& expression) {
  if (const auto* sum = expression.as<expr::Add>()) {
    // A sum of three or more terms is refused, not folded into two.
    if (sum->terms.size() != 2) return std::nullopt;
    const auto first = expr_plain_number(sum->terms[0]);
    if (!first) return std::nullopt;
    // 7 − 3 is read as 7 + (−3): a negated second term is a subtraction.
    if (const auto* negate = sum->terms[1].as<expr::Negate>()) {
      // The form decides, not the sign: a negated node makes a subtraction, while a number that
      // itself holds a negative value falls through to an addition.
      if (const auto subtracted = expr_plain_number(*negate->value)) {
        return NumberOperation{*first, *subtracted, OperationKind::Subtract};
      }
    }
    const auto second = expr_plain_number(sum->terms[1]);
    if (!second) return std::nullopt;
    return NumberOperation{*first, *second, OperationKind::Add};
  }
  if (const auto* product = expression.as<expr::Multiply>()) {
    if (product->factors.size() != 2) return std::nullopt;
    const auto first = expr_plain_number(product->factors[0]);
    const auto second = expr_plain_number(product->factors[1]);
    if (!first || !second) return std::nullopt;
    return NumberOperation{*first, *second, OperationKind::Multiply};
  }
  // The operands are only read, not divided, so a zero divisor passes through to the caller.
  if (const auto* quotient = expression.as<expr::Divide>()) {
    const auto first = expr_plain_number(*quotient->numerator);
    const auto second = expr_plain_number(*quotient->denominator);
    if (!first || !second) return std::nullopt;
    return NumberOperation{*first, *second, OperationKind::Divide};
  }
  return std::nullopt;
}

std::optional<NumberOperation> read_number_operation_text(std::string_view text) {
  const auto item = read_undoing_item(text);
  const Expr* expression = item ? expression_of_item(*item) : nullptr;
  return expression ? read_number_operation(*expression) : std::nullopt;
}

// Accepts the operation on either side, 7 − 4 = 3 or 3 = 7 − 4, trying the left first. The
// equality is not checked, so 2 + 2 = 5 is also returned as a fact.
std::optional<NumberFact> read_operation_equation(std::string_view text) {
  const auto item = read_undoing_item(text);
  const auto* equation = item ? equation_of_item(*item) : nullptr;
  if (!equation) return std::nullopt;
  if (auto operation = read_number_operation(equation->left)) {
    if (auto value = expr_plain_number(equation->right)) return NumberFact{std::move(*operation), std::move(*value)};
  }
  if (auto operation = read_number_operation(equation->right)) {
    if (auto value = expr_plain_number(equation->left)) return NumberFact{std::move(*operation), std::move(*value)};
  }
  return std::nullopt;
}

std::optional<bool> compare_exact_values(const Expr& x, const Expr& y) {
  const auto a = evaluate_expr_exactly(x);
  const auto b = evaluate_expr_exactly(y);
  // None means that a side has no exact value, which callers must keep apart from false.
  if (!a || !b) return std::nullopt;
  return *a == *b;
}

std::optional<UndoingMatch> match_undoing_expression(const NumberOperation& given, const OperationOutcome& outcome,
                                                     const Expr& expression) {
  const auto* with_remainder = std::get_if<QuotientWithRemainder>(&outcome);
  if (given.op == OperationKind::Divide && with_remainder) {
    // The sum form goes first because read_number_operation refuses a product inside a sum, so the
    // general path below could not recognise it.
    if (auto match = match_product_plus_remainder(given, *with_remainder, expression)) return match;
    // With nothing left over, quotient × divisor alone undoes the division.
    if (!rational_is_zero(with_remainder->remainder)) return std::nullopt;
  }
  const auto undoing = read_number_operation(expression);
  if (!undoing) return std::nullopt;
  // An outcome without a remainder must hold a BoundedRational, otherwise std::get throws.
  const BoundedRational& value = with_remainder ? with_remainder->quotient : std::get<BoundedRational>(outcome);
  const auto& [a, b, op] = given;
  const auto matched = [&](const BoundedRational& expected) {
    return std::optional<UndoingMatch>(UndoingMatch{*undoing, std::nullopt, expected});
  };
  const auto& p = *undoing;
  switch (op) {
    case OperationKind::Add:
    case OperationKind::Multiply: {
      // a + b = v is undone by v − b or v − a; a × b = v by v ÷ b or v ÷ a.
      const auto inverse = op == OperationKind::Add ? OperationKind::Subtract : OperationKind::Divide;
      // The result has to come first, since subtraction and division do not commute. For 7 + 3 =
      // 10, 10 − 3 should give back 7 and 10 − 7 should give back 3, while 3 − 10 is refused.
      if (p.op != inverse || p.first != value) return std::nullopt;
      if (p.second == b) return matched(a);
      if (p.second == a) return matched(b);
      return std::nullopt;
    }
    case OperationKind::Subtract:
    case OperationKind::Divide: {
      // a − b = v is undone by v + b; a ÷ b = v by v × b; either order.
      const auto inverse = op == OperationKind::Subtract ? OperationKind::Add : OperationKind::Multiply;
      // Here the inverse commutes, so both orders fit: 7 − 3 = 4 is undone by 4 + 3 or 3 + 4, and
      // either should give 7.
      const bool fits = (p.first == value && p.second == b) || (p.first == b && p.second == value);
      if (p.op != inverse || !fits) return std::nullopt;
      return matched(a);
    }
  }
  return std::nullopt;
}

std::optional<UndoingCheck> check_undoing_line(const NumberOperation& given, const OperationOutcome& outcome,
                                               std::string_view text) {
  const auto item = read_undoing_item(text);
  if (!item) return std::nullopt;
  const Expr* undoing = nullptr;
  WrittenValue written = WrittenValue::Absent;
  if (const Expr* expression = expression_of_item(*item)) {
    undoing = expression;
  } else if (const auto* equation = equation_of_item(*item)) {
    const bool on_left = match_undoing_expression(given, outcome, equation->left).has_value();
    // When the left side does not match, the right one is taken untested. The match after this
    // branch is what refuses it if it does not fit either.
    undoing = on_left ? &equation->left : &equation->right;
    const auto equal = compare_exact_values(*undoing, on_left ? equation->right : equation->left);
    if (!equal) return std::nullopt;
    written = *equal ? WrittenValue::Equal : WrittenValue::Differs;
  } else {
    return std::nullopt;
  }
  auto match = match_undoing_expression(given, outcome, *undoing);
  if (!match) return std::nullopt;
  auto value = evaluate_expr_exactly(*undoing);
  if (!value) return std::nullopt;
  // A wrong outcome shows up here: if 7 + 3 was given as 11, then 11 − 3 matches in form but gives
  // 8, not the expected 7. The comparison has to run before the match and the value are moved into
  // the result.
  const bool confirms = *value == match->expected;
  return UndoingCheck{std::move(*match), std::move(*value), confirms, written};
}

std::optional<BoundedRational> other_factor_of_product(const BoundedRational& factor, const Expr& expression) {
  const auto* product = expression.as<expr::Multiply>();
  if (!product || product->factors.size() != 2) return std::nullopt;
  auto first = expr_plain_number(product->factors[0]);
  auto second = expr_plain_number(product->factors[1]);
  if (!first || !second) return std::nullopt;
  // Either factor may be the known one, so with 5 known both 4 × 5 and 5 × 4 give 4. A product
  // without it gives none.
  if (*first == factor) return second;
  if (*second == factor) return first;
  return std::nullopt;
}

std::optional<QuotientWithRemainder> read_division_undoing(std::string_view text, const BoundedRational& dividend,
                                                           const BoundedRational& divisor) {
  const auto item = read_undoing_item(text);
  const auto* equation = item ? equation_of_item(*item) : nullptr;
  if (!equation) return std::nullopt;
  const auto left_value = expr_plain_number(equation->left);
  // The dividend may stand on either side, 23 = 4 × 5 + 3 or 4 × 5 + 3 = 23. If the left is not
  // the dividend, the right is assumed to be and is tested below.
  const bool value_on_left = left_value && *left_value == dividend;
  const Expr& value_side = value_on_left ? equation->left : equation->right;
  const Expr& expression_side = value_on_left ? equation->right : equation->left;
  const auto value = expr_plain_number(value_side);
  if (!value || *value != dividend) return std::nullopt;

  const auto* sum = expression_side.as<expr::Add>();
  if (!sum || sum->terms.size() != 2) {
    auto quotient = other_factor_of_product(divisor, expression_side);
    if (!quotient) return std::nullopt;
    // A lone product means that nothing is left over: 20 = 4 × 5 gives quotient 4 and remainder 0.
    return QuotientWithRemainder{std::move(*quotient), rational_zero()};
  }
  const bool product_first = sum->terms[0].is<expr::Multiply>();
  // If the first term is no product, the second is taken for one, and other_factor_of_product
  // refuses it when it is not.
  const Expr& product_term = product_first ? sum->terms[0] : sum->terms[1];
  const Expr& remainder_term = product_first ? sum->terms[1] : sum->terms[0];
  auto quotient = other_factor_of_product(divisor, product_term);
  auto remainder = expr_plain_number(remainder_term);
  if (!quotient || !remainder) return std::nullopt;
  // The sum is not added up: 23 = 4 × 5 + 2 gives 4 and 2 as written, and judging them is left to
  // the caller.
  return QuotientWithRemainder{std::move(*quotient), std::move(*remainder)};
}

}  // namespace kelvra::core
