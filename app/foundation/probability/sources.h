#pragma once

// Where the values and the text of a probability item come from: a value
// copied out of another item's calculation into an input, the sources an
// accepted version records, and a value typed for a local input. The only
// thing written is the draft version a newly typed item records, and that
// joins the pending change the caller stores or drops.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/store/document_change.h"

namespace kelvra::app {

class ReviewRequest;

// The canonical exact text ("3", "1/2", "-2/3") of the value at
// `resultValuePath` of the answer the `sourceValue` {item,
// operationArguments, resultValuePath} names, the operation run again on
// that item version in its own family (find_copied_source_cell). A text
// cell is read as a typed probability value; any other cell must be an
// exact rational {numerator, denominator}. No range is checked here: the
// model check of the review judges the value. Refusals: the cell's; the
// engine's value reader, code and message kept; invalid_data for a cell that
// is no rational (a bare JSON number included).
Result<std::string> resolve_probability_source_value(const MathDocumentState& state,
                                                     const nlohmann::json& source_value);

// The `sources` an accepted version records (collect_accepted_item_sources),
// a `sourceValue`, `sourceModel`, `sourceData` or `guideCase` deriving the
// item.
Result<std::vector<nlohmann::json>> collect_probability_item_sources(const MathDocumentState& state,
                                                                     const ReviewRequest& request, const Item* replaced,
                                                                     MathDocumentChange& change);

// A typed input value: none for null or the empty text; the canonical text
// of an exact value for any other text (the engine's refusals with their
// code and message); invalid_request "Use exact probability text." for every
// other JSON value.
Result<std::optional<std::string>> read_probability_value_text(const nlohmann::json& value);

}  // namespace kelvra::app
