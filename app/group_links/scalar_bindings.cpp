/*
 * Values the symbols of one algebra group so that expressions naming them can be evaluated. The
 * shared work is one sequence: find the group and its context, store the context's given values,
 * then run passes over the members' definitions, all filling one binding map and drawing on the
 * caller's budget. A definition is skipped when its symbol is already bound, so the given values
 * have to go in first. The public resolvers return that map as it stands, or add construction
 * values and symbol ids to it.
 */
#include "app/group_links/scalar_bindings.h"

#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/exact_inputs/value_expressions.h"
#include "app/group_links/function_notation.h"
#include "app/group_links/references.h"
#include "app/json/command_arguments.h"
#include "core/functions/exact_eval.h"
#include "core/functions/function_expr_json.h"
#include "core/json/codec.h"
#include "core/json/member_lookups.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {

namespace {

// A given value's `value`: a FunctionExpr when it carries a `kind`, else a
// rational; null when absent (which reads as neither).
Result<core::FunctionExpr> read_given_expression(const nlohmann::json& entry) {
  const nlohmann::json& value = core::json_member_or_null(entry, "value");
  // Runs before either reader walks the value, and its own error is passed on, while a value that
  // fails to read becomes the general invalid_data error.
  if (auto nesting = require_json_nesting_limit(value); !nesting) return std::unexpected(nesting.error());
  // The mere presence of `kind` decides the reader. A record with numerator 1, denominator 3 and
  // an unknown kind is therefore refused, not read as 1/3.
  if (core::json_member(value, "kind") != nullptr) {
    auto read = core::wire_read_function_expr(value);
    if (!read) return std::unexpected(invalid_data_error());
    return std::move(*read);
  }
  auto read = core::wire_read_rational_struct_value(value);
  if (!read) return std::unexpected(invalid_data_error());
  return core::FunctionExpr{core::function_expr::Rational{std::move(*read)}};
}

// Stops at the first entry that fails, leaving the earlier ones in `bindings`; the caller then
// drops the whole map. The value is read before the symbolId, so an entry with both wrong reports
// its value.
Result<void> bind_given_values(const Context& context, core::FunctionBindings& bindings,
                               core::ComputationBudget& budget) {
  for (const nlohmann::json& entry : context.given_values) {
    auto expression = read_given_expression(entry);
    if (!expression) return std::unexpected(expression.error());
    auto symbol = require_text_field(entry, "symbolId");
    if (!symbol) return std::unexpected(symbol.error());
    if (core::functions_expr_is_approximate(*expression)) {
      bindings.insert_or_assign(std::move(*symbol), std::move(*expression));
      continue;
    }
    // Evaluated under an empty set of bindings, so a given value cannot draw on another given
    // value, whatever their order.
    auto exact = core::functions_evaluate_exact(*expression, {}, budget);
    if (!exact) return std::unexpected(math_error_to_app_error(exact.error()));
    bindings.insert_or_assign(std::move(*symbol), std::move(*exact));
  }
  return {};
}

// One pass over the members: binds every definition that evaluates under
// the bindings so far. Answers whether it bound anything.
Result<bool> bind_definitions_once(const MathDocumentState& state, const Scope& group,
                                   core::FunctionBindings& bindings, core::ComputationBudget& budget) {
  bool progress = false;
  for (const ItemRef& member : group.members) {
    auto item = find_connected_group_member(state, group, member);
    if (!item) return std::unexpected(item.error());
    auto meaning = read_connected_item_meaning(**item);
    // A member without a readable meaning is passed over, whereas a member that cannot be found
    // ends the resolution.
    if (!meaning) continue;
    const auto* definition = std::get_if<core::item::ScalarDefinition>(&*meaning);
    // This check gives the given values and earlier definitions their precedence. It also makes
    // progress mean a newly bound symbol; without it a solved definition would report progress in
    // every pass.
    if (definition == nullptr || bindings.contains(definition->symbol)) continue;
    auto converted = convert_scalar_to_function_expr(definition->value);
    if (!converted) return std::unexpected(converted.error());
    core::FunctionExpr substituted = core::functions_substitute_symbols(*converted, bindings);
    // A measured expression is kept as an expression once its symbols are all replaced. With m
    // bound to approx(1.5, 0.1), x := m + 1 is stored as approx(1.5, 0.1) + 1, so later
    // definitions can substitute it in turn.
    if (core::functions_expr_is_approximate(substituted) && core::functions_free_symbols(substituted).empty()) {
      bindings.insert_or_assign(definition->symbol, std::move(substituted));
      progress = true;
      continue;
    }
    // A definition that does not evaluate yet may after a later pass; one
    // that never does stays unbound, and its user meets the missing symbol.
    auto exact = core::functions_evaluate_exact(*converted, bindings, budget);
    if (!exact) continue;
    bindings.insert_or_assign(definition->symbol, std::move(*exact));
    progress = true;
  }
  return progress;
}

// Keeps the context beside the bindings, so that callers adding symbol ids need not look it up
// again. The pointer does not own the context.
struct GroupBindings {
  core::FunctionBindings bindings;
  const Context* context = nullptr;
};

Result<GroupBindings> resolve_group_bindings(const MathDocumentState& state, const ScopeRef& reference,
                                             core::ComputationBudget& budget) {
  auto group = resolve_connected_group_ref(state, connected_group_naming_of(reference));
  if (!group) return std::unexpected(group.error());
  auto context = find_connected_group_context(state, **group);
  if (!context) return std::unexpected(context.error());
  GroupBindings resolved{{}, *context};
  if (auto given = bind_given_values(**context, resolved.bindings, budget); !given) {
    return std::unexpected(given.error());
  }
  // A definition standing on another is solved in a later pass, so as many
  // passes as members solve every chain the group can hold.
  const std::size_t pass_limit = (*group)->members.size();
  // For b := a + 1 listed before a := 2, pass 1 skips b and binds a = 2, and pass 2 binds b = 3. A
  // cycle binds nothing in its pass and ends the loop early; a group without members runs no pass.
  for (std::size_t pass = 1; pass <= pass_limit; ++pass) {
    auto progress = bind_definitions_once(state, **group, resolved.bindings, budget);
    if (!progress) return std::unexpected(progress.error());
    if (!*progress) break;
  }
  return resolved;
}

}  // namespace

Result<core::FunctionBindings> resolve_scalar_binding(const MathDocumentState& state, const ScopeRef& group,
                                                      core::ComputationBudget& budget) {
  auto resolved = resolve_group_bindings(state, group, budget);
  if (!resolved) return std::unexpected(resolved.error());
  return std::move(resolved->bindings);
}

Result<core::FunctionBindings> resolve_scalar_binding_by_symbol_id(const MathDocumentState& state,
                                                                   const ScopeRef& group,
                                                                   core::ComputationBudget& budget) {
  auto resolved = resolve_group_bindings(state, group, budget);
  if (!resolved) return std::unexpected(resolved.error());
  bind_symbol_ids_from_names(*resolved->context, resolved->bindings);
  return std::move(resolved->bindings);
}

Result<core::FunctionBindings> resolve_construction_inputs(const MathDocumentState& state,
                                                           const Construction& construction,
                                                           core::ComputationBudget& budget) {
  auto resolved = resolve_group_bindings(state, construction.scope_ref, budget);
  if (!resolved) return std::unexpected(resolved.error());
  for (const ConstructionParameter& parameter : construction.parameters) {
    const auto current = construction.current_values.find(parameter.id);
    if (current == construction.current_values.end() || !current->second) continue;
    // Replaces the group's value, but the definitions are already solved and are not solved again.
    // If the group has a = 2 and b := a + 1, a current value of 6 for a leaves b at 3.
    resolved->bindings.insert_or_assign(parameter.id, *current->second);
  }
  // Runs after the current values are in place, so a symbol id set by a parameter counts as bound
  // and keeps that value.
  bind_symbol_ids_from_names(*resolved->context, resolved->bindings);
  return std::move(resolved->bindings);
}

void bind_symbol_ids_from_names(const Context& context, core::FunctionBindings& bindings) {
  for (const ContextSymbol& symbol : context.symbols) {
    if (bindings.contains(symbol.id)) continue;
    const auto named = bindings.find(symbol.name);
    if (named == bindings.end()) continue;
    // Copied first because `named` points into the same container that emplace is about to change.
    core::FunctionExpr value = named->second;
    bindings.emplace(symbol.id, std::move(value));
  }
}

}  // namespace kelvra::app
