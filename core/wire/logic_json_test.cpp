/*
 * Pins the JSON forms of formulas, symbols, roles and semantic results by comparing printed text
 * and failure messages exactly. Formula inputs go through a table runner that takes each one along
 * the roads its case names: straight from text, through a generic value, or as buffered content.
 * Writers are checked in two orders, declared order for text and sorted keys for values, and what
 * they write is read back and compared with the original. The result records are first written
 * with their optional parts null and then filled in, and the filled values are handed to the
 * shared record sweep.
 */
#include "core/wire/logic_json.h"

#include <gtest/gtest.h>

#include "core/json/codec_value.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::core::logic_json_test {
namespace {

using namespace logic;

Term variable(std::string id) { return term::Variable{std::move(id)}; }

// ∀x (P(x) → ∃y (f(x) = y ∧ ¬⊥)), touching every kind of body.
Formula sample_formula() {
  // Built from the inside out, because each node takes its children by value. The moves hand the
  // finished subtree to its parent instead of copying it.
  Formula body = formula::And{formula::Equal{term::Apply{"f", {variable("x")}}, variable("y")},
                              formula::Not{formula::Falsity{}}};
  Formula inner = formula::Exists{"y", "y", std::move(body)};
  Formula implication = formula::Implies{formula::Predicate{"P", {variable("x")}}, std::move(inner)};
  return formula::Forall{"x", "x", std::move(implication)};
}

// One bit per road, so a case can name several: kText | kContent is 5 and leaves out the value
// road, while kAll is 1 + 2 + 4.
enum Road : unsigned { kText = 1, kValue = 2, kContent = 4, kAll = 7 };

// Both strings are views and own nothing. Most point at literals, but the `xor` case points at a
// temporary string that lives only until the end of the statement calling run_cases, so a Case
// must not be kept beyond that call.
struct Case {
  unsigned roads;
  std::string_view input;
  // "=" and the value writer's printed output of what was read, or the failure.
  std::string_view expected;
};

// Reads every input as a T along each road its case selects and compares the outcome. The ASSERT
// checks return from this function, so a failing one skips the remaining cases of this call but
// not the rest of the calling test.
template <typename T>
void run_cases(std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    for (const JsonRoad road : {JsonRoad::Text, JsonRoad::Value, JsonRoad::Content}) {
      // Any road other than Text or Value falls through to the content bit, so a new road would
      // need its own bit here.
      const unsigned bit = road == JsonRoad::Text ? kText : road == JsonRoad::Value ? kValue : kContent;
      if ((c.roads & bit) == 0) continue;
      // One input runs up to three times with the same expectation, so the trace names the road as
      // well as the input.
      SCOPED_TRACE(std::string(c.input) + " on " + test_support::road_name(road));
      // Starts as an error so that T needs no default value. Both branches below overwrite it
      // before it is checked.
      JsonResult<T> read = std::unexpected(JsonError{});
      if (road == JsonRoad::Text) {
        read = read_json_text<T>(c.input);
      } else {
        // The two other roads start from a parsed document, so their inputs must be well-formed
        // JSON. Broken syntax would stop at the assertion below and never reach the expected
        // message.
        const JsonDocument document = parse_json_document(c.input);
        ASSERT_FALSE(document.syntax_error);
        // The value road parses the text a second time into a generic value, whose objects hold
        // one member per key. The content road hands over the document's root node instead, where
        // a repeated key can still be seen.
        read = road == JsonRoad::Value ? read_json_value<T>(parse_json_value(c.input).value())
                                       : read_json_node<T>(document.root, JsonRoad::Content);
      }
      // The leading "=" marks a success and is cut off before comparing. The comparison uses the
      // value writer's sorted output, so `{"kind":"truth","note":1}` is expected as
      // `{"kind":"truth"}`: the ignored key is gone.
      if (c.expected.starts_with("=")) {
        ASSERT_TRUE(read) << read.error().message;
        EXPECT_EQ(print_json_value(write_json_value(*read)), c.expected.substr(1));
      } else {
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().message, c.expected);
      }
    }
  }
}

// The order matters beyond the message, since a tag given as a number counts along this list from
// 0: 2 is `truth`, 3 is `falsity` and 10 is `exists`.
constexpr std::string_view kFormulaKinds =
    "expected one of `predicate`, `equal`, `truth`, `falsity`, `not`, `and`, `or`, `implies`, `iff`, `forall`, "
    "`exists`";

// Text keeps `kind` first and then the fields in declared order, while the generic value sorts
// keys at every level, so `binderId` comes before `kind` there. A change in either order breaks
// one of the two literals.
TEST(LogicJson, BothWritersKeyOrderAndRoundTrip) {
  const Formula formula = sample_formula();
  EXPECT_EQ(write_json_text(formula).value(),
            R"({"kind":"forall","binderId":"x","displayName":"x","body":{"kind":"implies",)"
            R"("left":{"kind":"predicate","symbolId":"P","arguments":[{"kind":"variable","id":"x"}]},)"
            R"("right":{"kind":"exists","binderId":"y","displayName":"y","body":{"kind":"and",)"
            R"("left":{"kind":"equal","left":{"kind":"apply","symbolId":"f","arguments":[{"kind":"variable","id":"x"}]},)"
            R"("right":{"kind":"variable","id":"y"}},"right":{"kind":"not","body":{"kind":"falsity"}}}}}})");
  EXPECT_EQ(print_json_value(wire_write_formula_value(formula)),
            R"({"binderId":"x","body":{"kind":"implies",)"
            R"("left":{"arguments":[{"id":"x","kind":"variable"}],"kind":"predicate","symbolId":"P"},)"
            R"("right":{"binderId":"y","body":{"kind":"and",)"
            R"("left":{"kind":"equal","left":{"arguments":[{"id":"x","kind":"variable"}],"kind":"apply","symbolId":"f"},)"
            R"("right":{"id":"y","kind":"variable"}},"right":{"body":{"kind":"falsity"},"kind":"not"}},)"
            R"("displayName":"y","kind":"exists"}},"displayName":"x","kind":"forall"})");
  // Equality is checked on the formula itself and not on its text, once for each writer with its
  // matching reader.
  EXPECT_EQ(read_json_text<Formula>(write_json_text(formula).value()).value(), formula);
  EXPECT_EQ(wire_read_formula_value(wire_write_formula_value(formula)).value(), formula);
  // Every connective and quantifier reads back as itself, not as a twin of its shape.
  for (Formula each : {Formula{formula::Or{formula::Truth{}, formula::Falsity{}}},
                       Formula{formula::Iff{formula::Truth{}, formula::Falsity{}}},
                       Formula{formula::Exists{"b", "z", formula::Truth{}}}, Formula{formula::Truth{}},
                       Formula{formula::Predicate{"Q", {}}}}) {
    // Or and Iff have the same two fields, so only the tag tells them apart. The predicate without
    // arguments checks that an empty list survives as well.
    EXPECT_EQ(wire_read_formula_value(wire_write_formula_value(each)).value(), each);
  }

  // The role is written by its JSON name `freeVariable`, not as a number, while the arity stays a
  // plain integer.
  const Symbol symbol{"s1", "less", Role::FreeVariable, 2};
  EXPECT_EQ(write_json_text(symbol).value(), R"({"id":"s1","name":"less","role":"freeVariable","arity":2})");
  EXPECT_EQ(print_json_value(wire_write_symbol_value(symbol)),
            R"({"arity":2,"id":"s1","name":"less","role":"freeVariable"})");
  EXPECT_EQ(read_json_text<Symbol>(write_json_text(symbol).value()).value(), symbol);
  test_support::sweep_json_record<Symbol>(wire_write_symbol_value(symbol));
}

TEST(LogicJson, ReadingFormulas) {
  // In the sequence form the tag comes first and is not counted: `["forall","b","x"]` has length 2
  // of 3, and `["truth",1]` has length 1 of 0. The duplicate `left` case skips the value road,
  // where a repeated key cannot survive. The top-level `{"kind":2}` case skips the content road,
  // where a number is accepted as a position. Inside a body, 3 gives `falsity` and 11 is the first
  // number past the end.
  run_cases<Formula>({
      {kAll, R"({"kind":"truth"})", R"(={"kind":"truth"})"},
      {kAll, R"({"kind":"truth","note":1})", R"(={"kind":"truth"})"},
      {kAll, R"({"kind":"not","body":{"kind":"falsity"},"note":1})", "unknown field `note`, expected `body`"},
      {kAll, R"({"kind":"forall","binderId":"b","body":{"kind":"truth"}})", "missing field `displayName`"},
      {kAll, R"({"kind":"equal","left":{"kind":"constant","symbolId":"a"},"right":{"kind":"variable","id":"x"}})",
       R"(={"kind":"equal","left":{"kind":"constant","symbolId":"a"},"right":{"id":"x","kind":"variable"}})"},
      {kAll, R"({"kind":"predicate","symbolId":"P","arguments":[]})",
       R"(={"arguments":[],"kind":"predicate","symbolId":"P"})"},
      {kAll, R"("truth")", R"(invalid type: string "truth", expected internally tagged enum Formula)"},
      {kAll, R"({"kind":"xor"})", "unknown variant `xor`, " + std::string(kFormulaKinds)},
      {kAll, R"({"left":{"kind":"truth"},"right":{"kind":"truth"}})", "missing field `kind`"},
      {kText | kContent, R"({"kind":"and","left":{"kind":"truth"},"left":{"kind":"truth"}})",
       "duplicate field `left`"},
      {kAll, R"({"kind":"or","left":{"kind":"truth"},"right":{"kind":"truth"},"up":1})",
       "unknown field `up`, expected `left` or `right`"},
      {kAll, R"({"kind":"not","body":5})", "invalid type: integer `5`, expected internally tagged enum Formula"},
      // A failure deep inside fails the whole formula.
      {kAll, R"({"kind":"not","body":{"kind":"not","body":{"kind":"equal","left":{"kind":"variable"},"right":1}}})",
       "missing field `id`"},
      {kAll, R"(["implies",{"kind":"truth"},["falsity"]])",
       R"(={"kind":"implies","left":{"kind":"truth"},"right":{"kind":"falsity"}})"},
      {kAll, R"(["forall","b","x"])", "invalid length 2, expected struct variant Formula::Forall with 3 elements"},
      {kAll, R"(["truth",1])", "invalid length 1, expected 0 elements in sequence"},
      // A position stands for a kind only inside a body.
      {kText | kValue, R"({"kind":2})", "invalid type: integer `2`, expected variant identifier"},
      {kAll, R"({"kind":"not","body":{"kind":3}})", R"(={"body":{"kind":"falsity"},"kind":"not"})"},
      {kAll, R"({"kind":"not","body":{"kind":11}})", "invalid value: integer `11`, expected variant index 0 <= i < 11"},
  });
}

// A role reads from its bare name or from an object with that name as its one key and null as the
// value. Case counts, so `freevariable` is refused, and so is a 1 where the null belongs.
TEST(LogicJson, ReadingRoles) {
  EXPECT_EQ(wire_read_symbol_role_json(R"("freeVariable")").value(), Role::FreeVariable);
  EXPECT_EQ(wire_read_symbol_role_value(nlohmann::json{{"function", nullptr}}).value(), Role::Function);
  EXPECT_EQ(wire_read_symbol_role_json(R"("freevariable")").error().message,
            "unknown variant `freevariable`, expected one of `predicate`, `constant`, `function`, `freeVariable`");
  EXPECT_EQ(wire_read_symbol_role_value(nlohmann::json{{"function", 1}}).error().message,
            "invalid type: integer `1`, expected unit");
  EXPECT_EQ(wire_write_symbol_role_value(Role::Constant), "constant");
}

TEST(LogicJson, ResultValuesKeepEveryKey) {
  // Without a goal: null goal column and countervaluation, outcome "evaluated".
  TruthTable table;
  // The `kind` in the expected text is never set here, so it comes from the record's own default.
  // Two atoms give 2 * 2 = 4 assignments.
  table.atoms = {"p", "q"};
  table.columns = {TruthColumn{"p", "c"}, TruthColumn{"p ∧ q", "8"}};
  table.premise_columns = {0, 1};
  table.assignment_count = 4;
  table.satisfying_premises = 1;
  table.outcome = "evaluated";
  // The first literal is the declared order and the second the sorted one. Both must show the
  // absent goal column and countervaluation as null, not drop them.
  test_support::expect_both_writers(
      table,
      R"({"kind":"logicTruthTable","atoms":["p","q"],)"
      R"("columns":[{"label":"p","bits":"c"},{"label":"p ∧ q","bits":"8"}],)"
      R"("premiseColumns":[0,1],"goalColumn":null,"assignmentCount":4,"satisfyingPremises":1,)"
      R"("countervaluation":null,"outcome":"evaluated"})",
      R"({"assignmentCount":4,"atoms":["p","q"],"columns":[{"bits":"c","label":"p"},{"bits":"8","label":"p ∧ q"}],)"
      R"("countervaluation":null,"goalColumn":null,"kind":"logicTruthTable","outcome":"evaluated",)"
      R"("premiseColumns":[0,1],"satisfyingPremises":1})");
  table.goal_column = 1;
  // The map is filled with `q` first but ordered by key, so it prints `p` first.
  table.countervaluation = std::map<std::string, bool>{{"q", false}, {"p", true}};
  table.outcome = "refuted";
  EXPECT_EQ(print_json_value(wire_write_truth_table_value(table)["countervaluation"]), R"({"p":true,"q":false})");
  EXPECT_EQ(print_json_value(wire_write_truth_column_value(table.columns[0])), R"({"bits":"c","label":"p"})");
  // By now the goal column and the countervaluation are set, so the sweep gets a value in which no
  // key is null.
  test_support::sweep_json_record<TruthTable>(wire_write_truth_table_value(table));
  test_support::sweep_json_record<TruthColumn>(wire_write_truth_column_value(table.columns[0]));

  // Nothing found: null model and evaluation, every count still there.
  ModelSearch search;
  // The stop reason expected below is also a default: a search that sets nothing else reports
  // `no_countermodel_within_bounds`.
  search.completed_sizes = {1, 2};
  search.attempted_interpretations = 40;
  search.node_visits = 1234;
  test_support::expect_both_writers(
      search,
      R"({"kind":"logicSearch","completedSizes":[1,2],"attemptedInterpretations":40,"nodeVisits":1234,)"
      R"("incompleteSize":null,"stopReason":"no_countermodel_within_bounds","model":null,"evaluation":null})",
      R"({"attemptedInterpretations":40,"completedSizes":[1,2],"evaluation":null,"incompleteSize":null,)"
      R"("kind":"logicSearch","model":null,"nodeVisits":1234,"stopReason":"no_countermodel_within_bounds"})");

  // Without a goal the evaluation has a null goal and is no countermodel.
  const ModelEvaluation no_goal{"logicModel", {true, false}, std::nullopt, false};
  EXPECT_EQ(print_json_value(wire_write_logic_countermodel_value(no_goal)),
            R"({"countermodel":false,"goal":null,"kind":"logicModel","premises":[true,false]})");
  // The same search is reused with its remaining optional parts filled, so the round trip and the
  // sweep below cover the nested model and evaluation too.
  search.incomplete_size = 3;
  search.stop_reason = "countermodel";
  Interpretation model;
  model.domain = {"a"};
  model.predicates = {{"P", {{0}}}};
  search.model = model;
  search.evaluation = ModelEvaluation{"logicModel", {true}, false, true};
  EXPECT_EQ(print_json_value(wire_write_model_search_value(search)["evaluation"]),
            R"({"countermodel":true,"goal":false,"kind":"logicModel","premises":[true]})");
  EXPECT_EQ(read_json_value<ModelSearch>(wire_write_model_search_value(search)).value(), search);
  test_support::sweep_json_record<ModelSearch>(wire_write_model_search_value(search));
  // The dereference relies on the evaluation assigned above; it must stay after that assignment.
  test_support::sweep_json_record<ModelEvaluation>(wire_write_logic_countermodel_value(*search.evaluation));
}

}  // namespace
}  // namespace kelvra::core::logic_json_test
