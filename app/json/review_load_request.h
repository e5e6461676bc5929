#pragma once

// What the store reads of a command's arguments before a review or an
// operation runs, read once at the command's edge: the item version the
// command names by its ids, and the records its payload names (the batch or
// passages to review, the draft, a replaced item, the groups, systems,
// constructions, proofs, runs and imports the review stands on, the source
// of a copied value, a guide's case). Reading never fails: each reference
// is kept as given, so each domain's loader still refuses it at its own step
// and in its own words, and a load's refusals keep their order.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "app/json/item_ref.h"
#include "app/json/proof_ref.h"
#include "app/json/received_arguments.h"
#include "core/json/argument_codecs.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// The ids an item version is named by.
struct ItemVersionArguments {
  // "notebookId" and "versionId" when they are text.
  std::optional<std::string> notebook_id;
  std::optional<std::string> version_id;
  // "itemId" when it is given at all, with its text when it is one: beside a
  // version it must be that version's item.
  std::optional<core::JsonGiven<std::string>> item_id;
};

// The ids of `arguments`; arguments that are not an object name nothing.
ItemVersionArguments read_item_version_arguments(const nlohmann::json& arguments);

// What a review's payload names. Each reference is as given, null when left
// out, for its domain's own reader.
struct ReviewLoadPayload {
  // "versionId" and "itemId": an item named by its version (a functions or
  // geometry request names it so).
  ItemVersionArguments named;
  // "batchId" and "draftVersionId" when text; "passages" as given (only a
  // list names passages).
  std::optional<std::string> batch_id;
  std::optional<std::string> draft_version_id;
  core::JsonBox passages;
  // "replaceItem" when it is given at all, null included.
  std::optional<core::JsonBox> replace_item;
  // Whether the payload gives none of "mode", "specification", "inputs" and
  // "name": only such a review replaces the item it names.
  bool plain = true;
  core::JsonBox item;
  core::JsonBox scope_ref;         // "scopeRef"
  core::JsonBox scope;             // "scope", an algebra group
  core::JsonBox system;            // "system"
  core::JsonBox construction_ref;  // "constructionRef"
  core::JsonBox source_item;       // "sourceItem"
  core::JsonBox source_function;   // "sourceFunction"
  // "proofRef" when it is given at all: null, a proof version's reference,
  // or another form, which the loader refuses.
  std::optional<core::JsonGiven<ProofRef>> proof_ref;
  // "measurement.constructionRef" when the measurement gives it at all.
  std::optional<core::JsonBox> measured_construction;
  // The item a value or model is copied from: the "item" of "sourceValue"
  // when that member is given (even as null), else of "sourceModel", when
  // the source and its item are objects.
  core::JsonBox copied_item;
  // The "item" of "sourceData" when it is an object.
  core::JsonBox data_item;
  // The "item" of the "model" of "membership", of "claim" and of the payload
  // itself, each as given.
  core::JsonBox membership_model_item;
  core::JsonBox claim_model_item;
  core::JsonBox model_item;
  // "guideCase" as given: a captured case is kept as sent.
  core::JsonBox guide_case;
  // "runId" and "importId" when text.
  std::optional<std::string> run_id;
  std::optional<std::string> import_id;
};

// The payload record of `payload` itself.
ReviewLoadPayload read_review_load_payload(const nlohmann::json& payload);
// A payload that names only `item`, as given.
ReviewLoadPayload review_load_payload_of_item(nlohmann::json item);

class ReviewLoadRequest : public ReceivedArguments {
 public:
  // The ids of the arguments themselves: the notebook, and the item version
  // an investigation command names.
  ItemVersionArguments ids;
  // "proofRef" of the arguments themselves when it is given at all.
  std::optional<core::JsonBox> proof_ref;
  // The record of "payload" when it is given, else of the arguments.
  ReviewLoadPayload payload;

  // The load naming `found` as the arguments' item, as a loader that found
  // the version they name by their versionId goes on: a payload that is the
  // arguments themselves names it as its item.
  void name_item(const ItemRef& found);
  // The load naming `found` in place of the version its payload (the
  // arguments themselves when they give none) names by its ids, as a
  // function's or a construction's loader goes on.
  void name_item_in_place_of_version(const ItemRef& found);

  // An item read's load naming `found`, the version the arguments name by
  // their versionId, by its item id beside it (and, where the arguments are
  // their own payload, by reference), as the connected read goes on.
  void name_item_beside_version(const ItemRef& found);

  // The record of the arguments themselves, whatever their "payload": a
  // connected operation reads the groups and systems it names so.
  const ReviewLoadPayload& own_payload() const { return payload_given_ ? own_payload_ : payload; }

  // Arguments that name nothing: an empty object.
  ReviewLoadRequest() = default;

 private:
  friend ReviewLoadRequest read_review_load_request(std::shared_ptr<const nlohmann::json> arguments);
  explicit ReviewLoadRequest(std::shared_ptr<const nlohmann::json> arguments)
      : ReceivedArguments(std::move(arguments)) {}
  // Whether "payload" is given: the payload record is then its own, and the
  // arguments' record is kept beside it.
  bool payload_given_ = false;
  ReviewLoadPayload own_payload_;
};

// The record of `arguments`, which it keeps.
ReviewLoadRequest read_review_load_request(nlohmann::json arguments);
// The same of arguments kept already, which it shares.
ReviewLoadRequest read_review_load_request(std::shared_ptr<const nlohmann::json> arguments);

// A store read over read ids or a read request, in the form of the tables
// that hand on the arguments as received (a guide's item test and load, an
// investigation's view read): the command's edge.
template <auto Read, typename Connection, typename... Rest>
auto read_item_version_then(Connection& connection, const nlohmann::json& arguments, Rest... rest)
    -> decltype(Read(connection, std::declval<const ItemVersionArguments&>(), std::forward<Rest>(rest)...)) {
  return Read(connection, read_item_version_arguments(arguments), std::forward<Rest>(rest)...);
}
template <auto Load, typename Connection, typename... Rest>
auto read_review_load_then(Connection& connection, const nlohmann::json& arguments, Rest... rest)
    -> decltype(Load(connection, std::declval<const ReviewLoadRequest&>(), std::forward<Rest>(rest)...)) {
  return Load(connection, read_review_load_request(arguments), std::forward<Rest>(rest)...);
}

}  // namespace kelvra::app
