#pragma once

// One request of edit_logic_proof carries one action, an object tagged by
// its `kind`. The action is read here once, into its own record, before the
// proof is touched: what a handler finds in it is already of the right
// shape. Members whose content another reader judges later (a line formula
// request, a model reference, citations and subproofs copied into a line's
// evidence) stay JSON values.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/logic_json.h"
#include "app/json/math_document_json.h"
#include "app/store/document_change.h"
#include "core/json/json_box.h"
#include "core/logic/block_kind.h"
#include "core/logic/interpretation.h"

namespace kelvra::app {

namespace proof_edit {

// Moves the lines onto new premise versions: `premiseMapping` as given.
struct Rebase {
  core::JsonBox premise_mapping;
};

struct OpenBlock {
  std::string block_id;  // the parent block
  core::logic::BlockKind kind = core::logic::BlockKind::Assumption;
  std::optional<std::string> parameter;  // arbitrary and existential blocks only
  core::JsonBox assumption;              // a line formula request; null when absent
};

// "appendLine" and "reviseLine".
struct LineEdit {
  std::string block_id;
  core::JsonBox conclusion;           // a line formula request; null when absent
  std::optional<core::JsonBox> rule;  // absent when absent or null
  core::JsonBox arguments;            // an object ({} when absent) or whatever was given
  core::JsonBox citations;            // an array of at most 16
  core::JsonBox subproofs;            // copied into the evidence unchanged; [] when absent
  std::optional<std::string> explanation;
  std::optional<std::string> step_id;  // the line revised; none for an appended line
};

// "removeLine" and "removeBlock": one entry of a block.
struct RemoveEntry {
  std::string block_id;
  std::string entry_id;
};

struct ChooseGoal {
  std::string step_id;
};

// Each member is applied only when given.
struct SetArgument {
  std::optional<core::JsonBox> signature;
  std::optional<std::vector<core::JsonBox>> premises;
  std::optional<core::JsonBox> goal;  // a given null clears the goal
  std::optional<core::Interpretation> interpretation;
};

struct AttachModel {
  core::JsonBox model_ref;
};

struct DetachModel {
  core::JsonBox model_ref;
};

struct ReorderBlock {
  std::string block_id;
  std::vector<std::string> order;
};

}  // namespace proof_edit

using ProofEditAction =
    std::variant<proof_edit::Rebase, proof_edit::OpenBlock, proof_edit::LineEdit, proof_edit::RemoveEntry,
                 proof_edit::ChooseGoal, proof_edit::SetArgument, proof_edit::AttachModel, proof_edit::DetachModel,
                 proof_edit::ReorderBlock>;

// The action of a request ({kind, ...}; null when absent). A `kind` that is
// not a text is invalid_request "Missing kind."; one outside the eleven is
// "Choose an admitted proof edit.". Then, by kind: a required text member
// absent or not a text is "Missing <member>."; a `blockKind`, `order` or
// `interpretation` of the wrong shape is invalid_data; `citations` that are
// not a list of at most 16 are "Use at most 16 citations.".
Result<ProofEditAction> read_proof_edit_action(const nlohmann::json& action);

// What one action works on: the loaded input, the proof's next version, a
// copy of its logic context, and the new document version and pending writes
// of the command.
struct ProofEdit {
  const MathDocumentState& state;
  Proof& proof;
  LogicContext& context;
  Document& document;
  MathDocumentChange& change;
};

}  // namespace kelvra::app
