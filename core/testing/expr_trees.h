#pragma once

// Short builders of expression trees and a reader of test items, so that a
// test states the tree it means in one line.

#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "core/expr.h"
#include "core/parser/item_reader.h"

namespace kelvra::test_support {

inline core::Expr n(std::int64_t value) { return core::make_integer(value); }
inline core::Expr neg(core::Expr value) { return core::expr::Negate{std::move(value)}; }
inline core::Expr sum(std::vector<core::Expr> terms) { return core::expr::Add{std::move(terms)}; }
inline core::Expr product(std::vector<core::Expr> factors) { return core::expr::Multiply{std::move(factors)}; }
inline core::Expr quotient(core::Expr numerator, core::Expr denominator) {
  return core::expr::Divide{std::move(numerator), std::move(denominator)};
}
inline core::Expr power(core::Expr base, std::int32_t exponent) {
  return core::expr::IntegerPower{std::move(base), exponent};
}

// The item read with the symbol prefix "s"; a failure fails the test.
inline core::ScalarItem read_test_item(std::string_view text) {
  auto reading = core::read_scalar_item(text, "s");
  EXPECT_TRUE(reading) << text << ": " << (reading ? "" : reading.error().message);
  return reading ? reading->item : core::ScalarItem{};
}

// The expression of a test item that must be a plain expression.
inline core::Expr read_test_expression(std::string_view text) {
  const core::ScalarItem item = read_test_item(text);
  const auto* expression = std::get_if<core::item::Expression>(&item);
  EXPECT_NE(expression, nullptr) << text;
  return expression != nullptr ? expression->value : core::Expr();
}

}  // namespace kelvra::test_support
