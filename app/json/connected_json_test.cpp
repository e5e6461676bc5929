/*
 * Pins the JSON forms of the connected-algebra types against literal expected text. Scopes and
 * systems are written both ways, read back, fed malformed input and swept, while operation records
 * and review lines are only written. A small scope and an unresolved operation record act as
 * baselines that tests copy and then alter, so that a case shows just what it changes. Stored
 * fixture lines finally have to survive a read and a write unchanged.
 */
#include "app/json/connected_json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/value_json/expr_json.h"
#include "core/value_json/rational_json.h"

#include "core/json/testing/fixture.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::app::connected_json_test {
namespace {

using core::test_support::kContentRoad;
using core::test_support::kEveryRoad;
using core::test_support::kTextRoad;
using core::test_support::kValueRoad;

// The smallest scope the tests use: one member, no bindings, and no parent or branch.
// Initialisation is positional, so it follows the order of the struct's fields and breaks if they
// are reordered.
Scope first_scope() {
  return Scope{"sv1", "s1", "nb", std::nullopt, "Two lines", "cv1", {ItemRef{"i1", "iv1"}}, {}, std::nullopt,
               "2024-05-01T10:00:00Z"};
}

// Two texts are expected for one record. The first has the keys in declared order, as the text
// writer gives them; the second has them sorted by name, as they come out of a JSON value.
TEST(ConnectedJson, BothWritersKeepEveryKey) {
  // A first version without bindings, never branched: every key is still written.
  core::test_support::expect_both_writers(
      first_scope(),
      R"({"id":"sv1","scopeId":"s1","notebookId":"nb","parentId":null,"title":"Two lines","contextVersionId":"cv1",)"
      R"("members":[{"itemId":"i1","versionId":"iv1"}],"bindings":[],"branchOf":null,"createdAt":"2024-05-01T10:00:00Z"})",
      R"({"bindings":[],"branchOf":null,"contextVersionId":"cv1","createdAt":"2024-05-01T10:00:00Z","id":"sv1",)"
      R"("members":[{"itemId":"i1","versionId":"iv1"}],"notebookId":"nb","parentId":null,"scopeId":"s1",)"
      R"("title":"Two lines"})");

  // Fills the three parts the baseline leaves empty, so the optional fields and the bindings list
  // are also checked with content.
  Scope branched = first_scope();
  branched.parent_id = "sv0";
  branched.bindings = {ScopeBinding{"s:x", "i1"}};
  branched.branch_of = ScopeRef{"s0", "sv9"};
  EXPECT_EQ(wire_write_scope_json(branched).value(),
            R"({"id":"sv1","scopeId":"s1","notebookId":"nb","parentId":"sv0","title":"Two lines",)"
            R"("contextVersionId":"cv1","members":[{"itemId":"i1","versionId":"iv1"}],)"
            R"("bindings":[{"symbolId":"s:x","providerItemId":"i1"}],"branchOf":{"scopeId":"s0","versionId":"sv9"},)"
            R"("createdAt":"2024-05-01T10:00:00Z"})");
  // The round trip goes through the value form and compares whole structs with the defaulted
  // equality, so a field lost on either side shows up.
  EXPECT_EQ(wire_read_scope_value(wire_write_scope_value(branched)).value(), branched);

  // Two unknowns are used so that the order of the list is checked as well.
  const System system{"yv1", "y1", "nb", std::nullopt, ScopeRef{"s1", "sv1"}, {ItemRef{"i1", "iv1"}},
                      {"s:x", "s:y"}, "2024-05-01T10:05:00Z"};
  core::test_support::expect_both_writers(
      system,
      R"({"id":"yv1","systemId":"y1","notebookId":"nb","parentId":null,"scope":{"scopeId":"s1","versionId":"sv1"},)"
      R"("equations":[{"itemId":"i1","versionId":"iv1"}],"unknowns":["s:x","s:y"],"createdAt":"2024-05-01T10:05:00Z"})",
      R"({"createdAt":"2024-05-01T10:05:00Z","equations":[{"itemId":"i1","versionId":"iv1"}],"id":"yv1",)"
      R"("notebookId":"nb","parentId":null,"scope":{"scopeId":"s1","versionId":"sv1"},"systemId":"y1",)"
      R"("unknowns":["s:x","s:y"]})");
  // The system makes its round trip through text, where the scope above went through a value.
  EXPECT_EQ(wire_read_system_json(wire_write_system_json(system).value()).value(), system);
}

// Each case names the roads it runs on, the input and the outcome. An outcome starting with "=" is
// the text the record is written back as; otherwise it is the failure message.
TEST(ConnectedJson, ReadingRules) {
  // Leaves out parentId, so that a case can add it as null, as a number or twice.
  const std::string head = R"("id":"sv1","scopeId":"s1","notebookId":"nb","title":"T","contextVersionId":"cv1",)";
  // Has parentId as null, because a parent missing from the input is still written out.
  const std::string written_head =
      R"({"id":"sv1","scopeId":"s1","notebookId":"nb","parentId":null,"title":"T","contextVersionId":"cv1",)";
  // Absent and null mean the same for parentId and branchOf, but the bindings list must be present
  // and not null. When several keys are missing, the first in declared order is reported: without
  // contextVersionId and createdAt, the message names contextVersionId. The array form needs all
  // ten elements, so nine are refused even though the ninth is a null. The repeated key runs on
  // the text and content roads only, since a JSON object value cannot hold it twice.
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
  // The scope is required here, so null is refused as a wrong type and a missing key as a missing
  // field. A reference may also come as an array, ["s1","sv1"], and is written back as an object.
  // An input lacking systemId, notebookId and scope reports systemId, the earliest of them.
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

// The numbers are zero-based positions in the record tables, so these checks fail when a field is
// moved or inserted before them. A name that matches nothing answers the field count.
TEST(ConnectedJson, KeyMatchersSkipOtherNames) {
  EXPECT_EQ(wire_read_scope_field("id"), 0u);
  EXPECT_EQ(wire_read_scope_field("branchOf"), 8u);
  EXPECT_EQ(wire_read_scope_field("createdAt"), 9u);
  // Differs from the key only in its capital letter, and so falls through to 10, the number of
  // scope fields.
  EXPECT_EQ(wire_read_scope_field("CreatedAt"), 10u);
  EXPECT_EQ(wire_read_system_field("unknowns"), 6u);
  // A key of a scope, not of a system, so it answers 8, the number of system fields.
  EXPECT_EQ(wire_read_system_field("scopeId"), 8u);
  EXPECT_EQ(wire_read_scope_ref_field("versionId"), 1u);
  // The two reference types differ in their first key: systemId is unknown to a scope reference,
  // yet is position 0 of a system reference.
  EXPECT_EQ(wire_read_scope_ref_field("systemId"), 2u);
  EXPECT_EQ(wire_read_system_ref_field("systemId"), 0u);
  EXPECT_EQ(wire_read_system_ref_field(""), 2u);
}

// Each sweep starts from a record whose optional fields are filled, so that no key starts out as
// null.
TEST(ConnectedJson, Sweeps) {
  using core::test_support::sweep_json_record;
  Scope scope = first_scope();
  scope.parent_id = "sv0";
  scope.bindings = {ScopeBinding{"s:x", "i1"}};
  scope.branch_of = ScopeRef{"s0", "sv9"};
  sweep_json_record<Scope>(wire_write_scope_value(scope));
  // Written as literal JSON, because bindings have no value writer of their own in the header.
  sweep_json_record<ScopeBinding>({{"symbolId", "s:x"}, {"providerItemId", "i1"}});
  sweep_json_record<System>(wire_write_system_value(
      System{"yv1", "y1", "nb", "yv0", ScopeRef{"s1", "sv1"}, {ItemRef{"i1", "iv1"}}, {"s:x"}, "t"}));
}

// An operation's record before its members resolved: the group's members as
// the closure, no result.
ConnectedOperationRecord unresolved_record() {
  ConnectedOperationRecord record;
  // Reading an empty object leaves the operation absent and the arguments null, which the record
  // then writes as two nulls.
  record.request = read_connected_operation_request(nlohmann::json::object());
  record.profile = ProfileId{"connected-algebra-v1", 1};
  record.checker = ProfileId{"connected-exact", 1};
  record.context_version_id = "cv1";
  record.scope = ScopeRef{"s1", "sv1"};
  record.inputs.assumptions = {ItemRef{"a1", "av1"}};
  record.inputs.closure = {ItemRef{"i1", "iv1"}};
  // Repeats the id set on the record itself; the writer takes the outer and the inner
  // contextVersionId from separate fields, and the same goes for the scope.
  record.inputs.context_version_id = "cv1";
  record.inputs.requested_items = {ItemRef{"i1", "iv1"}};
  record.inputs.scope = ScopeRef{"s1", "sv1"};
  // The resolved flag keeps its default of false, which is what makes the writer add the
  // incomplete status.
  record.outcome = ConnectedOutcome::unavailable;
  record.diagnostic = new_app_error("syntax_error", "Finish the expression.");
  return record;
}

TEST(ConnectedJson, OperationRecordsAreWrittenInTheirShapes) {
  // This fragment holds the checker and contextVersionId keys, while the profile key itself sits
  // in the tail below. The pieces are cut this way because the keys of the written object are
  // sorted.
  const std::string profile =
      R"("checker":{"id":"connected-exact","version":1},"contextVersionId":"cv1",)";
  const std::string tail = R"("profile":{"id":"connected-algebra-v1","version":1},)";
  // Used twice in each expected text, once inside the inputs and once at the end of the record.
  const std::string scope = R"("scope":{"scopeId":"s1","versionId":"sv1"})";
  struct Case {
    const char* name;
    ConnectedOperationRecord record;
    std::string written;
  };
  // Starts from the unresolved record and turns it into a finished one; the assumptions, closure
  // and ids stay as they were.
  ConnectedOperationRecord established = unresolved_record();
  established.request = read_connected_operation_request(
      {{"operation", {{"id", "solve_system"}, {"version", 1}}}, {"arguments", {{"n", 1}}}});
  // Removes resolutionStatus from the expected inputs, in contrast to the first case.
  established.inputs.resolved = true;
  established.inputs.domain = core::Domain::Complex;
  // The relation is not given, so the expected "nonzero" comes from the struct's default.
  established.inputs.conditions = {
      DefinednessCondition{core::make_symbol("s:x"), {ConditionOrigin{{"i1", "iv1"}, {0}}}}};
  // A system is echoed as the request gave it, keys it does not know included.
  established.inputs.requested_items.clear();
  // The extra key "z" must reappear in "requested", which shows that the system is echoed and not
  // rebuilt from known fields.
  established.inputs.requested_system = nlohmann::json{{"systemId", "y1"}, {"versionId", "yv1"}, {"z", 0}};
  established.inputs.symbol_bindings = {ScopeBinding{"s:x", "i1"}};
  // The outer braces make the list and the next ones its single entry, an object with two keys.
  established.inputs.used_givens = {{{"symbolId", "s:x"}, {"value", 2}}};
  established.outcome = ConnectedOutcome::established;
  // The baseline carries a diagnostic, which has to be cleared for the writer to give null.
  established.diagnostic.reset();
  established.result = nlohmann::json{{"kind", "form"}};
  // The expected expression text comes from the expression writer itself, so these cases pin where
  // the expression sits and not how it is spelled.
  const Case cases[] = {
      {"unresolved, without operation or arguments", unresolved_record(),
       R"({"arguments":null,)" + profile +
           R"("diagnostic":{"code":"syntax_error","message":"Finish the expression."},)"
           R"("inputs":{"assumptions":[{"itemId":"a1","versionId":"av1"}],)"
           R"("closure":[{"itemId":"i1","versionId":"iv1"}],)"
           R"("conditions":[],"contextVersionId":"cv1","domain":"real",)"
           R"("requested":[{"itemId":"i1","versionId":"iv1"}],"resolutionStatus":"incomplete",)" +
           scope + R"(,"symbolBindings":[],"usedGivens":[]},"operation":null,"outcome":"unavailable",)" + tail +
           R"("result":null,)" + scope + "}"},
      {"established on a system", established,
       R"({"arguments":{"n":1},)" + profile + R"("diagnostic":null,)"
           R"("inputs":{"assumptions":[{"itemId":"a1","versionId":"av1"}],)"
           R"("closure":[{"itemId":"i1","versionId":"iv1"}],)"
           R"("conditions":[{"expression":)" + core::wire_write_expr_value(core::make_symbol("s:x")).dump() +
           R"(,"origins":[{"item":{"itemId":"i1","versionId":"iv1"},"nodePath":[0]}],"relation":"nonzero"}],)"
           R"("contextVersionId":"cv1","domain":"complex",)"
           R"("requested":{"systemId":"y1","versionId":"yv1","z":0},)" + scope +
           R"(,"symbolBindings":[{"providerItemId":"i1","symbolId":"s:x"}],)"
           R"("usedGivens":[{"symbolId":"s:x","value":2}]},)"
           R"("operation":{"id":"solve_system","version":1},"outcome":"established",)" + tail +
           R"("result":{"kind":"form"},)" + scope + "}"},
  };
  // Comparing dumped text checks the sorted key order too, and the name tells which case failed.
  for (const Case& c : cases) {
    EXPECT_EQ(wire_write_connected_operation_record_value(c.record).dump(), c.written) << c.name;
  }
}

TEST(ConnectedJson, ReviewLinesAreWrittenByTheirRole) {
  const std::vector<nlohmann::json> sources = {{{"kind", "typed"}}};
  // Produced by the same rational writer the code uses, so the cases below test the wrapping
  // around a value and not the form of a rational.
  const nlohmann::json two = core::wire_write_rational_value(core::rational_from_integer(2));
  const ConnectedGivenLine given{1, "a = 2", sources, "s:a", core::rational_from_integer(2), 2u};
  // A copy that differs only in having no context version, so the difference in the written value
  // can come from nothing else.
  ConnectedGivenLine bare = given;
  bare.context_version = std::nullopt;
  // The meaning is arbitrary JSON, as the writer copies it through without looking inside.
  const ConnectedMeaningLine meaning{2, "definition", "f(t) = t", ItemRef{"f", "fv"}, nlohmann::json{{"m", 1}}, "f(t)",
                                     {ContextSymbol{"s:t", "t", "boundArgument"}}};
  struct Case {
    const char* name;
    ConnectedReviewLine line;
    nlohmann::json written;
  };
  // Between them the cases cover the three alternatives of the variant, with the given line in
  // both its forms. The version 2 context wraps the value as kind and value, and the other leaves
  // it bare. A retained line without text still has its text key, as null.
  const Case cases[] = {
      {"retained without text", ConnectedRetainedLine{0, nullptr},
       {{"index", 0}, {"mode", "retainDraft"}, {"text", nullptr}}},
      {"given in a version 2 context",
       given,
       {{"given", {{"sources", sources}, {"symbolId", "s:a"}, {"value", {{"kind", "rational"}, {"value", two}}}}},
        {"index", 1},
        {"mode", "given"},
        {"text", "a = 2"}}},
      {"given in an earlier context", bare,
       {{"given", {{"sources", sources}, {"symbolId", "s:a"}, {"value", two}}},
        {"index", 1},
        {"mode", "given"},
        {"text", "a = 2"}}},
      {"a definition",
       meaning,
       {{"index", 2},
        {"item", {{"itemId", "f"}, {"versionId", "fv"}}},
        {"meaning", {{"m", 1}}},
        {"mode", "definition"},
        {"notation", "f(t)"},
        {"symbols", {{{"id", "s:t"}, {"name", "t"}, {"role", "boundArgument"}}}},
        {"text", "f(t) = t"}}},
  };
  for (const Case& c : cases) {
    // Both sides are dumped to text, so a mismatch prints as readable JSON.
    EXPECT_EQ(wire_write_connected_review_line_value(c.line).dump(), c.written.dump()) << c.name;
  }
}

// Each stored line must come back byte for byte, which is stricter than merely being readable. A
// fixture line therefore needs its keys in declared order and its nulls written out, and an
// unknown key would fail the test, because the reader skips it and the writer cannot restore it.
TEST(ConnectedJson, StoredVersionsStillRead) {
  for (const auto& line : core::test_support::fixture_lines("stored/scope.jsonl")) {
    SCOPED_TRACE(line);
    auto read = wire_read_scope_json(line);
    // Stops the test on a failed read, before the result is dereferenced below; the trace above
    // adds the offending line to the message.
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(wire_write_scope_json(*read).value(), line);
  }
  // The same demand on stored systems, reached only if no scope line failed to read.
  for (const auto& line : core::test_support::fixture_lines("stored/system.jsonl")) {
    SCOPED_TRACE(line);
    auto read = wire_read_system_json(line);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(wire_write_system_json(*read).value(), line);
  }
}

}  // namespace
}  // namespace kelvra::app::connected_json_test
