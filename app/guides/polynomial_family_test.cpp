/*
 * Tests the polynomial guide family through its registered object, from the rules document to
 * applying a saved case. The early tests check plans and bind single cases against an anchor made
 * from a computed snapshot. The fixture then binds four cases of one polynomial, and its tests run
 * rules on them and compare statuses, card labels and diagnostics. Evaluation is called directly
 * without the plan check, so failures inside a step can be reached on their own.
 */
#include "app/guides/polynomial_family.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/testing/polynomial_guide_cases.h"

namespace kelvra::app::polynomial_family_test {
namespace {

using core::Domain;
using testing::must;
using testing::polynomial_revision;
using testing::polynomial_snapshot;
using testing::q;

// As an evaluation argument this makes the evaluation fail with "invalid_expression", which gives
// the tests a case that carries a diagnostic.
constexpr std::string_view kHuge = "1606938044258990275541962092341162602522202993782792835301376";  // 2^200

// Fetched by profile id and version instead of from polynomial_guide_family(), so the tests also
// depend on the family being registered.
const GuideFamily& family() {
  static const GuideFamily* const found = must(guide_family_for_profile({"polynomial-guide-v1", 1}));
  return *found;
}

// Both parts are decimal strings, as the case value format asks: rational_json("5") is
// {"numerator": "5", "denominator": "1"}.
nlohmann::json rational_json(std::string_view numerator, std::string_view denominator = "1") {
  return {{"numerator", numerator}, {"denominator", denominator}};
}

// The snapshot is stored in wire form because bind_case reads the anchor's revision back from
// JSON.
GuideAnchor anchor_for(const Snapshot& snapshot) {
  return GuideAnchor{
      {"polynomial-guide-v1", 1}, snapshot.revision.id, std::nullopt, "s-1", wire_write_snapshot_value(snapshot)};
}

// The message is compared too, since many different refusals share the code
// "invalid_guide_format".
void expect_error(const AppError& error, std::string_view code, std::string_view message) {
  EXPECT_EQ(error.code, code);
  EXPECT_EQ(error.message, message);
}

TEST(PolynomialGuideFamily, IsRegisteredWithItsRules) {
  EXPECT_EQ(family().profile_id(), (ProfileId{"polynomial-guide-v1", 1}));
  const nlohmann::json rules = family().guide_format();
  EXPECT_EQ(rules["checkerVersion"], 1);
  // The profile is not in the rules text; it is added when the text is read.
  EXPECT_EQ(rules["profile"], (nlohmann::json{{"id", "polynomial-guide-v1"}, {"version", 1}}));
  EXPECT_EQ(rules["caseFields"], (nlohmann::json{"parameter", "domain", "evaluationArgument"}));
  std::vector<std::string> ids;
  for (const nlohmann::json& rule : rules["rules"]) ids.push_back(rule["id"]);
  // The order counts as well as the names, since vectors are compared.
  EXPECT_EQ(ids, (std::vector<std::string>{"form", "complete_square", "roots", "evaluate", "identity", "compare",
                                           "explain"}));
  // "argumentValues" comes first because a generic JSON object writes its members in byte-wise
  // order of their names, whatever the order in the source text.
  EXPECT_NE(render_guide_instruction(family()).find("Definitions:\n{\"argumentValues\":"), std::string::npos);
}

TEST(PolynomialGuideFamily, ARuleIsFoundByItsExactIdAndVersion) {
  auto roots = polynomial_find_rule(Operation{"roots", 1, {"current"}, nlohmann::json::object()});
  ASSERT_TRUE(roots.has_value());
  // The lens shows that the whole rule comes back, not just a confirmation that it exists.
  EXPECT_EQ((*roots)["lens"], "roots");
  // One operation has the right id at version 2, the other differs from a real id only in its
  // capital letter.
  for (const Operation& operation : {Operation{"roots", 2, {}, {}}, Operation{"Roots", 1, {}, {}}}) {
    auto missing = polynomial_find_rule(operation);
    ASSERT_FALSE(missing.has_value());
    expect_error(missing.error(), "invalid_guide_format",
                 "This procedure or version is unavailable in the selected profile.");
  }
}

// The plan check's answer for a plan of one case and one step: empty when
// the plan is accepted, else the refusal's message.
std::string check_plan(const nlohmann::json& values, const Operation& operation) {
  // The plan's case is "case2" while the operations mostly name "current". That is no obstacle,
  // because check_operations does not match a step's ids with the plan's cases.
  const GuidePlan plan{1,
                       {"polynomial-guide-v1", 1},
                       "Roots",
                       {CaseProposal{"case2", values}},
                       {StepProposal{"step1", "Step", "", operation}}};
  auto checked = family().check_operations(plan);
  if (checked) return "";
  // An EXPECT is needed here: the fatal ASSERT macros return without a value and so do not compile
  // in a function that returns a string.
  EXPECT_EQ(checked.error().code, "invalid_guide_format");
  return checked.error().message;
}

TEST(PolynomialGuideFamily, CheckOperationsRefusesBadCaseValues) {
  // This operation is valid, so any refusal below comes from the case values.
  const Operation roots{"roots", 1, {"current"}, nlohmann::json::object()};
  const std::string_view only_argument = "Only the evaluation argument can be cleared with null.";
  const std::string_view invalid = "A polynomial case has invalid values.";
  // An empty message means accepted: null is allowed for the evaluation argument and for nothing
  // else.
  EXPECT_EQ(check_plan({{"evaluationArgument", nullptr}}, roots), "");
  EXPECT_EQ(check_plan({{"parameter", rational_json("1", "2")}, {"domain", "complex"}}, roots), "");
  EXPECT_EQ(check_plan({{"parameter", nullptr}}, roots), only_argument);
  EXPECT_EQ(check_plan({{"domain", nullptr}}, roots), only_argument);
  // An unknown member, an unknown domain and a plain number in place of an exact rational all get
  // the same general message.
  EXPECT_EQ(check_plan({{"slope", rational_json("1")}}, roots), invalid);
  EXPECT_EQ(check_plan({{"domain", "rational"}}, roots), invalid);
  EXPECT_EQ(check_plan({{"parameter", 2}}, roots), invalid);
}

TEST(PolynomialGuideFamily, CheckOperationsRefusesTheFirstBadStep) {
  // Besides serving as the empty argument object, this shows that a rule without arguments expects
  // an object and not null.
  const nlohmann::json none = nlohmann::json::object();
  // One character over the limit of 1024.
  const std::string long_side(1025, 'x');
  // 1 + 1022 + 1 = 1024 characters, exactly the longest accepted argument.
  const std::string longest_side = "x" + std::string(1022, ' ') + "1";
  struct Case {
    Operation operation;
    std::string message;  // empty: accepted
  };
  // Each refused row passes the checks that come before the one it is meant for. Both
  // three-argument and wrongly named identity rows get the same message, the first because of its
  // size, the second because "right" is absent although the size fits.
  const std::vector<Case> cases{
      {{"roots", 2, {"current"}, none}, "This procedure or version is unavailable in the selected profile."},
      {{"compare", 1, {"current"}, none}, "The procedure has an invalid number of cases."},
      {{"compare", 1, {"current", "case2", "case3"}, none}, ""},
      {{"roots", 1, {"current", "case2"}, none}, "The procedure has an invalid number of cases."},
      {{"identity", 1, {"current"}, {{"left", "x"}, {"right", "x"}, {"form", "expanded"}}},
       "The procedure arguments do not match its definition."},
      {{"identity", 1, {"current"}, {{"left", "x"}, {"lhs", "x"}}},
       "The procedure arguments do not match its definition."},
      {{"identity", 1, {"current"}, {{"left", 1}, {"right", "x"}}},
       "Procedure arguments must be mathematical source strings."},
      {{"identity", 1, {"current"}, {{"left", long_side}, {"right", "x"}}},
       "A mathematical argument exceeds 1024 characters."},
      // Arguments are visited in byte-wise order of their names.
      {{"identity", 1, {"current"}, {{"right", 1}, {"left", long_side}}},
       "A mathematical argument exceeds 1024 characters."},
      {{"identity", 1, {"current"}, {{"left", longest_side}, {"right", "x"}}}, ""},
      {{"form", 1, {"current"}, {{"form", "vertex"}}}, "Choose an available polynomial form."},
      {{"form", 1, {"current"}, {{"form", "factored"}}}, ""},
  };
  for (const Case& c : cases) {
    // The arguments are cut to 40 characters so that the rows with about a thousand characters do
    // not flood a failure report.
    SCOPED_TRACE(c.operation.rule_id + " " + c.operation.arguments->dump().substr(0, 40));
    // The empty case values are valid and inherit everything, so only the step can be refused.
    EXPECT_EQ(check_plan(nlohmann::json::object(), c.operation), c.message);
  }
}

TEST(PolynomialGuideFamily, ACaseInheritsWhatItsValuesLeaveOut) {
  // The anchor sets c = 2, the real domain and x = 5, so an inherited value can be told from one
  // that was given or cleared.
  const Snapshot anchor = polynomial_snapshot("x^2 - 3x + c", q("2"), Domain::Real, q("5"));
  struct Case {
    nlohmann::json values;
    std::string label;
    MathRevision merged;
  };
  // The first row inherits everything, the second clears x alone, and the third replaces c and the
  // domain but keeps x = 5.
  const std::vector<Case> cases{
      {nlohmann::json::object(), "c = 2 \u00B7 real numbers \u00B7 x = 5", anchor.revision},
      {{{"evaluationArgument", nullptr}},
       "c = 2 \u00B7 real numbers",
       polynomial_revision("x^2 - 3x + c", q("2"), Domain::Real)},
      {{{"parameter", rational_json("-1", "3")}, {"domain", "complex"}},
       "c = -1/3 \u00B7 complex numbers \u00B7 x = 5",
       polynomial_revision("x^2 - 3x + c", q("-1", "3"), Domain::Complex, q("5"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh computation for each row, so the count tested at the end belongs to one binding.
    GuideComputation computation([] { return false; });
    auto bound = family().bind_case(anchor_for(anchor), CaseProposal{"case2", c.values}, computation);
    ASSERT_TRUE(bound.has_value());
    EXPECT_EQ(bound->id, "case2");
    EXPECT_EQ(bound->label, c.label);
    // The expected snapshot is computed from the merged revision, so this covers the result and
    // the evaluation as well as the inherited values.
    EXPECT_EQ(bound->snapshot, wire_write_snapshot_value(polynomial_snapshot(c.merged)));
    EXPECT_EQ(bound->diagnostic, std::nullopt);
    // A binding costs one unit of the allowance.
    EXPECT_EQ(computation.work_count, 1u);
  }
}

TEST(PolynomialGuideFamily, BindingRefusesWhatCannotBeRead) {
  const GuideAnchor anchor = anchor_for(polynomial_snapshot("x^2 - 3x + 2"));
  GuideComputation computation([] { return false; });
  // With 32 units already used the allowance is spent, and the next counted piece of work is
  // refused.
  computation.work_count = 32;
  auto over = family().bind_case(anchor, CaseProposal{"current", nlohmann::json::object()}, computation);
  ASSERT_FALSE(over.has_value());
  expect_error(over.error(), "guide_computation_limit", "This guide exceeds the bounded computation allowance.");

  // Reset so that the refusals below come from the data and not from the allowance.
  computation.work_count = 0;
  GuideAnchor without_revision = anchor;
  // Only the copy loses its revision; the intact anchor is used in the second pair.
  without_revision.snapshot->erase("revision");
  // The unknown member "slope" gives the data error here, unlike in check_operations, where the
  // same kind of mistake is reported as a format error.
  for (const auto& [anchor_used, values] :
       {std::pair{without_revision, nlohmann::json::object()}, std::pair{anchor, nlohmann::json{{"slope", 1}}}}) {
    auto refused = family().bind_case(anchor_used, CaseProposal{"case2", values}, computation);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), invalid_data_error());
  }
}

TEST(PolynomialGuideFamily, ACaseWhoseEvaluationFailsKeepsItsDiagnostic) {
  const GuideAnchor anchor = anchor_for(polynomial_snapshot("x^2 - 3x + 2"));
  GuideComputation computation([] { return false; });
  auto bound =
      family().bind_case(anchor, CaseProposal{"case2", {{"evaluationArgument", rational_json(kHuge)}}}, computation);
  // The binding itself succeeds; the failure is recorded inside the case.
  ASSERT_TRUE(bound.has_value());
  ASSERT_TRUE(bound->diagnostic.has_value());
  EXPECT_EQ(bound->diagnostic->code, "invalid_expression");
  ASSERT_TRUE(bound->snapshot->is_object());
  // Only the revision is stored. The polynomial can be analysed, yet no partial result is kept
  // when its evaluation fails.
  EXPECT_EQ(bound->snapshot->size(), 1u);
  EXPECT_TRUE(bound->snapshot->contains("revision"));
}

// The cases of one guide on c·x² − 3x + 2, captured at c = 1 (roots 1 and 2).
class PolynomialGuideSteps : public ::testing::Test {
 protected:
  // The order matters, because tests refer to these cases by index as well as by id. At c = 1 the
  // polynomial is x^2 - 3x + 2; "flat" sets c = 0 and leaves -3x + 2; "at" keeps c = 1 and
  // evaluates at -1/2, giving 1/4 + 3/2 + 2 = 15/4; "broken" has an argument whose evaluation
  // fails.
  void SetUp() override {
    const GuideAnchor anchor = anchor_for(polynomial_snapshot("c x^2 - 3x + 2", q("1")));
    GuideComputation computation([] { return false; });
    for (const CaseProposal& proposal :
         {CaseProposal{"current", nlohmann::json::object()}, CaseProposal{"flat", {{"parameter", rational_json("0")}}},
          CaseProposal{"at", {{"evaluationArgument", rational_json("-1", "2")}}},
          CaseProposal{"broken", {{"evaluationArgument", rational_json(kHuge)}}}}) {
      // The unwrapping works for "broken" too, since bind_case returns a case with a diagnostic
      // and not an error.
      cases.push_back(must(family().bind_case(anchor, proposal, computation)));
    }
  }

  GuideStep evaluate(
      std::string rule, std::vector<std::string> case_ids, nlohmann::json arguments = nlohmann::json::object(),
      std::uint64_t work = 0, const GuideCancelCheck& canceled = [] { return false; }) const {
    // This computation never cancels by itself; cancellation is tried out through the separate
    // callback handed to evaluate_case.
    GuideComputation computation([] { return false; });
    // Lets a test start with part of the allowance already used.
    computation.work_count = work;
    const StepProposal step{"step1", "A step", "Why",
                            Operation{std::move(rule), 1, std::move(case_ids), std::move(arguments)}};
    return family().evaluate_case(step, cases, computation, canceled);
  }

  std::vector<GuideCase> cases;
};

// Labels are enough to show which cards were kept and in what order.
std::vector<std::string> labels_of(const GuideStep& step) {
  std::vector<std::string> labels;
  for (const MathCard& card : step.cards) labels.push_back(card.label);
  return labels;
}

TEST_F(PolynomialGuideSteps, EachRuleRunsItsPrimitivesOnItsCases) {
  // Confirms that index 1 is the case with c = 0, on which several rows below rely.
  EXPECT_EQ(cases[1].label, "c = 0 \u00B7 real numbers");
  struct Case {
    std::string rule;
    std::vector<std::string> case_ids;
    nlohmann::json arguments;
    std::string status;
    std::vector<std::string> labels;
    std::string diagnostic;  // the code, empty for none
  };
  const nlohmann::json none = nlohmann::json::object();
  // "flat" is refused by complete_square through the rule's prerequisite, but by the form rule
  // from within its primitive, hence the different codes. Comparing current, flat and at keeps
  // three cards although the first and last show the same polynomial, because flat stands between
  // them. A false identity is "failed", not "unavailable": the check ran and gave an answer.
  const std::vector<Case> table{
      {"complete_square",
       {"current"},
       none,
       "passed",
       {"Expanded form", "Factor the leading coefficient", "Complete the square", "Completed square"},
       ""},
      {"complete_square", {"flat"}, none, "unavailable", {}, "quadratic_required"},
      {"roots", {"flat"}, none, "passed", {"Roots in the selected domain"}, ""},
      {"evaluate", {"current"}, none, "unavailable", {}, "evaluation_required"},
      {"evaluate", {"at"}, none, "passed", {"Exact evaluation"}, ""},
      {"form", {"current"}, {{"form", "factored"}}, "passed", {"Factored form"}, ""},
      {"form", {"flat"}, {{"form", "completedSquare"}}, "unavailable", {}, "form_unavailable"},
      {"identity",
       {"current"},
       {{"left", "x^2 - 3x + 2"}, {"right", "x^2"}},
       "failed",
       {"Does not match this polynomial"},
       ""},
      {"explain", {"at"}, none, "explanation", {"Explore this case"}, ""},
      {"compare", {"current", "flat", "at"}, none, "passed", {cases[0].label, cases[1].label, cases[2].label}, ""},
      // The same polynomial twice in a row is shown once.
      {"compare", {"current", "at"}, none, "passed", {cases[0].label}, ""},
      {"roots", {"broken"}, none, "unavailable", {}, "invalid_expression"},
      {"compare", {"current", "broken"}, none, "unavailable", {}, "invalid_expression"},
      {"roots", {"elsewhere"}, none, "unavailable", {}, "invalid_guide_format"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.rule + " on " + c.case_ids.back());
    const GuideStep step = evaluate(c.rule, c.case_ids, c.arguments);
    EXPECT_EQ(step.id, "step1");
    EXPECT_EQ(step.title, "A step");
    // The operation is returned as proposed, even for a step that could not run.
    EXPECT_EQ(step.operation.case_ids, c.case_ids);
    EXPECT_EQ(step.status, c.status);
    EXPECT_EQ(labels_of(step), c.labels);
    EXPECT_EQ(step.diagnostic ? step.diagnostic->code : "", c.diagnostic);
  }
  // The step repeats the failed case's diagnostic unchanged, so the student sees the original
  // reason.
  EXPECT_EQ(evaluate("roots", {"broken"}).diagnostic, cases[3].diagnostic);
  EXPECT_EQ(evaluate("complete_square", {"flat"}).diagnostic->message,
            "Completing the square requires a nonzero quadratic coefficient.");
  EXPECT_EQ(evaluate("roots", {"current"}).lens, "roots");
  // The lens comes from the rule and need not equal its id: compare uses "graph".
  EXPECT_EQ(evaluate("compare", {"current", "flat"}).lens, "graph");
}

TEST_F(PolynomialGuideSteps, AStepStoppedHalfwayKeepsItsEarlierCards) {
  // The first primitive of completing the square is not counted, the
  // second is: at 32 it is over the allowance.
  const GuideStep over = evaluate("complete_square", {"current"}, nlohmann::json::object(), 32);
  EXPECT_EQ(over.status, "unavailable");
  EXPECT_EQ(labels_of(over), std::vector<std::string>{"Expanded form"});
  expect_error(*over.diagnostic, "guide_computation_limit", "This guide exceeds the bounded computation allowance.");

  // The callback is asked once before each primitive. The answers for the first two are false and
  // the third is true, so exactly two cards have been made when the step stops.
  int asked = 0;
  const GuideStep stopped =
      evaluate("complete_square", {"current"}, nlohmann::json::object(), 0, [&asked] { return ++asked > 2; });
  EXPECT_EQ(stopped.status, "unavailable");
  EXPECT_EQ(labels_of(stopped), (std::vector<std::string>{"Expanded form", "Factor the leading coefficient"}));
  expect_error(*stopped.diagnostic, "canceled", "Guide preparation stopped.");
}

TEST_F(PolynomialGuideSteps, ApplyingACaseWritesItsValuesIntoTheCurrentMathematics) {
  GuideComputation computation([] { return false; });
  // The chosen case differs from its anchor in all three values, so each one has to be carried
  // over for the comparison below to hold.
  const GuideCase chosen = must(family().bind_case(
      anchor_for(polynomial_snapshot("c x^2 - 3x + 2", q("1"))),
      CaseProposal{
          "case2",
          {{"parameter", rational_json("-1", "3")}, {"domain", "complex"}, {"evaluationArgument", rational_json("5")}}},
      computation));
  // Since the guide was made, only c and the domain changed.
  MathRevision current = polynomial_revision("c x^2 - 3x + 2", q("7"), Domain::Real);
  // These fields are set to values of their own, so the comparison with expected shows that
  // applying a case leaves them alone.
  current.id = "m-9";
  current.parent_id = "m-8";
  current.reason = "set_parameter";

  auto applied = family().apply_case(GuidedCaseApplication{current}, chosen);
  ASSERT_TRUE(applied.has_value()) << applied.error().message;
  // Starting from current, only the three values a case may write are changed.
  MathRevision expected = current;
  expected.parameter = q("-1", "3");
  expected.domain = Domain::Complex;
  expected.evaluation_argument = q("5");
  EXPECT_EQ(*applied, expected);

  MathRevision edited = current;
  // Only the constant term differs, which is enough to make the case stale.
  edited.expression = "c x^2 - 3x + 3";
  auto stale = family().apply_case(GuidedCaseApplication{edited}, chosen);
  ASSERT_FALSE(stale.has_value());
  expect_error(stale.error(), "stale_guide", "This case belongs to a different definition.");

  // A saved analysis or evaluation that today's engines no longer give.
  for (const char* changed : {"result", "evaluation"}) {
    SCOPED_TRACE(changed);
    // A copy is altered each time, so that chosen stays applicable and each round tests a single
    // change.
    GuideCase outdated = chosen;
    // The string_view makes this a comparison of text; two const char pointers would be compared
    // by address.
    if (std::string_view(changed) == "result") {
      (*outdated.snapshot)["result"]["rootSet"] = "empty";
    } else {
      (*outdated.snapshot)["evaluation"]["value"] = rational_json("0");
    }
    // The altered value does differ from a fresh run: at c = -1/3 and x = 5 the polynomial gives
    // -25/3 - 15 + 2 = -64/3, not 0.
    auto refused = family().apply_case(GuidedCaseApplication{current}, outdated);
    ASSERT_FALSE(refused.has_value());
    expect_error(refused.error(), "guide_check_changed", "This saved case needs a new check before application.");
  }

  // The current mathematics has the same expression as the case, so the refusal can only come from
  // the case's own diagnostic.
  auto broken = family().apply_case(GuidedCaseApplication{current}, cases[3]);
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error(), cases[3].diagnostic);

  // chosen was applied successfully above, so the absence of current mathematics is the only
  // reason left to refuse.
  auto without_mathematics = family().apply_case(GuidedCaseApplication{std::nullopt}, chosen);
  ASSERT_FALSE(without_mathematics.has_value());
  EXPECT_EQ(without_mathematics.error().code, "mathematics_required");
}

}  // namespace
}  // namespace kelvra::app::polynomial_family_test
