/*
 * Binds guide cases to a captured connected algebra group and runs plan steps on them. Binding
 * joins the anchor's snapshot with a proposal's values into a case holding its own snapshot.
 * Evaluating a step rebuilds a workspace from each named case, runs the operation there and turns
 * its record into a card. Both phases count work on the caller's GuideComputation, but each
 * operation runs under a fresh budget. The first error ends a step and keeps the cards already
 * made.
 */
#include "app/guides/connected_family.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/foundation/connected/connected_runner.h"
#include "app/foundation/connected/snapshots.h"
#include "app/group_links/references.h"
#include "app/identity/connected.h"
#include "app/operations/registered_operations.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// Compared with the case id alone, so a case with this id is labelled "Original context" whatever
// values it proposes.
constexpr std::string_view kConnectedCurrentCase = "current";

AppError connected_format_error(std::string_view message) { return new_app_error("invalid_guide_format", message); }

// The request the step runs on one case: the case's captured request with
// the step's operation and arguments. A comparison without a conclusion
// compares the case with itself as the group resolves it.
ConnectedOperationRequest connected_step_request(const nlohmann::json& snapshot, const Operation& operation) {
  // Everything else in the captured request, such as its system, stays as captured, because only
  // operation and arguments are replaced below.
  ConnectedOperationRequest request = read_connected_operation_request(core::json_member_or_null(snapshot, "request"));
  std::string id = operation.rule_id;
  // An absent conclusion and an explicit null count alike. For example, compare with a null
  // conclusion runs as solve_system when the request has a system and as resolve when it has none.
  // The record then names the operation that ran, while the step keeps compare.
  if (id == "compare" && core::json_member_or_null(operation.arguments, "conclusion").is_null()) {
    id = request.system->is_null() ? "resolve" : "solve_system";
  }
  request.operation = core::json_object_of("id", std::move(id), "version", 1);
  request.arguments = operation.arguments;
  return request;
}

MathCard connected_card(const GuideCase& guide_case, const ConnectedOperationRecord& record) {
  MathCard card;
  card.label = guide_case.label;
  card.status = record.outcome == ConnectedOutcome::established ? "passed"
                : record.outcome == ConnectedOutcome::refuted   ? "failed"
                                                                : "unavailable";
  // A record without a result, or a result without a text notation, leaves the card's latex unset.
  if (record.result) {
    if (const std::string* notation = core::json_text_member(**record.result, "notation")) card.latex = *notation;
  }
  card.evidence = wire_write_connected_operation_record_value(record);
  return card;
}

}  // namespace

ProfileId ConnectedGuideFamily::profile_id() const { return ProfileId{std::string(kConnectedAlgebraProfileId), 1}; }

core::JsonBox ConnectedGuideFamily::guide_format() const { return load_connected_profile(); }

Result<void> ConnectedGuideFamily::check_operations(const GuidePlan& plan) const {
  const nlohmann::json profile = load_connected_profile();
  for (const StepProposal& step : plan.steps) {
    // Only the id and version are judged here. A case id that does not exist surfaces later, as
    // the step's diagnostic in evaluate_case.
    if (step.operation.rule_version != 1 || !catalogue_has_operation_id(core::json_member_or_null(profile, "operations"), step.operation.rule_id)) {
      return std::unexpected(connected_format_error("Choose a registered connected algebra operation."));
    }
  }
  return {};
}

Result<GuideCase> ConnectedGuideFamily::bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                                                  GuideComputation& computation) const {
  // Work is counted before the proposal is read, so a refused proposal still uses one unit. The
  // budget charge after it is also where a canceled check stops.
  if (auto counted = count_guide_work(computation); !counted) return std::unexpected(std::move(counted.error()));
  if (auto charged = core::check_computation_budget(computation.budget, 1); !charged) {
    return std::unexpected(math_error_to_app_error(charged.error()));
  }
  auto snapshot = bind_connected_guide_case(anchor.snapshot, proposal.values);
  if (!snapshot) return std::unexpected(std::move(snapshot.error()));
  std::string label = proposal.id == kConnectedCurrentCase ? std::string("Original context") : proposal.id;
  return GuideCase{proposal.id, std::move(label), std::move(*snapshot), std::nullopt};
}

GuideStep ConnectedGuideFamily::evaluate_case(const StepProposal& proposal, std::span<const GuideCase> cases,
                                              GuideComputation& computation, const GuideCancelCheck& canceled) const {
  // The lens follows the proposed rule, not the one that runs: solve_inequality starts with
  // "solve" and gives solutions, while a compare that runs as solve_system keeps forms.
  GuideStep step{.id = proposal.id,
                 .title = proposal.title,
                 .explanation = proposal.explanation,
                 .operation = proposal.operation,
                 .lens = proposal.operation.rule_id.starts_with("solve") ? "solutions" : "forms",
                 .cards = {},
                 .status = "unavailable",
                 .diagnostic = std::nullopt};
  for (const std::string& case_id : proposal.operation.case_ids) {
    auto found = next_step_case(cases, case_id, computation, canceled, connected_format_error("Unknown connected case."));
    if (!found) {
      step.diagnostic = std::move(found.error());
      break;
    }
    const GuideCase* guide_case = *found;
    auto workspace = rebuild_connected_workspace(guide_case->snapshot);
    if (!workspace) {
      step.diagnostic = std::move(workspace.error());
      break;
    }
    const ConnectedOperationRequest request = connected_step_request(guide_case->snapshot, proposal.operation);
    // Each case is a computation of its own: the allowances of one budget
    // (its resolved nodes above all) fit one system, not a whole plan of
    // them. The check's cancel reaches every one.
    core::ComputationBudget budget = core::start_computation_budget();
    budget.outside_cancel_hook = computation.budget.outside_cancel_hook;
    auto answer = run_connected_operation(*workspace, request, budget);
    // Only an error ends the step. A refuted or unavailable record is still an answer: it becomes
    // a card and the next case runs.
    if (!answer) {
      step.diagnostic = std::move(answer.error());
      break;
    }
    step.cards.push_back(connected_card(*guide_case, *answer));
  }
  // The test for cards is needed because the loop below would leave a step without any as passed.
  // A failed card makes the step unavailable, since this family gives a step no refuted status.
  bool passed = !step.diagnostic && !step.cards.empty();
  for (const MathCard& card : step.cards) passed = passed && card.status == "passed";
  step.status = passed ? "passed" : "unavailable";
  return step;
}

Result<MathRevision> ConnectedGuideFamily::apply_case(const GuidedCaseApplication&, const GuideCase&) const {
  return std::unexpected(
      new_app_error("scope_context_required", "Apply this case through its captured algebra group."));
}

// Built on the first call and shared by later ones; callers do not own the pointer.
const GuideFamily* connected_guide_family() {
  static const ConnectedGuideFamily family;
  return &family;
}

}  // namespace kelvra::app
