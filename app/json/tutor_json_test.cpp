/*
 * Pins the exact JSON of tutor messages and the notebook view, then reads it back and compares
 * with the starting struct. Literal strings catch a renamed key, a changed order or a null that
 * should be left out; the round trips catch a member that is written but not restored. The last
 * test hands a sample object to the shared record sweep.
 */
#include "app/json/tutor_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/json/testing/record_sweep.h"

namespace kelvra::app::tutor_json_test {
namespace {

// Sets the five leading members and leaves the six trailing optionals empty, so a test adds just
// those it is about.
TutorMessage message(std::string id, std::optional<std::string> math_revision_id, std::string role, std::string text,
                     std::string status) {
  TutorMessage out;
  out.id = std::move(id);
  out.math_revision_id = std::move(math_revision_id);
  out.role = std::move(role);
  out.text = std::move(text);
  out.status = std::move(status);
  return out;
}

// Joins the keys in the object's own iteration order, each followed by a comma, so one comparison
// checks both which keys exist and how they are sorted.
std::string key_list(const nlohmann::json& object) {
  std::string keys;
  for (const auto& [key, member] : object.items()) keys += key + ",";
  return keys;
}

TEST(TutorJson, MessageWritesOnlyThePresentTrailingMembers) {
  const TutorMessage user = message("u-1", std::nullopt, "user", "Why \"c\"?\n", "complete");
  // The absent revision id shows as null while the six trailing keys are missing altogether. The
  // quotes and the newline in the text check escaping.
  EXPECT_EQ(wire_write_tutor_message_json(user).value(),
            R"({"id":"u-1","mathRevisionId":null,"role":"user","text":"Why \"c\"?\n","status":"complete"})");
  // Same message through the value form: the content is equal, but "status" now precedes "text"
  // because the keys are sorted.
  EXPECT_EQ(core::print_json_value(wire_write_tutor_message_value(user)),
            R"({"id":"u-1","mathRevisionId":null,"role":"user","status":"complete","text":"Why \"c\"?\n"})");

  TutorMessage tutor = message("t-1", "m-1", "tutor", "Partial", "incomplete");
  tutor.request_id = "rq-1";
  tutor.terminal_reason = "network_error";
  // The third member is empty, and the expected text below has just "phase" and "ioKind", so the
  // nested record leaves out its absent part too.
  tutor.transport = TransportDetails{TransportPhase::Read, TransportIoKind::ConnectionReset, std::nullopt};
  const std::string text = wire_write_tutor_message_json(tutor).value();
  EXPECT_EQ(text, R"({"id":"t-1","mathRevisionId":"m-1","role":"tutor","text":"Partial","status":"incomplete",)"
                  R"("requestId":"rq-1","terminalReason":"network_error",)"
                  R"("transport":{"phase":"read","ioKind":"connection_reset"}})");
  EXPECT_EQ(core::read_json_text<TutorMessage>(text).value(), tutor);

  // Adds the three optionals still empty in the tutor message, so all eleven keys appear and both
  // forms are read back with nothing absent.
  TutorMessage full = tutor;
  full.continuation_of = "t-0";
  full.guide_id = "g-1";
  full.question_context = question_context::GuideStep{"g-1", "s-2"};
  const nlohmann::json value = wire_write_tutor_message_value(full);
  EXPECT_EQ(key_list(value),
            "continuationOf,guideId,id,mathRevisionId,questionContext,requestId,role,status,terminalReason,text,"
            "transport,");
  EXPECT_EQ(core::read_json_value<TutorMessage>(value).value(), full);
  EXPECT_EQ(core::read_json_text<TutorMessage>(wire_write_tutor_message_json(full).value()).value(), full);
}

TEST(TutorJson, ViewHoldsEveryKeySortedWithNullForAbsentParts) {
  NotebookView view;
  view.notebook = NotebookSummary{"n-1", "Notebook", kNotebookSchemaVersion, 1, std::nullopt, "t", "en"};
  view.source_revision = SourceRevision{"r-1", std::nullopt, {}};
  view.draft = DraftVersion{"d-1", "n-1", std::nullopt, "", input_origin::Typed{}};
  view.question_draft = QuestionDraftVersion{question_context::Current{}, "q-1", "n-1", std::nullopt, ""};
  view.paper_extent = Surface{1200.0, 800.0};
  // Boxes take any JSON: here an array and an object. guide_view and math_document are left
  // untouched to show what an unassigned box writes.
  view.pages = nlohmann::json::array();
  view.guides = nlohmann::json{{"list", nlohmann::json::array()}};
  const nlohmann::json value = wire_write_notebook_view_value(view);
  // Sorting is by character code, so "guideView" comes before "guides": capital V is lower than
  // small s.
  EXPECT_EQ(key_list(value),
            "candidate,computationDiagnostic,draft,draftExpression,editing,evaluation,guideView,guides,history,"
            "historyHasMore,mathDocument,mathOrigin,mathReviewBatchId,mathRevision,messages,messagesHasMore,"
            "notebook,pages,paperExtent,questionDraft,recognition,result,sourceRevision,strokes,");
  // Seven empty optionals and the two unassigned boxes.
  for (const char* key : {"candidate", "mathRevision", "result", "evaluation", "mathOrigin", "computationDiagnostic",
                          "mathReviewBatchId", "guideView", "mathDocument"}) {
    // at() throws for a missing key, so a key that was dropped fails here instead of passing as
    // null.
    EXPECT_TRUE(value.at(key).is_null()) << key;
  }
  // Empty lists are written as [], not null, so they are checked apart from the optionals.
  EXPECT_EQ(core::print_json_value(value.at("strokes")), "[]");
  EXPECT_EQ(core::print_json_value(value.at("messages")), "[]");
  EXPECT_EQ(core::print_json_value(value.at("guides")), R"({"list":[]})");
  EXPECT_EQ(core::print_json_value(value.at("paperExtent")), R"({"height":800.0,"width":1200.0})");
  // Reading the nulls back has to give empty optionals and boxes equal to the untouched ones.
  EXPECT_EQ(core::read_json_value<NotebookView>(value).value(), view);

  // Filled in, every part is written through its own record's writer.
  view.candidate = Candidate{"c-1", "r-1", "x", "valid", std::nullopt};
  view.math_origin = input_origin::Ink{"r-1", "c-1", false};
  view.computation_diagnostic = new_app_error("computation_limit", "Too long.");
  view.messages = {message("u-1", std::nullopt, "user", "Hi", "complete")};
  view.math_review_batch_id = "b-1";
  // Written anew, since the earlier value is a snapshot that does not follow changes to the view.
  const nlohmann::json filled = wire_write_notebook_view_value(view);
  // The origin's alternative is recorded in "kind" beside its own members, which lets the reader
  // pick Ink again in the round trip below.
  EXPECT_EQ(core::print_json_value(filled.at("mathOrigin")),
            R"({"candidateId":"c-1","corrected":false,"kind":"ink","sourceRevisionId":"r-1"})");
  EXPECT_EQ(core::print_json_value(filled.at("computationDiagnostic")),
            R"({"code":"computation_limit","message":"Too long."})");
  EXPECT_EQ(core::read_json_value<NotebookView>(filled).value(), view);
}

TEST(TutorJson, SweepOfTheMessage) {
  // One sample for each of the eleven entries in the message's table, with the nested objects cut
  // down to a single key.
  core::test_support::sweep_json_record<TutorMessage>({{"id", "t"},
                                                       {"mathRevisionId", "m"},
                                                       {"role", "tutor"},
                                                       {"text", "x"},
                                                       {"status", "streaming"},
                                                       {"requestId", "r"},
                                                       {"terminalReason", "stop"},
                                                       {"continuationOf", "c"},
                                                       {"guideId", "g"},
                                                       {"questionContext", {{"kind", "current"}}},
                                                       {"transport", {{"phase", "connect"}}}});
}

}  // namespace
}  // namespace kelvra::app::tutor_json_test
