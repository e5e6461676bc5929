#include "core/steps/line_terms.h"

#include <type_traits>
#include <utility>

#include "core/algebra/expr_rational_form.h"
#include "core/budget.h"
#include "core/slips/expression_builders.h"
#include "core/slips/plain_text.h"

namespace kelvra::core {

Expr substitute_unknown_x(const Expr& expression, const Expr& replacement) {
  return std::visit(
      [&](const auto& v) -> Expr {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, expr::Symbol>) {
          return v.id == kWorkingUnknownId ? replacement : Expr(v);
        } else if constexpr (std::is_same_v<V, expr::Negate>) {
          return expr::Negate{substitute_unknown_x(*v.value, replacement)};
        } else if constexpr (std::is_same_v<V, expr::Add> || std::is_same_v<V, expr::Multiply>) {
          const std::vector<Expr>& parts = [&]() -> const std::vector<Expr>& {
            if constexpr (std::is_same_v<V, expr::Add>) {
              return v.terms;
            } else {
              return v.factors;
            }
          }();
          std::vector<Expr> rebuilt;
          rebuilt.reserve(parts.size());
          for (const Expr& part : parts) rebuilt.push_back(substitute_unknown_x(part, replacement));
          return V{std::move(rebuilt)};
        } else if constexpr (std::is_same_v<V, expr::Divide>) {
          return expr::Divide{substitute_unknown_x(*v.numerator, replacement),
                              substitute_unknown_x(*v.denominator, replacement)};
        } else if constexpr (std::is_same_v<V, expr::IntegerPower>) {
          return expr::IntegerPower{substitute_unknown_x(*v.base, replacement), v.exponent};
        } else {
          return v;
        }
      },
      expression.variant());
}

std::optional<Polynomial> evaluate_expr_value(const Expr& expression) {
  ComputationBudget budget = start_computation_budget();
  MathOutcome<RationalForm> form = expr_to_rational_form(expression, budget);
  if (!form) return std::nullopt;
  if (symbols_include_surd(form->numerator) || symbols_include_surd(form->denominator)) return std::nullopt;
  for (const Polynomial& condition : form->conditions) {
    if (symbols_include_surd(condition)) return std::nullopt;
  }
  const std::optional<BoundedRational> denominator = polynomial_constant_value(form->denominator);
  if (!denominator) return std::nullopt;
  MathOutcome<BoundedRational> reciprocal = rational_divide(rational_one(), *denominator);
  if (!reciprocal) return std::nullopt;
  MathOutcome<Polynomial> value = polynomial_scale(form->numerator, *reciprocal, budget);
  if (!value) return std::nullopt;
  return std::move(*value);
}

std::string format_side_text(const std::vector<Expr>& terms) {
  return format_expr_text(flatten_sum_terms(terms), 0);
}

std::string format_terms_equation_text(const WorkingLine& line) {
  std::string text = format_side_text(line.left);
  text += '=';
  text += format_side_text(line.right);
  return text;
}

}  // namespace kelvra::core
