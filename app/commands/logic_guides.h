#pragma once

// Guides on one proof version: the capture that freezes the proof a
// start_guide names (its `proofRef`) with its signature and the kernel's
// input as the guide's anchor, and the application of one checked case as
// the argument's own edit (setArgument), an ordinary undoable change of the
// notebook.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
#include "app/store/notebook_opening.h"

namespace kelvra::app {

// The capture row of start_guide for proofs: nothing when the payload's
// `proofRef` is no object, else the guide request context {guideAnchor,
// mathematicalRevisionId (null), questionContext} of a guide on the proof
// version it names. No computation runs: the snapshot is the stored proof,
// its context and the kernel's input made from them. The question context
// is the payload's own `questionContext` when it has that key, else
// {kind "logicProof", proofRef}.
Task<Result<std::optional<nlohmann::json>>> capture_logic_guide(ServiceHandle service, const nlohmann::json& args,
                                                                const OpenNotebookView& view);

// apply_guided_case of a logic guide whose attempt was read: the chosen
// case's values made the argument's setArgument edit of the captured proof
// version, while the current document still lists that version. The
// payload's expectedMathRevisionId is not read.
Task<CommandAnswer> apply_logic_guided_case(ServiceHandle service, std::string name, nlohmann::json args,
                                            nlohmann::json attempt);

}  // namespace kelvra::app
