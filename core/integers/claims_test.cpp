/*
 * Checks claims end to end: each one is written as JSON text, run as a check_integer_claim
 * operation over one shared set of named inputs, and reduced to a short string. That string begins
 * with the outcome, or is the plain error when the request fails, so one table can hold verdicts,
 * unavailable answers and refusals. Expected evidence is mostly taken from the integer operations
 * themselves. Further tests sit on both sides of the bit, byte and factor-count limits and cover a
 * canceled budget.
 */
#include "core/integers/claims.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/integers/euclid.h"
#include "core/integers/modular.h"
#include "core/integers/primality.h"
#include "core/integers/testing/integer_operations.h"

namespace kelvra::core::claims_test {
namespace {

using nlohmann::json;
using test_support::exact_integer_inputs;
using test_support::run_integer_operation_text;

// Built once and shared by the tests; claims refer to these values by name. "big" and "big1" are
// consecutive and so coprime, which makes their lcm the full product. "top" is the largest number
// of 256 bits.
const IntegerInputs& claim_inputs() {
  static const IntegerInputs inputs = [] {
    const mpz_class two_150 = mpz_class(1) << 150;
    IntegerInputs made = exact_integer_inputs({
        {"zero", "0"},       {"one", "1"},       {"two", "2"},         {"three", "3"},     {"four", "4"},
        {"five", "5"},       {"seven", "7"},     {"eight", "8"},       {"twelve", "12"},   {"m12", "-12"},
        {"eighteen", "18"},  {"m7", "-7"},       {"p", "1099511627791"}, {"big", two_150.get_str()},
        {"big1", mpz_class(two_150 + 1).get_str()}, {"top", mpz_class((mpz_class(1) << 256) - 1).get_str()},
    });
    // An input that exists but has no value. Using it leaves a claim unavailable, unlike a name
    // that is not in the set, such as "nowhere", which is refused.
    made.emplace("gone", json::parse(R"({"status":"missingInput","diagnostic":{"code":"missing_input",)"
                                     R"("message":"This input has no value."}})"));
    return made;
  }();
  return inputs;
}

// The outcome and the evidence (or diagnostic) of a claim, or the error.
std::string claim_text(const std::string& claim) {
  // Goes through the operation by name, so the reading of the request's arguments is exercised
  // along with the decision.
  const std::string answer = run_integer_operation_text(claim_inputs(), "check_integer_claim",
                                                        json{{"claim", json::parse(claim)}});
  // Parsing is told not to throw. A failed request comes back as "code: message", which is not
  // JSON, so the discarded result marks an error and the text is returned as it stands.
  const json parsed = json::parse(answer, nullptr, false);
  if (parsed.is_discarded()) return answer;
  // The answer must repeat the claim in full, including members that no decider reads, such as the
  // "note" in the first gcd case. Printing both sides compares them in one form.
  EXPECT_EQ(print_json_value(parsed["claim"]), print_json_value(json::parse(claim)));
  EXPECT_EQ(parsed["kind"], "claim");
  // An unavailable answer has a diagnostic in place of a certificate, so it must be handled before
  // the certificate checks below.
  if (parsed["outcome"] == "unavailable") {
    return "unavailable " + parsed["diagnostic"]["code"].get<std::string>() + ": " +
           parsed["diagnostic"]["message"].get<std::string>();
  }
  EXPECT_EQ(parsed["certificate"]["rule"], "integer-claim-v1");
  EXPECT_EQ(parsed["certificate"]["version"], 1);
  return parsed["outcome"].get<std::string>() + " " + print_json_value(parsed["certificate"]["evidence"]);
}

// Only the outcome.
std::string claim_outcome(const std::string& claim) { return claim_text(claim).substr(0, claim_text(claim).find(' ')); }

// Pairs true and false claims for the kinds, with the edge cases between them: the gcd of two
// zeros, a negative dividend, division by zero in a divisibility, an empty factor list, and an
// inverse or a solution set that does not exist.
TEST(CheckIntegerClaim, OutcomesAndEvidence) {
  ComputationBudget budget = start_computation_budget();
  // The expected evidence is the operation's own record, so these cases pin that a claim passes
  // the record on unchanged, without fixing the record's layout here.
  const std::string euclid_12_18 = print_json_value(write_json_value(*integers_euclid(12, 18, budget)));
  const std::string euclid_0_0 = print_json_value(write_json_value(*integers_euclid(0, 0, budget)));
  const std::string inverse_3_7 = print_json_value(write_json_value(*integers_modular_inverse(3, 7, budget)));
  // A row is a claim and its expected text. An expected text without a space is an outcome alone,
  // used where the evidence is not spelled out.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"kind":"gcd","a":"twelve","b":"eighteen","value":"6","note":"kept"})", "established " + euclid_12_18},
      {R"({"kind":"gcd","a":"twelve","b":"eighteen","value":"-6"})", "refuted " + euclid_12_18},
      {R"({"kind":"gcd","a":"zero","b":"zero","value":"0"})", "established " + euclid_0_0},
      {R"({"kind":"lcm","a":"twelve","b":"eighteen","value":"36"})", "established " + euclid_12_18},
      {R"({"kind":"bezout","a":"twelve","b":"eighteen","u":"-1","v":"1","value":"6"})",
       R"(established {"reconstruction":"6","scope":"identity"})"},
      {R"({"kind":"bezout","a":"twelve","b":"eighteen","u":"-1","v":"1","value":"7"})",
       R"(refuted {"reconstruction":"6","scope":"identity"})"},
      {R"({"kind":"inverse","a":"three","m":"seven","candidate":{"kind":"value","value":"5"}})",
       "established " + inverse_3_7},
      {R"({"kind":"inverse","a":"three","m":"seven","candidate":{"kind":"value","value":"12"}})",
       "refuted " + inverse_3_7},
      {R"({"kind":"inverse","a":"three","m":"seven","candidate":{"kind":"none"}})", "refuted " + inverse_3_7},
      {R"({"kind":"inverse","a":"two","m":"four","candidate":{"kind":"none"}})", "established"},
      {R"({"kind":"division","a":"m7","b":"two","q":"-4","r":"1"})",
       R"(established {"expectedQ":"-4","expectedR":"1"})"},
      {R"({"kind":"division","a":"m7","b":"two","q":"-3","r":"-1"})",
       R"(refuted {"expectedQ":"-4","expectedR":"1"})"},
      {R"({"kind":"congruence","a":"twelve","b":"two","m":"five","holds":false})", R"(refuted {"holds":true})"},
      {R"({"kind":"congruence","a":"twelve","b":"two","m":"four","holds":false})", R"(established {"holds":false})"},
      {R"({"kind":"divisibility","a":"zero","b":"zero","holds":true})", R"(established {"holds":true})"},
      {R"({"kind":"divisibility","a":"zero","b":"five","holds":true})", R"(refuted {"holds":false})"},
      {R"({"kind":"divisibility","a":"m7","b":"zero","holds":true})", R"(established {"holds":true})"},
      {R"({"kind":"factorProduct","n":"m12","unit":-1,"factors":[{"base":"2","exponent":2},{"base":"3","exponent":1}]})",
       R"(established {"primeCertificates":[],"product":"-12","scope":"factorProduct"})"},
      {R"({"kind":"factorProduct","n":"one","unit":1,"factors":[]})",
       R"(established {"primeCertificates":[],"product":"1","scope":"factorProduct"})"},
      {R"({"kind":"factorProduct","n":"two","unit":1,"factors":[]})", R"(refuted {"expected":"2","product":"1"})"},
      {R"({"kind":"primeFactorisation","n":"twelve","unit":1,"factors":[{"base":"3","exponent":1}]})",
       R"(refuted {"expected":"12","product":"3"})"},
      {R"({"kind":"linearCongruenceSolutions","a":"two","b":"one","m":"four","candidate":{"kind":"empty"}})",
       "established"},
      {R"({"kind":"linearCongruenceSolutions","a":"two","b":"two","m":"four",)"
       R"("candidate":{"kind":"residueProgression","base":"1","period":"2","count":"2"}})",
       "established"},
      {R"({"kind":"linearCongruenceSolutions","a":"two","b":"two","m":"four",)"
       R"("candidate":{"kind":"residueProgression","base":"1","period":"2","count":"1"}})",
       "refuted"},
      {R"({"kind":"linearCongruenceSolutions","a":"two","b":"two","m":"four","candidate":{"kind":"empty"}})",
       "refuted"},
  };
  for (const auto& [claim, expected] : cases) {
    const std::string answer = claim_text(claim);
    // Cuts the answer at its first space when the expected text has none, so that "established" is
    // compared with the outcome only; otherwise the evidence must match as well.
    EXPECT_EQ(expected.find(' ') == std::string::npos ? answer.substr(0, answer.find(' ')) : answer, expected)
        << claim;
  }
}

// Covers the three ways a base's primality affects the answer: a composite base refutes with a
// witness, prime bases add certificates, and an unresolved base leaves the claim unavailable.
TEST(CheckIntegerClaim, PrimeFactorisationEvidence) {
  ComputationBudget budget = start_computation_budget();
  // The record for 4 serves as the witness in both composite cases. In the first the product 4·3
  // does equal 12, so the refutation comes from the base alone.
  const std::string witness = print_json_value(write_json_value(*integers_primality(4, budget)));
  EXPECT_EQ(claim_text(R"({"kind":"primeFactorisation","n":"twelve","unit":1,)"
                       R"("factors":[{"base":"4","exponent":1},{"base":"3","exponent":1}]})"),
            R"(refuted {"nonprimeFactor":"4","witness":)" + witness + "}");
  // The composite base refutes before the product is compared.
  EXPECT_EQ(claim_text(R"({"kind":"primeFactorisation","n":"eight","unit":1,"factors":[{"base":"4","exponent":1}]})"),
            R"(refuted {"nonprimeFactor":"4","witness":)" + witness + "}");
  // The certificates follow the order of the factors, one for each base and not for each power: 2
  // squared adds a single entry.
  EXPECT_EQ(claim_text(R"({"kind":"primeFactorisation","n":"twelve","unit":1,)"
                       R"("factors":[{"base":"2","exponent":2},{"base":"3","exponent":1}]})"),
            R"(established {"primeCertificates":[)" + print_json_value(write_json_value(*integers_primality(2, budget))) + "," +
                print_json_value(write_json_value(*integers_primality(3, budget))) +
                R"(],"product":"12","scope":"primeFactorisation"})");
  // The claimed product equals the input, so only the open question about the base keeps this from
  // being established.
  EXPECT_EQ(claim_text(R"({"kind":"primeFactorisation","n":"p","unit":1,"factors":[{"base":"1099511627791","exponent":1}]})"),
            "unavailable computation_limit: A candidate factor's primality remains unresolved.");
}

// Separates three ranges of size: within 256 bits a value can match an input, between 257 and 512
// bits it is known to differ and refutes, and beyond that nothing is decided. In the second factor
// case 2^256·3^161 still has 512 bits and the next factor of 3 passes the bound, so the loop stops
// before reaching the exponent 220.
TEST(CheckIntegerClaim, BoundsRefuteUpTo512BitsAndLeaveTheRestUnavailable) {
  const std::string top = mpz_class((mpz_class(1) << 256) - 1).get_str();
  // A 300-bit product: no input can equal it.
  EXPECT_EQ(claim_outcome(R"({"kind":"factorProduct","n":"two","unit":1,"factors":[{"base":"2","exponent":200},)"
                          R"({"base":"3","exponent":64}]})"),
            "refuted");
  // Past 512 bits the work stops.
  EXPECT_EQ(claim_text(R"({"kind":"factorProduct","n":"two","unit":1,"factors":[{"base":"2","exponent":256},)"
                       R"({"base":"3","exponent":220}]})"),
            "unavailable computation_limit: The intermediate exceeds 512 bits.");
  // lcm(2^150, 2^150 + 1) has 301 bits.
  EXPECT_EQ(claim_outcome(R"({"kind":"lcm","a":"big","b":"big1","value":"1"})"), "refuted");
  // The same lcm with the claimed value as a JSON number instead of text. The value must be
  // readable before the size can refute anything, so the answer is unavailable.
  EXPECT_EQ(claim_text(R"({"kind":"lcm","a":"big","b":"big1","value":1})"),
            "unavailable integer_required: Supply exact value.");
  // (2^256 - 1)^2 has 512 bits; twice that has 513.
  EXPECT_EQ(claim_text(R"({"kind":"bezout","a":"top","b":"two","u":")" + top + R"(","v":"1","value":"0"})"),
            R"(refuted {"reconstruction":")" + mpz_class(mpz_class(top) * mpz_class(top) + 2).get_str() +
                R"(","scope":"identity"})");
  EXPECT_EQ(claim_text(R"({"kind":"bezout","a":"top","b":"top","u":")" + top + R"(","v":")" + top +
                       R"(","value":"0"})"),
            "unavailable computation_limit: The intermediate exceeds 512 bits.");
}

// Sorts the failures into those answered as "unavailable", where the claim is well formed so far
// but the fact or a number cannot be had, and those that fail the request. The prefix of the
// expected text tells them apart.
TEST(CheckIntegerClaim, UnavailableOrRefused) {
  // Several rows hold two problems at once to pin which is found first. An inverse with modulus
  // zero and an unknown candidate kind reports the modulus, while a congruence with modulus zero
  // and no boolean reports the boolean. The rows with 1.0 and 2.0 show that a unit or an exponent
  // written as a decimal is refused even when its value is whole.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"kind":"gcd","a":"gone","b":"two","value":"1"})", "unavailable missing_input: This input has no value."},
      {R"({"kind":"gcd","a":"nowhere","b":"two","value":"1"})",
       "input_required: Choose an input from this Numbers item."},
      {R"({"kind":"GCD","a":"two","b":"two","value":"1"})",
       "claim_unavailable: Choose a registered concrete integer claim."},
      {R"({"kind":3})", "claim_required: Choose a claim kind."},
      {R"({"kind":"gcd","a":"two","b":"two","value":"x"})",
       "unavailable integer_required: Supply a signed decimal integer."},
      {R"({"kind":"inverse","a":"three","m":"zero","candidate":{"kind":"other"}})",
       "unavailable modulus_domain: Choose a positive modulus."},
      {R"({"kind":"inverse","a":"three","m":"one","candidate":{"kind":"other"}})",
       "unavailable modulus_domain: An inverse requires a modulus of at least two."},
      {R"({"kind":"inverse","a":"three","m":"seven","candidate":{"kind":"other"}})",
       "invalid_claim: Supply an inverse representative or choose none."},
      {R"({"kind":"division","a":"m7","b":"zero","q":"0","r":"0"})",
       "unavailable undefined_operation: Division by zero is undefined."},
      {R"({"kind":"congruence","a":"two","b":"two","m":"zero"})",
       "claim_required: State true or false for this relation."},
      {R"({"kind":"congruence","a":"two","b":"two","m":"zero","holds":"true"})",
       "claim_required: State true or false for this relation."},
      {R"({"kind":"congruence","a":"two","b":"two","m":"zero","holds":true})",
       "unavailable modulus_domain: Choose a positive modulus."},
      {R"({"kind":"factorProduct","n":"two","unit":1.0,"factors":[]})", "invalid_claim: The sign unit is 1 or -1."},
      {R"({"kind":"factorProduct","n":"two","factors":[]})", "invalid_claim: The sign unit is 1 or -1."},
      {R"({"kind":"factorProduct","n":"two","unit":1,"factors":{}})", "invalid_claim: Supply at most 256 factors."},
      {R"({"kind":"factorProduct","n":"m12","unit":-1,"factors":[{"base":"3","exponent":1},{"base":"2","exponent":2}]})",
       "invalid_claim: Use distinct ascending factors of at least two."},
      {R"({"kind":"factorProduct","n":"four","unit":1,"factors":[{"base":"2","exponent":1},{"base":"2","exponent":1}]})",
       "invalid_claim: Use distinct ascending factors of at least two."},
      {R"({"kind":"factorProduct","n":"one","unit":1,"factors":[{"base":"1","exponent":1}]})",
       "invalid_claim: Use distinct ascending factors of at least two."},
      {R"({"kind":"factorProduct","n":"one","unit":1,"factors":[7]})",
       "unavailable integer_required: Supply exact base."},
      {R"({"kind":"factorProduct","n":"two","unit":1,"factors":[{"base":"2","exponent":0}]})",
       "invalid_claim: Use exponents from one to 256."},
      {R"({"kind":"factorProduct","n":"two","unit":1,"factors":[{"base":"2","exponent":257}]})",
       "invalid_claim: Use exponents from one to 256."},
      {R"({"kind":"factorProduct","n":"two","unit":1,"factors":[{"base":"2","exponent":2.0}]})",
       "invalid_claim: Use exponents from one to 256."},
      {R"({"kind":"linearCongruenceSolutions","a":"two","b":"two","m":"four",)"
       R"("candidate":{"kind":"residueProgression","base":"3","period":"2","count":"2"}})",
       "invalid_claim: Use a canonical nonempty residue progression."},
      {R"({"kind":"linearCongruenceSolutions","a":"two","b":"two","m":"four","candidate":{"kind":"all"}})",
       "invalid_claim: Describe all solutions as empty or a canonical progression."},
  };
  for (const auto& [claim, expected] : cases) EXPECT_EQ(claim_text(claim), expected) << claim;
  // A request with no claim at all gets the same error as a claim whose kind is not text.
  EXPECT_EQ(run_integer_operation_text(claim_inputs(), "check_integer_claim", json::object()),
            "claim_required: Choose a claim kind.");
  // The flag is raised before the call, so the first check of the budget meets it.
  ComputationBudget canceled = start_computation_budget();
  canceled.cancel_flag->store(true);
  // Calls the function directly, because the budget has to be supplied by the test. The claim is
  // true, the gcd of 2 and 4 being 2, so cancellation is the only reason to fail. It must come out
  // as an error and not as an unavailable answer.
  EXPECT_EQ(test_support::integer_outcome_text(check_integer_claim(
                claim_inputs(),
                read_integer_operation_arguments(
                    json::parse(R"({"claim":{"kind":"gcd","a":"two","b":"four","value":"2"}})")),
                canceled)),
            "canceled: The calculation was canceled.");
}

// Probes the byte limit from both sides with a true claim padded by a member that no decider
// reads: at the limit it is still decided, and one byte more is refused.
TEST(CheckIntegerClaim, ClaimSizeLimit) {
  // {"kind":"gcd","a":"two","b":"four","value":"2","pad":"xxx..."} at exactly 32,768 bytes.
  const std::string head = R"({"a":"two","b":"four","kind":"gcd","pad":")";
  // The members of head and tail are in alphabetical order, the order in which nlohmann::json
  // keeps object keys by default. The printed claim is then exactly head, padding and tail, and
  // the length sum below is right.
  const std::string tail = R"(","value":"2"})";
  json claim = json::parse(head + tail);
  // The letter x needs no escape, so each one adds a single byte to the printed text.
  claim["pad"] = std::string(kIntegerClaimByteLimit - head.size() - tail.size(), 'x');
  // Stops the test here if the padding is miscounted, since the two checks that follow mean
  // nothing unless the claim sits exactly at the limit.
  ASSERT_EQ(print_json_value(claim).size(), kIntegerClaimByteLimit);
  EXPECT_EQ(claim_outcome(print_json_value(claim)), "established");
  // One byte past the limit, with nothing else changed.
  claim["pad"] = claim["pad"].get<std::string>() + "x";
  EXPECT_EQ(claim_text(print_json_value(claim)), "input_limit: Keep a claim within 32 KiB.");
}

// 256 factors pass the count, and their product (at least 257!) then stops
// at the intermediate bound; a 257th factor is refused before any product.
TEST(CheckIntegerClaim, FactorListAtItsLimitAndOnePast) {
  // Builds a claim with consecutive bases from 2, each to the power 1, so the list is ascending
  // and well formed at any length. A count of 256 ends at base 257.
  const auto factor_claim = [](std::size_t factors) {
    json list = json::array();
    for (std::size_t base = 2; base < factors + 2; ++base) list.push_back({{"base", std::to_string(base)}, {"exponent", 1}});
    return print_json_value(json{{"kind", "factorProduct"}, {"n", "two"}, {"unit", 1}, {"factors", list}});
  };
  // The error comes from the product and not from the count. The running product is a factorial:
  // 98! has 512 bits and still fits, while 99! has 519, so the loop stops at base 99.
  EXPECT_EQ(claim_text(factor_claim(kIntegerClaimFactorLimit)),
            "unavailable computation_limit: The intermediate exceeds 512 bits.");
  // The entries are short enough that this claim stays far below the byte limit, so the refusal
  // can only come from the factor count.
  EXPECT_EQ(claim_text(factor_claim(kIntegerClaimFactorLimit + 1)), "invalid_claim: Supply at most 256 factors.");
}

}  // namespace
}  // namespace kelvra::core::claims_test
