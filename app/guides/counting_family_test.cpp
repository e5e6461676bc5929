/*
 * Checks the counting family through its public calls: the format it publishes, the operations it
 * accepts, how it grades an answer, how it binds a case and how it runs a step. The fixture
 * captures one model as a snapshot; bind() turns that snapshot plus proposed values into cases,
 * and run() hands those cases to a step. Both draw on one shared computation counter, so the
 * number of binds and steps in a test matters to the tests that look at the limit. Expected counts
 * are small enough to work out by hand.
 */
#include "app/guides/counting_family.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/finite_items/counting_item.h"
#include "app/foundation/counting/workspace.h"
#include "app/testing/counting_items.h"
#include "app/testing/guide_steps.h"
#include "app/testing/must.h"
#include "core/counting/specification_json.h"
#include "core/json/format.h"

namespace kelvra::app::counting_family_test {
namespace {

using nlohmann::json;
using testing::guide_plan_of;
using testing::guide_step_of;
using testing::must;

// Goes through the profile lookup rather than counting_guide_family(), so the tests that use it
// also need the family to be registered under this id at version 1.
const GuideFamily& family() { return *must(guide_family_for_profile({"finite-counting-v1", 1})); }

// Kept in the order the format publishes, because the first test compares the two lists index by
// index. The operation check also builds its accepted plan from this list.
const std::vector<std::string> kOperationIds = {"counting_count", "counting_outcomes", "counting_tree",
                                                "counting_order_groups", "check_counting_claim"};

// Pins the published format partly as exact text, so a change of wording, key order or catalogue
// order fails here even where the JSON would still have the same shape.
TEST(CountingGuideFamily, TellsTheModelFiveOperationsAndTwoCaseFieldsAndNeverAppliesACase) {
  EXPECT_EQ(family().profile_id(), (ProfileId{"finite-counting-v1", 1}));
  const json definitions = family().guide_format();
  const std::string written = core::print_json_value(definitions);
  // rfind with start position 0 can match at the very beginning only, so a result of 0 means that
  // the written text starts with this prefix.
  EXPECT_EQ(written.rfind(R"({"caseFields":{"construction":"optional reviewed Choice using captured pools, )"
                          R"(parameters and multiset types","inputs":"optional object from captured input IDs to )"
                          R"(exact nonnegative integer strings or null; only local bindings can vary"},"caseRule":)"
                          R"("Compute with captured Counting inputs. Case changes are proposals; the person )"
                          R"(reviews them before creating notebook mathematics.","checkerVersion":1,"operations":)"
                          R"([{"arguments":{"nodeId":"optional captured constructor ID"},"id":"counting_count",)"
                          R"("version":1},)",
                          0),
            0u)
      << written;
  // The node is named as the operations read it: a case built from these
  // words must not address the root by accident.
  EXPECT_NE(written.find(R"({"arguments":{"count":"0..64","groupRank":"selected group","memberOffset":)"
                         R"("assignment rank","nodeId":"unconstrained draw ID","offset":"group rank"},)"
                         R"("id":"counting_order_groups","version":1})"),
            std::string::npos)
      << written;
  // The closing quote is part of the search, so "nodeId" does not match; what must be absent is a
  // key or value that is exactly "node".
  EXPECT_EQ(written.find(R"("node")"), std::string::npos);
  ASSERT_EQ(definitions["operations"].size(), kOperationIds.size());
  for (std::size_t index = 0; index < kOperationIds.size(); ++index) {
    const json& entry = definitions["operations"][index];
    EXPECT_EQ(entry["id"], kOperationIds[index]);
    // The hints are compared with the function that supplies them per operation, so the format
    // cannot carry a differing copy of its own.
    EXPECT_EQ(entry["arguments"], counting_operation_argument_hints(kOperationIds[index]));
  }

  // An empty application and a case with no snapshot are enough, which shows that the refusal
  // depends on neither.
  auto applied = family().apply_case(GuidedCaseApplication{}, GuideCase{"c2", "Proposed case: c2", {}, {}});
  ASSERT_FALSE(applied);
  EXPECT_EQ(applied.error(), new_app_error("review_required", "Review counting changes before accepting them."));
}

// A step is matched on its exact id and version together; the refused steps below each miss on one
// point: the version, an id outside the catalogue, or the case of one letter.
TEST(CountingGuideFamily, AcceptsOnlyTheCataloguesOperationsAtVersionOne) {
  std::vector<StepProposal> every;
  for (const std::string& id : kOperationIds) every.push_back(guide_step_of(id, {"current"}));
  EXPECT_TRUE(family().check_operations(guide_plan_of(every)));
  // A plan without steps has nothing to refuse, so it passes.
  EXPECT_TRUE(family().check_operations(guide_plan_of({})));

  StepProposal second_version = guide_step_of("counting_tree", {"current"});
  second_version.operation.rule_version = 2;
  // Each bad step is put after five good ones. The check therefore has to go through the whole
  // plan, and one bad step is enough to refuse it.
  for (const StepProposal& refused :
       {second_version, guide_step_of("probability_law", {"current"}), guide_step_of("Counting_count", {"current"})}) {
    SCOPED_TRACE(refused.operation.rule_id);
    std::vector<StepProposal> steps = every;
    steps.push_back(refused);
    auto checked = family().check_operations(guide_plan_of(steps));
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), new_app_error("invalid_guide_format", "Choose a registered counting operation."));
  }
}

// Fixes the order of the tests with answers that satisfy two at once: an "exact" status beside a
// "refuted" outcome gives "passed", as does kind "tree" beside "refuted". Matching is exact, so
// "Established" with a capital counts as nothing known, and an answer that is an array or null
// gives "unavailable" instead of an error.
TEST(CountingGuideFamily, AnAnswersPassingTestsComeBeforeItsRefutation) {
  const struct {
    json result;
    const char* status;
  } table[] = {
      {{{"outcome", "established"}, {"status", "partial"}}, "passed"},
      {{{"outcome", "refuted"}, {"status", "exact"}}, "passed"},
      {{{"kind", "groups"}}, "passed"},
      {{{"kind", "tree"}, {"outcome", "refuted"}}, "passed"},
      {{{"kind", "count"}, {"status", "missingInput"}}, "unavailable"},
      {{{"outcome", "refuted"}}, "refuted"},
      {{{"outcome", "Established"}}, "unavailable"},
      {json::array({"exact"}), "unavailable"},
      {nullptr, "unavailable"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.result.dump());
    EXPECT_EQ(counting_guide_card_status(row.result), row.status);
  }
}

// Roles and a word: k of the five people in order ("d"), beside the
// arrangements of ABBA ("w"); with k = 3, 60 · 6 = 360 outcomes. The
// parameter n has no value and s is the group's letter e (3).
core::CountingSpecification roles_and_word() {
  // The shared model is taken for its pools, since the draw below names "people" without defining
  // it; the parameters and the root are then replaced as a whole.
  core::CountingSpecification specification = testing::choose_group_specification();
  specification.name = "Roles and a word";
  specification.parameters = {core::CountingParameter{"k", "k"}, core::CountingParameter{"n", "n"},
                              core::CountingParameter{"s", "s"}};
  // The count of a product is the product of its parts' counts: 5 · 4 · 3 = 60 ordered draws
  // without repetition, times 4! / (2! · 2!) = 6 arrangements of two A and two B.
  specification.root = core::choice::Product{
      "root",
      {core::Part{"roles", "Roles",
                  core::choice::Draw{"d", "people", core::size_ref::Parameter{"k"}, "ordered", "forbidden", {}}},
       core::Part{"word", "Word", testing::abba_arrangement("w")}}};
  return specification;
}

// Gives a choice the JSON form that a case carries under "construction", so the tests can compare
// it directly with the root found in a bound snapshot.
json choice_value(const core::Choice& choice) { return core::wire_write_counting_choice_value(choice); }

// GoogleTest builds a new fixture for each test, so the model, the anchor and the computation
// count start afresh and no test sees another's work.
class CountingGuideCases : public ::testing::Test {
 protected:
  CountingGuideCases() {
    // "@e" ties s to the shared letter e, while k holds a local value. That difference decides
    // which inputs a case may change: k can be given a new value, s cannot.
    counts.counting("c", roles_and_word(), {{"k", "3"}, {"n", ""}, {"s", "@e"}});
    anchor.profile = ProfileId{"finite-counting-v1", 1};
    // The snapshot is loaded with a counting_count request, yet the same snapshot later serves
    // pages of outcomes and claims: the operation named here does not tie the cases to it.
    anchor.snapshot =
        must(load_counting_item_context(counts.workspace(), read_item_request(counts.request("c", "counting_count"))));
  }

  // For proposals that must be accepted. It passes the fixture's computation, so every call adds
  // to the work already counted in the test.
  GuideCase bind(std::string id, json values) {
    return must(family().bind_case(anchor, {std::move(id), std::move(values)}, computation));
  }
  // Returns nothing when the case is accepted. A row that expects an error then fails as a plain
  // mismatch, and the rows after it still run.
  std::optional<AppError> refusal(json values) {
    auto bound = family().bind_case(anchor, {"c2", std::move(values)}, computation);
    if (bound) return std::nullopt;
    return bound.error();
  }
  // The bindings are a list, not an object keyed by parameter, so this searches by parameterId. It
  // gives null when the parameter has no entry.
  static json binding_of(const GuideCase& bound, const std::string& parameter) {
    for (const json& binding : (*bound.snapshot)["context"]["bindings"]) {
      if (binding["parameterId"] == parameter) return binding["binding"];
    }
    return nullptr;
  }
  // The cancel check answers false throughout, so a step run here ends by its own result or by a
  // refusal, not by cancellation.
  GuideStep run(const StepProposal& step, const std::vector<GuideCase>& cases) {
    return family().evaluate_case(step, cases, computation, [] { return false; });
  }

  testing::CountingItemsBuilder counts;
  GuideAnchor anchor;
  // Shared by bind() and run(): the units used by binding cases count towards the same allowance
  // as the operations of a step.
  GuideComputation computation{[] { return false; }};
};

// Follows the identities through six binds from one anchor. A change of inputs renews the context,
// a new construction renews the item, and what was not changed must still equal the captured part.
TEST_F(CountingGuideCases, ACaseIsTheCapturedSnapshotWithNewVersionsWhereItChanged) {
  const json exact_three = {{"status", "exact"}, {"value", "3"}};
  const GuideCase current = bind("current", json::object());
  EXPECT_EQ(current.label, "Captured Counting");
  EXPECT_FALSE(current.diagnostic);
  // With "values" taken out, the rest must equal the anchor exactly, so computed parameter values
  // are the one addition to an unchanged case.
  json without_values = current.snapshot;
  without_values.erase("values");
  EXPECT_EQ(without_values, anchor.snapshot);
  EXPECT_EQ((*current.snapshot)["values"]["k"], exact_three);
  // s has the value 3 through the shared letter, k through its own binding; in the computed values
  // the two look the same.
  EXPECT_EQ((*current.snapshot)["values"]["s"], exact_three);
  // A parameter without a value does not stop the bind; it is reported as missing among the
  // values, beside the exact ones.
  EXPECT_EQ((*current.snapshot)["values"]["n"]["status"], "missingInput");
  // The label follows the emptiness of the values, not the case id.
  EXPECT_EQ(bind("c0", json::object()).label, "Captured Counting");

  // Even no change of input is a context version of its own.
  const GuideCase unchanged = bind("c1", {{"inputs", json::object()}});
  EXPECT_EQ(unchanged.label, "Proposed case: c1");
  const json& context = (*unchanged.snapshot)["context"];
  EXPECT_EQ(context["parentId"], "c-context");
  ASSERT_TRUE(context["id"].is_string());
  // The new id is checked by its length and, next, by the item's reference to it, not against a
  // fixed text.
  EXPECT_EQ(context["id"].get<std::string>().size(), 36u);
  EXPECT_EQ((*unchanged.snapshot)["item"]["contextVersionId"], context["id"]);
  // The item now refers to the new context but keeps its own version id: a change of inputs alone
  // does not make a new item version.
  EXPECT_EQ((*unchanged.snapshot)["item"]["id"], "c@1");
  EXPECT_EQ(context["bindings"], (*anchor.snapshot)["context"]["bindings"]);

  // A value is kept in its canonical form; null unsets one.
  const GuideCase changed = bind("c2", {{"inputs", {{"k", "04"}, {"n", nullptr}}}});
  EXPECT_EQ(binding_of(changed, "k"), (json{{"kind", "local"}, {"value", "4"}}));
  EXPECT_EQ(binding_of(changed, "n"), (json{{"kind", "local"}, {"value", nullptr}}));
  // Inputs the case does not name keep their binding as captured, here the link of s.
  EXPECT_EQ(binding_of(changed, "s"), binding_of(current, "s"));
  // The values are worked out from the new bindings, so "04" arrives here as 4 and not as the
  // captured 3.
  EXPECT_EQ((*changed.snapshot)["values"]["k"], (json{{"status", "exact"}, {"value", "4"}}));

  // A new root is a new item version; the context stays as captured. The
  // root may arrange fewer of the captured types, or none.
  const json fewer =
      choice_value(core::choice::MultisetArrangement{"w2", {core::Inventory{"B", "B", core::size_ref::Literal{"3"}}}});
  // The new root has three B where ABBA has two. The limit is on which types may appear, not on
  // how many copies of one are arranged.
  const GuideCase rebuilt = bind("c3", {{"construction", fewer}});
  EXPECT_EQ((*rebuilt.snapshot)["item"]["parentVersionId"], "c@1");
  EXPECT_EQ((*rebuilt.snapshot)["item"]["id"].get<std::string>().size(), 36u);
  EXPECT_EQ((*rebuilt.snapshot)["item"]["meaning"]["payload"]["root"], fewer);
  // Only the root is taken from the proposal; the pools stay those of the captured model, and a
  // new draw has to refer to them.
  EXPECT_EQ((*rebuilt.snapshot)["item"]["meaning"]["payload"]["pools"],
            (*anchor.snapshot)["item"]["meaning"]["payload"]["pools"]);
  EXPECT_EQ((*rebuilt.snapshot)["context"], (*anchor.snapshot)["context"]);

  // Both fields: each identity is renewed once.
  const json group = choice_value(
      core::choice::Draw{"g", "people", core::size_ref::Parameter{"s"}, "unordered", "forbidden", std::nullopt});
  const GuideCase both = bind("c4", {{"construction", group}, {"inputs", {{"k", "2"}}}});
  EXPECT_EQ((*both.snapshot)["item"]["parentVersionId"], "c@1");
  EXPECT_EQ((*both.snapshot)["context"]["parentId"], "c-context");
  // With both parts renewed, the new item version must point to the new context and not to the
  // captured one, or its count would use the old inputs.
  EXPECT_EQ((*both.snapshot)["item"]["contextVersionId"], (*both.snapshot)["context"]["id"]);
  // One unit for each bind above: current, c0, c1, c2, c3 and c4. A second unit for the case that
  // changes both fields would make this 7.
  EXPECT_EQ(computation.work_count, 6u);
}

// Each row is wrong in a way that has its own error, and the exact code and message are compared.
// Where a row breaks two rules, the expected error also fixes which one is tested first.
TEST_F(CountingGuideCases, RefusesValuesBeyondTheCapturedLocalInputsAndTypes) {
  // One more than the limit. None of the names p0 to p16 is bound in the captured context, so the
  // expected message also shows that the number of inputs is tested before any name is looked up.
  json seventeen = json::object();
  for (int index = 0; index < 17; ++index) seventeen["p" + std::to_string(index)] = "1";
  // A is a captured type and C is not; one unknown type refuses the whole construction, even
  // beside a known one.
  const json new_type =
      choice_value(core::choice::MultisetArrangement{"w2",
                                                     {core::Inventory{"A", "A", core::size_ref::Literal{"1"}},
                                                      core::Inventory{"C", "C", core::size_ref::Literal{"1"}}}});
  // Well formed as a choice but drawing from a pool the model does not have, so it passes the
  // reading and is refused by the engine, with the engine's own error code.
  const json other_pool = choice_value(
      core::choice::Draw{"g", "nowhere", core::size_ref::Literal{"2"}, "unordered", "forbidden", std::nullopt});
  // Shared by three rows: inputs that are not an object get the same message as too many of them.
  // Null for the whole field is refused too, while null for a single input unsets that input.
  const AppError sixteen = new_app_error("invalid_guide_format", "Supply at most sixteen input values.");
  const struct {
    const char* name;
    json values;
    std::optional<AppError> error;
  } table[] = {
      {"values that are no object", json::array(), new_app_error("invalid_guide_format", "Supply case fields.")},
      {"another case field",
       {{"inputs", json::object()}, {"law", "uniform"}},
       new_app_error("invalid_guide_format", "Choose captured local inputs only.")},
      {"inputs given as a list", {{"inputs", json::array({"3"})}}, sixteen},
      {"inputs given as null", {{"inputs", nullptr}}, sixteen},
      {"seventeen inputs", {{"inputs", seventeen}}, sixteen},
      // Byte-wise order: "r" is looked up before the shared link "s".
      {"an input the context does not bind",
       {{"inputs", {{"r", "1"}, {"s", "2"}}}},
       new_app_error("invalid_guide_format", "Choose a captured input.")},
      {"a shared link",
       {{"inputs", {{"s", "4"}}}},
       new_app_error("invalid_guide_format", "A guide case cannot replace a shared link.")},
      {"a JSON number",
       {{"inputs", {{"k", 3}}}},
       new_app_error("invalid_guide_format", "Supply exact nonnegative integer text.")},
      {"a negative value",
       {{"inputs", {{"k", "-1"}}}},
       new_app_error("nonnegative_integer_required", "Use an exact nonnegative decimal integer.")},
      {"a construction that is no choice", {{"construction", {{"kind", "draw"}}}}, invalid_data_error()},
      {"a construction the engine refuses",
       {{"construction", other_pool}},
       new_app_error("invalid_counting", "Choose a pool, order and repetition rule.")},
      {"a new multiset type",
       {{"construction", new_type}},
       new_app_error("invalid_guide_format", "A guide cannot introduce new multiset identities.")},
  };
  // The twelve rows share one computation. Even at one unit each they stay below the allowance of
  // 32, so the limit cannot hide the error a row expects.
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(refusal(row.values), row.error);
  }

  // The 33rd computation of a check is refused whatever the case says.
  computation.work_count = 32;
  // Empty values bind without trouble elsewhere in these tests, so the used-up allowance is the
  // one thing left to refuse this case.
  EXPECT_EQ(refusal(json::object()),
            new_app_error("guide_computation_limit", "This guide exceeds the bounded computation allowance."));
}

// The accepted side of the limit that the seventeen inputs above exceed: sixteen, all bound in the
// captured context, go through in one case.
TEST_F(CountingGuideCases, SixteenInputsFitOneCase) {
  core::CountingSpecification many = testing::assign_roles_specification();
  std::vector<std::pair<std::string, std::string>> bindings;
  json sixteen = json::object();
  for (int index = 0; index < 16; ++index) {
    const std::string id = "p" + std::to_string(index);
    many.parameters.push_back(core::CountingParameter{id, id});
    bindings.emplace_back(id, "0");
    // Every parameter is captured as 0 and the case gives it its index, so p15 changes from 0 to
    // 15 and a value that was not applied would show.
    sixteen[id] = std::to_string(index);
  }
  counts.counting("m", many, bindings, false);
  // Replaces the fixture's snapshot, so bind() works on the model "m" from here on.
  anchor.snapshot =
      must(load_counting_item_context(counts.workspace(), read_item_request(counts.request("m", "counting_count"))));
  const GuideCase bound = bind("c2", {{"inputs", sixteen}});
  EXPECT_EQ(binding_of(bound, "p15"), (json{{"kind", "local"}, {"value", "15"}}));
  EXPECT_EQ((*bound.snapshot)["values"]["p15"], (json{{"status", "exact"}, {"value", "15"}}));
}

TEST_F(CountingGuideCases, EachCaseOfAStepIsOneOperationOnItsOwnModel) {
  const json group = choice_value(
      core::choice::Draw{"g", "people", core::size_ref::Parameter{"s"}, "unordered", "forbidden", std::nullopt});
  // All three cases start from the same anchor, not from each other: c3 has the new root but still
  // the captured k = 3.
  const std::vector<GuideCase> cases{bind("current", json::object()), bind("c2", {{"inputs", {{"k", "2"}}}}),
                                     bind("c3", {{"construction", group}})};
  const GuideStep count = run(guide_step_of("counting_count", {"current", "c2", "c3"}), cases);
  EXPECT_EQ(count.lens, "outcomes");
  EXPECT_EQ(count.status, "passed");
  EXPECT_FALSE(count.diagnostic);
  ASSERT_EQ(count.cards.size(), 3u);
  EXPECT_EQ(count.cards[0].label, "Captured Counting");
  EXPECT_EQ(count.cards[1].label, "Proposed case: c2");
  EXPECT_EQ((*count.cards[0].evidence)["result"]["value"], "360");
  // With k = 2 the draw has 5 · 4 = 20 outcomes, and 20 · 6 = 120; the captured case beside it
  // still gives 360.
  EXPECT_EQ((*count.cards[1].evidence)["result"]["value"], "120");
  // The new root counts with the group's letter: 3 of 5.
  EXPECT_EQ((*count.cards[2].evidence)["result"]["value"], "10");
  // The evidence names the version made by the bind, so a card can be traced to the model it was
  // counted on and not to the captured version.
  EXPECT_EQ((*count.cards[2].evidence)["arguments"]["item"],
            (json{{"itemId", "c"}, {"versionId", (*cases[2].snapshot)["item"]["id"]}}));
  EXPECT_EQ((*count.cards[1].evidence)["arguments"]["operation"], "counting_count");
  EXPECT_TRUE(count.cards[1].prerequisites.empty());
  EXPECT_FALSE(count.cards[1].text);
  EXPECT_EQ(count.id, "step1");
  EXPECT_EQ(count.explanation, "Why.");

  // A page of outcomes is shown as it is, for the node the step names.
  const GuideStep page = run(guide_step_of("counting_outcomes", {"c2"}, {{"nodeId", "d"}, {"count", 2}}), cases);
  // Three cases are handed over but the step names c2 alone, so there is one card.
  ASSERT_EQ(page.cards.size(), 1u) << (page.diagnostic ? page.diagnostic->message : "");
  EXPECT_EQ(page.cards[0].status, "passed");
  EXPECT_EQ((*page.cards[0].evidence)["result"]["rows"].size(), 2u);
  // The total belongs to the named node: 5 · 4 = 20 for the draw "d" with k = 2, not 120 for the
  // whole product. The page holds the two rows asked for.
  EXPECT_EQ((*page.cards[0].evidence)["result"]["total"]["value"], "20");

  // A claim's outcome decides its card: refuted on the proposed case only.
  const json claim = {{"claim", {{"kind", "count"}, {"value", "360"}}}};
  // The same claim of 360 is put to both cases: it holds for k = 3 and fails for k = 2, where the
  // count is 120.
  const GuideStep checked = run(guide_step_of("check_counting_claim", {"current", "c2"}, claim), cases);
  ASSERT_EQ(checked.cards.size(), 2u);
  EXPECT_EQ(checked.cards[0].status, "passed");
  EXPECT_EQ(checked.cards[1].status, "refuted");
  // One refuted card is enough to make the whole step refuted, although the other card passed.
  EXPECT_EQ(checked.status, "refuted");
}

// A step that meets a problem still returns a GuideStep: the error goes into its diagnostic, and
// cards finished before it remain.
TEST_F(CountingGuideCases, AProblemMetInAStepBecomesItsDiagnosticAndKeepsTheCardsBefore) {
  const std::vector<GuideCase> cases{bind("current", json::object())};
  // Only the family id differs from a good snapshot, so this row tests the recognition of a
  // counting item and nothing else.
  json no_counting = cases[0].snapshot;
  no_counting["item"]["meaning"]["family"]["id"] = "integer-investigation-v1";
  // Here the item is still a counting item but the snapshot around it does not read, which gives a
  // different error from the row above.
  json unreadable = cases[0].snapshot;
  unreadable["members"] = nullptr;
  const char* const kTarget = "Arguments cannot replace the captured target.";
  // Each row gives the step, its cases, the number of cards kept and the error. Only the row
  // naming c9 keeps a card, since "current" is finished before c9 is looked for. An "item"
  // argument is refused even when null: its presence decides, not its value. "roles" names a part
  // of the product, while the choice inside it is "d", so it is no node.
  testing::expect_guide_step_refusals(
      family(), computation,
      {
          {"an argument naming the context", guide_step_of("counting_count", {"current"}, {{"contextId", "c-context"}}),
           cases, 0, new_app_error("invalid_guide_format", kTarget)},
          {"an argument naming the item", guide_step_of("counting_count", {"current"}, {{"item", nullptr}}), cases, 0,
           new_app_error("invalid_guide_format", kTarget)},
          {"a case not bound", guide_step_of("counting_count", {"current", "c9"}), cases, 1,
           new_app_error("invalid_guide_format", "Choose a captured case.")},
          {"no bound case",
           guide_step_of("counting_count", {"current"}),
           {},
           0,
           new_app_error("invalid_guide_format", "Choose a captured case.")},
          {"no counting item",
           guide_step_of("counting_count", {"current"}),
           {{"current", "Captured Counting", no_counting, {}}},
           0,
           new_app_error("invalid_guide_format", "The counting is absent.")},
          {"a snapshot that does not read",
           guide_step_of("counting_count", {"current"}),
           {{"current", "Captured Counting", unreadable, {}}},
           0,
           invalid_data_error()},
          {"the foundation's refusal", guide_step_of("counting_count", {"current"}, {{"nodeId", "roles"}}), cases, 0,
           new_app_error("invalid_counting", "Choose a node of this captured model.")},
      });
  // The 32nd unit is the last: the 33rd computation of the check is not run.
  testing::expect_guide_step_limits(family(), computation, guide_step_of("counting_count", {"current"}), cases);
}

}  // namespace
}  // namespace kelvra::app::counting_family_test
