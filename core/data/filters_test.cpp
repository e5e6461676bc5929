/*
 * Runs small JSON filters over hand-built rows along both roads to an outcome:
 * data_validate_filter compiles a tree that data_evaluate_compiled_filter then walks, while
 * data_evaluate_filter reads the raw JSON as it goes. The helpers at the top build one fixed
 * specification, rows that fit it and filter objects, and the tests put these together in tables.
 * Validation tables pin the limits and the refusal sentences, and evaluation tables compare
 * outcomes and charges. The last tests start a budget close to its limit, canceled or past its
 * deadline. Charges add up in a budget, so two walks that are compared get one each.
 */
#include "core/data/filters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/data/testing/data_fixtures.h"
#include "core/testing/manual_budget_clock.h"

namespace kelvra::core::data::filters_test {
namespace {

using nlohmann::json;

// One column of each type the filters treat differently. The tables depend on these ids and types:
// a comparison on "t" is refused by the check because the column is text, and a category list on
// "x" because it is numeric.
DataSpecification filter_specification() {
  Column kind = test_support::data_column("k", ColumnKind::Categorical);
  // Filters and cells name the levels by "a" and "b". Tests use "z" as the undeclared level, so
  // adding it here would turn several expected refusals into accepted filters.
  kind.category_levels = {{"a", "A"}, {"b", "B"}};
  return test_support::data_specification({test_support::data_column("x", ColumnKind::Numeric), kind,
                                           test_support::data_column("f", ColumnKind::Boolean),
                                           test_support::data_column("t", ColumnKind::Text)});
}

// An exact rational, so that a filter's "10/2" compares equal to number(5) without rounding.
CellValue number(long value) { return cell_value::Numeric{DataRational{mpq_class(value)}}; }

// Only "x" and "k" vary between rows; "f" is always true and "t" always "hello". Either argument
// may be a missing or invalid cell, or one of a type the column does not have, since nothing is
// checked here.
Row filter_row(std::string id, CellValue x, CellValue k = cell_value::Categorical{"a"}) {
  Row row;
  row.id = std::move(id);
  row.cells["x"].value = std::move(x);
  row.cells["k"].value = std::move(k);
  row.cells["f"].value = cell_value::Boolean{true};
  row.cells["t"].value = cell_value::Text{"hello"};
  return row;
}

// Neither the value nor the operator is checked, so the refusal tables can pass a bare "5" as the
// typed value or "lte" as the operator.
json compare(const char* column, json typed_value, const char* op) {
  return {{"kind", "compare"}, {"columnId", column}, {"typedValue", std::move(typed_value)}, {"op", op}};
}
// The number travels as text, which lets a filter state a fraction such as "5/2" or "1/3" exactly.
json numeric_value(const char* text) { return {{"kind", "numeric"}, {"value", text}}; }
// Wraps the leaf in `levels` "not" objects, so the leaf lies at depth `levels` and the tree holds
// levels + 1 objects. With 8 the leaf sits at the deepest allowed depth; with 9 it is one past it.
json nested_not(int levels, json leaf) {
  for (int level = 0; level < levels; ++level) leaf = {{"kind", "not"}, {"term", leaf}};
  return leaf;
}
// The number of terms is left to the caller, as the tables also need combinations of one and of
// nine terms.
json combine(const char* kind, std::vector<json> terms) { return {{"kind", kind}, {"terms", terms}}; }

// The cheapest valid leaf: one object, no operands. The size and depth tests repeat it to fill a
// tree, because only the count of objects matters there.
const json kMissingX = {{"kind", "isMissing"}, {"columnId", "x"}};

// A filter and the exact code and sentence its check must fail with.
struct Refusal {
  json filter;
  const char* code;
  const char* message;
};

// One sentence covers several faults of a comparison: a text column, an ordering on categories or
// booleans, an undeclared level, a missing value as operand and an unknown operator.
const char* const kTypeMessage = "Use comparisons supported by this column's reviewed type.";

// Each tree sits on the accepted side of a rule, many of them exactly at its limit.
TEST(DataValidateFilter, AcceptsWellFormedTrees) {
  // Seven groups of 1 + 7 objects make 56, the last group of 1 + 6 adds 7, and the root makes 64.
  // The root then has eight terms, so the limit on terms is met as well.
  std::vector<json> wide(7, combine("all", std::vector<json>(7, kMissingX)));
  wide.push_back(combine("all", std::vector<json>(6, kMissingX)));  // 64 objects in all
  // Empty id and category lists are valid and simply match no row. A member the form does not use,
  // such as "ignored", does not make a filter invalid.
  const json accepted[] = {
      combine("all", wide),
      nested_not(8, kMissingX),  // the leaf at depth 8
      combine("all", std::vector<json>(8, kMissingX)),
      combine("any", std::vector<json>(2, kMissingX)),
      {{"kind", "rowIds"}, {"ids", json::array()}},
      compare("k", {{"kind", "categorical"}, {"value", "b"}}, "eq"),
      compare("f", {{"kind", "boolean"}, {"value", false}}, "ne"),
      compare("x", numeric_value("5/2"), "ge"),
      {{"kind", "inCategories"}, {"columnId", "k"}, {"categoryIds", json::array()}},
      {{"kind", "isInvalid"}, {"columnId", "t"}, {"ignored", 1}},
  };
  const DataSpecification specification = filter_specification();
  for (const json& filter : accepted) {
    auto compiled = data_validate_filter(specification, filter);
    // The message is streamed only when the expectation fails, so error() is not read from an
    // outcome that holds a tree.
    EXPECT_TRUE(compiled.has_value()) << filter.dump() << ": " << compiled.error().message;
  }
}

TEST(DataValidateFilter, RefusesFirstFault) {
  // One leaf more than the accepted tree: 56 + 8 + 1 = 65 objects, while every group still keeps
  // within eight terms. Only the object limit can refuse it.
  std::vector<json> wide(7, combine("all", std::vector<json>(7, kMissingX)));
  wide.push_back(combine("all", std::vector<json>(7, kMissingX)));  // 65 objects in all
  // A "not" without its term fails as "Choose kind.", the same answer as for a filter that is no
  // object at all. The "ids" list with a number in it gets the sentence of the list that is too
  // long.
  const Refusal cases[] = {
      {nested_not(9, kMissingX), "filter_limit", "Keep filters within eight levels and 64 nodes."},
      {combine("all", wide), "filter_limit", "Keep filters within eight levels and 64 nodes."},
      {combine("all", {kMissingX}), "invalid_filter", "Combine 2–8 terms."},
      {combine("any", std::vector<json>(9, kMissingX)), "invalid_filter", "Combine 2–8 terms."},
      {{{"kind", 3}}, "invalid_analysis", "Choose kind."},
      {json::array(), "invalid_analysis", "Choose kind."},
      {{{"kind", "not"}}, "invalid_analysis", "Choose kind."},
      {{{"kind", "nor"}}, "invalid_filter", "Unknown filter form."},
      {{{"kind", "rowIds"}, {"ids", {"r1", 2}}}, "invalid_filter", "Choose at most 256 row identities."},
      {{{"kind", "rowIds"}, {"ids", std::vector<std::string>(257, "r")}}, "invalid_filter",
       "Choose at most 256 row identities."},
      {{{"kind", "isMissing"}}, "invalid_analysis", "Choose columnId."},
      {{{"kind", "isMissing"}, {"columnId", "nope"}}, "missing_column", "Choose a column in this captured schema."},
      {compare("x", "5", "eq"), "invalid_filter", "Supply a typed comparison value."},
      {{{"kind", "compare"}, {"columnId", "x"}, {"typedValue", numeric_value("1")}}, "invalid_analysis",
       "Choose op."},
      {compare("t", {{"kind", "text"}, {"value", "hello"}}, "eq"), "invalid_filter", kTypeMessage},
      {compare("k", {{"kind", "categorical"}, {"value", "a"}}, "lt"), "invalid_filter", kTypeMessage},
      {compare("f", {{"kind", "boolean"}, {"value", true}}, "gt"), "invalid_filter", kTypeMessage},
      {compare("k", {{"kind", "categorical"}, {"value", "z"}}, "eq"), "invalid_filter", kTypeMessage},
      {compare("x", {{"kind", "missing"}, {"reason", "blank"}}, "eq"), "invalid_filter", kTypeMessage},
      {compare("x", numeric_value("1"), "lte"), "invalid_filter", kTypeMessage},
      {{{"kind", "inCategories"}, {"columnId", "x"}, {"categoryIds", json::array()}}, "invalid_filter",
       "Choose declared categories."},
      {{{"kind", "inCategories"}, {"columnId", "k"}, {"categoryIds", {"a", "z"}}}, "invalid_filter",
       "Choose declared categories."},
      // The first failing term of a combination is the one reported.
      {combine("any", {{{"kind", "nor"}}, nested_not(9, kMissingX)}), "invalid_filter", "Unknown filter form."},
  };
  const DataSpecification specification = filter_specification();
  for (const auto& [filter, code, message] : cases) {
    auto compiled = data_validate_filter(specification, filter);
    // Ends the test rather than going on, since the next two lines read the error, which exists
    // only after a refusal.
    ASSERT_FALSE(compiled.has_value()) << filter.dump();
    EXPECT_EQ(compiled.error().code, code) << filter.dump();
    EXPECT_EQ(compiled.error().message, message) << filter.dump();
  }
}

// Runs each filter on both walks against a row whose "x" and "k" are both present, both missing or
// both invalid, so a combination can mix outcomes from the two columns.
TEST(DataEvaluateFilter, FourOutcomesAgreeOnBothWalks) {
  const Row five = filter_row("r1", number(5));
  const Row missing = filter_row("r2", cell_value::Missing{"blank"}, cell_value::Missing{"blank"});
  const Row invalid = filter_row("r3", cell_value::Invalid{"invalid_number"}, cell_value::Invalid{"x"});
  const json gt = compare("x", numeric_value("4"), "gt");
  const json lt = compare("x", numeric_value("4"), "lt");
  const json in_a = {{"kind", "inCategories"}, {"columnId", "k"}, {"categoryIds", {"b", "a"}}};
  const json is_missing = kMissingX;
  // Unknown only on the row whose "x" is missing; on the row with 5 the same comparison would be
  // false.
  const json unknown_term = compare("x", numeric_value("1"), "eq");
  using enum FilterOutcome;
  struct Case {
    json filter;
    const Row* row;
    FilterOutcome expected;
  };
  // Missing and invalid are kept apart: isMissing on an invalid cell is false, not invalid. "not"
  // swaps included and false but passes unknown and invalid through. For the "all" of
  // not-isMissing and `gt` on the invalid row, the first term is included and the second invalid,
  // so the whole is invalid.
  const Case cases[] = {
      {gt, &five, Included},
      {lt, &five, False},
      {compare("x", numeric_value("10/2"), "le"), &five, Included},
      {compare("x", numeric_value("5"), "ne"), &five, False},
      {gt, &missing, Unknown},
      {gt, &invalid, Invalid},
      {nested_not(1, gt), &five, False},
      {nested_not(1, gt), &missing, Unknown},
      {nested_not(1, gt), &invalid, Invalid},
      {is_missing, &missing, Included},
      {is_missing, &invalid, False},
      {{{"kind", "isInvalid"}, {"columnId", "x"}}, &invalid, Included},
      {in_a, &five, Included},
      {in_a, &missing, Unknown},
      {{{"kind", "inCategories"}, {"columnId", "k"}, {"categoryIds", json::array()}}, &five, False},
      {{{"kind", "rowIds"}, {"ids", json::array()}}, &five, False},
      {{{"kind", "rowIds"}, {"ids", {"r9", "r1"}}}, &five, Included},
      {compare("f", {{"kind", "boolean"}, {"value", true}}, "eq"), &five, Included},
      // all: a false term wins over invalid; any: an included term wins over
      // invalid; otherwise invalid before unknown.
      {combine("all", {lt, gt}), &five, False},
      {combine("all", {compare("k", {{"kind", "categorical"}, {"value", "b"}}, "eq"), gt}), &invalid, Invalid},
      {combine("any", {gt, lt}), &five, Included},
      {combine("all", {{{"kind", "not"}, {"term", is_missing}}, gt}), &invalid, Invalid},
      {combine("any", {is_missing, gt}), &invalid, Invalid},
      {combine("any", {is_missing, gt}), &missing, Included},
      {combine("all", {unknown_term, gt}), &missing, Unknown},
  };
  const DataSpecification specification = filter_specification();
  for (const auto& [filter, row, expected] : cases) {
    auto compiled = data_validate_filter(specification, filter);
    ASSERT_TRUE(compiled.has_value()) << filter.dump() << ": " << compiled.error().message;
    ComputationBudget compiled_budget = start_computation_budget();
    auto outcome = data_evaluate_compiled_filter(*compiled, *row, compiled_budget);
    ASSERT_TRUE(outcome.has_value()) << filter.dump();
    EXPECT_EQ(*outcome, expected) << filter.dump() << " on " << row->id;

    ComputationBudget raw_budget = start_computation_budget();
    // The raw walk counts visited objects here, so it starts from 0 for each row; a count carried
    // over from an earlier case would run into the 64-object limit.
    std::size_t nodes = 0;
    auto raw = data_evaluate_filter(specification, *row, filter, 0, nodes, raw_budget);
    ASSERT_TRUE(raw.has_value()) << filter.dump() << ": " << raw.error().message;
    EXPECT_EQ(*raw, expected) << filter.dump() << " on " << row->id;
    // One data operation per object, every term visited on both walks.
    EXPECT_EQ(compiled_budget.data_operations, raw_budget.data_operations) << filter.dump();
    // For "any" of isMissing and `gt` on the missing row, the first term already settles the
    // answer, yet all three objects are counted and charged.
    EXPECT_EQ(raw_budget.data_operations, nodes) << filter.dump();
  }
}

// A row that needs no charge on the way takes the compiled tree's quick
// walk: tests grouped by form, numbers ordered by their hints, level ids
// looked up once per column. A hook on the budget sends every row through
// the charged walk object by object instead; both must answer alike, on
// cells the hints cannot tell apart, level ids several tests name or none
// does, and cells that disagree with their column.
TEST(DataEvaluateFilter, QuickWalkAgreesWithTheChargedWalk) {
  const mpq_class third(1, 3);
  const mpq_class tiny(1, mpz_class("1000000000000000000000000000000"));  // below a double's step at 1/3
  // GMP expects rationals in lowest terms with a positive denominator, and building one from two
  // numbers does not ensure it, hence the canonicalize before the value is wrapped.
  const auto exact = [](mpq_class value) -> CellValue {
    value.canonicalize();
    return cell_value::Numeric{DataRational{value}};
  };
  // The first three values round to the same double, yet against 1/3 they are equal, greater and
  // smaller. "eq" must include only the first, and a walk that trusted rounded numbers would
  // include all three. The text cell does not fit its numeric column, so comparing it must fail.
  const CellValue xs[] = {exact(third),         exact(third + tiny),          exact(third - tiny),
                          number(-4),           cell_value::Missing{"blank"}, cell_value::Invalid{"invalid_number"},
                          cell_value::Text{"5"}};
  // "z" is a level the column does not declare, and the number does not fit a categorical column.
  const CellValue ks[] = {cell_value::Categorical{"a"}, cell_value::Categorical{"b"}, cell_value::Categorical{"z"},
                          cell_value::Missing{"blank"}, cell_value::Invalid{"x"},     number(1)};
  // Every "x" meets every "k": 7 times 6 gives 42 rows, with ids "r0" to "r41" in the order they
  // are added. The id is 6 times the position of "x" plus the position of "k", so reordering
  // either list changes which rows "r3" and "r9" are.
  std::vector<Row> rows;
  for (const CellValue& x : xs) {
    for (const CellValue& k : ks) rows.push_back(filter_row("r" + std::to_string(rows.size()), x, k));
  }
  // Its cells for "x" and "k" are removed altogether, which a walk must read as missing; the 0
  // given here is never seen.
  Row absent = filter_row("absent", number(0));
  absent.cells.erase("x");
  absent.cells.erase("k");
  rows.push_back(absent);

  const json in_a = {{"kind", "inCategories"}, {"columnId", "k"}, {"categoryIds", {"a"}}};
  const json in_b = {{"kind", "inCategories"}, {"columnId", "k"}, {"categoryIds", {"b", "a"}}};
  const json in_none = {{"kind", "inCategories"}, {"columnId", "k"}, {"categoryIds", json::array()}};
  std::vector<json> filters;
  for (const char* op : {"eq", "ne", "lt", "le", "gt", "ge"}) {
    filters.push_back(compare("x", numeric_value("1/3"), op));
    filters.push_back(compare("x", numeric_value("-4"), op));
  }
  filters.push_back(in_a);
  filters.push_back(in_none);
  filters.push_back(compare("k", {{"kind", "categorical"}, {"value", "b"}}, "ne"));
  filters.push_back({{"kind", "isInvalid"}, {"columnId", "k"}});
  // Several tests on one column in one group: "a" is named by two lists, "b" by one, "z" by none.
  // For "z" the negated list gives included, so the whole is included although no list names the
  // level.
  filters.push_back(combine("any", {in_a, nested_not(1, in_b), in_none, kMissingX}));
  // Rows "r3" and "r9" are picked because their "k" is missing. On "r3" the comparison 1/3 >= 1/3
  // is included, the doubled "not" stays unknown, and the inner "any" is included through the row
  // id, so the "all" is unknown.
  filters.push_back(combine("all", {compare("x", numeric_value("1/3"), "ge"), nested_not(2, in_b),
                                    combine("any", {{{"kind", "rowIds"}, {"ids", {"r3", "r9"}}}, in_a}),
                                    compare("f", {{"kind", "boolean"}, {"value", true}}, "eq")}));

  const DataSpecification specification = filter_specification();
  for (const json& filter : filters) {
    auto compiled = data_validate_filter(specification, filter);
    ASSERT_TRUE(compiled.has_value()) << filter.dump() << ": " << compiled.error().message;
    for (const Row& row : rows) {
      ComputationBudget quick_budget = start_computation_budget();
      ComputationBudget charged_budget = start_computation_budget();
      // The hook answers false, so it never cancels; its presence alone is what selects the other
      // walk.
      charged_budget.outside_cancel_hook = [] { return false; };
      auto quick = data_evaluate_compiled_filter(*compiled, row, quick_budget);
      auto charged = data_evaluate_compiled_filter(*compiled, row, charged_budget);
      // Failing counts as an answer too: on a cell that does not fit its column, both walks must
      // fail, and with the same sentence.
      ASSERT_EQ(quick.has_value(), charged.has_value()) << filter.dump() << " on " << row.id;
      if (!quick) {
        EXPECT_EQ(quick.error().message, charged.error().message) << filter.dump() << " on " << row.id;
        continue;
      }
      EXPECT_EQ(*quick, *charged) << filter.dump() << " on " << row.id;
      EXPECT_EQ(quick_budget.data_operations, charged_budget.data_operations) << filter.dump();
    }
  }
}

// Pins the raw walk's own sentences and the order in which it meets faults. A null message means
// that the filter must be answered.
TEST(DataEvaluateFilter, RawValueKeepsItsOwnWording) {
  const Row five = filter_row("r1", number(5));
  const Row missing = filter_row("r2", cell_value::Missing{"blank"});
  struct Case {
    json filter;
    const Row* row;
    const char* message;
  };
  // On a categorical column both "lt" and "equal" are refused as orderings, so an unknown name is
  // not reported as such there; on the numeric column "xx" and "less" are.
  const Case cases[] = {
      {{{"kind", "rowIds"}, {"ids", std::vector<std::string>(257, "r")}}, &five, "Choose up to 256 row identities."},
      {compare("t", {{"kind", "text"}, {"value", "hello"}}, "eq"), &five, nullptr},  // text compares equal
      {compare("t", numeric_value("1"), "eq"), &five, "Compare values of the same reviewed type."},
      {compare("k", {{"kind", "categorical"}, {"value", "a"}}, "lt"), &five, "Ordering is defined for numeric columns."},
      {compare("k", {{"kind", "categorical"}, {"value", "a"}}, "equal"), &five,
       "Ordering is defined for numeric columns."},
      {compare("x", numeric_value("1"), "xx"), &five, "Unknown comparison operator."},
      {compare("x", numeric_value("1"), "less"), &five, "Unknown comparison operator."},
      {{{"kind", "inCategories"}, {"columnId", "x"}, {"categoryIds", json::array()}}, &five,
       "Choose a categorical column."},
      {{{"kind", "inCategories"}, {"columnId", "k"}, {"categoryIds", "a"}}, &five,
       "Choose declared category identities."},
      {{{"kind", "inCategories"}, {"columnId", "k"}, {"categoryIds", {"a", "z"}}}, &five,
       "Unknown category in filter."},
      // A missing cell decides before the malformed operands are read.
      {compare("x", "5", "bad"), &missing, nullptr},
      {nested_not(9, kMissingX), &five, "Keep filters within eight levels and 64 nodes."},
  };
  const DataSpecification specification = filter_specification();
  for (const auto& [filter, row, message] : cases) {
    ComputationBudget budget = start_computation_budget();
    std::size_t nodes = 0;
    auto outcome = data_evaluate_filter(specification, *row, filter, 0, nodes, budget);
    if (message == nullptr) {
      EXPECT_TRUE(outcome.has_value()) << filter.dump();
      continue;
    }
    ASSERT_FALSE(outcome.has_value()) << filter.dump();
    EXPECT_EQ(outcome.error().message, message) << filter.dump();
  }
}

// A row-id list of 256 is read on both roads (validated and raw); 257 is
// refused by each with its own sentence.
TEST(DataFilterRowIds, ListAtItsLimitAndOnePast) {
  const DataSpecification specification = filter_specification();
  const Row five = filter_row("r1", number(5));
  // The list repeats "r0" and ends with the row's own id, so duplicates count towards the limit
  // and the match is the last entry. The count must be at least 1 for back() to be valid.
  const auto row_ids = [](std::size_t count) {
    std::vector<std::string> ids(count, "r0");
    ids.back() = "r1";
    return json{{"kind", "rowIds"}, {"ids", ids}};
  };
  // Turns the result into one string, "answered" or "code: message", so that both roads are
  // compared by a single equality.
  const auto validated = [&](std::size_t count) {
    auto compiled = data_validate_filter(specification, row_ids(count));
    return compiled ? std::string("answered") : compiled.error().code + ": " + compiled.error().message;
  };
  const auto raw = [&](std::size_t count) {
    ComputationBudget budget = start_computation_budget();
    std::size_t nodes = 0;
    auto outcome = data_evaluate_filter(specification, five, row_ids(count), 0, nodes, budget);
    return outcome ? std::string("answered") : outcome.error().code + ": " + outcome.error().message;
  };
  EXPECT_EQ(validated(kFilterListLimit), "answered");
  EXPECT_EQ(validated(kFilterListLimit + 1), "invalid_filter: Choose at most 256 row identities.");
  EXPECT_EQ(raw(kFilterListLimit), "answered");
  // The code is the same on both roads; only the wording differs, "at most" against "up to".
  EXPECT_EQ(raw(kFilterListLimit + 1), "invalid_filter: Choose up to 256 row identities.");
}

// The tree has three objects. From two below the limit, the root and the first term bring the
// count exactly to the limit, which is still allowed, and the second term's charge goes past it.
TEST(DataEvaluateFilter, StopsAtTheOperationLimit) {
  const DataSpecification specification = filter_specification();
  const Row five = filter_row("r1", number(5));
  const json filter = combine("all", {kMissingX, kMissingX});
  auto compiled = data_validate_filter(specification, filter);
  ASSERT_TRUE(compiled.has_value());
  ComputationBudget budget = start_computation_budget();
  budget.data_operations = kBudgetDataOperationLimit - 2;  // room for the root and one term
  auto outcome = data_evaluate_compiled_filter(*compiled, five, budget);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().code, "computation_limit");
  EXPECT_EQ(outcome.error().message, "Data calculation reached one million operations.");

  ComputationBudget canceled = start_computation_budget();
  // Set before the walk begins, so even a tree of three objects must notice it, with nearly the
  // whole operation limit left.
  canceled.cancel_flag->store(true);
  auto stopped = data_evaluate_compiled_filter(*compiled, five, canceled);
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error().code, "canceled");
}

// A row is charged whole when its walk can neither fail nor stop; otherwise
// each object is charged as it is visited, so a failure comes at the object
// that meets it and leaves the charges made before it.
TEST(DataEvaluateFilter, FailuresInsideARowComeAtTheirObject) {
  const DataSpecification specification = filter_specification();
  // Four objects: "all", the missing test, the comparison, the last test.
  auto compiled = data_validate_filter(
      specification, combine("all", {kMissingX, compare("x", numeric_value("1"), "gt"), kMissingX}));
  ASSERT_TRUE(compiled.has_value());

  ComputationBudget budget = start_computation_budget();
  ASSERT_TRUE(data_evaluate_compiled_filter(*compiled, filter_row("r1", number(5)), budget).has_value());
  // The baseline for the next walk, which goes on with the same budget.
  EXPECT_EQ(budget.data_operations, 4u);
  // A cell that disagrees with its column (a row of no checked dataset).
  auto disagreeing = data_evaluate_compiled_filter(*compiled, filter_row("r2", cell_value::Text{"5"}), budget);
  ASSERT_FALSE(disagreeing.has_value());
  EXPECT_EQ(disagreeing.error().message, "Compare values of the same reviewed type.");
  // Three charges, not four: "all", the missing test and the comparison that fails. The last term
  // is never reached, and charging the row whole would have left 8.
  EXPECT_EQ(budget.data_operations, 4u + 3u);

  // The clock is read at the first charge and every 64th: past the deadline,
  // the walk stops at the object whose charge reads it.
  test_support::ManualBudgetClock clock;
  ComputationBudget timed = start_computation_budget(clock);
  // The root and the missing test are charges 63 and 64, which do not read the clock, so they pass
  // although the deadline is already over.
  timed.data_operations = 62;  // the third object's charge is the 65th
  clock.pass_deadline();
  auto late = data_evaluate_compiled_filter(*compiled, filter_row("r1", number(5)), timed);
  ASSERT_FALSE(late.has_value());
  EXPECT_EQ(late.error().code, "computation_limit");
  // The charge that finds the deadline passed is itself counted, and the fourth object adds
  // nothing.
  EXPECT_EQ(timed.data_operations, 65u);
}

}  // namespace
}  // namespace kelvra::core::data::filters_test
