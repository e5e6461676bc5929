/*
 * Turns a function item into a spec with its bindings, and gathers such functions for a
 * construction's objects. The work is mutually recursive: a measured function needs the functions
 * its points stand on, and these are defined the same way, so define_function_item_on_path and
 * collect_measured_object_functions reach each other through define_measured_body. One
 * DefinitionPath and one budget are passed down that recursion and bound it. Failures are handed
 * back as AppError values at the first refusal, except that collect_construction_functions may
 * drop a function it cannot define and go on.
 */
#include "app/function_items/function_definitions.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "app/exact_inputs/request_inputs.h"
#include "app/exact_inputs/value_expressions.h"
#include "app/foundation/request_readers.h"
#include "app/function_items/items.h"
#include "app/function_items/object_items.h"
#include "app/group_links/function_notation.h"
#include "app/group_links/references.h"
#include "app/group_links/scalar_bindings.h"
#include "app/identity/geometry.h"
#include "app/json/geometry_items.h"
#include "core/functions/function_builders.h"
#include "core/geometry/constructor_lists.h"
#include "core/geometry/measurements.h"
#include "core/json/codec.h"

namespace kelvra::app {

namespace {

// Takes the item's id off the path on every way out of its definition.
class PathEntry {
 public:
  PathEntry(DefinitionPath& path, std::string id) : path_(path) { path_.push_back(std::move(id)); }
  // Nested entries are destroyed before this one, so the last id on the path is the one pushed
  // here.
  ~PathEntry() { path_.pop_back(); }
  // A copy would pop the path a second time and take off an id that belongs to an outer
  // definition.
  PathEntry(const PathEntry&) = delete;
  PathEntry& operator=(const PathEntry&) = delete;

 private:
  DefinitionPath& path_;
};

Result<const Item*> find_item_version(const MathDocumentState& state, const nlohmann::json& reference) {
  return find_document_item(state, item_naming_of(reference));
}

// The declared function of a definition, its bindings put into its body, as
// the function maps hold it.
core::FunctionSpec with_bindings_substituted(DefinedFunction defined) {
  // Bindings belong to one function's own scope. Once they are in the body, functions from
  // different scopes can share one map without their names clashing.
  defined.spec.body = core::functions_substitute_symbols(defined.spec.body, defined.bindings);
  // The spec is a member of the parameter, which a plain return would copy, so the move is spelled
  // out.
  return std::move(defined.spec);
}

// The measured value of `measurement` over the construction's objects: a
// coordinate, or the distance between two points built from theirs.
Result<core::FunctionExpr> measured_value(const std::vector<core::GeometryObject>& objects,
                                          const Measurement& measurement,
                                          const core::GeometryDeclaredFunctions& functions,
                                          core::ComputationBudget& budget) {
  auto read = [&](std::string_view object_id, std::string_view selector) -> Result<core::FunctionExpr> {
    auto value = core::geometry_read_measurement(objects, object_id, selector, functions, budget);
    if (!value) return std::unexpected(math_error_to_app_error(value.error()));
    return std::move(*value);
  };
  // Any selector but "distance" is passed on as it stands, and a second object, if given, plays no
  // part in the value.
  if (measurement.selector != "distance") return read(measurement.object_ref.item_id, measurement.selector);
  if (!measurement.second_object_ref) {
    return std::unexpected(invalid_request_error("Choose two points for distance."));
  }
  const std::string& first = measurement.object_ref.item_id;
  const std::string& second = measurement.second_object_ref->item_id;
  auto x1 = read(first, "x");
  if (!x1) return x1;
  auto x2 = read(second, "x");
  if (!x2) return x2;
  auto y1 = read(first, "y");
  if (!y1) return y1;
  auto y2 = read(second, "y");
  if (!y2) return y2;
  // Builds (a + (-b))^2 as an expression; nothing is evaluated here, so a symbol such as the
  // construction parameter stays in the result. For points (1, 2) and (4, 6) the call below stands
  // for sqrt((1 - 4)^2 + (2 - 6)^2) = sqrt(9 + 16) = 5. The square makes the order of the two
  // points irrelevant.
  auto square_of_difference = [](core::FunctionExpr a, core::FunctionExpr b) {
    return core::functions_make_integer_power(
        core::functions_make_add(std::move(a), core::functions_make_negate(std::move(b))), 2);
  };
  return core::functions_make_elementary_call(
      "sqrt", core::functions_make_add(square_of_difference(std::move(*x1), std::move(*x2)),
                                       square_of_difference(std::move(*y1), std::move(*y2))));
}

// Replaces the declared function's body by the measured expression in its own
// argument, and adds the construction's inputs (but the parameter that
// became the argument) to the bindings.
Result<void> define_measured_body(const MathDocumentState& state, const Measurement& measurement,
                                  core::FunctionSpec& spec, core::FunctionBindings& bindings,
                                  core::ComputationBudget& budget, DefinitionPath& path) {
  auto construction = find_loaded_construction(state, measurement.construction_ref);
  if (!construction) return std::unexpected(construction.error());
  const std::vector<ItemRef>& members = (*construction)->members;
  // Checked before anything is resolved. The reference must match in its version too: P@0 is
  // refused when the construction holds P@1.
  if (!reference_listed(measurement.object_ref, members) ||
      (measurement.second_object_ref && !reference_listed(*measurement.second_object_ref, members))) {
    return std::unexpected(invalid_request_error("The measured object is outside its captured construction."));
  }
  auto inputs = resolve_construction_inputs(state, **construction, budget);
  if (!inputs) return std::unexpected(inputs.error());
  // The parameter runs as the function's argument, so its current value must not come back among
  // the bindings. This has to happen before the merge below.
  inputs->erase(measurement.parameter_id);
  // On a clash of names the construction's input replaces the value that came from the group. The
  // values are moved out, so the inputs are spent after this loop.
  for (auto& [name, value] : *inputs) bindings.insert_or_assign(name, std::move(value));

  auto objects = geometry_members_from_items(state, **construction);
  if (!objects) return std::unexpected(objects.error());
  // This is where the recursion closes: a point on a function has that function defined on the
  // same path, which already holds the item being defined now.
  auto functions = collect_measured_object_functions(state, **construction, measurement, budget, path);
  if (!functions) return std::unexpected(functions.error());
  auto value = measured_value(*objects, measurement, *functions, budget);
  if (!value) return std::unexpected(value.error());
  // The body the item declared is discarded. With parameter t, argument x and a point (4, t),
  // selector "y" gives the body x, while the rest of the spec stays as it was read.
  spec.body = core::functions_substitute_symbols(
      *value, core::FunctionBindings{{measurement.parameter_id, core::functions_make_symbol(spec.argument)}});
  return {};
}

// These codes concern the whole computation and not the one function at hand. Skipping over them
// would return a shorter map that looks complete.
bool stops_the_collection(const AppError& error) {
  return error.code == "canceled" || error.code == "expression_limit" || error.code == "computation_limit";
}

}  // namespace

Result<DefinedFunction> define_function_item_on_path(const MathDocumentState& state, const Item& item,
                                                     core::ComputationBudget& budget, DefinitionPath& path) {
  // Charged ahead of the path check, so a definition refused as cyclic or too deep has also cost
  // one expansion.
  if (auto charged = core::count_definition_expansion(budget); !charged) {
    return std::unexpected(math_error_to_app_error(charged.error()));
  }
  // Tested before the item's own id is pushed, as the search would otherwise find the item itself.
  // A path one short of the limit still takes this item, and a full one refuses it. Ids are those
  // of item versions, so two versions of one item do not count as a cycle.
  if (path.size() >= kNestedFunctionDefinitionsMax || std::ranges::find(path, item.id) != path.end()) {
    return std::unexpected(
        new_app_error("definition_cycle", "The function measurement has a cyclic or overly deep dependency."));
  }
  // The entry needs a name: an unnamed temporary would be destroyed at the end of this line and
  // take the id off before the nested definitions run.
  const PathEntry entry(path, item.id);
  if (item.interpretation_diagnostic) return std::unexpected(*item.interpretation_diagnostic);

  auto spec = read_function_spec(item);
  if (!spec) return std::unexpected(spec.error());
  auto scope = read_function_scope_ref(item);
  if (!scope) return std::unexpected(scope.error());
  auto bindings = resolve_scalar_binding(state, *scope, budget);
  if (!bindings) return std::unexpected(bindings.error());
  auto measurement = read_item_measurement(item);
  if (!measurement) return std::unexpected(measurement.error());
  // Two layers are told apart here: a failed read was returned above, and a successful read may
  // still hold no measurement, in which case the declared body is kept.
  if (*measurement) {
    if (auto measured = define_measured_body(state, **measurement, *spec, *bindings, budget, path); !measured) {
      return std::unexpected(measured.error());
    }
  }

  auto group = find_referenced_group(state, *scope);
  if (!group) return std::unexpected(group.error());
  std::vector<std::string> call_stack;
  // Inlining comes after the measured body is in place, so it works on the final body and not on
  // the declared one that a measurement replaces.
  auto body = inline_bound_function_calls(spec->body, state, **group, call_stack, budget);
  if (!body) return std::unexpected(body.error());
  spec->body = std::move(*body);
  // The group resolved above, so its context is loaded.
  if (auto context = find_connected_group_context(state, **group)) bind_symbol_ids_from_names(**context, *bindings);
  // The bindings travel beside the body, so a caller can evaluate under them or, like the
  // collectors below, substitute them.
  return DefinedFunction{std::move(*spec), std::move(*bindings)};
}

Result<DefinedFunction> define_function_item(const MathDocumentState& state, const Item& item,
                                             core::ComputationBudget& budget) {
  // Only an outermost definition may start here. Called from inside another definition, the empty
  // path would hide the ids above it and a cycle would go unnoticed until the budget ran out.
  DefinitionPath path;
  return define_function_item_on_path(state, item, budget, path);
}

Result<core::GeometryDeclaredFunctions> collect_measured_object_functions(const MathDocumentState& state,
                                                                          const Construction& construction,
                                                                          const Measurement& measurement,
                                                                          core::ComputationBudget& budget,
                                                                          DefinitionPath& path) {
  auto objects = geometry_members_from_items(state, construction);
  if (!objects) return std::unexpected(objects.error());
  // Used as a stack, so the walk goes depth first from the measured objects towards their parents.
  std::vector<std::string> pending{measurement.object_ref.item_id};
  if (measurement.second_object_ref) pending.push_back(measurement.second_object_ref->item_id);
  std::set<std::string, std::less<>> visited;
  core::GeometryDeclaredFunctions functions;
  while (!pending.empty()) {
    const std::string id = std::move(pending.back());
    pending.pop_back();
    // Charged for each id taken off the stack, before the duplicate test, so a parent shared by
    // two objects is paid for twice though handled once.
    if (auto charged = core::check_computation_budget(budget, 1); !charged) {
      return std::unexpected(math_error_to_app_error(charged.error()));
    }
    // Besides saving work on shared parents, this ends the walk even if the dependencies lead back
    // to an object already seen.
    if (!visited.insert(id).second) continue;
    const auto object = std::ranges::find(*objects, id, &core::GeometryObject::id);
    if (object == objects->end()) return std::unexpected(invalid_request_error("A measurement parent was removed."));
    for (std::string_view dependency : core::geometry_object_dependency_ids(object->constructor)) {
      pending.emplace_back(dependency);
    }
    // A function curve is drawn, not measured: only points on a function
    // carry their function into the measurement.
    if (!std::holds_alternative<core::construct::PointOnFunction>(object->constructor)) continue;
    // The geometry object carries only an item id; the member reference adds the version, which
    // the lookup of the point's item needs.
    const auto member = std::ranges::find(construction.members, id, &ItemRef::item_id);
    if (member == construction.members.end()) {
      return std::unexpected(invalid_request_error("The measured point was removed."));
    }
    auto point_item = find_document_item(state, item_naming_of(*member));
    if (!point_item) return std::unexpected(point_item.error());
    const nlohmann::json* function_ref = payload_function_ref(**point_item);
    if (function_ref == nullptr) return std::unexpected(invalid_request_error("The function reference is missing."));
    auto function_item = find_item_version(state, *function_ref);
    if (!function_item) return std::unexpected(function_item.error());
    // The caller's path goes along, so a function measured on a point that stands on that same
    // function is refused instead of recursing.
    auto defined = define_function_item_on_path(state, **function_item, budget, path);
    if (!defined) return std::unexpected(defined.error());
    // Keyed by item id, not version id. A function under two points is defined and charged twice
    // but stored once.
    functions.insert_or_assign((*function_item)->item_id, with_bindings_substituted(std::move(*defined)));
  }
  return functions;
}

Result<core::GeometryDeclaredFunctions> collect_construction_functions(const MathDocumentState& state,
                                                                       const Construction& construction,
                                                                       core::ComputationBudget& budget) {
  // A construction counts as current only if a document is present and lists this very version of
  // it.
  const bool current =
      state.document &&
      reference_listed(ConstructionRef{construction.construction_id, construction.id}, state.document->constructions);
  core::GeometryDeclaredFunctions functions;
  for (const ItemRef& member : construction.members) {
    auto member_item = find_document_item(state, item_naming_of(member));
    if (!member_item) return std::unexpected(member_item.error());
    const nlohmann::json* function_ref = payload_function_ref(**member_item);
    if (function_ref == nullptr) continue;
    if (auto nesting = require_json_nesting_limit(*function_ref); !nesting) return std::unexpected(nesting.error());
    auto reference = core::read_json_value<ItemRef>(*function_ref);
    if (!reference) return std::unexpected(invalid_data_error());
    // A true `current` implies that the document is present, so it can be dereferenced. For a past
    // construction the test is skipped, and functions the document no longer lists still count.
    if (current && !reference_listed(*reference, state.document->items)) continue;
    // A reference whose item is not found ends the collection, unlike a found item that merely
    // cannot be defined.
    auto function_item = find_item_version(state, *function_ref);
    if (!function_item) return std::unexpected(function_item.error());
    // No definition is in progress between members, so each function starts on a path of its own,
    // while the budget is shared by them all.
    auto defined = define_function_item(state, **function_item, budget);
    if (!defined) {
      // An undefinable function leaves out the objects that stand on it;
      // running out of budget ends the whole collection.
      if (stops_the_collection(defined.error())) return std::unexpected(defined.error());
      continue;
    }
    // Function curves get here too, unlike in the measurement walk, since any member with a
    // function reference takes part.
    functions.insert_or_assign((*function_item)->item_id, with_bindings_substituted(std::move(*defined)));
  }
  return functions;
}

}  // namespace kelvra::app
