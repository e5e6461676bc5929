#pragma once

// Small lookups that applying a guided case makes in a stored guide and in
// the notebook's current document. A stored guide arrives as JSON, possibly
// from a restored copy, so these read it as it is: a member of the wrong
// kind simply matches nothing, and none of them fails.

#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "app/json/math_document_json.h"
#include "app/json/question_context_json.h"

namespace kelvra::app {

// The first element of `steps` whose `id` equals (as JSON values, an absent
// member counting as null) `step_id`, a payload's `stepId` as given (null
// when absent); null when `steps` is no array or none matches.
const nlohmann::json* guide_find_step_by_id(const nlohmann::json& steps, const nlohmann::json& step_id);

// The same for `cases` and a payload's `caseId`.
const nlohmann::json* guide_find_case_by_id(const nlohmann::json& cases, const nlohmann::json& case_id);

// The first card of `cards` whose `label` equals the chosen case's `label`
// and whose `status` is exactly the text "passed".
const nlohmann::json* guide_find_passed_case_by_label(const nlohmann::json& cards, const nlohmann::json& chosen);

// True unless a document is open and `value`'s `documentId` is a text equal
// to its id: the guide was made against another document (or none).
bool guide_document_differs(const std::optional<Document>& document, const nlohmann::json& value);

// True exactly when `value` names the open document (see above) and that
// document lists the item version `reference`.
bool guide_document_holds_item(const std::optional<Document>& document, const nlohmann::json& value,
                               const ItemRef& reference);

}  // namespace kelvra::app
