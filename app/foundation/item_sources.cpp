/*
 * Decides which sources an accepted item version records. `collect_accepted_item_sources` picks
 * one rule and hands over to one of the two functions above it where needed: one gathers what the
 * review batch read, the other makes a new draft version. Of these paths, the typed one alone adds
 * to `change`.
 */
#include "app/foundation/item_sources.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "app/document/ids.h"
#include "app/json/review_request.h"
#include "core/json/member.h"

namespace kelvra::app {

Result<std::vector<nlohmann::json>> sources_from_draft_reading(const MathDocumentState& state,
                                                               const std::optional<std::string>& base_draft_id) {
  // A missing id is refused like an outdated one. This comes before the batch check, so a stale
  // request gets `stale_draft` even when there is no batch.
  if (!base_draft_id || *base_draft_id != state.current_draft.id) {
    return std::unexpected(new_app_error("stale_draft", "The original reading changed. Review it again."));
  }
  if (!state.batch) return std::unexpected(invalid_request_error("Prepare the source reading."));
  std::vector<nlohmann::json> sources;
  for (const nlohmann::json& item : state.batch->items) {
    const nlohmann::json* listed = core::json_member(item, "sources");
    if (listed == nullptr || !listed->is_array()) continue;
    for (const nlohmann::json& source : *listed) {
      // Whole JSON values are compared: A, B, A gives A, B, while two sources that share an id but
      // differ in another member both stay.
      if (std::ranges::find(sources, source) == sources.end()) sources.push_back(source);
    }
  }
  return sources;
}

std::vector<nlohmann::json> record_typed_draft_source(const MathDocumentState& state, std::string text,
                                                      MathDocumentChange& change) {
  DraftVersion draft{new_uuid_text(), state.notebook_id, std::nullopt, std::move(text), input_origin::Typed{}};
  // The source copies the draft's id, so it must be built before the draft is moved into `change`.
  std::vector<nlohmann::json> sources{core::json_object_of("draftVersionId", draft.id, "kind", "typed")};
  change.draft_versions.push_back(std::move(draft));
  return sources;
}

Result<std::vector<nlohmann::json>> collect_accepted_item_sources(const MathDocumentState& state,
                                                                  const ReviewRequest& request, const Item* replaced,
                                                                  bool derived, MathDocumentChange& change) {
  // A replaced version wins even when the request also derives the item or asks for the draft.
  if (replaced != nullptr) return replaced->sources;
  if (derived) return std::vector<nlohmann::json>{};
  if (request.from_draft) return sources_from_draft_reading(state, request.base_draft_id);
  // A request without text still gets a draft version, with empty text.
  return record_typed_draft_source(state, request.text.value_or(std::string()), change);
}

}  // namespace kelvra::app
