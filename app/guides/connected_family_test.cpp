/*
 * Drives the connected guide family through its whole path on small captured groups: a builder
 * makes a workspace, a snapshot of it becomes the anchor, cases are bound to the anchor and steps
 * run on those cases. The helpers below prepare these stages, and the tests compare labels, card
 * statuses, work counts and refusal texts. Work counts matter as much as answers, because they
 * show where a check stopped. Most tests therefore start a fresh GuideComputation for each run
 * they measure.
 */
#include "app/guides/connected_family.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/foundation/connected/snapshots.h"
#include "app/testing/connected_groups.h"
#include "core/json/format.h"
#include "core/json/member.h"

namespace kelvra::app::connected_family_test {
namespace {

using nlohmann::json;
using testing::ConnectedGroupBuilder;

// One const object can serve every test because the family keeps no state between calls; what
// changes lives in the GuideComputation passed in.
const ConnectedGuideFamily kFamily;

// x + y = a and x − y = 1 with a = 3, saved as the system T of x and y,
// beside the expression (x + 1)^2.
ConnectedGroupBuilder pair_group() {
  // With a = 3 the equations become x + y = 3 and x - y = 1, so the system has the single solution
  // x = 2, y = 1.
  ConnectedGroupBuilder builder;
  builder.member("e1", "x + y = a").member("e2", "x - y = 1").member("sq", "(x + 1)^2").given("a", 3);
  builder.symbols({"x", "y", "a"});
  builder.system_of({"e1", "e2"}, "xy");
  // The ids must equal those in kSystemT, which is how a request selects this system.
  builder.workspace.document->connected_systems.push_back(SystemRef{"T", "T@1"});
  return builder;
}

const json kSystemT = {{"systemId", "T"}, {"versionId", "T@1"}};
const json kItemSq = {{"itemId", "sq"}, {"versionId", "sq@1"}};

// The anchor of a guide on the group, captured with `extra` (an item or a
// system) beside the group.
GuideAnchor anchor_with(const json& extra) {
  const ConnectedGroupBuilder builder = pair_group();
  json request = builder.request();
  // A key in `extra` replaces a member of the same name in the builder's request.
  for (const auto& [key, value] : extra.items()) request[key] = value;
  auto snapshot = capture_connected_snapshot(builder.workspace, read_connected_operation_request(request));
  // An ASSERT macro cannot be used in a function that returns a value, so a failed capture is
  // reported here and the anchor goes on with a null snapshot.
  EXPECT_TRUE(snapshot) << (snapshot ? "" : snapshot.error().message);
  GuideAnchor anchor;
  anchor.profile = kFamily.profile_id();
  anchor.snapshot = snapshot ? *snapshot : json();
  return anchor;
}

// "current" and "c2", both with the anchor's context.
std::vector<GuideCase> bound_cases(const GuideAnchor& anchor) {
  // The order is relied on by later tests: index 0 is "current" and index 1 is "c2". A case that
  // fails to bind is left out, which would shift or shorten the list.
  std::vector<GuideCase> cases;
  // This computation is local, so the units spent on binding do not appear in the counts a test
  // reads afterwards.
  GuideComputation computation([] { return false; });
  for (const char* id : {"current", "c2"}) {
    auto bound = kFamily.bind_case(anchor, CaseProposal{id, json::object()}, computation);
    EXPECT_TRUE(bound) << id;
    if (bound) cases.push_back(std::move(*bound));
  }
  return cases;
}

// The version is fixed at 1; a test that needs another one changes it on the finished plan.
StepProposal step_of(std::string rule_id, std::vector<std::string> case_ids, json arguments = json::object()) {
  return StepProposal{"s1", "Title", "Why",
                      Operation{std::move(rule_id), 1, std::move(case_ids), std::move(arguments)}};
}

// Joins code and message so that one comparison checks both.
std::string refusal(const AppError& error) { return error.code + ": " + error.message; }

TEST(ConnectedGuideFamily, TheDefinitionsAreTheProfileWithSortedKeys) {
  const std::string text = core::print_json_value(kFamily.guide_format());
  EXPECT_TRUE(text.starts_with(
      R"({"checker":{"id":"connected-exact","version":1},"checkerVersion":1,"family":{"id":"scalar-v1","version":2},)"
      R"("guide":{"caseArguments":["givenValues","assumptions"],"maxCases":2,"maxComputations":32,"maxSteps":8},)"
      R"("id":"connected-algebra-v1","operations":[{"id":"resolve","version":1},)"
      R"({"arguments":["targetSymbolId","value"],"id":"evaluate","version":1},)"))
      << text;
  // Only the beginning, the end and the number of operations are pinned, so a change to an entry
  // between them that keeps the count would pass.
  EXPECT_TRUE(text.ends_with(R"({"id":"explain","version":1}],"version":1})")) << text;
  EXPECT_EQ((*kFamily.guide_format())["operations"].size(), 16u);

  // Looks the family up by profile id as well, which proves it is registered and not merely
  // constructible.
  auto registered = guide_family_for_profile(ProfileId{"connected-algebra-v1", 1});
  ASSERT_TRUE(registered);
  EXPECT_EQ((*registered)->profile_id(), (ProfileId{"connected-algebra-v1", 1}));
}

TEST(ConnectedGuideFamily, OnlyTheProfilesOperationsAtVersionOnePass) {
  const std::string refused = "invalid_guide_format: Choose a registered connected algebra operation.";
  struct Case {
    const char* rule_id;
    std::uint32_t version;
    std::string answer;
  };
  // "Solve" shows that ids are matched with their case, "counting_count" that another family's
  // operation is refused, and version 2 that a known id alone is not enough.
  const Case cases[] = {
      {"solve", 1, "passes"},          {"solve_system", 1, "passes"},       {"explain", 1, "passes"},
      {"solve", 2, refused},           {"Solve", 1, refused},               {"counting_count", 1, refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule_id);
    // A valid resolve step comes first, so a refusal can only come from the second step and shows
    // that the check goes past the first.
    GuidePlan plan;
    // The step's arguments and case ids are not looked at.
    plan.steps = {step_of("resolve", {}), step_of(c.rule_id, {"nowhere"}, "not an object")};
    plan.steps.back().operation.rule_version = c.version;
    auto checked = kFamily.check_operations(plan);
    EXPECT_EQ(checked ? std::string("passes") : refusal(checked.error()), c.answer);
  }
  EXPECT_TRUE(kFamily.check_operations(GuidePlan{}));
}

TEST(ConnectedGuideFamily, BindingLabelsTheCaseAndCountsItsWork) {
  const GuideAnchor anchor = anchor_with({{"item", kItemSq}});
  GuideComputation computation([] { return false; });
  auto current = kFamily.bind_case(anchor, CaseProposal{"current", json::object()}, computation);
  ASSERT_TRUE(current);
  EXPECT_EQ(current->label, "Original context");
  // Empty values change nothing: the bound snapshot equals the anchor's, for "current" and for any
  // other id.
  EXPECT_EQ(current->snapshot, anchor.snapshot);
  EXPECT_FALSE(current->diagnostic);
  auto c2 = kFamily.bind_case(anchor, CaseProposal{"c2", json::object()}, computation);
  ASSERT_TRUE(c2);
  EXPECT_EQ(c2->label, "c2");
  EXPECT_EQ(c2->snapshot, anchor.snapshot);
  // Two bindings have used one unit each.
  EXPECT_EQ(computation.work_count, 2u);

  const std::string refused =
      "invalid_request: A connected case changes explicit domain, shared values or assumptions.";
  // An unknown field and values that are no object at all meet the same refusal.
  for (const json& values : {json{{"inputs", json::object()}}, json("a = 5")}) {
    auto bound = kFamily.bind_case(anchor, CaseProposal{"c3", values}, computation);
    ASSERT_FALSE(bound);
    EXPECT_EQ(refusal(bound.error()), refused);
  }

  // A canceled check stops at the budget, before the case is looked at.
  GuideComputation canceled([] { return true; });
  auto stopped = kFamily.bind_case(anchor, CaseProposal{"c3", json("a = 5")}, canceled);
  ASSERT_FALSE(stopped);
  // These values would give invalid_request if they were read, so the code canceled proves the
  // order of the checks.
  EXPECT_EQ(stopped.error().code, "canceled");

  GuideComputation spent([] { return false; });
  // Starting at the limit makes the very next unit fail, without doing the work that would reach
  // it.
  spent.work_count = kGuideWorkLimit;
  auto over = kFamily.bind_case(anchor, CaseProposal{"current", json::object()}, spent);
  ASSERT_FALSE(over);
  EXPECT_EQ(refusal(over.error()), "guide_computation_limit: This guide exceeds the bounded computation allowance.");
}

TEST(ConnectedGuideFamily, AStepRunsItsOperationOnEachCaseItNames) {
  const GuideAnchor on_item = anchor_with({{"item", kItemSq}});
  const GuideAnchor on_system = anchor_with({{"system", kSystemT}});
  const std::vector<GuideCase> item_cases = bound_cases(on_item);
  const std::vector<GuideCase> system_cases = bound_cases(on_system);
  struct Case {
    const char* name;
    // A reference to one of the vectors above, which must outlive the table.
    const std::vector<GuideCase>& cases;
    StepProposal step;
    std::string ran;  // the operation of the first card's record
    std::vector<std::string> cards;
    std::string status;
  };
  // (x + 1)^2 expands to x^2 + 2x + 1, so that conclusion passes. Against x^2 + 1 the term 2x is
  // left over; at x = 1 the sides are 4 and 2, so the identity is refuted on both cases.
  const Case cases[] = {
      {"a comparison with a conclusion", item_cases,
       step_of("compare", {"current", "c2"}, {{"conclusion", "x^2 + 2x + 1"}}), "compare", {"passed", "passed"},
       "passed"},
      {"a comparison without one resolves an item", item_cases, step_of("compare", {"current"}), "resolve",
       {"passed"}, "passed"},
      {"and solves a system", system_cases, step_of("compare", {"c2"}, {{"conclusion", nullptr}}), "solve_system",
       {"passed"}, "passed"},
      {"a refuted identity fails its card", item_cases,
       step_of("check_identity", {"current", "c2"}, {{"conclusion", "x^2 + 1"}}), "check_identity",
       {"failed", "failed"}, "unavailable"},
      {"an operation that does not apply", item_cases, step_of("solve_system", {"current"}), "solve_system",
       {"unavailable"}, "unavailable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuideComputation computation([] { return false; });
    const GuideStep step = kFamily.evaluate_case(c.step, c.cases, computation, [] { return false; });
    // The streamed text is evaluated only when the expectation fails, so the empty diagnostic is
    // not dereferenced on success.
    EXPECT_FALSE(step.diagnostic) << refusal(*step.diagnostic);
    // Must be an ASSERT, since the loop and the evidence check below index into the cards.
    ASSERT_EQ(step.cards.size(), c.cards.size());
    for (std::size_t i = 0; i < c.cards.size(); ++i) {
      EXPECT_EQ(step.cards[i].status, c.cards[i]) << i;
      const std::string& case_id = c.step.operation.case_ids[i];
      EXPECT_EQ(step.cards[i].label, case_id == "current" ? "Original context" : case_id);
      EXPECT_TRUE(step.cards[i].prerequisites.empty());
      EXPECT_FALSE(step.cards[i].text);
    }
    // The evidence names the operation that ran, which differs from the proposed rule for a
    // comparison without a conclusion; the step's own operation must stay as proposed.
    EXPECT_EQ(core::json_member_or_null(step.cards[0].evidence, "operation"), (json{{"id", c.ran}, {"version", 1}}))
        << step.cards[0].evidence->dump();
    EXPECT_EQ(step.status, c.status);
    EXPECT_EQ(step.operation, c.step.operation);
    EXPECT_EQ(computation.work_count, c.cards.size());
  }

  // The card shows the result's notation when it has one; a system's
  // solutions have none.
  for (const auto* cases_of : {&item_cases, &system_cases}) {
    GuideComputation computation([] { return false; });
    const GuideStep step = kFamily.evaluate_case(step_of(cases_of == &item_cases ? "resolve" : "solve_system",
                                                         {"current"}),
                                                 *cases_of, computation, [] { return false; });
    ASSERT_EQ(step.cards.size(), 1u);
    const std::string* notation =
        core::json_text_member(core::json_member_or_null(step.cards[0].evidence, "result"), "notation");
    // Latex is compared with the notation found in the evidence rather than with fixed text, so
    // the check holds whichever way the notation is written.
    EXPECT_EQ(step.cards[0].latex, notation != nullptr ? std::optional<std::string>(*notation) : std::nullopt);
    EXPECT_EQ(cases_of == &item_cases, notation != nullptr) << step.cards[0].evidence->dump();
  }
}

TEST(ConnectedGuideFamily, AStepStopsAtTheFirstProblemAndKeepsItsCards) {
  const GuideAnchor anchor = anchor_with({{"item", kItemSq}});
  const std::vector<GuideCase> cases = bound_cases(anchor);
  const auto never = [] { return false; };
  // The unknown "c9" stands between two good cases: one card shows that "current" ran, and the
  // absence of a second shows that "c2" was not reached.
  const StepProposal resolve_three = step_of("resolve", {"current", "c9", "c2"});

  GuideComputation computation(never);
  GuideStep unknown = kFamily.evaluate_case(resolve_three, cases, computation, never);
  EXPECT_EQ(unknown.cards.size(), 1u);
  ASSERT_TRUE(unknown.diagnostic);
  EXPECT_EQ(refusal(*unknown.diagnostic), "invalid_guide_format: Unknown connected case.");
  EXPECT_EQ(unknown.status, "unavailable");

  GuideComputation nearly_spent(never);
  // One unit is left, so "current" takes it and "c2" meets the limit.
  nearly_spent.work_count = kGuideWorkLimit - 1;
  GuideStep limited = kFamily.evaluate_case(step_of("resolve", {"current", "c2"}), cases, nearly_spent, never);
  EXPECT_EQ(limited.cards.size(), 1u);
  ASSERT_TRUE(limited.diagnostic);
  EXPECT_EQ(limited.diagnostic->code, "guide_computation_limit");

  GuideComputation stopped(never);
  // The computation's own hook never cancels here; only the step's cancel check does. The count
  // staying at 0 shows that it is asked before any work is counted.
  GuideStep canceled = kFamily.evaluate_case(resolve_three, cases, stopped, [] { return true; });
  EXPECT_TRUE(canceled.cards.empty());
  ASSERT_TRUE(canceled.diagnostic);
  EXPECT_EQ(refusal(*canceled.diagnostic), "canceled: Guide checking stopped.");
  EXPECT_EQ(stopped.work_count, 0u);

  // A snapshot whose request is no object names no group.
  std::vector<GuideCase> odd = cases;
  (*odd[0].snapshot)["request"] = "S";
  GuideComputation again(never);
  GuideStep no_group = kFamily.evaluate_case(step_of("resolve", {"current"}), odd, again, never);
  ASSERT_TRUE(no_group.diagnostic);
  EXPECT_EQ(refusal(*no_group.diagnostic), "invalid_request: Choose the exact algebra group version.");

  GuideComputation none(never);
  // A step that names no case has nothing to prove, so it is unavailable rather than passed, and
  // without a diagnostic.
  GuideStep empty = kFamily.evaluate_case(step_of("resolve", {}), cases, none, never);
  EXPECT_EQ(empty.status, "unavailable");
  EXPECT_FALSE(empty.diagnostic);
}

TEST(ConnectedGuideFamily, EveryCaseIsSolvedWithAnAllowanceOfItsOwn) {
  // One eight-by-eight system resolves hundreds of nodes; three of them
  // would not fit one computation's allowance.
  ConnectedGroupBuilder builder;
  builder.saved_system(testing::kEightFractionEquations, testing::kEightFractionUnknowns);
  json request = builder.request();
  request["system"] = {{"systemId", "T"}, {"versionId", "T@1"}};
  auto snapshot = capture_connected_snapshot(builder.workspace, read_connected_operation_request(request));
  ASSERT_TRUE(snapshot) << refusal(snapshot.error());
  GuideAnchor anchor;
  // The profile is left unset because binding reads only the anchor's snapshot.
  anchor.snapshot = *snapshot;
  const std::vector<GuideCase> cases = bound_cases(anchor);
  GuideComputation computation([] { return false; });
  // Two steps on two cases make four solves under one GuideComputation, more than a single shared
  // allowance would hold.
  for (const char* id : {"s1", "s2"}) {
    StepProposal solve = step_of("solve_system", {"current", "c2"});
    solve.id = id;
    const GuideStep step = kFamily.evaluate_case(solve, cases, computation, [] { return false; });
    EXPECT_EQ(step.status, "passed") << (step.cards.empty() ? "" : step.cards.back().evidence->dump());
  }
}

// The steps name no cases, so no operation runs and the lens can depend on the rule id alone.
TEST(ConnectedGuideFamily, TheLensFollowsTheOperationsName) {
  for (const auto& [rule_id, lens] : std::vector<std::pair<std::string, std::string>>{
           {"solve_inequality", "solutions"}, {"solve", "solutions"}, {"simplify", "forms"},
           {"explain", "forms"}, {"compare", "forms"}}) {
    GuideComputation computation([] { return false; });
    EXPECT_EQ(kFamily.evaluate_case(step_of(rule_id, {}), {}, computation, [] { return false; }).lens, lens)
        << rule_id;
  }
}

TEST(ConnectedGuideFamily, ACaseIsAppliedThroughItsGroupOnly) {
  const GuideAnchor anchor = anchor_with({{"item", kItemSq}});
  // Index 1 is "c2"; at() throws if binding left it out, instead of reading past the end.
  auto applied = kFamily.apply_case(GuidedCaseApplication{}, bound_cases(anchor).at(1));
  ASSERT_FALSE(applied);
  EXPECT_EQ(refusal(applied.error()), "scope_context_required: Apply this case through its captured algebra group.");
}

}  // namespace
}  // namespace kelvra::app::connected_family_test
