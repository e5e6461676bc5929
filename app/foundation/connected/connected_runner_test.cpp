/*
 * Checks the runner from the outside: which requests are refused outright, which failures come
 * back inside a record, and what a finished record contains. The tests build a workspace, write a
 * request as JSON and pass it through run_written, which gives either the refusal or the record in
 * its sent form. pair_group supplies a solvable pair of equations with a second group version
 * beside it, and solve_saved_system covers larger or singular systems. Budgets are passed in by
 * the caller, which lets a test spend or cancel one before the run begins.
 */
#include "app/foundation/connected/connected_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/document/limits.h"
#include "app/testing/connected_groups.h"
#include "core/json/codec_value.h"

namespace kelvra::app::connected_runner_test {
namespace {

using nlohmann::json;
using testing::ConnectedGroupBuilder;

// x + y = a and x − y = 1 with a = 3, saved as the system T of x and y; a
// second group version S@2 has a system T of its own.
ConnectedGroupBuilder pair_group() {
  ConnectedGroupBuilder builder;
  builder.member("e1", "x + y = a").member("e2", "x - y = 1").member("q", "1/x").given("a", 3);
  builder.symbols({"x", "y", "a"});
  builder.system_of({"e1", "e2"}, "xy");
  // The system is copied by value before anything is appended, so the push_back calls below cannot
  // invalidate it. The copy keeps the id T and changes only its version and scope, which makes T@2
  // a real system that a request on the first group version must still refuse.
  System system = builder.workspace.systems.back();
  Scope later = builder.group();
  later.id = "S@2";
  builder.workspace.scopes.push_back(later);
  system.id = "T@2";
  system.scope = ScopeRef{"S", "S@2"};
  builder.workspace.systems.push_back(system);
  return builder;
}

json request_for(const ConnectedGroupBuilder& builder, json operation, json extra = json::object()) {
  json request = builder.request();
  request["operation"] = std::move(operation);
  // Extra fields overwrite those of the builder's request, including with an explicit null, which
  // the fallback from system to item relies on.
  for (auto& [key, value] : extra.items()) request[key] = value;
  return request;
}

// The version is taken as json so that a case can pass 1.0 or "1" and keep that type in the
// request.
json operation(const json& id, json version = 1) { return {{"id", id}, {"version", std::move(version)}}; }

const json kSystemT1 = {{"systemId", "T"}, {"versionId", "T@1"}};
const json kItemE1 = {{"itemId", "e1"}, {"versionId", "e1@1"}};

// The operation's record as it is sent.
Result<json> run_written(const MathDocumentState& workspace, const ConnectedOperationRequest& request,
                         core::ComputationBudget& budget) {
  // The record is compared in written form, so these tests also cover the field names and the
  // nulls that a reader of the record sees.
  auto record = run_connected_operation(workspace, request, budget);
  if (!record) return std::unexpected(std::move(record.error()));
  return wire_write_connected_operation_record_value(*record);
}

// "code: message" of a refusal, or the outcome of the record.
std::string answer(const Result<json>& record) {
  // The code is part of the text because a refusal has no outcome; that makes
  // "operation_unavailable: ..." distinguishable from a record whose outcome is unavailable.
  if (!record) return record.error().code + ": " + record.error().message;
  return (*record)["outcome"].get<std::string>();
}

TEST(ConnectedRunner, ChecksTheRequestBeforeAnythingRuns) {
  const ConnectedGroupBuilder builder = pair_group();
  const std::string unavailable = "operation_unavailable: Choose an operation from the connected algebra profile.";
  struct Case {
    const char* name;
    json request;
    std::string answer;
  };
  // The first case shows that the request is otherwise valid, so the version cases below it fail
  // for the version alone. 1.0 equals 1 as a number but is another JSON type, and "Solve" differs
  // from a listed id by its capital.
  const Case cases[] = {
      {"the integer 1", request_for(builder, operation("solve_system"), {{"system", kSystemT1}}), "established"},
      {"version 1.0", request_for(builder, operation("solve_system", 1.0), {{"system", kSystemT1}}), unavailable},
      {"version \"1\"", request_for(builder, operation("solve_system", "1"), {{"system", kSystemT1}}), unavailable},
      {"no version", request_for(builder, {{"id", "solve_system"}}, {{"system", kSystemT1}}), unavailable},
      {"ids compare exactly", request_for(builder, operation("Solve"), {{"item", kItemE1}}), unavailable},
      {"no id", request_for(builder, {{"version", 1}}, {{"item", kItemE1}}), "invalid_request: Missing id."},
      {"a system of another group version",
       request_for(builder, operation("solve_system"), {{"system", {{"systemId", "T"}, {"versionId", "T@2"}}}}),
       "invalid_request: Select a system from this group version."},
      {"a system that does not read", request_for(builder, operation("solve_system"), {{"system", "T"}}),
       "invalid_data: The notebook command or stored record is invalid."},
      {"an item that is no member",
       request_for(builder, operation("resolve"), {{"item", {{"itemId", "zz"}, {"versionId", "zz@1"}}}}),
       "invalid_request: Choose a member of this exact group version."},
  };
  for (const Case& c : cases) {
    // Each case gets its own budget, so the one that really solves a system takes nothing from the
    // others.
    core::ComputationBudget budget = core::start_computation_budget();
    EXPECT_EQ(answer(run_written(builder.workspace, read_connected_operation_request(c.request), budget)),
              c.answer)
        << c.name;
  }
}

TEST(ConnectedRunner, AnswersTheSystemThroughItsGivensWithTheInputsItUsed) {
  const ConnectedGroupBuilder builder = pair_group();
  core::ComputationBudget budget = core::start_computation_budget();
  // The system wins over the item.
  const json request = request_for(builder, operation("solve_system"), {{"system", kSystemT1}, {"item", kItemE1}});
  auto record = run_written(builder.workspace, read_connected_operation_request(request), budget);
  ASSERT_TRUE(record) << record.error().message;
  auto preview = preview_connected_operation_inputs(builder.workspace, read_connected_operation_request(request));
  ASSERT_TRUE(preview) << preview.error().message;
  // Preview and run prepare separately, each from the same request; equal inputs show that a
  // preview tells what the run will use.
  EXPECT_EQ(wire_write_connected_operation_inputs_value(*preview), (*record)["inputs"]);
  EXPECT_EQ((*record)["outcome"], "established");
  EXPECT_EQ((*record)["diagnostic"], nullptr);
  EXPECT_EQ((*record)["profile"], (json{{"id", "connected-algebra-v1"}, {"version", 1}}));
  EXPECT_EQ((*record)["checker"], (json{{"id", "connected-exact"}, {"version", 1}}));
  EXPECT_EQ((*record)["contextVersionId"], "S-context");
  EXPECT_EQ((*record)["arguments"], nullptr);
  // With a = 3 the equations are x + y = 3 and x - y = 1. Adding them gives 2x = 4, so x = 2 and y
  // = 1, listed in the order of the unknowns.
  EXPECT_EQ((*record)["result"]["origin"],
            (json{{{"denominator", "1"}, {"numerator", "2"}}, {{"denominator", "1"}, {"numerator", "1"}}}));
  const json& inputs = (*record)["inputs"];
  EXPECT_EQ(inputs["requested"], kSystemT1);
  // The member q is in the group but not in this closure, because neither equation reads it. A
  // provisional closure would have listed it.
  EXPECT_EQ(inputs["closure"], (json{kItemE1, {{"itemId", "e2"}, {"versionId", "e2@1"}}}));
  EXPECT_EQ(inputs["usedGivens"], json(builder.workspace.contexts.front().given_values));
  EXPECT_EQ(inputs["domain"], "real");
  // A status is written only for inputs that were not fully resolved; the failing case in the next
  // test shows "incomplete".
  EXPECT_FALSE(inputs.contains("resolutionStatus"));

  // A null system falls back to the item; the given a is not used by x − y = 1.
  auto item = run_written(
      builder.workspace,
      read_connected_operation_request(request_for(builder, operation("resolve"),
                  {{"system", nullptr}, {"item", {{"itemId", "e2"}, {"versionId", "e2@1"}}}})),
      budget);
  ASSERT_TRUE(item);
  EXPECT_EQ((*item)["inputs"]["requested"], (json{{{"itemId", "e2"}, {"versionId", "e2@1"}}}));
  EXPECT_EQ((*item)["inputs"]["usedGivens"], json::array());
  EXPECT_EQ((*item)["result"]["kind"], "expression");
}

TEST(ConnectedRunner, FailuresAfterTheRequestComeBackInsideTheRecord) {
  ConnectedGroupBuilder builder = pair_group();
  Item broken = builder.member_item("b", "x +");
  // The member exists and can be requested, but its stored diagnostic stands in for a meaning. The
  // request is therefore accepted and the failure appears during resolution.
  broken.interpretation_diagnostic = new_app_error("syntax_error", "Finish the expression.");
  builder.add(std::move(broken));
  const json resolve_b = request_for(builder, operation("resolve"), {{"item", {{"itemId", "b"}, {"versionId", "b@1"}}}});
  const json resolve_e1 = request_for(builder, operation("resolve"), {{"item", kItemE1}});

  core::ComputationBudget budget = core::start_computation_budget();
  auto provisional = run_written(builder.workspace, read_connected_operation_request(resolve_b), budget);
  // A record must come back at all: the unreadable formula is not an error of the call.
  ASSERT_TRUE(provisional);
  EXPECT_EQ((*provisional)["outcome"], "unavailable");
  EXPECT_EQ((*provisional)["result"], nullptr);
  EXPECT_EQ((*provisional)["diagnostic"], (json{{"code", "syntax_error"}, {"message", "Finish the expression."}}));
  const json& inputs = (*provisional)["inputs"];
  EXPECT_EQ(inputs["resolutionStatus"], "incomplete");
  // Preparation did not finish, so the closure is still the whole membership and no conditions
  // have been collected.
  EXPECT_EQ(inputs["closure"].size(), builder.group().members.size());
  EXPECT_EQ(inputs["conditions"], json::array());
  EXPECT_EQ(inputs["requested"], (json{{{"itemId", "b"}, {"versionId", "b@1"}}}));

  struct Case {
    const char* name;
    void (*spoil)(core::ComputationBudget&);
    const char* outcome;
  };
  // Counters are set to their limits beforehand, so the work of resolving e1 runs over at once
  // without a large input. The lambdas capture nothing, which is what allows them to convert to
  // the plain function pointer in Case.
  const Case cases[] = {
      {"canceled", [](core::ComputationBudget& b) { b.cancel_flag->store(true); }, "canceled"},
      {"definition nodes spent", [](core::ComputationBudget& b) { b.definition_nodes = core::kBudgetDefinitionNodeLimit; },
       "limitExceeded"},
      {"steps spent", [](core::ComputationBudget& b) { b.steps = core::kBudgetStepLimit; }, "limitExceeded"},
  };
  for (const Case& c : cases) {
    core::ComputationBudget spoiled = core::start_computation_budget();
    c.spoil(spoiled);
    auto record = run_written(builder.workspace, read_connected_operation_request(resolve_e1), spoiled);
    // Spent or canceled budgets also end in a record, with the cause in its diagnostic and a null
    // result.
    ASSERT_TRUE(record) << c.name;
    EXPECT_EQ((*record)["outcome"], c.outcome) << c.name;
    EXPECT_EQ((*record)["result"], nullptr) << c.name;
    EXPECT_TRUE((*record)["diagnostic"].is_object()) << c.name;
  }
}

TEST(ConnectedRunner, KeepsTheWholeRecordWithin256KiB) {
  const ConnectedGroupBuilder builder = pair_group();
  // The echoed arguments pad the record to the byte.
  const auto record_with_padding = [&](std::size_t length) {
    core::ComputationBudget budget = core::start_computation_budget();
    return run_written(builder.workspace,
                                   read_connected_operation_request(request_for(
                                       builder, operation("resolve"),
                                       {{"item", kItemE1}, {"arguments", {{"padding", std::string(length, 'x')}}}})),
                                   budget);
  };
  auto small = record_with_padding(0);
  ASSERT_TRUE(small);
  // The record with empty padding gives the fixed size, and what is left up to the limit is the
  // room. An x takes one byte in JSON and the arguments are written once, so room characters reach
  // kRecordMaxBytes exactly and one more exceeds it.
  const std::size_t room = kRecordMaxBytes - small->dump().size();
  auto exact = record_with_padding(room);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->dump().size(), kRecordMaxBytes);
  auto over = record_with_padding(room + 1);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), new_app_error("result_limit", "The result exceeds 256 KiB."));
}

// A system of the group's equations in the given letters, saved as T@1.
ConnectedGroupBuilder system_of(const std::vector<std::string>& equations, const std::string& unknowns) {
  ConnectedGroupBuilder builder;
  builder.saved_system(equations, unknowns);
  return builder;
}

json solve_saved_system(const ConnectedGroupBuilder& builder) {
  core::ComputationBudget budget = core::start_computation_budget();
  auto record = run_written(
      builder.workspace,
      read_connected_operation_request(request_for(builder, operation("solve_system"), {{"system", kSystemT1}})),
      budget);
  EXPECT_TRUE(record) << (record ? "" : record.error().message);
  // A refused request is reported as a test failure and yields null, so the caller's checks on the
  // result fail as well instead of stopping the program through an empty Result.
  return record ? (*record)["result"] : json();
}

// Numerator and denominator are strings in the written form, and whole numbers carry the
// denominator "1".
json q(const char* numerator, const char* denominator = "1") {
  return {{"denominator", denominator}, {"numerator", numerator}};
}

TEST(ConnectedRunner, SolvesEightEquationsInEightUnknownsWithFractions) {
  const ConnectedGroupBuilder builder = system_of(testing::kEightFractionEquations, std::string(testing::kEightFractionUnknowns));
  const json result = solve_saved_system(builder);
  EXPECT_EQ(result["set"], "affine");
  // The eight values are the single solution, in the order of the unknowns. Exact fractions such
  // as -1/2 and 2/3 would not compare equal if any step had rounded. The empty basis says that no
  // direction is left free.
  EXPECT_EQ(result["origin"], (json{q("1"), q("-1", "2"), q("2", "3"), q("0"), q("5"), q("-3", "4"), q("1", "5"), q("2")}));
  EXPECT_EQ(result["basis"], json::array());
  EXPECT_TRUE(result.contains("verification"));
  EXPECT_FALSE(result["rowOperations"].empty());
}

TEST(ConnectedRunner, SingularSystemsAnswerTheirWholeSolutionSet) {
  const json dependent = solve_saved_system(system_of({"x + y = 1", "2x + 2y = 2"}, "xy"));
  EXPECT_EQ(dependent["set"], "affine");
  // The second equation is twice the first, so one unknown stays free. Origin (1, 0) plus t times
  // (-1, 1) gives x = 1 - t and y = t, which satisfies x + y = 1 for any t.
  EXPECT_EQ(dependent["origin"], (json{q("1"), q("0")}));
  EXPECT_EQ(dependent["basis"], (json{{q("-1"), q("1")}}));

  // Subtracting the equations leaves 0 = 1. That is an established answer with an empty set and a
  // contradiction to show for it, not a failure, and there is no solution to verify.
  const json inconsistent = solve_saved_system(system_of({"x + y = 1", "x + y = 2"}, "xy"));
  EXPECT_EQ(inconsistent["set"], "empty");
  EXPECT_TRUE(inconsistent.contains("contradiction"));
  EXPECT_FALSE(inconsistent.contains("verification"));
}

TEST(ConnectedRunner, TellsEachFailureCodeByItsOutcome) {
  // The last pair has no branch of its own in the mapping and checks the fallback. Outcomes are
  // compared as written, so needs_context has to appear as needsContext.
  const std::pair<const char*, const char*> cases[] = {
      {"canceled", "canceled"},          {"needs_context", "needsContext"},   {"syntax_limit", "limitExceeded"},
      {"rational_limit", "limitExceeded"}, {"computation_limit", "limitExceeded"}, {"undefined_expression", "unavailable"},
  };
  for (const auto& [code, outcome] : cases) {
    EXPECT_EQ(core::write_json_value(connected_outcome_for_error(code)), outcome) << code;
  }
}

}  // namespace
}  // namespace kelvra::app::connected_runner_test
