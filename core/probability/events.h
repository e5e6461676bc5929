#pragma once

// What events and random variables mean in a prepared model: whether an
// event holds on one outcome, its exact probability, the exact value of a
// variable on one outcome, and the event arguments of operations. Every
// recursive step counts one integer operation of the budget and checks it.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/counting/predicate.h"
#include "core/errors.h"
#include "core/probability/event_expr.h"
#include "core/probability/variable_expr.h"
#include "core/rational.h"

namespace kelvra::core {

struct ProbabilityModel;
struct ProbabilitySpecification;

// "empty", "whole", "outcomes", "not" and "ref" are weighed from their
// structure; the other kinds walk the space.
MathOutcome<BoundedRational> probability_of_event(const ProbabilityModel& model, const EventExpr& event,
                                                  ComputationBudget& budget);

MathOutcome<bool> probability_event_contains_outcome(const ProbabilityModel& model, const EventExpr& event,
                                                     const nlohmann::json& outcome, ComputationBudget& budget);
// The answer of probability_event_contains_outcome on every outcome for an
// event that never reads it ("empty" and "whole"), before the one integer
// operation that call counts; none for every other kind.
std::optional<bool> probability_event_outcome_free_answer(const EventExpr& event);

MathOutcome<BoundedRational> probability_variable_value(const ProbabilityModel& model,
                                                        const VariableExpr& definition,
                                                        const nlohmann::json& outcome, ComputationBudget& budget);
// The value probability_variable_value gives the listed atom at `rank`
// (after its one integer operation), where the model keeps it by the atom's
// place: a value table's row whose input read; null for any other
// definition or atom, whose value is found from its written outcome.
const BoundedRational* probability_variable_atom_value(const ProbabilityModel& model, const VariableExpr& definition,
                                                       std::size_t rank);

// A counting condition on a primitive value (an array of members, one per
// slot).
MathOutcome<bool> probability_predicate_holds(const ProbabilityModel& model, const Predicate& predicate,
                                              const nlohmann::json& value, ComputationBudget& budget);

// The value the path leads to inside the outcome; null (the pointer) when
// the outcome took another alternative on the way. The pointer is into
// `outcome`, or to a static JSON null for an alternative without its
// member "outcome".
MathOutcome<const nlohmann::json*> probability_follow_outcome_path(const ProbabilitySpecification& specification,
                                                                   const std::vector<PathStep>& path,
                                                                   const nlohmann::json& outcome);

// The event an operation's argument `key` gives (`value`, null when left
// out): a declared event's id, a typed event expression, or (for "given"
// only) null for the whole space; checked by itself before it is answered.
MathOutcome<EventExpr> probability_read_event_value(const ProbabilityModel& model, const nlohmann::json& value,
                                                    std::string_view key);

}  // namespace kelvra::core
