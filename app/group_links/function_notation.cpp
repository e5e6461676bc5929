/*
 * Converts scalar expressions into function expressions, and replaces calls to functions bound in
 * a group by the bodies of their definitions. A called name leads through the group's bindings and
 * members to a definition, whose body is converted, given the argument and then searched for
 * further calls. One stack of open names and one computation budget are shared by the whole
 * recursion: the stack detects cycles and the budget limits the expansion.
 */
#include "app/group_links/function_notation.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "app/exact_inputs/value_expressions.h"
#include "app/group_links/references.h"
#include "core/functions/function_builders.h"
#include "core/meaning.h"

namespace kelvra::app {

namespace {

// The notations that have no function form are all refused as invalid_request, and only the
// message tells them apart.
AppError step_checker_only(std::string_view message) { return invalid_request_error(message); }

}  // namespace

Result<core::FunctionExpr> convert_scalar_to_function_expr(const core::Expr& expression) {
  using namespace core::expr;
  return std::visit(
      [](const auto& node) -> Result<core::FunctionExpr> {
        using Node = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<Node, Rational>) {
          return core::FunctionExpr{core::function_expr::Rational{node.value}};
        } else if constexpr (std::is_same_v<Node, Symbol>) {
          return core::functions_make_symbol(node.id);
        } else if constexpr (std::is_same_v<Node, Negate>) {
          auto value = convert_scalar_to_function_expr(node.value.get());
          if (!value) return value;
          return core::functions_make_negate(std::move(*value));
        } else if constexpr (std::is_same_v<Node, Add> || std::is_same_v<Node, Multiply>) {
          constexpr bool kSum = std::is_same_v<Node, Add>;
          const std::vector<core::Expr>* listed = nullptr;
          if constexpr (kSum) {
            listed = &node.terms;
          } else {
            listed = &node.factors;
          }
          auto operands = convert_scalar_operands(*listed);
          if (!operands) return std::unexpected(std::move(operands.error()));
          // The fold starts from the neutral element, so an empty sum gives 0 and an empty product
          // gives 1. Terms a and b are combined from the left as (0 + a) + b.
          core::FunctionExpr folded = kSum ? core::functions_zero() : core::functions_one();
          for (core::FunctionExpr& operand : *operands) {
            folded = kSum ? core::functions_make_add(std::move(folded), std::move(operand))
                          : core::functions_make_multiply(std::move(folded), std::move(operand));
          }
          return folded;
        } else if constexpr (std::is_same_v<Node, Divide>) {
          auto numerator = convert_scalar_to_function_expr(node.numerator.get());
          if (!numerator) return numerator;
          auto denominator = convert_scalar_to_function_expr(node.denominator.get());
          if (!denominator) return denominator;
          return core::functions_make_divide(std::move(*numerator), std::move(*denominator));
        } else if constexpr (std::is_same_v<Node, IntegerPower>) {
          auto base = convert_scalar_to_function_expr(node.base.get());
          if (!base) return base;
          return core::functions_make_integer_power(std::move(*base), node.exponent);
        } else if constexpr (std::is_same_v<Node, Call>) {
          auto argument = convert_scalar_to_function_expr(node.argument.get());
          if (!argument) return argument;
          // The call is kept by name without checking that the function exists; inlining looks the
          // name up later.
          return core::FunctionExpr{core::function_expr::FunctionCall{node.function, std::move(*argument)}};
        } else if constexpr (std::is_same_v<Node, Root>) {
          return std::unexpected(step_checker_only("A square root is read by the step checker only."));
        } else if constexpr (std::is_same_v<Node, Common>) {
          return std::unexpected(step_checker_only("mmc and mdc are read by the step checker only."));
        } else if constexpr (std::is_same_v<Node, Absolute>) {
          return std::unexpected(step_checker_only("An absolute value is read by the step checker only."));
        } else if constexpr (std::is_same_v<Node, Trig>) {
          return std::unexpected(step_checker_only("A function of an angle is read by the step checker only."));
        } else {
          // A node kind without a branch above still compiles and is refused here, so a new kind
          // stays unsupported until it gets its own conversion.
          return std::unexpected(step_checker_only("This notation is read by the step checker only."));
        }
      },
      expression.variant());
}

// Operands keep their order, and the first one that fails gives its error to the whole list. This
// function and the conversion above call each other for nested sums and products.
Result<std::vector<core::FunctionExpr>> convert_scalar_operands(const std::vector<core::Expr>& operands) {
  std::vector<core::FunctionExpr> converted;
  converted.reserve(operands.size());
  for (const core::Expr& operand : operands) {
    auto one = convert_scalar_to_function_expr(operand);
    if (!one) return std::unexpected(std::move(one.error()));
    converted.push_back(std::move(*one));
  }
  return converted;
}

namespace {

// What one rewriting shares across its recursive steps.
struct CallInlining {
  const MathDocumentState& state;
  const Scope& group;
  // Names whose bodies are being expanded at this moment, outermost first. The vector belongs to
  // the caller, so names already in it count as open.
  std::vector<std::string>& stack;
  core::ComputationBudget& budget;
};

AppError function_cycle_error(const std::vector<std::string>& stack) {
  // Named as the student wrote them: a group's symbol ids carry the group's
  // id before the letter.
  std::string names;
  // The stack is printed as it stands, without repeating the name that closed the cycle: if f
  // calls g and g calls f, the names read f → g.
  for (const std::string& name : stack) {
    if (!names.empty()) names += " → ";
    names += core::symbol_display_name(name);
  }
  return new_app_error_with_message("definition_cycle", "Function cycle: " + names + ".");
}

// The definition the group binds to a called name.
Result<core::item::FunctionDefinition> bound_function_definition(const CallInlining& inlining,
                                                                 const std::string& name) {
  const ScopeBinding* binding = nullptr;
  for (const ScopeBinding& candidate : inlining.group.bindings) {
    // The first binding for the symbol is the one used.
    if (candidate.symbol_id == name) {
      binding = &candidate;
      break;
    }
  }
  if (binding == nullptr) return std::unexpected(invalid_request_error("Confirm the function binding in the shared group."));
  const ItemRef* provider = nullptr;
  for (const ItemRef& member : inlining.group.members) {
    // Only the item id is compared, so the binding follows whichever version of the item the group
    // lists as a member.
    if (member.item_id == binding->provider_item_id) {
      provider = &member;
      break;
    }
  }
  if (provider == nullptr) {
    return std::unexpected(new_app_error("missing_dependency", "The chosen function definition was removed."));
  }
  auto item = find_connected_group_member(inlining.state, inlining.group, *provider);
  if (!item) return std::unexpected(std::move(item.error()));
  auto meaning = read_connected_item_meaning(**item);
  if (!meaning) return std::unexpected(std::move(meaning.error()));
  auto* definition = std::get_if<core::item::FunctionDefinition>(&*meaning);
  if (definition == nullptr) return std::unexpected(invalid_request_error("This binding must name a function."));
  // The definition lives inside the local meaning, so it is moved out and returned by value.
  return std::move(*definition);
}

Result<void> inline_calls_in_place(core::FunctionExpr& expression, CallInlining& inlining) {
  // Every node entered is counted, not just calls, because expansion can grow quickly without any
  // cycle: if f uses g twice and g uses h twice, one call of f expands h four times.
  if (auto counted = core::count_definition_expansion(inlining.budget); !counted) {
    return std::unexpected(math_error_to_app_error(counted.error()));
  }
  if (auto* piecewise = std::get_if<core::function_expr::Piecewise>(&expression.variant())) {
    for (core::Piece& piece : piecewise->cases) {
      if (auto rewritten = inline_calls_in_place(piece.value.get(), inlining); !rewritten) return rewritten;
    }
    return {};
  }
  if (auto* call = std::get_if<core::function_expr::FunctionCall>(&expression.variant())) {
    const std::string name = call->function;
    // The name is compared with the open calls before its definition is looked up, so a function
    // that reaches itself again ends in an error and not in endless recursion.
    for (const std::string& open : inlining.stack) {
      if (open == name) return std::unexpected(function_cycle_error(inlining.stack));
    }
    auto definition = bound_function_definition(inlining, name);
    if (!definition) return std::unexpected(std::move(definition.error()));
    core::FunctionExpr argument = std::move(call->argument.get());
    // The argument is rewritten before the name is put on the stack. In f(f(x)) the inner call is
    // therefore finished before the outer one opens, and the nesting is not mistaken for a cycle.
    if (auto rewritten = inline_calls_in_place(argument, inlining); !rewritten) return rewritten;
    auto body = convert_scalar_to_function_expr(definition->body);
    if (!body) return std::unexpected(std::move(body.error()));
    // With argument name x and body x^2, a call on t + 1 becomes (t + 1)^2. The bindings take a
    // copy of the argument, because the original is needed again below.
    core::FunctionExpr substituted =
        core::functions_substitute_symbols(*body, core::FunctionBindings{{definition->argument, argument}});
    inlining.stack.push_back(name);
    // This pass is for calls in the definition's own body. It also walks the substituted copies of
    // the argument, which count against the budget again.
    auto rewritten = inline_calls_in_place(substituted, inlining);
    // The name is removed before the result is checked, so the caller's stack is restored on
    // failure too.
    inlining.stack.pop_back();
    if (!rewritten) return rewritten;
    // Adding zero times the argument keeps it in the expression even when the body ignores it.
    // With f(x) = 2, the call f(1/t) is put together as 0 · (1/t) + 2 and not as plain 2, so the
    // condition that 1/t must exist is not lost.
    expression = core::functions_make_add(core::functions_make_multiply(core::functions_zero(), std::move(argument)),
                                          std::move(substituted));
    return {};
  }
  // The other node kinds hand out pointers to their children, so each child is rewritten where it
  // stands in the tree.
  for (core::FunctionExpr* child : function_expr_member_children(expression)) {
    if (auto rewritten = inline_calls_in_place(*child, inlining); !rewritten) return rewritten;
  }
  return {};
}

}  // namespace

Result<core::FunctionExpr> inline_bound_function_calls(const core::FunctionExpr& expression,
                                                       const MathDocumentState& state, const Scope& group,
                                                       std::vector<std::string>& call_stack,
                                                       core::ComputationBudget& budget) {
  CallInlining inlining{state, group, call_stack, budget};
  // The work is done on a copy, so a failure halfway leaves the caller's expression untouched. The
  // budget is the caller's own, and what was counted before the failure stays counted.
  core::FunctionExpr rewritten = expression;
  if (auto done = inline_calls_in_place(rewritten, inlining); !done) return std::unexpected(std::move(done.error()));
  return rewritten;
}

}  // namespace kelvra::app
