/*
 * Exercises the preparation of probability models from JSON-built specifications and the checks
 * that run against a prepared model. A typical test builds a specification with the fixtures,
 * prepares it with input statuses and a budget, and compares exact fractions or the full error
 * text. Many inputs break more than one rule at once, so the expected text also fixes which check
 * comes first. The budget is passed into preparation and into later checks alike, so within a test
 * they draw on the same object.
 */
#include "core/probability/model.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/format.h"
#include "core/probability/specification_json.h"
#include "core/probability/testing/model_fixtures.h"

namespace kelvra::core::probability_model_test {
namespace {

using nlohmann::json;

using ::kelvra::test_support::probability_model_fixture_atom;
using ::kelvra::test_support::probability_model_fixture_atoms;
using ::kelvra::test_support::probability_model_fixture_draws;
using ::kelvra::test_support::probability_model_fixture_error_text;
using ::kelvra::test_support::probability_model_fixture_exact;
using ::kelvra::test_support::probability_model_fixture_member;
using ::kelvra::test_support::probability_model_fixture_rows;
using ::kelvra::test_support::probability_model_fixture_spec;
using ModelTestBudget = ::kelvra::test_support::ProbabilityModelFixtureBudget;

// The masses of a, b, c and the normalization, or the error.
std::string model_test_law_text(const MathOutcome<ProbabilityModel>& model) {
  // A failed preparation becomes plain text too, so one expected string per case can describe
  // either a law or a refusal.
  if (!model) return probability_model_fixture_error_text(model.error());
  std::string text;
  for (const char* id : {"a", "b", "c"}) {
    // Each mass is looked up through the prepared model, so weights 1, 1, 2 must already come back
    // divided by their sum: 1/4, 1/4, 1/2. A failed lookup would show its error in that outcome's
    // slot.
    auto mass = probability_outcome_mass(*model, probability_model_fixture_atom(id));
    text += (mass ? format_fraction_text(*mass) : probability_model_fixture_error_text(mass.error())) + " ";
  }
  // The normalization is the total before division, 4 for weights 1, 1, 2, while the uniform law
  // reports 1.
  return text + "| " + format_fraction_text(model->normalization);
}

// The statuses often contain two faults at once. The expected error shows which one wins: a
// negative weight beats a missing input wherever it stands, and a wrong row count beats both.
TEST(ProbabilityModelLaw, ReadsNormalizesAndRefusesTheRowsInOrder) {
  // A status that carries its own missing_input diagnostic must have that message passed on. An
  // input with no status at all gets the "is unset" wording instead, so the two texts tell the
  // sources apart.
  const json missing_w1 = {{"diagnostic", {{"code", "missing_input"}, {"message", "Input w1 is still pending."}}},
                           {"status", "missingInput"}};
  struct Case {
    std::string law;
    // Input ids of the law rows, in the order of outcomes a, b, c. The uniform law takes no rows,
    // and two ids for three outcomes give the incomplete table.
    std::vector<std::string> inputs;
    // Keyed by input id; an id left out here counts as unset.
    json statuses;
    std::string expected;
  };
  // The sum 1/2 + 1/3 + 1/3 is 7/6 and is refused for that. The values 1, 1, -3/4 add up to 5/4,
  // also not 1, yet the negative sign is reported, so signs are judged before the sum. Zero
  // weights are allowed while the total stays positive: 0, 3, 0 gives 0, 1, 0.
  const std::vector<Case> cases = {
      {"uniform", {}, json::object(), "1/3 1/3 1/3 | 1"},
      {"relativeWeights",
       {"w1", "w2", "w3"},
       {{"w1", probability_model_fixture_exact("1")},
        {"w2", probability_model_fixture_exact("1")},
        {"w3", probability_model_fixture_exact("2")}},
       "1/4 1/4 1/2 | 4"},
      {"probabilities",
       {"w1", "w2", "w3"},
       {{"w1", probability_model_fixture_exact("1/2")},
        {"w2", probability_model_fixture_exact("1/3")},
        {"w3", probability_model_fixture_exact("1/6")}},
       "1/2 1/3 1/6 | 1"},
      {"relativeWeights",
       {"w1", "w2", "w3"},
       {{"w1", probability_model_fixture_exact("0")},
        {"w2", probability_model_fixture_exact("3")},
        {"w3", probability_model_fixture_exact("0")}},
       "0 1 0 | 3"},
      {"probabilities",
       {"w1", "w2", "w3"},
       {{"w1", probability_model_fixture_exact("1/2")},
        {"w2", probability_model_fixture_exact("1/3")},
        {"w3", probability_model_fixture_exact("1/3")}},
       "probabilities_not_normalized: The exact sum is 7/6; individual probabilities must sum to 1."},
      {"probabilities",
       {"w1", "w2", "w3"},
       {{"w1", probability_model_fixture_exact("1")},
        {"w2", probability_model_fixture_exact("1")},
        {"w3", probability_model_fixture_exact("-3/4")}},
       "negative_weight: Probabilities and weights must be nonnegative."},
      {"relativeWeights",
       {"w1", "w2", "w3"},
       {{"w1", probability_model_fixture_exact("0")},
        {"w2", probability_model_fixture_exact("0")},
        {"w3", probability_model_fixture_exact("0")}},
       "zero_total_weight: At least one outcome needs positive mass."},
      // A missing input followed by a negative weight reports the weight,
      // and so does a negative weight before a missing input.
      {"relativeWeights",
       {"w1", "w2", "w3"},
       {{"w1", missing_w1},
        {"w2", probability_model_fixture_exact("-1")},
        {"w3", probability_model_fixture_exact("1")}},
       "negative_weight: Probabilities and weights must be nonnegative."},
      {"relativeWeights",
       {"w1", "w2", "w3"},
       {{"w2", probability_model_fixture_exact("-1")}, {"w3", probability_model_fixture_exact("1")}},
       "negative_weight: Probabilities and weights must be nonnegative."},
      // Of two missing inputs the later is reported.
      {"relativeWeights",
       {"w1", "w2", "w3"},
       {{"w1", missing_w1}, {"w2", probability_model_fixture_exact("1")}},
       "missing_input: Input w3 is unset."},
      {"relativeWeights",
       {"w1", "w2", "w3"},
       {{"w1", missing_w1}, {"w2", probability_model_fixture_exact("1")}, {"w3", probability_model_fixture_exact("1")}},
       "missing_input: Input w1 is still pending."},
      // Any other fault of an input is reported at once.
      {"relativeWeights",
       {"w1", "w2", "w3"},
       {{"w1", {{"status", "pending"}}}, {"w2", probability_model_fixture_exact("-1")}},
       "incompatible_input: This input is unavailable."},
      // A short table is refused before any input is read.
      {"relativeWeights",
       {"w1", "w2"},
       json::object(),
       "law_coverage_mismatch: Complete the table with exactly one row for every outcome."},
  };
  for (const Case& row : cases) {
    const ProbabilitySpecification specification = probability_model_fixture_spec(
        probability_model_fixture_atoms(row.law, probability_model_fixture_rows(row.inputs)));
    // A new budget for each case keeps the operations spent on one row from affecting the next.
    ModelTestBudget budget;
    EXPECT_EQ(model_test_law_text(prepare_probability_model(specification, row.statuses, budget.budget)), row.expected)
        << row.law << " " << print_json_value(row.statuses);
  }
}

TEST(ProbabilityModelLaw, RowsMustNameOutcomesOfTheSpace) {
  json rows = probability_model_fixture_rows({"w1", "w2", "w3"});
  // An atom outcome with a further member is no outcome of the space.
  rows[2]["outcome"]["label"] = "C";
  // The changed row still has the id of a listed outcome, so the refusal shows that the whole
  // outcome object is compared and not just its id. No weights are supplied, and the bad outcome
  // is still what gets reported.
  const ProbabilitySpecification specification =
      probability_model_fixture_spec(probability_model_fixture_atoms("relativeWeights", rows));
  ModelTestBudget budget;
  const json statuses = json::object();
  EXPECT_EQ(model_test_law_text(prepare_probability_model(specification, statuses, budget.budget)),
            "outcome_outside_space: This outcome is outside the captured space.");

  const ProbabilitySpecification uniform =
      probability_model_fixture_spec(probability_model_fixture_atoms("uniform", json::array()));
  auto model = prepare_probability_model(uniform, statuses, budget.budget);
  ASSERT_TRUE(model.has_value());
  EXPECT_FALSE(model->law_table.has_value());
  // Outcome z is not in the space, yet it gets 1/3, because without a law table the mass is the
  // same for whatever is asked. A mass lookup therefore does not prove membership;
  // probability_check_outcome_in_space does that.
  EXPECT_EQ(probability_outcome_mass(*model, probability_model_fixture_atom("z")), *rational_from_parts("1", "3"));
  const ProbabilitySpecification weighted = probability_model_fixture_spec(
      probability_model_fixture_atoms("relativeWeights", probability_model_fixture_rows({"w1", "w2", "w3"})));
  const json weights = {{"w1", probability_model_fixture_exact("1")},
                        {"w2", probability_model_fixture_exact("1")},
                        {"w3", probability_model_fixture_exact("1")}};
  // With explicit weights there is a table to search, so the same z now fails for want of a row.
  auto table = prepare_probability_model(weighted, weights, budget.budget);
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(probability_model_fixture_error_text(
                probability_outcome_mass(*table, probability_model_fixture_atom("z")).error()),
            "law_coverage_mismatch: This outcome has no probability row.");
}

TEST(ProbabilityModelSpace, CountsHugeSpacesWithoutATableAndRefuses256Bits) {
  const json statuses = json::object();
  {
    // 10 members drawn 70 times: 10^70 outcomes, each of mass 10^-70.
    const ProbabilitySpecification specification =
        probability_model_fixture_spec(probability_model_fixture_draws(10, 70, "allowed"));
    ModelTestBudget budget;
    auto model = prepare_probability_model(specification, statuses, budget.budget);
    ASSERT_TRUE(model.has_value()) << model.error();
    // Compared as decimal text because 10^70 fits no built-in integer. It needs 233 bits, so it
    // stays under the 256-bit limit.
    EXPECT_EQ(model->cardinality.get_str(), "1" + std::string(70, '0'));
    EXPECT_FALSE(model->law_table.has_value());
    EXPECT_TRUE(model->counting_root.has_value());
    // An empty array is no draw of 70 members. It still gets the common mass, since a uniform
    // counting law derives the mass from the cardinality alone.
    auto mass = probability_outcome_mass(*model, json::array());
    ASSERT_TRUE(mass.has_value());
    EXPECT_EQ(format_fraction_text(*mass), "1/1" + std::string(70, '0'));
  }
  struct Case {
    int members;
    int length;
    std::string repetition;
    std::string expected;
  };
  // 2^256 takes 257 bits, which makes it the smallest cardinality over the limit. Three draws from
  // two members without repetition leave 2 * 1 * 0 = 0 outcomes, and a uniform law over none
  // cannot be normalized.
  const Case cases[] = {
      // 4^128 = 2^256.
      {4, 128, "allowed", "computation_limit: Space cardinality exceeds 256 bits."},
      {2, 3, "forbidden", "empty_sample_space: An empty space has no normalized probability law."},
  };
  for (const Case& row : cases) {
    const ProbabilitySpecification specification =
        probability_model_fixture_spec(probability_model_fixture_draws(row.members, row.length, row.repetition));
    ModelTestBudget budget;
    auto model = prepare_probability_model(specification, statuses, budget.budget);
    ASSERT_FALSE(model.has_value()) << row.expected;
    EXPECT_EQ(probability_model_fixture_error_text(model.error()), row.expected);
  }
}

// Declared events are checked against the prepared space; the checks of
// single events and variables answer the first problem.
TEST(ProbabilityModelChecks, EventsAndVariablesMustFitTheModel) {
  json draws = probability_model_fixture_draws(3, 2, "allowed");
  // Member 2 of the three is left without a value on purpose. Preparation still succeeds, and the
  // gap only shows when an event uses the variable.
  draws["variables"] = {{{"id", "sum"},
                         {"name", "Sum"},
                         {"definition",
                          {{"kind", "memberSum"},
                           {"path", json::array()},
                           {"values",
                            {{{"member", probability_model_fixture_member(0)}, {"inputId", "v0"}},
                             {{"member", probability_model_fixture_member(1)}, {"inputId", "v1"}}}}}}}};
  const ProbabilitySpecification specification = probability_model_fixture_spec(draws);
  // k is 2^64, one more than the largest unsigned 64-bit value. It is a nonnegative integer, so it
  // passes that rule and is refused for its size alone.
  const json statuses = {{"k", probability_model_fixture_exact("18446744073709551616")},
                         {"half", probability_model_fixture_exact("1/2")}};
  ModelTestBudget budget;
  auto model = prepare_probability_model(specification, statuses, budget.budget);
  ASSERT_TRUE(model.has_value()) << model.error();

  // Only the bound varies between these events; path, member and comparison are valid, so a
  // refusal can only concern the bound.
  const auto occurrences = [](json bound) {
    return json{{"kind", "primitive"},
                {"path", json::array()},
                {"predicate",
                 {{"kind", "occurrences"},
                  {"member", probability_model_fixture_member(0)},
                  {"comparison", "ge"},
                  {"bound", bound}}}};
  };
  struct Case {
    json event;
    std::string expected;
  };
  // Positions count from 0, so in a draw of length 2 position 2 is the first one outside. The
  // outcomes event starts with a valid key and then gives one of length 1, which shows that
  // checking does not stop at the first key. The variable "sum" exists but lacks member 2, while
  // "none" is not declared, hence their different messages.
  const Case cases[] = {
      {occurrences({{"kind", "literal"}, {"value", "2"}}), "ok"},
      {occurrences({{"kind", "literal"}, {"value", "1/2"}}),
       "invalid_probability: Occurrence bounds must be nonnegative integers."},
      {occurrences({{"kind", "parameter"}, {"parameterId", "k"}}),
       "invalid_probability: Occurrence bound exceeds its input limit."},
      {occurrences({{"kind", "parameter"}, {"parameterId", "unset"}}), "missing_input: Input unset is unset."},
      {{{"kind", "primitive"},
        {"path", json::array()},
        {"predicate", {{"kind", "positionIs"}, {"position", 2}, {"member", probability_model_fixture_member(0)}}}},
       "invalid_probability: The position is outside this draw."},
      {{{"kind", "primitive"},
        {"path", {{{"kind", "productPart"}, {"partId", "x"}}}},
        {"predicate", {{"kind", "positionIs"}, {"position", 0}, {"member", probability_model_fixture_member(0)}}}},
       "invalid_probability: Select a captured primitive path."},
      {{{"kind", "outcomes"},
        {"keys", json::array({json::array({probability_model_fixture_member(0), probability_model_fixture_member(0)}),
                              json::array({probability_model_fixture_member(1)})})}},
       "outcome_outside_space: This outcome is outside the captured space."},
      {{{"kind", "not"}, {"term", {{"kind", "ref"}, {"eventId", "nowhere"}}}},
       "invalid_probability: Choose a named event in this model."},
      {{{"kind", "valueCompare"},
        {"variableId", "sum"},
        {"comparison", "eq"},
        {"value", {{"kind", "literal"}, {"value", "1"}}}},
       "invalid_probability: Supply a value for every member, including zero-mass members."},
      {{{"kind", "valueCompare"},
        {"variableId", "none"},
        {"comparison", "eq"},
        {"value", {{"kind", "literal"}, {"value", "1"}}}},
       "invalid_probability: Choose a numeric variable in this model."},
  };
  for (const Case& row : cases) {
    // The event must parse first, so that the refusal below comes from the model and not from the
    // JSON reader.
    auto event = wire_read_event_expr_value(row.event);
    ASSERT_TRUE(event.has_value()) << print_json_value(row.event);
    auto fits = probability_validate_event_in_model(*model, *event, budget.budget);
    EXPECT_EQ(fits ? "ok" : probability_model_fixture_error_text(fits.error()), row.expected)
        << print_json_value(row.event);
  }

  const ProbabilitySpecification atoms =
      probability_model_fixture_spec(probability_model_fixture_atoms("uniform", json::array()));
  auto atom_model = prepare_probability_model(atoms, statuses, budget.budget);
  ASSERT_TRUE(atom_model.has_value());
  EXPECT_EQ(probability_model_fixture_error_text(probability_resolve_primitive_node(*atom_model, {}).error()),
            "invalid_probability: Select a Counting space.");
  // An atom space has no members to add up, so even a sum with no values is refused, with a
  // message about the kind of space and not about missing values.
  const VariableExpr member_sum = variable_expr::MemberSum{{}, {}};
  EXPECT_EQ(probability_model_fixture_error_text(
                probability_validate_variable_in_model(*atom_model, member_sum, budget.budget).error()),
            "invalid_probability: Select Counting members.");
  // Every check counts one integer operation before it looks.
  budget.budget.integer_operations = kBudgetIntegerOperationLimit;
  // Outcome a does belong to the space, so this error can only come from the spent budget. The
  // step stands last because the budget stays exhausted afterwards.
  EXPECT_EQ(
      probability_model_fixture_error_text(
          probability_check_outcome_in_space(*atom_model, probability_model_fixture_atom("a"), budget.budget).error()),
      "computation_limit: Integer calculation reached one million operations.");
}

TEST(ProbabilityOutcomeInSpace, AnAtomOutcomeIsExactlyItsKindAndAListedId) {
  const json statuses = json::object();
  const ProbabilitySpecification atoms =
      probability_model_fixture_spec(probability_model_fixture_atoms("uniform", json::array()));
  ModelTestBudget budget;
  auto model = prepare_probability_model(atoms, statuses, budget.budget);
  ASSERT_TRUE(model.has_value());
  struct Case {
    json outcome;
    bool inside;
  };
  // Kind and id are both case-sensitive, and a further member spoils an otherwise right outcome.
  // The object with id and label has two members like a valid one, so counting members would not
  // be enough; kind itself must be present.
  const Case cases[] = {
      {{{"kind", "atom"}, {"id", "a"}}, true},
      {{{"kind", "atom"}, {"id", "A"}}, false},
      {{{"kind", "atom"}, {"id", "a"}, {"weight", 1}}, false},
      {{{"kind", "Atom"}, {"id", "a"}}, false},
      {{{"id", "a"}, {"label", "A"}}, false},
      {{{"kind", "atom"}, {"id", "z"}}, false},
  };
  for (const Case& row : cases) {
    auto inside = probability_check_outcome_in_space(*model, row.outcome, budget.budget);
    EXPECT_EQ(inside ? "inside" : probability_model_fixture_error_text(inside.error()),
              row.inside ? "inside" : "outcome_outside_space: This outcome is outside the captured space.")
        << print_json_value(row.outcome);
  }
}

TEST(ProbabilityCheckLimits, PassesUnsetInputsAndChecksEveryVariable) {
  // Law inputs all unset: not yet a model, still an acceptable specification.
  const ProbabilitySpecification unset = probability_model_fixture_spec(
      probability_model_fixture_atoms("relativeWeights", probability_model_fixture_rows({"w1", "w2", "w3"})));
  ModelTestBudget budget;
  // Preparing a relative-weights law with missing inputs ends in missing_input, whereas the limit
  // check lets the same state pass.
  EXPECT_TRUE(probability_check_limits(unset, json::object(), budget.budget).has_value());

  json draws = probability_model_fixture_draws(3, 2, "allowed");
  // Every member is paired with an input id, v0 to v2, so the variable is complete in form
  // although no input has a value yet.
  json values = json::array();
  for (int index = 0; index < 3; ++index) {
    values.push_back({{"member", probability_model_fixture_member(index)}, {"inputId", "v" + std::to_string(index)}});
  }
  draws["variables"] = {{{"id", "sum"},
                         {"name", "Sum"},
                         {"definition", {{"kind", "memberSum"}, {"path", json::array()}, {"values", values}}}}};
  // The member values are unset: passed over.
  EXPECT_TRUE(
      probability_check_limits(probability_model_fixture_spec(draws), json::object(), budget.budget).has_value());
  // Two of three members valued, although no outcome needs the third.
  values.erase(2);
  // The JSON document holds its own copy of the array, so the shortened one has to be assigned
  // again. The statuses are still empty, which shows that a member without an entry is refused
  // even where an unset input is tolerated.
  draws["variables"][0]["definition"]["values"] = values;
  auto refused = probability_check_limits(probability_model_fixture_spec(draws), json::object(), budget.budget);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(probability_model_fixture_error_text(refused.error()),
            "invalid_probability: Supply a value for every member, including zero-mass members.");
  // A variable naming an undeclared event fails the specification check.
  draws["variables"][0]["definition"] = {{"kind", "indicator"}, {"eventId", "nowhere"}};
  // The specification can still be built with the unknown event id; the refusal comes from the
  // limit check.
  auto undeclared = probability_check_limits(probability_model_fixture_spec(draws), json::object(), budget.budget);
  ASSERT_FALSE(undeclared.has_value());
  EXPECT_EQ(undeclared.error().code, "invalid_probability");
}

}  // namespace
}  // namespace kelvra::core::probability_model_test
