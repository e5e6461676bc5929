#pragma once

// Readings of the trees of trigonometric lines: the calls of sen, cos and tg
// on the unknown, π, the factors of a product.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/expr.h"

namespace kelvra::core {

// A real call of "sen", "cos" or "tg" (never a call of an angle in degrees).
struct TrigCall {
  std::string function;
  Expr argument;
  friend bool operator==(const TrigCall&, const TrigCall&) = default;
};

// Appends every trigonometric call whose argument uses the unknown, without
// looking inside it; true when the unknown stands nowhere else (x·sen x
// gives false). Calls of arguments without the unknown are ordinary nodes.
bool collect_trig_calls_of(const Expr& expression, std::string_view unknown, std::vector<TrigCall>& calls);

bool expr_mentions_pi(const Expr& expression);

// Whether a real call of "sen", "cos" or "tg" stands anywhere in the expression.
bool expr_has_trig_call(const Expr& expression);

// The factors of nested products, in order; any other node is one factor.
// The pointers refer into `expression`.
void collect_product_factors(const Expr& expression, std::vector<const Expr*>& factors);

// divide(expression, n), as written.
Expr expr_over_integer(Expr expression, std::int64_t n);

}  // namespace kelvra::core
