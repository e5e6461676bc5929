/*
 * Answers the probability tree by letting the counting engine lay out the branches and then
 * weighing each one. The path is read and resolved to a choice first, whose id tells the counting
 * engine which node to show. The prefix of the returned node and that of each row then become
 * events, intersected with the condition and measured by probability_of_event. Those calls share
 * the caller's budget, and the first error ends the operation.
 */
#include "core/probability/tree.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/counting/entry.h"
#include "core/counting/specification.h"
#include "core/json/codec.h"
#include "core/json/member.h"
#include "core/probability/check.h"
#include "core/probability/errors.h"
#include "core/probability/event_building.h"
#include "core/probability/events.h"
#include "core/probability/model.h"
#include "core/probability/probability_arguments.h"
#include "core/probability/specification.h"
#include "core/probability/specification_json.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {

namespace {

// The path named by the arguments: absent is the root; anything present
// (null included) must read as a list of path steps.
MathOutcome<std::vector<PathStep>> tree_read_path(const ProbabilityArguments& arguments) {
  if (!arguments.path) return std::vector<PathStep>();
  auto steps = read_json_value<std::vector<PathStep>>(**arguments.path);
  if (!steps) return std::unexpected(invalid_probability_error("Choose a primitive path."));
  return std::move(*steps);
}

MathError tree_invalid_prefix_error() { return invalid_probability_error("Choose a valid prefix."); }

// P(an outcome at the path begins with `prefix`, and the condition).
MathOutcome<BoundedRational> tree_prefix_mass(const ProbabilityModel& model, const EventExpr& condition,
                                              const std::vector<PathStep>& path, const nlohmann::json& prefix,
                                              ComputationBudget& budget) {
  // Null and objects are refused here; iterating them would yield no members or an object's
  // values.
  if (!prefix.is_array()) return std::unexpected(tree_invalid_prefix_error());
  const std::vector<JsonBox> members(prefix.begin(), prefix.end());
  return probability_of_event(
      model, probability_event_intersection(probability_prefix_event(path, members), condition), budget);
}

}  // namespace

MathOutcome<nlohmann::json> probability_tree_operation(const ProbabilityModel& model, const EventExpr& condition,
                                                       const BoundedRational&, const ProbabilityArguments& arguments,
                                                       ComputationBudget& budget) {
  auto path = tree_read_path(arguments);
  if (!path) return std::unexpected(path.error());
  const ProbabilitySpecification& specification = *model.specification;
  // This must come before the std::get below: it refuses a space that is not a counting one, which
  // std::get would answer with an exception.
  auto node = probability_resolve_path(specification, *path);
  if (!node) return std::unexpected(node.error());
  CountingArguments counting_arguments = arguments.counting;
  // The path decides the node, so a node id that came with the caller's arguments is overwritten
  // in this copy.
  counting_arguments.node_id = counting_choice_id(**node);
  const auto& counting = std::get<space::Counting>(specification.space);
  auto answer = counting_evaluate_operation(counting.specification, *model.input_statuses, "counting_tree",
                                            counting_arguments, budget);
  if (!answer) return std::unexpected(answer.error());
  // The prefix is taken from the counting answer, not from the arguments, so the parent is weighed
  // by the same kind of prefix as its rows.
  auto parent_mass = tree_prefix_mass(model, condition, *path, json_member_or_null(*answer, "prefix"), budget);
  if (!parent_mass) return std::unexpected(parent_mass.error());
  if (nlohmann::json* rows = answer->contains("rows") ? &(*answer)["rows"] : nullptr; rows != nullptr && rows->is_array()) {
    for (nlohmann::json& row : *rows) {
      auto mass = tree_prefix_mass(model, condition, *path, json_member_or_null(row, "prefix"), budget);
      if (!mass) return std::unexpected(mass.error());
      nlohmann::json probability(nullptr);
      // A node of mass 0 has no branch probabilities, so they stay null and nothing is divided by
      // zero. Otherwise a row of mass 1/6 under a parent of 1/3 gets 1/2.
      if (!rational_is_zero(*parent_mass)) {
        auto share = rational_divide(*mass, *parent_mass);
        if (!share) return std::unexpected(share.error());
        probability = wire_write_rational_value(*share);
      }
      row["mass"] = wire_write_rational_value(*mass);
      row["probability"] = std::move(probability);
    }
  }
  (*answer)["parentMass"] = wire_write_rational_value(*parent_mass);
  (*answer)["status"] = "exact";
  return std::move(*answer);
}

}  // namespace kelvra::core
