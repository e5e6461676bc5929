#pragma once

// The context of a scalar item as commands describe it: loose members of the
// command (`domain`, `givenValues`, `evaluationArgument`, `assumptions`,
// `targetSymbolId`; any other member is ignored) turned into a new, checked
// `Context` version. When an item's text changes, the previous context is
// carried over to the new text first, keeping only the choices that still
// name a symbol of it.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "core/expr.h"
#include "core/parser/item_reader.h"

namespace kelvra::app {

// The symbol ids set aside as the counter of a periodic solution (the
// integer k, n or m of x = π/4 + kπ), which is never the letter a student
// solves for: at most one, the first symbol named k, n or m when the item
// has exactly one other symbol and is read, under a fresh computation
// budget, as the solutions of an equation in it (a trigonometric equation at
// a special value, a product set to zero, or a written solution line).
// Otherwise the empty list, and every scalar symbol stays a candidate
// target. Never fails.
std::vector<std::string> periodic_set_aside_symbols(const core::ScalarItem& item);

// The context inputs for the request item's new text: its `previousContext`
// (none or null: an empty object) with the target kept only when a symbol of
// the new text still has it (a function definition always targets its
// argument), the evaluation argument dropped when the target changed, and
// given values kept only for scalar symbols of the new text other than the
// target; then every member of `explicit_inputs` (when an object) laid over.
// When the text does not read, the previous context is kept as it was. The
// text is the explicit inputs' `text`, else the request item's; the letters
// are read under the request item's `scopeId`. A `previousContext` that is
// neither an object nor null is invalid_data.
Result<nlohmann::json> merge_context_inputs(const nlohmann::json& request_item, const nlohmann::json& explicit_inputs);

// A new context version (fresh id, no parent) for the read item in the given
// notebook and scope, from the context inputs. Choices that contradict the
// item (an order relation over the complex numbers, a target outside the
// item or other than a function's argument, a given value for a symbol that
// is absent, not a scalar, the target, or given twice) are invalid_request;
// members of the wrong JSON form are invalid_data. The first failure in
// the order domain, target, given values, evaluation argument, assumptions
// is answered. Assumptions are not looked up here.
Result<Context> read_context_inputs(std::string_view notebook_id, std::string_view scope_id,
                                    const core::ScalarReading& reading, const nlohmann::json& inputs);

// The reading of an item already in a context: the item's meaning with the
// context's symbols, for checking a changed context of that item.
core::ScalarReading scalar_reading_in_context(const core::ScalarItem& meaning, const Context& context);

// {"id": "scalar-v1", "version": 1}: the family of every scalar meaning.
const nlohmann::json& scalar_meaning_family();

// {"family": <the scalar family>, "payload": <item_value>}: a meaning whose
// payload is a scalar item written as a value.
nlohmann::json scalar_meaning_of_payload(nlohmann::json item_value);

// The item's interpretation record: its scalar meaning with the item's JSON
// as the payload.
nlohmann::json scalar_context_meaning_value(const core::ScalarItem& item);

}  // namespace kelvra::app
