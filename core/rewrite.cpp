/*
 * Rewrites expression trees by walking them from the root down and building a new tree, leaving
 * the input as it was. At each node the rule is asked first: a returned expression takes the
 * node's place as it stands, and an empty answer makes the walk copy the node and go on into its
 * children. Substitution, renaming, expansion and bar removal differ only in the rule they pass to
 * that one walk. Some rules change nothing and are run for what they record on the way. The
 * yes-or-no queries at the end recurse by themselves and stop at the first match.
 */
#include "core/rewrite.h"

#include <type_traits>

#include "core/latex.h"
#include "core/letter_value.h"

namespace kelvra::core {
namespace {

std::vector<Expr> rewrite_all(const std::vector<Expr>& list, const ExprRewriteRule& rule) {
  std::vector<Expr> out;
  out.reserve(list.size());
  for (const Expr& item : list) out.push_back(rewrite_expr_with_rule(item, rule));
  return out;
}

// The node as the same variant, children rewritten in the walking order.
Expr rebuild(const Expr& node, const ExprRewriteRule& rule) {
  const auto r = [&](const Expr& child) { return rewrite_expr_with_rule(child, rule); };
  return std::visit(
      [&]<typename V>(const V& v) -> Expr {
        if constexpr (std::is_same_v<V, expr::Rational> || std::is_same_v<V, expr::Symbol> ||
                      std::is_same_v<V, expr::Constant>) {
          return v;
        } else if constexpr (std::is_same_v<V, expr::Negate>) {
          return expr::Negate{r(*v.value)};
        } else if constexpr (std::is_same_v<V, expr::Absolute>) {
          return expr::Absolute{r(*v.value)};
        } else if constexpr (std::is_same_v<V, expr::Factorial>) {
          return expr::Factorial{r(*v.value)};
        } else if constexpr (std::is_same_v<V, expr::Root>) {
          return expr::Root{r(*v.radicand)};
        } else if constexpr (std::is_same_v<V, expr::Add>) {
          return expr::Add{rewrite_all(v.terms, rule)};
        } else if constexpr (std::is_same_v<V, expr::Multiply>) {
          return expr::Multiply{rewrite_all(v.factors, rule)};
        } else if constexpr (std::is_same_v<V, expr::Common>) {
          // The greatest-or-not choice is carried over unchanged; the rule sees only the listed
          // expressions.
          return expr::Common{v.greatest, rewrite_all(v.of, rule)};
        } else if constexpr (std::is_same_v<V, expr::Divide>) {
          // The numerator is finished before the denominator starts, so a rule that records
          // things, such as the first error, meets the parts in reading order.
          Expr numerator = r(*v.numerator);
          return expr::Divide{std::move(numerator), r(*v.denominator)};
        } else if constexpr (std::is_same_v<V, expr::Power>) {
          Expr base = r(*v.base);
          return expr::Power{std::move(base), r(*v.exponent)};
        } else if constexpr (std::is_same_v<V, expr::IntegerPower>) {
          // The exponent is copied without asking the rule, so a rule that replaces numbers cannot
          // reach it. The index of an NthRoot is treated the same way.
          return expr::IntegerPower{r(*v.base), v.exponent};
        } else if constexpr (std::is_same_v<V, expr::NthRoot>) {
          return expr::NthRoot{v.index, r(*v.radicand)};
        } else if constexpr (std::is_same_v<V, expr::Call>) {
          return expr::Call{v.function, r(*v.argument)};
        } else if constexpr (std::is_same_v<V, expr::Real>) {
          return expr::Real{v.function, r(*v.argument)};
        } else if constexpr (std::is_same_v<V, expr::Trig>) {
          return expr::Trig{v.function, r(*v.angle)};
        } else if constexpr (std::is_same_v<V, expr::Derivative>) {
          // The letter in by is an id and not a child, so it is copied as is even when the rule
          // replaces that same symbol inside of. An absent at stays absent.
          Expr of = r(*v.of);
          std::optional<Box<Expr>> at;
          if (v.at) at = Box<Expr>(r(**v.at));
          return expr::Derivative{std::move(of), v.by, v.order, std::move(at)};
        } else {
          // Any variant without a branch above lands here and stops the build, so a new node type
          // cannot be passed over silently.
          static_assert(std::is_same_v<V, expr::Count>);
          Expr n = r(*v.n);
          return expr::Count{v.which, std::move(n), r(*v.k)};
        }
      },
      node.variant());
}

// The returned rule holds a reference to the map, so the map must outlive it. Both callers use the
// rule up within a single call.
ExprRewriteRule symbol_values_rule(const SymbolMap& values, bool keep_differentials) {
  return [&values, keep_differentials](const Expr& node) -> std::optional<Expr> {
    const auto* symbol = node.as<expr::Symbol>();
    if (symbol == nullptr) return std::nullopt;
    if (keep_differentials && is_differential_letter(symbol->id)) return std::nullopt;
    const auto found = values.find(symbol->id);
    if (found == values.end()) return std::nullopt;
    // The value goes in without being looked up again, which makes the substitution simultaneous:
    // with x to y and y to 2, x + y becomes y + 2.
    return found->second;
  };
}

}  // namespace

// An error does not stop the walk, so later ones can still arrive; they are dropped. Callers have
// to check the slot before using the rewritten tree.
void record_first_error(RewriteErrorSlot& slot, MathError error) {
  if (!slot) slot = std::move(error);
}

// Both tests must hold: the id contains a colon, and its display name is two bytes long starting
// with d. A bare id "dx" has no colon and is therefore refused.
bool is_differential_letter(std::string_view id) {
  if (id.find(':') == std::string_view::npos) return false;
  const std::string_view name = symbol_display_name(id);
  return name.size() == 2 && name.front() == 'd';
}

// A replacement is never walked again. This is what lets a rule turn x into x + 1 without running
// forever.
Expr rewrite_expr_with_rule(const Expr& expression, const ExprRewriteRule& rule) {
  if (auto replacement = rule(expression)) return std::move(*replacement);
  return rebuild(expression, rule);
}

Expr substitute_expr_symbols(const Expr& expression, const SymbolMap& values) {
  return rewrite_expr_with_rule(expression, symbol_values_rule(values, false));
}

Expr substitute_values_except_differentials(const Expr& expression, const SymbolMap& values) {
  return rewrite_expr_with_rule(expression, symbol_values_rule(values, true));
}

Expr rename_expr_symbols(const Expr& expression, const SymbolRenames& renames) {
  // The rule is declared before it is assigned because its body refers to itself. A renamed call
  // is a replacement, so the walk will not enter it, and the rule has to rewrite the argument
  // itself: with f to g and x to y, f(x) becomes g(y).
  ExprRewriteRule rule;
  rule = [&renames, &rule](const Expr& node) -> std::optional<Expr> {
    if (const auto* symbol = node.as<expr::Symbol>()) {
      const auto found = renames.find(symbol->id);
      if (found != renames.end()) return make_symbol(found->second);
    } else if (const auto* call = node.as<expr::Call>()) {
      const auto found = renames.find(call->function);
      if (found != renames.end()) return expr::Call{found->second, rewrite_expr_with_rule(*call->argument, rule)};
    }
    // A call whose name is not listed ends up here, and its argument is then reached by the
    // ordinary walk.
    return std::nullopt;
  };
  return rewrite_expr_with_rule(expression, rule);
}

Expr expr_substitute_symbol(const Expr& expression, std::string_view id, const Expr& replacement) {
  return rewrite_expr_with_rule(expression, [&](const Expr& node) -> std::optional<Expr> {
    const auto* symbol = node.as<expr::Symbol>();
    if (symbol != nullptr && symbol->id == id) return replacement;
    return std::nullopt;
  });
}

// Expands one level only: definitions used inside an inserted value or body are left standing. The
// kept id is protected where it appears as a symbol.
Expr expand_expr_definitions(const Expr& expression, const ExprDefinitions& definitions, std::string_view kept) {
  return rewrite_expr_with_rule(expression, [&](const Expr& node) -> std::optional<Expr> {
    if (const auto* symbol = node.as<expr::Symbol>()) {
      if (symbol->id == kept) return std::nullopt;
      const auto found = definitions.scalars.find(symbol->id);
      if (found != definitions.scalars.end()) return found->second;
    } else if (const auto* call = node.as<expr::Call>()) {
      const auto found = definitions.functions.find(call->function);
      if (found != definitions.functions.end()) {
        // The argument is put in for the parameter as written. With f defined by t + 1, f(a)
        // becomes a + 1.
        return expr_substitute_symbol(found->second.body, found->second.argument, *call->argument);
      }
    }
    return std::nullopt;
  });
}

Expr resolve_absolute_at_value(const Expr& expression, std::string_view letter, const BoundedRational& value,
                               ComputationBudget& budget, RewriteErrorSlot& error) {
  ExprRewriteRule rule;
  rule = [&](const Expr& node) -> std::optional<Expr> {
    const auto* absolute = node.as<expr::Absolute>();
    // Bars around plain numbers, such as |3|, are left alone, since their sign does not depend on
    // the letter.
    if (absolute == nullptr || !has_absolute_of_unknown(node)) return std::nullopt;
    auto inside = evaluate_with_letter_value(*absolute->value, letter, value, budget);
    if (!inside) {
      record_first_error(error, std::move(inside.error()));
      return std::nullopt;
    }
    // The evaluation went through but gave no number, so the sign is unknown; the bar stays and
    // the error is recorded.
    if (!*inside) {
      record_first_error(error,
                         math_error_with_code("absolute_unavailable", "A bar holds a value that has none here."));
      return std::nullopt;
    }
    // The value only decides the sign, and the letter itself stays in the result. For |x - 3|, x =
    // 1 gives -2 inside and so -(x - 3), while x = 5 gives x - 3. Zero counts as not negative.
    if (rational_is_negative(**inside)) return Expr(expr::Negate{*absolute->value});
    return *absolute->value;
  };
  return rewrite_expr_with_rule(expression, rule);
}

// The empty answer at every node keeps the walk going through the whole tree, so the result equals
// the input and the set is what matters. Names are added to those already there.
Expr collect_trig_function_names(const Expr& expression, std::set<std::string>& names) {
  return rewrite_expr_with_rule(expression, [&](const Expr& node) -> std::optional<Expr> {
    if (const auto* trig = node.as<expr::Trig>()) names.insert(trig->function);
    return std::nullopt;
  });
}

// The flag is only ever raised, so the caller must set it to false beforehand.
Expr note_derivatives(const Expr& expression, bool& seen) {
  return rewrite_expr_with_rule(expression, [&](const Expr& node) -> std::optional<Expr> {
    if (node.is<expr::Derivative>()) seen = true;
    return std::nullopt;
  });
}

// Only a number node exactly equal to 90 is replaced; a product such as 2 * 45 is not evaluated
// first.
Expr replace_ninety_with_one_eighty(const Expr& expression) {
  const BoundedRational ninety = rational_from_integer(90);
  return rewrite_expr_with_rule(expression, [&](const Expr& node) -> std::optional<Expr> {
    const auto* number = node.as<expr::Rational>();
    if (number != nullptr && number->value == ninety) return make_integer(180);
    return std::nullopt;
  });
}

bool expr_uses_symbol(const Expr& expression, std::string_view id) {
  if (const auto* symbol = expression.as<expr::Symbol>()) return symbol->id == id;
  if (const auto* call = expression.as<expr::Call>()) {
    // A function name counts as a use, so f(x) uses both f and x. If the name differs, the
    // argument is still searched through the children below.
    if (call->function == id) return true;
  }
  // A derivative is handled apart because its letter is an id that has to be compared directly:
  // the derivative of 5 by x uses x.
  if (const auto* derivative = expression.as<expr::Derivative>()) {
    return derivative->by == id || expr_uses_symbol(*derivative->of, id) ||
           (derivative->at && expr_uses_symbol(**derivative->at, id));
  }
  for (const Expr* child : expr_children(expression)) {
    if (expr_uses_symbol(*child, id)) return true;
  }
  return false;
}

bool has_absolute_of_unknown(const Expr& expression) {
  // A bar answers for everything inside it, so the search ends here either way: 2 + |x| gives true
  // and |3| gives false.
  if (const auto* absolute = expression.as<expr::Absolute>()) {
    std::set<std::string> symbols;
    collect_expr_symbols(*absolute->value, symbols);
    return !symbols.empty();
  }
  for (const Expr* child : expr_children(expression)) {
    if (has_absolute_of_unknown(*child)) return true;
  }
  return false;
}

}  // namespace kelvra::core
