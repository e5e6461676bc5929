#pragma once

// The arguments of extract_pages and list_page_extractions, read once
// where the command arrives. Reading never fails: the store refuses a
// missing or unusable member in its own words and in the order of its
// checks.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kelvra::app {

struct PageExtractionListRequest {
  // "notebookId", "pageVersionId" and "extractionId" when they are text.
  std::optional<std::string> notebook_id;
  std::optional<std::string> page_version_id;
  std::optional<std::string> extraction_id;
  // "beforeRowId" when it is a whole number (one past the signed range is
  // the newest bound): the row the list starts below; the newest otherwise.
  std::int64_t before_row_id = 0;
};

// The record of `arguments`; arguments that are not an object name nothing.
PageExtractionListRequest read_page_extraction_list_request(const nlohmann::json& arguments);

// The notebook command envelope of extract_pages.
struct ExtractPagesRequest {
  // "commandId" and "notebookId" when they are text.
  std::optional<std::string> command_id;
  std::optional<std::string> notebook_id;
  // "expectedRevision" when it is a whole number 0 or more written as an
  // integer.
  std::optional<std::uint64_t> expected_revision;
  // The payload's "pageVersionIds" when the payload is an object and they
  // are a list of texts.
  std::optional<std::vector<std::string>> page_version_ids;
  // The payload's "force" given as true.
  bool force = false;
};

ExtractPagesRequest read_extract_pages_request(const nlohmann::json& arguments);

}  // namespace kelvra::app
