#include "core/sequences/term_result.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/format.h"

namespace kelvra::core {
namespace {

TEST(SequenceTermResult, ValuesAndStatuses) {
  EXPECT_EQ(print_json_value(sequences_write_term_result(rational_from_parts("-1", "2").value())),
            R"({"approximation":-0.5,"latex":"-\\frac{1}{2}","status":"exact",)"
            R"("value":{"denominator":"2","numerator":"-1"}})");
  EXPECT_EQ(print_json_value(sequences_write_term_result(
                std::unexpected(math_error_with_code("canceled", "The calculation was canceled.")))),
            R"({"diagnostic":{"code":"canceled","message":"The calculation was canceled."},"status":"canceled"})");
  const std::pair<std::string_view, std::string_view> statuses[] = {
      {"missing_input", "missingInput"},   {"outside_domain", "outsideDomain"},
      {"expression_limit", "limitExceeded"}, {"computation_limit", "limitExceeded"},
      {"undefined_expression", "undefined"}, {"invalid_expression", "unavailable"},
  };
  for (const auto& [code, status] : statuses) {
    const auto written = sequences_write_term_result(std::unexpected(math_error_with_code(code, "m")));
    EXPECT_EQ(written["status"], status);
    EXPECT_EQ(written["diagnostic"]["code"], code);
  }
}

}  // namespace
}  // namespace kelvra::core
