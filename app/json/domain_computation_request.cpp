#include "app/json/domain_computation_request.h"

#include <memory>
#include <utility>

#include "app/json/data_request.h"
#include "core/json/codec_value.h"


namespace kelvra::app {

namespace {

using core::json_field;

struct DomainComputationIds {
  std::optional<std::string> notebook_id;
  std::optional<std::string> request_id;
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

const core::JsonRecord<DomainComputationIds>& json_record(core::JsonType<DomainComputationIds>) {
  using Text = core::JsonIfReadsCodec<std::string>;
  static const core::JsonRecord<DomainComputationIds> record(
      "DomainComputationIds", core::JsonUnknownKeys::Skip,
      {json_field<&DomainComputationIds::notebook_id, Text>("notebookId", core::kJsonDefaulted),
       json_field<&DomainComputationIds::request_id, Text>("requestId", core::kJsonDefaulted)});
  return record;
}

}  // namespace

const core::JsonRecord<DomainNaming>& json_record(core::JsonType<DomainNaming>) {
  using Given = core::JsonGivenCodec<core::JsonBox>;
  static const core::JsonRecord<DomainNaming> record(
      "DomainNaming", core::JsonUnknownKeys::Skip,
      {json_field<&DomainNaming::profile, core::JsonIfReadsCodec<std::string>>("profile", core::kJsonDefaulted),
       json_field<&DomainNaming::construction_ref, Given>("constructionRef", core::kJsonDefaulted),
       json_field<&DomainNaming::proof_ref, Given>("proofRef", core::kJsonDefaulted),
       json_field<&DomainNaming::scope, Given>("scope", core::kJsonDefaulted),
       json_field<&DomainNaming::system, Given>("system", core::kJsonDefaulted)});
  return record;
}

DomainComputationRequest read_domain_computation_request(nlohmann::json arguments) {
  DomainComputationRequest request;
  // An array would be read by position as the record's fields; it names none.
  if (arguments.is_object()) {
    // The members' codecs never fail, so neither does the reading.
    if (auto ids = core::read_json_value<DomainComputationIds>(arguments)) {
      request.notebook_id = std::move(ids->notebook_id);
      request.request_id = std::move(ids->request_id);
    }
    if (auto naming = core::read_json_value<DomainNaming>(arguments)) request.naming = std::move(*naming);
  }
  const auto kept = std::make_shared<const nlohmann::json>(std::move(arguments));
  // Which domain runs the request may be known only once its item is found:
  // the data family's record is read with it whatever the domain.
  request.item = read_item_request_with_data(kept);
  request.load = read_review_load_request(kept);
  request.algebra = read_algebra_operation_request(*kept);
  request.logic = read_logic_operation_request(kept);
  request.geometry = read_geometry_proposal(kept);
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
