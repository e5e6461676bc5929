#pragma once

// The payload of an import staging command (begin_data_import,
// write_data_import_chunk, finish_data_import, discard_data_import), read
// once at the command's edge. Reading never fails: each member holds a value
// only when the payload gave a usable one, and the command decides, in its
// own order of checks, what a missing one means.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kelvra::app {

struct DataImportRequest {
  std::optional<std::string> import_id;            // "importId", only a text
  std::optional<std::uint64_t> byte_length;        // "byteLength", a whole number 0 or more
  std::optional<std::string> name;                 // "name", only a text
  std::optional<std::uint64_t> offset;             // "offset", a whole number 0 or more
  std::optional<std::vector<std::uint8_t>> bytes;  // "bytes", only a list of byte values 0 to 255
  std::optional<std::string> sha256;               // "sha256", only a text
};

// The record of `payload`; a payload that is not an object gives nothing.
DataImportRequest read_data_import_request(const nlohmann::json& payload);

// The values of a list of byte values (whole numbers 0 to 255), read in one
// pass; none for any other value.
std::optional<std::vector<std::uint8_t>> read_byte_list(const nlohmann::json& value);

}  // namespace kelvra::app
