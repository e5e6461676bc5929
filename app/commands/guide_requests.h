#pragma once

// Step-by-step guides: the command freezes what the question is about and
// records a pending guide request; a generation task of its own asks the
// chat model for a plan, keeps the streamed text, checks a complete answer
// with the exact engines on the blocking pool and saves the outcome in one
// transaction. An outcome that cannot be saved is held in memory, so that
// saving it again never buys the answer twice. A checked case is later
// adopted as one ordinary, undoable notebook edit.

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// start_guide and retry_guide. A repeated command id answers its stored
// receipt and starts nothing.
Task<CommandAnswer> start_guide_request(ServiceHandle service, std::string name, nlohmann::json args);

// retry_guide_result_save: saves a held outcome and answers the attempt.
Task<CommandAnswer> save_held_guide_result_arm(ServiceHandle service, std::string name, nlohmann::json args);

// open_guide: the stored attempt of the notebook's guide.
Task<CommandAnswer> open_guide_arm(ServiceHandle service, std::string name, nlohmann::json args);

// apply_guided_case: the chosen checked case as a new revision of the
// current mathematics; refused once the mathematics changed.
Task<CommandAnswer> apply_guided_case_request(ServiceHandle service, std::string name, nlohmann::json args);
// Whether apply_guided_case takes a guide of the profile through a branch of
// its own (its domain's workspace command or its family's refusal) rather
// than as a revision of the current mathematics. Every family whose guides
// are captured on an item needs one.
bool has_guided_case_branch(std::string_view profile);

}  // namespace kelvra::app
