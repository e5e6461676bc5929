#pragma once

// Builders of expression trees that the slip detectors, line checkers, step
// generators and engines share. Every builder is a pure function and always
// succeeds.

#include <cstdint>
#include <vector>

#include "core/expr.h"
#include "core/rational.h"

namespace kelvra::core {

// A number with its sign outside: -3/4 is Negate(Divide(3, 4)), -5 is
// Negate(5), an integer is its literal.
Expr expr_from_rational(const BoundedRational& value);

// The integer literal itself, its sign inside: -3 is the literal -3.
Expr expr_from_small_integer(std::int64_t value);

// The terms joined into one sum; a term that is itself a sum gives its own
// terms in its place (one level only). No terms is 0, one term is that term.
Expr flatten_sum_terms(std::vector<Expr> terms);

}  // namespace kelvra::core
