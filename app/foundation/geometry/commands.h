#pragma once

// The notebook commands that change function items and constructions, and
// the two reviews that answer without changing anything. A command is turned
// into one change of the math document: the reviewer of its kind builds it,
// the links it touches are settled, the document's item limit is held and
// the connection graph of the edited document must build. Nothing is stored
// here; the notebook command applier stores the change.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/foundation/geometry/construction_review.h"
#include "app/json/document_command.h"
#include "app/json/geometry_item_request.h"
#include "app/store/document_change.h"
#include "core/budget.h"

namespace kelvra::app {

// The `values` of a set_geometry_inputs payload, read once where the
// command arrives: every entry in ascending byte order of its key, which
// decides which of several bad entries is reported.
struct GeometryInputValues {
  std::vector<std::pair<std::string, nlohmann::json>> entries;
};

// invalid_request "Supply the exact input values." when `values` is not an
// object.
Result<GeometryInputValues> read_geometry_input_values(const GeometryItemRequest& request);

// The construction review request that a change of inputs amounts to: the
// construction named by the payload must be current; a "@object:<id>:x|y"
// key moves a free point, a parameter's id or name sets its current value,
// a shared symbol's id or name becomes a given value of the group's context.
// The answer is the payload's construction review with its objects, its
// current values and, when a shared symbol was named, its given values
// replaced.
Result<ConstructionReviewRequest> geometry_input_review_request(const MathDocumentState& input,
                                                                const GeometryItemRequest& payload,
                                                                core::ComputationBudget& budget);

// review_function_specification reviews the payload as a function
// specification; every other name reviews it as a construction. The review
// answer alone is returned, under a fresh budget; the edit it came with is
// dropped and nothing is settled.
Result<nlohmann::json> review_function_or_construction(const MathDocumentState& input,
                                                       const GeometryItemRequest& payload, std::string_view name);

// accept_function_specification, accept_geometry_construction,
// remove_geometry_object, set_geometry_inputs, branch_geometry_construction
// and append_working_step, each read once, by its name, into the record its
// steps take (append_working_step: an operation on a function item or a
// construction kept as a working step, with the operation's answer as its
// evidence; at most 100 steps a document): the change to store, or the first
// refusal. Only the command's payload is read. Any other name is invalid_request "This function or
// construction edit is unavailable.".
Result<MathDocumentChange> apply_geometry_command(std::string_view name, const DocumentCommand& command,
                                                  MathDocumentState input, core::ComputationBudget& budget);

// The same under a budget started for this call alone.
Result<MathDocumentChange> apply_geometry_command_with_budget(std::string_view name, const DocumentCommand& command,
                                                              MathDocumentState input);

}  // namespace kelvra::app
