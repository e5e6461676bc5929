#pragma once

// What a constructor holds, read in one fixed order: the ids of the objects
// it is built from (the order in which they are evaluated, searched for
// cycles and reported) and the expressions it carries (checked before use).
// And the rewriting of a constructor under new ids and values, used when a
// construction is copied under fresh identities.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/functions/function_builders.h"
#include "core/functions/function_expr.h"
#include "core/geometry/construction.h"

namespace kelvra::core {

// Old id → new id, for object and function references alike.
using GeometryRenames = std::map<std::string, std::string, std::less<>>;

// The referenced object ids: none for freePoint, pointOnFunction and
// functionCurve; centre; circle; line then point for parallel, perpendicular
// and projection (the line first although a projection names its point
// first); first then second; object then vector, centre or line. A function
// id is not an object reference. The views borrow from `constructor`.
std::vector<std::string_view> geometry_object_dependency_ids(const Constructor& constructor);

// The held expressions: x then y of a freePoint, a circle's radius, the angle
// of pointOnCircle and rotation, the input of pointOnFunction, the factor of
// a dilation; none for the other kinds. The pointers borrow from
// `constructor`.
std::vector<const FunctionExpr*> geometry_constructor_expressions(const Constructor& constructor);

// Rewrites in place: every object id and function id found in `renames` is
// replaced (an intersection's branch text never is), and every held
// expression has the symbols of `substitutions` replaced.
void geometry_rewrite_constructor(Constructor& constructor, const GeometryRenames& renames,
                                  const FunctionBindings& substitutions);

}  // namespace kelvra::core
