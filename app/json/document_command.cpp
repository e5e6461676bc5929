/*
 * Reads a command envelope into its record: the payload is moved out of the envelope, the members
 * used for routing are looked up in it, and it then moves whole into the record. Both converting
 * constructors delegate to the same reader.
 */
#include "app/json/document_command.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/member_lookups.h"

namespace kelvra::app {

DocumentCommand::DocumentCommand(nlohmann::json envelope)
    : DocumentCommand(read_document_command(std::move(envelope))) {}

DocumentCommand::DocumentCommand(std::initializer_list<nlohmann::detail::json_ref<nlohmann::json>> envelope)
    : DocumentCommand(read_document_command(nlohmann::json(envelope))) {}

DocumentCommand read_document_command(nlohmann::json arguments) {
  nlohmann::json* payload = arguments.is_object() ? &arguments : nullptr;
  if (payload != nullptr) {
    auto found = arguments.find("payload");
    payload = found != arguments.end() ? &*found : nullptr;
  }
  return document_command_of_payload(payload != nullptr ? std::move(*payload) : nlohmann::json());
}

DocumentCommand document_command_of_payload(nlohmann::json payload) {
  DocumentCommand command;
  command.family = core::json_optional_text(payload, "family");
  command.profile = core::json_optional_text(payload, "profile");
  command.names_construction = core::json_member(payload, "constructionRef") != nullptr;
  if (const nlohmann::json* base = core::json_member(payload, "baseDocumentId")) {
    // A base id of 7 gives a present record with null false and no value, so it stays distinct
    // from an absent one.
    command.base_document_id = core::JsonGiven<std::string>{
        .null = base->is_null(), .value = base->is_string() ? std::optional(base->get<std::string>()) : std::nullopt};
  }
  // Moved last, since the lookups above read payload and base points into it.
  command.payload = std::move(payload);
  return command;
}

}  // namespace kelvra::app
