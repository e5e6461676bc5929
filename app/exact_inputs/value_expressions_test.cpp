#include "app/exact_inputs/value_expressions.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/functions/function_builders.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/testing/read_values.h"

namespace kelvra::app {
namespace {

using core::testing::fx_read;
using namespace core::function_expr;

const NamesInScope kNames{{"a", core::functions_make_symbol("S")}, {"f", core::functions_make_symbol("F")},
                          {"k", fx_read("2")}};

// A tree of exactly `nodes` nodes, balanced so that the depth stays small:
// symbols x, one negation where a single node is left over.
core::FunctionExpr tree_of(std::size_t nodes) {
  if (nodes == 1) return core::functions_make_symbol("x");
  if (nodes == 2) return Negate{core::functions_make_symbol("x")};
  const std::size_t left = (nodes - 1) / 2;
  return Add{tree_of(left), tree_of(nodes - 1 - left)};
}

TEST(ValueExpressions, NamesInScopeBecomeTheirSymbols) {
  struct Case {
    nlohmann::json value;
    core::FunctionExpr expected;
  };
  const Case cases[] = {
      {"2*a", core::FunctionExpr{Multiply{fx_read("2"), core::functions_make_symbol("S")}}},
      // A name out of scope stays for the caller to judge.
      {"b + a", core::FunctionExpr{Add{core::functions_make_symbol("b"), core::functions_make_symbol("S")}}},
      {"3", fx_read("3")},
      {core::wire_write_function_expr_value(fx_read("a")), core::functions_make_symbol("S")},
  };
  for (const Case& c : cases) {
    auto read = read_geometry_value_expression(c.value, kNames);
    ASSERT_TRUE(read) << c.value.dump() << ": " << read.error().message;
    EXPECT_EQ(*read, c.expected) << c.value.dump();
  }
}

TEST(ValueExpressions, RefusalsKeepTheirCause) {
  struct Case {
    nlohmann::json value;
    const char* code;
  };
  nlohmann::json deep = core::wire_write_function_expr_value(fx_read("x"));
  for (int level = 0; level < 200; ++level) deep = nlohmann::json{{"kind", "negate"}, {"value", deep}};
  const Case cases[] = {
      {3, "invalid_data"},
      {nullptr, "invalid_data"},
      {nlohmann::json{{"kind", "nothing"}}, "invalid_data"},
      {"2*", "invalid_expression"},
      // Deeper than any stored text may nest: refused before it is read.
      {deep, "invalid_data"},
  };
  for (const Case& c : cases) {
    auto read = read_geometry_value_expression(c.value, kNames);
    ASSERT_FALSE(read) << c.value.dump().substr(0, 80);
    EXPECT_EQ(read.error().code, c.code) << c.value.dump().substr(0, 80);
  }
}

TEST(ValueExpressions, InputsHoldAtMost128Nodes) {
  EXPECT_TRUE(read_geometry_value_expression(core::wire_write_function_expr_value(tree_of(128)), kNames));
  auto refused = read_geometry_value_expression(core::wire_write_function_expr_value(tree_of(129)), kNames);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "expression_limit");
}

TEST(ValueExpressions, CallsOfBoundNamesCallTheSymbolOutsidePiecewiseCases) {
  const core::FunctionExpr call = FunctionCall{"f", core::functions_make_symbol("x")};
  const core::FunctionExpr piecewise =
      Piecewise{{core::Piece{"x", core::domain_whole_line(), call}}};
  const core::FunctionExpr sum = Add{call, piecewise};

  const core::FunctionExpr bound = bind_function_call_names(sum, kNames);
  const core::FunctionExpr expected =
      Add{core::FunctionExpr{FunctionCall{"F", core::functions_make_symbol("x")}}, piecewise};
  EXPECT_EQ(bound, expected);
  // A name bound to something other than a symbol keeps its call.
  const core::FunctionExpr k_call = FunctionCall{"k", core::functions_make_symbol("x")};
  EXPECT_EQ(bind_function_call_names(k_call, kNames), k_call);
}

}  // namespace
}  // namespace kelvra::app
