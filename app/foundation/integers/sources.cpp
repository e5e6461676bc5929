#include "app/foundation/integers/sources.h"

#include <algorithm>
#include <utility>

#include "app/store/ids.h"
#include "core/integers/integer_text.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// The sources of every item the batch read from the draft, in order, each
// value once.
std::vector<nlohmann::json> integer_batch_sources(const Batch& batch) {
  std::vector<nlohmann::json> sources;
  for (const nlohmann::json& item : batch.items) {
    const nlohmann::json* listed = core::json_member(item, "sources");
    if (listed == nullptr || !listed->is_array()) continue;
    for (const nlohmann::json& source : *listed) {
      if (std::ranges::find(sources, source) == sources.end()) sources.push_back(source);
    }
  }
  return sources;
}

}  // namespace

Result<std::vector<nlohmann::json>> prepare_integer_item_sources(const MathDocumentState& workspace,
                                                                 const nlohmann::json& request, const Item* replaced,
                                                                 MathDocumentChange& change) {
  if (const nlohmann::json* copied = core::json_member(request, "sourceValue");
      copied != nullptr && !copied->is_null()) {
    return std::vector<nlohmann::json>{};
  }
  if (replaced != nullptr) return replaced->sources;
  if (const nlohmann::json* from_draft = core::json_member(request, "fromDraft");
      from_draft != nullptr && from_draft->is_boolean() && from_draft->get<bool>()) {
    const std::string* base_draft = core::json_text_member(request, "baseDraftId");
    if (base_draft == nullptr || *base_draft != workspace.current_draft.id) {
      return std::unexpected(new_app_error("stale_draft", "The original reading changed. Review it again."));
    }
    if (!workspace.batch) return std::unexpected(invalid_request_error("Prepare the source reading."));
    return integer_batch_sources(*workspace.batch);
  }
  const std::string* text = core::json_text_member(request, "text");
  DraftVersion draft{new_uuid_text(), workspace.notebook_id, std::nullopt, text != nullptr ? *text : std::string(),
                     input_origin::Typed{}};
  std::vector<nlohmann::json> sources{core::json_object_of("draftVersionId", draft.id, "kind", "typed")};
  change.draft_versions.push_back(std::move(draft));
  return sources;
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
