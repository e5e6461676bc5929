/*
 * Turns a named counting command into a document change, leaving the given state as it was. A
 * table maps the name to a reader that fills one record type of a variant, and std::visit then
 * runs the step for that type. The steps write into one open edit, which is closed into the change
 * if they succeed. Most of the work lies in shared linked-item functions, to which this code
 * passes the counting-specific readers, finders, fields and messages.
 */
#include "app/foundation/counting/commands.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/copied_values/sources.h"
#include "app/document/ids.h"
#include "app/document/limits.h"
#include "app/exact_inputs/request_inputs.h"
#include "app/finite_items/counting_item.h"
#include "app/foundation/command_records.h"
#include "app/foundation/counting/operations.h"
#include "app/foundation/counting/review.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/foundation/seeding.h"
#include "app/group_links/linked_commands.h"
#include "app/group_links/linked_inputs.h"
#include "core/budget.h"
#include "core/counting/specification_json.h"
#include "core/json/member.h"
#include "core/probability/names.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// The title a group branch gets when the payload's `title` is no text.
constexpr std::string_view kDefaultCountingBranchTitle = "Counting branch";

using CountingDocumentEdit = MathDocumentEdit;

// Runs the review again on the given state and stores what that review answers: its context, text
// and specification.
Result<void> accept_counting(const MathDocumentState& state, const ReviewRequest& payload, CountingDocumentEdit& edit) {
  // Asked before the review, so an unconfirmed request gets this message even if its specification
  // is absent or faulty.
  if (!payload.mapping_confirmed) {
    return std::unexpected(invalid_request_error("Confirm the names, counting values and bindings."));
  }
  auto review = review_counting_item(state, payload);
  if (!review) return std::unexpected(std::move(review.error()));
  // Equal labels can be told only from a reviewed specification, so this check has to follow the
  // review.
  if (core::counting_spec_repeats_label(review->specification) && !payload.distinct_labels_confirmed) {
    return std::unexpected(invalid_request_error("Confirm that equal labels represent distinct identities."));
  }
  // An empty text falls back to the specification's name. The name is copied, not moved, because
  // the whole specification is still written into the item's meaning below.
  std::string authored_text =
      !review->authored_text.empty() ? std::move(review->authored_text) : review->specification.name;
  return store_reviewed_linked_item(
      state, payload, std::move(review->context), std::move(authored_text),
      core::json_object_of("family", counting_family_value(), "payload",
                           core::wire_write_counting_specification_value(review->specification)),
      collect_counting_item_sources, edit, edit.change.counting_contexts);
}

Result<void> set_counting_parameters(const MathDocumentState& state, const ItemRequest& request,
                                     CountingDocumentEdit& edit) {
  // The shared step learns from these arguments how to find the item's context, which binding
  // field holds the parameter's name, how a value text is read, and how to word two of its
  // refusals.
  return give_linked_local_values(
      state, request, find_item_counting_context, &CountingInputBinding::parameter_id, read_counting_value_text,
      LocalValuesWording{&ItemRequest::parameters, "Use the current Counting item and its captured inputs.",
                         "Supply explicit local counting values."},
      edit.document, edit.change, edit.change.counting_contexts);
}

Result<void> branch_counting(const MathDocumentState& state, const ItemRequest& request, CountingDocumentEdit& edit) {
  return branch_linked_item(state, request, find_item_counting_context, "Branch the current Counting item.",
                            kDefaultCountingBranchTitle, edit.document, edit.change,
                            &MathDocumentChange::counting_contexts);
}

Result<void> append_counting_working_step(const MathDocumentState& state, const ItemRequest& request,
                                          CountingDocumentEdit& edit) {
  // The operation is run here through run_counting_operation, so the stored result is computed
  // from the item and not taken from the payload.
  return append_linked_working_step(
      state, request, run_counting_operation, find_item_counting_context,
      kCountingResultLimitMessage, "countingResult", &Step::counting, edit.document, edit.change);
}

// The counting commands, each read from its payload into the record its steps
// take: an acceptance its review's request, the others their item's.
struct AcceptCountingCommand {
  // The acceptance keeps the full review request because it repeats the review.
  ReviewRequest review;
};
// Same content as the two records after it, yet a separate type, since the type alone tells
// std::visit which step to run.
struct SetCountingParametersCommand {
  ItemRequest request;
};
struct BranchCountingCommand {
  ItemRequest request;
};
struct CountingWorkingStepCommand {
  ItemRequest request;
};
using CountingCommand = std::variant<AcceptCountingCommand, SetCountingParametersCommand, BranchCountingCommand,
                                     CountingWorkingStepCommand>;

// Pairs a command's name with the reader for its record. A new command needs a row here, a record
// type in the variant and an arm in apply_counting_command.
constexpr CommandRecordRow<CountingCommand> kCountingCommandRows[] = {
    {"accept_counting", &read_payload_into<CountingCommand, AcceptCountingCommand, read_review_request>},
    {"set_counting_parameters", &read_item_request_into<CountingCommand, SetCountingParametersCommand>},
    {"branch_counting", &read_item_request_into<CountingCommand, BranchCountingCommand>},
    {"append_working_step", &read_item_request_into<CountingCommand, CountingWorkingStepCommand>},
};
// Checked at compile time, so the two tables cannot drift apart unnoticed.
static_assert(family_table_matches_document_commands(kCountingCommandRows, DocumentFamily::counting),
              "a counting command of kDocumentCommandRows has no row here, or a row here names no counting command");

}  // namespace

Result<MathDocumentChange> apply_counting_command(std::string_view name, const DocumentCommand& command,
                                                  const MathDocumentState& state) {
  // An unknown name leaves this empty, but that is reported only after the document check below.
  // An unknown command on an outdated document therefore answers with the stale document error.
  const std::optional<CountingCommand> read = read_command_record<CountingCommand>(kCountingCommandRows, name, command);
  auto opened = open_math_document_edit_at(state, command.base_document_id);
  if (!opened) return std::unexpected(std::move(opened.error()));
  if (!read) return std::unexpected(invalid_request_error("Unknown counting edit."));
  CountingDocumentEdit& edit = *opened;
  // The arms share the open edit by reference. A record type without an arm would not compile.
  const Result<void> applied = std::visit(
      CommandArms{
          [&](const AcceptCountingCommand& accept) { return accept_counting(state, accept.review, edit); },
          [&](const SetCountingParametersCommand& set) { return set_counting_parameters(state, set.request, edit); },
          [&](const BranchCountingCommand& branch) { return branch_counting(state, branch.request, edit); },
          [&](const CountingWorkingStepCommand& step) {
            return append_counting_working_step(state, step.request, edit);
          },
      },
      *read);
  // On failure the edit is dropped with whatever a step had already put in it.
  if (!applied) return std::unexpected(std::move(applied.error()));
  return close_math_document_edit(state, std::move(edit));
}

}  // namespace kelvra::app
