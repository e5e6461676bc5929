#pragma once

// A tracked domain computation's arguments, read once at the command's edge:
// first the notebook and the caller's request id the computation is
// registered under and what a run_math_operation request names its domain
// by, then, once the domain is known, the records its computation reads and
// no other domain's (the arguments as a request on one item, which keep them
// as received for the domain's loader, its engine and its kept answers, or a
// connected, function or logic operation's own record). Reading never fails:
// an id that is not text is refused by the frame at its own step, and the
// domain's loader refuses what it cannot find in its own words.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "app/json/connected_group_request.h"
#include "app/json/geometry_item_request.h"
#include "app/json/item_request.h"
#include "app/json/logic_operation_request.h"
#include "app/json/review_load_request.h"
#include "core/json/argument_codecs.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// The members that name a domain without an item to decide it.
struct DomainNaming {
  // "profile" when it is text.
  std::optional<std::string> profile;
  // "constructionRef" and "proofRef" when given at all, null included;
  // "scope" and "system" when given at all.
  std::optional<core::JsonGiven<core::JsonBox>> construction_ref;
  std::optional<core::JsonGiven<core::JsonBox>> proof_ref;
  std::optional<core::JsonGiven<core::JsonBox>> scope;
  std::optional<core::JsonGiven<core::JsonBox>> system;
};

// The records a domain's computation reads of its request beside the ids it
// is registered under and what names its domain, as its member names them
// (domain_computations.h): each is read only for a domain that reads it.
enum class DomainRecords {
  // Nothing more: a table's review reads its own records beside the ids.
  ids,
  // The request on one item and what the domain's loader reads.
  item,
  // Those, with the data family's record.
  item_with_data,
  // What the loader reads, and the connected operation.
  algebra,
  // What the loader reads, and a function's or a construction's proposal.
  geometry,
  // What the loader reads, and the logic operation.
  logic,
};

class DomainComputationRequest {
 public:
  // "notebookId" and "requestId" when they are text.
  std::optional<std::string> notebook_id;
  std::optional<std::string> request_id;
  DomainNaming naming;
  // The records of the domain that runs the request, read by
  // read_domain_records; a record the domain does not read names nothing.
  // The arguments as a request on one item, kept as received (with their
  // data record for a data analysis).
  ItemRequest item;
  // What the domain's loader reads of them, sharing them.
  ReviewLoadRequest load;
  // What a connected operation reads of them.
  const ConnectedOperationRequest& algebra() const;
  // What a function's or a construction's operation and preview read of
  // them: their proposal (geometry_item_request.h).
  const GeometryItemRequest& geometry() const;
  // What a logic operation, a proof check and a model save read of them,
  // with the command their receipt keeps, sharing them.
  const LogicOperationRequest& logic() const;

  // The arguments as received, which the records of its domain share: the
  // registered operations read theirs of them when no domain is named.
  const nlohmann::json& as_received() const { return *arguments_; }

  // Arguments that name nothing: an empty object.
  DomainComputationRequest();

 private:
  friend DomainComputationRequest read_domain_computation_request(nlohmann::json arguments);
  friend void read_domain_records(DomainComputationRequest& request, DomainRecords records);
  explicit DomainComputationRequest(std::shared_ptr<const nlohmann::json> arguments)
      : arguments_(std::move(arguments)) {}
  std::shared_ptr<const nlohmann::json> arguments_;
  // The one record of its own a connected, function or logic operation
  // reads, made only for such a domain.
  std::variant<std::monostate, ConnectedOperationRequest, GeometryItemRequest, LogicOperationRequest> own_;
};

// The ids of `arguments` and what names a domain, which is all a request
// needs read to pick its domain; the request keeps the arguments for the
// domain's records. Arguments that are not an object name nothing.
DomainComputationRequest read_domain_computation_request(nlohmann::json arguments);
// The records `records` names, read once the domain is known from the
// arguments the request keeps.
void read_domain_records(DomainComputationRequest& request, DomainRecords records);
// Both, for a command that names its domain's member itself.
DomainComputationRequest read_domain_computation_request(nlohmann::json arguments, DomainRecords records);

// The arguments of read_math_item on an item of a family read with its
// review: the version it names by `versionId`, and the arguments as a
// request on one item, kept as received for the review's loader.
struct ItemReadRequest {
  // "versionId" when it is text.
  std::optional<std::string> version_id;
  ItemRequest item;
  // What the review's loader reads of them, sharing them.
  ReviewLoadRequest load;
};

// The record of `arguments`, which it keeps.
ItemReadRequest read_item_read_request(nlohmann::json arguments);

// The arguments of read_math_item on a function item, read once where the
// command arrives: the version it names, what its review's loader reads, and
// the arguments read as a function's request.
struct FunctionItemReadRequest {
  ItemReadRequest read;
  GeometryItemRequest item;
};
FunctionItemReadRequest read_function_item_read_request(nlohmann::json arguments);

}  // namespace kelvra::app
