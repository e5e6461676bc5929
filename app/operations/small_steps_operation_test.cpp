/*
 * Runs the small_steps operation through the registered-operation path and compares the written
 * JSON records, or the errors returned, with fixed expectations. The tests share one document
 * builder, and two of them also share a runner that fixes the notation to "pt". One table covers
 * chains and null answers, one the refusals and the order in which inputs are checked, and the
 * last the decimal sign in the lines written.
 */
#include "app/operations/small_steps_operation.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "app/json/errors_json.h"
#include "app/operations/registered_operations.h"
#include "app/testing/operation_documents.h"

namespace kelvra::app::small_steps_operation_test {
namespace {

using nlohmann::json;

const char* const kClaim = "The small steps to a line";

// The shared document with a bracketed equation and one of plain arithmetic
// with decimals, both in the plain context (target x).
testing::OperationDocument steps_document() {
  testing::OperationDocument document;
  for (const auto& [version_id, text] :
       {std::pair{"bracket", "3(x + 2) = 12"}, std::pair{"decimal", "x = 1.5 \\cdot 2 + 0.25"}}) {
    // The version id is the name the cases use to ask for an item: "bracket" gives item id
    // "item-bracket" and version id "bracket".
    Item item = testing::scalar_item_version(std::string("item-") + version_id, version_id, text);
    item.notebook_id = "nb";
    item.context_version_id = "ctx";
    document.state.items.push_back(std::move(item));
  }
  return document;
}

// Builds a request from the version id and arguments, runs it in "pt" and returns the written
// record as JSON. A refusal comes back as the error, so callers test the result before they
// dereference it.
Result<json> run_small_steps(const testing::OperationDocument& document, const char* version_id,
                                        json arguments) {
  return testing::written_record(run_registered_operation(
      document.state, read_scalar_operation_request(document.request(version_id, "small_steps", std::move(arguments))),
      core::lookup_notation("pt")));
}

TEST(SmallStepsOperation, AnswersTheChainMarkedByTheStudentsLineOrNull) {
  const testing::OperationDocument document = steps_document();
  const json distributed = json::parse(R"({"links":[{"does":"distribute","line":"3x+6=12",
      "parts":[{"from":"3·x","to":"3x"},{"from":"3·2","to":"6"}],"values":{"by":"3"}}],
      "rule":"distribute","way":"expanded"})");
  // The student's 3x + 2 = 12 keeps the first product, 3x, but has 2 where 3·2 gives 6. So the
  // second part is not kept and carries what was wrote, and "failed" is 0 because the chain's only
  // link is the one left.
  const json departed = json::parse(R"({"failed":0,"links":[{"does":"distribute","line":"3x+6=12",
      "parts":[{"from":"3·x","kept":true,"to":"3x"},{"from":"3·2","kept":false,"to":"6","wrote":"2"}],
      "values":{"by":"3"}}],"rule":"distribute","way":"expanded"})");
  // Two links: subtracting 4 on both sides gives 2x+4-4=0-4, then 4-4 cancels to 0 and leaves
  // 2x=-4.
  const json moved = json::parse(R"({"links":[{"does":"subtract","line":"2x+4-4=0-4","parts":[],
      "values":{"term":"4"}},{"does":"cancel","line":"2x=-4","parts":[{"from":"4-4","to":"0"}],"values":{}}],
      "rule":"moved","way":"members"})");
  // A student line equal to the conclusion departs nowhere, so the chain is dropped and the result
  // is null, just as when no step is named. A student value that is no text counts as absent and
  // leaves the chain unmarked.
  const struct {
    const char* name;
    const char* item;
    json arguments;
    json result;
  } cases[] = {
      {"the chain", "bracket", {{"conclusion", "3x + 6 = 12"}}, distributed},
      {"a relation step in the context's target", "linear", {{"conclusion", "2x = -4"}}, moved},
      {"marked where the student left it", "bracket", {{"conclusion", "3x + 6 = 12"}, {"student", "3x + 2 = 12"}},
       departed},
      {"a student line that is no text is ignored", "bracket", {{"conclusion", "3x + 6 = 12"}, {"student", 5}},
       distributed},
      {"a student line with every result", "bracket", {{"conclusion", "3x + 6 = 12"}, {"student", "3x + 6 = 12"}},
       nullptr},
      {"no step named, with a student line", "bracket",
       {{"conclusion", "3(x + 2) = 12"}, {"student", "3x + 2 = 12"}}, nullptr},
      {"no step named", "bracket", {{"conclusion", "3(x + 2) = 12"}}, nullptr},
      // nothing is evaluated, so the assumptions do not stand in the way
      {"a context with assumptions", "assumed", {{"conclusion", "x = a"}}, {{"way", "members"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = run_small_steps(document, c.item, c.arguments);
    ASSERT_TRUE(record) << wire_write_app_error_value(record.error()).dump();
    EXPECT_EQ((*record)["outcome"], "established");
    EXPECT_EQ((*record)["claim"], kClaim);
    EXPECT_EQ((*record)["method"], "formComparison");
    EXPECT_FALSE(record->contains("diagnostic"));
    // An expected chain or null is compared whole. Other expectations list only the members that
    // matter, so {"way": "members"} leaves the rest of the result unchecked.
    if (c.result.contains("links") || c.result.is_null()) {
      EXPECT_EQ((*record)["result"], c.result);
    } else {
      // Indexing this mutable JSON with a key it lacks inserts null, so a missing member shows up
      // as a failed comparison.
      for (const auto& [key, value] : c.result.items()) EXPECT_EQ((*record)["result"][key], value) << key;
    }
  }

  auto record = run_small_steps(document, "bracket", {{"conclusion", "3x + 6 = 12"}});
  ASSERT_TRUE(record);
  std::string keys;
  for (const auto& [key, value] : record->items()) keys += key + " ";
  // The JSON object iterates its keys in sorted order, so the string is stable. A member added to
  // or dropped from the record fails here.
  EXPECT_EQ(keys,
            "checkerVersion claim contextVersionId inputs method operation outcome prerequisites profile result ");
}

TEST(SmallStepsOperation, RefusesAMissingLineALineThatDoesNotReadAndAnItemWithoutMeaning) {
  const testing::OperationDocument document = steps_document();
  const AppError no_line = invalid_request_error("Record the line to reach.");
  const AppError no_meaning = new_app_error("interpretation_needed", "This item needs an interpretation.");
  // The reader's own refusal of "3x + = 12".
  const AppError unread = new_app_error("interpretation_needed", "Review the operators and operands in this statement.");
  // The last cases fix the order of checks: conclusion present, conclusion read, item meaning,
  // student line read, and only then the naming of steps. With two faults in one request, the
  // earlier check decides the error.
  const struct {
    const char* name;
    const char* item;
    json arguments;
    AppError error;
  } cases[] = {
      {"no arguments", "bracket", nullptr, no_line},
      {"no conclusion", "bracket", {{"student", "3x + 6 = 12"}}, no_line},
      {"a conclusion that is no text", "bracket", {{"conclusion", 12}}, no_line},
      {"arguments that are no object", "bracket", json::array({"3x + 6 = 12"}), no_line},
      {"no meaning", "no-meaning", {{"conclusion", "x = 1"}}, no_meaning},
      {"a conclusion that does not read", "bracket", {{"conclusion", "3x + = 12"}}, unread},
      {"a student line that does not read", "bracket", {{"conclusion", "3x + 6 = 12"}, {"student", "3x + = 12"}},
       unread},
      {"a student line that does not read, no step named", "bracket",
       {{"conclusion", "3(x + 2) = 12"}, {"student", "3x + = 12"}}, unread},
      // the conclusion is read before the item's meaning
      {"no meaning and a conclusion that does not read", "no-meaning", {{"conclusion", "3x + = 12"}}, unread},
      {"no meaning and a student line that does not read", "no-meaning",
       {{"conclusion", "x = 1"}, {"student", "3x + = 12"}}, no_meaning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = run_small_steps(document, c.item, c.arguments);
    ASSERT_FALSE(record) << record->dump();
    // Compares the whole error, so a changed message fails as well as a changed code.
    EXPECT_EQ(record.error(), c.error);
  }
}

TEST(SmallStepsOperation, WritesTheLinesInTheNotebooksNotation) {
  testing::OperationDocument document = steps_document();
  // 1.5·2 + 0.25 becomes 3 + 0.25 and then 3.25. The conclusion is sent with a decimal point in
  // both cases; only the lines written back differ.
  const struct {
    const char* notation;
    const char* first_line;
    const char* last_line;
  } cases[] = {{"pt", "x=3+0,25", "x=3,25"}, {"en", "x=3+0.25", "x=3.25"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notation);
    document.state.notation = c.notation;
    // Called directly because run_small_steps always passes "pt", while here the notation has to
    // come from the document's state.
    auto record = testing::written_record(run_operation_in_notation(
        document.state,
        read_scalar_operation_request(document.request("decimal", "small_steps", {{"conclusion", "x = 3.25"}}))));
    ASSERT_TRUE(record) << record.error().message;
    const json& links = (*record)["result"]["links"];
    // Stops the test before the indexing below, which is undefined on a const array that is too
    // short.
    ASSERT_EQ(links.size(), 2u) << links.dump();
    EXPECT_EQ(links[0]["line"], c.first_line);
    EXPECT_EQ(links[1]["line"], c.last_line);
  }
}

}  // namespace
}  // namespace kelvra::app::small_steps_operation_test
