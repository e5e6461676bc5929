/*
 * Exercises the named-operation door end to end on small fixtures: three weighted atoms, a die,
 * two coins and an indexed sum. The tests separate two kinds of bad outcome, a call that fails and
 * a call that succeeds with an "unavailable" answer, and pin the evidence stamped on answers that
 * do succeed. The last test runs one request through the named door, the listing door and the door
 * on inputs read beforehand, and requires the same printed JSON from them. Each test builds its
 * own specification and statuses, so no state passes between tests.
 */
#include "core/probability/entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/json/codec.h"
#include "core/json/format.h"
#include "core/probability/check.h"
#include "core/probability/distribution.h"
#include "core/probability/specification_json.h"
#include "core/probability/values.h"
#include "core/value_json/rational_json.h"
#include "core/probability/testing/probability_builders.h"

namespace kelvra::core::probability_entry_test {
namespace {

using nlohmann::json;
using test_support::probability_model_fixture_atom;
using test_support::probability_model_fixture_exact;
using test_support::probability_run_operation;
using test_support::probability_wire_rational;

// Three atoms whose law reads the inputs "pa", "pb", "pc".
ProbabilitySpecification three_atoms(Law law) {
  // The atoms stay the same whichever law is passed, so two tests can differ in the law alone.
  return test_support::probability_specification(
      space::Atoms{{Member{"a", "A"}, Member{"b", "B"}, Member{"c", "C"}}}, std::move(law));
}

// Rows pair an atom with the id of an input, not with a number. The same rows therefore serve as
// relative weights or as probabilities, depending on the law type that wraps them and on the
// statuses supplied.
std::vector<LawEntry> three_atom_entries() {
  return {LawEntry{probability_model_fixture_atom("a"), "pa"}, LawEntry{probability_model_fixture_atom("b"), "pb"},
          LawEntry{probability_model_fixture_atom("c"), "pc"}};
}

// The keys must match the input ids named in three_atom_entries; a key left out makes that input
// unset.
json three_statuses(const std::string& a, const std::string& b, const std::string& c) {
  return {{"pa", probability_model_fixture_exact(a)}, {"pb", probability_model_fixture_exact(b)}, {"pc", probability_model_fixture_exact(c)}};
}

// Both failures come back as errors of the call itself, unlike the unavailable answers tested
// further down.
TEST(ProbabilityEntry, RefusesOnlyABrokenSpecificationAndAnUnknownName) {
  const ProbabilitySpecification die = test_support::probability_die_specification();
  const json statuses = test_support::probability_die_statuses();
  // Near misses of a real name, by a plural, a capital and a trailing space, must be refused just
  // like an unrelated name, because matching is by exact bytes.
  for (const std::string name : {"probability_laws", "Probability_law", "probability_law ", "", "counting_tree"}) {
    SCOPED_TRACE(name);
    auto answer = probability_run_operation(die, statuses, name, json::object());
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), (MathError{"invalid_probability", "Unknown probability operation."}));
  }
  // The specification is examined before the name.
  ProbabilitySpecification broken = die;
  // An empty name is enough to make validation fail, and the rest of the specification stays that
  // of a working die.
  broken.name.clear();
  // The expected error is taken from the validator rather than spelled out, so this test does not
  // depend on its wording.
  const auto check = validate_probability_specification(broken);
  ASSERT_FALSE(check.has_value());
  // Both the specification and the operation name are bad here, so the error that comes back shows
  // which one is looked at first.
  auto answer = probability_run_operation(broken, statuses, "probability_laws", json::object());
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), check.error());
}

// One request and the evidence expected from it. The first four fields are the input side and the
// last three are what the evidence must hold.
struct EvidenceCase {
  std::string name;
  ProbabilitySpecification specification;
  json statuses;
  json arguments;
  // The expected "condition" of the evidence: the given exactly as sent, or the whole-space object
  // when the request has none.
  json condition;
  std::string law_kind;
  // The expected total of the declared law as a numerator and denominator pair, before any scaling
  // to one.
  json normalization;
};

TEST(ProbabilityEntry, StampsEveryAnswerWithTheLawAndTheConditionAsSent) {
  const ProbabilitySpecification die = test_support::probability_die_specification();
  const json die_statuses = test_support::probability_die_statuses();
  // Weights 1, 1 and 2 add up to 4, so their normalization is 4/1, while 1/2 + 1/3 + 1/6 is
  // already 1/1. An explicit null given is expected back as null, unlike an absent one, which is
  // recorded as the whole space.
  const std::vector<EvidenceCase> cases = {
      {"weights 1, 1, 2", three_atoms(law::RelativeWeights{three_atom_entries()}), three_statuses("1", "1", "2"),
       json::object(), {{"kind", "whole"}}, "relativeWeights", probability_wire_rational("4", "1")},
      {"probabilities", three_atoms(law::Probabilities{three_atom_entries()}), three_statuses("1/2", "1/3", "1/6"),
       json::object(), {{"kind", "whole"}}, "probabilities", probability_wire_rational("1", "1")},
      {"uniform, event id", die, die_statuses, {{"given", "odd"}}, "odd", "uniform",
       probability_wire_rational("1", "1")},
      {"null given", die, die_statuses, {{"given", nullptr}}, nullptr, "uniform", probability_wire_rational("1", "1")},
      // The value sent, not its reading (which would be the event itself).
      {"typed given", die, die_statuses, {{"given", {{"kind", "ref"}, {"eventId", "high"}}}},
       {{"eventId", "high"}, {"kind", "ref"}}, "uniform", probability_wire_rational("1", "1")},
  };
  for (const EvidenceCase& row : cases) {
    SCOPED_TRACE(row.name);
    json arguments = row.arguments;
    // A member named "evidence" in the request must not leak into the answer or stop the real
    // evidence from being written.
    arguments["evidence"] = "stale";
    auto answer = probability_run_operation(row.specification, row.statuses, "probability_law", arguments);
    ASSERT_TRUE(answer.has_value()) << answer.error();
    // This has to be an assertion that stops the test, since indexing a missing key on a mutable
    // JSON object would insert a null and hide the absence.
    ASSERT_TRUE(answer->contains("evidence")) << print_json_value(*answer);
    const json& evidence = (*answer)["evidence"];
    EXPECT_EQ(evidence["checkerVersion"], 1);
    EXPECT_EQ(evidence["rule"], "exactFiniteLaw");
    EXPECT_EQ(evidence["law"]["kind"], row.law_kind);
    // Comparing printed text makes a mismatch readable, and key order does not matter because JSON
    // objects here keep their keys sorted.
    EXPECT_EQ(print_json_value(evidence["condition"]), print_json_value(row.condition));
    EXPECT_EQ(print_json_value(evidence["normalization"]), print_json_value(row.normalization));
  }
  // The declared law, before normalization: its rows still name the inputs.
  auto weighted = probability_run_operation(three_atoms(law::RelativeWeights{three_atom_entries()}),
                                            three_statuses("1", "1", "2"), "probability_law", json::object());
  ASSERT_TRUE(weighted.has_value()) << weighted.error();
  // The third row still says "pc", not its weight 2 or its normalized share 2/4.
  EXPECT_EQ((*weighted)["evidence"]["law"]["entries"][2]["inputId"], "pc");
}

TEST(ProbabilityEntry, RecordsTheTopLevelConditionBesideAClaimsOwn) {
  const ProbabilitySpecification die = test_support::probability_die_specification();
  const json statuses = test_support::probability_die_statuses();
  // Given an odd face the expected face is 3: the claim's own condition is
  // applied, the evidence keeps the absent top-level one.
  auto own = probability_run_operation(
      die, statuses, "check_probability_claim",
      {{"claim", {{"kind", "expectation"}, {"variableId", "face"}, {"value", "3"}, {"given", "odd"}}}});
  // The odd faces 1, 3 and 5 average to (1 + 3 + 5) / 3 = 3, whereas over the whole die the mean
  // is 7/2, so the claim holds only if its own condition was used.
  ASSERT_TRUE(own.has_value()) << own.error();
  EXPECT_EQ((*own)["outcome"], "established") << print_json_value(*own);
  // The claim sent the event id "odd"; the answer writes back the condition as read, an explicit
  // set of outcomes.
  EXPECT_EQ((*own)["given"]["kind"], "outcomes");
  EXPECT_EQ(print_json_value((*own)["evidence"]["condition"]), R"({"kind":"whole"})");
  // A null event beside the claim is recorded but never weighed.
  auto beside = probability_run_operation(
      die, statuses, "check_probability_claim",
      {{"given", "never"}, {"claim", {{"kind", "expectation"}, {"variableId", "face"}, {"value", "7/2"}}}});
  // Had "never" been weighed, its probability of zero would have made the answer unavailable. The
  // unconditioned mean (1 + 2 + 3 + 4 + 5 + 6) / 6 = 7/2 is established instead.
  ASSERT_TRUE(beside.has_value()) << beside.error();
  EXPECT_EQ((*beside)["outcome"], "established") << print_json_value(*beside);
  EXPECT_EQ(print_json_value((*beside)["given"]), R"({"kind":"whole"})");
  EXPECT_EQ((*beside)["evidence"]["condition"], "never");
}

// Three failures at different stages, preparing the model, reading the page and running the
// computation, must all arrive as a successful call holding a diagnostic.
TEST(ProbabilityEntry, AnswersAModelOrComputationFailureAsAnUnavailableStatus) {
  const ProbabilitySpecification weighted = three_atoms(law::RelativeWeights{three_atom_entries()});
  json missing = three_statuses("1", "1", "2");
  // The law still names "pb", so the model cannot be prepared without it.
  missing.erase("pb");
  auto unprepared = probability_run_operation(weighted, missing, "probability_law", json::object());
  ASSERT_TRUE(unprepared.has_value()) << unprepared.error();
  EXPECT_EQ(print_json_value(*unprepared),
            R"({"diagnostic":{"code":"missing_input","message":"Input pb is unset."},"status":"unavailable"})");

  auto bad_page = probability_run_operation(weighted, three_statuses("1", "1", "2"), "probability_law",
                                            {{"count", 257}});
  // A count of 257 is one past the 256-row limit, the smallest request that breaks it.
  ASSERT_TRUE(bad_page.has_value()) << bad_page.error();
  EXPECT_EQ(print_json_value(*bad_page),
            R"({"diagnostic":{"code":"invalid_probability","message":"Request at most 256 rows."},"status":"unavailable"})");

  // A canceled computation is a status too; the caller asks its budget.
  test_support::ManualBudgetClock clock;
  CancelFlag cancel = make_cancel_flag();
  ComputationBudget budget = start_cancelable_computation_budget(cancel, clock);
  // The flag is raised before the call begins, so the stop does not depend on timing.
  cancel->store(true);
  auto canceled = probability_evaluate_operation(test_support::probability_two_coins_specification(),
                                                 json::object(), "probability_distribution",
                                                 {{"variableId", "heads"}}, budget);
  ASSERT_TRUE(canceled.has_value()) << canceled.error();
  EXPECT_EQ((*canceled)["status"], "unavailable");
  EXPECT_EQ((*canceled)["diagnostic"]["code"], "canceled");
  // Evidence vouches for a computed result, so a stopped computation must carry none.
  EXPECT_FALSE(canceled->contains("evidence"));
}

// The distribution's door with its numbers answers what the named door
// answers, and lists the numbers of exactly the rows on the page, under a
// condition too; an unavailable answer lists none. Handed the law's text
// kept written, on inputs read once, it answers the same bytes.
TEST(ProbabilityEntry, ADistributionsListedNumbersAreItsRows) {
  const ProbabilitySpecification hundred = test_support::probability_indexed_sum_specification(100, 1);
  const json hundred_statuses =
      test_support::probability_indexed_statuses(100, [](std::uint64_t index) { return std::to_string(index); });
  const ProbabilitySpecification die = test_support::probability_die_specification();
  const json die_statuses = test_support::probability_die_statuses();
  // The members are references to the specifications and statuses declared above, which outlive
  // the table and avoid copying the hundred-item model into several rows.
  struct Case {
    const ProbabilitySpecification& specification;
    const json& statuses;
    json arguments;
  };
  // The requests cover default paging, an offset with a count, a count of zero, an unknown
  // variable and a condition.
  const Case cases[] = {
      {hundred, hundred_statuses, {{"variableId", "sum"}}},
      {hundred, hundred_statuses, {{"variableId", "sum"}, {"offset", "90"}, {"count", 64}}},
      {hundred, hundred_statuses, {{"variableId", "sum"}, {"count", 0}}},
      {hundred, hundred_statuses, {{"variableId", "nothing"}}},
      {die, die_statuses, {{"variableId", "face"}, {"given", "odd"}}},
  };
  for (const auto& [specification, statuses, arguments] : cases) {
    SCOPED_TRACE(arguments.dump());
    test_support::ManualBudgetClock clock;
    // Every run gets a fresh budget, so work spent by one door cannot change the answer of the
    // next.
    ComputationBudget named_budget = start_computation_budget(clock);
    auto named = probability_evaluate_checked_operation(specification, statuses, "probability_distribution",
                                                        arguments, named_budget);
    ComputationBudget listing_budget = start_computation_budget(clock);
    std::vector<ProbabilityDistributionRow> listed;
    auto listing =
        probability_evaluate_checked_distribution(specification, statuses, arguments, listing_budget, listed);
    ASSERT_TRUE(named.has_value() && listing.has_value());
    EXPECT_EQ(print_json_value(*listing), print_json_value(*named));
    const ProbabilityInputs inputs = read_probability_input_statuses(statuses);
    // The text must come from the same sorted writer the door itself would use, or the evidence
    // would differ in bytes.
    const std::string law_text = write_json_sorted_text(specification.law).value();
    ComputationBudget kept_budget = start_computation_budget(clock);
    std::vector<ProbabilityDistributionRow> kept_listed;
    auto kept = probability_evaluate_checked_distribution(specification, inputs, arguments, kept_budget,
                                                          kept_listed, law_text);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(print_json_value(*kept), print_json_value(*named));
    EXPECT_EQ(kept_listed.size(), listed.size());
    // An unavailable answer has no "rows", so the fallback empty array makes the size check below
    // demand that nothing was listed.
    const json rows = named->value("rows", json::array());
    // Equal sizes are required before the loop, which indexes both lists with the same position.
    ASSERT_EQ(listed.size(), rows.size());
    for (std::size_t row = 0; row < rows.size(); ++row) {
      // Listed numbers are converted to wire form first, because the answer holds them as JSON and
      // not as rationals.
      EXPECT_EQ(wire_write_rational_value(listed[row].value), rows[row]["value"]);
      EXPECT_EQ(wire_write_rational_value(listed[row].probability), rows[row]["probability"]);
    }
  }
}

}  // namespace
}  // namespace kelvra::core::probability_entry_test
