/*
 * Runs a construction through two stages on one budget: validation over the raw objects, then
 * evaluation of each object in turn. Validation comes first because the cycle search and the
 * evaluation find objects by id, which needs ids to be unique, and because evaluation follows
 * dependencies that must come to an end. One memo is passed to each evaluation in a check. A
 * failed evaluation either ends the whole check or is turned into the status of its own object.
 */
#include "core/geometry/construction_check.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <variant>

#include "core/functions/function_builders.h"
#include "core/geometry/constructor_lists.h"
#include "core/text/utf8.h"

namespace kelvra::core {
namespace {

// A linear scan that gives the first match, or null when no object has the id. The pointer refers
// into the caller's objects, so it lasts only as long as they do.
const GeometryObject* find_object(std::span<const GeometryObject> objects, std::string_view id) {
  for (const GeometryObject& object : objects) {
    if (object.id == id) return &object;
  }
  return nullptr;
}

// The id is measured in bytes but the label in characters, so 80 two-byte letters pass although
// they take 160 bytes.
bool identity_is_acceptable(const GeometryObject& object) {
  const std::size_t label_length = count_scalars(object.label);
  return !object.id.empty() && object.id.size() <= kGeometryIdByteLimit && label_length >= 1 &&
         label_length <= kGeometryLabelCharacterLimit;
}

// The failures that end a whole check rather than one object's report: the
// computation itself cannot go on.
bool stops_the_check(const MathError& error) {
  return error.code == kCodeCanceled || error.code == "expression_limit" || error.code == kCodeComputationLimit;
}

// Only a circle carries the degenerate flag, so it is looked at first; a circle without the flag
// falls through to "defined" like a point or a line.
std::string value_status(const GeometryValue& value) {
  if (const auto* circle = std::get_if<geometry_value::Circle>(&value); circle != nullptr && circle->degenerate) {
    return "degenerate";
  }
  if (std::holds_alternative<geometry_value::CoincidentSet>(value)) return "coincident";
  if (std::holds_alternative<geometry_value::EmptySet>(value)) return "absent";
  return "defined";
}

// Codes not named here share the last status: a missing_dependency failure, for example, is
// reported as "unavailable". The code itself stays readable in the report's diagnostic.
std::string failure_status(const MathError& error) {
  if (error.code == "missing_input") return "missingInput";
  if (error.code == "invalid_radius") return "invalid";
  if (error.code == "undefined_geometry") return "undefined";
  return "unavailable";
}

}  // namespace

MathOutcome<void> validate_geometry_construction(std::span<const GeometryObject> objects, ComputationBudget& budget) {
  if (objects.size() > kGeometryObjectLimit) {
    return std::unexpected(math_error_with_code("geometry_limit", "A construction admits at most 64 objects."));
  }
  std::set<std::string_view, std::less<>> seen;
  for (const GeometryObject& object : objects) {
    if (MathOutcome<void> charged = check_computation_budget(budget, 1); !charged) return charged;
    // The id is inserted only after it passes the identity test, and an insertion that adds
    // nothing means an earlier object already has it.
    if (!identity_is_acceptable(object) || !seen.insert(object.id).second) {
      return std::unexpected(math_error_with_code(
          "invalid_geometry", "Use unique object identities and nonempty labels up to 80 characters."));
    }
    // The node limit holds for each expression alone, so a free point may have 128 nodes in x and
    // another 128 in y.
    for (const FunctionExpr* expression : geometry_constructor_expressions(object.constructor)) {
      if (MathOutcome<void> valid = functions_validate_expression(*expression, kGeometryExpressionNodeLimit); !valid) {
        return valid;
      }
    }
  }
  // Shared by all the starting objects, so each object's dependencies are followed once. With at
  // most two references per object, 64 objects without a cycle cost at most 64 + 128 = 192 visits.
  std::set<std::string, std::less<>> finished;
  for (const GeometryObject& object : objects) {
    std::vector<std::string> path;
    if (MathOutcome<void> acyclic = geometry_check_definition_cycles(object, objects, path, finished, budget);
        !acyclic) {
      return acyclic;
    }
  }
  return {};
}

// The path never holds an id twice, so the recursion goes at most one call deeper than the number
// of objects.
MathOutcome<void> geometry_check_definition_cycles(const GeometryObject& object,
                                                   std::span<const GeometryObject> objects,
                                                   std::vector<std::string>& path,
                                                   std::set<std::string, std::less<>>& finished,
                                                   ComputationBudget& budget) {
  if (MathOutcome<void> charged = check_computation_budget(budget, 1); !charged) return charged;
  if (finished.contains(object.id)) return {};
  if (std::find(path.begin(), path.end(), object.id) != path.end()) {
    // The chain starts at the object the search began from. With A on B and B on A, the path is A,
    // B and the text becomes "A → B → Point A."
    std::string chain;
    for (const std::string& id : path) {
      if (!chain.empty()) chain += " → ";
      chain += id;
    }
    return std::unexpected(
        math_error_with_code("definition_cycle", "Construction cycle: " + chain + " → " + object.label + "."));
  }
  path.push_back(object.id);
  for (std::string_view dependency : geometry_object_dependency_ids(object.constructor)) {
    const GeometryObject* next = find_object(objects, dependency);
    if (next == nullptr) continue;
    if (MathOutcome<void> acyclic = geometry_check_definition_cycles(*next, objects, path, finished, budget);
        !acyclic) {
      return acyclic;
    }
  }
  // An object moves from the path to the finished set only once its dependencies have all passed.
  // A failure returns earlier and leaves the path as it was, so a caller must not search on with
  // it.
  path.pop_back();
  finished.insert(object.id);
  return {};
}

MathOutcome<std::vector<GeometryObjectReport>> geometry_check_construction(std::span<const GeometryObject> objects,
                                                                           const FunctionBindings& bindings,
                                                                           const GeometryDeclaredFunctions& functions,
                                                                           ComputationBudget& budget) {
  if (MathOutcome<void> valid = validate_geometry_construction(objects, budget); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  GeometryMemo memo;
  std::vector<GeometryObjectReport> reports;
  reports.reserve(objects.size());
  for (const GeometryObject& object : objects) {
    MathOutcome<GeometryValue> value =
        geometry_evaluate_with_memo(object.id, objects, bindings, functions, memo, budget, 0);
    // This has to come before a report is made, since failure_status would otherwise turn a
    // canceled computation into "unavailable" and the loop would go on.
    if (!value && stops_the_check(value.error())) return std::unexpected(std::move(value.error()));
    GeometryObjectReport report{object.id, object.label, {}, std::nullopt, std::nullopt, {}};
    // The listed ids are views into the constructor; the report copies them into strings of its
    // own so that it can outlive the construction.
    for (std::string_view dependency : geometry_object_dependency_ids(object.constructor)) {
      report.dependencies.emplace_back(dependency);
    }
    if (value) {
      // The status is read before the value is moved into the report. Each branch fills just one
      // of value and diagnostic.
      report.status = value_status(*value);
      report.value = std::move(*value);
    } else {
      report.status = failure_status(value.error());
      report.diagnostic = std::move(value.error());
    }
    reports.push_back(std::move(report));
  }
  return reports;
}

}  // namespace kelvra::core
