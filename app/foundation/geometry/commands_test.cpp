#include "app/foundation/geometry/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvra::app::geometry_commands_test {
namespace {

using nlohmann::json;

constexpr const char* kCapture = "Capture the document version before applying this edit.";
constexpr const char* kConfirm = "Confirm the reviewed symbols and object bindings.";

MathDocumentState empty_notebook() {
  MathDocumentState state;
  state.notebook_id = "nb";
  return state;
}

// The checks at the command's entry come before any review: the payload
// must hold `baseDocumentId` (null passes), an accept needs the JSON value
// true, and only the four edit names are served.
TEST(ApplyGeometryCommand, RefusesAtItsEntryBeforeAnyReview) {
  struct Case {
    const char* name;
    json arguments;
    const char* code;
    const char* message;
  };
  const json null_base = {{"baseDocumentId", nullptr}};
  auto with = [&](json extra) {
    json payload = null_base;
    payload.update(extra);
    return json{{"payload", payload}};
  };
  const Case cases[] = {
      {"accept_function_specification", json::object(), "invalid_request", kCapture},
      {"accept_geometry_construction", json{{"payload", "doc"}}, "invalid_request", kCapture},
      {"remove_geometry_object", json{{"payload", {{"removeObjectId", "A"}}}}, "invalid_request", kCapture},
      {"set_geometry_inputs", json{{"payload", {{"values", json::object()}}}}, "invalid_request", kCapture},
      // Without the document version, a confirmed mapping is not looked at.
      {"accept_geometry_construction", json{{"payload", {{"mappingConfirmed", true}}}}, "invalid_request", kCapture},
      {"accept_function_specification", with(json::object()), "invalid_request", kConfirm},
      {"accept_geometry_construction", with({{"mappingConfirmed", "true"}}), "invalid_request", kConfirm},
      {"accept_function_specification", with({{"mappingConfirmed", 1}}), "invalid_request", kConfirm},
      {"accept_geometry_construction", with({{"mappingConfirmed", false}}), "invalid_request", kConfirm},
      {"review_geometry_construction", with({{"mappingConfirmed", true}}), "invalid_request",
       "This function or construction edit is unavailable."},
      {"set_geometry_view", with(json::object()), "invalid_request",
       "This function or construction edit is unavailable."},
      // Branching and working steps wait for their workspace and answer as
      // a family this build cannot apply, whatever the payload.
      {"branch_geometry_construction", json::object(), "family_unavailable",
       "This mathematical family needs a compatible reader."},
      {"append_working_step", with({{"constructionRef", nullptr}}), "family_unavailable",
       "This mathematical family needs a compatible reader."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.arguments.dump());
    auto edit = apply_geometry_command_with_budget(c.name, c.arguments, empty_notebook());
    ASSERT_FALSE(edit);
    EXPECT_EQ(edit.error().code, c.code);
    EXPECT_EQ(edit.error().message, c.message);
  }
}

// The entries are walked in ascending byte order of their keys, whatever
// order they were written in: "@" before capitals before small letters,
// and a multi-byte letter after every ASCII one.
TEST(ReadGeometryInputValues, WalksTheKeysInByteOrder) {
  const json payload = json::parse(R"({"values": {"é": 1, "b": 2, "@object:A:x": "3", "B": null, "a": {}}})");
  auto read = read_geometry_input_values(payload);
  ASSERT_TRUE(read) << read.error().message;
  std::vector<std::string> keys;
  for (const auto& [key, value] : read->entries) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"@object:A:x", "B", "a", "b", "é"}));
  EXPECT_EQ(read->entries[0].second, "3");

  for (const json& values : {json(nullptr), json::array(), json("x = 1")}) {
    auto refused = read_geometry_input_values(json{{"values", values}});
    ASSERT_FALSE(refused) << values.dump();
    EXPECT_EQ(refused.error().message, "Supply the exact input values.");
  }
  EXPECT_FALSE(read_geometry_input_values(json::object()));
}

}  // namespace
}  // namespace kelvra::app::geometry_commands_test
