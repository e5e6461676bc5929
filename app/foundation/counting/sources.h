#pragma once

// Where the values and the text of a counting item come from: a value
// copied out of another item's calculation into a parameter, the sources an
// accepted version records, and a value typed for a local parameter. The
// only thing written is the draft version a newly typed item records, and
// that joins the pending change the caller stores or drops.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/store/document_change.h"
#include "app/store/math_document_state.h"

namespace kelvra::app {

// A copied value's path names one cell below the answer's `result`: at
// least "/result/" and at most this many bytes.
inline constexpr std::size_t kCountingSourcePathMinBytes = 8;
inline constexpr std::size_t kCountingSourcePathMaxBytes = 512;

// The canonical nonnegative integer text at `resultValuePath` of the answer
// the `sourceValue` {item, operationArguments, resultValuePath} names: the
// operation is run again on that item version (whatever its family) with
// the arguments' `item` set to it, each run but the registered scalar
// operations under a fresh budget. A cell {status "exact", value} gives its
// value; a text is read as a nonnegative integer; anything else must be an
// exact rational {numerator, denominator} with denominator 1. Refusals in
// order: the item's lookup; "Supply the source operation."; the run's;
// "Missing resultValuePath."; "Choose a bounded result path."; "The selected
// exact value is unavailable."; the engine's integer reader; invalid_data for
// a cell that is no rational; "Choose an exact nonnegative integer.".
Result<std::string> resolve_counting_source_value(const MathDocumentState& state,
                                                  const nlohmann::json& source_value);

// The `sources` an accepted version records, by the first rule that
// applies: a replaced version's own; none when the payload derives the item
// (a `sourceValue`, `sourceModel` or `guideCase` that is present and not
// null); with `fromDraft` exactly true the draft reading's sources (its
// stale_draft and "Prepare the source reading." refusals); otherwise the one
// typed source of a new draft version added to `change`.
Result<std::vector<nlohmann::json>> collect_counting_item_sources(const MathDocumentState& state,
                                                                  const nlohmann::json& payload,
                                                                  const Item* replaced, MathDocumentChange& change);

// A typed parameter value: none for null or the empty text; the canonical
// text of a nonnegative integer for any other text (the engine's refusals
// with their code and message); invalid_request "Use exact counting text."
// for every other JSON value.
Result<std::optional<std::string>> read_counting_value_text(const nlohmann::json& value);

}  // namespace kelvra::app
