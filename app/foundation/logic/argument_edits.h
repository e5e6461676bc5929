#pragma once

// An argument is a logic proof: a signature, premises, an optional goal and
// a proof tree that starts as an empty root block. Arguments are made from
// typed formulas, or from the rows of a prepared review, each row becoming a
// premise, the goal, a plain formula, text kept without a formal reading, or
// nothing.

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/logic_request.h"
#include "app/json/math_document_json.h"
#include "app/store/document_change.h"

namespace kelvra::app {

// create_logic_proof: one formula item per entry of the request's `premises`
// and for its `goal` (absent or null: none), and a new argument over them in
// a new context made from `signature`, selected afterwards.
Result<void> create_logic_argument(const MathDocumentState& state, const LogicRequest& request,
                                   Document& document, MathDocumentChange& change);

// accept_math_items of the logic family: the prepared review's rows with the
// request's `choices` laid over them by position; an argument is made when a
// row is a premise or the goal or the request's `argument` is true, else the
// last item of the document is selected. The document records the review.
Result<void> accept_logic_review(const MathDocumentState& state, const LogicRequest& request,
                                 Document& document, MathDocumentChange& change);

}  // namespace kelvra::app
