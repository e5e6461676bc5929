/*
 * Turns a named probability command into a document change. The payload is read into a typed
 * record, an edit is opened on the current document, the record's type picks the handler that
 * fills the edit, and the edit is closed into the change. Handlers see the state as const and
 * write to the edit alone, so a refusal part way through discards whatever the edit already holds.
 * A new command needs a record type, a place in the variant, a table row and an arm in the visit.
 */
#include "app/foundation/probability/commands.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/document/ids.h"
#include "app/document/limits.h"
#include "app/exact_inputs/request_inputs.h"
#include "app/finite_items/probability_inputs.h"
#include "app/finite_items/probability_item.h"
#include "app/foundation/command_records.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/probability/operations.h"
#include "app/foundation/probability/review.h"
#include "app/foundation/probability/sources.h"
#include "app/foundation/request_readers.h"
#include "app/foundation/seeding.h"
#include "app/group_links/linked_commands.h"
#include "app/identity/probability.h"
#include "core/budget.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/probability/model.h"
#include "core/probability/names.h"
#include "core/probability/specification_json.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// The title a group branch gets when the payload's `title` is no text.
constexpr std::string_view kDefaultProbabilityBranchTitle = "Probability branch";
// The working step that keeps a stored trial run rather than an operation.
constexpr std::string_view kKeepProbabilityRunOperation = "keep_probability_run";

using ProbabilityDocumentEdit = MathDocumentEdit;

// The refusals come in a fixed order: the mapping confirmation, then the review's own errors, then
// the question of repeated labels. An unconfirmed payload is thus refused before its specification
// is looked at.
Result<void> accept_probability(const MathDocumentState& state, const ReviewRequest& payload,
                                ProbabilityDocumentEdit& edit) {
  if (!payload.mapping_confirmed) {
    return std::unexpected(invalid_request_error("Confirm the names, probability values and bindings."));
  }
  auto review = review_probability_item(state, payload);
  if (!review) return std::unexpected(std::move(review.error()));
  // Asked after the review because the labels are known from the reviewed specification. Two
  // outcomes both labelled "A" need the confirmation; a space without repeated labels passes
  // without it.
  if (core::probability_space_has_repeated_labels(review->specification) && !payload.distinct_labels_confirmed) {
    return std::unexpected(invalid_request_error("Confirm that equal labels represent distinct identities."));
  }
  // An empty reviewed text gives way to the specification's name, such as "Weighted outcomes". The
  // name is copied, not moved, because the specification is still written into the item's meaning
  // below.
  std::string authored_text =
      !review->authored_text.empty() ? std::move(review->authored_text) : review->specification.name;
  return store_reviewed_linked_item(
      state, payload, std::move(review->context), std::move(authored_text),
      core::json_object_of("family", probability_family_value(), "payload",
                           core::wire_write_probability_specification_value(review->specification)),
      collect_probability_item_sources, edit, edit.change.probability_contexts);
}

// Stores first and checks afterwards: the new context goes into the edit, and the model is then
// tried with its values. A text can be an exact number and still be refused, as a weight of -1 is
// with negative_weight. The error return leaves the new context in the edit, which the caller then
// drops.
Result<void> set_probability_inputs(const MathDocumentState& state, const ItemRequest& request,
                                    ProbabilityDocumentEdit& edit) {
  if (auto given = give_linked_local_values(
          state, request, find_item_probability_context, &InputBinding::input_id, read_probability_value_text,
          LocalValuesWording{&ItemRequest::inputs, "Use the current Probability item and its captured inputs.",
                             "Supply explicit local probability values."},
          edit.document, edit.change, edit.change.probability_contexts);
      !given) {
    return given;
  }
  // The new values must still make a usable model.
  auto found = find_document_item(state, request);
  // The item comes from the unedited state, which serves here because the command gives new input
  // values and takes the specification as it stands.
  if (!found) return std::unexpected(std::move(found.error()));
  auto specification = read_probability_item_specification(**found);
  if (!specification) return std::unexpected(std::move(specification.error()));
  core::ComputationBudget values_budget = core::start_computation_budget();
  // The last context in the change is the one the call above has just added; the state does not
  // hold it yet. This step therefore has to follow that call's success.
  auto values = evaluate_probability_inputs(state, edit.change.probability_contexts.back(), values_budget);
  if (!values) return std::unexpected(std::move(values.error()));
  // A second budget, so the work spent on evaluating the inputs takes nothing from the check of
  // the limits.
  core::ComputationBudget limits_budget = core::start_computation_budget();
  if (auto usable = core::probability_check_limits(*specification, *values, limits_budget); !usable) {
    return std::unexpected(math_error_to_app_error(usable.error()));
  }
  return {};
}

Result<void> branch_probability(const MathDocumentState& state, const ItemRequest& request,
                                ProbabilityDocumentEdit& edit) {
  return branch_linked_item(state, request, find_item_probability_context, "Branch the current Probability item.",
                            kDefaultProbabilityBranchTitle, edit.document, edit.change,
                            &MathDocumentChange::probability_contexts);
}

// The first stored run with the request's `runId`, made on this item version
// under the request's `contextId`, each compared as JSON; null when none.
// The context must be the version's own: a run made under an older context
// of the item samples another model.
const json* find_kept_probability_run(const MathDocumentState& state, const ItemRequest& request, const Item& item) {
  const json& run_id = request.run_id;
  // Passing this test also proves that the request's context id has a value, since an absent one
  // is unequal to any text. The dereference on the next line depends on that.
  if (!request.context_id || request.context_id->value != item.context_version_id.value_or("")) return nullptr;
  const json context_id = *request.context_id->value;
  const json item_ref = core::write_json_value(item_ref_of_version(item));
  // The item reference is compared with its version id, so a run made on an earlier version of the
  // same item does not match.
  const auto kept = std::ranges::find_if(state.probability_runs, [&](const json& run) {
    return core::json_strictly_equal(core::json_member_or_null(run, "id"), run_id) &&
           core::json_strictly_equal(core::json_member_or_null(run, "itemRef"), item_ref) &&
           core::json_strictly_equal(core::json_member_or_null(run, "contextId"), context_id);
  });
  // The pointer leads into the state's own list of runs, so it must not outlive the state.
  return kept == state.probability_runs.end() ? nullptr : &**kept;
}

// The evidence of a finished trial run kept in Working: the request, its
// inputs (the item's captured context), no operation, the probability
// profile and the result {kind "trials", run: the stored run}.
Result<ItemOperationAnswer> keep_probability_run(const MathDocumentState& state, const ItemRequest& request) {
  auto found = find_document_item(state, request);
  if (!found) return std::unexpected(std::move(found.error()));
  const json* run = find_kept_probability_run(state, request, **found);
  if (run == nullptr) return std::unexpected(invalid_request_error("Choose a saved run from this model and context."));
  // Just the exact text "pending" holds a run back. A complete, canceled or interrupted run is
  // kept, and so is one whose status is missing or no text.
  if (const std::string* status = core::json_text_member(*run, "status"); status != nullptr && *status == "pending") {
    return std::unexpected(invalid_request_error("Wait for the run to finish before keeping it."));
  }
  auto captured = load_probability_item_context(state, request);
  if (!captured) return std::unexpected(std::move(captured.error()));
  // The run is copied whole into the result, its status included, and the request goes along so
  // that the step can record its arguments.
  return ItemOperationAnswer{.request = request,
                             .inputs = {.value = std::move(*captured), .text = {}},
                             .operation = std::nullopt,
                             .profile_id = kFiniteProbabilityProfileId,
                             .result = core::json_object_of("kind", "trials", "run", *run)};
}

Result<void> append_probability_working_step(const MathDocumentState& state, const ItemRequest& request,
                                             ProbabilityDocumentEdit& edit) {
  // A step keeps a stored trial run, or else an operation's answer.
  const auto evidence = [](const MathDocumentState& at, const ItemRequest& request,
                           core::ComputationBudget& budget) -> Result<ItemOperationAnswer> {
    // Keeping a run computes nothing new, so this path leaves the budget unused; any other
    // operation name goes on to the operations.
    if (request.operation == kKeepProbabilityRunOperation) return keep_probability_run(at, request);
    return run_probability_operation(at, request, budget);
  };
  return append_linked_working_step(
      state, request, evidence, find_item_probability_context,
      kProbabilityResultLimitMessage, "probabilityResult", &Step::probability, edit.document, edit.change);
}

// The probability commands, each read from its payload into the record its steps
// take: an acceptance its review's request, the others their item's.
struct AcceptProbabilityCommand {
  ReviewRequest review;
};
// This record and the two after it hold the same request but are separate types, because the type
// held by the variant is what selects the handler.
struct SetProbabilityInputsCommand {
  ItemRequest request;
};
struct BranchProbabilityCommand {
  ItemRequest request;
};
struct ProbabilityWorkingStepCommand {
  ItemRequest request;
};
using ProbabilityCommand = std::variant<AcceptProbabilityCommand, SetProbabilityInputsCommand, BranchProbabilityCommand,
                                        ProbabilityWorkingStepCommand>;

// The last three rows share one reader and differ in the record type it builds.
constexpr CommandRecordRow<ProbabilityCommand> kProbabilityCommandRows[] = {
    {"accept_probability", &read_payload_into<ProbabilityCommand, AcceptProbabilityCommand, read_review_request>},
    {"set_probability_inputs", &read_item_request_into<ProbabilityCommand, SetProbabilityInputsCommand>},
    {"branch_probability", &read_item_request_into<ProbabilityCommand, BranchProbabilityCommand>},
    {"append_working_step", &read_item_request_into<ProbabilityCommand, ProbabilityWorkingStepCommand>},
};
static_assert(family_table_matches_document_commands(kProbabilityCommandRows, DocumentFamily::probability),
              "a probability command of kDocumentCommandRows has no row here, or a row here names no probability command");

}  // namespace

Result<MathDocumentChange> apply_probability_command(std::string_view name, const DocumentCommand& command,
                                                     const MathDocumentState& state) {
  // An unknown name gives an empty optional here, and it is not reported until the document has
  // been checked.
  const std::optional<ProbabilityCommand> read =
      read_command_record<ProbabilityCommand>(kProbabilityCommandRows, name, command);
  auto opened = open_math_document_edit_at(state, command.base_document_id);
  if (!opened) return std::unexpected(std::move(opened.error()));
  // Comes after the edit is opened, so a stale base document is answered ahead of an unknown name.
  if (!read) return std::unexpected(invalid_request_error("Unknown probability edit."));
  ProbabilityDocumentEdit& edit = *opened;
  // The visit has to cover each alternative of the variant: a record type without an arm does not
  // compile.
  const Result<void> applied = std::visit(
      CommandArms{
          [&](const AcceptProbabilityCommand& accept) { return accept_probability(state, accept.review, edit); },
          [&](const SetProbabilityInputsCommand& set) { return set_probability_inputs(state, set.request, edit); },
          [&](const BranchProbabilityCommand& branch) { return branch_probability(state, branch.request, edit); },
          [&](const ProbabilityWorkingStepCommand& step) {
            return append_probability_working_step(state, step.request, edit);
          },
      },
      *read);
  if (!applied) return std::unexpected(std::move(applied.error()));
  // Reached after the handler has succeeded. The edit is moved out here, so neither it nor the
  // reference to it may be used afterwards.
  return close_math_document_edit(state, std::move(edit));
}

}  // namespace kelvra::app
