#pragma once

// What a notebook command answers, named once for the service, the relay
// and the command edge alike.

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"

namespace kelvra::app {

// A command's answer. It may carry stored records as prepared texts
// (core/json/format.h: the record's text in a binary value, written
// verbatim by the reply writer), so a long page of records is answered
// without parsing them: list_probability_runs does, an investigation's
// computation answers each member of its reply so, written once for the
// answer and its kept reply alike, and mark_lines each of its marks, written
// once from the marking instead of as a tree walked three times over on its
// way to the page. A caller inside the program that reads such an answer's
// members parses it back first with parse_prepared_json_texts; the page
// sees only JSON text.
using CommandAnswer = Result<nlohmann::json>;

// The answer of a notebook command no arm serves, here or at the account's
// service.
inline AppError unknown_command_error() {
  return new_app_error("unknown_command", "This notebook command is unavailable.");
}

}  // namespace kelvra::app
