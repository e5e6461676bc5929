/*
 * Checks the written form of a sequence review answer by filling one by hand and comparing its
 * keys and some of its members with literal JSON. The same answer is written once with a document
 * and once without. The key list is compared whole, so an added or dropped key fails the test.
 */
#include "app/json/sequences_item_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvra::app::sequences_item_json_test {
namespace {

using nlohmann::json;

// nlohmann::json keeps object keys sorted, so the names come out alphabetically whatever order the
// record declares them in.
std::vector<std::string> keys_of(const json& written) {
  std::vector<std::string> keys;
  for (const auto& [key, member] : written.items()) keys.push_back(key);
  return keys;
}

// A review answer writes every member, its document null when there is
// none, and a totality without a failed term leaves its index out.
TEST(SequencesItemJson, AReviewAnswerWritesEveryMemberWithADocumentOrNull) {
  for (const std::optional<std::string>& document : {std::optional<std::string>("d1"), std::optional<std::string>()}) {
    SequenceReviewAnswer answer;
    answer.authored_text = "a_n = n";
    answer.base_document_id = document;
    answer.base_draft_id = "draft";
    answer.notation = "a_n=n";
    answer.preview = json{{"diagnostic", {{"code", "c"}, {"message", "m"}}}};
    answer.totality = core::SequenceTotality{.outcome = "unavailable", .detail = "m", .index = {}};
    const json written = wire_write_sequence_review_answer_value(answer);
    EXPECT_EQ(keys_of(written), (std::vector<std::string>{"authoredText", "baseDocumentId", "baseDraftId", "context",
                                                          "notation", "preview", "specification", "totality"}));
    // Both arms are made json so that the conditional has one type; the second pass expects an
    // explicit null.
    EXPECT_EQ(written["baseDocumentId"], document ? json(*document) : json(nullptr));
    EXPECT_EQ(written["totality"], (json{{"detail", "m"}, {"outcome", "unavailable"}}));
    EXPECT_EQ(written["preview"], answer.preview);
  }
}

}  // namespace
}  // namespace kelvra::app::sequences_item_json_test
