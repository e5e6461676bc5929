#include "app/json/item_request.h"

#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/command_arguments.h"
#include "app/json/question_context_json.h"
#include "core/json/argument_codecs.h"
#include "core/json/codec.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"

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

const core::JsonRecord<PageCursor>& json_record(core::JsonType<PageCursor>) {
  static const core::JsonRecord<PageCursor> record(
      "PageCursor", core::JsonUnknownKeys::Skip,
      {json_field<&PageCursor::fingerprint, core::JsonIfReadsCodec<std::string>>("fingerprint", core::kJsonDefaulted),
       json_field<&PageCursor::offset>("offset", core::kJsonDefaulted)});
  return record;
}

const core::JsonRecord<ItemCommandMembers>& json_record(core::JsonType<ItemCommandMembers>) {
  using Text = core::JsonIfReadsCodec<std::string>;
  using Given = core::JsonIfReadsCodec<core::JsonBox>;
  using Cursor = core::JsonGivenCodec<PageCursor, core::JsonObjectRecordCodec<PageCursor>>;
  static const core::JsonRecord<ItemCommandMembers> record(
      "ItemCommand", core::JsonUnknownKeys::Skip,
      {json_field<&ItemCommandMembers::context_id, core::JsonGivenCodec<std::string>>("contextId",
                                                                                      core::kJsonDefaulted),
       json_field<&ItemCommandMembers::cursor, Cursor>("cursor", core::kJsonDefaulted),
       json_field<&ItemCommandMembers::title, Text>("title", core::kJsonDefaulted),
       json_field<&ItemCommandMembers::explanation, Text>("explanation", core::kJsonDefaulted),
       json_field<&ItemCommandMembers::run_id>("runId", core::kJsonDefaulted),
       json_field<&ItemCommandMembers::mode>("mode", core::kJsonDefaulted),
       json_field<&ItemCommandMembers::given>("given", core::kJsonDefaulted),
       json_field<&ItemCommandMembers::node_id>("nodeId", core::kJsonDefaulted),
       json_field<&ItemCommandMembers::prefix>("prefix", core::kJsonDefaulted),
       json_field<&ItemCommandMembers::inputs, Given>("inputs", core::kJsonDefaulted),
       json_field<&ItemCommandMembers::parameters, Given>("parameters", core::kJsonDefaulted),
       json_field<&ItemCommandMembers::values, Given>("values", core::kJsonDefaulted),
       json_field<&ItemCommandMembers::model>("model", core::kJsonDefaulted),
       json_field<&ItemCommandMembers::recipe, Given>("recipe", core::kJsonDefaulted)});
  return record;
}

ItemNaming read_item_naming(const nlohmann::json& arguments) {
  // An array would be read by position as the record's fields; it names none.
  if (!arguments.is_object()) return {};
  // The request's own record; its operation is no part of the naming.
  auto members = core::read_json_value<ItemRequestMembers>(arguments);
  if (!members) return {};
  return ItemNaming{std::move(members->item), std::move(members->context_version_id)};
}

ItemNaming item_naming_of(const nlohmann::json& reference) {
  // A reference of the two texts alone, as every reference an answer gives
  // is, reads as they name it without being copied into arguments first.
  if (reference.is_object() && reference.size() == 2) {
    const std::string* item_id = core::json_text_member(reference, "itemId");
    const std::string* version_id = core::json_text_member(reference, "versionId");
    if (item_id != nullptr && version_id != nullptr) return ItemNaming{ItemRef{*item_id, *version_id}, std::nullopt};
  }
  return read_item_naming(nlohmann::json{{"item", reference}});
}

ItemRequest item_request_naming(const ItemRef& found) {
  return read_item_request(nlohmann::json{{"item", {{"itemId", found.item_id}, {"versionId", found.version_id}}}});
}

ItemRequest read_item_request(nlohmann::json arguments) {
  return read_item_request(std::make_shared<const nlohmann::json>(std::move(arguments)));
}

ItemRequest read_item_request(std::shared_ptr<const nlohmann::json> arguments) {
  const std::shared_ptr<const nlohmann::json> kept = arguments;
  ItemRequest request(std::move(arguments));
  // An array would be read by position as the record's fields; it names none.
  if (!kept->is_object()) return request;
  // Every record below is read of one reading tree of the arguments.
  const core::JsonNode node = core::json_node_from_value(*kept);
  // The members' codecs never fail, so neither does the reading.
  auto members = core::read_json_node<ItemRequestMembers>(node, core::JsonRoad::Value);
  if (!members) return request;
  request.item = std::move(members->item);
  request.context_version_id = std::move(members->context_version_id);
  request.operation = std::move(members->operation);
  // A record of their own, so that a naming reads none of them.
  auto command = core::read_json_node<ItemCommandMembers>(node, core::JsonRoad::Value);
  if (command) static_cast<ItemCommandMembers&>(request) = std::move(*command);
  request.integer_arguments = core::read_integer_operation_arguments(node);
  request.sequence_arguments = core::read_sequence_arguments(node);
  request.probability_arguments = core::read_probability_arguments(node);
  request.counting_arguments = request.probability_arguments.counting;
  return request;
}

const nlohmann::json& ItemRequest::item_as_sent() const { return core::json_member_or_null(as_received(), "item"); }

void ItemRequest::name_item(const ItemRef& found) {
  if (!as_received().is_object()) return;
  nlohmann::json named = as_received();
  named["item"] = core::write_json_value(found);
  keep_as_received(std::move(named));
  item = found;
}

ItemRequest same_item_request(const ItemRequest& request, nlohmann::json arguments) {
  arguments["item"] = request.item_as_sent();
  return read_item_request(std::move(arguments));
}

Result<std::string> require_item_operation(const ItemRequest& request) {
  return require_text_member(request.operation, "operation");
}

}  // namespace kelvra::app
