/*
 * Runs one named counting operation on one node of a specification and returns its JSON answer or
 * a failure. The name is looked up in a fixed table; then the specification is validated, resolved
 * with the parameter values, searched for the requested node, and passed to the table's function.
 * This order decides which problem a caller hears about first when a request has several. The
 * refusals share one error code and differ only in wording.
 */
#include "core/counting/entry.h"

#include <array>
#include <string>
#include <utility>

#include "core/counting/checks.h"
#include "core/counting/claims.h"
#include "core/counting/count_answer.h"
#include "core/counting/limits.h"
#include "core/counting/order_groups.h"
#include "core/counting/outcome_pages.h"
#include "core/counting/tree_view.h"
#include "core/json/member.h"

namespace kelvra::core {
namespace {

using nlohmann::json;

// Every operation takes the node the entry chose; the claim check is handed
// the root instead and finds its own node.
using CountingOperation = MathOutcome<json> (*)(const ResolvedChoice& node, const ResolvedChoice& root,
                                                const CountingArguments& arguments, ComputationBudget& budget);

MathOutcome<json> run_counting_tree(const ResolvedChoice& node, const ResolvedChoice&,
                                    const CountingArguments& arguments, ComputationBudget& budget) {
  return counting_tree(node, arguments, budget);
}

MathOutcome<json> run_counting_count(const ResolvedChoice& node, const ResolvedChoice&, const CountingArguments&,
                                     ComputationBudget& budget) {
  return counting_count_answer(node, budget);
}

MathOutcome<json> run_counting_outcomes(const ResolvedChoice& node, const ResolvedChoice&,
                                        const CountingArguments& arguments, ComputationBudget& budget) {
  return counting_outcomes(node, arguments, budget);
}

// The chosen node goes unused here, but the entry has already looked it up, so an unknown nodeId
// is refused for this operation too.
MathOutcome<json> run_check_counting_claim(const ResolvedChoice&, const ResolvedChoice& root,
                                           const CountingArguments& arguments, ComputationBudget& budget) {
  return check_counting_claim(root, arguments, budget);
}

MathOutcome<json> run_counting_order_groups(const ResolvedChoice& node, const ResolvedChoice&,
                                            const CountingArguments& arguments, ComputationBudget& budget) {
  return counting_order_groups(node, arguments, budget);
}

struct RegisteredCountingOperation {
  std::string_view name;
  CountingOperation run;
};

// The array size must match the number of rows. A size larger than the list would leave an entry
// with an empty name and a null function, which an empty operation name would then match and call.
constexpr std::array<RegisteredCountingOperation, 5> kCountingOperations = {{
    {"counting_tree", run_counting_tree},
    {"counting_count", run_counting_count},
    {"counting_outcomes", run_counting_outcomes},
    {"check_counting_claim", run_check_counting_claim},
    {"counting_order_groups", run_counting_order_groups},
}};

MathError entry_refusal(std::string_view message) { return math_error_with_code("invalid_counting", message); }

}  // namespace

// The error is built on the first call and kept. Callers receive a copy, so moving from the result
// leaves the stored one intact; the refusals below work the same way.
MathError counting_unregistered_operation_error() {
  static const MathError error = entry_refusal("Choose a registered counting operation.");
  return error;
}

MathError counting_unknown_node_error() {
  static const MathError error = entry_refusal("Choose a node of this captured model.");
  return error;
}

MathError counting_membership_unstated_error() {
  static const MathError error = entry_refusal("State whether membership is claimed.");
  return error;
}

MathError counting_outcome_list_limit_error() {
  // The number comes from the limit constant, so the message follows when the limit changes.
  static const MathError error =
      entry_refusal("Supply at most " + std::to_string(kCountingClaimOutcomeLimit) + " proposed outcomes.");
  return error;
}

MathError counting_list_meaning_error() {
  static const MathError error = entry_refusal("Choose sample or complete list.");
  return error;
}

MathError counting_proposed_count_missing_error() {
  static const MathError error = entry_refusal("Supply the proposed count.");
  return error;
}

// Reading the arguments cannot fail, so doing it first does not change which refusal the caller
// gets.
MathOutcome<json> counting_evaluate_operation(const CountingSpecification& specification, const CountingParameterValues& values,
                                              std::string_view name, const json& arguments, ComputationBudget& budget) {
  return counting_evaluate_operation(specification, values, name, read_counting_arguments(arguments), budget);
}

MathOutcome<json> counting_evaluate_operation(const CountingSpecification& specification, const CountingParameterValues& values,
                                              std::string_view name, const CountingArguments& arguments,
                                              ComputationBudget& budget) {
  const RegisteredCountingOperation* operation = nullptr;
  // Names are compared exactly, case included. The loop does not stop at a match, so names must
  // stay distinct: with a duplicate, the later row would win.
  for (const RegisteredCountingOperation& registered : kCountingOperations) {
    if (registered.name == name) operation = &registered;
  }
  if (operation == nullptr) return std::unexpected(counting_unregistered_operation_error());

  if (auto checked = validate_counting_specification(specification); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  // A parameter that is unset or unusable is the student's next step, not a
  // failure: it reaches them as a status answer.
  auto root = counting_resolve_choice(specification, specification.root, values);
  // Returning here, before the node lookup, means an unset parameter is reported even when nodeId
  // names nothing. The answer counts as a success of this function, so callers must read its
  // status.
  if (!root) return counting_status_answer(root.error());

  // Without a nodeId, the root's own id goes through the same lookup. An id that is present but
  // empty is still looked up and does not mean the root. The resolved tree is a local that lives
  // until the operation returns, so a pointer into it stays valid during the run.
  const ResolvedChoice* node =
      counting_find_node(*root, arguments.node_id ? *arguments.node_id : counting_resolved_choice_id(*root));
  if (node == nullptr) return std::unexpected(counting_unknown_node_error());
  return operation->run(*node, *root, arguments, budget);
}

}  // namespace kelvra::core
