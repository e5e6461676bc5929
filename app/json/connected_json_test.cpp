#include "app/json/connected_json.h"

#include <gtest/gtest.h>

#include "core/json/testing/fixture.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::app::connected_json_test {
namespace {

using core::test_support::kContentRoad;
using core::test_support::kEveryRoad;
using core::test_support::kTextRoad;
using core::test_support::kValueRoad;

Scope first_scope() {
  return Scope{"sv1", "s1", "nb", std::nullopt, "Two lines", "cv1", {ItemRef{"i1", "iv1"}}, {}, std::nullopt,
               "2024-05-01T10:00:00Z"};
}

TEST(ConnectedJson, BothWritersKeepEveryKey) {
  // A first version without bindings, never branched: every key is still written.
  core::test_support::expect_both_writers(
      first_scope(),
      R"({"id":"sv1","scopeId":"s1","notebookId":"nb","parentId":null,"title":"Two lines","contextVersionId":"cv1",)"
      R"("members":[{"itemId":"i1","versionId":"iv1"}],"bindings":[],"branchOf":null,"createdAt":"2024-05-01T10:00:00Z"})",
      R"({"bindings":[],"branchOf":null,"contextVersionId":"cv1","createdAt":"2024-05-01T10:00:00Z","id":"sv1",)"
      R"("members":[{"itemId":"i1","versionId":"iv1"}],"notebookId":"nb","parentId":null,"scopeId":"s1",)"
      R"("title":"Two lines"})");

  Scope branched = first_scope();
  branched.parent_id = "sv0";
  branched.bindings = {ScopeBinding{"s:x", "i1"}};
  branched.branch_of = ScopeRef{"s0", "sv9"};
  EXPECT_EQ(wire_write_scope_json(branched).value(),
            R"({"id":"sv1","scopeId":"s1","notebookId":"nb","parentId":"sv0","title":"Two lines",)"
            R"("contextVersionId":"cv1","members":[{"itemId":"i1","versionId":"iv1"}],)"
            R"("bindings":[{"symbolId":"s:x","providerItemId":"i1"}],"branchOf":{"scopeId":"s0","versionId":"sv9"},)"
            R"("createdAt":"2024-05-01T10:00:00Z"})");
  EXPECT_EQ(wire_read_scope_value(wire_write_scope_value(branched)).value(), branched);

  const System system{"yv1", "y1", "nb", std::nullopt, ScopeRef{"s1", "sv1"}, {ItemRef{"i1", "iv1"}},
                      {"s:x", "s:y"}, "2024-05-01T10:05:00Z"};
  core::test_support::expect_both_writers(
      system,
      R"({"id":"yv1","systemId":"y1","notebookId":"nb","parentId":null,"scope":{"scopeId":"s1","versionId":"sv1"},)"
      R"("equations":[{"itemId":"i1","versionId":"iv1"}],"unknowns":["s:x","s:y"],"createdAt":"2024-05-01T10:05:00Z"})",
      R"({"createdAt":"2024-05-01T10:05:00Z","equations":[{"itemId":"i1","versionId":"iv1"}],"id":"yv1",)"
      R"("notebookId":"nb","parentId":null,"scope":{"scopeId":"s1","versionId":"sv1"},"systemId":"y1",)"
      R"("unknowns":["s:x","s:y"]})");
  EXPECT_EQ(wire_read_system_json(wire_write_system_json(system).value()).value(), system);
}

TEST(ConnectedJson, ReadingRules) {
  const std::string head = R"("id":"sv1","scopeId":"s1","notebookId":"nb","title":"T","contextVersionId":"cv1",)";
  const std::string written_head =
      R"({"id":"sv1","scopeId":"s1","notebookId":"nb","parentId":null,"title":"T","contextVersionId":"cv1",)";
  core::test_support::run_wire_cases<Scope>({
      // Without parent and branch; an extra key of a later version is skipped.
      {kEveryRoad, "{" + head + R"("members":[],"bindings":[],"createdAt":"t","profile":{"x":[1]}})",
       "=" + written_head + R"("members":[],"bindings":[],"branchOf":null,"createdAt":"t"})"},
      {kEveryRoad, "{" + head + R"("parentId":null,"branchOf":null,"members":[],"bindings":[],"createdAt":"t"})",
       "=" + written_head + R"("members":[],"bindings":[],"branchOf":null,"createdAt":"t"})"},
      {kEveryRoad, "{" + head + R"("members":[],"createdAt":"t"})", "missing field `bindings`"},
      {kEveryRoad, "{" + head + R"("members":[],"bindings":null,"createdAt":"t"})",
       "invalid type: null, expected a sequence"},
      {kEveryRoad, "{" + head + R"("members":[],"bindings":[{"symbolId":"s:x"}],"createdAt":"t"})",
       "missing field `providerItemId`"},
      {kEveryRoad, "{" + head + R"("members":[],"bindings":["s:x"],"createdAt":"t"})",
       R"(invalid type: string "s:x", expected struct Binding)"},
      {kEveryRoad,
       "{" + head + R"("members":[],"bindings":[["s:x","i1"],{"name":"x","symbolId":"s:y","providerItemId":"i2"}],)"
                    R"("branchOf":["s0","sv0"],"createdAt":"t"})",
       "=" + written_head +
           R"("members":[],"bindings":[{"symbolId":"s:x","providerItemId":"i1"},)"
           R"({"symbolId":"s:y","providerItemId":"i2"}],"branchOf":{"scopeId":"s0","versionId":"sv0"},"createdAt":"t"})"},
      {kEveryRoad, R"({"id":"sv1","scopeId":"s1","notebookId":"nb","title":"T","members":[],"bindings":[]})",
       "missing field `contextVersionId`"},
      {kEveryRoad, "{" + head + R"("parentId":7,"members":[],"bindings":[],"createdAt":"t"})",
       "invalid type: integer `7`, expected a string"},
      {kTextRoad | kContentRoad, "{" + head + R"("parentId":null,"parentId":"p","members":[],"bindings":[],"createdAt":"t"})",
       "duplicate field `parentId`"},
      {kEveryRoad, R"(["sv1","s1","nb",null,"T","cv1",[],[],null])",
       "invalid length 9, expected struct Scope with 10 elements"},
      {kEveryRoad, R"(["sv1","s1","nb",null,"T","cv1",[["i1","iv1"]],[],null,"t"])",
       "=" + written_head + R"("members":[{"itemId":"i1","versionId":"iv1"}],"bindings":[],"branchOf":null,"createdAt":"t"})"},
      {kEveryRoad, R"(true)", "invalid type: boolean `true`, expected struct Scope"},
  });

  const std::string system_head = R"("id":"yv1","systemId":"y1","notebookId":"nb",)";
  core::test_support::run_wire_cases<System>({
      {kEveryRoad, "{" + system_head + R"("scope":["s1","sv1"],"equations":[],"unknowns":[],"createdAt":"t","v":2})",
       R"(={"id":"yv1","systemId":"y1","notebookId":"nb","parentId":null,"scope":{"scopeId":"s1","versionId":"sv1"},)"
       R"("equations":[],"unknowns":[],"createdAt":"t"})"},
      {kEveryRoad, "{" + system_head + R"("scope":null,"equations":[],"unknowns":[],"createdAt":"t"})",
       "invalid type: null, expected struct ScopeRef"},
      {kEveryRoad, "{" + system_head + R"("equations":[],"unknowns":[],"createdAt":"t"})", "missing field `scope`"},
      {kEveryRoad, R"({"id":"yv1","equations":[],"unknowns":[],"createdAt":"t"})", "missing field `systemId`"},
      {kEveryRoad, "{" + system_head + R"("scope":["s1","sv1"],"equations":[],"unknowns":["x",2],"createdAt":"t"})",
       "invalid type: integer `2`, expected a string"},
      {kEveryRoad, R"(["yv1","y1","nb",null,["s1","sv1"],[],[]])",
       "invalid length 7, expected struct System with 8 elements"},
  });
}

TEST(ConnectedJson, KeyMatchersSkipOtherNames) {
  EXPECT_EQ(wire_read_scope_field("id"), 0u);
  EXPECT_EQ(wire_read_scope_field("branchOf"), 8u);
  EXPECT_EQ(wire_read_scope_field("createdAt"), 9u);
  EXPECT_EQ(wire_read_scope_field("CreatedAt"), 10u);
  EXPECT_EQ(wire_read_system_field("unknowns"), 6u);
  EXPECT_EQ(wire_read_system_field("scopeId"), 8u);
  EXPECT_EQ(wire_read_scope_ref_field("versionId"), 1u);
  EXPECT_EQ(wire_read_scope_ref_field("systemId"), 2u);
  EXPECT_EQ(wire_read_system_ref_field("systemId"), 0u);
  EXPECT_EQ(wire_read_system_ref_field(""), 2u);
}

TEST(ConnectedJson, Sweeps) {
  using core::test_support::sweep_json_record;
  Scope scope = first_scope();
  scope.parent_id = "sv0";
  scope.bindings = {ScopeBinding{"s:x", "i1"}};
  scope.branch_of = ScopeRef{"s0", "sv9"};
  sweep_json_record<Scope>(wire_write_scope_value(scope));
  sweep_json_record<ScopeBinding>({{"symbolId", "s:x"}, {"providerItemId", "i1"}});
  sweep_json_record<System>(wire_write_system_value(
      System{"yv1", "y1", "nb", "yv0", ScopeRef{"s1", "sv1"}, {ItemRef{"i1", "iv1"}}, {"s:x"}, "t"}));
}

TEST(ConnectedJson, StoredVersionsStillRead) {
  for (const auto& line : core::test_support::fixture_lines("stored/scope.jsonl")) {
    SCOPED_TRACE(line);
    auto read = wire_read_scope_json(line);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(wire_write_scope_json(*read).value(), line);
  }
  for (const auto& line : core::test_support::fixture_lines("stored/system.jsonl")) {
    SCOPED_TRACE(line);
    auto read = wire_read_system_json(line);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(wire_write_system_json(*read).value(), line);
  }
}

}  // namespace
}  // namespace kelvra::app::connected_json_test
