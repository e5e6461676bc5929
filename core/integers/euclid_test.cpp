/*
 * Tests the Euclid trace and the record built from it, mostly by comparing complete JSON texts.
 * One table of steps for 240 and 46 serves three input pairs, because swapping the inputs or
 * changing a sign alters only the coefficients and not the divisions. Further tests cover zero
 * inputs, equal magnitudes, an lcm past the bound and the charge made for each step.
 */
#include "core/integers/euclid.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/integers/testing/integer_operations.h"

namespace kelvra::core::euclid_test {
namespace {

using nlohmann::json;
using test_support::exact_integer_inputs;
using test_support::integer_outcome_text;

// One expected row, held as pointers to string literals so that the table below can be constexpr.
struct Step {
  const char* a;
  const char* b;
  const char* q;
  const char* r;
  const char* u;
  const char* v;
};

// The steps of 240 by 46, with u and v for the inputs (240, 46).
constexpr std::array<Step, 5> kSteps240And46 = {{
    {"240", "46", "5", "10", "1", "-5"},
    {"46", "10", "4", "6", "-4", "21"},
    {"10", "6", "1", "4", "5", "-26"},
    {"6", "4", "1", "2", "-9", "47"},
    {"4", "2", "2", "0", "23", "-120"},
}};

std::string negated(const std::string& text) {
  // Zero has no signed form in the output, so it must not become "-0".
  if (text == "0") return text;
  return text.front() == '-' ? text.substr(1) : "-" + text;
}

// The record of the steps above for inputs that are (240, 46) swapped
// and/or with the first sign changed.
std::string expected_record(const std::string& a, const std::string& b, bool swapped, bool negate_first) {
  std::string rows;
  for (const Step& step : kSteps240And46) {
    std::string u = step.u;
    std::string v = step.v;
    // The sign change comes before the swap because the table's u always belongs to 240, wherever
    // 240 stands among the inputs.
    if (negate_first) u = negated(u);
    if (swapped) std::swap(u, v);
    if (!rows.empty()) rows += ",";
    // Inside a raw string the two backslashes stay two characters, which is how JSON text escapes
    // the single backslash of \cdot.
    rows += R"({"a":")" + std::string(step.a) + R"(","b":")" + step.b + R"(","latex":")" + step.a + "=" + step.q +
            R"(\\cdot )" + step.b + "+" + step.r + R"(","q":")" + step.q + R"(","r":")" + step.r + R"(","u":")" +
            u + R"(","v":")" + v + R"("})";
  }
  // The final pair is that of the row with remainder 2, the gcd, not of the last row, whose
  // remainder is 0.
  std::string u = negate_first ? "9" : "-9";
  std::string v = "47";
  if (swapped) std::swap(u, v);
  // The gcd 2 and the lcm 240·46 / 2 = 5520 are fixed in the text, as neither depends on order or
  // sign.
  return R"({"a":")" + a + R"(","b":")" + b +
         R"(","certificate":{"rule":"euclidean-bezout-v1","version":1,"zeroPairConvention":false},"gcd":"2",)" +
         R"("kind":"euclid","latex":"\\gcd()" + a + "," + b + R"()=2","lcm":{"latex":"5520","status":"exact",)" +
         R"("value":"5520"},"normalization":{"absolute":true,"swapped":)" + (swapped ? "true" : "false") +
         R"(},"rows":[)" + rows + R"(],"status":"exact","u":")" + u + R"(","v":")" + v + R"("})";
}

std::string euclid_text(const mpz_class& a, const mpz_class& b) {
  // A new budget for each call keeps the charges of one case out of the next.
  ComputationBudget budget = start_computation_budget();
  return integer_outcome_text(integers_euclid(a, b, budget));
}

TEST(IntegersEuclid, RowsAndCoefficientsFollowTheInputs) {
  EXPECT_EQ(euclid_text(240, 46), expected_record("240", "46", false, false));
  EXPECT_EQ(euclid_text(46, 240), expected_record("46", "240", true, false));
  EXPECT_EQ(euclid_text(-240, 46), expected_record("-240", "46", false, true));
}

TEST(IntegersEuclid, ZeroesAndEqualMagnitudes) {
  // Two zeros take no step. Their signs are 0, so both coefficients become 0, and 0 < 0 is false,
  // so nothing is swapped.
  EXPECT_EQ(euclid_text(0, 0),
            R"({"a":"0","b":"0","certificate":{"rule":"euclidean-bezout-v1","version":1,"zeroPairConvention":true},)"
            R"("gcd":"0","kind":"euclid","latex":"\\gcd(0,0)=0","lcm":{"latex":"0","status":"exact","value":"0"},)"
            R"("normalization":{"absolute":true,"swapped":false},"rows":[],"status":"exact","u":"0","v":"0"})");
  ComputationBudget budget = start_computation_budget();
  // A zero input leaves no steps, and the other input's sign becomes its coefficient: -5·(-1) = 5.
  // For 6 and -6 the single step ends with the gcd as the second magnitude, hence x = 0 and y =
  // -1.
  const std::vector<std::tuple<int, int, std::string, std::string, std::string, bool, std::size_t>> cases = {
      {-5, 0, "5", "-1", "0", false, 0}, {0, 7, "7", "0", "1", true, 0}, {6, -6, "6", "0", "-1", false, 1}};
  for (const auto& [a, b, gcd, x, y, swapped, rows] : cases) {
    auto trace = integers_euclid_trace(a, b, budget);
    ASSERT_TRUE(trace) << a << " " << b;
    EXPECT_EQ(trace->gcd.get_str() + " " + trace->x.get_str() + " " + trace->y.get_str(), gcd + " " + x + " " + y);
    EXPECT_EQ(trace->swapped, swapped);
    EXPECT_EQ(trace->rows.size(), rows);
  }
  // The row's pair differs from the final one because it describes the remainder 0: 6·1 + (-6)·1 =
  // 0.
  const json six = write_json_value(*integers_euclid(6, -6, budget));
  EXPECT_EQ(print_json_value(six["rows"]),
            R"([{"a":"6","b":"6","latex":"6=1\\cdot 6+0","q":"1","r":"0","u":"1","v":"1"}])");
  EXPECT_EQ(six["lcm"]["value"], "6");
  EXPECT_EQ(print_json_value(write_json_value(*integers_euclid(-5, 0, budget))["lcm"]),
            R"({"latex":"0","status":"exact","value":"0"})");
}

TEST(IntegersEuclid, AnLcmPastTheBoundLeavesTheRecordExact) {
  // Neighbouring integers are coprime, so the lcm is their product, about 2^400, while the gcd is
  // 1 = -a + (a + 1) with tiny coefficients.
  const mpz_class a = mpz_class(1) << 200;
  ComputationBudget budget = start_computation_budget();
  auto euclid = integers_euclid(a, a + 1, budget);
  ASSERT_TRUE(euclid);
  const json record = write_json_value(*euclid);
  EXPECT_EQ(record["status"], "exact");
  EXPECT_EQ(print_json_value(record["lcm"]),
            R"({"diagnostic":{"code":"computation_limit","message":"The exact result exceeds 256 bits."},)"
            R"("status":"limitExceeded"})");
  EXPECT_EQ(record["u"], "-1");
  EXPECT_EQ(record["v"], "1");
}

TEST(IntegersEuclid, EachStepChargesEightOperations) {
  ComputationBudget budget = start_computation_budget();
  ASSERT_TRUE(integers_euclid_trace(240, 46, budget));
  // Five rows at 8 operations each.
  EXPECT_EQ(budget.integer_operations, 40u);
  // Setting the counter directly leaves room for exactly one step. 4 by 2 needs just that one and
  // reaches the limit without passing it; the first step of the next trace then fails.
  budget.integer_operations = kBudgetIntegerOperationLimit - 8;
  ASSERT_TRUE(integers_euclid_trace(4, 2, budget));  // one step, up to the limit
  EXPECT_EQ(integers_euclid_trace(240, 46, budget).error().message,
            "Integer calculation reached one million operations.");
}

}  // namespace
}  // namespace kelvra::core::euclid_test
