/*
 * Runs the two both-sides operations and the step naming through the registered operation entry
 * point, so that request reading, dispatch and record writing are exercised along with the
 * algebra. A small document supplies equations in several written forms, and tables of cases pair
 * an item and its arguments with the expected record. Refusals are covered in two shapes: those
 * written as an unavailable record with a diagnostic, and those that leave no record at all.
 */
#include "app/operations/both_sides_operations.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "app/json/errors_json.h"
#include "app/operations/registered_operations.h"
#include "app/testing/operation_documents.h"
#include "core/parser/item_reader.h"
#include "core/value_json/meaning_json.h"

namespace kelvra::app::both_sides_operations_test {
namespace {

using nlohmann::json;
using testing::exact_value;

constexpr const char* kBothSidesClaim = "Equivalent equation after applying the same operation to both sides";
// Must match, character for character, the claim that run_name_step hands to
// set_established_answer.
constexpr const char* kNameStepClaim = "The name of a right step";

// The cases ask for an item by its version id; the item id is derived from it, so "small" becomes
// "item-small".
void add_plain_item(testing::OperationDocument& document, std::string version_id, std::string_view text) {
  Item item = testing::scalar_item_version("item-" + version_id, version_id, text);
  item.notebook_id = "nb";
  item.context_version_id = "ctx";
  document.state.items.push_back(std::move(item));
}

// The shared document with x + 1 = 3, a split and a factored line beside
// its other items.
testing::OperationDocument both_sides_document() {
  // The split and factored lines are one equation in two forms: -2x - 3x collects to -5x, and (x -
  // 2)(x - 3) multiplies out to x^2 - 5x + 6. A step between them therefore changes the form and
  // not the solutions.
  testing::OperationDocument document;
  add_plain_item(document, "small", "x + 1 = 3");
  add_plain_item(document, "split", "x^2 - 2x - 3x + 6 = 0");
  add_plain_item(document, "factored", "(x - 2)(x - 3) = 0");
  return document;
}

// The whole error JSON of a text the reader refuses.
json reading_error_of(std::string_view text) {
  // The expected error is taken from the reader itself, so these tests check that it is passed on
  // whole and do not depend on its wording. If the text does read, the expectation fails and JSON
  // null is returned.
  auto reading = core::read_scalar_item(text, "s");
  EXPECT_FALSE(reading) << text;
  return reading ? json() : wire_write_app_error_value(math_error_to_app_error(reading.error()));
}

json run_record(const testing::OperationDocument& document, std::string_view item, std::string_view id,
                json arguments) {
  auto record = testing::written_record(run_registered_operation(
      document.state, read_scalar_operation_request(document.request(item, id, std::move(arguments))),
      core::lookup_notation("pt")));
  // A failed run is reported with its error, and JSON null is returned instead of dereferencing a
  // missing record.
  EXPECT_TRUE(record) << wire_write_app_error_value(record.error()).dump();
  return record ? *record : json();
}

TEST(BothSidesOperations, AnswersTheTransformedEquationOrTheReasonItWasRefused) {
  const testing::OperationDocument document = both_sides_document();
  // An established case expects a result and no diagnostic; an unavailable one expects the
  // operation id as its claim, an empty check name and a diagnostic. The payloads show that the
  // sides are not simplified: doubling x + 1 = 3 must give (x + 1) * 2 = 3 * 2, not 2x + 2 = 6. A
  // value given as the bare string "2" is refused as invalid data, and the last case has a
  // readable term, so its refusal comes from the item.
  const testing::OperationAnswerCase cases[] = {
      {"small", "multiply_both_sides", {{"value", exact_value(2)}}, "established", kBothSidesClaim, "ruleApplication",
       {{"kind", "statement"},
        {"payload", core::wire_write_scalar_item_value(testing::scalar_statement("(x + 1) * 2 = 3 * 2"))}},
       nullptr},
      {"small", "add_both_sides", {{"term", "x - 1"}}, "established", kBothSidesClaim, "ruleApplication",
       {{"kind", "statement"},
        {"payload", core::wire_write_scalar_item_value(testing::scalar_statement("x + 1 + (x - 1) = 3 + (x - 1)"))}},
       nullptr},
      {"small", "multiply_both_sides", {{"value", exact_value(0)}}, "unavailable", "multiply_both_sides", "", nullptr,
       {{"code", "prerequisite_missing"},
        {"message", "Multiplying both sides as an equivalence requires a nonzero value."}}},
      {"small", "multiply_both_sides", {{"value", "2"}}, "unavailable", "multiply_both_sides", "", nullptr,
       wire_write_app_error_value(invalid_data_error())},
      {"small", "add_both_sides", {{"term", "x = 1"}}, "unavailable", "add_both_sides", "", nullptr,
       {{"code", "invalid_request"}, {"message", "Choose an expression to add to both sides."}}},
      {"small", "add_both_sides", nullptr, "unavailable", "add_both_sides", "", nullptr,
       {{"code", "invalid_request"}, {"message", "Missing term."}}},
      {"small", "add_both_sides", {{"term", "x +"}}, "unavailable", "add_both_sides", "", nullptr,
       reading_error_of("x +")},
      {"expression", "add_both_sides", {{"term", "1"}}, "unavailable", "add_both_sides", "", nullptr,
       {{"code", "invalid_request"}, {"message", "This operation requires an equation."}}},
  };
  for (const testing::OperationAnswerCase& c : cases) testing::expect_operation_answer(document, c);
}

TEST(BothSidesOperations, ShowsTheAnalysesOfTheNewSidesInKeyOrder) {
  const testing::OperationDocument document = both_sides_document();
  const json record = run_record(document, "small", "multiply_both_sides", {{"value", exact_value(2)}});
  const json& result = record["result"];
  std::string keys;
  for (const auto& [key, value] : result.items()) keys += key + " ";
  EXPECT_EQ(keys, "kind left notation payload right ");
  EXPECT_EQ(result["notation"], R"(\left(x + 1\right) \cdot 2 = 3 \cdot 2)");
  // The notation keeps the product as built, while each side's analysis works it out: (x + 1) * 2
  // expands to 2x + 2 and 3 * 2 to 6.
  EXPECT_EQ(result["left"]["forms"]["expanded"], "2x + 2") << result["left"].dump();
  EXPECT_EQ(result["right"]["forms"]["expanded"], "6") << result["right"].dump();
}

TEST(BothSidesOperations, NamesTheStepToTheRecordedLine) {
  const testing::OperationDocument document = both_sides_document();
  // Fills in the fields shared by the established cases; a null result stands for a step that has
  // no name.
  const auto named = [](const char* item, const char* conclusion, nlohmann::json result) {
    return testing::OperationAnswerCase{item,        "name_step",      {{"conclusion", conclusion}},
                                        "established", kNameStepClaim, "formComparison",
                                        std::move(result), nullptr};
  };
  // The name depends on the starting form as well as the conclusion: x^2 - 5x + 6 = 0 is
  // "expanded" from the factored line, "collected" from the split one, and has no name from the
  // quadratic item.
  const testing::OperationAnswerCase cases[] = {
      named("quadratic", "(x - 2)(x - 3) = 0", "factorised"),
      named("factored", "x^2 - 5x + 6 = 0", "expanded"),
      named("split", "x^2 - 5x + 6 = 0", "collected"),
      named("quadratic", "x^2 - 2x - 3x + 6 = 0", "split"),
      named("quadratic", "x^2 - 5x + 6 = 0", nullptr),
      {"quadratic", "name_step", {{"conclusion", "x +"}}, "unavailable", "name_step", "", nullptr,
       reading_error_of("x +")},
  };
  for (const testing::OperationAnswerCase& c : cases) testing::expect_operation_answer(document, c);
}

TEST(BothSidesOperations, NameStepWithoutALineIsRefused) {
  const testing::OperationDocument document;
  // Absent arguments and a conclusion of the wrong type end in the same refusal. Unlike the
  // unreadable text "x +", they produce an error and no record.
  for (const json& arguments : {json(nullptr), json{{"conclusion", 3}}}) {
    auto run = testing::written_record(run_registered_operation(
        document.state, read_scalar_operation_request(document.request("quadratic", "name_step", arguments)),
        core::lookup_notation("pt")));
    // Has to stop the test on failure, because the next lines read the error, which exists only
    // when the run failed.
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().code, "invalid_request");
    EXPECT_EQ(run.error().message, "Record the line to name.");
  }
}

}  // namespace
}  // namespace kelvra::app::both_sides_operations_test
