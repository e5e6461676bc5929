#pragma once

// The reading of a command's arguments that every command shares: a
// required text member and its refusal, worded as the front end shows it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// invalid_request "Missing <key>.", the refusal of a required argument.
AppError missing_argument_error(std::string_view key);

// The text member `key` of an object, or invalid_request "Missing <key>."
// when the value is not an object or the member is absent or not text.
Result<std::string> require_text_field(const nlohmann::json& value, std::string_view key);

// The text member `key` of an object that names a file: empty when the
// value is not an object or the member is absent or no text (a path that
// names nothing). Every command that takes a path reads it here. A text
// holding a NUL is refused with invalid_request `refusal`: no file name holds
// one, and the system reads a path only up to it, so that it would name
// another file than the one asked for.
Result<std::string> read_path_member(const nlohmann::json& value, std::string_view key, std::string_view refusal);

// A record's text member read from `key`, or invalid_request "Missing
// <key>." when it was absent or no text.
Result<std::string> require_text_member(const std::optional<std::string>& member, std::string_view key);

// The member `key` of an object as given (null included), or none when the
// value is not an object or the member is absent.
std::optional<nlohmann::json> given_member(const nlohmann::json& value, std::string_view key);

// A record's member kept as given when it was given at all, else null.
const nlohmann::json& json_given_or_null(const std::optional<nlohmann::json>& member);
const nlohmann::json& json_given_or_null(const std::optional<core::JsonBox>& member);

// The texts of a list of texts; none for any other value.
std::optional<std::vector<std::string>> read_text_list(const nlohmann::json& value);

}  // namespace kelvra::app
