#pragma once

// Copies of a probability model that become models of their own, and the
// list of outcomes a simulated trial draws from.
//
// A "conditioned" copy keeps the outcomes on which a condition holds, each
// as an atom of a new space with its conditional probability. A "grouped"
// copy of an ordered draw forgets the order: each unordered outcome weighs
// the conditional mass of the orderings it stands for. Declared events and
// variables come along as outcome sets and value tables when every outcome
// a new one stands for agrees on them; the others are named as omitted.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/probability/event_expr.h"
#include "core/probability/walk.h"
#include "core/rational.h"

namespace kelvra::core {

struct ProbabilityModel;
struct ProbabilitySpecification;

// One outcome of a copy, in the order copies' outcomes are made.
struct ProbabilityCopyEntry {
  nlohmann::json outcome;
  // The conditional mass of the old outcomes it stands for.
  BoundedRational mass;
  // Whether the entry has met its first old outcome, whose event truths and
  // variable values it then records, one per declared event and variable.
  bool recorded = false;
  std::vector<bool> event_truths;
  std::vector<BoundedRational> variable_values;
};

// What a copy's scan gathers.
struct ProbabilityCopyState {
  bool grouped = false;
  // The new outcomes; in a grouped copy made before the scan, with the
  // outcome key of each beside it for the lookup.
  std::vector<ProbabilityCopyEntry> entries;
  std::map<std::string, std::size_t, std::less<>> entry_by_key;
  // {"outcome": new atom, "original": old outcome}, conditioned copies only.
  std::vector<nlohmann::json> mapping;
  // One per declared event and variable: still the same on every outcome
  // each entry stands for.
  std::vector<bool> carry_events;
  std::vector<bool> carry_variables;
};

// One old outcome of the scan: found in (grouped) or added to
// (conditioned) the entries, its conditional mass added where the
// condition holds, its events and variables compared with the entry's.
MathOutcome<void> probability_copy_scan_step(ProbabilityCopyState& state, const ProbabilityModel& model,
                                             const EventExpr& condition, const BoundedRational& denominator,
                                             std::string_view prefix, const nlohmann::json& outcome,
                                             const BoundedRational& mass, ComputationBudget& budget);

// The names of the declared events and variables that cannot be carried,
// in declaration order.
std::vector<std::string> probability_copy_omitted_events(const ProbabilitySpecification& specification,
                                                         const ProbabilityCopyState& state);
std::vector<std::string> probability_copy_omitted_variables(const ProbabilitySpecification& specification,
                                                            const ProbabilityCopyState& state);

// The copy's name: the old name's first 45 characters, fewer when the
// whole would pass the 128 bytes a name may take (cut between characters),
// then " · " and the mode.
std::string probability_copy_name(std::string_view old_name, std::string_view mode);

// The copy of the model the specification and inputs make, in `mode`
// ("conditioned" or "grouped") under the condition `given` (null for the
// whole space, an event id or a typed event), its new identities made from
// `prefix`. The answer is {"mapping", "omittedEvents", "omittedVariables",
// "specification", "values"}; nothing partial is answered.
MathOutcome<nlohmann::json> derive_probability_copy(const ProbabilitySpecification& specification,
                                                    const nlohmann::json& input_statuses, std::string_view mode,
                                                    const nlohmann::json& given, std::string_view prefix,
                                                    ComputationBudget& budget);

// One outcome a trial can land on and its conditional probability.
struct ProbabilitySamplingPair {
  nlohmann::json outcome;
  BoundedRational probability;
};

// Steps of probability_scan_outcomes that list, in scan order, the outcomes
// of positive mass on which the condition holds with mass ÷ denominator,
// at most 4,096 of them (sampling_preparation_limit past that). The trial
// and replay steps differ only in the limit's sentence. The step refers to
// its arguments, which must outlive it.
ProbabilityOutcomeStep probability_trial_sampling_step(const ProbabilityModel& model, const EventExpr& condition,
                                                       const BoundedRational& denominator,
                                                       std::vector<ProbabilitySamplingPair>& pairs);
ProbabilityOutcomeStep probability_replay_sampling_step(const ProbabilityModel& model, const EventExpr& condition,
                                                        const BoundedRational& denominator,
                                                        std::vector<ProbabilitySamplingPair>& pairs);

}  // namespace kelvra::core
