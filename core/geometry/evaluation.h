#pragma once

// The exact value of each object of a construction. An object is evaluated
// after the objects it is built from, and every result, value or failure, is
// remembered for the rest of the run, so an object shared by many others is
// evaluated once. One evaluation step turns a constructor and the values of
// its dependencies into a value; intersections and transformations are
// handed to their own routines.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_spec.h"
#include "core/geometry/construction.h"

namespace kelvra::core {

// Deepest dependency evaluated below the object asked for (at depth 0):
// deeper chains are refused rather than recursing without end.
inline constexpr std::uint32_t kGeometryDependencyDepthLimit = 64;

// The declared real functions that pointOnFunction and functionCurve name,
// by function id.
using GeometryDeclaredFunctions = std::map<std::string, FunctionSpec, std::less<>>;
// The result of each object's own evaluation step in one run, by object id.
using GeometryMemo = std::map<std::string, MathOutcome<GeometryValue>, std::less<>>;
// The values of exactly one object's dependencies, by object id.
using GeometryDependencyValues = std::map<std::string, GeometryValue, std::less<>>;

// The value of the object with `id`, its dependencies first (at depth + 1).
// Every call charges one budget step, a remembered answer included. An id
// that names no object is missing_dependency "The defining object {id} is
// unavailable."; a failure of a dependency is this object's result too but is
// remembered only under the object whose own step failed.
MathOutcome<GeometryValue> geometry_evaluate_with_memo(std::string_view id, std::span<const GeometryObject> objects,
                                                       const FunctionBindings& bindings,
                                                       const GeometryDeclaredFunctions& functions, GeometryMemo& memo,
                                                       ComputationBudget& budget, std::uint32_t depth);

// One evaluation step: the object's value from its dependencies' values, its
// expressions evaluated exactly under `bindings`.
MathOutcome<GeometryValue> geometry_evaluate_object(const GeometryObject& object,
                                                    const GeometryDependencyValues& dependencies,
                                                    const FunctionBindings& bindings,
                                                    const GeometryDeclaredFunctions& functions,
                                                    ComputationBudget& budget);

// The point of the dependency with `id`: missing_dependency when absent,
// geometry_type when it is not a point.
MathOutcome<GeometryPoint> geometry_lookup_point(const GeometryDependencyValues& dependencies, std::string_view id);

// missing_dependency "The defining object is unavailable.".
MathError geometry_missing_object_error();

}  // namespace kelvra::core
