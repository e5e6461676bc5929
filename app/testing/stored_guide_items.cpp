/*
 * Builds guide plans as JSON and writes the items they run on as rows of a store. A plan names its
 * inputs by id, so an id such as n:x or k must be the one the matching item is stored with. Each
 * writer serialises its items and their contexts, inserts those rows, and last inserts a document
 * that lists the items and becomes the notebook's current one. A write that fails aborts the
 * process.
 */
#include "app/testing/stored_guide_items.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

// The operation is changed before it is moved into the step, and a ruleVersion set by the caller
// is overwritten. It must be an object or null, since a string key on another JSON type throws.
// json::array keeps the single step a list.
nlohmann::json one_step_guide_plan(std::string profile, nlohmann::json cases, nlohmann::json operation) {
  operation["ruleVersion"] = 1;
  return {{"version", 1},
          {"profile", {{"id", std::move(profile)}, {"version", 1}}},
          {"title", "A guide"},
          {"cases", std::move(cases)},
          {"steps", nlohmann::json::array({{{"id", "step1"},
                                            {"title", "Compute"},
                                            {"explanation", "Once for each case."},
                                            {"operation", std::move(operation)}}})}};
}

// The arguments a and b name the inputs n:x and n:y. With the stored 12 and 18 the gcd is 6; case2
// replaces y alone, and gcd(12, 20) is 4.
nlohmann::json integer_guide_plan() {
  return one_step_guide_plan(
      "integer-number-theory-v1", nlohmann::json::array({{{"id", "case2"}, {"values", {{"inputs", {{"n:y", "20"}}}}}}}),
      {{"ruleId", "integer_euclid"}, {"caseIds", {"current", "case2"}}, {"arguments", {{"a", "n:x"}, {"b", "n:y"}}}});
}

// From 0 with count 4 takes n = 0, 1, 2, 3, whose terms with k = 2 are 0, 2, 4, 6 and add up to
// 12. The step lists current alone; case2 is declared with no changed values.
nlohmann::json sequence_guide_plan() {
  return one_step_guide_plan(
      "rational-sequences-v1", nlohmann::json::array({{{"id", "case2"}, {"values", nlohmann::json::object()}}}),
      {{"ruleId", "sequence_sum"}, {"caseIds", {"current"}}, {"arguments", {{"from", 0}, {"count", 4}}}});
}

// c2 overrides k, the input that write_counting_guide_item stores as 3, and the step names both
// cases.
nlohmann::json counting_guide_plan() {
  return one_step_guide_plan(
      "finite-counting-v1", nlohmann::json::array({{{"id", "c2"}, {"values", {{"inputs", {{"k", "4"}}}}}}}),
      {{"ruleId", "counting_count"}, {"caseIds", {"current", "c2"}}, {"arguments", nlohmann::json::object()}});
}

// With wC at 0 the weight that remains lies outside C, so notC is certain in c2, while in the
// captured case C still has a share.
nlohmann::json probability_guide_plan() {
  return one_step_guide_plan(
      "finite-probability-v1", nlohmann::json::array({{{"id", "c2"}, {"values", {{"inputs", {{"wC", "0"}}}}}}}),
      {{"ruleId", "probability_event"}, {"caseIds", {"current", "c2"}}, {"arguments", {{"eventId", "notC"}}}});
}

// case2 changes a given value, under givenValues, where the integer, counting and probability
// plans change an entry of inputs.
nlohmann::json pair_system_guide_plan() {
  return one_step_guide_plan(
      "connected-algebra-v1",
      nlohmann::json::array({{{"id", "case2"}, {"values", {{"givenValues", {given_value("a", 5)}}}}}}),
      {{"ruleId", "solve_system"}, {"caseIds", {"current", "case2"}}, {"arguments", nlohmann::json::object()}});
}

void write_number_guide_items(StoreConnection& connection, const std::string& notebook) {
  // The ids follow from item_id: n gives the version id n@1 and the context id n-context.
  // context_of builds the same context id, and the document at the end spells out n@1 and s@1, so
  // a changed suffix has to be changed in those places too.
  const auto item_of = [&notebook](std::string item_id, std::string family, nlohmann::json payload) {
    Item item;
    item.id = item_id + "@1";
    item.notebook_id = notebook;
    item.item_id = item_id;
    item.authored_text = item_id;
    item.scope_id = "N";
    item.created_at = "2024-01-01T00:00:00.000Z";
    item.meaning =
        nlohmann::json{{"family", {{"id", std::move(family)}, {"version", 1}}}, {"payload", std::move(payload)}};
    item.context_version_id = item_id + "-context";
    return item;
  };
  // Fills the fields that both context types share, which is why the first parameter is auto. The
  // caller adds the bindings or parameters afterwards.
  const auto context_of = [&notebook](auto context, const std::string& item_id, std::string profile) {
    context.id = item_id + "-context";
    context.notebook_id = notebook;
    context.scope_id = "N";
    context.profile = {{"id", std::move(profile)}, {"version", 1}};
    return context;
  };
  Item integer = item_of("n", "integer-investigation-v1",
                         {{"kind", "integerInvestigation"},
                          {"name", "Pair"},
                          {"inputs", {{{"id", "n:x"}, {"name", "x"}}, {{"id", "n:y"}, {"name", "y"}}}}});
  IntegerContext integers = context_of(IntegerContext{}, "n", "integer-number-theory-v1");
  // The binding ids repeat the input ids of the payload above, and the values are given as decimal
  // text.
  integers.bindings = {InputBinding{"n:x", binding::Local{"12"}, {}, std::nullopt},
                       InputBinding{"n:y", binding::Local{"18"}, {}, std::nullopt}};
  // The tree for k·n: at n = 3 with k = 2 it gives 6. The index id must equal the payload's index
  // name, and the parameter id must equal the one bound below.
  const nlohmann::json times_index = {{"kind", "multiply"},
                                      {"left", {{"kind", "parameter"}, {"id", "k"}}},
                                      {"right", {{"kind", "index"}, {"id", "n"}}}};
  Item sequence = item_of("s", "sequence-v1",
                          {{"kind", "sequence"},
                           {"name", "a"},
                           {"index", "n"},
                           {"first", 0},
                           {"last", 3},
                           {"definition", {{"kind", "explicit"}, {"body", times_index}}}});
  SequenceContext parameters = context_of(SequenceContext{}, "s", "rational-sequences-v1");
  parameters.parameters = {
      SequenceParameter{"k", "k", SequenceBinding(binding::ExactLocal{core::rational_from_integer(2)})}};
  for (const Item* item : {&integer, &sequence}) {
    insert_test_row(connection, "math_items", item->id, notebook, written_or_abort(core::write_json_text(*item)));
  }
  insert_test_row(connection, "integer_contexts", integers.id, notebook,
                  written_or_abort(wire_write_integer_context_json(integers)));
  insert_test_row(connection, "sequence_contexts", parameters.id, notebook,
                  written_or_abort(core::write_json_text(parameters)));
  // A notebook has one head row, so both items have to stand in a single document to be current
  // together.
  insert_current_document(connection, test_document(notebook, "doc", {ItemRef{"n", "n@1"}, ItemRef{"s", "s@1"}}));
}

void write_counting_guide_item(StoreConnection& connection, const std::string& notebook) {
  CountingItemsBuilder counts;
  counts.counting("c", choose_group_specification(), {{"k", "3"}}, false);
  Item item = counts.item("c");
  // The JSON carries the notebook id as well as the row, so it is set to the same value before the
  // item is written; the context is treated alike.
  item.notebook_id = notebook;
  item.created_at = "2024-01-01T00:00:00.000Z";
  CountingContext context = counts.context("c");
  context.notebook_id = notebook;
  insert_test_row(connection, "math_items", item.id, notebook, written_or_abort(core::write_json_text(item)));
  insert_test_row(connection, "counting_contexts", context.id, notebook,
                  written_or_abort(wire_write_counting_context_json(context)));
  // The version id c@1 is spelled out here rather than read from item.id, so it has to match the
  // id the builder gives.
  insert_current_document(connection, test_document(notebook, "doc", {ItemRef{"c", "c@1"}}));
}

// Takes the same steps as the counting item, with the table and writer of probability contexts.
// The document id is doc here too.
void write_probability_guide_item(StoreConnection& connection, const std::string& notebook) {
  ProbabilityItemsBuilder probs;
  probs.weighted("w", false);
  Item item = probs.item("w");
  item.notebook_id = notebook;
  item.created_at = "2024-01-01T00:00:00.000Z";
  ProbabilityContext context = probs.context("w");
  context.notebook_id = notebook;
  insert_test_row(connection, "math_items", item.id, notebook, written_or_abort(core::write_json_text(item)));
  insert_test_row(connection, "probability_contexts", context.id, notebook,
                  written_or_abort(wire_write_probability_context_json(context)));
  insert_current_document(connection, test_document(notebook, "doc", {ItemRef{"w", "w@1"}}));
}

}  // namespace kelvra::app::testing
