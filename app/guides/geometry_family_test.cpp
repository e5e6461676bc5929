/*
 * Checks the family that serves both function and plane geometry guides, first without a notebook
 * and then on real captures. The plain tests pin the catalogue, the plan check and the refusal to
 * apply. The fixture tests accept a construction or a function into a store, capture it as an
 * anchor, bind cases and evaluate steps, reading the results from each card's evidence. Binds and
 * evaluated cases count on one shared computation, and some tests set its count by hand to reach
 * the limit of 32.
 */
#include "app/guides/geometry_family.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/foundation/geometry/captured_inputs.h"
#include "app/testing/geometry_store_notebook.h"
#include "app/testing/must.h"
#include "core/json/format.h"

namespace kelvra::app::geometry_family_test {
namespace {

using nlohmann::json;
using testing::must;

const GuideFamily& plane_family() { return *must(guide_family_for_profile({"euclidean-plane-v1", 1})); }
const GuideFamily& function_family() { return *must(guide_family_for_profile({"real-functions-v1", 1})); }

// The assertion leaves only this helper when there is no error, which keeps the lines below from
// reading an empty optional. The calling test goes on.
void expect_error(const std::optional<AppError>& error, std::string_view code, std::string_view message) {
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, code);
  EXPECT_EQ(error->message, message);
}

// The id, title and explanation are fixed, so a test can check that they reach the evaluated step.
// The version is 1; a test that needs another sets it afterwards.
StepProposal step_of(std::string rule_id, std::vector<std::string> case_ids, json arguments = json::object()) {
  return StepProposal{"step1", "Step", "Why.",
                      Operation{std::move(rule_id), 1, std::move(case_ids), std::move(arguments)}};
}

GuidePlan plan_of(std::vector<StepProposal> steps) {
  GuidePlan plan;
  plan.version = 1;
  plan.steps = std::move(steps);
  return plan;
}

TEST(FunctionGuideFamily, ServesBothProfilesWithOneCatalogueAndNeverAppliesACase) {
  EXPECT_EQ(function_family().profile_id(), (ProfileId{"real-functions-v1", 1}));
  EXPECT_EQ(plane_family().profile_id(), (ProfileId{"euclidean-plane-v1", 1}));
  EXPECT_EQ(function_family().guide_format(), plane_family().guide_format());

  const json definitions = plane_family().guide_format();
  const std::string written = core::print_json_value(definitions);
  // A search with rfind from position 0 can match only at the very start, so this checks how the
  // text begins.
  EXPECT_EQ(written.rfind(R"({"caseFields":{"construction":"A full review_geometry_construction proposal)", 0), 0u);
  EXPECT_NE(written.find(R"(},"caseRule":"Exactly one case field per proposed case; current has none.)"),
            std::string::npos);
  EXPECT_NE(written.find(R"(,"checkerVersion":1,"operations":[{"arguments":{"input":"exact real text; omit for a )"
                         R"(construction"},"id":"evaluate","version":1},)"),
            std::string::npos);
  EXPECT_TRUE(written.ends_with(R"({"id":"connections","version":1}]})"));
  std::vector<std::string> ids;
  for (const json& entry : definitions["operations"]) ids.push_back(entry["id"]);
  // The order is compared too, because the model is told the operations in catalogue order and the
  // index used below relies on it.
  EXPECT_EQ(ids, (std::vector<std::string>{"evaluate", "table", "range", "inverse", "levelRoots", "plot",
                                           "construction", "measure", "intersect", "connections"}));
  // Index 7 is measure, the only operation here with an argument for a second object. The
  // comparison is by key, so the order in which the catalogue lists the arguments does not matter.
  EXPECT_EQ(definitions["operations"][7]["arguments"],
            (json{{"objectId", "captured object ID"}, {"secondObjectId", "for distance"},
                  {"selector", "x, y or distance"}}));
  // The profile is not part of the format, which is equal for both families; it enters only when
  // the instruction is rendered.
  EXPECT_NE(render_guide_instruction(plane_family()).find(R"("profile":{"id":"euclidean-plane-v1","version":1})"),
            std::string::npos);

  for (const GuideFamily* family : {&function_family(), &plane_family()}) {
    auto applied = family->apply_case(GuidedCaseApplication{}, GuideCase{"case2", "case2", json::object(), {}});
    ASSERT_FALSE(applied);
    expect_error(applied.error(), "review_required", "Review this function or construction case before applying it.");
  }
}

TEST(FunctionGuideFamily, AcceptsOnlyTheCataloguesOperationsAtVersionOne) {
  std::vector<StepProposal> every;
  for (const char* id : {"evaluate", "table", "range", "inverse", "levelRoots", "plot", "construction", "measure",
                         "intersect", "connections"}) {
    every.push_back(step_of(id, {"current"}));
  }
  EXPECT_TRUE(plane_family().check_operations(plan_of(every)));
  // The rule is about each step, so a plan without steps breaks nothing.
  EXPECT_TRUE(plane_family().check_operations(plan_of({})));

  // Used below beside an id that is not listed and the id Plot, which shows that ids are matched
  // with their exact case.
  StepProposal second_version = step_of("plot", {"current"});
  second_version.operation.rule_version = 2;
  // The foundation knows `analyse`; the guides' catalogue does not.
  for (const StepProposal& refused : {second_version, step_of("analyse", {"current"}), step_of("Plot", {"current"})}) {
    SCOPED_TRACE(refused.operation.rule_id);
    // The refused step stands behind ten accepted ones, so the check has to read to the end of the
    // plan.
    std::vector<StepProposal> steps = every;
    steps.push_back(refused);
    auto checked = function_family().check_operations(plan_of(steps));
    ASSERT_FALSE(checked);
    expect_error(checked.error(), "invalid_guide_format", "Choose a registered function or geometry operation.");
  }
}

// A guide anchored on the circle and line, or on f(x) = x^2 - 1, of a
// real store, with the cases bound as the guide check binds them.
class FunctionGuideCases : public ::testing::Test {
 protected:
  // Resolves the target under a budget of its own, so taking the capture uses nothing of the
  // computation whose count the tests compare. The anchor's profile keeps its default, since
  // bind_case reads only the snapshot.
  GuideAnchor anchor_on(const json& request) {
    core::ComputationBudget budget = core::start_computation_budget();
    GuideAnchor anchor;
    anchor.snapshot =
        write_captured_geometry_inputs_value(
            must(resolve_geometry_target(notebook.load(request), read_geometry_item_request(request), budget)));
    return anchor;
  }
  GuideAnchor construction_anchor() {
    // The construction must be accepted into the store before there is a reference to it.
    notebook.accept_circle_and_line();
    return anchor_on({{"constructionRef", notebook.construction_ref()}});
  }
  GuideAnchor function_anchor() {
    notebook.accept_x_squared_minus_one();
    return anchor_on({{"item", notebook.function_item_ref()}});
  }
  // The tests know the objects by label while arguments and inputs need ids, so the id is looked
  // up in the capture. An unknown label records a failure and returns an empty id, and the test
  // runs on.
  std::string object_id(const GuideAnchor& anchor, const std::string& label) {
    for (const json& member : (*anchor.snapshot)["members"]) {
      if (member["meaning"]["payload"]["label"] == label) return member["itemId"];
    }
    ADD_FAILURE() << "no object " << label;
    return {};
  }

  testing::GeometryStoreNotebook notebook;
  // The callback reads the flag each time it is asked, not when it is built, so a test can cancel
  // halfway. This is also why the flag may be declared after it.
  GuideComputation computation{[this] { return canceled; }};
  bool canceled = false;
};

TEST_F(FunctionGuideCases, BindsTheCurrentAndProposedCasesWithinTheWorkAllowance) {
  const GuideAnchor anchor = construction_anchor();
  const std::string b = object_id(anchor, "B");
  const GuideCase current = must(plane_family().bind_case(anchor, {"current", json::object()}, computation));
  EXPECT_EQ(current.label, "Original inputs");
  EXPECT_EQ((*current.snapshot)["values"], json::object());
  EXPECT_FALSE(current.diagnostic);
  // The key addresses the y coordinate of B by its captured object id, and the new value is exact
  // text, not a number.
  const json moved = {{"inputs", {{"@object:" + b + ":y", "0"}}}};
  const GuideCase proposed = must(plane_family().bind_case(anchor, {"flat", moved}, computation));
  EXPECT_EQ(proposed.label, "flat");
  EXPECT_EQ((*proposed.snapshot)["values"], moved);
  // One unit for each of the two binds; taking the anchor has cost none.
  EXPECT_EQ(computation.work_count, 2u);

  // The foundation's refusal is the case's.
  auto refused = plane_family().bind_case(anchor, {"odd", {{"label", "B"}}}, computation);
  ASSERT_FALSE(refused);
  expect_error(refused.error(), "invalid_request", "Choose one case change: inputs, domain or construction.");

  // Sets the count to the full allowance instead of binding 32 cases, so the next unit is the
  // first one too many. The case itself is one that bound above, which leaves the count as the
  // only cause of the refusal.
  computation.work_count = 32;
  auto over = plane_family().bind_case(anchor, {"current", json::object()}, computation);
  ASSERT_FALSE(over);
  expect_error(over.error(), "guide_computation_limit", "This guide exceeds the bounded computation allowance.");
}

TEST_F(FunctionGuideCases, EachCaseOfAStepGetsACardOfItsOwnOperationRecord) {
  const GuideAnchor anchor = construction_anchor();
  const std::string b = object_id(anchor, "B");
  const std::vector<GuideCase> cases{
      must(plane_family().bind_case(anchor, {"current", json::object()}, computation)),
      must(plane_family().bind_case(anchor, {"flat", {{"inputs", {{"@object:" + b + ":y", "0"}}}}}, computation))};
  const json x_of_p = {{"objectId", object_id(anchor, "P")}, {"selector", "x"}};
  const GuideStep step = plane_family().evaluate_case(step_of("measure", {"current", "flat"}, x_of_p), cases,
                                                      computation, [] { return false; });
  EXPECT_EQ(step.lens, "function");
  EXPECT_EQ(step.status, "passed");
  EXPECT_FALSE(step.diagnostic);
  ASSERT_EQ(step.cards.size(), 2u);
  EXPECT_EQ(step.cards[0].label, "Original inputs");
  EXPECT_EQ(step.cards[1].label, "flat");
  // The same measurement gives the square root of 2 on the captured inputs and 2 once B's y is 0,
  // which shows that each card ran on its own case's snapshot.
  EXPECT_EQ((*step.cards[0].evidence)["result"]["latex"], "\\sqrt{2}");
  EXPECT_EQ((*step.cards[1].evidence)["result"]["latex"], "2");
  EXPECT_EQ((*step.cards[1].evidence)["arguments"]["operation"], "measure");
  EXPECT_EQ(step.cards[1].status, "passed");
  EXPECT_TRUE(step.cards[1].prerequisites.empty());
  EXPECT_FALSE(step.cards[1].text);
  EXPECT_EQ(step.id, "step1");
  EXPECT_EQ(step.explanation, "Why.");
  // Two binds and two evaluated cases make four units.
  EXPECT_EQ(computation.work_count, 4u);

  const GuideStep drawn = plane_family().evaluate_case(step_of("construction", {"current"}), cases, computation,
                                                       [] { return false; });
  EXPECT_EQ(drawn.lens, "construction");
  EXPECT_EQ(drawn.status, "passed");
  // The lens follows from the rule id before any case is looked at, so a step that names no case
  // has one too.
  EXPECT_EQ(plane_family().evaluate_case(step_of("intersect", {}), cases, computation, [] { return false; }).lens,
            "function");
}

TEST_F(FunctionGuideCases, AFunctionsExactValueIsEstablishedAndItsPlotExplains) {
  const GuideAnchor anchor = function_anchor();
  const std::vector<GuideCase> cases{must(function_family().bind_case(anchor, {"current", json::object()}, computation))};
  // An exact value is shown from the evidence: only a result's own
  // `notation` (an inverse's, say) becomes the card's notation.
  const GuideStep value = function_family().evaluate_case(step_of("evaluate", {"current"}, {{"input", "2"}}), cases,
                                                          computation, [] { return false; });
  ASSERT_EQ(value.cards.size(), 1u) << (value.diagnostic ? value.diagnostic->message : "");
  EXPECT_EQ(value.status, "passed");
  EXPECT_FALSE(value.cards[0].latex);
  // The function is x^2 - 1, so the input 2 gives 4 - 1 = 3. The value is exact, which is why the
  // card passes.
  EXPECT_EQ((*value.cards[0].evidence)["result"]["value"]["latex"], "3");
  EXPECT_EQ((*value.cards[0].evidence)["profile"]["id"], "real-functions-v1");

  const GuideStep inverse = function_family().evaluate_case(
      step_of("inverse", {"current"}, {{"ontoDeclaredCodomain", false}}), cases, computation, [] { return false; });
  ASSERT_EQ(inverse.cards.size(), 1u) << (inverse.diagnostic ? inverse.diagnostic->message : "");
  ASSERT_TRUE(inverse.cards[0].latex);
  EXPECT_EQ(*inverse.cards[0].latex, (*inverse.cards[0].evidence)["result"]["notation"]);

  // A plot's answer is not an established one, so its card is an explanation, and as the only card
  // it gives the step the same status.
  const GuideStep plot = function_family().evaluate_case(step_of("plot", {"current"}), cases, computation,
                                                         [] { return false; });
  EXPECT_EQ(plot.lens, "graph");
  ASSERT_EQ(plot.cards.size(), 1u) << (plot.diagnostic ? plot.diagnostic->message : "");
  EXPECT_EQ(plot.cards[0].status, "explanation");
  EXPECT_EQ(plot.status, "explanation");
}

TEST_F(FunctionGuideCases, AProblemMetInAStepBecomesItsDiagnosticAndKeepsTheCardsBefore) {
  const GuideAnchor anchor = construction_anchor();
  const std::vector<GuideCase> cases{must(plane_family().bind_case(anchor, {"current", json::object()}, computation))};
  const auto run = [&](const StepProposal& step) {
    return plane_family().evaluate_case(step, cases, computation, [&] { return canceled; });
  };
  const char* const kTarget = "Operation arguments cannot replace the captured target.";
  struct Case {
    const char* name;
    StepProposal step;
    std::size_t cards;
    const char* code;
    const char* message;
  };
  // The first row is refused although range is a registered operation, and the second although its
  // value is null, since only the name is compared. In the third, current runs first and its card
  // stays when nine is not found. The last passes the plan check but lacks an argument that the
  // operation needs.
  const std::vector<Case> table{
      {"an argument named operation", step_of("construction", {"current"}, {{"operation", "range"}}), 0,
       "invalid_guide_format", kTarget},
      {"an argument named item", step_of("construction", {"current"}, {{"item", nullptr}}), 0,
       "invalid_guide_format", kTarget},
      {"a case not bound", step_of("construction", {"current", "nine"}), 1, "invalid_guide_format",
       "Choose a captured case."},
      {"the foundation's refusal", step_of("intersect", {"current"}), 0, "invalid_request", "Missing first."},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    const GuideStep step = run(c.step);
    EXPECT_EQ(step.cards.size(), c.cards);
    EXPECT_EQ(step.status, "unavailable");
    expect_error(step.diagnostic, c.code, c.message);
  }
  // Even current must be bound first: with no cases given, the id alone is not enough.
  EXPECT_EQ(plane_family().evaluate_case(step_of("construction", {"current"}), {}, computation, [] { return false; })
                .diagnostic->message,
            "Choose a captured case.");

  // The 32nd unit is the last: the 33rd case of the check is not run.
  computation.work_count = 31;
  // The first visit takes the count from 31 to 32 and runs; the second is refused, so one card is
  // left beside the diagnostic.
  const GuideStep limited = run(step_of("construction", {"current", "current"}));
  EXPECT_EQ(limited.cards.size(), 1u);
  EXPECT_EQ(limited.status, "unavailable");
  expect_error(limited.diagnostic, "guide_computation_limit", "This guide exceeds the bounded computation allowance.");

  // Frees the allowance again, so the stop below can only come from the cancellation.
  computation.work_count = 0;
  canceled = true;
  const GuideStep stopped = run(step_of("construction", {"current"}));
  EXPECT_TRUE(stopped.cards.empty());
  expect_error(stopped.diagnostic, "canceled", "Guide checking stopped.");
  EXPECT_EQ(stopped.status, "unavailable");
}

}  // namespace
}  // namespace kelvra::app::geometry_family_test
