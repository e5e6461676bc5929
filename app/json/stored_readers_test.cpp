/*
 * Pins how stored records are read and written back, mostly through tables that run_wire_cases
 * takes: the roads a case applies to, an input, and either "=" with the text to be written back or
 * the error to be reported. Separate tests cover what a table cannot show, namely the whole-text
 * entries, the nesting allowance, equality after a round trip and the fixture files. The error
 * texts are compared in full nearly everywhere, so rewording a message, reordering a record's
 * members or making a member optional shows up here as a failure.
 */
#include "app/json/stored_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "app/json/batch_json.h"
#include "app/json/ink_json.h"
#include "app/json/tutor_json.h"
#include "core/json/codec_value.h"
#include "core/json/testing/fixture.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::app::stored_readers_test {
namespace {

using core::test_support::fixture_lines;
using core::test_support::kContentRoad;
using core::test_support::kEveryRoad;
using core::test_support::kTextRoad;
using core::test_support::kValueRoad;
using core::test_support::run_wire_cases;

// Every line of a fixture reads through the store's whole-text entry; a line
// written in canonical form (an object, compact, declared order) is written
// back byte for byte, and any line reads back equal from what was written.
template <typename T, typename Parse>
void expect_fixture_reads(const std::string& name, Parse parse) {
  // A failed ASSERT leaves this helper at once, so the remaining lines of that fixture go unread,
  // while the calling test goes on to its next fixture.
  for (const std::string& line : fixture_lines("stored/" + name)) {
    // Puts the line at hand into each failure message below, since one loop body serves all lines
    // of the file.
    SCOPED_TRACE(line);
    auto read = parse(line);
    ASSERT_TRUE(read) << read.error().message;
    const auto written = core::write_json_text(*read);
    ASSERT_TRUE(written);
    // An array line cannot pass a byte comparison, because records are written as objects: the
    // surface [3,4] comes back as {"width":3.0,"height":4.0}. Those lines rest on the second
    // reading below.
    if (line.front() == '{') {
      EXPECT_EQ(*written, line);
    }
    // Reading the written text again shows that writing lost nothing, also for the lines that skip
    // the byte comparison.
    auto again = parse(*written);
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_TRUE(*again == *read);
  }
}

// ---------------------------------------------------------------------------
// Ink and recognition records

TEST(StoredInkReaders, SurfaceAndSampleRefuseUnknownKeysAndReadIntegersAsFloats) {
  // Array elements follow the declared order, width then height, whatever order an object's keys
  // come in, so [3,4] has width 3. Numbers are held as floats: 3 is written 3.0 and 1e2 is written
  // 100.0. A negative width reads, so the sign is not checked here. An array that is too short
  // gives one message on every road, but one that is too long gives a different message on each.
  // The duplicate key is tried on the text road alone.
  run_wire_cases<Surface>({
      {kEveryRoad, R"({"height":4.5,"width":3})", R"(={"width":3.0,"height":4.5})"},
      {kEveryRoad, R"([3,4])", R"(={"width":3.0,"height":4.0})"},
      {kEveryRoad, R"([-2,1e2])", R"(={"width":-2.0,"height":100.0})"},
      {kEveryRoad, R"([3])", "invalid length 1, expected struct Surface with 2 elements"},
      {kTextRoad, R"([3,4,5])", "trailing characters"},
      {kValueRoad, R"([3,4,5])", "invalid length 3, expected fewer elements in array"},
      {kContentRoad, R"([3,4,5])", "invalid length 3, expected 2 elements in sequence"},
      {kEveryRoad, R"({"width":3,"height":4,"depth":1})", "unknown field `depth`, expected `width` or `height`"},
      {kEveryRoad, R"({"Width":3,"height":4})", "unknown field `Width`, expected `width` or `height`"},
      {kTextRoad, R"({"width":3,"width":3,"height":4})", "duplicate field `width`"},
      {kEveryRoad, R"({"width":"3","height":4})", R"(invalid type: string "3", expected f64)"},
      {kEveryRoad, R"({"height":4})", "missing field `width`"},
      {kEveryRoad, "null", "invalid type: null, expected struct Surface"},
  });
  // All four members are required, and a null pressure is a wrong type, not a missing member or a
  // zero. The list of known keys is worded by its length: two names are joined by "or", as for the
  // surface, and four follow "one of".
  run_wire_cases<Sample>({
      {kEveryRoad, R"([1,2,16.5,0.25])", R"(={"x":1.0,"y":2.0,"elapsedMs":16.5,"pressure":0.25})"},
      {kEveryRoad, R"({"x":1,"y":2,"elapsedMs":3})", "missing field `pressure`"},
      {kEveryRoad, R"({"x":1,"y":2,"elapsedMs":3,"pressure":null})", "invalid type: null, expected f64"},
      {kEveryRoad, R"({"x":1,"y":2,"elapsedMs":3,"pressure":1,"tilt":0})",
       "unknown field `tilt`, expected one of `x`, `y`, `elapsedMs`, `pressure`"},
      {kEveryRoad, R"(true)", "invalid type: boolean `true`, expected struct Sample"},
  });
}

// A stroke is strict at each level: an unknown key is refused in the stroke itself and in its
// surface (`dpi`), and the message is the inner record's own, without a path to where it was
// found. The pointer type is free text, so "stylus-9" reads. Array and object forms may be mixed,
// even between neighbouring entries of one sample list.
TEST(StoredInkReaders, StrokeFailsAsAWholeOnAnyBadPart) {
  run_wire_cases<Stroke>({
      {kEveryRoad, R"({"samples":[],"pointerType":"stylus-9","surface":[3,4],"id":"s"})",
       R"(={"id":"s","surface":{"width":3.0,"height":4.0},"pointerType":"stylus-9","samples":[]})"},
      {kEveryRoad, R"(["s",{"width":1,"height":2},"pen",[[0,0,0,1],{"pressure":0.5,"x":1,"y":1,"elapsedMs":8}]])",
       R"(={"id":"s","surface":{"width":1.0,"height":2.0},"pointerType":"pen","samples":[)"
       R"({"x":0.0,"y":0.0,"elapsedMs":0.0,"pressure":1.0},{"x":1.0,"y":1.0,"elapsedMs":8.0,"pressure":0.5}]})"},
      {kEveryRoad, R"({"id":"s","surface":[3,4],"pointerType":"pen","samples":null})",
       "invalid type: null, expected a sequence"},
      {kEveryRoad, R"({"id":"s","surface":[3,4],"pointerType":1,"samples":[]})",
       "invalid type: integer `1`, expected a string"},
      {kEveryRoad, R"({"id":"s","surface":[3,4],"pointerType":"pen","samples":[],"note":"x"})",
       "unknown field `note`, expected one of `id`, `surface`, `pointerType`, `samples`"},
      {kEveryRoad, R"(["s",null,"pen",[]])", "invalid type: null, expected struct Surface"},
      {kEveryRoad, R"({"id":"s","surface":[3,4],"pointerType":"pen","samples":[[1,2,3]]})",
       "invalid length 3, expected struct Sample with 4 elements"},
      {kEveryRoad, R"({"id":"s","surface":{"width":1,"height":1,"dpi":2},"pointerType":"pen","samples":[]})",
       "unknown field `dpi`, expected `width` or `height`"},
      {kTextRoad, R"({"id":"s","id":"s","surface":[3,4],"pointerType":"pen","samples":[]})", "duplicate field `id`"},
      {kEveryRoad, R"({"id":"s","pointerType":"pen","samples":[]})", "missing field `surface`"},
  });
  // The sample list on its own: an array of samples, nothing else.
  EXPECT_EQ(wire_read_sample_list_json("[]").value().size(), 0U);
  // The second entry is the one checked, which shows that order is kept and that the elements land
  // as x, y, elapsedMs and pressure.
  EXPECT_EQ(wire_read_sample_list_json(R"([[1,2,3,4],[5,6,7,8]])").value().at(1), (Sample{5.0, 6.0, 7.0, 8.0}));
  EXPECT_EQ(wire_read_sample_list_json("null").error().message, "invalid type: null, expected a sequence");
  // The good first sample does not save the list. Of the three members that {"x":1} lacks, the
  // first in declared order, y, is the one named.
  EXPECT_EQ(wire_read_sample_list_json(R"([[1,2,3,4],{"x":1}])").error().message, "missing field `y`");
}

TEST(StoredInkReaders, SourceRevisionAndCandidateSkipUnknownKeys) {
  // Unlike a stroke, a revision skips keys it does not know, however deep their values go. An
  // absent parentId reads as none and is written as null. The list of stroke ids keeps its order
  // and its repeats, so ["a","b","a"] comes back with three entries. In the array form the parent
  // needs its place: ["r"] is refused with length 1, although an object may leave parentId out.
  run_wire_cases<SourceRevision>({
      {kEveryRoad, R"({"id":"r","parentId":null,"activeStrokeIds":[]})",
       R"(={"id":"r","parentId":null,"activeStrokeIds":[]})"},
      {kEveryRoad, R"({"activeStrokeIds":["a","b","a"],"id":"r"})",
       R"(={"id":"r","parentId":null,"activeStrokeIds":["a","b","a"]})"},
      // A key that differs only in letter case is some other key, skipped.
      {kEveryRoad, R"({"id":"r","ParentId":"p","activeStrokeIds":[],"extra":{"deep":[[{}]]}})",
       R"(={"id":"r","parentId":null,"activeStrokeIds":[]})"},
      {kEveryRoad, R"(["r","p",["s"]])", R"(={"id":"r","parentId":"p","activeStrokeIds":["s"]})"},
      {kEveryRoad, R"(["r"])", "invalid length 1, expected struct SourceRevision with 3 elements"},
      {kEveryRoad, R"({"id":"r"})", "missing field `activeStrokeIds`"},
      {kEveryRoad, R"({"id":"r","activeStrokeIds":[1]})", "invalid type: integer `1`, expected a string"},
  });
  // The status is held as free text, so "someday" reads, and an empty latex reads too. The error
  // may be left out of an object and is then written as null, but an array must still give it a
  // place: four elements are refused although the fifth could be null.
  run_wire_cases<Candidate>({
      {kEveryRoad, R"({"status":"someday","latex":"x^2","sourceRevisionId":"r","id":"c","seen":true})",
       R"(={"id":"c","sourceRevisionId":"r","latex":"x^2","status":"someday","error":null})"},
      {kEveryRoad, R"({"id":"c","sourceRevisionId":"r","latex":"","status":"invalid","error":null})",
       R"(={"id":"c","sourceRevisionId":"r","latex":"","status":"invalid","error":null})"},
      {kEveryRoad, R"(["c","r","x","invalid","unreadable"])",
       R"(={"id":"c","sourceRevisionId":"r","latex":"x","status":"invalid","error":"unreadable"})"},
      {kEveryRoad, R"(["c","r","x","valid"])", "invalid length 4, expected struct Candidate with 5 elements"},
      {kEveryRoad, R"({"id":"c","sourceRevisionId":"r","latex":"x"})", "missing field `status`"},
      {kEveryRoad, R"({"id":"c","sourceRevisionId":"r","latex":"x","status":3})",
       "invalid type: integer `3`, expected a string"},
  });
}

// The matchers return a key's position in its declaration, so adding or moving a member changes
// these numbers together with the order of the array form.
TEST(StoredInkReaders, KeyMatchersFollowTheDeclarations) {
  EXPECT_EQ(wire_read_stroke_field("id").value(), 0U);
  EXPECT_EQ(wire_read_stroke_field("samples").value(), 3U);
  // A stroke's matcher can fail, because a stroke refuses unknown keys. It compares letter case,
  // so `Samples` is not `samples`.
  EXPECT_EQ(wire_read_stroke_field("Samples").error().message,
            "unknown field `Samples`, expected one of `id`, `surface`, `pointerType`, `samples`");
  // A tutor message skips unknown keys, so its matcher returns a plain number and has a value of
  // its own for any other key.
  EXPECT_EQ(wire_read_tutor_message_field("mathRevisionId"), 1U);
  // With eleven members counted from 0, the last one, transport, is number 10. The array cases for
  // the tutor message further down put it in the same place.
  EXPECT_EQ(wire_read_tutor_message_field("transport"), 10U);
  EXPECT_EQ(wire_read_tutor_message_field("Transport"), kTutorMessageOtherField);
  EXPECT_EQ(wire_read_tutor_message_field(""), kTutorMessageOtherField);
}

// ---------------------------------------------------------------------------
// Drafts, question drafts and selections

constexpr std::string_view kTyped = R"({"kind":"typed"})";

// The origin is the one nested value of a draft and has no default, so leaving it out fails the
// draft. The parent may be left out of an object, but the array form needs a null in its place.
TEST(StoredDraftReaders, DraftVersionNeedsItsOriginAndTheExactKeys) {
  // A copy as std::string, because the raw string literals below can be joined to a std::string
  // with + but not to a std::string_view.
  const std::string typed(kTyped);
  // The origin can itself be an array with its kind first: ["ink","r","c",true] is written as an
  // object with the kind, both ids and `corrected`. A draft skips unknown keys, which is why
  // `Text` is reported as a missing `text` and not as an unknown key. The kind is a closed set of
  // names, so "drawn" is refused.
  run_wire_cases<DraftVersion>({
      {kEveryRoad, R"({"origin":)" + typed + R"(,"text":"x^2","notebookId":"n","id":"d","extra":[1]})",
       R"(={"id":"d","notebookId":"n","parentId":null,"text":"x^2","origin":{"kind":"typed"}})"},
      {kEveryRoad, R"({"id":"d","notebookId":"n","parentId":null,"text":"","origin":["ink","r","c",true]})",
       R"(={"id":"d","notebookId":"n","parentId":null,"text":"","origin":)"
       R"({"kind":"ink","sourceRevisionId":"r","candidateId":"c","corrected":true}})"},
      {kEveryRoad, R"(["d","n","p","t",)" + typed + "]",
       R"(={"id":"d","notebookId":"n","parentId":"p","text":"t","origin":{"kind":"typed"}})"},
      {kEveryRoad, R"({"id":"d","notebookId":"n","parentId":"p","text":"t"})", "missing field `origin`"},
      {kEveryRoad, R"({"id":"d","notebookId":"n","Text":"t","origin":)" + typed + "}", "missing field `text`"},
      {kEveryRoad, R"(["d","n",null,"t"])", "invalid length 4, expected struct DraftVersion with 5 elements"},
      {kEveryRoad, R"({"id":"d","notebookId":"n","text":"t","origin":{"kind":"drawn"}})",
       "unknown variant `drawn`, expected one of `typed`, `ink`, `pages`, `legacy-unattributed`"},
      {kTextRoad, R"({"id":"d","notebookId":"n","text":"t","text":"t","origin":)" + typed + "}",
       "duplicate field `text`"},
  });
}

TEST(StoredDraftReaders, QuestionDraftWithoutContextIsAboutTheCurrentMathematics) {
  // No context key at all. This reads as a question with the Current context, not as one without a
  // context.
  const auto absent = wire_parse_question_draft_version(R"({"id":"q","notebookId":"n","text":"Why?"})");
  ASSERT_TRUE(absent) << absent.error().message;
  // Stops the test before the next line would dereference a context that is not there.
  ASSERT_TRUE(absent->context);
  EXPECT_TRUE(std::holds_alternative<question_context::Current>(*absent->context));
  EXPECT_EQ(absent->parent_id, std::nullopt);
  const auto current =
      wire_parse_question_draft_version(R"({"text":"Why?","context":{"kind":"current"},"notebookId":"n","id":"q"})");
  ASSERT_TRUE(current) << current.error().message;
  // The spelled-out context and the absent one give equal records, and the order of the keys plays
  // no part.
  EXPECT_EQ(*current, *absent);

  // The Current context is the default and is left out on writing, so a question that spelled it
  // out comes back without the key, while a workingStep context is written first, in its declared
  // place. A null context is refused, although an absent one is accepted. In the array form the
  // context comes first, so ["q","n",null,"t"] fails on "q", which stands where the context is
  // expected.
  run_wire_cases<QuestionDraftVersion>({
      {kEveryRoad, R"({"context":{"kind":"workingStep","stepId":"s"},"id":"q","notebookId":"n","text":"t"})",
       R"(={"context":{"kind":"workingStep","stepId":"s"},"id":"q","notebookId":"n","parentId":null,"text":"t"})"},
      {kEveryRoad, R"([{"kind":"current"},"q","n","p","t"])",
       R"(={"id":"q","notebookId":"n","parentId":"p","text":"t"})"},
      {kEveryRoad, R"({"context":null,"id":"q","notebookId":"n","text":"t"})",
       "invalid type: null, expected internally tagged enum QuestionContext"},
      {kEveryRoad, R"({"context":{"kind":"nothing"},"id":"q","notebookId":"n","text":"t"})",
       "unknown variant `nothing`, expected one of `dataSelection`, `probabilitySelection`, `countingSelection`, "
       "`current`, `sourceReading`, `item`, `integerSelection`, `sequenceSelection`, `geometryObject`, "
       "`algebraItem`, `algebraSystem`, `logicProof`, `logicStep`, `workingStep`, `guideStep`"},
      // In the array form the context is the first element and cannot be left off.
      {kEveryRoad, R"(["q","n",null,"t"])",
       R"(invalid type: string "q", expected internally tagged enum QuestionContext)"},
      {kEveryRoad, R"({"context":{"kind":"current"},"id":"q","notebookId":"n"})", "missing field `text`"},
  });
}

// The two view selections are held as generic JSON, so a number, a text or an array reads as well
// as an object, and null counts as none.
TEST(StoredDraftReaders, SelectionKeepsItsViewSelectionsAsGiven) {
  // Of the eight array places, the last two may be left off together: six elements read, while
  // five are refused for want of draftVersionId in the sixth place. An optional that is none is
  // left out on writing, except mathRevisionId, which is written as null. An array of nine is
  // refused, with a message that depends on the road.
  run_wire_cases<Selection>({
      {kEveryRoad, R"({"draftVersionId":"d","sourceRevisionId":"r"})",
       R"(={"sourceRevisionId":"r","mathRevisionId":null,"draftVersionId":"d"})"},
      {kEveryRoad, R"({"geometrySelection":null,"algebraSelection":null,"sourceRevisionId":"r","draftVersionId":"d"})",
       R"(={"sourceRevisionId":"r","mathRevisionId":null,"draftVersionId":"d"})"},
      {kEveryRoad, R"({"geometrySelection":7,"algebraSelection":"x","sourceRevisionId":"r","draftVersionId":"d"})",
       R"(={"geometrySelection":7,"algebraSelection":"x","sourceRevisionId":"r","mathRevisionId":null,)"
       R"("draftVersionId":"d"})"},
      // A view selection is a generic value: keys sorted, a later duplicate wins.
      {kTextRoad | kContentRoad,
       R"({"geometrySelection":{"b":1,"a":[true,{"z":0,"y":null}],"b":2},"sourceRevisionId":"r","draftVersionId":"d"})",
       R"(={"geometrySelection":{"a":[true,{"y":null,"z":0}],"b":2},"sourceRevisionId":"r","mathRevisionId":null,)"
       R"("draftVersionId":"d"})"},
      {kEveryRoad, R"([null,[1],"doc","r","m","d"])",
       R"(={"algebraSelection":[1],"documentRevisionId":"doc","sourceRevisionId":"r","mathRevisionId":"m",)"
       R"("draftVersionId":"d"})"},
      {kEveryRoad, R"([null,null,null,"r",null,"d","pc","ps"])",
       R"(={"sourceRevisionId":"r","mathRevisionId":null,"draftVersionId":"d","pageCollectionRevisionId":"pc",)"
       R"("pageReviewStateId":"ps"})"},
      {kEveryRoad, R"([null,null,null,"r",null])", "invalid length 5, expected struct Selection with 8 elements"},
      // The leading optionals may be null but not left out.
      {kEveryRoad, R"([])", "invalid length 0, expected struct Selection with 8 elements"},
      {kEveryRoad, R"([null])", "invalid length 1, expected struct Selection with 8 elements"},
      {kTextRoad, R"([null,null,null,"r",null,"d",null,null,1])", "trailing characters"},
      {kValueRoad, R"([null,null,null,"r",null,"d",null,null,1])",
       "invalid length 9, expected fewer elements in array"},
      {kEveryRoad, R"({"draftVersionId":"d"})", "missing field `sourceRevisionId`"},
      {kEveryRoad, R"({"sourceRevisionId":"r"})", "missing field `draftVersionId`"},
      {kEveryRoad, R"({"sourceRevisionId":"r","draftVersionId":"d","mathRevisionId":5})",
       "invalid type: integer `5`, expected a string"},
  });
}

// ---------------------------------------------------------------------------
// Notebook actions and redo frames

const std::string kSide = R"({"sourceRevisionId":"r","draftVersionId":"d"})";
// What the short selection above becomes when written: mathRevisionId appears as null, and the
// other optionals stay out. The action cases below read the short form and expect this one, so the
// two must be changed together.
const std::string kSideWritten = R"({"sourceRevisionId":"r","mathRevisionId":null,"draftVersionId":"d"})";

// An action holds two whole selections, so the rules for a selection apply inside it, and their
// messages come out unchanged.
TEST(StoredActionReaders, NotebookActionReadingRules) {
  // One expected text for three inputs: an object in another key order without parentActionId, an
  // object with explicit nulls and an unknown key, and an array. An absent parent is written as
  // null, while an absent createdAt is left out.
  const std::string first = R"(={"id":"a","notebookId":"n","parentActionId":null,"kind":"","before":)" + kSideWritten +
                            R"(,"after":)" + kSideWritten + R"(,"draftChanged":false})";
  // Eight places, of which only the last, createdAt, may be left off: seven elements read and six
  // are refused, because draftChanged is then missing. The kind is free text and may be empty, but
  // it may not be null or absent. The flag must be a JSON boolean, so 1 is not taken as true.
  run_wire_cases<NotebookAction>({
      {kEveryRoad,
       R"({"kind":"","before":)" + kSide + R"(,"after":)" + kSide +
           R"(,"draftChanged":false,"id":"a","notebookId":"n"})",
       first},
      {kEveryRoad,
       R"({"id":"a","notebookId":"n","parentActionId":null,"kind":"","before":)" + kSide + R"(,"after":)" + kSide +
           R"(,"draftChanged":false,"createdAt":null,"legacy":{"x":[1]}})",
       first},
      {kEveryRoad, R"(["a","n",null,"",)" + kSide + "," + kSide + ",false]", first},
      {kEveryRoad, R"(["a","n","p","edit-draft",)" + kSide + "," + kSide + R"(,true,"2024-05-01T10:00:00Z"])",
       R"(={"id":"a","notebookId":"n","parentActionId":"p","kind":"edit-draft","before":)" + kSideWritten +
           R"(,"after":)" + kSideWritten + R"(,"draftChanged":true,"createdAt":"2024-05-01T10:00:00Z"})"},
      {kEveryRoad, R"(["a","n",null,"",)" + kSide + "," + kSide + "]",
       "invalid length 6, expected struct NotebookAction with 8 elements"},
      {kEveryRoad, R"({"id":"a","notebookId":"n","kind":"k","before":)" + kSide + R"(,"after":)" + kSide + "}",
       "missing field `draftChanged`"},
      {kEveryRoad,
       R"({"id":"a","notebookId":"n","kind":"k","before":)" + kSide + R"(,"after":)" + kSide + R"(,"draftChanged":1})",
       "invalid type: integer `1`, expected a boolean"},
      {kEveryRoad,
       R"({"id":"a","notebookId":"n","kind":null,"before":)" + kSide + R"(,"after":)" + kSide +
           R"(,"draftChanged":true})",
       "invalid type: null, expected a string"},
      {kTextRoad,
       R"({"id":"a","notebookId":"n","kind":"k","before":)" + kSide + R"(,"before":)" + kSide + R"(,"after":)" +
           kSide + R"(,"draftChanged":true})",
       "duplicate field `before`"},
      // A selection that does not read fails the action.
      {kEveryRoad,
       R"({"id":"a","notebookId":"n","kind":"k","before":{"sourceRevisionId":"r"},"after":)" + kSide +
           R"(,"draftChanged":true})",
       "missing field `draftVersionId`"},
      {kEveryRoad,
       R"({"id":"a","notebookId":"n","before":)" + kSide + R"(,"after":)" + kSide + R"(,"draftChanged":true})",
       "missing field `kind`"},
  });
}

// A frame's last two members, both about the page review, may be left out. Frames without them
// still read, in the object form as well as in the array form.
TEST(StoredActionReaders, RedoFrameReadingRules) {
  // An absent movedPageReview reads as false and is still written, whereas a resultingPageReviewId
  // that is none is not written.
  const std::string plain = R"(={"actionId":"a","movedDraft":false,"resultingDraftId":"d","movedPageReview":false})";
  // The two trailing members treat null differently: a null resultingPageReviewId means none, but
  // a null movedPageReview is refused, because only its absence stands for false. Of the five
  // array places the first three are required, so three elements read and two are refused. Six are
  // too many.
  run_wire_cases<RedoFrame>({
      {kEveryRoad, R"({"resultingDraftId":"d","movedDraft":false,"actionId":"a"})", plain},
      {kEveryRoad, R"({"actionId":"a","movedDraft":false,"resultingDraftId":"d","resultingPageReviewId":null})", plain},
      {kEveryRoad, R"(["a",false,"d"])", plain},
      {kEveryRoad, R"(["a",true,"d",true,"ps"])",
       R"(={"actionId":"a","movedDraft":true,"resultingDraftId":"d","movedPageReview":true,)"
       R"("resultingPageReviewId":"ps"})"},
      {kEveryRoad, R"(["a",false])", "invalid length 2, expected struct RedoFrame with 5 elements"},
      {kTextRoad, R"(["a",false,"d",false,null,1])", "trailing characters"},
      {kContentRoad, R"(["a",false,"d",false,null,1])", "invalid length 6, expected 5 elements in sequence"},
      {kEveryRoad, R"({"actionId":"a","movedDraft":false})", "missing field `resultingDraftId`"},
      {kEveryRoad, R"({"actionId":"a","movedDraft":true,"resultingDraftId":"d","movedPageReview":null})",
       "invalid type: null, expected a boolean"},
  });
  // The redo column holds the whole stack; one bad frame fails it.
  EXPECT_EQ(wire_parse_redo_frame_list("[]").value().size(), 0U);
  // Each frame of the stack may take either form. The second one is looked at, to show that the
  // order of the stack is kept.
  EXPECT_EQ(wire_parse_redo_frame_list(R"([["a",false,"d"],{"actionId":"b","movedDraft":true,"resultingDraftId":"e"}])")
                .value()
                .at(1)
                .action_id,
            "b");
  // A single frame that is not wrapped in an array is refused, not taken as a stack of one.
  EXPECT_EQ(wire_parse_redo_frame_list(R"({"actionId":"a"})").error().message,
            "invalid type: map, expected a sequence");
  // The first frame is good, and yet no list is returned: the error of the second, which lacks
  // resultingDraftId, becomes the error of the whole column.
  EXPECT_EQ(wire_parse_redo_frame_list(R"([["a",false,"d"],["b",false]])").error().message,
            "invalid length 2, expected struct RedoFrame with 5 elements");
}

// ---------------------------------------------------------------------------
// Math revisions and evaluations

constexpr std::string_view kSixQuarters = R"({"numerator":"6","denominator":"4"})";

// A revision skips keys it does not know, but the rationals inside it do not, so `notes` beside
// the parameter is accepted while `note` within it is refused.
TEST(StoredMathReaders, MathRevisionReadingRules) {
  // The parameter is given as 6/4 on purpose: the expected texts have 3/2, which shows that
  // reading brings a rational to lowest terms.
  const std::string p(kSixQuarters);
  // The written form with every optional none: parentId and candidateId appear as null, while
  // acceptedInput, inputProfile, evaluationArgument and createdAt are left out.
  const std::string minimal = R"(={"id":"m","parentId":null,"candidateId":null,"expression":"x^2+c",)"
                              R"("parameter":{"numerator":"3","denominator":"2"},"domain":"real","reason":"accept"})";
  // Builds a complete revision with further members placed after `reason`. The argument is either
  // empty or begins with a comma, as it is put in just before the closing brace.
  const auto revision = [&](const std::string& members) {
    return R"({"id":"m","expression":"x^2+c","parameter":)" + p + R"(,"domain":"real","reason":"accept")" + members +
           "}";
  };
  // The array places count from 0: acceptedInput, inputProfile and evaluationArgument are 4 to 6,
  // and parameter is 7. With ["m",null,null,"x"] the three optionals count as none, so the first
  // place that cannot be filled is 7, and the message says length 7 though four elements were
  // given. When just one of the three nulls is left out, the rational moves to place 6 and "real"
  // lands at 7, where a rational is expected. A domain also reads as {"complex":null}, but its
  // name must match in letter case.
  run_wire_cases<MathRevision>({
      {kEveryRoad, revision(""), minimal},
      {kEveryRoad,
       revision(R"(,"parentId":null,"candidateId":null,"acceptedInput":null,"inputProfile":null,)"
                R"("evaluationArgument":null,"createdAt":null)"),
       minimal},
      {kEveryRoad, revision(R"(,"notes":[{"a":[{}]},{"b":null}])"), minimal},
      {kTextRoad, revision(R"(,"id":"m")"), "duplicate field `id`"},
      {kEveryRoad, R"({"id":"m","expression":"x","parameter":)" + p + R"(,"domain":"real"})", "missing field `reason`"},
      {kEveryRoad, R"({"id":null,"expression":"x","parameter":)" + p + R"(,"domain":"real","reason":"r"})",
       "invalid type: null, expected a string"},
      {kEveryRoad, R"({"id":"m","expression":"x","parameter":)" + p + R"(,"domain":"Real","reason":"r"})",
       "unknown variant `Real`, expected `real` or `complex`"},
      {kEveryRoad, R"({"id":"m","expression":"x","parameter":)" + p + R"(,"domain":{"complex":null},"reason":"r"})",
       R"(={"id":"m","parentId":null,"candidateId":null,"expression":"x",)"
       R"("parameter":{"numerator":"3","denominator":"2"},"domain":"complex","reason":"r"})"},
      {kEveryRoad,
       R"({"id":"m","expression":"x","parameter":{"numerator":"6","denominator":"0"},"domain":"real","reason":"r"})",
       "A rational denominator must be nonzero."},
      {kEveryRoad,
       R"({"id":"m","expression":"x","parameter":{"numerator":6,"denominator":"4"},"domain":"real","reason":"r"})",
       "invalid type: integer `6`, expected a string"},
      {kEveryRoad,
       R"({"id":"m","expression":"x","parameter":{"numerator":"6","denominator":"4","note":1},"domain":"real",)"
       R"("reason":"r"})",
       "unknown field `note`, expected `numerator` or `denominator`"},
      // Arrays: 10 elements leave createdAt none; the three middle optionals
      // may only be left off together with what follows them.
      {kEveryRoad, R"(["m",null,"c","x",null,null,null,)" + p + R"(,"real","r"])",
       R"(={"id":"m","parentId":null,"candidateId":"c","expression":"x",)"
       R"("parameter":{"numerator":"3","denominator":"2"},"domain":"real","reason":"r"})"},
      {kEveryRoad, R"(["m",null,null,"x","typed","v1",)" + p + "," + p + R"(,"real","r","t"])",
       R"(={"id":"m","parentId":null,"candidateId":null,"expression":"x","acceptedInput":"typed",)"
       R"("inputProfile":"v1","evaluationArgument":{"numerator":"3","denominator":"2"},)"
       R"("parameter":{"numerator":"3","denominator":"2"},"domain":"real","reason":"r","createdAt":"t"})"},
      {kEveryRoad, R"(["m",null,null,"x",null,null,)" + p + R"(,"real","r"])",
       R"(invalid type: string "real", expected struct WireRational)"},
      {kEveryRoad, R"(["m",null,null,"x"])", "invalid length 7, expected struct MathRevision with 11 elements"},
      {kTextRoad, R"(["m",null,null,"x",null,null,null,)" + p + R"(,"real","r","t",0])", "trailing characters"},
      {kValueRoad, R"(["m",null,null,"x",null,null,null,)" + p + R"(,"real","r","t",0])",
       "invalid length 12, expected fewer elements in array"},
  });
}

// Both members are rationals, and both are required.
TEST(StoredMathReaders, EvaluationReadingRules) {
  // The argument is declared first. It is therefore written first even when the input has the
  // value first, it is the first element of the array form, and it is the member reported for an
  // empty object. A rational may be an array of two texts, numerator then denominator, and is
  // written as an object. The sign is kept in the numerator, as in ["-1","3"].
  run_wire_cases<Evaluation>({
      {kEveryRoad, R"({"value":{"numerator":"1","denominator":"3"},"argument":["2","1"],"why":0})",
       R"(={"argument":{"numerator":"2","denominator":"1"},"value":{"numerator":"1","denominator":"3"}})"},
      {kEveryRoad, R"([["2","1"],["-1","3"]])",
       R"(={"argument":{"numerator":"2","denominator":"1"},"value":{"numerator":"-1","denominator":"3"}})"},
      {kEveryRoad, R"({"argument":["2","1"]})", "missing field `value`"},
      {kEveryRoad, R"({})", "missing field `argument`"},
      {kEveryRoad, R"([["2","1"]])", "invalid length 1, expected struct Evaluation with 2 elements"},
      {kEveryRoad, R"({"argument":["2","1"],"value":null})", "invalid type: null, expected struct WireRational"},
  });
}

// ---------------------------------------------------------------------------
// Tutor messages and error records

TEST(StoredTutorReaders, TutorMessageReadingRules) {
  // Shared by the three inputs that give only the required members. mathRevisionId is written as
  // null, and the optionals after the status are left out.
  const std::string minimal = R"(={"id":"t","mathRevisionId":null,"role":"user","text":"Hi","status":"complete"})";
  // Eleven places, of which the first five must be there: an array may end after the status, but
  // not before it. In the long array the transport is an array as well, with phase, ioKind and
  // osCode in that order. The context and the phase are checked against closed sets of names
  // although role and status are not. A Current context that was given is written back here,
  // unlike in a question draft, where it is left out.
  run_wire_cases<TutorMessage>({
      {kEveryRoad, R"({"status":"complete","text":"Hi","role":"user","id":"t"})", minimal},
      {kEveryRoad, R"({"id":"t","mathRevisionId":null,"role":"user","text":"Hi","status":"complete","ui":{"a":1}})",
       minimal},
      // role, status and terminalReason are held as written.
      {kEveryRoad, R"({"id":"t","role":"narrator","text":"","status":"halfway","terminalReason":"sunset"})",
       R"(={"id":"t","mathRevisionId":null,"role":"narrator","text":"","status":"halfway","terminalReason":"sunset"})"},
      {kEveryRoad, R"(["t",null,"user","Hi","complete"])", minimal},
      {kEveryRoad,
       R"(["t","m","tutor","x","failed","rq",null,null,null,{"kind":"current"},["connect","timed_out",-110]])",
       R"(={"id":"t","mathRevisionId":"m","role":"tutor","text":"x","status":"failed","requestId":"rq",)"
       R"("questionContext":{"kind":"current"},"transport":{"phase":"connect","ioKind":"timed_out","osCode":-110}})"},
      {kEveryRoad, R"(["t",null,"user","Hi"])", "invalid length 4, expected struct TutorMessage with 11 elements"},
      {kTextRoad, R"(["t",null,"user","Hi","complete",null,null,null,null,null,null,null])", "trailing characters"},
      {kValueRoad, R"(["t",null,"user","Hi","complete",null,null,null,null,null,null,null])",
       "invalid length 12, expected fewer elements in array"},
      {kEveryRoad, R"({"id":"t","role":"user","text":"Hi"})", "missing field `status`"},
      {kEveryRoad, R"({"id":"t","role":"user","text":null,"status":"complete"})",
       "invalid type: null, expected a string"},
      {kEveryRoad, R"({"id":"t","role":"user","text":"Hi","status":"complete","questionContext":{"kind":"elsewhere"}})",
       "unknown variant `elsewhere`, expected one of `dataSelection`, `probabilitySelection`, `countingSelection`, "
       "`current`, `sourceReading`, `item`, `integerSelection`, `sequenceSelection`, `geometryObject`, "
       "`algebraItem`, `algebraSystem`, `logicProof`, `logicStep`, `workingStep`, `guideStep`"},
      {kEveryRoad, R"({"id":"t","role":"user","text":"Hi","status":"complete","transport":{"phase":"Connect"}})",
       "unknown variant `Connect`, expected one of `build`, `connect`, `send`, `read`"},
  });
}

// The limits are tried at their edges, so a change of a member's integer type shows up here.
TEST(StoredTutorReaders, ErrorRecordsCheckTheirIntegerWidths) {
  // statementIndex takes the full unsigned 64-bit range, up to 18446744073709551615, and `until`
  // the signed one: -9223372036854775808 reads, while 9223372036854775808 is one too large. A
  // number written with a point or an exponent is a float even when its value is whole, so 3.0 and
  // 1e1 are refused as a wrong type, and the second is reported as 10.0. A number outside the
  // range is reported as a wrong value instead. Optionals that are null are left out on writing.
  run_wire_cases<AppError>({
      {kEveryRoad, R"({"message":"m","code":"c"})", R"(={"code":"c","message":"m"})"},
      {kEveryRoad, R"({"code":"c","message":"m","statementIndex":0,"until":-5})",
       R"(={"code":"c","message":"m","statementIndex":0,"until":-5})"},
      {kEveryRoad, R"({"code":"c","message":"m","statementIndex":18446744073709551615})",
       R"(={"code":"c","message":"m","statementIndex":18446744073709551615})"},
      {kEveryRoad, R"({"code":"c","message":"m","until":-9223372036854775808})",
       R"(={"code":"c","message":"m","until":-9223372036854775808})"},
      {kEveryRoad, R"({"code":"c","message":"m","statementIndex":3.0})",
       "invalid type: floating point `3.0`, expected usize"},
      {kEveryRoad, R"({"code":"c","message":"m","statementIndex":1e1})",
       "invalid type: floating point `10.0`, expected usize"},
      {kEveryRoad, R"({"code":"c","message":"m","until":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {kEveryRoad, R"(["c","m",null,null,null])", R"(={"code":"c","message":"m"})"},
      {kEveryRoad, R"({"code":"c"})", "missing field `message`"},
  });
  // osCode is a signed 32-bit number: -2147483648 reads and 2147483648 is one too large. Only the
  // phase is required, so ["send"] is a whole record. ioKind is one of a closed set of names and
  // may also be given as an object with the name as its key and null as its value. "timeout" is
  // refused, because the name in the set is `timed_out`.
  run_wire_cases<TransportDetails>({
      {kEveryRoad, R"({"phase":"connect"})", R"(={"phase":"connect"})"},
      {kEveryRoad, R"(["send"])", R"(={"phase":"send"})"},
      {kEveryRoad, R"(["send",{"broken_pipe":null}])", R"(={"phase":"send","ioKind":"broken_pipe"})"},
      {kEveryRoad, R"({"osCode":-2147483648,"phase":"read","ioKind":null,"hint":"x"})",
       R"(={"phase":"read","osCode":-2147483648})"},
      {kEveryRoad, R"({"phase":"read","osCode":2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {kEveryRoad, R"({"phase":"read","osCode":10.5})", "invalid type: floating point `10.5`, expected i32"},
      {kEveryRoad, R"({"phase":"read","ioKind":"timeout"})",
       "unknown variant `timeout`, expected one of `permission_denied`, `connection_refused`, `connection_reset`, "
       "`connection_aborted`, `not_connected`, `timed_out`, `unexpected_eof`, `address_in_use`, "
       "`address_not_available`, `host_unreachable`, `network_unreachable`, `broken_pipe`, `other`"},
      {kEveryRoad, R"({"ioKind":"other"})", "missing field `phase`"},
      {kEveryRoad, R"([])", "invalid length 0, expected struct TransportDetails with 3 elements"},
      {kTextRoad, R"(["read",null,null,null])", "trailing characters"},
  });
}

// ---------------------------------------------------------------------------
// Review batches and item references

TEST(StoredBatchReaders, BatchKeepsItsItemsAsGiven) {
  // The items are held as generic JSON and are not checked as items: a number, a text or a null
  // reads among them. The rule for repeated keys differs by level: within an item the later `text`
  // wins, so "y" replaces "x^2", while a second `items` in the batch itself is refused. createdAt
  // is required although it comes last, so an array of five is refused, but its text is not
  // examined and may be empty.
  run_wire_cases<Batch>({
      {kEveryRoad, R"({"createdAt":"t","items":[],"notebookId":"n","id":"b"})",
       R"(={"id":"b","notebookId":"n","baseDocumentId":null,"draftVersionId":null,"items":[],"createdAt":"t"})"},
      {kTextRoad | kContentRoad,
       R"({"id":"b","notebookId":"n","baseDocumentId":"doc","draftVersionId":null,"extra":[{}],)"
       R"("items":[{"text":"x^2","sources":[],"scopeId":"s","text":"y"},[1],"z",2.5,true,null],"createdAt":""})",
       R"(={"id":"b","notebookId":"n","baseDocumentId":"doc","draftVersionId":null,)"
       R"("items":[{"scopeId":"s","sources":[],"text":"y"},[1],"z",2.5,true,null],"createdAt":""})"},
      {kEveryRoad, R"(["b","n",null,"dv",[{"text":"1"}],"t"])",
       R"(={"id":"b","notebookId":"n","baseDocumentId":null,"draftVersionId":"dv","items":[{"text":"1"}],)"
       R"("createdAt":"t"})"},
      {kEveryRoad, R"(["b","n",null,null,[],"t"])",
       R"(={"id":"b","notebookId":"n","baseDocumentId":null,"draftVersionId":null,"items":[],"createdAt":"t"})"},
      {kEveryRoad, R"(["b","n",null,null,[]])", "invalid length 5, expected struct Batch with 6 elements"},
      {kEveryRoad, R"({"id":"b","notebookId":"n","draftVersionId":5,"items":[],"createdAt":"t"})",
       "invalid type: integer `5`, expected a string"},
      {kEveryRoad, R"({"id":"b","notebookId":"n","createdAt":"t"})", "missing field `items`"},
      {kEveryRoad, R"({"id":"b","notebookId":"n","items":null,"createdAt":"t"})",
       "invalid type: null, expected a sequence"},
      {kEveryRoad, R"({"id":"b","notebookId":"n","items":[],"createdAt":null})",
       "invalid type: null, expected a string"},
      {kEveryRoad, R"({"id":"b","notebookId":"n","items":[]})", "missing field `createdAt`"},
      {kTextRoad, R"({"id":"b","notebookId":"n","items":[],"items":[],"createdAt":"t"})", "duplicate field `items`"},
      {kEveryRoad, R"("b")", R"(invalid type: string "b", expected struct Batch)"},
  });
}

// A reference skips unknown keys and requires both ids. Its array form gives the item first and
// the version second.
TEST(StoredBatchReaders, ItemReferenceReaders) {
  EXPECT_EQ(wire_read_item_ref_json(R"({"versionId":"v","itemId":"i","old":[1]})").value(), (ItemRef{"i", "v"}));
  EXPECT_EQ(wire_read_item_ref_json(R"({"itemId":"i"})").error().message, "missing field `versionId`");
  // `ItemId` is skipped as an unknown key, so the complaint is about the missing itemId.
  EXPECT_EQ(wire_read_item_ref_json(R"({"ItemId":"i","versionId":"v"})").error().message, "missing field `itemId`");
  EXPECT_EQ(wire_read_item_ref_json(R"(["i","v","w"])").error().message, "trailing characters");
  // The two forms may be mixed in one list, and the order of the list is kept.
  EXPECT_EQ(wire_read_item_ref_list_json(R"([["i","v"],{"itemId":"j","versionId":"w"}])").value(),
            (std::vector<ItemRef>{{"i", "v"}, {"j", "w"}}));
  EXPECT_EQ(wire_read_item_ref_list_json("[]").value().size(), 0U);
  // One reference on its own is not taken as a list of one.
  EXPECT_EQ(wire_read_item_ref_list_json(R"({"itemId":"i","versionId":"v"})").error().message,
            "invalid type: map, expected a sequence");
  // The optional reader adds one thing to the plain one, null as no reference. Anything else must
  // read as a reference, so a bare text is refused.
  EXPECT_EQ(wire_read_optional_item_ref_json("null").value(), std::nullopt);
  EXPECT_EQ(wire_read_optional_item_ref_json(R"(["i","v"])").value(), (ItemRef{"i", "v"}));
  EXPECT_EQ(wire_read_optional_item_ref_json(R"("i")").error().message,
            R"(invalid type: string "i", expected struct ItemRef)");
}

// Compares the two writers of one record, then reads the text back.
TEST(StoredBatchReaders, BatchWritesEveryKeyAndSweeps) {
  // The first item is given as a list of name and value pairs, which nlohmann::json takes as an
  // object. The second is the bare number 3, so that an item that is no object is written too.
  Batch batch{"b-1", "nb-1", std::nullopt, "dv-1", {nlohmann::json{{"text", "x"}, {"scopeId", "s"}}, 3}, "t"};
  // The text writer keeps the declared order of the batch's own keys and writes a missing
  // baseDocumentId as null. Keys inside an item come out sorted, so scopeId precedes text although
  // it was given second.
  const std::string text = wire_write_batch_json(batch).value();
  EXPECT_EQ(text, R"({"id":"b-1","notebookId":"nb-1","baseDocumentId":null,"draftVersionId":"dv-1",)"
                  R"("items":[{"scopeId":"s","text":"x"},3],"createdAt":"t"})");
  // Written as a JSON value, the same batch has its own keys sorted as well, because
  // nlohmann::json keeps an object's keys in sorted order. Content is the same, order is not, so
  // the two outputs are not to be compared as text.
  EXPECT_EQ(core::print_json_value(core::write_json_value(batch)),
            R"({"baseDocumentId":null,"createdAt":"t","draftVersionId":"dv-1","id":"b-1",)"
            R"("items":[{"scopeId":"s","text":"x"},3],"notebookId":"nb-1"})");
  EXPECT_EQ(wire_parse_batch(text).value(), batch);
  // Gives a sample value for each of the six members of a batch. The one for `items` is an array
  // of a number and a text.
  core::test_support::sweep_json_record<Batch>({{"id", "b"},
                                                {"notebookId", "n"},
                                                {"baseDocumentId", "d"},
                                                {"draftVersionId", "v"},
                                                {"items", {1, "two"}},
                                                {"createdAt", "t"}});
}

// ---------------------------------------------------------------------------
// The whole-text entries of the store's rows

TEST(StoredWholeTextEntries, OnlyWhiteSpaceMayFollowTheRecord) {
  // Fifteen characters long, a length that the column number expected below depends on.
  const std::string frame = R"(["a",false,"d"])";
  // Space, tab, carriage return and line feed are accepted before the value as well as after it.
  EXPECT_TRUE(wire_parse_redo_frame_list(" \t\r\n[" + frame + "] \n"));
  const auto trailing = wire_parse_redo_frame_list("[" + frame + "] x");
  // The error may be looked at only when there is one, so the test stops here if the text was read
  // after all.
  ASSERT_FALSE(trailing);
  // The opening bracket is column 1, the frame takes columns 2 to 16, the closing bracket is 17
  // and the space 18, so the `x` stands at column 19. The whole-text entries add this position to
  // the message.
  EXPECT_EQ(trailing.error().message, "trailing characters at line 1 column 19");
  // A second value after the first is refused even though it would be a valid list by itself.
  EXPECT_FALSE(wire_parse_redo_frame_list("[" + frame + "][]"));
  EXPECT_FALSE(wire_parse_redo_frame_list("[" + frame + "]\f"));  // a form feed is not white space
  EXPECT_FALSE(wire_parse_redo_frame_list("\xEF\xBB\xBF[]"));       // nor a byte-order mark
  // An empty text is an error and not an empty record. The column is 0, because no character was
  // read.
  EXPECT_EQ(wire_parse_evaluation("").error().message, "EOF while parsing a value at line 1 column 0");
  // The same rule on other records: neither a second object nor a stray comma may follow, even
  // after a space.
  EXPECT_FALSE(wire_parse_stroke(R"({"id":"s","surface":[1,2],"pointerType":"pen","samples":[]} {})"));
  EXPECT_FALSE(wire_parse_candidate(R"(["c","r","x","valid",null] ,)"));
}

// Generic values are nested as deep as the stored text has them, so the depth is counted from the
// outermost record and not afresh for each view selection.
TEST(StoredWholeTextEntries, ViewSelectionsShareTheNestingAllowance) {
  // The action and its selection take two levels; the rest go to arrays.
  const auto action_with_depth = [](std::size_t arrays) {
    // Nests `arrays` empty arrays in one another: 2 gives [[]]. No other member of the selection
    // adds to the depth.
    const std::string selection = R"({"geometrySelection":)" + std::string(arrays, '[') + std::string(arrays, ']') +
                                  R"(,"sourceRevisionId":"r","draftVersionId":"d"})";
    return R"({"id":"a","notebookId":"n","kind":"k","before":)" + selection + R"(,"after":)" + selection +
           R"(,"draftChanged":false})";
  };
  // 125 arrays and the two levels around them make 127, which still reads. One array more makes
  // 128 and is refused.
  EXPECT_TRUE(wire_parse_notebook_action(action_with_depth(125)));
  const auto refused = wire_parse_notebook_action(action_with_depth(126));
  ASSERT_FALSE(refused);
  // Only the beginning of the message is compared, so the test does not depend on what follows it.
  EXPECT_TRUE(refused.error().message.starts_with("recursion limit exceeded")) << refused.error().message;
}

// Goes from a value to text and back, where the tables go from text to text, so a member that the
// writer dropped or the reader misplaced shows up as unequal records.
TEST(StoredWholeTextEntries, RoundTripsThroughTheStoreEntries) {
  // The numbers have exact binary forms, so the comparison does not depend on how decimals are
  // rounded.
  Stroke stroke{"s", Surface{800.0, 600.0}, "pen", {Sample{0.5, -1.25, 0.0, 0.5}}};
  EXPECT_EQ(wire_parse_stroke(wire_write_stroke_json(stroke).value()).value(), stroke);
  // The same stroke id twice, which must not be reduced to one.
  SourceRevision source{"r2", "r1", {"s", "s"}};
  EXPECT_EQ(wire_parse_source_revision(wire_write_source_revision_json(source).value()).value(), source);
  // The latex holds a backslash, which has to be escaped on writing and restored on reading. The
  // doubled backslashes here belong to C++.
  Candidate candidate{"c", "r2", "\\frac{1}{2}", "invalid", "no match"};
  EXPECT_EQ(wire_parse_candidate(wire_write_candidate_json(candidate).value()).value(), candidate);

  // The text contains double quotes, which would end the JSON string early if they were written
  // without an escape.
  DraftVersion draft{"d", "n", "d0", "x^2 - \"c\"", input_origin::Ink{"r2", "c", true}};
  EXPECT_EQ(wire_parse_draft_version(wire_write_draft_version_json(draft).value()).value(), draft);
  // One question has the Current context, which writing leaves out and reading fills in again, and
  // the other has a context that is written in full. The second also has an empty text, which must
  // stay apart from a missing one.
  for (const QuestionDraftVersion& question :
       {QuestionDraftVersion{question_context::Current{}, "q", "n", std::nullopt, "Why?"},
        QuestionDraftVersion{question_context::GuideStep{"g", "s"}, "q2", "n", "q", ""}}) {
    EXPECT_EQ(wire_parse_question_draft_version(wire_write_question_draft_version_json(question).value()).value(),
              question);
  }

  // The values follow the declared order of the eight members. Two optionals are none,
  // algebraSelection and pageCollectionRevisionId, and the generic geometry selection is an object
  // that holds an array.
  Selection side{nlohmann::json{{"points", {1, 2}}}, std::nullopt, "doc", "r2", "m", "d", std::nullopt, "ps"};
  NotebookAction action{"a", "n", "a0", "accept-candidate", side, Selection{}, true, "2024-05-01T10:00:00Z"};
  // The selection after the action gets just its two required members, so one action covers both a
  // nearly full selection and a minimal one.
  action.after.source_revision_id = "r2";
  action.after.draft_version_id = "d";
  EXPECT_EQ(wire_parse_notebook_action(wire_write_notebook_action_json(action).value()).value(), action);
  // Between them the two frames give both flags each of their values, and resultingPageReviewId is
  // none in one and given in the other.
  const std::vector<RedoFrame> frames{{"a", true, "d", false, std::nullopt}, {"b", false, "d", true, "ps"}};
  EXPECT_EQ(wire_parse_redo_frame_list(wire_write_redo_frame_list_json(frames).value()).value(), frames);

  // Filled by member name, so the optionals that are not named, such as the parent and the input
  // profile, stay none and must still be none after reading.
  MathRevision revision;
  revision.id = "m";
  revision.expression = "x^2 + c";
  revision.accepted_input = "typed";
  // A negative fraction, so that the sign has to survive in the numerator's text.
  revision.evaluation_argument = core::rational_from_parts("-1", "3").value();
  revision.parameter = core::rational_from_parts("2", "1").value();
  // The domain cases above mostly use "real"; this one takes the other name through the writer and
  // the reader.
  revision.domain = core::Domain::Complex;
  revision.reason = "accept";
  EXPECT_EQ(wire_parse_math_revision(wire_write_math_revision_json(revision).value()).value(), revision);
  // Two different fractions, so that swapping argument and value would be noticed.
  const Evaluation evaluation{core::rational_from_parts("1", "2").value(), core::rational_from_parts("9", "4").value()};
  EXPECT_EQ(wire_parse_evaluation(wire_write_evaluation_json(evaluation).value()).value(), evaluation);

  // Most optionals are left unset, and the transport has an osCode but no ioKind, so a gap inside
  // a nested record has to survive as well.
  TutorMessage message;
  message.id = "t";
  message.role = "tutor";
  message.text = "Try \\(x = 2\\).";
  message.status = "interrupted";
  message.continuation_of = "t0";
  message.transport = TransportDetails{TransportPhase::Send, std::nullopt, 32};
  EXPECT_EQ(wire_parse_tutor_message(wire_write_tutor_message_json(message).value()).value(), message);
}

// Each fixture is read by the entry for its own record. Surfaces and error records go through
// wire_read_ functions, the others through wire_parse_ ones, and the helper holds both kinds to
// the same checks.
TEST(StoredWholeTextEntries, FixturesRead) {
  expect_fixture_reads<Stroke>("stroke.jsonl", wire_parse_stroke);
  expect_fixture_reads<Surface>("surface.jsonl", wire_read_surface_json);
  expect_fixture_reads<SourceRevision>("source_revision.jsonl", wire_parse_source_revision);
  expect_fixture_reads<Candidate>("candidate.jsonl", wire_parse_candidate);
  expect_fixture_reads<DraftVersion>("draft_version.jsonl", wire_parse_draft_version);
  expect_fixture_reads<QuestionDraftVersion>("question_draft_version.jsonl", wire_parse_question_draft_version);
  expect_fixture_reads<NotebookAction>("notebook_action.jsonl", wire_parse_notebook_action);
  expect_fixture_reads<MathRevision>("math_revision.jsonl", wire_parse_math_revision);
  expect_fixture_reads<Evaluation>("evaluation.jsonl", wire_parse_evaluation);
  expect_fixture_reads<TutorMessage>("tutor_message.jsonl", wire_parse_tutor_message);
  expect_fixture_reads<AppError>("app_error.jsonl", wire_read_app_error_json);
  expect_fixture_reads<Batch>("batch.jsonl", wire_parse_batch);
}

}  // namespace
}  // namespace kelvra::app::stored_readers_test
