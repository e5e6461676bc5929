/*
 * Checks Euclidean division at two levels: the C++ function on small ints, then the operations for
 * division, residue, divisibility and multiples, called by name with JSON arguments. For the
 * operations, the inputs are first bound to names such as "m17", and the arguments refer to
 * operands by those names. Each answer is compared as one whole text, so key order, escaping and
 * error wording are pinned along with the numbers.
 */
#include "core/integers/division.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/integers/testing/integer_operations.h"

namespace kelvra::core::division_test {
namespace {

using nlohmann::json;
using test_support::exact_integer_inputs;
using test_support::run_integer_operation_text;

TEST(IntegersEuclideanDivide, RemainderIsNeverNegative) {
  // The four sign pairs of 17 and 5 fix the convention 0 <= r < |b|. For -17 by 5 the quotient is
  // -4 with remainder 3, where C++ int division would give -3 and -2; for -17 by -5 it is 4 with
  // 3.
  const std::vector<std::tuple<int, int, int, int>> cases = {
      {17, 5, 3, 2}, {-17, 5, -4, 3}, {17, -5, -3, 2}, {-17, -5, 4, 3}, {0, 7, 0, 0}, {-1, 1, -1, 0}};
  for (const auto& [a, b, q, r] : cases) {
    auto divided = integers_euclidean_divide(a, b);
    // The lines below dereference the outcome, so a failed division has to end the test here.
    ASSERT_TRUE(divided) << a << " " << b;
    EXPECT_EQ(divided->q, q) << a << " " << b;
    EXPECT_EQ(divided->r, r) << a << " " << b;
  }
  EXPECT_EQ(integers_euclidean_divide(7, 0).error(),
            math_error_with_code("undefined_operation", "Division by zero is undefined."));
}

TEST(IntegerDivisionOperations, WholeRecords) {
  const IntegerInputs inputs = exact_integer_inputs(
      {{"m17", "-17"}, {"five", "5"}, {"m5", "-5"}, {"zero", "0"}, {"seven", "7"}, {"m1", "-1"}, {"one", "1"},
       {"m3", "-3"}, {"three", "3"}, {"twelve", "12"}, {"m7", "-7"}});
  // A failed operation appears as "code: message" instead of a JSON record. In the divisibility
  // cases a is the divisor and b the dividend: 3 into -7 leaves 2, because -7 = 3·(-3) + 2, and
  // the quotient is then null. A zero divisor is an answer here, not an error: 0 divides 0 with
  // quotient 0, but leaves -5 as the remainder of -5.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"integer_division", R"({"a":"m17","b":"five"})",
       R"({"a":"-17","b":"5","certificate":{"rule":"euclidean-division-v1"},"kind":"division",)"
       R"("latex":"-17=5\\cdot(-4)+3","q":"-4","r":"3","status":"exact"})"},
      {"integer_division", R"({"a":"m17","b":"m5"})",
       R"({"a":"-17","b":"-5","certificate":{"rule":"euclidean-division-v1"},"kind":"division",)"
       R"("latex":"-17=-5\\cdot(4)+3","q":"4","r":"3","status":"exact"})"},
      {"integer_division", R"({"a":"seven","b":"zero"})", "undefined_operation: Division by zero is undefined."},
      {"integer_residue", R"({"a":"m17","m":"five"})",
       R"({"a":"-17","kind":"residue","latex":"-17\\equiv 3\\pmod{5}","modulus":"5","q":"-4","status":"exact",)"
       R"("value":"3"})"},
      {"integer_residue", R"({"a":"m1","m":"one"})",
       R"({"a":"-1","kind":"residue","latex":"-1\\equiv 0\\pmod{1}","modulus":"1","q":"-1","status":"exact",)"
       R"("value":"0"})"},
      {"integer_divisibility", R"({"a":"zero","b":"zero"})",
       R"({"a":"0","b":"0","holds":true,"kind":"divisibility","quotient":"0","remainder":"0","status":"exact"})"},
      {"integer_divisibility", R"({"a":"zero","b":"m5"})",
       R"({"a":"0","b":"-5","holds":false,"kind":"divisibility","quotient":null,"remainder":"-5","status":"exact"})"},
      {"integer_divisibility", R"({"a":"m3","b":"twelve"})",
       R"({"a":"-3","b":"12","holds":true,"kind":"divisibility","quotient":"-4","remainder":"0","status":"exact"})"},
      {"integer_divisibility", R"({"a":"three","b":"m7"})",
       R"({"a":"3","b":"-7","holds":false,"kind":"divisibility","quotient":null,"remainder":"2","status":"exact"})"},
      {"integer_multiples", R"({"n":"five","start":"-2","count":3})",
       R"({"count":3,"input":"5","kind":"multiples","rows":[)"
       R"({"index":"-2","value":{"latex":"-10","status":"exact","value":"-10"}},)"
       R"({"index":"-1","value":{"latex":"-5","status":"exact","value":"-5"}},)"
       R"({"index":"0","value":{"latex":"0","status":"exact","value":"0"}}],"start":"-2","status":"exact"})"},
      {"integer_multiples", R"({"n":"five","start":"9","count":0,"offset":"4"})",
       R"({"count":0,"input":"5","kind":"multiples","rows":[],"start":"9","status":"exact"})"},
  };
  for (const auto& [name, arguments, expected] : cases) {
    EXPECT_EQ(run_integer_operation_text(inputs, name, json::parse(arguments)), expected) << name << arguments;
  }
}

TEST(IntegerDivisionOperations, MultiplesPastTheBoundStayRows) {
  // 3·2^254 still fits in 256 bits, while 4·2^254 = 2^256 needs 257. The two rows therefore fall
  // on either side of the bound, and the second carries a diagnostic while the record around it
  // stays "exact".
  const mpz_class two_254 = mpz_class(1) << 254;
  const IntegerInputs inputs = exact_integer_inputs({{"n", two_254.get_str()}});
  // The budget is created here and passed in so that its counter can be read after the call.
  ComputationBudget budget = start_computation_budget();
  const std::string answer =
      run_integer_operation_text(inputs, "integer_multiples", json::parse(R"({"n":"n","start":"3","count":2})"), budget);
  // A gmpxx product is an expression template, so it is made an mpz_class before its text is
  // taken.
  const std::string three = mpz_class(3 * two_254).get_str();
  EXPECT_EQ(answer, R"({"count":2,"input":")" + two_254.get_str() + R"(","kind":"multiples","rows":[)" +
                        R"({"index":"3","value":{"latex":")" + three + R"(","status":"exact","value":")" + three +
                        R"("}},{"index":"4","value":{"diagnostic":{"code":"computation_limit",)" +
                        R"("message":"The exact result exceeds 256 bits."},"status":"limitExceeded"}}],)" +
                        R"("start":"3","status":"exact"})");
  // One for the request, two per row.
  EXPECT_EQ(budget.integer_operations, 5u);
}

}  // namespace
}  // namespace kelvra::core::division_test
