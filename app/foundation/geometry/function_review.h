#pragma once

// The review of a proposed real function of one input: a name, a bound
// input, a body (one expression, interval pieces or a measurement of a
// construction), a domain and a codomain. The review checks it against the
// shared group its symbols come from, makes the new item version and the next
// document version, works out the function's properties, and answers what
// accepting would store; it stores nothing.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/geometry_item_request.h"
#include "app/json/geometry_json.h"
#include "app/json/math_document_json.h"
#include "app/store/document_change.h"
#include "core/budget.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// A function request read once. Nothing is refused here: the review refuses
// in its own order (a missing name after a stale replaced item). The keys
// the shared checks read (baseDocumentId, scopeRef, scope, givenValues and
// the group's title) are read by them from `request`; `measurement` is also
// kept there for the group's selection.
struct FunctionSpecificationRequest {
  GeometryItemRequest request;  // the whole request
  std::optional<core::JsonBox> replace_item;  // present and not null
  std::optional<core::JsonBox> measurement;   // present and not null
  std::optional<core::JsonBox> source_item;   // present and not null
  bool from_draft = false;                     // the JSON value true
  // Of `specification`:
  // The required texts, or their refusals ("Missing name.").
  Result<std::string> name;
  Result<std::string> argument;
  std::optional<core::JsonBox> pieces;  // when an array
  // `expression` when the key is present, whatever its value, else `body`;
  // none when both are absent.
  std::optional<core::JsonBox> body;
  core::JsonBox domain;    // null when absent
  core::JsonBox codomain;  // null when absent
};

// Its own members are taken from those the request read of them.
FunctionSpecificationRequest read_function_specification_request(const GeometryItemRequest& request);

// What the front end shows (keys sorted): `analysis` (the function's exact
// properties), `measurement` (or null), `notation` (the display of the
// specification), `scopeRef`, `specification` and `symbols` (the shared
// context's symbols as the review leaves them).
using FunctionSpecificationReview = core::JsonBox;

struct ReviewedFunctionSpecification {
  // The new item version, its sources, the selected item, the next document,
  // the review batch when the function comes from the draft, and the shared
  // group's records.
  MathDocumentChange edit;
  FunctionSpecificationReview review;
};

// Reviews the request against the input; one budget covers every exact step
// and is started by the caller. The first failure ends the review.
Result<ReviewedFunctionSpecification> functions_review_specification(const MathDocumentState& input,
                                                                     const FunctionSpecificationRequest& request,
                                                                     core::ComputationBudget& budget);

// The value when the request comes from the current review batch, else none.
template <typename T>
std::optional<T> filter_from_draft(std::optional<T> value, const FunctionSpecificationRequest& request) {
  if (!request.from_draft) return std::nullopt;
  return value;
}

// A measurement record; invalid_data when it does not read.
Result<Measurement> read_measurement_value(const nlohmann::json& value);

// The document's item version named by the reference `value` (an ItemRef).
Result<const Item*> find_item_by_ref_value(const MathDocumentState& input, const nlohmann::json& value);

}  // namespace kelvra::app
