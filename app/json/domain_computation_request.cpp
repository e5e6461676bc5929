#include "app/json/domain_computation_request.h"

#include <memory>
#include <utility>

#include "app/json/data_request.h"
#include "core/json/codec_value.h"


namespace kelvra::app {

namespace {

using core::json_field;

// The members read before the domain is known: the ids and what names a
// domain, in one reading of the arguments.
struct DomainComputationHead {
  std::optional<std::string> notebook_id;
  std::optional<std::string> request_id;
  std::optional<std::string> profile;
  std::optional<core::JsonGiven<core::JsonBox>> construction_ref;
  std::optional<core::JsonGiven<core::JsonBox>> proof_ref;
  std::optional<core::JsonGiven<core::JsonBox>> scope;
  std::optional<core::JsonGiven<core::JsonBox>> system;
};

struct ItemReadVersion {
  std::optional<std::string> version_id;
};

const core::JsonRecord<ItemReadVersion>& json_record(core::JsonType<ItemReadVersion>) {
  static const core::JsonRecord<ItemReadVersion> record(
      "ItemReadVersion", core::JsonUnknownKeys::Skip,
      {json_field<&ItemReadVersion::version_id, core::JsonIfReadsCodec<std::string>>("versionId",
                                                                                       core::kJsonDefaulted)});
  return record;
}

const core::JsonRecord<DomainComputationHead>& json_record(core::JsonType<DomainComputationHead>) {
  using Text = core::JsonIfReadsCodec<std::string>;
  using Given = core::JsonGivenCodec<core::JsonBox>;
  using H = DomainComputationHead;
  static const core::JsonRecord<H> record(
      "DomainComputationHead", core::JsonUnknownKeys::Skip,
      {json_field<&H::notebook_id, Text>("notebookId", core::kJsonDefaulted),
       json_field<&H::request_id, Text>("requestId", core::kJsonDefaulted),
       json_field<&H::profile, Text>("profile", core::kJsonDefaulted),
       json_field<&H::construction_ref, Given>("constructionRef", core::kJsonDefaulted),
       json_field<&H::proof_ref, Given>("proofRef", core::kJsonDefaulted),
       json_field<&H::scope, Given>("scope", core::kJsonDefaulted),
       json_field<&H::system, Given>("system", core::kJsonDefaulted)});
  return record;
}

}  // namespace

DomainComputationRequest::DomainComputationRequest()
    : arguments_(std::make_shared<const nlohmann::json>(nlohmann::json::object())) {}

DomainComputationRequest read_domain_computation_request(nlohmann::json arguments) {
  std::optional<DomainComputationHead> head;
  // An array would be read by position as the record's fields; it names none.
  if (arguments.is_object()) {
    // The members' codecs never fail, so neither does the reading.
    if (auto read = core::read_json_value<DomainComputationHead>(arguments)) head = std::move(*read);
  }
  DomainComputationRequest request(std::make_shared<const nlohmann::json>(std::move(arguments)));
  if (head) {
    request.notebook_id = std::move(head->notebook_id);
    request.request_id = std::move(head->request_id);
    request.naming = DomainNaming{.profile = std::move(head->profile),
                                  .construction_ref = std::move(head->construction_ref),
                                  .proof_ref = std::move(head->proof_ref),
                                  .scope = std::move(head->scope),
                                  .system = std::move(head->system)};
  }
  return request;
}

namespace {

// The record of its own the request holds, else one that names nothing.
template <typename Record, typename Own>
const Record& own_record(const Own& own) {
  if (const Record* record = std::get_if<Record>(&own)) return *record;
  static const Record kNothing;
  return kNothing;
}

}  // namespace

const AlgebraOperationRequest& DomainComputationRequest::algebra() const {
  return own_record<AlgebraOperationRequest>(own_);
}

const GeometryItemRequest& DomainComputationRequest::geometry() const { return own_record<GeometryItemRequest>(own_); }

const LogicOperationRequest& DomainComputationRequest::logic() const { return own_record<LogicOperationRequest>(own_); }

void read_domain_records(DomainComputationRequest& request, DomainRecords records) {
  const std::shared_ptr<const nlohmann::json>& kept = request.arguments_;
  switch (records) {
    case DomainRecords::ids:
      return;
    case DomainRecords::item:
      request.item = read_item_request(kept);
      break;
    case DomainRecords::item_with_data:
      request.item = read_item_request_with_data(kept);
      break;
    case DomainRecords::algebra:
      request.own_.emplace<AlgebraOperationRequest>(read_algebra_operation_request(*kept));
      break;
    case DomainRecords::geometry:
      request.own_.emplace<GeometryItemRequest>(read_geometry_proposal(kept));
      break;
    case DomainRecords::logic:
      request.own_.emplace<LogicOperationRequest>(read_logic_operation_request(kept));
      break;
  }
  // Every domain's loader reads what it loads of them.
  request.load = read_review_load_request(kept);
}

DomainComputationRequest read_domain_computation_request(nlohmann::json arguments, DomainRecords records) {
  DomainComputationRequest request = read_domain_computation_request(std::move(arguments));
  read_domain_records(request, records);
  return request;
}

ItemReadRequest read_item_read_request(nlohmann::json arguments) {
  ItemReadRequest request;
  // An array would be read by position as the record's fields; it names none.
  if (arguments.is_object()) {
    if (auto read = core::read_json_value<ItemReadVersion>(arguments)) request.version_id = std::move(read->version_id);
  }
  const auto kept = std::make_shared<const nlohmann::json>(std::move(arguments));
  request.item = read_item_request(kept);
  request.load = read_review_load_request(kept);
  return request;
}

FunctionItemReadRequest read_function_item_read_request(nlohmann::json arguments) {
  ItemReadRequest read = read_item_read_request(std::move(arguments));
  GeometryItemRequest item = read_geometry_item_request(read.item.as_received());
  return FunctionItemReadRequest{.read = std::move(read), .item = std::move(item)};
}

}  // namespace kelvra::app
