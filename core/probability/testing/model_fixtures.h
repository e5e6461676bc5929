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

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/probability/specification.h"
#include "core/probability/specification_json.h"
#include "core/rational.h"
#include "core/testing/manual_budget_clock.h"

namespace kelvra::test_support {

// The specification of a JSON value; a fixture that does not read is a
// fault of the test.
core::ProbabilitySpecification probability_model_fixture_spec(const nlohmann::json& value);

nlohmann::json probability_model_fixture_exact(const std::string& value);

nlohmann::json probability_model_fixture_atom(const std::string& id);

// Member "m<index>" of the named pool "p".
nlohmann::json probability_model_fixture_member(int index);

// A specification around a space and a law, with a parameter "k" and no
// events or variables.
nlohmann::json probability_model_fixture_envelope(nlohmann::json space, nlohmann::json law);

// Atoms "a", "b", "c" under a law of this kind with these rows.
nlohmann::json probability_model_fixture_atoms(const std::string& law_kind, const nlohmann::json& rows);

// Law rows for the atoms "a", "b", "c", "d" in turn, one per input id.
nlohmann::json probability_model_fixture_rows(const std::vector<std::string>& inputs);

// A counting space around its pools and root choice.
nlohmann::json probability_model_fixture_counting(nlohmann::json pools, nlohmann::json root);

// The named pool "p" of members "m0", "m1", ...
nlohmann::json probability_model_fixture_pool(int members);

// The ordered draw `id` of `length` from the pool "p".
nlohmann::json probability_model_fixture_draw(const std::string& id, int length, const std::string& repetition);

// Ordered draws of `length` from `members` members, uniform.
nlohmann::json probability_model_fixture_draws(int members, int length, const std::string& repetition);

// One value drawn from the indexed pool "ix" of `size` values, uniform.
nlohmann::json probability_model_fixture_tickets(int size);

std::string probability_model_fixture_error_text(const core::MathError& error);

// A budget whose clock stands still, so a long walk stops at its counters,
// never at the deadline of a slow test machine.
struct ProbabilityModelFixtureBudget {
  ManualBudgetClock clock;
  core::ComputationBudget budget = core::start_computation_budget(clock);
};

}  // namespace kelvra::test_support
