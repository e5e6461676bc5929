#pragma once

// The reading of the lines of the notebook command mark_lines (its arm,
// app/commands/page_marking_arms.h, judges them as one piece of working,
// without any page or notebook of the user's).

#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "app/marking/marker_records.h"

namespace kelvra::app {

// One element of `lines`: {text, joined, drawn}; none without a text.
std::optional<WrittenLine> read_written_line_arg(const nlohmann::json& line);

}  // namespace kelvra::app
