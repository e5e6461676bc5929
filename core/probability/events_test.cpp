/*
 * Checks event probabilities, membership, variable values and event arguments on models small
 * enough to count by hand: nine ordered draws, a tagged union of twelve outcomes, and a short list
 * of atoms. The helpers write specifications and events as JSON, which is read into typed values
 * and prepared into a model before it is queried. Results and errors are mostly compared as text,
 * so one table of cases can hold both. Each test uses one budget for all its calls.
 */
#include "core/probability/events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/format.h"
#include "core/json/member.h"
#include "core/probability/model.h"
#include "core/probability/specification_json.h"
#include "core/probability/testing/model_fixtures.h"

namespace kelvra::core::probability_events_test {
namespace {

using ::kelvra::test_support::probability_model_fixture_error_text;
using ::kelvra::test_support::probability_model_fixture_exact;
using ::kelvra::test_support::probability_model_fixture_member;
using ::kelvra::test_support::probability_model_fixture_spec;
using nlohmann::json;
using EventsTestBudget = ::kelvra::test_support::ProbabilityModelFixtureBudget;

// Positions count from zero, so (0, 0) asks whether the first draw is "m0".
json events_test_position(int at, int member) {
  return {{"kind", "positionIs"}, {"position", at}, {"member", probability_model_fixture_member(member)}};
}

// The bound is passed as text, the form a literal has in the specification.
json events_test_occurrences(int member, const std::string& comparison, const std::string& bound) {
  return {{"kind", "occurrences"},
          {"member", probability_model_fixture_member(member)},
          {"comparison", comparison},
          {"bound", {{"kind", "literal"}, {"value", bound}}}};
}

// The default empty path means that the outcome itself is the array the predicate reads, as in the
// plain draws. The union needs a path to get there.
json events_test_primitive(json predicate, json path = json::array()) {
  return {{"kind", "primitive"}, {"path", std::move(path)}, {"predicate", std::move(predicate)}};
}

// `value` is a whole reference object, so a case can compare with a literal or with a parameter.
json events_test_compare(const std::string& variable, const std::string& comparison, json value) {
  return {{"kind", "valueCompare"}, {"variableId", variable}, {"comparison", comparison}, {"value", std::move(value)}};
}

json events_test_literal(const std::string& value) { return {{"kind", "literal"}, {"value", value}}; }

// Two ordered draws with repetition from "m0", "m1", "m2" (nine outcomes):
// the member sum "sum" (values 1, 2, 3), "countM0" (occurrences of "m0"),
// "partial" (values for "m0" and "m1" only, never checked by the model),
// the indicator "firstM0"; the events "firstM0", a chain "r2" -> "r1" ->
// "firstM0".
json events_test_draws() {
  json spec = ::kelvra::test_support::probability_model_fixture_draws(3, 2, "allowed");
  json values = json::array();
  // Pairs each member with the input of the same index, "m0" with "v0" and so on;
  // events_test_statuses gives these inputs their values.
  for (int index = 0; index < 3; ++index) {
    values.push_back({{"member", probability_model_fixture_member(index)}, {"inputId", "v" + std::to_string(index)}});
  }
  json partial = values;
  // Drops the row of "m2", so "partial" has a value only on draws from "m0" and "m1" and fails on
  // the others.
  partial.erase(2);
  spec["events"] = {
      {{"id", "firstM0"}, {"name", ""}, {"expression", events_test_primitive(events_test_position(0, 0))}},
      {{"id", "r1"}, {"name", ""}, {"expression", {{"kind", "ref"}, {"eventId", "firstM0"}}}},
      {{"id", "r2"}, {"name", ""}, {"expression", {{"kind", "ref"}, {"eventId", "r1"}}}},
  };
  // The order matters: ProbabilityVariableValue takes "sum" and "countM0" by the indices 0 and 1.
  spec["variables"] = {
      {{"id", "sum"},
       {"name", ""},
       {"definition", {{"kind", "memberSum"}, {"path", json::array()}, {"values", values}}}},
      {{"id", "countM0"},
       {"name", ""},
       {"definition",
        {{"kind", "occurrences"}, {"path", json::array()}, {"member", probability_model_fixture_member(0)}}}},
      {{"id", "partial"},
       {"name", ""},
       {"definition", {{"kind", "memberSum"}, {"path", json::array()}, {"values", partial}}}},
      {{"id", "first"}, {"name", ""}, {"definition", {{"kind", "indicator"}, {"eventId", "firstM0"}}}},
  };
  return spec;
}

const json& events_test_statuses() {
  // Besides the member values there is "k", the parameter compared with "countM0". No entry is
  // called "unset", and the case for a missing input relies on that.
  static const json statuses = {{"v0", probability_model_fixture_exact("1")},
                                {"v1", probability_model_fixture_exact("2")},
                                {"v2", probability_model_fixture_exact("3")},
                                {"k", probability_model_fixture_exact("1")}};
  return statuses;
}

std::string events_test_probability_text(const ProbabilityModel& model, const json& event_value,
                                         ComputationBudget& budget) {
  // The event is read but not checked by itself, which lets the cases weigh empty combinations
  // that probability_read_event_value refuses.
  auto event = wire_read_event_expr_value(event_value);
  // Keeps a mistake in a case's JSON apart from an error of the calculation.
  if (!event) return "unreadable";
  auto probability = probability_of_event(model, *event, budget);
  return probability ? format_fraction_text(*probability) : probability_model_fixture_error_text(probability.error());
}

// Covers both routes to a probability, by structure and by a walk of the space, together with the
// errors that surface during a walk.
TEST(ProbabilityOfEvent, WeighsEveryKindOfEvent) {
  const ProbabilitySpecification specification = probability_model_fixture_spec(events_test_draws());
  EventsTestBudget budget;
  auto model = prepare_probability_model(specification, events_test_statuses(), budget.budget);
  ASSERT_TRUE(model.has_value()) << model.error();
  const json whole = {{"kind", "whole"}};
  // `walks` states whether weighing the event has to go through the outcomes, so a lost shortcut
  // fails the test even if the probability is still right.
  struct Case {
    json event;
    std::string expected;
    bool walks;
  };
  // Each draw weighs 1/9. Two listed draws give 2/9; a first draw of "m0" leaves three, so 1/3,
  // and its negation 2/3. "m0" first or "m1" twice gives 3 + 1 = 4 draws. Without "m0" there are 2
  // * 2 = 4, which leaves 5 with at least one. "countM0" equals "k", which is 1, on (m0, m1), (m0,
  // m2), (m1, m0) and (m2, m0), so 4/9. The last three cases fail only once an outcome is being
  // tested, so they count as walks.
  const Case cases[] = {
      {whole, "1", false},
      {{{"kind", "empty"}}, "0", false},
      {{{"kind", "not"}, {"term", whole}}, "0", false},
      {{{"kind", "outcomes"},
        {"keys",
         json::array({json::array({probability_model_fixture_member(0), probability_model_fixture_member(0)}),
                      json::array({probability_model_fixture_member(2), probability_model_fixture_member(1)})})}},
       "2/9",
       false},
      {{{"kind", "ref"}, {"eventId", "r2"}}, "1/3", true},
      {{{"kind", "not"}, {"term", {{"kind", "ref"}, {"eventId", "r2"}}}}, "2/3", true},
      // Empty conjunctions and alternatives, which a specification cannot
      // declare, hold everywhere and nowhere.
      {{{"kind", "all"}, {"terms", json::array()}}, "1", true},
      {{{"kind", "any"}, {"terms", json::array()}}, "0", true},
      {{{"kind", "any"},
        {"terms",
         {events_test_primitive(events_test_position(0, 0)),
          events_test_primitive(events_test_occurrences(1, "eq", "2"))}}},
       "4/9",
       true},
      // "le" 0: exactly the draws without the member.
      {events_test_primitive(events_test_occurrences(0, "le", "0")), "4/9", true},
      {events_test_primitive(events_test_occurrences(0, "ge", "1")), "5/9", true},
      // Only (m0, m0) sums to 2 or less.
      {events_test_compare("sum", "le", events_test_literal("5/2")), "1/9", true},
      {events_test_compare("countM0", "eq", {{"kind", "parameter"}, {"parameterId", "k"}}), "4/9", true},
      {events_test_compare("first", "ne", events_test_literal("0")), "1/3", true},
      {events_test_compare("sum", "gte", events_test_literal("1")), "invalid_probability: Choose a numeric comparison.",
       true},
      {events_test_compare("partial", "ge", events_test_literal("0")),
       "invalid_probability: A member value is missing.", true},
      {events_test_compare("sum", "eq", {{"kind", "parameter"}, {"parameterId", "unset"}}),
       "missing_input: Input unset is unset.", true},
  };
  for (const Case& row : cases) {
    // The budget is shared by all cases and its counter keeps what earlier ones added, so only the
    // growth during this case tells whether it walked.
    const std::uint64_t before = budget.budget.candidates;
    EXPECT_EQ(events_test_probability_text(*model, row.event, budget.budget), row.expected)
        << print_json_value(row.event);
    EXPECT_EQ(budget.budget.candidates > before, row.walks) << print_json_value(row.event);
  }
}

// A tagged union of one draw ("one") and a product of two draws ("two").
json events_test_union() {
  // Builds a draw of one member. The ids differ between the three uses, while the pool is the
  // same.
  const auto single = [](const std::string& id) {
    return ::kelvra::test_support::probability_model_fixture_draw(id, 1, "forbidden");
  };
  // From a pool of three, "one" has 3 outcomes and "two" has 3 * 3 = 9, which makes 12.
  return ::kelvra::test_support::probability_model_fixture_counting(
      {::kelvra::test_support::probability_model_fixture_pool(3)},
      {{"kind", "taggedUnion"},
       {"id", "u"},
       {"alternatives",
        {{{"id", "one"}, {"label", "One"}, {"choice", single("d1")}},
         {{"id", "two"},
          {"label", "Two"},
          {"choice",
           {{"kind", "product"},
            {"id", "pr"},
            {"parts",
             {{{"id", "x"}, {"label", "X"}, {"choice", single("dx")}},
              {{"id", "y"}, {"label", "Y"}, {"choice", single("dy")}}}}}}}}}});
}

// Sets three results side by side: a value found at the end of the path, an outcome that took
// another alternative, and an outcome that is malformed on the way.
TEST(ProbabilityEventContainsOutcome, FollowsPathsThroughAlternativesAndParts) {
  const ProbabilitySpecification specification = probability_model_fixture_spec(events_test_union());
  const json statuses = json::object();
  EventsTestBudget budget;
  auto model = prepare_probability_model(specification, statuses, budget.budget);
  ASSERT_TRUE(model.has_value()) << model.error();
  ASSERT_EQ(model->cardinality, 12);
  // The steps go from the outside in: first the alternative "two", then its part "x". With 9 of
  // the 12 outcomes in "two", the tag alone gives 3/4.
  const json into_x = {{{"kind", "alternative"}, {"alternativeId", "two"}}, {{"kind", "productPart"}, {"partId", "x"}}};
  // Outcomes of "one" do not take the path and never hold.
  EXPECT_EQ(events_test_probability_text(*model, {{"kind", "tagIs"}, {"path", json::array()}, {"alternativeId", "two"}},
                                         budget.budget),
            "3/4");
  // "x" is "m0" in 1 * 3 = 3 outcomes of "two", and no outcome of "one" counts, so 3 of 12 gives
  // 1/4.
  EXPECT_EQ(
      events_test_probability_text(*model, events_test_primitive(events_test_position(0, 0), into_x), budget.budget),
      "1/4");

  const json m0 = json::array({probability_model_fixture_member(0)});
  // Takes the alternative of the path but lacks the part "x", which must be an error. `of_one`
  // below leaves the path at its first step and must simply be false.
  const json without_x = {{"alternativeId", "two"}, {"outcome", {{"y", m0}}}};
  const json of_one = {{"alternativeId", "one"}, {"outcome", m0}};
  auto primitive = wire_read_event_expr_value(events_test_primitive(events_test_position(0, 0), into_x));
  ASSERT_TRUE(primitive.has_value());
  auto missing = probability_event_contains_outcome(*model, *primitive, without_x, budget.budget);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(probability_model_fixture_error_text(missing.error()), "invalid_probability: Missing product component.");
  EXPECT_EQ(probability_event_contains_outcome(*model, *primitive, of_one, budget.budget), false);
  // A predicate on a value that is no array.
  auto not_array = probability_predicate_holds(*model, predicate::PositionIs{0, m0[0]}, json::object(), budget.budget);
  // The predicate is called directly, without a path, so the error comes from its own check for an
  // array.
  ASSERT_FALSE(not_array.has_value());
  EXPECT_EQ(not_array.error().message, "Select a primitive outcome.");
}

// Values a table on atoms first, then a member sum and an occurrence count on draws, each also on
// an outcome it cannot value.
TEST(ProbabilityVariableValue, ValuesEachKindOnOneOutcome) {
  json atoms = ::kelvra::test_support::probability_model_fixture_atoms("uniform", json::array());
  atoms["variables"] = {{{"id", "x"},
                         {"name", ""},
                         {"definition",
                          {{"kind", "valueTable"},
                           {"entries", ::kelvra::test_support::probability_model_fixture_rows({"x1", "x2", "x3"})}}}}};
  const ProbabilitySpecification specification = probability_model_fixture_spec(atoms);
  // The values include a negative fraction and zero, so a value of zero has to be told apart from
  // a missing one when the inputs are read.
  const json statuses = {{"x1", probability_model_fixture_exact("-1/2")},
                         {"x2", probability_model_fixture_exact("0")},
                         {"x3", probability_model_fixture_exact("7")}};
  EventsTestBudget budget;
  auto model = prepare_probability_model(specification, statuses, budget.budget);
  ASSERT_TRUE(model.has_value()) << model.error();
  // Has to be a reference: value tables are looked up by address, and the copy made further down
  // is meant to miss those lookups.
  const VariableExpr& table = specification.variables[0].definition;
  EXPECT_EQ(probability_variable_value(*model, table, ::kelvra::test_support::probability_model_fixture_atom("a"),
                                       budget.budget),
            *rational_from_parts("-1", "2"));
  // A table the model was not prepared with is valued row by row, alike.
  const VariableExpr unprepared = table;
  EXPECT_EQ(probability_variable_value(*model, unprepared, ::kelvra::test_support::probability_model_fixture_atom("c"),
                                       budget.budget),
            rational_from_integer(7));
  // No row lists "z", so every lookup misses and the final error is reached.
  auto outside = probability_variable_value(*model, table, ::kelvra::test_support::probability_model_fixture_atom("z"),
                                            budget.budget);
  ASSERT_FALSE(outside.has_value());
  EXPECT_EQ(outside.error().message, "This variable has no value for this outcome.");

  const ProbabilitySpecification draws = probability_model_fixture_spec(events_test_draws());
  auto draw_model = prepare_probability_model(draws, events_test_statuses(), budget.budget);
  ASSERT_TRUE(draw_model.has_value()) << draw_model.error();
  const json m0_m2 = json::array({probability_model_fixture_member(0), probability_model_fixture_member(2)});
  // "m0" is worth 1 and "m2" is worth 3, so the sum is 4. The count that follows is 1, as "m0"
  // fills one of the two slots.
  EXPECT_EQ(probability_variable_value(*draw_model, draws.variables[0].definition, m0_m2, budget.budget),
            rational_from_integer(4));
  EXPECT_EQ(probability_variable_value(*draw_model, draws.variables[1].definition, m0_m2, budget.budget),
            rational_one());
  // A member sum the model was not prepared with is valued row by row,
  // alike; a member that shares a row's identity but not its pool has none.
  const VariableExpr unprepared_sum = draws.variables[0].definition;
  EXPECT_EQ(probability_variable_value(*draw_model, unprepared_sum, m0_m2, budget.budget), rational_from_integer(4));
  json foreign = m0_m2;
  // Changes only the pool of the second member. Its first member still has a row, so the error
  // shows that one unmatched slot is enough to fail the sum.
  foreign[1]["poolId"] = "q";
  auto missing = probability_variable_value(*draw_model, draws.variables[0].definition, foreign, budget.budget);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, "A member value is missing.");
  auto not_total =
      probability_variable_value(*draw_model, draws.variables[1].definition, json::object(), budget.budget);
  // An empty object is no array of members, so the count is refused instead of being read as zero.
  ASSERT_FALSE(not_total.has_value());
  EXPECT_EQ(not_total.error().message, "Select a total primitive value.");
}

TEST(ProbabilityReadEventArgument, ReadsNamesTypedEventsAndTheAbsentCondition) {
  const ProbabilitySpecification specification = probability_model_fixture_spec(events_test_draws());
  EventsTestBudget budget;
  auto model = prepare_probability_model(specification, events_test_statuses(), budget.budget);
  ASSERT_TRUE(model.has_value()) << model.error();
  // Holds the whole arguments object, not just the value, so that a left-out key and an explicit
  // null can both be tried.
  struct Case {
    json arguments;
    std::string key;
    std::string expected;
  };
  // "r1" comes back as the ref it is declared with, unfolded by one level. The number 5 is neither
  // null nor text, so it goes to the typed reader and gets that branch's message. The keys in the
  // expected text are in alphabetical order, the order in which nlohmann::json keeps them.
  const Case cases[] = {
      {json::object(), "given", R"({"kind":"whole"})"},
      {{{"given", nullptr}}, "given", R"({"kind":"whole"})"},
      {json::object(), "event", "invalid_probability: Choose an event."},
      {{{"event", "r1"}}, "event", R"({"eventId":"firstM0","kind":"ref"})"},
      {{{"event", "nowhere"}}, "event", "invalid_probability: Choose a named event in this model."},
      {{{"event", 5}}, "event", "invalid_probability: Use a typed event expression."},
      {{{"event", {{"kind", "empty"}}}}, "event", R"({"kind":"empty"})"},
      // A typed event is checked by itself.
      {{{"event", {{"kind", "all"}, {"terms", json::array()}}}},
       "event",
       "invalid_probability: Combine two to eight events."},
  };
  for (const Case& row : cases) {
    // json_member_or_null turns a left-out key into null, so the first two cases reach the same
    // branch.
    auto event = probability_read_event_value(*model, json_member_or_null(row.arguments, row.key), row.key);
    // The event is written back to JSON, which compares its full structure as text and prints it
    // readably when a case fails.
    EXPECT_EQ(event ? print_json_value(wire_write_event_expr_value(*event))
                    : probability_model_fixture_error_text(event.error()),
              row.expected)
        << print_json_value(row.arguments);
  }
}

}  // namespace
}  // namespace kelvra::core::probability_events_test
