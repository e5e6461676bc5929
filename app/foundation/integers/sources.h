#pragma once

// Where the text of a new integer item version came from, and how a typed
// value of a local input is read. Both serve the integer item commands; the
// only thing written is the draft version a newly typed item records, and
// that goes into the pending change the caller stores or drops.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/integers_review_request.h"
#include "app/json/math_document_json.h"
#include "app/store/document_change.h"

namespace kelvra::app {

// The `sources` of the new version, by the first rule that applies: a
// `sourceValue` that is present and not null gives none (the copy is kept in
// the input's `copiedFrom`); a replaced version gives a copy of its own; a
// `fromDraft` of exactly true gives the current review batch's sources, each
// once, in batch order (stale_draft "The original reading changed. Review it
// again." unless `baseDraftId` is the current draft's id; invalid_request
// "Prepare the source reading." without a batch); anything else is newly
// typed: a draft version of the request's `text` (empty unless a text) is
// added to `change` and the one source {draftVersionId, kind "typed"} names
// it.
Result<std::vector<nlohmann::json>> prepare_integer_item_sources(const MathDocumentState& workspace,
                                                                 const IntegerReviewRequest& request,
                                                                 const Item* replaced,
                                                                 MathDocumentChange& change);

// The value typed for a local input: none for null or the empty text; the
// engine's canonical integer text for any other text (its refusals with
// their code and message); invalid_request "Use exact integer text." for
// every other JSON value.
Result<std::optional<std::string>> read_integer_input_value(const nlohmann::json& value);

}  // namespace kelvra::app
