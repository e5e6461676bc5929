#pragma once

// The runner's arms for the commands that edit and read a notebook's math
// document: the item edit path, the listings of items and working steps,
// the read of one item, the review of proposed items and the run of a
// registered operation on an item.

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "app/json/math_records_request.h"
#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// A command that changes the math document: a repeated command answers its
// stored reply; otherwise the review is loaded, the command's family
// prepares the change on a blocking worker (under a computation permit
// taken without waiting) and the applier stores it.
Task<CommandAnswer> item_edit_path(ServiceHandle service, std::string name, nlohmann::json args);

// list_math_items, list_working_steps and read_working_step: the store's
// read is the reply.
template <MathRecordsRead Read>
Task<CommandAnswer> math_records_arm(ServiceHandle service, std::string name, nlohmann::json args);

// The item with what it can do now, computed under a permit.
Task<CommandAnswer> read_math_item_arm(ServiceHandle service, std::string name, nlohmann::json args);

// The prepared batch read back line by line with the student's choices.
// Stoppable: a review whose caller has gone is not started.
Task<CommandAnswer> review_math_items_arm(ServiceHandle service, std::string name, nlohmann::json args,
                                          core::CancelFlag stop);

// run_math_operation: a request that names a domain (its `profile`, a
// `constructionRef`, a `scope` or `system`, a `proofRef`) is that domain's
// tracked computation; otherwise the item named by `args` is found in the
// loaded review: a logic item runs in the logic computation, any other in
// the registered operations on a blocking worker under a computation permit
// taken without waiting, in the document's notation.
Task<CommandAnswer> run_math_operation_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app
