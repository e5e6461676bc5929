#pragma once

// Test support: checks the reading rules of a declared record on every road
// by varying one valid sample in every way the declaration allows (each key
// dropped, an unknown key added, null in each slot, the array form one short
// and one long, a key in the wrong case).

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "core/json/codec.h"
#include "core/testing/test_support_namespaces.h"

namespace kelvra::core::test_support {

template <typename T>
JsonResult<T> read_on_road(const nlohmann::json& input, JsonRoad road) {
  switch (road) {
    case JsonRoad::Text:
      return read_json_text<T>(print_json_value(input));
    case JsonRoad::Value:
      return read_json_value<T>(input);
    case JsonRoad::Content:
      return read_json_node<T>(json_node_from_value(input), JsonRoad::Content);
  }
  return std::unexpected(JsonError{});
}

inline std::string road_name(JsonRoad road) {
  return road == JsonRoad::Text ? "text" : road == JsonRoad::Value ? "value" : "content";
}

// Reads one input on one road: no value when it was read, else the failure.
using JsonRoadRead = std::optional<JsonError> (*)(const nlohmann::json& input, JsonRoad road);

void sweep_json_record_ops(const JsonRecordOps& ops, JsonRoadRead read_input, const nlohmann::json& sample,
                           const std::set<std::string>& null_accepted);

// `sample` must hold every declared key. Keys in `null_accepted` name fields
// whose own value reader takes null (kept JSON values).
template <JsonDeclaredRecord T>
void sweep_json_record(const nlohmann::json& sample, const std::set<std::string>& null_accepted = {}) {
  sweep_json_record_ops(
      JsonCodec<T>::ops(),
      [](const nlohmann::json& input, JsonRoad road) -> std::optional<JsonError> {
        auto read = read_on_road<T>(input, road);
        if (read) return std::nullopt;
        return std::move(read.error());
      },
      sample, null_accepted);
}

}  // namespace kelvra::core::test_support
