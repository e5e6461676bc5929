/*
 * Sends requests to a scripted fake server and checks what the transport reports: a head, a body,
 * or the interruption that ended the exchange. The fixture holds the fake, a run time and settings
 * aimed at the fake, and its helper drives a request from start through head to body, stopping at
 * the first failure. Where an answer is needed, it is scripted before the request goes out. Tests
 * that need another order of awaits, such as a slow reader or a cancel inside the body, write
 * their own coroutine. The last two tests need no server and check the request id filter and the
 * copying of token counters.
 */
#include "app/providers/provider_transport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include "app/providers/chat_stream.h"
#include "app/providers/provider_http_client.h"
#include "app/run_time/run_time.h"
#include "app/testing/fake_http_server.h"
#include "app/testing/provider_test_settings.h"
#include "core/json/parse.h"

namespace kelvra::app {
namespace {

using std::chrono::milliseconds;
using testing::FakeHttpServer;
using testing::FakeResponse;

// The longest a cancel may take and still count as prompt. The same value is the timeout handed to
// the fake's waits.
constexpr milliseconds kPrompt = testing::kTestCancelPrompt;

// The chunks stay separate pieces so that a test can put a delay, a stall or a close between them;
// an empty list is an answer without a body.
FakeResponse answer(unsigned status, std::vector<std::string> chunks = {}) {
  FakeResponse response;
  response.status = status;
  response.chunks = std::move(chunks);
  return response;
}

using testing::failure_of;

// The transport details of a `network_error`; none for anything else.
std::optional<TransportDetails> network_error_transport(const ProviderInterruption& interruption) {
  const ProviderFailure& failure = failure_of(interruption);
  // Any other code gives none, so a test that asserts on the returned details has checked the code
  // as well.
  if (failure.code != kNetworkErrorCode) return std::nullopt;
  return failure.transport;
}

class ProviderTransportTest : public ::testing::Test {
 protected:
  ProviderHttpRequest post(std::string path = "/chat/completions", std::string body = "{}") {
    return ProviderHttpRequest{fake.url(path), {{"Content-Type", "application/json"}}, std::move(body)};
  }

  // Sends one request and reads its head and whole body under `limit`.
  struct Answer {
    // Holds a canceled outcome only until the exchange runs: both of its paths overwrite it.
    ProviderOutcome<ProviderResponseHead> head = std::unexpected(ProviderCanceled{});
    // Stays empty when no head arrived, which tells a body that was never asked for from one whose
    // read failed.
    std::optional<ProviderOutcome<std::string>> body;
  };
  Answer exchange(ProviderHttpRequest request, std::size_t limit = 1 << 16, std::stop_token cancel = {}) {
    // The coroutine reads the captures through the lambda object, not from its own frame. That
    // temporary lives until the end of this full expression, so the task has to be run right here;
    // kept and run later, it would use a destroyed lambda.
    return run_time.run([&]() -> Task<Answer> {
      Answer result;
      auto started = co_await start_provider_request(settings, std::move(request), cancel);
      if (!started) {
        // A failed start is reported in the head's place, so tests look for both kinds of early
        // failure in one spot.
        result.head = std::unexpected(started.error());
        co_return result;
      }
      result.head = co_await started->head();
      // A refused status still comes with a head, so the body of a 503 is read just like that of a
      // 200; judging the status is left to the test.
      if (result.head) result.body = co_await read_provider_body(*started, limit);
      co_return result;
    }());
  }

  // Declared first because the settings are built from it, and destroyed last, after the settings
  // and the run time that use it.
  FakeHttpServer fake;
  ServiceRunTime run_time{2, 1};
  ProviderSettings settings = testing::loopback_provider_settings(fake);
};

TEST_F(ProviderTransportTest, StatusesReachTheCallerUnchangedAndMapToTheirCodes) {
  struct Case {
    unsigned status;
    std::optional<std::string_view> code;
  };
  // In this table 401 and 413 have a code to themselves, while others share one: 499 lands with
  // 404, and the redirect 302 lands with 503. No code means that the status is accepted.
  const std::vector<Case> cases{{200, std::nullopt},
                                {204, std::nullopt},
                                {302, kProviderErrorCode},
                                {401, kProviderAuthenticationCode},
                                {402, kProviderAccessCode},
                                {403, kProviderAccessCode},
                                {404, kProviderRequestCode},
                                {413, kProviderLimitCode},
                                {429, kProviderAccessCode},
                                {499, kProviderRequestCode},
                                {503, kProviderErrorCode}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // A 204 answer has no body by definition.
    FakeResponse response = c.status == 204 ? answer(c.status) : answer(c.status, {"x"});
    // A redirect the client would follow if it followed any.
    response.headers.emplace_back("Location", fake.url("/elsewhere"));
    fake.respond(response);
    auto result = exchange(post());
    ASSERT_TRUE(result.head.has_value());
    EXPECT_EQ(result.head->status, static_cast<long>(c.status));
    auto failure = provider_status_failure(result.head->status);
    EXPECT_EQ(failure.has_value(), c.code.has_value());
    // Both sides are empty for 200 and 204, which is the right result there, so the codes are
    // compared only when both exist.
    if (failure && c.code) {
      EXPECT_EQ(failure->code, *c.code);
      // A status is an answer that did arrive, so its failure carries no transport details.
      EXPECT_FALSE(failure->transport.has_value());
    }
  }
  // Redirects were never followed: one request per case.
  EXPECT_EQ(fake.requests().size(), cases.size());
}

TEST_F(ProviderTransportTest, TheRequestArrivesAsAPostWithItsHeadersAndBody) {
  fake.respond(answer(200));
  auto result = exchange(post("/v3/text", "{\"src\":1}"));
  ASSERT_TRUE(result.head.has_value());
  auto requests = fake.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/v3/text");
  EXPECT_EQ(requests[0].body, "{\"src\":1}");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  // An Expect header asks the server for an interim reply before the body is sent, which would add
  // a wait; the client must not add one by itself.
  EXPECT_FALSE(requests[0].header("expect").has_value());
}

TEST_F(ProviderTransportTest, ARefusedConnectionIsANetworkErrorOfTheConnectPhase) {
  ProviderHttpRequest request = post();
  // Nothing listens on this port, so loopback refuses the connection at once and the test does not
  // depend on a timeout.
  request.url = "http://127.0.0.1:" + std::to_string(testing::closed_loopback_port()) + "/chat/completions";
  auto result = exchange(std::move(request));
  ASSERT_FALSE(result.head.has_value());
  const auto transport = network_error_transport(result.head.error());
  ASSERT_TRUE(transport.has_value());
  EXPECT_EQ(transport->phase, TransportPhase::Connect);
  EXPECT_EQ(transport->io_kind, TransportIoKind::ConnectionRefused);
  EXPECT_EQ(transport->os_code, ECONNREFUSED);
}

TEST_F(ProviderTransportTest, AddressesOutsideTheAllowedOnesFailWhileBuilding) {
  ProviderSettings production = settings;
  // A client built the default way, next to the fixture's one that accepts the fake's plain http
  // address on loopback.
  production.http_client = build_provider_http_client();
  struct Case {
    const ProviderSettings* settings;
    std::string url;
  };
  // The first row is the fake's own address and fails because of the client it goes through. The
  // others fail even with the test client: a host that is not loopback, another scheme, and text
  // that is no URL.
  const std::vector<Case> cases{{&production, fake.url("/plain-http-needs-the-test-client")},
                                {&settings, "http://example.com/not-loopback"},
                                {&settings, "ftp://127.0.0.1/other-scheme"},
                                {&settings, "not an address"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // The exchange helper is tied to the fixture's settings, so the start is awaited here with the
    // settings of the row. A start that succeeds gives none and fails the assertion below.
    auto refused = run_time.run([&]() -> Task<std::optional<ProviderInterruption>> {
      ProviderHttpRequest request{c.url, {}, ""};
      auto started = co_await start_provider_request(*c.settings, std::move(request), {});
      if (started) co_return std::nullopt;
      co_return started.error();
    }());
    ASSERT_TRUE(refused.has_value());
    const auto transport = network_error_transport(*refused);
    ASSERT_TRUE(transport.has_value());
    EXPECT_EQ(transport->phase, TransportPhase::Build);
  }
  // The first row names the fake's real address, so an empty list shows that the refusal came
  // before any request was sent.
  EXPECT_TRUE(fake.requests().empty());
}

TEST_F(ProviderTransportTest, AHeaderValueThatBreaksTheFramingFailsWhileBuilding) {
  ProviderHttpRequest request = post();
  // CR LF ends a header line, so this value would put a second header on the wire. It has to be
  // refused while the request is built, before any of it is sent.
  request.headers.push_back({"Authorization", "Bearer a\r\nX-Injected: 1"});
  auto result = exchange(std::move(request));
  ASSERT_FALSE(result.head.has_value());
  const auto transport = network_error_transport(result.head.error());
  ASSERT_TRUE(transport.has_value());
  EXPECT_EQ(transport->phase, TransportPhase::Build);
}

TEST_F(ProviderTransportTest, WithoutAClientEveryRequestIsTransportUnavailable) {
  // The fixture is made anew for each test, so dropping the client here does not reach the others.
  settings.http_client = nullptr;
  auto result = exchange(post());
  ASSERT_FALSE(result.head.has_value());
  EXPECT_EQ(failure_of(result.head.error()), transport_unavailable_failure());
}

TEST_F(ProviderTransportTest, ABodyIsReadUpToItsLimitAndNotAByteMore) {
  constexpr std::size_t kLimit = 10;
  struct Case {
    std::vector<std::string> chunks;
    bool accepted;
  };
  // Around the limit of 10: 5 + 5 bytes and a single piece of 10 are kept, 5 + 6 and a single
  // piece of 11 are refused. Without chunks the result is an empty string, not a failure.
  const std::vector<Case> cases{{{"12345", "67890"}, true},
                                {{"1234567890"}, true},
                                {{"12345", "678901"}, false},
                                {{"12345678901"}, false},
                                {{}, true}};
  for (const auto& c : cases) {
    FakeResponse response = answer(200, c.chunks);
    // Spaces the pieces out so that they tend to arrive in separate reads. The limit then has to
    // hold for the running total: in 12345 and 678901 neither piece exceeds 10 by itself.
    response.delay_between_chunks = milliseconds(5);
    fake.respond(response);
    auto result = exchange(post(), kLimit);
    ASSERT_TRUE(result.head.has_value());
    // Two layers: the outer optional says that a read was tried, the inner outcome says how it
    // ended.
    ASSERT_TRUE(result.body.has_value());
    if (c.accepted) {
      ASSERT_TRUE(result.body->has_value());
      std::string whole;
      for (const auto& chunk : c.chunks) whole += chunk;
      EXPECT_EQ(**result.body, whole);
    } else {
      ASSERT_FALSE(result.body->has_value());
      EXPECT_EQ(failure_of(result.body->error()), response_limit_failure());
    }
  }
}

TEST_F(ProviderTransportTest, ABodyLargerThanTheClientBufferIsPausedAndResumedIntact) {
  std::string large;
  // Counting numbers make the text differ from place to place, so a piece lost, doubled or swapped
  // while the client pauses shows up in the comparison. A single repeated letter would hide a
  // swap.
  for (std::size_t i = 0; large.size() < 3 * kMaxBufferedBodyBytes; ++i) large += std::to_string(i) + ",";
  fake.respond(answer(200, {large}));
  auto result = run_time.run([&]() -> Task<std::optional<std::string>> {
    auto started = co_await start_provider_request(settings, post(), {});
    if (!started) co_return std::nullopt;
    // A reader that falls behind: the client must hold back rather than
    // buffer the whole answer.
    co_await sleep_for(milliseconds(50));
    // The head is not awaited first; the body can be read straight from a started exchange. The
    // limit equals the size of the text, which is still accepted.
    auto body = co_await read_provider_body(*started, large.size());
    if (!body) co_return std::nullopt;
    co_return *body;
  }());
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, large);
}

TEST_F(ProviderTransportTest, AStreamedBodyArrivesPieceByPiece) {
  FakeResponse response = answer(200, {"data: one\n\n", "data: two\n\n", "data: three\n\n"});
  // The gap keeps the pieces apart on the wire; sent back to back, two of them could come out of
  // one read and the exact comparison below would fail.
  response.delay_between_chunks = milliseconds(40);
  fake.respond(response);
  struct Pieces {
    std::vector<std::string> pieces;
    bool ended = false;
  };
  auto result = run_time.run([&]() -> Task<Pieces> {
    Pieces seen;
    auto started = co_await start_provider_request(settings, post(), {});
    if (!started || !co_await started->head()) co_return seen;
    while (true) {
      // There are three results: a failure, a piece, or an empty optional that marks the regular
      // end of the body.
      auto chunk = co_await started->next_chunk();
      // Returns with the ended mark still false, so a stream that broke off cannot pass for a
      // finished one, even if its pieces match.
      if (!chunk) co_return seen;
      if (!chunk->has_value()) break;
      seen.pieces.push_back(**chunk);
    }
    seen.ended = true;
    co_return seen;
  }());
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.pieces, (std::vector<std::string>{"data: one\n\n", "data: two\n\n", "data: three\n\n"}));
}

TEST_F(ProviderTransportTest, AConnectionClosedInsideTheBodyIsANetworkErrorOfTheReadPhase) {
  FakeResponse response = answer(200, {"{\"choices\":", "[]}"});
  // Closes after the first of two pieces, so the head is complete and the body is cut short.
  response.close_after = 1;
  fake.respond(response);
  auto result = exchange(post());
  ASSERT_TRUE(result.head.has_value());
  ASSERT_TRUE(result.body.has_value());
  // The bytes that did arrive are not handed out: a cut body is a failure, never a shorter
  // success.
  ASSERT_FALSE(result.body->has_value());
  const auto transport = network_error_transport(result.body->error());
  ASSERT_TRUE(transport.has_value());
  EXPECT_EQ(transport->phase, TransportPhase::Read);
  EXPECT_EQ(transport->io_kind, TransportIoKind::UnexpectedEof);
}

TEST_F(ProviderTransportTest, AConnectionClosedBeforeTheHeadIsANetworkErrorOfTheSendPhase) {
  FakeResponse response;
  response.no_head = true;
  // Together with the missing head this closes the connection before a single byte of the answer.
  response.close_after = 0;
  fake.respond(response);
  auto result = exchange(post());
  ASSERT_FALSE(result.head.has_value());
  const auto transport = network_error_transport(result.head.error());
  ASSERT_TRUE(transport.has_value());
  // A failure while waiting for the head counts as the send phase, whereas a body cut after its
  // head, as in the test above, counts as the read phase.
  EXPECT_EQ(transport->phase, TransportPhase::Send);
}

TEST_F(ProviderTransportTest, AFlagAlreadySetEndsTheRequestWithoutReachingTheProvider) {
  std::stop_source cancel;
  cancel.request_stop();
  auto result = exchange(post(), 1 << 16, cancel.get_token());
  ASSERT_FALSE(result.head.has_value());
  // The helper puts a failed start and a failed wait for the head in the same place, so this holds
  // whichever of the two notices the flag.
  EXPECT_TRUE(is_provider_canceled(result.head.error()));
  EXPECT_TRUE(fake.requests().empty());
}

// Sets the flag once the fake holds the request (and, with `after_bytes`,
// once the first body piece was read), then checks that the await ended at
// once and that the connection was dropped.
TEST_F(ProviderTransportTest, ACancelDropsTheTransferAtOnceBeforeTheHeadAndInsideTheBody) {
  struct Case {
    const char* name;
    FakeResponse response;
    bool read_head_first;
  };
  FakeResponse silent;
  silent.no_head = true;
  FakeResponse stalled = answer(200, {"first piece", "never sent"});
  // The second piece is never sent, so a read after the first one can end only through the cancel.
  stalled.stall_after = 1;
  const std::vector<Case> cases{{"before the first byte", silent, false}, {"inside the body", stalled, true}};
  // The fake's count runs on across the rows: one disconnect is expected after the first row and
  // two after the second.
  std::size_t disconnects = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.respond(c.response);
    std::stop_source cancel;
    // The expected count is taken in the capture, on the test's thread, before the request is
    // sent. Taken inside the new thread it might already include this request, and the wait would
    // be for one too many. The thread is declared after the stop source, so it is joined before
    // the source goes away.
    std::jthread canceler([&, expected = fake.requests().size() + 1] {
      fake.wait_for_requests(expected, kPrompt);
      std::this_thread::sleep_for(milliseconds(30));  // the task is parked in its await by now
      cancel.request_stop();
    });
    auto canceled_at = std::chrono::steady_clock::now();
    auto outcome = run_time.run([&]() -> Task<std::optional<ProviderInterruption>> {
      auto started = co_await start_provider_request(settings, post(), cancel.get_token());
      if (!started) co_return started.error();
      // With the head and the first piece read, the cancel falls inside the body. Otherwise the
      // read below is still waiting for the first byte of the answer when the flag is set.
      if (c.read_head_first) {
        auto head = co_await started->head();
        if (!head) co_return head.error();
        auto first = co_await started->next_chunk();
        if (!first) co_return first.error();
      }
      auto body = co_await read_provider_body(*started, 1 << 16);
      canceled_at = std::chrono::steady_clock::now();
      if (!body) co_return body.error();
      co_return std::nullopt;
    }());
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(is_provider_canceled(*outcome));
    EXPECT_LT(std::chrono::steady_clock::now() - canceled_at, kPrompt);
    // The fake may notice the closed connection a little after the await has ended, so the
    // disconnect is waited for.
    EXPECT_TRUE(fake.wait_for_disconnects(++disconnects, kPrompt));
  }
}

// A client dropped, with a transfer it was running, where its run time
// will run nothing more (a run time stops without running what is left for
// it): the transfer's connection is closed all the same once the run time
// is gone, and nothing of the client is kept alive.
TEST_F(ProviderTransportTest, AClientDroppedAsItsRunTimeStopsLeavesNoTransferBehind) {
  FakeResponse stalled = answer(200, {"first piece", "never sent"});
  stalled.stall_after = 1;
  fake.respond(stalled);
  {
    // Driven by hand instead of through the fixture's run time, so that the test can stop running
    // handlers at a chosen moment.
    boost::asio::io_context stopping;
    // A client of its own, because the test must be able to drop it. Declared after the context,
    // the settings are destroyed before it.
    ProviderSettings own = testing::loopback_provider_settings(fake);
    std::optional<ProviderExchange> running;
    bool headed = false;
    boost::asio::co_spawn(
        stopping,
        [&]() -> Task<void> {
          auto started = co_await start_provider_request(own, post(), {});
          if (!started) co_return;
          headed = static_cast<bool>(co_await started->head());
          // Moves the exchange out of the coroutine, so that it outlives it and the test decides
          // when it is dropped. Setting this ends the loop below.
          running.emplace(std::move(*started));
        },
        boost::asio::detached);
    // A return of 0 means that no work is left, so a failed start ends the loop instead of
    // spinning forever. Once the exchange is out, the context runs nothing more.
    while (!running && stopping.run_one() > 0) {
    }
    ASSERT_TRUE(headed);
    // The exchange is dropped before its client, with the transfer stalled inside the body.
    // Handlers still queued on the context are not run but destroyed with it at the end of this
    // block, so the closing may not depend on them.
    running.reset();
    own.http_client.reset();
  }
  EXPECT_TRUE(fake.wait_for_disconnects(1, kPrompt));
}

TEST_F(ProviderTransportTest, AnUntrustedCertificateFailsTheConnection) {
  FakeHttpServer tls_fake(testing::FakeHttpServerOptions{.tls = true});
  ProviderHttpRequest request{tls_fake.url("/chat/completions"), {}, "{}"};
  auto result = exchange(std::move(request));
  ASSERT_FALSE(result.head.has_value());
  const auto transport = network_error_transport(result.head.error());
  ASSERT_TRUE(transport.has_value());
  // The TLS handshake belongs to the connect phase: the certificate is refused before the request
  // is sent, and the empty request list confirms it.
  EXPECT_EQ(transport->phase, TransportPhase::Connect);
  EXPECT_TRUE(tls_fake.requests().empty());
}

TEST_F(ProviderTransportTest, WaitingForACancelEndsWhenTheFlagIsSet) {
  std::stop_source already;
  already.request_stop();
  // Returning at all is the check here: a wait that noticed only later changes of the flag would
  // hang.
  run_time.run(wait_for_request_cancel(already.get_token()));

  std::stop_source later;
  std::jthread canceler([&] {
    std::this_thread::sleep_for(milliseconds(20));
    later.request_stop();
  });
  const auto start = std::chrono::steady_clock::now();
  run_time.run(wait_for_request_cancel(later.get_token()));
  // Shows that the wait did not end early; the time check after it shows that it did not end late.
  EXPECT_TRUE(later.stop_requested());
  EXPECT_LT(std::chrono::steady_clock::now() - start, kPrompt);
}

TEST_F(ProviderTransportTest, ARaceTellsACancelFromItsDeadlineTheCancelFlagFirst) {
  using Clock = std::chrono::steady_clock;
  auto executor = run_time.tasks().get_executor();
  std::stop_source canceled;
  canceled.request_stop();
  struct Case {
    const char* name;
    std::stop_token cancel;
    std::optional<Clock::time_point> deadline;
    bool joined_at_once;
    std::optional<ProviderFailure> told;  // none: canceled
  };
  // The current time is taken while the table is built, so that deadline has been reached by the
  // time its race is made.
  const std::vector<Case> cases{
      {"a set flag with a passed deadline", canceled.get_token(), Clock::now(), true, std::nullopt},
      {"a passed deadline", {}, Clock::now(), true, request_timeout_failure()},
      {"neither, without a deadline", {}, std::nullopt, false, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProviderRequestRace race(executor, c.cancel, c.deadline);
    // Looked at right after construction, so the flag has to be set by the constructor itself and
    // not by a timer that fires later.
    EXPECT_EQ(race.token().stop_requested(), c.joined_at_once);
    // With neither cause present there is no interruption to explain, so the last row ends here.
    if (!c.joined_at_once) continue;
    // An await over the joined flag reports a plain cancel whatever set it, and the race finds the
    // cause. In the first row both causes hold and the cancel wins; in the second it becomes a
    // timeout.
    ProviderInterruption told = race.told(ProviderCanceled{});
    EXPECT_EQ(is_provider_canceled(told), !c.told.has_value());
    if (c.told) {
      EXPECT_EQ(failure_of(told), *c.told);
    }
    // A failure of the transfer itself is never retold.
    EXPECT_EQ(failure_of(race.told(invalid_provider_response_failure())), invalid_provider_response_failure());
  }

  // A deadline ahead sets the joined flag when it passes, on the run time's
  // own timer.
  std::stop_source later;
  ProviderRequestRace race(executor, later.get_token(), Clock::now() + milliseconds(30));
  std::stop_source joined_seen;
  // Relays the joined flag to a source of the test's own. Declared after the race and that source,
  // the callback is removed before either is destroyed.
  std::stop_callback seen(race.token(), [&] { joined_seen.request_stop(); });
  run_time.run(wait_for_request_cancel(joined_seen.get_token()));
  // The deadline sets the joined flag alone; the caller's flag is watched and must stay untouched.
  EXPECT_FALSE(later.stop_requested());
  EXPECT_EQ(failure_of(race.told(ProviderCanceled{})), request_timeout_failure());
}

TEST(ProviderRequestId, TheFirstAcceptableIdIsTakenAndNoKeyIsEverEchoed) {
  ProviderSettings settings;
  settings.deepseek_key = "sk-secret";
  settings.mathpix_application_id = "app-7";
  // One letter past the longest accepted length; the next constant sits exactly on it.
  const std::string long_id(129, 'a');
  const std::string longest_id(128, 'a');
  struct Case {
    std::vector<HttpHeader> headers;
    std::optional<std::string> id;
  };
  // A refused first header falls through to the second: the id of 129 letters gives way to good,
  // and header names match in any case. In id-sk-secret-2 each character is acceptable, but a
  // configured key sits inside it; app-7x is refused for the application id in the same way, so
  // that row ends without an id.
  const std::vector<Case> cases{
      {{{"X-Request-Id", "abc-1.2_3"}, {"request-id", "other"}}, "abc-1.2_3"},
      {{{"x-request-id", long_id}, {"Request-Id", "good"}}, "good"},
      {{{"x-request-id", longest_id}}, longest_id},
      {{{"x-request-id", "a/b"}, {"request-id", "good"}}, "good"},
      {{{"x-request-id", "id sk-secret"}}, std::nullopt},
      {{{"x-request-id", "id-sk-secret-2"}, {"request-id", "app-7x"}}, std::nullopt},
      {{{"x-request-id", "caf\xc3\xa9"}, {"request-id", "plain"}}, "plain"},
      {{{"x-request-id", ""}}, std::nullopt},
      // Only the first value of a header counts.
      {{{"x-request-id", "bad/one"}, {"x-request-id", "good"}}, std::nullopt},
      {{}, std::nullopt}};
  for (const auto& c : cases) {
    ProviderResponseHead head{200, c.headers};
    // The message guards against the row without headers, where reading the first element would be
    // out of bounds.
    EXPECT_EQ(provider_request_id(head, settings), c.id) << (c.headers.empty() ? "" : c.headers[0].value);
  }
}

TEST(ProviderTokenUsage, OnlyNonNegativeIntegerCountersAreCopied) {
  struct Case {
    const char* usage;
    std::optional<const char*> record;
  };
  // Of the first row 5 stays, while -1 and 2.5 are dropped. In the second the text "4" is dropped
  // and its details object, left empty, goes with it; 18446744073709551615, the largest unsigned
  // 64-bit value, comes through unchanged. When nothing usable is left, or the usage is not an
  // object, there is no record at all rather than an empty one.
  const std::vector<Case> cases{
      {R"({"prompt_tokens": 5, "total_tokens": -1, "completion_tokens": 2.5})", R"({"prompt_tokens": 5})"},
      {R"({"prompt_tokens_details": {"cached_tokens": 3}, "completion_tokens_details": {"reasoning_tokens": "4"},
           "prompt_cache_hit_tokens": 18446744073709551615, "other": 1})",
       R"({"prompt_cache_hit_tokens": 18446744073709551615, "prompt_tokens_details": {"cached_tokens": 3}})"},
      {R"({"prompt_tokens_details": {}, "model": "x"})", std::nullopt},
      {R"([1, 2])", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.usage);
    auto record = extract_token_usage(core::parse_json_document(c.usage).root);
    ASSERT_EQ(record.has_value(), c.record.has_value());
    if (record) {
      EXPECT_EQ(*record, nlohmann::json::parse(*c.record));
      EXPECT_EQ((*record)->dump(), nlohmann::json::parse(*c.record).dump());  // keys in byte-wise order
    }
  }
}

}  // namespace
}  // namespace kelvra::app
