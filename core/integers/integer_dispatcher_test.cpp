/*
 * Pins down how the dispatcher refuses requests: the defaults and limits of a row window, which of
 * several bad arguments is reported, and what a request costs. Outcomes are turned into text, so
 * each case is a request paired with the exact answer expected. Many cases carry two faults or a
 * fault beside good arguments, since it is the order of the checks that is being tested.
 */
#include "core/integers/integer_dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/integers/testing/integer_operations.h"

namespace kelvra::core::integer_dispatcher_test {
namespace {

using nlohmann::json;
using test_support::exact_integer_inputs;
using test_support::run_integer_operation_text;

// Turns either outcome into one string, "offset,count" or "code: message", so accepted and refused
// windows fit in one table.
std::string window_text(const json& arguments) {
  auto window = read_integer_window(read_integer_operation_arguments(arguments));
  if (!window) return window.error().code + ": " + window.error().message;
  return window->offset.get_str() + "," + std::to_string(window->count);
}

TEST(ReadIntegerWindow, OffsetAndCount) {
  // Each case pairs a request with its window or refusal. Leading zeros are accepted ("0007" is
  // 7), and 256 and 257 stand on the two sides of the count limit. 2.0 is refused although its
  // value is whole, because it is not a JSON integer.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({})", "0,64"},
      {R"({"offset":"0007","count":0})", "7,0"},
      {R"({"count":256})", "0,256"},
      {R"({"count":257})", "window_limit: Choose a nonnegative offset and at most 256 rows."},
      {R"({"count":"10"})", "window_limit: Supply an integer row count."},
      {R"({"count":-1})", "window_limit: Supply an integer row count."},
      {R"({"count":2.0})", "window_limit: Supply an integer row count."},
      {R"({"count":null})", "window_limit: Supply an integer row count."},
      {R"({"offset":"-1"})", "window_limit: Choose a nonnegative offset and at most 256 rows."},
      // The range test comes first: a negative offset outranks a bad count.
      {R"({"offset":"-1","count":"x"})", "window_limit: Choose a nonnegative offset and at most 256 rows."},
      {R"({"offset":3})", "integer_required: Supply exact offset."},
      {R"({"offset":null})", "integer_required: Supply exact offset."},
      {R"({"offset":"1.5"})", "integer_required: Supply a signed decimal integer."},
  };
  for (const auto& [arguments, expected] : cases) {
    EXPECT_EQ(window_text(json::parse(arguments)), expected) << arguments;
  }
}

TEST(IntegersDispatchOperation, NamesAndTheFirstFailingArgument) {
  // The input "zero" exists, so a case that uses it as modulus gets past the lookup and fails at
  // the test for a positive modulus.
  const IntegerInputs inputs = exact_integer_inputs({{"x", "12"}, {"zero", "0"}});
  // Each case holds the operation's name, its request and the refusal expected.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"Integer_division", R"({"a":"x","b":"x"})", "operation_unavailable: Choose a registered integer operation."},
      {"integer_division ", R"({"a":"x","b":"x"})", "operation_unavailable: Choose a registered integer operation."},
      // `a` is read before `m`: its failure outranks the zero modulus.
      {"integer_residue", R"({"a":"nowhere","m":"zero"})",
       "input_required: Choose an input from this Numbers item."},
      {"integer_residue", R"({"a":"x","m":"zero"})", "modulus_domain: Choose a positive modulus."},
      {"integer_modular", R"({})", "input_required: Choose input m."},
      {"integer_inverse", R"({"a":"x","m":"zero"})", "modulus_domain: Choose a positive modulus."},
      {"integer_linear_congruence", R"({"a":"x","b":"x","m":"zero"})", "modulus_domain: Choose a positive modulus."},
      // The key alone selects the two-number form.
      {"integer_divisors", R"({"a":null,"n":"x"})", "input_required: Choose input a."},
      {"integer_multiples", R"({"n":"x"})", "integer_required: Supply exact start."},
      {"integer_multiples", R"({"n":"x","start":1})", "integer_required: Supply exact start."},
      {"integer_multiples", R"({"n":"x","start":"1","offset":"-1"})",
       "window_limit: Choose a nonnegative offset and at most 256 rows."},
      {"integer_primality", R"({"n":5})", "input_required: Choose input n."},
      {"check_integer_claim", R"({})", "claim_required: Choose a claim kind."},
  };
  for (const auto& [name, arguments, expected] : cases) {
    // The name and the request are printed on a mismatch, since the cases share this one line.
    EXPECT_EQ(run_integer_operation_text(inputs, name, json::parse(arguments)), expected) << name << arguments;
  }
}

TEST(IntegersDispatchOperation, ChargesOneOperationPerRequest) {
  const IntegerInputs inputs = exact_integer_inputs({{"x", "12"}});
  ComputationBudget budget = start_computation_budget();
  // Leaves room for exactly one more charge.
  budget.integer_operations = kBudgetIntegerOperationLimit - 1;
  // The unknown name uses up that last operation, and is still answered as unknown because
  // reaching the limit is allowed.
  EXPECT_EQ(run_integer_operation_text(inputs, "no_such", json::object(), budget),
            "operation_unavailable: Choose a registered integer operation.");
  EXPECT_EQ(budget.integer_operations, kBudgetIntegerOperationLimit);
  // The empty request would be refused for its missing `a`, but the charge fails first, so the
  // limit is what gets reported.
  EXPECT_EQ(run_integer_operation_text(inputs, "integer_division", json::object(), budget),
            "computation_limit: Integer calculation reached one million operations.");
  ComputationBudget canceled = start_computation_budget();
  // The flag is set before the request begins, so the cancel too is reported ahead of the missing
  // `a`.
  canceled.cancel_flag->store(true);
  EXPECT_EQ(run_integer_operation_text(inputs, "integer_division", json::object(), canceled),
            "canceled: The calculation was canceled.");
}

}  // namespace
}  // namespace kelvra::core::integer_dispatcher_test
