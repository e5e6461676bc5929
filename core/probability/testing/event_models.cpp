/*
 * Builds small probability investigations as JSON text, together with the input statuses that go
 * with them, for use in tests. The text builders splice ids, counts and option words into fixed
 * templates; probability_specification_of turns such text into a model, and
 * probability_answer_text turns a result or its failure back into a string. Nothing is kept
 * between calls.
 */
#include "core/probability/testing/event_models.h"

#include <nlohmann/json.hpp>

namespace kelvra::test_support {

// The text must be well-formed JSON, because nlohmann::json::parse throws on a syntax error before
// the fixture sees anything.
core::ProbabilitySpecification probability_specification_of(std::string_view text) {
  return probability_model_fixture_spec(nlohmann::json::parse(text));
}

nlohmann::json probability_exact_statuses(std::initializer_list<std::pair<std::string, std::string>> values) {
  // Starting from an object makes an empty list give {} and not null. A repeated id keeps its last
  // value.
  nlohmann::json statuses = nlohmann::json::object();
  for (const auto& [id, value] : values) statuses[id] = probability_model_fixture_exact(value);
  return statuses;
}

// The id goes in without escaping, so it must hold no quotes or backslashes.
std::string probability_atom_text(std::string_view id) {
  return R"({"id":")" + std::string(id) + R"(","kind":"atom"})";
}

std::string probability_event_die_text() {
  std::string outcomes;
  std::string table;
  // Both lists grow in step, which ties face 2 to the atom "2" and to the input "x2".
  for (int face = 1; face <= 6; ++face) {
    const std::string id = std::to_string(face);
    if (face > 1) {
      outcomes += ",";
      table += ",";
    }
    outcomes += R"({"id":")" + id + R"(","label":"Face )" + id + R"("})";
    table += R"({"outcome":)" + probability_atom_text(id) + R"(,"inputId":"x)" + id + R"("})";
  }
  // Even is {2,4,6} and Low is {1,2,3}, so they share just face 2. Six compares the variable with
  // the literal 6 and therefore depends on the value supplied for "x6", not on the atom's id.
  return R"({"kind":"probabilityInvestigation","name":"Fair die","experiment":"One roll.","parameters":[],
    "space":{"kind":"atoms","outcomes":[)" +
         outcomes + R"(]},"law":{"kind":"uniform"},
    "events":[
      {"id":"even","name":"Even","expression":{"kind":"outcomes","keys":[)" +
         probability_atom_text("2") + "," + probability_atom_text("4") + "," + probability_atom_text("6") + R"(]}},
      {"id":"low","name":"Low","expression":{"kind":"outcomes","keys":[)" +
         probability_atom_text("1") + "," + probability_atom_text("2") + "," + probability_atom_text("3") + R"(]}},
      {"id":"evenRef","name":"Even again","expression":{"kind":"ref","eventId":"even"}},
      {"id":"six","name":"Six","expression":{"kind":"valueCompare","variableId":"x","comparison":"eq",
        "value":{"kind":"literal","value":"6"}}}],
    "variables":[{"id":"x","name":"Face","definition":{"kind":"valueTable","entries":[)" +
         table + R"(]}}]})";
}

// The ids must match the "x" plus face names in the die's value table.
nlohmann::json probability_event_die_statuses() {
  return probability_exact_statuses({{"x1", "1"}, {"x2", "2"}, {"x3", "3"}, {"x4", "4"}, {"x5", "5"}, {"x6", "6"}});
}

std::string probability_draw_text(int members, int length, std::string_view order, std::string_view repetition) {
  std::string pool;
  for (int index = 0; index < members; ++index) {
    // Members are named by letter, so 3 gives a, b and c; beyond 26 the characters run past z.
    const std::string id(1, static_cast<char>('a' + index));
    if (index > 0) pool += ",";
    pool += R"({"id":")" + id + R"(","label":")" + id + R"("})";
  }
  // Position 0 is the first draw. Both events and the variable refer to member "a" of "urn", so at
  // least one member is needed for them to name something in the pool. The length is quoted
  // because literals are texts.
  return R"({"kind":"probabilityInvestigation","name":"Draw","experiment":"Members drawn.","parameters":[],
    "space":{"kind":"counting","specification":{"kind":"countingInvestigation","name":"Draw","parameters":[],
      "pools":[{"kind":"named","id":"urn","name":"Pool","members":[)" +
         pool + R"(]}],
      "root":{"kind":"draw","id":"draw","poolId":"urn","length":{"kind":"literal","value":")" + std::to_string(length) +
         R"("},"order":")" + std::string(order) + R"(","repetition":")" + std::string(repetition) + R"("}}},
    "law":{"kind":"uniform"},
    "events":[
      {"id":"firstA","name":"First is a","expression":{"kind":"primitive","path":[],
        "predicate":{"kind":"positionIs","position":0,"member":{"memberId":"a","poolId":"urn"}}}},
      {"id":"hasA","name":"Has a","expression":{"kind":"primitive","path":[],
        "predicate":{"kind":"occurrences","member":{"memberId":"a","poolId":"urn"},"comparison":"ge",
          "bound":{"kind":"literal","value":"1"}}}}],
    "variables":[{"id":"countA","name":"Count of a","definition":{"kind":"occurrences","path":[],
      "member":{"memberId":"a","poolId":"urn"}}}]})";
}

std::string probability_indexed_text(int size) {
  // The pool is given by its size alone, so the text stays short however large the number is.
  return R"({"kind":"probabilityInvestigation","name":"Tickets","experiment":"One ticket.","parameters":[],
    "space":{"kind":"counting","specification":{"kind":"countingInvestigation","name":"Tickets","parameters":[],
      "pools":[{"kind":"indexed","id":"ix","name":"Tickets","size":{"kind":"literal","value":")" +
         std::to_string(size) + R"("}}],
      "root":{"kind":"draw","id":"d","poolId":"ix","length":{"kind":"literal","value":"1"},
        "order":"ordered","repetition":"forbidden"}}},
    "law":{"kind":"uniform"},"events":[],"variables":[]})";
}

std::string probability_answer_text(const core::MathOutcome<nlohmann::json>& answer) {
  // The early return keeps a failed answer from being dereferenced.
  if (!answer) return probability_model_fixture_error_text(answer.error());
  return core::print_json_value(*answer);
}

}  // namespace kelvra::test_support
