#pragma once

// The functions engine's expression tree and the real domains it carries.
// A domain's bounds, excluded points and periods are expressions of this
// tree, so exact values such as π/2 keep their exact form; the tree in turn
// holds domains (a composition's, a restriction's, each piece's), so the two
// are declared together. Like Expr, every child is owned and copied deeply.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/expr.h"
#include "core/rational.h"

namespace kelvra::core {

struct FunctionExpr;

namespace function_expr {
struct Rational;
struct Approximate;
struct Pi;
struct E;
struct Symbol;
struct Negate;
struct Add;
struct Multiply;
struct Divide;
struct IntegerPower;
struct PositiveRealPower;
struct ElementaryCall;
struct FunctionCall;
struct Piecewise;
struct Applied;
struct Restricted;

template <typename U, typename... Alternatives>
inline constexpr bool kIsOneOf = (std::is_same_v<U, Alternatives> || ...);
}  // namespace function_expr

// A variant of FunctionExpr boxes directly.
template <typename U>
struct BoxAccepts<FunctionExpr, U>
    : std::bool_constant<function_expr::kIsOneOf<
          U, function_expr::Rational, function_expr::Approximate, function_expr::Pi, function_expr::E,
          function_expr::Symbol, function_expr::Negate, function_expr::Add, function_expr::Multiply,
          function_expr::Divide, function_expr::IntegerPower, function_expr::PositiveRealPower,
          function_expr::ElementaryCall, function_expr::FunctionCall, function_expr::Piecewise,
          function_expr::Applied, function_expr::Restricted>> {};

// [lower, upper] with each end open or closed; an absent end is unbounded.
struct Interval {
  std::optional<Box<FunctionExpr>> lower;
  std::optional<Box<FunctionExpr>> upper;
  bool lower_closed = false;
  bool upper_closed = false;
  friend bool operator==(const Interval&, const Interval&) = default;
};

// The points offset + k·positive_period for every integer k.
struct PeriodicExclusion {
  Box<FunctionExpr> offset;
  Box<FunctionExpr> positive_period;
  friend bool operator==(const PeriodicExclusion&, const PeriodicExclusion&) = default;
};

// The union of the intervals, less the excluded points and the periodic
// families. Nothing here checks or normalises a domain.
struct RealDomain {
  std::vector<Interval> intervals;
  std::vector<FunctionExpr> excluded_points;
  std::vector<PeriodicExclusion> periodic_exclusions;
  friend bool operator==(const RealDomain&, const RealDomain&) = default;
};

// One case of a piecewise function: `value` where `argument` lies in `domain`.
struct Piece {
  std::string argument;
  RealDomain domain;
  Box<FunctionExpr> value;
  friend bool operator==(const Piece&, const Piece&) = default;
};

// The variants of FunctionExpr, in declaration order.
namespace function_expr {

struct Rational {
  BoundedRational value;
  friend bool operator==(const Rational&, const Rational&) = default;
};
// A measured value and its precision.
struct Approximate {
  BoundedRational value;
  BoundedRational precision;
  friend bool operator==(const Approximate&, const Approximate&) = default;
};
struct Pi {
  friend bool operator==(const Pi&, const Pi&) = default;
};
struct E {
  friend bool operator==(const E&, const E&) = default;
};
struct Symbol {
  std::string id;
  friend bool operator==(const Symbol&, const Symbol&) = default;
};
struct Negate {
  Box<FunctionExpr> value;
  friend bool operator==(const Negate&, const Negate&) = default;
};
struct Add {
  Box<FunctionExpr> left;
  Box<FunctionExpr> right;
  friend bool operator==(const Add&, const Add&) = default;
};
struct Multiply {
  Box<FunctionExpr> left;
  Box<FunctionExpr> right;
  friend bool operator==(const Multiply&, const Multiply&) = default;
};
struct Divide {
  Box<FunctionExpr> left;
  Box<FunctionExpr> right;
  friend bool operator==(const Divide&, const Divide&) = default;
};
struct IntegerPower {
  Box<FunctionExpr> base;
  std::int32_t exponent = 0;
  friend bool operator==(const IntegerPower&, const IntegerPower&) = default;
};
// Defined for a positive base only.
struct PositiveRealPower {
  Box<FunctionExpr> base;
  Box<FunctionExpr> exponent;
  friend bool operator==(const PositiveRealPower&, const PositiveRealPower&) = default;
};
// An elementary function by name ("sin", "ln", ...), checked on evaluation.
struct ElementaryCall {
  std::string function;
  Box<FunctionExpr> argument;
  friend bool operator==(const ElementaryCall&, const ElementaryCall&) = default;
};
// Another declared function, by name.
struct FunctionCall {
  std::string function;
  Box<FunctionExpr> argument;
  friend bool operator==(const FunctionCall&, const FunctionCall&) = default;
};
struct Piecewise {
  std::vector<Piece> cases;
  friend bool operator==(const Piecewise&, const Piecewise&) = default;
};
// The function binding ↦ body on `domain`, applied to `input`; `binding` is
// bound in `body` only.
struct Applied {
  std::string binding;
  Box<FunctionExpr> input;
  Box<FunctionExpr> body;
  RealDomain domain;
  friend bool operator==(const Applied&, const Applied&) = default;
};
// `value`, defined only where `input` lies in `domain`.
struct Restricted {
  Box<FunctionExpr> value;
  Box<FunctionExpr> input;
  RealDomain domain;
  friend bool operator==(const Restricted&, const Restricted&) = default;
};

}  // namespace function_expr

using FunctionExprVariant =
    std::variant<function_expr::Rational, function_expr::Approximate, function_expr::Pi, function_expr::E,
                 function_expr::Symbol, function_expr::Negate, function_expr::Add, function_expr::Multiply,
                 function_expr::Divide, function_expr::IntegerPower, function_expr::PositiveRealPower,
                 function_expr::ElementaryCall, function_expr::FunctionCall, function_expr::Piecewise,
                 function_expr::Applied, function_expr::Restricted>;

struct FunctionExpr : FunctionExprVariant {
  using FunctionExprVariant::FunctionExprVariant;
  FunctionExpr() : FunctionExprVariant(function_expr::Rational{}) {}

  const FunctionExprVariant& variant() const { return *this; }
  FunctionExprVariant& variant() { return *this; }

  friend bool operator==(const FunctionExpr& a, const FunctionExpr& b) { return a.variant() == b.variant(); }
};

}  // namespace kelvra::core
