/*
 * Builds and walks expression trees: simple node constructors, a flat list of a node's children,
 * the expressions held by an item, and the joining of nested sums and products.
 * join_written_chains ties these together: scalar_item_expressions finds the roots, expr_children
 * drives the recursion, and splice_chain flattens an Add or Multiply in place. The lists hold
 * borrowed pointers into the tree, so they must be used before the nodes they point to are moved
 * or replaced.
 */
#include "core/expr.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kelvra::core {

Expr expr_difference(const Expr& left, const Expr& right) {
  std::vector<Expr> terms;
  terms.reserve(2);
  terms.push_back(left);
  terms.push_back(expr::Negate{right});
  return expr::Add{std::move(terms)};
}

// Gives the code for swapped sides, a < b read as b > a; it does not negate, which would turn lt
// into ge. A code outside these four gives none.
std::optional<std::string_view> reverse_relation_code(std::string_view code) {
  if (code == "lt") return "gt";
  if (code == "le") return "ge";
  if (code == "gt") return "lt";
  if (code == "ge") return "le";
  return std::nullopt;
}

std::string_view symbol_display_name(std::string_view id) {
  const auto colon = id.rfind(':');
  // Cuts at the last colon: "s:x" shows as x, and an id without a colon shows whole. The result is
  // a view into id and lives no longer than its text.
  return colon == std::string_view::npos ? id : id.substr(colon + 1);
}

// Two-part nodes list their children in a fixed order: numerator then denominator, base then
// exponent, n then k. A node type that no branch names still compiles and yields an empty list, so
// a new type with children needs a branch here, or join_chains_of would skip everything below it.
std::vector<const Expr*> expr_children(const Expr& node) {
  std::vector<const Expr*> children;
  const auto all = [&](const std::vector<Expr>& list) {
    children.reserve(list.size());
    for (const Expr& child : list) children.push_back(&child);
  };
  std::visit(
      [&]<typename V>(const V& v) {
        if constexpr (std::is_same_v<V, expr::Add>) {
          all(v.terms);
        } else if constexpr (std::is_same_v<V, expr::Multiply>) {
          all(v.factors);
        } else if constexpr (std::is_same_v<V, expr::Common>) {
          all(v.of);
        } else if constexpr (std::is_same_v<V, expr::Negate> || std::is_same_v<V, expr::Absolute> ||
                             std::is_same_v<V, expr::Factorial>) {
          children.push_back(&*v.value);
        } else if constexpr (std::is_same_v<V, expr::IntegerPower>) {
          children.push_back(&*v.base);
        } else if constexpr (std::is_same_v<V, expr::Root> || std::is_same_v<V, expr::NthRoot>) {
          children.push_back(&*v.radicand);
        } else if constexpr (std::is_same_v<V, expr::Call> || std::is_same_v<V, expr::Real>) {
          children.push_back(&*v.argument);
        } else if constexpr (std::is_same_v<V, expr::Trig>) {
          children.push_back(&*v.angle);
        } else if constexpr (std::is_same_v<V, expr::Divide>) {
          children.push_back(&*v.numerator);
          children.push_back(&*v.denominator);
        } else if constexpr (std::is_same_v<V, expr::Power>) {
          children.push_back(&*v.base);
          children.push_back(&*v.exponent);
        } else if constexpr (std::is_same_v<V, expr::Count>) {
          children.push_back(&*v.n);
          children.push_back(&*v.k);
        }
        // Rational, Symbol, Constant and Derivative have no children here.
      },
      node.variant());
  return children;
}

std::vector<const Expr*> scalar_item_expressions(const ScalarItem& item) {
  std::vector<const Expr*> out;
  std::visit(
      [&]<typename V>(const V& v) {
        if constexpr (std::is_same_v<V, item::Expression>) {
          out.push_back(&v.value);
        } else if constexpr (std::is_same_v<V, item::Relation>) {
          out.push_back(&v.left);
          out.push_back(&v.right);
        } else if constexpr (std::is_same_v<V, item::FunctionDefinition>) {
          out.push_back(&v.body);
        } else {
          // Each alternative not named above lands here and must have a relations list, or the
          // visit does not compile.
          for (const ScalarRelation& relation : v.relations) {
            out.push_back(&relation.left);
            out.push_back(&relation.right);
          }
        }
      },
      item);
  return out;
}

std::vector<Expr*> scalar_item_expressions(ScalarItem& item) {
  std::vector<Expr*> out;
  // The item is not const here, so neither are the expressions it holds.
  for (const Expr* expression : scalar_item_expressions(std::as_const(item))) out.push_back(const_cast<Expr*>(expression));
  return out;
}

namespace {

// The parts of a sum (or a product), each part that is itself a sum (or a
// product) replaced by its own parts.
template <typename Chain>
void splice_chain(std::vector<Expr>& parts, std::vector<Expr> Chain::* members) {
  if (std::ranges::none_of(parts, [](const Expr& part) { return part.is<Chain>(); })) return;
  std::vector<Expr> joined;
  for (Expr& part : parts) {
    if (Chain* inner = part.as<Chain>()) {
      // Opens one level only, because join_chains_of has already flattened the inner chain: a + (b
      // + (c + d)) ends as one list of four, in written order.
      for (Expr& inner_part : inner->*members) joined.push_back(std::move(inner_part));
    } else {
      joined.push_back(std::move(part));
    }
  }
  parts = std::move(joined);
}

// Innermost first, so that each chain is joined once its parts are. The
// walk is as deep as the tree, which the reader bounds.
void join_chains_of(Expr& node) {
  // The child pointers are used up before this node's own parts are replaced below; splicing first
  // would leave them dangling.
  for (const Expr* child : expr_children(std::as_const(node))) join_chains_of(*const_cast<Expr*>(child));
  // Only like joins like: a sum inside a product, as in 2(a + b), stays a node of its own.
  if (auto* sum = node.as<expr::Add>()) splice_chain(sum->terms, &expr::Add::terms);
  if (auto* product = node.as<expr::Multiply>()) splice_chain(product->factors, &expr::Multiply::factors);
}

}  // namespace

void join_written_chains(ScalarItem& item) {
  for (Expr* expression : scalar_item_expressions(item)) join_chains_of(*expression);
}

Expr make_rational(BoundedRational value) { return expr::Rational{std::move(value)}; }

Expr make_integer(std::int64_t value) { return expr::Rational{rational_from_integer(value)}; }

Expr make_symbol(std::string id) { return expr::Symbol{std::move(id)}; }

}  // namespace kelvra::core
