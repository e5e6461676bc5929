#include "app/foundation/integers/sources.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/foundation/item_sources.h"
#include "core/integers/integer_text.h"

namespace kelvra::app {

Result<std::vector<nlohmann::json>> prepare_integer_item_sources(const MathDocumentState& workspace,
                                                                 const IntegerReviewRequest& request,
                                                                 const Item* replaced, MathDocumentChange& change) {
  if (core::json_given_not_null(request.source_value)) return std::vector<nlohmann::json>{};
  if (replaced != nullptr) return replaced->sources;
  if (request.from_draft.value_or(false)) return sources_from_draft_reading(workspace, request.base_draft_id);
  return record_typed_draft_source(workspace, request.text.value_or(std::string()), change);
}

Result<std::optional<std::string>> read_integer_input_value(const nlohmann::json& value) {
  if (value.is_null()) return std::optional<std::string>{};
  if (!value.is_string()) return std::unexpected(invalid_request_error("Use exact integer text."));
  const std::string& text = value.get_ref<const std::string&>();
  if (text.empty()) return std::optional<std::string>{};
  auto canonical = core::integers_parse_integer(text);
  if (!canonical) return std::unexpected(math_error_to_app_error(canonical.error()));
  return std::optional<std::string>(std::move(*canonical));
}

}  // namespace kelvra::app
