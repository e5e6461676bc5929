/*
 * Builds the JSON-ready views of one captured data item from a loaded workspace, which it only
 * reads. Every request goes through one lookup, from item to context to dataset version, and the
 * first refusal ends it. The plain context view stops there, the item view adds the specification,
 * and the guide kernel adds the chunks, the recipe, an optional model and two engine analyses.
 */
#include "app/foundation/data/views.h"

#include <optional>
#include <span>
#include <string>
#include <utility>

#include "app/finite_items/probability_item.h"
#include "app/foundation/data/captured.h"
#include "app/foundation/data/versions.h"
#include "app/foundation/request_readers.h"
#include "app/json/math_document_json.h"
#include "core/budget.h"
#include "core/data/analysis.h"
#include "core/data/data_json.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// The item a data view shows with the context and version it captured.
struct CapturedDataRecords {
  // Pointers that own nothing: use them only while the workspace they were looked up in is alive
  // and unchanged.
  const Item* item;
  const DataContext* context;
  const DataVersion* version;
};

// Each lookup needs the one before it, which fixes the order of refusals: a request with a stale
// item whose dataset is gone as well reports the stale item.
Result<CapturedDataRecords> find_captured_data_records(const MathDocumentState& workspace, const DataRequest& request) {
  auto item = find_document_item(workspace, request.naming);
  if (!item) return std::unexpected(std::move(item.error()));
  auto context = find_item_data_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto version = find_context_data_version(workspace, **context);
  if (!version) return std::unexpected(std::move(version.error()));
  return CapturedDataRecords{*item, *context, *version};
}

// One analysis of the captured rows for a guide, on a budget of its own so
// that each has the full time.
Result<nlohmann::json> evaluate_data_guide_analysis(const core::data::DataSpecification& specification,
                                                    std::span<const core::data::Row* const> rows,
                                                    std::string_view operation, const nlohmann::json& arguments) {
  core::ComputationBudget budget = core::start_computation_budget();
  auto answer = core::data::data_evaluate_operation(specification, rows, operation, arguments, budget);
  // Engine errors are turned into app errors here, so the kernel can pass on every refusal in the
  // same way.
  if (!answer) return std::unexpected(math_error_to_app_error(answer.error()));
  return std::move(*answer);
}

}  // namespace

CapturedDataContext captured_data_context(const MathDocumentState& workspace, const Item& item,
                                          const DataContext& context, const DataVersion& version) {
  return CapturedDataContext{
      .context = context,
      .dataset = version,
      .document_id = workspace.document ? std::optional<std::string>(workspace.document->id) : std::nullopt,
      .item = item,
      .source_revision_id = workspace.source_revision_id};
}

Result<CapturedDataContext> build_captured_data_context(const MathDocumentState& workspace,
                                                        const DataRequest& request) {
  auto found = find_captured_data_records(workspace, request);
  if (!found) return std::unexpected(std::move(found.error()));
  return captured_data_context(workspace, *found->item, *found->context, *found->version);
}

Result<DataItemView> read_data_item_view(const MathDocumentState& workspace, const DataRequest& request) {
  auto found = find_captured_data_records(workspace, request);
  if (!found) return std::unexpected(std::move(found.error()));
  // An item whose family this reader does not know is refused here, although
  // build_captured_data_context still answers for it.
  auto specification = read_data_item_specification(*found->item);
  if (!specification) return std::unexpected(std::move(specification.error()));
  return DataItemView{.inputs = captured_data_context(workspace, *found->item, *found->context, *found->version),
                      .specification = std::move(*specification)};
}

nlohmann::json write_data_guide_chunks(const MathDocumentState& workspace) {
  nlohmann::json chunks = nlohmann::json::object();
  for (const auto& [chunk_id, rows] : workspace.data_chunks) {
    // Set to an array before the loop, so a chunk without rows is written as [] and not as null.
    nlohmann::json& written = chunks[chunk_id] = nlohmann::json::array();
    for (const core::data::Row& row : rows->rows) written.push_back(core::wire_write_data_row_value(row));
  }
  return chunks;
}

Result<nlohmann::json> build_data_guide_kernel(const MathDocumentState& workspace, const DataRequest& request) {
  auto found = find_captured_data_records(workspace, request);
  if (!found) return std::unexpected(std::move(found.error()));
  nlohmann::json kernel = write_captured_data_context_value(
      captured_data_context(workspace, *found->item, *found->context, *found->version));

  kernel["localChunks"] = write_data_guide_chunks(workspace);
  // Stored before the analyses because the preview arguments below read the recipe back from the
  // kernel, with {} already in place of an absent one.
  kernel["recipe"] = request.recipe.value_or(nlohmann::json::object());

  // A model that is null or a string adds neither key, and the kernel is still built.
  if (request.model->is_object()) {
    // Only the model's `item` goes into this request. The data request's `contextVersionId`
    // belongs to the data item and must not steer the search for the probability item. A model
    // without an `item` passes null and ends in the lookup's refusal.
    auto captured = load_probability_item_context(
        workspace, read_item_request({{"item", core::json_member_or_null(request.model, "item")}}));
    if (!captured) return std::unexpected(std::move(captured.error()));
    kernel["model"] = std::move(*captured);
    kernel["modelMapping"] = request.model;
  }

  // `rows` must stay alive until both analyses are done, as they work on the row pointers it
  // holds.
  auto rows = view_captured_rows(workspace, *found->context);
  if (!rows) return std::unexpected(std::move(rows.error()));
  auto specification = read_data_item_specification(*found->item);
  if (!specification) return std::unexpected(std::move(specification.error()));
  const nlohmann::json preview_arguments = {{"count", kDataGuidePreviewRows},
                                            {"maxRowBytes", kDataGuidePreviewRowBytes},
                                            {"preview", true},
                                            {"recipe", kernel["recipe"]}};
  auto preview = evaluate_data_guide_analysis(*specification, rows->rows, "data_rows", preview_arguments);
  if (!preview) return std::unexpected(std::move(preview.error()));
  kernel["rowExcerpt"] = core::json_member_or_null(*preview, "rows");
  // Takes no recipe, so it covers the whole dataset. If a filter keeps 10 of 40 rows, the excerpt
  // shows those 10 while the quality still counts 40.
  auto quality = evaluate_data_guide_analysis(*specification, rows->rows, "data_quality", nlohmann::json::object());
  if (!quality) return std::unexpected(std::move(quality.error()));
  kernel["quality"] = std::move(*quality);
  return kernel;
}

}  // namespace kelvra::app
