/*
 * Turns one named logic command and the loaded notebook state into the records to write, storing
 * nothing itself. The entry point refuses an outdated base, prepares a successor document, decodes
 * the command into a variant and visits it. The steps share that Document and one
 * MathDocumentChange by reference and fill both in place. For commands other than a removal, the
 * result is then held to the size limits and its proof versions are laid out for the kernel, in
 * that order. The document moves into the change last, so a refusal returns just an error.
 */
#include "app/foundation/logic/commands.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "app/document/ids.h"
#include "app/document/limits.h"
#include "app/foundation/command_records.h"
#include "app/foundation/logic/argument_edits.h"
#include "app/foundation/logic/logic_contexts.h"
#include "app/foundation/logic/logic_items.h"
#include "app/foundation/logic/proof_edits.h"
#include "app/foundation/request_readers.h"
#include "app/foundation/seeding.h"
#include "app/identity/logic.h"
#include "app/json/logic_request.h"
#include "app/store/domains/logic_proof_records.h"
#include "app/store/record_readers.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/logic/proof_kernel.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// The validation codes that refuse an edit: the proof could not even be
// laid out for the checker. Any other fault (a line that does not follow, a
// citation the checker rejects) is left for the check to report.
constexpr std::array<std::string_view, 5> kStructuralFaults{"logic_limit", "invalid_proof", "invalid_block",
                                                            "invalid_signature", "parameter_not_fresh"};

// The resolved pointer refers into state.proof_versions, so it stays valid while only the document
// is edited.
Result<void> remove_logic_proof(const MathDocumentState& state, const LogicRequest& request, Document& document) {
  auto proof = resolve_proof_ref(state, request);
  if (!proof) return std::unexpected(std::move(proof.error()));
  std::erase(document.proofs, proof_ref_of(**proof));
  // Passing null as the new version drops all of the proof's step ids and skips the comparison of
  // premises and goal, which is why those are not collected for removal.
  detach_proof_from_document(state.steps, document, **proof, nullptr);
  return {};
}

// Reads a current formula again under another signature and records the outcome as a new version
// of the same item, with a new context beside it.
Result<void> set_logic_item_context(const MathDocumentState& state, const LogicRequest& request, Document& document,
                                    MathDocumentChange& change) {
  auto reference = parse_record_value<ItemRef>(request.item);
  if (!reference) return std::unexpected(std::move(reference.error()));
  auto old_item = find_logic_item_version(state, *reference);
  if (!old_item) return std::unexpected(std::move(old_item.error()));
  // The lookup above searches the versions in the state, which can include one the document no
  // longer lists. This narrows the choice to what the document holds now.
  if (std::ranges::find(document.items, *reference) == document.items.end()) {
    return std::unexpected(invalid_request_error("Review a current formula."));
  }
  auto context = new_logic_context(state.notebook_id, request.signature);
  if (!context) return std::unexpected(std::move(context.error()));
  context->parent_id = (*old_item)->context_version_id;
  LogicLine line;
  // The line carries just the reference, no new text, so the existing formula is what gets read in
  // the new context. A signature that leaves out one of its symbols makes the next call fail.
  line.item = core::write_json_value(*reference);
  auto item = make_logic_line_item(state, *context, line, {}, change, false);
  if (!item) return std::unexpected(std::move(item.error()));
  // Keeping the item id and naming the old version as parent makes this a successor: ab@1 becomes
  // another version of ab, not a separate item.
  item->item_id = (*old_item)->item_id;
  item->parent_version_id = (*old_item)->id;
  // The old reference leaves before the new version joins, so the replacement does not raise the
  // item count. The selected id must be read before item is moved from.
  std::erase(document.items, *reference);
  change.selected_item_id = item->item_id;
  add_new_item_version(document, change, std::move(*item));
  change.logic_contexts.push_back(std::move(*context));
  return {};
}

Result<void> check_document_limits(const Document& document) {
  // The comparison is strict, so a document exactly at a maximum passes. The message spells the
  // numbers out and has to change together with the constants.
  if (document.items.size() > kDocumentItemsMax || document.working_step_ids.size() > kDocumentWorkingStepsMax) {
    return std::unexpected(
        new_app_error("document_limit", "The active document holds at most 100 items and 100 working lines."));
  }
  return {};
}

// Each proof version the change writes, laid out over the input as it will
// read once the change is stored.
Result<void> validate_pending_proofs(MathDocumentState& input, const MathDocumentChange& change) {
  if (change.proof_versions.empty()) return {};
  // A pending proof may refer to items, steps and contexts that exist only in the change, and the
  // lookups search only input. Appending can move those lists' elements, so pointers taken into
  // them earlier must not be used afterwards.
  for (const Item& item : change.items) input.items.push_back(item);
  input.steps.insert(input.steps.end(), change.steps.begin(), change.steps.end());
  input.logic_contexts.insert(input.logic_contexts.end(), change.logic_contexts.begin(), change.logic_contexts.end());
  for (const Proof& proof : change.proof_versions) {
    // A proof that cannot be assembled is refused whatever the error code; the list of structural
    // codes filters only the validation that follows.
    auto laid_out = load_item_logic_context(input, proof);
    if (!laid_out) return std::unexpected(std::move(laid_out.error()));
    auto valid = core::logic::logic_validate_proof_input(*laid_out);
    if (!valid && std::ranges::find(kStructuralFaults, valid.error().code) != kStructuralFaults.end()) {
      return std::unexpected(math_error_to_app_error(valid.error()));
    }
  }
  return {};
}

// The logic commands, each read from its payload into the request its steps
// take.
struct CreateLogicProofCommand {
  LogicRequest request;
};
// The command records have the same field but stay distinct types, so the visit picks its arm by
// type and a forgotten arm fails to compile.
struct AcceptLogicReviewCommand {
  LogicRequest request;
};
struct EditLogicProofCommand {
  LogicRequest request;
};
struct RemoveLogicProofCommand {
  LogicRequest request;
};
struct SetLogicContextCommand {
  LogicRequest request;
};
using LogicCommand = std::variant<CreateLogicProofCommand, AcceptLogicReviewCommand, EditLogicProofCommand,
                                  RemoveLogicProofCommand, SetLogicContextCommand>;

// The wire names do not all match the types: accept_math_items and set_math_context map to the
// review and context records. A new command needs a variant alternative, a row here and an arm in
// the visit.
constexpr CommandRecordRow<LogicCommand> kLogicCommandRows[] = {
    {"create_logic_proof", &read_payload_into<LogicCommand, CreateLogicProofCommand, read_logic_request>},
    {"accept_math_items", &read_payload_into<LogicCommand, AcceptLogicReviewCommand, read_logic_request>},
    {"edit_logic_proof", &read_payload_into<LogicCommand, EditLogicProofCommand, read_logic_request>},
    {"remove_logic_proof", &read_payload_into<LogicCommand, RemoveLogicProofCommand, read_logic_request>},
    {"set_math_context", &read_payload_into<LogicCommand, SetLogicContextCommand, read_logic_request>},
};
static_assert(family_table_matches_document_commands(kLogicCommandRows, DocumentFamily::logic),
              "a logic command of kDocumentCommandRows has no row here, or a row here names no logic command");

}  // namespace

Result<MathDocumentChange> edit_logic_document(std::string_view name, const DocumentCommand& command,
                                               MathDocumentState input) {
  // This precedes the name lookup, so an outdated base with an unknown command name answers
  // stale_document.
  if (!base_names_current_document(input, command.base_document_id)) {
    return std::unexpected(new_app_error("stale_document", "The document changed. Review its current version."));
  }
  MathDocumentChange change;
  auto current = ensure_math_document(input, change);
  if (!current) return std::unexpected(std::move(current.error()));
  Document document = std::move(*current);
  // Without a loaded document the base stays unset, and the parent copied from it below is unset
  // too. The base must therefore be assigned first.
  if (input.document) change.base_document_id = input.document->id;
  document.parent_id = change.base_document_id;
  document.id = new_uuid_text();

  const std::optional<LogicCommand> read = read_command_record<LogicCommand>(kLogicCommandRows, name, command);
  if (!read) return std::unexpected(invalid_request_error("Edit the logical signature through the argument's review."));
  // A removal leaves the document smaller and writes no proof version, so
  // it is held to no limit and validates nothing.
  const auto checked = [&](Result<void> applied) -> Result<MathDocumentChange> {
    // The argument is evaluated before this body runs, so document and change are already filled
    // in here. An edit that breaks both a limit and the structure answers document_limit.
    if (!applied) return std::unexpected(std::move(applied.error()));
    if (auto limits = check_document_limits(document); !limits) return std::unexpected(std::move(limits.error()));
    if (auto valid = validate_pending_proofs(input, change); !valid) return std::unexpected(std::move(valid.error()));
    change.document = std::move(document);
    // The change is captured by reference, so a plain return would copy it.
    return std::move(change);
  };
  return std::visit(
      CommandArms{
          [&](const RemoveLogicProofCommand& remove) -> Result<MathDocumentChange> {
            if (auto removed = remove_logic_proof(input, remove.request, document); !removed) {
              return std::unexpected(std::move(removed.error()));
            }
            // Going through checked would refuse a removal that leaves 104 items, although it only
            // shrinks the document.
            change.document = std::move(document);
            return std::move(change);
          },
          [&](const CreateLogicProofCommand& create) {
            return checked(create_logic_argument(input, create.request, document, change));
          },
          [&](const AcceptLogicReviewCommand& accept) {
            return checked(accept_logic_review(input, accept.request, document, change));
          },
          [&](const EditLogicProofCommand& edit) {
            return checked(edit_logic_proof(input, edit.request, document, change));
          },
          [&](const SetLogicContextCommand& set) {
            return checked(set_logic_item_context(input, set.request, document, change));
          },
      },
      *read);
}

}  // namespace kelvra::app
