/*
 * Decides whether a candidate formula agrees with a sequence. The request is validated step by
 * step, then turned into a domain and a window of values to compare. For a declared domain a
 * general proof is tried first; where it does not hold, and for a finite range, the sequence and
 * the candidate are evaluated side by side in ascending order. The first difference refutes,
 * agreement over a complete window establishes, and agreement over a partial one leaves the check
 * unavailable. Proof and evaluation draw on one meter, and cancellation fails the call instead of
 * becoming an answer.
 */
#include "core/sequences/sequence_claims.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/json/member.h"
#include "core/sequences/formula_proofs.h"
#include "core/sequences/sequence_claim_helpers.h"
#include "core/sequences/sequence_latex.h"
#include "core/sequences/sequence_operations.h"
#include "core/sequences/sequence_validation.h"
#include "core/sequences/term_result.h"
#include "core/sequences/term_rule_reader.h"
#include "core/value_json/math_error_json.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {
namespace {

MathError claim_error(std::string_view code, std::string_view message) { return math_error_with_code(code, message); }

// The values the claim speaks about: indices for a term claim, counts of
// terms (0 the empty sum) for a prefix-sum claim; no `last` without an end.
struct ClaimDomain {
  std::int64_t first = 0;
  std::optional<std::int64_t> last;
};

// Indices 1 to 10 give a term claim the domain 1 to 10, but a prefix-sum claim the counts 0 to 10:
// one value more than there are terms, because the empty sum counts too.
ClaimDomain claim_domain_of(const SequenceSpecification& specification, bool term_claim) {
  if (term_claim) return {specification.first, specification.last};
  if (!specification.last) return {0, std::nullopt};
  // Validation keeps both ends within 0 to 10^9 (an empty list ends one
  // before its first index), so the count is exact and not negative.
  return {0, std::max<std::int64_t>(0, *specification.last - specification.first + 1)};
}

// An endless domain keeps its "last" key with a JSON null, so readers find both keys either way.
nlohmann::json claim_domain_value(std::int64_t first, const std::optional<std::int64_t>& last) {
  return json_object_of("first", first, "last", last ? nlohmann::json(*last) : nlohmann::json(nullptr));
}

// The run of values to compare, starting at `first`. `complete` says whether agreement on all of
// them settles the claim or is merely evidence.
struct ClaimWindow {
  std::int64_t first = 0;
  std::uint64_t count = 0;
  bool complete = false;
};

// A "finiteRange" window, read and held inside the claim domain.
MathOutcome<ClaimWindow> claim_finite_window(const nlohmann::json& range, bool term_claim,
                                             const ClaimDomain& domain) {
  // The key follows the claim, so a prefix-sum request that gives "fromIndex" is refused as having
  // no first count.
  const nlohmann::json& from_value = json_member_or_null(range, term_claim ? "fromIndex" : "fromCount");
  const auto from = json_as_signed(from_value);
  if (!from) return std::unexpected(claim_error("invalid_index", "Choose the first index or count for this check."));
  // A count that is missing, negative or written as 2.0 does not read as unsigned and gets the
  // same refusal as one above the limit.
  const auto count = json_as_unsigned(json_member_or_null(range, "count"));
  if (!count || *count > kClaimWindowLimit) {
    return std::unexpected(claim_error(kCodeComputationLimit, "Check at most 4,096 indices or counts."));
  }
  const auto signed_count = static_cast<std::int64_t>(*count);
  // The start is compared with the maximum less the count before the two are added, because the
  // sum could overflow: a start at the largest 64-bit value with a count of 2 stops here. A count
  // of 0 passes with a start up to one past the last value.
  const bool inside = *from >= domain.first && *from <= std::numeric_limits<std::int64_t>::max() - signed_count &&
                      (!domain.last || *from + signed_count - 1 <= *domain.last);
  if (!inside) return std::unexpected(claim_error("outside_domain", "The check range is outside the claim's domain."));
  return ClaimWindow{*from, *count, true};
}

// The declared domain's window after the general proof did not hold: all of
// it when it ends within kClaimWindowLimit values, else its first values.
ClaimWindow claim_declared_window(const ClaimDomain& domain) {
  if (domain.last) {
    // An empty domain has nothing to disagree on, so it is complete with 0 values. Leaving here
    // first also keeps the unsigned difference below from wrapping.
    if (*domain.last < domain.first) return {domain.first, 0, true};
    // The distance is one less than the number of values, hence the strict comparison: 0 to 4095
    // has distance 4095 and is taken whole, 0 to 4096 is not.
    const auto distance = static_cast<std::uint64_t>(*domain.last) - static_cast<std::uint64_t>(domain.first);
    if (distance < kClaimWindowLimit) return {domain.first, distance + 1, true};
  }
  return {domain.first, kClaimPrefixWindow, false};
}

nlohmann::json claim_answer(std::string_view outcome, nlohmann::json conclusion) {
  return json_object_of("kind", "formulaCheck", "outcome", outcome, "conclusion", std::move(conclusion));
}

}  // namespace

MathOutcome<nlohmann::json> sequences_check_formula(const SequenceSpecification& specification,
                                                    const ParameterValues& values, const SequenceArguments& request,
                                                    ComputationBudget& budget) {
  // Must come first: the domain arithmetic further down relies on the bounds this validation
  // enforces.
  if (auto valid = sequences_validate_definition(specification); !valid) return std::unexpected(valid.error());

  const std::optional<std::string>& claim = request.claim;
  if (!claim || (*claim != "term" && *claim != "prefixSum")) {
    return std::unexpected(claim_error("invalid_claim", "Choose a term or prefix-sum claim."));
  }
  const bool term_claim = *claim == "term";
  // A prefix-sum candidate is written in m whatever the sequence calls its index. An n in it is
  // then read as a parameter and refused below unless the definition has one of that name.
  const std::string variable = term_claim ? specification.index : "m";

  const std::optional<std::string>& candidate_text = request.candidate;
  if (!candidate_text) return std::unexpected(claim_error("invalid_claim", "Enter a candidate formula."));
  auto candidate = sequences_read_term_rule(*candidate_text, variable, specification.name, 0);
  if (!candidate) return std::unexpected(candidate.error());
  std::uint64_t candidate_nodes = 0;
  if (auto checked = sequences_check_expression(*candidate, 0, candidate_nodes, variable, 0, false); !checked) {
    return std::unexpected(checked.error());
  }
  const std::set<std::string> specification_parameters = sequences_definition_parameters(specification);
  // The candidate may use fewer parameters than the definition but no others, since no value would
  // be declared for them.
  for (const std::string& id : sequences_parameter_names(*candidate)) {
    if (!specification_parameters.contains(id)) {
      return std::unexpected(claim_error("invalid_claim", "The candidate contains an additional free parameter."));
    }
  }
  const auto scope = sequences_claim_scope_text(request.scope);
  if (!scope) return std::unexpected(claim_error("invalid_claim", "Choose the scope of this check."));

  const ClaimDomain domain = claim_domain_of(specification, term_claim);
  nlohmann::json used_values = nlohmann::json::object();
  for (const auto& [id, value] : values) used_values[id] = wire_write_rational_value(value);
  // Every answer carries this conclusion, so it is built before the outcome is known and moved
  // into whichever answer is returned.
  nlohmann::json conclusion = json_object_of(
      "name", specification.name, "claim", *claim, "candidate", *candidate_text, "candidateLatex",
      sequences_expression_latex(*candidate, variable, specification.name), "variable", variable, "scope", *scope,
      "domain", claim_domain_value(domain.first, domain.last), "values", std::move(used_values));

  SequenceMeter meter(budget);
  ClaimWindow window;
  // Reported only if the window turns out partial. It stands when a missing value keeps the proof
  // from being tried, and is replaced by the proof's own message when the proof fails.
  std::string unproved = "Supply the missing parameters before checking a general formula.";
  // A finite range goes straight to enumeration without trying a proof, and the conclusion's
  // domain is narrowed to the range actually asked about.
  if (*scope == "finiteRange") {
    auto finite = claim_finite_window(request.range, term_claim, domain);
    if (!finite) return std::unexpected(finite.error());
    window = *finite;
    // first + count − 1, which may lie one below first for a count of 0.
    conclusion["domain"] =
        claim_domain_value(window.first, window.first + static_cast<std::int64_t>(window.count) - 1);
  } else {
    bool every_value_given = true;
    for (const std::string& id : specification_parameters) every_value_given = every_value_given && values.contains(id);
    if (every_value_given) {
      auto proof = sequences_prove_formula(specification, values, *candidate, *claim, meter);
      if (proof) {
        nlohmann::json answer = claim_answer("established", std::move(conclusion));
        answer["certificate"] = std::move(**proof);
        return answer;
      }
      // Any other proof failure says nothing against the candidate, so the check goes on to
      // compare values.
      if (proof.error().code == kCodeCanceled) return std::unexpected(proof.error());
      unproved = proof.error().message;
    }
    window = claim_declared_window(domain);
  }

  SequenceEvaluator evaluator = sequences_new_evaluator(specification, values, meter);
  nlohmann::json checked = nlohmann::json::array();
  // Moves the conclusion and the values checked so far into the answer, so a caller has to return
  // the result at once.
  auto unavailable = [&](const MathError& failure) {
    nlohmann::json answer = claim_answer("unavailable", std::move(conclusion));
    answer["diagnostic"] = wire_write_math_error_value(failure);
    answer["checked"] = std::move(checked);
    return answer;
  };
  for (std::uint64_t k = 0; k < window.count; ++k) {
    // Inside the claim domain, whose ends stay within signed 64 bits.
    const std::int64_t at = window.first + static_cast<std::int64_t>(k);
    // The cast to unsigned is sound because counts in a prefix-sum domain start at 0.
    const MathOutcome<BoundedRational> sequence_side =
        term_claim ? sequences_term(evaluator, at) : sequences_prefix_sum(evaluator, static_cast<std::uint64_t>(at));
    const MathOutcome<BoundedRational> candidate_side =
        sequences_evaluate_expression(*candidate, at, values, {}, meter);
    // Handled before the comparison, which dereferences this side. A sequence without a value here
    // leaves nothing to compare with, so the candidate is not refuted.
    if (!sequence_side) {
      if (sequence_side.error().code == kCodeCanceled) return std::unexpected(sequence_side.error());
      return unavailable(sequence_side.error());
    }
    const std::optional<BoundedRational> agreed =
        candidate_side ? keep_if_equal_rational(*candidate_side, *sequence_side) : std::nullopt;
    // A candidate that is undefined where the sequence has a value differs from it: 1/(n-3) fails
    // at n = 3. Other evaluation failures, such as a missing input, prove no difference and are
    // dealt with below.
    const bool differs = candidate_side ? !agreed : candidate_side.error().code == "undefined_expression";
    if (differs) {
      nlohmann::json answer = claim_answer("refuted", std::move(conclusion));
      answer["counterexample"] = json_object_of("index", at, "actual", sequences_write_term_result(sequence_side),
                                                "candidate", sequences_write_term_result(candidate_side));
      return answer;
    }
    if (!candidate_side) {
      if (candidate_side.error().code == kCodeCanceled) return std::unexpected(candidate_side.error());
      return unavailable(candidate_side.error());
    }
    checked.push_back(json_object_of("index", at, "value", wire_write_rational_value(*agreed)));
  }
  // Asked once more before answering, since a window of 0 values runs none of the evaluations
  // above that would report a cancellation.
  if (auto spent = check_computation_budget(budget, 0); !spent) return std::unexpected(spent.error());

  // Each pass that does not return adds one entry, so this equals the window's count. It is read
  // before the array is moved away.
  const auto count = static_cast<std::uint64_t>(checked.size());
  if (window.complete) {
    nlohmann::json answer = claim_answer("established", std::move(conclusion));
    answer["certificate"] = json_object_of("rule", "finite-enumeration-v1", "from", window.first, "count", count,
                                           "vacuous", count == 0, "checked", std::move(checked));
    return answer;
  }
  // Every value compared agreed, but the domain goes on past them, so the answer gives the reason
  // no proof was found together with the range that was covered.
  nlohmann::json answer = claim_answer("unavailable", std::move(conclusion));
  answer["diagnostic"] = json_object_of("code", "check_unavailable", "message", unproved);
  answer["checkedRange"] = json_object_of("from", window.first, "count", window.count);
  answer["checked"] = std::move(checked);
  return answer;
}

}  // namespace kelvra::core
