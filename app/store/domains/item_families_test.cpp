/*
 * Checks how eight family tests and six review loaders answer for items of a test notebook, each
 * TEST with a fixture of its own. Both kinds are held as plain function pointers taking a
 * connection and JSON arguments, so one loop can put the same arguments to all of them. The first
 * TEST expects at most one family test to claim an item; the other two compare refusals as "code:
 * message" text, so a changed wording fails them as surely as a changed code. Items are inserted
 * first, since the arguments name them by the version id the insert returns.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/store/domains/connected.h"
#include "app/store/domains/counting.h"
#include "app/store/domains/data.h"
#include "app/store/domains/geometry.h"
#include "app/store/domains/integers.h"
#include "app/store/domains/logic.h"
#include "app/store/domains/probability.h"
#include "app/store/domains/sequences.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/view_test_records.h"

namespace kelvra::app::item_families_test {
namespace {

using nlohmann::json;
using testing::TestNotebook;

using FamilyTest = Result<bool> (*)(StoreConnection&, const json&);

// Pairs a family test with the name it goes by here. The name is both the trace label and the key
// that a case's `claimed_by` is compared with, so the two spellings must agree: with a misspelt
// `claimed_by`, the rightful claim would be reported as unexpected.
struct NamedFamilyTest {
  const char* domain;
  FamilyTest test;
};

// In the order the item read asks them.
constexpr std::array<NamedFamilyTest, 8> kFamilyTests = {{
    {"data", &read_item_version_then<store_is_data_item>},
    {"probability", &read_item_version_then<ProbabilityStore::is_item>},
    {"counting", &read_item_version_then<CountingStore::is_item>},
    {"integers", &read_item_version_then<IntegerStore::is_item>},
    {"sequences", &read_item_version_then<SequenceStore::is_item>},
    {"functions", &read_item_version_then<store_is_scalar_v3_item>},
    {"connected", &read_item_version_then<store_is_connected_algebra_item>},
    {"logic", &read_item_version_then<store_is_logic_item>},
}};

// The family is passed through as given, object or not, so that a case can also store a family of
// the wrong shape, such as bare text.
json meaning_of(json family) { return {{"family", std::move(family)}, {"payload", nullptr}}; }

TEST(ItemFamilyTests, EachFamilyIsClaimedByItsOwnTestAlone) {
  struct Case {
    const char* label;
    std::optional<json> meaning;
    const char* claimed_by;  // none when null
  };
  // Ids must match to the letter: a capital or a trailing space leaves the item unclaimed.
  // Counting at version 9 and sequences with no version are still claimed, while the two scalar
  // families go by the whole family object: version 3 belongs to functions and version 2 to
  // connected, but 3.0 or an added note to neither.
  const Case cases[] = {
      {"data", meaning_of({{"id", "data-investigation-v1"}, {"version", 1}}), "data"},
      {"probability", meaning_of({{"id", "probability-investigation-v1"}, {"version", 1}}), "probability"},
      {"counting of another version", meaning_of({{"id", "counting-investigation-v1"}, {"version", 9}}), "counting"},
      {"counting with one capital", meaning_of({{"id", "Counting-investigation-v1"}, {"version", 1}}), nullptr},
      {"integers", meaning_of({{"id", "integer-investigation-v1"}, {"version", 1}}), "integers"},
      {"sequences", meaning_of({{"id", "sequence-v1"}, {"version", 1}}), "sequences"},
      {"sequences, id only", meaning_of({{"id", "sequence-v1"}}), "sequences"},
      {"functions", meaning_of({{"id", "scalar-v1"}, {"version", 3}}), "functions"},
      {"functions, version 3.0", meaning_of({{"id", "scalar-v1"}, {"version", 3.0}}), nullptr},
      {"functions with a note", meaning_of({{"id", "scalar-v1"}, {"version", 3}, {"note", "x"}}), nullptr},
      {"connected", meaning_of({{"id", "scalar-v1"}, {"version", 2}}), "connected"},
      {"connected with a note", meaning_of({{"id", "scalar-v1"}, {"version", 2}, {"note", "x"}}), nullptr},
      {"scalar, version 1", meaning_of({{"id", "scalar-v1"}, {"version", 1}}), nullptr},
      {"logic", meaning_of({{"id", "logic-v1"}, {"version", 1}}), "logic"},
      {"logic with a longer id", meaning_of({{"id", "logic-v1 "}, {"version", 1}}), nullptr},
      {"no meaning", std::nullopt, nullptr},
      {"meaning without a family", json{{"payload", nullptr}}, nullptr},
      {"family as text", meaning_of("logic-v1"), nullptr},
      {"family id a number", meaning_of({{"id", 8}, {"version", 1}}), nullptr},
  };
  TestNotebook fixture;
  int item = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The counter gives every case an item of its own, i1 for the first and i2 for the second, so
    // all cases can share one notebook.
    const ItemRef ref =
        testing::insert_test_item(fixture.connection(), fixture.notebook_id, "i" + std::to_string(++item), c.meaning);
    const json args = {{"notebookId", fixture.notebook_id}, {"versionId", ref.version_id}};
    for (const NamedFamilyTest& family : kFamilyTests) {
      auto claimed = family.test(fixture.connection(), args);
      // Asserted rather than expected, because the value is read below: an item with no family, or
      // with a malformed one, must answer false and not be refused.
      ASSERT_TRUE(claimed) << family.domain << ": " << claimed.error().message;
      // The null check comes first because a string_view cannot be built from a null pointer; the
      // comparison is then one of text, not of addresses.
      const bool expected = c.claimed_by != nullptr && std::string_view(c.claimed_by) == family.domain;
      EXPECT_EQ(*claimed, expected) << family.domain;
    }
  }
}

TEST(ItemFamilyTests, RefusalsAreTheSameForEveryTestAndOnlyTheConnectedTestHoldsTheItemId) {
  TestNotebook fixture;
  const ItemRef ref = testing::insert_test_item(fixture.connection(), fixture.notebook_id, "a",
                                                meaning_of({{"id", "scalar-v1"}, {"version", 2}}));
  const std::string& notebook = fixture.notebook_id;
  // Turns an answer into text: a claim, true or false, reads as "answered", and a refusal as its
  // code and message. The item is claimed by the connected test alone, yet this way all eight can
  // be held to the same words.
  auto refusal = [&](FamilyTest test, const json& args) {
    auto answer = test(fixture.connection(), args);
    return answer ? std::string("answered") : answer.error().code + ": " + answer.error().message;
  };
  for (const NamedFamilyTest& family : kFamilyTests) {
    SCOPED_TRACE(family.domain);
    EXPECT_EQ(refusal(family.test, {{"versionId", ref.version_id}}), "invalid_request: Missing notebookId.");
    EXPECT_EQ(refusal(family.test, {{"notebookId", notebook}, {"versionId", 7}}),
              "invalid_request: Missing versionId.");
    // A version the notebook does not hold is no answer of false.
    EXPECT_EQ(refusal(family.test, {{"notebookId", notebook}, {"versionId", "nowhere"}}),
              "not_found: This record does not belong to the notebook.");
    EXPECT_EQ(refusal(family.test, {{"notebookId", "elsewhere"}, {"versionId", ref.version_id}}),
              "not_found: This record does not belong to the notebook.");
    // Both template arguments are spelled out because a comparison offers no target type to deduce
    // the second from, as the FamilyTest members of the table do.
    const bool holds_item_id = family.test == &read_item_version_then<store_is_connected_algebra_item, StoreConnection>;
    // The item is "a", so both values differ from it. A null itemId counts as given, not as
    // absent; the seven other tests answer regardless.
    for (const json& item_id : {json("b"), json(nullptr)}) {
      EXPECT_EQ(refusal(family.test, {{"notebookId", notebook}, {"versionId", ref.version_id}, {"itemId", item_id}}),
                holds_item_id ? "invalid_request: The item identity differs from its version." : "answered")
          << item_id;
    }
    EXPECT_EQ(refusal(family.test, {{"notebookId", notebook}, {"versionId", ref.version_id}, {"itemId", "a"}}),
              "answered");
  }
}

// The review loaders name the item by its version: an `itemId` beside it
// must be that version's item, in each domain's own words; a `versionId`
// that is not text leaves the arguments as they are.
TEST(ItemFamilyTests, EachReviewLoaderHoldsTheItemIdToItsVersion) {
  using Loader = Result<ItemReviewInput> (*)(StoreConnection&, const json&);
  struct Member {
    const char* domain;
    Loader load;
    const char* mismatch;
  };
  const Member members[] = {
      {"data", &read_review_load_then<store_load_data_item_review>, "Item and version do not match."},
      {"probability", &read_review_load_then<ProbabilityStore::load_item_review>,
       "The item identity differs from its version."},
      {"counting", &read_review_load_then<CountingStore::load_item_review>,
       "The item identity differs from its version."},
      {"integers", &read_review_load_then<IntegerStore::load_item_review>,
       "The item identity differs from its version."},
      {"sequences", &read_review_load_then<SequenceStore::load_item_review>,
       "The item identity differs from its version."},
      {"geometry", &read_review_load_then<store_load_geometry_item_review>,
       "The item identity differs from its version."},
  };
  TestNotebook fixture;
  // One item serves all six loaders, so the expected answers do not depend on an item being of the
  // loader's own family.
  const ItemRef ref = testing::insert_test_item(fixture.connection(), fixture.notebook_id, "a");
  const std::string& notebook = fixture.notebook_id;
  for (const Member& member : members) {
    SCOPED_TRACE(member.domain);
    auto answer = [&](const json& args) {
      auto loaded = member.load(fixture.connection(), args);
      return loaded ? std::string("answered") : loaded.error().code + ": " + loaded.error().message;
    };
    const std::string mismatch = std::string("invalid_request: ") + member.mismatch;
    EXPECT_EQ(answer({{"notebookId", notebook}, {"versionId", ref.version_id}}), "answered");
    EXPECT_EQ(answer({{"notebookId", notebook}, {"versionId", ref.version_id}, {"itemId", "a"}}), "answered");
    EXPECT_EQ(answer({{"notebookId", notebook}, {"versionId", ref.version_id}, {"itemId", "b"}}), mismatch);
    EXPECT_EQ(answer({{"notebookId", notebook}, {"versionId", ref.version_id}, {"itemId", nullptr}}), mismatch);
    EXPECT_EQ(answer({{"versionId", ref.version_id}}), "invalid_request: Missing notebookId.");
    EXPECT_EQ(answer({{"notebookId", notebook}, {"versionId", "nowhere"}}),
              "not_found: This record does not belong to the notebook.");
    // Not text: no version is read, so neither the unknown item nor the
    // mismatching itemId is looked at.
    EXPECT_EQ(answer({{"notebookId", notebook}, {"versionId", 7}, {"itemId", "b"}}), "answered");
  }
}

}  // namespace
}  // namespace kelvra::app::item_families_test
