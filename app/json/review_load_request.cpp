/*
 * Reads a review command's arguments, and the payload inside them, through one lenient record and
 * sorts the members into the request. payload_of does the sorting for both: with a payload key the
 * payload fills request.payload and the arguments' own members go to own_payload_, without one the
 * arguments themselves act as the payload. The name_item methods work on a request already read
 * and write a found item into its parsed fields; the received arguments stay as they came.
 */
#include "app/json/review_load_request.h"

#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/question_context_json.h"
#include "core/json/argument_codecs.h"
#include "core/json/codec.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using core::json_field;

// The members the records read, of the arguments and of a payload alike; a
// member given in another form is kept as its loader judges it, never
// refused here.
struct ReviewLoadMembers {
  std::optional<std::string> notebook_id;
  std::optional<std::string> version_id;
  std::optional<core::JsonGiven<std::string>> item_id;
  std::optional<nlohmann::json> payload;
  std::optional<std::string> batch_id;
  std::optional<std::string> draft_version_id;
  // A plain json member starts as null, so a missing key and a null one look the same here; the
  // optional ones keep the two apart.
  nlohmann::json passages;
  std::optional<nlohmann::json> replace_item;
  std::optional<nlohmann::json> mode;
  std::optional<nlohmann::json> specification;
  std::optional<nlohmann::json> inputs;
  std::optional<nlohmann::json> name;
  nlohmann::json item;
  nlohmann::json scope_ref;
  nlohmann::json scope;
  nlohmann::json system;
  nlohmann::json construction_ref;
  nlohmann::json source_item;
  nlohmann::json source_function;
  std::optional<nlohmann::json> proof_ref;
  nlohmann::json measurement;
  std::optional<nlohmann::json> source_value;
  std::optional<nlohmann::json> source_model;
  nlohmann::json source_data;
  nlohmann::json model;
  nlohmann::json membership;
  nlohmann::json claim;
  nlohmann::json guide_case;
  std::optional<std::string> run_id;
  std::optional<std::string> import_id;
};

// Every field is defaulted, so a missing key is no failure. A member added to the struct has to be
// listed here too, or it stays empty.
const core::JsonRecord<ReviewLoadMembers>& json_record(core::JsonType<ReviewLoadMembers>) {
  using M = ReviewLoadMembers;
  using Text = core::JsonIfReadsCodec<std::string>;
  using Given = core::JsonIfReadsCodec<nlohmann::json>;
  static const core::JsonRecord<M> record(
      "ReviewLoad", core::JsonUnknownKeys::Skip,
      {json_field<&M::notebook_id, Text>("notebookId", core::kJsonDefaulted),
       json_field<&M::version_id, Text>("versionId", core::kJsonDefaulted),
       json_field<&M::item_id, core::JsonGivenCodec<std::string>>("itemId", core::kJsonDefaulted),
       json_field<&M::payload, Given>("payload", core::kJsonDefaulted),
       json_field<&M::batch_id, Text>("batchId", core::kJsonDefaulted),
       json_field<&M::draft_version_id, Text>("draftVersionId", core::kJsonDefaulted),
       json_field<&M::passages>("passages", core::kJsonDefaulted),
       json_field<&M::replace_item, Given>("replaceItem", core::kJsonDefaulted),
       json_field<&M::mode, Given>("mode", core::kJsonDefaulted),
       json_field<&M::specification, Given>("specification", core::kJsonDefaulted),
       json_field<&M::inputs, Given>("inputs", core::kJsonDefaulted),
       json_field<&M::name, Given>("name", core::kJsonDefaulted),
       json_field<&M::item>("item", core::kJsonDefaulted),
       json_field<&M::scope_ref>("scopeRef", core::kJsonDefaulted),
       json_field<&M::scope>("scope", core::kJsonDefaulted),
       json_field<&M::system>("system", core::kJsonDefaulted),
       json_field<&M::construction_ref>("constructionRef", core::kJsonDefaulted),
       json_field<&M::source_item>("sourceItem", core::kJsonDefaulted),
       json_field<&M::source_function>("sourceFunction", core::kJsonDefaulted),
       json_field<&M::proof_ref, Given>("proofRef", core::kJsonDefaulted),
       json_field<&M::measurement>("measurement", core::kJsonDefaulted),
       json_field<&M::source_value, Given>("sourceValue", core::kJsonDefaulted),
       json_field<&M::source_model, Given>("sourceModel", core::kJsonDefaulted),
       json_field<&M::source_data>("sourceData", core::kJsonDefaulted),
       json_field<&M::model>("model", core::kJsonDefaulted),
       json_field<&M::membership>("membership", core::kJsonDefaulted),
       json_field<&M::claim>("claim", core::kJsonDefaulted),
       json_field<&M::guide_case>("guideCase", core::kJsonDefaulted),
       json_field<&M::run_id, Text>("runId", core::kJsonDefaulted),
       json_field<&M::import_id, Text>("importId", core::kJsonDefaulted)});
  return record;
}

// There is no failure to pass on: a value that does not read as the record gives empty members.
ReviewLoadMembers read_members(const nlohmann::json& value) {
  return core::read_json_record_or_empty<ReviewLoadMembers>(value);
}

// Refers into holder where the member exists, so callers copy the result before holder goes away.
// A missing item reads as null.
const nlohmann::json& item_of(const nlohmann::json& holder) { return core::json_member_or_null(holder, "item"); }

// A proof's reference given at all: null, a reference, or another form.
core::JsonGiven<ProofRef> given_proof_ref(const nlohmann::json& value) {
  if (value.is_null()) return core::JsonGiven<ProofRef>{.null = true, .value = std::nullopt};
  auto read = core::read_json_value<ProofRef>(value);
  // Kept apart from a given null: the null flag is false and value is empty, which tells the
  // loader that something was given but is no proof reference.
  if (!read) return core::JsonGiven<ProofRef>{.null = false, .value = std::nullopt};
  return core::JsonGiven<ProofRef>{.null = false, .value = std::move(*read)};
}

// Takes the members by value because it moves from them; a caller that still needs one has to copy
// it first.
ReviewLoadPayload payload_of(ReviewLoadMembers members) {
  ReviewLoadPayload payload;
  // The notebook id is left out: a payload names just a version and an item.
  payload.named = ItemVersionArguments{std::nullopt, std::move(members.version_id), std::move(members.item_id)};
  payload.batch_id = std::move(members.batch_id);
  payload.draft_version_id = std::move(members.draft_version_id);
  payload.passages = std::move(members.passages);
  payload.replace_item = std::move(members.replace_item);
  // Tests whether the keys were given, not what they hold: {"mode":null} already makes plain
  // false.
  payload.plain = !members.mode && !members.specification && !members.inputs && !members.name;
  payload.item = std::move(members.item);
  payload.scope_ref = std::move(members.scope_ref);
  payload.scope = std::move(members.scope);
  payload.system = std::move(members.system);
  payload.construction_ref = std::move(members.construction_ref);
  payload.source_item = std::move(members.source_item);
  payload.source_function = std::move(members.source_function);
  if (members.proof_ref) payload.proof_ref = given_proof_ref(*members.proof_ref);
  if (const nlohmann::json* measured = core::json_member(members.measurement, "constructionRef")) {
    payload.measured_construction = *measured;
  }
  // A given sourceValue decides, so a null one hides sourceModel.
  const std::optional<nlohmann::json>& source = members.source_value ? members.source_value : members.source_model;
  // Only an object counts as an item here, so {"item":"i1"} leaves copied_item untouched. The
  // three model items below are stored as found, null included.
  if (source && source->is_object() && item_of(*source).is_object()) payload.copied_item = item_of(*source);
  if (item_of(members.source_data).is_object()) payload.data_item = item_of(members.source_data);
  // Either step may be missing: without membership, or without its model, the lookups end in null.
  payload.membership_model_item = item_of(core::json_member_or_null(members.membership, "model"));
  payload.claim_model_item = item_of(core::json_member_or_null(members.claim, "model"));
  payload.model_item = item_of(members.model);
  payload.guide_case = std::move(members.guide_case);
  payload.run_id = std::move(members.run_id);
  payload.import_id = std::move(members.import_id);
  return payload;
}

}  // namespace

ItemVersionArguments read_item_version_arguments(const nlohmann::json& arguments) {
  ReviewLoadMembers members = read_members(arguments);
  return ItemVersionArguments{std::move(members.notebook_id), std::move(members.version_id),
                              std::move(members.item_id)};
}

ReviewLoadPayload read_review_load_payload(const nlohmann::json& payload) { return payload_of(read_members(payload)); }

// Goes past payload_of, so everything but item keeps its default value, plain included.
ReviewLoadPayload review_load_payload_of_item(nlohmann::json item) {
  ReviewLoadPayload payload;
  payload.item = std::move(item);
  return payload;
}

ReviewLoadRequest read_review_load_request(nlohmann::json arguments) {
  return read_review_load_request(std::make_shared<const nlohmann::json>(std::move(arguments)));
}

ReviewLoadRequest read_review_load_request(std::shared_ptr<const nlohmann::json> arguments) {
  ReviewLoadRequest request(std::move(arguments));
  ReviewLoadMembers members = read_members(request.as_received());
  // Copied, not moved, because payload_of takes the same members below and would find them empty.
  request.ids = ItemVersionArguments{members.notebook_id, members.version_id, members.item_id};
  request.proof_ref = members.proof_ref;
  std::optional<nlohmann::json> payload = std::move(members.payload);
  // A payload key holding null still counts as given: the payload is then read as empty and the
  // arguments' own members go to own_payload_.
  request.payload_given_ = payload.has_value();
  if (payload) {
    request.payload = read_review_load_payload(*payload);
    request.own_payload_ = payload_of(std::move(members));
  } else {
    request.payload = payload_of(std::move(members));
  }
  return request;
}

// When the arguments served as the payload, ids and payload.named were read from the same keys and
// must change together: {"versionId":"v1"} ends with both version ids empty and the item in
// payload.item. With a payload given, ids came from the arguments around it and stays.
void ReviewLoadRequest::name_item_in_place_of_version(const ItemRef& found) {
  payload.named.version_id.reset();
  payload.named.item_id.reset();
  payload.item = core::write_json_value(found);
  if (!payload_given_) {
    ids.version_id.reset();
    ids.item_id.reset();
  }
}

// The version id stays and the item id joins it. With a payload given, the payload keeps what it
// named and ids alone changes.
void ReviewLoadRequest::name_item_beside_version(const ItemRef& found) {
  ids.item_id = core::JsonGiven<std::string>{.null = false, .value = found.item_id};
  if (payload_given_) return;
  payload.named.item_id = ids.item_id;
  payload.item = core::write_json_value(found);
}

// Sets the item and no ids. A request whose arguments are not an object, or carry a payload, is
// left as read.
void ReviewLoadRequest::name_item(const ItemRef& found) {
  if (!payload_given_ && as_received().is_object()) payload.item = core::write_json_value(found);
}

}  // namespace kelvra::app
