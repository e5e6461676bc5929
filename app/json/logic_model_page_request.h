#pragma once

// The arguments of a page of a notebook's logic models, read once at the
// command's edge. Reading never fails: the store refuses a missing notebook
// in its own words, and a cursor it cannot use starts at the newest model.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace kelvra::app {

struct LogicModelPageRequest {
  // "notebookId" when it is text.
  std::optional<std::string> notebook_id;
  // "cursor" when it is a whole number 0 or more: the row the page starts
  // below when it is more than 0.
  std::optional<std::uint64_t> cursor;
};

// The record of `arguments`; arguments that are not an object name nothing.
LogicModelPageRequest read_logic_model_page_request(const nlohmann::json& arguments);

}  // namespace kelvra::app
