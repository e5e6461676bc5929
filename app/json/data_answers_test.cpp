/*
 * Checks how the data answers treat values that may be absent. Each case reads a request from its
 * arguments and passes that request to the review writer and the model writer, so the echo is
 * tested from reading through to writing. The answers are otherwise left nearly empty, which shows
 * what the writers do with empty lists and a missing document.
 */
#include "app/json/data_answers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kelvra::app::data_answers_test {
namespace {

using nlohmann::json;

// What the request gave is echoed as it gave it, an absent value as null,
// and an answer with no rows or bindings still writes its empty lists.
TEST(DataAnswers, WritesTheEchoedMembersAsGivenAndTheEmptyListsAsArrays) {
  // The first two cases differ in whether the keys are present at all, yet both expect null. The
  // empty object as a recipe shows that an empty value is still echoed and not taken for an absent
  // one.
  const struct {
    const char* name;
    json arguments;
    std::optional<std::string> document;
    json import_id;
    json recipe;
  } cases[] = {
      {"nothing given", json::object(), std::nullopt, nullptr, nullptr},
      {"given as null", {{"importId", nullptr}, {"recipe", nullptr}}, "doc", nullptr, nullptr},
      {"given", {{"importId", "pets"}, {"recipe", json::object()}}, "doc", "pets", json::object()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DataRequest request = read_data_request(c.arguments);

    DataReviewAnswer review;
    review.base_document_id = c.document;
    review.base_draft_id = "draft@1";
    review.quality = json::object();
    const json written_review = write_data_review_answer(review, request);
    // at() throws on a missing key, so this also proves that the key is written when its value is
    // null.
    EXPECT_EQ(written_review.at("baseDocumentId"), c.document ? json(*c.document) : json());
    EXPECT_EQ(written_review.at("importId"), c.import_id);
    EXPECT_EQ(written_review.at("rows"), json::array());
    // Comparing with 0 would pass for a signed number too, so the stored number type is checked
    // itself.
    EXPECT_TRUE(written_review.at("rowCount").is_number_unsigned());
    EXPECT_EQ(written_review.size(), 7u);

    EmpiricalModelAnswer model;
    model.request = request;
    model.item = ItemRef{"d", "d@1"};
    model.column_id = "roll";
    model.estimated_from.context.id = "d-context";
    model.estimated_from.document_id = c.document;
    const json written_model = write_empirical_model_answer(model);
    EXPECT_EQ(written_model.at("bindings"), json::array());
    // The parentheses around the json keep the commas in its braces from splitting the macro's
    // arguments.
    EXPECT_EQ(written_model.at("sourceData"), (json{{"columnId", "roll"},
                                                    {"contextId", "d-context"},
                                                    {"item", {{"itemId", "d"}, {"versionId", "d@1"}}},
                                                    {"recipe", c.recipe}}));
    EXPECT_EQ(written_model.at("estimatedFrom"), write_captured_data_context_value(model.estimated_from));
    EXPECT_EQ(written_model.at("estimatedFrom").at("documentId"), c.document ? json(*c.document) : json());
    EXPECT_EQ(written_model.at("estimatedFrom").at("profile"), (json{{"id", "finite-data-v1"}, {"version", 1}}));
  }
}

}  // namespace
}  // namespace kelvra::app::data_answers_test
