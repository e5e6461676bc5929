/*
 * Checks the listening socket from its text rules to a live exchange. The ticket, origin and
 * address functions are tried on plain strings, with no network. The connection test then talks to
 * fake servers on the loopback address: one plain, one with TLS whose certificate the client must
 * refuse, and one port where nothing listens. Each coroutine is run to its end before the next
 * starts, so the steps happen in the order written.
 */
#include "app/providers/live_socket.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/run_time/run_time.h"
#include "app/testing/fake_http_server.h"

namespace kelvra::app::live_socket_test {
namespace {

// 512 and 513 bytes stand on either side of the size limit. The refused tickets include characters
// that would change the address they are put into, such as "&", "/" and "%".
TEST(ListenTicket, OnlyUnreservedCharactersUpTo512) {
  EXPECT_TRUE(is_listen_ticket(std::string(512, 'a')));
  EXPECT_TRUE(is_listen_ticket("aZ09._~-"));
  for (const std::string& ticket :
       {std::string(513, 'a'), std::string(), std::string("a b"), std::string("t\xc3\xa9"), std::string("a&b=c"),
        std::string("a/b"), std::string("a%20"), std::string("a\nb")}) {
    EXPECT_FALSE(is_listen_ticket(ticket)) << ticket;
  }
}

TEST(ListenSocketAddress, ComesFromTheServiceOriginAndIsPlainOnlyForTheAdmittedLoopback) {
  struct Case {
    std::string origin;
    bool plain_loopback;
    std::optional<std::string> socket_origin;
  };
  // The same http loopback origin appears twice and differs only in the flag, which shows that the
  // flag decides. The flag opens the way for http alone: the ftp origin gives none even with it
  // set.
  for (const Case& row : {
           Case{"https://kelvra.example", false, "wss://kelvra.example"},
           Case{"https://kelvra.example/", false, "wss://kelvra.example"},
           Case{"https://kelvra.example:8443//", false, "wss://kelvra.example:8443"},
           Case{"https://[::1]:9000", true, "wss://[::1]:9000"},
           Case{"http://127.0.0.1:4100", true, "ws://127.0.0.1:4100"},
           Case{"http://127.0.0.1:4100", false, std::nullopt},
           Case{"http://kelvra.example", false, std::nullopt},
           Case{"ftp://kelvra.example", true, std::nullopt},
       }) {
    EXPECT_EQ(listen_socket_origin(row.origin, row.plain_loopback), row.socket_origin) << row.origin;
  }
  EXPECT_EQ(listen_socket_address("wss://kelvra.example:8443", "ABCDEF0123456789abcdef0123456789", "t.k~-_"),
            "wss://kelvra.example:8443/v1/live/sessions/ABCDEF0123456789abcdef0123456789/listen?ticket=t.k~-_");
}

TEST(ListenSocketAddress, PartsNameTheSchemeHostPortAndTarget) {
  const auto secure = read_socket_address("wss://kelvra.example/v1/live/sessions/a/listen?ticket=t");
  ASSERT_TRUE(secure);
  EXPECT_TRUE(secure->tls);
  EXPECT_EQ(secure->host, "kelvra.example");
  EXPECT_EQ(secure->port, "443");
  EXPECT_EQ(secure->target, "/v1/live/sessions/a/listen?ticket=t");
  const auto plain = read_socket_address("ws://[::1]:4100/x");
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->tls);
  EXPECT_EQ(plain->host, "::1");
  EXPECT_EQ(plain->port, "4100");
  // Each address breaks a different rule: a scheme that isn't a socket's, an empty host, a bracket
  // never closed, and a letter in the port.
  for (const char* address : {"https://kelvra.example/x", "wss://:80/x", "wss://[::1/x", "wss://host:8a/x"}) {
    EXPECT_FALSE(read_socket_address(address)) << address;
  }
}

// Echoes each message back as a text.
testing::FakeSocketHandler echo_handler() {
  return testing::FakeSocketHandler{
      .admit = nullptr,
      .on_message = [](const testing::RecordedRequest&, const testing::FakeSocketMessage& message) {
        return testing::FakeSocketReply{.texts = {"echo " + message.bytes}};
      },
      .on_end = nullptr};
}

TEST(LiveSocketConnection, SpeaksPlainOnlyWhenAdmittedAndTrustsNoUnknownCertificate) {
  ServiceRunTime run_time;
  testing::FakeHttpServer plain;
  plain.handle_sockets(echo_handler());
  const std::string address = "ws://127.0.0.1:" + std::to_string(plain.port()) + "/socket";
  // The server is up and would answer, so a null result here comes from the missing permission.
  EXPECT_EQ(run_time.run(LiveSocket::connect(address, false)), nullptr);
  std::shared_ptr<LiveSocket> socket = run_time.run(LiveSocket::connect(address, true));
  ASSERT_NE(socket, nullptr);
  // Sent as binary but echoed as text, so the `text` flag checked below must come from the message
  // received and not from the one sent.
  EXPECT_TRUE(run_time.run(socket->send("hello", false)));
  const std::optional<SocketMessage> echoed = run_time.run(socket->read());
  ASSERT_TRUE(echoed);
  EXPECT_TRUE(echoed->text);
  EXPECT_EQ(echoed->bytes, "echo hello");
  run_time.run(socket->close());
  // close() drops the connection at its end, so a later read gives none instead of waiting.
  EXPECT_EQ(run_time.run(socket->read()), std::nullopt);
  // One request for two connect calls: the refused one never reached the server. The Host header
  // carries the port because it isn't the default 80.
  ASSERT_EQ(plain.requests().size(), 1u);
  EXPECT_EQ(plain.requests()[0].header("host"), "127.0.0.1:" + std::to_string(plain.port()));

  testing::FakeHttpServer secure(testing::FakeHttpServerOptions{.tls = true});
  secure.handle_sockets(echo_handler());
  const std::string secure_address = "wss://127.0.0.1:" + std::to_string(secure.port()) + "/socket";
  // The flag is true here, yet it loosens nothing for TLS: the certificate must still lead to a
  // trusted root.
  EXPECT_EQ(run_time.run(LiveSocket::connect(secure_address, true)), nullptr);
  // The TLS handshake comes before the WebSocket upgrade, so when it fails no HTTP request is
  // sent.
  EXPECT_TRUE(secure.requests().empty());
  // Nothing listening: no socket, within the limit.
  const auto started = std::chrono::steady_clock::now();
  const std::string closed = "ws://127.0.0.1:" + std::to_string(testing::closed_loopback_port()) + "/socket";
  EXPECT_EQ(run_time.run(LiveSocket::connect(closed, true, std::chrono::milliseconds(500))), nullptr);
  // The limit passed is 500 ms; two seconds leave room for a slow machine while still catching a
  // connect that ignores it.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

}  // namespace
}  // namespace kelvra::app::live_socket_test
