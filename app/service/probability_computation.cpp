#include "app/service/probability_computation.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/finite_items/probability_item.h"
#include "app/foundation/probability/operations.h"
#include "app/identity/probability.h"
#include "app/service/investigation_computation.h"
#include "app/store/sql.h"
#include "core/json/format.h"
#include "core/probability/specification.h"

namespace kelvra::app {

void add_kept_probability_specification(StoreConnection& connection, MathDocumentState& state,
                                        std::string_view version_id) {
  const auto item = std::ranges::find(state.items, version_id, &Item::id);
  if (item == state.items.end() || !is_probability_investigation(*item)) return;
  std::string key = store_kept_key("probabilitySpecification", state.notebook_id + '\x1f' + std::string(version_id));
  auto kept = store_find_derived_as<core::ProbabilitySpecification>(connection, key);
  if (kept == nullptr) {
    auto read = read_probability_item_specification(*item);
    if (!read) return;
    kept = std::make_shared<const core::ProbabilitySpecification>(std::move(*read));
    store_keep_derived(connection, {"math_items"}, std::move(key), kept,
                       item->meaning ? core::json_value_text_size(*item->meaning) : 0);
  }
  state.probability_specifications.insert_or_assign(std::string(version_id), std::move(kept));
}

namespace {

constexpr InvestigationDomain kProbabilityDomain{
    .profile = kFiniteProbabilityProfileId,
    .context = load_probability_item_context,
    .operation = run_probability_operation,
    .recompute_partial = true,
    .load = load_probability_request,
    .operation_on_inputs = run_probability_operation_on_inputs,
    .context_table = "probability_contexts",
};

}  // namespace

Result<InvestigationRequest> load_probability_request(StoreConnection& connection, const ItemRequest& request,
                                                      const ReviewLoadRequest& load) {
  auto loaded = load_investigation_request(connection, request, load);
  if (!loaded) return loaded;
  if (loaded->request.item) {
    add_kept_probability_specification(connection, loaded->state, loaded->request.item->version_id);
  }
  return loaded;
}

const DomainComputationMember kProbabilityOperationMember =
    investigation_member(kProbabilityDomain, "The probability calculation could not finish.");

}  // namespace kelvra::app
