#pragma once

// A tracked domain computation's arguments, read once at the command's edge:
// the notebook and the caller's request id the computation is registered
// under, what a run_math_operation request names its domain by, and the
// arguments read as a request on one item, which keep them as received for
// the domain's loader, its engine and its kept answers. Reading never fails:
// an id that is not text is refused by the frame at its own step, and the
// domain's loader refuses what it cannot find in its own words.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/json/algebra_group_request.h"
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

const core::JsonRecord<DomainNaming>& json_record(core::JsonType<DomainNaming>);

struct DomainComputationRequest {
  // "notebookId" and "requestId" when they are text.
  std::optional<std::string> notebook_id;
  std::optional<std::string> request_id;
  DomainNaming naming;
  // The arguments as a request on one item, kept as received, with their
  // data record.
  ItemRequest item;
  // What the domain's loader reads of them, sharing them.
  ReviewLoadRequest load;
  // What a connected operation reads of them.
  AlgebraOperationRequest algebra;
  // What a function's or a construction's operation and preview read of
  // them: their proposal (geometry_item_request.h).
  GeometryItemRequest geometry;
  // What a logic operation, a proof check and a model save read of them,
  // with the command their receipt keeps, sharing them.
  LogicOperationRequest logic;
};

// The record of `arguments`, which it keeps. Arguments that are not an
// object name nothing.
DomainComputationRequest read_domain_computation_request(nlohmann::json arguments);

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
