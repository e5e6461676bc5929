/*
 * Checks the JSON text, the validation and the evaluation of finite logic models, mostly by tables
 * of cases run against one sample signature and model. Each case takes its own copy of the sample,
 * changes it if needed, and compares the outcome with an expected value, or with the exact error
 * code and message. Several cases carry two faults at once, so that the reported one fixes the
 * order of the checks. The evaluation tests also count visits against a budget, which shows where
 * a walk stops early, and check that the variable environment is left as it was found.
 */
#include "core/logic/model_evaluation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/logic/testing/formula_builders.h"
#include "core/wire/logic_json.h"

namespace kelvra::core::logic::model_evaluation_test {
namespace {

using namespace testing;

// The tests compare messages in full, so a change of wording, even of the dash between 1 and 16,
// has to be made here and in the validator together.
const char kDomainMessage[] = "Give the domain 1–16 distinct object labels.";
const char kCoverageMessage[] =
    "Supply an interpretation for every declared symbol. An empty predicate extension must be explicit.";
const char kTupleMessage[] = "Predicate tuples must have the declared arity and domain objects.";
const char kTableMessage[] = "Supply a total function table in lexicographic argument order.";

// P one-place, R two-place, f two-place, c a constant, v a free variable, over
// three objects.
std::vector<Symbol> sample_signature() {
  // The order matters to the validation cases: R stands before f, and the case named "signature
  // order" relies on R's tuples being refused first.
  return {predicate_symbol("P", "P", 1), predicate_symbol("R", "R", 2), function_symbol("f", "f", 2),
          constant_symbol("c", "c"), free_variable_symbol("v", "v")};
}

// Denotations are indices into the domain, not labels. The constant c is object 1, labelled "b",
// while the label "c" belongs to object 2, which is what v denotes.
Interpretation sample_model() {
  Interpretation model;
  model.domain = {"a", "b", "c"};
  model.constants = {{"c", 1}};
  model.variables = {{"v", 2}};
  model.predicates = {{"P", {{2}}}, {"R", {{0, 1}, {1, 2}}}};
  // The entry for (i, j) stands at 3i + j, with the last argument running fastest. For (2, 1) that
  // is entry 7, which holds (2 + 1) mod 3 = 0.
  model.functions = {{"f", {0, 1, 2, 1, 2, 0, 2, 0, 1}}};  // (a1 + a2) mod 3
  return model;
}

// The ASSERT leaves this helper at once when the outcome is a success, so error() is read only
// where there is an error. It does not end the calling test, which goes on with its next case.
void expect_failure(const MathOutcome<void>& outcome, const char* code, const char* message) {
  ASSERT_FALSE(outcome) << "accepted";
  EXPECT_EQ(outcome.error().code, code);
  EXPECT_EQ(outcome.error().message, message);
}

// Compares whole strings, so the order of the five sections counts, and a section without entries
// must still be written as {}.
TEST(InterpretationJson, WritesTheCompactTextInDeclaredOrder) {
  Interpretation model;
  model.domain = {"a", "b"};
  model.constants = {{"c", 1}};
  model.predicates = {{"P", {{0}, {1}}}};
  model.functions = {{"f", {1, 0}}};
  EXPECT_EQ(wire_write_interpretation_json(model).value(),
            R"({"domain":["a","b"],"constants":{"c":1},"variables":{},"predicates":{"P":[[0],[1]]},"functions":{"f":[1,0]}})");

  // Map keys byte-wise, tuples in given order, labels escaped.
  Interpretation ordered;
  ordered.domain = {"q\"\\\n", "é"};
  // "B" is byte 0x42 and "b" is 0x62, so the capital is written first although it is listed second
  // here.
  ordered.constants = {{"b", 0}, {"B", 1}};
  ordered.predicates = {{"Q", {{1}, {0}}}};
  EXPECT_EQ(wire_write_interpretation_json(ordered).value(),
            R"({"domain":["q\"\\\n","é"],"constants":{"B":1,"b":0},"variables":{},"predicates":{"Q":[[1],[0]]},"functions":{}})");
}

TEST(InterpretationValidation, RefusesTheFirstFaultInOrder) {
  struct Case {
    const char* name;
    std::function<void(Interpretation&)> change;
    const char* code;  // null: accepted
    const char* message;
  };
  // Stands outside the table because one case captures it by reference; it must outlive the calls
  // of the change functions below.
  const std::string long_label(65, 'x');
  // The accepted limits are met exactly. Adding o3 to o15 gives 3 + 13 = 16 labels, for which the
  // two-place table needs 16 × 16 = 256 entries, filled with 15, the highest index. The case of 17
  // labels leaves the table at nine entries, so it also shows that the domain fault is reported
  // before the table's.
  const Case cases[] = {
      {"sample", [](Interpretation&) {}, nullptr, nullptr},
      {"16 labels", [](Interpretation& m) { for (int i = 3; i < 16; ++i) m.domain.push_back("o" + std::to_string(i)); m.functions["f"].assign(256, 15); }, nullptr, nullptr},
      {"64-byte label", [](Interpretation& m) { m.domain[0] = std::string(64, 'x'); }, nullptr, nullptr},
      {"17 labels", [](Interpretation& m) { for (int i = 3; i < 17; ++i) m.domain.push_back("o" + std::to_string(i)); }, "invalid_model", kDomainMessage},
      {"empty domain", [](Interpretation& m) { m.domain.clear(); }, "invalid_model", kDomainMessage},
      {"repeated label", [](Interpretation& m) { m.domain[2] = "a"; }, "invalid_model", kDomainMessage},
      {"empty label", [](Interpretation& m) { m.domain[1] = ""; }, "invalid_model", kDomainMessage},
      {"65-byte label", [&](Interpretation& m) { m.domain[1] = long_label; }, "invalid_model", kDomainMessage},
      // The domain is checked before coverage.
      {"domain before coverage", [](Interpretation& m) { m.domain.clear(); m.constants.clear(); }, "invalid_model", kDomainMessage},
      {"missing predicate", [](Interpretation& m) { m.predicates.erase("P"); }, "needs_interpretation", kCoverageMessage},
      {"extra key", [](Interpretation& m) { m.constants["d"] = 0; }, "needs_interpretation", kCoverageMessage},
      {"constant filed as variable", [](Interpretation& m) { m.constants.clear(); m.variables["c"] = 1; }, "needs_interpretation", kCoverageMessage},
      {"empty extension", [](Interpretation& m) { m.predicates["P"] = {}; }, nullptr, nullptr},
      {"constant outside", [](Interpretation& m) { m.constants["c"] = 3; }, "invalid_model", "A denotation is outside the domain."},
      {"variable outside", [](Interpretation& m) { m.variables["v"] = 7; }, "invalid_model", "A denotation is outside the domain."},
      // Denotations before extensions.
      {"denotation before tuples", [](Interpretation& m) { m.variables["v"] = 7; m.predicates["P"] = {{9}}; }, "invalid_model", "A denotation is outside the domain."},
      {"short tuple", [](Interpretation& m) { m.predicates["R"] = {{0}}; }, "invalid_model", kTupleMessage},
      {"object outside", [](Interpretation& m) { m.predicates["P"] = {{3}}; }, "invalid_model", kTupleMessage},
      {"repeated tuple", [](Interpretation& m) { m.predicates["P"] = {{1}, {1}}; }, "invalid_model", kTupleMessage},
      {"every tuple", [](Interpretation& m) { m.predicates["P"] = {{2}, {0}, {1}}; }, nullptr, nullptr},
      {"table of 8", [](Interpretation& m) { m.functions["f"].pop_back(); }, "needs_interpretation", kTableMessage},
      {"table of 10", [](Interpretation& m) { m.functions["f"].push_back(0); }, "needs_interpretation", kTableMessage},
      {"table value outside", [](Interpretation& m) { m.functions["f"][4] = 3; }, "needs_interpretation", kTableMessage},
      // Signature order: f's table is refused after R's tuples are looked at.
      {"signature order", [](Interpretation& m) { m.functions["f"].clear(); m.predicates["R"] = {{5, 5}}; }, "invalid_model", kTupleMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh model for each case keeps one case's change from reaching the next.
    Interpretation model = sample_model();
    c.change(model);
    const auto outcome = logic_validate_interpretation(sample_signature(), model);
    if (c.code == nullptr) {
      // The streamed message is evaluated only if the expectation fails, so error() is not called
      // on a success.
      EXPECT_TRUE(outcome) << outcome.error().message;
    } else {
      expect_failure(outcome, c.code, c.message);
    }
  }
}

TEST(InterpretationValidation, ZeroArityExtensionsAndTheSignatureCheck) {
  const std::vector<Symbol> signature = {predicate_symbol("p", "p", 0)};
  Interpretation model;
  model.domain = {"o"};
  // A zero-place predicate has one possible tuple, the empty one. No tuple and one empty tuple are
  // therefore both valid extensions, and two empty tuples count as a repeated tuple.
  for (const auto& [extension, accepted] :
       std::vector<std::pair<std::vector<std::vector<ObjectIndex>>, bool>>{{{}, true}, {{{}}, true}, {{{}, {}}, false}}) {
    model.predicates["p"] = extension;
    EXPECT_EQ(logic_validate_interpretation(signature, model).has_value(), accepted) << extension.size();
  }
  // The signature's own fault comes first, whatever the model.
  const std::vector<Symbol> repeated = {predicate_symbol("p", "p", 0), predicate_symbol("p", "q", 0)};
  // The empty interpretation would fail on its domain, so any other message shows that the
  // repeated symbol was noticed before the model was looked at.
  const auto outcome = logic_validate_interpretation(repeated, Interpretation{});
  ASSERT_FALSE(outcome);
  EXPECT_NE(outcome.error().message, kDomainMessage);
}

// Tuples, tables and labels within their limits keep a checked model far
// below 256 KiB, so the size step is tried on its own, on domains no earlier
// step would pass. A label of control characters is six times longer once
// written, which a bound of the text that skipped escapes would miss.
TEST(InterpretationValidation, TextOfExactly256KiBIsTheLimit) {
  for (const char escaped : {'x', '\x01'}) {
    SCOPED_TRACE(escaped == 'x' ? "plain" : "escaped");
    Interpretation model;
    model.domain = {""};
    // The length of everything except the label's content. It is measured rather than written as a
    // number, so the test follows a change of the JSON layout.
    const std::size_t frame = wire_write_interpretation_json(model).value().size();
    const std::size_t room = kLogicMaxModelTextBytes - frame;
    const std::size_t width = escaped == 'x' ? 1 : 6;
    // Escaped characters fill the room in steps of six, and plain ones make up the remainder. A
    // room of 20, for example, would take three escaped and two plain characters: 18 + 2.
    model.domain[0] = std::string(room / width, escaped) + std::string(room % width, 'x');
    ASSERT_EQ(wire_write_interpretation_json(model).value().size(), kLogicMaxModelTextBytes);
    EXPECT_TRUE(logic_check_model_text_size(model));
    // One more plain byte takes the text from exactly the limit to one byte over it, so the check
    // must accept the limit itself and refuse the next size.
    model.domain[0].push_back('x');
    expect_failure(logic_check_model_text_size(model), "logic_limit", "The model exceeds 256 KiB.");
  }
}

// Starts from an empty environment and expects it empty again, on success and on failure alike.
// Each test that goes through this helper thus also checks that quantifiers remove their bindings.
MathOutcome<bool> evaluate(const Formula& formula, const Interpretation& model, VisitBudget& budget) {
  ModelEnvironment environment;
  auto value = logic_evaluate_formula(formula, model, environment, budget);
  EXPECT_TRUE(environment.empty());
  return value;
}

TEST(FormulaEvaluation, ValuesAndVisits) {
  // P holds of the last object only.
  struct Case {
    const char* name;
    Formula formula;
    bool value;
    std::uint64_t visits;
  };
  // A visit is counted for each formula node and each term node reached. The equation f(v, c) =
  // f(c, c) costs 1 + 3 + 3 = 7 and compares 0 with 2. A connective that stops early costs 2,
  // itself and its left side, where iff also pays for P and c and reaches 4.
  const Case cases[] = {
      // 1 + 3 × (quantifier visit + predicate + variable)
      {"exists reaches the last object", exists("x", pred("P", {var("x")})), true, 10},
      {"forall stops at the first object outside P", forall("x", pred("P", {var("x")})), false, 4},
      {"function cell (2, 1) is entry 7", equal(apply("f", {cnst("c"), cnst("c")}), var("v")), true, 5},
      {"f(v, c) = (2 + 1) mod 3", equal(apply("f", {var("v"), cnst("c")}), apply("f", {cnst("c"), cnst("c")})), false, 7},
      {"R holds of (c, v)", pred("R", {cnst("c"), var("v")}), true, 3},
      {"and stops at a false left", conj(falsity(), pred("P", {cnst("c")})), false, 2},
      {"or stops at a true left", disj(truth(), pred("P", {cnst("c")})), true, 2},
      {"implies stops at a false left", implies(falsity(), pred("P", {cnst("c")})), true, 2},
      {"iff evaluates both", iff(falsity(), pred("P", {cnst("c")})), true, 4},
      {"not", neg(pred("P", {var("v")})), false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VisitBudget budget = start_visit_budget();
    const auto value = evaluate(c.formula, sample_model(), budget);
    ASSERT_TRUE(value) << value.error().message;
    EXPECT_EQ(*value, c.value);
    EXPECT_EQ(budget.visits, c.visits);
  }
}

TEST(FormulaEvaluation, InnerBinderShadowsTheOuterOnlyInsideItsBody) {
  // ∃x (x = c ∧ (∃x x = v) ∧ x = c): the inner x ranges freely, the outer x
  // is c again after it.
  const Formula formula = exists(
      "x", conj(conj(equal(var("x"), cnst("c")), exists("x", equal(var("x"), var("v")))), equal(var("x"), cnst("c"))));
  // The outer witness is object 1 and the inner one is object 2. If the inner binding stayed in
  // place, the last conjunct would compare 2 with 1 and the formula would come out false.
  VisitBudget budget = start_visit_budget();
  EXPECT_EQ(evaluate(formula, sample_model(), budget), true);
  // Here x is already bound when evaluation starts. The quantifier has to try objects up to 2, the
  // value of v, and then put the 0 back instead of just erasing x.
  ModelEnvironment outer = {{"x", 0}};
  EXPECT_EQ(logic_evaluate_formula(exists("x", equal(var("x"), var("v"))), sample_model(), outer, budget), true);
  EXPECT_EQ(outer, (ModelEnvironment{{"x", 0}}));
}

TEST(FormulaEvaluation, FailuresOfAnUnvalidatedModel) {
  struct Case {
    const char* name;
    Formula formula;
    const char* code;
    const char* message;
  };
  // These formulas go straight to the evaluator, without the signature and model checks that
  // logic_evaluate_model makes first. In the function cell case (1, 1, 1) has lexicographic
  // position 9 + 3 + 1 = 13, past the nine entries of f's table.
  const Case cases[] = {
      {"unassigned variable", pred("P", {var("w")}), "needs_interpretation", "Assign every free variable."},
      {"local object", pred("P", {param("a")}), "scope_mismatch", "Close local proof objects before evaluating a model."},
      {"constant", pred("P", {cnst("d")}), "needs_interpretation", "Interpret every constant."},
      {"function table", pred("P", {apply("g", {cnst("c")})}), "needs_interpretation", "Supply every function cell."},
      {"function cell", pred("P", {apply("f", {cnst("c"), cnst("c"), cnst("c")})}), "needs_interpretation", "Supply every function cell."},
      {"predicate", pred("Q", {cnst("c")}), "needs_interpretation", "Supply every predicate extension."},
      // The failure inside a quantifier leaves no binding behind.
      {"inside a quantifier", forall("x", pred("Q", {var("x")})), "needs_interpretation", "Supply every predicate extension."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VisitBudget budget = start_visit_budget();
    const auto value = evaluate(c.formula, sample_model(), budget);
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().code, c.code);
    EXPECT_EQ(value.error().message, c.message);
  }
}

TEST(FormulaEvaluation, BudgetEndsTheWalk) {
  VisitBudget budget = start_visit_budget();
  // R(0, 0) is false, so the walk would end after two quantifiers, the predicate and two
  // variables, five visits in all. The test expects a failure, so the visit that reaches the limit
  // must already be refused.
  budget.visit_limit = 5;
  const auto value = evaluate(forall("x", forall("y", pred("R", {var("x"), var("y")}))), sample_model(), budget);
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error().code, "limit_exceeded");
}

TEST(ModelEvaluationTest, PremisesGoalAndCountermodel) {
  const Formula p_c = pred("P", {cnst("c")});
  const Formula p_v = pred("P", {var("v")});
  struct Case {
    const char* name;
    std::vector<Formula> premises;
    std::optional<Formula> goal;
    ModelEvaluation expected;
  };
  // P(v) is true and P(c) is false in the sample model. The last field of the expected result, the
  // countermodel flag, needs all premises true and a goal that is false. An empty premise list
  // meets the first condition, while a missing goal leaves the flag false.
  const Case cases[] = {
      {"no goal", {p_v, p_c}, std::nullopt, {"logicModel", {true, false}, std::nullopt, false}},
      {"no premises, false goal", {}, p_c, {"logicModel", {}, false, true}},
      {"a false premise", {p_c}, falsity(), {"logicModel", {false}, false, false}},
      {"true premise, true goal", {p_v}, p_v, {"logicModel", {true}, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VisitBudget budget = start_visit_budget();
    const auto evaluation = logic_evaluate_model(c.premises, c.goal, sample_signature(), sample_model(), budget);
    ASSERT_TRUE(evaluation) << evaluation.error().message;
    EXPECT_EQ(*evaluation, c.expected);
  }
}

TEST(ModelEvaluationTest, ValidatesThenChecksBeforeEvaluating) {
  VisitBudget budget = start_visit_budget();
  Interpretation unfinished = sample_model();
  unfinished.predicates.erase("R");
  // Both the model and the formula are faulty here: R has no extension and Z is not declared. The
  // coverage message shows that the model is checked first.
  auto refused = logic_evaluate_model({pred("Z", {})}, std::nullopt, sample_signature(), unfinished, budget);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, kCoverageMessage);

  // An undeclared predicate is the formula check's fault, found before any
  // visit is spent.
  refused = logic_evaluate_model({truth()}, pred("Z", {}), sample_signature(), sample_model(), budget);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().code, "needs_interpretation");
  // The budget is shared by both calls. The premise in the second call is well formed and stands
  // before the faulty goal, so evaluating formulas one by one as they are checked would already
  // have spent a visit.
  EXPECT_EQ(budget.visits, 0u);
}

}  // namespace
}  // namespace kelvra::core::logic::model_evaluation_test
