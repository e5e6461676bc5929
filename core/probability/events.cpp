/*
 * Decides whether an event holds on an outcome, what a random variable is worth there, and with
 * what exact probability an event occurs in a prepared model. probability_of_event answers from
 * the event's structure where it can and otherwise scans the space, putting the outcomes to
 * probability_event_contains_outcome. That function and probability_variable_value call each
 * other, since a comparison needs a variable's value and an indicator needs an event's answer.
 * Both reach into an outcome through probability_follow_outcome_path. One budget is passed by
 * reference through the whole recursion, so charges add up, and errors travel back as unexpected
 * results.
 */
#include "core/probability/events.h"

#include <optional>
#include <utility>

#include "core/data/engine_helpers.h"
#include "core/json/member.h"
#include "core/probability/check.h"
#include "core/probability/errors.h"
#include "core/probability/model.h"
#include "core/probability/specification.h"
#include "core/probability/specification_json.h"
#include "core/probability/values.h"
#include "core/probability/walk.h"

namespace kelvra::core {

namespace {

MathError events_total_primitive_error() { return invalid_probability_error("Select a total primitive value."); }

// Repeats count separately: m0 in (m0, m0) gives 2. An empty array gives 0.
std::uint64_t events_count_equal(const nlohmann::json& elements, const nlohmann::json& member) {
  std::uint64_t count = 0;
  for (const nlohmann::json& element : elements) {
    if (json_strictly_equal(element, member)) ++count;
  }
  return count;
}

// Every term is evaluated, in order, whatever the earlier ones gave; only
// an error stops.
template <typename Term, typename Holds>
MathOutcome<bool> events_combine(const std::vector<Term>& terms, bool all, const Holds& holds) {
  // Starting from `all` gives the neutral value, so an empty conjunction is true and an empty
  // alternative false. For the terms true, false, true a conjunction runs true, false, false and
  // ends false.
  bool result = all;
  for (const Term& term : terms) {
    // The charge for a combination therefore does not depend on which terms hold, and an error in
    // a later term is reported even when an earlier term has already settled the answer.
    auto held = holds(term);
    if (!held) return held;
    result = all ? (result && *held) : (result || *held);
  }
  return result;
}

// The array at the path of a variable, or "Select a total primitive value.".
MathOutcome<const nlohmann::json*> events_total_primitive(const ProbabilityModel& model,
                                                          const std::vector<PathStep>& path,
                                                          const nlohmann::json& outcome) {
  auto value = probability_follow_outcome_path(*model.specification, path, outcome);
  if (!value) return value;
  // A variable must have a value on the outcome, so a path into an alternative that was not taken
  // is an error here, while a primitive event answers false for the same null pointer.
  if (*value == nullptr || !(*value)->is_array()) return std::unexpected(events_total_primitive_error());
  return value;
}

}  // namespace

MathOutcome<BoundedRational> probability_of_event(const ProbabilityModel& model, const EventExpr& event,
                                                  ComputationBudget& budget) {
  if (auto charged = count_integer_operations(budget, 1); !charged) return std::unexpected(std::move(charged.error()));
  const EventExpr* weighed = &event;
  // Unfolds a chain of refs to the expression behind it, so that a ref to a listed or constant
  // event is still weighed without a walk. Each link is charged: a ref to "r2", declared as a ref
  // to "r1", which is a ref to "firstM0", costs four operations with the one on entry.
  while (const auto* ref = std::get_if<event_expr::Ref>(weighed)) {
    auto declared = probability_find_declared_event(model, ref->event_id);
    if (!declared) return std::unexpected(std::move(declared.error()));
    weighed = &(*declared)->expression;
    if (auto charged = count_integer_operations(budget, 1); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
  }
  if (std::holds_alternative<event_expr::Empty>(*weighed)) return rational_zero();
  if (std::holds_alternative<event_expr::Whole>(*weighed)) return rational_one();
  if (const auto* outcomes = std::get_if<event_expr::Outcomes>(weighed)) {
    BoundedRational total = rational_zero();
    for (const nlohmann::json& key : outcomes->keys) {
      // Membership is checked before the mass is asked for, so a key outside the space ends the
      // sum with that check's error.
      if (auto inside = probability_check_outcome_in_space(model, key, budget); !inside) {
        return std::unexpected(std::move(inside.error()));
      }
      auto mass = probability_outcome_mass(model, key);
      if (!mass) return mass;
      // The sum is written over its own left operand, so rational_add_into has to accept an output
      // that is also an input.
      if (auto added = rational_add_into(total, total, *mass); !added) {
        return std::unexpected(std::move(added.error()));
      }
    }
    return total;
  }
  // The complement needs only the term's probability: a term of 1/3 gives 1 - 1/3 = 2/3. Whether
  // the space is walked is decided by the term, so the negation of a list of outcomes needs no
  // walk.
  if (const auto* negation = std::get_if<event_expr::Not>(weighed)) {
    auto term = probability_of_event(model, *negation->term, budget);
    if (!term) return term;
    return rational_subtract(rational_one(), *term);
  }
  // The remaining kinds have no shortcut. The callback adds the mass of the outcomes on which the
  // event holds, and an event that holds nowhere leaves the total at zero.
  BoundedRational total = rational_zero();
  auto walked = probability_scan_outcomes(model, budget,
                                          [&](const nlohmann::json& outcome, const BoundedRational& mass,
                                              ComputationBudget& step_budget) -> MathOutcome<void> {
                                            // Tests the unfolded expression, not `event`, so the
                                            // links of a ref chain are charged once and not again
                                            // for every outcome.
                                            auto holds = probability_event_contains_outcome(model, *weighed, outcome,
                                                                                            step_budget);
                                            if (!holds) return std::unexpected(std::move(holds.error()));
                                            if (!*holds) return {};
                                            return rational_add_into(total, total, mass);
                                          });
  if (!walked) return std::unexpected(std::move(walked.error()));
  return total;
}

MathOutcome<bool> probability_event_contains_outcome(const ProbabilityModel& model, const EventExpr& event,
                                                     const nlohmann::json& outcome, ComputationBudget& budget) {
  if (auto charged = count_integer_operations(budget, 1); !charged) return std::unexpected(std::move(charged.error()));
  const auto holds = [&](const EventExpr& term) {
    return probability_event_contains_outcome(model, term, outcome, budget);
  };
  // Comes after the charge on entry, so even an empty or whole event costs one operation.
  if (const auto answer = probability_event_outcome_free_answer(event)) return *answer;
  if (const auto* outcomes = std::get_if<event_expr::Outcomes>(&event)) {
    for (const nlohmann::json& key : outcomes->keys) {
      if (json_strictly_equal(key, outcome)) return true;
    }
    return false;
  }
  if (const auto* primitive = std::get_if<event_expr::Primitive>(&event)) {
    auto value = probability_follow_outcome_path(*model.specification, primitive->path, outcome);
    if (!value) return std::unexpected(std::move(value.error()));
    // On an outcome that took another alternative the event is false whatever its predicate says.
    // A negation around it is therefore true there, while a negation inside the predicate is not
    // reached.
    if (*value == nullptr) return false;
    return probability_predicate_holds(model, primitive->predicate, **value, budget);
  }
  if (const auto* tag = std::get_if<event_expr::TagIs>(&event)) {
    auto value = probability_follow_outcome_path(*model.specification, tag->path, outcome);
    if (!value) return std::unexpected(std::move(value.error()));
    // Reads the tag at the end of the path. Another alternative on the way, a value that is no
    // object, or a missing or non-text tag all answer false, without an error.
    if (*value == nullptr || !(*value)->is_object()) return false;
    const auto taken = (*value)->find("alternativeId");
    return taken != (*value)->end() && taken->is_string() &&
           taken->get_ref<const std::string&>() == tag->alternative_id;
  }
  if (const auto* ref = std::get_if<event_expr::Ref>(&event)) {
    auto declared = probability_find_declared_event(model, ref->event_id);
    if (!declared) return std::unexpected(std::move(declared.error()));
    // Goes through the recursion, so each link of a ref chain costs one more operation for this
    // outcome.
    return holds((*declared)->expression);
  }
  if (const auto* negation = std::get_if<event_expr::Not>(&event)) {
    auto term = holds(*negation->term);
    if (!term) return term;
    return !*term;
  }
  if (const auto* all = std::get_if<event_expr::All>(&event)) return events_combine(all->terms, true, holds);
  if (const auto* any = std::get_if<event_expr::Any>(&event)) return events_combine(any->terms, false, holds);
  // The last kind left. std::get throws for any other, so a new kind of event needs its own branch
  // above this line.
  const auto& compare = std::get<event_expr::ValueCompare>(event);
  auto variable = probability_find_declared_variable(model, compare.variable_id);
  if (!variable) return std::unexpected(std::move(variable.error()));
  // Passes the declared definition itself, not a copy, because the lookups for value tables go by
  // the definition's address.
  auto left = probability_variable_value(model, (*variable)->definition, outcome, budget);
  if (!left) return std::unexpected(std::move(left.error()));
  auto right =
      std::holds_alternative<scalar_ref::Parameter>(compare.value)
          ? probability_model_input_value(model, std::get<scalar_ref::Parameter>(compare.value).parameter_id)
          : probability_read_value_text(std::get<scalar_ref::Literal>(compare.value).value);
  if (!right) return std::unexpected(std::move(right.error()));
  return probability_compare_values(*left, *right, compare.comparison);
}

std::optional<bool> probability_event_outcome_free_answer(const EventExpr& event) {
  if (std::holds_alternative<event_expr::Empty>(event)) return false;
  if (std::holds_alternative<event_expr::Whole>(event)) return true;
  return std::nullopt;
}

MathOutcome<BoundedRational> probability_variable_value(const ProbabilityModel& model, const VariableExpr& definition,
                                                        const nlohmann::json& outcome, ComputationBudget& budget) {
  // An indicator or a value table met inside an event pays this charge on top of the event's own.
  if (auto charged = count_integer_operations(budget, 1); !charged) return std::unexpected(std::move(charged.error()));
  if (const auto* indicator = std::get_if<variable_expr::Indicator>(&definition)) {
    auto declared = probability_find_declared_event(model, indicator->event_id);
    if (!declared) return std::unexpected(std::move(declared.error()));
    auto holds = probability_event_contains_outcome(model, (*declared)->expression, outcome, budget);
    if (!holds) return std::unexpected(std::move(holds.error()));
    return *holds ? rational_one() : rational_zero();
  }
  if (const auto* occurrences = std::get_if<variable_expr::Occurrences>(&definition)) {
    auto value = events_total_primitive(model, occurrences->path, outcome);
    if (!value) return std::unexpected(std::move(value.error()));
    return rational_from_count(events_count_equal(**value, occurrences->member));
  }
  if (const auto* sum = std::get_if<variable_expr::MemberSum>(&definition)) {
    auto value = events_total_primitive(model, sum->path, outcome);
    if (!value) return std::unexpected(std::move(value.error()));
    BoundedRational total = rational_zero();
    for (const nlohmann::json& element : **value) {
      // Looks up a row for each slot, so a repeated member is added each time it was drawn. With
      // m0 worth 1 and m2 worth 3, (m0, m2) gives 4 and (m0, m0) gives 2. One member without a row
      // fails the whole sum; an empty array sums to zero.
      const MemberValue* given = probability_member_sum_row(model, *sum, element);
      if (given == nullptr) return std::unexpected(invalid_probability_error("A member value is missing."));
      // The input's value as it was read, without a copy per member.
      const ProbabilityInput* input = probability_model_input(model, given->input_id);
      // An input that is absent or has no value ends the sum at once with the result of
      // probability_model_input_value.
      if (input == nullptr || !input->value) return probability_model_input_value(model, given->input_id);
      const BoundedRational& term = *input->value;
      if (auto added = rational_add_into(total, total, term); !added) {
        return std::unexpected(std::move(added.error()));
      }
    }
    return total;
  }
  const auto& table = std::get<variable_expr::ValueTable>(definition);
  // Tries three ways in turn: the value kept by the atom's rank, the input indexed by the
  // outcome's key, then a scan of the rows. The first two are keyed by the table's address, so a
  // copied definition falls through to the scan. A miss in one is no error; only a miss in all
  // three is.
  if (const auto rank = probability_atom_rank(model, outcome)) {
    if (const BoundedRational* kept = probability_variable_atom_value(model, definition, *rank)) return *kept;
  }
  if (const auto indexed = model.value_table_inputs.find(&table); indexed != model.value_table_inputs.end()) {
    if (const auto row = indexed->second.find(probability_outcome_key(outcome)); row != indexed->second.end()) {
      return probability_model_input_value(model, row->second);
    }
  }
  for (const LawEntry& entry : table.entries) {
    if (json_strictly_equal(entry.outcome, outcome)) return probability_model_input_value(model, entry.input_id);
  }
  return std::unexpected(invalid_probability_error("This variable has no value for this outcome."));
}

const BoundedRational* probability_variable_atom_value(const ProbabilityModel& model, const VariableExpr& definition,
                                                       std::size_t rank) {
  const auto* table = std::get_if<variable_expr::ValueTable>(&definition);
  if (table == nullptr) return nullptr;
  const auto by_atom = model.value_table_atom_values.find(table);
  // The list may be shorter than the rank, and an entry inside it may itself be null; callers have
  // to treat both as "not kept".
  if (by_atom == model.value_table_atom_values.end() || rank >= by_atom->second.size()) return nullptr;
  return by_atom->second[rank];
}

MathOutcome<bool> probability_predicate_holds(const ProbabilityModel& model, const Predicate& predicate,
                                              const nlohmann::json& value, ComputationBudget& budget) {
  if (auto charged = count_integer_operations(budget, 1); !charged) return std::unexpected(std::move(charged.error()));
  if (!value.is_array()) return std::unexpected(invalid_probability_error("Select a primitive outcome."));
  const auto holds = [&](const Predicate& term) { return probability_predicate_holds(model, term, value, budget); };
  if (const auto* position = std::get_if<predicate::PositionIs>(&predicate)) {
    // The size is compared first because operator[] on a constant array does not check its index.
    // A position past the end is false, not an error.
    return position->position < value.size() && json_strictly_equal(value[position->position], position->member);
  }
  if (const auto* all = std::get_if<predicate::All>(&predicate)) return events_combine(all->terms, true, holds);
  if (const auto* any = std::get_if<predicate::Any>(&predicate)) return events_combine(any->terms, false, holds);
  if (const auto* negation = std::get_if<predicate::Not>(&predicate)) {
    auto term = holds(*negation->term);
    if (!term) return term;
    return !*term;
  }
  const auto& occurrences = std::get<predicate::Occurrences>(predicate);
  const std::uint64_t count = events_count_equal(value, occurrences.member);
  auto bound = probability_occurrence_bound(model, occurrences.bound);
  if (!bound) return std::unexpected(std::move(bound.error()));
  // Any comparison other than "eq" and "ge" is taken as "at most". For a count of 1 and a bound of
  // 2, "eq" and "ge" are false and the last line is true.
  if (occurrences.comparison == "eq") return count == *bound;
  if (occurrences.comparison == "ge") return count >= *bound;
  return count <= *bound;
}

MathOutcome<const nlohmann::json*> probability_follow_outcome_path(const ProbabilitySpecification& specification,
                                                                   const std::vector<PathStep>& path,
                                                                   const nlohmann::json& outcome) {
  // The path is resolved against the specification first, so an invalid path is an error even on
  // an outcome that would have left it early.
  if (auto resolved = probability_resolve_path(specification, path); !resolved) {
    return std::unexpected(std::move(resolved.error()));
  }
  // An alternative's outcome that is absent reads as null.
  static const nlohmann::json kEventsAbsentOutcome;
  const nlohmann::json* current = &outcome;
  for (const PathStep& step : path) {
    if (const auto* part = std::get_if<path_step::ProductPart>(&step)) {
      const auto member = current->is_object() ? current->find(part->part_id) : current->end();
      // A missing part is an error, unlike an untaken alternative, because a product outcome has
      // to carry the parts its path names.
      if (!current->is_object() || member == current->end()) {
        return std::unexpected(invalid_probability_error("Missing product component."));
      }
      current = &*member;
      continue;
    }
    const auto& alternative = std::get<path_step::Alternative>(step);
    if (!current->is_object()) return nullptr;
    const auto taken = current->find("alternativeId");
    if (taken == current->end() || !taken->is_string() ||
        taken->get_ref<const std::string&>() != alternative.alternative_id) {
      return nullptr;
    }
    const auto inner = current->find("outcome");
    current = inner == current->end() ? &kEventsAbsentOutcome : &*inner;
  }
  return current;
}

MathOutcome<EventExpr> probability_read_event_value(const ProbabilityModel& model, const nlohmann::json& given,
                                                    std::string_view key) {
  const nlohmann::json* value = &given;
  EventExpr event;
  if (value->is_null()) {
    // `key` matters only for null: a left-out "given" means no condition, while any other argument
    // has to name an event.
    if (key != "given") return std::unexpected(invalid_probability_error("Choose an event."));
    event = event_expr::Whole{};
  } else if (value->is_string()) {
    auto declared = probability_find_declared_event(model, value->get_ref<const std::string&>());
    if (!declared) return std::unexpected(std::move(declared.error()));
    // Unfolds one level only: "r1" becomes its expression, a ref to "firstM0", and not what that
    // ref leads to.
    event = (*declared)->expression;
  } else {
    auto read = wire_read_event_expr_value(*value);
    if (!read) return std::unexpected(invalid_probability_error("Use a typed event expression."));
    event = std::move(*read);
  }
  // Runs for all three sources, declared events included, so no event is returned unchecked.
  if (auto checked = probability_check_event(*model.specification, event); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return event;
}

}  // namespace kelvra::core
