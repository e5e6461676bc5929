#pragma once

// LaTeX of expressions and items, as the front end typesets them, and two
// compact keys built from expressions. Identical trees give identical text,
// which is why the text can also serve as a key.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/expr.h"

namespace kelvra::core {

// The LaTeX of an expression. `level` is the precedence asked for where it
// stands (0 at the top): a node of lower precedence is wrapped in
// \left( \right).
std::string expr_to_latex(const Expr& expression, int level = 0);
std::string scalar_item_to_latex(const ScalarItem& item);
// The kinds of an item one by one (shared with the stored meanings).
std::string item_to_latex(const item::Expression& item);
std::string item_to_latex(const item::Relation& item);
// f(x) = body, with plain parentheses.
std::string item_to_latex(const item::FunctionDefinition& item);
std::string item_to_latex(const item::Joined& item);
std::string relation_to_latex(std::string_view op, const Expr& left, const Expr& right);
// The angle of a trigonometric call, in degrees.
std::string trig_angle_to_latex(const Expr& angle);
// "trig:sen 30°" for an exact angle, else "trig:" + function + " " + LaTeX of
// the angle: one key per call, however an exact angle was written.
std::string trig_symbol_key(std::string_view function, const Expr& angle);
// A compact text with every rational replaced by "#"; the rationals are
// appended to `numbers` in writing order.
std::string expr_shape_text(const Expr& expression, std::vector<BoundedRational>& numbers);
// True when "d(" stands at the start or after a character that is neither an
// ASCII letter nor a backslash (d(x^2), 2d(x); not "and(" or \d().
bool text_has_differential_call(std::string_view text);

// Every symbol id the tree mentions, into a sorted set; a trigonometric call
// without an exact value counts as one pseudo-symbol (its trig_symbol_key).
void collect_expr_symbols(const Expr& expression, std::set<std::string>& symbols);

}  // namespace kelvra::core
