#pragma once

// Operations on single terms and term lists of the lines of working, whose
// only unknown is x (the symbol "s:x"), and the written and exact views of
// a line that the engines compare lines by.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/algebra/polynomial.h"
#include "core/expr.h"

namespace kelvra::core {

// The unknown of every line of working: the letter x read under the prefix "s".
inline constexpr std::string_view kWorkingUnknownId = "s:x";

// One line of working: an equation whose sides are lists of terms in
// written order. An empty side stands for 0.
struct WorkingLine {
  std::vector<Expr> left;
  std::vector<Expr> right;
  friend bool operator==(const WorkingLine&, const WorkingLine&) = default;
};

// Every x replaced by a copy of the replacement, looking only through
// negations, sums, products, quotients and the bases of integer powers; any
// other node is copied as it is, its inside untouched.
Expr substitute_unknown_x(const Expr& expression, const Expr& replacement);

// The exact value of the expression as a polynomial in its letters, under a
// budget of its own: its rational form's numerator over a constant
// denominator. None when it has no rational form, keeps a square root, or
// has a denominator that is not a constant.
std::optional<Polynomial> evaluate_expr_value(const Expr& expression);

// The terms joined into one sum (no term is 0) and written as plain text.
std::string format_side_text(const std::vector<Expr>& terms);

// left "=" right, without blanks: the identity of a line wherever lines are
// compared.
std::string format_terms_equation_text(const WorkingLine& line);

}  // namespace kelvra::core
