#pragma once

// One operation on a declared real function or on a construction, answered
// as a self-describing record (GeometryOperationAnswer): the request
// repeated, the captured inputs the answer rests on, the engine's result and
// whether that result is exact. Function operations plot, tabulate, analyse, invert, evaluate and solve
// f(x) = level in a window; construction operations measure, intersect, list
// the document's connections and evaluate the whole construction. Nothing is
// written: the caller writes the record where it stores, caches or sends it.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/geometry_answers.h"
#include "app/json/geometry_item_request.h"
#include "core/budget.h"

namespace kelvra::app {

// An operation request read once. A required text holds its "Missing <key>."
// refusal until an operation that needs it looks at it; the keys read as
// values (the request's input, level, window and rows) are kept as sent in
// the request and read when the operation runs, under its budget.
struct GeometryOperationRequest {
  GeometryItemRequest request;  // the whole request, echoed as `arguments`
  bool function_path = false;  // `item` present and not null
  Result<std::string> operation;
  bool onto_declared_codomain = false;  // only the JSON value true
  Result<std::string> object_id;
  std::optional<std::string> second_object_id;  // absent unless text
  Result<std::string> selector;
  Result<std::string> first;
  Result<std::string> second;
  std::string branch = "lower";  // the request's text, else "lower"
};

// Never fails: what is missing or of the wrong type is refused by the
// operation that reads it.
// Its own members are taken from those the request read of them.
GeometryOperationRequest read_geometry_operation_request(const GeometryItemRequest& request);

// The operation's answer. A request whose `item` is present and not null
// runs a function operation ("real-functions-v1"), any other a construction
// operation ("euclidean-plane-v1"). The capture's refusals come first; then
// invalid_request "Missing operation.", "Choose a function operation." or
// "Choose a construction operation." (a construction is evaluated before its
// operation's name is looked at); each operation's own refusals; engine
// failures with the engine's code and message. Where the answer is written,
// a record over the response limit is result_limit. All work is charged to
// `budget`.
Result<GeometryOperationAnswer> run_geometry_operation(const MathDocumentState& input,
                                                       const GeometryItemRequest& request,
                                                       core::ComputationBudget& budget);

}  // namespace kelvra::app
