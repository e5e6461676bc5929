#include "app/exact_inputs/request_inputs.h"
#include "app/exact_inputs/value_expressions.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/identity/geometry.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/testing/exact_values.h"
#include "core/functions/testing/read_values.h"

namespace kelvra::app {
namespace {

using core::testing::exact_shape;
using core::testing::fx_read;

// `levels` arrays inside each other, the innermost holding 0.
nlohmann::json nested_arrays(std::size_t levels) {
  nlohmann::json value = 0;
  for (std::size_t i = 0; i < levels; ++i) value = nlohmann::json::array({std::move(value)});
  return value;
}

TEST(FunctionInputValue, TypedTextIsEvaluatedExactly) {
  core::ComputationBudget budget = core::start_computation_budget();
  auto value = read_function_input_value("1/2 + 1/3", budget);
  ASSERT_TRUE(value) << value.error().message;
  EXPECT_EQ(exact_shape(*value), "5/6");
}

TEST(FunctionInputValue, MeasuredRecordIsAnsweredAsRead) {
  core::ComputationBudget budget = core::start_computation_budget();
  const core::FunctionExpr measured = fx_read("approx(1.5, 0.1) + 1");
  auto value = read_function_input_value(core::wire_write_function_expr_value(measured), budget);
  ASSERT_TRUE(value) << value.error().message;
  EXPECT_EQ(*value, measured);
}

TEST(FunctionInputValue, RefusalsKeepTheirCodes) {
  // 1 + 1 + ... with 65 ones: 129 nodes, one past the input limit.
  core::FunctionExpr long_sum = core::testing::fx_num(1);
  for (int i = 0; i < 64; ++i) long_sum = core::testing::fx_add(std::move(long_sum), core::testing::fx_num(1));
  const struct {
    const char* label;
    nlohmann::json value;
    const char* code;
  } cases[] = {
      {"typed text that does not read", "1 +", "invalid_expression"},
      {"record of 129 nodes", core::wire_write_function_expr_value(long_sum), "expression_limit"},
      {"record of no kind", nlohmann::json{{"value", 1}}, "invalid_data"},
      {"number", 3, "invalid_data"},
      {"record nested past the codec's limit", nested_arrays(200), "invalid_data"},
      {"exact value that does not evaluate", "1/0", "undefined_expression"},
  };
  for (const auto& c : cases) {
    core::ComputationBudget budget = core::start_computation_budget();
    auto value = read_function_input_value(c.value, budget);
    ASSERT_FALSE(value) << c.label;
    EXPECT_EQ(value.error().code, c.code) << c.label << ": " << value.error().message;
  }
}

TEST(RequestNesting, TheCodecsDepthPassesAndOneMoreLevelIsRefused) {
  EXPECT_TRUE(require_json_nesting_limit(nested_arrays(127)));
  EXPECT_TRUE(require_json_nesting_limit(nlohmann::json{{"a", nested_arrays(126)}}));
  EXPECT_EQ(require_json_nesting_limit(nested_arrays(128)).error(), invalid_data_error());
  EXPECT_EQ(require_json_nesting_limit(nlohmann::json{{"a", nested_arrays(127)}}).error(), invalid_data_error());
}

TEST(ResponseSize, TheLimitItselfPassesAndOneByteMoreIsRefused) {
  // A text of n bytes is written with its two quotes.
  const nlohmann::json at_limit = std::string(kAnswerBytesMax - 2, 'x');
  auto kept = check_response_size(at_limit);
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, at_limit);

  auto refused = check_response_size(std::string(kAnswerBytesMax - 1, 'x'));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "result_limit");
  EXPECT_EQ(refused.error().message, "This result exceeds the 256 KiB response limit.");

  // The length is the written text's: each newline is written as two bytes.
  static_assert(kAnswerBytesMax % 2 == 0);
  EXPECT_TRUE(check_response_size(std::string((kAnswerBytesMax - 2) / 2, '\n')));
  EXPECT_EQ(check_response_size(std::string(kAnswerBytesMax / 2, '\n')).error().code, "result_limit");

  EXPECT_EQ(check_response_size(nested_arrays(128)).error(), invalid_data_error());
}

TEST(ReferenceListed, BothTextsMustBeEqual) {
  const std::vector<ItemRef> listed{{"f", "f-v1"}, {"g", "g-v1"}};
  EXPECT_TRUE(reference_listed(ItemRef{"g", "g-v1"}, listed));
  EXPECT_FALSE(reference_listed(ItemRef{"g", "g-v2"}, listed));
  EXPECT_FALSE(reference_listed(ItemRef{"h", "g-v1"}, listed));
  EXPECT_FALSE(reference_listed(ConstructionRef{"c", "c-v"}, {ConstructionRef{"c", "c-V"}}));
  EXPECT_TRUE(reference_listed(ScopeRef{"s", "s@1"}, {ScopeRef{"t", "t@1"}, ScopeRef{"s", "s@1"}}));
}

}  // namespace
}  // namespace kelvra::app
