#include "app/group_links/linked_review.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/member.h"

namespace kelvra::app {

Result<std::optional<ScopeRef>> read_reviewed_shared_group(const MathDocumentState& state,
                                                           const ReviewRequest& request) {
  if (!request.shared_group) return std::optional<ScopeRef>{};
  const std::optional<ScopeRef>& group = *request.shared_group;
  if (!group) return std::unexpected(invalid_data_error());
  if (!state.document ||
      std::ranges::find(state.document->algebra_scopes, *group) == state.document->algebra_scopes.end()) {
    return std::unexpected(invalid_request_error("Select a current shared group."));
  }
  return group;
}

Result<std::vector<const nlohmann::json*>> reviewed_binding_elements(const ReviewRequest& request) {
  std::vector<const nlohmann::json*> elements;
  if (!request.bindings) return elements;
  const nlohmann::json& listed = *request.bindings;
  if (!listed.is_array()) return std::unexpected(invalid_data_error());
  elements.reserve(listed.size());
  for (const nlohmann::json& element : listed) elements.push_back(&element);
  return elements;
}

Result<std::optional<std::string>> read_typed_input_text(const nlohmann::json& value, std::string_view not_text,
                                                         core::MathOutcome<std::string> (*canonical)(std::string_view)) {
  if (value.is_null()) return std::optional<std::string>{};
  if (!value.is_string()) return std::unexpected(invalid_request_error(not_text));
  const std::string& text = value.get_ref<const std::string&>();
  if (text.empty()) return std::optional<std::string>{};
  core::MathOutcome<std::string> read = canonical(text);
  if (!read) return std::unexpected(math_error_to_app_error(read.error()));
  return std::optional<std::string>(std::move(*read));
}

nlohmann::json copied_value_record(const nlohmann::json& source_value, const std::string& value) {
  return core::json_object_of("source", source_value, "value", value);
}

Result<nlohmann::json> check_reviewed_base_document(const MathDocumentState& state, const ReviewRequest& request) {
  nlohmann::json current = state.document ? nlohmann::json(state.document->id) : nlohmann::json(nullptr);
  if (request.base_document_id && *request.base_document_id != current) {
    return std::unexpected(new_app_error("stale_document", "Review the current notebook."));
  }
  return current;
}

}  // namespace kelvra::app
