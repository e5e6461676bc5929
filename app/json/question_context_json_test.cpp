#include "app/json/question_context_json.h"

#include <gtest/gtest.h>

#include "core/json/testing/record_sweep.h"

namespace kelvra::app {
namespace {

namespace qc = question_context;

TEST(QuestionContextJson, EveryVariantWritesItsTagFirstAndReadsBack) {
  struct Case {
    QuestionContext context;
    std::string_view text;
    std::string_view value;
  };
  const ItemRef item{"i", "v"};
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
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(wire_write_question_context_json(c.context).value(), c.text);
    EXPECT_EQ(core::print_json_value(wire_write_question_context_value(c.context)), c.value);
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
      qc::AlgebraItem{item, ScopeRef{"s", "sv"}},
      qc::AlgebraSystem{SystemRef{"y", "yv"}},
      qc::LogicProof{ProofRef{"p", "pv"}},
      qc::WorkingStep{"w"},
  };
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
      EXPECT_TRUE(read) << read.error().message;
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().message, c.failure);
    }
  }
}

TEST(QuestionContextJson, SweepOfTheReferences) {
  using core::test_support::sweep_json_record;
  sweep_json_record<ItemRef>({{"itemId", "i"}, {"versionId", "v"}});
  sweep_json_record<ProofRef>({{"proofId", "p"}, {"versionId", "v"}});
  sweep_json_record<ScopeRef>({{"scopeId", "s"}, {"versionId", "v"}});
  sweep_json_record<SystemRef>({{"systemId", "s"}, {"versionId", "v"}});
  sweep_json_record<ConstructionRef>({{"constructionId", "c"}, {"versionId", "v"}});
}

}  // namespace
}  // namespace kelvra::app
