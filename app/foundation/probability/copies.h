#pragma once

// A new, self-contained probability model prepared from an existing item
// for the student to keep: a conditioned or grouped copy of a probability
// item's model, or a counting item's construction wrapped, unchanged, as the
// sample space of a specification with no law yet. Nothing is stored; the
// answer carries the specification, its input values, ready local bindings
// for them and where the model came from.

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/item_request.h"

namespace kelvra::app {

// The copy of the request's item (`item`; `mode` "conditioned" or "grouped"
// and `given` for a probability source) under a two-second budget of its
// own. A counting source answers {bindings, sourceModel, specification (law
// null, no events or variables, experiment ""), values (its parameter
// values)}; a probability source the engine's copy answer with `bindings`
// and `sourceModel` set. `bindings` holds one local binding per value, in
// byte-wise order of the input ids, `value` null where the value record has
// none; `sourceModel` is {given, item (the source's reference), mapping,
// mode}, null where absent. Refusals: the item lookup; the counting or
// probability reader's refusals, the item of any other family refused by
// the probability reader; invalid_request "Missing mode."; the copy
// engine's failures; invalid_request "Missing copied values.".
Result<nlohmann::json> build_probability_copy(const MathDocumentState& workspace, const ItemRequest& request);

}  // namespace kelvra::app
