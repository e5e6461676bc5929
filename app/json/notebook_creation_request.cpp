/*
 * Passes on whatever the optional-text lookup gives for each of the two keys, so nothing is
 * refused here.
 */
#include "app/json/notebook_creation_request.h"

#include "core/json/member_lookups.h"

namespace kelvra::app {

NotebookCreationRequest read_notebook_creation_request(const nlohmann::json& arguments) {
  return NotebookCreationRequest{core::json_optional_text(arguments, "title"),
                                 core::json_optional_text(arguments, "notation")};
}

}  // namespace kelvra::app
