#pragma once

// Exact roots for tests of the solvers: a rational root and a root of the
// monic x² + b·x + c.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/algebra/real_root.h"
#include "core/rational_forms/testing/polynomial_terms.h"

namespace kelvra::core::testing {

inline RealRoot rational_root(std::string_view numerator, std::string_view denominator = "1") {
  return RealRoot{real_root::Rational{q(numerator, denominator)}};
}

inline RealRoot monic_root(std::int64_t b, std::int64_t c, std::string branch) {
  return RealRoot{real_root::QuadraticRoot{rational_one(), rational_from_integer(b), rational_from_integer(c),
                                           std::move(branch)}};
}

}  // namespace kelvra::core::testing
