#include "app/service/geometry_commands.h"

#include <algorithm>
#include <array>
#include <utility>

#include "app/foundation/counting/links.h"
#include "app/foundation/geometry/commands.h"
#include "app/foundation/geometry/reads.h"
#include "app/foundation/integers/links.h"
#include "app/foundation/probability/links.h"
#include "app/foundation/sequences/links.h"
#include "app/json/command_arguments.h"
#include "app/json/geometry_items.h"
#include "app/json/review_load_request.h"
#include "app/service/computation.h"
#include "app/store/domains/geometry.h"
#include "app/store/record_readers.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// The proposal a review checks: the value under `payload` when the
// arguments have one, otherwise the arguments themselves.
nlohmann::json geometry_review_body(const nlohmann::json& named) {
  if (const nlohmann::json* payload = core::json_member(named, "payload")) return *payload;
  return named;
}

}  // namespace

Result<void> check_geometry_change_dependents(std::string_view name, const MathDocumentState& state,
                                              const MathDocumentChange& change) {
  if (name.find("geometry_") == std::string_view::npos) return {};
  using DependentCheck = Result<void> (*)(const MathDocumentState&, const MathDocumentChange&);
  static constexpr std::array<DependentCheck, 4> kDependentChecks = {
      require_sequence_groups_listed, require_integer_groups_listed, require_counting_groups_listed,
      require_probability_groups_listed};
  for (const DependentCheck check : kDependentChecks) {
    if (auto checked = check(state, change); !checked) return checked;
  }
  return {};
}

Task<CommandAnswer> review_geometry(ServiceHandle service, std::string name, GeometryReviewRequest request) {
  auto loaded = with_store_reading(
      *service, [&](NotebookStore& store) { return store_load_geometry_item_review(store.connection, request.load); });
  if (!loaded) co_return std::unexpected(std::move(loaded.error()));
  auto answer = [name = std::move(name), proposal = std::move(request.proposal),
                 state = std::move(loaded->state)]() -> CommandAnswer {
    return review_function_or_construction(state, proposal, name);
  };
  co_return co_await run_blocking_computation(*service, std::move(answer));
}

Result<GeometryRequest> load_geometry_request(StoreConnection& connection, const ItemRequest& request) {
  auto named = store_name_geometry_item(connection, read_review_load_request(request.received()));
  if (!named) return std::unexpected(std::move(named.error()));
  auto review = store_load_item_review(connection, *named);
  if (!review) return std::unexpected(std::move(review.error()));
  return GeometryRequest{.input = std::move(review->state), .body = read_item_request(geometry_review_body(named->received()))};
}

Task<CommandAnswer> read_geometry_construction(ServiceHandle service, ItemRequest request) {
  auto loaded = with_store_reading(
      *service, [&](NotebookStore& store) { return load_geometry_request(store.connection, request); });
  if (!loaded) co_return std::unexpected(std::move(loaded.error()));
  auto answer = [loaded = std::move(*loaded)]() -> CommandAnswer {
    return read_function_or_construction(loaded.input, read_geometry_item_request(loaded.body.received()));
  };
  co_return co_await run_blocking_computation(*service, std::move(answer));
}

Result<nlohmann::json> read_function_item(const MathDocumentState& input, const ItemReadRequest& request) {
  const std::optional<std::string>& version_id = request.version_id;
  const auto recorded = !version_id ? input.items.end() : std::ranges::find(input.items, *version_id, &Item::id);
  if (recorded == input.items.end()) {
    return std::unexpected(invalid_request_error("Choose a recorded function version."));
  }
  nlohmann::json named = request.item.received();
  named["item"] = nlohmann::json{{"itemId", recorded->item_id}, {"versionId", recorded->id}};
  return read_function_or_construction(input, read_geometry_item_request(std::move(named)));
}

Task<CommandAnswer> read_function_math_item(ServiceHandle service, ItemReadRequest request) {
  auto loaded = with_store_reading(*service, [&](NotebookStore& store) {
    return store_load_geometry_item_review(store.connection, read_review_load_request(request.item.received()));
  });
  if (!loaded) co_return std::unexpected(std::move(loaded.error()));
  auto answer = [state = std::move(loaded->state), request = std::move(request)]() -> CommandAnswer {
    return read_function_item(state, request);
  };
  co_return co_await run_blocking_computation(*service, std::move(answer));
}

}  // namespace kelvra::app
