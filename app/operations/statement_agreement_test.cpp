/*
 * Checks the agreement and JSON functions, mostly through tables of cases that are run in a loop
 * under a trace naming the case. Statements are parsed from text and evaluated against items of a
 * shared test document, then results and errors are compared as whole values. Counters are checked
 * to the exact unit, both after a normal call and right at the limit.
 */
#include "app/operations/statement_agreement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/foundation/request_readers.h"
#include "app/json/errors_json.h"
#include "app/testing/operation_documents.h"
#include "core/algebra/scalar_solve_json.h"
#include "core/parser/item_reader.h"
#include "core/rational.h"
#include "core/weigh.h"

namespace kelvra::app::statement_agreement_test {
namespace {

using nlohmann::json;
using testing::exact_rational;
using testing::scalar_statement;
using testing::exact_value;

core::Coefficients coefficients(std::int64_t a, std::int64_t b, std::int64_t constant) {
  return {exact_rational(a), exact_rational(b), exact_rational(constant)};
}

// The statement prepared in the plain context of the shared document.
ScalarEvaluation evaluation_of(std::string_view text) {
  // Each call builds its own document, so no case can affect another.
  const testing::OperationDocument document;
  const Item& item = document.item("quadratic");
  auto evaluation = evaluate_in_scalar_context(item, **find_item_context(document.state, item), scalar_statement(text));
  // The streamed message is evaluated only when the check fails, so error() is not called on a
  // success.
  EXPECT_TRUE(evaluation) << text << ": " << evaluation.error().message;
  // ASSERT macros need a function returning void, so a failure is noted above and an empty
  // evaluation is returned. The result is a copy, which lets a test alter it freely.
  return evaluation ? **evaluation : ScalarEvaluation{};
}

const AppError kCountLimit = new_app_error(
    "computation_limit", "This expression requires more symbolic expansion than the current notebook supports.");

TEST(StatementAgreement, CoefficientsAreProportionalByOneNonzeroFactor) {
  // 10^70 and, below, 10^-70 can each be built, but their quotient 10^-140 passes the exact bound.
  const core::BoundedRational big = core::rational_from_parts("1" + std::string(70, '0'), "1").value();
  const core::BoundedRational tiny = core::rational_from_parts("1", "1" + std::string(70, '0')).value();
  const struct {
    const char* name;
    core::Coefficients premise;
    core::Coefficients conclusion;
    bool proportional;
  } cases[] = {
      {"x - 1 and 2x - 2", coefficients(0, 1, -1), coefficients(0, 2, -2), true},
      {"a negative factor", coefficients(1, -5, 6), coefficients(-3, 15, -18), true},
      {"x - 1 and 0", coefficients(0, 1, -1), coefficients(0, 0, 0), false},
      {"0 and 0", coefficients(0, 0, 0), coefficients(0, 0, 0), true},
      {"0 and x - 1", coefficients(0, 0, 0), coefficients(0, 1, -1), false},
      {"the constants differ", coefficients(1, 2, 3), coefficients(2, 4, 7), false},
      {"the first nonzero is the constant", coefficients(0, 0, 2), coefficients(0, 0, -1), true},
      {"a zero where the premise has none", coefficients(1, 1, 0), coefficients(2, 0, 0), false},
      {"fractions",
       {exact_rational(1, 2), exact_rational(1, 3), exact_rational(0)},
       {exact_rational(3), exact_rational(2), exact_rational(0)},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at 10 and not 0 shows that the charge is added to the counter, giving 14, and not
    // simply stored in it.
    std::uint64_t counter = 10;
    EXPECT_EQ(coefficients_proportional(c.premise, c.conclusion, counter), c.proportional);
    // The charge is the same for early answers, such as all-zero premises, as for a full
    // comparison.
    EXPECT_EQ(counter, 10 + kProportionalityCharge);
  }

  // The charge comes first and is refused whole.
  std::uint64_t counter = core::kExpansionLimit - kProportionalityCharge + 1;
  // The counter stands at the limit minus 3, so a charge of 4 would pass the limit by one.
  EXPECT_EQ(coefficients_proportional(coefficients(0, 1, 0), coefficients(0, 1, 0), counter),
            std::unexpected(kCountLimit));
  // A refused charge leaves the counter as it was.
  EXPECT_EQ(counter, core::kExpansionLimit - kProportionalityCharge + 1);
  // From the limit minus 4 the charge lands exactly on the limit, which is still allowed.
  counter = core::kExpansionLimit - kProportionalityCharge;
  EXPECT_EQ(coefficients_proportional(coefficients(0, 1, 0), coefficients(0, 1, 0), counter), true);

  // A factor past the exact bound is an error, not a disagreement.
  counter = 0;
  auto overflow = coefficients_proportional({big, exact_rational(0), exact_rational(0)},
                                            {tiny, exact_rational(0), exact_rational(0)}, counter);
  ASSERT_FALSE(overflow);
  // This code differs from the counter's computation_limit, so the failure comes from the division
  // and not from the charge.
  EXPECT_EQ(overflow.error().code, "invalid_expression");
}

TEST(StatementAgreement, SolutionValueKeysAreTheSortedDistinctExactValues) {
  const json zero = {{"kind", "rational"}, {"value", exact_value(0)}};
  const json one = {{"kind", "rational"}, {"value", exact_value(1)}};
  // The members stand in sorted order, denominator before numerator, as the JSON library writes
  // them. The two texts first differ at the numerator's digit, so zero sorts before one.
  const std::string zero_text = R"({"kind":"rational","value":{"denominator":"1","numerator":"0"}})";
  const std::string one_text = R"({"kind":"rational","value":{"denominator":"1","numerator":"1"}})";
  using Keys = std::optional<std::vector<std::string>>;
  // The cases keep two answers apart: an empty list for a set that has no values, and none for
  // input that gives no usable list.
  const struct {
    const char* name;
    json solutions;
    Keys keys;
  } cases[] = {
      {"no values", {{"values", json::array()}}, std::vector<std::string>{}},
      {"values not an array", {{"values", "x"}}, std::nullopt},
      {"without values", {{"set", "empty"}}, std::nullopt},
      {"not an object", json::array(), std::nullopt},
      {"sorted, repeats dropped",
       {{"values", json::array({{{"exact", one}, {"multiplicity", 1}}, {{"exact", zero}}, {{"exact", one}}})}},
       std::vector<std::string>{zero_text, one_text}},
      {"an element without exact is null", {{"values", json::array({json::object(), 7})}},
       std::vector<std::string>{"null"}},
      {"a text that cannot be written", {{"values", json::array({{{"exact", "\xFF"}}})}}, std::nullopt},
  };
  // The empty object and the 7 both give the key "null", and the two collapse into one. A lone
  // \xFF byte is not valid UTF-8, so that element voids its whole list.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(solution_value_keys(c.solutions), c.keys);
  }
}

TEST(StatementAgreement, ExactValuesMatchByTheirJsonTextNotTheirNumber) {
  const std::optional<std::string> half_text = solution_value_key({{"exact", "1/2"}});
  // The key is JSON text, so a string keeps its quotes.
  EXPECT_EQ(half_text, std::optional<std::string>("\"1/2\""));
  // Only the exact member enters the key, so multiplicity makes no difference.
  EXPECT_EQ(solution_value_key({{"exact", "1/2"}, {"multiplicity", 2}}), half_text);
  // The number is written as 0.5 without quotes, so it differs from the quoted "1/2" although both
  // mean one half.
  EXPECT_NE(solution_value_key({{"exact", 0.5}}), half_text);
}

TEST(StatementAgreement, StatementsAgreeByCoefficientsProportionOrSolutions) {
  // The cases reach each way of deciding. x = 1 and 2x = 2 agree by the factor 2, while x^2 = 0
  // and x = 0 are not proportional and agree by their solutions. x^2 - 1 = 0 against x = 1 fails
  // only because -1 is missing from the second set, so a one-way comparison that looked for 1
  // alone would pass it.
  const struct {
    const char* premise;
    const char* conclusion;
    bool agree;
  } cases[] = {
      {"x^2 + 2x + 1", "(x + 1)^2", true},
      {"x + 1", "2x + 2", false},  // expressions are not scaled
      {"x = 1", "2x = 2", true},
      {"x^2 - 5x + 6 = 0", "(x - 2)(x - 3) = 0", true},
      {"x^2 - 5x + 6 = 0", "x = 1", false},
      {"x^2 + 1 = 0", "x^2 + 4 = 0", true},  // no solution either
      {"x^2 = 0", "x = 0", true},            // the same values, multiplicity aside
      {"x^2 - 1 = 0", "x = 1", false},
      {"x = 1", "x - 1", false},
      {"x - 1", "x - 1 = 0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.premise) + " against " + c.conclusion);
    // Reading the flag from the text works because an equals sign occurs in these cases only in
    // equations.
    const bool premise_equation = std::string_view(c.premise).find('=') != std::string_view::npos;
    const bool conclusion_equation = std::string_view(c.conclusion).find('=') != std::string_view::npos;
    std::uint64_t counter = 0;
    EXPECT_EQ(statements_agree(evaluation_of(c.premise), evaluation_of(c.conclusion), premise_equation,
                               conclusion_equation, counter),
              c.agree);
    // Pairs with an expression in them are decided before the proportionality test, so they cost
    // nothing.
    EXPECT_EQ(counter, premise_equation && conclusion_equation ? kProportionalityCharge : 0);
  }

  // One solution set without its value list: no agreement; neither: the
  // root-set descriptions decide.
  ScalarEvaluation none = evaluation_of("x^2 + 1 = 0");
  // The constants 1 and 4 make the two equations not proportional, so the calls below get past
  // that test and reach the value lists.
  ScalarEvaluation other = evaluation_of("x^2 + 4 = 0");
  // This removes the list itself, which is different from an empty list.
  none.exact_solutions.values.reset();
  std::uint64_t counter = 0;
  EXPECT_EQ(statements_agree(none, other, true, true, counter), false);
  other.exact_solutions.values.reset();
  EXPECT_EQ(statements_agree(none, other, true, true, counter), true);
  // Changing this one text turns the answer, which shows that the root sets are compared even when
  // both lists are missing.
  other.result.root_set = "all";
  EXPECT_EQ(statements_agree(none, other, true, true, counter), false);

  // Only equations charge the counter, so only they can be refused.
  counter = core::kExpansionLimit;
  // The counter is already at the limit, so this passes only because expressions are never
  // charged. Preparing the evaluations uses counters of their own.
  EXPECT_EQ(statements_agree(evaluation_of("x + 1"), evaluation_of("x + 1"), false, false, counter), true);
  // Even identical equations are refused, as the charge comes before any comparison.
  EXPECT_EQ(statements_agree(evaluation_of("x = 1"), evaluation_of("x = 1"), true, true, counter),
            std::unexpected(kCountLimit));
}

TEST(StatementAgreement, AStatementIsEvaluatedAsTheItemsMeaningInItsContext) {
  const testing::OperationDocument document;
  // Without the written return type the lambda would return a copy of the context instead of a
  // reference.
  const auto context_of = [&](const Item& item) -> const Context& { return **find_item_context(document.state, item); };
  const auto in_context = [&](const char* version_id, const char* text) {
    const Item& item = document.item(version_id);
    auto shared = evaluate_in_scalar_context(item, context_of(item), scalar_statement(text));
    // The evaluation is copied out of the shared pointer so that the checks below compare contents
    // and not addresses.
    return shared ? Result<ScalarEvaluation>(**shared) : std::unexpected(std::move(shared.error()));
  };

  // The same evaluation as an item whose meaning the statement is.
  std::uint64_t counter = 0;
  const Item& linear = document.item("linear");
  auto as_item = prepare_scalar_evaluation(linear, context_of(linear), counter);
  ASSERT_TRUE(as_item);
  // Two different items give the evaluation of the linear one, so the statement takes the place of
  // the item's own meaning.
  EXPECT_EQ(in_context("quadratic", "2x + 4 = 0"), *as_item);
  EXPECT_EQ(in_context("no-meaning", "2x + 4 = 0"), *as_item);

  // The item's given values apply to the statement.
  auto given = in_context("given", "x - a = 0");
  ASSERT_TRUE(given) << given.error().message;
  // The value given for a is what makes x - a = 0 solvable here, with the solution 4.
  EXPECT_EQ(core::write_json_value(given->exact_solutions)["values"][0]["exact"]["value"], exact_value(4));

  // Assumptions refuse any statement; so does a stored diagnostic asking for review.
  EXPECT_EQ(in_context("assumed", "x = 1"),
            std::unexpected(new_app_error("constraint_unavailable", "Constraint-aware solving requires a later "
                                                                    "profile; the assumptions remain attached.")));
  // A copy is changed, so the document's own item keeps its state for the checks that follow.
  Item reviewed = document.item("quadratic");
  reviewed.interpretation_diagnostic = new_app_error("source_review_required", "Review the source first.");
  // The stored diagnostic itself comes back as the error.
  EXPECT_EQ(evaluate_in_scalar_context(reviewed, context_of(reviewed), scalar_statement("x = 1")),
            std::unexpected(*reviewed.interpretation_diagnostic));
  // Here a has no given value, so the statement is refused, unlike x - a = 0 above.
  auto soft = in_context("quadratic", "x^2 - a = 0");
  ASSERT_FALSE(soft);
  EXPECT_EQ(soft.error().code, "needs_context");
}

TEST(StatementAgreement, ItemValuesAreWrittenWithTheirVerdictOnlyWhenTheyHaveOne) {
  // Every case is evaluated at x = 2, under the id that the parsed statements use for x.
  const core::SymbolValues at_two{{"s:x", core::make_integer(2)}};
  // An equation gets no verdict even when both sides are 3. At x = 2 the fraction 1/(x - 2) has no
  // value, so its side is null while the other side is still written.
  const struct {
    const char* text;
    json written;
  } cases[] = {
      {"x + 1 = 3", {{"left", exact_value(3)}, {"right", exact_value(3)}, {"defined", true}}},
      {"1/(x - 2) = 2", {{"left", nullptr}, {"right", exact_value(2)}, {"defined", false}}},
      {"x < 3",
       {{"left", exact_value(2)},
        {"right", exact_value(3)},
        {"defined", true},
        {"holds", true},
        {"relations",
         json::array({{{"left", exact_value(2)}, {"right", exact_value(3)}, {"operator", "lt"}, {"holds", true}}})}}},
      {"x \\ge 0 \xE2\x88\xA7 x \\le 1",
       {{"left", nullptr},
        {"right", nullptr},
        {"defined", true},
        {"holds", false},
        {"joiner", "and"},
        {"relations",
         json::array({{{"left", exact_value(2)}, {"right", exact_value(0)}, {"operator", "ge"}, {"holds", true}},
                      {{"left", exact_value(2)}, {"right", exact_value(1)}, {"operator", "le"}, {"holds", false}}})}}},
  };
  // In the joined case 2 ≥ 0 holds and 2 ≤ 1 does not, so "and" gives false. The sides are then
  // found only in the rows, and the outer left and right are null.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new budget for each case keeps the cost of one from counting against the next.
    auto budget = core::start_computation_budget();
    auto value = core::evaluate_item_at(scalar_statement(c.text), at_two, budget);
    ASSERT_TRUE(value);
    EXPECT_EQ(wire_write_item_value_at_value(*value), c.written);
  }

  auto budget = core::start_computation_budget();
  // √2 · 2 is irrational, so the exact value can be given only as notation.
  auto surd = core::evaluate_item_at(scalar_statement("\\sqrt{2} \\cdot x"), at_two, budget);
  ASSERT_TRUE(surd && surd->value_latex);
  EXPECT_EQ(wire_write_item_value_at_value(*surd)["notation"], *surd->value_latex);

  // Relation rows without a verdict are not written.
  ItemValueAt rows;
  // The value is built by hand with its verdict left unset, so rows and joiner are present without
  // one.
  rows.decided = true;
  rows.joiner = "and";
  rows.relations.push_back({"eq", exact_rational(1), exact_rational(1), true});
  // The parentheses around the expected value keep the macro from splitting it at the commas
  // inside the braces.
  EXPECT_EQ(wire_write_item_value_at_value(rows), (json{{"left", nullptr}, {"right", nullptr}, {"defined", true}}));
}

TEST(StatementAgreement, OptionalItemFieldsReadOnlyTexts) {
  // The members cover a readable text, a value that is no text, and a text that does not parse.
  const json object = {{"line", "2x = 4"}, {"number", 4}, {"broken", "2x = = 4"}};
  EXPECT_EQ(read_optional_item_field(object, "s", "line"), scalar_statement("2x = 4"));
  for (const char* member : {"number", "broken", "absent"}) {
    SCOPED_TRACE(member);
    EXPECT_FALSE(read_optional_item_field(object, "s", member));
  }
  // An array that holds the text is refused, since only objects have named members.
  EXPECT_FALSE(read_optional_item_field(json::array({"2x = 4"}), "s", "line"));
  // The letters are read under the given prefix.
  auto other_scope = read_optional_item_field(object, "t", "line");
  ASSERT_TRUE(other_scope);
  // The same text gives another statement, because the prefix becomes part of the identity of its
  // letters.
  EXPECT_NE(*other_scope, scalar_statement("2x = 4"));
}

}  // namespace
}  // namespace kelvra::app::statement_agreement_test
