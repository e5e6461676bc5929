/*
 * Checks how a term's outcome is written as JSON and which parameter names are found in an
 * expression. A success carries the value, an approximation and LaTeX under one status, while a
 * failure carries its diagnostic and a status chosen from the error code. The second test walks a
 * tree that has parameters in many kinds of node.
 */
#include "core/sequences/term_result.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/format.h"

namespace kelvra::core::term_result_test {
namespace {

TEST(SequenceTermResult, ValuesAndStatuses) {
  EXPECT_EQ(print_json_value(sequences_write_term_result(rational_from_parts("-1", "2").value())),
            R"({"approximation":-0.5,"latex":"-\\frac{1}{2}","status":"exact",)"
            R"("value":{"denominator":"2","numerator":"-1"}})");
  EXPECT_EQ(print_json_value(sequences_write_term_result(
                std::unexpected(math_error_with_code("canceled", "The calculation was canceled.")))),
            R"({"diagnostic":{"code":"canceled","message":"The calculation was canceled."},"status":"canceled"})");
  // Two limit codes share one status, so only the diagnostic still tells them apart; that is why
  // the loop checks both fields.
  const std::pair<std::string_view, std::string_view> statuses[] = {
      {"missing_input", "missingInput"},   {"outside_domain", "outsideDomain"},
      {"expression_limit", "limitExceeded"}, {"computation_limit", "limitExceeded"},
      {"undefined_expression", "undefined"}, {"invalid_expression", "unavailable"},
  };
  for (const auto& [code, status] : statuses) {
    const auto written = sequences_write_term_result(std::unexpected(math_error_with_code(code, "m")));
    EXPECT_EQ((*written)["status"], status);
    EXPECT_EQ((*written)["diagnostic"]["code"], code);
  }
}

TEST(SequenceParameterNames, EveryParameterOnceInByteOrder) {
  using namespace sequence_expr;
  const SequenceExpr r = Parameter{"r"};
  // a·r^(n-1) + b/r - (-Z) with the previous term: every branch is searched.
  const SequenceExpr body =
      Add{Multiply{Parameter{"a"}, IntegerPower{r, Add{Index{"n"}, Negate{Rational{rational_one()}}}}},
          Add{Divide{Parameter{"b"}, r}, Negate{Negate{Add{Parameter{"Z"}, Previous{1}}}}}};
  // "r" occurs twice but is listed once, the index n is not listed, and "Z" precedes "a" because
  // uppercase bytes sort first.
  EXPECT_EQ(sequences_parameter_names(body), (std::set<std::string>{"Z", "a", "b", "r"}));
  EXPECT_EQ(sequences_parameter_names(IntegerPower{Index{"n"}, Parameter{"k"}}), (std::set<std::string>{"k"}));
  EXPECT_TRUE(sequences_parameter_names(Multiply{Index{"n"}, Previous{2}}).empty());
  EXPECT_TRUE(sequences_parameter_names(Rational{rational_zero()}).empty());
}

}  // namespace
}  // namespace kelvra::core::term_result_test
