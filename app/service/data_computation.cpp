#include "app/service/data_computation.h"

#include <utility>

#include "app/json/data_request.h"

#include "app/foundation/data/operations.h"
#include "app/foundation/data/views.h"
#include "app/identity/data.h"
#include "app/json/review_load_request.h"
#include "app/service/investigation_computation.h"
#include "app/service/probability_computation.h"
#include "app/store/domains/data.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

bool runs_short_summary(const MathDocumentState& state, const ItemRequest& request) {
  return request.data != nullptr && data_operation_runs_short(state, *request.data);
}

// The data steps read the data record read with the request where the
// command arrived.
constexpr InvestigationDomain kDataDomain{
    .profile = kFiniteDataProfileId,
    .context = item_record_then<build_captured_data_context, &ItemRequest::data>,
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
        [](StoreConnection& connection, MathDocumentState& state, const ItemRef& ref) {
          return store_collect_data_item_context(connection, state, ref, true);
        },
    .reads_item_alone = runs_short_summary,
    .names_found_item = false,
};

}  // namespace

Result<InvestigationRequest> load_data_request(StoreConnection& connection, const ItemRequest& request,
                                               const ReviewLoadRequest& load) {
  auto review = store_load_data_item_review(connection, load);
  if (!review) return std::unexpected(std::move(review.error()));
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
      std::move(service), std::move(request), item_record_then<read_data_item_view, &ItemRequest::data>,
      "Choose a Data item.", load_data_request, &read_item_request_with_data);
}

}  // namespace kelvra::app
