/*
 * Runs the checks on snapshots made from expression texts and compares complete card fields,
 * including exact LaTeX, prerequisites and evidence. Most tests go through run, which wraps one
 * snapshot as the only case of a step, and then through only_card or expect_error, which unpack
 * the result. Wrong records are made by copying a good snapshot and changing one part, so a
 * failure can be traced to that part. The work allowance is probed by starting the count just
 * below or at its limit.
 */
#include "app/guides/polynomial_case_checker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/testing/polynomial_guide_cases.h"
#include "core/json/codec_value.h"

namespace kelvra::app::polynomial_case_checker_test {
namespace {

using core::Domain;
using testing::polynomial_guide_case;
using testing::polynomial_snapshot;
using testing::q;

// Numerator and denominator are strings in the JSON form, so 3/2 is {"numerator": "3",
// "denominator": "2"} and a whole number has the denominator "1".
nlohmann::json rational_json(std::string numerator, std::string denominator) {
  return {{"numerator", std::move(numerator)}, {"denominator", std::move(denominator)}};
}

// The checks under test read only the arguments of the operation; the other fields are fillers.
Operation operation_with(nlohmann::json arguments) { return Operation{"rule", 1, {"current"}, std::move(arguments)}; }

// Runs one primitive on the case alone, with the work count at `work`.
Result<std::vector<MathCard>> run(const nlohmann::json& primitive, const Snapshot& snapshot,
                                  const nlohmann::json& arguments = nlohmann::json::object(), std::uint64_t work = 0) {
  GuideComputation computation([] { return false; });
  // Starting from a chosen count lets a test reach the allowance without doing the earlier work.
  computation.work_count = work;
  const GuideCase only = polynomial_guide_case("current", snapshot);
  const std::vector<const GuideCase*> cases{&only};
  return polynomial_check_primitive(primitive, operation_with(arguments), snapshot, cases, computation);
}

// Reports a failure and hands back an empty card when there is not exactly one, so the calling
// test goes on to its comparisons instead of reading a missing element.
MathCard only_card(Result<std::vector<MathCard>> cards) {
  EXPECT_TRUE(cards.has_value()) << (cards ? "" : cards.error().code + ": " + cards.error().message);
  if (!cards || cards->size() != 1) {
    ADD_FAILURE() << "expected one card";
    return {};
  }
  return std::move(cards->front());
}

// ASSERT_FALSE leaves only this helper, not the calling test. That is enough to keep error() from
// being read on a success, and the caller's later checks still run.
void expect_error(const Result<std::vector<MathCard>>& cards, std::string_view code, std::string_view message) {
  ASSERT_FALSE(cards.has_value());
  EXPECT_EQ(cards.error().code, code);
  EXPECT_EQ(cards.error().message, message);
}

// The discriminant is 9 - 8 = 1, so the center is 3/2 and the squared offset 1/4. That leads back
// to the sum 3 and the product 2 of the roots 1 and 2.
TEST(PolynomialRootEvidence, AQuadraticIsConfirmedThroughVieta) {
  const Snapshot snapshot = polynomial_snapshot("x^2 - 3x + 2");
  auto evidence = polynomial_root_evidence(snapshot);
  ASSERT_TRUE(evidence.has_value());
  EXPECT_EQ((*evidence)["relation"], "rootClassification");
  EXPECT_EQ((*evidence)["degree"], 2);
  EXPECT_EQ((*evidence)["domain"], "real");
  EXPECT_EQ((*evidence)["rootSet"], "finite");
  EXPECT_EQ((*evidence)["discriminant"], rational_json("1", "1"));
  EXPECT_EQ((*evidence)["roots"], core::write_json_value(snapshot.result.roots));
  EXPECT_EQ((*evidence)["prerequisite"], "a = 1 \u2260 0; \u0394 = 1 > 0; domain: real numbers");
  // Compared as a whole object, so an added or missing key fails the test too.
  const nlohmann::json vieta = {{"center", rational_json("3", "2")},
                                {"offsetSquared", rational_json("1", "4")},
                                {"sum", rational_json("3", "1")},
                                {"product", rational_json("2", "1")},
                                {"verified", true}};
  EXPECT_EQ((*evidence)["vieta"], vieta);

  // A recorded discriminant that does not fit the coefficients.
  Snapshot wrong = snapshot;
  // With 2 in place of 1 the product becomes 9/4 - 1/2 = 7/4 and no longer equals 2, while the sum
  // stays 3. The refusal thus comes from the product.
  wrong.result.discriminant = q("2");
  auto refused = polynomial_root_evidence(wrong);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, "check_failed");
  EXPECT_EQ(refused.error().message, "The root identities could not be established.");

  // An absent discriminant has its own code, apart from one that is present but wrong.
  wrong.result.discriminant.reset();
  refused = polynomial_root_evidence(wrong);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, "missing_evidence");
}

TEST(PolynomialRootEvidence, WithoutQuadraticTermTheLeadingCoefficientIsNamed) {
  struct Case {
    std::string expression;
    std::string prerequisite;
  };
  // Covers each shape of the prerequisite text: linear, constant, and quadratics with a zero and a
  // negative discriminant. The positive sign is covered by the test above.
  for (const Case& c : std::vector<Case>{{"2x + 1", "a = 0; b = 2 \u2260 0"},
                                         {"5", "a = b = 0; constant = 5"},
                                         {"x^2 - 4x + 4", "a = 1 \u2260 0; \u0394 = 0 = 0; domain: real numbers"},
                                         {"x^2 + 1", "a = 1 \u2260 0; \u0394 = -4 < 0; domain: real numbers"}}) {
    SCOPED_TRACE(c.expression);
    auto evidence = polynomial_root_evidence(polynomial_snapshot(c.expression));
    ASSERT_TRUE(evidence.has_value());
    EXPECT_EQ((*evidence)["prerequisite"], c.prerequisite);
    // The quadratics in this list all have a = 1, so the prefix is enough to tell where the
    // identities must be present.
    EXPECT_EQ(evidence->contains("vieta"), c.prerequisite.starts_with("a = 1"));
  }
}

TEST(PolynomialCheckPrimitive, RootCardsListTheRootsOfTheDomain) {
  struct Case {
    std::string expression;
    Domain domain;
    std::string latex;
  };
  // The pairs with the same expression show that the domain decides the answer: x^2 + 1 has an
  // empty set over the reals and two roots over the complex numbers. "x - x" cancels to the zero
  // polynomial, for which every x is a root.
  for (const Case& c : std::vector<Case>{
           {"x^2 - 3x + 2", Domain::Real, "1,\\quad 2"},
           {"x^2 + 2x + 1", Domain::Real, "-1\\;\\text{(multiplicity 2)}"},
           {"x^2 + 1", Domain::Real, "\\varnothing"},
           {"x^2 + 1", Domain::Complex, "-i,\\quad i"},
           {"x - x", Domain::Real, "x\\in\\mathbb{R}"},
           {"x - x", Domain::Complex, "x\\in\\mathbb{C}"},
       }) {
    SCOPED_TRACE(c.expression);
    const Snapshot snapshot = polynomial_snapshot(c.expression, q("0"), c.domain);
    const MathCard card = only_card(run({{"primitive", "root_evidence"}}, snapshot));
    EXPECT_EQ(card.label, "Roots in the selected domain");
    EXPECT_EQ(card.latex, c.latex);
    EXPECT_EQ(card.status, "passed");
    ASSERT_EQ(card.prerequisites.size(), 2u);
    EXPECT_EQ(card.prerequisites[0], polynomial_base_prerequisites(snapshot)[0]);
    // The second prerequisite must be the same text as in the evidence, so the card and its
    // evidence cannot name different assumptions.
    EXPECT_EQ(card.prerequisites[1], (*card.evidence)["prerequisite"]);
  }
}

TEST(PolynomialCheckPrimitive, FormCardsShowARecordedFormWithItsCheck) {
  // The definition has no c, so 3/2 leaves the polynomial alone and shows up only in the
  // prerequisites, where it also tests how a fraction is written.
  const Snapshot snapshot = polynomial_snapshot("x^2 - 3x + 2", q("3", "2"));
  const MathCard expanded = only_card(run({{"primitive", "form"}, {"form", "expanded"}}, snapshot));
  EXPECT_EQ(expanded.label, "Expanded form");
  EXPECT_EQ(expanded.latex, "x^{2} - 3x + 2");
  EXPECT_EQ(expanded.text, std::nullopt);
  EXPECT_EQ(expanded.prerequisites, std::vector<std::string>{"x ranges over real numbers; c = 3/2"});
  // The evidence is the recorded identity itself, not the root classification, because the first
  // check ends in the expanded text.
  EXPECT_EQ(expanded.evidence, core::write_json_value(snapshot.result.checks.front()));

  // The form may be named by the step's argument.
  const MathCard square =
      only_card(run({{"primitive", "form"}, {"fromArgument", "form"}}, snapshot, {{"form", "completedSquare"}}));
  EXPECT_EQ(square.label, "Completed square");
  EXPECT_EQ(square.latex, snapshot.result.forms.completed_square);
  EXPECT_EQ(square.prerequisites, (std::vector<std::string>{"x ranges over real numbers; c = 3/2", "a = 1 \u2260 0"}));

  // A check that was not verified backs nothing: the roots do instead.
  Snapshot unverified = snapshot;
  // Clearing every flag leaves the texts in place, so the factored form still matches a check by
  // its wording and only the missing verification sends the card to the root evidence.
  for (core::IdentityCheck& check : unverified.result.checks) check.verified = false;
  const MathCard factored = only_card(run({{"primitive", "form"}, {"form", "factored"}}, unverified));
  EXPECT_EQ(factored.label, "Factored form");
  EXPECT_EQ((*factored.evidence)["relation"], "rootClassification");
}

TEST(PolynomialCheckPrimitive, PrimitivesThatCannotRunAreRefused) {
  // x^2 + 1 has no factored form over the reals, and 2x + 1 has no square to complete. Neither
  // snapshot records an evaluation.
  const Snapshot no_real_roots = polynomial_snapshot("x^2 + 1");
  const Snapshot linear = polynomial_snapshot("2x + 1");
  const std::string_view unavailable_form = "This form is unavailable over the selected number domain.";
  expect_error(run({{"primitive", "plot"}}, no_real_roots), "unsupported_primitive",
               "This checking primitive is unavailable.");
  // The object has no "primitive" key at all, which must be treated like an unknown name even
  // though a valid form is given.
  expect_error(run({{"form", "expanded"}}, no_real_roots), "unsupported_primitive",
               "This checking primitive is unavailable.");
  expect_error(run({{"primitive", "form"}, {"form", "factored"}}, no_real_roots), "form_unavailable", unavailable_form);
  expect_error(run({{"primitive", "form"}, {"form", "vertex"}}, no_real_roots), "form_unavailable", unavailable_form);
  // The named argument is missing from the empty arguments, so no form name can be found.
  expect_error(run({{"primitive", "form"}, {"fromArgument", "form"}}, no_real_roots), "form_unavailable",
               unavailable_form);
  expect_error(run({{"primitive", "form"}, {"form", "completedSquare"}}, linear), "form_unavailable", unavailable_form);
  expect_error(run({{"primitive", "template_identity"}, {"template", "({a})x^2"}}, linear), "quadratic_required",
               "This template requires a nonzero quadratic coefficient.");
  expect_error(run({{"primitive", "evaluation"}}, linear), "evaluation_required",
               "Choose an evaluation argument for this case.");
}

TEST(PolynomialCheckPrimitive, TemplatesAreFilledWithExactCoefficientsAndMatched) {
  const Snapshot snapshot = polynomial_snapshot("2x^2 + 3x + 1");
  struct Case {
    std::string label;
    std::string template_text;
    std::string latex;
    std::string status;
  };
  // The first two fill in to 2x^2 + 3x + 1 again; the square expands to 2x^2 + 3x + 9/8 + 1 - 9/8.
  // The last one puts b where b/a belongs and gives 2x^2 + 6x + 1, so it fails on the middle
  // coefficient alone.
  for (const Case& c : std::vector<Case>{
           {"Factor the leading coefficient", "({a})(x^2+({b_over_a})x)+({d})", "(2)(x^2+(\\frac{3}{2})x)+(1)",
            "passed"},
           {"Complete the square", "({a})(x+({b_over_2a}))^2+({d})-({b_squared_over_4a})",
            "(2)(x+(\\frac{3}{4}))^2+(1)-(\\frac{9}{8})", "passed"},
           {"Wrong factor", "({a})(x^2+({b})x)+({d})", "(2)(x^2+(3)x)+(1)", "failed"},
       }) {
    SCOPED_TRACE(c.label);
    // Built here and not through run, because run keeps its computation to itself and the work
    // count is read at the end of the loop.
    GuideComputation computation([] { return false; });
    const GuideCase only = polynomial_guide_case("current", snapshot);
    const std::vector<const GuideCase*> cases{&only};
    const nlohmann::json primitive = {
        {"primitive", "template_identity"}, {"label", c.label}, {"template", c.template_text}};
    const MathCard card = only_card(
        polynomial_check_primitive(primitive, operation_with(nlohmann::json::object()), snapshot, cases, computation));
    EXPECT_EQ(card.label, c.label);
    EXPECT_EQ(card.latex, c.latex);
    EXPECT_EQ(card.status, c.status);
    EXPECT_EQ(card.prerequisites, (std::vector<std::string>{"x ranges over real numbers; c = 0", "a = 2 \u2260 0"}));
    EXPECT_EQ((*card.evidence)["relation"], "coefficientEquality");
    EXPECT_EQ((*card.evidence)["left"], "2x^{2} + 3x + 1");
    EXPECT_EQ((*card.evidence)["right"], c.latex);
    // A template costs one unit, whether it matches or not, since the single text comparison is
    // what is counted.
    EXPECT_EQ(computation.work_count, 1u);
  }
  // Without a label the card falls back to "Identity". The filled text (2)x^2 is readable but
  // lacks 3x + 1, so this is a failed card and not an error.
  const MathCard unlabelled = only_card(run({{"primitive", "template_identity"}, {"template", "({a})x^2"}}, snapshot));
  EXPECT_EQ(unlabelled.label, "Identity");
  EXPECT_EQ(unlabelled.status, "failed");
}

TEST(PolynomialCheckPrimitive, AnIdentityMatchesEachSideAtTheCaseParameter) {
  // At c = 2 the definition is x^2 - 3x + 2.
  const Snapshot snapshot = polynomial_snapshot("x^2 - (c + 1)x + c", q("2"));
  // Both sides are written without c and match only because the coefficients are taken at c = 2,
  // where -(c + 1) is -3.
  const MathCard checked = only_card(
      run({{"primitive", "coefficient_identity"}}, snapshot, {{"left", "(x-1)(x-2)"}, {"right", "x^2-3x+2"}}));
  EXPECT_EQ(checked.label, "Checked identity");
  EXPECT_EQ(checked.latex, "(x-1)(x-2) = x^2-3x+2");
  EXPECT_EQ(checked.status, "passed");

  // x^2 - 2 differs from the polynomial in both lower coefficients. One wrong side is enough to
  // fail the card, and the evidence must still record that the left one matched.
  const MathCard one_side =
      only_card(run({{"primitive", "coefficient_identity"}}, snapshot, {{"left", "(x-1)(x-2)"}, {"right", "x^2-2"}}));
  EXPECT_EQ(one_side.label, "Does not match this polynomial");
  EXPECT_EQ(one_side.status, "failed");
  EXPECT_EQ((*one_side.evidence)["leftMatches"], true);
  EXPECT_EQ((*one_side.evidence)["rightMatches"], false);
  EXPECT_EQ((*one_side.evidence)["coefficients"], core::write_json_value(snapshot.result.coefficients));

  // A cubic cannot be read as a polynomial of this guide, so the step fails instead of showing a
  // failed card. The left side is read first, and its engine message must arrive unchanged.
  expect_error(run({{"primitive", "coefficient_identity"}}, snapshot, {{"left", "x^3"}, {"right", "x"}}),
               "invalid_expression", core::polynomial_read_text("x^3").error().message);
}

TEST(PolynomialCheckPrimitive, AnIdentityTakesTwoUnitsOfWork) {
  const Snapshot snapshot = polynomial_snapshot("x^2 - 3x + 2");
  const nlohmann::json sides = {{"left", "x^2-3x+2"}, {"right", "(x-1)(x-2)"}};
  // Two units from 30 reach 32, which is still allowed. From 31 the first side takes the count to
  // 32 and the second is refused, which shows that each side is counted separately.
  EXPECT_TRUE(run({{"primitive", "coefficient_identity"}}, snapshot, sides, 30).has_value());
  expect_error(run({{"primitive", "coefficient_identity"}}, snapshot, sides, 31), "guide_computation_limit",
               "This guide exceeds the bounded computation allowance.");
}

TEST(PolynomialCheckPrimitive, AnEvaluationIsRecomputedByHorner) {
  // The value is 1/4 + 3/2 + 2 = 15/4. A negative fraction as the argument also tests the sign and
  // the fraction in the LaTeX text.
  const Snapshot snapshot = polynomial_snapshot("x^2 - 3x + 2", q("0"), Domain::Real, q("-1", "2"));
  const MathCard card = only_card(run({{"primitive", "evaluation"}}, snapshot));
  EXPECT_EQ(card.label, "Exact evaluation");
  EXPECT_EQ(card.latex, "p(-\\frac{1}{2})=\\frac{15}{4}");
  EXPECT_EQ(card.status, "passed");
  const nlohmann::json evidence = {{"relation", "rationalHorner"},
                                   {"argument", rational_json("-1", "2")},
                                   {"value", rational_json("15", "4")},
                                   {"coefficients", core::write_json_value(snapshot.result.coefficients)}};
  EXPECT_EQ(card.evidence, evidence);

  // A recorded value that is wrong fails, and the card shows the right one.
  Snapshot wrong = snapshot;
  // Only the recorded value changes. The LaTeX must stay the same, because the card prints what
  // was recomputed and not what was recorded.
  wrong.evaluation->value = q("4");
  const MathCard failed = only_card(run({{"primitive", "evaluation"}}, wrong));
  EXPECT_EQ(failed.status, "failed");
  EXPECT_EQ(failed.latex, card.latex);

  // At 32 not even one more unit is available, so the evaluation is refused before anything is
  // computed.
  expect_error(run({{"primitive", "evaluation"}}, snapshot, nlohmann::json::object(), 32), "guide_computation_limit",
               "This guide exceeds the bounded computation allowance.");
}

TEST(PolynomialCheckPrimitive, AnExplanationClaimsNothing) {
  const MathCard card = only_card(run({{"primitive", "explanation"}}, polynomial_snapshot("x^2", q("-1"))));
  // Comparing the complete card also pins that there is no LaTeX and that the evidence is JSON
  // null.
  EXPECT_EQ(card, make_math_card("Explore this case", std::nullopt,
                                 "The companion's explanation refers to the displayed case.", "explanation",
                                 {"x ranges over real numbers; c = -1"}, nullptr));
}

TEST(PolynomialCaseCards, SetTheCasesSideBySide) {
  const std::vector<Snapshot> snapshots{polynomial_snapshot("x^2 + c", q("-1")),
                                        polynomial_snapshot("x^2 + c", q("0"), Domain::Complex),
                                        polynomial_snapshot("x^2 + c", q("3", "2"))};
  // The pointers taken below refer to elements of this vector, so it has to be complete before
  // they are collected and must outlive the call.
  const std::vector<GuideCase> cases{polynomial_guide_case("current", snapshots[0]),
                                     polynomial_guide_case("case2", snapshots[1]),
                                     polynomial_guide_case("case3", snapshots[2])};
  const std::vector<const GuideCase*> selected{&cases[0], &cases[1], &cases[2]};
  auto cards = polynomial_case_cards(selected);
  ASSERT_TRUE(cards.has_value());
  ASSERT_EQ(cards->size(), 3u);
  struct Expected {
    std::string latex;
    std::string text;
    std::string prerequisite;
  };
  // The counts 2, 1 and 0 cover both the singular and the plural wording. x^2 has the double root
  // 0, which counts once, and x^2 + 3/2 has no real roots.
  const std::vector<Expected> expected{
      {"p(x)=x^{2} - 1", "2 distinct roots in real numbers.", "x ranges over real numbers; c = -1"},
      {"p(x)=x^{2}", "1 distinct root in complex numbers.", "x ranges over complex numbers; c = 0"},
      {"p(x)=x^{2} + \\frac{3}{2}", "0 distinct roots in real numbers.", "x ranges over real numbers; c = 3/2"},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    const MathCard& card = (*cards)[k];
    EXPECT_EQ(card.label, cases[k].label);
    EXPECT_EQ(card.latex, expected[k].latex);
    EXPECT_EQ(card.text, expected[k].text);
    EXPECT_EQ(card.status, "passed");
    EXPECT_EQ(card.prerequisites, std::vector<std::string>{expected[k].prerequisite});
    // If the evidence could not be computed, the fallback is JSON null, which differs from any
    // evidence a card carries and so fails the comparison.
    EXPECT_EQ(card.evidence, polynomial_root_evidence(snapshots[k]).value_or(nullptr));
  }
}

TEST(PolynomialCaseCards, ADefinitionWithoutCSaysTheCasesCoincide) {
  // The parameter is 4 although the definition ignores it. The text then says that cases coincide
  // instead of counting roots, but the prerequisites still name c.
  const GuideCase fixed = polynomial_guide_case("current", polynomial_snapshot("x^2 - 3x + 2", q("4")));
  const std::vector<const GuideCase*> cases{&fixed};
  auto cards = polynomial_case_cards(cases);
  ASSERT_TRUE(cards.has_value());
  ASSERT_EQ(cards->size(), 1u);
  EXPECT_EQ((*cards)[0].text,
            "This definition does not depend on c; cases with equal domain and evaluation input coincide.");
  EXPECT_EQ((*cards)[0].prerequisites, std::vector<std::string>{"x ranges over real numbers; c = 4"});
}

TEST(PolynomialCaseCards, OneCaseThatCannotBeReadFailsTheList) {
  const GuideCase good = polynomial_guide_case("current", polynomial_snapshot("x^2 - 3x + 2"));
  // A null revision cannot be read as a snapshot. The unreadable case comes second, so the test
  // also shows that the card already made for the good one is not returned.
  const GuideCase unread{"case2", "broken", {{"revision", nullptr}}, std::nullopt};
  const std::vector<const GuideCase*> cases{&good, &unread};
  auto cards = polynomial_case_cards(cases);
  ASSERT_FALSE(cards.has_value());
  // The reading error must come through as it is, without a case name or other wording added.
  EXPECT_EQ(cards.error(), invalid_data_error());
}

}  // namespace
}  // namespace kelvra::app::polynomial_case_checker_test
