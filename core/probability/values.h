#pragma once

// The numbers of a probability model are inputs named by identity, never
// literals of the specification. This header holds how an input's outcome is
// recorded (its status), how an exact value is read back from a status or a
// typed text, and the outcome key by which outcomes and members are compared
// everywhere in the engine.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/rational.h"

namespace kelvra::core {

// One input's status, keys sorted: {"status": "exact", "value": canonical
// text}, or {"diagnostic": {"code", "message"}, "status": "missingInput"}
// for `missing_input` and "incompatibleInput" for any other code. The
// statuses of an item form one JSON object keyed by input identity.
nlohmann::json write_input_status(const MathOutcome<BoundedRational>& outcome);
// The same status of a value given in its canonical text.
nlohmann::json write_canonical_input_status(MathOutcome<std::string> canonical);

// The exact value of input `input_id` among `statuses`: "Input {id} is
// unset." when it has no status; an exact status must hold its value as a
// text; any other status answers its own diagnostic message.
MathOutcome<BoundedRational> probability_input_value(const nlohmann::json& statuses, std::string_view input_id);

// One input read once: its status as written (an exact value's canonical
// text, or the failure its diagnostic names) and the value
// probability_input_value reads from that status.
struct ProbabilityInput {
  std::string id;
  MathOutcome<std::string> status;
  MathOutcome<BoundedRational> value;
};

// The inputs of one item, each read once where its status is made rather
// than looked up and parsed in a statuses object at every use: sorted by
// identity, each identity once.
struct ProbabilityInputs {
  std::vector<ProbabilityInput> inputs;
};

// The input whose status write_canonical_input_status writes of `status`,
// its value read from it.
ProbabilityInput probability_input_of(std::string id, MathOutcome<std::string> status);
// The inputs of a statuses object, each value as probability_input_value
// reads it; statuses as write_canonical_input_status writes them are
// written back byte for byte.
ProbabilityInputs read_probability_input_statuses(const nlohmann::json& statuses);
// The statuses object of `inputs`, keys sorted.
nlohmann::json write_probability_input_statuses(const ProbabilityInputs& inputs);
// The input `input_id`, or null when it has no status.
const ProbabilityInput* probability_find_input(const ProbabilityInputs& inputs, std::string_view input_id);
// probability_input_value's answer, over the inputs read once.
MathOutcome<BoundedRational> probability_inputs_value(const ProbabilityInputs& inputs, std::string_view input_id);

// A typed exact value: an integer, a fraction "n/d" (blanks allowed around
// either part) or a terminating decimal ("+.50", "5.", "-0.25"), at most
// 160 bytes once trimmed.
MathOutcome<BoundedRational> probability_read_value_text(std::string_view text);
// The same value in its one stored form: "3", "-2", "3/4", "-1/6".
MathOutcome<std::string> probability_canonical_value_text(std::string_view text);

// count/1; cannot fail.
BoundedRational rational_from_count(std::uint64_t count);

// The compact JSON text of an outcome or member value, object keys in
// byte-wise order, so one value always has one key.
std::string probability_outcome_key(const nlohmann::json& value);

}  // namespace kelvra::core
