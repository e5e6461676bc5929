#pragma once
// Declared functions as a whole: the checks a declaration must pass before
// anything works on it, exact evaluation that first proves the input lies in
// the declared domain, the one-line display with the conditions of its
// restricted parts, and the two inclusion tests against the declared domain
// and codomain.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_expr.h"
#include "core/functions/function_spec.h"

namespace kelvra::core {

// Longest name of a declared function.
inline constexpr std::size_t kFunctionNameLengthLimit = 32;

// Succeeds when the kind, name and argument are acceptable, the body keeps
// the body limits, its pieces pass functions_check_pieces and the domain and
// codomain are valid; otherwise the first failure: invalid_function, then
// those of validation, the pieces check and domain_validate.
MathOutcome<void> functions_check_spec(const FunctionSpec& spec, ComputationBudget& budget);

// Walks the whole tree: restricted, applied and piece domains must be valid;
// every piece uses the input in force (an applied body's own binding inside
// it); piece domains hold no periodic exclusion and are pairwise disjoint.
// Failures: invalid_piece, overlapping_pieces, and those of domain_validate
// and domain_disjoint.
MathOutcome<void> functions_check_pieces(const FunctionExpr& expression, std::string_view input,
                                         ComputationBudget& budget);

// The exact value of the body at `input`, evaluated only once the input's
// value is proved to lie in the declared domain. The caller's bindings are
// copied, never changed. Failures: outside_domain, membership_unavailable,
// and those of exact evaluation and membership.
MathOutcome<FunctionExpr> functions_evaluate_in_domain(const FunctionSpec& spec, const FunctionExpr& input,
                                                       const FunctionBindings& bindings, ComputationBudget& budget);

// A tree with its restricted parts replaced by their values (applied and
// piecewise parts are kept whole) and the distinct conditions they carried,
// each "input \in domain" in LaTeX, in the order met.
struct StrippedRestrictions {
  FunctionExpr expression;
  std::vector<std::string> conditions;
};

StrippedRestrictions functions_strip_restrictions(const FunctionExpr& expression);

// A function's name in LaTeX: what follows its first underscore is its
// subscript (f_{ab}), and an inverse's name is its function's with the
// exponent -1 (f_inverse is f^{-1}).
std::string functions_name_latex(std::string_view name);

// "f(x) = body" in LaTeX, with the name as functions_name_latex writes it,
// followed by "\quad\text{where }" and the conditions of the restricted
// parts when there are any.
std::string functions_display_expression(const FunctionSpec& spec);

// True only when `domain` is proved to lie in the declared function's codomain; any other
// answer and any failure give false.
bool functions_codomain_covers(const FunctionSpec& spec, ComputationBudget& budget, const RealDomain& domain);

// True only when the declared function's domain is proved to lie in `domain`; any other
// answer and any failure give false.
bool functions_domain_within(const FunctionSpec& spec, ComputationBudget& budget, const RealDomain& domain);

}  // namespace kelvra::core
