/*
 * Checks the congruence solver by comparing its written JSON, or its error text, with literal
 * expectations. The helper runs one call from small integers and JSON arguments under a fresh
 * budget, so cases cannot use up each other's allowance. The tests go from whole records, through
 * tables of progressions and windows, to a modulus too large for int, and end by comparing the
 * dispatcher's output with that of a direct call.
 */
#include "core/integers/congruence.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/integers/testing/integer_operations.h"

namespace kelvra::core::congruence_test {
namespace {

using nlohmann::json;
using test_support::exact_integer_inputs;
using test_support::integer_outcome_text;
using test_support::run_integer_operation_text;

std::string congruence_text(int a, int b, int m, const json& arguments = json::object()) {
  ComputationBudget budget = start_computation_budget();
  return integer_outcome_text(integers_linear_congruence(a, b, m, read_integer_operation_arguments(arguments), budget));
}

TEST(IntegersLinearCongruence, WholeRecords) {
  // The certificate can be checked by hand: 6·2 + 10·(-1) = 2. The expected text lists its keys
  // alphabetically, not in the order the record declares them.
  EXPECT_EQ(congruence_text(6, 4, 10),
            R"({"a":"6","b":"4","certificate":{"gcd":"2","rule":"linear-congruence-v1","substitutionRemainder":"0",)"
            R"("u":"2","v":"-1"},"kind":"linearCongruence","latex":"x\\equiv 4\\pmod{5}","modulus":"10",)"
            R"("offset":"0","rows":[{"index":"0","value":"4"},{"index":"1","value":"9"}],)"
            R"("solutions":{"base":"4","count":"2","kind":"residueProgression","modulus":"10","period":"5"},)"
            R"("status":"exact"})");
  // No solutions: the window is never read.
  EXPECT_EQ(congruence_text(6, 3, 10, {{"count", "bad"}}),
            R"({"a":"6","b":"3","certificate":{"gcd":"2","obstructionRemainder":"1","rule":"linear-congruence-v1"},)"
            R"("kind":"linearCongruence","modulus":"10","solutions":{"kind":"empty"},"status":"exact"})");
  // With a = 0 the gcd is m itself, so b = 3 is left whole as the remainder modulo 7.
  EXPECT_EQ(json::parse(congruence_text(0, 3, 7))["certificate"]["obstructionRemainder"], "3");
  // The same bad count now fails, because 2 divides 4 and the rows are needed; the error prints as
  // its code, a colon and its message.
  EXPECT_EQ(congruence_text(6, 4, 10, {{"count", "bad"}}), "window_limit: Supply an integer row count.");
}

TEST(IntegersLinearCongruence, ProgressionsAndWindows) {
  struct Case {
    int a, b, m;
    json arguments;
    std::string base, period, count, rows;
  };
  // These cover negative a and b, a = 0 where every residue solves, modulus 1, and windows that
  // start late, start at the gcd (offset 2 with 2 solutions) or ask for no rows.
  const std::vector<Case> cases = {
      {-6, -4, 10, json::object(), "4", "5", "2", R"([{"index":"0","value":"4"},{"index":"1","value":"9"}])"},
      {0, 0, 3, json::object(), "0", "1", "3",
       R"([{"index":"0","value":"0"},{"index":"1","value":"1"},{"index":"2","value":"2"}])"},
      {5, 3, 1, json::object(), "0", "1", "1", R"([{"index":"0","value":"0"}])"},
      {6, 4, 10, {{"offset", "1"}}, "4", "5", "2", R"([{"index":"1","value":"9"}])"},
      {6, 4, 10, {{"offset", "2"}}, "4", "5", "2", "[]"},
      {6, 4, 10, {{"count", 0}}, "4", "5", "2", "[]"},
  };
  for (const Case& c : cases) {
    const json record = json::parse(congruence_text(c.a, c.b, c.m, c.arguments));
    const json& solutions = record["solutions"];
    // Joining the four parts into one string lets a single failure show the whole progression.
    EXPECT_EQ(solutions["base"].get<std::string>() + " " + solutions["period"].get<std::string>() + " " +
                  solutions["count"].get<std::string>() + " " + print_json_value(record["rows"]),
              c.base + " " + c.period + " " + c.count + " " + c.rows)
        << c.a << " " << c.b << " " << c.m;
    EXPECT_EQ(record["certificate"]["substitutionRemainder"], "0");
  }
  // More solutions than one window lists.
  const mpz_class m = mpz_class(1) << 100;
  ComputationBudget budget = start_computation_budget();
  // Here a = 2^99 and m = 2^100, so the gcd is 2^99, the period 2 and the base 0: row k holds 2k,
  // and the last listed row, 63, holds 126.
  auto solved = integers_linear_congruence(m / 2, 0, m, read_integer_operation_arguments(json::object()), budget);
  // Must stop the test on failure, since the next line dereferences the outcome.
  ASSERT_TRUE(solved);
  const json wide = write_json_value(*solved);
  EXPECT_EQ(wide["rows"].size(), 64u);
  EXPECT_EQ(wide["rows"][63], json({{"index", "63"}, {"value", "126"}}));
}

TEST(IntegersLinearCongruence, ThroughTheDispatcher) {
  const IntegerInputs inputs = exact_integer_inputs({{"a", "6"}, {"b", "4"}, {"m", "10"}});
  EXPECT_EQ(run_integer_operation_text(inputs, "integer_linear_congruence", {{"a", "a"}, {"b", "b"}, {"m", "m"}}),
            congruence_text(6, 4, 10));
}

}  // namespace
}  // namespace kelvra::core::congruence_test
