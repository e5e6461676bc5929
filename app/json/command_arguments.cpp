/*
 * Takes single members out of a command's JSON arguments, checking the kind of each value before
 * using it. Depending on the reader, a member that is missing or of the wrong kind becomes a
 * "Missing" error, an empty text or none.
 */
#include "app/json/command_arguments.h"

#include <nlohmann/json.hpp>

namespace kelvra::app {

AppError missing_argument_error(std::string_view key) {
  return new_app_error_with_message("invalid_request", "Missing " + std::string(key) + ".");
}

Result<std::string> require_text_field(const nlohmann::json& value, std::string_view key) {
  if (value.is_object()) {
    const auto found = value.find(key);
    if (found != value.end() && found->is_string()) return found->get<std::string>();
  }
  return std::unexpected(missing_argument_error(key));
}

Result<std::string> read_path_member(const nlohmann::json& value, std::string_view key, std::string_view refusal) {
  if (!value.is_object()) return std::string();
  const auto found = value.find(key);
  if (found == value.end() || !found->is_string()) return std::string();
  const std::string& path = found->get_ref<const std::string&>();
  if (path.find('\0') != std::string::npos) return std::unexpected(invalid_request_error(refusal));
  return path;
}

Result<std::string> require_text_member(const std::optional<std::string>& member, std::string_view key) {
  if (member) return *member;
  return std::unexpected(missing_argument_error(key));
}

std::optional<std::vector<std::string>> read_text_list(const nlohmann::json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> list;
  list.reserve(value.size());
  for (const nlohmann::json& text : value) {
    // One entry that is no text rejects the whole list: ["a",1] gives none, while [] gives an
    // empty list, so callers can tell the two apart.
    if (!text.is_string()) return std::nullopt;
    list.push_back(text.get_ref<const std::string&>());
  }
  return list;
}

std::optional<nlohmann::json> given_member(const nlohmann::json& value, std::string_view key) {
  if (!value.is_object()) return std::nullopt;
  const auto found = value.find(key);
  if (found == value.end()) return std::nullopt;
  return *found;
}

const nlohmann::json& json_given_or_null(const std::optional<nlohmann::json>& member) {
  // Static because a reference to it is returned and must outlive the call. The other branch
  // refers into `member`, so the result must not be kept longer than the optional passed in.
  static const nlohmann::json kLeftOut;
  return member ? *member : kLeftOut;
}

const nlohmann::json& json_given_or_null(const std::optional<core::JsonBox>& member) {
  static const nlohmann::json kLeftOut;
  // The first star opens the optional, the second the box inside it.
  return member ? **member : kLeftOut;
}

}  // namespace kelvra::app
