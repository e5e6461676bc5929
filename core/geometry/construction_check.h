#pragma once

// A construction checked as a whole. Validation tests its size, the ids and
// labels of its objects, every expression it holds and the absence of
// definition cycles, before anything is evaluated. The check then evaluates
// every object and reports, per object, a status, the value or the failure,
// and the objects it is built from.

#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_builders.h"
#include "core/geometry/construction.h"
#include "core/geometry/evaluation.h"

namespace kelvra::core {

// Enough for any figure a student draws by hand, few enough that a whole
// check stays far inside one computation's budget.
inline constexpr std::size_t kGeometryObjectLimit = 64;
// Ids are generated (UUIDs and derived ids); 128 bytes leaves room for a
// derived id built on a UUID.
inline constexpr std::size_t kGeometryIdByteLimit = 128;
// Labels are shown beside the figure; counted in characters, not bytes.
inline constexpr std::size_t kGeometryLabelCharacterLimit = 80;
// Nodes of each expression an object holds, as for any freshly read input.
inline constexpr std::size_t kGeometryExpressionNodeLimit = 128;

// Succeeds or gives the first failure: more than 64 objects is
// geometry_limit; an id of 0 or more than 128 bytes, a label of 0 or more
// than 80 characters or a repeated id is invalid_geometry; then the failure
// of validating a held expression; then a definition cycle. All objects pass
// the first tests before any cycle is sought.
MathOutcome<void> validate_geometry_construction(std::span<const GeometryObject> objects, ComputationBudget& budget);

// The depth-first cycle search from `object`: the ids on `path` are being
// searched, those in `finished` are known to lead to no cycle. Reaching an id
// on the path again is definition_cycle "Construction cycle: {path} → {label}."
// with the path's ids and the label of the object reached. A dependency id
// naming no object is passed over (evaluation reports it).
MathOutcome<void> geometry_check_definition_cycles(const GeometryObject& object,
                                                   std::span<const GeometryObject> objects,
                                                   std::vector<std::string>& path,
                                                   std::set<std::string, std::less<>>& finished,
                                                   ComputationBudget& budget);

// One report per object in construction order, with the status "defined",
// "degenerate", "coincident", "absent", "missingInput", "invalid",
// "undefined" or "unavailable". A validation failure, and an evaluation that
// ends with canceled, expression_limit or computation_limit, fail the whole
// check; every other failure is one object's report.
MathOutcome<std::vector<GeometryObjectReport>> geometry_check_construction(std::span<const GeometryObject> objects,
                                                                           const FunctionBindings& bindings,
                                                                           const GeometryDeclaredFunctions& functions,
                                                                           ComputationBudget& budget);

}  // namespace kelvra::core
