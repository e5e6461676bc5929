/*
 * Checks copied counting values, recorded sources and typed parameter text against small notebooks
 * built in memory. The first two tests send a source value through the operation run and the path
 * lookup, and compare the text or the refusal. The third checks which rule supplies an item's
 * sources and what joins the pending change, and the last reads typed values. Cases sit in tables
 * whose label is printed on most failures, and an empty refusal code has a meaning that differs
 * from table to table.
 */
#include "app/copied_values/sources.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/json/review_request.h"
#include "app/testing/counting_items.h"
#include "app/testing/probability_items.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::CountingItemsBuilder;

// A copy out of an operation on the item `item_id`.
json counting_copy_from(const std::string& item_id, json arguments, json path) {
  // The cell lookup reads the first three members; parameterId plays no part in finding the value.
  return {{"item", CountingItemsBuilder::ref(item_id)},
          {"operationArguments", std::move(arguments)},
          {"resultValuePath", std::move(path)},
          {"parameterId", "k"}};
}

// Terms a_n = k·n of three sequences (k = 5/2, 6, -4), an integer division
// -17 = 5·(-4) + 3 and the roles counted (60).
CountingItemsBuilder counting_copy_sources() {
  // The values are chosen to part the outcomes: 5/2 is no integer, 6 is accepted, -4 is an integer
  // but negative. The division gives both signs in one answer, with quotient -4 and remainder 3.
  CountingItemsBuilder notebook;
  notebook.numbers.sequence("half", testing::multiple_of_index_specification(), {{"k", "5/2"}}, false)
      .sequence("six", testing::multiple_of_index_specification(), {{"k", "6"}}, false)
      .sequence("minus", testing::multiple_of_index_specification(), {{"k", "-4"}}, false)
      .integer("n", {{"x", "-17"}, {"y", "5"}}, false);
  notebook.counting("r", testing::assign_roles_specification(), {}, false);
  return notebook;
}

// At index 1 the term k·n equals k, so the three sequences answer 5/2, 6 and -4.
const json kSecondTerm = {{"operation", "sequence_term"}, {"index", 1}};
// The operands name the parameters x and y of item n, that is -17 and 5.
const json kDivision = {{"operation", "integer_division"}, {"a", "n:x"}, {"b", "n:y"}};
const json kRolesPage = {{"operation", "counting_outcomes"}, {"count", 1}};

TEST(CountingSourceValue, ReadsTheExactIntegerAtTheChosenPlace) {
  CountingItemsBuilder notebook = counting_copy_sources();
  const AppError bounded = invalid_request_error("Choose a bounded result path.");
  const AppError unavailable = invalid_request_error("The selected exact value is unavailable.");
  // This refusal comes from the engine's integer reader, so the rational -4/1 and the quotient's
  // text share it.
  const AppError negative =
      new_app_error("nonnegative_integer_required", "Use an exact nonnegative decimal integer.");
  // The member is erased rather than left null, so that the case covers an absent path; the path 7
  // covers one of the wrong type.
  json no_path = counting_copy_from("n", kDivision, nullptr);
  no_path.erase("resultValuePath");
  json no_operation = counting_copy_from("n", kDivision, "/result/r");
  no_operation.erase("operationArguments");
  // The length cases sit on both sides of each bound. "/result/" has 8 bytes, so 504 more make
  // 512, which passes the bound and fails only because no such cell exists; 505 make 513 and are
  // refused before the lookup. "/result" with 7 bytes falls below the minimum.
  const struct {
    const char* label;
    json source;
    std::string copied;  // empty: refused with `refusal`
    AppError refusal;
  } cases[] = {
      {"a text cell", counting_copy_from("n", kDivision, "/result/r"), "3", {}},
      {"an exact record", counting_copy_from("r", kRolesPage, "/result/total"), "60", {}},
      {"a rational 6/1", counting_copy_from("six", kSecondTerm, "/result/value"), "6", {}},
      {"a rational 5/2", counting_copy_from("half", kSecondTerm, "/result/value"), "",
       invalid_request_error("Choose an exact nonnegative integer.")},
      {"a rational -4/1", counting_copy_from("minus", kSecondTerm, "/result/value"), "", negative},
      {"a negative text", counting_copy_from("n", kDivision, "/result/q"), "", negative},
      {"a JSON number", counting_copy_from("half", kSecondTerm, "/result/approximation"), "", invalid_data_error()},
      {"a record that is no rational", counting_copy_from("n", kDivision, "/result/certificate"), "",
       invalid_data_error()},
      {"no such cell", counting_copy_from("n", kDivision, "/result/z"), "", unavailable},
      {"the empty key below the result", counting_copy_from("n", kDivision, "/result/"), "", unavailable},
      {"7 bytes", counting_copy_from("n", kDivision, "/result"), "", bounded},
      {"outside the result", counting_copy_from("n", kDivision, "/arguments/a"), "", bounded},
      {"512 bytes", counting_copy_from("n", kDivision, "/result/" + std::string(504, 'p')), "", unavailable},
      {"513 bytes", counting_copy_from("n", kDivision, "/result/" + std::string(505, 'p')), "", bounded},
      {"a path that is no text", counting_copy_from("n", kDivision, 7), "",
       invalid_request_error("Missing resultValuePath.")},
      {"no path", no_path, "", invalid_request_error("Missing resultValuePath.")},
      {"no operation", no_operation, "", invalid_request_error("Supply the source operation.")},
      {"an operation that is no object", counting_copy_from("n", "integer_division", "/result/r"), "",
       invalid_request_error("Supply the source operation.")},
      {"the source's own refusal", counting_copy_from("n", {{"operation", "integer_nothing"}}, "/result/r"), "",
       {}},
      {"another version", counting_copy_from("n", kDivision, "/result/r"), "",
       new_app_error("stale_item", "This item version is absent from the selected document.")},
  };
  for (const auto& c : cases) {
    json source = c.source;
    // The notebook has no version n@2, so the item lookup refuses before the operation is run.
    if (std::string_view(c.label) == "another version") source["item"]["versionId"] = "n@2";
    auto copied = resolve_counting_source_value(notebook.workspace(), source);
    if (!c.copied.empty()) {
      ASSERT_TRUE(copied) << c.label << ": " << copied.error().message;
      EXPECT_EQ(*copied, c.copied) << c.label;
    } else if (c.refusal.code.empty()) {
      // An empty refusal code means that only the failure is checked, as the message belongs to
      // the source operation.
      EXPECT_FALSE(copied) << c.label;
    } else {
      // The assertion ends the test before error() is read from a result that succeeded.
      ASSERT_FALSE(copied) << c.label;
      EXPECT_EQ(copied.error(), c.refusal) << c.label;
    }
  }
}

TEST(CountingSourceValue, RunsTheOperationOnTheNamedVersionInItsOwnFamily) {
  CountingItemsBuilder notebook = counting_copy_sources();
  // The arguments' own `item` is replaced by the version named.
  json arguments = kDivision;
  // The source value names n while the arguments name the sequence six. The remainder 3 can only
  // come from the division on n, which shows that the named version wins.
  arguments["item"] = CountingItemsBuilder::ref("six");
  auto copied = resolve_counting_source_value(notebook.workspace(), counting_copy_from("n", arguments, "/result/r"));
  ASSERT_TRUE(copied) << copied.error().message;
  EXPECT_EQ(*copied, "3");

  // A probability item's operation is run by its own foundation: the law of
  // weights 1, 2, 3 is normalized by 6.
  testing::ProbabilityItemsBuilder weighted;
  // The normalization is the sum 1 + 2 + 3 = 6, read through the same counting resolver though the
  // item belongs to another family.
  weighted.weighted("w", false);
  auto copied_law = resolve_counting_source_value(
      weighted.workspace(), counting_copy_from("w", {{"operation", "probability_law"}}, "/result/normalization"));
  ASSERT_TRUE(copied_law) << copied_law.error().message;
  EXPECT_EQ(*copied_law, "6");
}

// A notebook whose draft "draft-7" was read into a batch of three items:
// two cite the same ink, one cites nothing in a list.
CountingItemsBuilder counting_read_draft() {
  CountingItemsBuilder notebook;
  // The batch below carries the same id, and so does the baseDraftId of the request that the
  // sources test sends.
  notebook.workspace().current_draft.id = "draft-7";
  const json ink = {{"kind", "ink"}, {"sourceRevisionId", "r1"}};
  const json page = {{"kind", "page"}, {"pageId", "p1"}};
  // The second item holds a text where a list is expected and must add nothing. The ink cited by
  // the first and third items must appear once, so the expected reading is ink, then page.
  notebook.workspace().batch = Batch{
      "batch", "nb", std::nullopt, "draft-7", {{{"sources", {ink, page}}}, {{"sources", "none"}}, {{"sources", {ink}}}},
      ""};
  return notebook;
}

TEST(CountingItemSources, TheFirstRuleThatAppliesDecides) {
  CountingItemsBuilder notebook = counting_read_draft();
  notebook.counting("r", testing::assign_roles_specification(), {}, false);
  // The table below keeps the address of this item, so the notebook must outlive the cases and the
  // item must stay in place.
  Item& replaced = notebook.item("r");
  replaced.sources = {json{{"kind", "page"}, {"pageId", "old"}}};
  const json ink = {{"kind", "ink"}, {"sourceRevisionId", "r1"}};
  const json page = {{"kind", "page"}, {"pageId", "p1"}};
  const json from_draft = {{"fromDraft", true}, {"baseDraftId", "draft-7"}};
  // Some payloads match two rules at once to pin the precedence: a replacement wins over a copied
  // value, and a copied value wins over fromDraft. A derived item records an empty list.
  const struct {
    const char* label;
    json payload;
    const Item* replaced;
    json sources;  // "typed": one new typed draft
  } cases[] = {
      {"a replacement, even of a copy", {{"sourceValue", json::object()}}, &replaced, replaced.sources},
      {"a copied value", {{"sourceValue", json::object()}, {"fromDraft", true}}, nullptr, json::array()},
      {"a grouped model", {{"sourceModel", json::object()}}, nullptr, json::array()},
      {"a guide case", {{"guideCase", "case"}}, nullptr, json::array()},
      {"null derivations count as absent",
       {{"sourceValue", nullptr}, {"sourceModel", nullptr}, {"guideCase", nullptr}, {"text", "t"}},
       nullptr,
       "typed"},
      {"the draft's reading, each source once", from_draft, nullptr, {ink, page}},
      {"fromDraft as text is typed", {{"fromDraft", "true"}, {"text", "roles"}}, nullptr, "typed"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh change, so the draft versions counted below come from that case
    // alone.
    MathDocumentChange change;
    auto sources =
        collect_counting_item_sources(notebook.workspace(), read_review_request(c.payload), c.replaced, change);
    ASSERT_TRUE(sources) << c.label << ": " << sources.error().message;
    // The word "typed" is a marker in the table, not an expected value. Such a case must add one
    // draft version holding the payload's text, and the single source must point to that version's
    // id.
    if (c.sources == "typed") {
      ASSERT_EQ(change.draft_versions.size(), 1U) << c.label;
      EXPECT_EQ(change.draft_versions[0].text, c.payload["text"]) << c.label;
      EXPECT_EQ(json(*sources), json::array({{{"draftVersionId", change.draft_versions[0].id}, {"kind", "typed"}}}));
    } else {
      EXPECT_EQ(json(*sources), c.sources) << c.label;
      // Replaced, derived and read items must leave the pending change without a draft version.
      EXPECT_TRUE(change.draft_versions.empty()) << c.label;
    }
  }

  MathDocumentChange change;
  json stale = from_draft;
  // Only the base draft differs from the accepted request, so the refusal can be laid to the stale
  // id.
  stale["baseDraftId"] = "draft-6";
  auto refused = collect_counting_item_sources(notebook.workspace(), read_review_request(stale), nullptr, change);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), new_app_error("stale_draft", "The original reading changed. Review it again."));
  // The ids match again here; with the batch gone there is no reading to take sources from, and
  // the refusal changes accordingly.
  notebook.workspace().batch.reset();
  refused = collect_counting_item_sources(notebook.workspace(), read_review_request(from_draft), nullptr, change);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), invalid_request_error("Prepare the source reading."));
}

TEST(CountingValueText, ReadsTextAndRefusesOtherValues) {
  const AppError not_text = invalid_request_error("Use exact counting text.");
  // Null and the empty text both succeed with no value, which differs from a refusal. The number 5
  // and the list holding "4" are refused although each contains a usable integer, because only
  // text is read. The limit 2^256 is about 1.16·10^77 and has 78 digits, so 79 ones exceed it.
  const struct {
    json value;
    std::optional<std::string> read;
    AppError refusal;  // used when `read` is none and the code is not empty
  } cases[] = {
      {nullptr, std::nullopt, {}},
      {"", std::nullopt, {}},
      {"007", "7", {}},
      {"$\\frac{24}{2}$", "12", {}},
      {5, std::nullopt, not_text},
      {true, std::nullopt, not_text},
      {json::array({"4"}), std::nullopt, not_text},
      {"-1", std::nullopt, new_app_error("nonnegative_integer_required", "Use an exact nonnegative decimal integer.")},
      {std::string(79, '1'), std::nullopt,
       new_app_error("invalid_expression", "The integer exceeds the 256-bit input limit.")},
  };
  for (const auto& c : cases) {
    auto read = read_counting_value_text(c.value);
    // Success is decided by the empty refusal code, not by read, since read is also none for
    // values that are accepted as absent.
    if (c.refusal.code.empty()) {
      ASSERT_TRUE(read) << c.value << ": " << read.error().message;
      EXPECT_EQ(*read, c.read) << c.value;
    } else {
      ASSERT_FALSE(read) << c.value;
      EXPECT_EQ(read.error(), c.refusal) << c.value << ": " << read.error().code << " " << read.error().message;
    }
  }
}

}  // namespace
}  // namespace kelvra::app
