#pragma once

// Probability specifications for the tests of the prepared model, its walk
// and its events, written as the JSON a student's model is stored in: three
// atoms under a chosen law, ordered draws from a named pool, a constrained
// draw, one draw from a large indexed pool, and a tagged union of a single
// draw and a pair. Each answer is shown as one line of text, so a table row
// shows it whole.

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/probability/specification.h"
#include "core/probability/specification_json.h"
#include "core/rational.h"
#include "core/testing/manual_budget_clock.h"

namespace kelvra::test_support {

// The specification of a JSON value; a fixture that does not read is a
// fault of the test.
inline core::ProbabilitySpecification probability_model_fixture_spec(const nlohmann::json& value) {
  auto read = core::wire_read_probability_specification_value(value);
  if (!read) core::broken_invariant("probability_model_fixture_spec", read.error().message);
  return std::move(*read);
}

inline nlohmann::json probability_model_fixture_exact(const std::string& value) {
  return {{"status", "exact"}, {"value", value}};
}

inline nlohmann::json probability_model_fixture_atom(const std::string& id) { return {{"id", id}, {"kind", "atom"}}; }

// Member "m<index>" of the named pool "p".
inline nlohmann::json probability_model_fixture_member(int index) {
  return {{"memberId", "m" + std::to_string(index)}, {"poolId", "p"}};
}

// A specification around a space and a law, with a parameter "k" and no
// events or variables.
inline nlohmann::json probability_model_fixture_envelope(nlohmann::json space, nlohmann::json law) {
  return {{"kind", "probabilityInvestigation"},
          {"name", "Test model"},
          {"experiment", ""},
          {"parameters", {{{"id", "k"}, {"name", "k"}}}},
          {"space", std::move(space)},
          {"law", std::move(law)},
          {"events", nlohmann::json::array()},
          {"variables", nlohmann::json::array()}};
}

// Atoms "a", "b", "c" under a law of this kind with these rows.
inline nlohmann::json probability_model_fixture_atoms(const std::string& law_kind, const nlohmann::json& rows) {
  nlohmann::json law = {{"kind", law_kind}};
  if (law_kind != "uniform") law["entries"] = rows;
  return probability_model_fixture_envelope(
      {{"kind", "atoms"},
       {"outcomes", {{{"id", "a"}, {"label", "A"}}, {{"id", "b"}, {"label", "B"}}, {{"id", "c"}, {"label", "C"}}}}},
      std::move(law));
}

// Law rows for the atoms "a", "b", "c", "d" in turn, one per input id.
inline nlohmann::json probability_model_fixture_rows(const std::vector<std::string>& inputs) {
  nlohmann::json rows = nlohmann::json::array();
  const char* ids[] = {"a", "b", "c", "d"};
  for (std::size_t index = 0; index < inputs.size(); ++index) {
    rows.push_back({{"outcome", probability_model_fixture_atom(ids[index])}, {"inputId", inputs[index]}});
  }
  return rows;
}

// A counting space around its pools and root choice.
inline nlohmann::json probability_model_fixture_counting(nlohmann::json pools, nlohmann::json root) {
  return probability_model_fixture_envelope({{"kind", "counting"},
                                             {"specification",
                                              {{"kind", "countingInvestigation"},
                                               {"name", "Construction"},
                                               {"parameters", nlohmann::json::array()},
                                               {"pools", std::move(pools)},
                                               {"root", std::move(root)}}}},
                                            {{"kind", "uniform"}});
}

// The named pool "p" of members "m0", "m1", ...
inline nlohmann::json probability_model_fixture_pool(int members) {
  nlohmann::json list = nlohmann::json::array();
  for (int index = 0; index < members; ++index) {
    list.push_back({{"id", "m" + std::to_string(index)}, {"label", "M" + std::to_string(index)}});
  }
  return {{"kind", "named"}, {"id", "p"}, {"name", "Pool"}, {"members", list}};
}

// The ordered draw `id` of `length` from the pool "p".
inline nlohmann::json probability_model_fixture_draw(const std::string& id, int length, const std::string& repetition) {
  return {{"kind", "draw"},     {"id", id},
          {"poolId", "p"},      {"length", {{"kind", "literal"}, {"value", std::to_string(length)}}},
          {"order", "ordered"}, {"repetition", repetition}};
}

// Ordered draws of `length` from `members` members, uniform.
inline nlohmann::json probability_model_fixture_draws(int members, int length, const std::string& repetition) {
  return probability_model_fixture_counting({probability_model_fixture_pool(members)},
                                            probability_model_fixture_draw("d", length, repetition));
}

// One value drawn from the indexed pool "ix" of `size` values, uniform.
inline nlohmann::json probability_model_fixture_tickets(int size) {
  return probability_model_fixture_counting({{{"kind", "indexed"},
                                              {"id", "ix"},
                                              {"name", "Tickets"},
                                              {"size", {{"kind", "literal"}, {"value", std::to_string(size)}}}}},
                                            {{"kind", "draw"},
                                             {"id", "d"},
                                             {"poolId", "ix"},
                                             {"length", {{"kind", "literal"}, {"value", "1"}}},
                                             {"order", "ordered"},
                                             {"repetition", "forbidden"}});
}

inline std::string probability_model_fixture_error_text(const core::MathError& error) {
  return error.code + ": " + error.message;
}

// A budget whose clock stands still, so a long walk stops at its counters,
// never at the deadline of a slow test machine.
struct ProbabilityModelFixtureBudget {
  ManualBudgetClock clock;
  core::ComputationBudget budget = core::start_computation_budget(clock);
};

}  // namespace kelvra::test_support
