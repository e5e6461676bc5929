/*
 * Recursive walks over expression trees that pick out trigonometric calls, π and product factors.
 * Apart from the factor walk, which descends through products only, they test the node itself and
 * then go on to its children.
 */
#include "core/algebra/trig_expressions.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/latex.h"

namespace kelvra::core {
namespace {

bool is_trig_function(std::string_view name) { return name == "sen" || name == "cos" || name == "tg"; }

bool argument_uses(const Expr& argument, std::string_view unknown) {
  std::set<std::string> symbols;
  collect_expr_symbols(argument, symbols);
  return symbols.contains(std::string(unknown));
}

}  // namespace

bool collect_trig_calls_of(const Expr& expression, std::string_view unknown, std::vector<TrigCall>& calls) {
  if (const auto* symbol = expression.as<expr::Symbol>()) return symbol->id != unknown;
  if (const auto* call = expression.as<expr::Real>()) {
    // Other calls fall through to their children, so in ln x the bare x is found and the answer is
    // false.
    if (is_trig_function(call->function) && argument_uses(*call->argument, unknown)) {
      calls.push_back(TrigCall{call->function, *call->argument});
      return true;
    }
  }
  for (const Expr* child : expr_children(expression)) {
    // Stops at the first bare unknown but keeps the calls already appended: sen x + x gives false
    // with sen x in the list, so callers should use the list only on true.
    if (!collect_trig_calls_of(*child, unknown, calls)) return false;
  }
  return true;
}

bool expr_has_trig_call(const Expr& expression) {
  if (const auto* call = expression.as<expr::Real>(); call != nullptr && is_trig_function(call->function)) return true;
  return std::ranges::any_of(expr_children(expression), [](const Expr* child) { return expr_has_trig_call(*child); });
}

bool expr_mentions_pi(const Expr& expression) {
  if (const auto* constant = expression.as<expr::Constant>()) return constant->name == "pi";
  for (const Expr* child : expr_children(expression)) {
    if (expr_mentions_pi(*child)) return true;
  }
  return false;
}

// Flattens depth first, so 2·(a·3) gives 2, a, 3.
void collect_product_factors(const Expr& expression, std::vector<const Expr*>& factors) {
  if (const auto* product = expression.as<expr::Multiply>()) {
    for (const Expr& factor : product->factors) collect_product_factors(factor, factors);
    return;
  }
  factors.push_back(&expression);
}

Expr expr_over_integer(Expr expression, std::int64_t n) { return expr::Divide{std::move(expression), make_integer(n)}; }

}  // namespace kelvra::core
