/*
 * Rewrites expression trees from the leaves up into a flat form or a flat form with signs moved
 * outward, so that plain structural equality can compare them. The public functions copy or take
 * over a tree and hand it to a recursive worker that moves children instead of copying them again.
 * Item matching takes the expressions out of an item in a fixed order, normalises each and
 * compares the two lists.
 */
#include "core/slips/normal_forms.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "core/expression/expression_builders.h"

namespace kelvra::core {
namespace {

// Both normal forms work on a tree they own: the caller's tree is copied
// once, and from then on children are moved into their new parents.

Expr flatten_owned(Expr expression) {
  // Terms are flattened before their parent, so one level of splicing is enough: in
  // (a+b)+(c+(d+e)) the right part is already c+d+e when the outer sum is joined. A sum of one
  // term becomes that term.
  if (auto* sum = expression.as<expr::Add>()) {
    for (Expr& term : sum->terms) term = flatten_owned(std::move(term));
    return flatten_sum_terms(std::move(sum->terms));
  }
  if (auto* product = expression.as<expr::Multiply>()) {
    for (Expr& factor : product->factors) factor = flatten_owned(std::move(factor));
    return flatten_product_factors(std::move(product->factors));
  }
  // These nodes stay in place and only their children are replaced.
  if (auto* negate = expression.as<expr::Negate>()) {
    *negate->value = flatten_owned(std::move(*negate->value));
  } else if (auto* quotient = expression.as<expr::Divide>()) {
    *quotient->numerator = flatten_owned(std::move(*quotient->numerator));
    *quotient->denominator = flatten_owned(std::move(*quotient->denominator));
  } else if (auto* power = expression.as<expr::IntegerPower>()) {
    *power->base = flatten_owned(std::move(*power->base));
  } else if (auto* call = expression.as<expr::Call>()) {
    *call->argument = flatten_owned(std::move(*call->argument));
  }
  // Kinds not handled above, such as Absolute and Root, arrive here with their insides unchanged.
  return expression;
}

Expr normalize_owned(Expr expression) {
  // The inside is normalised first, so a single check for a negation on top is enough. For
  // −(−(−x)) the inner pair has already become x, and one negation is put back.
  if (auto* negate = expression.as<expr::Negate>()) {
    Expr inside = normalize_owned(std::move(*negate->value));
    if (auto* double_negate = inside.as<expr::Negate>()) {
      Expr cancelled = std::move(*double_negate->value);
      return cancelled;
    }
    return expr::Negate{std::move(inside)};
  }
  if (auto* sum = expression.as<expr::Add>()) {
    for (Expr& term : sum->terms) term = normalize_owned(std::move(term));
    return flatten_sum_terms(std::move(sum->terms));
  }
  if (auto* product = expression.as<expr::Multiply>()) {
    // Tracks the parity of the removed signs: (−a)·b·(−c)·(−d) flips it three times and ends as
    // −(a·b·c·d).
    bool negative = false;
    for (Expr& factor : product->factors) {
      factor = normalize_owned(std::move(factor));
      if (auto* negated = factor.as<expr::Negate>()) {
        // The value lies inside factor itself, so it is moved out to a local before factor is
        // overwritten; a direct assignment would read from a tree being replaced.
        Expr inside = std::move(*negated->value);
        factor = std::move(inside);
        negative = !negative;
      }
    }
    // Joining has to follow the sign removal: a·(−(b·c)) first becomes a·(b·c), and only then can
    // the inner product be spliced.
    Expr joined = flatten_product_factors(std::move(product->factors));
    return negative ? negate_expr(std::move(joined)) : joined;
  }
  if (auto* quotient = expression.as<expr::Divide>()) {
    *quotient->numerator = normalize_owned(std::move(*quotient->numerator));
    *quotient->denominator = normalize_owned(std::move(*quotient->denominator));
    // Only the numerator gives up its sign, so a/(−b) keeps its form. As children are finished
    // before parents, the negation returned here can move further out through an enclosing
    // product.
    if (auto* negated = quotient->numerator->as<expr::Negate>()) {
      Expr inside = std::move(*negated->value);
      *quotient->numerator = std::move(inside);
      return expr::Negate{std::move(expression)};
    }
  } else if (auto* power = expression.as<expr::IntegerPower>()) {
    *power->base = normalize_owned(std::move(*power->base));
  } else if (auto* call = expression.as<expr::Call>()) {
    *call->argument = normalize_owned(std::move(*call->argument));
  }
  return expression;
}

// Definitions and joined relations match neither branch and are returned as they came.
ScalarItem flatten_item_owned(ScalarItem item) {
  if (auto* expression = std::get_if<item::Expression>(&item)) {
    expression->value = flatten_owned(std::move(expression->value));
  } else if (auto* relation = std::get_if<item::Relation>(&item)) {
    relation->left = flatten_owned(std::move(relation->left));
    relation->right = flatten_owned(std::move(relation->right));
  }
  return item;
}

}  // namespace

Expr flatten_expr(const Expr& expression) { return flatten_owned(expression); }

Expr normalize_expr_signs(const Expr& expression) { return normalize_owned(expression); }

Expr normalize_expr_signs(Expr&& expression) { return normalize_owned(std::move(expression)); }

ScalarItem flatten_scalar_item(const ScalarItem& item) { return flatten_item_owned(item); }

std::vector<Expr> item_match_expressions(const ScalarItem& item) {
  // The copy is owned here, which lets the visitor move the trees out of it.
  ScalarItem flat = flatten_item_owned(item);
  std::vector<Expr> expressions;
  std::visit(
      [&expressions](auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, item::Expression>) {
          expressions.push_back(normalize_owned(std::move(v.value)));
        } else if constexpr (std::is_same_v<V, item::Relation>) {
          expressions.push_back(normalize_owned(std::move(v.left)));
          expressions.push_back(normalize_owned(std::move(v.right)));
        } else if constexpr (std::is_same_v<V, item::FunctionDefinition>) {
          expressions.push_back(normalize_owned(std::move(v.body)));
        } else {
          // A new kind of item stops the build here until its expressions are listed.
          static_assert(std::is_same_v<V, item::Joined>, "every item has expressions");
          expressions.reserve(2 * v.relations.size());
          for (ScalarRelation& relation : v.relations) {
            expressions.push_back(normalize_owned(std::move(relation.left)));
            expressions.push_back(normalize_owned(std::move(relation.right)));
          }
        }
      },
      flat);
  return expressions;
}

bool scalar_items_match(const ScalarItem& a, const ScalarItem& b) {
  // Without this test a definition with body x+1 would match the plain expression x+1, since both
  // give the same list.
  if (a.index() != b.index()) return false;
  return item_match_expressions(a) == item_match_expressions(b);
}

}  // namespace kelvra::core
