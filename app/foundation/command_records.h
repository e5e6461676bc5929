#pragma once

// A family's document commands as one typed value: each command a family
// applies is read, once, into its own record (an alternative of the family's
// `std::variant`), by its row of the family's table from its name; the family
// then applies the record by `std::visit`, so no step below the reading tells
// a command by its name again.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "app/document/document_commands.h"
#include "app/json/document_command.h"
#include "app/json/item_request.h"

namespace kelvra::app {

// One row of a family's table: the command's name, and how its payload is
// read into the family's command value.
template <typename Command>
struct CommandRecordRow {
  std::string_view name;
  Command (*read)(const DocumentCommand& command);
};

// The reader of a row whose record is the payload read by `Read` (a record
// reader of app/json, which never fails), as most rows are.
template <typename Command, typename Record, auto Read>
Command read_payload_into(const DocumentCommand& command) {
  return Record{Read(command.payload)};
}

// The reader of a row whose record is the payload read as an item's request
// (a reader of two forms, so it cannot be named as `Read` above).
template <typename Command, typename Record>
Command read_item_request_into(const DocumentCommand& command) {
  return Record{read_item_request(command.payload)};
}

// The command `name` read by its row of `rows`; none when no row names it
// (each family refuses that in its own words, at its own step).
template <typename Command>
std::optional<Command> read_command_record(std::span<const CommandRecordRow<Command>> rows, std::string_view name,
                                           const DocumentCommand& command) {
  for (const CommandRecordRow<Command>& row : rows) {
    if (row.name == name) return row.read(command);
  }
  return std::nullopt;
}

// The first name that breaks the match of a family's table with the document
// commands `documents`, or an empty name when they match: every command
// chosen for the family by its name alone has a row in the table, or it
// would be served, routed and refused as unknown; and every row names a
// document command that goes to this family by name or to whichever family
// it names, or it is an arm no command reaches. Checked when each family is
// compiled (`static_assert`), against kDocumentCommandRows.
template <typename Command, std::size_t N, std::size_t M>
consteval std::string_view family_table_breach(const CommandRecordRow<Command> (&rows)[N], DocumentFamily family,
                                               const std::array<DocumentCommandRow, M>& documents) {
  for (const DocumentCommandRow& document : documents) {
    if (document.family != family) continue;
    bool found = false;
    for (const CommandRecordRow<Command>& row : rows) found = found || row.name == document.name;
    if (!found) return document.name;
  }
  for (const CommandRecordRow<Command>& row : rows) {
    bool found = false;
    for (const DocumentCommandRow& document : documents) {
      found = found || (document.name == row.name && (!document.family || *document.family == family));
    }
    if (!found) return row.name;
  }
  return {};
}

template <typename Command, std::size_t N>
consteval bool family_table_matches_document_commands(const CommandRecordRow<Command> (&rows)[N],
                                                      DocumentFamily family) {
  return family_table_breach(rows, family, kDocumentCommandRows).empty();
}

// The visitor made of one callable per alternative.
template <typename... Arms>
struct CommandArms : Arms... {
  using Arms::operator()...;
};

}  // namespace kelvra::app
