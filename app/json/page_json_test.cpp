/*
 * Pins the JSON form of the page records from both sides. The writer tests compare each record
 * with its text in declared key order and its value in sorted key order. The reading tests feed
 * JSON in object and array form and expect either the record written back, marked by a leading
 * `=`, or the exact error message. A sweep over one full sample of each record sits between them.
 * Since key order and messages are compared literally, a reordered field or a reworded error shows
 * up here.
 */
#include "app/json/page_json.h"

#include <gtest/gtest.h>

#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::app::page_json_test {
namespace {

using core::test_support::expect_both_writers;
using core::test_support::kEveryRoad;
using core::test_support::kTextRoad;
using core::test_support::run_wire_cases;

// The same collection is written twice because the two forms differ only in key order: `id` leads
// the declared order, `entries` the sorted one.
TEST(PageJson, CollectionKeepsDeclaredOrderAsTextAndSortedOrderAsValue) {
  // The first collection of a notebook: no parent, no pages.
  const PageCollection first{"c-1", "nb", std::nullopt, {}};
  // Goes through the exported wire function, so that it is held to the same text as the codec
  // behind it.
  EXPECT_EQ(wire_write_page_collection_json(first).value(),
            R"({"id":"c-1","notebookId":"nb","parentId":null,"entries":[]})");
  // An empty parent is written as null and an empty page list as [], so both keys stay present
  // even when there is nothing to tell.
  expect_both_writers(first, R"({"id":"c-1","notebookId":"nb","parentId":null,"entries":[]})",
                      R"({"entries":[],"id":"c-1","notebookId":"nb","parentId":null})");

  // 255 is the largest value an 8-bit rotation can hold. The codec has to write it as a number
  // although the page store keeps rotations within 0 to 3.
  const PageCollection next{"c-2", "nb", "c-1", {PageEntry{"p-1", "v-1", 0}, PageEntry{"p-2", "v-7", 255}}};
  // Only keys are sorted in the value form. The entries stay p-1 then p-2, because their position
  // is the display order.
  expect_both_writers(next,
                      R"({"id":"c-2","notebookId":"nb","parentId":"c-1","entries":[)"
                      R"({"pageId":"p-1","pageVersionId":"v-1","quarterTurns":0},)"
                      R"({"pageId":"p-2","pageVersionId":"v-7","quarterTurns":255}]})",
                      R"({"entries":[{"pageId":"p-1","pageVersionId":"v-1","quarterTurns":0},)"
                      R"({"pageId":"p-2","pageVersionId":"v-7","quarterTurns":255}],"id":"c-2",)"
                      R"("notebookId":"nb","parentId":"c-1"})");
}

// Sorting moves more here than in a collection: interpretationMode comes before passages and
// selectedPageId, and sourceMode goes last.
TEST(PageJson, ReviewStateKeepsDeclaredOrderAsTextAndSortedOrderAsValue) {
  // The first review state of a notebook.
  const PageReviewState first{"s-1", std::nullopt, "writing", "mathematics", {}};
  // With no page selected the key is still written, as null, between id and sourceMode.
  EXPECT_EQ(wire_write_page_review_state_json(first).value(),
            R"({"id":"s-1","selectedPageId":null,"sourceMode":"writing","interpretationMode":"mathematics",)"
            R"("passages":[]})");
  expect_both_writers(first,
                      R"({"id":"s-1","selectedPageId":null,"sourceMode":"writing",)"
                      R"("interpretationMode":"mathematics","passages":[]})",
                      R"({"id":"s-1","interpretationMode":"mathematics","passages":[],"selectedPageId":null,)"
                      R"("sourceMode":"writing"})");

  // Two passages of the same reading with a gap between them, 0 to 4 and 9 to 12, show that
  // neighbours are neither merged nor reordered.
  const PageReviewState selected{
      "s-2", "p-1", "pages", "reading", {PagePassage{"v-1", "r-1", 0, 4}, PagePassage{"v-1", "r-1", 9, 12}}};
  // The sorted form reaches into nested records as well: each passage starts with `end` there, but
  // with `pageVersionId` in the declared form.
  expect_both_writers(selected,
                      R"({"id":"s-2","selectedPageId":"p-1","sourceMode":"pages","interpretationMode":"reading",)"
                      R"("passages":[{"pageVersionId":"v-1","readingVersionId":"r-1","start":0,"end":4},)"
                      R"({"pageVersionId":"v-1","readingVersionId":"r-1","start":9,"end":12}]})",
                      R"({"id":"s-2","interpretationMode":"reading","passages":[)"
                      R"({"end":4,"pageVersionId":"v-1","readingVersionId":"r-1","start":0},)"
                      R"({"end":12,"pageVersionId":"v-1","readingVersionId":"r-1","start":9}],)"
                      R"("selectedPageId":"p-1","sourceMode":"pages"})");
}

// Covers the three records that have no wire function of their own, so they are checked through
// the codec alone.
TEST(PageJson, ImageVersionAndReadingWriters) {
  // `leftOut` is written, last, only when true.
  ImageAsset asset{"a-1", "nb", "abc", "image/png", 18446744073709551615ULL, 4294967295U, 600, false};
  // Both sizes are the largest their types hold, 64 bits for the bytes and 32 bits for the width.
  // They must come out as whole numbers; a detour through a double would round
  // 18446744073709551615.
  expect_both_writers(asset,
                      R"({"id":"a-1","notebookId":"nb","sha256":"abc","mime":"image/png",)"
                      R"("byteLength":18446744073709551615,"width":4294967295,"height":600})",
                      R"({"byteLength":18446744073709551615,"height":600,"id":"a-1","mime":"image/png",)"
                      R"("notebookId":"nb","sha256":"abc","width":4294967295})");
  asset.left_out = true;
  // Last in the declared order, leftOut falls between id and mime once the keys are sorted.
  expect_both_writers(asset,
                      R"({"id":"a-1","notebookId":"nb","sha256":"abc","mime":"image/png",)"
                      R"("byteLength":18446744073709551615,"width":4294967295,"height":600,"leftOut":true})",
                      R"({"byteLength":18446744073709551615,"height":600,"id":"a-1","leftOut":true,)"
                      R"("mime":"image/png","notebookId":"nb","sha256":"abc","width":4294967295})");

  // A first version has no parent, and unlike leftOut the empty member is written, as null. The
  // timestamp is plain text to the codec and comes out exactly as given.
  expect_both_writers(PageVersion{"v-1", "p-1", "nb", std::nullopt, "a-1", "Page 1", "camera", "2026-01-02T03:04:05Z"},
                      R"({"id":"v-1","pageId":"p-1","notebookId":"nb","parentVersionId":null,)"
                      R"("originalAssetId":"a-1","name":"Page 1","origin":"camera","createdAt":"2026-01-02T03:04:05Z"})",
                      R"({"createdAt":"2026-01-02T03:04:05Z","id":"v-1","name":"Page 1","notebookId":"nb",)"
                      R"("origin":"camera","originalAssetId":"a-1","pageId":"p-1","parentVersionId":null})");

  // The quotes inside the text must be escaped in both forms. corrected is written even when
  // false, because reading requires the key.
  expect_both_writers(PageReading{"r-1", "nb", "v-1", std::nullopt, std::nullopt, "x = \"2\"", false},
                      R"({"id":"r-1","notebookId":"nb","pageVersionId":"v-1","extractionId":null,)"
                      R"("parentId":null,"text":"x = \"2\"","corrected":false})",
                      R"({"corrected":false,"extractionId":null,"id":"r-1","notebookId":"nb",)"
                      R"("pageVersionId":"v-1","parentId":null,"text":"x = \"2\""})");
}

// Each sample names all the declared keys of its record, the optional ones included, and gives
// them a value other than null. A field added to a declaration needs its key added here to keep
// that true.
TEST(PageJson, SweepOfTheDeclarations) {
  using core::test_support::sweep_json_record;
  // Each inner list is a pair that starts with a text, which makes nlohmann json build an object
  // here and not an array of arrays.
  const nlohmann::json entry = {{"pageId", "p"}, {"pageVersionId", "v"}, {"quarterTurns", 3}};
  const nlohmann::json passage = {{"pageVersionId", "v"}, {"readingVersionId", "r"}, {"start", 0}, {"end", 4}};
  // leftOut is true because a false one would be missing from the written form.
  sweep_json_record<ImageAsset>({{"id", "a"},
                                 {"notebookId", "nb"},
                                 {"sha256", "h"},
                                 {"mime", "image/jpeg"},
                                 {"byteLength", 10},
                                 {"width", 4},
                                 {"height", 3},
                                 {"leftOut", true}});
  sweep_json_record<PageVersion>({{"id", "v"},
                                  {"pageId", "p"},
                                  {"notebookId", "nb"},
                                  {"parentVersionId", "u"},
                                  {"originalAssetId", "a"},
                                  {"name", "n"},
                                  {"origin", "o"},
                                  {"createdAt", "t"}});
  sweep_json_record<PageEntry>(entry);
  // The braces around entry make an array of one object. A bare entry would give the key an
  // object, which the reader refuses as a map where it expects a sequence.
  sweep_json_record<PageCollection>({{"id", "c"}, {"notebookId", "nb"}, {"parentId", "b"}, {"entries", {entry}}});
  sweep_json_record<PageReading>({{"id", "r"},
                                  {"notebookId", "nb"},
                                  {"pageVersionId", "v"},
                                  {"extractionId", "e"},
                                  {"parentId", "q"},
                                  {"text", "t"},
                                  {"corrected", true}});
  // As with the entries above, the braces around passage make a list of one.
  sweep_json_record<PageReviewState>({{"id", "s"},
                                      {"selectedPageId", "p"},
                                      {"sourceMode", "pages"},
                                      {"interpretationMode", "reading"},
                                      {"passages", {passage}}});
}

TEST(PageJson, ImageAndVersionReadingRules) {
  // In array form a trailing field with a default may be missing: 7 items pass and leave leftOut
  // false, while 6 lack the height and fail with the full count of 8. A null in the eighth place
  // is refused, since the default covers absence only. 4294967296 is one past the 32-bit range, -1
  // is below the unsigned one, and 1.5 is an error of type, not of range.
  run_wire_cases<ImageAsset>({
      {kEveryRoad, R"(["a","nb","h","image/png",1,2,3])",
       R"(={"id":"a","notebookId":"nb","sha256":"h","mime":"image/png","byteLength":1,"width":2,"height":3})"},
      {kEveryRoad, R"(["a","nb","h","image/png",1,2])", "invalid length 6, expected struct ImageAsset with 8 elements"},
      {kEveryRoad, R"(["a","nb","h","image/png",1,2,3,null])", "invalid type: null, expected a boolean"},
      {kEveryRoad, R"(["a","nb","h","image/png",1,4294967296,3])",
       "invalid value: integer `4294967296`, expected u32"},
      {kEveryRoad, R"(["a","nb","h","image/png",-1,2,3])", "invalid value: integer `-1`, expected u64"},
      {kEveryRoad, R"(["a","nb","h","image/png",1,1.5,3])", "invalid type: floating point `1.5`, expected u32"},
  });
  // An object may leave out parentVersionId, and unknown keys are skipped however deeply they
  // nest. An array cannot skip a place: with 7 items "a" lands in parentVersionId, "n" in
  // originalAssetId and so on, until nothing is left for createdAt.
  run_wire_cases<PageVersion>({
      {kEveryRoad, R"({"id":"v","pageId":"p","notebookId":"nb","originalAssetId":"a","name":"n","origin":"o",)"
                   R"("createdAt":"t","extra":{"deep":[1,{"x":null}]}})",
       R"(={"id":"v","pageId":"p","notebookId":"nb","parentVersionId":null,"originalAssetId":"a","name":"n",)"
       R"("origin":"o","createdAt":"t"})"},
      {kEveryRoad, R"(["v","p","nb","a","n","o","t"])", "invalid length 7, expected struct PageVersion with 8 elements"},
  });
}

TEST(PageJson, CollectionReadingRules) {
  // Object and array forms mix freely, so an object may hold entries given as arrays. 255 is
  // accepted, while 256 and -1 fall outside 8 bits. An optional parent takes null or a text, hence
  // the refusal of [] as not a string. The duplicate key is tried on the text road alone, because
  // a parsed json object holds a key once and has nothing left to report.
  run_wire_cases<PageCollection>({
      {kEveryRoad, R"({"id":"c","notebookId":"nb","entries":[["p","v",255]],"other":[1]})",
       R"(={"id":"c","notebookId":"nb","parentId":null,"entries":[{"pageId":"p","pageVersionId":"v","quarterTurns":255}]})"},
      {kEveryRoad, R"({"id":"c","notebookId":"nb","parentId":null})", "missing field `entries`"},
      {kEveryRoad, R"({"id":"c","notebookId":"nb","parentId":null,"entries":{}})",
       "invalid type: map, expected a sequence"},
      {kEveryRoad, R"({"id":"c","notebookId":"nb","parentId":null,"entries":[{"pageId":"p","pageVersionId":"v"}]})",
       "missing field `quarterTurns`"},
      {kEveryRoad, R"(["c","nb",null,[["p","v",256]]])", "invalid value: integer `256`, expected u8"},
      {kEveryRoad, R"(["c","nb",null,[["p","v",-1]]])", "invalid value: integer `-1`, expected u8"},
      {kEveryRoad, R"(["c","nb",null])", "invalid length 3, expected struct PageCollection with 4 elements"},
      {kEveryRoad, R"(["c","nb",[],[]])", "invalid type: sequence, expected a string"},
      {kTextRoad, R"({"id":"c","id":"d","notebookId":"nb","entries":[]})", "duplicate field `id`"},
  });
}

// sourceMode "anything" is accepted because the codec treats modes as plain text. A passage may be
// empty, with start and end both 0, but neither a negative nor a fractional position is read. The
// unknown key is tried at both levels, and the message lists the keys of the level where it
// stands: five for the review state, four for a passage, even when the state itself comes as an
// array.
TEST(PageJson, ReadingAndReviewStateReadingRules) {
  // Both optional ids may be absent or null, whereas corrected must be present and a boolean.
  run_wire_cases<PageReading>({
      {kEveryRoad, R"({"id":"r","notebookId":"nb","pageVersionId":"v","text":"t","corrected":true,"extra":1})",
       R"(={"id":"r","notebookId":"nb","pageVersionId":"v","extractionId":null,"parentId":null,"text":"t",)"
       R"("corrected":true})"},
      {kEveryRoad, R"({"id":"r","notebookId":"nb","pageVersionId":"v","text":"t"})", "missing field `corrected`"},
      {kEveryRoad, R"(["r","nb","v",null,null,"t",null])", "invalid type: null, expected a boolean"},
  });
  // The review state and its passages refuse keys they do not know.
  run_wire_cases<PageReviewState>({
      {kEveryRoad, R"({"id":"s","sourceMode":"anything","interpretationMode":"mathematics","passages":[["v","r",0,0]]})",
       R"(={"id":"s","selectedPageId":null,"sourceMode":"anything","interpretationMode":"mathematics",)"
       R"("passages":[{"pageVersionId":"v","readingVersionId":"r","start":0,"end":0}]})"},
      {kEveryRoad, R"({"id":"s","sourceMode":"writing","interpretationMode":"mathematics"})",
       "missing field `passages`"},
      {kEveryRoad, R"({"id":"s","sourceMode":"writing","interpretationMode":"mathematics","passages":[],"note":1})",
       "unknown field `note`, expected one of `id`, `selectedPageId`, `sourceMode`, `interpretationMode`, "
       "`passages`"},
      {kEveryRoad, R"(["s",null,"writing","mathematics",[{"pageVersionId":"v","readingVersionId":"r","start":0,)"
                   R"("end":1,"note":1}]])",
       "unknown field `note`, expected one of `pageVersionId`, `readingVersionId`, `start`, `end`"},
      {kEveryRoad, R"(["s",null,"writing","mathematics",[["v","r",-1,2]]])",
       "invalid value: integer `-1`, expected usize"},
      {kEveryRoad, R"(["s",null,"writing","mathematics",[["v","r",2.5,3]]])",
       "invalid type: floating point `2.5`, expected usize"},
      {kEveryRoad, R"(["s",null,"writing","mathematics"])",
       "invalid length 4, expected struct PageReviewState with 5 elements"},
  });
}

}  // namespace
}  // namespace kelvra::app::page_json_test
