#pragma once

// The arguments of list_page_extractions, read once where the command
// arrives. Reading never fails: the store refuses a missing notebook or page
// version in its own words.

#include <cstdint>
#include <optional>
#include <string>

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

}  // namespace kelvra::app
