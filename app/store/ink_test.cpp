/*
 * Checks ink storage from the bottom up: first the functions that validate, save, list and read
 * strokes, called straight on a store connection, then whole ink edits sent as commands through
 * the command applier. The direct tests pin down which check speaks first and with which message;
 * the command tests look at the answer and then read the tables again to see what really changed.
 * Each test builds its own notebook fixture, so no rows pass from one test to another. The later
 * command tests keep a plain list of ids beside the store and compare the two after edits, undo
 * and redo.
 */
#include "app/store/ink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "app/document/ids.h"
#include "app/json/command_arguments.h"
#include "app/json/ink_json.h"
#include "app/json/notebook_json.h"
#include "app/store/command_applier.h"
#include "app/store/notebook_state.h"
#include "app/store/record_readers.h"
#include "app/testing/notebook_fixture.h"
#include "core/json/codec_value.h"

namespace kelvra::app::ink_test {
namespace {

using testing::TestNotebook;

// These texts are compared for exact equality, so rewording a message in the store means changing
// it here too. Several refusals share the code invalid_request, and the message is then what tells
// which check spoke.
constexpr std::string_view kInvalidData = "The notebook command or stored record is invalid.";
constexpr std::string_view kInvalidId = "The record identifier is invalid.";
constexpr std::string_view kBadShape = "This pen stroke has invalid surface dimensions or samples.";
constexpr std::string_view kBadSamples = "The pen stroke contains invalid samples.";
constexpr std::string_view kImmutable = "Original ink samples cannot be overwritten.";
constexpr std::string_view kNoActiveList = "An ink edit needs its active strokes.";
constexpr std::string_view kTwice = "A stroke can only appear once.";
constexpr std::string_view kForeign = "An active stroke does not belong to this notebook.";
constexpr std::string_view kNotInNotebook = "This record does not belong to the notebook.";

// The expectations here are non-fatal, so a loop over cases goes on after a mismatch. A failure is
// reported at these two lines and not at the caller.
void expect_error(const AppError& error, std::string_view code, std::string_view message) {
  EXPECT_EQ(error.code, code);
  EXPECT_EQ(error.message, message);
}

// A stroke of `count` samples running diagonally across its surface.
Stroke make_stroke(std::string id, double width = 120.0, double height = 90.0, std::size_t count = 3) {
  // The samples start empty and are filled below; pointer type and surface are valid, so a test
  // can spoil exactly one thing.
  Stroke stroke{std::move(id), Surface{width, height}, "pen", {}};
  stroke.samples.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // A single sample would divide 0 by 0 and give NaN, hence the special case. With three samples
    // on a 120 by 90 surface, t is 0, 0.5 and 1, which gives the points (0, 0), (60, 45) and (120,
    // 90). The last point thus lies exactly on the edge.
    const double t = count == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(count - 1);
    // The index serves as the elapsed time, so times rise by 1 ms from 0 and are in order from the
    // start.
    stroke.samples.push_back(Sample{t * width, t * height, static_cast<double>(i), 0.5});
  }
  return stroke;
}

// Reads one integer from any query, which is why the fixture also uses it for the notebook's
// revision. A failed query throws from value() and fails the test, so it cannot pass for a count
// of zero.
std::int64_t count_rows(StoreConnection& connection, std::string_view sql, const SqlParams& params) {
  return store_query_value<std::int64_t>(connection, sql, params).value();
}

// Fixes the order of judgement: id first, then shape (pointer type, surface, presence of samples),
// then the samples themselves. Cases with two faults show which of them is reported.
TEST(ValidatePenStrokeTest, ChecksIdShapeAndSamplesInOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    // Spoils one valid stroke in place; the cases that accept use it to move a value right onto a
    // limit.
    std::function<void(Stroke&)> change;
    std::string_view message;  // empty: accepted
  };
  // The cases lean on the default stroke, whose times are 0, 1 and 2. Setting the third time to
  // 0.5 therefore goes back behind 1, while making the second equal to the first is allowed. The
  // widened surface is accepted because samples need not reach the edge: x still ends at 120.
  const Case cases[] = {
      {"plain", [](Stroke&) {}, ""},
      {"x on the surface edge", [](Stroke& s) { s.samples.back().x = s.surface.width; }, ""},
      {"width at the limit", [](Stroke& s) { s.surface.width = 10'000.0; }, ""},
      {"a full day", [](Stroke& s) { s.samples.back().elapsed_ms = 86'400'000.0; }, ""},
      {"full pressure", [](Stroke& s) { s.samples[0].pressure = 1.0; }, ""},
      {"equal times", [](Stroke& s) { s.samples[1].elapsed_ms = s.samples[0].elapsed_ms; }, ""},
      {"single sample", [](Stroke& s) { s.samples.resize(1); }, ""},
      {"id with a space", [](Stroke& s) { s.id = "a b"; }, kInvalidId},
      // The id is judged before anything else is.
      {"id before shape", [](Stroke& s) { s.id = ""; s.pointer_type = "pencil"; }, kInvalidId},
      {"capital pointer", [](Stroke& s) { s.pointer_type = "Pen"; }, kBadShape},
      {"unknown pointer", [](Stroke& s) { s.pointer_type = "stylus"; }, kBadShape},
      {"width beyond the limit", [](Stroke& s) { s.surface.width = 10'000.5; }, kBadShape},
      {"zero width", [](Stroke& s) { s.surface.width = 0.0; }, kBadShape},
      {"negative height", [](Stroke& s) { s.surface.height = -1.0; }, kBadShape},
      {"NaN height", [nan](Stroke& s) { s.surface.height = nan; }, kBadShape},
      {"infinite width", [inf](Stroke& s) { s.surface.width = inf; }, kBadShape},
      {"no samples", [](Stroke& s) { s.samples.clear(); }, kBadShape},
      // Shape is judged before any sample.
      {"shape before samples", [](Stroke& s) { s.surface.width = 0.0; s.samples[0].pressure = 2.0; }, kBadShape},
      {"pressure above one", [](Stroke& s) { s.samples[0].pressure = 1.01; }, kBadSamples},
      {"negative pressure", [](Stroke& s) { s.samples[0].pressure = -0.01; }, kBadSamples},
      {"NaN pressure", [nan](Stroke& s) { s.samples[2].pressure = nan; }, kBadSamples},
      {"x past the surface", [](Stroke& s) { s.samples[1].x = s.surface.width + 0.001; }, kBadSamples},
      {"negative y", [](Stroke& s) { s.samples[1].y = -0.5; }, kBadSamples},
      {"infinite y", [inf](Stroke& s) { s.samples[1].y = inf; }, kBadSamples},
      {"time going back", [](Stroke& s) { s.samples[2].elapsed_ms = 0.5; }, kBadSamples},
      {"negative first time", [](Stroke& s) { s.samples[0].elapsed_ms = -1.0; }, kBadSamples},
      {"more than a day", [](Stroke& s) { s.samples.back().elapsed_ms = 86'400'000.5; }, kBadSamples},
      {"NaN time", [nan](Stroke& s) { s.samples[1].elapsed_ms = nan; }, kBadSamples},
  };
  for (const auto& c : cases) {
    // A fresh stroke for each case, so one change cannot leak into the next.
    Stroke stroke = make_stroke("s1");
    c.change(stroke);
    const auto result = validate_pen_stroke(stroke);
    EXPECT_EQ(result.has_value(), c.message.empty()) << c.name;
    // Also runs when a case meant to be accepted is refused; the comparison with the empty message
    // then prints the reason for the refusal.
    if (!result) expect_error(result.error(), "invalid_request", c.message);
  }
}

// The limit itself is accepted and one sample more is refused, as a fault of shape and not of a
// sample.
TEST(ValidatePenStrokeTest, SampleCountLimit) {
  Stroke stroke = make_stroke("long", 640.0, 480.0, kPenStrokeMaxSamples);
  EXPECT_TRUE(validate_pen_stroke(stroke).has_value());
  // Repeating the last sample keeps its place on the surface and its time, and equal times are
  // allowed, so the count is the one thing left to refuse.
  stroke.samples.push_back(stroke.samples.back());
  const auto refused = validate_pen_stroke(stroke);
  ASSERT_FALSE(refused.has_value());
  expect_error(refused.error(), "invalid_request", kBadShape);
}

Surface paper_extent(TestNotebook& fixture) {
  // The columns are unpacked in the order the query names them, so width must stay before height
  // in both. A notebook without an extent row makes value() throw.
  const auto [width, height] =
      store_query_row<double, double>(fixture.connection(),
                                      "SELECT width,height FROM paper_extents WHERE notebook_id=?1",
                                      {fixture.notebook_id})
          .value();
  return Surface{width, height};
}

// Saving answers true when the stroke was new and false when the identical one was already stored.
// A refusal equals neither, so comparing the whole result with a bool also catches errors.
TEST(StoreSavePenStrokeTest, StoresOnceRefusesChangesAndGrowsTheExtent) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const std::string& notebook = fixture.notebook_id;

  // A small first stroke leaves the starting extent as it is.
  EXPECT_EQ(store_save_pen_stroke(connection, notebook, make_stroke("s1", 120.0, 90.0)), true);
  // The starting extent is 300 by 280, and 120 by 90 fits inside it.
  EXPECT_EQ(paper_extent(fixture), (Surface{300.0, 280.0}));
  // A wider one raises the width only.
  EXPECT_EQ(store_save_pen_stroke(connection, notebook, make_stroke("s2", 640.0, 200.0)), true);
  // Each side grows on its own to the larger value: the width goes from 300 to 640, while the
  // height stays 280 because 200 is smaller.
  EXPECT_EQ(paper_extent(fixture), (Surface{640.0, 280.0}));

  // The very same stroke again is no new stroke.
  EXPECT_EQ(store_save_pen_stroke(connection, notebook, make_stroke("s1", 120.0, 90.0)), false);
  // One moved sample is another stroke under a used id.
  Stroke moved = make_stroke("s1", 120.0, 90.0);
  // Moves x from 60 to 61, still within the width of 120. The stroke stays valid, so the refusal
  // must come from comparing it with the stored one.
  moved.samples[1].x += 1.0;
  const auto refused = store_save_pen_stroke(connection, notebook, moved);
  ASSERT_FALSE(refused.has_value());
  expect_error(refused.error(), "immutable_stroke", kImmutable);
  // Reads the stroke back to show that the refused save did not alter the stored samples.
  EXPECT_EQ(store_read_stroke(connection, "strokes", notebook, "s1"), make_stroke("s1", 120.0, 90.0));

  // Ids are per notebook: another notebook may use the same id for other ink.
  const std::string other = testing::add_test_notebook(fixture.store);
  EXPECT_EQ(store_save_pen_stroke(connection, other, moved), true);
  EXPECT_EQ(paper_extent(fixture), (Surface{640.0, 280.0}));
}

// The check takes the outcome of reading the list, not the list itself, so a failed read comes out
// of it unchanged as invalid_data.
TEST(StoreCheckActiveStrokesTest, ReadsTheListThenJudgesEachIdInOrder) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const std::string other = testing::add_test_notebook(fixture.store);
  // Converting the result to bool tells whether it holds a value, not whether that value is true.
  // These assertions rule out an error and would also pass for a stroke that was already stored.
  ASSERT_TRUE(store_save_pen_stroke(connection, fixture.notebook_id, make_stroke("a")));
  ASSERT_TRUE(store_save_pen_stroke(connection, fixture.notebook_id, make_stroke("b")));
  ASSERT_TRUE(store_save_pen_stroke(connection, other, make_stroke("elsewhere")));

  struct Case {
    nlohmann::json ids;
    std::string_view code;  // empty: accepted
    std::string_view message;
  };
  // Braces follow nlohmann's rule: a list made up of pairs that start with a text becomes an
  // object, so {{"a", true}} is an object, while {"b", "a"} is an array of two texts. The doubled
  // "missing" is refused as foreign, not as repeated, since its first occurrence already fails.
  const Case cases[] = {
      {nlohmann::json::array(), "", ""},
      {{"b", "a"}, "", ""},
      {nullptr, "invalid_data", kInvalidData},
      {{{"a", true}}, "invalid_data", kInvalidData},
      {"a", "invalid_data", kInvalidData},
      // The list must read as texts before any id is judged.
      {{"a b", 5}, "invalid_data", kInvalidData},
      {{"a", "a b"}, "invalid_request", kInvalidId},
      {{"a", "b", "a"}, "invalid_request", kTwice},
      {{"a", "elsewhere"}, "invalid_request", kForeign},
      {{"missing", "missing"}, "invalid_request", kForeign},
      // The first failing id decides, whatever fails later.
      {{"a", "a", "x y"}, "invalid_request", kTwice},
  };
  for (const auto& c : cases) {
    const auto result = store_check_active_strokes(connection, fixture.notebook_id, read_text_list(c.ids));
    // Fatal on purpose of what follows: the branches below read either the value or the error, and
    // reading the wrong one is undefined.
    ASSERT_EQ(result.has_value(), c.code.empty()) << c.ids;
    if (result) {
      // The accepted ids come back in the order given, as "b", "a" shows; they are not sorted.
      EXPECT_EQ(*result, c.ids.get<std::vector<std::string>>());
    } else {
      expect_error(result.error(), c.code, c.message);
    }
  }
}

// Here a foreign id is not_found, whereas the check of an active list answers invalid_request for
// the same situation.
TEST(StoreReadStrokesByIdTest, KeepsTheGivenOrderAndRefusesForeignIds) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const std::string other = testing::add_test_notebook(fixture.store);
  // The two strokes differ in surface and in sample count, so a mix-up of their contents would
  // show as well as a wrong order.
  const Stroke a = make_stroke("a", 100.0, 100.0, 2);
  const Stroke b = make_stroke("b", 200.0, 50.0, 4);
  ASSERT_TRUE(store_save_pen_stroke(connection, fixture.notebook_id, a));
  ASSERT_TRUE(store_save_pen_stroke(connection, fixture.notebook_id, b));
  ASSERT_TRUE(store_save_pen_stroke(connection, other, make_stroke("c")));

  const std::vector<std::string> ids{"b", "a"};
  EXPECT_EQ(store_read_strokes_by_id(connection, fixture.notebook_id, ids), (std::vector<Stroke>{b, a}));
  // An empty list of ids is a valid question with an empty answer.
  EXPECT_EQ(store_read_strokes_by_id(connection, fixture.notebook_id, {}), std::vector<Stroke>{});
  // The first id can be read, yet the whole call is refused: there is no partial answer.
  const std::vector<std::string> foreign{"a", "c"};
  const auto refused = store_read_strokes_by_id(connection, fixture.notebook_id, foreign);
  ASSERT_FALSE(refused.has_value());
  expect_error(refused.error(), "not_found", kNotInNotebook);
}

// Ink edits through the notebook command applier, as the front end sends them.
class InkEditTest : public ::testing::Test {
 protected:
  StoreConnection& connection() { return fixture.connection(); }

  // Read from the table at every call, so it follows edits without the fixture having to track
  // them.
  std::int64_t revision() {
    return count_rows(connection(), "SELECT revision FROM notebooks WHERE id=?1", {fixture.notebook_id});
  }
  std::int64_t stroke_rows() {
    return count_rows(connection(), "SELECT COUNT(*) FROM strokes WHERE notebook_id=?1", {fixture.notebook_id});
  }
  std::int64_t action_rows() {
    return count_rows(connection(), "SELECT COUNT(*) FROM notebook_actions WHERE notebook_id=?1",
                      {fixture.notebook_id});
  }
  SourceRevision current_source() { return store_read_current_source(connection(), fixture.notebook_id).value(); }

  // Sends one edit with a new command id and the revision of this moment. The command is thus
  // neither a repeat nor out of date, and what the test sees depends on the payload. The third
  // edit of a test carries the id "ink-3".
  Result<nlohmann::json> edit(nlohmann::json payload) {
    nlohmann::json args{{"commandId", "ink-" + std::to_string(++commands_)},
                        {"notebookId", fixture.notebook_id},
                        {"expectedRevision", revision()},
                        {"payload", std::move(payload)}};
    return apply_notebook_command(fixture.store, "apply_ink_edit", read_received_mutation(std::move(args)));
  }

  // The list is written even when empty, since an empty list is what erases everything. The stroke
  // key is left out when there is no stroke, because an explicit null is refused as invalid data.
  static nlohmann::json payload(std::optional<Stroke> stroke, std::vector<std::string> active) {
    nlohmann::json out{{"activeStrokeIds", std::move(active)}};
    if (stroke) out["addStroke"] = core::write_json_value(*stroke);
    return out;
  }

  // The ids of the strokes an answer reports as added.
  static std::vector<std::string> added_ids(const nlohmann::json& answer) {
    std::vector<std::string> ids;
    // at() throws on a missing key, so this fails the test for an answer that reports no source
    // change at all.
    for (const auto& stroke : answer.at("changes").at("source").at("addedStrokes")) {
      ids.push_back(stroke.at("id").get<std::string>());
    }
    return ids;
  }

  // Takes the kind from the undo entry of the answer. In these tests it is "stroke" for an edit
  // that carried a stroke and "erase" for one that sent just a list, even a reordered one.
  static std::string action_kind(const nlohmann::json& answer) {
    return answer.at("changes").at("editing").at("undo").at("kind").get<std::string>();
  }

  TestNotebook fixture;

 private:
  // Starts from zero in each test, as gtest makes a new fixture object for every one.
  int commands_ = 0;
};

TEST_F(InkEditTest, FirstStrokeIsStoredMadeActiveAndReported) {
  const std::int64_t start = revision();
  const Stroke stroke = make_stroke("s1", 640.0, 200.0);
  const auto answer = edit(payload(stroke, {"s1"}));
  ASSERT_TRUE(answer.has_value()) << answer.error().message;

  // One edit is one step of the revision, though it stores a stroke, sets a new active list and
  // widens the paper.
  EXPECT_EQ(revision(), start + 1);
  const auto& changes = answer->at("changes");
  // The revision is answered as what changed from the one held before.
  const auto& revision_answer = changes.at("source").at("revision");
  EXPECT_EQ(revision_answer.at("addedStrokeIds"), nlohmann::json({"s1"}));
  EXPECT_EQ(revision_answer.at("removedStrokeIds"), nlohmann::json::array());
  EXPECT_FALSE(revision_answer.contains("activeStrokeIds"));
  EXPECT_EQ(changes.at("source").at("addedStrokes"), nlohmann::json::array({core::write_json_value(stroke)}));
  // The width follows the stroke to 640; the height stays at 280 because the stroke's 200 lies
  // below it.
  EXPECT_EQ(changes.at("paperExtent"), (nlohmann::json{{"height", 280.0}, {"width", 640.0}}));
  EXPECT_EQ(action_kind(*answer), "stroke");
  EXPECT_EQ(current_source().active_stroke_ids, std::vector<std::string>{"s1"});
}

// The second edit has its own command id, so it is not answered as a replay. It is carried out and
// found to change nothing.
TEST_F(InkEditTest, ResentEditChangesNothing) {
  const auto first = edit(payload(make_stroke("s1"), {"s1"}));
  ASSERT_TRUE(first.has_value()) << first.error().message;
  const std::int64_t after_first = revision();
  const std::string source_id = current_source().id;

  // Same stroke, same list, new command id.
  const auto again = edit(payload(make_stroke("s1"), {"s1"}));
  ASSERT_TRUE(again.has_value()) << again.error().message;
  EXPECT_EQ(revision(), after_first);
  // The one action belongs to the first edit; the second adds no undo step.
  EXPECT_EQ(action_rows(), 1);
  // The keys are absent, not empty, so a reader of the answer has to test for them.
  EXPECT_FALSE(again->at("changes").contains("source"));
  EXPECT_FALSE(again->at("changes").contains("editing"));
  EXPECT_EQ(current_source().id, source_id);
}

TEST_F(InkEditTest, StrokeOutsideTheActiveListIsStillAStrokeEdit) {
  ASSERT_TRUE(edit(payload(make_stroke("s1"), {"s1"})).has_value());
  const std::string source_id = current_source().id;

  // The list sent equals the list already active, so the source revision keeps its id. The stroke
  // itself is still stored, reported as added, and stretches the paper to 900 by 300.
  const auto answer = edit(payload(make_stroke("s2", 900.0, 300.0), {"s1"}));
  ASSERT_TRUE(answer.has_value()) << answer.error().message;
  EXPECT_EQ(current_source().id, source_id);
  EXPECT_EQ(added_ids(*answer), std::vector<std::string>{"s2"});
  EXPECT_EQ(answer->at("changes").at("paperExtent"), (nlohmann::json{{"height", 300.0}, {"width", 900.0}}));
  EXPECT_EQ(action_kind(*answer), "stroke");

  // A resent stroke with a new list is a stroke edit too, though nothing new
  // is stored.
  const auto resent = edit(payload(make_stroke("s2", 900.0, 300.0), {"s2", "s1"}));
  ASSERT_TRUE(resent.has_value()) << resent.error().message;
  EXPECT_EQ(action_kind(*resent), "stroke");
  // The resent s2 added no row: s1 and s2 are all there is.
  EXPECT_EQ(stroke_rows(), 2);
}

// The order of the active strokes is part of a source revision: turning a, b into b, a makes a new
// one whose parent is the revision before.
TEST_F(InkEditTest, ReorderingOrErasingMakesANewSourceRevision) {
  ASSERT_TRUE(edit(payload(make_stroke("a"), {"a"})).has_value());
  ASSERT_TRUE(edit(payload(make_stroke("b"), {"a", "b"})).has_value());
  const SourceRevision before = current_source();

  const auto reordered = edit(payload(std::nullopt, {"b", "a"}));
  ASSERT_TRUE(reordered.has_value()) << reordered.error().message;
  EXPECT_EQ(action_kind(*reordered), "erase");
  const SourceRevision after = current_source();
  EXPECT_NE(after.id, before.id);
  EXPECT_EQ(after.parent_id, before.id);
  EXPECT_EQ(after.active_stroke_ids, (std::vector<std::string>{"b", "a"}));
  // Nothing new was stored, so the answer names no added strokes.
  EXPECT_EQ(reordered->at("changes").at("source").at("addedStrokes"), nlohmann::json::array());

  // Erasing keeps the stroke stored; listing it again brings it back.
  ASSERT_TRUE(edit(payload(std::nullopt, {"b"})).has_value());
  EXPECT_EQ(stroke_rows(), 2);
  const auto restored = edit(payload(std::nullopt, {"b", "a"}));
  ASSERT_TRUE(restored.has_value()) << restored.error().message;
  // "Added" is measured against the list active before the edit, not against what is stored.
  // Stroke a was in the table all along but missing from the list b, so it is reported again.
  EXPECT_EQ(added_ids(*restored), std::vector<std::string>{"a"});
}

// A stroke's answer says what changed, so it costs the same on a page of
// ten strokes as on one of thousands; an undo answers the list it goes back
// to whole.
TEST_F(InkEditTest, AStrokesAnswerIsTheSameSizeHoweverLongThePage) {
  // Pads the ids to one length, as in s000010 and s002000; otherwise the longer number alone would
  // make the second answer larger. The padding count is unsigned, so k must not exceed six digits.
  const auto stroke_id = [](int k) {
    std::string id = std::to_string(k);
    return "s" + std::string(6 - id.size(), '0') + id;
  };
  std::vector<std::size_t> sizes;
  for (int k = 1; k <= 2'000; ++k) {
    // Sends no list, so the request does not grow with the page either; the stroke joins the end
    // of the active list.
    auto answer = edit({{"addStroke", core::write_json_value(make_stroke(stroke_id(k)))}});
    ASSERT_TRUE(answer.has_value()) << answer.error().message;
    if (k == 10 || k == 2'000) sizes.push_back(answer->at("changes").at("source").dump().size());
  }
  EXPECT_EQ(sizes[0], sizes[1]);
  EXPECT_EQ(current_source().active_stroke_ids.size(), 2'000u);

  // An undo is a command with its own name, so it cannot go through the edit helper, which sends
  // ink edits.
  const auto undone =
      apply_notebook_command(fixture.store, "undo_edit",
                             read_received_mutation(nlohmann::json{{"commandId", "undo-1"},
                                                                  {"notebookId", fixture.notebook_id},
                                                                  {"expectedRevision", revision()},
                                                                  {"payload", nlohmann::json::object()}}));
  ASSERT_TRUE(undone.has_value()) << undone.error().message;
  // Undoing the last of 2,000 strokes goes back to 1,999, and the answer carries that list in
  // full.
  EXPECT_EQ(undone->at("changes").at("source").at("revision").at("activeStrokeIds").size(), 1'999u);
}

// The refused edits run one after another on the same notebook, and the state is compared once at
// the end. Each new stroke has an id of its own, so one left behind by a case would raise the row
// count.
TEST_F(InkEditTest, RefusedEditsLeaveNothingBehind) {
  ASSERT_TRUE(edit(payload(make_stroke("s1"), {"s1"})).has_value());
  const std::int64_t start = revision();
  const std::string source_id = current_source().id;
  const std::string other = testing::add_test_notebook(fixture.store);
  ASSERT_TRUE(store_save_pen_stroke(connection(), other, make_stroke("theirs")));

  Stroke moved = make_stroke("s1");
  // Moves y from 0 to 0.25, inside the surface, so the stroke is valid and fails for differing
  // from the stored s1.
  moved.samples[0].y += 0.25;
  Stroke bad_samples = make_stroke("s3");
  bad_samples.samples[0].pressure = 1.01;
  nlohmann::json extra_key = payload(make_stroke("s4"), {"s1"});
  extra_key["addStroke"]["colour"] = "red";
  nlohmann::json null_stroke{{"addStroke", nullptr}, {"activeStrokeIds", {"s1"}}};

  struct Case {
    const char* name;
    nlohmann::json payload;
    std::string_view code;
    std::string_view message;
  };
  // An array as payload counts as an edit without a list, hence kNoActiveList and not
  // kInvalidData.
  const Case cases[] = {
      {"moved sample", payload(moved, {"s1"}), "immutable_stroke", kImmutable},
      {"null stroke", null_stroke, "invalid_data", kInvalidData},
      {"unknown stroke key", extra_key, "invalid_data", kInvalidData},
      {"bad sample", payload(bad_samples, {"s1", "s3"}), "invalid_request", kBadSamples},
      // The new stroke is written before the list fails; it must not stay.
      {"bad id to remove",
       nlohmann::json{{"addStroke", core::write_json_value(make_stroke("s5"))}, {"removeStrokeIds", {"s 1"}}},
       "invalid_request", kInvalidId},
      {"payload not an object", nlohmann::json::array(), "invalid_request", kNoActiveList},
      {"list not texts", nlohmann::json{{"activeStrokeIds", {"s1", 2}}}, "invalid_data", kInvalidData},
      {"twice", payload(make_stroke("s6"), {"s6", "s1", "s6"}), "invalid_request", kTwice},
      {"other notebook's stroke", payload(make_stroke("s7"), {"s7", "theirs"}), "invalid_request", kForeign},
      {"id with a space", payload(std::nullopt, {"s 1"}), "invalid_request", kInvalidId},
  };
  for (const auto& c : cases) {
    const auto result = edit(c.payload);
    ASSERT_FALSE(result.has_value()) << c.name;
    expect_error(result.error(), c.code, c.message);
  }
  EXPECT_EQ(revision(), start);
  // Just s1 is left. The stroke "theirs" belongs to the other notebook and is not counted here.
  EXPECT_EQ(stroke_rows(), 1);
  EXPECT_EQ(current_source().id, source_id);
  EXPECT_EQ(store_read_stroke(connection(), "strokes", fixture.notebook_id, "s1"), make_stroke("s1"));
  EXPECT_EQ(paper_extent(fixture), (Surface{300.0, 280.0}));
}

// Current mathematics and a current draft with the given origins, written
// straight into their tables.
void set_current_input(TestNotebook& fixture, const InputOrigin& origin) {
  // The assertions below return from this helper and not from the calling test, which would go on
  // with input half set up. The statements leave the notebook's revision alone.
  auto& connection = fixture.connection();
  const std::string& notebook = fixture.notebook_id;
  // The origin is stored twice, in its own row for the mathematics and inside the draft, so that
  // both halves of the input agree on where they came from.
  const std::string origin_text = wire_write_input_origin_json(origin).value();
  ASSERT_TRUE(store_execute(connection, "INSERT INTO mathematics VALUES('m1',?1,'{}',1)", {notebook}));
  ASSERT_TRUE(store_execute(connection, "INSERT INTO math_input_origins VALUES('m1',?1,?2)", {notebook, origin_text}));
  ASSERT_TRUE(store_execute(connection, "UPDATE notebooks SET current_math_id='m1' WHERE id=?1", {notebook}));

  const DraftVersion current = store_read_current_draft(connection, notebook).value();
  // Takes the present draft as parent, which keeps the chain of versions whole. The text is not
  // empty, so a later reset to empty text can be seen.
  const DraftVersion draft{"d-ink", notebook, current.id, "x^2", origin};
  ASSERT_TRUE(store_execute(connection, "INSERT INTO draft_versions VALUES(?1,?2,?3,?4,1)",
                            {draft.id, notebook, current.id, wire_write_draft_version_json(draft).value()}));
  ASSERT_TRUE(store_execute(connection, "UPDATE current_drafts SET draft_id=?1 WHERE notebook_id=?2",
                            {draft.id, notebook}));
}

// Two layers: the outer value() throws if the query fails, while the inner optional is empty when
// the column is NULL, meaning no current mathematics.
std::optional<std::string> current_math_id(TestNotebook& fixture) {
  return store_query_value<std::optional<std::string>>(fixture.connection(),
                                                       "SELECT current_math_id FROM notebooks WHERE id=?1",
                                                       {fixture.notebook_id})
      .value();
}

TEST_F(InkEditTest, ErasingTheLastStrokeDetachesInkInput) {
  ASSERT_TRUE(edit(payload(make_stroke("s1"), {"s1"})).has_value());
  // The ink origin must name a source that exists, so a stroke is drawn first and the id of the
  // resulting revision taken.
  const std::string source_id = current_source().id;
  set_current_input(fixture, InputOrigin{input_origin::Ink{source_id, std::nullopt, false}});

  const auto erased = edit(payload(std::nullopt, {}));
  ASSERT_TRUE(erased.has_value()) << erased.error().message;
  EXPECT_EQ(action_kind(*erased), "erase");
  // Detaching clears the notebook's pointer; the mathematics row itself stays, as the count below
  // shows.
  EXPECT_EQ(current_math_id(fixture), std::nullopt);
  EXPECT_EQ(count_rows(connection(), "SELECT COUNT(*) FROM mathematics WHERE id='m1'", {}), 1);
  const DraftVersion draft = store_read_current_draft(connection(), fixture.notebook_id).value();
  // The old draft is not rewritten. A new version with empty text and a typed origin follows it as
  // its child.
  EXPECT_NE(draft.id, "d-ink");
  EXPECT_EQ(draft.parent_id, "d-ink");
  EXPECT_EQ(draft.text, "");
  EXPECT_EQ(draft.origin, InputOrigin{input_origin::Typed{}});
  EXPECT_EQ(erased->at("changes").at("draft").at("id"), draft.id);
}

// The same steps as with ink input, differing in the origin alone: typed input does not depend on
// strokes and stays current.
TEST_F(InkEditTest, TypedInputSurvivesErasingTheLastStroke) {
  ASSERT_TRUE(edit(payload(make_stroke("s1"), {"s1"})).has_value());
  set_current_input(fixture, InputOrigin{input_origin::Typed{}});

  const auto erased = edit(payload(std::nullopt, {}));
  ASSERT_TRUE(erased.has_value()) << erased.error().message;
  EXPECT_EQ(current_math_id(fixture), "m1");
  EXPECT_EQ(store_read_current_draft(connection(), fixture.notebook_id)->id, "d-ink");
}

TEST_F(InkEditTest, InkInputStaysWhileStrokesRemain) {
  ASSERT_TRUE(edit(payload(make_stroke("a"), {"a"})).has_value());
  ASSERT_TRUE(edit(payload(make_stroke("b"), {"a", "b"})).has_value());
  set_current_input(fixture, InputOrigin{input_origin::Ink{current_source().id, std::nullopt, true}});

  // Erasing a makes a new source revision, so the origin now names an older one. The input stays
  // all the same: in these tests it is an empty list that detaches it, not a changed source.
  ASSERT_TRUE(edit(payload(std::nullopt, {"b"})).has_value());
  EXPECT_EQ(current_math_id(fixture), "m1");
  EXPECT_EQ(store_read_current_draft(connection(), fixture.notebook_id)->id, "d-ink");
}

// Edits that name only their change, undone and redone, against the list the
// whole-list edits of before kept: the same active strokes at every step.
TEST_F(InkEditTest, ChangeEditsUndoAndRedoLikeWholeLists) {
  // The list the store should hold after the latest edit, changed by hand before each command is
  // sent.
  std::vector<std::string> model;
  std::vector<std::vector<std::string>> history{model};  // the list after each undoable edit
  // Pairs each source revision with the list it must read back as, beginning with the revision the
  // notebook starts from.
  std::vector<std::pair<std::string, std::vector<std::string>>> made{{current_source().id, model}};
  // The position in history that is current: undo moves it down, redo up, without touching the
  // entries.
  std::size_t at = 0;
  auto expect_model = [&](const char* step) {
    EXPECT_EQ(current_source().active_stroke_ids, history[at]) << step;
  };
  // The list the window makes of an answer: a whole list, or the change
  // applied to the list it held.
  auto answered_list = [](std::vector<std::string> held, const nlohmann::json& revision) {
    if (revision.contains("activeStrokeIds")) return revision.at("activeStrokeIds").get<std::vector<std::string>>();
    const auto removed = revision.at("removedStrokeIds").get<std::vector<std::string>>();
    // Removals come before additions. In the other order, a stroke both taken out and sent again
    // would vanish from the list.
    std::erase_if(held, [&](const std::string& id) { return std::ranges::find(removed, id) != removed.end(); });
    for (const auto& id : revision.at("addedStrokeIds")) held.push_back(id.get<std::string>());
    return held;
  };
  // Takes the answer of an edit already applied, with model already updated. Its assertion leaves
  // only this lambda, so a refused edit is reported but does not stop the test.
  auto record = [&](const Result<nlohmann::json>& answer, const char* step) {
    ASSERT_TRUE(answer.has_value()) << step << ": " << answer.error().message;
    // Copied before history changes, since the answer describes a change from the list held until
    // now.
    const std::vector<std::string> held = history[at];
    // Drops the entries beyond the current one: an edit after an undo gives up the steps that
    // could have been redone. The list of revisions made is not cut, because those revisions stay
    // stored.
    history.resize(at + 1);
    history.push_back(model);
    made.emplace_back(current_source().id, model);
    ++at;
    EXPECT_EQ(answered_list(held, answer->at("changes").at("source").at("revision")), model) << step;
    expect_model(step);
  };
  auto command = [&](std::string_view name) {
    // A random id cannot meet the numbered ids that the edit helper hands out.
    nlohmann::json args{{"commandId", new_uuid_text()},
                        {"notebookId", fixture.notebook_id},
                        {"expectedRevision", revision()},
                        {"payload", nlohmann::json::object()}};
    return apply_notebook_command(fixture.store, name, read_received_mutation(std::move(args)));
  };

  for (const char* id : {"a", "b", "c", "d", "e"}) {
    model.push_back(id);
    // With no list in the payload, the new stroke goes to the end of the active ones, as push_back
    // does to the model.
    record(edit({{"addStroke", core::write_json_value(make_stroke(id))}}), id);
  }
  // Leaves a, c, e; the strokes that remain keep their order.
  std::erase_if(model, [](const std::string& id) { return id == "b" || id == "d"; });
  // An id that is not active changes nothing.
  record(edit({{"removeStrokeIds", {"b", "d", "zz"}}}), "erase b and d");
  model.push_back("f");
  record(edit({{"addStroke", core::write_json_value(make_stroke("f"))}}), "f");
  // A whole list from an older window still sets the list as given, order included.
  model = {"f", "a", "b"};
  record(edit(payload(std::nullopt, model)), "whole list");
  model.push_back("g");
  record(edit({{"addStroke", core::write_json_value(make_stroke("g"))}}), "g");

  // Nine edits have been recorded, so the position goes from 9 down to 6, the list a, c, e. The
  // undone steps include the whole-list edit, so the way back crosses both forms of edit.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(command("undo_edit").has_value());
    --at;
    expect_model("undo");
  }
  // Returns to position 7, the list a, c, e, f.
  ASSERT_TRUE(command("redo_edit").has_value());
  ++at;
  expect_model("redo");
  // A new stroke after an undo grows from the revision undone to.
  model = history[at];
  // Gives a, c, e, f, h. The abandoned lists with b and g must not come back.
  model.push_back("h");
  record(edit({{"addStroke", core::write_json_value(make_stroke("h"))}}), "h after undo");
  model.clear();
  // The model is already empty, but history still holds the five ids of the current list, and
  // these are what is sent for removal.
  record(edit({{"removeStrokeIds", history[at]}}), "erase all");

  // Every revision read back with nothing kept from earlier reads (a script
  // drops what the connection keeps).
  ASSERT_TRUE(store_execute_batch(connection(), "SELECT 1;").has_value());
  // Covers the starting revision and the eleven recorded edits, among them the two that undo left
  // off the current line.
  for (const auto& [id, list] : made) {
    auto read = store_read_source_revision(connection(), "sources", fixture.notebook_id, id);
    ASSERT_TRUE(read.has_value()) << read.error().message;
    EXPECT_EQ(read->active_stroke_ids, list);
  }
}

// A change that names ids to remove passes the same checks as a whole list: readable as texts,
// valid ids, no id twice. An edit naming neither a stroke nor a list nor a removal is refused.
TEST_F(InkEditTest, ChangeEditsAreCheckedLikeWholeLists) {
  ASSERT_TRUE(edit(payload(make_stroke("s1"), {"s1"})).has_value());
  const std::string source_id = current_source().id;
  struct Case {
    nlohmann::json payload;
    std::string_view code;
    std::string_view message;
  };
  const Case cases[] = {
      {{{"removeStrokeIds", "s1"}}, "invalid_data", kInvalidData},
      {{{"removeStrokeIds", {"s1", 3}}}, "invalid_data", kInvalidData},
      {{{"removeStrokeIds", {"s 1"}}}, "invalid_request", kInvalidId},
      {{{"removeStrokeIds", {"s1", "s1"}}}, "invalid_request", kTwice},
      {nlohmann::json::object(), "invalid_request", kNoActiveList},
  };
  for (const Case& c : cases) {
    const auto answer = edit(c.payload);
    ASSERT_FALSE(answer.has_value()) << c.payload.dump();
    expect_error(answer.error(), c.code, c.message);
  }
  EXPECT_EQ(current_source().id, source_id);
  // Erasing what is not active, or resending an active stroke, makes nothing.
  const std::int64_t start = revision();
  // Success is all that is asserted here; that nothing happened is seen from the revision and
  // action counts below.
  ASSERT_TRUE(edit({{"removeStrokeIds", {"other"}}}).has_value());
  ASSERT_TRUE(edit({{"addStroke", core::write_json_value(make_stroke("s1"))}}).has_value());
  // The last stroke taken out and sent again lands where it was.
  ASSERT_TRUE(
      edit({{"addStroke", core::write_json_value(make_stroke("s1"))}, {"removeStrokeIds", {"s1"}}}).has_value());
  EXPECT_EQ(revision(), start);
  // The single action is that of the first edit in this test.
  EXPECT_EQ(action_rows(), 1);

  // A change edit sent again under its command id answers what it answered
  // first, its list rebuilt from the stored change.
  ASSERT_TRUE(edit(payload(make_stroke("s2"), {"s1", "s2"})).has_value());
  // Built by hand because the same command id has to be sent twice, which the edit helper never
  // does. The expected revision is fixed here as well, so it is out of date at the second sending,
  // and the repeat must still be answered.
  nlohmann::json args{{"commandId", "ink-replayed"},
                      {"notebookId", fixture.notebook_id},
                      {"expectedRevision", revision()},
                      {"payload", {{"addStroke", core::write_json_value(make_stroke("s3"))}}}};
  const auto first = apply_notebook_command(fixture.store, "apply_ink_edit", read_received_mutation(args));
  ASSERT_TRUE(first.has_value()) << first.error().message;
  EXPECT_EQ(current_source().active_stroke_ids, (std::vector<std::string>{"s1", "s2", "s3"}));
  const auto again = apply_notebook_command(fixture.store, "apply_ink_edit", read_received_mutation(args));
  ASSERT_TRUE(again.has_value()) << again.error().message;
  // Compares the written text, so the repeated answer must match the first in every field.
  EXPECT_EQ(again->dump(), first->dump());
}

}  // namespace
}  // namespace kelvra::app::ink_test
