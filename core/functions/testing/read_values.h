#pragma once

// Function expressions and real domains written as the student writes them,
// for tests that state their input as text ("1/(x^2-2)", "(0,inf)") rather
// than as a built tree. A text that does not read fails the test and gives
// the rational 0 or the empty domain.

#include <gtest/gtest.h>

#include <string_view>

#include "core/budget.h"
#include "core/functions/function_expr.h"
#include "core/functions/function_reader.h"
#include "core/functions/real_domain.h"

namespace kelvra::core::testing {

inline FunctionExpr fx_read(std::string_view text) {
  auto expression = functions_read_expression(text);
  EXPECT_TRUE(expression.has_value()) << text << ": " << expression.error();
  return expression.value_or(FunctionExpr{});
}

inline RealDomain fx_read_domain(std::string_view text) {
  ComputationBudget budget = start_computation_budget();
  auto domain = functions_read_domain(text, budget);
  EXPECT_TRUE(domain.has_value()) << text << ": " << domain.error();
  return domain.value_or(RealDomain{});
}

}  // namespace kelvra::core::testing
