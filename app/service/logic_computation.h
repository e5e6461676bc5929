#pragma once

// The logic computations: check_logic_proof, save_logic_model and
// run_math_operation on a logic proof or a logic item, one member of the
// tracked-computation frame for each command. A request is admitted only
// with its ids, its body runs the exact classical-logic engine on a blocking
// worker under a visit budget with the frame's cancel flag and two-second
// deadline, and it always answers an outcome word, also when the engine or
// a precondition refuses or the wait for a permit ends. The answer is then
// recorded with the command's receipt, so the same command sent again gets
// the recorded answer without computing.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/logic_json.h"
#include "app/json/logic_operation_request.h"
#include "app/service/command_answer.h"
#include "app/service/domain_computations.h"
#include "app/service/notebook_service.h"
#include "app/store/item_review_store.h"
#include "core/budget.h"
#include "core/json/json_box.h"
#include "core/logic/interpretation.h"

namespace kelvra::app {

// The outcome words of every logic answer.
inline constexpr std::string_view kLogicOutcomes[] = {
    "established", "refuted",       "evaluated",          "unchecked", "unavailable",
    "canceled",    "limitExceeded", "prerequisiteMissing"};

// A serialised answer longer than this is replaced by a limitExceeded
// envelope: what is stored next to it must still fit its 256 KiB record.
inline constexpr std::size_t kLogicReplyMaxBytes = 245'760;

// The envelope of a refusal that is not an AppError:
// {"outcome", "result": {"kind": "logicProof", "outcome"}, "diagnostic":
// {"code": outcome, "message"}}.
nlohmann::json logic_outcome_reply(std::string_view outcome, std::string_view message);

// The answer as it is sent and recorded: the keys "contextVersionId",
// "proofRef" and "dependencyVersions" it lacks copied from the echo (the
// envelope of a wait lacks them), and a reply whose text is longer than
// kLogicReplyMaxBytes replaced by a limitExceeded envelope (code
// "result_limit") keeping its context and dependencies. A reply that
// cannot be written is invalid_data.
Result<nlohmann::json> logic_reply_within_allowance(nlohmann::json reply, const std::optional<nlohmann::json>& echo);

// An interpretation given with the request or read from a saved model (the
// whole model record, then), read once when the request is admitted; an
// operation that needs it refuses what does not read.
struct GivenInterpretation {
  // The model's `contextVersionId` when the record has one: its text, or
  // none when it is not text.
  std::optional<std::optional<std::string>> owner;
  // Its `interpretation`, or the record itself when it has none; none when
  // it does not read.
  std::optional<core::Interpretation> read;
};

// Everything the blocking body works on, moved to the worker whole.
struct LogicOperationInput {
  ItemReviewInput review;
  std::optional<Proof> proof;
  // None when the request has none.
  std::optional<GivenInterpretation> interpretation;
  std::string command;
  LogicOperationRequest request;
  bool dependencies_current = true;
};

// The blocking body: the logic context, the operation and its engine, the
// answer (a completed result or an envelope) with the context and
// dependency keys. AppErrors only for a request that cannot name its
// operation, context or item.
Result<nlohmann::json> run_logic_operation(const LogicOperationInput& input, core::VisitBudget& budget);

// The members of the tracked-computation frame: operations (the row of the
// logic family, for run_math_operation), proof checks and saved models.
extern const DomainComputationMember kLogicOperationMember;
extern const DomainComputationMember kLogicCheckMember;
extern const DomainComputationMember kLogicModelMember;

}  // namespace kelvra::app
