#pragma once

// The runner's arms of the copy commands (app/service/copy_commands.h), with
// the readers of their arguments into their records: a text that is not one
// is empty, an integer that is not one (or does not fit) is absent, and
// photographs are in unless they are plainly false. A path is read as every
// path member is (read_path_member): one holding a NUL is refused.

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "app/service/command_answer.h"
#include "app/service/copy_commands.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

CopyMakeArgs read_copy_make_args(const nlohmann::json& args);
Result<CopyKeptArgs> read_copy_kept_args(const nlohmann::json& args);
CopyIdArgs read_copy_id_args(const nlohmann::json& args);
CopyReceiveArgs read_copy_receive_args(const nlohmann::json& args);

// The arm of a copy command whose step takes its arguments' record: the
// record read (a refusal of the reading answered as it is), the step run (made in copy_arms.cpp for copy_make,
// copy_kept, copy_receive, copy_read and copy_restore).
template <auto Read, auto Step>
Task<CommandAnswer> copy_arm(ServiceHandle service, std::string name, nlohmann::json args);

// copy_sizes, which reads no argument, and copy_cancel, which answers at
// once.
Task<CommandAnswer> copy_sizes_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> copy_cancel_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app
