#pragma once

// The arguments of one registered operation on a scalar item, read once at
// the command's edge: {item, contextVersionId?, operation {id, version},
// arguments?}. The members are kept as given (null when left out): the run
// refuses an operation or an argument at its own step, and a kept identity
// check is keyed by the item, the context, the operation and the arguments
// as they came. The arguments are also read, once, into the record of the
// operation the id names. Reading never fails.

#include <string_view>

#include <nlohmann/json.hpp>

#include "app/json/item_request.h"
#include "app/json/operation_arguments.h"
#include "core/json/argument_codecs.h"

namespace kelvra::app {

struct ScalarOperationMembers {
  nlohmann::json item;
  nlohmann::json context_version_id;
  nlohmann::json operation;
  nlohmann::json arguments;
};

const core::JsonRecord<ScalarOperationMembers>& json_record(core::JsonType<ScalarOperationMembers>);

struct ScalarOperationRequest : ScalarOperationMembers {
  // The item version the request names, as an item's request reads it.
  ItemNaming naming;
  // `arguments` read as the operation `operation.id` names reads them.
  ScalarOperationArguments typed_arguments;
};

// The record of `arguments`; arguments that are not an object name nothing.
ScalarOperationRequest read_scalar_operation_request(const nlohmann::json& arguments);

// The record the request {item, operation {id, version 1}, arguments} reads
// as, made without writing the request first.
ScalarOperationRequest scalar_operation_request_of(nlohmann::json item, std::string_view operation_id,
                                                   nlohmann::json arguments);

}  // namespace kelvra::app
