#pragma once

// The exact inverse of a declared real function, as a new declared function
// in the input y. The function must be proved total and injective on its
// declared domain with an established image; the inverse expression then
// undoes the body's admitted shape outerScale·g(innerScale·x + innerOffset) +
// outerOffset step by step: the outer shift and scale, g itself, then the
// inner shift and scale. For sin, cos and tan the branch is the monotone arc
// that holds the whole transformed domain, searched among a few candidates
// near its midpoint. A piecewise body is inverted piece by piece. Nothing in
// the result is approximated; floating point only places the arc candidates.

#include <functional>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_properties.h"
#include "core/functions/function_spec.h"

namespace kelvra::core {

// Candidate arcs are looked for only while the midpoint of the transformed
// domain lies within this many multiples of pi from 0.
inline constexpr double kFunctionsInverseArcEstimateLimit = 1'000'000'000'000.0;

// The properties analysis the inverse relies on: totality, injectivity and
// the established image of a declared function.
using FunctionsPropertiesAnalysis =
    std::function<MathOutcome<FunctionProperties>(const FunctionSpec&, const FunctionBindings&, ComputationBudget&)>;

// The inverse of `spec`: named after the first 24 characters of its name with
// "_inverse", input "y", domain the established image, codomain a copy of the
// declared domain. With `onto_declared_codomain` the declared codomain must be
// proved equal to the image. `analysis` is run on the function and again on
// every piece of a piecewise body that meets the declared domain. Refusals
// carry the code inverse_unavailable; failures of the analysis and of the
// exact operations are returned unchanged.
MathOutcome<FunctionSpec> functions_inverse_with_analysis(const FunctionSpec& spec, const FunctionBindings& bindings,
                                                          bool onto_declared_codomain,
                                                          const FunctionsPropertiesAnalysis& analysis,
                                                          ComputationBudget& budget);

// The same with the functions engine's properties analysis.
MathOutcome<FunctionSpec> functions_inverse(const FunctionSpec& spec, const FunctionBindings& bindings,
                                            bool onto_declared_codomain, ComputationBudget& budget);

}  // namespace kelvra::core
