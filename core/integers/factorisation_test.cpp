/*
 * Checks trial-division factorisation, and the divisor lists built on it, by comparing JSON
 * records or refusal texts with expected strings. Small helpers build the expected factorisation
 * record from the parts that vary, so a case states the number, its factors and where the search
 * stopped. Searches that end at a limit or a cancel are also checked through the counters of the
 * ComputationBudget they were given. Those counters carry on from call to call, so a test that
 * needs a full allowance starts a new budget.
 */
#include "core/integers/factorisation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/integers/primality.h"
#include "core/integers/testing/integer_operations.h"
#include "core/testing/manual_budget_clock.h"

namespace kelvra::core::factorisation_test {
namespace {

// A clock that stands still: each search meets its own counters' limits,
// however long a busy machine takes to reach them.
const test_support::ManualBudgetClock kStillClock;

using nlohmann::json;
using test_support::exact_integer_inputs;
using test_support::integer_outcome_text;
using test_support::run_integer_operation_text;

// Each call starts its own budget, so trials spent on one number cannot shorten the search for the
// next. A record comes back as its JSON text and a refusal as "code: message", so one string
// comparison covers both.
std::string factorise_text(const mpz_class& n) {
  ComputationBudget budget = start_computation_budget(kStillClock);
  return integer_outcome_text(integers_factorise(n, budget));
}

// `excluded_below` is the candidate the search stood at when it took the base as prime. A base
// found by division carries itself (the 3 of 18 gives "3"). A base left over at the end carries
// the candidate whose square passed it: 97 gives "11", as 11² = 121 > 97.
std::string factor(const std::string& base, int exponent, const std::string& excluded_below) {
  return R"({"base":")" + base + R"(","exponent":)" + std::to_string(exponent) +
         R"(,"primeCertificate":{"excludedBelow":")" + excluded_below + R"(","rule":"trial-division-v1"}})";
}

// The comparison is of text, so the keys must stand in sorted order here. `latex` is pasted into
// JSON text and must arrive with its backslashes already doubled. The sign lives in `unit`, so the
// verified product is the absolute value: "-360" gives "360".
std::string complete_record(const std::string& n, int unit, const std::string& factors, const std::string& latex,
                            int trials, const std::string& next) {
  return R"({"cofactor":"1","complete":true,"factors":[)" + factors + R"(],"input":")" + n +
         R"(","kind":"factorisation","latex":")" + latex + R"(","search":{"limit":100000,"nextCandidate":")" + next +
         R"(","trials":)" + std::to_string(trials) + R"(},"status":"exact","unit":)" + std::to_string(unit) +
         R"(,"verifiedProduct":")" + (n.front() == '-' ? n.substr(1) : n) + R"("})";
}

TEST(IntegersFactorise, CompleteRecords) {
  // Two trials at 2 take 12 to 6 and then to 3. Now 2² = 4 > 3, so 3 is prime while the candidate
  // is still 2.
  EXPECT_EQ(factorise_text(12), complete_record("12", 1, factor("2", 2, "2") + "," + factor("3", 1, "2"),
                                                R"(12=2^{2}\\cdot 3^{1})", 2, "2"));
  // For 1 and -1 there is nothing to divide: no factors, no trials, and the record still counts as
  // complete.
  EXPECT_EQ(factorise_text(-1), complete_record("-1", -1, "", "-1=-1", 0, "2"));
  EXPECT_EQ(factorise_text(1), complete_record("1", 1, "", "1=1", 0, "2"));
  // After 2 the candidates are the odd numbers, prime or not: 2, 3, 5, 7 and 9 make the five
  // trials.
  EXPECT_EQ(factorise_text(97), complete_record("97", 1, factor("97", 1, "11"), "97=97^{1}", 5, "11"));
  // The last prime joins the entry its division made.
  EXPECT_EQ(factorise_text(18), complete_record("18", 1, factor("2", 1, "2") + "," + factor("3", 2, "3"),
                                                R"(18=2^{1}\\cdot 3^{2})", 3, "3"));
  // Six trials: 2 divides three times (360 to 45) and then fails, 3 divides twice (45 to 5), and
  // 3² = 9 > 5 leaves 5 as the last prime.
  EXPECT_EQ(factorise_text(-360),
            complete_record("-360", -1, factor("2", 3, "2") + "," + factor("3", 2, "3") + "," + factor("5", 1, "3"),
                            R"(-360=-2^{3}\\cdot 3^{2}\\cdot 5^{1})", 6, "3"));
  EXPECT_EQ(factorise_text(0), "undefined_operation: Zero has no prime factorisation.");
}

TEST(IntegersFactorise, TheCandidateLimitLeavesACofactor) {
  // These are the primes 2^40 + 15 and 2^40 - 87, both far above the last candidate the limit
  // allows.
  const mpz_class p("1099511627791");
  const mpz_class q("1099511627689");
  ComputationBudget budget = start_computation_budget(kStillClock);
  const mpz_class n = -2 * p * q;
  auto record = integers_factorise(n, budget);
  ASSERT_TRUE(record);
  const std::string c = mpz_class(p * q).get_str();
  // The 2 takes two trials, one that divides and one that fails. The other 99,998 go to the odd
  // numbers from 3 to 199,997, so 199,999 is next. The verified product covers the factors found,
  // here 2, and leaves out the cofactor.
  EXPECT_EQ(print_json_value(write_json_value(*record)),
            R"({"cofactor":")" + c + R"(","complete":false,"factors":[)" + factor("2", 1, "2") + R"(],"input":")" +
                n.get_str() + R"(","kind":"factorisation","latex":")" + n.get_str() + R"(=-2\\cdot )" + c +
                R"(","search":{"limit":100000,"nextCandidate":"199999","trials":100000},"status":"partial",)"
                R"("unit":-1,"verifiedProduct":"2"})");
  // The pass that finds the trials spent is charged too.
  EXPECT_EQ(budget.integer_operations, 300'003u);
  EXPECT_EQ(budget.candidates, kBudgetCandidateLimit);
  // Primality under the same budget finds the trials spent.
  EXPECT_EQ(integers_primality(p, budget)->classification, "unresolved");
}

TEST(IntegersFactorise, ACancelStopsTheSearch) {
  ComputationBudget budget = start_computation_budget(kStillClock);
  int checks = 0;
  // The hook answers false 500 times and true from its 501st call on.
  budget.outside_cancel_hook = [&checks] { return ++checks > 500; };
  // The number is p·q of the test above, so no small factor can end the search before the cancel
  // does.
  EXPECT_EQ(integer_outcome_text(integers_factorise(mpz_class("1208925819535464337504999"), budget)),
            "canceled: The calculation was canceled.");
  // The count equals the number of false answers: the cancel is seen before the 501st candidate is
  // counted.
  EXPECT_EQ(budget.candidates, 500u);
}

TEST(IntegersDivisors, WindowsOfEveryShape) {
  const IntegerInputs inputs = exact_integer_inputs(
      {{"twelve", "12"}, {"m12", "-12"}, {"eighteen", "18"}, {"zero", "0"}, {"six", "6"}});
  // The embedded factorisation is dropped to keep the expected strings about the window; the case
  // of 6 below compares it.
  const auto divisors = [&inputs](const json& arguments) {
    const json answer = json::parse(run_integer_operation_text(inputs, "integer_divisors", arguments));
    json shown = answer;
    shown.erase("factorisation");
    return print_json_value(shown);
  };
  EXPECT_EQ(divisors({{"n", "twelve"}}),
            R"({"collection":"finite","count":"6","input":"12","kind":"divisors","offset":"0",)"
            R"("rows":["1","2","3","4","6","12"],"status":"exact","windowComplete":true})");
  // A negative number lists the positive divisors. Offset 2 skips 1 and 2, and a page that holds
  // part of the collection is not complete.
  EXPECT_EQ(divisors({{"n", "m12"}, {"offset", "2"}, {"count", 2}}),
            R"({"collection":"finite","count":"6","input":"-12","kind":"divisors","offset":"2",)"
            R"("rows":["3","4"],"status":"exact","windowComplete":false})");
  // An offset past the end gives an empty page with the true count, not a refusal.
  EXPECT_EQ(divisors({{"n", "twelve"}, {"offset", "10"}}),
            R"({"collection":"finite","count":"6","input":"12","kind":"divisors","offset":"10",)"
            R"("rows":[],"status":"exact","windowComplete":false})");
  // Every positive integer divides 0, so the row at index i is i + 1: offset 5 starts at 6, and
  // there is no count to give.
  EXPECT_EQ(divisors({{"n", "zero"}, {"offset", "5"}, {"count", 3}}),
            R"({"collection":"infinite","count":null,"input":"0","kind":"divisors","offset":"5",)"
            R"("rows":["6","7","8"],"status":"exact","windowComplete":false})");
  // The common divisors are those of gcd(12, 18) = 6, so `input` shows 6 and `commonOf` keeps the
  // pair.
  EXPECT_EQ(divisors({{"a", "twelve"}, {"b", "eighteen"}}),
            R"({"collection":"finite","commonOf":["12","18"],"count":"4","input":"6","kind":"divisors",)"
            R"("offset":"0","rows":["1","2","3","6"],"status":"exact","windowComplete":true})");
  // gcd(0, 0) is 0, which leads back to the infinite collection.
  EXPECT_EQ(divisors({{"a", "zero"}, {"b", "zero"}, {"count", 1}}),
            R"({"collection":"infinite","commonOf":["0","0"],"count":null,"input":"0","kind":"divisors",)"
            R"("offset":"0","rows":["1"],"status":"exact","windowComplete":false})");
  const json six = json::parse(run_integer_operation_text(inputs, "integer_divisors", {{"n", "six"}}));
  EXPECT_EQ(print_json_value(six["factorisation"]), factorise_text(6));
  // The first row would be offset + 1 = 2^256, which needs 257 bits.
  const mpz_class top = (mpz_class(1) << 256) - 1;
  EXPECT_EQ(run_integer_operation_text(inputs, "integer_divisors",
                                       {{"n", "zero"}, {"offset", top.get_str()}, {"count", 2}}),
            "computation_limit: The exact result exceeds 256 bits.");
}

// The refusal says "more than 4,096": a number with exactly that many
// divisors is listed. No number of at most 256 bits has 4,097 divisors
// (4,097 = 17·241 needs a prime to the 240th power), so the next count
// above the limit stands for one past it.
TEST(IntegersDivisors, TheDivisorLimitAtItsValueAndPastIt) {
  mpz_class at_limit;
  mpz_ui_pow_ui(at_limit.get_mpz_t(), 210, 7);  // 2^7·3^7·5^7·7^7: 8^4 divisors
  // Multiplying by 11, a new prime, doubles the number of divisors from 4,096 to 8,192.
  const struct {
    mpz_class n;
    const char* count;
    const char* status;
  } cases[] = {{at_limit, "4096", "exact"}, {at_limit * 11, "8192", "limitExceeded"}};
  for (const auto& one : cases) {
    ComputationBudget budget = start_computation_budget(kStillClock);
    // Offset 4095 skips all rows but the last of 4,096, so the limit case is checked without a
    // long list.
    auto divisors = integers_divisors(one.n, read_integer_operation_arguments(json{{"offset", "4095"}}), budget);
    ASSERT_TRUE(divisors) << one.count;
    const json answer = write_json_value(*divisors);
    EXPECT_EQ(answer["count"], one.count);
    EXPECT_EQ(answer["status"], one.status);
    // Listed, the last divisor is the number itself.
    const json rows = std::string_view(one.status) == "exact" ? json::array({one.n.get_str()}) : json::array();
    EXPECT_EQ(answer["rows"], rows);
  }
}

TEST(IntegersDivisors, ManyDivisorsAndIncompleteFactorisations) {
  mpz_class n;
  mpz_ui_pow_ui(n.get_mpz_t(), 30, 12);  // 2^12·3^12·5^12
  ComputationBudget budget = start_computation_budget(kStillClock);
  // There are 13³ = 2,197 divisors, so offset 2195 leaves the two largest, n/2 and n.
  auto divisors = integers_divisors(n, read_integer_operation_arguments(json{{"offset", "2195"}}), budget);
  ASSERT_TRUE(divisors);
  const json listed = write_json_value(*divisors);
  EXPECT_EQ(listed["count"], "2197");
  EXPECT_EQ(print_json_value(listed["rows"]), "[\"" + mpz_class(n / 2).get_str() + "\",\"" + n.get_str() + "\"]");
  // The new prime 7 makes 2 · 2,197 = 4,394 divisors; the count is known and reported though no
  // row is listed. The budget has already served one search, yet the record must equal one from a
  // fresh budget, so `trials` counts this search alone.
  auto too_many = integers_divisors(n * 7, read_integer_operation_arguments(json::object()), budget);
  ASSERT_TRUE(too_many);
  EXPECT_EQ(print_json_value(write_json_value(*too_many)),
            R"({"count":"4394","detail":"The complete collection exceeds 4,096 materialized divisors.",)"
            R"("factorisation":)" + factorise_text(n * 7) + R"(,"kind":"divisors","rows":[],"status":"limitExceeded"})");
  const mpz_class semiprime("1208925819535464337504999");
  ComputationBudget fresh = start_computation_budget(kStillClock);
  // With a cofactor left unfactored even the number of divisors is unknown, hence a null count,
  // unlike the limit case above.
  auto partial = integers_divisors(semiprime, read_integer_operation_arguments(json::object()), fresh);
  ASSERT_TRUE(partial);
  json shown = write_json_value(*partial);
  shown.erase("factorisation");
  EXPECT_EQ(print_json_value(shown),
            R"({"count":null,"detail":"A complete factorisation is needed to enumerate every divisor.",)"
            R"("kind":"divisors","rows":[],"status":"partial"})");
  EXPECT_EQ(write_json_value(*partial)["factorisation"]["status"], "partial");
}

}  // namespace
}  // namespace kelvra::core::factorisation_test
