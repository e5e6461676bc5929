#pragma once

// Resolving a member of a group before an operation runs on it: a symbol with
// a rational given value becomes that number, a symbol a bound member defines
// becomes its definition (itself resolved), a call of a bound function
// becomes the function's body with the argument put in. On the way the
// resolution records the members it read, the given values it used and every
// definedness condition met (a denominator, or the base of a power with an
// exponent of zero or less, must be nonzero), each with the member and the
// path of the node it comes from.
//
// A node path locates a node inside a member's meaning: its first index
// selects the expression (0 for an expression's value, a definition's value
// or body and a relation's left side; 1 for a relation's right side), each
// further index the position of a child as `expr_children` lists it.

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/connected_json.h"
#include "app/json/question_context_json.h"
#include "core/budget.h"
#include "core/expr.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// Definitions nest at most this deep (the resolving stack's height).
inline constexpr std::size_t kDefinitionNestingLimit = 100;

// The state of one resolution, owned by the operation that runs it and
// dropped after the operation has read what it recorded. The borrowed
// records outlive it.
struct ConnectedResolution {
  ConnectedResolution(const MathDocumentState& workspace, const Scope& group, const Context& context,
                      core::ComputationBudget& budget)
      : workspace(workspace), group(group), context(context), budget(budget) {}

  const MathDocumentState& workspace;
  const Scope& group;
  const Context& context;  // its given values are used
  core::ComputationBudget& budget;

  std::vector<ItemRef> closure;  // every member read, once, in first-read order
  // In the order met; a child's before its parent's.
  std::vector<DefinednessCondition> conditions;
  std::vector<core::Expr> call_arguments;     // the resolved argument of every call met
  std::vector<std::string> definition_stack;  // outermost first; empty between top-level calls
  std::set<std::string, std::less<>> used_givens;
  // Scalar definitions resolved once and copied on every further use; function
  // bodies are resolved again at every call.
  std::map<std::string, core::Expr, std::less<>> resolved_definitions;
};

// The member that provides a definition, with its meaning.
struct DefinitionProvenance {
  ItemRef provider;
  core::Meaning meaning;
};

// The member's meaning, of the same kind, with every expression resolved.
Result<core::Meaning> resolve_connected_member(ConnectedResolution& resolution, const ItemRef& member);

// One expression of `member`, found at `path`, resolved. Only rational,
// symbol, negation, sum, product, quotient, integer power and call nodes
// take part; any other is refused with invalid_request "Connected
// operations work on rational expressions.".
Result<core::Expr> resolve_connected_expr(ConnectedResolution& resolution, const core::Expr& expression,
                                          const ItemRef& member, const NodePath& path);

// The member looked up in the group, its recorded interpretation failure
// answered as the error, its meaning read; the member joins the closure.
Result<core::Meaning> read_resolution_member(ConnectedResolution& resolution, const ItemRef& member);

// The bound member defining `symbol` as a function (when `function_wanted`)
// or as a scalar. Without a binding: missing_definition when a function is
// wanted, else none. missing_dependency when the binding's provider is no
// member or no longer defines the symbol in the wanted role.
Result<std::optional<DefinitionProvenance>> find_definition_provider(ConnectedResolution& resolution,
                                                                     std::string_view symbol, bool function_wanted);

// definition_cycle "The selected definitions contain a cycle." when the
// symbol is being resolved already or the stack is full.
Result<void> push_resolving_definition(ConnectedResolution& resolution, std::string_view symbol);

// One definition-expansion node charged per node of the tree.
Result<void> charge_expression_nodes(core::ComputationBudget& budget, const core::Expr& expression);

// The body with every occurrence of the argument replaced by the resolved
// argument, whose nodes are charged once per occurrence.
Result<core::Expr> substitute_resolved_argument(ConnectedResolution& resolution, const core::Expr& body,
                                                std::string_view argument, const core::Expr& resolved_argument);

}  // namespace kelvra::app
