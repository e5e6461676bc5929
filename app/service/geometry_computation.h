#pragma once

// The tracked computation of the functions and geometry workspace: an
// operation on a function item or a construction (run_math_operation with
// the profile "functions-geometry", or with a `constructionRef`), and the
// preview of a construction while a point is dragged
// (preview_geometry_inputs). Both load the review input of the request,
// wait for a computation permit under the request's id and run on a
// blocking worker; an operation's answer is kept in the service's cache of
// answers under the fingerprint of everything it was computed from, so a
// repeated request is answered without computing again.

#include <cstddef>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "app/document/limits.h"
#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/geometry_item_request.h"
#include "app/service/command_answer.h"
#include "app/service/domain_computations.h"
#include "app/service/notebook_service.h"
#include "core/budget.h"

namespace kelvra::app {

// The shape of the answers kept in the cache; part of every key, so answers
// of an older shape are never found.
inline constexpr int kGeometryAnswerProfileVersion = 1;

// Longer keys are not kept: a key that large names a request too rare to be
// asked again.
inline constexpr std::size_t kGeometryCacheKeyMaxBytes = kRecordMaxBytes;

enum class GeometryComputationMode {
  operation,  // capture the inputs, consult the cache, run the operation
  preview,    // evaluate the construction with the proposed inputs
};

// The key of a request in the cache of answers: the text of {inputs (the
// captured inputs), parameters (the request without its `requestId`),
// profileVersion}.
std::string geometry_cache_key(const nlohmann::json& inputs, const GeometryItemRequest& request);

// The cache of operation answers: charges one unit of work to the budget
// (its refusal is the answer), answers a kept answer under `key`, or runs
// `compute` and keeps a successful answer when the key is at most
// kGeometryCacheKeyMaxBytes long, first removing one entry when
// kComputationResultCacheLimit are kept. A cache that cannot be locked is
// passed by: the answer is computed and not kept.
Result<nlohmann::json> geometry_operation_cache(ComputationResultCache& cache, const std::string& key,
                                                core::ComputationBudget& budget,
                                                const std::function<Result<nlohmann::json>()>& compute);

// The blocking body on the review input loaded for the request (the
// request body: `payload` when the arguments have one, else the arguments,
// with an item named by `versionId` named by `item`): in `preview` mode the
// preview of the proposed inputs; otherwise the captured inputs of the
// request, then the cache, then the operation.
Result<nlohmann::json> run_geometry_computation(const MathDocumentState& input, const GeometryItemRequest& request,
                                                core::ComputationBudget& budget, ComputationResultCache& cache,
                                                GeometryComputationMode mode);

// The members of the tracked-computation frame: operations (the row of the
// profile "functions-geometry") and previews.
extern const DomainComputationMember kGeometryOperationMember;
extern const DomainComputationMember kGeometryPreviewMember;

}  // namespace kelvra::app
