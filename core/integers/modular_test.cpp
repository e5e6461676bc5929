/*
 * Checks modular arithmetic and inverses through the operation dispatcher, so argument reading,
 * refusals and the JSON form are covered along with the numbers. Inputs are named exact integers,
 * and the arguments refer to them by name, while mode and exponent are literals. Most arithmetic
 * cases compare just the value; the others compare a whole record or an error line as text. One
 * case holds its own budget in order to read the operation count afterwards.
 */
#include "core/integers/modular.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/integers/testing/integer_operations.h"

namespace kelvra::core::modular_test {
namespace {

using nlohmann::json;
using test_support::exact_integer_inputs;
using test_support::run_integer_operation_text;

// Returns the value of a successful run, or the "code: message" line of a refused one, so that
// both kinds of case fit one comparison. A null exponent means the argument is left out
// altogether.
std::string modular_value(const std::string& mode, int a, int b, int m, const json& exponent = nullptr) {
  const IntegerInputs inputs =
      exact_integer_inputs({{"a", std::to_string(a)}, {"b", std::to_string(b)}, {"m", std::to_string(m)}});
  json arguments = {{"a", "a"}, {"b", "b"}, {"m", "m"}, {"mode", mode}};
  if (!exponent.is_null()) arguments["exponent"] = exponent;
  // Parsing with exceptions off yields a discarded value for an error line, which is not JSON.
  // That is how a refusal is recognized; the operation is then run again under a fresh budget to
  // get its text.
  const json answer = json::parse(run_integer_operation_text(inputs, "integer_modular", arguments), nullptr, false);
  if (answer.is_discarded()) return run_integer_operation_text(inputs, "integer_modular", arguments);
  return answer["value"].get<std::string>();
}

TEST(IntegersModular, ValuesInEveryMode) {
  EXPECT_EQ(modular_value("add", 5, 4, 7), "2");
  // Negative intermediates must land in 0 to m - 1: -3 becomes 4 here, and -15 becomes 6 in the
  // next case.
  EXPECT_EQ(modular_value("subtract", 2, 5, 7), "4");
  EXPECT_EQ(modular_value("multiply", -3, 5, 7), "6");
  EXPECT_EQ(modular_value("power", 3, 0, 7, "0"), "1");
  // (-2)^3 = -8, which is 6 modulo 7.
  EXPECT_EQ(modular_value("power", -2, 0, 7, "3"), "6");
  EXPECT_EQ(modular_value("power", 3, 0, 1000, "1000000"), "1");  // 3^100 = 1 mod 1000
  // Modulo 1 the only residue is 0, whatever the operands.
  for (const std::string mode : {"add", "subtract", "multiply"}) EXPECT_EQ(modular_value(mode, 5, 3, 1), "0");
  // A zeroth power multiplies nothing, so this 0 comes from reducing the starting 1.
  EXPECT_EQ(modular_value("power", 5, 3, 1, "0"), "0");
}

TEST(IntegersModular, RefusalsAndCertificate) {
  constexpr const char* kExponentLimit = "exponent_limit: Choose an exponent from zero to one million.";
  // One past the largest accepted exponent; the next case is one below the smallest.
  EXPECT_EQ(modular_value("power", 2, 0, 7, "1000001"), kExponentLimit);
  EXPECT_EQ(modular_value("power", 2, 0, 7, "-1"), kExponentLimit);
  // The exponent must be given as text: a JSON number is refused with the same words as a missing
  // one.
  EXPECT_EQ(modular_value("power", 2, 0, 7, 3), "integer_required: Supply exact exponent.");
  EXPECT_EQ(modular_value("power", 2, 0, 7), "integer_required: Supply exact exponent.");
  // Mode names are case-sensitive.
  EXPECT_EQ(modular_value("Add", 2, 0, 7), "operation_required: Choose add, subtract, multiply or power.");
  const IntegerInputs inputs = exact_integer_inputs({{"a", "2"}, {"m", "7"}});
  // Power mode reads no `b`.
  EXPECT_EQ(run_integer_operation_text(inputs, "integer_modular",
                                       {{"a", "a"}, {"m", "m"}, {"mode", "power"}, {"exponent", "10"}}),
            R"({"certificate":{"exponent":"10","rule":"modular-arithmetic-v1"},"kind":"modular","mode":"power",)"
            R"("modulus":"7","status":"exact","value":"2"})");
  // Both operands name the input a, so the sum is 2 + 2 = 4. The unused exponent leaves the value
  // alone but still shows in the certificate.
  EXPECT_EQ(run_integer_operation_text(inputs, "integer_modular",
                                       {{"a", "a"}, {"b", "a"}, {"m", "m"}, {"mode", "add"}, {"exponent", "5"}}),
            R"({"certificate":{"exponent":"5","rule":"modular-arithmetic-v1"},"kind":"modular","mode":"add",)"
            R"("modulus":"7","status":"exact","value":"4"})");
  // Unlike a power, an addition needs b, and the refusal names the missing input.
  EXPECT_EQ(run_integer_operation_text(inputs, "integer_modular", {{"a", "a"}, {"m", "m"}, {"mode", "add"}}),
            "input_required: Choose input b.");
}

TEST(IntegersModular, PowerChargesFourPerRound) {
  const IntegerInputs inputs = exact_integer_inputs({{"a", "2"}, {"m", "7"}});
  ComputationBudget budget = start_computation_budget();
  ASSERT_TRUE(integers_dispatch_operation(
      inputs, "integer_modular",
      read_integer_operation_arguments({{"a", "a"}, {"m", "m"}, {"mode", "power"}, {"exponent", "1000000"}}), budget));
  // 1,000,000 lies between 2^19 and 2^20, so it has 20 bits and takes 20 rounds of four
  // operations. The remaining one is charged outside the power loop.
  EXPECT_EQ(budget.integer_operations, 1u + 4u * 20u);
}

TEST(IntegersModularInverse, WholeRecordsAndModuli) {
  const IntegerInputs inputs = exact_integer_inputs(
      {{"three", "3"}, {"m3", "-3"}, {"four", "4"}, {"zero", "0"}, {"seven", "7"}, {"six", "6"}, {"five", "5"},
       {"one", "1"}, {"m7", "-7"}});
  // In each record u and v satisfy a * u + m * v = gcd: for 4 and 6, 4 * (-1) + 6 * 1 = 2, so
  // there is no inverse and value is null. For -3 and 7, u = 2 is already in range and becomes the
  // value unchanged. The last three rows separate two refusals: modulus 1 is positive yet too
  // small for an inverse, while 0 and -7 fail the general positivity rule.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"three", "seven",
       R"({"a":"3","certificate":{"rule":"bezout-inverse-v1"},"exists":true,"gcd":"1","kind":"inverse",)"
       R"("modulus":"7","status":"exact","u":"-2","v":"1","value":"5"})"},
      {"four", "six",
       R"({"a":"4","certificate":{"rule":"bezout-inverse-v1"},"exists":false,"gcd":"2","kind":"inverse",)"
       R"("modulus":"6","status":"exact","u":"-1","v":"1","value":null})"},
      {"zero", "five",
       R"({"a":"0","certificate":{"rule":"bezout-inverse-v1"},"exists":false,"gcd":"5","kind":"inverse",)"
       R"("modulus":"5","status":"exact","u":"0","v":"1","value":null})"},
      {"m3", "seven",
       R"({"a":"-3","certificate":{"rule":"bezout-inverse-v1"},"exists":true,"gcd":"1","kind":"inverse",)"
       R"("modulus":"7","status":"exact","u":"2","v":"1","value":"2"})"},
      {"three", "one", "modulus_domain: An inverse requires a modulus of at least two."},
      {"three", "zero", "modulus_domain: Choose a positive modulus."},
      {"three", "m7", "modulus_domain: Choose a positive modulus."},
  };
  for (const auto& [a, m, expected] : cases) {
    EXPECT_EQ(run_integer_operation_text(inputs, "integer_inverse", {{"a", a}, {"m", m}}), expected) << a << m;
  }
}

}  // namespace
}  // namespace kelvra::core::modular_test
