/*
 * Checks small helper functions of the service layer against fixed inputs, without a store or a
 * network. Most tests are tables: a local Case type pairs an input with its expected result, and
 * one loop runs them all under SCOPED_TRACE, so a failure names its row. Errors go through one
 * shared check and proofs through one shared builder. JSON results are often compared as printed
 * text, which has no spaces and lists object keys alphabetically, so expected texts must be
 * written the same way. The tests share no changing state and can run in any order.
 */
#include "app/service/service_helpers.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/marking_json.h"
#include "core/json/format.h"

namespace kelvra::app::service_helpers_test {
namespace {

using nlohmann::json;

// Both sentences are compared word for word, so a changed wording in the helpers must be changed
// here too.
constexpr std::string_view kInvalidData = "The notebook command or stored record is invalid.";
constexpr std::string_view kNoProofVersion = "The exact proof version is unavailable.";

// Besides code and message, the four optional details must be absent. A helper that starts to
// attach a transport, a statement or a waiting time to its error therefore fails here even when
// its code and sentence are right.
void expect_error(const AppError& error, std::string_view code, std::string_view message) {
  EXPECT_EQ(error.code, code);
  EXPECT_EQ(error.message, message);
  EXPECT_FALSE(error.transport.has_value());
  EXPECT_FALSE(error.statement_index.has_value());
  EXPECT_FALSE(error.statement_text.has_value());
  EXPECT_FALSE(error.until.has_value());
}

// The version's id goes into id and the id shared by all versions of a proof into proof_id.
// Swapping the two would make the lookups below match the wrong member. Goal and premises stay at
// their defaults, and tests that need them set them afterwards.
Proof proof_version(std::string proof_id, std::string version_id, std::string title) {
  Proof proof;
  proof.id = std::move(version_id);
  proof.notebook_id = "nb-1";
  proof.proof_id = std::move(proof_id);
  proof.title = std::move(title);
  proof.context_version_id = "ctx-1";
  return proof;
}

TEST(ServiceErrorTest, EachConstructorAnswersItsFixedCodeAndSentence) {
  struct Case {
    // A plain function pointer is enough because these constructors take no arguments and capture
    // nothing.
    AppError (*make)();
    std::string_view code;
    std::string_view message;
  };
  const Case cases[] = {
      {logic_edit_preparation_error, "preparation_error", "The logical edit could not be prepared."},
      {image_job_interrupted_error, "image_invalid", "Image processing was interrupted. The original remains staged."},
      {computation_tracking_unavailable_error, "request_unavailable", "Computation tracking is unavailable."},
      {trial_tracking_unavailable_error, "request_unavailable", "Trial tracking is unavailable."},
      {guide_without_checked_cases_error, "guide_unavailable", "This guide has no checked cases."},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.code);
    expect_error(test.make(), test.code, test.message);
  }
}

TEST(LogicFamilyPayloadTest, OnlyTheExactLogicFamilyIdCounts) {
  struct Case {
    // Absent and null are separate inputs: std::nullopt means no payload at all, while json() is a
    // payload holding null. Neither counts as logic.
    std::optional<json> payload;
    bool logic;
  };
  // The id must be a string equal to logic-v1 at family.id. A version of 7 beside it makes no
  // difference, while another case, a trailing space, a missing last character, an array around
  // the id or an id one level too high each give false.
  const Case cases[] = {
      {json::parse(R"({"family": {"id": "logic-v1", "version": 7}})"), true},
      {json::parse(R"({"family": {"id": "logic-v1"}, "other": null})"), true},
      {std::nullopt, false},
      {json::object(), false},
      {json::parse(R"({"family": {}})"), false},
      {json::parse(R"({"family": {"id": "Logic-v1"}})"), false},
      {json::parse(R"({"family": {"id": "logic-v2"}})"), false},
      {json::parse(R"({"family": {"id": "logic-v1 "}})"), false},
      {json::parse(R"({"family": {"id": "logic-v"}})"), false},
      {json::parse(R"({"family": {"id": ["logic-v1"]}})"), false},
      {json::parse(R"({"family": "logic-v1"})"), false},
      {json::parse(R"({"id": "logic-v1"})"), false},
      {json::parse(R"([{"family": {"id": "logic-v1"}}])"), false},
      {json(), false},
  };
  for (const Case& test : cases) {
    // The payload is printed only when there is one, since dereferencing an empty optional is
    // undefined.
    SCOPED_TRACE(test.payload ? core::print_json_value(*test.payload) : "absent");
    EXPECT_EQ(is_logic_family_payload(test.payload), test.logic);
  }
}

TEST(FindProofVersionTest, FindsTheExactVersionAndTellsMalformedFromMissing) {
  // Version v3 belongs to p2, so asking for p1 with v3 shows that both ids must match in the same
  // entry, not merely that each exists somewhere in the list.
  const std::vector<Proof> proofs = {
      proof_version("p1", "v1", "first"),
      proof_version("p1", "v2", "second"),
      proof_version("p2", "v3", "other"),
  };
  struct Case {
    std::string_view name;
    std::optional<json> reference;
    std::optional<std::string> title;  // of the proof found; none when no proof
    std::optional<std::string_view> error_code;
    std::string_view error_message;
  };
  // Three results are told apart: no reference succeeds with nothing found, a well-formed
  // reference without a match is not_found, and a malformed one is invalid_data. The array form is
  // read by position, proof id first, so ["p1", "v1"] finds "first". An undeclared key makes a
  // reference malformed even though both ids in it would match, and a null reference is malformed,
  // not absent.
  const Case cases[] = {
      {"no reference", std::nullopt, std::nullopt, std::nullopt, ""},
      {"second version", json::parse(R"({"proofId": "p1", "versionId": "v2"})"), "second", std::nullopt, ""},
      {"array form", json::parse(R"(["p1", "v1"])"), "first", std::nullopt, ""},
      {"unknown version", json::parse(R"({"proofId": "p1", "versionId": "v9"})"), std::nullopt, "not_found",
       kNoProofVersion},
      {"version of another proof", json::parse(R"({"proofId": "p1", "versionId": "v3"})"), std::nullopt,
       "not_found", kNoProofVersion},
      {"unknown proof", json::parse(R"({"proofId": "p9", "versionId": "v1"})"), std::nullopt, "not_found",
       kNoProofVersion},
      {"lacks versionId", json::parse(R"({"proofId": "p1"})"), std::nullopt, "invalid_data", kInvalidData},
      {"undeclared key", json::parse(R"({"proofId": "p1", "versionId": "v1", "x": 1})"), std::nullopt,
       "invalid_data", kInvalidData},
      {"null reference", json(), std::nullopt, "invalid_data", kInvalidData},
      {"text reference", json("p1"), std::nullopt, "invalid_data", kInvalidData},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto found = find_proof_version(test.reference, proofs);
    // Error rows end here, because reading a value from a failed result would be undefined.
    if (test.error_code) {
      ASSERT_FALSE(found.has_value());
      expect_error(found.error(), *test.error_code, test.error_message);
      continue;
    }
    ASSERT_TRUE(found.has_value()) << found.error().code;
    // The outer result says whether the lookup worked and the inner one whether it found a proof.
    // This must be an ASSERT: the title below is read through the inner value, which has to exist
    // by then.
    ASSERT_EQ(found->has_value(), test.title.has_value());
    if (test.title) {
      EXPECT_EQ((*found)->title, *test.title);
    }
  }
}

// Ids alone cannot show which duplicate was chosen, so the two proofs differ in their title.
TEST(FindProofVersionTest, TheFirstOfTwoEqualVersionsWins) {
  const std::vector<Proof> proofs = {proof_version("p1", "v1", "kept"), proof_version("p1", "v1", "later")};
  const auto found = find_proof_version(json::parse(R"({"proofId": "p1", "versionId": "v1"})"), proofs);
  // The inner value is looked at only after the outer one is known to hold, which && guarantees by
  // stopping at the first false.
  ASSERT_TRUE(found.has_value() && found->has_value());
  EXPECT_EQ((*found)->title, "kept");
}

TEST(LogicProofDependencyTest, RecordsContextGoalPremisesAndExactVersion) {
  // No proof gives no value, not a JSON null.
  EXPECT_FALSE(logic_proof_dependency_value(std::nullopt).has_value());

  Proof proof = proof_version("p1", "v2", "t");
  // The premises are deliberately out of alphabetical order: a helper that sorted them would print
  // i1 first and fail.
  proof.premises = {ItemRef{"i2", "iv2"}, ItemRef{"i1", "iv1"}};
  proof.goal = ItemRef{"g", "gv"};
  struct Case {
    std::string_view name;
    Proof proof;
    std::string_view printed;
  };
  // Copied after goal and premises were set, then stripped of both, so the two rows differ in
  // nothing else.
  Proof without_goal = proof;
  without_goal.goal.reset();
  without_goal.premises.clear();
  // The context version appears twice, at the top and inside dependencyVersions. A missing goal is
  // written as null and missing premises as an empty array, so the keys are there in either case.
  // The versionId in proofRef comes from the proof's id, here v2.
  const Case cases[] = {
      {"goal and premises in order", proof,
       R"({"contextVersionId":"ctx-1","dependencyVersions":{"contextVersionId":"ctx-1",)"
       R"("goal":{"itemId":"g","versionId":"gv"},"premises":[{"itemId":"i2","versionId":"iv2"},)"
       R"({"itemId":"i1","versionId":"iv1"}]},"proofRef":{"proofId":"p1","versionId":"v2"}})"},
      {"no goal, no premises", without_goal,
       R"({"contextVersionId":"ctx-1","dependencyVersions":{"contextVersionId":"ctx-1","goal":null,)"
       R"("premises":[]},"proofRef":{"proofId":"p1","versionId":"v2"}})"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto value = logic_proof_dependency_value(test.proof);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(core::print_json_value(*value), test.printed);
  }
}

TEST(SetDiagnosticCodeTest, ReplacesOrCreatesTheCodeAndKeepsTheRest) {
  struct Case {
    std::string_view result;
    std::string_view expected;
  };
  // A diagnostic that is an object keeps its other members: code "a" becomes "b" and message "m"
  // stays. One that is null or a string has nothing to keep and is replaced by a new object
  // holding only the code.
  const Case cases[] = {
      {R"({"diagnostic":{"code":"a","message":"m"}})", R"({"diagnostic":{"code":"b","message":"m"}})"},
      {R"({"value":1})", R"({"diagnostic":{"code":"b"},"value":1})"},
      {R"({"diagnostic":null})", R"({"diagnostic":{"code":"b"}})"},
      {R"({"diagnostic":"broken","value":1})", R"({"diagnostic":{"code":"b"},"value":1})"},
      // Only objects carry a diagnostic; anything else is answered as it came.
      {R"([1,2])", R"([1,2])"},
      {R"("text")", R"("text")"},
      {R"(null)", R"(null)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.result);
    EXPECT_EQ(core::print_json_value(set_diagnostic_code(json::parse(test.result), "b")), test.expected);
  }
}

TEST(NotebookFirstLinesTest, IndexesRowsByTextNotebookIdWithTheLaterRowWinning) {
  // For nb-1 the later row replaces the whole entry, so "x = 1" with "pt" gives way to the object
  // with "en". The row for nb-2 has neither member and gets two nulls, and its extra member is not
  // copied. A numeric id, a missing id and a row that is an array add nothing.
  const std::vector<json> rows = {
      json::parse(R"({"notebookId":"nb-1","firstLine":"x = 1","notation":"pt"})"),
      json::parse(R"({"notebookId":"nb-2","extra":true})"),
      json::parse(R"({"notebookId":"nb-1","firstLine":{"kind":"empty"},"notation":"en"})"),
      json::parse(R"({"notebookId":7,"firstLine":"skipped"})"),
      json::parse(R"({"firstLine":"skipped"})"),
      json::parse(R"(["nb-3"])"),
  };
  // The index starts with an entry that no row names, which shows that rows are merged into it and
  // existing entries survive.
  json index = json::parse(R"({"nb-0":{"firstLine":"kept","notation":null}})");
  collect_notebook_first_lines(rows, index);
  EXPECT_EQ(core::print_json_value(index),
            R"({"nb-0":{"firstLine":"kept","notation":null},)"
            R"("nb-1":{"firstLine":{"kind":"empty"},"notation":"en"},)"
            R"("nb-2":{"firstLine":null,"notation":null}})");

  // An index that is not an object is replaced by one. Passing only the first row also shows what
  // that row gives before the later one overrides it.
  json not_an_index = json::array();
  collect_notebook_first_lines(std::span(rows).first(1), not_an_index);
  EXPECT_EQ(core::print_json_value(not_an_index), R"({"nb-1":{"firstLine":"x = 1","notation":"pt"}})");
}

TEST(EntriesByKeyTest, CopiesEntriesInKeyOrderAndLeavesOutAloneOnAMissingKey) {
  // A local type with a member pointer shows that the helper works for any key holder, not for one
  // fixed type.
  struct Key {
    std::string key;
  };
  const std::map<std::string, int, std::less<>> map = {{"a", 1}, {"b", 2}, {"c", 3}};

  // The leading 0 shows that entries are appended. The keys c, a, c then add 3, 1, 3: the order is
  // that of the keys and not of the map, and a repeated key is copied twice.
  std::vector<int> out = {0};
  const std::vector<Key> keys = {{"c"}, {"a"}, {"c"}};
  ASSERT_TRUE(logic_collect_entries_by_key(keys, &Key::key, map, out).has_value());
  EXPECT_EQ(out, (std::vector<int>{0, 3, 1, 3}));

  // Here b is found before z fails. Had the helper appended while still searching, out would end
  // with an extra 2, but it must be unchanged.
  const std::vector<Key> with_missing = {{"b"}, {"z"}};
  const auto missing = logic_collect_entries_by_key(with_missing, &Key::key, map, out);
  ASSERT_FALSE(missing.has_value());
  expect_error(missing.error(), "internal_error", "no entry found for key");
  EXPECT_EQ(out, (std::vector<int>{0, 3, 1, 3}));
}

TEST(RelationRowsTest, ReadsEachObjectWithDefaultsForMissingOrMistypedMembers) {
  struct Case {
    std::string_view relation;
    RelationRow row;
  };
  // A member of the wrong type counts as missing: operator 3 becomes empty text and the string
  // "true" becomes false. A right side of 0 stays the number 0 and is not taken for null. An
  // element that is not an object still yields a row of defaults, so rows and relations keep
  // matching positions.
  const Case cases[] = {
      {R"({"operator":"lt","left":"1","right":{"n":2},"holds":true})", RelationRow{"1", json::parse(R"({"n":2})"), "lt", true}},
      {R"({"operator":3})", RelationRow{nullptr, nullptr, "", false}},
      {R"({"operator":null,"left":null,"holds":"true"})", RelationRow{nullptr, nullptr, "", false}},
      {R"({"operator":"ge","right":0,"holds":false})", RelationRow{nullptr, json(0), "ge", false}},
      {R"([["lt"]])", RelationRow{nullptr, nullptr, "", false}},
  };
  std::vector<json> relations;
  // Both lists begin with the same row, so the comparison also fails if the helper clears what out
  // already held.
  std::vector<RelationRow> expected = {RelationRow{"earlier", nullptr, "eq", true}};
  for (const Case& test : cases) {
    relations.push_back(json::parse(test.relation));
    expected.push_back(test.row);
  }
  std::vector<RelationRow> out = {RelationRow{"earlier", nullptr, "eq", true}};
  collect_relation_rows(relations, out);
  // The loop indexes expected by the size of out, so unequal sizes must stop the test first.
  ASSERT_EQ(out.size(), expected.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(out[i], expected[i]);
  }
}

TEST(ReadNotebookIdValueTest, CopiesTheIdOrAnswersNull) {
  struct Case {
    std::string_view reply;
    json id;
  };
  // The id is copied whatever its type, so 42 stays a number and an object stays whole. It is read
  // only from an object under notebook: an id at the top level, or a reply wrapped in an array,
  // gives null.
  const Case cases[] = {
      {R"({"notebook":{"id":"nb-1","title":"T"}})", "nb-1"},
      {R"({"notebook":{"id":42}})", 42},
      {R"({"notebook":{"id":{"deep":[1]}}})", json::parse(R"({"deep":[1]})")},
      {R"({"notebook":null})", nullptr},
      {R"({"notebook":{}})", nullptr},
      {R"({"notebook":["nb-1"]})", nullptr},
      {R"({"id":"nb-1"})", nullptr},
      {R"({})", nullptr},
      {R"([{"notebook":{"id":"nb-1"}}])", nullptr},
      {R"("nb-1")", nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.reply);
    EXPECT_EQ(read_notebook_id_value(json::parse(test.reply)), test.id);
  }
}

}  // namespace
}  // namespace kelvra::app::service_helpers_test
