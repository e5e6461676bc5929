#pragma once

// Probability specifications for the tests of the engine's operations,
// written in their JSON form so that a fixture reads as the student's model,
// with the statuses of their inputs.

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/errors.h"
#include "core/json/format.h"
#include "core/probability/specification.h"
#include "core/probability/testing/model_fixtures.h"

namespace kelvra::test_support {

// The specification of a JSON text.
core::ProbabilitySpecification probability_specification_of(std::string_view text);

// {"status": "exact", "value": text} for each id, value pair.
nlohmann::json probability_exact_statuses(std::initializer_list<std::pair<std::string, std::string>> values);

// The atom outcome {"id", "kind": "atom"} as a JSON text fragment.
std::string probability_atom_text(std::string_view id);

// A fair die: atoms "1" to "6", uniform; "even" and "low" (1 to 3) as
// outcome sets, "evenRef" a reference to "even", "six" by a variable "x"
// (the face value by a table of inputs x1..x6) compared with 6.
std::string probability_event_die_text();

nlohmann::json probability_event_die_statuses();

// `length` drawn from the named pool "urn" of members "a", "b", "c", "d" (the
// first `members` of them), uniform; events "firstA" (position 0 is "a")
// and "hasA" (at least one "a"), the variable "countA" (occurrences of "a").
std::string probability_draw_text(int members, int length, std::string_view order,
                                  std::string_view repetition = "forbidden");

// One draw of a single value from the indexed pool "ix" of `size` values,
// uniform, with nothing declared: a space of `size` outcomes.
std::string probability_indexed_text(int size);

// The answer as compact sorted JSON, or "code: message".
std::string probability_answer_text(const core::MathOutcome<nlohmann::json>& answer);

}  // namespace kelvra::test_support
