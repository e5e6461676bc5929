#pragma once

// A command that edits the math document, read once where it arrives: what
// the router chooses the applying family by and the document version the
// command was reviewed on, beside the command's payload, from which the
// family that applies it reads the record of its own command (each family
// refuses a member at its own step and in its own words). Reading never
// fails.

#include <initializer_list>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/json/argument_codecs.h"
#include "core/json/json_box.h"

namespace kelvra::app {

class DocumentCommand {
 public:
  DocumentCommand() = default;
  // The record of a notebook command envelope, whose payload it keeps (as
  // read_document_command reads it). Not explicit, so that an envelope
  // written out as JSON, or as a braced list read as the library reads one,
  // stands where the command is asked for.
  DocumentCommand(nlohmann::json envelope);
  DocumentCommand(std::initializer_list<nlohmann::detail::json_ref<nlohmann::json>> envelope);

  // The envelope's "payload" as received (null when it gives none): the
  // members of the command, read by the family that applies it.
  core::JsonBox payload;
  // "family" and "profile" of the payload when they are text: a logic
  // command, and a working step's family.
  std::optional<std::string> family;
  std::optional<std::string> profile;
  // Whether the payload gives "constructionRef" at all: a step on a
  // construction.
  bool names_construction = false;
  // "baseDocumentId" of the payload when it is given at all, with its text
  // when it is one.
  std::optional<core::JsonGiven<std::string>> base_document_id;
};

// The record of a notebook command envelope, whose payload it keeps.
DocumentCommand read_document_command(nlohmann::json arguments);

// The command whose payload is `payload`: a command one family builds to
// hand on to another.
DocumentCommand document_command_of_payload(nlohmann::json payload);

}  // namespace kelvra::app
