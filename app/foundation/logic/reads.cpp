/*
 * Builds JSON answers from stored logic records, and for a single item a workspace value or an
 * error. Where a proof is involved, the code collects the step ids under the proof's root and
 * looks them up in the state of the same review, so proof and state must belong together. Only the
 * item workspace reports failure through its return value.
 */
#include "app/foundation/logic/reads.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/foundation/logic/logic_contexts.h"
#include "app/foundation/logic/logic_items.h"
#include "app/foundation/logic/profile.h"
#include "app/json/logic_json.h"
#include "app/json/math_document_json.h"
#include "app/store/domains/logic_proof_records.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/wire/proof_json.h"

namespace kelvra::app {

// The line and the goal may be absent and are tested first. The check and each premise are
// dereferenced untested, so the caller must have filled them.
nlohmann::json logic_question_facts(const LogicQuestionRecords& records) {
  using nlohmann::json;
  json premises = json::array();
  for (const auto& premise : records.premises) premises.push_back(wire_write_item_value(*premise));
  // A default json is null, which is what step and conclusion stay without a line, while
  // open_assumptions starts as an array and stays [].
  json step;
  json conclusion;
  json open_assumptions = json::array();
  if (records.line) {
    for (const auto& assumed : records.line->open_assumptions) {
      open_assumptions.push_back(wire_write_item_value(*assumed));
    }
    conclusion = wire_write_item_value(*records.line->conclusion);
    step = wire_write_step_value(*records.line->step);
  }
  return json::object({{"check", *records.check},
                       {"conclusion", std::move(conclusion)},
                       {"context", wire_write_logic_context_value(records.context)},
                       {"definitions", *load_logic_profile()},
                       {"goal", records.goal ? wire_write_item_value(*records.goal) : json()},
                       {"openAssumptions", std::move(open_assumptions)},
                       {"premises", std::move(premises)},
                       {"proof", wire_write_proof_value(records.proof)},
                       {"sourceMaterialPolicy", kLogicFactsPolicy},
                       {"step", std::move(step)}});
}

using nlohmann::json;

json logic_model_page_value(const LogicModelPage& page) {
  return json::object({{"items", core::write_json_value(page.models)}, {"nextCursor", page.next_cursor ? json(*page.next_cursor) : json()}});
}

json read_logic_proof(const LogicProofRecords& records) {
  const MathDocumentState& state = records.requested.review.state;
  const Proof& proof = records.requested.proof;

  const LogicContext* context = find_named_entry(state.logic_contexts, proof.context_version_id);
  const std::vector<std::string> line_ids = collect_proof_step_ids(proof.root);
  // The set holds views into line_ids, so that vector must outlive it unchanged.
  const std::set<std::string_view> lines(line_ids.begin(), line_ids.end());
  // Starts with the proof's own references and is handed to append_line_refs for each kept line,
  // so the item loop has to run after the step loop.
  std::vector<ItemRef> cited = proof_head_refs(proof);
  json steps = json::array();
  // A step id in the proof with no entry in the state is left out without an error.
  for (const Step& step : state.steps) {
    if (!lines.contains(step.id)) continue;
    append_line_refs(step, cited);
    steps.push_back(wire_write_step_value(step));
  }
  json items = json::array();
  // Walking the state's items writes an item once even when several lines cite it.
  for (const Item& item : state.items) {
    const ItemRef own{item.item_id, item.id};
    if (std::ranges::find(cited, own) != cited.end()) items.push_back(wire_write_item_value(item));
  }
  return json::object({{"check", records.check ? **records.check : json()},
                       {"context", context != nullptr ? wire_write_logic_context_value(*context) : json()},
                       {"definitions", *load_logic_profile()},
                       {"dependenciesCurrent", records.dependencies_current},
                       {"items", std::move(items)},
                       {"proof", wire_write_proof_value(proof)},
                       {"steps", std::move(steps)},
                       {"viewState", *records.view_state}});
}

// The capability is first judged from the context alone, then adjusted by the proof, or by its
// absence.
Result<LogicItemWorkspace> read_logic_item_workspace(const LogicItemRecords& records) {
  const Item& item = records.item;
  LogicItemCapability capability = logic_item_workspace(item, records.context);
  // Kept as a flag because the diagnostic it is read from is reset or replaced below. The code
  // text must match the one logic_item_workspace sets.
  const bool scope_mismatch = capability.diagnostic && capability.diagnostic->code == "scope_mismatch";

  if (records.proof) {
    const MathDocumentState& state = records.proof->review.state;
    const Proof& proof = records.proof->proof;
    // Runs before the membership test, so a failure here is answered even for an item outside the
    // proof.
    auto input = load_item_logic_context(state, proof);
    if (!input) return std::unexpected(std::move(input.error()));

    const ItemRef own{item.item_id, item.id};
    const std::vector<ItemRef> heads = proof_head_refs(proof);
    bool belongs = std::ranges::find(heads, own) != heads.end();
    // The lines are searched only when the heads do not hold the item.
    if (!belongs) {
      // Conclusions are stored as JSON, so the reference is compared in that form, and the whole
      // value must be equal.
      const json own_value = core::write_json_value(own);
      for (const std::string& line_id : collect_proof_step_ids(proof.root)) {
        const Step* step = find_named_entry(state.steps, line_id);
        const json* concluded = step != nullptr ? core::json_member(step->conclusion, "ref") : nullptr;
        if (concluded != nullptr && *concluded == own_value) {
          belongs = true;
          break;
        }
      }
    }
    if (!belongs) return std::unexpected(invalid_request_error("This item is outside the requested proof."));
    // Only a scope mismatch is lifted by the proof; any other diagnostic stays as it was.
    if (scope_mismatch) {
      capability.status = "ready";
      capability.diagnostic.reset();
      capability.available_views = {"meaning", "working"};
    }
    capability.proof_context = LogicProofContext{.proof_ref = records.proof->ref, .scope = std::move(input->root)};
  } else if (scope_mismatch) {
    // Replaces the diagnostic alone; status and views stay as logic_item_workspace gave them.
    capability.diagnostic =
        new_app_error("proof_context_required", "Needs proof context: open this formula from its saved proof.");
  }
  return LogicItemWorkspace{.capability = std::move(capability), .context = records.context, .item = item};
}

}  // namespace kelvra::app
