/*
 * Pins the answers of the function property analysis word for word, by turning each result into
 * text and comparing it with a literal. A test builds a FunctionSpec from short notation,
 * analyze_text runs the analysis on it, and properties_text sends the result through the JSON
 * writer before printing it, so the writer is exercised along with the mathematics. The expected
 * strings therefore break on a changed message or witness as well as on a changed outcome.
 */
#include "core/functions/function_properties.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/functions/function_builders.h"
#include "core/functions/function_latex.h"
#include "core/functions/testing/exact_values.h"
#include "core/functions/testing/read_values.h"
#include "core/json/format.h"
#include "core/wire/functions_json.h"

namespace kelvra::core::function_properties_test {
namespace {

using namespace kelvra::core::testing;

// The bound input is fixed as x, so a body must use x for its variable, while other symbols such
// as a are left to the bindings. Leaving the codomain out means the whole real line.
FunctionSpec properties_spec(FunctionExpr body, std::string_view domain, std::string_view codomain = "R") {
  return FunctionSpec{.kind = "functionSpec",
                      .name = "f",
                      .argument = "x",
                      .body = std::move(body),
                      .domain = fx_read_domain(domain),
                      .codomain = fx_read_domain(codomain)};
}

// The JSON value decides first: a written null gives "null" whatever the optional holds, so a
// domain dropped by the writer no longer matches its expected LaTeX. A "?" means something was
// written for an absent domain; no expected text contains it.
std::string properties_domain_text(const nlohmann::json& written, const std::optional<RealDomain>& domain) {
  if (written.is_null()) return "null";
  return domain ? domain_format_latex(*domain) : "?";
}

// A witness as written, with each rational and pi leaf shortened to its text
// ("-1/2", "pi") so that the tables stay readable.
nlohmann::json properties_short_witness(const nlohmann::json& value) {
  // The object test comes first because value() with a default throws on JSON that is not an
  // object. The empty default lets an object without a kind, such as a whole witness, reach the
  // member loop.
  if (value.is_object() && value.value("kind", "") == "rational") {
    const std::string numerator = value["value"]["numerator"];
    const std::string denominator = value["value"]["denominator"];
    return denominator == "1" ? numerator : numerator + "/" + denominator;
  }
  if (value.is_object() && value.value("kind", "") == "pi") return "pi";
  // Strings and plain numbers stay as they are, so the two remain distinct in the tables: for x^2
  // into (-inf,0] the rational leaf prints as "2" in quotes and the exponent as a bare 2.
  if (!value.is_object()) return value;
  nlohmann::json shortened = nlohmann::json::object();
  for (const auto& [key, member] : value.items()) shortened[key] = properties_short_witness(member);
  return shortened;
}

// The written properties, one line per key in the writer's order: the
// domains in LaTeX (after checking the writer gave null exactly when the
// domain is absent), each decision as "outcome | detail", followed by
// " | witness" when the writer gave one.
std::string properties_text(const MathOutcome<FunctionProperties>& properties) {
  if (!properties) return properties.error().code + ": " + properties.error().message;
  const nlohmann::json written = wire_write_function_properties_value(*properties);
  std::string text;
  // By default nlohmann::json keeps object keys sorted, so the lines come out alphabetically, from
  // codomainInclusion to totality, and the expected texts have to follow that order.
  for (const auto& [key, value] : written.items()) {
    text += key + ": ";
    if (key == "expressionDomain") {
      text += properties_domain_text(value, properties->expression_domain);
    } else if (key == "range") {
      text += properties_domain_text(value, properties->range);
    } else {
      // Any key other than the two domains is taken to be a decision. Its witness must be written
      // even when there is none, as null, because operator[] on a const JSON object requires the
      // key to exist.
      text += value["outcome"].get<std::string>() + " | " + value["detail"].get<std::string>();
      if (!value["witness"].is_null()) text += " | " + print_json_value(properties_short_witness(value["witness"]));
    }
    text += "\n";
  }
  return text;
}

// Starts a new budget for each call, so the work spent on one case cannot use up the allowance of
// the next.
std::string analyze_text(const FunctionSpec& spec, const FunctionBindings& bindings = {}) {
  ComputationBudget budget = start_computation_budget();
  return properties_text(functions_analyze_properties(spec, bindings, budget));
}

TEST(FunctionsProperties, ProbeInputsInOrder) {
  std::string text;
  // One joined string pins the number and order of the probes as well as their form, with
  // multiples of pi kept as products. Witnesses in the tests below, such as 1 and -1 for x^2, are
  // inputs from this list, so changing it can change them.
  for (const FunctionExpr& probe : functions_probe_inputs()) text += exact_shape(probe) + "; ";
  EXPECT_EQ(text, "0; 1; -1; 1/2; (1/6 * pi); (5/6 * pi); (1/2 * pi); (-1/2 * pi); pi; (2 * pi); ");
}

// The decisions do not all depend on one another. For x*sin(x) the range is unavailable, yet
// injectivity is refuted because pi and 2*pi both give 0. They do depend on the domain: x^2 is
// refuted as injective on R, where 1 and -1 both give 1, but is strictly monotone on (0,1).
TEST(FunctionsProperties, BodiesOnTheirDeclaredDomains) {
  // The range is the image of the part of the domain where the body is defined. For sqrt(x) on
  // [-1,4] totality is refuted at -1, yet the range is the image of [0,4], which is [0,2].
  // Likewise ln(x) on [-1,1] is taken over (0,1] and gives (-\infty,0]. For 2x+1 on [0,1] the ends
  // give 1 and 3, so the range [1,3] still fits a codomain of exactly [1,3].
  const struct {
    const char* body;
    const char* domain;
    const char* codomain;
    // The full text for the row, with a newline after the last line too. In these rows a witness,
    // the third part of a line, goes with refuted decisions only.
    std::string expected;
  } cases[] = {
      {"x^2", "R", "R",
       "codomainInclusion: established | The established range is contained in the declared codomain.\n"
       "expressionDomain: \\mathbb{R}\n"
       "injectivity: refuted | Two distinct inputs have the same value. | "
       "{\"first\":\"1\",\"second\":\"-1\",\"value\":\"1\"}\n"
       "range: [0,\\infty)\n"
       "rangeStatus: established | Exact image under the admitted function procedure.\n"
       "totality: established | The expression is defined on the declared domain.\n"},
      {"1/x", "R", "R",
       "codomainInclusion: unavailable | Establish the exact range before checking the codomain.\n"
       "expressionDomain: (-\\infty,\\infty)\\setminus\\{0\\}\n"
       "injectivity: unavailable | An injectivity check is unavailable.\n"
       "range: null\n"
       "rangeStatus: unavailable | This composition has evaluation and graph support; its exact range procedure is "
       "unavailable.\n"
       "totality: refuted | The expression is undefined at an input in the declared domain. | "
       "{\"diagnostic\":{\"code\":\"undefined_expression\",\"message\":\"Division by zero is "
       "undefined.\"},\"input\":\"0\"}\n"},
      {"sqrt(x)", "[-1,4]", "R",
       "codomainInclusion: established | The established range is contained in the declared codomain.\n"
       "expressionDomain: [0,\\infty)\n"
       "injectivity: established | The admitted function is strictly monotone on this domain.\n"
       "range: [0,2]\n"
       "rangeStatus: established | Exact image under the admitted function procedure.\n"
       "totality: refuted | The expression is undefined at an input in the declared domain. | "
       "{\"diagnostic\":{\"code\":\"undefined_expression\",\"message\":\"Square root requires a nonnegative real "
       "argument.\"},\"input\":\"-1\"}\n"},
      {"2x+1", "[0,1]", "R",
       "codomainInclusion: established | The established range is contained in the declared codomain.\n"
       "expressionDomain: \\mathbb{R}\n"
       "injectivity: established | The admitted function is strictly monotone on this domain.\n"
       "range: [1,3]\n"
       "rangeStatus: established | Exact image under the admitted function procedure.\n"
       "totality: established | The expression is defined on the declared domain.\n"},
      {"2x+1", "[0,1]", "[1,3]",
       "codomainInclusion: established | The established range is contained in the declared codomain.\n"
       "expressionDomain: \\mathbb{R}\n"
       "injectivity: established | The admitted function is strictly monotone on this domain.\n"
       "range: [1,3]\n"
       "rangeStatus: established | Exact image under the admitted function procedure.\n"
       "totality: established | The expression is defined on the declared domain.\n"},
      {"x^2", "R", "(-inf,0]",
       "codomainInclusion: refuted | A value lies outside the declared codomain. | "
       "{\"input\":{\"kind\":\"multiply\",\"left\":\"2\",\"right\":\"pi\"},\"value\":{\"base\":{\"kind\":\"multiply\","
       "\"left\":\"2\",\"right\":\"pi\"},\"exponent\":2,\"kind\":\"integerPower\"}}\n"
       "expressionDomain: \\mathbb{R}\n"
       "injectivity: refuted | Two distinct inputs have the same value. | "
       "{\"first\":\"1\",\"second\":\"-1\",\"value\":\"1\"}\n"
       "range: [0,\\infty)\n"
       "rangeStatus: established | Exact image under the admitted function procedure.\n"
       "totality: established | The expression is defined on the declared domain.\n"},
      {"x^2", "(0,1)", "[0,inf)",
       "codomainInclusion: established | The established range is contained in the declared codomain.\n"
       "expressionDomain: \\mathbb{R}\n"
       "injectivity: established | The admitted function is strictly monotone on this domain.\n"
       "range: (0,1)\n"
       "rangeStatus: established | Exact image under the admitted function procedure.\n"
       "totality: established | The expression is defined on the declared domain.\n"},
      {"x^2", "(0,1)", "(0,1/2]",
       "codomainInclusion: unavailable | Establish the exact range before checking the codomain.\n"
       "expressionDomain: \\mathbb{R}\n"
       "injectivity: established | The admitted function is strictly monotone on this domain.\n"
       "range: (0,1)\n"
       "rangeStatus: established | Exact image under the admitted function procedure.\n"
       "totality: established | The expression is defined on the declared domain.\n"},
      {"sin(x)", "R", "R",
       "codomainInclusion: established | The established range is contained in the declared codomain.\n"
       "expressionDomain: \\mathbb{R}\n"
       "injectivity: refuted | Two distinct inputs have the same value. | "
       "{\"first\":\"pi\",\"second\":{\"kind\":\"multiply\",\"left\":\"2\",\"right\":\"pi\"},\"value\":\"0\"}\n"
       "range: [-1,1]\n"
       "rangeStatus: established | Exact image under the admitted function procedure.\n"
       "totality: established | The expression is defined on the declared domain.\n"},
      {"abs(x)", "R", "R",
       "codomainInclusion: established | The established range is contained in the declared codomain.\n"
       "expressionDomain: \\mathbb{R}\n"
       "injectivity: refuted | Two distinct inputs have the same value. | "
       "{\"first\":{\"kind\":\"multiply\",\"left\":\"1/"
       "2\",\"right\":\"pi\"},\"second\":{\"kind\":\"multiply\",\"left\":\"-1/"
       "2\",\"right\":\"pi\"},\"value\":{\"kind\":\"multiply\",\"left\":\"1/2\",\"right\":\"pi\"}}\n"
       "range: [0,\\infty)\n"
       "rangeStatus: established | Exact image under the admitted function procedure.\n"
       "totality: established | The expression is defined on the declared domain.\n"},
      {"x*sin(x)", "R", "R",
       "codomainInclusion: unavailable | Establish the exact range before checking the codomain.\n"
       "expressionDomain: \\mathbb{R}\n"
       "injectivity: refuted | Two distinct inputs have the same value. | "
       "{\"first\":\"pi\",\"second\":{\"kind\":\"multiply\",\"left\":\"2\",\"right\":\"pi\"},\"value\":\"0\"}\n"
       "range: null\n"
       "rangeStatus: unavailable | This composition has evaluation and graph support; its exact range procedure is "
       "unavailable.\n"
       "totality: established | The expression is defined on the declared domain.\n"},
      {"ln(x)", "[-1,1]", "R",
       "codomainInclusion: established | The established range is contained in the declared codomain.\n"
       "expressionDomain: (0,\\infty)\n"
       "injectivity: established | The admitted function is strictly monotone on this domain.\n"
       "range: (-\\infty,0]\n"
       "rangeStatus: established | Exact image under the admitted function procedure.\n"
       "totality: refuted | The expression is undefined at an input in the declared domain. | "
       "{\"diagnostic\":{\"code\":\"undefined_expression\",\"message\":\"The real logarithm requires a positive "
       "argument.\"},\"input\":\"-1\"}\n"},
      {"tan(x)", "R", "R",
       "codomainInclusion: unavailable | Establish the exact range before checking the codomain.\n"
       "expressionDomain: (-\\infty,\\infty)\\setminus\\{\\frac{1}{2} \\cdot \\pi+n(\\pi):n\\in\\mathbb{Z}\\}\n"
       "injectivity: refuted | Two distinct inputs have the same value. | "
       "{\"first\":\"pi\",\"second\":{\"kind\":\"multiply\",\"left\":\"2\",\"right\":\"pi\"},\"value\":\"0\"}\n"
       "range: null\n"
       "rangeStatus: unavailable | This range requires a finite interval decomposition.\n"
       "totality: refuted | The expression is undefined at an input in the declared domain. | "
       "{\"diagnostic\":{\"code\":\"undefined_expression\",\"message\":\"Division by zero is "
       "undefined.\"},\"input\":{\"kind\":\"multiply\",\"left\":\"-1/2\",\"right\":\"pi\"}}\n"},
      {"1/(x-1)", "[0,2]", "R",
       "codomainInclusion: unavailable | Establish the exact range before checking the codomain.\n"
       "expressionDomain: (-\\infty,\\infty)\\setminus\\{1\\}\n"
       "injectivity: unavailable | An injectivity check is unavailable.\n"
       "range: null\n"
       "rangeStatus: unavailable | This composition has evaluation and graph support; its exact range procedure is "
       "unavailable.\n"
       "totality: refuted | The expression is undefined at an input in the declared domain. | "
       "{\"diagnostic\":{\"code\":\"undefined_expression\",\"message\":\"Division by zero is "
       "undefined.\"},\"input\":\"1\"}\n"},
  };
  for (const auto& c : cases) {
    // A failed EXPECT_EQ does not stop the loop, so several rows can fail in one run and the
    // streamed text tells them apart.
    EXPECT_EQ(analyze_text(properties_spec(fx_read(c.body), c.domain, c.codomain)), c.expected)
        << c.body << " on " << c.domain << " into " << c.codomain;
  }
}

TEST(FunctionsProperties, BindingsAreSubstitutedAndPassedOn) {
  // With a bound to 3 the body is 3x, whose values at the ends of [0,1] are 0 and 3. The exact
  // range can only come out as [0,3] if the binding reaches the analysis.
  EXPECT_EQ(analyze_text(properties_spec(fx_mul(fx_sym("a"), fx_sym("x")), "[0,1]"), {{"a", fx_num(3)}}),
            "codomainInclusion: established | The established range is contained in the declared codomain.\n"
            "expressionDomain: \\mathbb{R}\n"
            "injectivity: established | The admitted function is strictly monotone on this domain.\n"
            "range: [0,3]\n"
            "rangeStatus: established | Exact image under the admitted function procedure.\n"
            "totality: established | The expression is defined on the declared domain.\n");
}

TEST(FunctionsProperties, ApproximatePremisesAndEmptyDomain) {
  // A measurement of 1 with absolute precision 1. In the cases below this single leaf makes all
  // four decisions unavailable and leaves both domains null.
  const FunctionExpr measured = function_expr::Approximate{rational_one(), rational_one()};
  // A RealDomain with nothing in it is the empty set. It is assigned over the domain afterwards
  // because properties_spec takes domains as text.
  const RealDomain empty{};
  FunctionSpec approximate_body = properties_spec(fx_add(fx_sym("x"), measured), "R");
  FunctionSpec approximate_binding = properties_spec(fx_mul(fx_sym("a"), fx_sym("x")), "R");
  FunctionSpec empty_domain = properties_spec(fx_read("1/x"), "R");
  empty_domain.domain = empty;
  FunctionSpec approximate_on_empty = approximate_body;
  approximate_on_empty.domain = empty;

  EXPECT_EQ(analyze_text(approximate_body),
            "codomainInclusion: unavailable | Approximate measurements provide numerical results. Exact properties "
            "require exact premises.\n"
            "expressionDomain: null\n"
            "injectivity: unavailable | Approximate measurements provide numerical results. Exact properties require "
            "exact premises.\n"
            "range: null\n"
            "rangeStatus: unavailable | Approximate measurements provide numerical results. Exact properties require "
            "exact premises.\n"
            "totality: unavailable | Approximate measurements provide numerical results. Exact properties require "
            "exact premises.\n");
  // A measurement that arrives through a binding must answer exactly like one written in the body,
  // so looking at the body alone is not enough.
  EXPECT_EQ(analyze_text(approximate_binding, {{"a", measured}}), analyze_text(approximate_body));
  // The measurement takes precedence over the empty domain. If emptiness were decided first, this
  // spec would get the established answers that empty_domain gets below.
  EXPECT_EQ(analyze_text(approximate_on_empty), analyze_text(approximate_body));
  // On an empty domain the claims hold vacuously, so 1/x counts as total although it is undefined
  // at 0. Null and \varnothing differ here: no expression domain is given at all, while the range
  // is given and is empty.
  EXPECT_EQ(analyze_text(empty_domain),
            "codomainInclusion: established | The empty range is contained in every codomain.\n"
            "expressionDomain: null\n"
            "injectivity: established | The empty function is injective.\n"
            "range: \\varnothing\n"
            "rangeStatus: established | The empty function has empty range.\n"
            "totality: established | The function has an empty domain.\n");
}

TEST(FunctionsProperties, Failures) {
  FunctionSpec unnamed = properties_spec(fx_read("x"), "R");
  // A spec without a name fails as a whole, with an error in place of the properties, unlike a
  // body whose decisions are merely unavailable. The name is cleared here because properties_spec
  // sets it to f.
  unnamed.name = "";
  EXPECT_EQ(analyze_text(unnamed), "invalid_function: Choose a function name and bound input.");

  const FunctionSpec square = properties_spec(fx_read("x^2"), "R");
  // analyze_text would start a budget of its own, so this case makes one and raises its cancel
  // flag before the call. The table above answers x^2 on R in full, which leaves the flag as the
  // cause of the error.
  ComputationBudget canceled = start_computation_budget();
  canceled.cancel_flag->store(true);
  EXPECT_EQ(properties_text(functions_analyze_properties(square, {}, canceled)),
            "canceled: The calculation was canceled.");
}

}  // namespace
}  // namespace kelvra::core::function_properties_test
