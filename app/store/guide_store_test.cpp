/*
 * Runs the guide operations of the notebook store against a fresh TestNotebook in each test and
 * checks their answers, their error codes with exact wording, and the rows they leave. The first
 * tests insert request and attempt rows directly with add_guide, which lets them set up states
 * such as a missing result or a damaged record. The GuideOutcomeTest cases instead admit a pending
 * request through the start_guide command, because finishing needs the tutor message that comes
 * with it. Their helpers all read through the fixture's current request_id, so replacing that id
 * points them at another request. The last test puts a mathematics row in place first, since
 * applying a case depends on the notebook's current revision.
 */
#include "app/store/guide_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/json/guide_json.h"
#include "app/json/received_command.h"
#include "app/json/tutor_json.h"
#include "app/store/command_applier.h"
#include "app/store/drafts.h"
#include "app/store/page_store.h"
#include "app/store/record_readers.h"
#include "app/store/requests.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/page_store_records.h"
#include "core/json/codec_value.h"
#include "core/json/format.h"

namespace kelvra::app::guide_store_test {
namespace {

using testing::TestNotebook;

// One wording covers the different ways a guide can be stale: no current mathematics, a current
// revision that moved on, or an anchor made for another revision.
constexpr std::string_view kStaleGuide =
    "This guide belongs to earlier mathematics. Return to the notebook to request a guide for the current state.";
// Expected both for a guide of another notebook and for an id that names no guide at all, so the
// answer does not tell the two apart.
constexpr std::string_view kNotThisNotebook = "This guide does not belong to the notebook.";

// Compares the whole message as well as the code, so a change of wording in the store fails these
// tests. The checks are EXPECT, so a wrong code still lets the message be reported too.
void expect_error(const AppError& error, std::string_view code, std::string_view message) {
  EXPECT_EQ(error.code, code);
  EXPECT_EQ(error.message, message);
}

// A checked guide with three cases and two steps. Step s2 names its cases as c2, c1 while the
// guide holds them as c1, c2; that reversal lets a test see whose order an answer follows. Case c2
// sits at index 2 because the case `current` comes first.
ResolvedGuide sample_guide() {
  // Only the step id and its case ids vary; the rest is fixed filler, so two steps differ in
  // nothing else.
  const auto step = [](std::string id, std::vector<std::string> case_ids) {
    return GuideStep{std::move(id), "Step", "Explain.", Operation{"rule", 1, std::move(case_ids), nullptr},
                     "forms",       {},     "ready",    std::nullopt};
  };
  return ResolvedGuide{ProfileId{"polynomial-guide-v1", 1},
                       1,
                       "Vertex form",
                       "checked",
                       {GuideCase{"current", "now", nlohmann::json{{"n", 0}}, std::nullopt},
                        GuideCase{"c1", "a = 1", nlohmann::json{{"n", 1}}, std::nullopt},
                        GuideCase{"c2", "a = 2", nlohmann::json{{"n", 2}}, std::nullopt}},
                       {step("s1", {"current"}), step("s2", {"c2", "c1"})},
                       nlohmann::json::object()};
}

// The parts of a stored guide that tests vary; the defaults describe a completed, checked guide
// anchored to m1. Designated initializers must follow the order of these fields, so moving a field
// breaks callers that name several, such as status, metadata, result and raw_response.
struct GuideRow {
  // Goes into the anchor only. The result keeps the profile set in sample_guide, so the two differ
  // when a test overrides this one.
  std::string profile = "polynomial-guide-v1";
  std::string anchor_math = "m1";
  std::string status = "complete";
  std::optional<std::string> metadata = std::nullopt;
  // With no value here the attempt's result column is left NULL, which stands for a guide that was
  // not prepared.
  std::optional<ResolvedGuide> result = sample_guide();
  std::string raw_response = "{\"plan\":1}";
};

// A guide request and its attempt row, as starting and finishing a guide
// leave them.
std::string add_guide(TestNotebook& fixture, const GuideRow& row = {}) {
  // The same id keys the request and the attempt; that shared id is what joins the two rows when
  // an attempt is read.
  const std::string id = new_uuid_text();
  // The stored object leaves out rawResponse, result, status, terminalReason and diagnostic. When
  // a test finds them in an answer, they were taken from the columns and the request row. The
  // revision m1 is only named here; no mathematics row is created for it.
  const nlohmann::json data{
      {"anchor",
       {{"mathRevisionId", row.anchor_math},
        {"profile", {{"id", row.profile}, {"version", 1}}},
        {"snapshot", nullptr},
        {"sourceOrigin", {{"kind", "typed"}}},
        {"sourceRevisionId", "s0"}}},
      {"id", id},
      {"notebookId", fixture.notebook_id},
      {"question", "Why?"},
      {"questionDraftVersionId", "q0"},
      {"retryOf", nullptr}};
  auto& connection = fixture.connection();
  testing::must(store_execute(connection, "INSERT INTO requests VALUES(?1,?2,'guide',NULL,NULL,NULL,?3,?4)",
                              {id, fixture.notebook_id, row.status, row.metadata})
                    .has_value());
  std::optional<std::string> result;
  // Written in the wire form the store reads back, so reading the attempt can be compared with the
  // same ResolvedGuide.
  if (row.result) result = wire_write_resolved_guide_json(*row.result).value();
  testing::must(store_execute(connection, "INSERT INTO guide_attempts VALUES(?1,?2,?3,?4,?5)",
                              {id, fixture.notebook_id, core::print_json_value(data), row.raw_response, result})
                    .has_value());
  return id;
}

TEST(GuideStoreTest, AttemptJoinsItsRequest) {
  TestNotebook fixture;
  // The metadata's `error` member is what comes back as the attempt's diagnostic, and its
  // `terminalReason` is passed on unchanged for a completed request.
  const auto done = add_guide(fixture, {.metadata = R"({"terminalReason":"completed","error":{"code":"x"}})"});
  // The metadata claims `completed` on purpose: for an interrupted request the status wins, and
  // the reason read back is `app_stopped`.
  const auto stopped = add_guide(fixture, {.status = "interrupted",
                                           .metadata = R"({"terminalReason":"completed"})",
                                           .result = std::nullopt,
                                           .raw_response = ""});

  const auto attempt = store_read_guide_attempt(fixture.connection(), fixture.notebook_id, done).value();
  EXPECT_EQ(attempt["id"], done);
  EXPECT_EQ(attempt["question"], "Why?");
  EXPECT_EQ(attempt["rawResponse"], "{\"plan\":1}");
  EXPECT_EQ(attempt["result"], core::write_json_value(sample_guide()));
  EXPECT_EQ(attempt["status"], "complete");
  EXPECT_EQ(attempt["terminalReason"], "completed");
  EXPECT_EQ(attempt["diagnostic"], (nlohmann::json{{"code", "x"}}));

  const auto interrupted = store_read_guide_attempt(fixture.connection(), fixture.notebook_id, stopped).value();
  EXPECT_EQ(interrupted["terminalReason"], "app_stopped");
  EXPECT_EQ(interrupted["result"], nullptr);
  EXPECT_EQ(interrupted["rawResponse"], "");
  EXPECT_EQ(interrupted["diagnostic"], nullptr);

  // This notebook lives in the same store as the guide, so the refusal comes from the notebook id
  // and not from the guide being absent.
  const auto other = testing::add_test_notebook(fixture.store);
  expect_error(store_read_guide_attempt(fixture.connection(), other, done).error(), "not_found", kNotThisNotebook);
}

TEST(GuideStoreTest, StoredAttemptThatIsNotAnObjectIsInvalidData) {
  TestNotebook fixture;
  const auto id = add_guide(fixture);
  // The replacement is well-formed JSON, an array where an object is needed, so this covers the
  // check of the value's shape and not a parse failure.
  ASSERT_TRUE(store_execute(fixture.connection(), "UPDATE guide_attempts SET data='[1]' WHERE id=?1", {id}));
  EXPECT_EQ(store_read_guide_attempt(fixture.connection(), fixture.notebook_id, id).error().code, "invalid_data");
}

TEST(GuideStoreTest, AnchorMustMatchExpectedAndCurrentRevision) {
  TestNotebook fixture;
  const auto guide = add_guide(fixture);
  struct Case {
    const char* name;
    nlohmann::json payload;
    std::optional<std::string> current;
    std::string_view code;  // empty: passes
    std::string_view message;
  };
  // The order of checks shows in the refusals. The unknown guide is sent without an expected id
  // and still answers not_found, so the guide is looked up before expectedMathRevisionId is
  // required. In `anchor elsewhere` the expected and current ids agree on m2, and only the guide's
  // anchor, m1, refuses.
  const Case cases[] = {
      {"fits", {{"guideId", guide}, {"expectedMathRevisionId", "m1"}}, "m1", "", ""},
      {"no current mathematics", {{"guideId", guide}, {"expectedMathRevisionId", "m1"}}, {}, "stale_guide",
       kStaleGuide},
      {"current moved on", {{"guideId", guide}, {"expectedMathRevisionId", "m1"}}, "m2", "stale_guide", kStaleGuide},
      {"anchor elsewhere", {{"guideId", guide}, {"expectedMathRevisionId", "m2"}}, "m2", "stale_guide", kStaleGuide},
      {"no guide id", {{"expectedMathRevisionId", "m1"}}, "m1", "invalid_request", "Missing guideId."},
      {"unknown guide before expected id", {{"guideId", "nope"}}, "m1", "not_found", kNotThisNotebook},
      {"no expected id", {{"guideId", guide}}, "m1", "invalid_request", "Missing expectedMathRevisionId."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto checked = store_check_guide_anchor(fixture.connection(), fixture.notebook_id,
                                                  read_guide_case_request(c.payload), c.current);
    // An empty code marks the one row that must pass; the others must fail with exactly the given
    // code and message.
    if (c.code.empty()) {
      EXPECT_TRUE(checked.has_value());
    } else {
      ASSERT_FALSE(checked.has_value());
      expect_error(checked.error(), c.code, c.message);
    }
  }
}

TEST(GuideStoreTest, GuideStepResolvesToItsCasesAndAnchor) {
  TestNotebook fixture;
  const auto polynomial = add_guide(fixture);
  // Only the anchor takes this profile. The question asked of this guide also uses the other step,
  // s1, whose single case is the notebook's current one.
  const auto scalar = add_guide(fixture, {.profile = "scalar-algebra-v1"});
  const QuestionContext step_two{question_context::GuideStep{polynomial, "s2"}};

  const auto resolved = store_resolve_guide_step(fixture.connection(), fixture.notebook_id, step_two).value();
  ASSERT_TRUE(resolved.has_value());
  const auto guide = sample_guide();
  // The guide's case order, not the step's.
  EXPECT_EQ((*resolved)["cases"], nlohmann::json::array({wire_write_guide_case_value(guide.cases[1]),
                                                          wire_write_guide_case_value(guide.cases[2])}));
  EXPECT_EQ((*resolved)["guideTitle"], "Vertex form");
  // The answer names the anchor's revision for this step, whereas the question about s1 of the
  // scalar guide below gets null.
  EXPECT_EQ((*resolved)["mathematicalRevisionId"], "m1");
  EXPECT_EQ((*resolved)["profile"], wire_write_profile_id_value(guide.profile));
  // The context is echoed in its wire form, so the answer carries which guide and step it was
  // built for.
  EXPECT_EQ((*resolved)["questionContext"], wire_write_question_context_value(step_two));
  EXPECT_EQ((*resolved)["sourceOrigin"], (nlohmann::json{{"kind", "typed"}}));
  EXPECT_EQ((*resolved)["step"], wire_write_guide_step_value(guide.steps[1]));

  const auto current_only =
      store_resolve_guide_step(fixture.connection(), fixture.notebook_id,
                               question_context::GuideStep{scalar, "s1"})
          .value();
  EXPECT_EQ((*current_only)["cases"], nlohmann::json::array({wire_write_guide_case_value(guide.cases[0])}));
  EXPECT_EQ((*current_only)["mathematicalRevisionId"], nullptr);

  // A question about the current mathematics needs no extra object, so the call succeeds with an
  // empty optional and not with an error.
  EXPECT_EQ(store_resolve_guide_step(fixture.connection(), fixture.notebook_id, question_context::Current{}).value(),
            std::nullopt);
}

TEST(GuideStoreTest, GuideStepRefusals) {
  TestNotebook fixture;
  const auto ready = add_guide(fixture);
  // No result at all and a result that cannot be read are refused alike: both mean the guide has
  // no steps to ask about.
  const auto unchecked = add_guide(fixture, {.result = std::nullopt});
  const auto unreadable = add_guide(fixture);
  // Valid JSON whose title is a number, so it parses but cannot be read as a guide.
  ASSERT_TRUE(store_execute(fixture.connection(), "UPDATE guide_attempts SET result='{\"title\":1}' WHERE id=?1",
                            {unreadable}));
  struct Case {
    std::string guide_id;
    std::string step_id;
    std::string_view code;
    std::string_view message;
  };
  const Case cases[] = {
      {ready, "s9", "not_found", "This step does not belong to the guide."},
      {unchecked, "s1", "guide_unavailable", "This guide has no prepared steps."},
      {unreadable, "s1", "guide_unavailable", "This guide has no prepared steps."},
      {"nope", "s1", "not_found", kNotThisNotebook},
  };
  for (const auto& c : cases) {
    // Names step and guide in a failure, since three of the four rows ask for the same step s1.
    SCOPED_TRACE(c.step_id + " of " + c.guide_id);
    const auto resolved = store_resolve_guide_step(fixture.connection(), fixture.notebook_id,
                                                   question_context::GuideStep{c.guide_id, c.step_id});
    ASSERT_FALSE(resolved.has_value());
    expect_error(resolved.error(), c.code, c.message);
  }
}

TEST(GuideStoreTest, SourceReadingQuestionChecksItsPassages) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const auto page = testing::add_test_page(connection, fixture.notebook_id);
  const auto reading =
      store_save_page_reading(connection, fixture.notebook_id, page.version.id, "$x$ and $y$", std::nullopt, false, 1)
          .value();
  // Offsets count from 0 and the end is exclusive. In the eleven characters of `$x$ and $y$`, 0 to
  // 3 covers `$x$` and 8 to 11 covers `$y$`.
  const QuestionContext about_reading{question_context::SourceReading{
      {{page.version.id, reading.id, 0, 3}, {page.version.id, reading.id, 8, 11}}}};
  const auto resolved = store_resolve_guide_step(connection, fixture.notebook_id, about_reading).value();
  ASSERT_TRUE(resolved.has_value());
  // The dollar signs are gone and the two passages are joined by a blank line, in the order they
  // were given.
  EXPECT_EQ((*resolved)["facts"]["reading"], "x\n\ny");
  EXPECT_EQ((*resolved)["facts"]["interpretationState"], "source-reading");
  EXPECT_EQ((*resolved)["mathematicalRevisionId"], nullptr);

  // The reading has 11 characters, so an end of 12 lies one past the last allowed end and the
  // passage is refused instead of being cut short.
  const QuestionContext mismatched{question_context::SourceReading{{{page.version.id, reading.id, 0, 12}}}};
  EXPECT_EQ(store_resolve_guide_step(connection, fixture.notebook_id, mismatched).error().message,
            "The passage does not match its saved reading.");

  // Twenty passages of 1,601 characters join to 32,058 characters.
  const auto long_reading = store_save_page_reading(connection, fixture.notebook_id, page.version.id,
                                                    std::string(1601, 'x'), std::nullopt, false, 1)
                                .value();
  // Repeating one passage is allowed, so the refusal is for the joined length: 20 times 1,601 is
  // 32,020, and the 19 blank-line joins of two characters add 38.
  const QuestionContext too_long{question_context::SourceReading{
      std::vector<PagePassage>(20, PagePassage{page.version.id, long_reading.id, 0, 1601})}};
  expect_error(store_resolve_guide_step(connection, fixture.notebook_id, too_long).error(), "context_limit",
               "Select a shorter passage for this question.");
}

TEST(GuideStoreTest, PositionIsCheckedAndReplaced) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  const auto guide = add_guide(fixture);
  // A notebook without a stored position answers JSON null as a success, so callers need no error
  // path for it.
  EXPECT_EQ(store_read_guide_position(connection, fixture.notebook_id).value(), nullptr);

  struct Case {
    nlohmann::json payload;
    std::string_view code;
    std::string_view message;
  };
  // `open` has to be a JSON boolean: the string "true" is refused with the same message as a
  // missing member. The unknown step s9 is refused too, so a stored position names a step that
  // resolved when it was set.
  const Case refusals[] = {
      {{{"stepId", "s1"}, {"open", true}}, "invalid_request", "Missing guideId."},
      {{{"guideId", guide}, {"open", true}}, "invalid_request", "Missing stepId."},
      {{{"guideId", guide}, {"stepId", "s9"}, {"open", true}}, "not_found", "This step does not belong to the guide."},
      {{{"guideId", guide}, {"stepId", "s1"}, {"open", "true"}}, "invalid_request",
       "Choose whether the guide is open."},
      {{{"guideId", guide}, {"stepId", "s1"}}, "invalid_request", "Choose whether the guide is open."},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(core::print_json_value(c.payload));
    expect_error(store_set_guide_position(connection, fixture.notebook_id, read_guide_case_request(c.payload)).error(),
                 c.code, c.message);
  }

  // The unknown member `extra` does not make the payload fail; the position is built from the
  // three known members alone.
  ASSERT_TRUE(store_set_guide_position(
      connection, fixture.notebook_id,
      read_guide_case_request({{"guideId", guide}, {"stepId", "s1"}, {"open", true}, {"extra", 1}})));
  // The second position replaces the first. It also closes the guide, which shows that `open`
  // false is a value to store and not a request to remove the row.
  ASSERT_TRUE(
      store_set_guide_position(connection, fixture.notebook_id,
                               read_guide_case_request({{"guideId", guide}, {"stepId", "s2"}, {"open", false}})));
  // Compared as text, which fixes the stored form too: no spaces, and members in the order
  // guideId, open, stepId.
  EXPECT_EQ(store_query_value<std::string>(connection, "SELECT data FROM guide_positions WHERE notebook_id=?1",
                                           {fixture.notebook_id})
                .value(),
            R"({"guideId":")" + guide + R"(","open":false,"stepId":"s2"})");
  // Counts the whole table, so a second row left behind by the replacement would show.
  EXPECT_EQ(store_query_value<std::int64_t>(connection, "SELECT COUNT(*) FROM guide_positions").value(), 1);
  EXPECT_EQ(store_read_guide_position(connection, fixture.notebook_id).value(),
            (nlohmann::json{{"guideId", guide}, {"open", false}, {"stepId", "s2"}}));
}

TEST(GuideStoreTest, SummariesSkipMessagesWithoutAGuide) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  // Here `error` is a plain string, while the joined attempt above had an object; the diagnostic
  // is passed on in whichever form it was stored.
  const auto guide = add_guide(fixture, {.metadata = R"({"error":"late"})"});
  // The lambda returns nothing because ASSERT_TRUE leaves the enclosing function with a bare
  // return.
  const auto add_message = [&](const std::string& id, const std::string& request, const char* role) {
    ASSERT_TRUE(store_execute(connection, "INSERT INTO messages VALUES(?1,?2,NULL,?3,?4,1)",
                              {id, fixture.notebook_id, request, std::string(R"({"role":")") + role + "\"}"}));
  };
  // The user's question and the tutor's answer carry the same request id, yet the guide must be
  // listed once when both message ids are asked for.
  add_message("asked", guide, "user");
  add_message("answered", guide, "tutor");
  add_message("chat", "other-request", "tutor");

  // `chat` belongs to a request without a guide and `missing` has no row; both are passed over
  // without an error, so the answer can be shorter than the list of ids.
  const auto summaries =
      store_list_guide_summaries(connection, fixture.notebook_id, {"asked", "answered", "chat", "missing"}).value();
  EXPECT_EQ(summaries, nlohmann::json::array({{{"checkStatus", "checked"},
                                               {"diagnostic", "late"},
                                               {"id", guide},
                                               {"mathRevisionId", "m1"},
                                               {"status", "complete"},
                                               {"title", "Vertex form"}}}));
}

TEST(GuideStoreTest, ExportAddsTheFourGuideArrays) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  nlohmann::json empty = nlohmann::json::object();
  // The four arrays are added even when the notebook has nothing to put in them, so a reader of
  // the state can rely on the members being there.
  ASSERT_TRUE(store_export_guides(connection, fixture.notebook_id, empty));
  EXPECT_EQ(empty, (nlohmann::json{{"guideMessageContexts", nlohmann::json::array()},
                                   {"guidePositions", nlohmann::json::array()},
                                   {"guides", nlohmann::json::array()},
                                   {"questionContexts", nlohmann::json::array()}}));

  const auto guide = add_guide(fixture, {.result = std::nullopt});
  nlohmann::json state = nlohmann::json::object();
  ASSERT_TRUE(store_export_guides(connection, fixture.notebook_id, state));
  ASSERT_EQ(state["guides"].size(), 1U);
  // The export keeps the attempt as an object of its own, with the raw text and the result beside
  // it, unlike store_read_guide_attempt, which sets them inside the attempt.
  EXPECT_EQ(state["guides"][0]["attempt"]["id"], guide);
  EXPECT_EQ(state["guides"][0]["rawResponse"], "{\"plan\":1}");
  EXPECT_EQ(state["guides"][0]["result"], nullptr);
}

// A draft's context as the tutor is given it: read from the store, then
// built from the records.
Result<std::optional<nlohmann::json>> resolve_draft_context(StoreConnection& connection, std::string_view notebook_id,
                                                            std::string_view draft_id) {
  auto draft = store_read_question_draft_records(connection, notebook_id, draft_id);
  // The error is moved into a new Result because the two Result types differ in their value; its
  // code and message reach the caller unchanged.
  if (!draft) return std::unexpected(std::move(draft.error()));
  // The records are handed over by move, while the context stays in `draft` and is only read.
  return build_question_object(std::move(draft->records), draft->context);
}

TEST(GuideStoreTest, AQuestionDraftResolvesTheGuideStepItsContextNames) {
  TestNotebook fixture;
  TestNotebook other;
  const auto guide = add_guide(fixture);
  auto& connection = fixture.connection();
  const QuestionContext step_two{question_context::GuideStep{guide, "s2"}};
  // The number is the argument that start_guide below fills with the notebook's revision; it goes
  // from 2 here to 3 for the second draft, so adding a save between them would need the later
  // number checked.
  const auto about_step = store_save_question_draft(connection, fixture.notebook_id, "Why?", 2, step_two).value();
  const auto resolved = resolve_draft_context(connection, fixture.notebook_id, about_step.id).value();
  ASSERT_TRUE(resolved.has_value());
  EXPECT_EQ((*resolved)["step"], wire_write_guide_step_value(sample_guide().steps[1]));

  const QuestionContext current{question_context::Current{}};
  const auto plain = store_save_question_draft(connection, fixture.notebook_id, "And now?", 3, current).value();
  EXPECT_EQ(resolve_draft_context(connection, fixture.notebook_id, plain.id).value(), std::nullopt);

  // A draft of another notebook.
  auto refused = resolve_draft_context(other.connection(), other.notebook_id, about_step.id);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "not_found");
}

TEST(GuideStoreTest, AGuideAttemptIsToldFromOtherRequests) {
  TestNotebook fixture;
  const auto guide = add_guide(fixture);
  // Both answers are successes: an unknown id gives false and not an error, so the question can be
  // put for an arbitrary request id.
  EXPECT_TRUE(store_guide_attempt_exists(fixture.connection(), guide).value());
  EXPECT_FALSE(store_guide_attempt_exists(fixture.connection(), "no-such-request").value());
}

// ---------------------------------------------------------------------------
// Outcomes of guide requests

constexpr std::string_view kUnavailableRequest = "This request is unavailable.";

// Appends the whole piece each time, so a character of several bytes stays intact; `count` is the
// number of pieces, not of bytes.
std::string repeated(std::string_view piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// A guide request admitted the way start_guide admits it: its pending
// request, its attempt and its user and tutor messages.
class GuideOutcomeTest : public ::testing::Test {
 protected:
  // Each test begins with one pending request. A test that ends it and wants another must assign
  // request_id itself.
  void SetUp() override { request_id = start_guide(); }

  StoreConnection& connection() { return fixture.connection(); }
  // Reads the store on each call, so a value taken before an operation can be compared with one
  // taken after it.
  std::int64_t revision() { return store_read_notebook(connection(), fixture.notebook_id).value().revision; }

  // Returns the id of a newly admitted request. The checks are EXPECT because ASSERT cannot be
  // used in a function that returns a value.
  std::string start_guide() {
    auto transaction = store_begin(connection());
    const auto draft = store_save_question_draft(connection(), fixture.notebook_id, "Why?", revision(),
                                                 QuestionContext{question_context::Current{}});
    // The commit is reached only when the draft was saved. It comes before the command is applied,
    // so the command finds the draft already stored.
    EXPECT_TRUE(draft && store_commit(std::move(*transaction)));
    GuideAnchor anchor{ProfileId{"plain-guide-v1", 1}, "m1", std::nullopt,
                       store_read_current_source(connection(), fixture.notebook_id).value().id,
                       nlohmann::json::object()};
    // The anchor and the question context are handed to the command ready made, so the test
    // settles them without preparing a real tutor context.
    PreparedInputs prepared;
    prepared.tutor_context = nlohmann::json{{"guideAnchor", wire_write_guide_anchor_value(anchor)},
                                            {"questionContext", {{"kind", "current"}}}};
    // The revision is read again here, after the commit, and not reused from the draft's save, so
    // the command is sent with the revision as it now stands.
    const nlohmann::json args{{"commandId", new_uuid_text()},
                              {"notebookId", fixture.notebook_id},
                              {"expectedRevision", revision()},
                              {"payload", {{"questionDraftVersionId", draft->id}, {"mathRevisionId", nullptr}}}};
    auto answer =
        apply_notebook_command(fixture.store, "start_guide", read_received_mutation(args), std::move(prepared));
    EXPECT_TRUE(answer) << answer.error().message;
    return (*answer)["requestId"].get<std::string>();
  }

  // Runs a query whose only parameter is the current request id and whose answer is one text
  // value. Where a test expects SQL NULL it reads a SqlValue instead.
  std::string text(std::string_view sql) {
    return store_query_value<std::string>(connection(), sql, {request_id}).value();
  }
  std::string raw_response() { return text("SELECT raw_response FROM guide_attempts WHERE id=?1"); }
  // The request has a user message and a tutor message, so the role has to be part of the
  // condition to pick one row.
  std::string tutor_data() {
    return text("SELECT data FROM messages WHERE request_id=?1 AND json_extract(data,'$.role')='tutor'");
  }
  TutorMessage tutor() { return parse_tutor_message(tutor_data()).value(); }
  std::string request_status() { return store_read_request_status(connection(), request_id).value(); }

  // The default raw text differs from what the tests save beforehand, so they can tell the final
  // text from the partial one.
  Result<bool> finish(std::optional<ResolvedGuide> guide, std::string_view status, const nlohmann::json& metadata,
                      std::string_view raw = "{\"title\":\"Vertex form\"}") {
    return store_finish_guide_attempt(connection(), request_id, raw, guide, status, metadata);
  }

  TestNotebook fixture;
  std::string request_id;
};

TEST_F(GuideOutcomeTest, RawTextAndOutcomesAreKeptOnlyWhileTheRequestIsPending) {
  // The letter takes two bytes in UTF-8, so this text is 64,000 characters but 128,000 bytes. That
  // it is accepted shows the limit counts characters.
  const std::string at_limit = repeated("é", kGuideRawResponseMaxChars);
  ASSERT_TRUE(store_save_guide_raw_response(connection(), request_id, at_limit));
  EXPECT_EQ(raw_response(), at_limit);

  // One character too many is refused in both forms, including the plain one that takes just
  // 64,001 bytes. The text saved earlier stays in place after each refusal.
  for (const std::string& over :
       {repeated("é", kGuideRawResponseMaxChars + 1), repeated("x", kGuideRawResponseMaxChars + 1)}) {
    expect_error(store_save_guide_raw_response(connection(), request_id, over).error(), "response_limit",
                 "The guide response exceeds its size limit.");
  }
  EXPECT_EQ(raw_response(), at_limit);
  // An unknown request is an error, whereas a known request that has ended is accepted quietly
  // further down.
  expect_error(store_save_guide_raw_response(connection(), "no-request", "{").error(), "invalid_request",
               kUnavailableRequest);

  // Canceled meanwhile: neither late text nor a late outcome is kept.
  ASSERT_TRUE(store_finish_request(connection(), request_id, "canceled", nlohmann::json::object()).value());
  // Taken after the cancellation, so what the cancellation itself wrote is not mistaken for an
  // effect of the late calls.
  const std::int64_t before = revision();
  const std::string message = tutor_data();
  const std::string metadata = text("SELECT metadata FROM requests WHERE id=?1");
  // Success here does not mean the text was kept: a caller still streaming when the request ends
  // gets no error, and the column is left alone.
  EXPECT_TRUE(store_save_guide_raw_response(connection(), request_id, "late text"));
  // The late outcome answers false, which is how the caller learns that another ending came first.
  EXPECT_FALSE(finish(sample_guide(), "complete", {{"terminalReason", "stop"}}).value());
  EXPECT_EQ(raw_response(), at_limit);
  EXPECT_EQ(tutor_data(), message);
  EXPECT_EQ(text("SELECT metadata FROM requests WHERE id=?1"), metadata);
  EXPECT_EQ(request_status(), "canceled");
  EXPECT_EQ(revision(), before);
}

TEST_F(GuideOutcomeTest, FinishingRecordsTheWholeOutcomeOnce) {
  // A partial text is saved first, to show that finishing replaces it with the full raw answer and
  // does not append to it.
  ASSERT_TRUE(store_save_guide_raw_response(connection(), request_id, "{\"ti"));
  const std::int64_t before = revision();
  const nlohmann::json metadata{{"terminalReason", "stop"}, {"durationMs", 12}};
  EXPECT_TRUE(finish(sample_guide(), "complete", metadata).value());

  EXPECT_EQ(raw_response(), "{\"title\":\"Vertex form\"}");
  EXPECT_EQ(text("SELECT result FROM guide_attempts WHERE id=?1"),
            wire_write_resolved_guide_json(sample_guide()).value());
  const TutorMessage message = tutor();
  // The tutor message takes the guide's title as its text and the request's id as its guide id.
  EXPECT_EQ(message.text, "Vertex form");
  EXPECT_EQ(message.status, "complete");
  EXPECT_EQ(message.terminal_reason, "stop");
  EXPECT_EQ(message.guide_id, request_id);
  // The same metadata text is expected twice, with the tutor message and on the request, so the
  // two records agree.
  const std::string metadata_text = core::print_json_value(metadata);
  EXPECT_EQ(store_query_value<std::string>(connection(), "SELECT data FROM message_metadata WHERE message_id=?1",
                                           {message.id})
                .value(),
            metadata_text);
  EXPECT_EQ(request_status(), "complete");
  EXPECT_EQ(text("SELECT metadata FROM requests WHERE id=?1"), metadata_text);
  // The whole outcome counts as one change: the revision rises by exactly one although several
  // tables were written.
  EXPECT_EQ(revision(), before + 1);

  // A second finish of the same request changes nothing.
  const std::string stored = tutor_data();
  // Status, guide, metadata and raw text all differ from the first call, so a write by the second
  // one would show in one of the checks below.
  EXPECT_FALSE(finish(std::nullopt, "failed", nlohmann::json::object(), "other").value());
  EXPECT_EQ(revision(), before + 1);
  EXPECT_EQ(tutor_data(), stored);
  EXPECT_EQ(raw_response(), "{\"title\":\"Vertex form\"}");
  EXPECT_EQ(request_status(), "complete");

  expect_error(store_finish_guide_attempt(connection(), "no-request", "", std::nullopt, "failed", nullptr).error(),
               "invalid_request", kUnavailableRequest);
}

TEST_F(GuideOutcomeTest, AnOutcomeWithoutAGuideSaysHowTheRequestEnded) {
  struct Case {
    std::string status;
    nlohmann::json metadata;
    std::string_view text;
    std::optional<std::string> reason;
  };
  // Without a guide the text depends on the status: `complete` says the guide could not be
  // prepared, the other three say the request ended. A terminalReason that is not a string, such
  // as 3, and metadata that is null both give no reason.
  const Case cases[] = {
      {"complete", {{"terminalReason", "stop"}}, "The guide could not be prepared.", "stop"},
      {"failed", {{"terminalReason", "network_error"}}, "Guide request ended.", "network_error"},
      {"canceled", {{"terminalReason", 3}}, "Guide request ended.", std::nullopt},
      {"incomplete", nullptr, "Guide request ended.", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // One guide request may be pending at a time.
    if (request_status() != "pending") request_id = start_guide();
    // A reason the message held before is dropped unless the metadata gives one.
    TutorMessage earlier = tutor();
    // Puts in a reason that no row expects. In the last two rows, which expect none, a reason left
    // over from the earlier message would be noticed.
    earlier.terminal_reason = "length";
    ASSERT_TRUE(store_execute(connection(), "UPDATE messages SET data=?1 WHERE id=?2",
                              {wire_write_tutor_message_json(earlier).value(), earlier.id}));
    ASSERT_TRUE(finish(std::nullopt, c.status, c.metadata).value());
    // Checks for SQL NULL itself, which is different from a column holding the JSON text null.
    EXPECT_EQ(store_query_value<SqlValue>(connection(), "SELECT result FROM guide_attempts WHERE id=?1", {request_id})
                  .value(),
              SqlValue(SqlNull{}));
    const TutorMessage message = tutor();
    EXPECT_EQ(message.text, c.text);
    EXPECT_EQ(message.status, c.status);
    EXPECT_EQ(message.terminal_reason, c.reason);
    EXPECT_EQ(request_status(), c.status);
  }
}

TEST_F(GuideOutcomeTest, AFailedFinishLeavesTheAttemptAsItWas) {
  ASSERT_TRUE(store_save_guide_raw_response(connection(), request_id, "partial"));
  // Kept before the rows below change the message's role, so the original can be put back at the
  // end.
  const std::string message_before = tutor_data();
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string_view code;
  };
  // The rows run in this order on one request, which works only because each failed finish leaves
  // it pending. Each makes a different write of the transaction fail.
  const Case cases[] = {
      {"revision at its limit",
       [&] {
         // At the largest 64-bit value the revision cannot be raised by one, so recording the
         // outcome must fail instead of wrapping round.
         ASSERT_TRUE(store_execute(connection(), "UPDATE notebooks SET revision=?1 WHERE id=?2",
                                   {std::numeric_limits<std::int64_t>::max(), fixture.notebook_id}));
       },
       "invalid_request"},
      {"no tutor message",
       [&] {
         // Undoes the first row's limit; otherwise the revision would be the cause of this failure
         // too.
         ASSERT_TRUE(store_execute(connection(), "UPDATE notebooks SET revision=1 WHERE id=?1", {fixture.notebook_id}));
         // Changing the role hides the message from the search for the tutor's, while the row
         // stays and can be found again as `gone`.
         ASSERT_TRUE(store_execute(connection(),
                                   "UPDATE messages SET data=json_set(data,'$.role','gone') WHERE request_id=?1 AND "
                                   "json_extract(data,'$.role')='tutor'",
                                   {request_id}));
       },
       "storage_error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    // Read after arrange, because arrange itself changes the revision.
    const std::int64_t before = revision();
    const auto failed = finish(sample_guide(), "complete", {{"terminalReason", "stop"}});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, c.code);
    // From here on each record that a successful finish writes is checked to be as before: raw
    // text, result, status, revision and message metadata. One that had changed would mean the
    // transaction kept a part of the outcome.
    EXPECT_EQ(raw_response(), "partial");
    EXPECT_EQ(store_query_value<SqlValue>(connection(), "SELECT result FROM guide_attempts WHERE id=?1", {request_id})
                  .value(),
              SqlValue(SqlNull{}));
    EXPECT_EQ(request_status(), "pending");
    EXPECT_EQ(revision(), before);
    EXPECT_EQ(store_query_value<std::int64_t>(connection(), "SELECT count(*) FROM message_metadata").value(), 0);
  }
  // With the message restored the same call succeeds, which shows that the two failures left
  // nothing behind to block a later finish.
  ASSERT_TRUE(store_execute(connection(),
                            "UPDATE messages SET data=?1 WHERE request_id=?2 AND json_extract(data,'$.role')='gone'",
                            {message_before, request_id}));
  EXPECT_TRUE(finish(sample_guide(), "complete", {{"terminalReason", "stop"}}).value());
}

TEST(GuidedCaseLoadTest, LoadsTheChosenCaseOfAGuideForTheCurrentMathematics) {
  TestNotebook fixture;
  auto& connection = fixture.connection();
  MathRevision current;
  current.id = "m1";
  current.expression = "p(x) = x^2 - c";
  current.parameter = core::rational_from_integer(1);
  current.reason = "accepted";
  // The row and the notebook's current_math_id are both set, because the loaded state must give
  // back this revision as the current one. Its id m1 is the one add_guide anchors to by default.
  ASSERT_TRUE(store_execute(connection, "INSERT INTO mathematics VALUES('m1',?1,?2,1)",
                            {fixture.notebook_id, wire_write_math_revision_json(current).value()}));
  ASSERT_TRUE(
      store_execute(connection, "UPDATE notebooks SET current_math_id='m1' WHERE id=?1", {fixture.notebook_id}));
  const auto guide = add_guide(fixture);
  const auto unchecked = add_guide(fixture, {.result = std::nullopt});
  const auto bad_anchor = add_guide(fixture);
  // Only the profile is damaged, by turning it into a number. The anchor's revision id is still
  // m1, so the refusal expected below is invalid_data and not stale_guide.
  ASSERT_TRUE(store_execute(
      connection, "UPDATE guide_attempts SET data=json_set(data,'$.anchor.profile',1) WHERE id=?1", {bad_anchor}));

  const auto args = [&](nlohmann::json payload) {
    return nlohmann::json{{"notebookId", fixture.notebook_id}, {"payload", std::move(payload)}};
  };
  const auto loaded =
      store_load_guided_case(
          connection,
          read_guided_case_arguments(args({{"guideId", guide}, {"expectedMathRevisionId", "m1"}, {"caseId", "c2"}})))
          .value();
  EXPECT_EQ(loaded.state.current, current);
  EXPECT_EQ(loaded.anchor.math_revision_id, "m1");
  EXPECT_EQ(loaded.anchor.profile, (ProfileId{"polynomial-guide-v1", 1}));
  EXPECT_EQ(loaded.chosen, sample_guide().cases[2]);

  struct Case {
    const char* name;
    nlohmann::json args;
    std::string_view code;
    std::string_view message;
  };
  constexpr std::string_view kChooseCase = "Choose a case from this guide.";
  constexpr std::string_view kInvalidData = "The notebook command or stored record is invalid.";
  // The unknown notebook is sent with a null payload and still answers not_found, so the notebook
  // is checked before the payload's members. A case id must equal a case's id as a JSON string; a
  // number or a missing id finds none. A guide without a result is invalid_data here, although a
  // question about one of its steps answers guide_unavailable.
  const Case cases[] = {
      {"no notebook", {{"payload", {{"guideId", guide}}}}, "invalid_request", "Missing notebookId."},
      {"unknown notebook",
       {{"notebookId", "nope"}, {"payload", nullptr}},
       "not_found",
       "This notebook is unavailable."},
      {"no payload", args(nullptr), "invalid_request", "Missing guideId."},
      {"earlier mathematics", args({{"guideId", guide}, {"expectedMathRevisionId", "m0"}, {"caseId", "c1"}}),
       "stale_guide", kStaleGuide},
      {"unknown case", args({{"guideId", guide}, {"expectedMathRevisionId", "m1"}, {"caseId", "c9"}}),
       "invalid_request", kChooseCase},
      {"case id as a number", args({{"guideId", guide}, {"expectedMathRevisionId", "m1"}, {"caseId", 1}}),
       "invalid_request", kChooseCase},
      {"no case id", args({{"guideId", guide}, {"expectedMathRevisionId", "m1"}}), "invalid_request", kChooseCase},
      {"no checked guide", args({{"guideId", unchecked}, {"expectedMathRevisionId", "m1"}, {"caseId", "c1"}}),
       "invalid_data", kInvalidData},
      {"unreadable anchor", args({{"guideId", bad_anchor}, {"expectedMathRevisionId", "m1"}, {"caseId", "c1"}}),
       "invalid_data", kInvalidData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto refused = store_load_guided_case(connection, read_guided_case_arguments(c.args));
    ASSERT_FALSE(refused);
    expect_error(refused.error(), c.code, c.message);
  }
}

}  // namespace
}  // namespace kelvra::app::guide_store_test
