/*
 * Follows an item to its data context and, for the version, on to the dataset that context names;
 * a failed step hands its own refusal to the caller unchanged.
 */
#include "app/foundation/data/lookups.h"

#include <utility>

#include "app/foundation/data/captured.h"
#include "app/foundation/data/versions.h"

namespace kelvra::app {

Result<const DataVersion*> find_item_dataset_version(const MathDocumentState& workspace, const Item& item) {
  auto context = find_item_data_context(workspace, item);
  if (!context) return std::unexpected(std::move(context.error()));
  // The answer points at the workspace's own record, so it is usable just as long as the workspace
  // keeps that record in place.
  return find_context_data_version(workspace, **context);
}

Result<std::vector<core::JsonBox>> read_item_inactive_value_sources(const MathDocumentState& workspace,
                                                                     const Item& item) {
  auto context = find_item_data_context(workspace, item);
  if (!context) return std::unexpected(std::move(context.error()));
  return (*context)->inactive_value_sources;
}

AppError invalid_empirical_value_error() { return invalid_request_error("Invalid empirical value."); }

}  // namespace kelvra::app
