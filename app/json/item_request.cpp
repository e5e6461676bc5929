#include "app/json/item_request.h"

#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/command_arguments.h"
#include "app/json/question_context_json.h"
#include "core/json/argument_codecs.h"

namespace kelvra::app {

namespace {

using core::json_field;

// The members the record reads; a member given in another form is kept as
// its road judges it, never refused here.
struct ItemRequestMembers {
  std::optional<ItemRef> item;
  std::optional<std::string> context_version_id;
  std::optional<std::string> operation;
};

const core::JsonRecord<ItemRequestMembers>& json_record(core::JsonType<ItemRequestMembers>) {
  static const core::JsonRecord<ItemRequestMembers> record(
      "ItemRequest", core::JsonUnknownKeys::Skip,
      {json_field<&ItemRequestMembers::item, core::JsonIfReadsCodec<ItemRef>>("item", core::kJsonDefaulted),
       json_field<&ItemRequestMembers::context_version_id, core::JsonTextOrEmptyCodec>("contextVersionId",
                                                                                       core::kJsonDefaulted),
       json_field<&ItemRequestMembers::operation, core::JsonIfReadsCodec<std::string>>("operation",
                                                                                       core::kJsonDefaulted)});
  return record;
}

}  // namespace

ItemNaming read_item_naming(const nlohmann::json& arguments) {
  // An array would be read by position as the record's fields; it names none.
  if (!arguments.is_object()) return {};
  // The request's own record; its operation is no part of the naming.
  auto members = core::read_json_value<ItemRequestMembers>(arguments);
  if (!members) return {};
  return ItemNaming{std::move(members->item), std::move(members->context_version_id)};
}

ItemNaming item_naming_of(const nlohmann::json& reference) {
  return read_item_naming(nlohmann::json{{"item", reference}});
}

ItemRequest read_item_request(nlohmann::json arguments) {
  ItemRequest request;
  const auto kept = std::make_shared<const nlohmann::json>(std::move(arguments));
  request.arguments_ = kept;
  // An array would be read by position as the record's fields; it names none.
  if (!kept->is_object()) return request;
  // The members' codecs never fail, so neither does the reading.
  auto members = core::read_json_value<ItemRequestMembers>(*kept);
  if (!members) return request;
  request.item = std::move(members->item);
  request.context_version_id = std::move(members->context_version_id);
  request.operation = std::move(members->operation);
  return request;
}

Result<std::string> require_item_operation(const ItemRequest& request) {
  if (request.operation) return *request.operation;
  return std::unexpected(missing_argument_error("operation"));
}

}  // namespace kelvra::app
