#pragma once

// The reviews of the functions and geometry workspace. A review loads the
// notebook's current document with the item version it names under the
// store lock, then checks the proposed function specification or
// construction on a blocking worker under a computation permit taken
// without waiting, and stores nothing. The reads of a construction or a
// function item take the same road. The five commands that change functions
// and constructions take the item edit path, like every other edit of the
// document.

#include <string>
#include <string_view>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/domain_computation_request.h"
#include "app/json/geometry_answers.h"
#include "app/json/geometry_item_request.h"
#include "app/json/item_request.h"
#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
#include "app/store/document_change.h"
#include "app/store/sql.h"

namespace kelvra::app {

// The review input of a functions or geometry request with the request body
// (its proposal) as the foundation reads it: an item named by `versionId` is
// named by `item`.
struct GeometryRequest {
  MathDocumentState input;
  GeometryItemRequest body;
};
Result<GeometryRequest> load_geometry_request(StoreConnection& connection, GeometryReviewRequest request);

// A command that changes constructions (its row's `changes_construction`) must
// leave the sequence, integer, counting and probability items of its
// prepared document the groups their contexts link: the first item whose
// group the document no longer lists, in that order of domains, refuses the
// change with missing_dependency naming the item's domain ("The sequence's
// shared group was removed. Review its bindings." and so on). Other names
// pass unchecked.
Result<void> check_geometry_change_dependents(std::string_view name, const MathDocumentState& state,
                                              const MathDocumentChange& change);

// review_function_specification and review_geometry_construction: the
// review input loaded for the request, and the proposal read from it.
// A raised `stop` ends the review (run_stoppable_review).
Task<CommandAnswer> review_geometry(ServiceHandle service, std::string name, GeometryReviewRequest request,
                                    core::CancelFlag stop = nullptr);

// read_geometry_construction: the construction named by `constructionRef`,
// or the function item named by `item` (or by `versionId`), read with its
// evaluation and curves.
Task<CommandAnswer> read_geometry_construction(ServiceHandle service, GeometryReviewRequest request);

// The read of a function item for read_math_item: the item version is the
// one of the loaded review whose id is `versionId` (invalid_request "Choose a
// recorded function version." when none is), read by reference.
Result<GeometryRead> read_function_item(const MathDocumentState& input, const FunctionItemReadRequest& request);

// read_math_item for a function item: read_function_item on the review
// loaded for it, under a permit taken without waiting.
Task<CommandAnswer> read_function_math_item(ServiceHandle service, FunctionItemReadRequest request);

}  // namespace kelvra::app
