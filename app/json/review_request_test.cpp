#include "app/json/review_request.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/json/review_load_request.h"

namespace kelvra::app::review_request_test {
namespace {

using nlohmann::json;

// Where absent, null and another form differ the record keeps the
// difference, so each road still refuses in its own step: a base document
// given as null is checked, a null replacement or group is none, a group that
// does not read is refused by the review, bindings given as null are refused.
TEST(ReviewRequest, KeepsWhatEachRoadJudges) {
  const json group = {{"scopeId", "S"}, {"versionId", "S@1"}};
  const ReviewRequest given = read_review_request({{"baseDocumentId", nullptr},
                                                   {"replaceItem", {{"itemId", "i"}, {"versionId", "v"}}},
                                                   {"scopeRef", json::array({"S", "S@1"})},
                                                   {"bindings", nullptr},
                                                   {"sourceValue", {{"item", 1}}},
                                                   {"text", "t"},
                                                   {"mappingConfirmed", true},
                                                   {"distinctLabelsConfirmed", "true"},
                                                   {"fromDraft", 1}});
  ASSERT_TRUE(given.base_document_id);
  EXPECT_TRUE(given.base_document_id->null);
  ASSERT_TRUE(given.replace_item);
  EXPECT_EQ(given.replace_item->item, (ItemRef{"i", "v"}));
  EXPECT_EQ(given.shared_group, std::optional<std::optional<ScopeRef>>(ScopeRef{"S", "S@1"}));
  EXPECT_EQ(given.bindings, json(nullptr));
  EXPECT_EQ(given.source_value, (json{{"item", 1}}));
  EXPECT_EQ(given.text, "t");
  EXPECT_TRUE(given.mapping_confirmed);
  EXPECT_FALSE(given.distinct_labels_confirmed);
  EXPECT_FALSE(given.from_draft);
  EXPECT_TRUE(given.specification->is_null());
  EXPECT_FALSE(given.source_role || given.base_draft_id);

  const ReviewRequest nulls =
      read_review_request({{"replaceItem", nullptr}, {"scopeRef", nullptr}, {"sourceModel", nullptr}, {"text", 12}});
  EXPECT_FALSE(nulls.base_document_id);
  EXPECT_FALSE(nulls.replace_item);
  EXPECT_FALSE(nulls.shared_group);
  EXPECT_FALSE(nulls.bindings);
  EXPECT_FALSE(nulls.source_model);
  EXPECT_FALSE(nulls.text);

  const ReviewRequest unread = read_review_request({{"replaceItem", json::array({"i", "v"})}, {"scopeRef", 3}});
  ASSERT_TRUE(unread.replace_item);
  EXPECT_FALSE(unread.replace_item->item);
  ASSERT_TRUE(unread.shared_group);
  EXPECT_FALSE(*unread.shared_group);

  for (const json& arguments : {json(nullptr), json::array({nullptr, "r"}), json("payload")}) {
    const ReviewRequest none = read_review_request(arguments);
    EXPECT_FALSE(none.base_document_id || none.replace_item || none.shared_group || none.bindings) << arguments;
    EXPECT_EQ(none.as_item_request.as_received(), arguments);
  }
  EXPECT_EQ(read_review_payload({{"payload", group}}).as_item_request.as_received(), group);

  // The members only accepting or measuring a review reads, and the same
  // arguments as a request on one item.
  const json accepted = {{"sourceRole", "values"},
                         {"baseDraftId", 5},
                         {"specification", {{"kind", "k"}}},
                         {"item", {{"itemId", "i"}, {"versionId", "v"}}},
                         {"contextId", "c"}};
  const ReviewRequest accepting = read_review_request(accepted);
  EXPECT_EQ(accepting.source_role, "values");
  EXPECT_FALSE(accepting.base_draft_id);
  EXPECT_EQ(accepting.specification, (json{{"kind", "k"}}));
  EXPECT_EQ(accepting.received_bytes, accepted.dump().size());
  EXPECT_EQ(accepting.as_item_request.item, (ItemRef{"i", "v"}));
  EXPECT_EQ(accepting.as_item_request.context_id->value, "c");
  EXPECT_TRUE(read_review_payload(json::object()).as_item_request.as_received().is_null());
}

// A loader that found the version an investigation's arguments name by
// their versionId hands the proposal on naming it: the proposal then reads,
// echoes and measures as if it had been sent naming it, and the store's load
// names it only where the arguments are their own payload.
TEST(ReviewRequest, NamingTheFoundItemReadsAsIfItWereSent) {
  const ItemRef found{"i1", "v2"};
  const json ref = {{"itemId", "i1"}, {"versionId", "v2"}};
  const json cases[] = {
      {{"notebookId", "n"}, {"versionId", "v2"}, {"text", "x"}},
      {{"notebookId", "n"}, {"versionId", "v2"}, {"item", "stale"}, {"payload", {{"text", "a longer text"}}}},
      {{"notebookId", "n"}, {"versionId", "v2"}, {"payload", "not an object"}},
  };
  for (const json& arguments : cases) {
    SCOPED_TRACE(arguments.dump());
    const json proposal = investigation_proposal_of(arguments);
    json sent = proposal;
    if (sent.is_object()) sent["item"] = ref;
    ReviewRequest named = read_review_request(proposal);
    named.name_item(found);
    const ReviewRequest expected = read_review_request(sent);
    EXPECT_EQ(named.as_item_request.as_received(), sent);
    EXPECT_EQ(named.as_item_request.item, expected.as_item_request.item);
    EXPECT_EQ(named.received_bytes, expected.received_bytes);
    EXPECT_EQ(named.text, expected.text);

    ReviewLoadRequest load = read_review_load_request(arguments);
    const json payload_item = load.payload.item;
    load.name_item(found);
    EXPECT_EQ(load.payload.item, arguments.contains("payload") ? payload_item : ref);
  }
}

// A connected operation reads the groups the arguments themselves name,
// whatever their payload; an item read named by its version goes on as if
// the arguments had named the item beside it.
TEST(ReviewLoadRequest, KeepsTheArgumentsOwnRecordAndNamesAReadItemBesideItsVersion) {
  const json scope = {{"scopeId", "g"}, {"versionId", "g1"}};
  const json cases[] = {
      {{"notebookId", "n"}, {"versionId", "v2"}, {"scope", scope}},
      {{"notebookId", "n"}, {"versionId", "v2"}, {"scope", scope}, {"payload", {{"scope", "other"}}}},
  };
  for (const json& arguments : cases) {
    SCOPED_TRACE(arguments.dump());
    ReviewLoadRequest load = read_review_load_request(arguments);
    EXPECT_EQ(load.own_payload().scope, scope);

    load.name_item_beside_version(ItemRef{"i1", "v2"});
    json sent = arguments;
    sent["itemId"] = "i1";
    sent["item"] = {{"itemId", "i1"}, {"versionId", "v2"}};
    const ReviewLoadRequest expected = read_review_load_request(sent);
    EXPECT_EQ(load.ids.item_id->value, expected.ids.item_id->value);
    EXPECT_EQ(load.payload.named.item_id.has_value(), expected.payload.named.item_id.has_value());
    EXPECT_EQ(load.payload.item, expected.payload.item);
    EXPECT_EQ(load.payload.scope, expected.payload.scope);
  }
}

}  // namespace
}  // namespace kelvra::app::review_request_test
