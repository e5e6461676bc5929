#pragma once

// The small operations the whole functions engine builds on: the
// folding constructors (so that the same text always yields the same tree),
// the children of a node, substitution, free symbols, the approximate test
// and its exact-form copy, validation of limits before any computation, the
// reader of one braced LaTeX argument, the common domains, the application of
// a declared function, and the failures the analysis operations share.
//
// Everything here is a pure function over values. The constructors take
// their operands by value and never fail.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/functions/function_expr.h"
#include "core/functions/function_spec.h"

namespace kelvra::core {

// Values substituted for symbols, by symbol id.
using FunctionBindings = std::map<std::string, FunctionExpr, std::less<>>;

// Node limit of a declared function's body.
inline constexpr std::size_t kFunctionsBodyNodeLimit = 1'024;
// Node limit of every other expression: domain bounds, freshly read input.
inline constexpr std::size_t kFunctionsExpressionNodeLimit = 128;
// Deepest level a validated expression may reach below its root.
inline constexpr std::size_t kFunctionsDepthLimit = 64;
// Integer exponents lie in -limit to limit.
inline constexpr std::int32_t kFunctionsIntegerExponentLimit = 1'024;
// Cases of one piecewise node.
inline constexpr std::size_t kFunctionsPiecewiseCaseLimit = 16;

// The rationals 0 (0/1) and 1 (1/1).
FunctionExpr functions_zero();
FunctionExpr functions_one();
// numerator/denominator, reduced with the sign on the numerator. Callers pass
// constants: a zero denominator is a programming error and stops the program.
FunctionExpr functions_make_small_rational(std::int64_t numerator, std::int64_t denominator);
// The symbol node of an id.
FunctionExpr functions_make_symbol(std::string id);

// Folding, first match wins; nothing else is simplified (a nonzero rational is
// not negated in place, a product with zero stays a product):
// negate: 0 stays 0, Negate(y) gives y; add: a zero side gives the other;
// multiply: a side equal to one gives the other; divide: over one gives the
// left side.
FunctionExpr functions_make_negate(FunctionExpr value);
FunctionExpr functions_make_add(FunctionExpr left, FunctionExpr right);
FunctionExpr functions_make_multiply(FunctionExpr left, FunctionExpr right);
FunctionExpr functions_make_divide(FunctionExpr left, FunctionExpr right);
// Never folded; the name is not checked here (validation does).
FunctionExpr functions_make_integer_power(FunctionExpr base, std::int32_t exponent);
FunctionExpr functions_make_elementary_call(std::string_view function, FunctionExpr argument);
FunctionExpr functions_make_restricted(FunctionExpr value, FunctionExpr input, RealDomain domain);

// A Rational whose numerator equals its denominator.
bool functions_expr_is_one(const FunctionExpr& expression);
// The rational 0. Any other variant counts as not zero, whatever its value.
bool functions_expr_is_zero(const FunctionExpr& expression);

// The direct sub-expressions: Negate value; IntegerPower base; a call's
// argument; left and right; PositiveRealPower base and exponent; each piece's
// value in order; Applied input then body; Restricted value then input.
// Domain bounds are never children. The pointers borrow from `expression`.
std::vector<const FunctionExpr*> functions_children(const FunctionExpr& expression);

// A copy with the bound symbols replaced, arithmetic rebuilt through the
// folding constructors. A piece whose argument is bound to a symbol is
// renamed to it; an Applied body does not see its own binding; domains are
// copied unchanged.
FunctionExpr functions_substitute_symbols(const FunctionExpr& expression, const FunctionBindings& bindings);

// The ids of the free symbols, byte-wise ascending. An Applied binding is not
// free in its body; piece arguments and domain bounds are not searched.
std::set<std::string, std::less<>> functions_free_symbols(const FunctionExpr& expression);

// Whether an Approximate occurs in the node or below it (domains excluded).
bool functions_expr_is_approximate(const FunctionExpr& expression);

// A copy in which every Approximate, domain bounds included, becomes the
// Rational of its value.
FunctionExpr functions_expr_from_expr(const FunctionExpr& expression);

// Checks the node and depth limits, measurements, integer exponents,
// elementary names and piecewise case counts, stopping at the first failure.
// Iterative, so a hostile tree costs at most `node_limit` steps.
MathOutcome<void> functions_validate_expression(const FunctionExpr& expression, std::size_t node_limit);

// One braced LaTeX argument: its inner text and the byte position just after
// its closing brace.
struct BracedGroup {
  std::string inner;
  std::size_t next = 0;
  friend bool operator==(const BracedGroup&, const BracedGroup&) = default;
};
// Skips blanks (tab, line feed, form feed, carriage return, space) from
// `position`, then reads one {...} group with nested braces counted.
MathOutcome<BracedGroup> functions_read_braced_group(std::string_view text, std::size_t position);

// The whole real line: one interval with both ends absent and open.
RealDomain domain_whole_line();
// One interval with both ends present.
RealDomain domain_single_interval(FunctionExpr lower, FunctionExpr upper, bool lower_closed, bool upper_closed);

// The declared function applied to `input`: an Applied node carrying copies
// of the declared function's argument, body and domain.
FunctionExpr functions_apply_declared(const FunctionSpec& spec, FunctionExpr input);

// The failures the root finder and the inverse builder share.
// roots_unavailable: no exact level procedure fits the form of the body.
MathError functions_no_level_procedure_error();
// roots_unavailable: the residual vanishes identically and no expression
// domain is known.
MathError functions_expression_domain_unresolved_error();
// window_required: after the inner change of variable the window is not one
// bounded interval.
MathError functions_transformed_window_unavailable_error();
// inverse_unavailable, for each reason the inverse builder gives up.
MathError functions_inverse_needs_image_error();
MathError functions_choose_monotone_arc_error();
MathError functions_domain_spans_arcs_error();
MathError functions_no_inverse_procedure_error();

}  // namespace kelvra::core
