#pragma once

// A loopback HTTP server for tests of outside requests: it listens on
// 127.0.0.1 at a port of the system's choosing, answers each request with the
// next scripted response (status, headers, body pieces with pauses between
// them, a stall, an early close) and records every request it received. It
// runs on a thread of its own, so tests may block while it serves. With
// `tls` it speaks HTTPS with a self-signed certificate made at start, which
// no client trusts.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvra::app::testing {

using FakeHeaders = std::vector<std::pair<std::string, std::string>>;

// A body written while it is being sent, such as a stream of events: pieces
// written from any thread go out in order as they come, until it is ended
// (the connection then closes) or the client goes. Other requests are
// served meanwhile. With `idle_piece` set, that piece goes out whenever the
// body has been quiet for `idle_every`.
class FakeBodyStream {
 public:
  explicit FakeBodyStream(std::chrono::milliseconds idle_every = {}, std::string idle_piece = {})
      : idle_every_(idle_every), idle_piece_(std::move(idle_piece)) {}

  void write(std::string piece);
  void end();
  // While quiet nothing goes out, the idle piece neither; what is written
  // meanwhile waits (and is dropped if the body ends first).
  void set_quiet(bool quiet);
  // False once ended, or once a write found the client gone.
  bool open() const;

  // The server's side.
  struct Taken {
    std::vector<std::string> pieces;
    bool ended = false;
    bool quiet = false;
  };
  Taken take();
  void attach(std::function<void()> wake);
  void client_gone();
  std::chrono::milliseconds idle_every() const { return idle_every_; }
  const std::string& idle_piece() const { return idle_piece_; }

 private:
  void wake();

  const std::chrono::milliseconds idle_every_;
  const std::string idle_piece_;
  mutable std::mutex mutex_;
  std::deque<std::string> pieces_;
  bool ended_ = false;
  bool gone_ = false;
  bool quiet_ = false;
  std::function<void()> wake_;
};

struct FakeResponse {
  unsigned status = 200;
  FakeHeaders headers;
  // The body, sent piece by piece; Content-Length is their total unless the
  // headers give one.
  std::vector<std::string> chunks;
  std::chrono::milliseconds delay_before_head{0};
  std::chrono::milliseconds delay_between_chunks{0};
  // After this many pieces nothing more is sent, and the connection is held
  // until the client drops it or the server stops.
  std::optional<std::size_t> stall_after;
  // After this many pieces the connection is closed, the body unfinished.
  std::optional<std::size_t> close_after;
  // The head is not sent at all: the connection is held (or closed, with
  // `close_after` 0) as soon as the request has been read.
  bool no_head = false;
  // The rest of the body, after `chunks`, sent as it is written; the head
  // then has no Content-Length and the body ends with the connection.
  std::shared_ptr<FakeBodyStream> stream;
};

struct RecordedRequest {
  std::string method;
  std::string target;
  FakeHeaders headers;
  std::string body;

  // The first value of a header; names compare without regard to case.
  std::optional<std::string> header(std::string_view name) const;
};

// One message of a WebSocket connection.
struct FakeSocketMessage {
  bool text = false;
  std::string bytes;
};

// What a WebSocket connection does after a message: it sends the texts, in
// order, then closes with the closing handshake, or stops reading (the
// client's writes then back up until its buffers are full), or goes on.
struct FakeSocketReply {
  std::vector<std::string> texts;
  bool close = false;
  bool stall = false;
};

// The WebSocket side of the server: an upgrade request is recorded like any
// other and admitted unless `admit` answers the response it gets instead;
// each message of an admitted connection goes to `on_message` with the
// upgrade request. Both run on the server's thread.
struct FakeSocketHandler {
  std::function<std::optional<FakeResponse>(const RecordedRequest& upgrade)> admit;
  std::function<FakeSocketReply(const RecordedRequest& upgrade, const FakeSocketMessage& message)> on_message;
  // Told once the connection has ended, however it ended (none: nothing).
  std::function<void(const RecordedRequest& upgrade)> on_end;
};

struct FakeHttpServerOptions {
  bool tls = false;
};

class FakeHttpServer {
 public:
  explicit FakeHttpServer(FakeHttpServerOptions options = {});
  ~FakeHttpServer();
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:port" (or https) followed by `path`.
  std::string url(std::string_view path = "") const;

  // Queues the answer to the next request without one; a request that finds
  // none goes to the handler of unscripted requests, or without one is
  // answered 500 with the body "no scripted response".
  void respond(FakeResponse response);
  // Answers every request that finds no scripted response, on the server's
  // thread (one request at a time). A stateful fake of a whole service is
  // built on it; scripted responses still come first.
  void handle_unscripted(std::function<FakeResponse(const RecordedRequest&)> handler);

  // WebSocket upgrades go to the handler; without one they are answered as
  // any other request.
  void handle_sockets(FakeSocketHandler handler);

  // Requests whose target begins with `target_prefix` are recorded without
  // their body (an upload's pieces), so that a fake receiving hundreds of
  // megabytes does not keep them; the handler still gets the whole body.
  // Every other body is recorded whole, however long.
  void record_no_bodies_under(std::string_view target_prefix);

  std::vector<RecordedRequest> requests() const;
  // Waits at most `timeout` until at least `count` requests have arrived.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const;
  // Waits at most `timeout` until at least `count` connections were closed
  // by the client.
  bool wait_for_disconnects(std::size_t count, std::chrono::milliseconds timeout) const;

  struct State;

 private:
  std::unique_ptr<State> state_;
  std::uint16_t port_ = 0;
  bool tls_ = false;
};

// A loopback port on which nothing listens (bound and released again).
std::uint16_t closed_loopback_port();

// Random bytes in lower-case hexadecimal, for the fakes' ids and tokens.
std::string fake_random_hex(std::size_t bytes);

// The value of one query parameter of a request target, percent-decoded.
std::optional<std::string> fake_query_value(std::string_view target, std::string_view name);

}  // namespace kelvra::app::testing
