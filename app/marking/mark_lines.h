#pragma once

// The notebook command mark_lines: a list of written lines judged as one
// piece of working, without any page or notebook of the user's.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/marking/marker_records.h"
#include "app/service/command_runner.h"

namespace kelvra::app {

// One element of `lines`: {text, joined, drawn}; none without a text.
std::optional<WrittenLine> read_written_line_arg(const nlohmann::json& line);

// {lines, marker, questions} of the group's marking.
Task<CommandAnswer> mark_lines_command(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app
