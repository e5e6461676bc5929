/*
 * Turns a probability model into a specification of its own, and lists the outcomes that sampling
 * draws from. derive_probability_copy prepares the old model, weighs the condition, and scans the
 * old outcomes one at a time into a ProbabilityCopyState, from which copy_build_specification
 * writes the new space, law, events and variables. A grouped copy needs its entries listed before
 * the scan, while a conditioned one grows them during it. New input values travel beside the
 * specification, tied to it by ids built from the caller's prefix. Failures come back as
 * MathOutcome errors, and the first one ends the derivation.
 */
#include "core/probability/copies.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/counting/model.h"
#include "core/counting/sizes.h"
#include "core/counting/traversal.h"
#include "core/counting/unranking.h"
#include "core/probability/check.h"
#include "core/probability/declared_members.h"
#include "core/probability/errors.h"
#include "core/probability/events.h"
#include "core/probability/limits.h"
#include "core/probability/model.h"
#include "core/probability/specification.h"
#include "core/probability/specification_json.h"
#include "core/probability/values.h"
#include "core/text/utf8.h"

namespace kelvra::core {

namespace {

// The mode is compared exactly, so "Grouped" is refused. The same text becomes the end of the
// copy's name and the "rule" of the mapping.
constexpr std::string_view kCopyModeGrouped = "grouped";
constexpr std::string_view kCopyModeConditioned = "conditioned";
// A space, the middle dot U+00B7, a space.
constexpr std::string_view kCopyNameSeparator = " \xC2\xB7 ";

MathError copy_error_with_code(std::string_view code, std::string_view message) {
  return math_error_with_code(code, message);
}

// Called both while scanning, for the entry's outcome, and while building, for the space's member.
// Both pass the entry's position, and the law would name atoms the space lacks if the two ever
// numbered differently.
std::string copy_atom_id(std::string_view prefix, std::size_t number) {
  return std::string(prefix) + "-atom-" + std::to_string(number);
}

std::string copy_weight_id(std::string_view prefix, std::size_t entry) {
  return std::string(prefix) + "-weight-" + std::to_string(entry);
}

// The variable number is its position in the old specification, so an omitted variable leaves a
// gap: with variable 0 omitted, the ids start at "-value-1-0".
std::string copy_value_id(std::string_view prefix, std::size_t variable, std::size_t entry) {
  return std::string(prefix) + "-value-" + std::to_string(variable) + "-" + std::to_string(entry);
}

nlohmann::json copy_exact_status(const BoundedRational& value) {
  return write_input_status(MathOutcome<BoundedRational>(value));
}

// The primitive draw of a grouped copy's old model.
MathOutcome<const ResolvedArrangement*> copy_primitive_draw(const ProbabilityModel& model) {
  if (model.counting_root) {
    // The pointer returned leads into the model, so it holds just as long as the model does. A
    // root of another kind, or no counting root, falls through to the error.
    if (const auto* node = std::get_if<resolved_choice::Arrangement>(&*model.counting_root)) {
      return &node->arrangement;
    }
  }
  return std::unexpected(invalid_probability_error("Choose a primitive draw."));
}

// The entry of the old outcome: its unordered form looked up in a grouped
// copy, a new atom in a conditioned one (null when the condition does not
// hold).
MathOutcome<ProbabilityCopyEntry*> copy_entry_of(ProbabilityCopyState& state, const ProbabilityModel& model,
                                                 std::string_view prefix, const nlohmann::json& outcome,
                                                 bool holds) {
  if (!state.grouped) {
    // An outcome outside the condition takes no number and no place under the limit.
    if (!holds) return nullptr;
    // Tested before the entry is added: with 255 entries the 256th still goes in, and the next
    // retained outcome is refused. Outcomes of mass 0 count too, since mass plays no part here.
    if (state.entries.size() >= kProbabilityCopyOutcomeLimit) {
      return std::unexpected(copy_error_with_code(
          kCodeCopyLimit, "Keep a conditioned model with at most 256 retained outcomes."));
    }
    const std::size_t number = state.entries.size();
    nlohmann::json atom = probability_atom_outcome(copy_atom_id(prefix, number));
    // The mapping takes a copy of the atom, so this has to come before the next line moves the
    // atom into the entry.
    state.mapping.push_back(nlohmann::json{{"original", outcome}, {"outcome", atom}});
    state.entries.push_back(ProbabilityCopyEntry{std::move(atom), rational_zero(), false, {}, {}});
    // The pointer leads into a vector that grows with the scan, so it is good until the next entry
    // is added. The scan step uses it within one call and doesn't keep it.
    return &state.entries.back();
  }
  auto draw = copy_primitive_draw(model);
  if (!draw) return std::unexpected(draw.error());
  auto indices = counting_read_outcome(**draw, outcome);
  if (!indices) return std::unexpected(indices.error());
  // Sorting the positions makes every ordering of a group yield one key: positions 2, 0, 1 and 1,
  // 2, 0 both become 0, 1, 2. The key has to equal the one copy_list_groups stored for the
  // unordered outcome.
  std::sort(indices->begin(), indices->end());
  const std::string key = probability_outcome_key(collect_ordered_values(**draw, std::move(*indices)));
  const auto found = state.entry_by_key.find(key);
  // The groups are fixed before the scan, so an unknown key is an error and not a new entry.
  if (found == state.entry_by_key.end()) return std::unexpected(error_missing_canonical_outcome());
  return &state.entries[found->second];
}

// The unordered outcomes of the grouped copy's draw, each an entry of mass
// 0, before the old outcomes are scanned.
MathOutcome<void> copy_list_groups(ProbabilityCopyState& state, const CountingSpecification& unordered,
                                   const nlohmann::json& input_statuses, ComputationBudget& budget) {
  auto root = counting_validate_and_resolve(unordered, input_statuses);
  if (!root) return std::unexpected(root.error());
  // The size is worked out before anything is listed, so a space far past the limit is refused
  // without being enumerated.
  auto size = counting_choice_size(*root, counting_count_cap(), budget);
  if (!size) return std::unexpected(size.error());
  if (!size->fits_ulong_p() || *size > kProbabilityCopyOutcomeLimit) {
    return std::unexpected(copy_error_with_code(kCodeCopyLimit, "Keep a grouped model with at most 256 outcomes."));
  }
  const std::uint64_t count = size->get_ui();
  for (std::uint64_t rank = 0; rank < count; ++rank) {
    // mpz_class is built from an unsigned long. The rank is below 256 here, so the cast loses
    // nothing.
    auto outcome = counting_enumerate_outcomes(*root, mpz_class(static_cast<unsigned long>(rank)), budget);
    if (!outcome) return std::unexpected(outcome.error());
    if (!*outcome) return std::unexpected(error_missing_canonical_outcome());
    // The key is made and the position taken before the push: the next line moves the outcome away
    // and raises the size. The first group therefore maps to 0, the second to 1.
    state.entry_by_key.emplace(probability_outcome_key(**outcome), state.entries.size());
    state.entries.push_back(ProbabilityCopyEntry{std::move(**outcome), rational_zero(), false, {}, {}});
  }
  return {};
}

// The grouped copy's counting specification: the old one with its root
// draw made unordered.
MathOutcome<CountingSpecification> copy_unordered_specification(const ProbabilitySpecification& specification) {
  const auto* counting = std::get_if<space::Counting>(&specification.space);
  if (counting == nullptr) return std::unexpected(invalid_probability_error("Choose an ordered Counting draw."));
  // The change below is made in this copy, and `draw` points into it, so the old specification
  // keeps its ordered draw for the scan.
  CountingSpecification copy = counting->specification;
  auto* draw = std::get_if<choice::Draw>(&copy.root);
  // A draw wrapped in a constraint is refused here too, because the root itself has to be the
  // draw.
  if (draw == nullptr) return std::unexpected(invalid_probability_error("Choose an unconstrained ordered draw."));
  if (draw->order != "ordered") return std::unexpected(invalid_probability_error("This model is already unordered."));
  draw->order = "unordered";
  return copy;
}

// Pairs each definition with its flag by position and keeps declaration order. Stopping at the
// shorter of the two lists keeps both reads in range.
std::vector<std::string> copy_omitted_names(const auto& definitions, const std::vector<bool>& carried) {
  std::vector<std::string> names;
  for (std::size_t index = 0; index < definitions.size() && index < carried.size(); ++index) {
    if (!carried[index]) names.push_back(definitions[index].name);
  }
  return names;
}

// The new specification and its values from the scanned entries.
struct CopyBuilt {
  ProbabilitySpecification specification;
  nlohmann::json values;
};

// Expects a finished scan. Whether `unordered` is set picks the space: the counting draw for a
// grouped copy, fresh atoms for a conditioned one. The entries' order then numbers atoms, weights
// and table values alike.
CopyBuilt copy_build_specification(const ProbabilitySpecification& old, const nlohmann::json& input_statuses,
                                   std::string_view mode, std::string_view prefix,
                                   std::optional<CountingSpecification> unordered, ProbabilityCopyState& state) {
  CopyBuilt built;
  ProbabilitySpecification& copy = built.specification;
  copy.kind = old.kind;
  copy.experiment = old.experiment;
  copy.name = probability_copy_name(old.name, mode);
  // Starts from all the old inputs, since a grouped copy's parameters may still need theirs. What
  // the copy doesn't declare is dropped at the end. A value that isn't an object counts as no
  // inputs.
  built.values = input_statuses.is_object() ? input_statuses : nlohmann::json::object();
  if (unordered) {
    copy.parameters = old.parameters;
    copy.space = space::Counting{std::move(*unordered)};
  } else {
    space::Atoms atoms;
    for (std::size_t number = 0; number < state.entries.size(); ++number) {
      // Ids count from 0 and labels from 1, so "-atom-0" reads "Retained outcome 1".
      atoms.outcomes.push_back(Member{copy_atom_id(prefix, number), "Retained outcome " + std::to_string(number + 1)});
    }
    copy.space = std::move(atoms);
  }
  law::Probabilities law;
  for (std::size_t entry = 0; entry < state.entries.size(); ++entry) {
    std::string id = copy_weight_id(prefix, entry);
    // The mass is already divided by the condition's mass, so it is stored as a probability with
    // no further scaling. The law entry holds the id, and the number itself lives among the
    // values.
    built.values[id] = copy_exact_status(state.entries[entry].mass);
    law.entries.push_back(LawEntry{state.entries[entry].outcome, std::move(id)});
  }
  copy.law = std::move(law);
  for (std::size_t index = 0; index < old.events.size(); ++index) {
    if (!state.carry_events[index]) continue;
    event_expr::Outcomes outcomes;
    for (const ProbabilityCopyEntry& entry : state.entries) {
      // `recorded` has to be tested first: an entry no old outcome reached has an empty
      // event_truths, and indexing it would read out of range. Such a group is left out of the
      // event.
      if (entry.recorded && entry.event_truths[index]) outcomes.keys.push_back(entry.outcome);
    }
    copy.events.push_back(Event{old.events[index].id, old.events[index].name, std::move(outcomes)});
  }
  for (std::size_t index = 0; index < old.variables.size(); ++index) {
    if (!state.carry_variables[index]) continue;
    variable_expr::ValueTable table;
    for (std::size_t entry = 0; entry < state.entries.size(); ++entry) {
      std::string id = copy_value_id(prefix, index, entry);
      // An entry no old outcome reached (a group with no ordering in the
      // space) has no recorded value; 0 keeps its table complete.
      const ProbabilityCopyEntry& retained = state.entries[entry];
      built.values[id] = copy_exact_status(retained.recorded ? retained.variable_values[index] : rational_zero());
      table.entries.push_back(LawEntry{retained.outcome, std::move(id)});
    }
    copy.variables.push_back(Variable{old.variables[index].id, old.variables[index].name, std::move(table)});
  }
  // Has to come last, because the identities kept are read from the finished copy. Anything else
  // in the old inputs, such as the weights of the old law, goes away here.
  keep_declared_members(built.values, probability_declared_identities(copy));
  return built;
}

MathOutcome<void> sampling_step_body(const ProbabilityModel& model, const EventExpr& condition,
                                     const BoundedRational& denominator, std::vector<ProbabilitySamplingPair>& pairs,
                                     std::string_view limit_message, const nlohmann::json& outcome,
                                     const BoundedRational& mass, ComputationBudget& budget) {
  auto holds = probability_event_contains_outcome(model, condition, outcome, budget);
  if (!holds) return std::unexpected(holds.error());
  // Outcomes of mass 0 are passed over before the limit is tested, so they don't use up room in
  // the list.
  if (!*holds || rational_is_zero(mass)) return {};
  if (pairs.size() >= kProbabilitySamplingPairLimit) {
    return std::unexpected(copy_error_with_code(kCodeSamplingPreparationLimit, limit_message));
  }
  // Dividing by the condition's mass gives the conditional probability: a mass of 3/4 under a
  // condition of mass 3/4 is listed with 1.
  auto probability = rational_divide(mass, denominator);
  if (!probability) return std::unexpected(probability.error());
  pairs.push_back(ProbabilitySamplingPair{outcome, std::move(*probability)});
  return {};
}

}  // namespace

std::string probability_copy_name(std::string_view old_name, std::string_view mode) {
  // Sizes here are bytes, not characters: the separator takes 4, so " · conditioned" needs 15 and
  // leaves 113 of 128 for the old name.
  const std::size_t fixed = kCopyNameSeparator.size() + mode.size();
  // The sizes are unsigned, so a mode too long for the limit has to give 0 here; a plain
  // subtraction would wrap to a huge room.
  const std::size_t room = fixed < kProbabilityNameByteLimit ? kProbabilityNameByteLimit - fixed : 0;
  std::size_t characters = kProbabilityCopyNameCharacters;
  // The loop drops one whole character at a time until the bytes fit, which never splits a UTF-8
  // sequence. With three-byte characters and room for 113 bytes it stops at 37, which take 111. It
  // also ends at 0 characters if nothing fits.
  std::string_view kept = first_scalars(old_name, characters);
  while (kept.size() > room && characters > 0) kept = first_scalars(old_name, --characters);
  std::string name(kept);
  name += kCopyNameSeparator;
  name += mode;
  return name;
}

// Finds or makes the entry, adds the mass, then compares events and variables. carry_events and
// carry_variables must already have one flag for each declaration. An error can leave the state
// partly updated, so the state is of no use after one.
MathOutcome<void> probability_copy_scan_step(ProbabilityCopyState& state, const ProbabilityModel& model,
                                             const EventExpr& condition, const BoundedRational& denominator,
                                             std::string_view prefix, const nlohmann::json& outcome,
                                             const BoundedRational& mass, ComputationBudget& budget) {
  auto holds = probability_event_contains_outcome(model, condition, outcome, budget);
  if (!holds) return std::unexpected(holds.error());
  auto found = copy_entry_of(state, model, prefix, outcome, *holds);
  if (!found) return std::unexpected(found.error());
  ProbabilityCopyEntry* entry = *found;
  if (entry == nullptr) return {};
  // In a grouped copy an ordering outside the condition adds no mass, yet goes on to the
  // comparison below. An event or variable is thus carried when it agrees on all orderings of a
  // group, not just on the retained ones.
  if (*holds) {
    auto share = rational_divide(mass, denominator);
    if (!share) return std::unexpected(share.error());
    // In an ordered draw of 3 from 4, each of the 24 orderings has mass 1/24, so the 6 orderings
    // of a group add up to 1/4.
    auto total = rational_add(entry->mass, *share);
    if (!total) return std::unexpected(total.error());
    entry->mass = std::move(*total);
  }
  const ProbabilitySpecification& specification = *model.specification;
  std::vector<bool> truths;
  truths.reserve(specification.events.size());
  for (const Event& event : specification.events) {
    auto truth = probability_event_contains_outcome(model, event.expression, outcome, budget);
    if (!truth) return std::unexpected(truth.error());
    truths.push_back(*truth);
  }
  std::vector<BoundedRational> values;
  values.reserve(specification.variables.size());
  for (const Variable& variable : specification.variables) {
    auto value = probability_variable_value(model, variable.definition, outcome, budget);
    if (!value) return std::unexpected(value.error());
    values.push_back(std::move(*value));
  }
  // The first outcome sets the standard that later ones are held to. In a conditioned copy each
  // entry is new and stops here, so nothing is omitted from such a copy.
  if (!entry->recorded) {
    entry->recorded = true;
    entry->event_truths = std::move(truths);
    entry->variable_values = std::move(values);
    return {};
  }
  // Flags go from true to false and not back: one group whose orderings disagree omits the event
  // from the whole copy.
  for (std::size_t index = 0; index < truths.size(); ++index) {
    if (truths[index] != entry->event_truths[index]) state.carry_events[index] = false;
  }
  for (std::size_t index = 0; index < values.size(); ++index) {
    if (values[index] != entry->variable_values[index]) state.carry_variables[index] = false;
  }
  return {};
}

std::vector<std::string> probability_copy_omitted_events(const ProbabilitySpecification& specification,
                                                         const ProbabilityCopyState& state) {
  return copy_omitted_names(specification.events, state.carry_events);
}

std::vector<std::string> probability_copy_omitted_variables(const ProbabilitySpecification& specification,
                                                            const ProbabilityCopyState& state) {
  return copy_omitted_names(specification.variables, state.carry_variables);
}

MathOutcome<nlohmann::json> derive_probability_copy(const ProbabilitySpecification& specification,
                                                    const nlohmann::json& input_statuses, std::string_view mode,
                                                    const nlohmann::json& given, std::string_view prefix,
                                                    ComputationBudget& budget) {
  auto model = prepare_probability_model(specification, input_statuses, budget);
  if (!model) return std::unexpected(model.error());
  auto condition = probability_read_event_value(*model, given, "given");
  if (!condition) return std::unexpected(condition.error());
  auto denominator = probability_of_event(*model, *condition, budget);
  if (!denominator) return std::unexpected(denominator.error());
  // A zero mass has to stop here because the scan step divides by it. This also comes before the
  // mode is checked, so an impossible condition is reported first even when the mode is unknown.
  if (rational_is_zero(*denominator)) {
    return std::unexpected(
        copy_error_with_code(kCodeUndefinedConditioning, "A conditional model needs positive retained mass."));
  }
  if (mode != kCopyModeGrouped && mode != kCopyModeConditioned) {
    return std::unexpected(invalid_probability_error("Choose grouped or conditioned model."));
  }
  ProbabilityCopyState state;
  state.grouped = mode == kCopyModeGrouped;
  std::optional<CountingSpecification> unordered;
  if (state.grouped) {
    auto copied = copy_unordered_specification(specification);
    if (!copied) return std::unexpected(copied.error());
    unordered = std::move(*copied);
    // The groups must be in the state before the scan, which looks them up and doesn't add any.
    if (auto listed = copy_list_groups(state, *unordered, input_statuses, budget); !listed) {
      return std::unexpected(listed.error());
    }
  }
  // Each variable is checked against the model up front, so an unfit one is refused before any
  // outcome is scanned.
  for (const Variable& variable : specification.variables) {
    if (auto fits = probability_validate_variable_in_model(*model, variable.definition, budget); !fits) {
      return std::unexpected(fits.error());
    }
  }
  // Everything starts as carried and the scan clears flags. The sizes must match the declarations,
  // because the scan step indexes by position.
  state.carry_events.assign(specification.events.size(), true);
  state.carry_variables.assign(specification.variables.size(), true);
  const EventExpr& kept_condition = *condition;
  const BoundedRational& kept_denominator = *denominator;
  const ProbabilityModel& old_model = *model;
  // The callback refers to locals of this function, which is sound because the scan runs to its
  // end within this call.
  auto scanned = probability_scan_outcomes(
      old_model, budget, [&](const nlohmann::json& outcome, const BoundedRational& mass, ComputationBudget& inner) {
        return probability_copy_scan_step(state, old_model, kept_condition, kept_denominator, prefix, outcome, mass,
                                          inner);
      });
  if (!scanned) return std::unexpected(scanned.error());

  CopyBuilt built =
      copy_build_specification(specification, input_statuses, mode, prefix, std::move(unordered), state);
  // The built copy must pass the same validation as any specification before it is written out, so
  // an answer holds a complete copy or an error.
  if (auto checked = validate_probability_specification(built.specification); !checked) {
    return std::unexpected(checked.error());
  }
  // The state's mapping can be given away now that the copy is built. The omitted names below read
  // just the carry flags. For a grouped copy the list is empty.
  nlohmann::json mapping{{"atoms", std::move(state.mapping)},
                         {"given", wire_write_event_expr_value(*condition)},
                         {"rule", mode}};
  return nlohmann::json{{"mapping", std::move(mapping)},
                        {"omittedEvents", probability_copy_omitted_events(specification, state)},
                        {"omittedVariables", probability_copy_omitted_variables(specification, state)},
                        {"specification", wire_write_probability_specification_value(built.specification)},
                        {"values", std::move(built.values)}};
}

ProbabilityOutcomeStep probability_trial_sampling_step(const ProbabilityModel& model, const EventExpr& condition,
                                                       const BoundedRational& denominator,
                                                       std::vector<ProbabilitySamplingPair>& pairs) {
  // Pairs go straight into the caller's vector, and those listed before a failure stay in it.
  return [&model, &condition, &denominator, &pairs](const nlohmann::json& outcome, const BoundedRational& mass,
                                                    ComputationBudget& budget) {
    return sampling_step_body(model, condition, denominator, pairs,
                              "Sampling preparation supports at most 4,096 positive-mass outcomes.", outcome, mass,
                              budget);
  };
}

ProbabilityOutcomeStep probability_replay_sampling_step(const ProbabilityModel& model, const EventExpr& condition,
                                                        const BoundedRational& denominator,
                                                        std::vector<ProbabilitySamplingPair>& pairs) {
  return [&model, &condition, &denominator, &pairs](const nlohmann::json& outcome, const BoundedRational& mass,
                                                    ComputationBudget& budget) {
    // Trial and replay share one body, so over the same model and condition they list the same
    // pairs in the same order.
    return sampling_step_body(model, condition, denominator, pairs, "Sampling preparation reached its bound.",
                              outcome, mass, budget);
  };
}


}  // namespace kelvra::core
