#pragma once

// The arguments of the reads of a notebook's mathematical records
// (read_math_item, list_math_items, read_working_step, list_working_steps),
// read once at the command's edge. Reading never fails: each read refuses a
// member at its own step and in its own words.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/json/review_load_request.h"

namespace kelvra::app {

// The reads themselves, one per command: read_math_item, list_math_items,
// read_working_step and list_working_steps.
enum class MathRecordsRead { read_item, list_items, read_step, list_steps };

struct MathRecordsRequest {
  // "notebookId", "versionId" and "itemId": the item version an item read
  // names.
  ItemVersionArguments ids;
  // "stepId" and "documentId" when they are text.
  std::optional<std::string> step_id;
  std::optional<std::string> document_id;
  // "cursor" when it is a whole number 0 or more, else 0: where a listing's
  // page starts.
  std::uint64_t cursor = 0;
};

// The record of `arguments`; arguments that are not an object name nothing.
MathRecordsRequest read_math_records_request(const nlohmann::json& arguments);

}  // namespace kelvra::app
