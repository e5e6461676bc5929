#pragma once

// Copies of an expression tree with some nodes replaced. Every rewrite is one
// traversal: each node is offered to a rule first; a replacement is final
// (its inside is not visited), otherwise the node is rebuilt as the same
// variant from its rewritten children. The input is never changed.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "core/budget.h"
#include "core/expr.h"

namespace kelvra::core {

using ExprRewriteRule = std::function<std::optional<Expr>(const Expr&)>;

Expr rewrite_expr_with_rule(const Expr& expression, const ExprRewriteRule& rule);

using SymbolMap = std::map<std::string, Expr, std::less<>>;
using SymbolRenames = std::map<std::string, std::string, std::less<>>;

// A defined function: its bound argument's id and its body.
struct FunctionDefinitionBody {
  std::string argument;
  Expr body;
};

// The definitions of a context: x := value, and f(t) = body.
struct ExprDefinitions {
  SymbolMap scalars;
  std::map<std::string, FunctionDefinitionBody, std::less<>> functions;
};

// The first error a rewrite met; later ones are dropped.
using RewriteErrorSlot = std::optional<MathError>;
// Keeps the error in the slot unless the slot holds one already.
void record_first_error(RewriteErrorSlot& slot, MathError error);

// A symbol in the map becomes a copy of its value (not substituted again).
Expr substitute_expr_symbols(const Expr& expression, const SymbolMap& values);
// Symbols and called functions in the map take their new ids; the `by` of a
// derivative is kept.
Expr rename_expr_symbols(const Expr& expression, const SymbolRenames& renames);
Expr expr_substitute_symbol(const Expr& expression, std::string_view id, const Expr& replacement);
// One level of definitions: defined letters (but `kept`) become their values,
// calls of defined functions their bodies with the argument as written.
Expr expand_expr_definitions(const Expr& expression, const ExprDefinitions& definitions, std::string_view kept);
// A differential letter such as dx: an id whose name (after its last colon)
// is two bytes, the first "d". An id without a colon is none.
bool is_differential_letter(std::string_view id);
// As substitute_expr_symbols, but a differential such as dx stays.
Expr substitute_values_except_differentials(const Expr& expression, const SymbolMap& values);
// Absolute values of a letter's expression settled at the letter's value:
// the inside when it is at least 0, its negation when below.
Expr resolve_absolute_at_value(const Expr& expression, std::string_view letter, const BoundedRational& value,
                               ComputationBudget& budget, RewriteErrorSlot& error);
Expr collect_trig_function_names(const Expr& expression, std::set<std::string>& names);
Expr note_derivatives(const Expr& expression, bool& seen);
// 90 becomes 180 wherever it stands as a number.
Expr replace_ninety_with_one_eighty(const Expr& expression);

// True when a symbol id occurs anywhere in the tree, inside derivatives too.
bool expr_uses_symbol(const Expr& expression, std::string_view id);

// True when the tree holds an absolute value whose inside mentions a symbol.
bool has_absolute_of_unknown(const Expr& expression);

}  // namespace kelvra::core
