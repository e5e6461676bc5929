/*
 * Resolves the expressions of a group member by walking their trees and rebuilding them with given
 * values, definitions and function bodies put in. The walk is mutually recursive:
 * resolve_connected_expr charges a node and hands it to the step for its kind, and those steps
 * call it again for children, definition values and function bodies. All steps share one
 * ConnectedResolution, which carries the budget, the stack of open definitions, the cache of
 * scalar values and the records the caller reads afterwards. The first error ends the walk and is
 * passed up unchanged. What was recorded up to then stays in the state, so a failed resolution is
 * not one to continue with.
 */
#include "app/foundation/connected/resolution.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/group_links/references.h"
#include "core/json/codec.h"
#include "core/json/member_lookups.h"
#include "core/rewrite.h"
#include "core/value_json/expr_json.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {

namespace {

AppError budget_error(const core::MathError& error) { return math_error_to_app_error(error); }

// Messages show the symbol's display name in place of the id that bindings and givens are matched
// by.
std::string display(std::string_view symbol) { return std::string(core::symbol_display_name(symbol)); }

// Works on a copy, since the caller goes on using its own path for the next child: {0} extended by
// 1 gives {0, 1} and leaves {0} as it was.
NodePath extended(const NodePath& path, std::size_t index) {
  NodePath child = path;
  child.push_back(index);
  return child;
}

// The expression is in resolved form, while the path points into the member's unresolved meaning.
// Equal conditions are not merged: 1/x + 1/x records x twice, with two paths.
void record_condition(ConnectedResolution& resolution, const core::Expr& expression, const ItemRef& member,
                      const NodePath& path) {
  resolution.conditions.push_back(DefinednessCondition{expression, {ConditionOrigin{member, path}}});
}

// The rational a given value entry holds: {numerator, denominator} or
// {kind: "rational", value: {numerator, denominator}}.
Result<core::Expr> given_rational(const nlohmann::json& entry) {
  const nlohmann::json* value = &core::json_member_or_null(entry, "value");
  if (const nlohmann::json* kind = core::json_member(*value, "kind")) {
    // A kind that is not text is refused like a kind other than "rational". A value without any
    // kind is read as the plain numerator and denominator form.
    if (const std::string* named = core::json_as_text(*kind); named == nullptr || *named != "rational") {
      return std::unexpected(
          new_app_error("profile_unavailable",
                        "This algebra procedure requires rational given values. The exact real value remains saved."));
    }
    value = &core::json_member_or_null(*value, "value");
  }
  // Reached with the inner pair in both forms. A value that is no such pair, for example the text
  // "3", is refused as invalid data.
  auto rational = core::wire_read_rational_struct_value(*value);
  if (!rational) return std::unexpected(invalid_data_error());
  return core::make_rational(std::move(*rational));
}

// The first entry for the symbol wins, and entries without a text symbolId are passed over. The
// pointer leads into the context's own list, so it holds as long as that list is unchanged.
const nlohmann::json* find_given(const Context& context, std::string_view symbol) {
  for (const nlohmann::json& entry : context.given_values) {
    const std::string* id = core::json_text_member(entry, "symbolId");
    if (id != nullptr && *id == symbol) return &entry;
  }
  return nullptr;
}

// Counts Symbol nodes at any depth. The function name of a call is a field of its node and not a
// Symbol, so it does not count.
std::size_t count_symbol(const core::Expr& expression, std::string_view id) {
  std::size_t count = 0;
  if (const auto* symbol = expression.as<core::expr::Symbol>(); symbol != nullptr && symbol->id == id) ++count;
  for (const core::Expr* child : core::expr_children(expression)) count += count_symbol(*child, id);
  return count;
}

// The order decides which source wins: a given value, then a definition resolved earlier, then the
// group's binding. A symbol with none of these stays as it is. Once a given value is found the
// binding is not looked at, so its provider does not join the closure.
Result<core::Expr> resolve_symbol(ConnectedResolution& resolution, const core::expr::Symbol& symbol) {
  if (const nlohmann::json* given = find_given(resolution.context, symbol.id)) {
    resolution.used_givens.insert(symbol.id);
    return given_rational(*given);
  }
  if (const auto resolved = resolution.resolved_definitions.find(symbol.id);
      resolved != resolution.resolved_definitions.end()) {
    // A reused value costs what resolving it anew would have cost for its nodes, so the cache does
    // not get round the budget. For p := 1/x a further use charges three nodes here, besides the
    // one already charged for the symbol p. The conditions of 1/x are not recorded again.
    auto charged = charge_expression_nodes(resolution.budget, resolved->second);
    if (!charged) return std::unexpected(std::move(charged.error()));
    return resolved->second;
  }
  auto provider = find_definition_provider(resolution, symbol.id, false);
  if (!provider) return std::unexpected(std::move(provider.error()));
  if (!*provider) return core::Expr(symbol);
  // The name goes on the stack before its value is resolved, so a value that leads back to the
  // same symbol is found as a cycle instead of recursing without end.
  auto pushed = push_resolving_definition(resolution, symbol.id);
  if (!pushed) return std::unexpected(std::move(pushed.error()));
  const auto& definition = std::get<core::item::ScalarDefinition>((*provider)->meaning);
  // The path starts again at {0} and the member becomes the provider, so conditions met inside the
  // definition point into the member that wrote them.
  auto value = resolve_connected_expr(resolution, definition.value, (*provider)->provider, NodePath{0});
  if (!value) return value;
  resolution.definition_stack.pop_back();
  // Stored after the whole value has been resolved, so the cache does not hold a partial value.
  resolution.resolved_definitions.insert_or_assign(symbol.id, *value);
  return value;
}

Result<core::Expr> resolve_call(ConnectedResolution& resolution, const core::expr::Call& call, const ItemRef& member,
                                const NodePath& path) {
  // The argument is resolved before the function goes on the stack. In f(f(x)) the inner call is
  // therefore finished and popped when the outer one is pushed, and is no cycle; a call of f
  // inside its own body is.
  auto argument = resolve_connected_expr(resolution, *call.argument, member, extended(path, 0));
  if (!argument) return argument;
  resolution.call_arguments.push_back(*argument);
  auto provider = find_definition_provider(resolution, call.function, true);
  if (!provider) return std::unexpected(std::move(provider.error()));
  auto pushed = push_resolving_definition(resolution, call.function);
  if (!pushed) return std::unexpected(std::move(pushed.error()));
  // Both marks are taken after the argument has been resolved and recorded, so the loops below
  // touch what the body adds and nothing older. With f(t) called as f(t + 1), rewriting the call's
  // own argument would turn t + 1 into t + 1 + 1.
  const std::size_t conditions_before = resolution.conditions.size();
  const std::size_t arguments_before = resolution.call_arguments.size();
  const auto& function = std::get<core::item::FunctionDefinition>((*provider)->meaning);
  // The body is resolved anew at each call, so its conditions are recorded once per call and can
  // be rewritten for that call's argument.
  auto body = resolve_connected_expr(resolution, function.body, (*provider)->provider, NodePath{0});
  if (!body) return body;
  resolution.definition_stack.pop_back();

  // What the body recorded speaks of the argument: it now speaks of what was
  // put in.
  for (std::size_t index = conditions_before; index < resolution.conditions.size(); ++index) {
    DefinednessCondition& condition = resolution.conditions[index];
    // Just the expression changes; the origin still names the node in the function's member. For
    // f(t) = 1/t called with y, "t is nonzero" becomes "y is nonzero", with the path {0, 1} in f.
    condition.expression = core::expr_substitute_symbol(condition.expression, function.argument, *argument);
  }
  for (std::size_t index = arguments_before; index < resolution.call_arguments.size(); ++index) {
    // With f(t) = g(t) called as f(y), the inner call recorded t as its argument, and this makes
    // it y.
    resolution.call_arguments[index] =
        core::expr_substitute_symbol(resolution.call_arguments[index], function.argument, *argument);
  }
  return substitute_resolved_argument(resolution, *body, function.argument, *argument);
}

// The children of a negation, sum, product, quotient or integer power,
// resolved in child order and put back in a node of the same kind.
Result<core::Expr> resolve_compound(ConnectedResolution& resolution, const core::Expr& node, const ItemRef& member,
                                    const NodePath& path) {
  std::vector<core::Expr> children;
  const std::vector<const core::Expr*> originals = core::expr_children(node);
  children.reserve(originals.size());
  // Children are resolved before the node's own condition is recorded, which puts a child's
  // conditions ahead of its parent's.
  for (std::size_t index = 0; index < originals.size(); ++index) {
    auto child = resolve_connected_expr(resolution, *originals[index], member, extended(path, index));
    if (!child) return child;
    children.push_back(std::move(*child));
  }
  if (node.is<core::expr::Negate>()) return core::Expr(core::expr::Negate{std::move(children[0])});
  if (node.is<core::expr::Add>()) return core::Expr(core::expr::Add{std::move(children)});
  if (node.is<core::expr::Multiply>()) return core::Expr(core::expr::Multiply{std::move(children)});
  if (node.is<core::expr::Divide>()) {
    // Recorded while children[1] still holds the denominator, as the next line moves it into the
    // new node.
    record_condition(resolution, children[1], member, extended(path, 1));
    return core::Expr(core::expr::Divide{std::move(children[0]), std::move(children[1])});
  }
  // The caller passes one of the five compound kinds, so after the four checks above this is an
  // integer power and the pointer is not null.
  const std::int32_t exponent = node.as<core::expr::IntegerPower>()->exponent;
  // Zero counts too, since x^0 needs a nonzero x. The path is that of the power itself, not of its
  // base: x^-2 as a whole expression records {0}.
  if (exponent <= 0) record_condition(resolution, children[0], member, path);
  return core::Expr(core::expr::IntegerPower{std::move(children[0]), exponent});
}

}  // namespace

Result<core::Meaning> resolve_connected_member(ConnectedResolution& resolution, const ItemRef& member) {
  auto meaning = read_resolution_member(resolution, member);
  if (!meaning) return meaning;
  // `index` is the first step of the path and tells the two sides of a relation apart.
  const auto resolve = [&](const core::Expr& expression, std::size_t index) {
    return resolve_connected_expr(resolution, expression, member, NodePath{index});
  };
  return std::visit(
      [&](const auto& read) -> Result<core::Meaning> {
        using Kind = std::decay_t<decltype(read)>;
        if constexpr (std::is_same_v<Kind, core::item::Expression>) {
          auto value = resolve(read.value, 0);
          if (!value) return std::unexpected(std::move(value.error()));
          return core::item::Expression{std::move(*value)};
        } else if constexpr (std::is_same_v<Kind, core::item::Relation>) {
          // Left before right fixes the order of the records: 1/x = 1/y records x at {0, 1}, then
          // y at {1, 1}.
          auto left = resolve(read.left, 0);
          if (!left) return std::unexpected(std::move(left.error()));
          auto right = resolve(read.right, 1);
          if (!right) return std::unexpected(std::move(right.error()));
          return core::item::Relation{read.op, std::move(*left), std::move(*right)};
        } else if constexpr (std::is_same_v<Kind, core::item::FunctionDefinition>) {
          auto body = resolve(read.body, 0);
          if (!body) return std::unexpected(std::move(body.error()));
          return core::item::FunctionDefinition{read.function, read.argument, std::move(*body)};
        } else {
          // Scalar definitions come here as the remaining kind, by their `value` and `symbol`
          // fields; a new kind in Meaning would need its own branch above.
          auto value = resolve(read.value, 0);
          if (!value) return std::unexpected(std::move(value.error()));
          return core::item::ScalarDefinition{read.symbol, std::move(*value)};
        }
      },
      *meaning);
}

Result<core::Expr> resolve_connected_expr(ConnectedResolution& resolution, const core::Expr& expression,
                                          const ItemRef& member, const NodePath& path) {
  // Charged before the node is looked at, so each visited node costs one, including a symbol that
  // is then replaced and a node that is then refused.
  if (auto charged = core::count_definition_expansion(resolution.budget); !charged) {
    return std::unexpected(budget_error(charged.error()));
  }
  if (expression.is<core::expr::Rational>()) return expression;
  if (const auto* symbol = expression.as<core::expr::Symbol>()) return resolve_symbol(resolution, *symbol);
  if (const auto* call = expression.as<core::expr::Call>()) return resolve_call(resolution, *call, member, path);
  if (expression.is<core::expr::Negate>() || expression.is<core::expr::Add>() ||
      expression.is<core::expr::Multiply>() || expression.is<core::expr::Divide>() ||
      expression.is<core::expr::IntegerPower>()) {
    return resolve_compound(resolution, expression, member, path);
  }
  return std::unexpected(invalid_request_error("Connected operations work on rational expressions."));
}

Result<core::Meaning> read_resolution_member(ConnectedResolution& resolution, const ItemRef& member) {
  auto item = find_connected_group_member(resolution.workspace, resolution.group, member);
  if (!item) return std::unexpected(std::move(item.error()));
  // A recorded interpretation failure is returned with its own code, before the member joins the
  // closure or its meaning is read.
  if ((*item)->interpretation_diagnostic) return std::unexpected(*(*item)->interpretation_diagnostic);
  // The search keeps the closure free of duplicates; a member used again keeps its first place.
  if (std::find(resolution.closure.begin(), resolution.closure.end(), member) == resolution.closure.end()) {
    resolution.closure.push_back(member);
  }
  return read_connected_item_meaning(**item);
}

Result<std::optional<DefinitionProvenance>> find_definition_provider(ConnectedResolution& resolution,
                                                                     std::string_view symbol, bool function_wanted) {
  const Scope& group = resolution.group;
  const auto binding = std::find_if(group.bindings.begin(), group.bindings.end(),
                                    [&](const ScopeBinding& each) { return each.symbol_id == symbol; });
  if (binding == group.bindings.end()) {
    // A free scalar symbol is a plain unknown and can stay in the result, while a call cannot be
    // replaced without a body. So a missing binding is an error just for functions.
    if (function_wanted) {
      return std::unexpected(
          new_app_error_with_message("missing_definition", "Choose a definition for " + display(symbol) + "."));
    }
    return std::optional<DefinitionProvenance>();
  }
  // The binding gives an item id without a version; the version is taken from the group's member
  // list.
  const auto provider = std::find_if(group.members.begin(), group.members.end(), [&](const ItemRef& member) {
    return member.item_id == binding->provider_item_id;
  });
  if (provider == group.members.end()) {
    return std::unexpected(new_app_error_with_message(
        "missing_dependency", "The selected definition of " + display(symbol) + " was removed."));
  }
  auto meaning = read_resolution_member(resolution, *provider);
  if (!meaning) return std::unexpected(std::move(meaning.error()));
  // The provider must fill the wanted role and define this very symbol. A binding of g to g := 2
  // is refused for the call g(2), although the name matches.
  bool defines = false;
  if (function_wanted) {
    const auto* function = std::get_if<core::item::FunctionDefinition>(&*meaning);
    defines = function != nullptr && function->function == symbol;
  } else {
    const auto* scalar = std::get_if<core::item::ScalarDefinition>(&*meaning);
    defines = scalar != nullptr && scalar->symbol == symbol;
  }
  if (!defines) {
    return std::unexpected(new_app_error_with_message(
        "missing_dependency", "The selected provider no longer defines " + display(symbol) + "."));
  }
  return std::optional<DefinitionProvenance>(DefinitionProvenance{*provider, std::move(*meaning)});
}

Result<void> push_resolving_definition(ConnectedResolution& resolution, std::string_view symbol) {
  std::vector<std::string>& stack = resolution.definition_stack;
  // The size is tested before the push, so the hundredth name still fits and the next is refused,
  // with the same error as a real cycle. For a := b + 1 and b := a the stack is a, b when a comes
  // up again.
  if (std::find(stack.begin(), stack.end(), symbol) != stack.end() || stack.size() >= kDefinitionNestingLimit) {
    return std::unexpected(new_app_error("definition_cycle", "The selected definitions contain a cycle."));
  }
  stack.emplace_back(symbol);
  return {};
}

// Counts the node itself and then its children, stopping at the first refusal; 1/x costs three.
Result<void> charge_expression_nodes(core::ComputationBudget& budget, const core::Expr& expression) {
  if (auto charged = core::count_definition_expansion(budget); !charged) {
    return std::unexpected(budget_error(charged.error()));
  }
  for (const core::Expr* child : core::expr_children(expression)) {
    auto charged = charge_expression_nodes(budget, *child);
    if (!charged) return charged;
  }
  return {};
}

Result<core::Expr> substitute_resolved_argument(ConnectedResolution& resolution, const core::Expr& body,
                                                std::string_view argument, const core::Expr& resolved_argument) {
  // The copies are paid for before they are made, so an expansion over the budget is refused
  // without building the larger tree. A body t + t with the argument 1/x charges 2 × 3 = 6 nodes.
  // A body that does not use its argument charges nothing here, though the argument's own
  // conditions remain recorded.
  const std::size_t occurrences = count_symbol(body, argument);
  for (std::size_t index = 0; index < occurrences; ++index) {
    auto charged = charge_expression_nodes(resolution.budget, resolved_argument);
    if (!charged) return std::unexpected(std::move(charged.error()));
  }
  return core::expr_substitute_symbol(body, argument, resolved_argument);
}

}  // namespace kelvra::app
