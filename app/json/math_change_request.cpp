/*
 * Turns a command's JSON arguments into a MathChangeRequest by member lookups: the notebook id
 * comes from the arguments, the rest from their payload. The text members are filled first; value,
 * parameter and domain follow, each under its own presence test, so an absent member leaves its
 * outer optional empty while a present but unreadable one fills it around an empty inner value.
 */
#include "app/json/math_change_request.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/member.h"
#include "core/value_json/rational_json.h"
#include "core/wire/math_result_json.h"

namespace kelvra::app {

namespace {

std::optional<core::BoundedRational> rational_of(const nlohmann::json& value) {
  auto read = core::wire_read_rational_struct_value(value);
  return read ? std::optional<core::BoundedRational>(std::move(*read)) : std::nullopt;
}

}  // namespace

MathChangeRequest read_math_change_request(const nlohmann::json& arguments) {
  const nlohmann::json& payload = core::json_member_or_null(arguments, "payload");
  MathChangeRequest request{
      .notebook_id = core::json_optional_text(arguments, "notebookId"),
      .math_revision_id = core::json_optional_text(payload, "mathRevisionId"),
      .draft_version_id = core::json_optional_text(payload, "draftVersionId"),
      .expression = core::json_optional_text(payload, "expression"),
      .candidate_id = core::json_optional_text(payload, "candidateId"),
      .value = std::nullopt,
      .parameter = std::nullopt,
      .domain = std::nullopt,
  };
  if (const nlohmann::json* value = core::json_member(payload, "value")) {
    // JSON null gives null = true and no rational; a value that does not read gives null = false
    // and no rational, so the two stay distinct.
    request.value = core::JsonGiven<core::BoundedRational>{
        .null = value->is_null(), .value = value->is_null() ? std::nullopt : rational_of(*value)};
  }
  if (const nlohmann::json* parameter = core::json_member(payload, "parameter")) {
    request.parameter = rational_of(*parameter);
  }
  if (const nlohmann::json* domain = core::json_member(payload, "domain")) {
    std::optional<core::Domain> read;
    // A variant name as text, or the one-entry object {"complex": null}.
    if (domain->is_string() || domain->is_object()) {
      // A number or an array skips this parse, yet the assignment below still marks the domain as
      // given, with none inside.
      if (auto parsed = core::wire_read_domain_value(*domain)) read = *parsed;
    }
    request.domain = read;
  }
  return request;
}

}  // namespace kelvra::app
