/*
 * Ties a geometry request to the work that answers it. Binding loads the review input over the
 * store connection and moves it into a body that later runs under a budget. In preview mode the
 * body evaluates the proposed inputs and stops there. In operation mode it captures the inputs,
 * makes a key from them and the request, and computes only when the cache has no answer under that
 * key. The cache belongs to the service and is shared between requests, so it is reached through
 * its lock.
 */
#include "app/service/geometry_computation.h"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/exact_inputs/request_inputs.h"
#include "app/foundation/geometry/captured_inputs.h"
#include "app/foundation/geometry/operations.h"
#include "app/foundation/geometry/preview.h"
#include "app/service/geometry_commands.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// The review input of the request, bound with the service's cache to the
// body of the given mode.
std::function<Result<BoundDomainComputation>(StoreConnection&, const DomainComputationRequest&, NotebookService&)>
bind_geometry(GeometryComputationMode mode) {
  return [mode](StoreConnection& connection, const DomainComputationRequest& request,
                NotebookService& service) -> Result<BoundDomainComputation> {
    auto loaded =
        load_geometry_request(connection, GeometryReviewRequest{.load = request.load, .proposal = request.geometry()});
    if (!loaded) return std::unexpected(std::move(loaded.error()));
    // The body reads the request as loaded, not the arguments as sent.
    return BoundDomainComputation{.body = [mode, loaded = std::move(*loaded), cache = service.result_cache](
                                              const DomainComputationRequest&, core::ComputationBudget& budget) {
      // Everything used here is captured by value, so the body touches neither `connection` nor
      // `service` after binding has returned.
      return run_geometry_computation(loaded.input, loaded.body, budget, *cache, mode);
    }};
  };
}

}  // namespace

const DomainComputationMember kGeometryOperationMember{
    .in_progress_message = "This request is already running.",
    .failure_message = "The connected calculation could not finish.",
    .load = {},
    .compute = {},
    .bind = bind_geometry(GeometryComputationMode::operation),
    .reads = DomainRecords::geometry,
};

const DomainComputationMember kGeometryPreviewMember{
    .in_progress_message = "This request is already running.",
    .failure_message = "The connected calculation could not finish.",
    .load = {},
    .compute = {},
    .bind = bind_geometry(GeometryComputationMode::preview),
    .reads = DomainRecords::geometry,
};

std::string geometry_cache_key(const json& inputs, const GeometryItemRequest& request) {
  json parameters = request.as_received();
  // Erasing by key throws on a JSON value that is not an object, hence the check.
  if (parameters.is_object()) parameters.erase("requestId");
  // A generic object writes its keys in byte order, so equal requests give
  // equal texts.
  return json{
      {"inputs", inputs}, {"parameters", std::move(parameters)}, {"profileVersion", kGeometryAnswerProfileVersion}}
      .dump();
}

Result<json> geometry_operation_cache(ComputationResultCache& cache, const std::string& key,
                                      core::ComputationBudget& budget, const std::function<Result<json>()>& compute) {
  // Charged ahead of the lookup, so a canceled request is refused even when its answer is kept.
  if (auto charged = core::check_computation_budget(budget, 1); !charged) {
    return std::unexpected(math_error_to_app_error(charged.error()));
  }
  // The guard ends with this block, so `compute` runs without the lock. Two equal requests running
  // at once can therefore both miss and both compute.
  if (auto kept = cache.lock()) {
    if (auto found = (*kept)->find(key); found != (*kept)->end()) return found->second;
  }
  auto answer = compute();
  // A failure is returned but never stored, so the next request with this key computes again.
  if (!answer || key.size() > kGeometryCacheKeyMaxBytes) return answer;
  keep_computation_reply(cache, key, *answer);
  return answer;
}

Result<json> run_geometry_computation(const MathDocumentState& input, const GeometryItemRequest& read,
                                      core::ComputationBudget& budget, ComputationResultCache& cache,
                                      GeometryComputationMode mode) {
  // A preview returns before a key is made, so it neither reads nor fills the cache.
  if (mode == GeometryComputationMode::preview) {
    auto preview = preview_geometry_input_change(input, read, budget);
    if (!preview) return std::unexpected(std::move(preview.error()));
    return check_response_size(write_geometry_input_preview_value(*preview));
  }
  // The inputs are captured on every call, even for a hit, because they are part of the key: once
  // an input changes, the key differs and the earlier answer is not found.
  auto inputs = resolve_geometry_target(input, read, budget);
  if (!inputs) return std::unexpected(std::move(inputs.error()));
  const std::string key = geometry_cache_key(write_captured_geometry_inputs_value(*inputs), read);
  // Capturing by reference holds because the cache function calls this before it returns. The size
  // check sits inside, so an answer refused for its size counts as a failure and is not kept.
  return geometry_operation_cache(cache, key, budget, [&]() -> Result<json> {
    auto answer = run_geometry_operation(input, read, budget);
    if (!answer) return std::unexpected(std::move(answer.error()));
    return check_response_size(write_geometry_operation_answer_value(std::move(*answer)));
  });
}

}  // namespace kelvra::app
