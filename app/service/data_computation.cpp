#include "app/service/data_computation.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/foundation/data/captured.h"
#include "app/foundation/data/operations.h"
#include "app/foundation/data/views.h"
#include "app/identity/data.h"
#include "app/json/data_answers.h"
#include "app/json/data_request.h"
#include "app/json/review_load_request.h"
#include "app/service/investigation_computation.h"
#include "app/service/probability_computation.h"
#include "app/store/domains/data.h"
#include "app/store/sql.h"
#include "core/data/records.h"
#include "core/json/format.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// The checked specification of the state's data item `version_id`, kept with
// the store connection in its state: an item version is never changed, so
// its meaning is read as a specification once per connection. An item that
// does not read as one is left to the step that reads it, which refuses it.
void add_kept_data_specification(StoreConnection& connection, MathDocumentState& state, std::string_view version_id) {
  const auto item = std::ranges::find(state.items, version_id, &Item::id);
  if (item == state.items.end() || !is_data_investigation(*item)) return;
  std::string key = store_kept_key("dataSpecification", state.notebook_id + '\x1f' + std::string(version_id));
  auto kept = store_find_derived_as<core::data::DataSpecification>(connection, key);
  if (kept == nullptr) {
    auto read = read_data_item_specification(*item);
    if (!read) return;
    kept = std::make_shared<const core::data::DataSpecification>(std::move(*read));
    const std::size_t bytes = item->meaning ? core::json_value_text_size(*item->meaning) : 0;
    store_keep_derived(connection, {"math_items"}, std::move(key), kept, bytes);
  }
  state.data_specifications.insert_or_assign(std::string(version_id), std::move(kept));
}

// The captured context as the steps carry it: written once here, where the
// inputs join the reply.
Result<json> written_captured_data_context(const MathDocumentState& state, const DataRequest& request) {
  auto captured = build_captured_data_context(state, request);
  if (!captured) return std::unexpected(std::move(captured.error()));
  return write_captured_data_context_value(*captured);
}

bool runs_short_summary(const MathDocumentState& state, const ItemRequest& request) {
  return request.data != nullptr && data_operation_runs_short(state, *request.data);
}

// The data steps read the data record read with the request where the
// command arrived.
constexpr InvestigationDomain kDataDomain{
    .profile = kFiniteDataProfileId,
    .context = item_record_then<written_captured_data_context, &ItemRequest::data>,
    .operation = item_record_then<run_data_operation_written, &ItemRequest::data>,
    .recompute_partial = true,
    .load = load_data_request,
    .operation_on_inputs = item_record_then<run_data_operation_on_inputs, &ItemRequest::data>,
    .kept_reply_holds_inputs = true,
    .context_table = "data_contexts",
    .runs_short = runs_short_summary,
    // A short summary reads only its item, the dataset version it captured
    // and that version's rows.
    .collect_item =
        [](StoreConnection& connection, MathDocumentState& state, const ItemRef& ref) -> Result<void> {
          if (auto collected = store_collect_data_item_context(connection, state, ref, true); !collected) {
            return collected;
          }
          add_kept_data_specification(connection, state, ref.version_id);
          return {};
        },
    .reads_item_alone = runs_short_summary,
    .names_found_item = false,
};

}  // namespace

Result<InvestigationRequest> load_data_request(StoreConnection& connection, const ItemRequest& request,
                                               const ReviewLoadRequest& load) {
  auto review = store_load_data_item_review(connection, load);
  if (!review) return std::unexpected(std::move(review.error()));
  if (request.item) add_kept_data_specification(connection, review->state, request.item->version_id);
  // A comparison with a model finds the model's specification kept, as the
  // probability road does: the model names its item version by its `item`'s
  // `versionId`, else its own.
  const nlohmann::json& model = request.model;
  const std::string* model_version = core::json_text_member(core::json_member_or_null(model, "item"), "versionId");
  if (model_version == nullptr) model_version = core::json_text_member(model, "versionId");
  if (model_version != nullptr) add_kept_probability_specification(connection, review->state, *model_version);
  // Its captured context too, which the answer carries beside the data's.
  if (const nlohmann::json* model_item = core::json_member(model, "item")) {
    add_kept_probability_model_inputs(connection, review->state, *model_item);
  }
  return InvestigationRequest{.state = std::move(review->state), .request = request, .inputs = nullptr};
}

namespace {

// The data steps read the data record beside the request on the item.
DomainComputationMember data_operation_member() {
  DomainComputationMember member = investigation_member(kDataDomain, "The data calculation could not finish.");
  member.reads = DomainRecords::item_with_data;
  return member;
}

}  // namespace

const DomainComputationMember kDataOperationMember = data_operation_member();

Task<CommandAnswer> read_data_item(ServiceHandle service, ItemReadRequest request) {
  co_return co_await read_investigation_item(
      std::move(service), std::move(request),
      [](const MathDocumentState& state, const ItemRequest& item) -> CommandAnswer {
        auto view = item_record_then<read_data_item_view, &ItemRequest::data>(state, item);
        if (!view) return std::unexpected(std::move(view.error()));
        return write_data_item_view(*view);
      },
      "Choose a Data item.", load_data_request, &item_request_naming_with_data);
}

}  // namespace kelvra::app
