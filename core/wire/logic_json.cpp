/*
 * Gives symbols, formulas, model evaluations, truth tables and model searches their JSON form
 * through one table per type. A formula is a tree: its table sends the boxed subformulas through a
 * small codec that goes back to the codec of Formula, so reading and writing follow the nesting
 * down to the leaves. The records and the variants with fields refuse keys they don't know, so a
 * new key has to be in the reader's table before any writer sends it. The wire functions at the
 * end only pick the type and the road.
 */
#include "core/wire/logic_json.h"

#include "core/json/codec_value.h"

namespace kelvra::core {

using namespace logic;

namespace {

// A formula owned through a box is read and written as the formula itself.
struct BoxedFormulaCodec {
  // The formula is read into the one the box already holds, so the box must not be empty when it
  // gets here; no new box is made.
  static bool read(const JsonNode& node, JsonReadContext& context, Box<Formula>& out) {
    return JsonCodec<Formula>::read(node, context, *out);
  }
  // The box leaves no trace in the JSON. A negated truth is
  // {"kind":"not","body":{"kind":"truth"}}, with the inner formula directly under body.
  static void write_text(const Box<Formula>& value, JsonTextWriter& writer) {
    JsonCodec<Formula>::write_text(*value, writer);
  }
  static nlohmann::json write_value(const Box<Formula>& value) { return JsonCodec<Formula>::write_value(*value); }
};

// One shape for the four connectives with two sides. The codec has to be named for each field,
// because the members are boxes and not formulas. The order of the pointers matters above all for
// implies, whose sides can't be exchanged.
template <auto Left, auto Right>
JsonVariantDecl left_right_variant(std::string_view tag, std::string_view display) {
  return json_variant(tag, display, JsonUnknownKeys::Refuse,
                      {json_field<Left, BoxedFormulaCodec>("left"), json_field<Right, BoxedFormulaCodec>("right")});
}

// The three member pointers are told apart by position alone: binder id, display name, body. Only
// the body is a boxed formula; the other two use the codec of their own type.
template <auto BinderId, auto DisplayName, auto Body>
JsonVariantDecl quantifier_variant(std::string_view tag, std::string_view display) {
  return json_variant(tag, display, JsonUnknownKeys::Refuse,
                      {json_field<BinderId>("binderId"), json_field<DisplayName>("displayName"),
                       json_field<Body, BoxedFormulaCodec>("body")});
}

}  // namespace

// A role is written as a bare string. The texts are not paired with enumerators here, so their
// order has to match the order in which Role declares them.
const JsonEnum<Role>& json_enum(JsonType<Role>) {
  static const JsonEnum<Role> names{"predicate", "constant", "function", "freeVariable"};
  return names;
}

const JsonRecord<Symbol>& json_record(JsonType<Symbol>) {
  static const JsonRecord<Symbol> record("Symbol", JsonUnknownKeys::Refuse,
                                         {json_field<&Symbol::id>("id"), json_field<&Symbol::name>("name"),
                                          json_field<&Symbol::role>("role"), json_field<&Symbol::arity>("arity")});
  return record;
}

// Equal has the same keys as the connectives but is declared directly, since its sides are not
// boxed formulas. Truth and falsity have no fields and consist of the tag alone.
const JsonTaggedFamily<Formula>& json_tagged(JsonType<Formula>) {
  using namespace formula;
  static const JsonTaggedFamily<Formula> family(
      "Formula",
      {json_variant("predicate", "Predicate", JsonUnknownKeys::Refuse,
                    {json_field<&formula::Predicate::symbol_id>("symbolId"),
                     json_field<&formula::Predicate::arguments>("arguments")}),
       json_variant("equal", "Equal", JsonUnknownKeys::Refuse,
                    {json_field<&Equal::left>("left"), json_field<&Equal::right>("right")}),
       json_unit_variant("truth", "Truth"), json_unit_variant("falsity", "Falsity"),
       json_variant("not", "Not", JsonUnknownKeys::Refuse, {json_field<&Not::body, BoxedFormulaCodec>("body")}),
       left_right_variant<&And::left, &And::right>("and", "And"),
       left_right_variant<&Or::left, &Or::right>("or", "Or"),
       left_right_variant<&Implies::left, &Implies::right>("implies", "Implies"),
       left_right_variant<&Iff::left, &Iff::right>("iff", "Iff"),
       quantifier_variant<&Forall::binder_id, &Forall::display_name, &Forall::body>("forall", "Forall"),
       quantifier_variant<&Exists::binder_id, &Exists::display_name, &Exists::body>("exists", "Exists")});
  return family;
}

// Here kind is an ordinary field and not a tag: the type is already fixed by the call, and kind
// doesn't select a variant. The same goes for the truth table and the model search below.
const JsonRecord<ModelEvaluation>& json_record(JsonType<ModelEvaluation>) {
  static const JsonRecord<ModelEvaluation> record(
      "ModelEvaluation", JsonUnknownKeys::Refuse,
      {json_field<&ModelEvaluation::kind>("kind"), json_field<&ModelEvaluation::premises>("premises"),
       json_field<&ModelEvaluation::goal>("goal"), json_field<&ModelEvaluation::countermodel>("countermodel")});
  return record;
}

const JsonRecord<TruthColumn>& json_record(JsonType<TruthColumn>) {
  static const JsonRecord<TruthColumn> record(
      "TruthColumn", JsonUnknownKeys::Refuse,
      {json_field<&TruthColumn::label>("label"), json_field<&TruthColumn::bits>("bits")});
  return record;
}

// The key texts are the contract, not the member names: goal_column can be renamed freely in C++,
// but a changed "goalColumn" makes stored tables unreadable, as the old key is then refused.
const JsonRecord<TruthTable>& json_record(JsonType<TruthTable>) {
  static const JsonRecord<TruthTable> record(
      "TruthTable", JsonUnknownKeys::Refuse,
      {json_field<&TruthTable::kind>("kind"), json_field<&TruthTable::atoms>("atoms"),
       json_field<&TruthTable::columns>("columns"), json_field<&TruthTable::premise_columns>("premiseColumns"),
       json_field<&TruthTable::goal_column>("goalColumn"),
       json_field<&TruthTable::assignment_count>("assignmentCount"),
       json_field<&TruthTable::satisfying_premises>("satisfyingPremises"),
       json_field<&TruthTable::countervaluation>("countervaluation"), json_field<&TruthTable::outcome>("outcome")});
  return record;
}

// The fields are listed in the order in which the text writer prints them; the value writer used
// below sorts them, so evaluation comes near the front there.
const JsonRecord<ModelSearch>& json_record(JsonType<ModelSearch>) {
  static const JsonRecord<ModelSearch> record(
      "ModelSearch", JsonUnknownKeys::Refuse,
      {json_field<&ModelSearch::kind>("kind"), json_field<&ModelSearch::completed_sizes>("completedSizes"),
       json_field<&ModelSearch::attempted_interpretations>("attemptedInterpretations"),
       json_field<&ModelSearch::node_visits>("nodeVisits"),
       json_field<&ModelSearch::incomplete_size>("incompleteSize"),
       json_field<&ModelSearch::stop_reason>("stopReason"), json_field<&ModelSearch::model>("model"),
       json_field<&ModelSearch::evaluation>("evaluation")});
  return record;
}

nlohmann::json wire_write_symbol_value(const Symbol& symbol) { return write_json_value(symbol); }
nlohmann::json wire_write_symbol_role_value(Role role) { return write_json_value(role); }
nlohmann::json wire_write_formula_value(const Formula& formula) { return write_json_value(formula); }

JsonResult<Formula> wire_read_formula_value(const nlohmann::json& value) { return read_json_value<Formula>(value); }
// Takes a node that is already parsed and reads it on the content road, while the reader above
// starts from an nlohmann value. Both end in the same formula table.
JsonResult<Formula> wire_read_formula_content(const JsonNode& content) {
  return read_json_node<Formula>(content, JsonRoad::Content);
}

JsonResult<Role> wire_read_symbol_role_value(const nlohmann::json& value) { return read_json_value<Role>(value); }
// The text must be JSON, so the role comes with its quotation marks: "predicate" reads, the bare
// word doesn't.
JsonResult<Role> wire_read_symbol_role_json(std::string_view text) { return read_json_text<Role>(text); }

// Writes the whole evaluation and not just the countermodel, which is one of its four keys beside
// kind, premises and goal.
nlohmann::json wire_write_logic_countermodel_value(const ModelEvaluation& evaluation) {
  return write_json_value(evaluation);
}
nlohmann::json wire_write_truth_column_value(const TruthColumn& column) { return write_json_value(column); }
nlohmann::json wire_write_truth_table_value(const TruthTable& table) { return write_json_value(table); }
nlohmann::json wire_write_model_search_value(const ModelSearch& search) { return write_json_value(search); }

}  // namespace kelvra::core
