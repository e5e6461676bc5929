#include "app/errors.h"

#include <gtest/gtest.h>

namespace kelvra::app::errors_test {
namespace {

TEST(AppErrors, EngineFailureKeepsCodeAndMessageOnly) {
  const AppError error = math_error_to_app_error(core::math_error_with_code("computation_limit", "Too much work."));
  EXPECT_EQ(error, new_app_error("computation_limit", "Too much work."));
  EXPECT_EQ(engine_error_display(core::math_error_with_code("canceled", "Stopped.")), "Stopped.");
}

TEST(AppErrors, StatementReplacesAnEarlierOne) {
  const AppError first = app_error_with_statement(new_app_error("invalid_expression", "Bad."), 2, "c = y");
  const AppError second = app_error_with_statement(first, 0, "");
  EXPECT_EQ(second.statement_index, 0U);
  EXPECT_EQ(second.statement_text, "");
  EXPECT_EQ(second.code, "invalid_expression");
  EXPECT_EQ(second.message, "Bad.");
}

}  // namespace
}  // namespace kelvra::app::errors_test
