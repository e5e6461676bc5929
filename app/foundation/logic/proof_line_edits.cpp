#include "app/foundation/logic/proof_line_edits.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "app/document/ids.h"
#include "app/foundation/logic/logic_contexts.h"
#include "app/foundation/logic/logic_items.h"
#include "app/foundation/logic/proof_lines.h"
#include "app/store/domains/logic_proof_records.h"
#include "app/store/record_readers.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/logic/formula_reader.h"
#include "core/value_json/math_error_json.h"
#include "core/wire/logic_json.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// The line being revised: its step and, when it can still be found, its
// formula item version.
struct RevisedLine {
  const Step* step;
  const Item* item;
};

Result<RevisedLine> find_revised_line(const MathDocumentState& state, const ProofBlock& block,
                                      const std::string& step_id) {
  if (!proof_entries_contain_line(block.entries, step_id)) {
    return std::unexpected(invalid_request_error("Revise a line in this block."));
  }
  const Step* step = find_named_entry(state.steps, step_id);
  if (step == nullptr) return std::unexpected(invalid_request_error("This line is unavailable."));
  // A line whose formula item is gone still gets revised: its new formula
  // simply starts an item of its own.
  const Item* item = nullptr;
  if (auto reference = parse_record_value<ItemRef>(core::json_member_or_null(step->conclusion, "ref"))) {
    if (auto found = find_logic_item_version(state, *reference)) item = *found;
  }
  return RevisedLine{step, item};
}

// A `term` typed as text becomes the term's JSON form, or, when it does not
// read, the text with the reading error beside it for the checker to report.
void complete_term(json& arguments, const LogicContext& context, const core::logic::ParameterIdsByName& scope) {
  const std::string* text = core::json_text_member(arguments, "term");
  if (text == nullptr) return;
  auto term = core::logic::logic_read_term(*text, context.signature, scope);
  arguments["term"] = term ? std::move(*core::wire_write_logic_term_value(*term))
                           : core::json_object_of("invalidTerm", *text, "diagnostic",
                                                  core::wire_write_math_error_value(term.error()));
}

// The introduction rules of the quantifiers name the binder they introduce;
// when the student leaves it out, it is the line's own quantifier.
void complete_binder(json& arguments, const std::optional<core::JsonBox>& rule,
                     const std::optional<core::logic::Formula>& formula) {
  const std::string* rule_id = rule ? core::json_text_member(*rule, "id") : nullptr;
  if (rule_id == nullptr || (*rule_id != "forall_intro" && *rule_id != "exists_intro")) return;
  if (!arguments.is_object() || arguments.contains("binderId") || !formula) return;
  if (const auto* forall = std::get_if<core::logic::formula::Forall>(&*formula)) {
    arguments["binderId"] = forall->binder_id;
  } else if (const auto* exists = std::get_if<core::logic::formula::Exists>(&*formula)) {
    arguments["binderId"] = exists->binder_id;
  }
}

// The rules that discharge an object's scope name its object; the student
// knows it by the name written when the scope was opened, the kernel by its
// id. A name that is the object of the line's first subproof becomes that
// object's id; anything else stays as given, for the checker to judge.
void complete_parameter(json& arguments, const ProofBlock& root, const json& subproofs) {
  const std::string* name = core::json_text_member(arguments, "parameterId");
  if (name == nullptr || !subproofs.is_array() || subproofs.empty()) return;
  const std::string* block_id = core::json_text_member(subproofs.front(), "blockId");
  if (block_id == nullptr) return;
  const auto found = find_block_scope(root, *block_id);
  if (!found || !found->block->parameter || found->block->parameter->display_name != *name) return;
  arguments["parameterId"] = found->block->parameter->id;
}

}  // namespace

Result<void> edit_proof_line(ProofEdit& edit, const proof_edit::LineEdit& line) {
  auto found = find_block_scope(edit.proof.root, line.block_id);
  if (!found) return std::unexpected(invalid_request_error("Choose the line's scope."));
  ProofBlock& block = *found->block;
  const core::logic::ParameterIdsByName& scope = found->scope;

  auto item =
      make_logic_line_item(edit.state, edit.context, read_logic_line(line.conclusion), scope, edit.change, true);
  if (!item) return std::unexpected(std::move(item.error()));
  std::optional<RevisedLine> revised;
  if (line.step_id) {
    auto old_line = find_revised_line(edit.state, block, *line.step_id);
    if (!old_line) return std::unexpected(std::move(old_line.error()));
    revised = *old_line;
    if (revised->item != nullptr) {
      item->item_id = revised->item->item_id;
      item->parent_version_id = revised->item->id;
      std::erase(edit.document.items, ItemRef{revised->item->item_id, revised->item->id});
    }
  }
  auto read = read_logic_item_formula(*item);
  const std::optional<core::logic::Formula> formula =
      read ? std::optional<core::logic::Formula>(std::move(*read)) : std::nullopt;
  const ItemRef conclusion = add_new_item_version(edit.document, edit.change, std::move(*item));

  json arguments = *line.arguments;
  complete_term(arguments, edit.context, scope);
  complete_binder(arguments, line.rule, formula);
  complete_parameter(arguments, edit.proof.root, line.subproofs);
  auto premises = resolve_logic_citations(edit.state, edit.proof, line.citations, edit.change.steps);
  if (!premises) return std::unexpected(std::move(premises.error()));

  Step step;
  step.id = new_uuid_text();
  step.notebook_id = edit.state.notebook_id;
  step.premises = std::move(*premises);
  step.conclusion = core::json_object_of("ref", core::write_json_value(conclusion));
  step.context_version_id = edit.context.id;
  step.relation = line.rule ? "implies" : "comment";
  step.rule = line.rule;
  step.explanation = line.explanation;
  std::optional<std::string> line_id;
  if (revised && revised->step->logic) line_id = step_logic_line_id(*revised->step);
  step.logic = core::json_object_of("proofId", edit.proof.proof_id, "lineId", line_id.value_or(new_uuid_text()),
                                    "blockId", line.block_id, "citations", *line.citations, "subproofs",
                                    *line.subproofs, "arguments", std::move(arguments));

  if (!revised) {
    block.entries.push_back(ProofEntry{step.id});
  } else {
    for (ProofEntry& entry : block.entries) {
      if (auto* entry_line = std::get_if<std::string>(&entry); entry_line != nullptr && *entry_line == *line.step_id) {
        *entry_line = step.id;
      }
    }
    std::erase(edit.document.working_step_ids, *line.step_id);
    // The goal must be chosen again: the revised line may no longer derive it.
    if (edit.proof.goal_step_id == line.step_id) edit.proof.goal_step_id.reset();
  }
  edit.document.working_step_ids.push_back(step.id);
  const std::string new_step_id = step.id;
  edit.change.steps.push_back(std::move(step));
  if (!revised) return {};
  std::map<std::string, std::string> moved{{*line.step_id, new_step_id}};
  // The lines resting on the revised one would cite a step that is no longer
  // in the proof; they move with it, and those resting on them in turn.
  return logic_retain_proof_steps(edit.proof, edit.state, edit.document, edit.change, edit.context, {}, moved,
                                  RetainedLines::Dependents);
}

}  // namespace kelvra::app
