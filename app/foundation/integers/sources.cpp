/*
 * Picks the source list for an integer item version through a chain of early returns, and reads a
 * typed input by handing the integer parser to a shared text reader. The pending change reaches
 * just the last step of the chain, so the earlier outcomes leave it as it was.
 */
#include "app/foundation/integers/sources.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/foundation/item_sources.h"
#include "app/group_links/linked_review.h"
#include "core/integers/integer_text.h"

namespace kelvra::app {

Result<std::vector<nlohmann::json>> prepare_integer_item_sources(const MathDocumentState& workspace,
                                                                 const IntegerReviewRequest& request,
                                                                 const Item* replaced, MathDocumentChange& change) {
  // Checked before the replaced item: a request with both a source value and a replaced item gets
  // an empty list, not the old sources.
  if (core::json_given_not_null(request.source_value)) return std::vector<nlohmann::json>{};
  if (replaced != nullptr) return replaced->sources;
  if (request.from_draft.value_or(false)) return sources_from_draft_reading(workspace, request.base_draft_id);
  return record_typed_draft_source(workspace, request.text.value_or(std::string()), change);
}

Result<std::optional<std::string>> read_integer_input_value(const nlohmann::json& value) {
  return read_typed_input_text(value, "Use exact integer text.", core::integers_parse_integer);
}

}  // namespace kelvra::app
