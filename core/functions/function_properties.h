#pragma once

// The exact properties of a declared real function: totality on its declared
// domain, its exact range, inclusion of that range in the declared codomain,
// and injectivity, with the expression domain beside them. A property is
// established only by an exact procedure (domain containment, the range of an
// admitted shape, strict monotonicity); evaluation at a fixed list of probe
// inputs can only refute one, and the refutation carries the probe as its
// witness. An approximate measurement in the body or a bound value leaves
// every property undecided.

#include <optional>
#include <string>
#include <vector>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_expr.h"
#include "core/functions/function_spec.h"
#include "core/json/json_box.h"

namespace kelvra::core {

// One decided property with its explanation; `witness` (null when there is
// none) supports the decision. The texts of `outcome` and `detail` and the
// shape of `witness` are the functions engine's own; these records carry
// them unchanged.
struct Decision {
  std::string outcome;
  std::string detail;
  JsonBox witness;
  friend bool operator==(const Decision&, const Decision&) = default;
};

struct FunctionProperties {
  // Where the body's expression is defined, when that was found.
  std::optional<RealDomain> expression_domain;
  Decision totality;
  std::optional<RealDomain> range;
  Decision range_status;
  Decision codomain_inclusion;
  Decision injectivity;
  friend bool operator==(const FunctionProperties&, const FunctionProperties&) = default;
};

// Decisions; the detail is copied. The first two carry no witness.
Decision decision_established(const std::string& detail);
Decision decision_unavailable(const std::string& detail);
Decision decision_refuted(const std::string& detail, JsonBox witness);

// The fixed probe inputs, in probing order: 0, 1, -1, 1/2, pi/6, 5pi/6,
// pi/2, -pi/2, pi, 2pi.
std::vector<FunctionExpr> functions_probe_inputs();

// The properties of `spec` with `bindings` substituted for the body's other
// symbols. A piecewise body is analysed piece by piece. Failures: those of
// functions_check_spec, the expression domain, the exact value, membership
// and comparison of probes and values, the containment of an established
// range in the codomain, and the budget. A failed evaluation at a probe or a
// failed range procedure only leaves the decision concerned undecided.
MathOutcome<FunctionProperties> functions_analyze_properties(const FunctionSpec& spec, const FunctionBindings& bindings,
                                                             ComputationBudget& budget);

}  // namespace kelvra::core
