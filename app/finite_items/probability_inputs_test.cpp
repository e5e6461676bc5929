/*
 * Checks how the inputs of a probability item resolve to exact values or to a coded reason for
 * having none. The tests build a notebook in memory, bind the inputs of item "w" to typed texts or
 * to letters of the linked group (written with a leading "@"), and evaluate the item's context.
 * Statuses are compared as printed JSON, so key order and spelling count as much as the values.
 * One test holds the evaluator that answers values to the one that answers statuses.
 */
#include "app/finite_items/probability_inputs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/group_links/linked_inputs.h"
#include "app/testing/probability_items.h"
#include "core/expr.h"
#include "core/json/format.h"
#include "core/rational.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::ProbabilityItemsBuilder;
using testing::weighted_outcomes_specification;

// The input statuses of item "w", one line of text.
std::string probability_statuses_of(ProbabilityItemsBuilder& notebook) {
  // Every call starts its own budget, so one evaluation spends nothing of the next one's.
  core::ComputationBudget budget = core::start_computation_budget();
  auto values = evaluate_probability_inputs(notebook.workspace(), notebook.context("w"), budget);
  // A refusal of the whole evaluation becomes "code: message", so a test compares it with the same
  // string equality as a success.
  if (!values) return values.error().code + ": " + values.error().message;
  return core::print_json_value(*values);
}

// The keys are spelled in sorted order because the printed text is matched whole. The value goes
// in unescaped, so it must hold no quote or backslash.
std::string exact_status(const std::string& value) { return R"({"status":"exact","value":")" + value + R"("})"; }
std::string refused_status(const std::string& status, const std::string& code, const std::string& message) {
  return R"({"diagnostic":{"code":")" + code + R"(","message":")" + message + R"("},"status":")" + status + R"("})";
}

// Each case binds "wA" alone in a notebook of its own. Typed values come back in canonical form:
// "6/8" reduces to "3/4" and "0.25" becomes "1/4". Linked letters show that an unset one is
// missing input, while one holding something other than a rational is incompatible input.
TEST(ProbabilityInputs, EachBindingAnswersItsValueOrWhyItHasNone) {
  const struct {
    const char* bound;
    // Empty means that only the start and end of the answer are checked.
    std::string status;
  } cases[] = {
      {"6/8", exact_status("3/4")},
      {"0.25", exact_status("1/4")},
      {"2", exact_status("2")},
      {"", refused_status("missingInput", "missing_input", "This input has no value.")},
      {"abc", ""},  // the reader's own refusal, below
      {"@b", exact_status("5/2")},
      {"@a", exact_status("-7")},
      {"@q", refused_status("incompatibleInput", "exact_rational_required",
                            "The linked value is not an exact rational.")},
      {"@z", refused_status("missingInput", "missing_input", "The linked value is unset.")},
  };
  for (const auto& c : cases) {
    ProbabilityItemsBuilder notebook;
    notebook.probability("w", weighted_outcomes_specification(), {{"wA", c.bound}});
    const std::string statuses = probability_statuses_of(notebook);
    if (c.status.empty()) {
      // Code and status are pinned while the message between them is left open, so the value
      // reader may reword it without breaking this test.
      EXPECT_TRUE(statuses.starts_with(R"({"wA":{"diagnostic":{"code":"invalid_probability")")) << statuses;
      EXPECT_TRUE(statuses.ends_with(R"("status":"incompatibleInput"}})")) << statuses;
    } else {
      EXPECT_EQ(statuses, R"({"wA":)" + c.status + "}") << c.bound;
    }
  }
}

// The group's definition goes by the name "w", while the binding holds only the id "sym-w". The
// answer 1/4 therefore depends on the context's symbol list joining the two.
TEST(ProbabilityInputs, AMembersDefinitionIsFoundByTheSymbolIdOfItsName) {
  ProbabilityItemsBuilder notebook;
  // "p = 1/4" defined by a member under its name, the group's context
  // listing p under an id of its own.
  notebook.numbers().group.member(
      "m17", core::Meaning{core::item::ScalarDefinition{"w", core::make_rational(*core::rational_from_parts("1", "4"))}});
  notebook.numbers().group.context().symbols.push_back(ContextSymbol{"sym-w", "w", "scalar"});
  // Bound as wB, wA, wA. The stable sort gives wA "2", wA "5", wB "1", and the first wA is skipped
  // because its neighbour has the same id, which leaves "5".
  notebook.probability("w", weighted_outcomes_specification(), {{"wB", "1"}, {"wA", "2"}, {"wA", "5"}});
  notebook.context("w").bindings.push_back(InputBinding{"wC", binding::Scalar{"sym-w"}, {}, std::nullopt});
  // A later binding of one input wins; ids come out sorted.
  EXPECT_EQ(probability_statuses_of(notebook), R"({"wA":)" + exact_status("5") + R"(,"wB":)" + exact_status("1") +
                                                    R"(,"wC":)" + exact_status("1/4") + "}");
}

TEST(ProbabilityInputs, ALostGroupMakesEveryLinkedValueMissingAndLeavesTypedOnes) {
  // "wB" is typed and must stay exact at 3 in each case, since losing the group touches linked
  // inputs only.
  const auto missing = [](const std::string& message) {
    return R"({"wA":)" + refused_status("missingInput", "missing_input", message) + R"(,"wB":)" + exact_status("3") +
           "}";
  };
  const std::vector<std::pair<std::string, std::string>> bindings = {{"wA", "@f"}, {"wB", "3"}};
  {
    ProbabilityItemsBuilder notebook;
    notebook.probability("w", weighted_outcomes_specification(), bindings, false);
    EXPECT_EQ(probability_statuses_of(notebook), missing("The linked scope is absent."));
  }
  {
    ProbabilityItemsBuilder notebook;
    notebook.probability("w", weighted_outcomes_specification(), bindings);
    // The item's context still names its scope, so the group is evaluated and refuses. Its message
    // is passed on, under the code missing_input.
    notebook.workspace().contexts.clear();
    EXPECT_EQ(probability_statuses_of(notebook), missing("The group context is unavailable."));
  }
  {
    ProbabilityItemsBuilder notebook;
    notebook.probability("w", weighted_outcomes_specification(), bindings);
    // The group itself is still present here, so the answer shows that the removal mark is checked
    // before the group's outcome. The diagnostic's own message "removed" does not reach the
    // status.
    notebook.edit_item("w", [](Item& item) {
      item.interpretation_diagnostic = new_app_error(std::string(kRemovedGroupDiagnosticCode), "removed");
    });
    EXPECT_EQ(probability_statuses_of(notebook), missing("The linked shared group was removed."));
  }
}

// The six bindings cover an unset letter, a reducible fraction, an empty text, an unreadable text,
// an exact letter and a letter that is not rational. "wF" is bound first, so the order of the ids
// is tested too.
TEST(ProbabilityInputs, TheValuesReadOnceAreTheValuesTheirStatusesRead) {
  ProbabilityItemsBuilder notebook;
  notebook.probability("w", weighted_outcomes_specification(),
                       {{"wF", "@z"}, {"wA", "6/8"}, {"wB", ""}, {"wC", "abc"}, {"wD", "@b"}, {"wE", "@q"}});
  core::ComputationBudget budget = core::start_computation_budget();
  auto inputs = evaluate_probability_input_values(notebook.workspace(), notebook.context("w"), budget);
  ASSERT_TRUE(inputs.has_value());
  auto statuses = evaluate_probability_inputs(notebook.workspace(), notebook.context("w"), budget);
  ASSERT_TRUE(statuses.has_value());
  EXPECT_EQ(core::write_probability_input_statuses(*inputs), *statuses);
  // The "=" prefix keeps a value from ever comparing equal to a refusal's text.
  const auto answer = [](const core::MathOutcome<core::BoundedRational>& read) {
    return read ? "=" + core::format_fraction_text(*read) : read.error().code + ": " + read.error().message;
  };
  std::vector<std::string> ids;
  for (const core::ProbabilityInput& input : inputs->inputs) {
    ids.push_back(input.id);
    EXPECT_EQ(answer(input.value), answer(core::probability_input_value(*statuses, input.id))) << input.id;
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"wA", "wB", "wC", "wD", "wE", "wF"}));
}

// The profile is compared whole, so another version, one extra member or null each refuse the
// entire evaluation instead of giving statuses per input.
TEST(ProbabilityInputs, OnlyTheFiniteProbabilityProfileIsRead) {
  for (const json& profile : {json{{"id", "finite-probability-v1"}, {"version", 2}},
                              json{{"id", "finite-probability-v1"}, {"version", 1}, {"x", 0}}, json(nullptr)}) {
    ProbabilityItemsBuilder notebook;
    notebook.weighted("w");
    notebook.context("w").profile = profile;
    EXPECT_EQ(probability_statuses_of(notebook),
              "invalid_request: This probability profile needs a compatible reader.")
        << profile;
  }
}

}  // namespace
}  // namespace kelvra::app
