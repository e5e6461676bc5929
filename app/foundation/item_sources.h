#pragma once

// Where a newly accepted item version says it came from, as the item
// commands of several families record it: the sources the draft's review
// batch read, or a draft version of the text typed for it. Nothing is
// written; a new draft version joins the pending change the caller stores
// or drops.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/store/document_change.h"

namespace kelvra::app {

class ReviewRequest;

// The sources of every item the review batch read from the current draft,
// in batch order, a value equal to one already taken skipped; items without
// a `sources` array add nothing. stale_draft "The original reading changed.
// Review it again." unless the request's `baseDraftId` is the current
// draft's id (`base_draft_id`: its `baseDraftId` when it is text);
// invalid_request "Prepare the source reading." without a batch.
Result<std::vector<nlohmann::json>> sources_from_draft_reading(const MathDocumentState& state,
                                                               const std::optional<std::string>& base_draft_id);

// A new typed draft version of the request's `text` (empty unless a text)
// added to `change`, and the one source {draftVersionId, kind "typed"}
// naming it.
std::vector<nlohmann::json> record_typed_draft_source(const MathDocumentState& state, std::string text,
                                                      MathDocumentChange& change);

// The sources an accepted version records, by the first rule that applies:
// a replaced version's own; none when the request derives the item
// (`derived`: the family's derivation members, one of them counting); with
// `fromDraft` exactly true the draft reading's (sources_from_draft_reading);
// otherwise the one typed source of a new draft version added to `change`.
Result<std::vector<nlohmann::json>> collect_accepted_item_sources(const MathDocumentState& state,
                                                                  const ReviewRequest& request, const Item* replaced,
                                                                  bool derived, MathDocumentChange& change);

}  // namespace kelvra::app
