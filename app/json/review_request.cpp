/*
 * Turns the JSON arguments of a review into a ReviewRequest in two steps: a private table of
 * members is read first, then moved field by field into the public record. The arguments
 * themselves are kept once behind a shared pointer, which the embedded item request also reads
 * from. A member that does not read leaves its field empty or at its default, so callers must look
 * at the fields to learn what was given. The remaining functions choose which part of an envelope
 * is read as the review, or name an item on a record already read.
 */
#include "app/json/review_request.h"

#include <memory>
#include <utility>

#include "core/json/argument_codecs.h"
#include "core/json/codec_value.h"
#include "core/json/format.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using core::json_field;

// The members the record reads; a member given in another form is kept as
// its road judges it, never refused here. A member that counts only when
// given and not null reads null as none.
struct ReviewRequestMembers {
  std::optional<core::JsonGiven<std::string>> base_document_id;
  std::optional<nlohmann::json> replace_item;
  std::optional<nlohmann::json> scope_ref;
  std::optional<nlohmann::json> bindings;
  std::optional<nlohmann::json> source_value;
  std::optional<nlohmann::json> source_model;
  std::optional<nlohmann::json> source_data;
  std::optional<nlohmann::json> guide_case;
  std::optional<std::string> text;
  std::optional<bool> mapping_confirmed;
  std::optional<bool> distinct_labels_confirmed;
  std::optional<bool> from_draft;
  std::optional<std::string> source_role;
  std::optional<std::string> base_draft_id;
  nlohmann::json specification;
};

// The codec chosen for a member decides what null and wrong forms become. Bindings use Given, so
// an explicit null stays apart from an absent member, while a null scopeRef reads as none. With
// Text the number 12 reads as no text, and with Flag neither 1 nor "true" reads as a flag.
const core::JsonRecord<ReviewRequestMembers>& json_record(core::JsonType<ReviewRequestMembers>) {
  using Given = core::JsonIfReadsCodec<nlohmann::json>;
  using Text = core::JsonIfReadsCodec<std::string>;
  using Flag = core::JsonIfReadsCodec<bool>;
  static const core::JsonRecord<ReviewRequestMembers> record(
      "ReviewRequest", core::JsonUnknownKeys::Skip,
      {json_field<&ReviewRequestMembers::base_document_id, core::JsonGivenCodec<std::string>>("baseDocumentId",
                                                                                          core::kJsonDefaulted),
       json_field<&ReviewRequestMembers::replace_item>("replaceItem", core::kJsonDefaulted),
       json_field<&ReviewRequestMembers::scope_ref>("scopeRef", core::kJsonDefaulted),
       json_field<&ReviewRequestMembers::bindings, Given>("bindings", core::kJsonDefaulted),
       json_field<&ReviewRequestMembers::source_value>("sourceValue", core::kJsonDefaulted),
       json_field<&ReviewRequestMembers::source_model>("sourceModel", core::kJsonDefaulted),
       json_field<&ReviewRequestMembers::source_data>("sourceData", core::kJsonDefaulted),
       json_field<&ReviewRequestMembers::guide_case>("guideCase", core::kJsonDefaulted),
       json_field<&ReviewRequestMembers::text, Text>("text", core::kJsonDefaulted),
       json_field<&ReviewRequestMembers::mapping_confirmed, Flag>("mappingConfirmed", core::kJsonDefaulted),
       json_field<&ReviewRequestMembers::distinct_labels_confirmed, Flag>("distinctLabelsConfirmed",
                                                                          core::kJsonDefaulted),
       json_field<&ReviewRequestMembers::from_draft, Flag>("fromDraft", core::kJsonDefaulted),
       json_field<&ReviewRequestMembers::source_role, Text>("sourceRole", core::kJsonDefaulted),
       json_field<&ReviewRequestMembers::base_draft_id, Text>("baseDraftId", core::kJsonDefaulted),
       json_field<&ReviewRequestMembers::specification>("specification", core::kJsonDefaulted)});
  return record;
}

}  // namespace

ReviewRequest read_review_request(nlohmann::json arguments) {
  ReviewRequest request;
  const auto kept = std::make_shared<const nlohmann::json>(std::move(arguments));
  // Measured before the object check, so arguments that name nothing still have a length: null
  // counts 4.
  request.received_bytes = core::json_value_text_size(*kept);
  request.as_item_request = read_item_request(kept);
  // An array would be read by position as the record's fields; it names none.
  if (!kept->is_object()) return request;
  // The members' codecs never fail, so neither does the reading.
  auto members = core::read_json_value<ReviewRequestMembers>(*kept);
  if (!members) return request;
  request.base_document_id = std::move(members->base_document_id);
  // The replaced version is looked up as an item request's item is.
  if (members->replace_item) {
    // Wrapping the value as the "item" of a new object lets the item request reader look it up. An
    // array such as ["i","v"] still yields a request, but one whose item is empty.
    request.replace_item = read_item_request(core::json_object_of("item", std::move(*members->replace_item)));
  }
  if (members->scope_ref) {
    auto group = core::read_json_value<ScopeRef>(*members->scope_ref);
    // The outer optional is set even when the group does not read. With scopeRef 3 it holds an
    // empty inner optional, which a caller can tell from no scopeRef at all; assigning a bare
    // nullopt would lose that.
    request.shared_group.emplace(group ? std::optional<ScopeRef>(std::move(*group)) : std::nullopt);
  }
  request.bindings = std::move(members->bindings);
  request.source_value = std::move(members->source_value);
  request.source_model = std::move(members->source_model);
  request.source_data = std::move(members->source_data);
  request.from_guide_case = members->guide_case.has_value();
  request.text = std::move(members->text);
  // An absent flag and one of another form both end as false here.
  request.mapping_confirmed = members->mapping_confirmed.value_or(false);
  request.distinct_labels_confirmed = members->distinct_labels_confirmed.value_or(false);
  request.from_draft = members->from_draft.value_or(false);
  request.source_role = std::move(members->source_role);
  request.base_draft_id = std::move(members->base_draft_id);
  request.specification = std::move(members->specification);
  return request;
}

void ReviewRequest::name_item(const ItemRef& found) {
  // The item must be named first, because the length is then taken from the arguments that name
  // it. The other fields keep what was read earlier.
  as_item_request.name_item(found);
  received_bytes = core::json_value_text_size(as_item_request.as_received());
}

nlohmann::json investigation_proposal_of(const nlohmann::json& arguments) {
  const nlohmann::json* payload = core::json_member(arguments, "payload");
  if (payload == nullptr) return arguments;
  nlohmann::json body = *payload;
  // The arguments' item overwrites one in the payload: item "stale" beside payload {"text":"x"}
  // gives {"text":"x","item":"stale"}. The object check matters because indexing a string by key
  // throws, and indexing null would turn it into an object.
  if (const nlohmann::json* item = core::json_member(arguments, "item"); item != nullptr && body.is_object()) {
    body["item"] = *item;
  }
  return body;
}

// Unlike investigation_proposal_of, this neither falls back to the envelope nor carries over its
// item.
ReviewRequest read_review_payload(const nlohmann::json& envelope) {
  return read_review_request(core::json_member_or_null(envelope, "payload"));
}

}  // namespace kelvra::app
