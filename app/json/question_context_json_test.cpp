/*
 * Pins the JSON of the question context and its selections down to key order and the wording of
 * failures. Most checks work from tables: a case is written as text and as a value, read back both
 * ways and compared with the struct it came from, or a text is read and its outcome compared with
 * the expected message. The stored lines put the same round trip to recorded data. The tests share
 * no changing state, so they can run in any order.
 */
#include "app/json/question_context_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/json/testing/fixture.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::app::question_context_json_test {
namespace {

namespace qc = question_context;

// The outputs are compared as strings, so a swapped field or an added space fails even where the
// JSON means the same. The kind stands first in the text form but takes its alphabetical place in
// the value form.
TEST(QuestionContextJson, EveryVariantWritesItsTagFirstAndReadsBack) {
  struct Case {
    QuestionContext context;
    std::string_view text;
    std::string_view value;
  };
  const ItemRef item{"i", "v"};
  // For the range, text order is kind, from, count and value order count, from, kind. The item and
  // data selection cases hold nulls that must be written, not left out. The counting case gives
  // its arguments as z then a, but both forms print a first, as the JSON library sorts object keys
  // when the value is built; the inner list starts with null, so it becomes the array [null,"x"].
  // The logic step has equal strings because its keys are already sorted.
  const Case cases[] = {
      {qc::Current{}, R"({"kind":"current"})", R"({"kind":"current"})"},
      {qc::Item{item, std::nullopt},
       R"({"kind":"item","itemRef":{"itemId":"i","versionId":"v"},"contextVersionId":null})",
       R"({"contextVersionId":null,"itemRef":{"itemId":"i","versionId":"v"},"kind":"item"})"},
      {qc::SourceReading{}, R"({"kind":"sourceReading","passages":[]})", R"({"kind":"sourceReading","passages":[]})"},
      {qc::GeometryObject{ConstructionRef{"c", "cv"}, item},
       R"({"kind":"geometryObject","constructionRef":{"constructionId":"c","versionId":"cv"},)"
       R"("itemRef":{"itemId":"i","versionId":"v"}})",
       R"({"constructionRef":{"constructionId":"c","versionId":"cv"},"itemRef":{"itemId":"i","versionId":"v"},)"
       R"("kind":"geometryObject"})"},
      {qc::GuideStep{"g", "s"}, R"({"kind":"guideStep","guideId":"g","stepId":"s"})",
       R"({"guideId":"g","kind":"guideStep","stepId":"s"})"},
      {qc::SequenceSelection{item, "ctx", selection::Range{3, 5}},
       R"({"kind":"sequenceSelection","itemRef":{"itemId":"i","versionId":"v"},"contextId":"ctx",)"
       R"("selection":{"kind":"range","from":3,"count":5}})",
       R"({"contextId":"ctx","itemRef":{"itemId":"i","versionId":"v"},"kind":"sequenceSelection",)"
       R"("selection":{"count":5,"from":3,"kind":"range"}})"},
      {qc::CountingSelection{item, "ctx", selection::Operation{nlohmann::json{{"z", 1}, {"a", {nullptr, "x"}}}, "p/0"}},
       R"({"kind":"countingSelection","itemRef":{"itemId":"i","versionId":"v"},"contextId":"ctx",)"
       R"("selection":{"kind":"operation","arguments":{"a":[null,"x"],"z":1},"resultPath":"p/0"}})",
       R"({"contextId":"ctx","itemRef":{"itemId":"i","versionId":"v"},"kind":"countingSelection",)"
       R"("selection":{"arguments":{"a":[null,"x"],"z":1},"kind":"operation","resultPath":"p/0"}})"},
      {qc::DataSelection{item, "ctx", nullptr},
       R"({"kind":"dataSelection","itemRef":{"itemId":"i","versionId":"v"},"contextId":"ctx","selection":null})",
       R"({"contextId":"ctx","itemRef":{"itemId":"i","versionId":"v"},"kind":"dataSelection","selection":null})"},
      {qc::LogicStep{ProofRef{"p", "pv"}, "s"},
       R"({"kind":"logicStep","proofRef":{"proofId":"p","versionId":"pv"},"stepId":"s"})",
       R"({"kind":"logicStep","proofRef":{"proofId":"p","versionId":"pv"},"stepId":"s"})"},
  };
  for (const auto& c : cases) {
    // Names the failing case, since every pass of the loop reports the same source line.
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(wire_write_question_context_json(c.context).value(), c.text);
    EXPECT_EQ(core::print_json_value(wire_write_question_context_value(c.context)), c.value);
    // Reads the literal, not the writer's output, so a mistake shared by writer and reader would
    // still show.
    EXPECT_EQ(wire_read_question_context_json(c.text).value(), c.context);
    EXPECT_EQ(wire_read_question_context_value(wire_write_question_context_value(c.context)).value(), c.context);
  }

  // Every other variant survives both writers too.
  const QuestionContext others[] = {
      qc::ProbabilitySelection{item, "c", selection::Trial{"run"}},
      qc::ProbabilitySelection{item, "c", selection::Input{"in"}},
      qc::IntegerSelection{item, "c", selection::Operation{"text", ""}},
      qc::IntegerSelection{item, "c", selection::Input{"in"}},
      qc::CountingSelection{item, "c", selection::Parameter{"n"}},
      qc::SequenceSelection{item, "c", selection::Term{0}},
      qc::SequenceSelection{item, "c", selection::Prefix{4294967295u}},
      qc::Item{item, "cv"},
      qc::SourceReading{{PagePassage{"p", "r", 0, 18446744073709551615u}}},
      qc::ConnectedItem{item, ScopeRef{"s", "sv"}},
      qc::ConnectedSystem{SystemRef{"y", "yv"}},
      qc::LogicProof{ProofRef{"p", "pv"}},
      qc::WorkingStep{"w"},
  };
  // These check the round trip alone, with no expected text. Among them are edges: 4294967295 is
  // the largest 32-bit count and 18446744073709551615 the largest unsigned 64-bit number, which a
  // detour through a signed or floating type would change. An operation with a bare string as
  // arguments and an empty path must survive too.
  for (const auto& context : others) {
    const std::string text = wire_write_question_context_json(context).value();
    SCOPED_TRACE(text);
    EXPECT_EQ(wire_read_question_context_json(text).value(), context);
    EXPECT_EQ(wire_read_question_context_value(wire_write_question_context_value(context)).value(), context);
  }
}

TEST(QuestionContextJson, ReadingRules) {
  struct Case {
    std::string_view text;
    std::string_view failure;  // empty: reads
  };
  // Lengths in array failures leave out the tag: ["range",2] has length 1 and ["logicProof"]
  // length 0. In the sequence context that reads, [1,2,5] is tag 1, range, with from 2 and count
  // 5, while 3 is past the last probability tag, 2. Extra keys pass in current, itemRef and
  // constructionRef, but not in proofRef or in the bodies with fields tried here. A missing
  // contextVersionId passes in an object, yet ["item",["i","v"]] is one element short.
  const Case cases[] = {
      {R"({"kind":"current","anything":1})", ""},
      {R"(["current",1])", "invalid length 1, expected 0 elements in sequence"},
      {R"({"kind":"item","itemRef":{"itemId":"i","versionId":"v","extra":2}})", ""},
      {R"(["item",["i","v"]])", "invalid length 1, expected struct variant QuestionContext::Item with 2 elements"},
      {R"({"kind":"item","itemRef":["i","v"],"contextVersionId":null,"contextVersionId":"c"})",
       "duplicate field `contextVersionId`"},
      {R"({"kind":"workingStep","stepId":"s","guideId":"g"})", "unknown field `guideId`, expected `stepId`"},
      {R"({"kind":"logicStep","proofRef":["p","v"],"stepId":"s","note":1})",
       "unknown field `note`, expected `proofRef` or `stepId`"},
      {R"({"kind":"dataSelection","itemRef":["i","v"],"contextId":"c","selection":1,"note":1})",
       "unknown field `note`, expected one of `itemRef`, `contextId`, `selection`"},
      {R"({"kind":"dataSelection","itemRef":["i","v"],"contextId":"c"})", "missing field `selection`"},
      {R"({"kind":"logicProof","proofRef":{"proofId":"p","versionId":"v","note":1}})",
       "unknown field `note`, expected `proofId` or `versionId`"},
      {R"({"kind":"geometryObject","constructionRef":{"constructionId":"c","versionId":"v","note":1},)"
       R"("itemRef":["i","v"]})",
       ""},
      {R"({"kind":"sourceReading","passages":null})", "invalid type: null, expected a sequence"},
      {R"({"kind":"countingSelection","itemRef":["i","v"],"contextId":"c","selection":{"kind":"trial","runId":"r"}})",
       "unknown variant `trial`, expected `parameter` or `operation`"},
      {R"({"kind":"sequenceSelection","itemRef":["i","v"],"contextId":"c","selection":{"kind":"input"}})",
       "unknown variant `input`, expected one of `term`, `range`, `prefix`"},
      {R"({"kind":"sequenceSelection","itemRef":["i","v"],"contextId":"c","selection":{"from":1}})",
       "missing field `kind`"},
      {R"(["sequenceSelection",["i","v"],"c",["range",2]])",
       "invalid length 1, expected struct variant SequenceSelection::Range with 2 elements"},
      {R"(["sequenceSelection",["i","v"],"c",["range",1,2,3]])", "invalid length 3, expected 2 elements in sequence"},
      {R"(["sequenceSelection",["i","v"],"c",[1,2,5]])", ""},
      {R"(["probabilitySelection",["i","v"],"c",[3,"r"]])",
       "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {R"({"kind":"sequenceSelection","itemRef":["i","v"],"contextId":"c","selection":{"kind":"term","index":-1}})",
       "invalid value: integer `-1`, expected u32"},
      {R"(["logicProof"])", "invalid length 0, expected struct variant QuestionContext::LogicProof with 1 element"},
      {R"(["workingStep","a","b"])", "invalid length 2, expected 1 element in sequence"},
      {R"({"kind":"Current"})",
       "unknown variant `Current`, expected one of `dataSelection`, `probabilitySelection`, `countingSelection`, "
       "`current`, `sourceReading`, `item`, `integerSelection`, `sequenceSelection`, `geometryObject`, "
       "`algebraItem`, `algebraSystem`, `logicProof`, `logicStep`, `workingStep`, `guideStep`"},
      {R"(null)", "invalid type: null, expected internally tagged enum QuestionContext"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    auto read = wire_read_question_context_json(c.text);
    if (c.failure.empty()) {
      // The message is streamed only when the expectation fails, so a good result is not asked for
      // its error.
      EXPECT_TRUE(read) << read.error().message;
    } else {
      // Ends the test if the text reads after all, since the next line needs an error to look at.
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().message, c.failure);
    }
  }
}

// Each pair is a JSON key and a sample value for it, in the record's declared order. The same
// helper serves ProofRef, which refuses unknown keys, and the four that skip them.
TEST(QuestionContextJson, SweepOfTheReferences) {
  using core::test_support::sweep_json_record;
  sweep_json_record<ItemRef>({{"itemId", "i"}, {"versionId", "v"}});
  sweep_json_record<ProofRef>({{"proofId", "p"}, {"versionId", "v"}});
  sweep_json_record<ScopeRef>({{"scopeId", "s"}, {"versionId", "v"}});
  sweep_json_record<SystemRef>({{"systemId", "s"}, {"versionId", "v"}});
  sweep_json_record<ConstructionRef>({{"constructionId", "c"}, {"versionId", "v"}});
}

// A line must have the exact form the writer gives: kind first, then the declared order, with no
// skipped keys. An item without contextVersionId would read but come back with an added null, so
// such a line would fail here.
TEST(QuestionContextJson, StoredContextsReadAndWriteBackUnchanged) {
  for (const auto& line : core::test_support::fixture_lines("stored/question_context.jsonl")) {
    SCOPED_TRACE(line);
    auto read = wire_read_question_context_json(line);
    // Stops at the first line that does not read, as the checks below dereference the result.
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(wire_write_question_context_json(*read).value(), line);
    EXPECT_EQ(wire_read_question_context_value(wire_write_question_context_value(*read)).value(), *read);
  }
}

TEST(QuestionContextJson, SelectionsOnTheirOwn) {
  const SequenceSelection range = selection::Range{2, 5};
  EXPECT_EQ(wire_write_sequence_selection_json(range).value(), R"({"kind":"range","from":2,"count":5})");
  EXPECT_EQ(core::print_json_value(wire_write_sequence_selection_value(range)), R"({"count":5,"from":2,"kind":"range"})");
  // The struct starts count at 0, but an absent key is still a failure, not a 0.
  EXPECT_EQ(wire_read_sequence_selection_value(nlohmann::json{{"kind", "range"}, {"from", 1}}).error().message,
            "missing field `count`");

  const IntegerSelection operation = selection::Operation{nlohmann::json::array({1, "a"}), "divisors/2"};
  EXPECT_EQ(wire_write_integer_selection_json(operation).value(),
            R"({"kind":"operation","arguments":[1,"a"],"resultPath":"divisors/2"})");
  EXPECT_EQ(wire_read_integer_selection_value(wire_write_integer_selection_value(operation)).value(), operation);

  const CountingSelection parameter = selection::Parameter{"k"};
  EXPECT_EQ(wire_write_counting_selection_json(parameter).value(), R"({"kind":"parameter","parameterId":"k"})");
  EXPECT_EQ(wire_read_counting_selection_value(wire_write_counting_selection_value(parameter)).value(), parameter);

  // Inside a body the tag may be a position; on its own as a value it may not.
  const core::JsonDocument trial = core::parse_json_document(R"([0,"run-1"])");
  // The 0 picks trial, the first tag, and "run-1" fills run_id. The document is held in a
  // variable, so its root stays valid for the read.
  EXPECT_EQ(wire_read_probability_selection_content(trial.root).value(),
            ProbabilitySelection{selection::Trial{"run-1"}});
  EXPECT_EQ(wire_read_probability_selection_value(nlohmann::json::array({0, "run-1"})).error().message,
            "invalid type: integer `0`, expected variant identifier");
  EXPECT_EQ(wire_write_probability_selection_json(selection::Input{"p"}).value(), R"({"kind":"input","inputId":"p"})");
  // The unnamed document lives until the end of the whole expression, long enough for the read;
  // the selection holds its own string.
  EXPECT_EQ(wire_read_integer_selection_content(core::parse_json_document(R"({"kind":"input","inputId":"n"})").root)
                .value(),
            IntegerSelection{selection::Input{"n"}});
  EXPECT_EQ(wire_read_sequence_selection_content(core::parse_json_document(R"(["prefix",3])").root).value(),
            SequenceSelection{selection::Prefix{3}});
  // A number has no place for a tag, and the failure names the family it was read for.
  EXPECT_EQ(wire_read_counting_selection_content(core::parse_json_document("7").root).error().message,
            "invalid type: integer `7`, expected internally tagged enum CountingSelection");
}

TEST(QuestionContextJson, TagPositions) {
  // Checks the first, a middle and the last of the 15 tags, so a variant added before the last
  // shifts a number here.
  EXPECT_EQ(wire_read_question_context_variant("dataSelection").value(), 0u);
  EXPECT_EQ(wire_read_question_context_variant("current").value(), 3u);
  EXPECT_EQ(wire_read_question_context_variant("guideStep").value(), 14u);
  // The first 34 characters end just inside "expected", which leaves out the list of tags already
  // compared in ReadingRules.
  EXPECT_EQ(wire_read_question_context_variant("DataSelection").error().message.substr(0, 34),
            "unknown variant `DataSelection`, e");
  EXPECT_EQ(wire_read_sequence_selection_variant("prefix").value(), 2u);
  EXPECT_EQ(wire_read_integer_selection_variant("operation").value(), 1u);
  EXPECT_EQ(wire_read_counting_selection_variant("parameter").value(), 0u);
  EXPECT_EQ(wire_read_probability_selection_variant("operation").value(), 2u);
  EXPECT_EQ(wire_read_probability_selection_variant("run").error().message,
            "unknown variant `run`, expected one of `trial`, `input`, `operation`");
}

}  // namespace
}  // namespace kelvra::app::question_context_json_test
