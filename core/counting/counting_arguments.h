#pragma once

// The members a counting operation reads of its request, read once where the
// request arrives. Reading never fails: each member keeps what it held, so
// each operation refuses it at its own step and in its own words.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/json/codec.h"
#include "core/json/json_box.h"

namespace kelvra::core {

struct CountingArguments {
  // "nodeId" when text: the node the operation runs on (the root's id
  // otherwise).
  std::optional<std::string> node_id;
  // "prefix" when given at all, null included, as given: the branch a tree
  // shows (the root when left out).
  std::optional<JsonBox> prefix;
  // "offset" (a page's first row, a tree's first child) and "memberOffset"
  // (an order group's first member) when text; 0 otherwise.
  std::optional<std::string> offset;
  std::optional<std::string> member_offset;
  // "groupRank" when given at all, as given: the order group opened, its
  // text read as the rank (0 when it is no text); left out, the page's
  // first group.
  std::optional<JsonBox> group_rank;
  // As given, null when left out: "count" (a page's rows) and "claim" (what
  // a claim check checks).
  JsonBox count;
  JsonBox claim;
};

const JsonRecord<CountingArguments>& json_record(JsonType<CountingArguments>);

// The members of `request`; a request that is no object gives none.
CountingArguments read_counting_arguments(const nlohmann::json& request);
// The same, of the request's reading tree.
CountingArguments read_counting_arguments(const JsonNode& request);

}  // namespace kelvra::core
