/*
 * Pins down the JSON form of the five math document records: what the writers produce, which
 * inputs the readers accept or refuse and with which message, and that stored lines still read.
 * The writer tests build a full and a bare record and compare both outputs in full. The reading
 * tests are tables of a road, an input and an expectation; an expectation that starts with "=" is
 * the text the record is written back as, and otherwise it is what the failure says. A sweep over
 * each declaration and a pass over the stored fixtures close the file.
 */
#include "app/json/math_document_json.h"

#include <gtest/gtest.h>

#include <string>

#include "core/json/testing/fixture.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::app::math_document_json_test {
namespace {

using core::test_support::expect_both_writers;
using core::test_support::fixture_lines;
using core::test_support::kContentRoad;
using core::test_support::kEveryRoad;
using core::test_support::kTextRoad;
using core::test_support::run_wire_cases;
using core::test_support::sweep_json_record;

// Every line of a fixture reads; a line written in canonical form (compact,
// declared order) is written back byte for byte.
template <typename T>
void expect_fixture_reads(const std::string& name) {
  // An ASSERT that fails in here returns from this helper only, so the remaining lines of this
  // fixture are skipped while the caller still goes on to its next fixture.
  for (const std::string& line : fixture_lines(name)) {
    // Adds the stored line to any failure reported below, since the helper runs over many lines
    // and the failing one could not be told otherwise.
    SCOPED_TRACE(line);
    auto read = core::read_json_text<T>(line);
    ASSERT_TRUE(read) << read.error().message;
    const auto written = core::write_json_text(*read);
    ASSERT_TRUE(written);
    // The written text is read once more and the two records are compared, not the two texts. That
    // way a line in array form, which is written back as an object, is also shown to have lost
    // nothing.
    auto again = core::read_json_text<T>(*written);
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(*again, *read);
    // Byte equality is asked only of lines that begin as an object; an array line can never match
    // its object rewrite. front() needs a line that is not empty, which the successful read above
    // implies.
    if (line.front() == '{') {
      EXPECT_EQ(*written, line);
    }
  }
}

// ---------------------------------------------------------------------------
// Document

Document full_document() {
  // Sets every field, with a different text in each place, so that two swapped keys or fields
  // would show in the output. Two items are given so that the order within a list is checked as
  // well.
  Document document;
  document.constructions = {ConstructionRef{"c1", "cv1"}};
  document.connected_scopes = {ScopeRef{"s1", "sv1"}};
  document.connected_systems = {SystemRef{"y1", "yv1"}};
  document.proofs = {ProofRef{"p1", "pv1"}};
  document.review_batch_id = "b1";
  document.id = "d2";
  document.notebook_id = "n";
  document.parent_id = "d1";
  document.items = {ItemRef{"i1", "iv1"}, ItemRef{"i2", "iv2"}};
  document.working_step_ids = {"w1"};
  return document;
}

TEST(DocumentJson, WritersKeepDeclaredOrderAndLeaveEmptyReferenceListsOut) {
  // The first text is the text writer's, in declared order. The second is the printed value, whose
  // keys nlohmann::json sorts, so "algebraScopes" comes before "constructions" there although it
  // is declared after it.
  expect_both_writers(full_document(),
                      R"({"constructions":[{"constructionId":"c1","versionId":"cv1"}],)"
                      R"("algebraScopes":[{"scopeId":"s1","versionId":"sv1"}],)"
                      R"("algebraSystems":[{"systemId":"y1","versionId":"yv1"}],)"
                      R"("proofs":[{"proofId":"p1","versionId":"pv1"}],"reviewBatchId":"b1","id":"d2",)"
                      R"("notebookId":"n","parentId":"d1","items":[{"itemId":"i1","versionId":"iv1"},)"
                      R"({"itemId":"i2","versionId":"iv2"}],"workingStepIds":["w1"]})",
                      R"({"algebraScopes":[{"scopeId":"s1","versionId":"sv1"}],)"
                      R"("algebraSystems":[{"systemId":"y1","versionId":"yv1"}],)"
                      R"("constructions":[{"constructionId":"c1","versionId":"cv1"}],"id":"d2",)"
                      R"("items":[{"itemId":"i1","versionId":"iv1"},{"itemId":"i2","versionId":"iv2"}],)"
                      R"("notebookId":"n","parentId":"d1","proofs":[{"proofId":"p1","versionId":"pv1"}],)"
                      R"("reviewBatchId":"b1","workingStepIds":["w1"]})");

  // The four reference lists are empty and vanish from both outputs. The items and the working
  // step ids are empty too but carry no such option, so they stay as [], and the two unset ids
  // stay as null.
  Document bare;
  bare.id = "d";
  bare.notebook_id = "n";
  expect_both_writers(bare, R"({"reviewBatchId":null,"id":"d","notebookId":"n","parentId":null,"items":[],)"
                            R"("workingStepIds":[]})",
                      R"({"id":"d","items":[],"notebookId":"n","parentId":null,"reviewBatchId":null,)"
                      R"("workingStepIds":[]})");
}

// Unknown keys are treated differently by level. The document skips them, and so does a reference
// in `items`, but a reference in `proofs` refuses any key beyond its two. A reference list may be
// absent, yet null in its place is an error, because only a missing key counts as empty.
TEST(DocumentJson, Reading) {
  // Shared by the cases that should all end in the same record: one with the optional keys left
  // out, and one with the keys shuffled, unknown keys mixed in and an empty list spelled out.
  const std::string bare =
      R"(={"reviewBatchId":null,"id":"d","notebookId":"n","parentId":null,"items":[],"workingStepIds":[]})";
  // The array cases show where an array may stop. The first five fields may be missing at the end,
  // so [] fails with length 5, at the id, and not with length 0. An array of seven gets past the
  // id and the notebook id and fails at the parent id with length 7. Cases with a repeated field
  // run on the text road alone; a nlohmann::json object holds one entry for a key.
  run_wire_cases<Document>({
      {kEveryRoad, R"({"id":"d","notebookId":"n","items":[],"workingStepIds":[]})", bare},
      {kEveryRoad,
       R"({"workingStepIds":[],"title":{"a":[1,{"b":null}]},"items":[],"x":null,"notebookId":"n","y":"s",)"
       R"("parentId":null,"constructions":[],"id":"d"})",
       bare},
      {kEveryRoad, R"({"constructions":null,"id":"d","notebookId":"n","items":[],"workingStepIds":[]})",
       "invalid type: null, expected a sequence"},
      {kTextRoad, R"({"parentId":null,"id":"d","notebookId":"n","parentId":"p","items":[],"workingStepIds":[]})",
       "duplicate field `parentId`"},
      {kTextRoad, R"({"proofs":[],"id":"d","proofs":[],"notebookId":"n","items":[],"workingStepIds":[]})",
       "duplicate field `proofs`"},
      {kEveryRoad, R"({"id":"d","workingStepIds":[]})", "missing field `notebookId`"},
      {kEveryRoad,
       R"({"proofs":[{"proofId":"p","versionId":"v","extra":1}],"id":"d","notebookId":"n","items":[],)"
       R"("workingStepIds":[]})",
       "unknown field `extra`, expected `proofId` or `versionId`"},
      {kEveryRoad,
       R"({"id":"d","notebookId":"n","items":[{"itemId":"i","versionId":"v","extra":1},["j","w"]],)"
       R"("workingStepIds":["s"]})",
       R"(={"reviewBatchId":null,"id":"d","notebookId":"n","parentId":null,)"
       R"("items":[{"itemId":"i","versionId":"v"},{"itemId":"j","versionId":"w"}],"workingStepIds":["s"]})"},
      {kEveryRoad, R"({"id":"d","notebookId":"n","items":[{"itemId":"i"}],"workingStepIds":[]})",
       "missing field `versionId`"},
      {kEveryRoad, R"({"id":"d","notebookId":"n","items":[],"workingStepIds":[7]})",
       "invalid type: integer `7`, expected a string"},
      {kEveryRoad, R"([[["c","cv"]],[],[],[],"b","d","n",null,[],[]])",
       R"(={"constructions":[{"constructionId":"c","versionId":"cv"}],"reviewBatchId":"b","id":"d",)"
       R"("notebookId":"n","parentId":null,"items":[],"workingStepIds":[]})"},
      {kEveryRoad, "[]", "invalid length 5, expected struct Document with 10 elements"},
      {kEveryRoad, R"([[],[],[],[],null,"d","n"])", "invalid length 7, expected struct Document with 10 elements"},
      {kEveryRoad, R"("d")", "invalid type: string \"d\", expected struct Document"},
  });
}

// ---------------------------------------------------------------------------
// Item

Item full_item() {
  // Sets the meaning and the diagnostic together, so that both keys are written with content. The
  // record itself does not make one exclude the other.
  Item item;
  item.id = "iv2";
  item.notebook_id = "n";
  item.item_id = "i";
  item.parent_version_id = "iv1";
  item.authored_text = "x^2=4";
  // The second source is a bare null, which shows that a source may be any JSON and that a null
  // entry keeps its place in the list.
  item.sources = {nlohmann::json{{"kind", "ink"}, {"sourceRevisionId", "r1"}}, nullptr};
  item.scope_id = "s";
  // The braces build an object because each inner pair starts with a text. The family and the
  // payload are nested the same way, and the meaning made from this value holds JSON only, with no
  // kept scalar.
  item.meaning = nlohmann::json{{"family", {{"id", "scalar-v1"}, {"version", 2}}}, {"payload", {{"kind", "x"}}}};
  item.interpretation_diagnostic = new_app_error("missing_dependency", "Missing.");
  // Reached through the optional, so the diagnostic has to be assigned first. Its index then
  // appears in the output as "statementIndex":3.
  item.interpretation_diagnostic->statement_index = 3;
  item.context_version_id = "cv";
  item.created_at = "2026-01-02T03:04:05Z";
  return item;
}

TEST(ItemJson, WritersKeepEveryKeyInDeclaredOrder) {
  // The diagnostic is written by its own record, inside the item's. Its three keys come out in the
  // same order in both texts because their declared order is also the sorted one.
  expect_both_writers(full_item(),
                      R"({"id":"iv2","notebookId":"n","itemId":"i","parentVersionId":"iv1",)"
                      R"("authoredText":"x^2=4","sources":[{"kind":"ink","sourceRevisionId":"r1"},null],)"
                      R"("scopeId":"s","meaning":{"family":{"id":"scalar-v1","version":2},"payload":{"kind":"x"}},)"
                      R"("interpretationDiagnostic":{"code":"missing_dependency","message":"Missing.",)"
                      R"("statementIndex":3},"contextVersionId":"cv","createdAt":"2026-01-02T03:04:05Z"})",
                      R"({"authoredText":"x^2=4","contextVersionId":"cv","createdAt":"2026-01-02T03:04:05Z",)"
                      R"("id":"iv2","interpretationDiagnostic":{"code":"missing_dependency","message":"Missing.",)"
                      R"("statementIndex":3},"itemId":"i","meaning":{"family":{"id":"scalar-v1","version":2},)"
                      R"("payload":{"kind":"x"}},"notebookId":"n","parentVersionId":"iv1","scopeId":"s",)"
                      R"("sources":[{"kind":"ink","sourceRevisionId":"r1"},null]})");

  // Without an interpretation both keys stay, as null.
  Item bare;
  // The authored text and the creation time are left unset. They are plain strings and not
  // optionals, so they are written as "" where the unset optional fields give null.
  bare.id = "v";
  bare.notebook_id = "n";
  bare.item_id = "i";
  bare.scope_id = "s";
  expect_both_writers(bare,
                      R"({"id":"v","notebookId":"n","itemId":"i","parentVersionId":null,"authoredText":"",)"
                      R"("sources":[],"scopeId":"s","meaning":null,"interpretationDiagnostic":null,)"
                      R"("contextVersionId":null,"createdAt":""})",
                      R"({"authoredText":"","contextVersionId":null,"createdAt":"","id":"v",)"
                      R"("interpretationDiagnostic":null,"itemId":"i","meaning":null,"notebookId":"n",)"
                      R"("parentVersionId":null,"scopeId":"s","sources":[]})");
}

TEST(ItemJson, Reading) {
  // The expected form of three different inputs below: the optional keys absent, the same keys
  // given as null in another order, and the array form with null in their places.
  const std::string bare =
      R"(={"id":"v","notebookId":"n","itemId":"i","parentVersionId":null,"authoredText":"t","sources":[],)"
      R"("scopeId":"s","meaning":null,"interpretationDiagnostic":null,"contextVersionId":null,"createdAt":""})";
  // Optional fields may be absent from an object but not from an array: ten elements fail although
  // only the last is missing. An array with one element too many fails as trailing characters. In
  // the trailing comma case the reported column 48 is the closing bracket, one past the comma at
  // 47. A fault inside the diagnostic, such as its missing message, is reported as the error of
  // the whole item.
  run_wire_cases<Item>({
      {kEveryRoad, R"({"id":"v","notebookId":"n","itemId":"i","authoredText":"t","sources":[],"scopeId":"s",)"
                   R"("createdAt":""})",
       bare},
      {kEveryRoad,
       R"({"createdAt":"","meaning":null,"scopeId":"s","contextVersionId":null,"sources":[],)"
       R"("interpretationDiagnostic":null,"authoredText":"t","parentVersionId":null,"itemId":"i",)"
       R"("notebookId":"n","id":"v"})",
       bare},
      {kEveryRoad, R"(["v","n","i",null,"t",[],"s",null,null,null,""])", bare},
      // A key that names no field is skipped, every time it comes.
      {kTextRoad | kContentRoad,
       R"({"old":{"a":[1]},"id":"v","notebookId":"n","itemId":"i","authoredText":"t","sources":[],)"
       R"("old":[[]],"scopeId":"s","createdAt":""})",
       bare},
      {kTextRoad,
       R"({"meaning":null,"id":"v","notebookId":"n","itemId":"i","authoredText":"t","sources":[],"scopeId":"s",)"
       R"("meaning":{"kind":"expression"},"createdAt":""})",
       "duplicate field `meaning`"},
      {kEveryRoad, R"({"id":"v","notebookId":"n","itemId":"i","authoredText":"t","sources":null,"scopeId":"s",)"
                   R"("createdAt":""})",
       "invalid type: null, expected a sequence"},
      {kEveryRoad, R"({"id":"v","notebookId":"n","itemId":"i","authoredText":"t","scopeId":"s","createdAt":""})",
       "missing field `sources`"},
      // The meaning is held as read, whatever family it names.
      {kEveryRoad,
       R"({"id":"v","notebookId":"n","itemId":"i","authoredText":"t","sources":[1,"a",null],"scopeId":"s",)"
       R"("meaning":{"kind":"notAMeaning","z":[true]},"createdAt":"c"})",
       R"(={"id":"v","notebookId":"n","itemId":"i","parentVersionId":null,"authoredText":"t",)"
       R"("sources":[1,"a",null],"scopeId":"s","meaning":{"kind":"notAMeaning","z":[true]},)"
       R"("interpretationDiagnostic":null,"contextVersionId":null,"createdAt":"c"})"},
      {kEveryRoad, R"({"id":"v","notebookId":"n","itemId":"i","authoredText":5,"sources":[],"scopeId":"s",)"
                   R"("createdAt":""})",
       "invalid type: integer `5`, expected a string"},
      {kEveryRoad, R"({"notebookId":"n","itemId":"i","authoredText":"t","sources":[],"scopeId":"s"})",
       "missing field `id`"},
      {kEveryRoad,
       R"({"id":"v","notebookId":"n","itemId":"i","authoredText":"t","sources":[],"scopeId":"s",)"
       R"("interpretationDiagnostic":{"code":"c"},"createdAt":""})",
       "missing field `message`"},
      {kEveryRoad, R"(["v","n","i",null,"t",[],"s",null,null,null])",
       "invalid length 10, expected struct Item with 11 elements"},
      {kTextRoad, R"(["v","n","i",null,"t",[],"s",null,null,null,"",0])", "trailing characters"},
      {kTextRoad, R"(["v","n","i",null,"t",[],"s",null,null,null,"",])",
       "trailing comma at line 1 column 48"},
      {kEveryRoad, "null", "invalid type: null, expected struct Item"},
  });
}

TEST(ItemJson, MeaningNestedBeyondTheLimitIsRefused) {
  // Two levels go to the item and its meaning key's object; the rest to arrays.
  const auto item_with_depth = [](int arrays) {
    // Puts the meaning last and fills it with empty arrays nested to the given depth: 2 gives
    // [[]]. The opening and closing runs have equal length, so the text is valid JSON and only its
    // depth can make it fail.
    return R"({"id":"v","notebookId":"n","itemId":"i","authoredText":"t","sources":[],"scopeId":"s",)"
           R"("createdAt":"","meaning":)" +
           std::string(static_cast<std::size_t>(arrays), '[') + std::string(static_cast<std::size_t>(arrays), ']') +
           "}";
  };
  // The outer object and 126 arrays make 127 open levels, which still read. One more array makes
  // 128 and is refused, so the two calls fix the limit from both sides.
  EXPECT_TRUE(wire_parse_item(item_with_depth(126)));
  const auto refused = wire_parse_item(item_with_depth(127));
  // Has to hold before the error is looked at, since a result that succeeded has no error to show.
  // The message is compared by its start only, which leaves whatever follows free.
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().message.starts_with("recursion limit exceeded")) << refused.error().message;
}

// ---------------------------------------------------------------------------
// Context and its symbols

Context full_context() {
  // Fills every field, including those a bare context leaves out or writes as null, so that each
  // key of the record appears in the expected text.
  Context context;
  context.version = 3;
  context.id = "c2";
  context.notebook_id = "n";
  context.parent_id = "c1";
  context.scope_id = "s";
  // Chosen over the default, Real, so that a writer or reader that ignored the field would be
  // noticed.
  context.domain = core::Domain::Complex;
  context.symbols = {ContextSymbol{"x", "x", "scalar"}, ContextSymbol{"f", "f", "function"}};
  // The value is built with the numerator first but is expected with the denominator first, even
  // in the declared order text. Generic JSON is held as a nlohmann::json object with sorted keys,
  // so the declared order reaches only the fields of the records themselves.
  context.given_values = {nlohmann::json{{"symbolId", "x"}, {"value", {{"numerator", "1"}, {"denominator", "2"}}}}};
  context.evaluation_argument = nlohmann::json{{"value", {{"numerator", "3"}, {"denominator", "1"}}}};
  context.assumptions = {ItemRef{"i", "iv"}};
  context.target_symbol_id = "x";
  return context;
}

TEST(ContextJson, WritersKeepDeclaredOrderAndWriteTheVersionOnlyWhenHeld) {
  expect_both_writers(full_context(),
                      R"({"version":3,"id":"c2","notebookId":"n","parentId":"c1","scopeId":"s",)"
                      R"("domain":"complex","symbols":[{"id":"x","name":"x","role":"scalar"},)"
                      R"({"id":"f","name":"f","role":"function"}],)"
                      R"("givenValues":[{"symbolId":"x","value":{"denominator":"2","numerator":"1"}}],)"
                      R"("evaluationArgument":{"value":{"denominator":"1","numerator":"3"}},)"
                      R"("assumptions":[{"itemId":"i","versionId":"iv"}],"targetSymbolId":"x"})",
                      R"({"assumptions":[{"itemId":"i","versionId":"iv"}],"domain":"complex",)"
                      R"("evaluationArgument":{"value":{"denominator":"1","numerator":"3"}},)"
                      R"("givenValues":[{"symbolId":"x","value":{"denominator":"2","numerator":"1"}}],)"
                      R"("id":"c2","notebookId":"n","parentId":"c1","scopeId":"s",)"
                      R"("symbols":[{"id":"x","name":"x","role":"scalar"},{"id":"f","name":"f","role":"function"}],)"
                      R"("targetSymbolId":"x","version":3})");

  // Nothing sets the domain, so its member default is what gives "real" in the output. The version
  // is not held and leaves no key, while the other unset optionals stay as null.
  Context bare;
  bare.id = "c";
  bare.notebook_id = "n";
  bare.scope_id = "s";
  expect_both_writers(bare,
                      R"({"id":"c","notebookId":"n","parentId":null,"scopeId":"s","domain":"real","symbols":[],)"
                      R"("givenValues":[],"evaluationArgument":null,"assumptions":[],"targetSymbolId":null})",
                      R"({"assumptions":[],"domain":"real","evaluationArgument":null,"givenValues":[],"id":"c",)"
                      R"("notebookId":"n","parentId":null,"scopeId":"s","symbols":[],"targetSymbolId":null})");
  // Zero is a held version, so the key has to appear. This would fail if the writer tested the
  // number in place of its presence.
  bare.version = 0;
  EXPECT_TRUE(wire_write_context_json(bare).value().starts_with(R"({"version":0,"id":"c",)"));

  // One text is enough here, because id, name and role are in sorted order as declared and the
  // printed value equals the declared form.
  EXPECT_EQ(core::print_json_value(wire_write_context_symbol_value(ContextSymbol{"x", "x", "scalar"})),
            R"({"id":"x","name":"x","role":"scalar"})");
}

// Two small builders keep each case down to the member it is about: one makes the input, the other
// the text expected back.
TEST(ContextJson, Reading) {
  // Every case but the one under test: `version` and the key under test go in front.
  const std::string rest =
      R"("id":"c","notebookId":"n","scopeId":"s","domain":"real","symbols":[],"givenValues":[],"assumptions":[]})";
  // Supplies the opening brace, and `rest` ends with the closing one. The members passed in must
  // be empty or end with a comma. Since `rest` already names the domain, passing another one makes
  // the duplicate field case.
  const auto with = [&rest](const std::string& members) { return "{" + members + rest; };
  const auto read_back = [](const std::string& version) {
    // Starts with "=" to mark a text to be written back. Only the version is left open, because it
    // is the one field whose key comes and goes in the cases that use this.
    return "={" + version +
           R"("id":"c","notebookId":"n","parentId":null,"scopeId":"s","domain":"real","symbols":[],)"
           R"("givenValues":[],"evaluationArgument":null,"assumptions":[],"targetSymbolId":null})";
  };
  // The version must be an integer from 0 to 4294967295: the largest value reads, and one more or
  // -1 is refused as a value. 2.0 and 1e3 are refused by type although they are whole numbers, and
  // the second is reported as 1000.0. A null version reads as absent and is not written back. The
  // array [] fails with length 1, since the version may be missing at the end but the id after it
  // may not.
  run_wire_cases<Context>({
      {kEveryRoad, with(""), read_back("")},
      {kEveryRoad, with(R"("version":null,)"), read_back("")},
      {kEveryRoad, with(R"("version":0,)"), read_back(R"("version":0,)")},
      {kEveryRoad, with(R"("version":4294967295,)"), read_back(R"("version":4294967295,)")},
      {kEveryRoad, with(R"("version":4294967296,)"), "invalid value: integer `4294967296`, expected u32"},
      {kEveryRoad, with(R"("version":-1,)"), "invalid value: integer `-1`, expected u32"},
      {kEveryRoad, with(R"("version":2.0,)"), "invalid type: floating point `2.0`, expected u32"},
      {kEveryRoad, with(R"("version":1e3,)"), "invalid type: floating point `1000.0`, expected u32"},
      {kEveryRoad, with(R"("version":"1",)"), "invalid type: string \"1\", expected u32"},
      {kEveryRoad, R"({"id":"c","notebookId":"n","scopeId":"s","symbols":[],"givenValues":[],"assumptions":[]})",
       "missing field `domain`"},
      {kTextRoad, with(R"("domain":{"complex":null},)"), "duplicate field `domain`"},
      {kEveryRoad,
       R"({"domain":{"complex":null},"id":"c","notebookId":"n","scopeId":"s","symbols":[],"givenValues":[],)"
       R"("assumptions":[]})",
       R"(={"id":"c","notebookId":"n","parentId":null,"scopeId":"s","domain":"complex","symbols":[],)"
       R"("givenValues":[],"evaluationArgument":null,"assumptions":[],"targetSymbolId":null})"},
      {kEveryRoad,
       R"({"domain":"Real","id":"c","notebookId":"n","scopeId":"s","symbols":[],"givenValues":[],"assumptions":[]})",
       "unknown variant `Real`, expected `real` or `complex`"},
      {kEveryRoad,
       R"({"symbols":null,"id":"c","notebookId":"n","scopeId":"s","domain":"real","givenValues":[],)"
       R"("assumptions":[]})",
       "invalid type: null, expected a sequence"},
      {kEveryRoad,
       R"({"givenValues":[{"b":1,"a":2},4,null],"evaluationArgument":{"z":[]},"id":"c","notebookId":"n",)"
       R"("scopeId":"s","domain":"real","symbols":[],"assumptions":[],"fromAnotherRecord":1})",
       R"(={"id":"c","notebookId":"n","parentId":null,"scopeId":"s","domain":"real","symbols":[],)"
       R"("givenValues":[{"a":2,"b":1},4,null],"evaluationArgument":{"z":[]},"assumptions":[],)"
       R"("targetSymbolId":null})"},
      {kEveryRoad,
       R"({"assumptions":[{"itemId":"i"}],"id":"c","notebookId":"n","scopeId":"s","domain":"real",)"
       R"("symbols":[],"givenValues":[]})",
       "missing field `versionId`"},
      {kEveryRoad, "[]", "invalid length 1, expected struct Context with 11 elements"},
      {kEveryRoad, R"([null,"c","n",null,"s","real",[["x","x","scalar"]],[],null,[["i","v"]],"x"])",
       R"(={"id":"c","notebookId":"n","parentId":null,"scopeId":"s","domain":"real",)"
       R"("symbols":[{"id":"x","name":"x","role":"scalar"}],"givenValues":[],"evaluationArgument":null,)"
       R"("assumptions":[{"itemId":"i","versionId":"v"}],"targetSymbolId":"x"})"},
      {kEveryRoad, R"([1,"c","n",null,"s","real",[],[],null,[]])",
       "invalid length 10, expected struct Context with 11 elements"},
  });
}

TEST(ContextJson, SymbolReading) {
  // The role is any text, the empty one included, but it must be there and must not be null. The
  // unknown key "arity" is skipped. The array ["x","y","scalar"] gives the id and the name
  // different texts, which shows that the id takes the first place.
  run_wire_cases<ContextSymbol>({
      {kEveryRoad, R"({"role":"scalar","id":"x","name":"x"})", R"(={"id":"x","name":"x","role":"scalar"})"},
      {kEveryRoad, R"({"id":"f","name":"f","role":"","arity":2})", R"(={"id":"f","name":"f","role":""})"},
      {kEveryRoad, R"({"id":"x","name":"x","role":null})", "invalid type: null, expected a string"},
      {kEveryRoad, R"({"id":"x","name":"x"})", "missing field `role`"},
      {kTextRoad, R"({"id":"x","name":"x","name":"y","role":"scalar"})", "duplicate field `name`"},
      {kEveryRoad, R"(["x","y","scalar"])", R"(={"id":"x","name":"y","role":"scalar"})"},
      {kEveryRoad, R"(["x","y"])", "invalid length 2, expected struct Symbol with 3 elements"},
      {kEveryRoad, "1", "invalid type: integer `1`, expected struct Symbol"},
  });
  // Inside a context a bad symbol fails the whole record.
  EXPECT_EQ(wire_parse_context(R"({"id":"c","notebookId":"n","scopeId":"s","domain":"real","symbols":[["x"]],)"
                               R"("givenValues":[],"assumptions":[]})")
                .error()
                .message,
            "invalid length 1, expected struct Symbol with 3 elements");
}

// ---------------------------------------------------------------------------
// Working steps

Step bare_step() {
  // Holds the least a step needs to be written sensibly. The conclusion is left alone on purpose
  // of the tests below: an untouched one is written as null.
  Step step;
  step.id = "w";
  step.notebook_id = "n";
  step.context_version_id = "cv";
  step.relation = "implies";
  return step;
}

TEST(StepJson, WritersPutHeldEvidenceFirstAndKeepTheRest) {
  // Starts from the bare step and adds to it, so the evidence fields not named below stay absent
  // and must leave no key in either text.
  Step step = bare_step();
  step.premises = {ItemRef{"i", "iv"}};
  // The shape that step_concluded_item recognises: a `ref` object of exactly two texts. For the
  // writer it is ordinary JSON with no meaning of its own.
  step.conclusion = nlohmann::json{{"ref", {{"itemId", "j"}, {"versionId", "jv"}}}};
  step.rule = "substitution";
  step.explanation = "Put x=2.";
  step.evidence_ids = {"e1", "e2"};
  // Set before the data evidence, yet expected after it. The order of the output comes from the
  // record's declaration and not from the order of assignment.
  step.probability = nlohmann::json{{"runId", "r"}};
  // A list and not an object, since the evidence fields take any JSON. Naming json::array makes it
  // plain that a list of one number is meant.
  step.data = nlohmann::json::array({1});
  expect_both_writers(step,
                      R"({"data":[1],"probability":{"runId":"r"},"id":"w","notebookId":"n",)"
                      R"("premises":[{"itemId":"i","versionId":"iv"}],)"
                      R"("conclusion":{"ref":{"itemId":"j","versionId":"jv"}},"contextVersionId":"cv",)"
                      R"("relation":"implies","rule":"substitution","explanation":"Put x=2.",)"
                      R"("evidenceIds":["e1","e2"]})",
                      R"({"conclusion":{"ref":{"itemId":"j","versionId":"jv"}},"contextVersionId":"cv",)"
                      R"("data":[1],"evidenceIds":["e1","e2"],"explanation":"Put x=2.","id":"w","notebookId":"n",)"
                      R"("premises":[{"itemId":"i","versionId":"iv"}],"probability":{"runId":"r"},)"
                      R"("relation":"implies","rule":"substitution"})");

  // No evidence: the text starts at `id`; rule and explanation stay, as null;
  // a null conclusion is written as a value.
  expect_both_writers(bare_step(),
                      R"({"id":"w","notebookId":"n","premises":[],"conclusion":null,"contextVersionId":"cv",)"
                      R"("relation":"implies","rule":null,"explanation":null,"evidenceIds":[]})",
                      R"({"conclusion":null,"contextVersionId":"cv","evidenceIds":[],"explanation":null,"id":"w",)"
                      R"("notebookId":"n","premises":[],"relation":"implies","rule":null})");
  // Logic is the last of the seven evidence fields. With it alone, the text has to go straight
  // from it to the id, which shows that the six absent ones before it leave neither a key nor a
  // stray comma.
  Step logic_only = bare_step();
  logic_only.logic = nlohmann::json{{"proofId", "p"}};
  EXPECT_TRUE(wire_write_step_json(logic_only).value().starts_with(R"({"logic":{"proofId":"p"},"id":"w",)"));
}

TEST(StepJson, Reading) {
  // Leaves the conclusion out, so each case has to bring its own, and the case that passes no
  // members at all becomes the one for a missing conclusion.
  const std::string rest =
      R"("id":"w","notebookId":"n","premises":[],"contextVersionId":"cv","relation":"r","evidenceIds":[]})";
  const auto with = [&rest](const std::string& members) { return "{" + members + rest; };
  // Takes the evidence with its trailing comma, or nothing, and the conclusion as bare JSON text.
  // The rule and the explanation are fixed as null, so cases using this must not expect either to
  // hold a value.
  const auto read_back = [](const std::string& evidence, const std::string& conclusion) {
    return "={" + evidence + R"("id":"w","notebookId":"n","premises":[],"conclusion":)" + conclusion +
           R"(,"contextVersionId":"cv","relation":"r","rule":null,"explanation":null,"evidenceIds":[]})";
  };
  // Null evidence reads as absent and is dropped, while an empty list is held and written back.
  // Keys are matched by exact case, so "Rule" is skipped as unknown and the rule stays null. In
  // the array form, three nulls fail with length 7, where the id is due, and twelve elements fail
  // with length 12, where the relation is due. A seventeenth element is trailing characters.
  run_wire_cases<Step>({
      {kEveryRoad, with(R"("conclusion":null,)"), read_back("", "null")},
      {kEveryRoad, with(R"("logic":{"a":1},"conclusion":{"ref":1},"rule":null,"explanation":null,"Rule":"x",)"),
       read_back(R"("logic":{"a":1},)", R"({"ref":1})")},
      {kEveryRoad, with(R"("data":null,"sequence":[],"conclusion":2,)"), read_back(R"("sequence":[],)", "2")},
      {kEveryRoad, with(""), "missing field `conclusion`"},
      {kTextRoad, with(R"("data":1,"conclusion":0,"data":1,)"), "duplicate field `data`"},
      {kEveryRoad,
       R"({"evidenceIds":[3],"id":"w","notebookId":"n","premises":[],"conclusion":0,"contextVersionId":"cv",)"
       R"("relation":"r"})",
       "invalid type: integer `3`, expected a string"},
      {kEveryRoad,
       R"({"id":"w","notebookId":"n","premises":[],"conclusion":0,"relation":"r","evidenceIds":[]})",
       "missing field `contextVersionId`"},
      {kEveryRoad, R"({"id":"w","notebookId":"n","conclusion":0,"contextVersionId":"cv","evidenceIds":[]})",
       "missing field `premises`"},
      {kEveryRoad,
       R"({"premises":[{"versionId":"v"}],"id":"w","notebookId":"n","conclusion":0,"contextVersionId":"cv",)"
       R"("relation":"r","evidenceIds":[]})",
       "missing field `itemId`"},
      {kEveryRoad, R"([null,null,null])", "invalid length 7, expected struct Step with 16 elements"},
      {kEveryRoad, R"([null,null,null,null,null,null,null,"w","n",[],null,"cv"])",
       "invalid length 12, expected struct Step with 16 elements"},
      {kEveryRoad, R"([null,null,null,null,null,null,{"k":1},"w","n",[["i","v"]],null,"cv","r",null,null,["e"]])",
       R"(={"logic":{"k":1},"id":"w","notebookId":"n","premises":[{"itemId":"i","versionId":"v"}],)"
       R"("conclusion":null,"contextVersionId":"cv","relation":"r","rule":null,"explanation":null,)"
       R"("evidenceIds":["e"]})"},
      {kTextRoad, R"([null,null,null,null,null,null,null,"w","n",[],null,"cv","r",null,null,[],1])",
       "trailing characters"},
      {kEveryRoad, "true", "invalid type: boolean `true`, expected struct Step"},
  });
}

// ---------------------------------------------------------------------------
// Every declared rule on every road, and the stored texts users' notebooks hold.

TEST(MathDocumentJson, SweepOfTheDeclarations) {
  // Reused wherever a sample needs an item reference: in the document's items, the context's
  // assumptions, and the step's premises and conclusion.
  const nlohmann::json ref{{"itemId", "i"}, {"versionId", "v"}};
  // Each sample in this test names every field of its record and leaves none null or empty. The
  // extra pair of braces around an object makes it the single entry of a list.
  sweep_json_record<Document>(nlohmann::json{
      {"constructions", {{{"constructionId", "c"}, {"versionId", "v"}}}},
      {"algebraScopes", {{{"scopeId", "s"}, {"versionId", "v"}}}},
      {"algebraSystems", {{{"systemId", "y"}, {"versionId", "v"}}}},
      {"proofs", {{{"proofId", "p"}, {"versionId", "v"}}}},
      {"reviewBatchId", "b"},
      {"id", "d"},
      {"notebookId", "n"},
      {"parentId", "p"},
      {"items", {ref}},
      {"workingStepIds", {"w"}},
  });
  sweep_json_record<Item>(nlohmann::json{
      {"id", "v"},
      {"notebookId", "n"},
      {"itemId", "i"},
      {"parentVersionId", "u"},
      {"authoredText", "t"},
      {"sources", {{{"kind", "ink"}}}},
      {"scopeId", "s"},
      {"meaning", {{"kind", "expression"}}},
      {"interpretationDiagnostic", {{"code", "c"}, {"message", "m"}}},
      {"contextVersionId", "cv"},
      {"createdAt", "t0"},
  });
  sweep_json_record<ContextSymbol>(nlohmann::json{{"id", "x"}, {"name", "x"}, {"role", "scalar"}});
  // The domain is again the one that is not the default, and the given value and the evaluation
  // argument hold bare numbers, which the context keeps without interpreting them.
  sweep_json_record<Context>(nlohmann::json{
      {"version", 1},
      {"id", "c"},
      {"notebookId", "n"},
      {"parentId", "p"},
      {"scopeId", "s"},
      {"domain", "complex"},
      {"symbols", {{{"id", "x"}, {"name", "x"}, {"role", "scalar"}}}},
      {"givenValues", {1}},
      {"evaluationArgument", {{"value", 2}}},
      {"assumptions", {ref}},
      {"targetSymbolId", "x"},
  });
  // The evidence fields hold the numbers 1 to 7 in declared order, so no two are alike. The
  // conclusion is passed by name as well: it is the one required field of a step for which null is
  // a value and not an error.
  sweep_json_record<Step>(
      nlohmann::json{
          {"data", 1},
          {"probability", 2},
          {"counting", 3},
          {"integer", 4},
          {"sequence", 5},
          {"algebra", 6},
          {"logic", 7},
          {"id", "w"},
          {"notebookId", "n"},
          {"premises", {ref}},
          {"conclusion", {{"ref", ref}}},
          {"contextVersionId", "cv"},
          {"relation", "r"},
          {"rule", "x"},
          {"explanation", "e"},
          {"evidenceIds", {"e"}},
      },
      {"conclusion"});
}

// Each fixture goes through the helper with the record type it was stored as. The four files cover
// the records that are stored on their own; symbols are read as part of their context.
TEST(MathDocumentJson, StoredTextsStillRead) {
  expect_fixture_reads<Document>("stored/math_document.jsonl");
  expect_fixture_reads<Item>("stored/math_item.jsonl");
  expect_fixture_reads<Context>("stored/math_context.jsonl");
  expect_fixture_reads<Step>("stored/math_step.jsonl");
}

}  // namespace
}  // namespace kelvra::app::math_document_json_test
