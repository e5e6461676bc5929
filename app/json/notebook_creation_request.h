#pragma once

// The arguments of create_notebook, read once at the command's edge, and
// the payload of rename_notebook, which names its title the same way.
// Reading never fails: the store refuses a missing title in its own words,
// and a notation it has no row for writes in the source notation.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace kelvra::app {

struct NotebookCreationRequest {
  // "title" and "notation" when they are text.
  std::optional<std::string> title;
  std::optional<std::string> notation;
};

// The record of `arguments`; arguments that are not an object name nothing.
NotebookCreationRequest read_notebook_creation_request(const nlohmann::json& arguments);

}  // namespace kelvra::app
