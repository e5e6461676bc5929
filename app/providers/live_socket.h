#pragma once

// The listening socket of a live session: a WebSocket client, over TLS
// with the certificate and the host name checked (the host name also goes
// out as SNI). Plain ws:// is spoken only to the loopback fake that the
// service settings admitted, which only the test tree's build can name; no
// other address ever gets a plain socket.
//
// The socket is one object shared by the two tasks that use it, one reading
// and one writing at a time; each operation resumes on the socket's own
// strand, so the two never touch it at once. The WebSocket library stays in
// the source file.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/document/limits.h"
#include "app/run_time/run_time.h"

namespace kelvra::app {

// The ticket the service hands out for one socket: it goes into the
// address unescaped, so only these characters may.
inline constexpr std::size_t kMaxListenTicketBytes = 512;
// Connection, TLS and the WebSocket handshake together.
inline constexpr std::chrono::seconds kListenConnectLimit{5};
// The service's messages are a few words each; a longer one ends the
// socket.
inline constexpr std::size_t kMaxListenMessageBytes = kRecordMaxBytes;
// How long the closing handshake may take before the connection is simply
// dropped.
inline constexpr std::chrono::seconds kListenCloseLimit{2};

// 1 to 512 bytes, each an ASCII letter or digit or one of "._~-".
bool is_listen_ticket(std::string_view ticket);

// Where the listening sockets of a service go: its origin with "https://"
// made "wss://" (and "http://" made "ws://"), every trailing "/" removed.
// None for a plain origin unless `plain_loopback` (the settings admitted a
// loopback fake), and for any origin that is neither.
std::optional<std::string> listen_socket_origin(std::string_view service_origin, bool plain_loopback);
// The socket address of a session's listening: the socket origin, then
// "/v1/live/sessions/<session>/listen?ticket=<ticket>", both as they are.
std::string listen_socket_address(std::string_view socket_origin, std::string_view session, std::string_view ticket);

// The parts of a socket address.
struct SocketAddressParts {
  bool tls = false;
  std::string host;    // without brackets for an IPv6 literal
  std::string port;    // the default of the scheme when none is given
  std::string target;  // the path and query, from the first "/"
};

// "wss://host[:port]/target" or "ws://…"; none for anything else.
std::optional<SocketAddressParts> read_socket_address(std::string_view address);

struct SocketMessage {
  bool text = false;
  std::string bytes;
};

class LiveSocket {
 public:
  struct Impl;
  explicit LiveSocket(std::shared_ptr<Impl> impl);
  ~LiveSocket();
  LiveSocket(const LiveSocket&) = delete;
  LiveSocket& operator=(const LiveSocket&) = delete;

  // Connects to the address within `limit` (plain ws:// only with
  // `plain_loopback`); none on any failure.
  static Task<std::shared_ptr<LiveSocket>> connect(std::string address, bool plain_loopback,
                                                   std::chrono::milliseconds limit = kListenConnectLimit);

  // Sends one message and waits until the socket has taken it.
  Task<bool> send(std::string bytes, bool text);
  // The next text or binary message; none once the connection has ended or
  // failed (control frames are answered and skipped by the socket itself).
  Task<std::optional<SocketMessage>> read();
  // The closing handshake, within kListenCloseLimit; failures are dropped.
  Task<void> close();
  // Drops the connection at once, from any thread: every operation under
  // way ends with a failure.
  void abort();

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace kelvra::app
