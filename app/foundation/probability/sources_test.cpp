/*
 * Checks copied values, recorded sources and typed text against small notebooks assembled by a
 * builder. Each test walks a table of cases, and a label, path or input value in the failure
 * message tells which row broke. Successful copies are compared as canonical text, refusals mostly
 * as whole errors, and source collection also by what it leaves in the pending change.
 */
#include "app/foundation/probability/sources.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/json/review_request.h"
#include "app/testing/probability_items.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::ProbabilityItemsBuilder;

// A copy out of an operation on the item `item_id` into the input "wA".
json probability_copy_from(const std::string& item_id, json arguments, json path) {
  return {{"item", ProbabilityItemsBuilder::ref(item_id)},
          {"operationArguments", std::move(arguments)},
          {"resultValuePath", std::move(path)},
          {"inputId", "wA"}};
}

// "Weighted outcomes" (P(not C) = 1/2), the roles counted (60), the terms
// a_n = k·n of two sequences (k = 5/2, -4) and the division -17 = 5·(-4) + 3.
ProbabilityItemsBuilder probability_copy_sources() {
  // The items cover different families on purpose, because a copied value may come from an item
  // that is not a probability item. The builder is returned by value, so each test works on its
  // own notebook.
  ProbabilityItemsBuilder notebook;
  notebook.weighted("w", false);
  notebook.counting_item("r", testing::assign_roles_specification(), {});
  notebook.numbers()
      .sequence("half", testing::multiple_of_index_specification(), {{"k", "5/2"}}, false)
      .sequence("minus", testing::multiple_of_index_specification(), {{"k", "-4"}}, false)
      .integer("n", {{"x", "-17"}, {"y", "5"}}, false);
  return notebook;
}

// C carries weight 3 of 1 + 2 + 3 = 6, so its complement has 3/6, which must be copied in lowest
// terms as 1/2.
const json kNotC = {{"operation", "probability_event"}, {"eventId", "notC"}};
// Index 1 makes the term equal to k itself (k·1), so the expected texts are simply "5/2" and "-4".
const json kSecondTerm = {{"operation", "sequence_term"}, {"index", 1}};
// Operands are named as item ID, colon, input name: "n:x" is -17 and "n:y" is 5. The quotient is
// -4 and not -3 because the remainder, 3, has to be non-negative.
const json kDivision = {{"operation", "integer_division"}, {"a", "n:x"}, {"b", "n:y"}};
// Asks for a single outcome, yet the total read from the answer is still the full 60.
const json kRolesPage = {{"operation", "counting_outcomes"}, {"count", 1}};

// The path rows probe both ends of the length rule: "/result" has 7 bytes, and "/result/" followed
// by 505 letters has 8 + 505 = 513. Those are refused as unbounded, while "/result/" and
// "/result/~2" pass that check and fail later because they lead to no value. "~2" is no valid JSON
// Pointer escape; only "~0" and "~1" are.
TEST(ProbabilitySourceValue, ReadsTheExactValueAtTheChosenPlaceOfAnyFamily) {
  ProbabilityItemsBuilder notebook = probability_copy_sources();
  const AppError bounded = invalid_request_error("Choose a bounded result path.");
  const AppError unavailable = invalid_request_error("The selected exact value is unavailable.");
  const struct {
    const char* label;
    json source;
    std::string copied;  // empty: refused with `refusal`
    AppError refusal;
  } cases[] = {
      {"a probability", probability_copy_from("w", kNotC, "/result/probability"), "1/2", {}},
      {"a count of a counting item", probability_copy_from("r", kRolesPage, "/result/total"), "60", {}},
      {"a rational 5/2", probability_copy_from("half", kSecondTerm, "/result/value"), "5/2", {}},
      // No range is checked here: the review's model check judges it.
      {"a negative rational", probability_copy_from("minus", kSecondTerm, "/result/value"), "-4", {}},
      {"a text cell", probability_copy_from("n", kDivision, "/result/q"), "-4", {}},
      {"a JSON number", probability_copy_from("half", kSecondTerm, "/result/approximation"), "",
       invalid_data_error()},
      {"a record that is no rational", probability_copy_from("n", kDivision, "/result/certificate"), "",
       invalid_data_error()},
      {"the empty key below the result", probability_copy_from("n", kDivision, "/result/"), "", unavailable},
      {"7 bytes", probability_copy_from("n", kDivision, "/result"), "", bounded},
      {"outside the result", probability_copy_from("n", kDivision, "/arguments/a"), "", bounded},
      {"513 bytes", probability_copy_from("n", kDivision, "/result/" + std::string(505, 'p')), "", bounded},
      {"a malformed pointer", probability_copy_from("n", kDivision, "/result/~2"), "", unavailable},
      {"no operation object", probability_copy_from("n", "integer_division", "/result/r"), "",
       invalid_request_error("Supply the source operation.")},
      {"the source's own refusal", probability_copy_from("n", {{"operation", "integer_nothing"}}, "/result/r"),
       "", {}},
  };
  // A row has one of three outcomes: a text to match, an exact error to match, or, when both are
  // left empty, merely some refusal.
  for (const auto& c : cases) {
    auto copied = resolve_probability_source_value(notebook.workspace(), c.source);
    if (!c.copied.empty()) {
      ASSERT_TRUE(copied) << c.label << ": " << copied.error().message;
      EXPECT_EQ(*copied, c.copied) << c.label;
    } else if (c.refusal.code.empty()) {
      // The wording here belongs to the source operation, so only the failure itself is checked
      // and a reworded message there does not break this test.
      EXPECT_FALSE(copied) << c.label;
    } else {
      ASSERT_FALSE(copied) << c.label;
      EXPECT_EQ(copied.error(), c.refusal) << c.label << ": " << copied.error().message;
    }
  }
}

TEST(ProbabilitySourceValue, CopiesOutOfTheLawPage) {
  // Weights 1, 2, 3: normalization 6, cardinality "3", P(A) = 1/6.
  ProbabilityItemsBuilder notebook = probability_copy_sources();
  // With a count of 1 the page holds one row, so rows/0 is the only row a path can name; it is A,
  // with 1/6. The normalization and cardinality describe the whole law and do not shrink with the
  // page.
  const json law = {{"operation", "probability_law"}, {"count", 1}};
  const struct {
    const char* path;
    const char* copied;
  } cases[] = {
      {"/result/rows/0/probability", "1/6"},
      {"/result/normalization", "6"},
      {"/result/cardinality", "3"},
  };
  for (const auto& c : cases) {
    auto copied = resolve_probability_source_value(notebook.workspace(), probability_copy_from("w", law, c.path));
    ASSERT_TRUE(copied) << c.path << ": " << copied.error().message;
    EXPECT_EQ(*copied, c.copied) << c.path;
  }
}

// A notebook whose draft "draft-7" was read into a batch that cites one ink.
ProbabilityItemsBuilder probability_read_draft() {
  ProbabilityItemsBuilder notebook;
  // The same ID stands in the current draft, in the batch and in the baseDraftId of the row that
  // expects the ink source back. Change all of them together, or that row no longer describes a
  // reading of the current draft.
  notebook.workspace().current_draft.id = "draft-7";
  notebook.workspace().batch =
      Batch{"batch", "nb", std::nullopt, "draft-7", {{{"sources", {{{"kind", "ink"}}}}}}, ""};
  return notebook;
}

// The last two rows are the contrast: nothing derives the item there, so it takes the batch's ink
// source or records a new typed draft. In the typed row, fromDraft is the string "true" and
// sourceData is null, and neither counts as set.
TEST(ProbabilityItemSources, EveryDerivationRecordsNoSourcesOfItsOwn) {
  ProbabilityItemsBuilder notebook = probability_read_draft();
  notebook.weighted("w", false);
  Item& replaced = notebook.item("w");
  // Must be assigned before the table is built, since the first row takes both the item's address
  // and a copy of these sources.
  replaced.sources = {json{{"kind", "page"}, {"pageId", "old"}}};
  const struct {
    const char* label;
    json payload;
    const Item* replaced;
    json sources;  // "typed": one new typed draft
  } cases[] = {
      {"a replacement keeps its own", {{"sourceData", json::object()}}, &replaced, replaced.sources},
      {"a copied value", {{"sourceValue", json::object()}, {"fromDraft", true}}, nullptr, json::array()},
      {"a copied model", {{"sourceModel", json::object()}}, nullptr, json::array()},
      {"a model from data", {{"sourceData", json::object()}}, nullptr, json::array()},
      {"a guide case", {{"guideCase", "case"}}, nullptr, json::array()},
      {"the draft's reading", {{"fromDraft", true}, {"baseDraftId", "draft-7"}}, nullptr, {{{"kind", "ink"}}}},
      {"fromDraft as text is typed", {{"fromDraft", "true"}, {"sourceData", nullptr}, {"text", "w"}}, nullptr,
       "typed"},
  };
  for (const auto& c : cases) {
    // A fresh change for each row, so a draft recorded by one case cannot be counted in the next.
    MathDocumentChange change;
    auto sources =
        collect_probability_item_sources(notebook.workspace(), read_review_request(c.payload), c.replaced, change);
    ASSERT_TRUE(sources) << c.label << ": " << sources.error().message;
    // "typed" is a marker and not an expected value; a JSON string never equals the arrays in the
    // other rows.
    if (c.sources == "typed") {
      ASSERT_EQ(change.draft_versions.size(), 1U) << c.label;
      EXPECT_EQ(change.draft_versions[0].text, "w") << c.label;
      // The new draft's ID is not known beforehand, so the expected source is built from the ID
      // found in the change. This ties the recorded source to the draft that will be stored.
      EXPECT_EQ(json(*sources), json::array({{{"draftVersionId", change.draft_versions[0].id}, {"kind", "typed"}}}));
    } else {
      EXPECT_EQ(json(*sources), c.sources) << c.label;
      // Outside the typed case nothing may be left for the caller to store.
      EXPECT_TRUE(change.draft_versions.empty()) << c.label;
    }
  }
}

// Null and the empty text succeed with no value, which differs from a refusal. "0.250" reads as
// 250/1000 = 1/4, but the JSON number 0.5 is refused, because only text is accepted as exact. In
// the refused rows the nullopt is a filler that is not compared.
TEST(ProbabilityValueText, ReadsExactTextAndRefusesOtherValues) {
  const AppError not_text = invalid_request_error("Use exact probability text.");
  const struct {
    json value;
    std::optional<std::string> read;
    std::string refused_code;  // empty: read
  } cases[] = {
      {nullptr, std::nullopt, ""},
      {"", std::nullopt, ""},
      {"2/4", "1/2", ""},
      {"0.250", "1/4", ""},
      {" 6 / 8 ", "3/4", ""},
      {"-3", "-3", ""},
      {0.5, std::nullopt, "invalid_request"},
      {true, std::nullopt, "invalid_request"},
      {json::object(), std::nullopt, "invalid_request"},
      {"one half", std::nullopt, "invalid_probability"},
  };
  for (const auto& c : cases) {
    auto read = read_probability_value_text(c.value);
    if (c.refused_code.empty()) {
      ASSERT_TRUE(read) << c.value << ": " << read.error().message;
      EXPECT_EQ(*read, c.read) << c.value;
    } else {
      ASSERT_FALSE(read) << c.value;
      EXPECT_EQ(read.error().code, c.refused_code) << c.value << ": " << read.error().message;
      // "one half" is text, so it gets as far as the engine's reader and returns with that
      // reader's code; its message is left unchecked. The wrong JSON types must give exactly the
      // app's own error.
      if (c.refused_code == "invalid_request") {
        EXPECT_EQ(read.error(), not_text) << c.value;
      }
    }
  }
}

}  // namespace
}  // namespace kelvra::app
