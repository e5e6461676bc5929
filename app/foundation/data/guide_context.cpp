/*
 * Rebuilds an in-memory workspace from one captured JSON snapshot. The item, context, dataset and
 * local chunks are required, and their records are parsed before being added; a probability model
 * is joined last when the snapshot has one. Any record that fails to parse ends the load with its
 * error, so no partly filled workspace is returned.
 */
#include "app/foundation/data/guide_context.h"

#include <memory>
#include <utility>
#include <vector>

#include "app/finite_items/probability_item.h"
#include "app/group_links/linked_inputs.h"
#include "app/store/record_readers.h"
#include "core/data/data_json.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// Joins the captured probability model's records into the guide workspace.
void join_guide_model(MathDocumentState& workspace, MathDocumentState model) {
  // Items are copied, while the other records are moved out of the model, which this function owns
  // by value.
  for (const Item& item : model.items) workspace.items.push_back(item);
  for (Context& context : model.contexts) workspace.contexts.push_back(std::move(context));
  for (ProbabilityContext& context : model.probability_contexts) {
    workspace.probability_contexts.push_back(std::move(context));
  }
  for (Scope& scope : model.scopes) workspace.scopes.push_back(std::move(scope));
}

}  // namespace

Result<MathDocumentState> load_data_guide_context(const json& snapshot) {
  auto item = parse_record_value<Item>(core::json_member_or_null(snapshot, "item"));
  if (!item) return std::unexpected(std::move(item.error()));
  auto context = parse_record_value<DataContext>(core::json_member_or_null(snapshot, "context"));
  if (!context) return std::unexpected(std::move(context.error()));
  auto version = parse_record_value<DataVersion>(core::json_member_or_null(snapshot, "dataset"));
  if (!version) return std::unexpected(std::move(version.error()));
  const json& chunks = core::json_member_or_null(snapshot, "localChunks");
  // An empty object is accepted and adds no chunks; a missing or non-object value is refused.
  if (!chunks.is_object()) return std::unexpected(invalid_data_error());

  // Reads the notebook id from the item, so it must come before the item is moved into the
  // workspace below.
  MathDocumentState workspace = captured_snapshot_workspace(item->notebook_id, snapshot);
  for (const auto& [chunk_id, rows] : chunks.items()) {
    auto read = parse_record_value<std::vector<core::data::Row>>(rows);
    if (!read) return std::unexpected(std::move(read.error()));
    workspace.data_chunks.emplace(chunk_id, std::make_shared<const LoadedDataChunk>(std::move(*read)));
  }
  workspace.items.push_back(std::move(*item));
  workspace.data_contexts.push_back(std::move(*context));
  workspace.data_versions.push_back(std::move(*version));
  // A model that is absent or not an object is skipped, but an object that can't be read fails the
  // whole load.
  if (const json& model = core::json_member_or_null(snapshot, "model"); model.is_object()) {
    auto captured = read_captured_probability_context(model);
    if (!captured) return std::unexpected(std::move(captured.error()));
    join_guide_model(workspace, std::move(*captured));
  }
  return workspace;
}

}  // namespace kelvra::app
