#include "app/service/investigation_computation.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kelvra::app {
namespace {

using nlohmann::json;

// The key of a kept reply is the text of one object; it is put together
// from its members' texts, and must be that object's text byte for byte.
TEST(InvestigationFingerprint, IsTheTextOfTheWholeKeyObject) {
  const json request = {{"requestId", "r-1"}, {"item", {{"itemId", "w"}}}, {"count", 256}, {"label", "é – 𝑥\n"}};
  const json inputs = {{"context", {{"bindings", {{{"value", "1/3"}}, {{"value", -2}}}}, {"weight", 0.5}}},
                       {"item", nullptr}};
  json arguments = request;
  arguments.erase("requestId");
  const json whole = {{"arguments", arguments}, {"inputs", inputs}, {"profile", "finite-probability-v1"}, {"version", 1}};
  EXPECT_EQ(investigation_fingerprint(read_item_request(request), inputs, "finite-probability-v1"), whole.dump());
  EXPECT_EQ(investigation_fingerprint(read_item_request(json::array({1})), json::object(), "p"),
            R"({"arguments":[1],"inputs":{},"profile":"p","version":1})");
}

}  // namespace
}  // namespace kelvra::app
