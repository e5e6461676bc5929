#include "app/json/math_json.h"

#include <gtest/gtest.h>

#include "core/json/codec_value.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::app::math_json_test {
namespace {

core::BoundedRational q(std::string_view numerator, std::string_view denominator = "1") {
  return core::rational_from_parts(numerator, denominator).value();
}

TEST(MathJson, MathRevisionLeavesOutItsLaterOptionalsAndNullsTheFirstTwo) {
  const MathRevision first{"m-1",    std::nullopt, std::nullopt,       "x^2+c", std::nullopt, std::nullopt,
                           std::nullopt, q("3", "4"), core::Domain::Real, "accept", std::nullopt};
  EXPECT_EQ(wire_write_math_revision_json(first).value(),
            R"({"id":"m-1","parentId":null,"candidateId":null,"expression":"x^2+c",)"
            R"("parameter":{"numerator":"3","denominator":"4"},"domain":"real","reason":"accept"})");

  const MathRevision full{"m-2", "m-1", "c-1", "x^2+c", "x^2 + c", "polynomial-v1", q("-1"), q("0"),
                          core::Domain::Complex, "parameter", "2024-05-06T07:08:09.000Z"};
  const std::string text = wire_write_math_revision_json(full).value();
  EXPECT_EQ(text, R"({"id":"m-2","parentId":"m-1","candidateId":"c-1","expression":"x^2+c","acceptedInput":"x^2 + c",)"
                  R"("inputProfile":"polynomial-v1","evaluationArgument":{"numerator":"-1","denominator":"1"},)"
                  R"("parameter":{"numerator":"0","denominator":"1"},"domain":"complex","reason":"parameter",)"
                  R"("createdAt":"2024-05-06T07:08:09.000Z"})");
  EXPECT_EQ(core::print_json_value(wire_write_math_revision_value(full)),
            R"({"acceptedInput":"x^2 + c","candidateId":"c-1","createdAt":"2024-05-06T07:08:09.000Z",)"
            R"("domain":"complex","evaluationArgument":{"denominator":"1","numerator":"-1"},"expression":"x^2+c",)"
            R"("id":"m-2","inputProfile":"polynomial-v1","parameter":{"denominator":"1","numerator":"0"},)"
            R"("parentId":"m-1","reason":"parameter"})");
  EXPECT_EQ(core::read_json_text<MathRevision>(text).value(), full);
  EXPECT_EQ(core::read_json_value<MathRevision>(wire_write_math_revision_value(first)).value(), first);

  const Evaluation evaluation{q("2"), q("-7", "2")};
  EXPECT_EQ(wire_write_evaluation_json(evaluation).value(),
            R"({"argument":{"numerator":"2","denominator":"1"},"value":{"numerator":"-7","denominator":"2"}})");
  EXPECT_EQ(core::read_json_text<Evaluation>(wire_write_evaluation_json(evaluation).value()).value(), evaluation);
}

TEST(MathJson, ReviewAndPreviewHoldTheResultAndNullAbsentParts) {
  ExpressionReview review;
  review.expression = "x^2+c";
  review.input_profile = "polynomial-v1";
  review.statements = {input_statement::Parameter{"c = 1/2", "c", q("1", "2")},
                       input_statement::Polynomial{"x^2+c", "x^2+c"},
                       input_statement::Evaluation{"x = 3", "x", q("3")}};
  const nlohmann::json value = wire_write_expression_review_value(review);
  std::string keys;
  for (const auto& [key, member] : value.items()) keys += key + ",";
  EXPECT_EQ(keys, "evaluation,expression,inputProfile,proposedEvaluationArgument,proposedParameter,result,statements,");
  EXPECT_TRUE(value.at("proposedParameter").is_null());
  EXPECT_TRUE(value.at("evaluation").is_null());
  EXPECT_EQ(core::print_json_value(value.at("statements").at(0)),
            R"({"kind":"parameter","name":"c","text":"c = 1/2","value":{"denominator":"2","numerator":"1"}})");
  EXPECT_EQ(core::write_json_text(review.statements[0]).value(),
            R"({"kind":"parameter","text":"c = 1/2","name":"c","value":{"numerator":"1","denominator":"2"}})");
  EXPECT_EQ(core::read_json_value<ExpressionReview>(value).value(), review);

  const MathPreview preview{"m-1", core::MathResult{}, Evaluation{q("1"), q("1")}};
  const nlohmann::json preview_value = wire_write_math_preview_value(preview);
  EXPECT_EQ(core::print_json_value(preview_value.at("evaluation")),
            R"({"argument":{"denominator":"1","numerator":"1"},"value":{"denominator":"1","numerator":"1"}})");
  EXPECT_EQ(preview_value.at("mathRevisionId"), "m-1");
  EXPECT_EQ(core::read_json_value<MathPreview>(preview_value).value(), preview);
}

TEST(MathJson, SweepOfTheDeclarations) {
  using core::test_support::sweep_json_record;
  const nlohmann::json r{{"numerator", "1"}, {"denominator", "3"}};
  sweep_json_record<MathRevision>({{"id", "m"},
                                   {"parentId", "p"},
                                   {"candidateId", "c"},
                                   {"expression", "e"},
                                   {"acceptedInput", "a"},
                                   {"inputProfile", "i"},
                                   {"evaluationArgument", r},
                                   {"parameter", r},
                                   {"domain", "complex"},
                                   {"reason", "accept"},
                                   {"createdAt", "t"}});
  const nlohmann::json evaluation{{"argument", r}, {"value", r}};
  sweep_json_record<Evaluation>(evaluation);
  const nlohmann::json result = core::write_json_value(core::MathResult{});
  sweep_json_record<MathPreview>({{"mathRevisionId", "m"}, {"result", result}, {"evaluation", evaluation}});
  sweep_json_record<ExpressionReview>({{"expression", "e"},
                                       {"proposedParameter", r},
                                       {"inputProfile", "p"},
                                       {"statements", {{{"kind", "polynomial"}, {"text", "t"}, {"expression", "e"}}}},
                                       {"proposedEvaluationArgument", r},
                                       {"evaluation", evaluation},
                                       {"result", result}});
}

TEST(MathJson, EquationSolutionIsOneSortedValueWithEveryMember) {
  core::MathResult result;
  result.fragment = "x-2";
  result.expression = "x-2";
  result.degree = 1;
  const std::string result_text = core::print_json_value(core::wire_write_math_result_value(result));

  EquationSolution bare{"s:x", "x", "pt", result, std::nullopt, std::nullopt, std::nullopt, nlohmann::json(), {}};
  EXPECT_EQ(core::print_json_value(wire_write_equation_solution_value(bare)),
            R"({"evaluation":null,"exactSolutions":null,"left":null,"notation":"pt","result":)" + result_text +
                R"(,"right":null,"targetName":"x","targetSymbolId":"s:x","verification":[]})");

  EquationSolution full = bare;
  full.left = result;
  full.right = core::MathResult{};
  full.evaluation = q("-7", "2");
  full.exact_solutions = nlohmann::json{{"kind", "finite"}, {"values", {"2"}}};
  full.verification = {"x = 2", "2 - 2 = 0"};
  const nlohmann::json value = wire_write_equation_solution_value(full);
  EXPECT_EQ(core::print_json_value(value.at("evaluation")), R"({"denominator":"2","numerator":"-7"})");
  EXPECT_EQ(core::print_json_value(value.at("exactSolutions")), R"({"kind":"finite","values":["2"]})");
  EXPECT_EQ(core::print_json_value(value.at("left")), result_text);
  EXPECT_EQ(value.at("verification"), nlohmann::json({"x = 2", "2 - 2 = 0"}));
  EXPECT_EQ(core::read_json_value<EquationSolution>(value).value(), full);
}

}  // namespace
}  // namespace kelvra::app::math_json_test
