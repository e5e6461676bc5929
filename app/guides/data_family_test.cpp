/*
 * Exercises the data guide family in the order a guide uses it: describe the format, check a plan,
 * bind cases on an anchor, evaluate steps, and refuse to apply a case. A notebook of test data
 * supplies the captured snapshot, each bound case carries that snapshot and its own fields into a
 * step, and the results are read back from the cards and their evidence. Refusals are compared as
 * whole errors, so a changed message fails here as well as a changed code.
 */
#include "app/guides/data_family.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/testing/data_documents.h"
#include "app/testing/guide_steps.h"
#include "app/testing/must.h"
#include "core/json/format.h"

namespace kelvra::app::data_family_test {
namespace {

using nlohmann::json;
using testing::DataDocumentBuilder;
using testing::guide_plan_of;
using testing::guide_step_of;
using testing::must;

// Asks by profile id and version instead of calling data_guide_family, so these tests also depend
// on the family being registered under that profile.
const GuideFamily& family() { return *must(guide_family_for_profile({"finite-data-v1", 1})); }

// Differs from the recipe a step brings along in the precedence test, so the recipe that ran shows
// which source won.
const json kCapturedRecipe = {{"missing", "excludeWithCounts"}};

class DataGuideFamilyTest : public ::testing::Test {
 protected:
  // The notebook must hold item d before its snapshot can be taken, so the pets come first.
  DataGuideFamilyTest() {
    notebook_.pets();
    anchor_.profile = {"finite-data-v1", 1};
    anchor_.snapshot = notebook_.guide_snapshot("d", kCapturedRecipe);
  }

  // For values that are expected to bind. Tests of refusals call bind_case directly, because they
  // need to see the error.
  GuideCase bind(const std::string& id, json values) {
    return must(family().bind_case(anchor_, CaseProposal{id, std::move(values)}, computation_));
  }

  DataDocumentBuilder notebook_;
  GuideAnchor anchor_;
  // Never reports a cancellation, so a diagnostic in these tests has another cause.
  GuideComputation computation_{[] { return false; }};
};

TEST_F(DataGuideFamilyTest, TellsTheModelEightOperationsAndNeverAppliesACase) {
  EXPECT_EQ(family().profile_id(), (ProfileId{"finite-data-v1", 1}));
  const json definitions = family().guide_format();
  const std::string written = core::print_json_value(definitions);
  // The printed text is compared at its start and end because it pins more than the values do: the
  // order of the keys and the order in which the eight operations are told.
  EXPECT_TRUE(written.starts_with(R"({"arguments":{"claim":"operation, arguments, path JSON pointer, relation )"
                                  R"(eq/ne/lt/le/gt/ge, exact value","columnId":)"))
      << written;
  EXPECT_TRUE(written.ends_with(R"("checkerVersion":1,"operations":[{"id":"data_quality","version":1},)"
                                R"({"id":"data_frequency","version":1},{"id":"data_summary","version":1},)"
                                R"({"id":"data_histogram","version":1},{"id":"data_group_summary","version":1},)"
                                R"({"id":"data_pairs","version":1},{"id":"data_model_comparison","version":1},)"
                                R"({"id":"check_data_claim","version":1}]})"))
      << written;
  EXPECT_EQ(definitions["caseFields"].size(), 7U);
  // The model mapping belongs to the capture, so it is not offered as a case field; the next test
  // shows that a case proposing it is refused.
  EXPECT_FALSE(definitions["caseFields"].contains("model"));

  // The ids are taken from the format itself, so an operation that is told to the model but
  // refused by the check fails here.
  std::vector<StepProposal> every;
  for (const json& entry : definitions["operations"]) every.push_back(guide_step_of(entry["id"], {"current"}));
  EXPECT_TRUE(family().check_operations(guide_plan_of(every)));
  StepProposal second_version = guide_step_of("data_summary", {"current"});
  second_version.operation.rule_version = 2;
  // The foundation knows data_rows, but a guide does not list rows.
  for (const StepProposal& refused : {second_version, guide_step_of("data_rows", {"current"})}) {
    // Each refused step is alone in its plan, so the error can only come from that step: one has a
    // listed id at version 2, the other an id that is not listed.
    EXPECT_EQ(family().check_operations(guide_plan_of({refused})).error(),
              new_app_error("invalid_guide_format", "Choose a registered Data operation."));
  }

  // An empty application and a made-up case are enough, since the refusal depends on neither.
  auto applied = family().apply_case(GuidedCaseApplication{}, GuideCase{"wide", "Recipe wide", {}, {}});
  ASSERT_FALSE(applied);
  EXPECT_EQ(applied.error(),
            new_app_error("data_recipe_required", "Apply this recipe through its captured Data item."));
}

TEST_F(DataGuideFamilyTest, ACaseKeepsTheObservationsAndChangesOnlyItsFields) {
  const GuideCase current = bind("current", json::object());
  EXPECT_EQ(current.label, "Captured observations");
  EXPECT_EQ((*current.snapshot)["caseArguments"], json::object());
  // The observations of a bound case must equal those of the anchor; the case's values are kept
  // apart under caseArguments.
  EXPECT_EQ((*current.snapshot)["localChunks"], (*anchor_.snapshot)["localChunks"]);
  const GuideCase wide = bind("wide", {{"columnId", "height"}, {"recipe", kCapturedRecipe}});
  EXPECT_EQ(wide.label, "Recipe wide");
  EXPECT_EQ((*wide.snapshot)["caseArguments"]["columnId"], "height");

  struct Case {
    json values;
    const char* message;
  };
  // A value that is not an object gets its own message. Among the fields, one that is not allowed
  // refuses the whole case, even beside a valid columnId and even when its value is null.
  const Case refused[] = {
      {json::array(), "Supply an analysis recipe."},
      {{{"columnId", "height"}, {"filter", nullptr}}, "Data cases change recipes while keeping observations and provenance."},
      {{{"model", json::object()}}, "Data cases change recipes while keeping observations and provenance."},
  };
  for (const Case& c : refused) {
    auto bound = family().bind_case(anchor_, CaseProposal{"c", c.values}, computation_);
    ASSERT_FALSE(bound) << c.values.dump();
    EXPECT_EQ(bound.error(), new_app_error("invalid_guide_format", c.message));
  }
}

TEST_F(DataGuideFamilyTest, AStepRunsWithTheCapturedRecipeAndTheCasesFieldsOverItsOwn) {
  const std::vector<GuideCase> cases = {bind("current", json::object()), bind("indoor", {{"columnId", "indoor"}})};
  const json own_recipe = {{"missing", "requireComplete"}};
  struct Case {
    const char* name;
    json arguments;
    const char* case_id;
    json column;
    json recipe;
  };
  // Each row lets another source decide. Without a recipe in the step, the captured
  // excludeWithCounts runs; a step's requireComplete replaces it; the case's indoor replaces the
  // step's pet, while the recipe still falls back to the captured one.
  const Case table[] = {
      {"the captured recipe", {{"columnId", "pet"}}, "current", "pet", kCapturedRecipe},
      {"the step's recipe", {{"columnId", "pet"}, {"recipe", own_recipe}}, "current", "pet", own_recipe},
      {"the case's column", {{"columnId", "pet"}}, "indoor", "indoor", kCapturedRecipe},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    const GuideStep step =
        family().evaluate_case(guide_step_of("data_frequency", {c.case_id}, c.arguments), cases, computation_,
                               [] { return false; });
    ASSERT_FALSE(step.diagnostic) << step.diagnostic->message;
    ASSERT_EQ(step.cards.size(), 1U);
    EXPECT_EQ(step.status, "passed");
    EXPECT_EQ(step.lens, "distribution");
    // The evidence holds the arguments as they ran, after the merge, so precedence is read here
    // and not from the step.
    const json& ran = (*step.cards.front().evidence)["arguments"];
    EXPECT_EQ(ran["columnId"], c.column);
    EXPECT_EQ(ran["recipe"], c.recipe);
    // Neither the step nor the case names an item, so this reference, with its version, can only
    // come from the capture.
    EXPECT_EQ(ran["item"], (json{{"itemId", "d"}, {"versionId", "d@1"}}));
    EXPECT_EQ(ran["operation"], "data_frequency");
  }
}

// One visit of a large table charges a good part of the million data
// operations; each visit of a plan is counted as its own request would be,
// so a step of 31 summaries of 2,600 rows (about 36,000 operations each)
// runs to its end.
TEST(DataGuideFamily, EachVisitCountsItsOwnDataOperations) {
  std::vector<std::vector<std::string>> records;
  for (int row = 0; row < 2'600; ++row) {
    // The first field runs from 100 to 196 and starts again at row 97, so 2,600 rows hold 97
    // distinct values.
    records.push_back({std::to_string(100 + row % 97), row % 2 == 0 ? "cat" : "dog", "true", "n"});
  }
  DataDocumentBuilder notebook;
  notebook.data_item("d", testing::pets_specification(), records, 128);
  GuideAnchor anchor;
  anchor.profile = {"finite-data-v1", 1};
  anchor.snapshot = notebook.guide_snapshot("d", kCapturedRecipe);
  GuideComputation computation{[] { return false; }};
  // What is counted here is work, not time: a loaded machine must not end
  // the step at the wall-clock deadline first.
  computation.budget.deadline = std::chrono::steady_clock::time_point::max();
  const std::vector<GuideCase> cases = {
      must(family().bind_case(anchor, CaseProposal{"current", json::object()}, computation))};
  // The one bound case is named 31 times and must run 31 times. At about 36,000 operations each
  // that makes about 1,116,000, past the million, so a count shared by all the visits would end
  // the step early.
  const GuideStep step = family().evaluate_case(
      guide_step_of("data_summary", std::vector<std::string>(31, "current"), {{"columnId", "height"}}), cases,
      computation, [] { return false; });
  ASSERT_FALSE(step.diagnostic) << step.diagnostic->message;
  EXPECT_EQ(step.cards.size(), 31U);
  EXPECT_EQ(step.status, "passed");
}

TEST_F(DataGuideFamilyTest, ARefutedClaimRefutesTheStepAndRefusalsBecomeItsDiagnostic) {
  const std::vector<GuideCase> cases = {bind("current", json::object())};
  // The claim names an operation that can run and a path that exists, and only its value of 100
  // bins is wrong. It must therefore end as a refuted card, not as a diagnostic.
  const json claim = {{"operation", "data_frequency"},
                      {"arguments", {{"columnId", "pet"}, {"recipe", kCapturedRecipe}}},
                      {"path", "/totalBins"},
                      {"relation", "eq"},
                      {"value", "100"}};
  const GuideStep refuted =
      family().evaluate_case(guide_step_of("check_data_claim", {"current"}, {{"claim", claim}}), cases, computation_,
                             [] { return false; });
  ASSERT_FALSE(refuted.diagnostic) << refuted.diagnostic->message;
  EXPECT_EQ(refuted.status, "refuted");
  EXPECT_EQ(refuted.cards.front().status, "refuted");

  // These steps are refused before any card is made. In the last row the unknown case stands
  // before the known one, so current gets no card either.
  testing::expect_guide_step_refusals(
      family(), computation_,
      {
          {"a captured target", guide_step_of("data_quality", {"current"}, {{"contextId", "other"}}), cases, 0,
           new_app_error("invalid_guide_format", "Arguments cannot replace the captured target.")},
          {"another model", guide_step_of("data_quality", {"current"}, {{"model", {{"item", "w"}}}}), cases, 0,
           new_app_error("invalid_guide_format", "Use only this guide's captured model mapping.")},
          {"an unknown case", guide_step_of("data_quality", {"wide", "current"}), cases, 0,
           new_app_error("invalid_guide_format", "Choose a captured case.")},
      });
}

}  // namespace
}  // namespace kelvra::app::data_family_test
