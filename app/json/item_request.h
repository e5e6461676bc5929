#pragma once

// A command's arguments on the road of one item, read once at the command's
// edge: which item version, in which recorded context, which operation, and
// the members some of the item's commands read (a page's cursor, a kept
// run, a copy's mode, new local values, an engine's operation's own
// members), beside the arguments as received, which an answer echoes and a
// view's fingerprint digests. Reading never fails: each road refuses
// a member at its own step (an item version that is not there, a missing
// operation), so a request's refusals keep their order.

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/item_ref.h"
#include "app/json/received_arguments.h"
#include "core/json/argument_codecs.h"
#include "core/json/json_box.h"
#include "core/counting/counting_arguments.h"
#include "core/integers/integer_arguments.h"
#include "core/probability/probability_arguments.h"
#include "core/sequences/sequence_arguments.h"

namespace kelvra::app {

struct ConnectedOperationRequest;
class DataRequest;
class GeometryItemRequest;

// Which item version arguments name, and in which recorded context.
struct ItemNaming {
  // "item" when it is an object with the texts itemId and versionId.
  std::optional<ItemRef> item;
  // "contextVersionId" when it is given at all: its text, or the empty text
  // when it is anything else.
  std::optional<std::string> context_version_id;
};

// The naming of `arguments`, read as a request reads it; they are not kept,
// so a lookup copies nothing of them.
ItemNaming read_item_naming(const nlohmann::json& arguments);
// The naming of a reference alone, as arguments {"item": reference} name it.
ItemNaming item_naming_of(const nlohmann::json& reference);
inline ItemNaming item_naming_of(const ItemRef& reference) { return ItemNaming{reference, std::nullopt}; }

// The cursor of a view's next page, as a request hands it back.
struct PageCursor {
  // "fingerprint" when it is text: the view the cursor belongs to.
  std::optional<std::string> fingerprint;
  // "offset" as given (null when left out): where the next page starts.
  core::JsonBox offset;
};

const core::JsonRecord<PageCursor>& json_record(core::JsonType<PageCursor>);

// The members only some of an item's commands read.
struct ItemCommandMembers {
  // "contextId" when it is given at all: the text of the recorded context
  // the request means, which must be the item's own.
  std::optional<core::JsonGiven<std::string>> context_id;
  // "cursor" when it is given at all, its value a cursor when it is an
  // object.
  std::optional<core::JsonGiven<PageCursor>> cursor;
  // "title" (a branch's group) and "explanation" (a working step) when they
  // are text.
  std::optional<std::string> title;
  std::optional<std::string> explanation;
  // As given, null when left out: "runId" (the stored trial run a working
  // step keeps), "mode" and "given" (a copied model's derivation, recorded
  // as sent), "nodeId" and "prefix" (which tree a counting view shows).
  core::JsonBox run_id;
  core::JsonBox mode;
  core::JsonBox given;
  core::JsonBox node_id;
  core::JsonBox prefix;
  // The new local values of an item's inputs, each family's under its own
  // name, when given at all: probability's "inputs", counting's
  // "parameters", the integers' "values".
  std::optional<core::JsonBox> inputs;
  std::optional<core::JsonBox> parameters;
  std::optional<core::JsonBox> values;
  // A data analysis' "model" as given (null when left out), whose kept
  // specification its load finds and a guide's step holds to the captured
  // one, and its "recipe" when given at all.
  core::JsonBox model;
  std::optional<core::JsonBox> recipe;
};

const core::JsonRecord<ItemCommandMembers>& json_record(core::JsonType<ItemCommandMembers>);

class ItemRequest : public ItemNaming, public ItemCommandMembers, public ReceivedArguments {
 public:
  // "operation" when it is text.
  std::optional<std::string> operation;
  // The members the engines read of their operations: an integer
  // operation's inputs, window and claim, a sequence operation's index or
  // window and a formula check's claim, a counting operation's node, page
  // and claim, and a probability operation's condition, events, variable,
  // path, page and claim.
  core::IntegerOperationArguments integer_arguments;
  core::SequenceArguments sequence_arguments;
  core::CountingArguments counting_arguments;
  core::ProbabilityArguments probability_arguments;
  // The record of its own a family's operations read, when the arguments
  // were read for that family (read_item_request_with_data, _with_algebra,
  // _with_geometry); null otherwise: a data analysis' (data_request.h), a
  // connected group's operation (connected_group_request.h) and a function's
  // or a construction's operation (geometry_item_request.h). Each is read
  // from the arguments as they were read, before a loader names the item it
  // found.
  std::shared_ptr<const DataRequest> data;
  std::shared_ptr<const ConnectedOperationRequest> algebra;
  std::shared_ptr<const GeometryItemRequest> geometry;

  // "item" as received (null when left out): a request of another operation
  // on the same item names it so, and a stored run's reference is compared
  // to it.
  const nlohmann::json& item_as_sent() const;
  // The request naming `found` as its item, as a loader hands it on when it
  // found the version the arguments name by their versionId: the arguments
  // as received name it too, for the answers that echo them. Arguments that
  // are not an object name nothing still.
  void name_item(const ItemRef& found);
  // as_received(): the arguments as received, where they are kept whole: an
  // operation's answer echoes them, a working step stores them and a view's
  // fingerprint digests them.

  // Arguments that name nothing: an empty object.
  ItemRequest() = default;

 private:
  friend ItemRequest read_item_request(std::shared_ptr<const nlohmann::json> arguments);
  explicit ItemRequest(std::shared_ptr<const nlohmann::json> arguments) : ReceivedArguments(std::move(arguments)) {}
};

// The record of `arguments`, which it keeps. Arguments that are not an
// object name nothing.
ItemRequest read_item_request(nlohmann::json arguments);
// The same of arguments kept already, which it shares.
ItemRequest read_item_request(std::shared_ptr<const nlohmann::json> arguments);

// The request whose arguments name only `found`, {"item": found}, as a read
// of an item found by its version goes on.
ItemRequest item_request_naming(const ItemRef& found);

// The request of another operation on the item `request` names: `arguments`
// (an object) with its "item" as `request` received it.
ItemRequest same_item_request(const ItemRequest& request, nlohmann::json arguments);

// The request's operation, or invalid_request "Missing operation.".
Result<std::string> require_item_operation(const ItemRequest& request);

// A road over a read request, in the form of the roads that hand on the
// arguments as received (the tables of routes, guides and computations):
// the command's edge, where the arguments are read into the record.
// The arguments' type is a parameter, so that only the file naming a road
// reads the library's definitions.
template <auto Road, typename State, std::same_as<nlohmann::json> Json, typename... Rest>
auto read_item_request_then(const State& state, const Json& arguments, Rest... rest)
    -> decltype(Road(state, std::declval<const ItemRequest&>(), std::forward<Rest>(rest)...)) {
  return Road(state, read_item_request(arguments), std::forward<Rest>(rest)...);
}

// A road of a family whose operations read a record of their own, which
// the request's `Record` holds when it was read for that family: a request
// read for no family holds none, and the road is family_unavailable.
template <auto Road, auto Record, typename State, typename... Rest>
auto item_record_then(const State& state, const ItemRequest& request, Rest... rest)
    -> decltype(Road(state, *(request.*Record), std::forward<Rest>(rest)...)) {
  const auto& record = request.*Record;
  if (record == nullptr) return std::unexpected(family_unavailable_error());
  return Road(state, *record, std::forward<Rest>(rest)...);
}

}  // namespace kelvra::app
