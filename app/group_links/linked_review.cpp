/*
 * Steps that check the parts of a review request and don't depend on the family's binding type, so
 * they are compiled once here while the templates sit in the header. Each reads the request
 * against the current notebook state and answers a value or an error, changing neither. An absent
 * part gives an empty answer, while a part that was sent but is malformed is an error.
 */
#include "app/group_links/linked_review.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "core/json/codec.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

Result<std::optional<ScopeRef>> read_reviewed_shared_group(const MathDocumentState& state,
                                                           const ReviewRequest& request) {
  if (!request.shared_group) return std::optional<ScopeRef>{};
  // Two optionals are nested: the outer one tells whether the key was sent, the inner one whether
  // its value read as a reference.
  const std::optional<ScopeRef>& group = *request.shared_group;
  if (!group) return std::unexpected(invalid_data_error());
  // The document test must come first, because the search dereferences it.
  if (!state.document ||
      std::ranges::find(state.document->connected_scopes, *group) == state.document->connected_scopes.end()) {
    return std::unexpected(invalid_request_error("Select a current shared group."));
  }
  return group;
}

Result<std::vector<const nlohmann::json*>> reviewed_binding_elements(const ReviewRequest& request) {
  if (!request.bindings) return std::vector<const nlohmann::json*>{};
  const nlohmann::json& bindings = **request.bindings;
  const std::optional<std::size_t> count = core::json_array_size(bindings);
  if (!count) return std::unexpected(invalid_data_error());
  std::vector<const nlohmann::json*> elements;
  elements.reserve(*count);
  // The pointers borrow from the request's JSON, so the request must stay alive and unchanged
  // while they are used.
  for (std::size_t index = 0; index < *count; ++index) elements.push_back(&core::json_array_item(bindings, index));
  return elements;
}

Result<std::optional<std::string>> read_typed_input_text(const nlohmann::json& value, std::string_view not_text,
                                                         core::MathOutcome<std::string> (*canonical)(std::string_view)) {
  if (core::json_is_null(value)) return std::optional<std::string>{};
  const std::string* text = core::json_as_text(value);
  if (text == nullptr) return std::unexpected(invalid_request_error(not_text));
  // Empty text counts as no value, like null, and never reaches the canonical reader.
  if (text->empty()) return std::optional<std::string>{};
  core::MathOutcome<std::string> read = canonical(*text);
  if (!read) return std::unexpected(math_error_to_app_error(read.error()));
  return std::optional<std::string>(std::move(*read));
}

const core::JsonRecord<CopiedValueRecord>& json_record(core::JsonType<CopiedValueRecord>) {
  using core::json_field;
  // Built on the first call and shared by later ones, so returning a reference is sound.
  static const core::JsonRecord<CopiedValueRecord> record(
      "CopiedValueRecord", core::JsonUnknownKeys::Skip,
      {json_field<&CopiedValueRecord::source>("source"), json_field<&CopiedValueRecord::value>("value")});
  return record;
}

core::JsonBox copied_value_record(const nlohmann::json& source_value, const std::string& value) {
  return core::write_json_box(CopiedValueRecord{source_value, value});
}

Result<std::optional<std::string>> check_reviewed_base_document(const MathDocumentState& state,
                                                                const ReviewRequest& request) {
  if (!names_current_document(state, request.base_document_id)) {
    return std::unexpected(new_app_error("stale_document", "Review the current notebook."));
  }
  // The id comes from the state, so a request that sent none still learns which document was
  // reviewed.
  return state.document ? std::optional<std::string>(state.document->id) : std::nullopt;
}

}  // namespace kelvra::app
