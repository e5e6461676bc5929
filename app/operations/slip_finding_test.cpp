#include "app/operations/slip_finding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <string_view>

#include "app/json/errors_json.h"
#include "app/testing/operation_documents.h"
#include "app/testing/scalar_items.h"
#include "core/parser/item_reader.h"

namespace kelvra::app::slip_finding_test {
namespace {

// The arguments as the request that names find_slip reads them.
SlipArguments slip_arguments(const nlohmann::json& arguments) {
  return std::get<SlipArguments>(read_operation_arguments("find_slip", arguments));
}

using nlohmann::json;

constexpr const char* kSlipClaim = "A named slip that gives the recorded line";

class SlipFinding : public ::testing::Test {
 protected:
  const testing::OperationDocument document;
  const Context& context = document.state.contexts.front();

  Item item_of(std::string_view text) const {
    Item item = testing::scalar_item_version("item-slip", "slip", text);
    item.notebook_id = "nb";
    item.context_version_id = context.id;
    return item;
  }

  // The search as the operation runs it: with the item's evaluation when it
  // can be prepared, else without it after the failure is written down.
  Result<void> run(const Item& item, const json& arguments, OperationRecord& record) const {
    std::uint64_t counter = 0;
    auto evaluation = prepare_constrained_scalar_evaluation(item, context, document.state.items, counter);
    if (evaluation) {
      return run_find_slip(item, context, *evaluation, slip_arguments(arguments), record,
                           core::lookup_notation("pt"));
    }
    set_operation_error_diagnostic(record, evaluation.error());
    return find_slip_without_evaluation(item, context, slip_arguments(arguments), record,
                                        core::lookup_notation("pt"));
  }
};

json slip(const char* kind, json right, json values) {
  return {{"kind", kind}, {"right", std::move(right)}, {"values", std::move(values)}};
}

TEST_F(SlipFinding, NamesTheFirstSlipThatGivesTheRecordedLine) {
  const json moved_four = slip("moved-keeps-sign", "2x=0-4", {{"place", "4"}, {"term", "4"}});
  const struct {
    const char* item;
    json arguments;
    json result;
  } cases[] = {
      // A drawing is judged against the item's graph, even for an equation
      // that has none.
      {"2x + 4 = 0", {{"conclusion", "curva (0;-2) (1;-1) (2;-2)"}}, nullptr},
      {"y = x^2 - 2x",
       {{"conclusion", "curva (0;-2) (1;-1) (2;-2)"}},
       slip("parabola-upside-down", nullptr,
            {{"a", "1"}, {"drawn", "y=-x^2+2x-2"}, {"function", "y=x^2-2x"}, {"vertex", "(1;-1)"}})},
      {"y = x^2 - 2x", {{"conclusion", "curva (0;0) (1;1) (2;2)"}}, nullptr},
      {"2x + 4 = 0", {{"conclusion", "x = 7"}}, nullptr},
      // A line the context cannot evaluate is compared without evaluation.
      {"2x + 4 = 0", {{"conclusion", "x + t = 5"}}, nullptr},
      {"2x + 4 = 0", {{"conclusion", "2x = 4"}}, moved_four},
      // Formula mode needs a quadratic equation in the target letter.
      {"2x + 4 = 0", {{"conclusion", "2x = 4"}, {"formula", true}}, moved_four},
      {"x^2 - 5x + 6 = 0",
       {{"conclusion", "(x + 2)(x + 3) = 0"}},
       slip("factor-signs", "(x-2)(x-3)=0",
            {{"factors", "(x-2)(x-3)"}, {"place", "x^2-5x+6"}, {"r1", "2"}, {"r2", "3"}})},
      {"x^2 - 5x + 6 = 0",
       {{"conclusion", "x^2 - 5x - 6 = 0"}},
       slip("moved-keeps-sign", "x^2-5x=0-6", {{"place", "6"}, {"term", "6"}})},
      {"x^2 - 5x + 6 = 0",
       {{"conclusion", "x^2 - 5x - 6 = 0"}, {"formula", true}},
       slip("discriminant-sign", "x=(5±√(25-24))/2", {{"product", "24"}, {"square", "25"}})},
      {"x^2 = 9",
       {{"conclusion", "x = 3"}},
       slip("root-lost", "x=3 ∨ x=-3",
            {{"equation", "x^2=9"}, {"kept", "3"}, {"lost", "-3"}, {"place", "x^2=9"}})},
      // The earlier 3x - x = 4 - 2 is equivalent too, but the slipped line
      // 3x + 2 = x + 4 is written side by side like the recorded one. Its
      // right line is the item itself, so no right line is named.
      {"3x - 2 = x + 4",
       {{"conclusion", "3x + 2 = x + 4"}},
       slip("minus-lost", nullptr, {{"place", "-2"}, {"term", "2"}})},
      {"3x - 2 = x + 4",
       {{"conclusion", "2x = 2"}},
       slip("moved-keeps-sign", "3x-x=4+2", {{"place", "-2"}, {"term", "-2"}})},
      // The line slip wins over the earlier, equally equivalent 2x = 1 - y.
      {"y = 2x + 1",
       {{"conclusion", "2y = 2 - 4x"}},
       slip("slope-sign", nullptr, {{"b", "1"}, {"line", "y=2x+1"}, {"m", "2"}, {"wrong", "y=-2x+1"}})},
      // The right line is the recorded one turned back.
      {"-2x < 6",
       {{"conclusion", "x < -3"}},
       slip("sign-not-turned", "x>-3", {{"k", "-2"}, {"letter", "x"}, {"sign", "<"}, {"turned", ">"}})},
      {"y = 2x + 1",
       {{"conclusion", "x = 3 \xE2\x88\xA7 y = 1"}},
       slip("coordinates-swapped", "(1;3)", {{"asked", "(1;3)"}, {"marked", "(3;1)"}})},
      {"y = 2x + 1",
       {{"conclusion", "x = 0 \xE2\x88\xA7 y = -1"}},
       slip("coordinate-sign", "(0;1)", {{"asked", "(0;1)"}, {"coordinate", "y"}, {"marked", "(0;-1)"}})},
      // The sign of x changed, though x was written second.
      {"y = 2x + 1",
       {{"conclusion", "y = 3 \xE2\x88\xA7 x = -1"}},
       slip("coordinate-sign", "(3;1)", {{"asked", "(3;1)"}, {"coordinate", "x"}, {"marked", "(3;-1)"}})},
      // Two values of one letter are no point.
      {"y = 2x + 1", {{"conclusion", "x = 1 \xE2\x88\xA7 x = 2"}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " | " + c.arguments.dump());
    const Item item = item_of(c.item);
    OperationRecord record = new_operation_record(item, context, "find_slip");
    const auto run_result = run(item, c.arguments, record);
    ASSERT_TRUE(run_result) << wire_write_app_error_value(run_result.error()).dump();
    json written = write_operation_record(record);
    EXPECT_EQ(written["outcome"], "established");
    EXPECT_EQ(written["claim"], kSlipClaim);
    EXPECT_EQ(written["method"], "slipRewrite");
    EXPECT_EQ(written["result"], c.result);
    EXPECT_FALSE(written.contains("diagnostic")) << written["diagnostic"].dump();
  }
}

TEST_F(SlipFinding, AnUnreadableLineIsAnAnswerAMissingOneAnError) {
  const Item item = item_of("2x + 4 = 0");
  std::uint64_t counter = 0;
  const auto evaluation = prepare_scalar_evaluation(item, context, counter);
  ASSERT_TRUE(evaluation);
  const auto& notation = core::lookup_notation("pt");
  const json unreadable{{"conclusion", "x = = 2"}};

  OperationRecord record = new_operation_record(item, context, "find_slip");
  ASSERT_TRUE(run_find_slip(item, context, *evaluation, slip_arguments(unreadable), record, notation));
  json written = write_operation_record(record);
  EXPECT_EQ(written["outcome"], "unavailable");
  EXPECT_EQ(written["claim"], "find_slip");
  EXPECT_EQ(written["diagnostic"],
            wire_write_app_error_value(math_error_to_app_error(core::read_scalar_item("x = = 2", "s").error())));

  // Without the evaluation the dispatcher's diagnostic stays the answer.
  OperationRecord dispatched = new_operation_record(item, context, "find_slip");
  set_operation_diagnostic(dispatched, "needs_context", "earlier");
  const OperationRecord before = dispatched;
  ASSERT_TRUE(find_slip_without_evaluation(item, context, slip_arguments(unreadable), dispatched, notation));
  EXPECT_EQ(dispatched, before);

  for (const json& arguments : {json(), json::object(), json{{"conclusion", 3}}}) {
    SCOPED_TRACE(arguments.dump());
    const auto with = run_find_slip(item, context, *evaluation, slip_arguments(arguments), record, notation);
    const auto without = find_slip_without_evaluation(item, context, slip_arguments(arguments), record, notation);
    for (const auto* refused : {&with, &without}) {
      ASSERT_FALSE(*refused);
      EXPECT_EQ(refused->error().code, "invalid_request");
      EXPECT_EQ(refused->error().message, "Record the line to explain.");
    }
  }
}

}  // namespace
}  // namespace kelvra::app::slip_finding_test
