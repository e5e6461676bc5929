/*
 * Makes expression nodes out of plain values and other nodes, and turns a finished tree back into
 * text by walking it. Builders take their operands by value and move them into the new node, so
 * calls nest from the leaves outward. The writer recurses through the node variant into one
 * stream, and the string form wraps it for use in comparisons. Nothing is kept between calls.
 */
#pragma once

// Short builders of function expression trees, and a compact text of a tree's
// exact shape, so that a test of exact values states the tree it builds and
// the tree it expects in one line each. The text brackets every binary node,
// so nesting shows: Multiply{Pi, Multiply{3, sqrt 2}} is "(pi * (3 * sqrt(2)))".

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/functions/function_expr.h"
#include "core/rational.h"

namespace kelvra::core::testing {

inline FunctionExpr fx_num(std::int64_t value) { return function_expr::Rational{rational_from_integer(value)}; }
// A pair that does not form a rational is recorded with EXPECT_TRUE, because ASSERT_TRUE cannot be
// used in a function that returns a value. Zero then takes its place, so the test runs on and
// still fails.
inline FunctionExpr fx_frac(std::string_view numerator, std::string_view denominator) {
  auto value = rational_from_parts(numerator, denominator);
  EXPECT_TRUE(value.has_value()) << numerator << "/" << denominator;
  return function_expr::Rational{value.value_or(rational_zero())};
}
inline FunctionExpr fx_pi() { return function_expr::Pi{}; }
inline FunctionExpr fx_e() { return function_expr::E{}; }
inline FunctionExpr fx_sym(std::string id) { return function_expr::Symbol{std::move(id)}; }
inline FunctionExpr fx_neg(FunctionExpr value) { return function_expr::Negate{std::move(value)}; }
inline FunctionExpr fx_add(FunctionExpr left, FunctionExpr right) {
  return function_expr::Add{std::move(left), std::move(right)};
}
inline FunctionExpr fx_mul(FunctionExpr left, FunctionExpr right) {
  return function_expr::Multiply{std::move(left), std::move(right)};
}
inline FunctionExpr fx_div(FunctionExpr left, FunctionExpr right) {
  return function_expr::Divide{std::move(left), std::move(right)};
}
// The exponent is a plain integer held in the node, not a child tree as in fx_rpow, so the writer
// prints it without recursing.
inline FunctionExpr fx_ipow(FunctionExpr base, std::int32_t exponent) {
  return function_expr::IntegerPower{std::move(base), exponent};
}
inline FunctionExpr fx_rpow(FunctionExpr base, FunctionExpr exponent) {
  return function_expr::PositiveRealPower{std::move(base), std::move(exponent)};
}
inline FunctionExpr fx_call(std::string name, FunctionExpr argument) {
  return function_expr::ElementaryCall{std::move(name), std::move(argument)};
}

inline void write_exact_shape(std::ostream& out, const FunctionExpr& value) {
  namespace fe = function_expr;
  std::visit(
      [&](const auto& node) {
        using Node = std::decay_t<decltype(node)>;
        // The branches must be `if constexpr`: each one reads members that only its own node type
        // has, and an ordinary `if` would not compile.
        if constexpr (std::is_same_v<Node, fe::Rational>) {
          out << node.value;
        } else if constexpr (std::is_same_v<Node, fe::Pi>) {
          out << "pi";
        } else if constexpr (std::is_same_v<Node, fe::E>) {
          out << "e";
        } else if constexpr (std::is_same_v<Node, fe::Symbol>) {
          out << node.id;
        } else if constexpr (std::is_same_v<Node, fe::Negate>) {
          // The operand keeps its own brackets inside these, so the negation of x + pi is written
          // "-((x + pi))".
          out << "-(";
          write_exact_shape(out, *node.value);
          out << ")";
        } else if constexpr (fe::kIsOneOf<Node, fe::Add, fe::Multiply, fe::Divide>) {
          const char* op = std::is_same_v<Node, fe::Add> ? " + " : std::is_same_v<Node, fe::Multiply> ? " * " : " / ";
          out << "(";
          write_exact_shape(out, *node.left);
          out << op;
          write_exact_shape(out, *node.right);
          out << ")";
        } else if constexpr (std::is_same_v<Node, fe::IntegerPower>) {
          out << "(";
          write_exact_shape(out, *node.base);
          out << " ^ " << node.exponent << ")";
        } else if constexpr (std::is_same_v<Node, fe::PositiveRealPower>) {
          out << "(";
          write_exact_shape(out, *node.base);
          // A different sign from the integer power, so that "(x ^ 2)" and "(x ** 2)" tell apart
          // two trees of equal value but different node type.
          out << " ** ";
          write_exact_shape(out, *node.exponent);
          out << ")";
        } else if constexpr (std::is_same_v<Node, fe::ElementaryCall>) {
          out << node.function << "(";
          write_exact_shape(out, *node.argument);
          out << ")";
        } else {
          // A node of another type is written without its children, so trees that differ only
          // below such a node give the same text.
          out << "<other>";
        }
      },
      value.variant());
}

inline std::string exact_shape(const FunctionExpr& value) {
  std::ostringstream out;
  write_exact_shape(out, value);
  return out.str();
}

}  // namespace kelvra::core::testing
