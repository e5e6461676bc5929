/*
 * Checks the tutor callback against a real notebook store and the shape of the request events. The
 * fixture admits a question with ask(), which gives the request a tutor message to append to. Each
 * test then calls the callback directly, with no chat model, and compares the stored text with the
 * events the service sent.
 */
#include "app/commands/reply_pieces.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/store/command_applier.h"
#include "app/store/requests.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::reply_pieces_test {
namespace {

using nlohmann::json;

// Tests call ask() before they build a callback, since it also sets `notebook_id`, which the
// callback needs.
class ReplyPiecesTest : public ::testing::Test {
 protected:
  // Admits a tutor question in a fresh notebook and answers its request id.
  std::string ask() {
    const std::string notebook = test.create_notebook();
    notebook_id = notebook;
    json args = test.edit(notebook, {{"question", "What is a root?"}});
    auto guard = lock_notebook_store(*test.service);
    // There is nothing to test without the store, so the run is aborted rather than continued with
    // an empty guard.
    if (!guard) std::abort();
    auto answer =
        apply_notebook_command(guard->store(), "ask_tutor", read_received_mutation(std::move(args)), PreparedInputs{});
    EXPECT_TRUE(answer.has_value()) << (answer ? "" : answer.error().message);
    return answer ? (*answer)["requestId"].get<std::string>() : std::string();
  }

  // Answers a copy made under the mutex, so that a test can index it after the lock is gone.
  std::vector<json> events() {
    std::lock_guard lock(test.events_mutex);
    return test.events;
  }

  std::string answer_text(const std::string& request_id) {
    auto guard = lock_notebook_store(*test.service);
    if (!guard) std::abort();
    return store_query_value<std::string>(guard->connection(),
                                          "SELECT json_extract(data,'$.text') FROM messages WHERE request_id=?1 AND "
                                          "json_extract(data,'$.role')='tutor'",
                                          {request_id})
        .value();
  }

  testing::TestService test;
  std::string notebook_id;
};

TEST_F(ReplyPiecesTest, EachPieceIsStoredAndAnnouncedUntilTheMessageEnds) {
  const std::string request_id = ask();
  // Drops whatever the setup announced, so that the counts below start at zero.
  test.events.clear();
  const TutorReplyDelta delta(test.service, request_id, notebook_id, std::string("rev-1"));
  delta("The roots ");
  delta("are 2 and 3.");
  EXPECT_EQ(answer_text(request_id), "The roots are 2 and 3.");
  ASSERT_EQ(events().size(), 2u);
  EXPECT_EQ(events()[1], (json{{"delta", "are 2 and 3."},
                               {"kind", "tutorDelta"},
                               {"mathRevisionId", "rev-1"},
                               {"notebookId", notebook_id},
                               {"requestId", request_id}}));

  // A piece after the message has ended is dropped without an event.
  {
    auto guard = lock_notebook_store(*test.service);
    ASSERT_TRUE(guard);
    // Ends the message directly in the store, so the callback learns of it from the next append
    // and not from a signal.
    ASSERT_TRUE(store_finish_request(guard->connection(), request_id, "complete", json::object()).value());
  }
  delta("late");
  EXPECT_EQ(answer_text(request_id), "The roots are 2 and 3.");
  EXPECT_EQ(events().size(), 2u);
}

TEST_F(ReplyPiecesTest, ARefusedPieceRaisesTheCancelSignalAndFailsTheRequest) {
  const std::string request_id = ask();
  // Registration supplies the cancel signal that the refused piece is expected to raise.
  auto registered = register_request(test.service, request_id);
  ASSERT_TRUE(registered);
  test.events.clear();
  const TutorReplyDelta delta(test.service, request_id, notebook_id, std::nullopt);
  // The limit is inclusive: an answer of exactly kTutorAnswerMaxBytes is stored, and the single
  // byte after it is refused.
  delta(std::string(kTutorAnswerMaxBytes, 'a'));
  EXPECT_FALSE(registered->cancel().stop_requested());
  delta("b");
  EXPECT_TRUE(registered->cancel().stop_requested());
  // The refused byte leaves the stored text as it was, not cut short or cleared.
  EXPECT_EQ(answer_text(request_id).size(), kTutorAnswerMaxBytes);
  // One "tutorDelta" for the piece that fitted and one "requestFailed" for the byte that did not.
  ASSERT_EQ(events().size(), 2u);
  EXPECT_EQ(events()[0]["mathRevisionId"], nullptr);
  EXPECT_EQ(events()[1], (json{{"error", {{"code", "response_limit"}, {"message", "The tutor response is too long."}}},
                               {"kind", "requestFailed"},
                               {"notebookId", notebook_id},
                               {"requestId", request_id}}));
}

TEST(RequestEvents, ExtraEntriesFollowAndReplaceTheFixedKeys) {
  testing::TestService test;
  // `extra` has its own "kind", so the event goes out as "other" and not as "recognitionComplete".
  emit_request_event(*test.service, "recognitionComplete", "n1", "r1", "s1", std::nullopt,
                     json{{"latex", "x"}, {"kind", "other"}});
  // An array is not an object, so its entry 1 appears nowhere in the second event.
  emit_request_event(*test.service, "tutorComplete", "n1", "r2", "s1", std::string("m1"), json::array({1}));
  ASSERT_EQ(test.events.size(), 2u);
  EXPECT_EQ(test.events[0], (json{{"kind", "other"},
                                  {"latex", "x"},
                                  {"mathRevisionId", nullptr},
                                  {"notebookId", "n1"},
                                  {"requestId", "r1"},
                                  {"sourceRevisionId", "s1"}}));
  EXPECT_EQ(test.events[1], (json{{"kind", "tutorComplete"},
                                  {"mathRevisionId", "m1"},
                                  {"notebookId", "n1"},
                                  {"requestId", "r2"},
                                  {"sourceRevisionId", "s1"}}));
}

}  // namespace
}  // namespace kelvra::app::reply_pieces_test
