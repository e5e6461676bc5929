/*
 * Builds the logic workspace's answers by hand as JSON values, the workspace answer embedding the
 * capability answer. The capability takes its profile from the context, which is why both are
 * passed together.
 */
#include "app/json/logic_answers.h"

#include <nlohmann/json.hpp>

#include "app/json/errors_json.h"
#include "core/wire/proof_json.h"

namespace kelvra::app {

nlohmann::json write_logic_item_capability_value(const LogicItemCapability& capability, const LogicContext& context) {
  using nlohmann::json;
  json written = json::object();
  written["availableViews"] = capability.available_views;
  // The key stays when there is no diagnostic, holding null; `operations`, `profile` and
  // `proofContext` are left out instead.
  written["diagnostic"] = capability.diagnostic ? wire_write_app_error_value(*capability.diagnostic) : json();
  if (capability.operations) {
    // The first dereference opens the optional, the second the box. The profile is written in the
    // same branch, so neither key appears without the other.
    written["operations"] = **capability.operations;
    written["profile"] = *context.profile;
  }
  if (const std::optional<LogicProofContext>& proof = capability.proof_context) {
    written["proofContext"] = json::object({{"proofRef", wire_write_proof_ref_value(proof->proof_ref)},
                                            {"scope", core::wire_write_block_value(proof->scope)}});
  }
  written["result"] = nullptr;
  written["status"] = capability.status;
  return written;
}

nlohmann::json write_logic_item_workspace_value(const LogicItemWorkspace& workspace) {
  using nlohmann::json;
  return json::object({{"assumptions", json::array()},
                       {"capability", write_logic_item_capability_value(workspace.capability, workspace.context)},
                       {"context", wire_write_logic_context_value(workspace.context)},
                       {"dependenciesCurrent", true},
                       {"item", wire_write_item_value(workspace.item)}});
}

}  // namespace kelvra::app
