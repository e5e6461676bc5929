/*
 * Runs check_identity through the registered operation on items of a ready-made document and
 * compares the written records. Small builders turn a text, a rule or a structured result into
 * request arguments; run_check and check_refusal send them, one expecting a record and the other
 * an error. The structured conclusions start from a solve run, a built form or an exact value, and
 * some are then altered to make the failing cases.
 */
#include "app/operations/identity_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "app/foundation/request_readers.h"
#include "app/json/errors_json.h"
#include "app/testing/operation_documents.h"

namespace kelvra::app::identity_checks_test {
namespace {

using nlohmann::json;
using testing::exact_value;

// Compared with the diagnostic of a record that has none: JSON null, not an empty object.
const json kNoDiagnostic = nullptr;

json diagnostic(const char* code, const char* message) { return {{"code", code}, {"message", message}}; }

const json kUnsettled = diagnostic("check_unavailable", "The current checker has not established this relationship.");

json statement(const char* conclusion, const char* relation = "equivalent") {
  return {{"conclusion", conclusion}, {"relation", relation}};
}

json statement_with_rule(const char* conclusion, json rule) {
  json arguments = statement(conclusion);
  arguments["rule"] = std::move(rule);
  return arguments;
}

json multiply_rule(std::int64_t factor) {
  return {{"id", "multiply_both_sides"}, {"arguments", {{"value", exact_value(factor)}}}};
}

// Goes through the request reader as well, so arguments are read as part of a whole request. On an
// error it fails the test but returns null, and the caller goes on.
json run_check(const testing::OperationDocument& document, const char* item, json arguments) {
  auto record = testing::written_record(run_registered_operation(
      document.state, read_scalar_operation_request(document.request(item, "check_identity", std::move(arguments))),
      core::lookup_notation("pt")));
  // The text after the check is evaluated only on failure, so the error is read only when there is
  // one.
  EXPECT_TRUE(record) << wire_write_app_error_value(record.error()).dump();
  return record ? *record : json();
}

// The counterpart of run_check for refused requests: a record, even one with an unavailable
// outcome, fails here.
AppError check_refusal(const testing::OperationDocument& document, const char* item, json arguments) {
  auto record = testing::written_record(run_registered_operation(
      document.state, read_scalar_operation_request(document.request(item, "check_identity", std::move(arguments))),
      core::lookup_notation("pt")));
  EXPECT_FALSE(record) << record->dump();
  return record ? AppError{} : record.error();
}

// The rows cover the ways out of the evaluated comparison, which are agreement, a premise without
// solutions, a counterexample and nothing found, and some exits before it.
TEST(IdentityChecks, JudgesAWrittenStatementAgainstTheItem) {
  const testing::OperationDocument document;
  // Each row gives the item, operation and arguments, then the expected outcome, claim and method,
  // with the diagnostic last. An undecided check keeps the operation name as its claim and has no
  // method. For solves with x = 3 the root -3 of the item refutes; for x = 4 as an implication
  // either root of x^2 = 9 does, since neither is 4.
  const testing::OperationAnswerCase cases[] = {
      {"quadratic", "check_identity", statement("(x - 2)*(x - 3) = 0"), "established",
       "Equivalent solution sets in this context", "exactSolutionSetComparison", nullptr, kNoDiagnostic},
      // proportional equations
      {"squares", "check_identity", statement("x^2 = 9"), "established", "Equivalent solution sets in this context",
       "exactSolutionSetComparison", nullptr, kNoDiagnostic},
      {"squares", "check_identity", statement("x^2 = 9", "implies"), "established",
       "The premise implies the conclusion in this context", "exactSolutionSetComparison", nullptr, kNoDiagnostic},
      {"doubled", "check_identity", statement("2*(x + 1)"), "established", "Identical expressions in this context",
       "polynomialIdentity", nullptr, kNoDiagnostic},
      {"one", "check_identity", statement("x^2 = 1"), "refuted", "The proposed equivalence", "counterexample", nullptr,
       kNoDiagnostic},
      {"squares", "check_identity", statement("x = 3", "solves"), "refuted", "The proposed equivalence",
       "counterexample", nullptr, kNoDiagnostic},
      {"squares", "check_identity", statement("x = 4", "implies"), "refuted", "The proposed implication",
       "counterexample", nullptr, kNoDiagnostic},
      // x = 1 implies x² = 1, but the checker has no exact means to say so
      {"one", "check_identity", statement("x^2 = 1", "implies"), "unavailable", "check_identity", "", nullptr,
       kUnsettled},
      // nothing solves x² + 1 = 0 among the reals
      {"no-real-factor", "check_identity", statement("x = 5", "implies"), "established",
       "The premise implies the conclusion in this context", "exactSolutionSetComparison", nullptr, kNoDiagnostic},
      // an expression and an equation are never compared
      {"doubled", "check_identity", statement("x = 3", "implies"), "unavailable", "check_identity", "", nullptr,
       kUnsettled},
      {"doubled", "check_identity", statement("2*t + 2"), "unavailable", "check_identity", "", nullptr,
       diagnostic("scope_required",
                  "A new symbol needs an explicit context "
                  "before this step can be checked.")},
      {"doubled",
       "check_identity",
       {{"relation", "comment"}},
       "unavailable",
       "check_identity",
       "",
       nullptr,
       diagnostic("comment", "This recorded attempt makes no checked mathematical claim.")},
      // a number is no relationship, so the claim is one of equivalence
      {"squares",
       "check_identity",
       {{"conclusion", "x^2 = 9"}, {"relation", 7}},
       "established",
       "Equivalent solution sets in this context",
       "exactSolutionSetComparison",
       nullptr,
       kNoDiagnostic},
  };
  for (const auto& c : cases) testing::expect_operation_answer(document, c);
}

TEST(IdentityChecks, ACounterexampleCarriesBothResidualsAndTheOriginalSides) {
  const testing::OperationDocument document;
  // The candidate 1 solves both statements and is passed over; -1 solves only the conclusion, so
  // it becomes the witness.
  const json record = run_check(document, "one", statement("x^2 = 1"));
  const json& witness = record["witness"];
  EXPECT_EQ(witness["targetSymbolId"], "s:x");
  EXPECT_EQ(witness["value"], exact_value(-1));
  EXPECT_EQ(witness["conclusionResidual"], exact_value(0));
  // Left minus right of x = 1 at -1 is -1 - 1 = -2. The original sides below are the two terms of
  // this difference.
  EXPECT_EQ(witness["premiseResidual"], exact_value(-2));
  EXPECT_EQ(witness["originalSides"]["argument"], exact_value(-1));
  EXPECT_EQ(witness["originalSides"]["left"], exact_value(-1));
  EXPECT_EQ(witness["originalSides"]["right"], exact_value(1));
}

TEST(IdentityChecks, ConclusionsThatCannotBeJudgedAnswerWithTheReason) {
  const testing::OperationDocument document;
  // A line that cannot be parsed still yields a record, so run_check is used here and not
  // check_refusal.
  const json unreadable = run_check(document, "squares", statement("x^2 = = 9"));
  EXPECT_EQ(unreadable["outcome"], "unavailable");
  EXPECT_TRUE(unreadable["diagnostic"]["code"].is_string());
  EXPECT_EQ(unreadable["result"], nullptr);

  // The conclusion is prepared without the assumption check, which refuses
  // a context that has assumptions.
  const json assumed = run_check(document, "assumed", statement("x = 4"));
  EXPECT_EQ(assumed["outcome"], "unavailable");
  EXPECT_EQ(assumed["diagnostic"]["code"], "constraint_unavailable");

  // The trailing space matters: relation names are compared exactly, without trimming.
  EXPECT_EQ(check_refusal(document, "squares", statement("x^2 = 9", "implies ")),
            invalid_request_error("Choose a supported working relationship."));
  // A number is neither a text nor a known structured kind, so the request is refused instead of
  // answered.
  EXPECT_EQ(check_refusal(document, "squares", {{"conclusion", 9}}),
            invalid_request_error("Record a statement or a structured solution result."));
}

// An item that cannot be evaluated (a is unknown) is judged as a line.
TEST(IdentityChecks, AnItemWithoutEvaluationFallsToTheLineChecks) {
  const testing::OperationDocument document;
  const json record = run_check(document, "free", statement("x^2 = a"));
  EXPECT_EQ(record["outcome"], "established") << record.dump();
  // The wording is the same as for evaluated statements, so the claim does not tell which path
  // decided.
  EXPECT_EQ(record["claim"], "Equivalent solution sets in this context");
}

TEST(IdentityChecks, AStatedRuleIsCheckedLastAndMayOverwriteTheOutcome) {
  const testing::OperationDocument document;
  const json rule_unavailable = diagnostic("rule_unavailable", "This transformation rule has no registered checker.");
  // The item reads 2x + 4 = 0, so a factor of 2 gives 4x + 8 = 0. In the later rows x + 2 = 0
  // passes the relation check first; a mismatch then changes outcome and claim, an unknown rule
  // only the outcome and diagnostic, and a factor of 0 also clears the method.
  const testing::OperationAnswerCase cases[] = {
      {"linear", "check_identity", statement_with_rule("4x + 8 = 0", multiply_rule(2)), "established",
       "Equivalent solution sets in this context", "ruleApplication", nullptr, kNoDiagnostic},
      // equivalent, but not what doubling both sides gives
      {"linear", "check_identity", statement_with_rule("x + 2 = 0", multiply_rule(2)), "refuted",
       "Application of the stated rule", "exactSolutionSetComparison", nullptr, kNoDiagnostic},
      {"linear", "check_identity", statement_with_rule("x + 2 = 0", {{"id", "divide_both_sides"}}), "unavailable",
       "Equivalent solution sets in this context", "exactSolutionSetComparison", nullptr, rule_unavailable},
      {"linear", "check_identity", statement_with_rule("x + 2 = 0", multiply_rule(0)), "unavailable",
       "Equivalent solution sets in this context", "", nullptr,
       diagnostic("prerequisite_missing",
                  "Multiplying both sides as an equivalence requires a nonzero "
                  "value.")},
  };
  for (const auto& c : cases) testing::expect_operation_answer(document, c);

  const json applied = run_check(document, "linear", statement_with_rule("4x + 8 = 0", multiply_rule(2)));
  EXPECT_EQ(applied["rule"], multiply_rule(2));
  const json mismatch = run_check(document, "linear", statement_with_rule("x + 2 = 0", multiply_rule(2)));
  // The witness is the statement the rule gives, 4x + 8 = 0, not the line that was written.
  EXPECT_EQ(mismatch["witness"]["kind"], "statement");
}

// The structured results of earlier runs, handed back as conclusions.

json solve_result(const testing::OperationDocument& document, const char* item) {
  auto record = testing::written_record(run_registered_operation(document.state, read_scalar_operation_request(document.request(item, "solve")),
                                         core::lookup_notation("pt")));
  EXPECT_TRUE(record);
  return record ? (*record)["result"] : json();
}

// Picks values by index, in the given order and with repeats allowed, and leaves the other fields
// as they were. Each index must be within the original values.
json solutions_keeping(json solutions, const std::vector<std::size_t>& kept) {
  json values = json::array();
  for (std::size_t index : kept) values.push_back(solutions["values"][index]);
  solutions["values"] = std::move(values);
  return solutions;
}

json solutions_claim(json solutions) { return {{"conclusion", std::move(solutions)}, {"relation", "solves"}}; }

TEST(IdentityChecks, ASolutionSetMustBeCompleteAndInTheItemsContext) {
  const testing::OperationDocument document;
  const json complete = solve_result(document, "squares");
  // Later lines index values 0 and 1, so a different count has to end the test here.
  ASSERT_EQ(complete["values"].size(), 2u) << complete.dump();

  const json same = run_check(document, "squares", solutions_claim(complete));
  EXPECT_EQ(same["outcome"], "established");
  EXPECT_EQ(same["claim"], "Complete solution set");
  EXPECT_EQ(same["method"], "exactArithmetic");

  // repeats vanish
  EXPECT_EQ(run_check(document, "squares", solutions_claim(solutions_keeping(complete, {1, 0, 1, 0})))["outcome"],
            "established");

  // Keeps only the value at index 1, so the missing solution must be the one at index 0.
  const json partial = run_check(document, "squares", solutions_claim(solutions_keeping(complete, {1})));
  EXPECT_EQ(partial["outcome"], "refuted");
  EXPECT_EQ(partial["method"], "exactSolutionSetComparison");
  EXPECT_EQ(partial["witness"]["missingSolution"], complete["values"][0]);
  // The missing value is substituted into the item; a residual of 0 shows that it really is a
  // solution.
  EXPECT_EQ(partial["witness"]["substitution"]["residual"], exact_value(0));
  EXPECT_EQ(partial["witness"]["completeSolutionSet"], complete);

  // All values are kept and only the description differs, so the set is refuted without a solution
  // to name or substitute.
  json other_set = complete;
  other_set["set"] = "another description";
  const json differs = run_check(document, "squares", solutions_claim(other_set));
  EXPECT_EQ(differs["outcome"], "refuted");
  EXPECT_EQ(differs["witness"]["missingSolution"], nullptr);
  EXPECT_FALSE(differs["witness"].contains("substitution"));

  json complex = complete;
  complex["domain"] = "complex";
  json values_missing = complete;
  values_missing.erase("values");
  // The message doubles as the label in the trace. The first row hands a valid set to an item that
  // is no equation; the others alter the set for the right item.
  const struct {
    const char* item;
    json conclusion;
    const char* message;
  } refusals[] = {
      {"expression", complete, "A solution set requires an equation."},
      {"squares", values_missing, "Provide the solution values."},
      {"squares", complex, "The solution target and domain must match this context."},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.message);
    EXPECT_EQ(check_refusal(document, refusal.item, solutions_claim(refusal.conclusion)),
              invalid_request_error(refusal.message));
  }
}

json scalar_claim(json exact) { return {{"conclusion", {{"kind", "scalar"}, {"exact", std::move(exact)}}}}; }

TEST(IdentityChecks, AClaimedValueIsComparedWithTheValueAtTheArgument) {
  const testing::OperationDocument document;
  // x² − a at x = 3 with a = 4
  const json right = run_check(document, "given", scalar_claim(exact_value(5)));
  EXPECT_EQ(right["outcome"], "established");
  EXPECT_EQ(right["claim"], "Exact value at the recorded evaluation argument");
  EXPECT_EQ(right["method"], "exactArithmetic");
  EXPECT_FALSE(right.contains("witness"));

  const json wrong = run_check(document, "given", scalar_claim(exact_value(6)));
  EXPECT_EQ(wrong["outcome"], "refuted");
  EXPECT_EQ(wrong["witness"], json({{"expected", exact_value(5)}, {"proposed", exact_value(6)}}));

  // The item has no evaluation argument, so the claim is neither right nor wrong: the answer is a
  // missing prerequisite, not a refusal.
  const json no_argument = run_check(document, "squares", scalar_claim(exact_value(5)));
  EXPECT_EQ(no_argument["outcome"], "prerequisiteMissing");
  EXPECT_EQ(no_argument["diagnostic"],
            diagnostic("needs_context", "Supply an evaluation argument before checking this value."));
  EXPECT_FALSE(no_argument.contains("method"));
  // a malformed value is refused before the argument is looked for
  EXPECT_EQ(check_refusal(document, "squares", scalar_claim("five")), invalid_data_error());
}

// The text is turned into a form result and its notation removed, so the notation in the checked
// record cannot be copied from the request. Without a form argument, the form of the built result
// stays as it is.
json expression_claim(const char* text, const char* form = nullptr) {
  auto result = build_form_result("s", text, text);
  EXPECT_TRUE(result);
  json conclusion = result ? *result : json();
  conclusion.erase("notation");
  if (form != nullptr) conclusion["form"] = form;
  return {{"conclusion", std::move(conclusion)}};
}

TEST(IdentityChecks, AClaimedExpressionIsComparedAsAPolynomial) {
  const testing::OperationDocument document;
  // The item named expression is x^2 - 9, so the product agrees with it and x^2 - 8 does not. An
  // equation is compared through left minus right, so squares accepts x^2 - 9 as an expression.
  const struct {
    const char* item;
    json arguments;
    const char* outcome;
    const char* claim;
    const char* notation;
  } cases[] = {
      {"expression", expression_claim("(x + 3)*(x - 3)"), "established", "Equivalent expression",
       "\\left(x + 3\\right) \\cdot \\left(x - 3\\right)"},
      {"squares", expression_claim("x^2 - 9", "expand"), "established",
       "Equivalent expression for the difference of the original sides", "x^{2} - 9"},
      {"expression", expression_claim("x^2 - 8"), "refuted", "Equivalent expression", "x^{2} - 8"},
      // x² + 1 has no factored form among the reals: its own LaTeX is shown
      {"expression", expression_claim("x^2 + 1", "factor"), "refuted", "Equivalent expression", "x^{2} + 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.dump());
    const json record = run_check(document, c.item, c.arguments);
    EXPECT_EQ(record["outcome"], c.outcome);
    EXPECT_EQ(record["claim"], c.claim);
    EXPECT_EQ(record["method"], "polynomialIdentity");
    EXPECT_EQ(record["result"]["notation"], std::string(c.notation));
    EXPECT_EQ(record.contains("witness"), std::string(c.outcome) == "refuted");
  }

  json later_family = expression_claim("x^2 - 9");
  // Only the version of the meaning is changed, so the refusal comes from that and not from the
  // polynomial.
  later_family["conclusion"]["meaning"]["family"]["version"] = 2;
  EXPECT_EQ(check_refusal(document, "expression", later_family),
            invalid_request_error("Choose a scalar expression result."));
  json equation = expression_claim("x^2 = 9");
  EXPECT_EQ(check_refusal(document, "expression", equation),
            invalid_request_error("This result requires an expression."));
}

}  // namespace
}  // namespace kelvra::app::identity_checks_test
