/*
 * Runs the formula check on JSON requests, from reading the arguments to the finished answer. The
 * cases follow the possible ends of a check: established by proof, refuted at the first
 * difference, settled or left open by enumeration, and refused with an error. Limits are tried on
 * both sides, at 4,096 and 4,097 values and at the last index of a finite sequence. Exact JSON
 * text is compared where the shape of the answer matters.
 */
#include "core/sequences/sequence_claims.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "core/json/format.h"
#include "core/sequences/testing/proof_exprs.h"

namespace kelvra::core::sequence_claims_test {
namespace {

using namespace test_support::seq;
using nlohmann::json;

// A null range is left out of the request altogether, as when a caller never supplied one.
// "operation" is not among the keys SequenceArguments reads, so each request also shows that an
// extra key does no harm.
json request(std::string_view claim, std::string_view candidate, std::string_view scope,
             json range = json(nullptr)) {
  json out = {{"claim", claim}, {"candidate", candidate}, {"scope", scope}, {"operation", "check_sequence_formula"}};
  if (!range.is_null()) out["range"] = std::move(range);
  return out;
}

// Each call starts a fresh budget, so no case can use up what another needs.
MathOutcome<json> check(const SequenceSpecification& spec, const json& request, const ParameterValues& values = {}) {
  ComputationBudget budget = start_computation_budget();
  return sequences_check_formula(spec, values, read_sequence_arguments(request), budget);
}

// A check that succeeds gives an empty error, so a row expecting a refusal fails on the comparison
// instead of reading an error that is not there.
MathError error_of(const MathOutcome<json>& outcome) { return outcome ? MathError{} : outcome.error(); }

// The odd numbers 1, 3, 5 and so on from index 1, without an end. Starting at 1 makes index 0 fall
// outside a term claim while count 0 stays inside a prefix-sum claim.
const SequenceSpecification kOdd = explicit_spec(2 * idx() - 1, 1);

TEST(SequenceClaims, ProvedOverTheDeclaredDomain) {
  // The first m odd numbers add up to m^2: 1, then 1 + 3 = 4, then 1 + 3 + 5 = 9. An endless
  // domain cannot be enumerated whole, so only a proof can establish this.
  const auto sum = check(kOdd, request("prefixSum", "m^2", "declaredDomain"));
  ASSERT_TRUE(sum) << sum.error();
  EXPECT_EQ((*sum)["outcome"], "established");
  EXPECT_EQ((*sum)["kind"], "formulaCheck");
  EXPECT_EQ((*sum)["certificate"]["rule"], "natural-number-induction-v1");
  EXPECT_EQ((*sum)["certificate"]["termCertificate"]["termFormula"], R"(-1+2\,n^{1})");
  EXPECT_EQ(print_json_value((*sum)["conclusion"]),
            R"({"candidate":"m^2","candidateLatex":"\\left(m\\right)^{2}","claim":"prefixSum","domain":{"first":0,"last":null},)"
            R"("name":"a","scope":"declaredDomain","values":{},"variable":"m"})");

  // The terms are 3, 6, 12, so two of them add up to 9, which is 3*(2^2-1).
  const auto geometric = check(explicit_spec(3 * pow(2, idx())), request("prefixSum", "3*(2^m-1)", "declaredDomain"));
  ASSERT_TRUE(geometric) << geometric.error();
  EXPECT_EQ((*geometric)["certificate"]["procedure"], "geometric-progression-v1");
}

TEST(SequenceClaims, RefutedAtTheFirstDifference) {
  // At index 1 the sequence gives 2*1-1 = 1 and the candidate 2*1+1 = 3, so the very first value
  // refutes it.
  const auto term = check(kOdd, request("term", "2*n+1", "declaredDomain"));
  ASSERT_TRUE(term) << term.error();
  EXPECT_EQ((*term)["outcome"], "refuted");
  EXPECT_EQ((*term)["counterexample"]["index"], 1);
  EXPECT_EQ((*term)["counterexample"]["actual"]["value"]["numerator"], "1");
  EXPECT_EQ((*term)["counterexample"]["candidate"]["value"]["numerator"], "3");
  // A refutation rests on its counterexample alone and does not list the values that agreed before
  // it.
  EXPECT_FALSE(term->contains("checked"));

  // The empty sum is 0, so m² + 1 fails at count 0.
  const auto sum = check(kOdd, request("prefixSum", "m^2+1", "declaredDomain"));
  ASSERT_TRUE(sum) << sum.error();
  EXPECT_EQ((*sum)["outcome"], "refuted");
  EXPECT_EQ((*sum)["counterexample"]["index"], 0);

  // A candidate undefined where the sequence is defined is refuted there.
  const auto undefined =
      check(explicit_spec(idx()), request("term", "1/(n-3)", "finiteRange", {{"fromIndex", 3}, {"count", 2}}));
  ASSERT_TRUE(undefined) << undefined.error();
  EXPECT_EQ((*undefined)["outcome"], "refuted");
  EXPECT_EQ((*undefined)["counterexample"]["index"], 3);
  EXPECT_EQ((*undefined)["counterexample"]["candidate"]["status"], "undefined");
}

TEST(SequenceClaims, FiniteWindows) {
  // A count of 0 is accepted and established with nothing compared. The domain then ends one
  // before its start: 5 + 0 - 1 = 4.
  const auto vacuous = check(kOdd, request("term", "2*n-1", "finiteRange", {{"fromIndex", 5}, {"count", 0}}));
  ASSERT_TRUE(vacuous) << vacuous.error();
  EXPECT_EQ(print_json_value((*vacuous)["certificate"]),
            R"({"checked":[],"count":0,"from":5,"rule":"finite-enumeration-v1","vacuous":true})");
  EXPECT_EQ(print_json_value((*vacuous)["conclusion"]["domain"]), R"({"first":5,"last":4})");

  // Indices 2 and 3 give 2*2-1 = 3 and 2*3-1 = 5, listed in the order they were checked.
  const auto window = check(kOdd, request("term", "2*n-1", "finiteRange", {{"fromIndex", 2}, {"count", 2}}));
  ASSERT_TRUE(window) << window.error();
  EXPECT_EQ(print_json_value((*window)["certificate"]["checked"]),
            R"([{"index":2,"value":{"denominator":"1","numerator":"3"}},)"
            R"({"index":3,"value":{"denominator":"1","numerator":"5"}}])");

  // Exactly the limit is still accepted; the first refusal below asks for one more.
  EXPECT_TRUE(check(kOdd, request("term", "2*n-1", "finiteRange", {{"fromIndex", 1}, {"count", 4096}})));
  const SequenceSpecification ten = explicit_spec(idx(), 1, 10);
  // Ends exactly on the last index: 8 + 3 - 1 = 10.
  EXPECT_TRUE(check(ten, request("term", "n", "finiteRange", {{"fromIndex", 8}, {"count", 3}})));
  // Ten terms have the eleven counts 0 to 10, so 11 is the largest window from 0.
  EXPECT_TRUE(check(ten, request("prefixSum", "m*(m+1)/2", "finiteRange", {{"fromCount", 0}, {"count", 11}})));

  const MathError outside{"outside_domain", "The check range is outside the claim's domain."};
  const MathError first_value{"invalid_index", "Choose the first index or count for this check."};
  const MathError count_limit{"computation_limit", "Check at most 4,096 indices or counts."};
  // The start is read before the count, and both before the domain is consulted, which decides the
  // error each row expects. For the ten-term sequence, start 9 with count 3 would reach index 11,
  // and 12 counts from 0 would reach count 11; both lie past the last value, 10.
  const struct {
    const SequenceSpecification& spec;
    std::string_view claim;
    json range;
    MathError error;
  } refusals[] = {
      {kOdd, "term", {{"fromIndex", 1}, {"count", 4097}}, count_limit},
      {kOdd, "term", {{"fromIndex", 1}}, count_limit},
      {kOdd, "term", {{"fromIndex", 1}, {"count", -1}}, count_limit},
      {kOdd, "term", {{"fromIndex", 1}, {"count", 2.0}}, count_limit},
      {kOdd, "term", {{"fromIndex", -1}, {"count", 1}}, outside},
      {kOdd, "term", {{"fromIndex", 0}, {"count", 1}}, outside},
      {kOdd, "term", {{"fromIndex", 2.0}, {"count", 1}}, first_value},
      {kOdd, "prefixSum", {{"fromIndex", 0}, {"count", 1}}, first_value},
      {kOdd, "term", json(nullptr), first_value},
      {kOdd, "term", {{"fromIndex", std::numeric_limits<std::int64_t>::max()}, {"count", 2}}, outside},
      {ten, "term", {{"fromIndex", 9}, {"count", 3}}, outside},
      {ten, "prefixSum", {{"fromCount", 0}, {"count", 12}}, outside},
  };
  for (const auto& row : refusals) {
    // The candidate uses the variable its claim allows, so it passes the earlier steps and the
    // range is what gets refused. Whether the formula is true plays no part.
    EXPECT_EQ(error_of(check(row.spec, request(row.claim, row.claim == "term" ? "n" : "m", "finiteRange", row.range))),
              row.error)
        << row.range.dump();
  }
}

TEST(SequenceClaims, DeclaredDomainWithoutProof) {
  // A rule no proof covers: a finite domain of 4,096 indices is enumerated
  // whole, one of 4,097 only for its first 64 values.
  const auto whole = check(explicit_spec(E(1) / (idx() + 1), 0, 4095), request("term", "1/(n+1)", "declaredDomain"));
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_EQ((*whole)["outcome"], "established");
  // No proof covers this rule, so the count shows that the enumeration ran to the end.
  EXPECT_EQ((*whole)["certificate"]["count"], 4096);

  const auto prefix = check(explicit_spec(E(1) / (idx() + 1), 0, 4096), request("term", "1/(n+1)", "declaredDomain"));
  ASSERT_TRUE(prefix) << prefix.error();
  EXPECT_EQ((*prefix)["outcome"], "unavailable");
  EXPECT_EQ(print_json_value((*prefix)["checkedRange"]), R"({"count":64,"from":0})");
  // The message comes from the failed proof, not from the default about missing parameters,
  // because this definition has none.
  EXPECT_EQ(print_json_value((*prefix)["diagnostic"]),
            R"({"code":"check_unavailable","message":"No admitted geometric form was established."})");
  EXPECT_EQ((*prefix)["checked"].size(), 64u);

  // 4,096 terms have 4,097 counts, so their sum is checked on 64 of them:
  // 1/((k+1)(k+2)) telescopes to m/(m+1).
  const auto sums = check(explicit_spec(E(1) / ((idx() + 1) * (idx() + 2)), 0, 4095),
                          request("prefixSum", "m/(m+1)", "declaredDomain"));
  ASSERT_TRUE(sums) << sums.error();
  EXPECT_EQ((*sums)["outcome"], "unavailable");
  // The limit applies to counts, not terms: 0 to 4096 is one value too many, and the check falls
  // back to the short window although the formula is true.
  EXPECT_EQ((*sums)["checkedRange"]["count"], 64);

  // A supplied list is enumerated completely.
  const auto list = check(terms_spec({1, 4, 9}, 1), request("term", "n^2", "declaredDomain"));
  ASSERT_TRUE(list) << list.error();
  EXPECT_EQ((*list)["certificate"]["rule"], "finite-enumeration-v1");
  EXPECT_EQ((*list)["certificate"]["count"], 3);
}

TEST(SequenceClaims, MissingValuesAndFailedTerms) {
  // Without a value for k no proof is attempted, and the first term that
  // needs it makes the check unavailable.
  const auto missing = check(explicit_spec(par("k") * idx()), request("term", "k*n", "declaredDomain"));
  ASSERT_TRUE(missing) << missing.error();
  EXPECT_EQ((*missing)["outcome"], "unavailable");
  EXPECT_EQ((*missing)["diagnostic"]["code"], "missing_input");
  // Empty because the failure comes at the first index, before any value has been agreed on.
  EXPECT_TRUE((*missing)["checked"].empty());
  // The same claim with k = 3 has every value it needs, so the proof is tried and holds.
  const auto proved_with_value =
      check(explicit_spec(par("k") * idx()), request("term", "k*n", "declaredDomain"), {{"k", rational_from_integer(3)}});
  ASSERT_TRUE(proved_with_value) << proved_with_value.error();
  EXPECT_EQ((*proved_with_value)["outcome"], "established");
  EXPECT_EQ((*proved_with_value)["conclusion"]["values"]["k"]["numerator"], "3");

  // A window so far along a recurrence that its terms cannot be reached.
  const auto far = check(recurrence_spec({1}, prev(1) + 2),
                         request("term", "2*n+1", "finiteRange", {{"fromIndex", 5000}, {"count", 1}}));
  // The formula is true, since 1, 3, 5 is 2*n+1 from n = 0, yet index 5000 is out of the
  // recurrence's reach. A term that cannot be computed leaves the check undecided and does not
  // refute the candidate.
  ASSERT_TRUE(far) << far.error();
  EXPECT_EQ((*far)["outcome"], "unavailable");
  EXPECT_EQ((*far)["diagnostic"]["message"], "This recurrence needs more than 4,096 predecessor terms.");
  EXPECT_TRUE((*far)["checked"].empty());

  // The flag is set before the call, so the result must be the error itself and not an answer with
  // the outcome "unavailable".
  ComputationBudget budget = start_computation_budget();
  budget.cancel_flag->store(true);
  const SequenceArguments declared = read_sequence_arguments(request("term", "2*n-1", "declaredDomain"));
  EXPECT_EQ(error_of(sequences_check_formula(kOdd, {}, declared, budget)).code, "canceled");
}

TEST(SequenceClaims, RequestRefusals) {
  const SequenceSpecification with_k = explicit_spec(par("k") * idx());
  // Each row passes the steps before the one it aims at, so the expected error also pins the
  // order: claim, candidate, its parameters, then scope.
  const struct {
    const char* name;
    const SequenceSpecification& spec;
    json request;
    MathError error;
  } rows[] = {
      {"no claim", kOdd, {{"candidate", "n"}, {"scope", "declaredDomain"}},
       {"invalid_claim", "Choose a term or prefix-sum claim."}},
      {"claim in another case", kOdd, request("Term", "n", "declaredDomain"),
       {"invalid_claim", "Choose a term or prefix-sum claim."}},
      {"candidate a number", kOdd, {{"claim", "term"}, {"candidate", 3}, {"scope", "declaredDomain"}},
       {"invalid_claim", "Enter a candidate formula."}},
      {"another parameter", kOdd, request("term", "j*n", "declaredDomain"),
       {"invalid_claim", "The candidate contains an additional free parameter."}},
      {"a sum in the index", kOdd, request("prefixSum", "n^2", "declaredDomain"),
       {"invalid_claim", "The candidate contains an additional free parameter."}},
      {"an earlier term", kOdd, request("term", "a_{n-1}+2", "declaredDomain"),
       {"invalid_recurrence", "A recurrence may reference only its declared earlier terms."}},
      {"no scope", kOdd, {{"claim", "term"}, {"candidate", "n"}},
       {"invalid_claim", "Choose the scope of this check."}},
      {"scope with a space", kOdd, request("term", "n", "finiteRange "),
       {"invalid_claim", "Choose the scope of this check."}},
  };
  for (const auto& row : rows) EXPECT_EQ(error_of(check(row.spec, row.request)), row.error) << row.name;
  // The specification's parameter may appear, with or without a value.
  EXPECT_TRUE(check(with_k, request("term", "k*n", "finiteRange", {{"fromIndex", 0}, {"count", 0}})));
  // The definition check comes first.
  SequenceSpecification broken = kOdd;
  // The empty request also lacks a claim, so getting invalid_sequence shows which of the two is
  // looked at first.
  broken.first = -1;
  EXPECT_EQ(error_of(check(broken, json::object())).code, "invalid_sequence");
}

}  // namespace
}  // namespace kelvra::core::sequence_claims_test
