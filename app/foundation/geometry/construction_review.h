#pragma once

// The review of a construction as the person wants it: its title, driving
// parameters and their current values, its objects and the shared group its
// expressions may use. The review checks everything, makes one item version
// per object and the next construction and document versions, evaluates the
// objects, and answers what accepting would store; it stores nothing.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/geometry_item_request.h"
#include "app/json/math_document_json.h"
#include "app/json/question_context_json.h"
#include "app/store/document_change.h"
#include "core/budget.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// A construction's title has at most this many characters once trimmed.
inline constexpr std::size_t kConstructionTitleCharactersMax = 120;

// A construction request read once. Each key the review reads itself is kept
// only when it has the JSON type named; a key of any other type counts as
// absent. The keys the shared checks read (baseDocumentId, constructionRef,
// scopeRef, scope, measurement, givenValues and the group's title) are read
// by them from `request`.
struct ConstructionReviewRequest {
  GeometryItemRequest request;  // the whole request
  std::optional<std::string> title;
  std::optional<core::JsonBox> parameters;      // an array
  std::optional<core::JsonBox> current_values;  // an object
  std::optional<core::JsonBox> objects;         // an array
  std::optional<std::string> remove_object_id;
};

// Never fails: a request that is not an object has none of the keys. The
// review's own keys are taken from the members the request read of them.
ConstructionReviewRequest read_construction_review_request(const GeometryItemRequest& request);

// What the front end shows (keys sorted): `construction` (the new version),
// `evaluation` (one entry per object), `objects` ({id, label, constructor},
// every expression in its function-expression form) and `symbols` (the shared
// context's symbols as the review leaves them).
using ConstructionReview = core::JsonBox;

struct ReviewedConstruction {
  // The object items, the construction version, the next document, the
  // geometry selection and the shared group's records.
  MathDocumentChange edit;
  ConstructionReview review;
};

// Reviews the request against the input; one budget covers every exact step
// and is started by the caller. The first failure ends the review.
Result<ReviewedConstruction> geometry_review_construction(const MathDocumentState& input,
                                                          const ConstructionReviewRequest& request,
                                                          core::ComputationBudget& budget);

// The first reference whose itemId is `item_id`, else none.
const ItemRef* find_member_ref_by_item_id(std::string_view item_id, const std::vector<ItemRef>& refs);

}  // namespace kelvra::app
