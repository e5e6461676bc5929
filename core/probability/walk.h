#pragma once

// The outcomes of a prepared model, one at a time in a fixed order: the
// listed order of the atoms, or the counting engine's order of the
// arrangements. A walk hands each outcome and its mass to the caller's step;
// every candidate costs the budget three integer operations and one of the
// 100,000 candidates of the whole computation, so any space may be declared
// but only small ones are ever walked.

#include <gmpxx.h>

#include <cstddef>
#include <functional>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/rational.h"

namespace kelvra::core {

struct ProbabilityModel;

// What a walk does with each outcome; an error stops the walk. Whatever
// the step gathered before belongs to the caller.
using ProbabilityOutcomeStep =
    std::function<MathOutcome<void>(const nlohmann::json& outcome, const BoundedRational& mass,
                                    ComputationBudget& budget)>;

// What a walk over a space of listed atoms does with each: the atom's place
// in the list, by which the model keeps its rows, and its mass.
using ProbabilityAtomStep =
    std::function<MathOutcome<void>(std::size_t rank, const BoundedRational& mass, ComputationBudget& budget)>;

// The outcome of that rank, none at or past the end of the space.
MathOutcome<std::optional<nlohmann::json>> probability_outcome_at(const ProbabilityModel& model,
                                                                  const mpz_class& rank, ComputationBudget& budget);

// Every outcome in rank order through `step`; a constrained counting root
// is walked over its base arrangements, the step seeing only those that
// satisfy its condition. Nothing, or the first error of the walk or step.
MathOutcome<void> probability_scan_outcomes(const ProbabilityModel& model, ComputationBudget& budget,
                                            const ProbabilityOutcomeStep& step);

// Whether the space is a list of atoms, each identity listed once, which
// probability_scan_atoms walks.
bool probability_space_lists_atoms(const ProbabilityModel& model);
// Every listed atom in list order, with the charges and masses of
// probability_scan_outcomes, each handed to `step` by its place in the list
// instead of a written outcome; only for a space
// probability_space_lists_atoms accepts.
MathOutcome<void> probability_scan_atoms(const ProbabilityModel& model, ComputationBudget& budget,
                                         const ProbabilityAtomStep& step);

// invalid_probability "Missing canonical outcome.".
MathError error_missing_canonical_outcome();

}  // namespace kelvra::core
