/*
 * Checks the family tests and the payload readers on items built in memory. One helper wraps a
 * meaning in an item and another writes a valid function payload; the second test adds members to
 * that payload step by step and rebuilds the item after each change.
 */
#include "app/json/geometry_items.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/wire/functions_json.h"

namespace kelvra::app {
namespace {

using nlohmann::json;

Item item_with(std::optional<json> meaning) {
  Item item;
  item.id = "v1";
  item.item_id = "f";
  item.meaning = std::move(meaning);
  return item;
}

// The payload holds the specification of f(x) = x alone, without scopeRef or measurement, so that
// a test can add each itself.
json scalar_payload() {
  const core::RealDomain line{{core::Interval{}}, {}, {}};
  return core::wire_write_function_spec_value(
      core::FunctionSpec{"real-function", "f", "x", core::function_expr::Symbol{"x"}, line, line});
}

TEST(GeometryItems, FamilyTestsAreStrictAboutShapeAndType) {
  const struct {
    json family;
    bool scalar_v3;
    bool plane_v1;
  } cases[] = {
      {{{"id", "scalar-v1"}, {"version", 3}}, true, false},
      {{{"id", "plane-geometry-v1"}, {"version", 1}}, false, true},
      {{{"id", "scalar-v1"}, {"version", 3.0}}, false, false},
      {{{"id", "scalar-v1"}, {"version", "3"}}, false, false},
      {{{"id", "scalar-v1"}, {"version", 3}, {"extra", true}}, false, false},
      {{{"id", "scalar-v1"}, {"version", 2}}, false, false},
      {{{"id", "plane-geometry-v1"}, {"version", 2}}, false, false},
      {nullptr, false, false},
  };
  // Each family goes through both tests, so one taken for the other kind fails too. The payload
  // can be null because neither test reads it.
  for (const auto& c : cases) {
    const Item item = item_with(json{{"family", c.family}, {"payload", nullptr}});
    EXPECT_EQ(is_scalar_family_v3(item), c.scalar_v3) << c.family.dump();
    EXPECT_EQ(is_plane_geometry_family_v1(item), c.plane_v1) << c.family.dump();
  }
  EXPECT_FALSE(is_scalar_family_v3(item_with(std::nullopt)));
  // A meaning that is not an object answers false like a missing one.
  EXPECT_FALSE(is_scalar_family_v3(item_with(json::array({1, 2}))));
}

TEST(GeometryItems, PayloadReadersTellAMissingMeaningFromABadPayload) {
  const Item bare = item_with(std::nullopt);
  // The specification reader meets the family test first, so its message differs from that of the
  // other two readers.
  EXPECT_EQ(read_function_spec(bare).error().message, "Choose a real function specification.");
  EXPECT_EQ(read_function_scope_ref(bare).error().message, "Interpret the function.");
  EXPECT_EQ(read_item_measurement(bare).error().message, "Interpret the function.");

  json payload = scalar_payload();
  const json family = {{"id", "scalar-v1"}, {"version", 3}};
  // No scopeRef is a data fault of the record, not a missing group.
  Item item = item_with(json{{"family", family}, {"payload", payload}});
  EXPECT_EQ(read_function_scope_ref(item).error().code, "invalid_data");
  EXPECT_FALSE(read_item_measurement(item).value().has_value());

  payload["scopeRef"] = {{"scopeId", "s"}, {"versionId", "sv"}};
  payload["measurement"] = nullptr;
  item = item_with(json{{"family", family}, {"payload", payload}});
  EXPECT_EQ(read_function_scope_ref(item).value(), (ScopeRef{"s", "sv"}));
  EXPECT_FALSE(read_item_measurement(item).value().has_value());
  // The specification still reads with scopeRef and measurement beside it in the payload.
  EXPECT_EQ(read_function_spec(item).value().name, "f");

  // An empty object is neither absent nor null, so it must read as a measurement and cannot.
  payload["measurement"] = json::object();
  item = item_with(json{{"family", family}, {"payload", payload}});
  EXPECT_EQ(read_item_measurement(item).error().code, "invalid_data");
}

}  // namespace
}  // namespace kelvra::app
