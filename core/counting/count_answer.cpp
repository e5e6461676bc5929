/*
 * Builds the JSON answer to how many outcomes a node has, with evidence of how the number was
 * reached. Constrained nodes are scanned candidate by candidate and may end with a partial answer;
 * the others get their size computed, then an arrangement states its rule and conditions while a
 * product or union recurses into its parts. A failed size computation becomes an ordinary answer
 * with a status, but a failed scan is returned as an error, so callers must handle both.
 */
#include "core/counting/count_answer.h"

#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/counting/model.h"
#include "core/counting/sizes.h"
#include "core/counting/traversal.h"

namespace kelvra::core {
namespace {

// The version of the evidence a reader checks an exact count with.
constexpr int kCountCheckerVersion = 1;

// Multiplicities are tested first, so they decide the rule whatever the other flags say. Without
// them, an unordered draw of 2 from 5 with no repetition is "binomial" (10), and the ordered one
// is "fallingProduct" (5 * 4 = 20).
std::string_view count_answer_arrangement_rule(const ResolvedArrangement& arrangement) {
  if (arrangement.multiplicities) return "multinomial";
  if (arrangement.ordered) return arrangement.repetition ? "power" : "fallingProduct";
  return arrangement.repetition ? "multisetSelection" : "binomial";
}

nlohmann::json count_answer_conditions(const ResolvedArrangement& arrangement) {
  nlohmann::json conditions = nlohmann::json::object();
  // Both arms are wrapped as JSON because a conditional needs one common type. The key is present
  // either way, with null when there are no multiplicities.
  conditions["inventory"] =
      arrangement.multiplicities ? nlohmann::json(*arrangement.multiplicities) : nlohmann::json(nullptr);
  conditions["k"] = std::to_string(arrangement.length);
  conditions["n"] = std::to_string(arrangement.value_count);
  conditions["order"] = arrangement.ordered ? "ordered" : "unordered";
  conditions["repetition"] = arrangement.repetition ? "allowed" : "forbidden";
  return conditions;
}

// One {count, id} entry per part or alternative, each counted afresh.
MathOutcome<nlohmann::json> count_answer_children(const std::vector<ResolvedPart>& parts,
                                                  ComputationBudget& budget) {
  nlohmann::json children = nlohmann::json::array();
  for (const ResolvedPart& part : parts) {
    auto count = counting_count_answer(part.choice, budget);
    // Only an error ends the loop. A part whose own answer is a status such as "limitExceeded" is
    // still stored as that child's count.
    if (!count) return count;
    nlohmann::json child = nlohmann::json::object();
    child["count"] = std::move(*count);
    child["id"] = part.id;
    children.push_back(std::move(child));
  }
  return children;
}

MathOutcome<nlohmann::json> count_answer_constrained(const ResolvedChoice& node, ComputationBudget& budget) {
  auto scan = counting_scan_filtered(node, mpz_class(0), false, 0, false, budget);
  if (!scan) return std::unexpected(std::move(scan.error()));
  nlohmann::json answer = nlohmann::json::object();
  answer["kind"] = "count";
  // The number of matches is the exact count only when the scan went through the whole base.
  // Otherwise the answer carries the matches so far and the rank to go on from, and has no "value"
  // or "evidence".
  if (scan->complete) {
    answer["status"] = "exact";
    answer["value"] = std::to_string(scan->matched);
    answer["evidence"] = {{"checkerVersion", kCountCheckerVersion},
                          {"end", scan->next_rank.get_str()},
                          {"exhausted", true},
                          {"nodeId", counting_resolved_choice_id(node)},
                          {"rule", "exhaustiveFilter"},
                          {"scanned", std::to_string(scan->scanned)},
                          {"start", "0"}};
    return answer;
  }
  answer["status"] = "partial";
  answer["matchedSoFar"] = std::to_string(scan->matched);
  answer["scanned"] = std::to_string(scan->scanned);
  answer["nextBaseRank"] = scan->next_rank.get_str();
  answer["reason"] = std::move(scan->reason);
  return answer;
}

}  // namespace

// Any code not listed below keeps the starting status "limitExceeded"; the diagnostic still
// carries the original code and message.
nlohmann::json counting_status_answer(const MathError& error) {
  std::string_view status = "limitExceeded";
  if (error.code == kCodeCanceled) {
    status = "canceled";
  } else if (error.code == "missing_input") {
    status = "missingInput";
  } else if (error.code == "incompatible_input" || error.code == "nonnegative_integer_required") {
    status = "incompatibleInput";
  }
  nlohmann::json answer = nlohmann::json::object();
  answer["diagnostic"] = {{"code", error.code}, {"message", error.message}};
  answer["kind"] = "count";
  answer["status"] = status;
  return answer;
}

MathOutcome<nlohmann::json> counting_count_answer(const ResolvedChoice& node, ComputationBudget& budget) {
  // This has to come before the size computation, since a constrained node needs the scan's
  // evidence and can give a partial count.
  if (std::holds_alternative<resolved_choice::Constrained>(node)) return count_answer_constrained(node, budget);

  auto size = counting_choice_size(node, counting_count_cap(), budget);
  if (!size) return counting_status_answer(size.error());
  // A size equal to the cap is treated as too large to state, not as an exact count.
  if (*size == counting_count_cap()) {
    return counting_status_answer(
        math_error_with_code(kCodeComputationLimit, "The exact cardinality exceeds 256 bits."));
  }
  nlohmann::json evidence = nlohmann::json::object();
  evidence["checkerVersion"] = kCountCheckerVersion;
  evidence["nodeId"] = counting_resolved_choice_id(node);
  if (const auto* arrangement = std::get_if<resolved_choice::Arrangement>(&node)) {
    evidence["rule"] = count_answer_arrangement_rule(arrangement->arrangement);
    evidence["conditions"] = count_answer_conditions(arrangement->arrangement);
  } else {
    // With constrained nodes and arrangements handled, anything that is not a product must be a
    // tagged union; std::get throws otherwise, so a new kind of node needs its own branch before
    // this.
    const auto* product = std::get_if<resolved_choice::Product>(&node);
    evidence["rule"] = product != nullptr ? "independentProduct" : "taggedSum";
    auto children = count_answer_children(
        product != nullptr ? product->parts : std::get<resolved_choice::TaggedUnion>(node).alternatives, budget);
    if (!children) return children;
    evidence["children"] = std::move(*children);
  }
  nlohmann::json answer = nlohmann::json::object();
  answer["evidence"] = std::move(evidence);
  answer["kind"] = "count";
  answer["status"] = "exact";
  answer["value"] = size->get_str();
  return answer;
}

// Unlike a count's status answer, this has no "kind" and just two failure statuses: any error
// other than a missing input is written as "incompatibleInput".
nlohmann::json counting_write_parameter_value(const MathOutcome<mpz_class>& value) {
  if (value) return nlohmann::json{{"status", "exact"}, {"value", value->get_str()}};
  const MathError& error = value.error();
  return nlohmann::json{
      {"diagnostic", {{"code", error.code}, {"message", error.message}}},
      {"status", error.code == "missing_input" ? "missingInput" : "incompatibleInput"},
  };
}

}  // namespace kelvra::core
