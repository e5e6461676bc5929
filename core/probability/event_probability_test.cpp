/*
 * Runs both event operations the way a request would: prepare the model, weigh the condition, then
 * ask. Most cases use a fair die, where probabilities can be checked by counting faces, and a
 * weighted space with a zero-mass atom covers overlap without mass. Some tests compare the full
 * answer text, others single fields, and one checks every region against plain set arithmetic.
 * Limits are provoked by starting the operation with the candidate counter almost used up.
 */
#include "core/probability/event_probability.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/probability/events.h"
#include "core/probability/model.h"
#include "core/probability/probability_arguments.h"
#include "core/probability/testing/event_models.h"
#include "core/testing/manual_budget_clock.h"

namespace kelvra::core::probability_event_operations_test {
namespace {

// A clock that stands still: each search meets its own counters' limits,
// however long a busy machine takes to reach them.
const test_support::ManualBudgetClock kStillClock;

using nlohmann::json;
using test_support::probability_answer_text;
using test_support::probability_atom_text;
using test_support::probability_event_die_statuses;
using test_support::probability_event_die_text;
using test_support::probability_exact_statuses;
using test_support::probability_specification_of;

using Operation = MathOutcome<json> (*)(const ProbabilityModel&, const EventExpr&, const BoundedRational&,
                                        const ProbabilityArguments&, ComputationBudget&);

// Builds the condition as a bare outcome set, with keys in the order given. Being neither declared
// nor the whole space, it forces the operations to combine it with the event.
EventExpr outcomes_of(std::initializer_list<const char*> ids) {
  event_expr::Outcomes outcomes;
  for (const char* id : ids) outcomes.keys.push_back(json::parse(probability_atom_text(id)));
  return outcomes;
}

// The operation under the condition, on a fresh budget whose candidates
// already stand at `candidates_used`.
std::string run(Operation operation, const ProbabilitySpecification& specification, const json& statuses,
                const EventExpr& condition, const json& arguments, std::uint64_t candidates_used = 0) {
  ComputationBudget budget = start_computation_budget(kStillClock);
  auto model = prepare_probability_model(specification, statuses, budget);
  if (!model) return "model: " + model.error().message;
  // Plays the caller's part: the operations expect the condition's probability as an argument and
  // do not compute it.
  auto denominator = probability_of_event(*model, condition, budget);
  if (!denominator) return "condition: " + denominator.error().message;
  // Set only after the model is prepared and the condition weighed, so neither draws on the few
  // candidates left for the operation under test.
  budget.candidates = candidates_used;
  return probability_answer_text(
      operation(*model, condition, *denominator, read_probability_arguments(arguments), budget));
}

const ProbabilitySpecification& die() {
  // A function-local static is built once, on first use, and lives to the end of the program, so
  // the returned reference stays valid.
  static const ProbabilitySpecification specification = probability_specification_of(probability_event_die_text());
  return specification;
}

// Atoms a, b, c weighing 0, 1, 3.
const ProbabilitySpecification& weighted() {
  static const ProbabilitySpecification specification = probability_specification_of(
      R"({"kind":"probabilityInvestigation","name":"Weighted","experiment":"","parameters":[],
        "space":{"kind":"atoms","outcomes":[{"id":"a","label":"A"},{"id":"b","label":"B"},{"id":"c","label":"C"}]},
        "law":{"kind":"relativeWeights","entries":[{"outcome":{"id":"a","kind":"atom"},"inputId":"wa"},
          {"outcome":{"id":"b","kind":"atom"},"inputId":"wb"},{"outcome":{"id":"c","kind":"atom"},"inputId":"wc"}]},
        "events":[],"variables":[]})");
  return specification;
}

// The weights are relative and sum to 4, so the probabilities are 0, 1/4 and 3/4.
json weighted_statuses() { return probability_exact_statuses({{"wa", "0"}, {"wb", "1"}, {"wc", "3"}}); }

// The members stand in alphabetical order because nlohmann's default object sorts its keys and the
// whole text is compared.
std::string exact_event(const std::string& event, const std::string& numerator, const std::string& probability) {
  return R"({"event":)" + event + R"(,"kind":"event","numerator":)" + numerator + R"(,"probability":)" + probability +
         R"(,"status":"exact"})";
}

std::string rational(const char* numerator, const char* denominator) {
  return R"({"denominator":")" + std::string(denominator) + R"(","numerator":")" + numerator + R"("})";
}

// A declared id is answered with the expression it stands for, so the "eventId" cases expect this
// outcome set and not the word "even".
const std::string kEvenText = R"({"keys":[)" + probability_atom_text("2") + "," + probability_atom_text("4") + "," +
                              probability_atom_text("6") + R"(],"kind":"outcomes"})";

TEST(ProbabilityEventOperation, ReadsTheEventAndWeighsItUnderTheCondition) {
  const EventExpr whole = event_expr::Whole{};
  // Weighs 1/2. Of the even faces only 2 lies inside it, so the numerator is 1/6 and the
  // probability 1/6 ÷ 1/2 = 1/3.
  const EventExpr low = outcomes_of({"1", "2", "3"});
  const json statuses = probability_event_die_statuses();
  struct Case {
    EventExpr condition;
    json arguments;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {whole, {{"eventId", "even"}}, exact_event(kEvenText, rational("1", "2"), rational("1", "2"))},
      // A reference is weighed by its structure: numerator and probability
      // agree without a condition.
      {whole, {{"event", {{"kind", "ref"}, {"eventId", "even"}}}},
       exact_event(R"({"eventId":"even","kind":"ref"})", rational("1", "2"), rational("1", "2"))},
      {whole, {{"event", "six"}},
       exact_event(R"({"comparison":"eq","kind":"valueCompare","value":{"kind":"literal","value":"6"},)"
                   R"("variableId":"x"})",
                   rational("1", "6"), rational("1", "6"))},
      // Under a condition an outcome set is scanned with it, still exactly.
      {low, {{"eventId", "even"}}, exact_event(kEvenText, rational("1", "6"), rational("1", "3"))},
      // "eventId" present in any form wins over "event".
      {whole, {{"eventId", 3}, {"event", "even"}}, "invalid_probability: Choose a named event in this model."},
      {whole, {{"eventId", nullptr}}, "invalid_probability: Choose a named event in this model."},
      {whole, {{"eventId", "odd"}}, "invalid_probability: Choose a named event in this model."},
      {whole, json::object(), "invalid_probability: Choose an event."},
      {whole, {{"event", 5}}, "invalid_probability: Use a typed event expression."},
      {whole, {{"event", {{"kind", "outcomes"}, {"keys", {{{"id", "7"}, {"kind", "atom"}}}}}}},
       "outcome_outside_space: This outcome is outside the captured space."},
  };
  // A single comparison covers both kinds of case, since `run` gives an answer and a diagnostic
  // alike as text.
  for (const Case& test : cases) {
    EXPECT_EQ(run(probability_event_operation, die(), statuses, test.condition, test.arguments), test.expected)
        << test.arguments.dump();
  }
}

TEST(ProbabilityEventOperation, AScanStoppedAtALimitAnswersALowerBound) {
  // The same outcomes as "low", but an "any" is not weighed by structure, so this form must take
  // the scan that can stop halfway.
  const json any_low = {{"event", {{"kind", "any"}, {"terms", {{{"kind", "ref"}, {"eventId", "low"}}, {{"kind", "empty"}}}}}}};
  // Two candidates left: outcomes 1 and 2 are examined, both low.
  EXPECT_EQ(run(probability_event_operation, die(), probability_event_die_statuses(), event_expr::Whole{}, any_low, 99'998),
            R"({"diagnostic":{"code":"computation_limit","message":"This traversal reached 100,000 candidates."},)"
            R"("kind":"event","probabilityLowerBound":)" +
                rational("1", "3") + R"(,"scanned":2,"status":"partial"})");
  // A reference to an event that needs a scan is weighed whole and fails.
  EXPECT_EQ(run(probability_event_operation, die(), probability_event_die_statuses(), event_expr::Whole{},
                {{"event", {{"kind", "ref"}, {"eventId", "six"}}}}, 99'998),
            "computation_limit: This traversal reached 100,000 candidates.");
}

std::string relation(const ProbabilitySpecification& specification, const json& statuses, const EventExpr& condition,
                     const json& left, const json& right, std::uint64_t candidates_used = 0) {
  return run(probability_relation_operation, specification, statuses, condition, {{"left", left}, {"right", right}},
             candidates_used);
}

json parsed(const char* text) { return json::parse(text); }

TEST(ProbabilityRelationOperation, SplitsTheConditionedSpaceIntoFourRegions) {
  const json statuses = probability_event_die_statuses();
  const json one_two = parsed(R"({"kind":"outcomes","keys":[{"id":"1","kind":"atom"},{"id":"2","kind":"atom"}]})");
  // Face 2 is in both, 4 and 6 are only even, 1 and 3 only low, and 5 is in neither. The product
  // 1/2 × 1/2 = 1/4 differs from the intersection 1/6, so the events are dependent.
  EXPECT_EQ(relation(die(), statuses, event_expr::Whole{}, "even", "low"),
            R"({"disjoint":false,"independent":false,"intersection":)" + rational("1", "6") +
                R"(,"kind":"relation","left":)" + rational("1", "2") + R"(,"leftGivenRight":)" + rational("1", "3") +
                R"(,"overlapWitness":{"id":"2","kind":"atom"},"product":)" + rational("1", "4") + R"(,"regions":[)" +
                rational("1", "6") + "," + rational("1", "3") + "," + rational("1", "3") + "," + rational("1", "6") +
                R"(],"right":)" + rational("1", "2") + R"(,"rightGivenLeft":)" + rational("1", "3") +
                R"(,"status":"exact","union":)" + rational("5", "6") + "}");
  // Even and {1, 2}: 1/6 = 1/2 × 1/3.
  auto independent = json::parse(relation(die(), statuses, event_expr::Whole{}, "even", one_two));
  EXPECT_EQ(independent["independent"], true);
  // Under "low" only 1, 2 and 3 count, each weighing 1/3.
  auto conditioned = json::parse(relation(die(), statuses, outcomes_of({"1", "2", "3"}), "even", one_two));
  // Face 2 is in both and 1 only in the right event; 3 is in neither. The left-only region is
  // empty because 4 and 6 fall outside the condition.
  EXPECT_EQ(conditioned["regions"], json::parse("[" + rational("1", "3") + "," + rational("0", "1") + "," +
                                                rational("1", "3") + "," + rational("1", "3") + "]"));
  // Now the left is 1/3 and the right 2/3; their product 2/9 is not the intersection 1/3. The same
  // pair was independent without the condition.
  EXPECT_EQ(conditioned["independent"], false);
  // A null on either side is refused while the events are read, before any outcome is scanned.
  EXPECT_EQ(relation(die(), statuses, event_expr::Whole{}, nullptr, "low"), "invalid_probability: Choose an event.");
  EXPECT_EQ(relation(die(), statuses, event_expr::Whole{}, "even", nullptr), "invalid_probability: Choose an event.");
}

TEST(ProbabilityRelationOperation, ZeroMassOverlapAndZeroProbabilityEvents) {
  const json a_b = parsed(R"({"kind":"outcomes","keys":[{"id":"a","kind":"atom"},{"id":"b","kind":"atom"}]})");
  const json a_c = parsed(R"({"kind":"outcomes","keys":[{"id":"a","kind":"atom"},{"id":"c","kind":"atom"}]})");
  const json a = parsed(R"({"kind":"outcomes","keys":[{"id":"a","kind":"atom"}]})");
  const json b_c = parsed(R"({"kind":"outcomes","keys":[{"id":"b","kind":"atom"},{"id":"c","kind":"atom"}]})");
  // They share only "a", of mass 0: not disjoint, and 0 ≠ 1/4 × 3/4.
  auto shared = json::parse(relation(weighted(), weighted_statuses(), event_expr::Whole{}, a_b, a_c));
  EXPECT_EQ(shared["intersection"], json::parse(rational("0", "1")));
  EXPECT_EQ(shared["disjoint"], false);
  EXPECT_EQ(shared["overlapWitness"], parsed(R"({"id":"a","kind":"atom"})"));
  EXPECT_EQ(shared["independent"], false);
  // A left event of probability 0 is independent of anything.
  auto zero = json::parse(relation(weighted(), weighted_statuses(), event_expr::Whole{}, a, b_c));
  // The left is 0 and the right 1, so the product 0 equals the intersection 0.
  EXPECT_EQ(zero["independent"], true);
  EXPECT_EQ(zero["disjoint"], true);
  EXPECT_EQ(zero["overlapWitness"], nullptr);
  // This one would divide by the left's probability, which is 0. The other divides by the right's,
  // which is 1, and so has the value 0.
  EXPECT_EQ(zero["rightGivenLeft"], nullptr);
  EXPECT_EQ(zero["leftGivenRight"], json::parse(rational("0", "1")));
}

// Faces of the die as a set, and what counting them says.
using Faces = std::set<int>;

// The set iterates in ascending order and holds no duplicates, so the keys are distinct and
// sorted.
json faces_event(const Faces& faces) {
  json keys = json::array();
  for (int face : faces) keys.push_back(json::parse(probability_atom_text(std::to_string(face).c_str())));
  return {{"kind", "outcomes"}, {"keys", keys}};
}

EventExpr faces_condition(const Faces& faces) {
  event_expr::Outcomes outcomes;
  for (int face : faces) outcomes.keys.push_back(json::parse(probability_atom_text(std::to_string(face).c_str())));
  return outcomes;
}

// |part ∩ given| / |given| in lowest terms, as the wire writes it; null when
// nothing is given.
json counted(const Faces& part, const Faces& given) {
  // Counting stands in for weighing, which is right only because the faces of the die weigh the
  // same.
  std::size_t inside = 0;
  for (int face : part) inside += given.contains(face) ? 1 : 0;
  // Returns before the divisions below, whose divisor would be zero. The null also matches what
  // the relation writes when it conditions on an impossible event.
  if (given.empty()) return nullptr;
  const std::size_t divisor = std::gcd(inside, given.size());
  // Two of six reduce by their divisor 2 to 1/3. A count of zero divides both parts by the full
  // size, so 0 of 6 becomes 0/1, the form in which a zero is written.
  const std::size_t numerator = inside / (inside == 0 ? given.size() : divisor);
  const std::size_t denominator = given.size() / (inside == 0 ? given.size() : divisor);
  return json::parse(rational(std::to_string(numerator).c_str(), std::to_string(denominator).c_str()));
}

Faces meet(const Faces& a, const Faces& b) {
  Faces out;
  for (int face : a) if (b.contains(face)) out.insert(face);
  return out;
}

Faces join(const Faces& a, const Faces& b) {
  Faces out = a;
  out.insert(b.begin(), b.end());
  return out;
}

Faces without(const Faces& a, const Faces& b) {
  Faces out;
  for (int face : a) if (!b.contains(face)) out.insert(face);
  return out;
}

// Pairs whose four regions differ in size, so a region taken for another
// (the left-only part for the right-only one, a conditional divided by the
// wrong side) changes the answer; each under the whole die and under a
// condition that cuts the regions unevenly.
TEST(ProbabilityRelationOperation, EveryRegionAgreesWithACountOfOutcomes) {
  const Faces die_faces{1, 2, 3, 4, 5, 6};
  // Example: {2, 4, 6} and {1, 2} under {2, 4, 5, 6} give regions 1/4, 1/2, 0 and 1/4. The left
  // given the right is 1 and the right given the left 1/3, so swapping the two sides would show.
  const struct {
    const char* name;
    Faces left;
    Faces right;
  } pairs[] = {
      {"left inside right", {2}, {1, 2, 3}},
      {"right inside left", {1, 2, 3, 4}, {4}},
      {"disjoint", {1}, {4, 5, 6}},
      {"unequal overlap", {2, 4, 6}, {1, 2}},
      {"a wide left, a narrow overlap", {1, 2, 3, 4, 5}, {5, 6}},
  };
  // The full die is passed as a set of six outcomes, not as the whole space, so even this
  // condition is combined with the event and scanned.
  const Faces conditions[] = {die_faces, {1, 2, 3}, {2, 4, 5, 6}};
  const json statuses = probability_event_die_statuses();
  for (const auto& pair : pairs) {
    for (const Faces& given : conditions) {
      const std::string where = std::string(pair.name) + " under " + faces_event(given).dump();
      const json answer =
          json::parse(relation(die(), statuses, faces_condition(given), faces_event(pair.left), faces_event(pair.right)));
      // The expected sets are cut down to the condition first; from here on every figure is
      // counted inside `given`.
      const Faces left = meet(pair.left, given);
      const Faces right = meet(pair.right, given);
      EXPECT_EQ(answer["left"], counted(left, given)) << where;
      EXPECT_EQ(answer["right"], counted(right, given)) << where;
      EXPECT_EQ(answer["union"], counted(join(left, right), given)) << where;
      EXPECT_EQ(answer["intersection"], counted(meet(left, right), given)) << where;
      // The order is both, left only, right only, neither. The last is taken from `given` and not
      // from the full die, since faces outside the condition belong to no region.
      EXPECT_EQ(answer["regions"], json::array({counted(meet(left, right), given), counted(without(left, right), given),
                                                counted(without(right, left), given),
                                                counted(without(given, join(left, right)), given)}))
          << where;
      // The second argument is the event conditioned on, not `given`. For {1} and {4, 5, 6} under
      // {1, 2, 3} the right is empty, so the expected value is null.
      EXPECT_EQ(answer["leftGivenRight"], counted(meet(left, right), right)) << where;
      EXPECT_EQ(answer["rightGivenLeft"], counted(meet(left, right), left)) << where;
      EXPECT_EQ(answer["disjoint"], meet(left, right).empty()) << where;

      // The same sets as events of their own: union, intersection,
      // difference and complement, weighed under the condition.
      const json l = faces_event(pair.left);
      const json r = faces_event(pair.right);
      // The complement is expected within the condition: "not {2}" under {1, 2, 3} leaves 1 and 3,
      // hence 2/3. The set `left` is already cut down to `given`, while the JSON events keep their
      // full faces and rely on the operation to apply the condition.
      const struct {
        const char* operation;
        json event;
        Faces faces;
      } events[] = {
          {"union", {{"kind", "any"}, {"terms", {l, r}}}, join(left, right)},
          {"intersection", {{"kind", "all"}, {"terms", {l, r}}}, meet(left, right)},
          {"difference", {{"kind", "all"}, {"terms", {l, {{"kind", "not"}, {"term", r}}}}}, without(left, right)},
          {"complement", {{"kind", "not"}, {"term", l}}, without(given, left)},
      };
      for (const auto& event : events) {
        const json weighed = json::parse(
            run(probability_event_operation, die(), statuses, faces_condition(given), {{"event", event.event}}));
        // The operation is named first in the message, because the four events of a pair share the
        // same `where`.
        EXPECT_EQ(weighed["probability"], counted(event.faces, given)) << event.operation << ", " << where;
      }
    }
  }
}

TEST(ProbabilityRelationOperation, AStoppedScanAnswersTheTotalsReached) {
  // Outcome 1 is low only, outcome 2 both.
  EXPECT_EQ(relation(die(), probability_event_die_statuses(), event_expr::Whole{}, "even", "low", 99'998),
            R"({"diagnostic":{"code":"computation_limit","message":"This traversal reached 100,000 candidates."},)"
            R"("examinedMass":)" +
                rational("1", "3") + R"(,"kind":"relation","regionLowerBounds":[)" + rational("1", "6") + "," +
                rational("0", "1") + "," + rational("1", "6") + "," + rational("0", "1") +
                R"(],"scanned":2,"status":"partial"})");
}

}  // namespace
}  // namespace kelvra::core::probability_event_operations_test
