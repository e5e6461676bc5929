#pragma once

// The properties of a declared function whose body is a piecewise
// definition. Each piece is analysed as a function of its own on the part of
// the declared domain it claims, and the piece results are combined: the
// pieces must cover the declared domain and be defined there, their images
// are united into the range, and injectivity needs every piece injective with
// pairwise disjoint images. A refutation inside a piece never refutes the
// whole function; it only leaves the combined decision undecided.

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_expr.h"
#include "core/functions/function_properties.h"
#include "core/functions/function_spec.h"

namespace kelvra::core {

// The properties of `spec`, whose body is `pieces`, once the declaration has passed
// its checks and holds no approximate premise. Failures: those of the
// expression domains, the set operations (range_unavailable for a piece
// domain or expression domain with periodic exclusions), the analysis of a
// piece, and the cover test.
MathOutcome<FunctionProperties> functions_analyze_piecewise_properties(const FunctionSpec& spec,
                                                                       const function_expr::Piecewise& pieces,
                                                                       const FunctionBindings& bindings,
                                                                       ComputationBudget& budget);

}  // namespace kelvra::core
