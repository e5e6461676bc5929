#include "app/service/notebook_events.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/providers/event_stream.h"
#include "app/testing/carried_account.h"

namespace kelvra::app::notebook_events_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::CarriedAccountTest;
using testing::fake_reply;

constexpr std::chrono::milliseconds kTestReconnect{50};
// Only the test of silence lets a stream fall silent: elsewhere a busy
// machine's pause of a fraction of a second would open a second stream and
// drop the bytes of an event cut across two sends.
constexpr std::chrono::milliseconds kTestSilence{400};
constexpr std::chrono::milliseconds kTestComment{50};
// Only waits for what must happen: long enough for a machine busy with
// every other test at once.
constexpr std::chrono::milliseconds kWaitLimit{20000};
constexpr std::string_view kEventsTarget = "/v1/notebook/events";

class NotebookEventsTest : public CarriedAccountTest {
 protected:
  NotebookEventsTest() {
    test.service->events_following = EventsFollowing{.reconnect = kTestReconnect, .silence = kWaitLimit};
    fake.relay().set_comment_interval(kTestComment);
  }

  bool follower_running() const { return test.service->events_follower_running->load(); }

  bool wait_until_stopped() const {
    const auto until = std::chrono::steady_clock::now() + kWaitLimit;
    while (follower_running()) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  std::size_t streams_asked() const { return requests_to("GET", kEventsTarget).size(); }

  // Every event but the relay's own, in order.
  std::vector<json> passed_on() {
    std::lock_guard lock(test.events_mutex);
    std::vector<json> found;
    for (const json& event : test.events) {
      if (!event.is_object() || event.value("kind", "") != "network") found.push_back(event);
    }
    return found;
  }

  bool wait_for_passed_on(std::size_t count) {
    const auto until = std::chrono::steady_clock::now() + kWaitLimit;
    while (passed_on().size() < count) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  void follow() {
    start_events_follower(test.service);
    ASSERT_TRUE(fake.relay().wait_for_event_streams(1, kWaitLimit));
  }
};

TEST_F(NotebookEventsTest, WithoutTheCarriedMarkTheFollowerEndsAtOnce) {
  start_events_follower(test.service);
  EXPECT_TRUE(wait_until_stopped());
  sign_in();
  start_events_follower(test.service);
  EXPECT_TRUE(wait_until_stopped());
  EXPECT_EQ(streams_asked(), 0u);
}

TEST_F(NotebookEventsTest, EventsArriveWholeAndInOrderHoweverTheirBytesAreCut) {
  // The relay's keep-alive comments would land inside the event cut in two
  // whenever a busy machine parts the two sends by more than their interval.
  fake.relay().set_comment_interval(kWaitLimit);
  sign_in_carried();
  follow();
  const std::string account_id = account();
  fake.relay().send_event_bytes(account_id, "data: {\"kind\":\"seen\",\"n\":1}\n\ndata: {\"kind\":\"seen\",");
  ASSERT_TRUE(wait_for_passed_on(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(passed_on().size(), 1u);
  fake.relay().send_event_bytes(account_id, "\"n\":2}\n");
  fake.relay().send_event_bytes(account_id,
                                "\nevent: named\n\ndata: not json\n\n: a comment\n\ndata: [1,\ndata: 2]\r\n\n");
  ASSERT_TRUE(wait_for_passed_on(3));
  EXPECT_EQ(passed_on(), std::vector<json>({{{"kind", "seen"}, {"n", 1}}, {{"kind", "seen"}, {"n", 2}}, {1, 2}}));
  EXPECT_EQ(streams_asked(), 1u);
}

TEST_F(NotebookEventsTest, TheServicesOwnEventsReachTheWindow) {
  sign_in_carried();
  follow();
  // The service's notebook service answers a carry question of its own
  // store: its event goes down the account's stream.
  ASSERT_TRUE(run("list_notebooks"));
  std::ofstream(fake.relay().account_folder(account()) / "carry-ask") << "";
  ServiceRequest request{.method = HttpMethod::Post,
                         .path = "/v1/notebook/account_carry_answer",
                         .body = json{{"keep", false}},
                         .with_session = true};
  const ServiceOutcome answered = test.run_time.run(send_service_request(
      test.service->account_client, std::move(request), account_snapshot_state(test.service->account).session_token));
  ASSERT_TRUE(answered && answered->status == 200);
  ASSERT_TRUE(wait_for_passed_on(1));
  EXPECT_EQ(passed_on(), std::vector<json>({{{"kind", "carried"}, {"notebooks", 0}}}));
}

TEST_F(NotebookEventsTest, RefusedAndSilentStreamsAreOpenedAgainAndCommentsKeepOneOpen) {
  test.service->events_following.silence = kTestSilence;
  sign_in_carried();
  fake.script(fake_reply(401, R"({"error":"session"})"));
  fake.script(fake_reply(503, ""));
  follow();
  EXPECT_EQ(streams_asked(), 3u);
  // A refused stream signs nobody out.
  EXPECT_EQ(testing::answer_or_failure(run("account_status"))["signedIn"], true);

  fake.relay().set_events_silent(true);
  ASSERT_TRUE(wait_for_requests_to("GET", kEventsTarget, 5));
  fake.relay().set_events_silent(false);
  const std::size_t asked = streams_asked();
  // Three silences long: the comments alone keep the stream open.
  std::this_thread::sleep_for(3 * kTestSilence);
  EXPECT_EQ(streams_asked(), asked);
  fake.relay().send_event_bytes(account(), "data: {\"kind\":\"seen\"}\n\n");
  ASSERT_TRUE(wait_for_passed_on(1));
  EXPECT_EQ(passed_on(), std::vector<json>({{{"kind", "seen"}}}));
}

TEST_F(NotebookEventsTest, TheMarkGoneWhileAStreamIsOpenEndsTheFollowerOnceItEnds) {
  sign_in_carried();
  follow();
  fs::remove(folder() / "carried.json");
  fake.relay().send_event_bytes(account(), "data: {\"kind\":\"seen\"}\n\n");
  ASSERT_TRUE(wait_for_passed_on(1));
  EXPECT_TRUE(follower_running());
  fake.relay().end_event_streams();
  EXPECT_TRUE(wait_until_stopped());
  EXPECT_EQ(streams_asked(), 1u);
}

TEST_F(NotebookEventsTest, AnEventTooLargeDropsItsStream) {
  sign_in_carried();
  follow();
  fake.relay().send_event_bytes(account(), "data: \"" + std::string(kMaxUnfinishedEventBytes, 'x'));
  ASSERT_TRUE(wait_for_requests_to("GET", kEventsTarget, 2));
  ASSERT_TRUE(fake.relay().wait_for_event_streams(1, kWaitLimit));
  // Sent until the new stream has it: the old one may still count as open.
  const auto until = std::chrono::steady_clock::now() + kWaitLimit;
  while (passed_on().empty() && std::chrono::steady_clock::now() < until) {
    fake.relay().send_event_bytes(account(), "data: {\"kind\":\"seen\"}\n\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(passed_on().empty());
  EXPECT_EQ(passed_on()[0], json({{"kind", "seen"}}));
}

}  // namespace
}  // namespace kelvra::app::notebook_events_test
