#pragma once

// The exact image of a declared function whose body has an admitted shape
// outerScale·g(innerScale·x + innerOffset) + outerOffset, and whether the
// function is strictly monotone on the domain used. The domain is mapped
// through the inner affine part, split into plain intervals and checked to
// lie where g is defined; each interval's image comes from g at its ends, at
// its turning points and from the limits of g at unbounded or singular ends;
// the union is mapped through the outer affine part. Every end of the image
// is an exact value: nothing is estimated.

#include <string_view>
#include <vector>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/admitted_shapes.h"
#include "core/functions/function_expr.h"
#include "core/functions/function_properties.h"
#include "core/functions/function_spec.h"

namespace kelvra::core {

// What the properties analysis knows when it asks for the range: its current
// totality decision and the declared function, whose declared domain is used.
struct ExactRangeContext {
  const Decision& totality;
  const FunctionSpec& spec;
};

struct ExactRange {
  RealDomain image;
  // Proven strictly monotone on the domain used, hence injective there.
  bool strictly_monotone = false;
  friend bool operator==(const ExactRange&, const ExactRange&) = default;
};

// The image of the declared domain (intersected with `expression_domain`
// unless totality is established) under the shape. Failures:
// range_unavailable when the inner image is not shown to lie where g is
// defined or an interval unbounded on both sides has no known image under g,
// comparison_unavailable when two candidate ends cannot be ordered, and those
// of the set operations, the affine image, exact evaluation and the budget.
MathOutcome<ExactRange> functions_exact_range(const ExactRangeContext& context, const AdmittedShape& shape,
                                              const RealDomain& expression_domain, ComputationBudget& budget);

// The points of the one-interval domain `interval` where the outer function
// `kind` turns, in increasing order: 0 for "abs" and "square" when inside,
// the extremes of "sin" and "cos" between two bounded ends; none otherwise.
// One budget step per candidate of a periodic family.
MathOutcome<std::vector<FunctionExpr>> functions_critical_points(std::string_view kind, const RealDomain& interval,
                                                                 ComputationBudget& budget);

}  // namespace kelvra::core
