/*
 * Checks the integer guide family from its published catalogue through case binding to the cards
 * of a step. The first two tests need no item; the others share a fixture that builds a small
 * number item, captures it as the anchor and then binds and runs cases against it. One
 * GuideComputation runs through each fixture test, so the expected work counts are sums over its
 * earlier calls. Expected errors are compared whole, which makes the message texts part of what is
 * tested.
 */
#include "app/guides/integers_family.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/integers/investigations.h"
#include "app/testing/guide_steps.h"
#include "app/testing/must.h"
#include "app/testing/number_items.h"
#include "core/json/format.h"

namespace kelvra::app::integers_family_test {
namespace {

using nlohmann::json;
using testing::must;
using testing::guide_plan_of;
using testing::guide_step_of;

// Goes through the lookup by profile id instead of calling integer_guide_family, so the tests also
// fail if the family can't be found under its profile.
const GuideFamily& family() { return *must(guide_family_for_profile({"integer-number-theory-v1", 1})); }

// Written out again instead of taken from the code, so that a renamed, dropped or reordered
// operation shows up as a failure.
const std::vector<std::string> kOperationIds = {
    "integer_factorisation", "integer_primality", "integer_divisibility",      "integer_divisors",
    "integer_multiples",     "integer_euclid",    "integer_division",          "integer_residue",
    "integer_modular",       "integer_inverse",   "integer_linear_congruence", "check_integer_claim"};

TEST(IntegerGuideFamily, TellsTheModelTwelveOperationsAndOneCaseFieldAndNeverAppliesACase) {
  EXPECT_EQ(family().profile_id(), (ProfileId{"integer-number-theory-v1", 1}));
  const json definitions = family().guide_format();
  const std::string written = core::print_json_value(definitions);
  // rfind with start position 0 can match only at the beginning, so a result of 0 means "starts
  // with". The prefix covers the key order, both texts and the first entry; the loop below covers
  // the other entries.
  EXPECT_EQ(written.rfind(R"({"caseFields":{"inputs":"optional object from captured input IDs to exact integer )"
                          R"(strings or null; only local bindings can vary"},"caseRule":"Compute with captured )"
                          R"(Numbers inputs. Case changes are proposals; the person reviews them before creating )"
                          R"(notebook mathematics.","checkerVersion":1,"operations":[{"arguments":{"n":"input ID"},)"
                          R"("id":"integer_factorisation","version":1},)",
                          0),
            0u)
      << written;
  // An ASSERT, because the loop indexes the array by the expected count and must not run on a
  // shorter one.
  ASSERT_EQ(definitions["operations"].size(), kOperationIds.size());
  for (std::size_t index = 0; index < kOperationIds.size(); ++index) {
    const json& entry = definitions["operations"][index];
    EXPECT_EQ(entry["id"], kOperationIds[index]);
    EXPECT_EQ(entry["arguments"], describe_integer_operation_arguments(kOperationIds[index]));
  }
  // Index 8 is integer_modular and index 11 is check_integer_claim, counted from zero in the list
  // above.
  EXPECT_EQ(definitions["operations"][8]["arguments"].size(), 5u);
  EXPECT_TRUE(definitions["operations"][11]["arguments"].contains("claim"));

  // Empty arguments are enough here, since apply_case refuses without reading either of them.
  auto applied = family().apply_case(GuidedCaseApplication{}, GuideCase{"case2", "Proposed case: case2", {}, {}});
  ASSERT_FALSE(applied);
  EXPECT_EQ(applied.error(), new_app_error("review_required", "Review integer changes before accepting them."));
}

TEST(IntegerGuideFamily, AcceptsOnlyTheCataloguesOperationsAtVersionOne) {
  std::vector<StepProposal> every;
  for (const std::string& id : kOperationIds) every.push_back(guide_step_of(id, {"current"}));
  EXPECT_TRUE(family().check_operations(guide_plan_of(every)));
  // A plan without steps has nothing to refuse and is accepted.
  EXPECT_TRUE(family().check_operations(guide_plan_of({})));

  StepProposal second_version = guide_step_of("integer_euclid", {"current"});
  second_version.operation.rule_version = 2;
  // One wrong version, one unknown id and one id that differs only in its capital letter: ids are
  // matched exactly.
  for (const StepProposal& refused :
       {second_version, guide_step_of("integer_gcd", {"current"}), guide_step_of("Integer_euclid", {"current"})}) {
    SCOPED_TRACE(refused.operation.rule_id);
    // The bad step comes after twelve good ones, so a check that stopped at the first accepted
    // step would be caught.
    std::vector<StepProposal> steps = every;
    steps.push_back(refused);
    auto checked = family().check_operations(guide_plan_of(steps));
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), new_app_error("invalid_guide_format", "Choose a registered integer operation."));
  }
}

// A guide on the item n with x = 12, y = 18, w without a value and z the
// group's letter c (1), anchored on what the capture keeps.
class IntegerGuideCases : public ::testing::Test {
 protected:
  // The item must be built before it is loaded into the anchor. Input ids are the item id, a colon
  // and the name, so x becomes "n:x".
  IntegerGuideCases() {
    numbers.integer("n", {{"x", "12"}, {"y", "18"}, {"w", ""}, {"z", "@c"}});
    anchor.profile = ProfileId{"integer-number-theory-v1", 1};
    anchor.snapshot = must(load_integer_item_context(numbers.workspace(), read_item_request(numbers.request("n", ""))));
  }

  GuideCase bind(std::string id, json values) {
    return must(family().bind_case(anchor, {std::move(id), std::move(values)}, computation));
  }
  // Gives nullopt when the case binds, so comparing the result with an expected error fails
  // instead of passing by accident.
  std::optional<AppError> refusal(json values) {
    auto bound = family().bind_case(anchor, {"case2", std::move(values)}, computation);
    if (bound) return std::nullopt;
    return bound.error();
  }
  // Returns the inner `binding` object, or null for an unknown input, which then differs from any
  // expected binding.
  static json binding_of(const GuideCase& bound, const std::string& input) {
    for (const json& binding : (*bound.snapshot)["context"]["bindings"]) {
      if (binding["inputId"] == input) return binding["binding"];
    }
    return nullptr;
  }
  GuideStep run(const StepProposal& step, const std::vector<GuideCase>& cases) {
    return family().evaluate_case(step, cases, computation, [] { return false; });
  }

  testing::NumberItemsBuilder numbers;
  GuideAnchor anchor;
  // Never cancels. Its work_count starts fresh for each test, as gtest builds a new fixture object
  // each time.
  GuideComputation computation{[] { return false; }};
};

TEST_F(IntegerGuideCases, ACaseWithInputsIsANewContextVersionOfTheCapturedOne) {
  const GuideCase current = bind("current", json::object());
  EXPECT_EQ(current.label, "Captured Numbers");
  // A case without fields is the captured snapshot itself, with no new version id.
  EXPECT_EQ(current.snapshot, anchor.snapshot);
  EXPECT_FALSE(current.diagnostic);

  // Even no change at all is a proposal of its own version.
  const GuideCase unchanged = bind("case2", {{"inputs", json::object()}});
  EXPECT_EQ(unchanged.label, "Proposed case: case2");
  const json& context = (*unchanged.snapshot)["context"];
  EXPECT_EQ(context["parentId"], "n-context");
  // Checked with ASSERT because get<std::string> on the next line throws on a value that isn't a
  // string.
  ASSERT_TRUE(context["id"].is_string());
  EXPECT_EQ(context["id"].get<std::string>().size(), 36u);
  EXPECT_NE(context["id"], "n-context");
  // The item must point at the new context as well; if only the context id changed, the snapshot
  // would contradict itself.
  EXPECT_EQ((*unchanged.snapshot)["item"]["contextVersionId"], context["id"]);
  EXPECT_EQ(context["bindings"], (*anchor.snapshot)["context"]["bindings"]);

  // A value is kept in its canonical form; null removes one.
  const GuideCase changed = bind("case3", {{"inputs", {{"n:x", "$\u2212\\frac{24}{2}$"}, {"n:y", nullptr}}}});
  // The text has a Unicode minus sign and a LaTeX fraction: 24/2 is 12, so the stored value is
  // "-12".
  EXPECT_EQ(binding_of(changed, "n:x"), (json{{"kind", "local"}, {"value", "-12"}}));
  // Null clears the value but keeps the binding in the list as a local one.
  EXPECT_EQ(binding_of(changed, "n:y"), (json{{"kind", "local"}, {"value", nullptr}}));
  EXPECT_EQ(binding_of(changed, "n:z"), binding_of(current, "n:z"));
  // Three cases were bound above, one unit each.
  EXPECT_EQ(computation.work_count, 3u);
}

TEST_F(IntegerGuideCases, RefusesValuesBeyondTheCapturedLocalInputs) {
  // None of the ids n:0 to n:16 is bound in the item, yet the expected error is about the number
  // of inputs: the limit is tested before the names.
  json seventeen = json::object();
  for (int index = 0; index < 17; ++index) seventeen["n:" + std::to_string(index)] = "1";
  // Has `bindings` as a text instead of a list. It is put in place only after the table has run,
  // so the rows are judged on a readable snapshot.
  json unreadable = anchor.snapshot;
  unreadable["context"]["bindings"] = "none";
  const struct {
    const char* name;
    json values;
    AppError error;
  } table[] = {
      {"values that are no object", json::array(), new_app_error("invalid_guide_format", "Supply case fields.")},
      {"another case field", {{"inputs", json::object()}, {"domain", "Z"}},
       new_app_error("invalid_guide_format", "Choose captured local inputs only.")},
      {"inputs that are no object", {{"inputs", json::array({"12"})}},
       new_app_error("invalid_guide_format", "Supply at most sixteen input values.")},
      {"seventeen inputs", {{"inputs", seventeen}},
       new_app_error("invalid_guide_format", "Supply at most sixteen input values.")},
      {"an input the context does not bind", {{"inputs", {{"n:v", "1"}}}},
       new_app_error("invalid_guide_format", "Choose a captured input.")},
      {"a shared link", {{"inputs", {{"n:z", "4"}}}},
       new_app_error("invalid_guide_format", "A guide case cannot replace a shared link.")},
      {"a JSON number", {{"inputs", {{"n:x", 12}}}},
       new_app_error("invalid_guide_format", "Supply exact integer text.")},
      {"a value that is no integer", {{"inputs", {{"n:x", "3/2"}}}},
       new_app_error("integer_required", "This exact value is not an integer.")},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(refusal(row.values), row.error);
  }
  anchor.snapshot = unreadable;
  EXPECT_EQ(refusal({{"inputs", {{"n:x", "1"}}}}), invalid_data_error());
  EXPECT_TRUE(refusal({{"domain", 1}}));  // the context is read only for inputs

  // Set directly to the last allowed count, so the result doesn't depend on how many refusals came
  // before. Even an empty case then fails, because counting comes first.
  computation.work_count = 32;
  EXPECT_EQ(refusal(json::object()),
            new_app_error("guide_computation_limit", "This guide exceeds the bounded computation allowance."));
}

// The other side of the limit that the seventeen inputs above exceed.
TEST_F(IntegerGuideCases, SixteenInputsFitOneCase) {
  std::vector<std::pair<std::string, std::string>> inputs;
  json sixteen = json::object();
  // Input m:i0 is given "0" and m:i15 is given "15", while the item holds "0" for each, so the
  // last binding can show "15" only if the case reached it.
  for (int index = 0; index < 16; ++index) {
    inputs.emplace_back("i" + std::to_string(index), "0");
    sixteen["m:i" + std::to_string(index)] = std::to_string(index);
  }
  numbers.integer("m", inputs, false);
  // The anchor must be loaded again, since the fixture captured the item n and these inputs belong
  // to m.
  anchor.snapshot = must(load_integer_item_context(numbers.workspace(), read_item_request(numbers.request("m", ""))));
  const GuideCase bound = bind("case2", {{"inputs", sixteen}});
  EXPECT_EQ(binding_of(bound, "m:i15"), (json{{"kind", "local"}, {"value", "15"}}));
}

TEST_F(IntegerGuideCases, EachCaseOfAStepIsOneOperationOnItsOwnInputs) {
  // Only y changes in case2; x keeps its captured 12, so the two cases compute with (12, 18) and
  // (12, 20).
  const std::vector<GuideCase> cases{bind("current", json::object()),
                                     bind("case2", {{"inputs", {{"n:y", "20"}}}})};
  // The arguments name inputs and not values, which is what lets one step give a different answer
  // for each case.
  const json pair = {{"a", "n:x"}, {"b", "n:y"}};
  const GuideStep euclid = run(guide_step_of("integer_euclid", {"current", "case2"}, pair), cases);
  EXPECT_EQ(euclid.lens, "numbers");
  EXPECT_EQ(euclid.status, "passed");
  EXPECT_FALSE(euclid.diagnostic);
  ASSERT_EQ(euclid.cards.size(), 2u);
  EXPECT_EQ(euclid.cards[0].label, "Captured Numbers");
  EXPECT_EQ(euclid.cards[1].label, "Proposed case: case2");
  EXPECT_EQ(euclid.cards[0].latex, "\\gcd(12,18)=6");
  // 20 = 12 + 8, 12 = 8 + 4 and 8 = 2 · 4, so the answer is 4; with 18 the remainders end at 6.
  EXPECT_EQ(euclid.cards[1].latex, "\\gcd(12,20)=4");
  // The step never named an item: the target in the evidence comes from the snapshot.
  EXPECT_EQ((*euclid.cards[1].evidence)["arguments"]["item"], (json{{"itemId", "n"}, {"versionId", "n@1"}}));
  EXPECT_EQ((*euclid.cards[1].evidence)["arguments"]["operation"], "integer_euclid");
  EXPECT_EQ((*euclid.cards[1].evidence)["inputs"]["context"], (*cases[1].snapshot)["context"]);
  EXPECT_TRUE(euclid.cards[1].prerequisites.empty());
  EXPECT_FALSE(euclid.cards[1].text);
  EXPECT_EQ(euclid.id, "step1");
  EXPECT_EQ(euclid.explanation, "Why.");
  // Two cases bound and two cards computed, one unit each.
  EXPECT_EQ(computation.work_count, 4u);

  // A linked input takes the captured group's value.
  const GuideStep linked = run(guide_step_of("integer_euclid", {"case2"}, {{"a", "n:y"}, {"b", "n:z"}}), cases);
  ASSERT_EQ(linked.cards.size(), 1u) << (linked.diagnostic ? linked.diagnostic->message : "");
  // y is 20 in case2 and z is linked to c, which is 1.
  EXPECT_EQ(linked.cards[0].latex, "\\gcd(20,1)=1");

  // A claim's outcome decides its card: refuted on the proposed case only.
  const json claim = {{"claim", {{"kind", "gcd"}, {"a", "n:x"}, {"b", "n:y"}, {"value", "6"}}}};
  const GuideStep checked = run(guide_step_of("check_integer_claim", {"current", "case2"}, claim), cases);
  ASSERT_EQ(checked.cards.size(), 2u);
  // The claim says the gcd is 6. That holds for 12 and 18 but not for 12 and 20, where it is 4.
  EXPECT_EQ(checked.cards[0].status, "passed");
  EXPECT_EQ(checked.cards[1].status, "refuted");
  EXPECT_FALSE(checked.cards[1].latex);
  // One refuted card is enough to make the whole step refuted, although the other card passed.
  EXPECT_EQ(checked.status, "refuted");

  // An input without a value leaves the claim undecided, and the step with it.
  const json undecided = {{"claim", {{"kind", "gcd"}, {"a", "n:w"}, {"b", "n:y"}, {"value", "6"}}}};
  const GuideStep open = run(guide_step_of("check_integer_claim", {"case2", "current"}, undecided), cases);
  ASSERT_EQ(open.cards.size(), 2u);
  // w was built without a value, and no case supplies one.
  EXPECT_EQ(open.cards[0].status, "unavailable");
  EXPECT_EQ(open.status, "unavailable");
}

TEST_F(IntegerGuideCases, AProblemMetInAStepBecomesItsDiagnosticAndKeepsTheCardsBefore) {
  const std::vector<GuideCase> cases{bind("current", json::object())};
  const json pair = {{"a", "n:x"}, {"b", "n:y"}};
  // A readable snapshot whose item belongs to another family; the step must report that no integer
  // is there instead of computing with it.
  json no_integer = anchor.snapshot;
  no_integer["item"]["meaning"]["family"]["id"] = "sequence-v1";
  json unreadable = anchor.snapshot;
  unreadable["members"] = nullptr;
  const char* const kTarget = "Arguments cannot replace the captured target.";
  // The number after the cases in each row is how many cards survive. For the step naming
  // "current" and "case9" it is 1: the first case was computed before the second turned out to be
  // unknown. The rows with "contextId" and "item" are refused for the name alone, even when the
  // value is null.
  testing::expect_guide_step_refusals(family(), computation, {
      {"an argument naming the context", guide_step_of("integer_division", {"current"}, {{"contextId", "n-context"}}),
       cases, 0, new_app_error("invalid_guide_format", kTarget)},
      {"an argument naming the item", guide_step_of("integer_division", {"current"}, {{"item", nullptr}}), cases, 0,
       new_app_error("invalid_guide_format", kTarget)},
      {"a case not bound", guide_step_of("integer_division", {"current", "case9"}, pair), cases, 1,
       new_app_error("invalid_guide_format", "Choose a captured case.")},
      {"no bound case", guide_step_of("integer_division", {"current"}, pair), {}, 0,
       new_app_error("invalid_guide_format", "Choose a captured case.")},
      {"no integer item", guide_step_of("integer_division", {"current"}, pair),
       {{"current", "Captured Numbers", no_integer, {}}}, 0,
       new_app_error("invalid_guide_format", "The integer is absent.")},
      {"a snapshot that does not read", guide_step_of("integer_division", {"current"}, pair),
       {{"current", "Captured Numbers", unreadable, {}}}, 0, invalid_data_error()},
      {"the foundation's refusal", guide_step_of("integer_division", {"current"}, {{"a", "n:x"}}), cases, 0,
       new_app_error("input_required", "Choose input b.")},
  });
  // The 32nd unit is the last: the 33rd case of the check is not run.
  testing::expect_guide_step_limits(family(), computation, guide_step_of("integer_division", {"current"}, pair), cases);
}

}  // namespace
}  // namespace kelvra::app::integers_family_test
