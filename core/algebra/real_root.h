#pragma once

// Exact real solutions of equations and inequalities of degree at most two:
// a rational, or one root of a quadratic with rational coefficients kept as
// the coefficients and the choice of root, never as a decimal.

#include <optional>
#include <string>
#include <variant>

#include "core/rational.h"

namespace kelvra::core {

namespace real_root {

struct Rational {
  BoundedRational value;
  friend bool operator==(const Rational&, const Rational&) = default;
};
// The root (−b ∓ √(b² − 4ac)) / (2a) of a·x² + b·x + c = 0: "minus" takes the
// minus sign, "plus" the plus sign.
struct QuadraticRoot {
  BoundedRational a;
  BoundedRational b;
  BoundedRational c;
  std::string branch;
  friend bool operator==(const QuadraticRoot&, const QuadraticRoot&) = default;
};

}  // namespace real_root

struct RealRoot : std::variant<real_root::Rational, real_root::QuadraticRoot> {
  using variant::variant;
};

// One interval of an inequality's solution set; an absent end is unbounded.
struct RootInterval {
  std::optional<RealRoot> lower;
  std::optional<RealRoot> upper;
  bool lower_closed = false;
  bool upper_closed = false;
  friend bool operator==(const RootInterval&, const RootInterval&) = default;
};

}  // namespace kelvra::core
