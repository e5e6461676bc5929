#pragma once

// A family's document commands as one typed value: each command a family
// applies is read, once, into its own record (an alternative of the family's
// `std::variant`), by its row of the family's table from its name; the family
// then applies the record by `std::visit`, so no step below the reading tells
// a command by its name again.

#include <optional>
#include <span>
#include <string_view>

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

// The visitor made of one callable per alternative.
template <typename... Arms>
struct CommandArms : Arms... {
  using Arms::operator()...;
};

}  // namespace kelvra::app
