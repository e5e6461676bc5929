#pragma once

// Probability specifications built by hand for the engine's tests, with the
// input statuses that make their laws and variables exact: a fair die, two
// coins, ordered draws from a named pool and draws from an indexed pool
// whose member values are given, so a table row names its model in a word.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/budget.h"
#include "core/counting/specification.h"
#include "core/errors.h"
#include "core/probability/entry.h"
#include "core/probability/event_expr.h"
#include "core/probability/specification.h"
#include "core/probability/testing/model_fixtures.h"
#include "core/probability/variable_expr.h"
#include "core/testing/manual_budget_clock.h"

namespace kelvra::test_support {

// A WireRational, as answers write it.
inline nlohmann::json probability_wire_rational(const std::string& numerator, const std::string& denominator) {
  return {{"denominator", denominator}, {"numerator", numerator}};
}

// The statuses "w0", "w1", ... of probability_indexed_sum_specification,
// member i valued value(i).
template <typename Value>
nlohmann::json probability_indexed_statuses(std::uint64_t size, Value value) {
  nlohmann::json statuses = nlohmann::json::object();
  for (std::uint64_t index = 0; index < size; ++index) {
    statuses["w" + std::to_string(index)] = probability_model_fixture_exact(value(index));
  }
  return statuses;
}

// A member of the named pool `pool`.
inline nlohmann::json probability_member(const std::string& id, const std::string& pool) {
  return {{"memberId", id}, {"poolId", pool}};
}

// A member of the indexed pool "ix".
inline nlohmann::json probability_indexed_member(std::uint64_t index) {
  return {{"index", std::to_string(index)}, {"poolId", "ix"}};
}

// A specification around a space and a law, no events or variables.
inline core::ProbabilitySpecification probability_specification(core::Space space, core::Law law) {
  return core::ProbabilitySpecification{.kind = "probabilityInvestigation",
                                        .name = "Test model",
                                        .experiment = "An experiment of the tests.",
                                        .parameters = {},
                                        .space = std::move(space),
                                        .law = std::move(law),
                                        .events = {},
                                        .variables = {}};
}

// A fair die: atoms "d1" to "d6" under a uniform law; events "odd" (the
// odd faces), "high" (5 and 6) and "never" (no face); the variable "face",
// the number shown, from the inputs "v1" to "v6" of probability_die_statuses.
inline core::ProbabilitySpecification probability_die_specification() {
  std::vector<core::Member> faces;
  std::vector<core::LawEntry> values;
  for (int face = 1; face <= 6; ++face) {
    faces.push_back(core::Member{"d" + std::to_string(face), std::to_string(face)});
    values.push_back(core::LawEntry{probability_model_fixture_atom("d" + std::to_string(face)), "v" + std::to_string(face)});
  }
  core::ProbabilitySpecification specification =
      probability_specification(core::space::Atoms{std::move(faces)}, core::law::Uniform{});
  specification.events = {
      core::Event{"odd", "Odd",
                  core::event_expr::Outcomes{{probability_model_fixture_atom("d1"), probability_model_fixture_atom("d3"), probability_model_fixture_atom("d5")}}},
      core::Event{"high", "High", core::event_expr::Outcomes{{probability_model_fixture_atom("d5"), probability_model_fixture_atom("d6")}}},
      core::Event{"never", "Never", core::event_expr::Empty{}},
  };
  specification.variables = {core::Variable{"face", "Face", core::variable_expr::ValueTable{std::move(values)}}};
  return specification;
}

inline nlohmann::json probability_die_statuses() {
  nlohmann::json statuses = nlohmann::json::object();
  for (int face = 1; face <= 6; ++face) statuses["v" + std::to_string(face)] = probability_model_fixture_exact(std::to_string(face));
  return statuses;
}

// A draw of `length` from the named pool "p" of the given member ids.
inline core::Space probability_named_draw_space(const std::vector<std::string>& members, std::string length,
                                                std::string order, std::string repetition) {
  std::vector<core::Member> pool_members;
  for (const std::string& id : members) pool_members.push_back(core::Member{id, id});
  return core::space::Counting{core::CountingSpecification{
      .kind = "countingInvestigation",
      .name = "Draws",
      .parameters = {},
      .pools = {core::pool::Named{"p", "Pool", std::move(pool_members)}},
      .root = core::choice::Draw{"draw", "p", core::size_ref::Literal{std::move(length)}, std::move(order),
                                 std::move(repetition), {}},
  }};
}

// Two coins tossed in turn: ordered draws of 2 from "H" and "T" with
// repetition; the variable "heads" counts the heads.
inline core::ProbabilitySpecification probability_two_coins_specification(core::Law law = core::law::Uniform{}) {
  core::ProbabilitySpecification specification =
      probability_specification(probability_named_draw_space({"H", "T"}, "2", "ordered", "allowed"), std::move(law));
  specification.variables = {
      core::Variable{"heads", "Heads", core::variable_expr::Occurrences{{}, probability_member("H", "p")}}};
  return specification;
}

// Ordered draws of 3 of "a", "b", "c", "d" without repetition (24
// outcomes); the event "startsA" holds when "a" comes first.
inline core::ProbabilitySpecification probability_three_of_four_specification() {
  core::ProbabilitySpecification specification = probability_specification(
      probability_named_draw_space({"a", "b", "c", "d"}, "3", "ordered", "forbidden"), core::law::Uniform{});
  specification.events = {core::Event{
      "startsA", "Starts with a",
      core::event_expr::Primitive{{}, core::predicate::PositionIs{0, probability_member("a", "p")}}}};
  return specification;
}

// Ordered draws of `length` with repetition from the indexed pool "ix" of
// `size` members, under a uniform law; the variable "sum" adds the values
// of the drawn members, given by the inputs "w0", "w1", ... that the caller
// sets.
inline core::ProbabilitySpecification probability_indexed_sum_specification(std::uint64_t size, std::uint64_t length) {
  std::vector<core::MemberValue> values;
  for (std::uint64_t index = 0; index < size; ++index) {
    values.push_back(core::MemberValue{probability_indexed_member(index), "w" + std::to_string(index)});
  }
  core::ProbabilitySpecification specification = probability_specification(
      core::space::Counting{core::CountingSpecification{
          .kind = "countingInvestigation",
          .name = "Indexed draws",
          .parameters = {},
          .pools = {core::pool::Indexed{"ix", "Indexed", core::size_ref::Literal{std::to_string(size)}}},
          .root = core::choice::Draw{"draw", "ix", core::size_ref::Literal{std::to_string(length)}, "ordered",
                                     "allowed", {}},
      }},
      core::law::Uniform{});
  specification.variables = {core::Variable{"sum", "Sum", core::variable_expr::MemberSum{{}, std::move(values)}}};
  return specification;
}

// One operation through the engine's entry with a budget of its own whose
// clock stands still, so a long scan stops at its counters, never at the
// deadline of a slow test machine.
inline core::MathOutcome<nlohmann::json> probability_run_operation(const core::ProbabilitySpecification& specification,
                                                                   const nlohmann::json& statuses,
                                                                   std::string_view name,
                                                                   const nlohmann::json& arguments) {
  ManualBudgetClock clock;
  core::ComputationBudget budget = core::start_computation_budget(clock);
  return core::probability_evaluate_operation(specification, statuses, name, arguments, budget);
}

}  // namespace kelvra::test_support
