/*
 * Runs capture, rebuild and case binding on one small group and compares the JSON they produce or
 * the exact refusal they give. pair_group supplies the workspace, with adds members to a request,
 * and refusal turns an error into text. The tests cover the round trip, refusals by capture and by
 * rebuild, the fields a case may change, and the group after such a change. Tables of cases run
 * under SCOPED_TRACE, so a failure shows which row it came from.
 */
#include "app/foundation/connected/snapshots.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/testing/connected_groups.h"

namespace kelvra::app::snapshots_test {
namespace {

using nlohmann::json;
using testing::ConnectedGroupBuilder;

// x + y = a and x − y = 1 with a = 3, saved as the system T of x and y, in a
// notebook written in English; S@2 is a later version of the group with a
// system T@2 of its own.
ConnectedGroupBuilder pair_group() {
  ConnectedGroupBuilder builder;
  // Differs from the "pt" that rebuild sets, so the round trip shows that the notation does not
  // come from the original notebook.
  builder.workspace.notation = "en";
  builder.member("e1", "x + y = a").member("e2", "x - y = 1").given("a", 3);
  builder.symbols({"x", "y", "a"});
  builder.system_of({"e1", "e2"}, "xy");
  // A copy of T@1, taken now so that it can become T@2 below without touching the saved one.
  System system = builder.workspace.systems.back();
  builder.workspace.document->connected_systems.push_back(SystemRef{"T", "T@1"});
  Scope later = builder.group();
  later.id = "S@2";
  // Appended, so scopes.front() is still S@1; the tests below rely on that when they read or
  // change its members.
  builder.workspace.scopes.push_back(later);
  system.id = "T@2";
  system.scope = ScopeRef{"S", "S@2"};
  // T@2 is loaded but not added to the document's list. Capture looks among the loaded systems, so
  // it can still find this one by its ids.
  builder.workspace.systems.push_back(system);
  return builder;
}

const json kSystemT1 = {{"systemId", "T"}, {"versionId", "T@1"}};
const json kItemE1 = {{"itemId", "e1"}, {"versionId", "e1@1"}};

// Takes value as a copy, so the request passed in is not altered. A key present in both ends up
// with the one from extra.
json with(json value, const json& extra) {
  for (const auto& [key, member] : extra.items()) value[key] = member;
  return value;
}

// Joins code and message, so one comparison checks both, as in "invalid_request: Choose the
// captured system."
std::string refusal(const AppError& error) { return error.code + ": " + error.message; }

TEST(ConnectedSnapshots, ARebuiltSnapshotCapturesTheSameGroup) {
  const ConnectedGroupBuilder builder = pair_group();
  // The group is named in three ways: by scope with a system, by the system alone, and by scope
  // with an item. The second has no scope, yet its snapshot must record S@1 like the others.
  for (const json& request : {with(builder.request(), {{"system", kSystemT1}}), json{{"system", kSystemT1}},
                              with(builder.request(), {{"item", kItemE1}})}) {
    SCOPED_TRACE(request.dump());
    auto snapshot = capture_connected_snapshot(builder.workspace, read_connected_operation_request(request));
    ASSERT_TRUE(snapshot) << refusal(snapshot.error());
    // A member the request leaves out is expected as null, not as absent, so the recorded request
    // has the same three keys each time.
    EXPECT_EQ((*snapshot)["request"],
              (json{{"item", request.value("item", json())},
                    {"scope", {{"scopeId", "S"}, {"versionId", "S@1"}}},
                    {"system", request.value("system", json())}}));
    EXPECT_EQ((*snapshot)["documentId"], "document-1");
    EXPECT_EQ((*snapshot)["sourceRevisionId"], "revision-1");
    EXPECT_EQ((*snapshot)["items"].size(), 2u);
    EXPECT_FALSE(snapshot->contains("values"));

    auto rebuilt = rebuild_connected_workspace(*snapshot);
    ASSERT_TRUE(rebuilt) << refusal(rebuilt.error());
    EXPECT_EQ(rebuilt->notation, "pt");
    EXPECT_EQ(rebuilt->notebook_id, "nb");
    ASSERT_TRUE(rebuilt->document);
    EXPECT_EQ(rebuilt->document->id, "document-1");
    EXPECT_EQ(rebuilt->document->items, builder.workspace.scopes.front().members);
    EXPECT_EQ(rebuilt->document->connected_scopes, (std::vector<ScopeRef>{{"S", "S@1"}}));
    EXPECT_EQ(rebuilt->scopes.size(), 1u);
    EXPECT_EQ(rebuilt->contexts.size(), 1u);
    // False for the third request, which names only an item; the rebuilt workspace and its
    // document must then both be without a system.
    const bool has_system = !(*snapshot)["system"].is_null();
    EXPECT_EQ(rebuilt->systems.size(), has_system ? 1u : 0u);
    EXPECT_EQ(rebuilt->document->connected_systems.size(), has_system ? 1u : 0u);

    // Captures from the rebuilt workspace with the snapshot's own request. Equal results show that
    // the snapshot holds enough to resolve the group, its records and its inputs without the first
    // workspace, even though the notation has changed.
    auto again = capture_connected_snapshot(*rebuilt, read_connected_operation_request((*snapshot)["request"]));
    ASSERT_TRUE(again) << refusal(again.error());
    for (const char* key : {"scope", "context", "items", "system", "inputs"}) {
      EXPECT_EQ((*again)[key], (*snapshot)[key]) << key;
    }
  }
}

TEST(ConnectedSnapshots, CaptureRefusesWhatItCannotFind) {
  ConnectedGroupBuilder missing_member = pair_group();
  // Adds to S@1 a reference with no item behind it, so the group and its context are found and the
  // capture fails at its members.
  missing_member.workspace.scopes.front().members.push_back(ConnectedGroupBuilder::ref("gone"));
  ConnectedGroupBuilder missing_context = pair_group();
  missing_context.workspace.contexts.clear();
  const ConnectedGroupBuilder builder = pair_group();
  struct Case {
    const char* name;
    // Held by reference, so the three builders above must outlive the table.
    const MathDocumentState& workspace;
    json request;
    std::string refusal;
  };
  // Each row has one thing wrong, and the expected text tells which check refused it. T@9 is well
  // formed but not loaded, while the bare text "T" cannot be read as a reference at all, so the
  // two give different codes.
  const Case cases[] = {
      {"a system version not loaded", builder.workspace,
       with(builder.request(), {{"system", {{"systemId", "T"}, {"versionId", "T@9"}}}}),
       "invalid_request: Choose the captured system."},
      {"a system that does not read", builder.workspace, with(builder.request(), {{"system", "T"}}),
       "invalid_data: The notebook command or stored record is invalid."},
      // Found by its ids alone, then refused by the inputs preview.
      {"a system of another group version", builder.workspace,
       with(builder.request(), {{"system", {{"systemId", "T"}, {"versionId", "T@2"}}}}),
       "invalid_request: Select a system from this group version."},
      {"no context", missing_context.workspace, with(builder.request(), {{"item", kItemE1}}),
       "invalid_request: The group context is unavailable."},
      {"a member not loaded", missing_member.workspace, with(builder.request(), {{"item", kItemE1}}),
       "invalid_request: The recorded member is unavailable."},
      {"neither item nor system", builder.workspace, builder.request(),
       "invalid_data: The notebook command or stored record is invalid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto snapshot = capture_connected_snapshot(c.workspace, read_connected_operation_request(c.request));
    ASSERT_FALSE(snapshot);
    EXPECT_EQ(refusal(snapshot.error()), c.refusal);
  }
}

TEST(ConnectedSnapshots, RebuildReadsEveryRecordItNeeds) {
  const ConnectedGroupBuilder builder = pair_group();
  // Captured with a system so that each record rebuild reads is present, and each row below can
  // then break exactly one.
  auto snapshot = capture_connected_snapshot(
      builder.workspace, read_connected_operation_request(with(builder.request(), {{"system", kSystemT1}})));
  ASSERT_TRUE(snapshot);
  const std::string invalid = "invalid_data: The notebook command or stored record is invalid.";
  struct Case {
    const char* key;
    json value;
    std::string refusal;
  };
  // The bad values have the wrong shape for their key, such as an object where items needs a list.
  // The two text fields are refused with their own name in the message, the other records with the
  // general invalid_data.
  const Case cases[] = {
      {"scope", nullptr, invalid},
      {"context", json::object(), invalid},
      {"system", "T", invalid},
      {"documentId", nullptr, "invalid_request: Missing documentId."},
      {"items", json::object(), invalid},
      {"sourceRevisionId", 7, "invalid_request: Missing sourceRevisionId."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // A fresh copy for each row keeps one broken member from hiding the next.
    json broken = *snapshot;
    broken[c.key] = c.value;
    auto rebuilt = rebuild_connected_workspace(broken);
    ASSERT_FALSE(rebuilt);
    EXPECT_EQ(refusal(rebuilt.error()), c.refusal);
  }
  // Without a system, and without the members only a case reads.
  json plain = *snapshot;
  // Removes the key altogether, which has to count the same as the null that capture writes.
  plain.erase("system");
  plain.erase("inputs");
  plain.erase("request");
  auto rebuilt = rebuild_connected_workspace(plain);
  ASSERT_TRUE(rebuilt) << refusal(rebuilt.error());
  EXPECT_TRUE(rebuilt->systems.empty());
}

TEST(ConnectedSnapshots, ACaseChangesOnlyTheContext) {
  const ConnectedGroupBuilder builder = pair_group();
  auto snapshot = capture_connected_snapshot(
      builder.workspace, read_connected_operation_request(with(builder.request(), {{"item", kItemE1}})));
  ASSERT_TRUE(snapshot);
  const std::string refused =
      "invalid_request: A connected case changes explicit domain, shared values or assumptions.";
  // The first two objects hold a key outside the allowed three, the second beside an allowed one.
  // The rest are not objects, and the empty array shows that being empty is not enough to pass.
  for (const json& fields : {json{{"targetSymbolId", "S:x"}}, json{{"domain", "real"}, {"inputs", json::object()}},
                             json::array(), json("real"), json(nullptr)}) {
    SCOPED_TRACE(fields.dump());
    auto bound = bind_connected_guide_case(*snapshot, fields);
    ASSERT_FALSE(bound);
    EXPECT_EQ(refusal(bound.error()), refused);
  }
  auto unchanged = bind_connected_guide_case(*snapshot, json::object());
  ASSERT_TRUE(unchanged);
  // Full equality also shows that no values member was added, since the snapshot has none.
  EXPECT_EQ(*unchanged, *snapshot);
}

TEST(ConnectedSnapshots, ACaseIsTheGroupAfterItsContextChange) {
  const ConnectedGroupBuilder builder = pair_group();
  // The group starts with a = 3, so a given value of 5 is a real change that can be seen in the
  // inputs.
  const json a_is_5 = {
      {"givenValues", {testing::connected_given_value("S:a", ConnectedGroupBuilder::rational_value(5))}}};
  struct Case {
    const char* name;
    json request;
    json fields;
    // True where the request names a system, which then has to be replaced by a version belonging
    // to the new group version.
    bool new_system;
  };
  const Case cases[] = {
      {"a given value on a system", with(builder.request(), {{"system", kSystemT1}}), a_is_5, true},
      {"a given value on an item", with(builder.request(), {{"item", kItemE1}}), a_is_5, false},
      {"the domain alone", with(builder.request(), {{"item", kItemE1}}), {{"domain", "complex"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto snapshot = capture_connected_snapshot(builder.workspace, read_connected_operation_request(c.request));
    ASSERT_TRUE(snapshot) << refusal(snapshot.error());
    auto bound = bind_connected_guide_case(*snapshot, c.fields);
    ASSERT_TRUE(bound) << refusal(bound.error());
    EXPECT_EQ((*bound)["values"], c.fields);
    const json& request = (*bound)["request"];
    EXPECT_EQ(request["scope"]["scopeId"], "S");
    // The group gets a new version even when only the domain changes, and the next check ties the
    // request to that same version.
    EXPECT_NE(request["scope"]["versionId"], "S@1");
    EXPECT_EQ(request["scope"]["versionId"], (*bound)["scope"]["id"]);
    EXPECT_EQ(request["item"], (*snapshot)["request"]["item"]);
    // The change touches the context and not the equations, so the member items must come back
    // identical.
    EXPECT_EQ((*bound)["items"], (*snapshot)["items"]);
    EXPECT_NE((*bound)["context"]["id"], (*snapshot)["context"]["id"]);
    if (c.new_system) {
      EXPECT_NE(request["system"], kSystemT1);
      EXPECT_EQ(request["system"]["versionId"], (*bound)["system"]["id"]);
      // Shows that the inputs were worked out again after the change: they use a = 5, not the
      // earlier 3.
      EXPECT_EQ((*bound)["inputs"]["usedGivens"], a_is_5["givenValues"]);
    } else {
      EXPECT_TRUE(request["system"].is_null());
    }
    // The case's snapshot rebuilds like any other.
    EXPECT_TRUE(rebuild_connected_workspace(*bound));
  }

  // The command's own refusals pass through.
  auto snapshot = capture_connected_snapshot(
      builder.workspace, read_connected_operation_request(with(builder.request(), {{"item", kItemE1}})));
  ASSERT_TRUE(snapshot);
  // The key givenValues is allowed, so this passes the check on names; the text in place of a list
  // is refused later, by the command.
  auto refused = bind_connected_guide_case(*snapshot, {{"givenValues", "a = 5"}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refusal(refused.error()), "invalid_request: Supply a list of exact given values.");
}

}  // namespace
}  // namespace kelvra::app::snapshots_test
