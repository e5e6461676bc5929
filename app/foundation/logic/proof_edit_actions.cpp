/*
 * Turns the JSON of one proof edit into a typed record, or into the first error met.
 * read_proof_edit_action takes the action's kind, looks it up in a fixed table and hands the whole
 * action to the reader found there. The readers share no state and look only at the action, so
 * whether an id names something in the proof is left to the code that applies the record. Members
 * a reader does not ask for are ignored without an error.
 */
#include "app/foundation/logic/proof_edit_actions.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/json/command_arguments.h"
#include "app/store/record_readers.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"
#include "core/json/member_lookups.h"
#include "core/wire/block_kind_json.h"
#include "core/wire/logic_json.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// A line names at most this many citations: the kernel's rules cite far
// fewer, and the list is stored inside the line's evidence.
constexpr std::size_t kLineCitationsMax = 16;

// An empty list, where a member is a list when not given.
core::JsonBox empty_list() { return core::write_json_box(std::vector<core::JsonBox>{}); }

Result<ProofEditAction> read_rebase(const json& action) {
  return proof_edit::Rebase{core::json_member_or_null(action, "premiseMapping")};
}

// The checks run in the order blockId, blockKind, parameter, and the first failure is the one
// reported.
Result<ProofEditAction> read_open_block(const json& action) {
  proof_edit::OpenBlock open;
  auto block_id = require_text_field(action, "blockId");
  if (!block_id) return std::unexpected(std::move(block_id.error()));
  open.block_id = std::move(*block_id);
  // A missing blockKind goes to the parser as null, so the record's default kind is never used in
  // its place.
  auto kind = parse_record_value<core::logic::BlockKind>(core::json_member_or_null(action, "blockKind"));
  if (!kind) return std::unexpected(std::move(kind.error()));
  open.kind = *kind;
  // Only these two kinds need a parameter. For the others one that was sent is ignored, and the
  // field stays empty.
  if (open.kind == core::logic::BlockKind::Arbitrary || open.kind == core::logic::BlockKind::Existential) {
    auto parameter = require_text_field(action, "parameter");
    if (!parameter) return std::unexpected(std::move(parameter.error()));
    open.parameter = std::move(*parameter);
  }
  open.assumption = core::json_member_or_null(action, "assumption");
  return open;
}

// Appending and revising give the same record type, so step_id is what tells them apart
// afterwards. With revise false, a stepId in the action is not read.
Result<ProofEditAction> read_line_edit(const json& action, bool revise) {
  proof_edit::LineEdit line;
  auto block_id = require_text_field(action, "blockId");
  if (!block_id) return std::unexpected(std::move(block_id.error()));
  line.block_id = std::move(*block_id);
  if (revise) {
    auto step_id = require_text_field(action, "stepId");
    if (!step_id) return std::unexpected(std::move(step_id.error()));
    line.step_id = std::move(*step_id);
  }
  line.conclusion = core::json_member_or_null(action, "conclusion");
  if (const json* rule = core::json_member(action, "rule"); rule != nullptr && !core::json_is_null(*rule)) {
    line.rule = *rule;
  }
  const json* arguments = core::json_member(action, "arguments");
  // Only a missing member gets the default: arguments given as null stay null, unlike a null rule,
  // which counts as absent.
  line.arguments = arguments != nullptr ? core::JsonBox(*arguments) : core::JsonBox::object();
  const json* citations = core::json_member(action, "citations");
  line.citations = citations != nullptr ? core::JsonBox(*citations) : empty_list();
  // Runs after the default is filled in, so a missing list passes with size 0. Sixteen citations
  // pass and seventeen fail, and a value that is not a list gets the same error. The message
  // spells out the limit, so it has to change together with the constant.
  if (const auto listed = core::json_array_size(*line.citations); !listed || *listed > kLineCitationsMax) {
    return std::unexpected(invalid_request_error("Use at most 16 citations."));
  }
  const json* subproofs = core::json_member(action, "subproofs");
  line.subproofs = subproofs != nullptr ? core::JsonBox(*subproofs) : empty_list();
  if (const std::string* explanation = core::json_text_member(action, "explanation")) line.explanation = *explanation;
  return line;
}

// Serves both removeLine and removeBlock, and the record does not keep which of the two was asked
// for.
Result<ProofEditAction> read_remove_entry(const json& action) {
  auto block_id = require_text_field(action, "blockId");
  if (!block_id) return std::unexpected(std::move(block_id.error()));
  auto entry_id = require_text_field(action, "entryId");
  if (!entry_id) return std::unexpected(std::move(entry_id.error()));
  return proof_edit::RemoveEntry{std::move(*block_id), std::move(*entry_id)};
}

Result<ProofEditAction> read_choose_goal(const json& action) {
  auto step_id = require_text_field(action, "stepId");
  if (!step_id) return std::unexpected(std::move(step_id.error()));
  return proof_edit::ChooseGoal{std::move(*step_id)};
}

Result<ProofEditAction> read_set_argument(const json& action) {
  proof_edit::SetArgument set;
  if (const json* signature = core::json_member(action, "signature")) set.signature = *signature;
  if (const json* premises = core::json_member(action, "premises")) {
    if (const auto listed = core::json_array_size(*premises)) {
      // The list is created before the loop, so a given [] yields a present but empty list, which
      // differs from premises that were not given.
      set.premises.emplace();
      set.premises->reserve(*listed);
      for (std::size_t index = 0; index < *listed; ++index) {
        set.premises->emplace_back(core::json_array_item(*premises, index));
      }
    }
  }
  if (const json* goal = core::json_member(action, "goal")) set.goal = *goal;
  if (const json* interpretation = core::json_member(action, "interpretation")) {
    // The one member here that is parsed into its own type, and so the only one that can make this
    // reader fail.
    auto read = parse_record_value<core::Interpretation>(*interpretation);
    if (!read) return std::unexpected(std::move(read.error()));
    set.interpretation = std::move(*read);
  }
  return set;
}

// A missing modelRef is no error at this point: it is passed on as null, and the code that applies
// the record has to deal with it.
Result<ProofEditAction> read_attach_model(const json& action) {
  return proof_edit::AttachModel{core::json_member_or_null(action, "modelRef")};
}

Result<ProofEditAction> read_detach_model(const json& action) {
  return proof_edit::DetachModel{core::json_member_or_null(action, "modelRef")};
}

Result<ProofEditAction> read_reorder_block(const json& action) {
  auto block_id = require_text_field(action, "blockId");
  if (!block_id) return std::unexpected(std::move(block_id.error()));
  // Checks only that the order is a list of texts. Whether it names the block's entries, each of
  // them once, is not decided here.
  auto order = parse_record_value<std::vector<std::string>>(core::json_member_or_null(action, "order"));
  if (!order) return std::unexpected(std::move(order.error()));
  return proof_edit::ReorderBlock{std::move(*block_id), std::move(*order)};
}

// Ties a kind to its reader. std::function lets plain functions stand beside the lambdas that fix
// the revise flag, and the view stays valid because the kinds are string literals.
struct ActionReader {
  std::string_view kind;
  std::function<Result<ProofEditAction>(const json&)> read;
};

// Built on the first call and shared from then on. The array size has to equal the number of
// entries: a larger one would leave an entry with an empty kind and no function to call, which an
// action of kind "" would match.
const std::array<ActionReader, 11>& action_readers() {
  static const std::array<ActionReader, 11> readers{{
      {"rebase", read_rebase},
      {"openBlock", read_open_block},
      {"appendLine", [](const json& action) { return read_line_edit(action, false); }},
      {"reviseLine", [](const json& action) { return read_line_edit(action, true); }},
      {"removeLine", read_remove_entry},
      {"removeBlock", read_remove_entry},
      {"chooseGoal", read_choose_goal},
      {"setArgument", read_set_argument},
      {"attachModel", read_attach_model},
      {"detachModel", read_detach_model},
      {"reorderBlock", read_reorder_block},
  }};
  return readers;
}

}  // namespace

// The kind has to match exactly, including case. For example, kind "removeLine" with blockId "b1"
// and entryId "e3" gives a RemoveEntry holding "b1" and "e3".
Result<ProofEditAction> read_proof_edit_action(const nlohmann::json& action) {
  auto kind = require_text_field(action, "kind");
  if (!kind) return std::unexpected(std::move(kind.error()));
  for (const ActionReader& reader : action_readers()) {
    if (reader.kind == *kind) return reader.read(action);
  }
  return std::unexpected(invalid_request_error("Choose an admitted proof edit."));
}

}  // namespace kelvra::app
