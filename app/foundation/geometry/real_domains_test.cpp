/*
 * Checks that typed text and written records lead to the same domain, and that each kind of
 * refusal carries its own error code.
 */
#include "app/foundation/geometry/real_domains.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/functions/function_builders.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/testing/read_values.h"

namespace kelvra::app {
namespace {

using core::testing::fx_read;

// The two flags include both end points, so closed("0", "1") is the interval [0, 1].
core::Interval closed(std::string_view lower, std::string_view upper) {
  return core::Interval{fx_read(lower), fx_read(upper), true, true};
}

TEST(RealDomains, TextAndRecordGiveOneNormalForm) {
  core::ComputationBudget budget = core::start_computation_budget();
  auto whole = read_real_domain_value("R", budget);
  ASSERT_TRUE(whole) << whole.error().message;
  EXPECT_EQ(*whole, core::domain_whole_line());

  // The doubled backslash is C++ escaping; the reader receives R\{0}, the line without zero.
  auto punctured = read_real_domain_value("R\\{0}", budget);
  ASSERT_TRUE(punctured) << punctured.error().message;
  EXPECT_EQ(punctured->excluded_points, std::vector<core::FunctionExpr>{fx_read("0")});

  // Out of order and overlapping: merged and sorted.
  core::RealDomain record;
  // [0, 1] and [1/2, 2] overlap, and [2, 3] touches them at 2, so one interval from 0 to 3
  // remains.
  record.intervals = {closed("2", "3"), closed("0", "1"), closed("1/2", "2")};
  auto merged = read_real_domain_value(core::wire_write_real_domain_value(record), budget);
  ASSERT_TRUE(merged) << merged.error().message;
  auto text = read_real_domain_value("[0, 3]", budget);
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*merged, *text);
}

TEST(RealDomains, RefusalsKeepTheirCause) {
  core::RealDomain many;
  // Gives [0, 1], [2, 3] and so on up to [32, 33]. The gaps between them mean that merging could
  // not bring the count below 17.
  for (int i = 0; i < 17; ++i) many.intervals.push_back(closed(std::to_string(2 * i), std::to_string(2 * i + 1)));
  struct Case {
    nlohmann::json value;
    const char* code;
  };
  const Case cases[] = {
      {nullptr, "invalid_data"},
      {3, "invalid_data"},
      {true, "invalid_data"},
      {nlohmann::json::array({1, 2}), "invalid_data"},
      {nlohmann::json{{"intervals", "R"}}, "invalid_data"},
      {"[1, 0]", "invalid_domain"},
      {core::wire_write_real_domain_value(many), "domain_limit"},
  };
  for (const Case& c : cases) {
    // Each case gets its own budget, so work spent on one cannot change the result of the next.
    core::ComputationBudget budget = core::start_computation_budget();
    auto read = read_real_domain_value(c.value, budget);
    // The dump is cut to 80 characters because the record with 17 intervals would flood the
    // failure message.
    ASSERT_FALSE(read) << c.value.dump().substr(0, 80);
    EXPECT_EQ(read.error().code, c.code) << c.value.dump().substr(0, 80);
  }
  core::ComputationBudget budget = core::start_computation_budget();
  EXPECT_EQ(read_real_domain_value(nullptr, budget).error().message,
            "The notebook command or stored record is invalid.");
}

}  // namespace
}  // namespace kelvra::app
