#include "app/marking/derivative_pass.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/testing/written_line_list.h"
#include "core/json/codec_value.h"

namespace kelvra::app::derivative_pass_test {
namespace {

const core::Notation& working_notation() { return core::lookup_notation("pt"); }

std::string residual_text(const WitnessSide& side) {
  if (side.undefined) return "undefined";
  if (side.residual->is_null()) return "null";
  return side.residual->at("numerator").get<std::string>() + "/" + side.residual->at("denominator").get<std::string>();
}

std::string finding_summary(const DerivativeFinding& finding) {
  if (std::holds_alternative<derivative_finding::Right>(finding)) return "right";
  if (const auto* reason = std::get_if<derivative_finding::Reason>(&finding)) return "reason " + reason->code;
  const auto& differs = std::get<derivative_finding::Differs>(finding);
  std::string text = "wrong";
  if (differs.slip) text += " " + (*differs.slip)->at("kind").get<std::string>();
  const WitnessReport& witness = differs.witness;
  if (witness.symbol.empty()) return text + " at no point";
  return text + " at " + witness.symbol + "=" + witness.value->at("numerator").get<std::string>() + ": " +
         residual_text(witness.above) + " against " + residual_text(witness.here);
}

// What the pass leaves for one line, in one text: its finding, "restated"
// and the worked-out text when the line was rewritten, "-" for a line left
// as it was.
std::string line_summary(const DerivativeLines& pass, const std::vector<WrittenLine>& input, std::size_t index) {
  std::vector<std::string> parts;
  if (const auto found = pass.findings.find(index); found != pass.findings.end()) {
    parts.push_back(finding_summary(found->second));
  }
  if (pass.restated.contains(index)) parts.emplace_back("restated");
  if (pass.lines[index].text != input[index].text) parts.push_back("as " + pass.lines[index].text);
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text.empty() ? "-" : text;
}

struct WorkingCase {
  std::vector<std::string_view> lines;
  std::optional<std::string_view> answer;
  std::vector<std::string_view> expected;
};

TEST(DerivativePass, JudgesTheLinesThatStateADerivative) {
  const WorkingCase cases[] = {
      {{"f(x) = x^2", "f'(x) = 2x"}, std::nullopt, {"-", "right"}},
      // The wrong rule is named, and the point shows both derivatives.
      {{"f(x) = x³", "f′(x) = 3x³"}, std::nullopt, {"-", "wrong power-exponent-kept at x=-1: 3/1 against -3/1"}},
      {{"f(x) = 1/x", "f'(x) = 1/x^2"},
       std::nullopt,
       {"-", "wrong quotient-rule-order at x=1: -1/1 against 1/1"}},
      // No wrong rule gives 2x + 1: no slip, only the witness.
      {{"f(x) = x^2", "f'(x) = 2x + 1"}, std::nullopt, {"-", "wrong at x=0: 0/1 against 1/1"}},
      // A line beginning with "=" continues the judged claim above it; any
      // other line ends the chain.
      {{"f(x) = x^2 + 1", "f'(x) = 2·x + 0", "= 2x", "= 5"},
       std::nullopt,
       {"-", "right", "right", "restated; as 2x=5"}},
      {{"x = 2", "= 5"}, std::nullopt, {"-", "-"}},
      {{"f(x) = x^2", "f'(x) = = 2x", "= 2x"}, std::nullopt, {"-", "-", "-"}},
      // A function of the exercise's answer is in force from the first line.
      {{"f'(x) = 2x"}, "f(x) = x^2 + 1", {"right"}},
      {{"y' = 2x"}, std::nullopt, {"reason needs_context"}},
      // A derivative equal to a number is worked out and handed on.
      {{"y = x^2", "y' = 2"}, std::nullopt, {"-", "restated; as 2x=2"}},
      // The lines after the last derivative are left as they are.
      {{"y = x^2", "y' = 2", "x = 1", "2x = 2"}, std::nullopt, {"-", "restated; as 2x=2", "-", "-"}},
      {{"(x^3)'"}, std::nullopt, {"as 3x^2"}},
      // With d( in the working, differentials are read as such: a dx left
      // after working out cannot be judged, and dy = … is a judged claim.
      {{"y = x^2", "d(y) = 2x dx", "y' dx = 2"}, std::nullopt, {"-", "right", "reason needs_context"}},
      {{"y = x^2", "d(y) = 2x dx", "dy = 3x dx"}, std::nullopt, {"-", "right", "wrong at no point"}},
      // Without it, dx is a product of letters, and dy = 2x dx does not read.
      {{"y = x^2", "y' dx = 2"}, std::nullopt, {"-", "as 2xdx=2"}},
      {{"y = x^2", "dy = 2x dx"}, std::nullopt, {"-", "-"}},
  };
  for (const WorkingCase& c : cases) {
    const std::vector<WrittenLine> lines = testing::written_lines(c.lines);
    const DerivativeLines pass = prepare_derivative_lines(lines, c.answer, working_notation());
    ASSERT_EQ(pass.lines.size(), lines.size());
    for (std::size_t index = 0; index < lines.size(); ++index) {
      EXPECT_EQ(line_summary(pass, lines, index), c.expected[index]) << c.lines[index] << " (line " << index << ")";
      EXPECT_EQ(pass.lines[index].joined, lines[index].joined);
    }
  }
}

TEST(DerivativePass, StopsAtTheLineLimit) {
  std::vector<std::string_view> texts{"f(x) = x^2"};
  while (texts.size() < kMarkerLineLimit - 1) texts.push_back("2 + 3");
  texts.push_back("f'(x) = 3x");
  texts.push_back("f'(x) = 3x");
  std::vector<WrittenLine> lines = testing::written_lines(texts);
  lines.back().reading_problem = "unreadable";
  lines.back().joined = true;

  const DerivativeLines pass = prepare_derivative_lines(lines, std::nullopt, working_notation());
  EXPECT_EQ(pass.lines, lines);
  EXPECT_EQ(pass.findings.size(), 1u);
  EXPECT_TRUE(pass.findings.contains(kMarkerLineLimit - 1));
}

TEST(DerivativePass, AWrongClaimGivesAWrongVerdictWithItsSlipAndWitness) {
  const DerivativeLines pass =
      prepare_derivative_lines(testing::written_lines({"f(x) = x³", "f′(x) = 3x³"}), std::nullopt, working_notation());
  const LineVerdict verdict = verdict_from_derivative_finding(pass.findings.at(1));
  EXPECT_EQ(verdict.verdict, "wrong");
  EXPECT_TRUE(verdict.derivative);
  EXPECT_EQ(verdict.code, std::nullopt);
  EXPECT_EQ(verdict.slip, nlohmann::json::parse(R"({"kind": "power-exponent-kept", "right": "3x^2",
      "values": {"function": "x^3", "right": "3x^2", "wrong": "3x^3"}})"));
  ASSERT_TRUE(verdict.witness);
  EXPECT_EQ(core::write_json_value(*verdict.witness), nlohmann::json::parse(R"({
      "symbol": "x", "value": {"numerator": "-1", "denominator": "1"},
      "above": {"left": null, "right": null, "residual": {"numerator": "3", "denominator": "1"}},
      "here": {"left": null, "right": null, "residual": {"numerator": "-3", "denominator": "1"}},
      "derived": "x^3", "derivative": "3x^2"})"));
}

TEST(DerivativePass, RightAndUnjudgedFindingsGiveTheirVerdicts) {
  const LineVerdict right = verdict_from_derivative_finding(derivative_finding::Right{});
  EXPECT_EQ(right.verdict, "ok");
  EXPECT_TRUE(right.derivative);
  EXPECT_FALSE(right.witness);
  EXPECT_TRUE(right.slip->is_null());

  const LineVerdict reason = verdict_from_derivative_finding(derivative_finding::Reason{"computation_limit"});
  EXPECT_EQ(reason.verdict, "unjudged");
  EXPECT_EQ(reason.code, "computation_limit");
  EXPECT_TRUE(reason.derivative);

  const LineVerdict no_slip = verdict_from_derivative_finding(derivative_finding::Differs{});
  EXPECT_EQ(no_slip.verdict, "wrong");
  EXPECT_TRUE(no_slip.slip->is_null());
  EXPECT_TRUE(no_slip.witness);
}

}  // namespace
}  // namespace kelvra::app::derivative_pass_test
