/*
 * Pins the JSON of the notebook records character for character, in the stored text and in the
 * value form, together with the wording of read errors. The round-trip cases compare a written
 * record with a literal and then read it back into an equal struct, so each direction checks the
 * other. Literals for the value form have sorted keys, as nlohmann::json keeps them, while those
 * for the text form follow the record tables. Reordering a table therefore breaks the text
 * literals and the position checks but leaves the value literals alone.
 */
#include "app/json/notebook_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/json/testing/fixture.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::app::notebook_json_test {
namespace {

TEST(NotebookJson, NotebookSummaryAndEditingHeadWriteAbsentOptionalsAsNull) {
  // The struct takes the schema constant, but the literals below spell out 16, so raising the
  // constant means changing them as well.
  const NotebookSummary notebook{"n-1", "Algebra", kNotebookSchemaVersion, 7, std::nullopt, "2024-01-02T03:04:05.678Z",
                                 "pt"};
  // With sorted keys currentMathRevisionId comes first; in the text form below it is fifth, where
  // the table puts it.
  EXPECT_EQ(core::print_json_value(wire_write_notebook_value(notebook)),
            R"({"currentMathRevisionId":null,"id":"n-1","notation":"pt","revision":7,"schemaVersion":16,)"
            R"("title":"Algebra","updatedAt":"2024-01-02T03:04:05.678Z"})");
  EXPECT_EQ(core::write_json_text(notebook).value(),
            R"({"id":"n-1","title":"Algebra","schemaVersion":16,"revision":7,"currentMathRevisionId":null,)"
            R"("updatedAt":"2024-01-02T03:04:05.678Z","notation":"pt"})");

  // All three keys stay although nothing is set, and redo precedes undo only because of the
  // sorting.
  EXPECT_EQ(core::print_json_value(wire_write_editing_head_value(EditingHead{})),
            R"({"headActionId":null,"redo":null,"undo":null})");
  const EditingHead head{"a-2", ActionRef{"a-2", "draft"}, ActionRef{"a-3", "ink"}};
  EXPECT_EQ(core::print_json_value(wire_write_editing_head_value(head)),
            R"({"headActionId":"a-2","redo":{"id":"a-3","kind":"ink"},"undo":{"id":"a-2","kind":"draft"}})");
  // The sorted form reads back to an equal head because members are found by name, not by place.
  EXPECT_EQ(core::read_json_value<EditingHead>(wire_write_editing_head_value(head)).value(), head);
}

TEST(NotebookJson, DraftVersionsKeepTheirOrderAndTheirOrigin) {
  // The origin is ink with a chosen candidate, so the nested record shows its own key order too:
  // "kind" leads in the text, "candidateId" in the value form.
  const DraftVersion first{"d-1", "n-1", std::nullopt, "x^2-1", input_origin::Ink{"r-1", "c-1", true}};
  const std::string text = wire_write_draft_version_json(first).value();
  EXPECT_EQ(text, R"({"id":"d-1","notebookId":"n-1","parentId":null,"text":"x^2-1",)"
                  R"("origin":{"kind":"ink","sourceRevisionId":"r-1","candidateId":"c-1","corrected":true}})");
  EXPECT_EQ(core::print_json_value(wire_write_draft_version_value(first)),
            R"({"id":"d-1","notebookId":"n-1","origin":{"candidateId":"c-1","corrected":true,"kind":"ink",)"
            R"("sourceRevisionId":"r-1"},"parentId":null,"text":"x^2-1"})");
  EXPECT_EQ(core::read_json_text<DraftVersion>(text).value(), first);
  // parentId is missing as well and `note` is unknown, yet only `origin` is reported: an optional
  // member may be absent, and an unknown key is skipped.
  EXPECT_EQ(core::read_json_text<DraftVersion>(R"({"id":"d","notebookId":"n","text":"t","note":1})").error().message,
            "missing field `origin`");
  // `Text` differs from `text` in case, so it counts as an unknown key and the real one is
  // missing.
  EXPECT_EQ(core::read_json_text<DraftVersion>(R"({"id":"d","notebookId":"n","Text":"t","origin":["typed"]})")
                .error()
                .message,
            "missing field `text`");

  // Without a context, or about the current mathematics (which a missing key
  // reads as), the draft has exactly its four own keys in both forms.
  for (const std::optional<QuestionContext>& context :
       {std::optional<QuestionContext>{}, std::optional<QuestionContext>{question_context::Current{}}}) {
    const QuestionDraftVersion plain{context, "q-1", "n-1", std::nullopt, "Why?"};
    // The same literal serves both forms, since id, notebookId, parentId and text are already in
    // alphabetical order.
    EXPECT_EQ(wire_write_question_draft_version_json(plain).value(),
              R"({"id":"q-1","notebookId":"n-1","parentId":null,"text":"Why?"})");
    EXPECT_EQ(core::print_json_value(wire_write_question_draft_version_value(plain)),
              R"({"id":"q-1","notebookId":"n-1","parentId":null,"text":"Why?"})");
    // Only the context is compared, and with Current, not with `plain`: a draft written with no
    // context at all comes back as one about the current mathematics, so the first pass of the
    // loop does not return its own record.
    EXPECT_EQ(core::read_json_value<QuestionDraftVersion>(wire_write_question_draft_version_value(plain))
                  .value()
                  .context,
              QuestionContext{question_context::Current{}});
  }
  QuestionDraftVersion question{std::nullopt, "q-1", "n-1", std::nullopt, "Why?"};
  // A working step is neither absent nor current, so the context must now appear in both forms.
  question.context = question_context::WorkingStep{"w-1"};
  EXPECT_EQ(wire_write_question_draft_version_json(question).value(),
            R"({"context":{"kind":"workingStep","stepId":"w-1"},"id":"q-1","notebookId":"n-1","parentId":null,)"
            R"("text":"Why?"})");
  EXPECT_EQ(core::print_json_value(wire_write_question_draft_version_value(question)),
            R"({"context":{"kind":"workingStep","stepId":"w-1"},"id":"q-1","notebookId":"n-1","parentId":null,)"
            R"("text":"Why?"})");
  // With a context that is really stored, the whole record survives the round trip, unlike the
  // empty one above.
  EXPECT_EQ(
      core::read_json_text<QuestionDraftVersion>(wire_write_question_draft_version_json(question).value()).value(),
      question);

  // A stored version without a context is about the current mathematics;
  // a null context is refused.
  const auto bare = core::read_json_text<QuestionDraftVersion>(R"({"id":"q","notebookId":"n","text":"t"})").value();
  EXPECT_EQ(bare.context, QuestionContext{question_context::Current{}});
  // Spelling out the current context and a null parent gives the same record as leaving both keys
  // out.
  EXPECT_EQ(bare, core::read_json_text<QuestionDraftVersion>(
                      R"({"context":{"kind":"current"},"id":"q","notebookId":"n","parentId":null,"text":"t"})")
                      .value());
  // The message comes from the context's own reader, which shows that the null reached it and was
  // not taken as an empty optional.
  EXPECT_EQ(core::read_json_text<QuestionDraftVersion>(R"({"context":null,"id":"q","notebookId":"n","text":"t"})")
                .error()
                .message,
            "invalid type: null, expected internally tagged enum QuestionContext");
  // The first 29 characters end just after the comma and space, so the rest of the message may
  // change without breaking this check.
  EXPECT_EQ(core::read_json_text<QuestionDraftVersion>(
                R"({"context":{"kind":"elsewhere"},"id":"q","notebookId":"n","text":"t"})")
                .error()
                .message.substr(0, 29),
            "unknown variant `elsewhere`, ");
}

TEST(NotebookJson, ActionsAndRedoFramesLeaveAbsentPartsOut) {
  // All optionals start out empty, yet the expected text for this side still holds
  // "mathRevisionId":null, the one absent member here that keeps its key.
  const Selection before{std::nullopt, std::nullopt, std::nullopt, "r-1",
                         std::nullopt, "d-1",        std::nullopt, std::nullopt};
  Selection after = before;
  // The keys are given as z, a and expected as a, z: a view's selection is held as nlohmann::json,
  // so its inner keys are sorted even in text that otherwise follows the table.
  after.geometry_selection = nlohmann::json{{"z", 1}, {"a", true}};
  after.math_revision_id = "m-1";
  after.page_review_state_id = "pr-1";
  const NotebookAction action{"a-1", "n-1", std::nullopt, "accept", before, after, true, std::nullopt};
  const std::string text = wire_write_notebook_action_json(action).value();
  // The action has no creation time, so the text ends with draftChanged.
  EXPECT_EQ(text, R"({"id":"a-1","notebookId":"n-1","parentActionId":null,"kind":"accept",)"
                  R"("before":{"sourceRevisionId":"r-1","mathRevisionId":null,"draftVersionId":"d-1"},)"
                  R"("after":{"geometrySelection":{"a":true,"z":1},"sourceRevisionId":"r-1","mathRevisionId":"m-1",)"
                  R"("draftVersionId":"d-1","pageReviewStateId":"pr-1"},"draftChanged":true})");
  EXPECT_EQ(core::read_json_text<NotebookAction>(text).value(), action);

  // One frame moves only the draft and the other only the page review, so the two flags cannot be
  // swapped unnoticed.
  const std::vector<RedoFrame> frames{RedoFrame{"a-1", true, "d-1", false, std::nullopt},
                                      RedoFrame{"a-2", false, "d-1", true, "pr-2"}};
  // The braces make an empty vector, which is written as an empty array and not as null.
  EXPECT_EQ(wire_write_redo_frame_list_json({}).value(), "[]");
  // The first frame states movedPageReview as false but has no resultingPageReviewId; the second
  // has both.
  EXPECT_EQ(wire_write_redo_frame_list_json(frames).value(),
            R"([{"actionId":"a-1","movedDraft":true,"resultingDraftId":"d-1","movedPageReview":false},)"
            R"({"actionId":"a-2","movedDraft":false,"resultingDraftId":"d-1","movedPageReview":true,)"
            R"("resultingPageReviewId":"pr-2"}])");
  // Sorting puts movedPageReview ahead of resultingDraftId here, the reverse of the text form.
  EXPECT_EQ(core::print_json_value(wire_write_redo_frame_list_value(frames)),
            R"([{"actionId":"a-1","movedDraft":true,"movedPageReview":false,"resultingDraftId":"d-1"},)"
            R"({"actionId":"a-2","movedDraft":false,"movedPageReview":true,"resultingDraftId":"d-1",)"
            R"("resultingPageReviewId":"pr-2"}])");
  EXPECT_EQ(core::read_json_text<std::vector<RedoFrame>>(wire_write_redo_frame_list_json(frames).value()).value(),
            frames);
}

// Checks which inputs make a selection and which error the others give, by key and by position.
TEST(NotebookJson, SelectionReadingRules) {
  struct Case {
    std::string_view text;
    std::string_view failure;  // empty: reads
  };
  // A record may also come as an array read in table order. Six elements are enough, because
  // positions 6 and 7 may be absent; with five, the required draftVersionId at position 5 is
  // missing, and the length is reported. The empty object names sourceRevisionId because the three
  // members before it are optional. A repeated key is an error, so neither value wins silently.
  const Case cases[] = {
      {R"({"sourceRevisionId":"r","draftVersionId":"d"})", ""},
      {R"({"geometrySelection":[1,"x"],"algebraSelection":7,"sourceRevisionId":"r","draftVersionId":"d","z":{}})", ""},
      {R"({"sourceRevisionId":"r"})", "missing field `draftVersionId`"},
      {R"({})", "missing field `sourceRevisionId`"},
      {R"([null,null,null,"r",null,"d"])", ""},
      {R"([null,null,null,"r",null])", "invalid length 5, expected struct Selection with 8 elements"},
      {R"({"sourceRevisionId":"r","draftVersionId":"d","draftVersionId":"e"})", "duplicate field `draftVersionId`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    auto read = core::read_json_text<Selection>(c.text);
    if (c.failure.empty()) {
      // The streamed message is evaluated only when the expectation fails, so error() is not
      // called on a successful read.
      EXPECT_TRUE(read) << read.error().message;
    } else {
      // The ASSERT form leaves the test at once, so error() below is reached only when there is an
      // error to look at.
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().message, c.failure);
    }
  }
  // A view selection given as null is no selection.
  EXPECT_EQ(core::read_json_text<Selection>(R"({"geometrySelection":null,"sourceRevisionId":"r","draftVersionId":"d"})")
                .value()
                .geometry_selection,
            std::nullopt);
}

// Each sample fills every key of its record, optional ones included, so a key added to one of
// these tables belongs in its sample as well.
TEST(NotebookJson, SweepOfTheDeclarations) {
  using core::test_support::sweep_json_record;
  // The inner braces make an object for geometrySelection and the array [1, 2] for
  // algebraSelection, so the two views hold different kinds of JSON. The action sample below uses
  // this selection for both of its sides.
  const nlohmann::json selection{
      {"geometrySelection", {{"a", 1}}},  {"algebraSelection", {1, 2}}, {"documentRevisionId", "doc"},
      {"sourceRevisionId", "r"},          {"mathRevisionId", "m"},      {"draftVersionId", "d"},
      {"pageCollectionRevisionId", "pc"}, {"pageReviewStateId", "pr"}};
  sweep_json_record<Selection>(selection);
  sweep_json_record<NotebookSummary>({{"id", "n"},
                                      {"title", "t"},
                                      {"schemaVersion", 16},
                                      {"revision", 3},
                                      {"currentMathRevisionId", "m"},
                                      {"updatedAt", "u"},
                                      {"notation", "en"}});
  sweep_json_record<DraftVersion>(
      {{"id", "d"}, {"notebookId", "n"}, {"parentId", "p"}, {"text", "t"}, {"origin", {{"kind", "typed"}}}});
  // The context is a working step because a current one is left out on writing and would not come
  // back in the output.
  sweep_json_record<QuestionDraftVersion>({{"context", {{"kind", "workingStep"}, {"stepId", "s"}}},
                                           {"id", "q"},
                                           {"notebookId", "n"},
                                           {"parentId", "p"},
                                           {"text", "t"}});
  sweep_json_record<NotebookAction>({{"id", "a"},
                                     {"notebookId", "n"},
                                     {"parentActionId", "p"},
                                     {"kind", "k"},
                                     {"before", selection},
                                     {"after", selection},
                                     {"draftChanged", false},
                                     {"createdAt", "c"}});
  sweep_json_record<RedoFrame>({{"actionId", "a"},
                                {"movedDraft", true},
                                {"resultingDraftId", "d"},
                                {"movedPageReview", true},
                                {"resultingPageReviewId", "pr"}});
  const nlohmann::json action_ref{{"id", "a"}, {"kind", "k"}};
  sweep_json_record<ActionRef>(action_ref);
  sweep_json_record<EditingHead>({{"headActionId", "a"}, {"undo", action_ref}, {"redo", action_ref}});
  sweep_json_record<Mutation>(
      {{"commandId", "c"}, {"notebookId", "n"}, {"expectedRevision", 4}, {"payload", {{"text", "x"}}}}, {"payload"});
}

TEST(NotebookJson, StoredSelectionsAndRedoStacksReadAndWriteBackUnchanged) {
  // The comparison is by exact text, so a fixture line has to be in table order with no extra
  // spaces. An unknown key, or a null geometrySelection, would read but be dropped on writing, and
  // the line would no longer match.
  for (const auto& line : core::test_support::fixture_lines("stored/selection.jsonl")) {
    SCOPED_TRACE(line);
    auto read = core::read_json_text<Selection>(line);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(wire_write_selection_json(*read).value(), line);
  }
  // A frame without movedPageReview reads as false but is written with the key, so lines that must
  // come back unchanged have to contain it.
  for (const auto& line : core::test_support::fixture_lines("stored/redo_stack.jsonl")) {
    SCOPED_TRACE(line);
    auto read = core::read_json_text<std::vector<RedoFrame>>(line);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(wire_write_redo_frame_list_json(*read).value(), line);
  }
}

TEST(NotebookJson, CommandEnvelopeRefusesMembersItDoesNotKnow) {
  // A null payload is not structured, so this takes the ordinary reader whole. The keys are in
  // reverse order and both ids are empty strings, and neither is a reason to refuse.
  const auto read = wire_read_mutation_value(nlohmann::json::parse(
      R"({"payload":null,"expectedRevision":0,"notebookId":"","commandId":""})"));
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, (Mutation{"", "", 0, nullptr}));
  // The first case has an object payload, so it takes the split path and shows that an unknown
  // member is still caught there. The others go to the ordinary reader. 3.0 is refused although it
  // is a whole number, because it was parsed as floating point, and the array with three elements
  // lacks the payload.
  const struct {
    std::string_view text;
    std::string_view failure;
  } refused[] = {
      {R"({"commandId":"c","notebookId":"n","expectedRevision":1,"payload":{},"kind":"x"})",
       "unknown field `kind`, expected one of `commandId`, `notebookId`, `expectedRevision`, `payload`"},
      {R"({"commandId":"c","notebookId":"n","expectedRevision":1})", "missing field `payload`"},
      {R"({"commandId":"c","notebookId":"n","expectedRevision":-1,"payload":1})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"commandId":"c","notebookId":"n","expectedRevision":3.0,"payload":1})",
       "invalid type: floating point `3.0`, expected u64"},
      {R"(["c","n",1])", "invalid length 3, expected struct Mutation with 4 elements"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(std::string(c.text));
    const auto failed = wire_read_mutation_value(nlohmann::json::parse(c.text));
    // Stops before error() is called on a command that was read after all.
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, c.failure);
  }
}

TEST(NotebookJson, FieldPositions) {
  // Each key's index in this array is the position expected for it, so the array has to keep the
  // order of Selection's table.
  const std::string_view selection_keys[] = {"geometrySelection",        "algebraSelection", "documentRevisionId",
                                             "sourceRevisionId",         "mathRevisionId",   "draftVersionId",
                                             "pageCollectionRevisionId", "pageReviewStateId"};
  for (std::size_t i = 0; i < std::size(selection_keys); ++i) {
    EXPECT_EQ(wire_read_selection_field(selection_keys[i]), i);
  }
  // A capital S is enough to make the key unknown, which gives position 8.
  EXPECT_EQ(wire_read_selection_field("SourceRevisionId"), kSelectionOtherField);
  // createdAt is the last of eight fields, hence 7, while its prefix "created" matches nothing and
  // gives 8.
  EXPECT_EQ(wire_read_notebook_action_field("createdAt"), 7u);
  EXPECT_EQ(wire_read_notebook_action_field("created"), kNotebookActionOtherField);
  EXPECT_EQ(wire_read_mutation_field("payload").value(), 3u);
  // For a command the unknown key comes back as an error that lists the accepted names in table
  // order, not as a position.
  EXPECT_EQ(wire_read_mutation_field("Payload").error().message,
            "unknown field `Payload`, expected one of `commandId`, `notebookId`, `expectedRevision`, `payload`");
}

}  // namespace
}  // namespace kelvra::app::notebook_json_test
