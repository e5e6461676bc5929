#pragma once

// The answers of the logic workspace as records, written as JSON once,
// where the answer is sent.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/logic_json.h"
#include "app/json/math_document_json.h"
#include "core/json/json_box.h"
#include "core/logic/proof.h"

namespace kelvra::app {

// The proof a logic item is shown inside: its reference and the scope its
// kernel input builds.
struct LogicProofContext {
  ProofRef proof_ref;
  core::logic::Block scope;
};

// What the workspace can do with one logic item.
struct LogicItemCapability {
  // "ready" or "unavailable".
  std::string status;
  std::vector<std::string> available_views;
  // Why it is unavailable, or why it needs a proof's context; none when it
  // is ready.
  std::optional<AppError> diagnostic;
  // The classical profile's operations, for a formula that reads and
  // checks; the context's profile is written beside them.
  std::optional<core::JsonBox> operations;
  std::optional<LogicProofContext> proof_context;
};

// One logic item's workspace in its context.
struct LogicItemWorkspace {
  LogicItemCapability capability;
  LogicContext context;
  Item item;
};

// The capability (keys sorted): availableViews, diagnostic (null when
// none), operations and profile (the context's) when it lists operations,
// proofContext {proofRef, scope} inside a proof, result null and status.
nlohmann::json write_logic_item_capability_value(const LogicItemCapability& capability, const LogicContext& context);

// {assumptions (empty), capability, context, dependenciesCurrent true,
// item}.
nlohmann::json write_logic_item_workspace_value(const LogicItemWorkspace& workspace);

}  // namespace kelvra::app
