/*
 * Sends operation requests to a small group of formulas and checks the record that comes back,
 * mostly folded into one short text. connected_group supplies the formulas, request_on names an
 * item, an operation and its arguments, run executes the request under its own budget, and summary
 * reduces the written record to an outcome with a message or result kind. Two tests walk tables of
 * cases along that path; others change the context's assumptions or domain first, or feed a saved
 * result back in for comparison. strip_result_presentation is called directly, without a request.
 */
#include "app/foundation/connected/connected_operations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/connected_groups.h"

namespace kelvra::app::connected_operations_test {
namespace {

using nlohmann::json;
using testing::ConnectedGroupBuilder;

// Neighbouring formulas differ in the one respect a case turns on: quadratic and linear are both
// polynomials but only the first has degree two, reciprocal has a denominator that can vanish, and
// parametric carries k as a second free letter.
ConnectedGroupBuilder connected_group() {
  ConnectedGroupBuilder builder;
  builder.member("fraction", "(x^2 - 1)/(x - 1)")
      .member("relation", "x + 1 = 3")
      .member("quadratic", "x^2 - 5x + 6")
      .member("linear", "2x + 1")
      .member("reciprocal", "1/x")
      .member("square", "(x + 1)^2")
      .member("inequality", "x^2 < 4")
      .member("parametric", "k*x = 2")
      .member("function", "f(t) = 1/t");
  builder.symbols({"x", "k"});
  // Unlike x and k, f is declared with the kind function, so a request that names it as the symbol
  // to solve for is told to choose a scalar.
  builder.symbols({"f"}, "function");
  return builder;
}

json request_on(const ConnectedGroupBuilder& builder, const std::string& item, const std::string& id,
                json arguments = nullptr) {
  // The operation version has to be the integer 1, and members added by the builder are addressed
  // as version "<item>@1". With null arguments the field stays as the builder's request left it.
  json request = builder.request();
  request["operation"] = {{"id", id}, {"version", 1}};
  request["item"] = {{"itemId", item}, {"versionId", item + "@1"}};
  if (!arguments.is_null()) request["arguments"] = std::move(arguments);
  return request;
}

json run(const ConnectedGroupBuilder& builder, const json& request) {
  // A fresh budget for each run keeps the work of one table case from counting against the next.
  core::ComputationBudget budget = core::start_computation_budget();
  auto record = run_connected_operation(builder.workspace, read_connected_operation_request(request), budget);
  // EXPECT is needed here because gtest's ASSERT macros return without a value and so cannot be
  // used in a function that returns json.
  EXPECT_TRUE(record) << (record ? "" : record.error().message);
  return record ? wire_write_connected_operation_record_value(*record) : json();
}

// The outcome, then the diagnostic's message or the result's kind.
std::string summary(const json& record) {
  // A diagnostic object marks a record without a result, so it is looked at before result is
  // indexed. The separators differ too: "unavailable: message" for a diagnostic, "established
  // form" for a result.
  const json& diagnostic = record["diagnostic"];
  if (diagnostic.is_object()) return record["outcome"].get<std::string>() + ": " + diagnostic["message"].get<std::string>();
  return record["outcome"].get<std::string>() + " " + record["result"]["kind"].get<std::string>();
}

const json kTargetX = {{"targetSymbolId", "S:x"}};

TEST(ConnectedOperations, ChooseTheEngineByOperationAndInput) {
  const ConnectedGroupBuilder builder = connected_group();
  // Zero separates the two evaluate cases: x^2 - 5x + 6 has the value 6 there, while 1/x has no
  // value and must be reported as undefined.
  const json at_zero = {{"targetSymbolId", "x"}, {"value", ConnectedGroupBuilder::rational_value(0)}};
  struct Case {
    const char* item;
    const char* operation;
    json arguments;
    std::string summary;
  };
  // Refused operations still yield a record here, so their messages are read from its diagnostic.
  // For the identity cases, (x + 1)^2 expands to x^2 + 2x + 1 and matches the first conclusion;
  // x^2 + 1 differs from it by 2x, which is a refutation, not a failure.
  const Case cases[] = {
      {"quadratic", "factor", kTargetX, "established form"},
      {"quadratic", "complete_square", kTargetX, "established form"},
      {"linear", "complete_square", kTargetX, "unavailable: Completing the square requires a quadratic."},
      {"reciprocal", "factor", kTargetX, "unavailable: This form requires a polynomial."},
      {"reciprocal", "evaluate", at_zero, "unavailable: An original denominator or nonpositive power is undefined."},
      {"quadratic", "evaluate", at_zero, "established expression"},
      // A function's own argument is a target by its id or its name.
      {"function", "evaluate", {{"targetSymbolId", "t"}, {"value", ConnectedGroupBuilder::rational_value(2)}},
       "established expression"},
      {"function", "evaluate", {{"targetSymbolId", "function:bound:t"}, {"value", ConnectedGroupBuilder::rational_value(0)}},
       "unavailable: An original denominator or nonpositive power is undefined."},
      {"square", "compare", {{"conclusion", "x^2 + 2x + 1"}}, "established identity"},
      {"square", "check_identity", {{"conclusion", "x^2 + 1"}}, "refuted identity"},
      {"square", "compare", nullptr, "unavailable: Supply an expression to compare."},
      {"relation", "compare", {{"conclusion", "x"}}, "unavailable: Compare equation solution sets by saving a solve result."},
      {"square", "compare", {{"conclusion", "x = 1"}}, "unavailable: Supply an expression for the operation."},
      {"relation", "solve", kTargetX, "established solutions"},
      {"inequality", "solve", kTargetX, "established intervals"},
      {"quadratic", "solve", kTargetX, "unavailable: Select an equation or inequality."},
      {"relation", "solve", nullptr, "needsContext: Choose the target symbol for this operation."},
      {"relation", "solve", {{"targetSymbolId", "x"}}, "established solutions"},
      {"relation", "solve", {{"targetSymbolId", "f"}}, "unavailable: Choose a scalar target from this group."},
      {"parametric", "solve_symbolic_linear", kTargetX, "established cases"},
      {"inequality", "solve_symbolic_linear", kTargetX, "unavailable: Select a polynomial equation."},
      {"relation", "add_both_sides", {{"term", "-1"}}, "established cases"},
      {"relation", "multiply_both_sides", nullptr, "unavailable: Supply an expression for the transformation."},
      {"relation", "solve_system", nullptr, "unavailable: The notebook command or stored record is invalid."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(summary(run(builder, request_on(builder, c.item, c.operation, c.arguments))), c.summary)
        << c.item << " " << c.operation;
  }
}

TEST(ConnectedOperations, ResolveExplainExpandAndSimplifyAnswerTheNormalisedForm) {
  const ConnectedGroupBuilder builder = connected_group();
  // Cancelling x - 1 turns (x^2 - 1)/(x - 1) into x + 1, but the original is undefined at x = 1.
  // The single condition keeps that exclusion, and resolvedNotation still shows the quotient
  // before cancelling.
  const json resolved = run(builder, request_on(builder, "fraction", "resolve"))["result"];
  EXPECT_EQ(resolved["notation"], "x + 1");
  EXPECT_EQ(resolved["conditions"].size(), 1u);
  EXPECT_EQ(resolved["resolvedNotation"], "\\frac{x^{2} - 1}{x - 1}");
  for (const char* id : {"explain", "expand", "simplify"}) {
    // Whole result objects are compared, so the operations must agree on conditions and both
    // notations as well as on x + 1.
    EXPECT_EQ(run(builder, request_on(builder, "fraction", id))["result"], resolved) << id;
  }
  const json relation = run(builder, request_on(builder, "relation", "resolve"))["result"];
  EXPECT_EQ(relation["meaning"]["payload"]["kind"], "relation");
  // A relation is normalised by moving everything to the left: x + 1 = 3 becomes x + 1 - 3 = 0,
  // written x + -2 = 0.
  EXPECT_EQ(relation["notation"], "x + -2 = 0");
}

TEST(ConnectedOperations, WeighTheContextsAssumptionsFirst) {
  struct Case {
    const char* assumption;
    const char* operation;
    json arguments;
    std::string summary;
  };
  // The given a = -1 turns a >= 0 into -1 >= 0, which is false and stops resolve and factor. In x
  // <= k both letters stay free, so the assumption can neither be evaluated nor kept as a nonzero
  // condition. For the symbolic linear solver, k is a parameter and x is the target, hence the
  // different answers to k > 0 and x > 0.
  const Case cases[] = {
      {"a >= 0", "resolve", nullptr, "unavailable: These values make an explicit assumption false."},
      {"a >= 0", "factor", kTargetX, "unavailable: These values make an explicit assumption false."},
      {"x <= k", "resolve", nullptr,
       "unavailable: This operation needs an evaluated assumption or a polynomial nonzero condition."},
      // Solving hands the assumption to the sign decomposition instead.
      {"a >= 0", "solve", kTargetX, "established intervals"},
      {"k > 0", "solve_symbolic_linear", kTargetX, "established cases"},
      {"x > 0", "solve_symbolic_linear", kTargetX,
       "unavailable: Symbolic linear cases require parameter-only assumptions."},
      {"a", "resolve", nullptr, "unavailable: Assumptions must be relations."},
  };
  for (const Case& c : cases) {
    // The group is rebuilt for each case because the assumption is pushed into its context; a
    // shared builder would pile them up.
    ConnectedGroupBuilder builder = connected_group();
    builder.given("a", -1).member("assumed", c.assumption);
    builder.context().assumptions.push_back(ConnectedGroupBuilder::ref("assumed"));
    EXPECT_EQ(summary(run(builder, request_on(builder, "relation", c.operation, c.arguments))), c.summary)
        << c.assumption << " " << c.operation;
  }

  // A nonzero assumption with a free letter becomes a condition of the form.
  ConnectedGroupBuilder builder = connected_group();
  builder.member("assumed", "k \\ne 0");
  builder.context().assumptions.push_back(ConnectedGroupBuilder::ref("assumed"));
  // 2x + 1 has no denominator and so brings no condition of its own; the one counted here comes
  // from the assumption on k.
  EXPECT_EQ(run(builder, request_on(builder, "linear", "resolve"))["result"]["conditions"].size(), 1u);
}

TEST(ConnectedOperations, OrderRelationsNeedTheRealDomain) {
  ConnectedGroupBuilder builder = connected_group();
  builder.context().domain = core::Domain::Complex;
  const std::string refused = "unavailable: Order relations require real numbers.";
  EXPECT_EQ(summary(run(builder, request_on(builder, "inequality", "resolve"))), refused);
  // solve_inequality is refused over the complex numbers even for an equation, while plain solve
  // still accepts that same equation: the refusal depends on the operation as well as on the item.
  EXPECT_EQ(summary(run(builder, request_on(builder, "relation", "solve_inequality", kTargetX))), refused);
  EXPECT_EQ(summary(run(builder, request_on(builder, "relation", "solve", kTargetX))), "established solutions");
}

TEST(ConnectedOperations, RecheckASavedResultByRunningItAgain) {
  const ConnectedGroupBuilder builder = connected_group();
  json saved = run(builder, request_on(builder, "relation", "solve", kTargetX))["result"];
  // This copy differs from the saved result in presentation only, so the recheck must still accept
  // it. The next copy loses its solution values, which is a difference in substance.
  json presented_otherwise = saved;
  presented_otherwise["notation"] = "another notation";
  presented_otherwise.erase("verification");
  json other_values = saved;
  other_values["values"] = json::array();

  // The conclusion passed here is a result object, not text, so it is not parsed as an expression
  // the way the conclusions in the first table are. The target symbol goes along because the rerun
  // needs it too.
  const auto recheck = [&](json conclusion, const char* rerun) {
    json arguments = kTargetX;
    arguments["conclusion"] = std::move(conclusion);
    if (rerun != nullptr) arguments["recheckOperation"] = rerun;
    return run(builder, request_on(builder, "relation", "compare", std::move(arguments)));
  };
  const json same = recheck(presented_otherwise, "solve");
  EXPECT_EQ(summary(same), "established resultCheck");
  // Both sides come back in full: expected is the rerun with its notation and verification,
  // proposed is what the caller sent. Presentation is ignored in the comparison but not removed
  // from the answer.
  EXPECT_EQ(same["result"]["expected"], saved);
  EXPECT_EQ(same["result"]["proposed"], presented_otherwise);
  EXPECT_EQ(summary(recheck(other_values, "solve")), "refuted resultCheck");
  // Without recheckOperation an item's result is rerun as resolve.
  EXPECT_EQ(summary(recheck(saved, nullptr)), "refuted resultCheck");
  // An operation that gives nothing comparable for this item makes the recheck unavailable, while
  // one that gives a different result refutes the saved one.
  EXPECT_EQ(summary(recheck(saved, "factor")), "unavailable: Choose an evaluated result to recheck.");
  EXPECT_EQ(summary(recheck(saved, "solve_inequality")), "refuted resultCheck");
  EXPECT_EQ(summary(recheck(saved, "solve_system")),
            "unavailable: The selected result cannot be recomputed with these inputs.");
}

TEST(ConnectedOperations, StripOnlyTopLevelPresentation) {
  const json value = {{"notation", "x"}, {"method", "m"}, {"rowOperations", json::array()}, {"kind", "k"},
                      {"inner", {{"notation", "kept"}}}};
  // The notation inside inner survives because nested values are not searched, and a value that is
  // not an object comes back unchanged.
  EXPECT_EQ(strip_result_presentation(value), (json{{"kind", "k"}, {"inner", {{"notation", "kept"}}}}));
  EXPECT_EQ(strip_result_presentation(json::array({1})), json::array({1}));
}

}  // namespace
}  // namespace kelvra::app::connected_operations_test
