/*
 * Each argument has its own lookup, so an unusable cursor does not cost the notebook id, nor the
 * reverse.
 */
#include "app/json/logic_model_page_request.h"

#include "core/json/member_lookups.h"

namespace kelvra::app {

LogicModelPageRequest read_logic_model_page_request(const nlohmann::json& arguments) {
  return LogicModelPageRequest{core::json_optional_text(arguments, "notebookId"),
                               core::json_as_unsigned(core::json_member_or_null(arguments, "cursor"))};
}

}  // namespace kelvra::app
