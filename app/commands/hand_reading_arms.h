#pragma once

// The runner's arm of read_hand (app/providers/row_reading.h), with the
// readers of its arguments.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/page_marking_json.h"
#include "app/providers/row_reading.h"
#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// The `strokes` of a `read_hand` argument object, read with the limits of
// marking_read_row_strokes; invalid_request "Supply the strokes of the row."
// when the key is missing or the strokes break a limit.
Result<std::vector<HandStroke>> read_hand_strokes(const nlohmann::json& args);

// The record, or the strokes' invalid_request "Supply the strokes of the
// row.".
Result<HandRowArguments> read_hand_row_arguments(const nlohmann::json& args);

// read_hand keeps nothing: the row is read with the service's provider
// settings, which the service handle keeps alive for the whole reading, or
// by the account's service. Nothing is sent when the arguments are refused.
Task<CommandAnswer> read_hand_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app
