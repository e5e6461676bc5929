#include "core/functions/level_roots.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/functions/function_builders.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/function_latex.h"
#include "core/functions/testing/exact_values.h"
#include "core/functions/testing/read_values.h"

namespace kelvra::core::level_roots_test {
namespace {

using namespace kelvra::core::testing;

FunctionSpec level_spec(FunctionExpr body, std::string_view declared) {
  return FunctionSpec{.kind = "functionSpec",
                      .name = "f",
                      .argument = "x",
                      .body = std::move(body),
                      .domain = fx_read_domain(declared),
                      .codomain = domain_whole_line()};
}

// "set: v1; v2" with the values in LaTeX, then " on <domain>" when the
// answer names one and " [part | part]" for the parts of a piecewise body;
// or "code: message". Every answer must say it is complete.
std::string answer_text(const nlohmann::json& answer) {
  EXPECT_EQ(answer.at("complete"), true) << answer.dump();
  std::string text = answer.at("set").get<std::string>();
  if (answer.contains("values")) {
    text += ":";
    const char* separator = " ";
    for (const auto& value : answer.at("values")) {
      auto root = wire_read_function_expr(value);
      EXPECT_TRUE(root.has_value()) << value.dump();
      text += separator + (root ? functions_format_latex(*root) : std::string("?"));
      separator = "; ";
    }
  }
  if (answer.contains("domain")) {
    auto domain = wire_read_real_domain_value(answer.at("domain"));
    EXPECT_TRUE(domain.has_value()) << answer.dump();
    text += " on " + (domain ? domain_format_latex(*domain) : std::string("?"));
  }
  if (answer.contains("parts")) {
    text += " [";
    const char* separator = "";
    for (const auto& part : answer.at("parts")) {
      text += separator + answer_text(part);
      separator = " | ";
    }
    text += "]";
  }
  return text;
}

std::string roots_text(const MathOutcome<nlohmann::json>& answer) {
  if (!answer) return answer.error().code + ": " + answer.error().message;
  return answer_text(*answer);
}

// f(x) = body on the declared domain, solved for the level in the window.
struct LevelRootsCase {
  const char* body;
  const char* declared;
  const char* level;
  const char* window;
  std::string expected;
};

void expect_level_roots(const std::vector<LevelRootsCase>& cases) {
  for (const auto& test : cases) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(roots_text(functions_exact_roots(level_spec(fx_read(test.body), test.declared), {}, fx_read(test.level),
                                               fx_read_domain(test.window), budget)),
              test.expected)
        << test.body << " = " << test.level << " on " << test.window;
  }
}

TEST(FunctionsExactRoots, ResidualOfDegreeAtMostTwo) {
  expect_level_roots({
      {"x/x", "R", "1", "[-1,1]", "domainWindow: on [-1,1]\\setminus\\{0\\}"},
      // The double root 1 of the residual is where the body is undefined.
      {"(x^2-1)/(x-1)", "R", "2", "[-3,3]", "empty:"},
      {"(x^2-1)/(x-1)", "R", "3", "[-3,3]", "finite: 2"},
      // The "−√Δ" root first: ascending for x² − 2, descending for 2 − x².
      {"x^2-2", "R", "0", "[-2,2]", "finite: -1 \\cdot \\sqrt{2}; \\sqrt{2}"},
      {"2-x^2", "R", "0", "[-2,2]", "finite: \\sqrt{2}; -1 \\cdot \\sqrt{2}"},
      {"x^2-2", "[0,inf)", "0", "[-2,2]", "finite: \\sqrt{2}"},
      {"3x+1", "R", "7", "[0,5]\\{2}", "empty:"},
      {"x^2+1", "R", "0", "[-2,2]", "empty:"},
      // A constant residual the folding leaves as log 9 / 2 − log 3 is not
      // read as "no root".
      {"log(9)/2+0*x", "R", "log(3)", "[-2,2]",
       "comparison_unavailable: The constant coefficient's sign is unresolved."},
      {"3+0*x", "R", "3", "[-2,2]", "domainWindow: on [-2,2]"},
      {"3+0*x", "R", "4", "[-2,2]", "empty:"},
      {"1/x+1/x", "R", "1", "[-5,5]", "finite: 2"},
  });
}

TEST(FunctionsExactRoots, AdmittedShapes) {
  expect_level_roots({
      {"sin(x)", "R", "1/2", "[0,2*pi]", "finite: \\frac{1}{6} \\cdot \\pi; \\frac{5}{6} \\cdot \\pi"},
      {"tan(x)", "R except period(pi/2,pi)", "0", "[-10,10]",
       "finite: -3 \\cdot \\pi; -2 \\cdot \\pi; -1 \\cdot \\pi; 0; \\pi; 2 \\cdot \\pi; 3 \\cdot \\pi"},
      {"log(x)", "(0,inf)", "1", "[1,3]", "finite: e"},
      // acos 1 and −acos 1 coincide: each root once.
      {"cos(x)", "R", "1", "[-1,7]", "finite: 0; 2 \\cdot \\pi"},
      {"sin(x)", "R", "2", "[0,10]", "empty:"},
      {"exp(x)", "R", "-1", "[0,10]", "empty:"},
      {"2^x", "R", "8", "[0,10]", "finite: 3"},
      {"sqrt(x)", "[0,inf)", "3", "[0,10]", "finite: 9"},
      {"asin(x)", "[-1,1]", "1/2", "[-1,1]", "roots_unavailable: This function has no admitted exact level procedure."},
      {"sin(x)", "R", "0", "[0,450]", "root_limit: The window contains more than 64 possible roots."},
      {"sin(x)", "R", "0", "[0,1000]", "computation_limit: The exact branch enumeration exceeds its bounded window."},
      {"0*log(x)+3", "(0,10]", "3", "[1,20]", "domainWindow: on [1,10]"},
      {"0*log(x)+3", "(0,10]", "4", "[1,20]", "empty: on [1,10]"},
      {"0*log(x)+3", "R", "3", "[1,20]",
       "roots_unavailable: Establish the original expression domain for this constant transformation."},
      {"sin(x)*sqrt(x)", "R", "0", "[0,1]",
       "roots_unavailable: This composition has no admitted exact level procedure."},
  });
}

// Which keys each kind of answer carries, and what a listed root was checked
// against.
TEST(FunctionsExactRoots, AnswerKeysAndVerification) {
  const struct {
    const char* body;
    const char* level;
    std::string expected;
  } cases[] = {
      {"x^2-2", "0",
       "complete set values verification window: Exact polynomial residual; original denominator and domain "
       "conditions checked."},
      {"sin(x)", "1/2",
       "complete set values verification window: Each retained root satisfies the original function and the "
       "explicit window."},
      {"x/x", "1", "complete domain set values window"},
      {"sin(x)", "3", "complete set values window"},
  };
  for (const auto& test : cases) {
    ComputationBudget budget = start_computation_budget();
    const auto answer = functions_exact_roots(level_spec(fx_read(test.body), "R"), {}, fx_read(test.level),
                                              fx_read_domain("[-2,2]"), budget);
    ASSERT_TRUE(answer.has_value()) << answer.error().message;
    std::string keys;
    for (const auto& [key, value] : answer->items()) keys += (keys.empty() ? "" : " ") + key;
    if (answer->contains("verification")) keys += ": " + answer->at("verification").get<std::string>();
    EXPECT_EQ(keys, test.expected) << test.body;
    EXPECT_EQ(answer->at("window"), wire_write_real_domain_value(fx_read_domain("[-2,2]"))) << test.body;
  }
}

TEST(FunctionsExactRoots, Windows) {
  expect_level_roots({
      {"x", "[0,10]", "0", "[-2,-1];[1,2]",
       "window_required: Choose one finite input window for a complete root list."},
      {"x", "[0,10]", "0", "[0,inf)", "window_required: Choose one finite input window for a complete root list."},
      // Nothing to search: the level is never read, so an unbound one is no failure.
      {"x", "[0,10]", "a", "[20,30]", "empty:"},
      {"x", "[0,10]", "a", "[0,1]", "missing_input: Supply a value for a."},
  });
}

TEST(FunctionsExactRoots, PiecewiseBodySplitsByPieceAndInterval) {
  const auto piece = [](std::string_view value, std::string_view domain) {
    return Piece{"x", fx_read_domain(domain), Box<FunctionExpr>(fx_read(value))};
  };
  const FunctionExpr body = function_expr::Piecewise{{
      piece("x", "[-10,-5]"),
      piece("x^2-1", "[-3,-1];[1,3]"),
      piece("x", "(-1,1)"),
  }};
  ComputationBudget budget = start_computation_budget();
  EXPECT_EQ(roots_text(functions_exact_roots(level_spec(body, "R"), {}, fx_num(0), fx_read_domain("[-2,2]"), budget)),
            "piecewise [finite: -1 | finite: 1 | finite: 0]");
}

// The exact comparison has no enclosure of a logarithm: log 2 cannot be
// ordered against the root π/6 of sin x = 1/2, log 3 not against the window
// end 2, and log 9 / 2 not against log 3. Each would lose a root, or a whole
// domain of roots, if taken as a no.
TEST(FunctionsExactRoots, UnresolvedOrdersFailRatherThanClaimACompleteList) {
  expect_level_roots({
      {"sin(x)", "R\\{log(2)}", "1/2", "[1/2,2]",
       "membership_unavailable: Exact domain membership is unresolved for this input."},
      {"exp(x)", "R", "3", "[1/2,2]", "comparison_unavailable: A root's exact window membership is unresolved."},
      {"exp(0*x+log(9)/2)", "R", "3", "[1/2,2]",
       "comparison_unavailable: The constant value's order against the level is unresolved."},
      {"0*log(x)+log(9)/2", "(0,10]", "log(3)", "[1/2,2]",
       "comparison_unavailable: The constant value's order against the level is unresolved."},
  });
}

}  // namespace
}  // namespace kelvra::core::level_roots_test
