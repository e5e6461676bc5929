/*
 * Runs the live listening commands against a fake service whose socket can be told to stall, close
 * or flood, and checks both the answers and what the fake received. Two plain tests cover argument
 * reading and stream ids; most of the others share a fixture that signs in, begins a live session
 * and wraps the open and send commands. Audio goes out through sends, and heard items come back in
 * the answers to those same sends, each handed over once. The tests therefore collect items from
 * several answers and poll against generous deadlines instead of assuming when an item arrives.
 */
#include "app/service/live_listen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands/live_arms.h"
#include "app/document/ids.h"
#include "app/testing/fake_live.h"
#include "app/testing/service_fixture.h"
#include "app/testing/signed_in_service.h"

namespace kelvra::app::live_listen_test {
namespace {

// How long a test waits for what the fake service hears.
constexpr auto kHeardWait = std::chrono::seconds(20);

using namespace std::chrono_literals;
using nlohmann::json;
using testing::FakeResponse;
using testing::FakeSocketMode;
using testing::RecordedRequest;
using testing::answer_of;
using testing::refused;
using testing::SignedInService;

constexpr std::string_view kAda = "ada@example.org";

// Views the characters as raw bytes without copying them, so zero bytes and bytes above 127 are
// encoded as they stand.
std::string base64_of(std::string_view bytes) {
  return base64_text(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The rows fix the precedence. In the second row take is the number 1, not true, so it is passed
// over and done decides. In the third, the text "true" does not count as done either, and what
// remains is an audio send with no audio.
TEST(ListenSendArguments, TakeComesBeforeDoneBeforeAudioAndOnlyTrueCounts) {
  struct Case {
    const char* args;
    ListenSendKind kind;
    std::string audio;
  };
  for (const Case& row : {
           Case{R"({"take": true, "done": true, "audio": "QQ=="})", ListenSendKind::Take, ""},
           Case{R"({"take": 1, "done": true, "audio": "QQ=="})", ListenSendKind::Done, ""},
           Case{R"({"done": "true"})", ListenSendKind::Audio, ""},
           Case{R"({"done": false, "audio": "QQ=="})", ListenSendKind::Audio, "QQ=="},
           Case{R"({"audio": ["QQ=="]})", ListenSendKind::Audio, ""},
       }) {
    const ListenSendArgs read = read_listen_send_args(json::parse(row.args));
    EXPECT_EQ(read.kind, row.kind) << row.args;
    EXPECT_EQ(read.audio, row.audio) << row.args;
  }
  // A stream of the wrong type reads as the empty string, so a caller can refuse it like an
  // unknown stream.
  EXPECT_EQ(read_listen_send_args(json{{"stream", 5}}).stream, "");
  EXPECT_EQ(read_listen_stream_args(json{{"stream", "s"}}).stream, "s");
}

TEST(ListenStreamIds, AreThirtyTwoLowerCaseHexadecimalDigits) {
  const std::string id = new_listen_stream_id();
  // Has to be fatal: the check of id[12] below would read past the end of a shorter id.
  ASSERT_EQ(id.size(), 32u);
  for (const char c : id) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << id;
  // The thirteenth digit is fixed, as it is in a version 4 UUID written without hyphens.
  EXPECT_EQ(id[12], '4');
  EXPECT_NE(new_listen_stream_id(), id);
}

// googletest builds a new fixture for each test, so the fake's counters, the pace and the open
// streams start afresh.
class LiveListenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(account.sign_in(kAda));
    // The id is turned into a string here; an answer without one throws and fails the test before
    // its body runs.
    session = answer_of(run("account_live_begin"))["id"];
  }

  CommandAnswer run(std::string name, json args = json::object()) { return account.run(std::move(name), args); }
  // Handed out by reference so that a test can shorten the waits of the running service; the tests
  // here do so before they open a stream.
  ListenPace& pace() { return account.test.service->listen_pace; }

  // A refused opening is a non-fatal failure and gives "", because ASSERT cannot be used in a
  // function that returns a value. Callers that depend on the stream check for 32 characters.
  std::string open() {
    const json opened = answer_of(run("account_live_listen_open", {{"session", session}}));
    EXPECT_EQ(opened["ok"], true) << opened;
    return opened.value("stream", "");
  }
  // Takes the arguments by value so that the stream can be added to them; a stream already in them
  // would be overwritten.
  json send(const std::string& stream, json args) {
    args["stream"] = stream;
    return answer_of(run("account_live_listen_send", std::move(args)));
  }
  json send_audio(const std::string& stream, std::string_view bytes) {
    return send(stream, {{"audio", base64_of(bytes)}});
  }

  // Takes the heard items until one satisfies `last` (waiting at most
  // kHeardWait, which only a machine busy with other work comes near);
  // answers every item taken, in order.
  json take_until(const std::string& stream, const std::function<bool(const json&)>& last) {
    json items = json::array();
    // The steady clock keeps the deadline right even when the system time is changed during the
    // test.
    const auto until = std::chrono::steady_clock::now() + kHeardWait;
    while (std::chrono::steady_clock::now() < until) {
      const json taken = send(stream, {{"take", true}});
      EXPECT_EQ(taken["ok"], true);
      for (const json& item : taken["heard"]) {
        items.push_back(item);
        // Items behind the match in the same answer are dropped, and the service does not hand
        // them over again. Use this with a predicate that matches the last item expected.
        if (last(item)) return items;
      }
      std::this_thread::sleep_for(10ms);
    }
    // Non-fatal, so the caller still gets the items collected and its own expectations show what
    // was missing.
    ADD_FAILURE() << "no last item among " << items;
    return items;
  }

  SignedInService account;
  std::string session;
};

// The default makes an item without the member count as not the end, which is the case for plain
// words.
bool is_end(const json& item) { return item.value("end", false); }
bool is_closed(const json& item) { return item.value("closed", false); }

TEST_F(LiveListenTest, PiecesGoInOrderAndTheHeardWordsComeBackOnce) {
  const std::string stream = open();
  ASSERT_EQ(stream.size(), 32u);
  // Every answer brings what was heard since the one before.
  json items = json::array();
  for (const std::string piece : {"one", "two", "three"}) {
    const json sent = send_audio(stream, piece);
    EXPECT_EQ(sent["ok"], true);
    for (const json& item : sent["heard"]) items.push_back(item);
  }
  const json done = send(stream, {{"done", true}});
  EXPECT_EQ(done["ok"], true);
  for (const json& item : done["heard"]) items.push_back(item);
  // The end may already have come with the answer to done. Taking again would then wait the full
  // kHeardWait for an item that has been handed over.
  if (items.empty() || !is_end(items.back())) {
    for (const json& item : take_until(stream, is_end)) items.push_back(item);
  }
  // Three pieces give three counts, and done adds the end item: 3 + 1 = 4.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0], json({{"words", "heard 1 pieces"}}));
  EXPECT_EQ(items[2], json({{"words", "heard 3 pieces"}}));
  EXPECT_EQ(items[3], json({{"end", true}, {"words", testing::kFakeLiveWords}}));

  // Audio reaches the service as binary messages holding the decoded bytes, while done is a text
  // message after the last piece.
  const std::vector<testing::FakeSocketMessage> received = account.fake.live().socket_messages();
  ASSERT_EQ(received.size(), 4u);
  EXPECT_FALSE(received[0].text);
  EXPECT_EQ(received[0].bytes, "one");
  EXPECT_EQ(received[2].bytes, "three");
  EXPECT_TRUE(received[3].text);
  EXPECT_EQ(received[3].bytes, R"({"type":"done"})");

  // The ticket was asked with the session; the socket went with the ticket
  // alone.
  const auto tickets = account.requests_to("POST", "/v1/live/sessions/" + session + "/listen");
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_TRUE(tickets[0].header("authorization").has_value());
  const auto upgrades = account.requests_to("GET", "/v1/live/sessions/" + session + "/listen");
  ASSERT_EQ(upgrades.size(), 1u);
  EXPECT_TRUE(upgrades[0].target.starts_with("/v1/live/sessions/" + session + "/listen?ticket="));
  EXPECT_FALSE(upgrades[0].header("authorization").has_value());

  EXPECT_EQ(answer_of(run("account_live_listen_close", {{"stream", stream}})), json({{"ok", true}, {"heard", json::array()}}));
  // Closing a second time gives the same answer as the first, whereas a send to the closed stream
  // is refused.
  EXPECT_EQ(answer_of(run("account_live_listen_close", {{"stream", stream}})), json({{"ok", true}, {"heard", json::array()}}));
  EXPECT_EQ(send(stream, {{"take", true}}), refused("stream"));
}

TEST_F(LiveListenTest, ClosingSendsThePiecesStillWaitingFirst) {
  const std::string stream = open();
  // At 60'000 bytes a piece stays under the limit of 65'536, and twenty of them make 1.2 million
  // bytes, enough for some to be waiting when the close arrives.
  for (int at = 0; at < 20; ++at) EXPECT_EQ(send_audio(stream, std::string(60'000, 'w'))["ok"], true);
  ASSERT_TRUE(run("account_live_listen_close", {{"stream", stream}}));
  const auto until = std::chrono::steady_clock::now() + kHeardWait;
  // The close may be answered before the fake has heard the last piece, so the count is polled
  // rather than read once.
  while (account.fake.live().heard_packets() < 20 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(account.fake.live().heard_packets(), 20u);
}

TEST_F(LiveListenTest, APieceIsOneToSixtyFourKibibytesOfCanonicalBase64) {
  const std::string stream = open();
  // The upper bound is inclusive: 64 * 1024 = 65'536 bytes pass, and 65'537 are refused below.
  const json sent = send_audio(stream, std::string(65'536, 'a'));
  EXPECT_EQ(sent["ok"], true);
  // "abc" fails because its length is not a multiple of four. The last two name neither take nor
  // done as true, so they read as audio sends with empty audio.
  for (const json& args : {json{{"audio", base64_of(std::string(65'537, 'a'))}}, json{{"audio", ""}},
                           json{{"audio", "abc"}}, json{{"done", "true"}}, json::object()}) {
    EXPECT_EQ(send(stream, args), refused("recording")) << args;
  }
  // On a busy machine the piece may be heard before the send is answered.
  const json heard = sent["heard"].empty() ? take_until(stream, [](const json&) { return true; }) : sent["heard"];
  EXPECT_EQ(heard.size(), 1u);
  // One packet shows that none of the refused pieces reached the service.
  EXPECT_EQ(account.fake.live().heard_packets(), 1u);
}

TEST_F(LiveListenTest, AnOpeningTheServiceDoesNotTicketAnswersItsAnswerAndMakesNoSocket) {
  EXPECT_EQ(answer_of(run("account_live_listen_open", {{"session", "abc"}})), refused("live_session"));
  FakeResponse no_ticket;
  no_ticket.chunks = {R"({"other": 1})"};
  account.fake.script(no_ticket);
  // An answer without a ticket is none: the service's failure.
  EXPECT_EQ(answer_of(run("account_live_listen_open", {{"session", session}})),
            json({{"ok", false}, {"other", 1}, {"refused", "service"}}));
  // A ticket goes into the target of the upgrade request. These hold a space, 513 characters and a
  // letter outside ASCII, and all are answered as the service's failure.
  for (const std::string& ticket : {std::string("a b"), std::string(513, 't'), std::string("t\xc3\xa9")}) {
    FakeResponse odd;
    odd.chunks = {json{{"ticket", ticket}}.dump()};
    account.fake.script(odd);
    EXPECT_EQ(answer_of(run("account_live_listen_open", {{"session", session}})), refused("service")) << ticket;
  }
  EXPECT_TRUE(account.requests_to("GET", "/v1/live/sessions/" + session + "/listen").empty());
  // Those refusals kept no place: four streams still open.
  for (int stream = 0; stream < 4; ++stream) EXPECT_EQ(open().size(), 32u);
}

TEST_F(LiveListenTest, AFifthStreamIsRefusedUntilOneCloses) {
  std::vector<std::string> streams;
  for (int at = 0; at < 4; ++at) streams.push_back(open());
  EXPECT_EQ(answer_of(run("account_live_listen_open", {{"session", session}})), refused("stream"));
  // Closes a stream from the middle, so the freed place need not be the newest one.
  ASSERT_TRUE(run("account_live_listen_close", {{"stream", streams[1]}}));
  EXPECT_EQ(open().size(), 32u);
}

TEST_F(LiveListenTest, AStalledSocketMakesASendGiveUpAndMemoryWaitsInTheChannel) {
  // Short waits keep the test quick: room_wait bounds how long a send waits for room in the
  // channel, and drain bounds the close of the stalled socket.
  pace().room_wait = 300ms;
  pace().drain = 100ms;
  const std::string stream = open();
  account.fake.live().set_socket_mode(FakeSocketMode::Stall);
  const std::string piece(65'536, 'p');
  // The socket's buffers take some pieces before the channel fills.
  json last;
  std::chrono::steady_clock::duration waited{};
  // The bound ends the loop even if no send is refused: 2'000 pieces of 64 KiB are 125 MiB. The
  // expectation after the loop then fails on the last answer.
  for (int at = 0; at < 2'000; ++at) {
    const auto started = std::chrono::steady_clock::now();
    last = send_audio(stream, piece);
    // Overwritten on each round, so after the break it holds the time of the refused send alone.
    waited = std::chrono::steady_clock::now() - started;
    if (last["ok"] != true) break;
  }
  EXPECT_EQ(last, refused("stream"));
  EXPECT_GE(waited, 300ms);
  // The stream is still there; closing it drops the socket in time.
  EXPECT_EQ(send(stream, {{"take", true}})["ok"], true);
  ASSERT_TRUE(run("account_live_listen_close", {{"stream", stream}}));
}

TEST_F(LiveListenTest, AStreamWithoutASendIsClosed) {
  pace().idle = 200ms;
  const std::string stream = open();
  EXPECT_EQ(send_audio(stream, "one")["ok"], true);
  // The idle stream leaves the table, then its socket ends.
  ASSERT_TRUE(account.fake.live().wait_for_ended_sockets(1, 60s));
  EXPECT_EQ(send(stream, {{"take", true}}), refused("stream"));
  EXPECT_EQ(account.test.service->account.listen_streams().size(), 0u);
}

TEST_F(LiveListenTest, SigningOutClosesEveryStream) {
  const std::string first = open(), second = open();
  ASSERT_TRUE(run("account_sign_out"));
  // The streams are gone as soon as the sign-out is answered; no wait is needed here, unlike for
  // an idle stream.
  EXPECT_EQ(account.test.service->account.listen_streams().size(), 0u);
  EXPECT_EQ(send_audio(first, "one"), refused("stream"));
  EXPECT_EQ(send(second, {{"take", true}}), refused("stream"));
  EXPECT_EQ(account.fake.live().heard_packets(), 0u);
}

TEST_F(LiveListenTest, TheServiceClosingTheSocketEndsTheHeardItemsWithClosed) {
  const std::string stream = open();
  account.fake.live().set_socket_mode(FakeSocketMode::Close);
  json items = send_audio(stream, "one")["heard"];
  // On a busy machine the socket may have closed before the send is answered.
  if (items.empty() || !is_closed(items.back())) {
    for (const json& item : take_until(stream, is_closed)) items.push_back(item);
  }
  EXPECT_EQ(items, json::parse(R"([{"words": "heard 1 pieces"}, {"closed": true}])"));
  // Later sends are answered; their pieces go nowhere.
  EXPECT_EQ(send_audio(stream, "two"), json({{"ok", true}, {"heard", json::array()}}));
}

TEST_F(LiveListenTest, AHeardListNobodyTakesEndsTheStreamAsClosed) {
  const std::string stream = open();
  // The flood has to be larger than the list plus whatever the send below takes, or the list would
  // not fill.
  account.fake.live().set_socket_mode(FakeSocketMode::Flood, 1'100);
  const json sent = send_audio(stream, "one");
  // The full list ends the stream, and so its socket.
  ASSERT_TRUE(account.fake.live().wait_for_ended_sockets(1, 60s));
  // The send may have taken the first few; the list fills all the same.
  const json taken = send(stream, {{"take", true}});
  // The closed item counts towards the limit: it takes the last place, which leaves kMaxHeardItems
  // - 1 for words.
  ASSERT_EQ(taken["heard"].size(), kMaxHeardItems);
  // The first words are in whichever answer took items first.
  EXPECT_EQ(sent["heard"].empty() ? taken["heard"][0] : sent["heard"][0], json({{"words", "heard 1 pieces"}}));
  EXPECT_EQ(taken["heard"][kMaxHeardItems - 1], json({{"closed", true}}));
  EXPECT_EQ(send(stream, {{"take", true}})["heard"], json::array());
}

// Uses no fixture, since the fixture signs in. The session id has the full 32 characters, so the
// refusals concern the sign-in and the connection, not the id.
TEST(LiveListenWithoutSession, NeedsAServiceAndAnAddressItTrusts) {
  testing::TestService device;
  const json args{{"session", std::string(32, 'a')}};
  EXPECT_EQ(answer_of(device.run("account_live_listen_open", args)), refused("signed_out"));
  EXPECT_EQ(answer_of(device.run("account_live_listen_send", {{"stream", "x"}, {"take", true}})), refused("stream"));

  // A certificate nobody trusts: the ticket never comes.
  testing::ProductServiceFake untrusted(testing::FakeHttpServerOptions{.tls = true});
  testing::TestService secured(untrusted.settings());
  EXPECT_EQ(answer_of(secured.run("account_live_listen_open", args)), refused("offline"));
}

}  // namespace
}  // namespace kelvra::app::live_listen_test
