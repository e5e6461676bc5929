/*
 * Answers the order-groups operation of a probability model: the counting engine groups the
 * outcomes of an ordered draw, and the code here adds a probability to each group.
 * probability_order_groups first checks the kind of space, then runs the counting operation, then
 * weighs the groups either from their multiplicities or by scanning the outcomes. Both ways return
 * one probability per group row, in row order, and the results are written back by index. The rows
 * under "projection" and "members" are weighed one at a time afterwards. An error at any of these
 * steps is returned in place of the answer.
 */
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/counting/entry.h"
#include "core/counting/model.h"
#include "core/counting/unranking.h"
#include "core/json/member.h"
#include "core/probability/distribution.h"
#include "core/probability/errors.h"
#include "core/probability/events.h"
#include "core/probability/law_page.h"
#include "core/probability/model.h"
#include "core/probability/probability_arguments.h"
#include "core/probability/values.h"
#include "core/probability/walk.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {

namespace {

// Only a plain ordered draw at the root has order groups: a constrained
// root, like an unordered draw, is refused.
MathOutcome<const CountingSpecification*> order_groups_counting_draw(const ProbabilityModel& model) {
  // The pointer handed back aims into the specification the model refers to, so it may be used
  // only while that specification lives.
  const auto* counting = std::get_if<space::Counting>(&model.specification->space);
  if (counting == nullptr) return std::unexpected(invalid_probability_error("Select an ordered Counting draw."));
  const auto* draw = std::get_if<choice::Draw>(&counting->specification.root);
  // The null test has to come first: a root of another kind leaves `draw` null, and the short
  // circuit keeps its order from being read.
  if (draw == nullptr || draw->order != "ordered") {
    return std::unexpected(invalid_probability_error("Grouping selects an unconstrained ordered root draw."));
  }
  return &counting->specification;
}

// Under a uniform law and no condition a group's probability is its
// multiplicity over the size of the space, read without a scan.
MathOutcome<std::vector<BoundedRational>> order_groups_by_multiplicity(const ProbabilityModel& model,
                                                                       const nlohmann::json& groups) {
  std::vector<BoundedRational> probabilities;
  // Every group shares this denominator, so it is turned into decimal text once, the form
  // rational_from_parts takes.
  const std::string cardinality = model.cardinality.get_str();
  for (const nlohmann::json& group : groups) {
    // Example: ordered draws of 2 from 3 members without repetition give 6 outcomes; the group of
    // one pair has multiplicity 2, so its probability is 2/6.
    const std::string* multiplicity = json_text_member(json_member_or_null(group, "multiplicity"), "value");
    // A missing multiplicity fails the whole request. Skipping the row would shift every later
    // probability onto the wrong group, since the caller pairs them by index.
    if (multiplicity == nullptr) {
      return std::unexpected(math_error_with_code(kCodeComputationLimit, "Group multiplicity is unavailable."));
    }
    auto probability = rational_from_parts(*multiplicity, cardinality);
    if (!probability) return std::unexpected(probability.error());
    probabilities.push_back(std::move(*probability));
  }
  return probabilities;
}

// Otherwise every outcome under the condition adds its mass to the group of
// its members in increasing order.
MathOutcome<std::vector<BoundedRational>> order_groups_by_scan(const ProbabilityModel& model,
                                                               const EventExpr& condition,
                                                               const BoundedRational& denominator,
                                                               const nlohmann::json& groups,
                                                               ComputationBudget& budget) {
  // Null both when the model has no counting root and when the root is not an arrangement; the
  // scan needs the arrangement to read outcomes back into indices.
  const auto* root = model.counting_root ? std::get_if<resolved_choice::Arrangement>(&*model.counting_root) : nullptr;
  if (root == nullptr) return std::unexpected(invalid_probability_error("Select a primitive draw."));
  const ResolvedArrangement& draw = root->arrangement;
  std::map<std::string, BoundedRational, std::less<>> group_masses;
  // Every listed group starts at zero, so one that no outcome under the condition reaches still
  // has an entry, and the lookup after the scan finds a key for each row.
  for (const nlohmann::json& group : groups) {
    group_masses.emplace(probability_outcome_key(json_member_or_null(group, "outcome")), rational_zero());
  }
  auto walked = probability_scan_outcomes(
      model, budget,
      [&](const nlohmann::json& outcome, const BoundedRational& mass, ComputationBudget& inner) -> MathOutcome<void> {
        auto holds = probability_event_contains_outcome(model, condition, outcome, inner);
        if (!holds) return std::unexpected(holds.error());
        if (!*holds) return {};
        auto indices = counting_read_outcome(draw, outcome);
        if (!indices) return std::unexpected(indices.error());
        // Sorting removes the order of the draw: outcomes with indices 2, 0 and 0, 2 both become
        // 0, 2 and so add to one group. The order is that of the indices, not of the labels.
        std::sort(indices->begin(), indices->end());
        const auto found = group_masses.find(probability_outcome_key(collect_ordered_values(draw, std::move(*indices))));
        // An outcome whose group is not among the given rows is passed over without an error; its
        // mass goes to no other group.
        if (found == group_masses.end()) return {};
        auto sum = rational_add(found->second, mass);
        if (!sum) return std::unexpected(sum.error());
        found->second = std::move(*sum);
        return {};
      });
  if (!walked) return std::unexpected(walked.error());
  std::vector<BoundedRational> probabilities;
  for (const nlohmann::json& group : groups) {
    // The result of find is used without a test against end(), which relies on the seeding loop
    // having used the same rows and the same key function. Example: two outcomes of mass 1/6 under
    // a denominator of 1/2 give (1/3)/(1/2) = 2/3.
    auto probability =
        rational_divide(group_masses.find(probability_outcome_key(json_member_or_null(group, "outcome")))->second,
                        denominator);
    if (!probability) return std::unexpected(probability.error());
    probabilities.push_back(std::move(*probability));
  }
  return probabilities;
}

}  // namespace

// `denominator` is taken as given and must belong to `condition`; nothing here derives one from
// the other. The multiplicity route does not use it, while the scan and the listed rows do.
MathOutcome<nlohmann::json> probability_order_groups(const ProbabilityModel& model, const EventExpr& condition,
                                                     const BoundedRational& denominator,
                                                     const ProbabilityArguments& arguments, ComputationBudget& budget) {
  // Checked before any counting work, so a refused space spends nothing of the budget.
  auto counting = order_groups_counting_draw(model);
  if (!counting) return std::unexpected(counting.error());
  auto answer =
      counting_evaluate_operation(**counting, *model.input_statuses, "counting_order_groups", arguments.counting, budget);
  if (!answer) return std::unexpected(answer.error());
  const nlohmann::json* groups = json_member(*answer, "groups");
  // The empty array is a named constant so that both arms of the choice below are lvalues:
  // `group_rows` then refers to the rows inside the answer, where a temporary in one arm would
  // force a copy.
  const nlohmann::json no_groups = nlohmann::json::array();
  const nlohmann::json& group_rows = groups != nullptr && groups->is_array() ? *groups : no_groups;

  // Both tests are needed: a law can make outcomes unequal, and a condition can remove some of a
  // group's orders, so in either case counting orders no longer gives the probability. Only the
  // Whole expression itself takes the short route; a condition that merely amounts to the whole
  // space is scanned.
  const bool by_multiplicity =
      !probability_model_has_law(model) && std::holds_alternative<event_expr::Whole>(condition);
  auto probabilities = by_multiplicity ? order_groups_by_multiplicity(model, group_rows)
                                       : order_groups_by_scan(model, condition, denominator, group_rows, budget);
  if (!probabilities) return std::unexpected(probabilities.error());
  if (groups != nullptr && groups->is_array()) {
    // Index pairs are valid because both routes push exactly one probability per row, in row
    // order, or fail.
    for (std::size_t index = 0; index < probabilities->size(); ++index) {
      (*answer)["groups"][index]["probability"] = wire_write_rational_value((*probabilities)[index]);
    }
  }
  for (const char* listed : {"projection", "members"}) {
    auto found = answer->find(listed);
    // A list that is absent or not an array is left as it is, so an answer may carry either, both
    // or neither.
    if (found == answer->end() || !found->is_array()) continue;
    for (nlohmann::json& row : *found) {
      // Listed ordered outcomes keep their mass even outside the condition.
      auto weighed =
          probability_weigh_outcome(model, condition, denominator, json_member_or_null(row, "outcome"), budget);
      if (!weighed) return std::unexpected(weighed.error());
      row["mass"] = wire_write_rational_value(weighed->mass);
      row["probability"] = wire_write_rational_value(weighed->probability);
    }
  }
  (*answer)["status"] = "exact";
  return answer;
}

}  // namespace kelvra::core
