/*
 * Reads a computation's arguments in two stages: first the ids and the members that name a domain,
 * then only the records that the chosen domain needs. The arguments move once into a shared
 * constant JSON value that the request keeps, and the second stage reads its records from there.
 * At most one record of its own sits in the variant, and asking for another kind answers with an
 * empty one. The read_math_item readers at the end build on the same item and load readers.
 */
#include "app/json/domain_computation_request.h"

#include <memory>
#include <string_view>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/json/command_arguments.h"
#include "app/json/data_request.h"
#include "core/json/codec_value.h"
#include "core/json/member_lookups.h"


namespace kelvra::app {

namespace {

using core::json_field;

struct ItemReadVersion {
  std::optional<std::string> version_id;
};

const core::JsonRecord<ItemReadVersion>& json_record(core::JsonType<ItemReadVersion>) {
  // Built once, on first use. Other keys are skipped, and a versionId that is not text leaves the
  // field empty instead of failing the read.
  static const core::JsonRecord<ItemReadVersion> record(
      "ItemReadVersion", core::JsonUnknownKeys::Skip,
      {json_field<&ItemReadVersion::version_id, core::JsonIfReadsCodec<std::string>>("versionId",
                                                                                       core::kJsonDefaulted)});
  return record;
}

// A member that names a domain when given at all: null, or its value.
std::optional<core::JsonGiven<core::JsonBox>> naming_member(const nlohmann::json& arguments, std::string_view key) {
  std::optional<nlohmann::json> given = given_member(arguments, key);
  if (!given) return std::nullopt;
  // Null still counts as given: "constructionRef": null yields a present record with null true and
  // no value, while a missing key yields nothing at all.
  if (given->is_null()) return core::JsonGiven<core::JsonBox>{.null = true, .value = std::nullopt};
  return core::JsonGiven<core::JsonBox>{.null = false, .value = core::JsonBox(std::move(*given))};
}

// The record of its own the request holds, else one that names nothing.
template <typename Record, typename Own>
const Record& own_record(const Own& own) {
  if (const Record* record = std::get_if<Record>(&own)) return *record;
  // One empty record per type, shared by the requests that lack it. It is static because the
  // accessors return a reference, which a local object would leave dangling.
  static const Record kNothing;
  return kNothing;
}

}  // namespace

DomainComputationRequest::DomainComputationRequest()
    : arguments_(std::make_shared<const nlohmann::json>(nlohmann::json::object())) {}

DomainComputationRequest read_domain_computation_request(nlohmann::json arguments) {
  // A handful of members, looked up where they are: read as a record, the
  // arguments would be copied whole into a reading tree first.
  std::optional<std::string> notebook_id = core::json_optional_text(arguments, "notebookId");
  std::optional<std::string> request_id = core::json_optional_text(arguments, "requestId");
  DomainNaming naming{.profile = core::json_optional_text(arguments, "profile"),
                      .construction_ref = naming_member(arguments, "constructionRef"),
                      .proof_ref = naming_member(arguments, "proofRef"),
                      .scope = naming_member(arguments, "scope"),
                      .system = naming_member(arguments, "system")};
  // The members above are read out before this move, which leaves arguments without its content.
  // The request is built from the pointer first and given its fields afterwards.
  DomainComputationRequest request(std::make_shared<const nlohmann::json>(std::move(arguments)));
  request.notebook_id = std::move(notebook_id);
  request.request_id = std::move(request_id);
  request.naming = std::move(naming);
  return request;
}

const ConnectedOperationRequest& DomainComputationRequest::algebra() const {
  return own_record<ConnectedOperationRequest>(own_);
}

const GeometryItemRequest& DomainComputationRequest::geometry() const { return own_record<GeometryItemRequest>(own_); }

const LogicOperationRequest& DomainComputationRequest::logic() const { return own_record<LogicOperationRequest>(own_); }

void read_domain_records(DomainComputationRequest& request, DomainRecords records) {
  const std::shared_ptr<const nlohmann::json>& kept = request.arguments_;
  switch (records) {
    // Returns instead of breaking, so the load record below the switch is not read either.
    case DomainRecords::ids:
      return;
    case DomainRecords::item:
      request.item = read_item_request(kept);
      break;
    case DomainRecords::item_with_data:
      request.item = read_item_request_with_data(kept);
      break;
    case DomainRecords::algebra:
      // Emplacing replaces whatever record the variant held, so a reference taken earlier from an
      // accessor does not survive a second read.
      request.own_.emplace<ConnectedOperationRequest>(read_connected_operation_request(*kept));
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
    // A failed read leaves the version empty and goes on. It has to come before the arguments are
    // moved into the shared value below.
    if (auto read = core::read_json_value<ItemReadVersion>(arguments)) request.version_id = std::move(read->version_id);
  }
  const auto kept = std::make_shared<const nlohmann::json>(std::move(arguments));
  request.item = read_item_request(kept);
  request.load = read_review_load_request(kept);
  return request;
}

FunctionItemReadRequest read_function_item_read_request(nlohmann::json arguments) {
  ItemReadRequest read = read_item_read_request(std::move(arguments));
  // Read from the item's kept arguments while read still owns its records; the return below moves
  // read away.
  GeometryItemRequest item = read_geometry_item_request(read.item.as_received());
  return FunctionItemReadRequest{.read = std::move(read), .item = std::move(item)};
}

}  // namespace kelvra::app
