/*
 * Applies one named integer command to a document state and returns the resulting change. The row
 * table turns the name and payload into a typed command record, and a visit sends that record to
 * its function. These functions share one edit, the working document plus the change being built,
 * and closing the edit yields the change. Accepting an item is worked out here; setting values,
 * branching and working steps go to the commands shared by linked items, given the integer context
 * lookup and wording.
 */
#include "app/foundation/integers/commands.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "app/document/ids.h"
#include "app/document/limits.h"
#include "app/exact_inputs/request_inputs.h"
#include "app/foundation/command_records.h"
#include "app/foundation/integers/branch.h"
#include "app/foundation/integers/investigations.h"
#include "app/foundation/integers/review.h"
#include "app/foundation/integers/sources.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/foundation/seeding.h"
#include "app/group_links/linked_commands.h"
#include "app/group_links/linked_inputs.h"
#include "app/json/integers_review_request.h"
#include "app/json/item_request.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// Reviews the request, prepares its sources, then builds the item and lists it. The first step
// that fails ends the command with its error, and the caller drops the edit, so what was already
// added to it does not matter.
Result<void> accept_integer_item(const MathDocumentState& workspace, const IntegerReviewRequest& request,
                                 IntegerDocumentEdit& edit) {
  // A missing confirmation counts as a refusal, just like an explicit false.
  if (!request.mapping_confirmed.value_or(false)) {
    return std::unexpected(invalid_request_error("Confirm the names, integer values and bindings."));
  }
  auto review = integers_review_item(workspace, request);
  if (!review) return std::unexpected(std::move(review.error()));
  auto replaced = find_given_item(workspace, request.replace_item);
  if (!replaced) return std::unexpected(std::move(replaced.error()));
  auto sources = prepare_integer_item_sources(workspace, request, *replaced, edit.change);
  if (!sources) return std::unexpected(std::move(sources.error()));
  // Runs while the review still owns the bindings, because the context is moved into the change at
  // the end.
  const bool vouches_for_values = give_values_their_sources(request.source_role, review->context.bindings, *sources);
  // Copied and not moved, since the item may still take the same list below.
  edit.change.accepted_source_lists.push_back(*sources);

  Item item;
  // The reviewed text wins; an empty one is replaced by LaTeX written from the specification and
  // its context.
  item.authored_text =
      !review->text.empty() ? review->text : integer_inputs_latex(review->specification, review->context);
  const bool copied = core::json_given_not_null(request.source_value);
  // The item takes the source list itself only when the values do not carry it and the request
  // gives no source value.
  if (!vouches_for_values && !copied) item.sources = std::move(*sources);
  item.scope_id = review->context.scope_id;
  item.meaning = core::json_object_of("family", integer_family_value(), "payload",
                                      wire_write_integer_specification_value(review->specification));
  item.context_version_id = review->context.id;
  // The item already holds the context's ids, and the context joins the change only after the item
  // was listed.
  if (auto listed = list_accepted_item(workspace, *replaced, std::move(item), edit); !listed) return listed;
  edit.change.integer_contexts.push_back(std::move(review->context));
  return {};
}

// The shared command does the work; the member pointers tell it that values belong to inputs by
// `input_id` and which request field holds them. New contexts go to the integer list of the
// change.
Result<void> set_integer_item_values(const MathDocumentState& workspace, const ItemRequest& payload,
                                     IntegerDocumentEdit& edit) {
  return give_linked_local_values(
      workspace, payload, find_integer_item_context, &InputBinding::input_id, read_integer_input_value,
      LocalValuesWording{&ItemRequest::values, "Use the current Numbers item and its captured inputs.",
                         "Supply explicit local integer values."},
      edit.document, edit.change, edit.change.integer_contexts);
}

// Hands run_integer_operation to the shared working-step command, with the step's `integer` member
// as the place for the result.
Result<void> append_integer_working_step(const MathDocumentState& workspace, const ItemRequest& payload,
                                         IntegerDocumentEdit& edit) {
  return append_linked_working_step(
      workspace, payload, run_integer_operation, find_integer_item_context,
      kIntegerResultLimitMessage, "integerResult",
      &Step::integer, edit.document, edit.change);
}

// The integer commands, each read from its payload into the record its
// steps take.
struct AcceptIntegerCommand {
  IntegerReviewRequest review;
};
// This record and the two after it hold the same request but must stay separate types, because the
// visit below picks the function by type.
struct SetIntegerValuesCommand {
  ItemRequest request;
};
struct BranchIntegerCommand {
  ItemRequest request;
};
struct IntegerWorkingStepCommand {
  ItemRequest request;
};
using IntegersCommand =
    std::variant<AcceptIntegerCommand, SetIntegerValuesCommand, BranchIntegerCommand, IntegerWorkingStepCommand>;

// Pairs a command name with the reader that fills its record. A new command needs a record type, a
// place in the variant, a row here and an arm in the visit.
constexpr CommandRecordRow<IntegersCommand> kIntegerCommandRows[] = {
    {"accept_integer", &read_payload_into<IntegersCommand, AcceptIntegerCommand, read_integer_review_request>},
    {"set_integer_values", &read_item_request_into<IntegersCommand, SetIntegerValuesCommand>},
    {"branch_integer", &read_item_request_into<IntegersCommand, BranchIntegerCommand>},
    {"append_working_step", &read_item_request_into<IntegersCommand, IntegerWorkingStepCommand>},
};
// Stops the build when this table and the document's command table disagree, so a forgotten row is
// not first noticed as a refused command.
static_assert(family_table_matches_document_commands(kIntegerCommandRows, DocumentFamily::integers),
              "a integers command of kDocumentCommandRows has no row here, or a row here names no integers command");

}  // namespace

Result<MathDocumentChange> integers_apply_item_command(std::string_view name, const DocumentCommand& command,
                                                       const MathDocumentState& state) {
  // Read before the edit is opened but checked after it, so a request with both an unusable base
  // document and an unknown name gets the error about the document.
  const std::optional<IntegersCommand> read = read_command_record<IntegersCommand>(kIntegerCommandRows, name, command);
  auto opened = open_math_document_edit_at(state, command.base_document_id);
  if (!opened) return std::unexpected(std::move(opened.error()));
  if (!read) return std::unexpected(invalid_request_error("Unknown integer edit."));
  IntegerDocumentEdit edit = std::move(*opened);

  // The arms capture the edit by reference, so the chosen function changes it in place and returns
  // just success or the error.
  const Result<void> applied = std::visit(
      CommandArms{
          [&](const AcceptIntegerCommand& accept) { return accept_integer_item(state, accept.review, edit); },
          [&](const SetIntegerValuesCommand& set) { return set_integer_item_values(state, set.request, edit); },
          [&](const BranchIntegerCommand& branch) { return branch_integer_item(state, branch.request, edit); },
          [&](const IntegerWorkingStepCommand& step) { return append_integer_working_step(state, step.request, edit); },
      },
      *read);
  // A failed command returns here and its half-built edit is dropped; `state` is const and stays
  // as it was.
  if (!applied) return std::unexpected(std::move(applied.error()));
  return close_math_document_edit(state, std::move(edit));
}

}  // namespace kelvra::app
