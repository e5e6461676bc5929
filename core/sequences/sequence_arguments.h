#pragma once

// The members a sequence operation or a formula check reads of its request,
// read once where the request arrives. Reading never fails: each member
// keeps what it held, so the operation refuses it at its own step and in its
// own words.

#include <optional>
#include <string>

#include "core/json/codec.h"
#include "core/json/json_box.h"

namespace kelvra::core {

struct SequenceArguments {
  // As given, null when left out: "index" (one term), "fromIndex" (a
  // window), "from" (a sum) and "count" (a window or a sum).
  JsonBox index;
  JsonBox from_index;
  JsonBox from;
  JsonBox count;
  // A formula check's "claim", "candidate" and "scope" when text, and its
  // "range" as given (null when left out).
  std::optional<std::string> claim;
  std::optional<std::string> candidate;
  std::optional<std::string> scope;
  JsonBox range;
};

const JsonRecord<SequenceArguments>& json_record(JsonType<SequenceArguments>);

// The members of `request`; a request that is no object gives none.
SequenceArguments read_sequence_arguments(const nlohmann::json& request);
// The same, of the request's reading tree.
SequenceArguments read_sequence_arguments(const JsonNode& request);

}  // namespace kelvra::core
