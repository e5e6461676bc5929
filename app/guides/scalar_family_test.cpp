/*
 * Exercises the scalar guide family through the registry, from single calls up to a whole plan
 * given as JSON text. Most tests bind cases from the shared anchor, the equation x^2 - a = 0 with
 * a = 4, and then run steps on them. Each test that binds or evaluates directly makes its own
 * GuideComputation, because its work count grows with every case and some tests set or compare
 * that count.
 */
#include "app/guides/scalar_family.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/guides/guide_plan.h"
#include "app/scalar_items/profile.h"
#include "app/testing/must.h"
#include "app/testing/scalar_guide_anchor.h"
#include "core/json/codec_value.h"
#include "core/json/format.h"

namespace kelvra::app::scalar_family_test {
namespace {

using nlohmann::json;
using testing::exact_value;
using testing::must;
using testing::scalar_guide_anchor;

// The lookup by profile id and version means these tests also cover the family's registration
// under that pair.
const GuideFamily& family() {
  static const GuideFamily* const found = must(guide_family_for_profile({"scalar-algebra-v1", 1}));
  return *found;
}

// Code and message are both compared, so a change of wording in the family shows up here.
void expect_error(const AppError& error, std::string_view code, std::string_view message) {
  EXPECT_EQ(error.code, code);
  EXPECT_EQ(error.message, message);
}

// The current case and, when given, one proposed case "case2", bound.
std::vector<GuideCase> bound_cases(GuideComputation& computation, const json& case2 = nullptr) {
  // Each bind uses one unit of the computation, so a test starts its steps with a count of 1 or 2.
  // The order matters too: "current" is at index 0 and "case2" at index 1, which the step test
  // relies on when it compares labels.
  const GuideAnchor anchor = scalar_guide_anchor();
  std::vector<GuideCase> cases{must(family().bind_case(anchor, {"current", json::object()}, computation))};
  // A null leaves the second case out, while an empty object binds a second case with the anchor's
  // context unchanged.
  if (!case2.is_null()) cases.push_back(must(family().bind_case(anchor, {"case2", case2}, computation)));
  return cases;
}

// The rule version is set to 1, so steps built here differ only in rule, cases and arguments.
StepProposal step_of(std::string rule_id, std::vector<std::string> case_ids, json arguments = json::object()) {
  return StepProposal{"step1", "Step", "", Operation{std::move(rule_id), 1, std::move(case_ids), std::move(arguments)}};
}

TEST(ScalarGuideFamily, ServesTheScalarProfileAndNeverAppliesACaseItself) {
  EXPECT_EQ(family().profile_id(), (ProfileId{"scalar-algebra-v1", 1}));
  EXPECT_EQ(family().guide_format(), core::write_json_value(read_scalar_algebra_profile()));
  const std::string written = core::print_json_value(family().guide_format());
  // Members are written in byte-wise order, so "caseFields" opens the text and "version" closes
  // it. The checks pin the start, the middle and the end and leave the list of operations open, so
  // a new operation does not break them.
  EXPECT_EQ(written.rfind("{\"caseFields\":{", 0), 0u);
  EXPECT_NE(written.find("},\"checkerVersion\":1,\"family\":{\"id\":\"scalar-v1\",\"version\":1},"
                         "\"id\":\"scalar-algebra-v1\",\"operations\":[{"),
            std::string::npos);
  EXPECT_TRUE(written.ends_with("}],\"version\":1}"));
  // The instruction for the chat model must carry the same definitions, in the same written form,
  // after its heading.
  EXPECT_NE(render_guide_instruction(family()).find("Definitions:\n{\"caseFields\":{\"domain\":\"real or complex\""),
            std::string::npos);

  // An empty application and an empty snapshot are enough, since the refusal depends on neither.
  auto applied = family().apply_case(GuidedCaseApplication{}, GuideCase{"current", "Original context", {}, {}});
  ASSERT_FALSE(applied);
  expect_error(applied.error(), "item_context_required", "Apply scalar cases through their original item and context.");
}

TEST(ScalarGuideFamily, APlanMayUseOnlyRegisteredOperationsAtVersionOne) {
  struct Case {
    Operation operation;
    bool accepted;
  };
  // "compare" is accepted under its own id although it later runs as "expand". "Solve" is refused
  // because ids are case-sensitive, and "solve" at version 2 because the version must be 1.
  const std::vector<Case> cases{
      {{"solve", 1, {"current"}, json::object()}, true},
      {{"compare", 1, {"current"}, json::object()}, true},
      {{"solve", 2, {"current"}, json::object()}, false},
      {{"Solve", 1, {"current"}, json::object()}, false},
      // The working checker's own operations are not part of the profile.
      {{"find_slip", 1, {"current"}, json::object()}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation.rule_id + " v" + std::to_string(c.operation.rule_version));
    // The operation under test comes second, after a valid "expand", so a check that looked only
    // at the first step would wrongly accept the refused rows.
    const GuidePlan plan{1, {"scalar-algebra-v1", 1}, "Plan", {},
                         {StepProposal{"first", "Expand", "", {"expand", 1, {"current"}, json::object()}},
                          StepProposal{"second", "Step", "", c.operation}}};
    auto checked = family().check_operations(plan);
    EXPECT_EQ(checked.has_value(), c.accepted);
    if (!checked) {
      expect_error(checked.error(), "invalid_guide_format", "Choose a registered scalar operation and version.");
    }
  }
}

TEST(ScalarGuideFamily, ACaseIsTheAnchorsContextWithItsFieldsCheckedAgain) {
  GuideComputation computation([] { return false; });
  const GuideAnchor anchor = scalar_guide_anchor();
  // An empty proposal must give back the anchor's item and context unchanged, including the
  // context's id.
  auto current = family().bind_case(anchor, {"current", json::object()}, computation);
  ASSERT_TRUE(current) << current.error().message;
  EXPECT_EQ(current->label, "Original context");
  EXPECT_EQ((*current->snapshot)["item"], (*anchor.snapshot)["item"]);
  EXPECT_EQ((*current->snapshot)["context"], (*anchor.snapshot)["context"]);
  EXPECT_EQ((*current->snapshot)["capability"]["status"], "ready");
  EXPECT_FALSE(current->diagnostic);

  // All three case fields change at once: the domain, the value of a from 4 to -9, and the
  // argument, which the null clears.
  auto changed = family().bind_case(
      anchor, {"nine", {{"domain", "complex"}, {"givenValues", {testing::given_a(-9)}}, {"evaluationArgument", nullptr}}},
      computation);
  ASSERT_TRUE(changed) << changed.error().message;
  EXPECT_EQ(changed->label, "nine");
  const json& context = (*changed->snapshot)["context"];
  // The id is still the anchor's although the content differs, because bind_case puts it back
  // after the inputs are read.
  EXPECT_EQ(context["id"], "ctx-q");
  EXPECT_EQ(context["domain"], "complex");
  EXPECT_EQ(context["givenValues"][0]["value"], exact_value(-9));
  EXPECT_TRUE(context["evaluationArgument"].is_null());
  // Two cases bound, two units used.
  EXPECT_EQ(computation.work_count, 2u);

  struct Refused {
    const char* name;
    json values;
    const char* code;
    const char* message;
  };
  const char* kFields = "Scalar cases change explicit domain, given values or evaluation argument.";
  // The codes tell the refusals apart: a foreign member name gives "invalid_guide_format", a given
  // value for the target symbol "invalid_request", and an unreadable domain "invalid_data". An
  // empty assumptions array is refused as well, since the name decides and not the value. A null
  // message means that only the code is compared.
  const std::vector<Refused> refused{
      {"assumptions", {{"assumptions", json::array()}}, "invalid_guide_format", kFields},
      {"target beside a domain", {{"domain", "real"}, {"targetSymbolId", "s:a"}}, "invalid_guide_format", kFields},
      {"a given value for the target", {{"givenValues", {{{"symbolId", "s:x"}, {"value", exact_value(1)}}}}},
       "invalid_request", nullptr},
      {"a domain that is no domain", {{"domain", "rational"}}, "invalid_data", nullptr},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    auto bound = family().bind_case(anchor, {"case2", r.values}, computation);
    ASSERT_FALSE(bound);
    EXPECT_EQ(bound.error().code, r.code);
    if (r.message != nullptr) {
      EXPECT_EQ(bound.error().message, r.message);
    }
  }

  // A case whose evaluation cannot be prepared stays, with the reason.
  auto unsolved = family().bind_case(scalar_guide_anchor("x^5 - a = 0"), {"current", json::object()}, computation);
  ASSERT_TRUE(unsolved) << unsolved.error().message;
  ASSERT_TRUE(unsolved->diagnostic);
  // The reason is held twice, on the case and inside its stored workspace, and the two must agree.
  EXPECT_EQ(wire_write_app_error_value(*unsolved->diagnostic), (*unsolved->snapshot)["capability"]["diagnostic"]);

  GuideAnchor broken = anchor;
  // With the context gone the anchor cannot be read, and the error is the general one for stored
  // records, without naming the missing member.
  broken.snapshot->erase("context");
  auto unread = family().bind_case(broken, {"current", json::object()}, computation);
  ASSERT_FALSE(unread);
  expect_error(unread.error(), "invalid_data", "The notebook command or stored record is invalid.");
}

TEST(ScalarGuideFamily, AStepRunsItsOperationOnEachCaseItNames) {
  GuideComputation computation([] { return false; });
  const std::vector<GuideCase> cases = bound_cases(computation, {{"givenValues", {testing::given_a(9)}}});
  struct Case {
    StepProposal step;
    std::string lens;
    std::string status;
    std::vector<std::string> cards;  // each card's status
    std::string claim;               // of the first card
  };
  // The current case has a = 4 and case2 has a = 9. For the candidate 3 that gives 9 - 4 = 5, so
  // the first card fails, and 9 - 9 = 0, so the second passes.
  const std::vector<Case> table{
      {step_of("solve", {"current", "case2"}), "roots", "passed", {"passed", "passed"}, "Complete solution set"},
      {step_of("evaluate", {"case2"}), "forms", "passed", {"passed"}, "Exact value at the supplied argument"},
      {step_of("compare", {"current", "case2"}), "graph", "passed", {"passed", "passed"},
       "This comparison case uses its explicit domain and supplied values."},
      // 3 is no root of x^2 - 4 but one of x^2 - 9.
      {step_of("check_value", {"current", "case2"}, {{"value", exact_value(3)}}), "forms", "unavailable",
       {"failed", "passed"}, "The candidate satisfies the equation or is a zero of the expression"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.step.operation.rule_id);
    const GuideStep step = family().evaluate_case(c.step, cases, computation, [] { return false; });
    EXPECT_EQ(step.lens, c.lens);
    EXPECT_EQ(step.status, c.status);
    // This holds for the check_value row too: a refuted candidate is an answer, so it makes the
    // step "unavailable" without leaving a diagnostic.
    EXPECT_FALSE(step.diagnostic) << step.diagnostic->message;
    std::vector<std::string> statuses;
    for (const MathCard& card : step.cards) statuses.push_back(card.status);
    EXPECT_EQ(statuses, c.cards);
    // An assertion and not an expectation, because the lines below index the first card.
    ASSERT_FALSE(step.cards.empty());
    // The claim states what was asked, not whether it holds: the failed check_value card still
    // reads "The candidate satisfies the equation", and its status carries the verdict.
    EXPECT_EQ(step.cards[0].text, c.claim);
    EXPECT_EQ(step.cards[0].label, cases[c.step.operation.case_ids[0] == "current" ? 0 : 1].label);
    // The notation keeps the symbol a; the case's given value is not substituted into it.
    EXPECT_EQ(step.cards[0].latex, "x^{2} - a = 0");
  }

  const GuideStep solved = family().evaluate_case(step_of("solve", {"case2"}), cases, computation, [] { return false; });
  ASSERT_EQ(solved.cards.size(), 1u);
  EXPECT_EQ((*solved.cards[0].evidence)["operation"], (json{{"id", "solve"}, {"version", 1}}));
  // The case's a = 9 was solved, not the anchor's a = 4.
  const json& roots = (*solved.cards[0].evidence)["result"]["values"];
  ASSERT_EQ(roots.size(), 2u);
  // The roots of x^2 - 9 are -3 and 3, the larger one second; with the anchor's a = 4 it would be
  // 2.
  EXPECT_EQ(roots[1]["exact"]["value"], exact_value(3));

  const GuideStep compared =
      family().evaluate_case(step_of("compare", {"case2"}), cases, computation, [] { return false; });
  ASSERT_EQ(compared.cards.size(), 1u);
  // The evidence names the operation that really ran, while the extra member ties it to the
  // compared case.
  EXPECT_EQ((*compared.cards[0].evidence)["operation"]["id"], "expand");
  EXPECT_EQ((*compared.cards[0].evidence)["comparisonCaseId"], "case2");
}

TEST(ScalarGuideFamily, ARefusedCaseLeavesTheOthersCardsAndTheLastDiagnostic) {
  GuideComputation computation([] { return false; });
  // Here case2 differs from the current case only in having no evaluation argument.
  const std::vector<GuideCase> cases = bound_cases(computation, {{"evaluationArgument", nullptr}});
  // The unknown id stands between two known ones, so two cards show that the loop went on after
  // the refusal. The diagnostic alone is enough to make the step "unavailable".
  const GuideStep unknown =
      family().evaluate_case(step_of("solve", {"current", "nowhere", "case2"}), cases, computation, [] { return false; });
  EXPECT_EQ(unknown.cards.size(), 2u);
  EXPECT_EQ(unknown.status, "unavailable");
  ASSERT_TRUE(unknown.diagnostic);
  expect_error(*unknown.diagnostic, "invalid_guide_format", "Unknown case.");

  // Without an argument the value is a missing prerequisite: no card passes.
  const GuideStep evaluated =
      family().evaluate_case(step_of("evaluate", {"current", "case2"}), cases, computation, [] { return false; });
  ASSERT_EQ(evaluated.cards.size(), 2u);
  EXPECT_EQ(evaluated.cards[0].status, "passed");
  EXPECT_EQ(evaluated.cards[1].status, "unavailable");
  EXPECT_EQ(evaluated.status, "unavailable");
  // A missing prerequisite is reported on a card and an operation's refusal, as in the next step,
  // through the diagnostic. Both leave the step "unavailable", so the status alone does not tell
  // which happened.
  EXPECT_FALSE(evaluated.diagnostic);

  // An operation's own refusal is the step's diagnostic.
  const GuideStep refused = family().evaluate_case(step_of("check_value", {"current"}, {{"value", "two"}}), cases,
                                                   computation, [] { return false; });
  // The text "two" is not an exact value, so the operation gives an error instead of an answer and
  // no card is made.
  EXPECT_TRUE(refused.cards.empty());
  EXPECT_EQ(refused.status, "unavailable");
  ASSERT_TRUE(refused.diagnostic);
  expect_error(*refused.diagnostic, "invalid_data", "The notebook command or stored record is invalid.");
}

TEST(ScalarGuideFamily, TheThirtyThirdComputationIsRefused) {
  GuideComputation computation([] { return false; });
  const std::vector<GuideCase> cases = bound_cases(computation, json::object());
  // Setting the count directly avoids binding dozens of cases. At 32 the allowance is used up, so
  // the next bind is refused before it reads the anchor.
  computation.work_count = 32;
  auto bound = family().bind_case(scalar_guide_anchor(), {"case3", json::object()}, computation);
  ASSERT_FALSE(bound);
  expect_error(bound.error(), "guide_computation_limit", "This guide exceeds the bounded computation allowance.");

  // One unit is left: the first case takes it and gets its card, and the second finds the count at
  // 32 and is refused.
  computation.work_count = 31;
  const GuideStep step =
      family().evaluate_case(step_of("solve", {"current", "case2"}), cases, computation, [] { return false; });
  EXPECT_EQ(step.cards.size(), 1u);
  EXPECT_EQ(step.status, "unavailable");
  ASSERT_TRUE(step.diagnostic);
  EXPECT_EQ(step.diagnostic->code, "guide_computation_limit");
}

TEST(ScalarGuideFamily, ACancelEndsTheStepAndReachesARunningOperation) {
  GuideComputation computation([] { return false; });
  const std::vector<GuideCase> cases = bound_cases(computation, json::object());
  const std::uint64_t before = computation.work_count;
  // The callback says yes at the first question, which comes before the unit is counted, so the
  // count below must not move.
  const GuideStep stopped =
      family().evaluate_case(step_of("solve", {"current", "case2"}), cases, computation, [] { return true; });
  EXPECT_TRUE(stopped.cards.empty());
  ASSERT_TRUE(stopped.diagnostic);
  expect_error(*stopped.diagnostic, "canceled", "Guide checking stopped.");
  EXPECT_EQ(computation.work_count, before);

  // The cancel asked inside the first case's operation stops it there, and
  // the next case is not visited.
  int asked = 0;
  // The first question, at the top of the loop, gets a no; the second, asked while the operation
  // runs, and any later one get a yes. The computation's own callback keeps saying no, so the stop
  // can only come from the one passed here.
  const GuideStep inside = family().evaluate_case(step_of("solve", {"current", "case2"}), cases, computation,
                                                  [&asked] { return ++asked > 1; });
  EXPECT_TRUE(inside.cards.empty());
  ASSERT_TRUE(inside.diagnostic);
  expect_error(*inside.diagnostic, "canceled", "Guide checking stopped.");
  // One unit is gone because the first case was counted before its operation started; the second
  // case added none.
  EXPECT_EQ(computation.work_count, before + 1);
}

TEST(ScalarGuideFamily, AWholePlanIsCheckedThroughTheRegistry) {
  // The plan proposes only "nine". The step may still name "current", because prepare_guide adds
  // that case itself, ahead of the proposed ones; hence the two cases and the index 1 below.
  const json plan{
      {"version", 1},
      {"profile", {{"id", "scalar-algebra-v1"}, {"version", 1}}},
      {"title", "Roots for two values of a"},
      {"cases", {{{"id", "nine"}, {"values", {{"givenValues", {testing::given_a(9)}}}}}}},
      {"steps",
       {{{"id", "roots"},
         {"title", "Solve"},
         {"explanation", "Both values of $a$."},
         {"operation",
          {{"ruleId", "solve"}, {"ruleVersion", 1}, {"caseIds", {"current", "nine"}}, {"arguments", json::object()}}}}}}};
  auto guide = prepare_guide(plan.dump(), scalar_guide_anchor(), [] { return false; });
  ASSERT_TRUE(guide) << guide.error().message;
  EXPECT_EQ(guide->status, "ready");
  ASSERT_EQ(guide->cases.size(), 2u);
  EXPECT_EQ(guide->cases[1].label, "nine");
  EXPECT_EQ(guide->definitions, core::write_json_value(read_scalar_algebra_profile()));

  json with_assumptions = plan;
  // One member is added to a copy of the plan accepted above, so the refusal can only come from
  // that member. It also shows that a refused case fails the whole guide with the error of
  // bind_case.
  with_assumptions["cases"][0]["values"]["assumptions"] = json::array();
  auto refused = prepare_guide(with_assumptions.dump(), scalar_guide_anchor(), [] { return false; });
  ASSERT_FALSE(refused);
  expect_error(refused.error(), "invalid_guide_format",
               "Scalar cases change explicit domain, given values or evaluation argument.");
}

}  // namespace
}  // namespace kelvra::app::scalar_family_test
