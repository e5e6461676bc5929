/*
 * Checks the notebook event stream from its bytes to its timeout. Table rows and a stream cut into
 * pieces go through the same buffer parser, which must give the same values however the bytes
 * arrive and keep an unfinished tail. The request builder is tried with the session missing, with
 * the client missing and with both present. The silence watch runs against the real clock on an
 * io_context thread, so that test depends on timing.
 */
#include "app/providers/event_stream.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/account/known_accounts.h"
#include "app/testing/temp_folder.h"

namespace kelvra::app::event_stream_test {
namespace {

using nlohmann::json;

// Each row checks two results: the values given back and the bytes that stay. For "data: 1\n"
// nothing is taken and all eight bytes remain, because one line feed ends a line but not an event.
TEST(StreamEvents, WholeEventsAreTakenAndTheRestWaits) {
  struct Case {
    std::string what;
    std::string bytes;
    std::vector<json> values;
    std::string left;
  };
  const std::vector<Case> cases = {
      {"one event", "data: {\"a\":1}\n\n", {{{"a", 1}}}, ""},
      {"two in order", "data: 1\n\ndata: 2\n\n", {1, 2}, ""},
      {"the unfinished one waits", "data: 1\n\ndata: {\"a\":", {1}, "data: {\"a\":"},
      {"an end not yet whole", "data: 1\n", {}, "data: 1\n"},
      {"two data lines joined by a line feed", "data: {\ndata: }\n\n", {json::object()}, ""},
      {"a name and no data", "event: x\n\n", {}, ""},
      {"data that is not JSON", "data: nope\n\ndata: 3\n\n", {3}, ""},
      {"a carriage return ends a line", "data: [1,2]\r\n\n", {{1, 2}}, ""},
      {"no space after the colon", "data:5\n\n", {5}, ""},
      {"white space before the data", "data: \t \"x\"\n\n", {"x"}, ""},
      {"other lines among the data", "id: 4\ndata: [\n: note\nretry: 10\ndata: 1]\n\n", {{1}}, ""},
      {"a comment alone", ": keep-alive\n\n", {}, ""},
      {"an empty event", "\n\ndata: 1\n\n", {1}, ""},
      {"an empty data line", "data:\n\n", {}, ""},
  };
  for (const Case& c : cases) {
    StreamBuffer buffer{c.bytes};
    EXPECT_EQ(take_stream_events(buffer), std::vector<core::JsonBox>(c.values.begin(), c.values.end())) << c.what;
    EXPECT_EQ(buffer.bytes, c.left) << c.what;
  }
}

// Four events end in this stream, but the comment alone carries no data, so three values are
// expected. "data: 7" has no empty line after it and must still be in the buffer at the end.
TEST(StreamEvents, BytesCutAnywhereGiveTheSameEvents) {
  const std::string stream =
      "data: {\"kind\":\"a\"}\n\n: comment\n\ndata: [1,\r\ndata: 2]\n\nevent: x\ndata: \"\xc3\xa9\"\n\ndata: 7";
  const std::vector<json> whole = {{{"kind", "a"}}, {1, 2}, "é"};
  // A piece of one byte splits the two line feeds of an event end and the two bytes of "é", while
  // 64 bytes can hold several events at once.
  for (const std::size_t piece : {1u, 2u, 3u, 7u, 64u}) {
    StreamBuffer buffer;
    std::vector<json> values;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      buffer.bytes += stream.substr(at, piece);
      for (core::JsonBox& value : take_stream_events(buffer)) values.push_back(std::move(*value));
    }
    EXPECT_EQ(values, whole) << piece;
    EXPECT_EQ(buffer.bytes, "data: 7") << piece;
  }
}

TEST(StreamEvents, TheRequestNeedsTheServiceAndASession) {
  testing::TempFolder data;
  AccountState signed_out = open_account_state(data.path(), std::string("https://service.example"));
  const auto client = build_account_client(ServiceSettings{"https://service.example", "key", false});
  EXPECT_EQ(build_notebook_events_request(signed_out, client), std::nullopt);
  AccountState device = open_account_state(data.path());
  EXPECT_EQ(build_notebook_events_request(device, nullptr), std::nullopt);

  // The same state was refused above, so the session set here is what makes the request possible.
  signed_out.inner().lock().value()->kept.session = "tok";
  const auto request = build_notebook_events_request(signed_out, client);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->method, HttpMethod::Get);
  EXPECT_EQ(request->url, "https://service.example/v1/notebook/events");
  EXPECT_EQ(request->headers, std::vector<HttpHeader>({{"kelvra-version", "0.1.7"}, {"Authorization", "Bearer tok"}}));
  EXPECT_EQ(request->body, "");
}

TEST(StreamSilence, ADropComesOnlyAfterASilenceAsLongAsTheLimit) {
  boost::asio::io_context context;
  // Without the guard, run() could return before the watch has put any work on the context.
  auto work = boost::asio::make_work_guard(context);
  std::thread runner([&] { context.run(); });
  {
    const auto silence = std::chrono::milliseconds(150);
    StreamSilenceWatch watch(context.get_executor(), silence);
    // Six waits of 50 ms come to 300 ms, twice the limit, yet each gap is a third of it. The token
    // stays unset only if each call to heard() starts the count again.
    for (int heard = 0; heard < 6; ++heard) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      watch.heard();
    }
    EXPECT_FALSE(watch.token().stop_requested());
    const auto quiet = std::chrono::steady_clock::now();
    // The five-second bound turns a watch that never fires into a failed expectation instead of a
    // hang.
    while (!watch.token().stop_requested() && std::chrono::steady_clock::now() - quiet < std::chrono::seconds(5)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(watch.token().stop_requested());
    // `quiet` is read slightly after the last heard(), so the measured wait may come out a little
    // under 150 ms; the 10 ms allow for that.
    EXPECT_GE(std::chrono::steady_clock::now() - quiet, silence - std::chrono::milliseconds(10));
  }
  // The watch is gone by now, as its scope has closed. Releasing the guard lets run() return, and
  // the thread must be joined before its destructor runs.
  work.reset();
  runner.join();
}

}  // namespace
}  // namespace kelvra::app::event_stream_test
