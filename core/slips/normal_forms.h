#pragma once

// Normal forms under which two lines of working are compared: nested sums
// and products spliced flat, and negations moved outward. The comparison is
// structural and applies no algebraic identity, so x+1 and 1+x still differ.

#include <vector>

#include "core/expr.h"

namespace kelvra::core {

// Structural equality: same kind at every node, exact values, ids and texts
// equal, child lists equal in order. The tree's own equality is exactly that.
inline bool exprs_equal(const Expr& a, const Expr& b) { return a == b; }

// A deep copy: items own their trees, so a copy shares nothing.
inline ScalarItem clone_scalar_item(const ScalarItem& item) { return item; }

// Every sum directly inside a sum and product directly inside a product
// spliced into its parent, through negations, quotients, integer powers and
// call arguments. Other nodes are kept whole, insides included.
Expr flatten_expr(const Expr& expression);

// flatten_expr, and negations moved outward: a double negation cancels, the
// negated factors of a product give one sign in front (or none for an even
// count), and a negated numerator takes its quotient with it. Negative
// literals are numbers and stay where they are.
Expr normalize_expr_signs(const Expr& expression);
// The same, working in the tree it is handed rather than in a copy.
Expr normalize_expr_signs(Expr&& expression);

// The sides of an expression or a relation flattened; definitions and joined
// relations copied as they are.
ScalarItem flatten_scalar_item(const ScalarItem& item);

// The item's expressions (the expression; left, right; the body; left and
// right of each joined relation), flattened and with their signs normalised.
std::vector<Expr> item_match_expressions(const ScalarItem& item);

// Same kind of item and structurally equal match expressions. Operators,
// joiners and names are not compared: x<3 matches x>3.
bool scalar_items_match(const ScalarItem& a, const ScalarItem& b);

}  // namespace kelvra::core
