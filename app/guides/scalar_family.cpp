/*
 * Binds proposed cases to one scalar item and runs a plan's steps on them. bind_case lays a case's
 * values over the anchor's context, has the result checked, and stores item, context and computed
 * workspace in a snapshot; evaluate_case later decodes that snapshot, so both sides must agree on
 * its member names. Both draw on the GuideComputation passed in, one unit per case bound or run. A
 * failure in bind_case refuses the case, while a failure in evaluate_case becomes the step's
 * diagnostic and the step is still returned. check_operations looks only at the operation ids and
 * versions in a plan.
 */
#include "app/guides/scalar_family.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/document/math_document_state.h"
#include "app/foundation/item_refs.h"
#include "app/identity/scalar.h"
#include "app/json/errors_json.h"
#include "app/json/math_document_json.h"
#include "app/operations/registered_operations.h"
#include "app/scalar_items/context_inputs.h"
#include "app/scalar_items/item_meaning.h"
#include "app/scalar_items/profile.h"
#include "app/scalar_items/workspace.h"
#include "core/json/argument_codecs.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/notation.h"

namespace kelvra::app {

namespace {

// Cases are worked in one fixed notation, whatever the notebook's, so that a
// stored guide reads the same wherever it is opened.
constexpr std::string_view kScalarCaseNotation = "pt";
// The only members of the context a case may change, in the order they are
// laid over the anchor's context.
constexpr std::array<std::string_view, 3> kScalarCaseFields = {"domain", "givenValues", "evaluationArgument"};
// Replaces the claim of the expand answer a comparison runs, and so becomes the card's text.
constexpr std::string_view kScalarCompareClaim = "This comparison case uses its explicit domain and supplied values.";

// Stands in for the error of count_guide_work, which evaluate_case drops; the code and message
// match what a refused bind_case reports.
AppError scalar_guide_limit_error() {
  return new_app_error("guide_computation_limit", "This guide exceeds the bounded computation allowance.");
}

// The match is exact and case-sensitive.
bool is_scalar_case_field(std::string_view name) {
  for (std::string_view field : kScalarCaseFields) {
    if (field == name) return true;
  }
  return false;
}

// A record stored under `key` of a snapshot, or "invalid_data".
template <typename Record>
Result<Record> read_scalar_snapshot_member(const nlohmann::json& snapshot, std::string_view key) {
  // A missing member and one that does not decode give the same error, so callers cannot tell them
  // apart.
  const nlohmann::json* member = core::json_member(snapshot, key);
  if (member == nullptr) return std::unexpected(invalid_data_error());
  auto read = core::read_json_value<Record>(*member);
  if (!read) return std::unexpected(invalid_data_error());
  return std::move(*read);
}

// The notation text of the case's current result, when it has one.
std::optional<std::string> scalar_case_notation(const GuideCase& guide_case) {
  // This reads the workspace bind_case stored, not a step's answer, so a case shows the same
  // notation on its card whichever operation ran.
  const nlohmann::json& result =
      core::json_member_or_null(core::json_member_or_null(guide_case.snapshot, "capability"), "result");
  const std::string* notation = core::json_text_member(result, "notation");
  if (notation == nullptr) return std::nullopt;
  return *notation;
}

// An answer without an outcome, or with one other than these two, counts as "unavailable", not as
// "failed".
std::string scalar_card_status(const nlohmann::json& answer) {
  const std::string* outcome = core::json_text_member(answer, "outcome");
  if (outcome == nullptr) return "unavailable";
  if (*outcome == "established") return "passed";
  if (*outcome == "refuted") return "failed";
  return "unavailable";
}

// Rules other than these two, such as "evaluate" or "check_value", share the "forms" lens.
std::string_view scalar_step_lens(std::string_view rule_id) {
  if (rule_id == "compare") return "graph";
  if (rule_id == "solve") return "roots";
  return "forms";
}

// The answer of the step's operation on one case, run in a document of
// that case alone.
Result<nlohmann::json> run_scalar_step_on_case(const StepProposal& step, const GuideCase& guide_case,
                                        const GuideCancelCheck& canceled) {
  auto item = read_scalar_snapshot_member<Item>(guide_case.snapshot, "item");
  if (!item) return std::unexpected(std::move(item.error()));
  auto context = read_scalar_snapshot_member<Context>(guide_case.snapshot, "context");
  if (!context) return std::unexpected(std::move(context.error()));

  // The document is built anew for each call and holds one item and one context, so the operation
  // works with the case's values and not with the notebook's. Item and context were decoded into
  // locals, so moving them leaves the case's snapshot intact for later steps.
  MathDocumentState document;
  document.notebook_id = item->notebook_id;
  document.notation = std::string(kScalarCaseNotation);
  document.contexts.push_back(std::move(*context));
  // The reference has to be taken before the item is moved into the document on the next line.
  const nlohmann::json item_ref = core::write_json_value(item_ref_of_version(*item));
  document.items.push_back(std::move(*item));

  // A comparison between cases is the expanded form of each, side by side.
  const std::string& rule_id = step.operation.rule_id;
  // Only the request changes its id: "compare" is sent as "expand", and the other rule ids go
  // through as they are.
  const std::string_view operation_id = rule_id == "compare" ? std::string_view("expand") : std::string_view(rule_id);
  const nlohmann::json request{{"arguments", step.operation.arguments},
                               {"item", item_ref},
                               {"operation", {{"id", operation_id}, {"version", 1}}}};
  const core::Notation& notation = core::lookup_notation(kScalarCaseNotation);
  auto record = run_registered_operation(document, read_scalar_operation_request(request), notation, canceled);
  if (!record) return std::unexpected(std::move(record.error()));
  // Localising comes before writing because the answer is made from the record as it stands then.
  localise_operation_record(*record, notation);
  nlohmann::json answer = write_operation_record(*record);
  // The answer's operation id stays "expand"; the claim and the added case id are what mark it as
  // part of a comparison.
  if (rule_id == "compare") {
    answer["claim"] = kScalarCompareClaim;
    answer["comparisonCaseId"] = guide_case.id;
  }
  return answer;
}

// The claim points into the answer, so text and status are taken from it before the last
// assignment moves it into the evidence.
MathCard scalar_card_of(const GuideCase& guide_case, nlohmann::json answer) {
  const std::string* claim = core::json_text_member(answer, "claim");
  MathCard card;
  card.label = guide_case.label;
  card.latex = scalar_case_notation(guide_case);
  card.text = claim != nullptr ? *claim : std::string("Mathematical operation");
  card.status = scalar_card_status(answer);
  card.evidence = std::move(answer);
  return card;
}

}  // namespace

ProfileId ScalarGuideFamily::profile_id() const { return ProfileId{std::string(kScalarAlgebraProfileId), 1}; }

core::JsonBox ScalarGuideFamily::guide_format() const { return core::write_json_value(read_scalar_algebra_profile()); }

// The plan is held against the same catalogue guide_format serves. The first step that does not
// fit ends the check. Case ids and arguments are not looked at here; a wrong one shows up later as
// the step's diagnostic in evaluate_case.
Result<void> ScalarGuideFamily::check_operations(const GuidePlan& plan) const {
  const nlohmann::json definition = guide_format();
  const nlohmann::json& operations = core::json_member_or_null(definition, "operations");
  for (const StepProposal& step : plan.steps) {
    if (step.operation.rule_version != 1 || !catalogue_has_operation_id(operations, step.operation.rule_id)) {
      return std::unexpected(
          new_app_error("invalid_guide_format", "Choose a registered scalar operation and version."));
    }
  }
  return {};
}

Result<GuideCase> ScalarGuideFamily::bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                                               GuideComputation& computation) const {
  // Counting comes first, so a case refused further down has still used one unit.
  if (auto counted = count_guide_work(computation); !counted) return std::unexpected(std::move(counted.error()));
  auto item = read_scalar_snapshot_member<Item>(anchor.snapshot, "item");
  if (!item) return std::unexpected(std::move(item.error()));
  auto anchor_context = read_scalar_snapshot_member<Context>(anchor.snapshot, "context");
  if (!anchor_context) return std::unexpected(std::move(anchor_context.error()));

  // A case changes only the members kScalarCaseFields names.
  ContextInputs inputs = context_inputs_of(*anchor_context);
  const auto case_inputs = core::read_json_record_or_empty<ContextInputs>(*proposal.values);
  ContextInputs changed;
  // The three fields are copied one by one, so nothing else decoded from the proposal reaches the
  // inputs. A new case field needs a line here as well as its name in kScalarCaseFields.
  changed.domain = case_inputs.domain;
  changed.given_values = case_inputs.given_values;
  changed.evaluation_argument = case_inputs.evaluation_argument;
  // A field the case leaves out keeps the anchor's value, while an explicit null for
  // evaluationArgument clears it.
  lay_context_inputs_over(inputs, changed);
  // A generic object's members come in byte-wise order of their names.
  if (proposal.values->is_object()) {
    for (const auto& [name, value] : proposal.values->items()) {
      // One foreign name refuses the whole case, even beside valid ones: {"domain": "real",
      // "targetSymbolId": "s:a"} is not bound with its domain alone.
      if (!is_scalar_case_field(name)) {
        return std::unexpected(new_app_error(
            "invalid_guide_format", "Scalar cases change explicit domain, given values or evaluation argument."));
      }
    }
  }

  auto meaning = read_scalar_item_meaning(*item);
  if (!meaning) return std::unexpected(std::move(meaning.error()));
  // The merged inputs are read as a context again, even when the case changed nothing.
  auto context = read_context_inputs(item->notebook_id, item->scope_id,
                                     scalar_reading_in_context(*meaning, *anchor_context), inputs);
  if (!context) return std::unexpected(std::move(context.error()));
  // The inputs carry no context id into the call above, so the anchor's is put back; an unchanged
  // case then equals the anchor's context.
  context->id = anchor_context->id;

  nlohmann::json workspace = core::write_json_value(scalar_item_workspace(*item, &*context));
  std::optional<AppError> diagnostic;
  // A workspace diagnostic does not refuse the case: it is kept beside the snapshot, which holds
  // it too. If the member does not decode as an error, the case has no diagnostic.
  if (auto read = core::read_json_value<AppError>(core::json_member_or_null(workspace, "diagnostic"))) {
    diagnostic = std::move(*read);
  }
  std::string label = proposal.id == "current" ? std::string("Original context") : proposal.id;
  nlohmann::json snapshot{{"capability", std::move(workspace)},
                          {"context", wire_write_context_value(*context)},
                          {"item", wire_write_item_value(*item)}};
  return GuideCase{proposal.id, std::move(label), std::move(snapshot), std::move(diagnostic)};
}

GuideStep ScalarGuideFamily::evaluate_case(const StepProposal& proposal, std::span<const GuideCase> cases,
                                           GuideComputation& computation, const GuideCancelCheck& canceled) const {
  GuideStep step{.id = proposal.id,
                 .title = proposal.title,
                 .explanation = proposal.explanation,
                 .operation = proposal.operation,
                 .lens = std::string(scalar_step_lens(proposal.operation.rule_id)),
                 .cards = {},
                 .status = "unavailable",
                 .diagnostic = std::nullopt};
  // A later case's refusal replaces an earlier one: the step keeps the last.
  for (const std::string& case_id : proposal.operation.case_ids) {
    // Asked before counting, so a canceled case uses no unit. Unlike the refusals below, a cancel
    // ends the loop.
    if (canceled()) {
      step.diagnostic = new_app_error("canceled", "Guide checking stopped.");
      break;
    }
    if (!count_guide_work(computation)) {
      step.diagnostic = scalar_guide_limit_error();
      continue;
    }
    const GuideCase* found = nullptr;
    for (const GuideCase& guide_case : cases) {
      if (guide_case.id == case_id) {
        found = &guide_case;
        break;
      }
    }
    if (found == nullptr) {
      step.diagnostic = new_app_error("invalid_guide_format", "Unknown case.");
      continue;
    }
    // A cancel noticed inside the operation comes back here as an error; the check at the top of
    // the next turn then stops the loop.
    auto answer = run_scalar_step_on_case(proposal, *found, canceled);
    if (!answer) {
      step.diagnostic = std::move(answer.error());
      continue;
    }
    step.cards.push_back(scalar_card_of(*found, std::move(*answer)));
  }
  // The step passes only without a diagnostic and with all its cards passed. A "failed" card makes
  // the step "unavailable"; the step itself never becomes "failed".
  bool passed = !step.diagnostic;
  for (const MathCard& card : step.cards) passed = passed && card.status == "passed";
  step.status = passed ? "passed" : "unavailable";
  return step;
}

Result<MathRevision> ScalarGuideFamily::apply_case(const GuidedCaseApplication&, const GuideCase&) const {
  return std::unexpected(
      new_app_error("item_context_required", "Apply scalar cases through their original item and context."));
}

const GuideFamily* scalar_guide_family() {
  // Built on the first call, which C++ makes thread-safe for a local static, and shared by all
  // callers; the running count lives in the caller's GuideComputation.
  static const ScalarGuideFamily family;
  return &family;
}

}  // namespace kelvra::app
