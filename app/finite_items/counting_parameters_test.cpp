/*
 * Compares the printed JSON of evaluate_counting_inputs with exact expected text, for typed and
 * linked bindings, lost groups and foreign profiles. Each case builds its own notebook with an
 * item "c", and values_of evaluates that item's context under a new budget. The exact and refused
 * helpers write the expected records, so a change of key order, code or wording in a record shows
 * up as a failure.
 */
#include "app/finite_items/counting_parameters.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/group_links/linked_inputs.h"
#include "app/testing/counting_items.h"
#include "core/json/format.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::CountingItemsBuilder;
using testing::choose_group_specification;

// 2^256 has 78 digits and needs 257 bits, which makes it the smallest integer past a 256-bit
// limit.
constexpr const char* kTwoTo256 =
    "115792089237316195423570985008687907853269984665640564039457584007913129639936";

// The parameter values of item "c" bound as listed, one line of text.
std::string values_of(CountingItemsBuilder& notebook) {
  core::ComputationBudget budget = core::start_computation_budget();
  auto values = evaluate_counting_inputs(notebook.workspace(), notebook.context("c"), budget);
  // A failure of the whole call prints as plain "code: message" text, which cannot be mistaken for
  // the JSON object of a successful one.
  if (!values) return values.error().code + ": " + values.error().message;
  return core::print_json_value(*values);
}

std::string exact(const std::string& value) { return R"({"status":"exact","value":")" + value + R"("})"; }
// The keys are spelled in alphabetical order, as the sorted object prints them; another order here
// would fail every comparison. Texts are inserted unescaped, so they must hold no quotes or
// backslashes.
std::string refused(const std::string& status, const std::string& code, const std::string& message) {
  return R"({"diagnostic":{"code":")" + code + R"(","message":")" + message + R"("},"status":")" + status + R"("})";
}

TEST(CountingParameters, EachBindingAnswersItsValueOrWhyItHasNone) {
  const std::string not_decimal = refused("incompatibleInput", "nonnegative_integer_required",
                                          "Use an exact nonnegative decimal integer.");
  // A bound text starting with "@" links the parameter to a letter of the group; other text is
  // typed. "007" loses its zeros, while " 1" is refused because spaces are not trimmed. "@a"
  // passes the whole-number check and is refused by the integer parser, hence the same wording as
  // for typed text.
  const struct {
    const char* bound;
    std::string value;
  } cases[] = {
      {"007", exact("7")},
      {"0", exact("0")},
      {"", refused("missingInput", "missing_input", "This input has no value.")},
      {" 1", not_decimal},
      {"-1", not_decimal},
      {"2.0", not_decimal},
      {"@f", exact("4")},
      {"@b", refused("incompatibleInput", "nonnegative_integer_required",
                     "The linked value is not an exact nonnegative integer.")},
      {"@q", refused("incompatibleInput", "nonnegative_integer_required",
                     "The linked value is not an exact nonnegative integer.")},
      {"@a", not_decimal},
      {"@z", refused("missingInput", "missing_input", "The linked value is unset.")},
  };
  for (const auto& c : cases) {
    CountingItemsBuilder notebook;
    notebook.counting("c", choose_group_specification(), {{"k", c.bound}});
    EXPECT_EQ(values_of(notebook), R"({"k":)" + c.value + "}") << c.bound;
  }
  // The reader's limits: 79 digits are no decimal it reads, 78 digits of
  // 2^256 are past the bits it keeps.
  CountingItemsBuilder notebook;
  // Index 77 is the last of the 78 digits. Replacing its 6 by 5 gives 2^256 - 1, the largest value
  // that fits, so "n" and "p" stand on either side of the limit.
  notebook.counting("c", choose_group_specification(),
                    {{"k", std::string(79, '1')}, {"n", kTwoTo256}, {"p", std::string(kTwoTo256).replace(77, 1, "5")}});
  EXPECT_EQ(values_of(notebook),
            R"({"k":)" + not_decimal + R"(,"n":)" +
                refused("incompatibleInput", "computation_limit", "The integer exceeds 256 bits.") + R"(,"p":)" +
                exact("115792089237316195423570985008687907853269984665640564039457584007913129639935") + "}");
}

// "k" is bound to 2 and then to 5, and 5 remains. "z" is bound first but printed last, since the
// object sorts its keys.
TEST(CountingParameters, LaterBindingOfAParameterWinsAndKeysAreSorted) {
  CountingItemsBuilder notebook;
  notebook.counting("c", choose_group_specification(), {{"z", "1"}, {"k", "2"}, {"k", "5"}});
  EXPECT_EQ(values_of(notebook), R"({"k":)" + exact("5") + R"(,"z":)" + exact("1") + "}");
  // No bindings give an empty object, not a failure.
  CountingItemsBuilder empty;
  empty.counting("c", choose_group_specification(), {});
  EXPECT_EQ(values_of(empty), "{}");
}

TEST(CountingParameters, AGroupLetterIsFoundByItsSymbolIdThroughTheGroupsSymbols) {
  CountingItemsBuilder notebook;
  // A member defining the letter by its name alone, as the group's context
  // lists it under another id.
  notebook.numbers.group.member("m17", core::Meaning{core::item::ScalarDefinition{"w", core::make_integer(6)}});
  // This entry ties the id sym-w to the name w, under which the member defines the value 6.
  notebook.numbers.group.context().symbols.push_back(ContextSymbol{"sym-w", "w", "scalar"});
  notebook.counting("c", choose_group_specification(), {{"k", "@f"}});
  // Added after counting(), which creates the context being changed. The binding asks for the id
  // sym-w and the answer is filed under the parameter id w.
  notebook.context("c").bindings.push_back(CountingInputBinding{"w", binding::Scalar{"sym-w"}, {}, std::nullopt});
  EXPECT_EQ(values_of(notebook), R"({"k":)" + exact("4") + R"(,"w":)" + exact("6") + "}");
}

// "k" is linked and "t" is typed as 3. In every block "k" turns into a missing value with its own
// message, while "t" keeps its 3.
TEST(CountingParameters, ALostGroupMakesEveryLinkedValueMissingAndLeavesTypedOnes) {
  const auto missing = [](const std::string& message) {
    return R"({"k":)" + refused("missingInput", "missing_input", message) + R"(,"t":)" + exact("3") + "}";
  };
  {
    CountingItemsBuilder notebook;
    notebook.counting("c", choose_group_specification(), {{"k", "@f"}, {"t", "3"}}, false);
    EXPECT_EQ(values_of(notebook), missing("The linked scope is absent."));
  }
  {
    CountingItemsBuilder notebook;
    notebook.counting("c", choose_group_specification(), {{"k", "@f"}, {"t", "3"}});
    // The item still names its scope, so the group is looked up and refuses; the refusal's own
    // message reaches the parameter.
    notebook.workspace().contexts.clear();
    EXPECT_EQ(values_of(notebook), missing("The group context is unavailable."));
  }
  {
    // Marked for its removed group: missing even while the group resolves.
    CountingItemsBuilder notebook;
    notebook.counting("c", choose_group_specification(), {{"k", "@f"}, {"t", "3"}});
    notebook.edit_item("c", [](Item& item) {
      item.interpretation_diagnostic = new_app_error(std::string(kRemovedGroupDiagnosticCode), "removed");
    });
    EXPECT_EQ(values_of(notebook), missing("The linked shared group was removed."));
  }
}

// A foreign profile fails the whole call, even though the one binding is a typed 3 that needs no
// group.
TEST(CountingParameters, OnlyTheCountingProfileIsRead) {
  // The first profile differs from the accepted one only in writing its version as 1.0.
  for (const json& profile : {json{{"id", "finite-counting-v1"}, {"version", 1.0}}, json(nullptr),
                              json{{"id", "finite-probability-v1"}, {"version", 1}}}) {
    CountingItemsBuilder notebook;
    notebook.counting("c", choose_group_specification(), {{"k", "3"}});
    notebook.context("c").profile = profile;
    EXPECT_EQ(values_of(notebook), "invalid_request: This counting profile needs a compatible reader.") << profile;
  }
}

}  // namespace
}  // namespace kelvra::app
