#pragma once

// A number written with at most one square root, r + s·√d, read from the
// polynomial of numbers a rational form holds it as, and turned into the
// exact real root the comparisons test lines at: r itself, or the root of
// x² − 2r·x + (r² − s²·d) on the side of r that the sign of s picks.

#include <optional>
#include <utility>

#include "core/algebra/real_root.h"
#include "core/errors.h"
#include "core/rational.h"
#include "core/rational_forms/polynomial.h"

namespace kelvra::core {

struct SurdValue {
  BoundedRational rational;
  std::optional<std::pair<BoundedRational, BoundedRational>> surd;  // (s, d)
};

// r + s·√d from a polynomial whose only variables are surd pseudo-symbols:
// a constant term and at most one other, a product of distinct surds to the
// first power (√2·√3 reads as √6); none for any other shape.
MathOutcome<std::optional<SurdValue>> read_surd_value(const Polynomial& value);

// The value as a real root: rational without a surd, else the monic
// quadratic root described above.
MathOutcome<RealRoot> surd_root(const SurdValue& value);

}  // namespace kelvra::core
