/*
 * Exercises the probability guide family from its format and operation catalogue through binding
 * cases to running steps on them. The fixture captures one item with three weighted outcomes and
 * binds proposals against it; the tests then compare ids, parents, bindings and values with the
 * captured snapshot, or the refusal with the expected error. All binds and steps of one test draw
 * on the same GuideComputation, so the number of calls matters where the limit of 32 is near.
 * Expected probabilities can be worked out by hand from the weights 1, 2 and 3.
 */
#include "app/guides/probability_family.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/finite_items/probability_item.h"
#include "app/foundation/probability/workspace.h"
#include "app/testing/guide_steps.h"
#include "app/testing/must.h"
#include "app/testing/probability_items.h"
#include "core/json/format.h"
#include "core/probability/values.h"

namespace kelvra::app::probability_family_test {
namespace {

using nlohmann::json;
using testing::guide_plan_of;
using testing::guide_step_of;
using testing::must;
using testing::probability_atom;

// Found through the profile lookup and not through probability_guide_family(), so the tests also
// fail if the family is not registered under this id and version.
const GuideFamily& family() { return *must(guide_family_for_profile({"finite-probability-v1", 1})); }

// Written out again instead of taken from the implementation, so that a renamed, missing or moved
// id there makes a test fail.
const std::vector<std::string> kOperationIds = {
    "probability_law",          "probability_tree",         "probability_event",      "probability_relation",
    "probability_distribution", "probability_order_groups", "check_probability_claim"};

AppError format_error(const char* message) { return new_app_error("invalid_guide_format", message); }

// Both parts are text, as in an operation's result, so a whole 1 is rational("1", "1").
json rational(const char* numerator, const char* denominator) {
  return {{"denominator", denominator}, {"numerator", numerator}};
}

TEST(ProbabilityGuideFamily, TellsTheModelSevenOperationsAndThreeCaseFieldsAndNeverAppliesACase) {
  EXPECT_EQ(family().profile_id(), (ProfileId{"finite-probability-v1", 1}));
  const json definitions = family().guide_format();
  const std::string written = core::print_json_value(definitions);
  // rfind from position 0 can match only at the very start, so a result of 0 means the text begins
  // this way. The printed members are in key order. This fixes the wording up to the first
  // operation; the next check fixes the last one and the loop covers those between.
  EXPECT_EQ(written.rfind(R"({"caseFields":{"events":"optional object from captured event IDs to typed )"
                          R"(expressions","inputs":"optional object from captured input IDs to exact rational )"
                          R"(strings or null; only local bindings can vary","law":"optional uniform law or changed )"
                          R"(mode retaining captured complete weight cells"},"caseRule":"Compute with captured )"
                          R"(Probability inputs. Case changes are proposals; the person reviews them before )"
                          R"(creating notebook mathematics.","checkerVersion":1,"operations":[{"arguments":)"
                          R"({"count":"0..256","given":"optional event ID or typed expression","offset":)"
                          R"("canonical rank"},"id":"probability_law","version":1},)",
                          0),
            0u)
      << written;
  EXPECT_TRUE(written.ends_with(R"({"arguments":{"claim":"typed probability, independence, expectation or )"
                                R"(variance claim"},"id":"check_probability_claim","version":1}]})"))
      << written;
  // Asserted and not merely expected, because the loop below indexes the array by the expected ids
  // and must not run past its end.
  ASSERT_EQ(definitions["operations"].size(), kOperationIds.size());
  for (std::size_t index = 0; index < kOperationIds.size(); ++index) {
    const json& entry = definitions["operations"][index];
    EXPECT_EQ(entry["id"], kOperationIds[index]);
    EXPECT_EQ(entry["arguments"], probability_operation_argument_hints(kOperationIds[index]));
  }

  // apply_case looks at neither argument, so an empty application and a case without a snapshot
  // are enough.
  auto applied = family().apply_case(GuidedCaseApplication{}, GuideCase{"c2", "Proposed case: c2", {}, {}});
  ASSERT_FALSE(applied);
  EXPECT_EQ(applied.error(), new_app_error("review_required", "Review probability changes before accepting them."));
}

TEST(ProbabilityGuideFamily, AcceptsOnlyTheCataloguesOperationsAtVersionOne) {
  std::vector<StepProposal> every;
  for (const std::string& id : kOperationIds) every.push_back(guide_step_of(id, {"current"}));
  EXPECT_TRUE(family().check_operations(guide_plan_of(every)));
  // A plan without steps has nothing to refuse and is accepted.
  EXPECT_TRUE(family().check_operations(guide_plan_of({})));

  StepProposal second_version = guide_step_of("probability_law", {"current"});
  second_version.operation.rule_version = 2;
  // Three ways to miss the catalogue: a known id at version 2, an id that is not in it, and a
  // known id with a capital letter, which shows that ids are compared exactly.
  for (const StepProposal& refused : {second_version, guide_step_of("counting_count", {"current"}),
                                      guide_step_of("Probability_law", {"current"})}) {
    SCOPED_TRACE(refused.operation.rule_id);
    std::vector<StepProposal> steps = every;
    // The refused step stands behind seven accepted ones, so the check has to go through the whole
    // plan to find it.
    steps.push_back(refused);
    auto checked = family().check_operations(guide_plan_of(steps));
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), format_error("Choose a registered probability operation."));
  }
}

TEST(ProbabilityGuideFamily, ARefutationOrAnUnavailableVerdictComesBeforeTheExactStatus) {
  // The rows pair outcome and status to show which one decides. An established outcome without an
  // exact status is not enough for "passed", "Exact" does not match "exact", and a list or a null
  // result has no members to read.
  const struct {
    json result;
    const char* status;
  } table[] = {
      {{{"outcome", "established"}, {"status", "exact"}}, "passed"},
      {{{"kind", "law"}, {"status", "exact"}}, "passed"},
      {{{"outcome", "refuted"}, {"status", "exact"}}, "refuted"},
      {{{"outcome", "unavailable"}, {"status", "exact"}}, "unavailable"},
      {{{"outcome", "established"}}, "unavailable"},
      {{{"status", "partial"}}, "unavailable"},
      {{{"status", "limitExceeded"}}, "unavailable"},
      {{{"status", "Exact"}}, "unavailable"},
      {json::array({"exact"}), "unavailable"},
      {nullptr, "unavailable"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.result.dump());
    EXPECT_EQ(probability_guide_card_status(row.result), row.status);
  }
}

// "Weighted outcomes" (A, B, C weighted 1, 2, 3) whose score of A is the
// group's letter c (1), with a binding "stale" the specification no longer
// declares.
class ProbabilityGuideCases : public ::testing::Test {
 protected:
  ProbabilityGuideCases() {
    // The weights add up to 6, which gives the outcomes the probabilities 1/6, 1/3 and 1/2. "@c"
    // makes sA a shared link and not a local value, so that tests can show a case may not replace
    // it.
    probs.probability("w", testing::weighted_outcomes_specification(),
                      {{"wA", "1"}, {"wB", "2"}, {"wC", "3"}, {"sA", "@c"}, {"sB", "2"}, {"sC", "3"}, {"stale", "5"}});
    anchor.profile = ProfileId{"finite-probability-v1", 1};
    // Loaded through the same item context reader the application offers, so the snapshot has its
    // real shape and is not put together by hand.
    anchor.snapshot = must(load_probability_item_context(probs.workspace(), read_item_request(probs.request("w"))));
  }

  // For proposals that are expected to bind. Each call uses one unit of the shared `computation`.
  GuideCase bind(std::string id, json values) {
    return must(family().bind_case(anchor, {std::move(id), std::move(values)}, computation));
  }
  // An empty result means the proposal was bound, so comparing it with an expected error also
  // fails when a refusal is missing.
  std::optional<AppError> refusal(json values) {
    auto bound = family().bind_case(anchor, {"c2", std::move(values)}, computation);
    if (bound) return std::nullopt;
    return bound.error();
  }
  // Null means the input has no binding at all. An unset input still has one, `{"kind": "local",
  // "value": null}`, so the two can be told apart.
  static json binding_of(const GuideCase& bound, const std::string& input) {
    for (const json& binding : (*bound.snapshot)["context"]["bindings"]) {
      if (binding["inputId"] == input) return binding["binding"];
    }
    return nullptr;
  }
  // The ids come in the order of the context, so a comparison also shows that dropping bindings
  // keeps the rest in place.
  static json input_ids(const GuideCase& bound) {
    json ids = json::array();
    for (const json& binding : (*bound.snapshot)["context"]["bindings"]) ids.push_back(binding["inputId"]);
    return ids;
  }
  // Each outcome is weighed by the input named after it, A by wA and so on. The caller chooses the
  // order, which lets a test build the captured cells as well as a reordered list.
  static json cells(const char* first, const char* second, const char* third) {
    json entries = json::array();
    for (const char* id : {first, second, third}) {
      entries.push_back({{"outcome", probability_atom(id)}, {"inputId", std::string("w") + id}});
    }
    return entries;
  }
  GuideStep run(const StepProposal& step, const std::vector<GuideCase>& cases) {
    return family().evaluate_case(step, cases, computation, [] { return false; });
  }

  testing::ProbabilityItemsBuilder probs;
  GuideAnchor anchor;
  // Each test gets a fixture of its own, so the work count starts afresh; within one test it grows
  // with every bind and step. The callback never asks to cancel.
  GuideComputation computation{[] { return false; }};
};

TEST_F(ProbabilityGuideCases, ACaseIsTheCapturedSnapshotWithNewVersionsWhereItChanged) {
  // The captured bindings without "stale", in their captured order.
  const json declared = {"wA", "wB", "wC", "sA", "sB", "sC"};
  const GuideCase current = bind("current", json::object());
  EXPECT_EQ(current.label, "Captured Probability");
  EXPECT_FALSE(current.diagnostic);
  // Every identity stays; only the undeclared binding is gone.
  json reduced = current.snapshot;
  // The values and the bindings are the two things binding an empty case may change. With them
  // taken out, the rest must equal the captured snapshot, ids included.
  reduced.erase("values");
  reduced["context"].erase("bindings");
  json captured = anchor.snapshot;
  captured["context"].erase("bindings");
  EXPECT_EQ(reduced, captured);
  EXPECT_EQ(input_ids(current), declared);
  // sA is bound to the shared letter c, so its value 1 shows that the link is followed when the
  // values are written.
  EXPECT_EQ((*current.snapshot)["values"]["sA"], (json{{"status", "exact"}, {"value", "1"}}));
  EXPECT_EQ((*current.snapshot)["values"]["wC"], (json{{"status", "exact"}, {"value", "3"}}));
  EXPECT_FALSE((*current.snapshot)["values"].contains("stale"));

  // Even no change of input is a context version of its own.
  const GuideCase unchanged = bind("c1", {{"inputs", json::object()}});
  EXPECT_EQ(unchanged.label, "Proposed case: c1");
  const json& context = (*unchanged.snapshot)["context"];
  // The new context version points back to the captured one.
  EXPECT_EQ(context["parentId"], "w-context");
  ASSERT_TRUE(context["id"].is_string());
  // 36 is the length of a UUID in text form: 32 hexadecimal digits and 4 hyphens. The id itself
  // differs from run to run, so only its length can be compared.
  EXPECT_EQ(context["id"].get<std::string>().size(), 36u);
  EXPECT_EQ((*unchanged.snapshot)["item"]["contextVersionId"], context["id"]);
  // Inputs belong to the context, so the item keeps its id and only names the new context version.
  EXPECT_EQ((*unchanged.snapshot)["item"]["id"], "w@1");

  // A value is kept in its canonical form; null unsets one.
  const GuideCase changed = bind("c2", {{"inputs", {{"wA", "2/4"}, {"wB", nullptr}}}});
  EXPECT_EQ(binding_of(changed, "wA"), (json{{"kind", "local"}, {"value", "1/2"}}));
  EXPECT_EQ(binding_of(changed, "wB"), (json{{"kind", "local"}, {"value", nullptr}}));
  // An input the case does not mention keeps its binding, here the shared link.
  EXPECT_EQ(binding_of(changed, "sA"), binding_of(current, "sA"));
  EXPECT_EQ((*changed.snapshot)["values"]["wA"], (json{{"status", "exact"}, {"value", "1/2"}}));
  // Leaving a weight unset does not refuse the case; the gap shows in its value and is felt only
  // by the steps that need it.
  EXPECT_EQ((*changed.snapshot)["values"]["wB"]["status"], "missingInput");

  // New events are a new item version; the context stays as captured.
  const json only_b = {{"kind", "outcomes"}, {"keys", {probability_atom("B")}}};
  const GuideCase events = bind("c3", {{"events", {{"onlyA", only_b}}}});
  EXPECT_EQ((*events.snapshot)["item"]["parentVersionId"], "w@1");
  EXPECT_EQ((*events.snapshot)["item"]["id"].get<std::string>().size(), 36u);
  EXPECT_EQ((*events.snapshot)["item"]["contextVersionId"], "w-context");
  EXPECT_EQ((*events.snapshot)["context"]["id"], "w-context");
  // "onlyA" is the second event of the specification. Its expression now picks outcome B, yet the
  // id and the name "A" stay, since a case replaces the expression alone.
  const json& event = (*events.snapshot)["item"]["meaning"]["payload"]["events"][1];
  EXPECT_EQ(event, (json{{"expression", only_b}, {"id", "onlyA"}, {"name", "A"}}));

  // A uniform law declares no weights: their bindings leave the new
  // context version, and the item is a new version too.
  const GuideCase uniform = bind("c4", {{"law", {{"kind", "uniform"}}}});
  EXPECT_EQ((*uniform.snapshot)["context"]["parentId"], "w-context");
  // The item must follow the renewed context, or it would still name the version that has the
  // weights.
  EXPECT_EQ((*uniform.snapshot)["item"]["contextVersionId"], (*uniform.snapshot)["context"]["id"]);
  EXPECT_EQ((*uniform.snapshot)["item"]["parentVersionId"], "w@1");
  // The weights are gone because the uniform law has no cells that refer to them; the scores
  // remain because the variable still does.
  EXPECT_EQ(input_ids(uniform), (json{"sA", "sB", "sC"}));
  EXPECT_FALSE((*uniform.snapshot)["values"].contains("wA"));

  // The captured cells in the other mode, with inputs that make them
  // probabilities: the context is renewed twice, the law's version naming
  // the inputs' one as its parent.
  const GuideCase both = bind("c5", {{"inputs", {{"wA", "1/6"}, {"wB", "1/3"}, {"wC", "1/2"}}},
                                     {"law", {{"kind", "probabilities"}, {"entries", cells("A", "B", "C")}}}});
  const json& renewed = (*both.snapshot)["context"];
  // A 36-character parent cannot be the captured "w-context", which has 9. It is the version the
  // inputs made, renewed once more by the law.
  EXPECT_EQ(renewed["parentId"].get<std::string>().size(), 36u);
  EXPECT_NE(renewed["parentId"], "w-context");
  EXPECT_NE(renewed["parentId"], renewed["id"]);
  EXPECT_EQ((*both.snapshot)["item"]["contextVersionId"], renewed["id"]);
  // The new mode is accepted because 1/6 + 1/3 + 1/2 = 1 with the proposed inputs. The captured
  // weights 1, 2 and 3 would add up to 6 and be refused.
  EXPECT_EQ((*both.snapshot)["item"]["meaning"]["payload"]["law"]["kind"], "probabilities");
  // Six cases were bound, current and c1 to c5, and each costs one unit, however many of its
  // fields are set.
  EXPECT_EQ(computation.work_count, 6u);
}

TEST_F(ProbabilityGuideCases, RefusesValuesBeyondTheCapturedLocalInputsEventsAndCells) {
  const AppError too_many = format_error("Supply at most 4,096 input values.");
  json four_thousand_ninety_six = json::object();
  for (int index = 0; index < 4096; ++index) {
    // "i0000" to "i4095" take five characters and the closing zero, which fits in eight. The
    // leading zeros make the key order the same as the number order, so "i0000" is the first id
    // looked up.
    char id[8];
    std::snprintf(id, sizeof id, "i%04d", index);
    four_thousand_ninety_six[id] = "1";
  }
  json four_thousand_ninety_seven = four_thousand_ninety_six;
  // One more than the bound, so it is the count that refuses this object and not its ids.
  four_thousand_ninety_seven["i4096"] = "1";
  // A well-formed expression, so in the row for an undeclared event only the event's id can cause
  // the refusal.
  const json not_c = {{"kind", "not"}, {"term", {{"kind", "outcomes"}, {"keys", {probability_atom("C")}}}}};
  const AppError new_cells = format_error("A guide can reuse the captured weight cells; create new cells through Review.");
  // Each row is one proposal and the exact error it must meet, from the shape of the fields down
  // to the model as a whole. The last row keeps the captured weights but calls them probabilities:
  // 1 + 2 + 3 = 6, so the cells are accepted and the sum is what refuses it. For letters the
  // expected error is taken from the value reader itself, so its wording is not repeated here.
  const struct {
    const char* name;
    json values;
    std::optional<AppError> error;
  } table[] = {
      {"values that are no object", json::array(), format_error("Supply case fields.")},
      // The unknown field is refused before the malformed inputs are read.
      {"another case field", {{"inputs", json::array()}, {"space", nullptr}},
       format_error("Choose captured local inputs only.")},
      {"inputs given as a list", {{"inputs", json::array({"3"})}}, too_many},
      {"4,097 inputs", {{"inputs", four_thousand_ninety_seven}}, too_many},
      // 4,096 pass the bound; the first of them is then looked up.
      {"4,096 inputs", {{"inputs", four_thousand_ninety_six}}, format_error("Choose a captured input.")},
      // Byte-wise order: "r" is looked up before the shared link "sA".
      {"an input the context does not bind", {{"inputs", {{"r", "1"}, {"sA", "2"}}}},
       format_error("Choose a captured input.")},
      {"a shared link", {{"inputs", {{"sA", "2"}}}}, format_error("A guide case cannot replace a shared link.")},
      {"a JSON number", {{"inputs", {{"wA", 3}}}}, format_error("Supply exact rational text.")},
      {"letters", {{"inputs", {{"wA", "abc"}}}},
       math_error_to_app_error(core::probability_canonical_value_text("abc").error())},
      {"a negative weight", {{"inputs", {{"wA", "-1"}}}},
       new_app_error("negative_weight", "Probabilities and weights must be nonnegative.")},
      {"events given as a list", {{"events", json::array()}}, format_error("Supply captured event identities.")},
      {"an event the item does not declare", {{"events", {{"notA", not_c}}}},
       format_error("Use a captured event identity.")},
      {"an expression that does not read", {{"events", {{"notC", {{"kind", "never"}}}}}}, invalid_data_error()},
      {"an expression the check refuses", {{"events", {{"notC", {{"kind", "ref"}, {"eventId", "gone"}}}}}},
       new_app_error("invalid_probability", "Unknown event identity.")},
      {"a law that does not read", {{"law", {{"kind", "binomial"}}}}, invalid_data_error()},
      {"the captured cells in another order",
       {{"law", {{"kind", "relativeWeights"}, {"entries", cells("B", "A", "C")}}}}, new_cells},
      {"fewer cells", {{"law", {{"kind", "relativeWeights"}, {"entries", json::array()}}}}, new_cells},
      {"weights taken as probabilities", {{"law", {{"kind", "probabilities"}, {"entries", cells("A", "B", "C")}}}},
       new_app_error("probabilities_not_normalized",
                     "The exact sum is 6; individual probabilities must sum to 1.")},
  };
  // Every row uses one unit of the shared computation. The 18 rows stay under the limit; with more
  // than 32, the later ones would meet the computation limit and not their own error.
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(refusal(row.values), row.error);
  }
  // The snapshot is loaded again and compared, which shows that none of the refused proposals
  // changed the anchor.
  EXPECT_EQ(anchor.snapshot,
            must(load_probability_item_context(probs.workspace(), read_item_request(probs.request("w")))));

  // The 33rd computation of a check is refused whatever the case says.
  computation.work_count = 32;
  // An empty proposal binds in other tests, so here only the used-up count can refuse it.
  EXPECT_EQ(refusal(json::object()),
            new_app_error("guide_computation_limit", "This guide exceeds the bounded computation allowance."));
}

// Without captured cells there is nothing a weighted proposal could reuse, so the law can only
// stay uniform.
TEST_F(ProbabilityGuideCases, AUniformCaptureTakesNoWeightedLaw) {
  json uniform = testing::weighted_outcomes_specification();
  uniform["law"] = {{"kind", "uniform"}};
  // This item binds only the three scores, with a plain 1 for sA in place of the shared link.
  probs.probability("u", uniform, {{"sA", "1"}, {"sB", "2"}, {"sC", "3"}}, false);
  // Replaces the anchor of the fixture, so the binds below work on "u" and not on "w".
  anchor.snapshot = must(load_probability_item_context(probs.workspace(), read_item_request(probs.request("u"))));
  // These cells are the ones accepted for "w". The refusal comes from the captured law having
  // none.
  EXPECT_EQ(refusal({{"law", {{"kind", "relativeWeights"}, {"entries", cells("A", "B", "C")}}}}),
            format_error("A guide can reuse the captured weight cells; create new cells through Review."));
  // Proposing the law the item already has is accepted, and the score values are still worked out.
  EXPECT_EQ((*bind("c2", {{"law", {{"kind", "uniform"}}}}).snapshot)["values"]["sC"],
            (json{{"status", "exact"}, {"value", "3"}}));
}

TEST_F(ProbabilityGuideCases, EachCaseOfAStepIsOneOperationOnItsOwnModel) {
  // The three cases give the outcomes different probabilities: weights 1, 2, 3 as captured,
  // weights 1, 2, 0 in c2, and equal shares in c3.
  const std::vector<GuideCase> cases{bind("current", json::object()), bind("c2", {{"inputs", {{"wC", "0"}}}}),
                                     bind("c3", {{"law", {{"kind", "uniform"}}}})};
  const GuideStep event = run(guide_step_of("probability_event", {"current", "c2", "c3"}, {{"eventId", "notC"}}), cases);
  EXPECT_EQ(event.lens, "space");
  EXPECT_EQ(event.status, "passed");
  EXPECT_FALSE(event.diagnostic);
  ASSERT_EQ(event.cards.size(), 3u);
  EXPECT_EQ(event.cards[0].label, "Captured Probability");
  EXPECT_EQ(event.cards[1].label, "Proposed case: c2");
  // Not C is A or B. As captured this is (1 + 2) / 6 = 1/2; with wC at 0 it is (1 + 2) / 3 = 1;
  // under the uniform law it is 2 of 3 outcomes, 2/3.
  EXPECT_EQ((*event.cards[0].evidence)["result"]["probability"], rational("1", "2"));
  EXPECT_EQ((*event.cards[1].evidence)["result"]["probability"], rational("1", "1"));
  EXPECT_EQ((*event.cards[2].evidence)["result"]["probability"], rational("2", "3"));
  // The law change gave the item a new version, so the evidence must name that version and not the
  // captured "w@1". The cards then say which model they were computed on.
  EXPECT_EQ((*event.cards[2].evidence)["arguments"]["item"],
            (json{{"itemId", "w"}, {"versionId", (*cases[2].snapshot)["item"]["id"]}}));
  EXPECT_EQ((*event.cards[1].evidence)["arguments"]["operation"], "probability_event");
  EXPECT_TRUE(event.cards[1].prerequisites.empty());
  EXPECT_FALSE(event.cards[1].text);
  EXPECT_EQ(event.id, "step1");
  EXPECT_EQ(event.explanation, "Why.");

  // A claim's outcome decides its card: refuted on the proposed case only.
  const json claim = {{"claim", {{"kind", "probability"}, {"eventId", "notC"}, {"value", "1/2"}}}};
  // The claim is that not C has probability 1/2. That holds for the captured weights, but in c2
  // the probability is 1, so the same step passes one case and refutes the other.
  const GuideStep checked = run(guide_step_of("check_probability_claim", {"current", "c2"}, claim), cases);
  ASSERT_EQ(checked.cards.size(), 2u);
  EXPECT_EQ(checked.cards[0].status, "passed");
  EXPECT_EQ(checked.cards[1].status, "refuted");
  // One refuted card is enough to make the whole step refuted, even though the first card passed.
  EXPECT_EQ(checked.status, "refuted");

  // A case whose input the step needs is unset gives an unavailable card.
  const std::vector<GuideCase> unset{cases[0], bind("c4", {{"inputs", {{"sB", nullptr}}}})};
  // The distribution of the score needs every weight. In c4 the weight of B is unset, so no exact
  // result can be given, while the captured case still has one.
  const GuideStep mean = run(guide_step_of("probability_distribution", {"current", "c4"}, {{"variableId", "score"}}),
                             unset);
  // The cards are indexed below, so their number is asserted first; if it is wrong, the step's
  // diagnostic is printed to tell why.
  ASSERT_EQ(mean.cards.size(), 2u) << (mean.diagnostic ? mean.diagnostic->message : "");
  EXPECT_EQ(mean.cards[0].status, "passed");
  EXPECT_EQ(mean.cards[1].status, "unavailable");
  // Here, too, the passed card does not hide the other: the step takes the status "unavailable".
  EXPECT_EQ(mean.status, "unavailable");
}

TEST_F(ProbabilityGuideCases, AProblemMetInAStepBecomesItsDiagnosticAndKeepsTheCardsBefore) {
  const std::vector<GuideCase> cases{bind("current", json::object())};
  // The two broken snapshots are made by hand from a bound one, because bind_case would not
  // produce them.
  json no_probability = cases[0].snapshot;
  // The item is still there and readable, but belongs to another family, which the step must treat
  // as no probability at all.
  no_probability["item"]["meaning"]["family"]["id"] = "counting-investigation-v1";
  json unreadable = cases[0].snapshot;
  // With this member set to null the snapshot no longer reads as a workspace, which gives the
  // general data error and not the one for an absent item.
  unreadable["members"] = nullptr;
  const char* const kTarget = "Arguments cannot replace the captured target.";
  // In each row the number is the count of cards that must be there when the diagnostic is set. It
  // is 1 where "current" is answered before the unknown "c9" stops the step, and 0 where the first
  // case already fails.
  testing::expect_guide_step_refusals(
      family(), computation,
      {
          {"an argument naming the context", guide_step_of("probability_law", {"current"}, {{"contextId", "w-context"}}),
           cases, 0, format_error(kTarget)},
          {"an argument naming the item", guide_step_of("probability_law", {"current"}, {{"item", nullptr}}), cases, 0,
           format_error(kTarget)},
          {"a case not bound", guide_step_of("probability_law", {"current", "c9"}), cases, 1,
           format_error("Choose a captured case.")},
          {"no bound case", guide_step_of("probability_law", {"current"}), {}, 0,
           format_error("Choose a captured case.")},
          {"no probability item",
           guide_step_of("probability_law", {"current"}),
           {{"current", "Captured Probability", no_probability, {}}},
           0,
           format_error("The probability is absent.")},
          {"a snapshot that does not read",
           guide_step_of("probability_law", {"current"}),
           {{"current", "Captured Probability", unreadable, {}}},
           0,
           invalid_data_error()},
          {"the foundation's refusal", guide_step_of("probability_law", {"current"}, {{"cursor", "abc"}}), cases, 0,
           new_app_error("invalid_request", "This cursor belongs to another captured probability view.")},
      });
  // The 32nd unit is the last: the 33rd computation of the check is not run.
  testing::expect_guide_step_limits(family(), computation, guide_step_of("probability_law", {"current"}), cases);
}

}  // namespace
}  // namespace kelvra::app::probability_family_test
