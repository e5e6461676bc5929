#pragma once

// What the function and geometry workspace shows of one function item or one
// construction: the recorded version, its exact analysis or evaluation, the
// curves to draw, the inputs it was computed from, and whether the current
// document still lists it.

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/geometry_answers.h"
#include "app/json/geometry_item_request.h"

namespace kelvra::app {

// The request's `item` (present and not null) reads that function item; a
// function that does not resolve is answered as unavailable with the reason,
// not refused. Otherwise its `constructionRef` reads that construction, with
// curves over `bounds`. Runs under a budget of its own. Where the read is
// written, its text is held to the response limit.
Result<GeometryRead> read_function_or_construction(const MathDocumentState& input, const GeometryItemRequest& request);

}  // namespace kelvra::app
