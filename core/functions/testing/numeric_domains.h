#pragma once

// Short builders of real domains with integer ends, for tests of the numeric
// side of the functions engine (plots, enclosures, searches).

#include <cstdint>
#include <optional>
#include <utility>

#include "core/functions/function_expr.h"
#include "core/functions/testing/exact_values.h"

namespace kelvra::core::testing {

// An interval with closed ends where given; an absent end is unbounded.
inline Interval fx_interval(std::optional<FunctionExpr> lower, std::optional<FunctionExpr> upper) {
  Interval result;
  result.lower_closed = lower.has_value();
  result.upper_closed = upper.has_value();
  if (lower) result.lower = Box<FunctionExpr>(std::move(*lower));
  if (upper) result.upper = Box<FunctionExpr>(std::move(*upper));
  return result;
}

// An interval with each end's closedness given; nullopt for an absent end.
inline Interval fx_interval(std::optional<FunctionExpr> lower, bool lower_closed, std::optional<FunctionExpr> upper,
                            bool upper_closed) {
  Interval result;
  if (lower) result.lower = Box<FunctionExpr>(std::move(*lower));
  if (upper) result.upper = Box<FunctionExpr>(std::move(*upper));
  result.lower_closed = lower_closed;
  result.upper_closed = upper_closed;
  return result;
}

inline RealDomain fx_all_reals() { return RealDomain{{Interval{}}, {}, {}}; }
inline RealDomain fx_closed_domain(std::int64_t lower, std::int64_t upper) {
  return RealDomain{{fx_interval(fx_num(lower), fx_num(upper))}, {}, {}};
}
// [lower, ∞)
inline RealDomain fx_domain_from(std::int64_t lower) {
  return RealDomain{{fx_interval(fx_num(lower), std::nullopt)}, {}, {}};
}
// ℝ \ {point}
inline RealDomain fx_reals_without(std::int64_t point) { return RealDomain{{Interval{}}, {fx_num(point)}, {}}; }

}  // namespace kelvra::core::testing
