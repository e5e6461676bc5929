/*
 * Decides a claim by running the operation that computes the claimed quantity and comparing one
 * key of its answer with what the claim states. The table maps the claim's kind to that operation
 * and key. The claim itself is then read as the operation's arguments and evaluated on the same
 * model and budget, and a verdict is sought if the calculation ends as "exact".
 */
#include "core/probability/claims.h"

#include <array>
#include <string>
#include <string_view>

#include "core/json/member.h"
#include "core/probability/errors.h"
#include "core/probability/evaluator.h"
#include "core/probability/probability_arguments.h"
#include "core/probability/values.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {

namespace {

// A claim kind, the operation that computes what it speaks of, and the key
// of that operation's answer it is compared with.
struct ClaimKind {
  std::string_view kind;
  std::string_view operation;
  std::string_view compared;
};

// The verdict branches on the operation, not the kind: a row with any operation but
// probability_relation needs a compared key that holds a rational.
constexpr std::array<ClaimKind, 4> kProbabilityClaimKinds{{
    {"probability", "probability_event", "probability"},
    {"independence", "probability_relation", "independent"},
    {"expectation", "probability_distribution", "expectation"},
    {"variance", "probability_distribution", "variance"},
}};

// The match is exact, so "Probability" gives null, as does a kind that is missing or not text. The
// pointer leads into the constant table and stays valid.
const ClaimKind* claim_kind_of(const nlohmann::json& claim) {
  const std::string* kind = json_text_member(claim, "kind");
  if (kind == nullptr) return nullptr;
  for (const ClaimKind& known : kProbabilityClaimKinds) {
    if (*kind == known.kind) return &known;
  }
  return nullptr;
}

// "established" when the claim agrees with the exact calculation, else
// "refuted"; the failures when either side is not what a verdict needs.
MathOutcome<std::string_view> claim_verdict(const ClaimKind& kind, const nlohmann::json& claim,
                                            const nlohmann::json& calculation) {
  if (kind.operation == "probability_relation") {
    const nlohmann::json& holds = json_member_or_null(claim, "holds");
    if (!holds.is_boolean()) return std::unexpected(invalid_probability_error("State whether independence is claimed."));
    const nlohmann::json& independent = json_member_or_null(calculation, kind.compared);
    if (!independent.is_boolean()) {
      return std::unexpected(invalid_probability_error("No established independence result."));
    }
    // Both sides are booleans here, so claiming false for dependent events is "established".
    return holds == independent ? "established" : "refuted";
  }
  auto computed = wire_read_rational_struct_value(json_member_or_null(calculation, kind.compared));
  if (!computed) return std::unexpected(invalid_probability_error("No exact result."));
  // A JSON number such as 0.5 is refused; the value must be text, which keeps floating point out
  // of the comparison.
  const std::string* value = json_text_member(claim, "value");
  if (value == nullptr) return std::unexpected(invalid_probability_error("Supply an exact claim value."));
  auto claimed = probability_read_value_text(*value);
  if (!claimed) return std::unexpected(claimed.error());
  // Compares values, not spellings: " 2/6 " agrees with 1/3, while "0.333" is 333/1000 and does
  // not.
  return *claimed == *computed ? "established" : "refuted";
}

}  // namespace

MathOutcome<nlohmann::json> probability_check_claim(const ProbabilityModel& model, const EventExpr&,
                                                    const BoundedRational&, const ProbabilityArguments& arguments,
                                                    ComputationBudget& budget) {
  const nlohmann::json& claim = *arguments.claim;
  const ClaimKind* kind = claim_kind_of(claim);
  if (kind == nullptr) {
    return std::unexpected(
        invalid_probability_error("Choose a probability, independence, expectation or variance claim."));
  }
  // The claim's members are the arguments of the calculation it is judged
  // by.
  ProbabilityArguments calculation_arguments = read_probability_arguments(claim);
  // The relation takes its events as left and right, but a claim names them leftEventId and
  // rightEventId.
  if (kind->operation == "probability_relation") {
    calculation_arguments.left = json_member_or_null(claim, "leftEventId");
    calculation_arguments.right = json_member_or_null(claim, "rightEventId");
  }
  calculation_arguments.counting.count = nlohmann::json(0);
  // Spends what is left of the caller's budget, so a claim can end with a partial calculation.
  auto calculation = probability_evaluate_on_model(model, kind->operation, calculation_arguments, budget);
  if (!calculation) return std::unexpected(calculation.error());
  // Stays for a calculation that is not exact; the claim's value is then not read, so a missing
  // one is no error.
  std::string_view outcome = "unavailable";
  if (const std::string* status = json_text_member(*calculation, "status"); status != nullptr && *status == "exact") {
    auto verdict = claim_verdict(*kind, claim, *calculation);
    if (!verdict) return std::unexpected(verdict.error());
    outcome = *verdict;
  }
  // The status is "exact" even for an unavailable outcome; the calculation inside carries its own.
  return nlohmann::json{{"calculation", std::move(*calculation)},
                        {"claim", claim},
                        {"kind", "claim"},
                        {"outcome", outcome},
                        {"status", "exact"}};
}

}  // namespace kelvra::core
