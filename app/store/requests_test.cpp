/*
 * Runs the request commands and the background write operations against a store opened by the
 * fixture, then checks both the answers and the rows left in the tables. A test typically admits a
 * request through apply, plays the background worker by calling store_append_tutor_text and
 * store_finish_request itself, and reads the outcome back through store readers or raw SQL. Since
 * a pending tutor request blocks another one anywhere in the store, a test that admits several has
 * to finish the earlier one first. The guide tests extend the same fixture and need a saved
 * question draft and an anchor before they send start_guide.
 */
#include "app/store/requests.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/guide_json.h"
#include "app/json/ink_json.h"
#include "app/json/logic_json.h"
#include "app/json/math_document_json.h"
#include "app/json/tutor_json.h"
#include "app/store/command_applier.h"
#include "app/store/drafts.h"
#include "app/store/notebook_state.h"
#include "app/store/recognition.h"
#include "app/store/record_readers.h"
#include "app/testing/notebook_fixture.h"
#include "core/json/codec.h"

namespace kelvra::app::requests_test {
namespace {

using nlohmann::json;
using testing::TestNotebook;

// Messages are compared as whole strings, so rewording one in the store must be matched here. This
// one is expected with the code request_pending, the next three with invalid_request.
constexpr std::string_view kPending = "A response is already in progress. Wait or stop it before requesting another.";
constexpr std::string_view kQuestionSize = "Ask a question between 1 and 6000 characters.";
constexpr std::string_view kRevisionLimit = "Notebook revision limit reached.";
constexpr std::string_view kUnavailable = "This request is unavailable.";

// Both checks are non-fatal, so a wrong code still lets the message be compared. It takes the
// error itself, so the result must already be known to have failed; most callers establish that
// with ASSERT_FALSE.
void expect_error(const AppError& error, std::string_view code, std::string_view message) {
  EXPECT_EQ(error.code, code);
  EXPECT_EQ(error.message, message);
}

std::string repeated(std::string_view piece, std::size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// GoogleTest builds a new object of this class for each test, so the notebook fixture and the
// command counter start afresh and no test sees another's requests.
class RequestTest : public ::testing::Test {
 protected:
  // Asked of the fixture at each call instead of being kept, because one test closes the store and
  // replaces it with a newly opened one.
  StoreConnection& connection() { return fixture.connection(); }

  // The cast gives the tests a signed value they can compare with the ordinals and with the int64
  // limits.
  std::int64_t revision(const std::string& notebook_id) {
    return static_cast<std::int64_t>(store_read_notebook(connection(), notebook_id).value().revision);
  }
  std::int64_t revision() { return revision(fixture.notebook_id); }

  // Builds the whole command around a payload. The expected revision is read at this moment, so a
  // refusal seen by a test comes from the payload, the context or the store's state and not from a
  // stale revision.
  Result<json> apply_in(const std::string& notebook_id, std::string_view kind, json payload,
                        std::optional<json> tutor_context = std::nullopt) {
    // The counter gives each command of a test its own id, also when the commands go to different
    // notebooks.
    json args{{"commandId", "request-" + std::to_string(++commands_)},
              {"notebookId", notebook_id},
              {"expectedRevision", revision(notebook_id)},
              {"payload", std::move(payload)}};
    PreparedInputs prepared;
    // The tutor context travels beside the mutation, not inside its payload. Without one the
    // member stays empty, and ask_tutor then stores an empty object.
    prepared.tutor_context = std::move(tutor_context);
    return apply_notebook_command(fixture.store, kind, read_received_mutation(std::move(args)), std::move(prepared));
  }
  // Sends to the fixture's own notebook; a test that involves a second notebook calls apply_in
  // with its id.
  Result<json> apply(std::string_view kind, json payload, std::optional<json> tutor_context = std::nullopt) {
    return apply_in(fixture.notebook_id, kind, std::move(payload), std::move(tutor_context));
  }

  // Admits a plain tutor question and answers its request id.
  std::string ask(const std::string& question = "What is a root?") {
    auto answer = apply("ask_tutor", {{"question", question}});
    // The check is non-fatal because GoogleTest's ASSERT macros cannot be used in a function that
    // returns a value. After a failure the caller gets an empty id.
    EXPECT_TRUE(answer.has_value()) << (answer ? "" : answer.error().message);
    return answer ? (*answer)["requestId"].get<std::string>() : std::string();
  }

  // Raw SQL lets a test see the stored text itself, for instance to compare a row byte for byte,
  // where a reader would hand back a parsed value.
  std::string text(std::string_view sql, const SqlParams& params) {
    return store_query_value<std::string>(connection(), sql, params).value();
  }
  std::int64_t integer(std::string_view sql, const SqlParams& params) {
    return store_query_value<std::int64_t>(connection(), sql, params).value();
  }
  // The two messages of a request share its request_id, so the role inside the JSON data picks
  // one. The row goes through parse_tutor_message, so the tests compare typed fields.
  TutorMessage message(const std::string& request_id, std::string_view role) {
    return parse_tutor_message(text("SELECT data FROM messages WHERE request_id=?1 AND json_extract(data,'$.role')=?2",
                                    {request_id, role}))
        .value();
  }
  // Writes the column directly, without a command, to reach revisions no test could count up to. A
  // later apply still passes the revision check because apply_in reads the value again.
  void set_revision(std::int64_t value) {
    store_execute(connection(), "UPDATE notebooks SET revision=?1 WHERE id=?2", {value, fixture.notebook_id}).value();
  }

  TestNotebook fixture;

 private:
  // Incremented before use, so the first command of a test is "request-1".
  int commands_ = 0;
};

// ---------------------------------------------------------------------------
// Tutor questions

TEST_F(RequestTest, AskTutorAdmitsOneRequestWithQuestionAndPendingAnswer) {
  // Taken before the command so that the check below can show that one admission raises the
  // revision by exactly one, although it writes a request and two messages.
  const std::int64_t before = revision();
  // U+3000 is the ideographic space. Trimming ASCII white space alone would stop at it and leave
  // it in the stored question.
  auto answer = apply("ask_tutor", {{"question", " \u3000 What is a root?\n"}});
  ASSERT_TRUE(answer) << answer.error().message;
  const std::string request_id = (*answer)["requestId"];
  // A plain question has no guide; the start_guide and retry_guide answers do carry a guideId.
  EXPECT_FALSE(answer->contains("guideId"));
  const json& admission = (*answer)["admission"];
  EXPECT_EQ(admission["kind"], "notebookMutation");
  EXPECT_EQ(revision(), before + 1);
  // A request is not undoable: the editing head stays where it was.
  EXPECT_FALSE(admission["changes"].contains("editing") && !admission["changes"]["editing"]["undo"].is_null());

  // The question comes first and is complete at once, while the answer starts blank and pending.
  // Both are reported in the admission, so a caller can show them before any text streams.
  const json& messages = admission["changes"]["messages"];
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]["role"], "user");
  EXPECT_EQ(messages[0]["text"], "What is a root?");  // trimmed of Unicode white space
  EXPECT_EQ(messages[0]["status"], "complete");
  EXPECT_EQ(messages[1]["role"], "tutor");
  EXPECT_EQ(messages[1]["text"], "");
  EXPECT_EQ(messages[1]["status"], "pending");
  EXPECT_EQ(messages[1]["requestId"], request_id);

  // This is the revision after the admission. If the command took the notebook from 7 to 8, the
  // question is stored at 16 and the answer at 17; revision 9 would begin at 18, so messages of
  // different revisions cannot share an ordinal.
  const std::int64_t r = revision();
  EXPECT_EQ(integer("SELECT ordinal FROM messages WHERE id=?1", {messages[0]["id"].get<std::string>()}), 2 * r);
  EXPECT_EQ(integer("SELECT ordinal FROM messages WHERE id=?1", {messages[1]["id"].get<std::string>()}), 2 * r + 1);

  auto row = store_read_request_row(connection(), request_id);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->notebook_id, fixture.notebook_id);
  // The payload named no source: the request records the notebook's current one by itself. No
  // mathematics has been accepted, so math_id stays empty.
  EXPECT_EQ(row->source_id, store_read_current_source(connection(), fixture.notebook_id).value().id);
  EXPECT_EQ(row->math_id, std::nullopt);
  EXPECT_EQ(store_read_request_status(connection(), request_id).value(), "pending");
  EXPECT_EQ(store_read_request_question(connection(), request_id).value(), "What is a root?");
  // A request admitted without a context holds an empty object, which differs from the null read
  // for an unknown request id.
  EXPECT_EQ(store_read_tutor_context(connection(), request_id).value(), json::object());
  EXPECT_EQ(text("SELECT kind FROM requests WHERE id=?1", {request_id}), "tutor");
}

TEST_F(RequestTest, OneTutorRequestPendingInTheWholeStore) {
  const std::string other = testing::add_test_notebook(fixture.store, "Other");
  EXPECT_EQ(store_read_global_tutor_activity(connection()).value(), json(nullptr));
  const std::string request_id = ask();

  // The refusal must leave the second notebook untouched as well, so its own revision is
  // remembered, not that of the notebook with the pending request.
  const std::int64_t other_revision = revision(other);
  auto second = apply_in(other, "ask_tutor", {{"question", "Another?"}});
  ASSERT_FALSE(second);
  expect_error(second.error(), "request_pending", kPending);
  EXPECT_EQ(revision(other), other_revision);

  // The activity names the notebook that holds the pending request, so it can be found from
  // anywhere in the store.
  EXPECT_EQ(store_read_global_tutor_activity(connection()).value(),
            (json{{"notebookId", fixture.notebook_id},
                  {"requestId", request_id},
                  {"status", "pending"},
                  {"title", "Test notebook"}}));

  // Ending the request frees the single slot: the activity turns null and the question refused
  // above is now admitted in the other notebook.
  ASSERT_TRUE(store_finish_request(connection(), request_id, "complete", json::object()).value());
  EXPECT_EQ(store_read_global_tutor_activity(connection()).value(), json(nullptr));
  EXPECT_TRUE(apply_in(other, "ask_tutor", {{"question", "Another?"}}));
}

TEST_F(RequestTest, QuestionSizeIsCountedInCharacters) {
  struct Case {
    const char* name;
    json payload;
    std::string_view message;
  };
  // The blank question has four characters but is refused for its size, so trimming comes before
  // counting. A missing question and one that is not text get the same message, which differs from
  // the size message.
  const Case refused[] = {
      {"blank", {{"question", " \t\n "}}, kQuestionSize},
      {"6001 characters", {{"question", repeated("\u00e9", 6001)}}, kQuestionSize},
      {"missing", json::object(), "Missing question."},
      {"not text", {{"question", 5}}, "Missing question."},
  };
  const std::int64_t before = revision();
  for (const auto& c : refused) {
    auto answer = apply("ask_tutor", c.payload);
    ASSERT_FALSE(answer) << c.name;
    expect_error(answer.error(), "invalid_request", c.message);
  }
  // Checked once after all the refusals: none of them may have raised the revision or left a
  // request row behind.
  EXPECT_EQ(revision(), before);
  EXPECT_EQ(integer("SELECT count(*) FROM requests", {}), 0);
  // Two bytes each, 6000 characters: within the limit.
  EXPECT_TRUE(apply("ask_tutor", {{"question", repeated("\u00e9", 6000)}}));
}

TEST_F(RequestTest, TutorContextIsStoredAndBounded) {
  // The bound applies to the JSON text, not to the material alone: 64000 letters plus the 15
  // characters of {"material":""} make 64015, just over kTutorContextMaxChars.
  json context{{"material", repeated("a", 64000)}};
  auto refused = apply("ask_tutor", {{"question", "Why?"}}, context);
  ASSERT_FALSE(refused);
  expect_error(refused.error(), "context_limit", "This question needs a smaller mathematical context.");

  // An array is valid JSON but not a context object, so it is refused as invalid_data and not as a
  // size problem.
  auto not_object = apply("ask_tutor", {{"question", "Why?"}}, json::array());
  ASSERT_FALSE(not_object);
  EXPECT_EQ(not_object.error().code, "invalid_data");

  context = {{"material", "polynomials"},
             {"questionContext", {{"kind", "current"}}}};
  auto answer = apply("ask_tutor", {{"question", "Why?"}}, context);
  ASSERT_TRUE(answer) << answer.error().message;
  const std::string request_id = (*answer)["requestId"];
  EXPECT_EQ(store_read_tutor_context(connection(), request_id).value(), context);
  // An unknown request id reads as null here, whereas the status and row readers answer with an
  // error for one.
  EXPECT_EQ(store_read_tutor_context(connection(), "no-such-request").value(), json(nullptr));
  // Both messages carry the question context, each with its own context row.
  EXPECT_EQ(integer("SELECT count(*) FROM guide_message_contexts WHERE notebook_id=?1", {fixture.notebook_id}), 2);
  // The context's JSON "questionContext" comes back from the message as the typed Current
  // alternative.
  EXPECT_EQ(message(request_id, "tutor").question_context, QuestionContext{question_context::Current{}});
}

TEST_F(RequestTest, MessageOrdinalsNeverOverflow) {
  // The tutor message of revision R is stored at 2R+1: the largest R whose
  // ordinal still fits is admitted, the next one is refused untouched.
  set_revision(kLargestMessageRevision);
  // The command would produce revision 2^62, whose tutor ordinal 2^63 + 1 is past the signed
  // maximum of 2^63 - 1.
  auto refused = apply("ask_tutor", {{"question", "Why?"}});
  ASSERT_FALSE(refused);
  expect_error(refused.error(), "invalid_request", kRevisionLimit);
  EXPECT_EQ(revision(), kLargestMessageRevision);
  EXPECT_EQ(integer("SELECT count(*) FROM requests", {}), 0);

  set_revision(kLargestMessageRevision - 1);
  // This admission produces revision 2^62 - 1, so the tutor ordinal is 2(2^62 - 1) + 1 = 2^63 - 1,
  // the very last value that fits.
  const std::string request_id = ask();
  EXPECT_EQ(integer("SELECT max(ordinal) FROM messages WHERE request_id=?1", {request_id}),
            std::numeric_limits<std::int64_t>::max());
}

// ---------------------------------------------------------------------------
// Streaming and finishing

TEST_F(RequestTest, AppendedTextStreamsUpToTheSizeLimit) {
  const std::string request_id = ask();
  const std::int64_t before = revision();
  // The limit is 131072 bytes, so this first chunk of 131071 leaves room for one more. The test
  // looks at the value inside the result, since a successful call may still answer false.
  ASSERT_TRUE(store_append_tutor_text(connection(), request_id, std::string(kTutorAnswerMaxBytes - 1, 'a')).value());
  EXPECT_EQ(message(request_id, "tutor").status, "streaming");
  ASSERT_TRUE(store_append_tutor_text(connection(), request_id, "b").value());  // exactly at the limit

  // Byte 131073 would pass the limit. That is an error, unlike the plain false given for a message
  // that has ended.
  auto over = store_append_tutor_text(connection(), request_id, "c");
  ASSERT_FALSE(over);
  expect_error(over.error(), "response_limit", "The tutor response is too long.");
  // The size and the last letter together show that nothing of the refused chunk was stored and
  // that the text before it was kept.
  const TutorMessage answer = message(request_id, "tutor");
  EXPECT_EQ(answer.text.size(), kTutorAnswerMaxBytes);
  EXPECT_EQ(answer.text.back(), 'b');
  EXPECT_EQ(revision(), before);  // streaming never raises the revision

  ASSERT_TRUE(store_finish_request(connection(), request_id, "complete", json::object()).value());
  // Text that arrives after the end is ignored with false and not an error, so a worker that is
  // slow to stop does no harm to the finished answer.
  EXPECT_FALSE(store_append_tutor_text(connection(), request_id, "late").value());
  EXPECT_EQ(message(request_id, "tutor").text.size(), kTutorAnswerMaxBytes);
}

// Each piece is spliced into the message written for the piece before; what
// is stored must stay exactly what writing the whole message gives, whatever
// the piece holds, and a row changed in between must be read again.
TEST_F(RequestTest, StreamedPiecesAreStoredAsTheWholeMessageWouldBeWritten) {
  const std::string request_id = ask();
  const std::string id = message(request_id, "tutor").id;
  // Reads the raw row at each call, because the comparison below is about the exact bytes stored
  // and not about the parsed message.
  const auto stored = [&] { return text("SELECT data FROM messages WHERE id=?1", {id}); };
  struct Case {
    std::string_view name;
    std::string piece;
    std::string_view expected_tail;  // the text's end after the piece
  };
  // The cases run in order on one message, so the text accumulates and their order matters. The
  // empty piece must leave the \x7f of the case before it at the end. The bytes F0 9D and 91 A5
  // are the two halves of U+1D465; the first half is stored as a replacement character, and the
  // second half arriving later does not restore the original.
  const Case cases[] = {
      {"plain", "The root", "The root"},
      {"quotes and backslashes", " \"x\" \\ y", " \"x\" \\ y"},
      {"control characters", "\n\t\x01\x1f\x7f", "\n\t\x01\x1f\x7f"},
      {"empty", "", "\x7f"},
      {"several bytes a character", "\u00e9 \u2212 \U0001D465", "\u00e9 \u2212 \U0001D465"},
      {"a character cut in two, first half", "\xF0\x9D", "\uFFFD"},
      {"a character cut in two, second half", "\x91\xA5", "\uFFFD\uFFFD"},
      {"after a replacement", "z", "\uFFFD\uFFFDz"},
      {"json-like text", "\",\"status\":\"complete\"}", "\",\"status\":\"complete\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(store_append_tutor_text(connection(), request_id, c.piece).value());
    const std::string data = stored();
    const TutorMessage answer = parse_tutor_message(data).value();
    // Writing the parsed message again must give the stored bytes. This catches a splice that
    // escapes a piece differently from the full writer, even when the row still parses.
    EXPECT_EQ(data, wire_write_tutor_message_json(answer).value());
    EXPECT_EQ(answer.status, "streaming");
    // For the JSON-like piece this shows that its quotes and braces stayed text; the status check
    // above shows that it did not end the message.
    EXPECT_TRUE(answer.text.ends_with(c.expected_tail)) << answer.text;
  }

  // Changed behind the stream's back: the next piece follows the row.
  TutorMessage changed = message(request_id, "tutor");
  changed.text = "Rewritten";
  // The raw update keeps the status "streaming", so the next append is still accepted. It must
  // extend "Rewritten", not the longer text that the earlier pieces had built up.
  store_execute(connection(), "UPDATE messages SET data=?1 WHERE id=?2",
                {wire_write_tutor_message_json(changed).value(), id})
      .value();
  ASSERT_TRUE(store_append_tutor_text(connection(), request_id, ".").value());
  EXPECT_EQ(message(request_id, "tutor").text, "Rewritten.");
  EXPECT_EQ(stored(), wire_write_tutor_message_json(message(request_id, "tutor")).value());
}

TEST_F(RequestTest, FinishingSetsStatusReasonAndTransport) {
  // `status` is what the worker passes in, and `request_status` is what must be stored, both on
  // the request and on its tutor message.
  struct Case {
    const char* name;
    std::string streamed;
    std::string status;
    json metadata;
    std::string request_status;
    std::string reason;
    std::optional<TransportDetails> transport;
  };
  // Text decides how a failure is kept: "partial" turns failed into incomplete, while " \n" counts
  // as blank and stays failed, both with the reason network_error. Without a given reason the
  // status supplies one, such as app_stopped for interrupted and user_canceled for canceled. A
  // known reason like "length" is kept, and an unknown one like "exploded" becomes
  // protocol_incomplete.
  const Case cases[] = {
      {"failed after text", "partial", "failed", json::object(), "incomplete", "network_error", std::nullopt},
      {"failed while blank", " \n", "failed", json::object(), "failed", "network_error", std::nullopt},
      {"unknown reason", "", "complete", {{"terminalReason", "exploded"}}, "complete", "protocol_incomplete",
       std::nullopt},
      {"known reason", "", "incomplete", {{"terminalReason", "length"}}, "incomplete", "length", std::nullopt},
      {"interrupted", "", "interrupted", json::object(), "interrupted", "app_stopped", std::nullopt},
      {"canceled", "x", "canceled", json::object(), "canceled", "user_canceled", std::nullopt},
      {"transport", "", "failed", {{"error", {{"code", "network"}, {"transport", {{"phase", "connect"}}}}}},
       "failed", "network_error", TransportDetails{TransportPhase::Connect, std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new request can be admitted for each case because the case before it ended its own.
    const std::string request_id = ask();
    if (!c.streamed.empty()) {
      ASSERT_TRUE(store_append_tutor_text(connection(), request_id, c.streamed).value());
    }
    // Read after the streaming, so the increase of one belongs to the ending alone.
    const std::int64_t before = revision();
    ASSERT_TRUE(store_finish_request(connection(), request_id, c.status, c.metadata).value());
    EXPECT_EQ(revision(), before + 1);
    EXPECT_EQ(store_read_request_status(connection(), request_id).value(), c.request_status);
    const TutorMessage answer = message(request_id, "tutor");
    EXPECT_EQ(answer.status, c.request_status);
    EXPECT_EQ(answer.terminal_reason, c.reason);
    EXPECT_EQ(answer.transport, c.transport);
    // The ending is also written to a metadata row of the message, which must agree with the
    // message itself.
    const json ending = parse_stored_json(text("SELECT data FROM message_metadata WHERE message_id=?1", {answer.id}))
                            .value();
    EXPECT_EQ(ending["terminalReason"], c.reason);
    // The transport key is expected to hold null when the metadata carried no transport details.
    EXPECT_EQ(ending["transport"].is_null(), !c.transport.has_value());
    const json stored_metadata = parse_stored_json(text("SELECT metadata FROM requests WHERE id=?1", {request_id}))
                                     .value();
    // The request's own metadata must hold the reason as settled, not as sent: "exploded" is
    // stored there as protocol_incomplete too.
    if (c.metadata.contains("terminalReason")) {
      EXPECT_EQ(stored_metadata["terminalReason"], c.reason);
    }
  }
}

TEST_F(RequestTest, FinishingIsRefusedOrIgnoredOnceEnded) {
  const std::string request_id = ask();
  // "pending" is not an ending, so it is refused as an error. The request stays pending, which is
  // why it can still be canceled below.
  auto bad = store_finish_request(connection(), request_id, "pending", json::object());
  ASSERT_FALSE(bad);
  expect_error(bad.error(), "invalid_request", "Choose a terminal request status.");

  ASSERT_TRUE(store_finish_request(connection(), request_id, "canceled", json::object()).value());
  const std::int64_t before = revision();
  // The raw text is kept so that the comparison after the late finish covers the whole row and not
  // just its status.
  const std::string stored = text("SELECT data FROM messages WHERE request_id=?1 AND json_extract(data,'$.role')='tutor'",
                                  {request_id});
  // The first terminal status stays; a late finish changes nothing.
  EXPECT_FALSE(store_finish_request(connection(), request_id, "complete", json::object()).value());
  EXPECT_EQ(revision(), before);
  EXPECT_EQ(store_read_request_status(connection(), request_id).value(), "canceled");
  EXPECT_EQ(text("SELECT data FROM messages WHERE request_id=?1 AND json_extract(data,'$.role')='tutor'",
                 {request_id}),
            stored);

  // The three calls return different result types, but their errors share one type, so they fit in
  // a single list.
  for (auto outcome : {store_read_request_status(connection(), "missing").error(),
                       store_read_request_row(connection(), "missing").error(),
                       store_finish_request(connection(), "missing", "complete", json::object()).error()}) {
    expect_error(outcome, "invalid_request", kUnavailable);
  }
}

TEST_F(RequestTest, FinishingAtTheRevisionLimitKeepsTheRevisionExact) {
  const std::string request_id = ask();
  // Set after the question was asked, because a question at this revision would itself be refused.
  set_revision(std::numeric_limits<std::int64_t>::max());
  // Raising the revision by one would overflow, so the whole ending is rolled back. The request
  // and its message are both still pending afterwards, not half ended.
  auto refused = store_finish_request(connection(), request_id, "complete", json::object());
  ASSERT_FALSE(refused);
  expect_error(refused.error(), "invalid_request", kRevisionLimit);
  EXPECT_EQ(revision(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(store_read_request_status(connection(), request_id).value(), "pending");
  EXPECT_EQ(message(request_id, "tutor").status, "pending");
}

TEST_F(RequestTest, PendingRequestsAreInterruptedWhenTheStoreOpensAgain) {
  const std::string request_id = ask();
  ASSERT_TRUE(store_append_tutor_text(connection(), request_id, "half an").value());
  // The old connection is closed and its lock released first, because the right-hand side of the
  // assignment below opens the same folder while the old store object still exists.
  fixture.store.connection.close();
  fixture.store.lock.release();
  fixture.store = testing::open_test_store(fixture.folder);

  // No finish was called: opening the store ends what the previous run left pending.
  EXPECT_EQ(store_read_request_status(connection(), request_id).value(), "interrupted");
  const TutorMessage answer = message(request_id, "tutor");
  EXPECT_EQ(answer.status, "interrupted");
  EXPECT_EQ(answer.terminal_reason, "app_stopped");
  // Text streamed before the stop is kept, although the answer will not grow any further.
  EXPECT_EQ(answer.text, "half an");
  // The question was complete from its admission, so the interruption touches the answer alone.
  EXPECT_EQ(message(request_id, "user").status, "complete");
  EXPECT_EQ(store_read_global_tutor_activity(connection()).value(), json(nullptr));
}

// ---------------------------------------------------------------------------
// Continuing an incomplete answer

TEST_F(RequestTest, ContinueTutorCarriesTheLastPartOfTheAnswer) {
  const std::string first = ask("Explain roots.");
  // 30,000 characters, the last 24,000 of them two bytes each.
  const std::string partial = repeated("a", 6000) + repeated("\u00e9", 24000);
  ASSERT_TRUE(store_append_tutor_text(connection(), first, partial).value());
  // Failing after text has arrived leaves the answer incomplete, which is the state a continuation
  // needs.
  ASSERT_TRUE(store_finish_request(connection(), first, "failed", json::object()).value());
  const TutorMessage cut = message(first, "tutor");
  ASSERT_EQ(cut.status, "incomplete");

  // The command names the tutor message to continue, not its request.
  auto answer = apply("continue_tutor", {{"messageId", cut.id}}, json{{"material", "m"}});
  ASSERT_TRUE(answer) << answer.error().message;
  const std::string request_id = (*answer)["requestId"];
  // The stored context is the prepared one with continuationOf and partialText added, so
  // "material" must survive next to them.
  const json context = store_read_tutor_context(connection(), request_id).value();
  EXPECT_EQ(context["material"], "m");
  EXPECT_EQ(context["continuationOf"], cut.id);
  // Of 30000 characters the last 24000 are kept, which drops exactly the 6000 letters "a". A cut
  // at 24000 bytes would keep 12000 of these characters.
  EXPECT_EQ(context["partialText"], repeated("\u00e9", 24000));
  // The continuation is a request of its own with two new messages. The question is copied from
  // the first request, and both messages point back to the answer they continue.
  const TutorMessage user = message(request_id, "user");
  EXPECT_EQ(user.text, "Explain roots.");
  EXPECT_EQ(user.continuation_of, cut.id);
  EXPECT_EQ(message(request_id, "tutor").continuation_of, cut.id);
}

TEST_F(RequestTest, ContinueTutorOnlyContinuesAnIncompleteAnswer) {
  const std::string done = ask();
  ASSERT_TRUE(store_finish_request(connection(), done, "complete", json::object()).value());
  const std::string filtered = ask();
  ASSERT_TRUE(store_append_tutor_text(connection(), filtered, "so").value());
  // This answer has text and is incomplete, so its status alone would allow a continuation; the
  // reason "filtered" is what forbids it.
  ASSERT_TRUE(store_finish_request(connection(), filtered, "incomplete", {{"terminalReason", "filtered"}}).value());

  struct Case {
    const char* name;
    json payload;
    std::string code;
    std::string message;
  };
  // Both earlier requests have ended, so none of these refusals can be about a pending request. A
  // message of the wrong role or status, a filtered answer, an unknown id and a missing id are
  // told apart by code or message.
  const Case cases[] = {
      {"user message", {{"messageId", message(done, "user").id}}, "invalid_request",
       "Only an incomplete answer can be continued."},
      {"complete answer", {{"messageId", message(done, "tutor").id}}, "invalid_request",
       "Only an incomplete answer can be continued."},
      {"filtered", {{"messageId", message(filtered, "tutor").id}}, "invalid_request",
       "Edit the question before asking again."},
      {"unknown", {{"messageId", "nope"}}, "not_found", "This record does not belong to the notebook."},
      {"missing", json::object(), "invalid_request", "Missing messageId."},
  };
  for (const auto& c : cases) {
    auto answer = apply("continue_tutor", c.payload);
    ASSERT_FALSE(answer) << c.name;
    expect_error(answer.error(), c.code, c.message);
  }
}

// ---------------------------------------------------------------------------
// Reads

TEST_F(RequestTest, ReadsOfMessagesAndDifferences) {
  // Empty for two different reasons: here the notebook has no user message yet, and after the
  // question below there is one that names no mathematics.
  EXPECT_EQ(store_read_last_user_math_id(connection(), fixture.notebook_id).value(), std::nullopt);
  ask();
  EXPECT_EQ(store_read_last_user_math_id(connection(), fixture.notebook_id).value(), std::nullopt);

  EXPECT_FALSE(optional_text_differs(std::nullopt, json(nullptr)));
  EXPECT_FALSE(optional_text_differs(std::string("m"), json("m")));
  EXPECT_TRUE(optional_text_differs(std::string("m"), json(nullptr)));
  EXPECT_TRUE(optional_text_differs(std::nullopt, json("m")));
  // The comparison is between JSON values, so the text "1" and the number 1 differ although they
  // print alike.
  EXPECT_TRUE(optional_text_differs(std::string("1"), json(1)));
}

// ---------------------------------------------------------------------------
// Guides

class GuideRequestTest : public RequestTest {
 protected:
  // Anchors name this id as their sourceRevisionId, so it has to be the source that is current
  // when the anchor is built.
  std::string source_id() { return store_read_current_source(connection(), fixture.notebook_id).value().id; }

  // Gives an anchor that start_guide accepts with the plain profile. No mathematics row called
  // "revision-a" exists at first; the retry test inserts one before it relies on that id.
  GuideAnchor anchor(std::string profile = "plain-guide-v1") {
    GuideAnchor value;
    value.profile = ProfileId{std::move(profile), 1};
    value.math_revision_id = "revision-a";
    value.source_revision_id = source_id();
    value.snapshot = json::object();
    return value;
  }
  // The prepared context of a guide: the anchor says what the guide is about, and the question
  // context says that the question concerns the current mathematics.
  json tutor_context(const GuideAnchor& value) {
    return {{"guideAnchor", wire_write_guide_anchor_value(value)}, {"questionContext", {{"kind", "current"}}}};
  }

  // Saves a question draft that becomes the current one.
  std::string save_question(const std::string& text) {
    // store_save_question_draft runs inside a transaction opened here, so the draft is kept only
    // through the commit below.
    auto transaction = store_begin(connection());
    auto saved = store_save_question_draft(connection(), fixture.notebook_id, text, revision(),
                                           QuestionContext{question_context::Current{}});
    // The short circuit skips the commit when saving failed, and the failed check is then reported
    // with an empty draft id.
    EXPECT_TRUE(saved && store_commit(std::move(*transaction)));
    return saved ? saved->id : std::string();
  }

  // The null is sent on purpose: it states that the question was written with no accepted
  // mathematics. Leaving the key out is refused as stale_math_revision.
  json start_payload(const std::string& draft_id) {
    return {{"questionDraftVersionId", draft_id}, {"mathRevisionId", nullptr}};
  }
};

TEST_F(GuideRequestTest, StartGuideRecordsAnAttemptAndEmptiesTheQuestionBox) {
  const std::string draft_id = save_question("  How do I factor this?  ");
  const GuideAnchor plain = anchor();
  auto answer = apply("start_guide", start_payload(draft_id), tutor_context(plain));
  ASSERT_TRUE(answer) << answer.error().message;
  const std::string request_id = (*answer)["requestId"];
  // The attempt and its request share one id, so the tests pass a guideId to the request
  // operations as well.
  EXPECT_EQ((*answer)["guideId"], request_id);

  auto attempt = parse_stored_json(text("SELECT data FROM guide_attempts WHERE id=?1", {request_id})).value();
  // The whole object is compared, so an extra or missing key in a stored attempt fails here too.
  EXPECT_EQ(attempt, (json{{"anchor", wire_write_guide_anchor_value(plain)},
                           {"id", request_id},
                           {"notebookId", fixture.notebook_id},
                           {"question", "  How do I factor this?  "},  // a saved draft is sent as written
                           {"questionDraftVersionId", draft_id},
                           {"retryOf", nullptr}}));
  EXPECT_EQ(message(request_id, "user").guide_id, request_id);
  EXPECT_EQ(message(request_id, "tutor").guide_id, request_id);

  // Sending does not alter the saved draft. A new blank version with the sent one as its parent
  // becomes current, and it is reported in the admission.
  const QuestionDraftVersion box = store_read_current_question(connection(), fixture.notebook_id).value();
  EXPECT_NE(box.id, draft_id);
  EXPECT_EQ(box.text, "");
  EXPECT_EQ(box.parent_id, draft_id);
  EXPECT_EQ((*answer)["admission"]["changes"]["questionDraft"]["id"], box.id);
}

TEST_F(GuideRequestTest, StartGuideRefusals) {
  const std::string draft_id = save_question("Why?");
  const std::int64_t before = revision();
  struct Case {
    const char* name;
    json payload;
    json context;
    std::string code;
    std::string message;
  };
  // Each case breaks one condition of an otherwise acceptable command. A null mathRevisionId
  // matches this notebook, while a missing one or "old" does not. An anchor without
  // sourceRevisionId gets its own message, and one that has it but lacks the rest falls under the
  // general invalid_data.
  const Case cases[] = {
      {"no saved draft", {{"question", "Why?"}}, tutor_context(anchor()), "invalid_request",
       "Save the question before requesting a guide."},
      {"math revision not sent", {{"questionDraftVersionId", draft_id}}, tutor_context(anchor()),
       "stale_math_revision", "The mathematical context changed. Send the question with its current context."},
      {"math revision moved", {{"questionDraftVersionId", draft_id}, {"mathRevisionId", "old"}},
       tutor_context(anchor()), "stale_math_revision",
       "The mathematical context changed. Send the question with its current context."},
      {"polynomial without mathematics", start_payload(draft_id), tutor_context(anchor("polynomial-guide-v1")),
       "invalid_request", "Accept mathematics before requesting a guide."},
      {"anchor without source", start_payload(draft_id), {{"guideAnchor", {{"profile", {{"id", "x"}}}}}},
       "invalid_request", "Missing sourceRevisionId."},
      {"malformed anchor", start_payload(draft_id), {{"guideAnchor", {{"sourceRevisionId", source_id()}}}},
       "invalid_data", "The notebook command or stored record is invalid."},
      {"foreign draft", start_payload("other-draft"), tutor_context(anchor()), "not_found",
       "This record does not belong to the notebook."},
  };
  // One draft serves all the cases, because a refused guide must leave it as the current question.
  for (const auto& c : cases) {
    auto answer = apply("start_guide", c.payload, c.context);
    ASSERT_FALSE(answer) << c.name;
    expect_error(answer.error(), c.code, c.message);
  }
  // Nothing of a refused guide stays, not even the emptied question box.
  EXPECT_EQ(revision(), before);
  EXPECT_EQ(store_read_current_question(connection(), fixture.notebook_id).value().id, draft_id);
  EXPECT_EQ(integer("SELECT count(*) FROM requests", {}), 0);
  EXPECT_EQ(integer("SELECT count(*) FROM guide_attempts", {}), 0);
}

TEST_F(GuideRequestTest, RetryGuideReusesTheQuestionOnceTheAttemptEnded) {
  const std::string draft_id = save_question("Why?");
  const GuideAnchor plain = anchor();
  auto first = apply("start_guide", start_payload(draft_id), tutor_context(plain));
  ASSERT_TRUE(first) << first.error().message;
  const std::string guide_id = (*first)["guideId"];

  // While the attempt runs, its own request is the store's pending tutor
  // request, which refuses the retry.
  auto pending = apply("retry_guide", {{"guideId", guide_id}}, tutor_context(plain));
  ASSERT_FALSE(pending);
  expect_error(pending.error(), "request_pending", kPending);

  // With the first attempt ended the slot is free, and the same retry that was refused above can
  // be admitted.
  ASSERT_TRUE(store_finish_request(connection(), guide_id, "failed", json::object()).value());
  // A plain anchor's math revision becomes the retry's; it must exist.
  store_execute(connection(), "INSERT INTO mathematics VALUES('revision-a',?1,'{}',0)", {fixture.notebook_id})
      .value();
  auto retried = apply("retry_guide", {{"guideId", guide_id}}, tutor_context(plain));
  ASSERT_TRUE(retried) << retried.error().message;
  const std::string retry_id = (*retried)["guideId"];
  EXPECT_NE(retry_id, guide_id);
  // The retry takes its question and draft from the earlier attempt and not from the question box,
  // which was emptied when the first guide started.
  auto attempt = parse_stored_json(text("SELECT data FROM guide_attempts WHERE id=?1", {retry_id})).value();
  EXPECT_EQ(attempt["retryOf"], guide_id);
  EXPECT_EQ(attempt["question"], "Why?");
  EXPECT_EQ(attempt["questionDraftVersionId"], draft_id);
  EXPECT_EQ(message(retry_id, "user").text, "Why?");
  // The first attempt was started with a null mathRevisionId, so this value can come from the
  // anchor alone.
  EXPECT_EQ(store_read_request_row(connection(), retry_id).value().math_id, "revision-a");
  EXPECT_EQ(message(retry_id, "tutor").math_revision_id, "revision-a");

  // Ends the retry so that the unknown guide below is refused for its id and not because a request
  // is pending.
  ASSERT_TRUE(store_finish_request(connection(), retry_id, "canceled", json::object()).value());
  auto missing = apply("retry_guide", {{"guideId", "no-guide"}}, tutor_context(plain));
  ASSERT_FALSE(missing);
  expect_error(missing.error(), "not_found", "This guide does not belong to the notebook.");
}

// A guide anchored on an item version names no math revision, so its retry
// records none, whatever the anchor's mathRevisionId says.
TEST_F(GuideRequestTest, RetryOfAnItemAnchoredGuideRecordsNoMathRevision) {
  for (const char* profile : {"finite-counting-v1", "integer-number-theory-v1"}) {
    SCOPED_TRACE(profile);
    const GuideAnchor item_anchor = anchor(profile);
    // A new question is saved for each profile because the guide started before it left the box
    // empty.
    auto first = apply("start_guide", start_payload(save_question("How many?")), tutor_context(item_anchor));
    ASSERT_TRUE(first) << first.error().message;
    const std::string guide_id = (*first)["guideId"];
    ASSERT_TRUE(store_finish_request(connection(), guide_id, "failed", json::object()).value());
    auto retried = apply("retry_guide", {{"guideId", guide_id}}, tutor_context(item_anchor));
    ASSERT_TRUE(retried) << retried.error().message;
    const std::string retry_id = (*retried)["guideId"];
    // The anchor says "revision-a" and this test inserts no such mathematics row, so the retry is
    // admitted just because the id is not recorded as a math revision.
    EXPECT_EQ(store_read_request_row(connection(), retry_id).value().math_id, std::nullopt);
    ASSERT_TRUE(store_finish_request(connection(), retry_id, "failed", json::object()).value());
  }
}

TEST_F(GuideRequestTest, LogicAndScalarAnchorsMustMatchTheSavedRecords) {
  const std::string& id = fixture.notebook_id;
  // The stored records are written as text and linked by id: the proof pv1 names the context
  // version c1.
  const std::string context_text =
      R"({"kind":"logic","id":"c1","notebookId":")" + id +
      R"(","scopeId":"sc1","profile":{"id":"logic-classical-v1","version":1},"domain":{"kind":"objects",)"
      R"("nonempty":true},"signature":[],"correspondence":{"id":"mu-pfl-logic-bridge-v1","version":1}})";
  const std::string proof_text = R"({"id":"pv1","notebookId":")" + id +
                                 R"(","proofId":"p","title":"T","contextVersionId":"c1","premises":[],)"
                                 R"("root":{"id":"b0","kind":"root","entries":[]},"models":[]})";
  // Parsed from the same texts that are inserted below, so a snapshot made from these values
  // matches the saved records.
  const LogicContext logic_context = wire_read_logic_context_json(context_text).value();
  const Proof proof = wire_read_proof_json(proof_text).value();
  ASSERT_TRUE(store_execute(connection(), "INSERT INTO math_contexts VALUES('c1',?1,?2)", {id, context_text}));
  ASSERT_TRUE(store_execute(connection(), "INSERT INTO logic_proof_versions VALUES('pv1',?1,?2)", {id, proof_text}));

  // The scalar item refers to this context twice, by its id "sc" and through the shared scope id
  // "scope".
  Context stored_context;
  stored_context.id = "sc";
  stored_context.notebook_id = id;
  stored_context.scope_id = "scope";
  ASSERT_TRUE(store_execute(connection(), "INSERT INTO math_contexts VALUES('sc',?1,?2)",
                            {id, wire_write_context_json(stored_context).value()}));
  Item item;
  item.id = "iv1";
  item.notebook_id = id;
  item.item_id = "i1";
  item.authored_text = "x^2-1";
  item.scope_id = "scope";
  item.meaning = json{{"family", {{"id", "scalar-v1"}, {"version", 1}}}};
  item.context_version_id = "sc";
  item.created_at = "2024-01-01T00:00:00.000Z";
  // A copy under its own version id that differs from the item in having no meaning, so a refusal
  // can be traced to that.
  Item bare = item;
  bare.id = "iv0";
  bare.meaning.reset();
  for (const Item* stored : {&item, &bare}) {
    ASSERT_TRUE(store_execute(connection(), "INSERT INTO math_items VALUES(?1,?2,?3)",
                              {stored->id, id, wire_write_item_json(*stored).value()}));
  }
  // A question context that names the exact item version iv1 and its context sc, as the scalar
  // anchor does.
  const json about_item{
      {"kind", "item"}, {"itemRef", {{"itemId", "i1"}, {"versionId", "iv1"}}}, {"contextVersionId", "sc"}};

  // For these profiles mathRevisionId carries the version id of a proof or an item, such as "pv1"
  // or "iv1", and not that of a mathematics row.
  auto anchored = [&](std::string profile, std::string revision, json snapshot) {
    GuideAnchor value = anchor(std::move(profile));
    value.math_revision_id = std::move(revision);
    value.snapshot = std::move(snapshot);
    return wire_write_guide_anchor_value(value);
  };
  const json logic_snapshot{{"context", wire_write_logic_context_value(logic_context)},
                            {"proof", wire_write_proof_value(proof)}};
  const json item_snapshot{{"context", wire_write_context_value(stored_context)},
                           {"item", wire_write_item_value(item)}};
  struct Case {
    const char* name;
    json context;
    std::string code;  // empty: admitted
    std::string message;
  };
  // The "changed since" cases leave the context out of the snapshot while the saved rows stay as
  // they are, so an incomplete snapshot counts as a mismatch too. The last case has a valid anchor
  // but asks about the current mathematics in general, and anchor and question must name the same
  // item.
  const Case cases[] = {
      {"logic proof as saved",
       {{"guideAnchor", anchored("logic-classical-v1", "pv1", logic_snapshot)}, {"questionContext", {{"kind", "current"}}}},
       "", ""},
      {"logic proof changed since",
       {{"guideAnchor", anchored("logic-classical-v1", "pv1", {{"proof", wire_write_proof_value(proof)}})},
        {"questionContext", {{"kind", "current"}}}},
       "invalid_request", "The guide anchor must match the saved argument and signature."},
      {"unknown proof",
       {{"guideAnchor", anchored("logic-classical-v1", "pv9", logic_snapshot)}, {"questionContext", {{"kind", "current"}}}},
       "not_found", "This record does not belong to the notebook."},
      {"scalar item as saved",
       {{"guideAnchor", anchored("scalar-algebra-v1", "iv1", item_snapshot)}, {"questionContext", about_item}},
       "", ""},
      {"scalar item changed since",
       {{"guideAnchor", anchored("scalar-algebra-v1", "iv1", {{"item", wire_write_item_value(item)}})},
        {"questionContext", about_item}},
       "invalid_request", "The guide anchor must match saved mathematics."},
      {"scalar item without meaning",
       {{"guideAnchor", anchored("scalar-algebra-v1", "iv0", item_snapshot)}, {"questionContext", about_item}},
       "invalid_request", "An interpreted item is required."},
      {"question about the current mathematics",
       {{"guideAnchor", anchored("scalar-algebra-v1", "iv1", item_snapshot)}, {"questionContext", {{"kind", "current"}}}},
       "invalid_request", "The guide must use this question's item and context."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Saved again for each case, since an admitted guide replaces the question box with an empty
    // draft.
    const std::string draft_id = save_question("Why?");
    auto answer = apply("start_guide", start_payload(draft_id), c.context);
    if (c.code.empty()) {
      ASSERT_TRUE(answer) << answer.error().message;
      // The attempt ends so that the next case may start one.
      ASSERT_TRUE(
          store_finish_request(connection(), (*answer)["requestId"].get<std::string>(), "failed", json::object())
              .value());
    } else {
      ASSERT_FALSE(answer);
      expect_error(answer.error(), c.code, c.message);
    }
  }
}

TEST_F(GuideRequestTest, SetGuideViewStoresThePositionOnlyWhenItMoves) {
  const std::string draft_id = save_question("Why?");
  auto started = apply("start_guide", start_payload(draft_id), tutor_context(anchor()));
  ASSERT_TRUE(started) << started.error().message;
  const std::string guide_id = (*started)["guideId"];
  // set_guide_view looks the step up in the attempt's stored result. The test therefore writes a
  // resolved guide with a single step straight into the row.
  ResolvedGuide guide;
  guide.profile = ProfileId{"plain-guide-v1", 1};
  guide.title = "Factoring";
  guide.status = "checked";
  GuideStep step;
  step.id = "step-1";
  step.title = "Look for a common factor";
  step.operation.arguments = json::object();
  step.status = "checked";
  guide.steps.push_back(step);
  guide.definitions = json::object();
  store_execute(connection(), "UPDATE guide_attempts SET result=?1 WHERE id=?2",
                {wire_write_resolved_guide_json(guide).value(), guide_id})
      .value();

  // The payload has the same shape as the guideView returned in the changes, so it serves as both
  // input and expected output.
  const json payload{{"guideId", guide_id}, {"stepId", "step-1"}, {"open", true}};
  const std::int64_t before = revision();
  auto moved = apply("set_guide_view", payload);
  ASSERT_TRUE(moved) << moved.error().message;
  // Moving the view starts no background work, so the answer is the mutation itself and not an
  // admission with a request id.
  EXPECT_FALSE(moved->contains("admission"));
  EXPECT_EQ((*moved)["changes"]["guideView"], payload);
  EXPECT_EQ(revision(), before + 1);

  // Repeating the same position succeeds but changes nothing, so the revision stays at before + 1
  // and does not reach before + 2.
  auto same = apply("set_guide_view", payload);
  ASSERT_TRUE(same) << same.error().message;
  EXPECT_EQ(revision(), before + 1);

  // The guide exists but its result holds just step-1, so the refusal concerns the step and not
  // the guide.
  auto unknown_step = apply("set_guide_view", {{"guideId", guide_id}, {"stepId", "step-9"}, {"open", true}});
  ASSERT_FALSE(unknown_step);
  expect_error(unknown_step.error(), "not_found", "This step does not belong to the guide.");
}

}  // namespace
}  // namespace kelvra::app::requests_test
