/*
 * Checks the case evidence, the slip helpers and the error text, mostly with tables of inputs and
 * expected results. Evidence is turned into JSON before it is compared, so the tests fix the exact
 * member names and the empty members too. Many texts use the typographic minus or odd spacing on
 * purpose, since both are ignored in comparisons but kept in the recorded lines.
 */
#include "app/marking/cases_and_roots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/codec_value.h"
#include "core/wire/steps_json.h"

namespace kelvra::app::cases_and_roots_test {
namespace {

// The two notations differ here in the decimal mark of the recorded square: "2,25" against "2.25"
// for the same equation.
const core::Notation& comma_notation() { return core::lookup_notation("pt"); }
const core::Notation& point_notation() { return core::lookup_notation("en"); }

// The texts are pasted into JSON source unescaped, so they must hold no quotation mark or
// backslash.
nlohmann::json roots_evidence(std::string_view square, std::string_view line) {
  return nlohmann::json::parse(R"({"links": [{"does": "roots", "line": ")" + std::string(line) +
                               R"(", "parts": [], "values": {"square": ")" + std::string(square) +
                               R"("}}], "rule": "two-roots", "way": "cases"})");
}

// Without a second text there is just the "factors" link, which is the case where the line writes
// the factor equations themselves.
nlohmann::json factor_links(std::string_view factors, std::optional<std::string_view> each) {
  const auto link = [](std::string_view does, std::string_view line) {
    nlohmann::json value = nlohmann::json::object();
    value["does"] = does;
    value["line"] = line;
    // The empty array and object are made explicitly because a default JSON value is null, which
    // would not equal the evidence's empty members.
    value["parts"] = nlohmann::json::array();
    value["values"] = nlohmann::json::object();
    return value;
  };
  nlohmann::json links = nlohmann::json::array();
  links.push_back(link("factors", factors));
  if (each) links.push_back(link("each", *each));
  return {{"links", links}, {"rule", "zero-product"}, {"way", "cases"}};
}

// The notation is held by reference, so it must outlive the table. An empty expected value means
// that no evidence is built.
struct CasesCase {
  std::string_view before;
  std::string_view cases;
  const core::Notation& notation;
  std::optional<nlohmann::json> expected;
};

TEST(CasesAndRootsEvidence, ReadsTwoRootsAndZeroProducts) {
  // In "2(x − 1)(x + 1) = 0" the number 2 yields no equation. In "0 = x·(x + (1))" the product
  // stands on the right, and the second factor keeps its outer brackets because it has others
  // inside. "x² − 1 = 0" is neither form, although its cases are right.
  const CasesCase table[] = {
      {"x² = 9", "x = 3 ∨ x = −3", comma_notation(), roots_evidence("9", "x = 3 ∨ x = −3")},
      {"x^2 = 2.25", "x = 1,5 ∨ x = −1,5", comma_notation(), roots_evidence("2,25", "x = 1,5 ∨ x = −1,5")},
      {"x^2 = 2.25", "x = 1.5 ∨ x = -1.5", point_notation(), roots_evidence("2.25", "x = 1.5 ∨ x = -1.5")},
      // Not a line of cases.
      {"x² = 9", "x = 3", comma_notation(), std::nullopt},
      {"x² = 9", "x = 3 ∨ −3", comma_notation(), std::nullopt},
      {"x² = 9", "x = 3 ∨ x = y = −3", comma_notation(), std::nullopt},
      // The factor equations written as they are: one link, B as written.
      {"x(x − 1) = 0", "x = 0 ∨ x − 1 = 0", comma_notation(), factor_links("x = 0 ∨ x − 1 = 0", std::nullopt)},
      {"x·(x − 1) = 0", "x=0 ∨ x-1=0", comma_notation(), factor_links("x=0 ∨ x-1=0", std::nullopt)},
      {"(x − 2)·(x + 3) = 0", "x − 2 = 0 ∨ x + 3 = 0", comma_notation(),
       factor_links("x − 2 = 0 ∨ x + 3 = 0", std::nullopt)},
      // Each factor solved: the factor equations, then B.
      {"(x − 1)(x + 1) = 0", "x = 1 ∨ x = −1", comma_notation(),
       factor_links("x − 1=0 ∨ x + 1=0", "x = 1 ∨ x = −1")},
      // A number factor is no case.
      {"2(x − 1)(x + 1) = 0", "x = 1 ∨ x = −1", comma_notation(),
       factor_links("x − 1=0 ∨ x + 1=0", "x = 1 ∨ x = −1")},
      {"0 = x·(x + (1))", "x = 0 ∨ x = −1", comma_notation(), factor_links("x=0 ∨ (x + (1))=0", "x = 0 ∨ x = −1")},
      // Neither a square of a letter nor a product.
      {"x² − 1 = 0", "x = 1 ∨ x = −1", comma_notation(), std::nullopt},
      {"x² = a", "x = 1 ∨ x = −1", comma_notation(), std::nullopt},
  };
  for (const CasesCase& c : table) {
    const std::optional<core::StepChain> evidence = cases_step_evidence(c.before, c.cases, c.notation);
    // An absent result stays an empty optional, so it equals an empty expectation and a failed row
    // prints both of its lines.
    const std::optional<nlohmann::json> written =
        evidence ? std::optional<nlohmann::json>(core::write_json_value(*evidence)) : std::nullopt;
    EXPECT_EQ(written, c.expected) << c.before << " / " << c.cases;
  }
}

TEST(CasesAndRootsEvidence, FactorEquations) {
  // White space is trimmed both outside and inside the removed brackets.
  EXPECT_EQ(factor_equation_text(" ( x − 2 ) "), "x − 2=0");
  EXPECT_EQ(factor_equation_text("x"), "x=0");
  EXPECT_EQ(factor_equation_text("(x + (1))"), "(x + (1))=0");
  // The first and last characters are brackets, but they belong to different groups, so nothing is
  // removed.
  EXPECT_EQ(factor_equation_text("(x)(y)"), "(x)(y)=0");
}

struct SlipCase {
  std::string_view slip;
  bool expected;
};

TEST(CasesAndRootsSlip, NegativeRootLost) {
  // The blank kept root and the kept root given as the number 3 both count as not negative. A lost
  // root given as the number -3 is not text, so that slip is refused. The last row is an array,
  // which has no "kind" to read.
  const SlipCase cases[] = {
      {R"({"kind": "root-lost", "values": {"lost": "−3", "kept": "3"}})", true},
      {R"({"kind": "root-lost", "values": {"lost": "  -3", "kept": " "}})", true},
      {R"({"kind": "root-lost", "values": {"lost": "-3"}})", true},
      {R"({"kind": "root-lost", "values": {"lost": "-3", "kept": 3}})", true},
      {R"({"kind": "root-lost", "values": {"lost": "3", "kept": "-3"}})", false},
      {R"({"kind": "root-lost", "values": {"lost": "-3", "kept": " −1"}})", false},
      {R"({"kind": "root-lost", "values": {"lost": -3}})", false},
      {R"({"kind": "root-lost", "values": "lost"})", false},
      {R"({"kind": "sign-lost", "values": {"lost": "-3"}})", false},
      {R"(["root-lost"])", false},
  };
  for (const SlipCase& c : cases) {
    EXPECT_EQ(is_negative_root_lost_slip(nlohmann::json::parse(c.slip)), c.expected) << c.slip;
  }
}

TEST(CasesAndRootsSlip, DivisionRightAnswer) {
  struct {
    std::string_view quotient;
    std::string_view remainder;
    // Only the exact text "0" drops the remainder; "00" is kept and gives "12, resto 00".
    std::string_view right;
  } const cases[] = {{"12", "0", "12"}, {"12", "3", "12, resto 3"}, {"12", "00", "12, resto 00"}};
  for (const auto& c : cases) {
    // The slip starts with an old "right" to show that it is overwritten, while "kind" must come
    // through unchanged.
    nlohmann::json slip{{"kind", "quotient-zero"}, {"right", "old"}};
    set_division_right_answer(slip, c.quotient, c.remainder);
    EXPECT_EQ(slip["right"], c.right);
    EXPECT_EQ(slip["kind"], "quotient-zero");
  }
  // A slip that is an array must come back as it was, without a member added.
  nlohmann::json not_a_slip = nlohmann::json::array();
  set_division_right_answer(not_a_slip, "12", "0");
  EXPECT_EQ(not_a_slip, nlohmann::json::array());
}

WrittenLine line_of(std::string text) {
  WrittenLine line;
  line.text = std::move(text);
  return line;
}

TEST(CasesAndRootsError, NamesTheLineFromOne) {
  const AppError error =
      marking_inconsistent_error(0, line_of("x = 3"), "established", "refuted");
  EXPECT_EQ(error.code, "marking_inconsistent");
  EXPECT_EQ(error.message, "Line 1 (x = 3) was established when asked and refuted when recorded.");
  // The outcomes are free text put in as given, and an empty line leaves empty brackets.
  EXPECT_EQ(marking_inconsistent_error(41, line_of(""), "a case", "document_limit").message,
            "Line 42 () was a case when asked and document_limit when recorded.");
}

struct PresentCase {
  nlohmann::json first;
  nlohmann::json second;
  nlohmann::json expected;
};

// A first value of zero, false, null, "" or an empty object gives way to the second. When the
// second is an empty array or object, the result is null rather than that empty value; -1 and true
// count as saying something.
TEST(CasesAndRootsPresent, TakesTheFirstValueThatSaysSomething) {
  const PresentCase cases[] = {
      {0, "a", "a"},
      {false, nlohmann::json::array(), nullptr},
      {nullptr, 2.5, 2.5},
      {"x", "y", "x"},
      {"", nlohmann::json::object(), nullptr},
      {0.0, -1, -1},
      {nlohmann::json::object(), {{"k", 1}}, {{"k", 1}}},
      {true, 1, true},
  };
  for (const PresentCase& c : cases) {
    EXPECT_EQ(first_present_value(c.first, c.second), c.expected) << c.first << " / " << c.second;
  }
}

}  // namespace
}  // namespace kelvra::app::cases_and_roots_test
