/*
 * Reads the arguments of a geometry command into typed members while keeping the received JSON
 * beside them. Reading the members is lenient, whereas the construction reference is kept as a
 * result that may hold an error, so a caller meets that error when it uses the reference. The
 * naming methods later put a found item or a notebook into a changed copy of the arguments, and
 * bring what was derived from them up to date. Proposal, item and review readers build on the same
 * reading and share one received value where they can.
 */
#include "app/json/geometry_item_request.h"

#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/json_nesting.h"
#include "app/json/question_context_json.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"

namespace kelvra::app {

// Members are all defaulted, so a missing key is no error. Those given as `Given`, `Text` or
// `Flag` also tolerate a value of the wrong kind; the rest rely on the codec of their own type. A
// new member must be just as tolerant, because the reader below has no path for reporting a
// failure.
const core::JsonRecord<GeometryItemRequestMembers>& json_record(core::JsonType<GeometryItemRequestMembers>) {
  using core::json_field;
  using Members = GeometryItemRequestMembers;
  using Given = core::JsonIfReadsCodec<core::JsonBox>;
  using Text = core::JsonIfReadsCodec<std::string>;
  using Flag = core::JsonIfReadsCodec<bool>;
  static const core::JsonRecord<Members> record(
      "GeometryItemRequest", core::JsonUnknownKeys::Skip,
      {json_field<&Members::item, Given>("item", core::kJsonDefaulted),
       json_field<&Members::object_ref>("objectRef", core::kJsonDefaulted),
       json_field<&Members::scope>("scope", core::kJsonDefaulted),
       json_field<&Members::given_values>("givenValues", core::kJsonDefaulted),
       json_field<&Members::construction_ref, Given>("constructionRef", core::kJsonDefaulted),
       json_field<&Members::base_document_id, Given>("baseDocumentId", core::kJsonDefaulted),
       json_field<&Members::scope_ref, Given>("scopeRef", core::kJsonDefaulted),
       json_field<&Members::measurement, Given>("measurement", core::kJsonDefaulted),
       json_field<&Members::bounds, Given>("bounds", core::kJsonDefaulted),
       json_field<&Members::values, Given>("values", core::kJsonDefaulted),
       json_field<&Members::function_item, Given>("functionItem", core::kJsonDefaulted),
       json_field<&Members::generation, Given>("generation", core::kJsonDefaulted),
       json_field<&Members::operation, Given>("operation", core::kJsonDefaulted),
       json_field<&Members::title, Text>("title", core::kJsonDefaulted),
       json_field<&Members::explanation, Text>("explanation", core::kJsonDefaulted),
       json_field<&Members::parameters, Given>("parameters", core::kJsonDefaulted),
       json_field<&Members::current_values, Given>("currentValues", core::kJsonDefaulted),
       json_field<&Members::objects, Given>("objects", core::kJsonDefaulted),
       json_field<&Members::remove_object_id, Text>("removeObjectId", core::kJsonDefaulted),
       json_field<&Members::replace_item, Given>("replaceItem", core::kJsonDefaulted),
       json_field<&Members::source_item, Given>("sourceItem", core::kJsonDefaulted),
       json_field<&Members::specification, Given>("specification", core::kJsonDefaulted),
       json_field<&Members::from_draft, Flag>("fromDraft", core::kJsonDefaulted),
       json_field<&Members::object_id, Text>("objectId", core::kJsonDefaulted),
       json_field<&Members::second_object_id, Text>("secondObjectId", core::kJsonDefaulted),
       json_field<&Members::selector, Text>("selector", core::kJsonDefaulted),
       json_field<&Members::first, Text>("first", core::kJsonDefaulted),
       json_field<&Members::second, Text>("second", core::kJsonDefaulted),
       json_field<&Members::branch, Text>("branch", core::kJsonDefaulted),
       json_field<&Members::rows>("rows", core::kJsonDefaulted),
       json_field<&Members::input>("input", core::kJsonDefaulted),
       json_field<&Members::level>("level", core::kJsonDefaulted),
       json_field<&Members::window>("window", core::kJsonDefaulted),
       json_field<&Members::onto_declared_codomain, Flag>("ontoDeclaredCodomain", core::kJsonDefaulted)});
  return record;
}

GeometryItemRequest::GeometryItemRequest(std::shared_ptr<const nlohmann::json> arguments)
    : ReceivedArguments(std::move(arguments)) {}

// Moves the arguments into shared ownership once, so that later readers of the same request need
// not copy them.
GeometryItemRequest read_geometry_item_request(nlohmann::json arguments) {
  return read_shared_geometry_item_request(std::make_shared<const nlohmann::json>(std::move(arguments)));
}

GeometryItemRequest read_shared_geometry_item_request(std::shared_ptr<const nlohmann::json> arguments) {
  GeometryItemRequest request(std::move(arguments));
  const nlohmann::json& kept = request.as_received();
  // Done before the object check because an array can still name a construction. A failure is
  // stored in the request and does not stop the reading.
  request.arguments_as_construction_ref = read_construction_reference(kept);
  // An array would be read by position as the record's fields; it names none
  // of them, though it may name a construction by position.
  if (!kept.is_object()) return request;
  // The members' codecs never fail, so neither does the reading.
  if (auto members = core::read_json_value<GeometryItemRequestMembers>(kept)) {
    // Assigns the members' part of the request alone; the received arguments, held by another
    // base, are left as they are.
    static_cast<GeometryItemRequestMembers&>(request) = std::move(*members);
  }
  request.item_naming = read_item_naming(kept);
  return request;
}

void GeometryItemRequest::name_item(const ItemRef& found) { name_item(found, false); }

void GeometryItemRequest::name_item_in_place_of_version(const ItemRef& found) { name_item(found, true); }

// Accepts null as well as an object: null becomes {"notebookId": ...}, since indexing a null json
// by key turns it into an object. On an array or a string that indexing would throw, so those are
// left unchanged.
void GeometryItemRequest::name_notebook(const std::string& notebook_id) {
  if (!as_received().is_object() && !as_received().is_null()) return;
  // Works on a copy because the kept value is const and may be shared with an `ItemRequest` read
  // from the same arguments.
  nlohmann::json named = as_received();
  named["notebookId"] = notebook_id;
  keep_named(std::move(named));
}

// Unlike naming a notebook, this ignores null. For {"itemId": "f", "title": "t"}, naming in place
// of the version leaves "item" and "title"; naming without it leaves "itemId" there as well.
void GeometryItemRequest::name_item(const ItemRef& found, bool in_place_of_version) {
  if (!as_received().is_object()) return;
  nlohmann::json named = as_received();
  if (in_place_of_version) {
    named.erase("versionId");
    named.erase("itemId");
  }
  // The reference is recorded in three places, the typed member, the received arguments and
  // `item_naming`, which must agree whichever of them a later step reads.
  item = core::write_json_value(found);
  named["item"] = *item;
  keep_named(std::move(named));
  item_naming.item = found;
}

// Without a "constructionRef" member the whole value is tried as the reference, so any change to
// the arguments can change the outcome. It is therefore read again, and only after the new value
// is kept. The other typed members are not reread; the caller sets those it changes.
void GeometryItemRequest::keep_named(nlohmann::json named) {
  keep_as_received(std::move(named));
  arguments_as_construction_ref = read_construction_reference(as_received());
}

Result<ConstructionRef> read_construction_reference(const nlohmann::json& value) {
  // A present member decides, even null: the value itself is then not tried.
  const nlohmann::json* member = value.is_object() ? core::json_member(value, "constructionRef") : nullptr;
  const nlohmann::json& named = member != nullptr ? *member : value;
  // The nesting limit is checked before the reference is decoded, and its own error is passed on.
  // Any other failure to read becomes the one invalid-data error, without the codec's detail.
  if (auto nested = require_json_nesting_limit(named); !nested) return std::unexpected(nested.error());
  auto reference = core::read_json_value<ConstructionRef>(named);
  if (!reference) return std::unexpected(invalid_data_error());
  return std::move(*reference);
}

// A payload is copied into a request of its own, so `as_received` then gives the payload and not
// the surrounding arguments. Without one the arguments themselves are the proposal and are shared,
// not copied.
GeometryItemRequest read_geometry_proposal(const std::shared_ptr<const nlohmann::json>& arguments) {
  const nlohmann::json* payload = core::json_member(*arguments, "payload");
  return payload != nullptr ? read_geometry_item_request(*payload) : read_shared_geometry_item_request(arguments);
}

ItemRequest read_item_request_with_geometry(nlohmann::json arguments) {
  // Both readings hold this one value. Naming an item in one of them later replaces its own copy
  // and does not reach the other.
  const auto kept = std::make_shared<const nlohmann::json>(std::move(arguments));
  ItemRequest request = read_item_request(kept);
  request.geometry = std::make_shared<const GeometryItemRequest>(read_shared_geometry_item_request(kept));
  return request;
}

GeometryReviewRequest read_geometry_review_request(nlohmann::json arguments) {
  const auto kept = std::make_shared<const nlohmann::json>(std::move(arguments));
  GeometryItemRequest proposal = read_geometry_proposal(kept);
  // The load part is read from the whole arguments, while the proposal comes from the payload when
  // there is one, so the two may rest on different objects.
  return GeometryReviewRequest{.load = read_review_load_request(kept), .proposal = std::move(proposal)};
}

}  // namespace kelvra::app
