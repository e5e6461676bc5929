#pragma once

// Where the values and the text of a counting item come from: a value
// copied out of another item's calculation into a parameter, the sources an
// accepted version records, and a value typed for a local parameter. The
// only thing written is the draft version a newly typed item records, and
// that joins the pending change the caller stores or drops. A probability
// item finds the value it copies through the same lookup, and every source
// is run in its own family, through the family routes.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/store/document_change.h"
#include "core/json/json_box.h"

namespace kelvra::app {

class ReviewRequest;

// A copied value's path names one cell below the answer's `result`: at
// least "/result/" and at most this many bytes.
inline constexpr std::size_t kCopiedSourcePathMinBytes = 8;
inline constexpr std::size_t kCopiedSourcePathMaxBytes = 512;

// The cell at `resultValuePath` of the answer the `sourceValue` {item,
// operationArguments, resultValuePath} names, as a value copied into another
// item reads it: the operation is run again on that item version (whatever
// its family: probability, counting, integers, sequences, functions and
// geometry, connected or plain algebra) with the arguments' `item` set to
// it, each run but the registered scalar operations under a fresh budget. A
// cell {status "exact", value} gives its value (null when it has none).
// Refusals in order: the item's lookup; "Supply the source operation."; the
// run's; "Missing resultValuePath."; "Choose a bounded result path."; "The
// selected exact value is unavailable.".
Result<core::JsonBox> find_copied_source_cell(const MathDocumentState& state, const nlohmann::json& source_value);

// The canonical nonnegative integer text of that cell: a text is read as a
// nonnegative integer; anything else must be an exact rational {numerator,
// denominator} with denominator 1. Refusals: the cell's; the engine's
// integer reader; invalid_data for a cell that is no rational; "Choose an
// exact nonnegative integer.".
Result<std::string> resolve_counting_source_value(const MathDocumentState& state,
                                                  const nlohmann::json& source_value);

// The `sources` an accepted version records (collect_accepted_item_sources),
// a `sourceValue`, `sourceModel` or `guideCase` deriving the item.
Result<std::vector<nlohmann::json>> collect_counting_item_sources(const MathDocumentState& state,
                                                                  const ReviewRequest& request, const Item* replaced,
                                                                  MathDocumentChange& change);

// A typed parameter value: none for null or the empty text; the canonical
// text of a nonnegative integer for any other text (the engine's refusals
// with their code and message); invalid_request "Use exact counting text."
// for every other JSON value.
Result<std::optional<std::string>> read_counting_value_text(const nlohmann::json& value);

}  // namespace kelvra::app
