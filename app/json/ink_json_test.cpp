/*
 * Pins how ink records look in JSON by comparing whole texts and whole failure messages, so a
 * renamed key or a reordered field shows up as a changed string. Writing is checked on two roads:
 * text, where keys stand in declared order, and generic value, which is printed with its keys
 * sorted. What was written is in many cases read back and compared with the original. The origin
 * of an input has a table of its own for what its reader accepts and refuses. The last test hands
 * sample records to a shared sweep that works from the record declarations.
 */
#include "app/json/ink_json.h"

#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "core/json/testing/record_sweep.h"

namespace kelvra::app::ink_json_test {
namespace {

// The fractions (600.5, 0.5, 16.5, 0.25) are exact in binary, so they print short and compare
// equal after a round trip. The whole numbers show that a double keeps its `.0` in the text. There
// are two samples so that their order in the list is checked too.
Stroke sample_stroke() {
  return Stroke{"s-1", Surface{800.0, 600.5}, "pen", {Sample{0.5, 2.0, 0.0, 0.25}, Sample{1.0, 3.0, 16.5, 1.0}}};
}

// One stroke goes down both roads. In the text `surface` comes second and `width` before `height`;
// in the value `surface` comes last and `height` first, because nlohmann::json keeps object keys
// sorted. A new stroke field has to be added to both expected strings, at a different place in
// each.
TEST(InkJson, StrokeKeepsDeclaredOrderAsTextAndSortedOrderAsValue) {
  const Stroke stroke = sample_stroke();
  EXPECT_EQ(wire_write_stroke_json(stroke).value(),
            R"({"id":"s-1","surface":{"width":800.0,"height":600.5},"pointerType":"pen","samples":[)"
            R"({"x":0.5,"y":2.0,"elapsedMs":0.0,"pressure":0.25},{"x":1.0,"y":3.0,"elapsedMs":16.5,"pressure":1.0}]})");
  EXPECT_EQ(core::print_json_value(wire_write_stroke_value(stroke)),
            R"({"id":"s-1","pointerType":"pen","samples":[{"elapsedMs":0.0,"pressure":0.25,"x":0.5,"y":2.0},)"
            R"({"elapsedMs":16.5,"pressure":1.0,"x":1.0,"y":3.0}],"surface":{"height":600.5,"width":800.0}})");
  // The text is read with its keys in declared order and the value with its keys sorted, and both
  // give back an equal stroke, so reading must not depend on key order.
  EXPECT_EQ(core::read_json_text<Stroke>(wire_write_stroke_json(stroke).value()).value(), stroke);
  EXPECT_EQ(core::read_json_value<Stroke>(wire_write_stroke_value(stroke)).value(), stroke);

  // A double that has no JSON form is written as null rather than as a
  // token no reader takes.
  Stroke broken = stroke;
  // One bad number sits in a list element and the other in a nested record, so the null is checked
  // at both depths. This stroke is written but not compared after reading: a NaN is unequal to
  // itself, so that comparison could not hold.
  broken.samples[0].pressure = std::numeric_limits<double>::quiet_NaN();
  broken.surface.height = std::numeric_limits<double>::infinity();
  EXPECT_EQ(wire_write_stroke_json(broken).value(),
            R"({"id":"s-1","surface":{"width":800.0,"height":null},"pointerType":"pen","samples":[)"
            R"({"x":0.5,"y":2.0,"elapsedMs":0.0,"pressure":null},{"x":1.0,"y":3.0,"elapsedMs":16.5,"pressure":1.0}]})");
}

TEST(InkJson, SourceRevisionCandidateAndRecognitionWriteAbsentOptionalsAsNull) {
  // A first revision has neither parent nor strokes. The missing parent is written as null and the
  // empty list as `[]`, so the two stay distinct and both keys remain present.
  const SourceRevision first{"r-1", std::nullopt, {}};
  EXPECT_EQ(wire_write_source_revision_json(first).value(), R"({"id":"r-1","parentId":null,"activeStrokeIds":[]})");
  EXPECT_EQ(core::print_json_value(wire_write_source_revision_value(SourceRevision{"r-2", "r-1", {"a", "b"}})),
            R"({"activeStrokeIds":["a","b"],"id":"r-2","parentId":"r-1"})");

  const Candidate candidate{"c-1", "r-1", "x^2", "valid", std::nullopt};
  EXPECT_EQ(wire_write_candidate_json(candidate).value(),
            R"({"id":"c-1","sourceRevisionId":"r-1","latex":"x^2","status":"valid","error":null})");
  EXPECT_EQ(core::print_json_value(wire_write_candidate_value(candidate)),
            R"({"error":null,"id":"c-1","latex":"x^2","sourceRevisionId":"r-1","status":"valid"})");

  EXPECT_EQ(core::print_json_value(wire_write_recognition_state_value(RecognitionState{})),
            R"({"activeAttempt":null,"currentSourceAttempt":null})");
  RecognitionAttempt attempt{"q-1", "r-1", RecognitionStatus::Failed, new_app_error("network_error", "Offline.")};
  // Zero is a real index here: it has to appear as `"statementIndex":0` and must not be dropped as
  // if it were absent.
  attempt.error->statement_index = 0;
  // The two attempts differ in request and status but share revision `r-1`, so swapping the
  // members would change the expected text. The value has `activeAttempt` first because of
  // sorting, although it is the second member.
  const RecognitionState state{attempt, RecognitionAttempt{"q-2", "r-1", RecognitionStatus::Pending, std::nullopt}};
  EXPECT_EQ(core::print_json_value(wire_write_recognition_state_value(state)),
            R"({"activeAttempt":{"error":null,"requestId":"q-2","sourceRevisionId":"r-1","status":"pending"},)"
            R"("currentSourceAttempt":{"error":{"code":"network_error","message":"Offline.","statementIndex":0},)"
            R"("requestId":"q-1","sourceRevisionId":"r-1","status":"failed"}})");
  EXPECT_EQ(core::read_json_value<RecognitionState>(wire_write_recognition_state_value(state)).value(), state);
}

// Each case holds an origin, its stored text and its sorted value. A variant without fields comes
// out as its tag alone. `Pages` appears with an empty and with a filled passage list.
TEST(InkJson, InputOriginWritesItsTagFirst) {
  struct Case {
    InputOrigin origin;
    std::string_view text;
    std::string_view value;
  };
  const Case cases[] = {
      {input_origin::Typed{}, R"({"kind":"typed"})", R"({"kind":"typed"})"},
      {input_origin::LegacyUnattributed{}, R"({"kind":"legacy-unattributed"})", R"({"kind":"legacy-unattributed"})"},
      {input_origin::Ink{"r-1", std::nullopt, false},
       R"({"kind":"ink","sourceRevisionId":"r-1","candidateId":null,"corrected":false})",
       R"({"candidateId":null,"corrected":false,"kind":"ink","sourceRevisionId":"r-1"})"},
      {input_origin::Pages{"pc-1", {}, true},
       R"({"kind":"pages","collectionRevisionId":"pc-1","passages":[],"corrected":true})",
       R"({"collectionRevisionId":"pc-1","corrected":true,"kind":"pages","passages":[]})"},
      {input_origin::Pages{"pc-1", {PagePassage{"pv", "rv", 3, 9}}, false},
       R"({"kind":"pages","collectionRevisionId":"pc-1","passages":[)"
       R"({"pageVersionId":"pv","readingVersionId":"rv","start":3,"end":9}],"corrected":false})",
       R"({"collectionRevisionId":"pc-1","corrected":false,"kind":"pages","passages":[)"
       R"({"end":9,"pageVersionId":"pv","readingVersionId":"rv","start":3}]})"},
  };
  for (const auto& c : cases) {
    // The checks below share their lines among all cases, so the trace is what tells which case
    // failed.
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(wire_write_input_origin_json(c.origin).value(), c.text);
    EXPECT_EQ(core::print_json_value(wire_write_input_origin_value(c.origin)), c.value);
    EXPECT_EQ(wire_read_input_origin_json(c.text).value(), c.origin);
    // Sorting can put the tag behind other keys: an ink origin's value starts with `candidateId`
    // and reaches `kind` third. The reader therefore has to find the tag wherever it stands, not
    // just in front.
    EXPECT_EQ(wire_read_input_origin_value(wire_write_input_origin_value(c.origin)).value(), c.origin);
  }
}

// An origin reads from an object or from an array whose first element is the tag and whose rest
// are the fields in declared order. Lengths in the messages leave out the tag: `["ink","r","c"]`
// counts as 2 of 3. Elements are checked in turn, so `["ink","r",true]` fails on the type of the
// candidate before its missing third field is noticed. `candidateId` may be left out of an object,
// while `sourceRevisionId` and `passages` may not.
TEST(InkJson, InputOriginReadingRules) {
  struct Case {
    std::string_view text;
    std::string_view failure;  // empty: reads
  };
  const Case cases[] = {
      {R"({"kind":"typed","extra":1})", ""},
      {R"({"extra":[1,2],"kind":"legacy-unattributed"})", ""},
      {R"(["typed","ignored",{"deep":[1]}])", ""},
      {R"(["legacy-unattributed",null])", ""},
      {R"({"kind":"ink","sourceRevisionId":"r","corrected":true,"note":"x"})", ""},
      {R"(["ink","r",null,true])", ""},
      {R"({"sourceRevisionId":"r","corrected":true})", "missing field `kind`"},
      {R"({"kind":"ink","corrected":true})", "missing field `sourceRevisionId`"},
      {R"({"kind":"pages","collectionRevisionId":"c","corrected":true})", "missing field `passages`"},
      {R"({"kind":"Ink","sourceRevisionId":"r","corrected":true})",
       "unknown variant `Ink`, expected one of `typed`, `ink`, `pages`, `legacy-unattributed`"},
      {R"({"kind":"legacy_unattributed"})",
       "unknown variant `legacy_unattributed`, expected one of `typed`, `ink`, `pages`, `legacy-unattributed`"},
      {R"(["ink","r","c"])", "invalid length 2, expected struct variant InputOrigin::Ink with 3 elements"},
      {R"(["ink","r",true])", "invalid type: boolean `true`, expected a string"},
      {R"(["ink","r",null,true,0])", "invalid length 4, expected 3 elements in sequence"},
      {R"(["pages","c",[],true,1])", "invalid length 4, expected 3 elements in sequence"},
      {R"({"kind":"ink","sourceRevisionId":"r","sourceRevisionId":"s","corrected":true})",
       "duplicate field `sourceRevisionId`"},
      {R"("typed")", "invalid type: string \"typed\", expected internally tagged enum InputOrigin"},
      {R"([])", "missing field `kind`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    auto read = wire_read_input_origin_json(c.text);
    if (c.failure.empty()) {
      // The message is streamed when the check fails, so `error()` is not called on a result that
      // holds a value.
      EXPECT_TRUE(read) << read.error().message;
    } else {
      // This has to be an ASSERT: it leaves the test before `error()` is called on a reading that
      // unexpectedly succeeded. The cases after it are then not run.
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().message, c.failure);
    }
  }
  // Surplus elements after a field-less tag are ignored on every road.
  EXPECT_TRUE(wire_read_input_origin_value(nlohmann::json::array({"typed", 1, 2})));
  // A bare number is neither of the two accepted shapes, and the value road reports it with the
  // same wording as the text road does for the bare string above.
  EXPECT_EQ(wire_read_input_origin_value(nlohmann::json(7)).error().message,
            "invalid type: integer `7`, expected internally tagged enum InputOrigin");
  // A broken text after a field-less tag is still the text's own error.
  EXPECT_FALSE(wire_read_input_origin_json(R"(["typed",1)"));
}

TEST(InkJson, RecognitionStatusNames) {
  EXPECT_EQ(wire_write_recognition_status_value(RecognitionStatus::Interrupted), "interrupted");
  EXPECT_EQ(wire_read_recognition_status_value("canceled").value(), RecognitionStatus::Canceled);
  // A status also reads from an object with one member, whose key is the name and whose value is
  // null.
  EXPECT_EQ(wire_read_recognition_status_value(nlohmann::json{{"complete", nullptr}}).value(),
            RecognitionStatus::Complete);
  // Names are matched with their case, so `Pending` is refused. The message lists the names in the
  // order of the enumeration, which makes that order part of the expected text.
  EXPECT_EQ(wire_read_recognition_status_value("Pending").error().message,
            "unknown variant `Pending`, expected one of `pending`, `complete`, `failed`, `canceled`, `interrupted`");
}

// The samples fill in the optional members too, such as `parentId` and `error`, so the sweep
// starts from records with nothing absent. A record that gains a field needs it added here as
// well.
TEST(InkJson, SweepOfTheDeclarations) {
  using core::test_support::sweep_json_record;
  const nlohmann::json surface{{"width", 10.0}, {"height", 20.5}};
  // `y` and `pressure` are given as integers although the members are doubles, so whole numbers
  // without a fraction are covered too.
  const nlohmann::json sample{{"x", 1.0}, {"y", 2}, {"elapsedMs", 0.5}, {"pressure", 1}};
  sweep_json_record<Surface>(surface);
  sweep_json_record<Sample>(sample);
  sweep_json_record<Stroke>({{"id", "s"}, {"surface", surface}, {"pointerType", "touch"}, {"samples", {sample}}});
  // The inner braces around `"s"` build an array of one string, not a plain string, because
  // nlohmann::json turns a nested brace list into an array unless all its elements are key and
  // value pairs.
  sweep_json_record<SourceRevision>({{"id", "r"}, {"parentId", "p"}, {"activeStrokeIds", {"s"}}});
  sweep_json_record<Candidate>(
      {{"id", "c"}, {"sourceRevisionId", "r"}, {"latex", "x"}, {"status", "invalid"}, {"error", "bad"}});
  sweep_json_record<PagePassage>({{"pageVersionId", "p"}, {"readingVersionId", "r"}, {"start", 0}, {"end", 4}});
  // The status is `failed` so that an error beside it makes sense. The same attempt fills both
  // members of the recognition state below.
  const nlohmann::json attempt{{"requestId", "q"},
                               {"sourceRevisionId", "r"},
                               {"status", "failed"},
                               {"error", {{"code", "c"}, {"message", "m"}}}};
  sweep_json_record<RecognitionAttempt>(attempt);
  sweep_json_record<RecognitionState>({{"currentSourceAttempt", attempt}, {"activeAttempt", attempt}});
}

}  // namespace
}  // namespace kelvra::app::ink_json_test
