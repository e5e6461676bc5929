#pragma once

// A command's arguments on the road of a function item or a construction,
// read once at the command's edge: the function item or construction it
// names, the object asked about, the document it was prepared against, the
// shared group and measurement, the window of a plot, new input values, and
// the members a preview and a working step read. Members a road judges by
// their JSON are kept as given, so each road still refuses them at its own
// step and in its own words. A construction is named by their
// `constructionRef`, else by the arguments themselves, read as a reference
// with the rest. Beside them it keeps the arguments as received: a review,
// an operation and a working step read and echo their own members from
// them. Reading never fails.

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/item_ref.h"
#include "app/json/item_request.h"
#include "app/json/question_context_json.h"
#include "app/json/received_arguments.h"
#include "app/json/review_load_request.h"
#include "core/json/argument_codecs.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// The members the geometry roads share.
struct GeometryItemRequestMembers {
  // "item" when given at all (null included), as given: a function item's
  // reference; one given and not null takes the function road.
  std::optional<core::JsonBox> item;
  // As given, null when left out: "objectRef", "scope" and "givenValues".
  core::JsonBox object_ref;
  core::JsonBox scope;
  core::JsonBox given_values;
  // When given at all (null included), as given: "constructionRef",
  // "baseDocumentId", "scopeRef", "measurement", "bounds", "values",
  // "functionItem", "generation" and "operation".
  std::optional<core::JsonBox> construction_ref;
  std::optional<core::JsonBox> base_document_id;
  std::optional<core::JsonBox> scope_ref;
  std::optional<core::JsonBox> measurement;
  std::optional<core::JsonBox> bounds;
  std::optional<core::JsonBox> values;
  std::optional<core::JsonBox> function_item;
  std::optional<core::JsonBox> generation;
  std::optional<core::JsonBox> operation;
  // "title" (a new shared group's) and "explanation" (a working step's)
  // when they are text.
  std::optional<std::string> title;
  std::optional<std::string> explanation;

  // A construction's review: "parameters", "currentValues" and "objects"
  // when given at all, as given (the review keeps each only of its own
  // type), and "removeObjectId" when text.
  std::optional<core::JsonBox> parameters;
  std::optional<core::JsonBox> current_values;
  std::optional<core::JsonBox> objects;
  std::optional<std::string> remove_object_id;
  // A function's review: "replaceItem", "sourceItem" and "specification"
  // when given at all, as given, and "fromDraft" when a boolean.
  std::optional<core::JsonBox> replace_item;
  std::optional<core::JsonBox> source_item;
  std::optional<core::JsonBox> specification;
  std::optional<bool> from_draft;
  // An operation's texts when they are text: "objectId", "secondObjectId",
  // "selector", "first", "second" and "branch"; its values as given, null
  // when left out: "rows", "input", "level" and "window"; and
  // "ontoDeclaredCodomain" when a boolean.
  std::optional<std::string> object_id;
  std::optional<std::string> second_object_id;
  std::optional<std::string> selector;
  std::optional<std::string> first;
  std::optional<std::string> second;
  std::optional<std::string> branch;
  core::JsonBox rows;
  core::JsonBox input;
  core::JsonBox level;
  core::JsonBox window;
  std::optional<bool> onto_declared_codomain;
};

const core::JsonRecord<GeometryItemRequestMembers>& json_record(core::JsonType<GeometryItemRequestMembers>);

class GeometryItemRequest : public GeometryItemRequestMembers, public ReceivedArguments {
 public:
  // The request of an empty object.
  GeometryItemRequest() = default;

  // The item version the arguments name, as an item's request reads it.
  ItemNaming item_naming;
  // The arguments themselves read as the construction version they name
  // (read_construction_reference), for the roads that name a construction
  // by them when they have no `constructionRef`.
  Result<ConstructionRef> arguments_as_construction_ref = std::unexpected(invalid_data_error());

  // The request naming `found` as its item, as a loader hands it on when it
  // found the version the arguments name by their versionId: the arguments
  // as received name it too, for the reads and answers that take them
  // whole. In place of the version, the ids are left out of them.
  void name_item(const ItemRef& found);
  void name_item_in_place_of_version(const ItemRef& found);
  // The request naming the notebook it runs in, as a working step keeps it:
  // the arguments as received name it too. Arguments that are neither an
  // object nor null are left as they are.
  void name_notebook(const std::string& notebook_id);

 private:
  friend GeometryItemRequest read_shared_geometry_item_request(std::shared_ptr<const nlohmann::json> arguments);
  explicit GeometryItemRequest(std::shared_ptr<const nlohmann::json> arguments);
  void name_item(const ItemRef& found, bool in_place_of_version);
  // Keeps the named arguments as received and reads the construction they
  // name again.
  void keep_named(nlohmann::json named);
};

// The construction version a value names: its `constructionRef` member when
// it has one (even null), else the value itself as a ConstructionRef.
// invalid_data when it nests past the codec's limit or does not read as one.
Result<ConstructionRef> read_construction_reference(const nlohmann::json& value);

// The record of `arguments`, which it keeps. Arguments that are not an
// object name nothing.
GeometryItemRequest read_geometry_item_request(nlohmann::json arguments);
// The same of arguments kept already, which it shares.
GeometryItemRequest read_shared_geometry_item_request(std::shared_ptr<const nlohmann::json> arguments);

// The request on one item of `arguments`, which it keeps, with their
// geometry request read with it, sharing them.
ItemRequest read_item_request_with_geometry(nlohmann::json arguments);

// The arguments of a function's or a construction's review, read once where
// the command arrives: what the review input is loaded for (the arguments
// themselves) and the proposal it checks (the `payload` when there is one,
// else the arguments).
struct GeometryReviewRequest {
  ReviewLoadRequest load;
  GeometryItemRequest proposal;
};
GeometryReviewRequest read_geometry_review_request(nlohmann::json arguments);

// The proposal of arguments kept already: their `payload` when there is one,
// else the arguments themselves, which it shares.
GeometryItemRequest read_geometry_proposal(const std::shared_ptr<const nlohmann::json>& arguments);

}  // namespace kelvra::app
