#pragma once

// The members a probability operation reads of its request, read once where
// the request arrives. Reading never fails: each member keeps what it held,
// so each operation refuses it at its own step and in its own words.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/counting/counting_arguments.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"

namespace kelvra::core {

struct ProbabilityArguments {
  // "given" when given at all, null included, as given: the condition an
  // operation is weighed under (the whole space when null or left out),
  // which an answer's evidence shows as sent.
  std::optional<JsonBox> given;
  // As given, null when left out: "event" (an event's probability), "left"
  // and "right" (a relation's events) and "claim" (what a claim check
  // checks).
  JsonBox event;
  JsonBox left;
  JsonBox right;
  JsonBox claim;
  // "eventId" when given at all, as given: a declared event in place of
  // "event".
  std::optional<JsonBox> event_id;
  // "variableId" when text.
  std::optional<std::string> variable_id;
  // "path" when given at all, null included, as given: a tree's node (the
  // root when left out).
  std::optional<JsonBox> path;
  // A page's "offset" and "count", and what the counting operation a tree
  // or the order groups run on the model's counting space reads.
  CountingArguments counting;
};

const JsonRecord<ProbabilityArguments>& json_record(JsonType<ProbabilityArguments>);

// The members of `request`; a request that is no object gives none.
ProbabilityArguments read_probability_arguments(const nlohmann::json& request);
// The same, of the request's reading tree.
ProbabilityArguments read_probability_arguments(const JsonNode& request);

}  // namespace kelvra::core
