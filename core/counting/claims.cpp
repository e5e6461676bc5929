/*
 * Judges one claim about a node of a counting model and returns a verdict together with its
 * evidence. The entry point at the end finds the node, picks a judge by the claim's kind and wraps
 * the result. A count claim and a complete outcome list both go through the node's count answer
 * and one verdict function, while membership claims and samples are settled without counting. The
 * budget is passed down to each judge, so work on one row leaves less for the next. A malformed
 * claim comes back as an error, not as a verdict.
 */
#include "core/counting/claims.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "core/counting/count_answer.h"
#include "core/counting/counting_arguments.h"
#include "core/counting/entry.h"
#include "core/counting/integers.h"
#include "core/counting/limits.h"
#include "core/counting/model.h"
#include "core/counting/traversal.h"
#include "core/json/format.h"
#include "core/json/member.h"

namespace kelvra::core {
namespace {

using nlohmann::json;

MathError claim_refusal(std::string_view message) { return math_error_with_code("invalid_counting", message); }

// The verdict of a claimed number of outcomes against the node's count
// answer: an exact count decides it; a partial scan refutes it once more
// matches were found than claimed and leaves it open otherwise; any other
// status (a limit, a missing input) cannot decide it.
MathOutcome<std::string_view> claim_verdict_against_count(const json& answer, const mpz_class& claimed) {
  const std::string* status = json_text_member(answer, "status");
  if (status != nullptr && *status == "exact") {
    const std::string* value = json_text_member(answer, "value");
    // Both sides are canonical decimal text, because the claim was parsed to an integer and
    // printed again: a claimed "010" becomes "10" and equals a value of "10".
    return value != nullptr && *value == claimed.get_str() ? "established" : "refuted";
  }
  if (status != nullptr && *status == "partial") {
    const std::string* matched_text = json_text_member(answer, "matchedSoFar");
    auto matched = counting_parse_nonnegative_integer(matched_text != nullptr ? *matched_text : std::string_view());
    if (!matched) return std::unexpected(std::move(matched.error()));
    // The comparison must stay strict. With 12 matches found so far, a claim of 11 is already
    // exceeded, but a claim of 12 or 16 may still turn out right or wrong in the part not scanned.
    return *matched > claimed ? "refuted" : "unavailable";
  }
  return "unavailable";
}

// The verdict is a view that owns no text, so it must refer to a string literal or other storage
// that outlives the judgement; the evidence is owned.
struct ClaimJudgement {
  std::string_view verdict;
  json evidence;
};

// The verdict compares the real membership with the claimed one, so a claim of false about a
// non-member is established. The evidence's "holds" is the real membership, not the claimed value.
MathOutcome<ClaimJudgement> judge_membership_claim(const ResolvedChoice& node, const json& claim,
                                                   ComputationBudget& budget) {
  const json* holds = json_member(claim, "holds");
  if (holds == nullptr || !holds->is_boolean()) return std::unexpected(counting_membership_unstated_error());
  const json& outcome = json_member_or_null(claim, "outcome");
  auto belongs = counting_outcome_belongs(node, outcome, budget);
  if (!belongs) return std::unexpected(std::move(belongs.error()));
  return ClaimJudgement{*belongs == holds->get<bool>() ? "established" : "refuted",
                        json_object_of("holds", *belongs, "outcome", outcome)};
}

MathOutcome<ClaimJudgement> judge_count_claim(const ResolvedChoice& node, const json& claim,
                                              ComputationBudget& budget) {
  const std::string* value = json_text_member(claim, "value");
  if (value == nullptr) return std::unexpected(counting_proposed_count_missing_error());
  // The number is parsed before the node is counted, so a malformed claim spends nothing of the
  // budget on counting.
  auto claimed = counting_parse_nonnegative_integer(*value);
  if (!claimed) return std::unexpected(std::move(claimed.error()));
  auto answer = counting_count_answer(node, budget);
  if (!answer) return std::unexpected(std::move(answer.error()));
  auto verdict = claim_verdict_against_count(*answer, *claimed);
  if (!verdict) return std::unexpected(std::move(verdict.error()));
  return ClaimJudgement{*verdict, std::move(*answer)};
}

MathOutcome<ClaimJudgement> judge_outcome_list_claim(const ResolvedChoice& node, const json& claim,
                                                     ComputationBudget& budget) {
  const json* outcomes = json_member(claim, "outcomes");
  if (outcomes == nullptr || !outcomes->is_array() || outcomes->size() > kCountingClaimOutcomeLimit) {
    return std::unexpected(counting_outcome_list_limit_error());
  }
  const std::string* meaning = json_text_member(claim, "meaning");
  if (meaning == nullptr || (*meaning != "sample" && *meaning != "complete")) {
    return std::unexpected(counting_list_meaning_error());
  }
  // Every outcome is examined, also after a failure, so the evidence names
  // the last failing one. Texts are written with sorted keys, so two objects
  // that differ only in key order are the same outcome.
  std::unordered_set<std::string> seen;
  json failure;
  for (std::size_t row = 0; row < outcomes->size(); ++row) {
    const json& outcome = (*outcomes)[row];
    auto belongs = counting_outcome_belongs(node, outcome, budget);
    if (!belongs) return std::unexpected(std::move(belongs.error()));
    // The row is recorded before its membership is considered, so a repeated non-member is
    // reported as a duplicate.
    if (!seen.insert(print_json_value(outcome)).second) {
      failure = json_object_of("reason", "duplicate", "row", row);
    } else if (!*belongs) {
      failure = json_object_of("reason", "notMember", "row", row);
    }
  }
  // Past this point the rows are distinct members, so the list's size is the number of distinct
  // members. An empty sample gets here too and is established with 0.
  if (!failure.is_null()) return ClaimJudgement{"refuted", std::move(failure)};
  if (*meaning == "sample") {
    return ClaimJudgement{"established", json_object_of("distinctMembers", outcomes->size(), "extent", "sample")};
  }
  auto answer = counting_count_answer(node, budget);
  if (!answer) return std::unexpected(std::move(answer.error()));
  // Distinct members that are as many as the node's outcomes must be all of them, so comparing
  // sizes settles completeness. The cast loses nothing, as the list length was limited above.
  auto verdict = claim_verdict_against_count(*answer, mpz_class(static_cast<unsigned long>(outcomes->size())));
  if (!verdict) return std::unexpected(std::move(verdict.error()));
  return ClaimJudgement{*verdict, std::move(*answer)};
}

}  // namespace

MathOutcome<json> check_counting_claim(const ResolvedChoice& root, const CountingArguments& arguments,
                                       ComputationBudget& budget) {
  const json& claim = *arguments.claim;
  if (json_value_text_size(claim) > kCountingClaimTextByteLimit) {
    return std::unexpected(claim_refusal("Keep the claim within 32 KiB."));
  }
  const std::string* node_id = json_text_member(claim, "nodeId");
  // A missing or non-text nodeId selects the root, whereas a text that matches no node is refused
  // below.
  const ResolvedChoice* node =
      counting_find_node(root, node_id != nullptr ? *node_id : counting_resolved_choice_id(root));
  if (node == nullptr) return std::unexpected(claim_refusal("Choose a captured constructor."));

  const std::string* kind = json_text_member(claim, "kind");
  // The result type has no empty state, so it starts as a placeholder error; each branch below
  // either replaces it or returns.
  MathOutcome<ClaimJudgement> judged = std::unexpected(MathError{});
  if (kind != nullptr && *kind == "membership") {
    judged = judge_membership_claim(*node, claim, budget);
  } else if (kind != nullptr && *kind == "count") {
    judged = judge_count_claim(*node, claim, budget);
  } else if (kind != nullptr && *kind == "outcomeList") {
    judged = judge_outcome_list_claim(*node, claim, budget);
  } else {
    return std::unexpected(claim_refusal("Choose a count, membership or outcome-list claim."));
  }
  if (!judged) return std::unexpected(std::move(judged.error()));
  return json_object_of("checkerVersion", 1, "claim", claim, "evidence", std::move(judged->evidence), "kind", "claim",
                        "outcome", judged->verdict);
}

}  // namespace kelvra::core
