#pragma once

// A command's arguments on the road of one item, read once at the command's
// edge: which item version, in which recorded context, and which operation,
// beside the arguments as received, which an answer echoes, a cursor's
// fingerprint digests and an engine reads its operation's own members from.
// Reading never fails: each road refuses a member at its own step (an item
// version that is not there, a missing operation), so a request's refusals
// keep their order.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/item_ref.h"

namespace kelvra::app {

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

class ItemRequest : public ItemNaming {
 public:
  // "operation" when it is text.
  std::optional<std::string> operation;

  // The arguments as received.
  const nlohmann::json& arguments() const { return *arguments_; }

 private:
  friend ItemRequest read_item_request(nlohmann::json arguments);
  std::shared_ptr<const nlohmann::json> arguments_;
};

// The record of `arguments`, which it keeps. Arguments that are not an
// object name nothing.
ItemRequest read_item_request(nlohmann::json arguments);

// The request's operation, or invalid_request "Missing operation.".
Result<std::string> require_item_operation(const ItemRequest& request);

// A road over a read request, in the form of the roads that hand on the
// arguments as received (the tables of routes, guides and computations):
// the command's edge, where the arguments are read into the record.
template <auto Road, typename State, typename... Rest>
auto read_item_request_then(const State& state, const nlohmann::json& arguments, Rest... rest)
    -> decltype(Road(state, std::declval<const ItemRequest&>(), std::forward<Rest>(rest)...)) {
  return Road(state, read_item_request(arguments), std::forward<Rest>(rest)...);
}

}  // namespace kelvra::app
