/*
 * Checks the case lookup against a small list with a repeated id, and the polynomial cards against
 * snapshots built by the testing helpers. The card tests wrap each snapshot in a guide case, pass
 * pointers to those cases and compare the fields of the finished cards. They cover differing root
 * counts and domains, a definition without c, and a list that fails because of one case.
 */
#include "app/guides/guide_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/guides/polynomial_case_checker.h"
#include "app/testing/polynomial_guide_cases.h"

namespace kelvra::app::guide_helpers_test {
namespace {

using core::Domain;
using testing::polynomial_guide_case;
using testing::polynomial_snapshot;
using testing::q;

TEST(FindGuideCase, FindsTheFirstCaseWithTheTextOfCaseId) {
  // Two cases share the id "7", so the expected label shows which one the search returns: "second"
  // stands earlier in the list and must win over "third".
  const std::vector<GuideCase> cases{
      {"current", "first", {}, std::nullopt}, {"7", "second", {}, std::nullopt}, {"7", "third", {}, std::nullopt}};
  struct Case {
    nlohmann::json payload;
    std::optional<std::string> label;
  };
  // The payloads without a label cover the ways to find nothing: an id of the wrong type, an id no
  // case has, a payload without the member, and a payload that is not an object.
  for (const Case& c : std::vector<Case>{
           {{{"caseId", "current"}}, "first"},
           {{{"caseId", "7"}}, "second"},
           {{{"caseId", 7}}, std::nullopt},
           {{{"caseId", "case9"}}, std::nullopt},
           {{{"guideId", "g-1"}}, std::nullopt},
           {nlohmann::json::array(), std::nullopt},
       }) {
    SCOPED_TRACE(c.payload.dump());
    const GuideCase* found = find_guide_case(cases, c.payload);
    EXPECT_EQ(found ? std::optional<std::string>(found->label) : std::nullopt, c.label);
  }
}

TEST(PolynomialCaseCards, SetTheCasesSideBySide) {
  // With c = -1 the roots are 1 and -1; with c = 0 the double root 0 counts once; with c = 3/2 the
  // square would have to be negative, so no real root exists. The middle snapshot also changes the
  // domain, which the card text must name.
  const std::vector<Snapshot> snapshots{polynomial_snapshot("x^2 + c", q("-1")),
                                        polynomial_snapshot("x^2 + c", q("0"), Domain::Complex),
                                        polynomial_snapshot("x^2 + c", q("3", "2"))};
  const std::vector<GuideCase> cases{polynomial_guide_case("current", snapshots[0]),
                                     polynomial_guide_case("case2", snapshots[1]),
                                     polynomial_guide_case("case3", snapshots[2])};
  // The function takes pointers, so the cases are held in a vector that outlives the call and does
  // not grow after this line.
  const std::vector<const GuideCase*> selected{&cases[0], &cases[1], &cases[2]};
  auto cards = polynomial_case_cards(selected);
  ASSERT_TRUE(cards.has_value());
  ASSERT_EQ(cards->size(), 3u);
  struct Expected {
    std::string latex;
    std::string text;
    std::string prerequisite;
  };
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
    // The evidence is derived again from the same snapshot, so this checks that the card carries
    // it unchanged, without spelling out its content.
    EXPECT_EQ(card.evidence, polynomial_root_evidence(snapshots[k]).value_or(nullptr));
  }
}

TEST(PolynomialCaseCards, ADefinitionWithoutCSaysTheCasesCoincide) {
  // The snapshot still has a value for c although the polynomial does not use it. The text reports
  // the independence, while the prerequisite goes on naming c = 4.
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
  // The null revision makes the snapshot unreadable. The good case stands first in the list, so
  // its card is already built when the error comes and must be dropped with the rest.
  const GuideCase unread{"case2", "broken", {{"revision", nullptr}}, std::nullopt};
  const std::vector<const GuideCase*> cases{&good, &unread};
  auto cards = polynomial_case_cards(cases);
  ASSERT_FALSE(cards.has_value());
  EXPECT_EQ(cards.error(), invalid_data_error());
}

}  // namespace
}  // namespace kelvra::app::guide_helpers_test
