/*
 * Checks which rule supplies an integer item's sources, what a newly typed item records, and how
 * typed input values are read or refused. The source tests build a notebook, send JSON through the
 * same request reader as the command, and then look at both the returned list and the pending
 * change, since a wrong rule could show in either. A fresh change is made for each case, so a
 * draft recorded by one case cannot hide in the next.
 */
#include "app/foundation/integers/sources.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/testing/number_items.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::NumberItemsBuilder;

// The sources of arguments read as the command's edge reads them.
Result<std::vector<json>> integer_sources_of(const MathDocumentState& workspace, const json& request, const Item* replaced,
                                     MathDocumentChange& change) {
  // Parsing from JSON here matters for values of the wrong type, such as a `fromDraft` given as
  // text, which a request filled in by hand could not express.
  return prepare_integer_item_sources(workspace, read_integer_review_request(request), replaced, change);
}

// A notebook whose draft "draft-7" was read into a batch of three items:
// two cite the same ink, one cites nothing in a list.
NumberItemsBuilder read_draft() {
  NumberItemsBuilder notebook;
  notebook.workspace().current_draft.id = "draft-7";
  const json ink = {{"kind", "ink"}, {"sourceRevisionId", "r1"}};
  const json page = {{"kind", "page"}, {"pageId", "p1"}};
  // The items hold [ink, page], the text "none" and [ink]. Reading them in order should give ink,
  // then page: the text adds nothing and the second ink is a repeat.
  notebook.workspace().batch = Batch{
      "batch", "nb", std::nullopt, "draft-7", {{{"sources", {ink, page}}}, {{"sources", "none"}}, {{"sources", {ink}}}},
      ""};
  return notebook;
}

TEST(IntegerItemSources, TheFirstRuleThatAppliesDecides) {
  NumberItemsBuilder notebook = read_draft();
  notebook.integer("n", {{"x", "3"}});
  Item& replaced = notebook.item("n");
  // Set before the table below is built, because its rows copy this list as their expected value.
  // It differs from the batch's sources, so a row that took the wrong rule would fail.
  replaced.sources = {json{{"kind", "page"}, {"pageId", "old"}}};
  const json ink = {{"kind", "ink"}, {"sourceRevisionId", "r1"}};
  const json page = {{"kind", "page"}, {"pageId", "p1"}};
  const struct {
    const char* label;
    json request;
    const Item* replaced;
    json sources;  // "typed": one new typed draft
  } cases[] = {
      {"an empty object copied", {{"sourceValue", json::object()}, {"fromDraft", true}}, &replaced, json::array()},
      {"a null copy is none", {{"sourceValue", nullptr}}, &replaced, replaced.sources},
      {"a replacement", {{"fromDraft", true}, {"baseDraftId", "draft-7"}}, &replaced, replaced.sources},
      {"the draft's reading, each source once",
       {{"fromDraft", true}, {"baseDraftId", "draft-7"}},
       nullptr,
       {ink, page}},
      {"fromDraft as text is typed", {{"fromDraft", "true"}, {"text", "a=3"}}, nullptr, "typed"},
  };
  for (const auto& c : cases) {
    MathDocumentChange change;
    auto sources = integer_sources_of(notebook.workspace(), c.request, c.replaced, change);
    ASSERT_TRUE(sources) << c.label << ": " << sources.error().message;
    // An expected array never equals a text, so this branch is taken just for the row marked
    // "typed".
    if (c.sources == "typed") {
      ASSERT_EQ(change.draft_versions.size(), 1U) << c.label;
      // The draft's id is not known beforehand, so the expected source is built from the draft
      // found in the change. This also proves that the two refer to each other.
      EXPECT_EQ(json(*sources), json::array({{{"draftVersionId", change.draft_versions[0].id}, {"kind", "typed"}}}));
    } else {
      EXPECT_EQ(json(*sources), c.sources) << c.label;
      EXPECT_TRUE(change.draft_versions.empty()) << c.label;
    }
  }
}

TEST(IntegerItemSources, ANewlyTypedItemRecordsItsTextAsADraft) {
  NumberItemsBuilder notebook;
  // Null stands for leaving `text` out of the request, while 12 is sent as a number. Both should
  // record an empty draft, and the first value should be kept exactly, comma and space included.
  for (const json& text : {json("a=3, 7"), json(nullptr), json(12)}) {
    json request = {{"fromDraft", false}};
    if (!text.is_null()) request["text"] = text;
    MathDocumentChange change;
    ASSERT_TRUE(integer_sources_of(notebook.workspace(), request, nullptr, change));
    ASSERT_EQ(change.draft_versions.size(), 1U);
    const DraftVersion& draft = change.draft_versions[0];
    EXPECT_EQ(draft.text, text.is_string() ? text.get<std::string>() : "") << text;
    EXPECT_EQ(draft.notebook_id, "nb");
    // Only the length of the id is pinned, so the test does not depend on its characters.
    EXPECT_EQ(draft.id.size(), 36U);
    EXPECT_FALSE(draft.parent_id);
    EXPECT_TRUE(std::holds_alternative<input_origin::Typed>(draft.origin));
  }
}

TEST(IntegerItemSources, TheDraftMustBeCurrentAndRead) {
  NumberItemsBuilder notebook = read_draft();
  // The first two rows have a batch but name the wrong draft or none, and the last names the right
  // draft without a batch, so each refusal is reached by its own cause.
  const struct {
    const char* label;
    json base_draft;
    bool batch;
    AppError refusal;
  } cases[] = {
      {"another draft", "draft-6", true,
       new_app_error("stale_draft", "The original reading changed. Review it again.")},
      {"no draft named", nullptr, true, new_app_error("stale_draft", "The original reading changed. Review it again.")},
      {"no batch", "draft-7", false, invalid_request_error("Prepare the source reading.")},
  };
  for (const auto& c : cases) {
    // The notebook is shared by all rows and the batch is not put back, so a row without a batch
    // must stay after those that need one.
    if (!c.batch) notebook.workspace().batch.reset();
    MathDocumentChange change;
    auto sources = integer_sources_of(notebook.workspace(),
                                                {{"fromDraft", true}, {"baseDraftId", c.base_draft}}, nullptr, change);
    ASSERT_FALSE(sources) << c.label;
    EXPECT_EQ(sources.error(), c.refusal) << c.label;
    // A refused reading must not fall through to the typed rule, which would have left a draft
    // here.
    EXPECT_TRUE(change.draft_versions.empty()) << c.label;
  }
}

TEST(IntegerInputValue, ReadsTextAndRefusesOtherValues) {
  const std::string refused = "Use exact integer text.";
  // A fraction is judged by its value: 24/2 is the integer 12 and is accepted, but 7/2 is refused.
  // Leading zeros go, so 0012 is read as 12. The last row is 1,025 digits, one byte over the limit
  // its message names.
  const struct {
    json value;
    std::optional<std::string> read;
    AppError refusal;  // used when `read` is none and the code is not empty
  } cases[] = {
      {nullptr, std::nullopt, {}},
      {"", std::nullopt, {}},
      {"42", "42", {}},
      {"\xE2\x88\x92 0012", "-12", {}},
      {"$\\frac{24}{2}$", "12", {}},
      {42, std::nullopt, invalid_request_error(refused)},
      {true, std::nullopt, invalid_request_error(refused)},
      {json::array({"4"}), std::nullopt, invalid_request_error(refused)},
      {"7/2", std::nullopt, new_app_error("integer_required", "This exact value is not an integer.")},
      {std::string(1'025, '1'), std::nullopt,
       new_app_error("input_limit", "Keep an integer literal within 1,024 bytes.")},
  };
  for (const auto& c : cases) {
    auto read = read_integer_input_value(c.value);
    // An empty code marks a row that must succeed. `read` alone cannot tell, because it is none
    // both for null, which succeeds, and for the number 42, which is refused.
    if (c.refusal.code.empty()) {
      ASSERT_TRUE(read) << c.value << ": " << read.error().message;
      EXPECT_EQ(*read, c.read) << c.value;
    } else {
      ASSERT_FALSE(read) << c.value;
      EXPECT_EQ(read.error(), c.refusal) << c.value;
    }
  }
}

}  // namespace
}  // namespace kelvra::app
