#include "desktop/platform/loopback_host.h"

#include <sodium.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <nlohmann/json.hpp>

#include "core/json/format.h"
#include "core/json/parse.h"
#include "core/text/hex.h"

extern char** environ;

namespace kelvra::desktop {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

constexpr std::string_view kEventsPath = "/events";
constexpr std::string_view kIpcPrefix = "/ipc/";
constexpr std::string_view kTokenQueryKey = "token";
constexpr std::string_view kJsonMediaType = "application/json";
constexpr std::string_view kKeepAliveComment = ": keep-alive\n\n";
// The stream has no length: it ends when either side closes the connection.
constexpr std::string_view kEventStreamHead =
    "HTTP/1.1 200 OK\r\n"
    "Content-Type: text/event-stream\r\n"
    "Cache-Control: no-store\r\n"
    "Connection: close\r\n"
    "\r\n";

std::string_view view(beast::string_view text) { return {text.data(), text.size()}; }
beast::string_view beast_view(std::string_view text) { return {text.data(), text.size()}; }

bool same_token(std::string_view given, std::string_view token) {
  return given.size() == token.size() && sodium_memcmp(given.data(), token.data(), token.size()) == 0;
}

std::string resolve_token(std::string given) {
  if (!given.empty()) return given;
  if (const char* from_environment = std::getenv(std::string(kServeTokenVariable).c_str());
      from_environment != nullptr && *from_environment != '\0') {
    return from_environment;
  }
  // Without a working random source the token could be guessed; stop.
  if (sodium_init() < 0) std::abort();
  std::array<unsigned char, kServeTokenBytes> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  std::string hex;
  core::hex_text_of_bytes(bytes, hex);
  return hex;
}

std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The value of `name` in a list of `name=value` items cut by `separator`
// (a query string, a Cookie header).
std::optional<std::string_view> item_value(std::string_view items, char separator, std::string_view name) {
  while (!items.empty()) {
    const std::size_t end = items.find(separator);
    const std::string_view item = trim_spaces(items.substr(0, end));
    items = end == std::string_view::npos ? std::string_view() : items.substr(end + 1);
    if (item.size() > name.size() && item.starts_with(name) && item[name.size()] == '=') {
      return item.substr(name.size() + 1);
    }
  }
  return std::nullopt;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

Response make_response(unsigned status, unsigned version, bool keep_alive, std::string_view media_type,
                       std::string body) {
  Response response;
  response.result(status);
  response.version(version);
  if (!media_type.empty()) response.set(http::field::content_type, beast_view(media_type));
  response.body() = std::move(body);
  response.keep_alive(keep_alive);
  response.prepare_payload();
  return response;
}

Response empty_response(http::status status, unsigned version, bool keep_alive) {
  return make_response(static_cast<unsigned>(status), version, keep_alive, {}, {});
}

Response json_response(http::status status, unsigned version, bool keep_alive, std::string json_text) {
  return make_response(static_cast<unsigned>(status), version, keep_alive, kJsonMediaType, std::move(json_text));
}

std::string json_string_text(std::string_view text) {
  std::string out;
  core::append_json_string(out, text);
  return out;
}

class LoopbackHost;

using Clock = std::chrono::steady_clock;

// What a connection's first receive asks for: the window's calls, headers
// and arguments, mostly fit in it.
constexpr std::size_t kRequestReadBytes = 4096;

// One accepted connection: a sequence of requests, or, once it asked for
// /events, an event stream that only writes.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(LoopbackHost& host, tcp::socket socket) : host_(host), socket_(std::move(socket)) {
    // Room for a whole usual request, so that it is taken in one receive
    // rather than in pieces of the buffer's smallest read.
    buffer_.reserve(kRequestReadBytes);
    // A write the socket cannot take at once stops rather than waits.
    beast::error_code ignored;
    socket_.non_blocking(true, ignored);
  }

  // Reads the next request. Called once the connection is accepted, and
  // after each answer from the thread that wrote it.
  void read_request();
  // Writes the response, then reads the next request unless it closes. The
  // writing starts on the calling thread, which may be any thread while the
  // connection waits for nothing else: a response the socket takes at once,
  // as it takes a usual one, is written there, and only the rest of a
  // longer one is left to the host's loop.
  void answer(Response response);
  // Queues text on the event stream; false when the listener is too far
  // behind to take it.
  bool send_text(std::shared_ptr<const std::string> text);
  // While the call `id` waits for its answer: tells the host when the page
  // closes the connection first.
  void watch_while_answered(std::uint64_t id);
  // Reads an event stream until the page closes it, so that a listener
  // that went away is dropped at once, not at the next failed write.
  void watch_for_end();
  void close();

  // On the host's thread. Closes the connection when it waits for a request
  // (holds a refusal, or waits for its answer to be taken) and its deadline
  // has passed: true when it did.
  bool close_if_waiting(Clock::time_point now);
  // Which connection gives its place, or its held refusal, first: the
  // lowest order, then the one that has answered fewest calls (a page keeps
  // its connections and calls on them again and again), then the one
  // waiting since longest.
  struct Standing {
    int order = 0;
    std::size_t answered = 0;
    Clock::time_point since{};
    friend auto operator<=>(const Standing&, const Standing&) = default;
  };
  // On the host's thread. Where the connection stands to give its place:
  // none when it cannot (it works on a call, listens, or its request has
  // arrived unread). First one that has never been sent a byte, then one
  // answered before that waits silent, then one part of whose request has
  // come, last one whose answer waits to be taken.
  std::optional<Standing> place_standing();
  // On the host's thread, for a held refusal: where it stands to be let go
  // (see kMaxRefusedConnections); none once closed.
  std::optional<Standing> refusal_standing();
  // What became of a connection asked to give its place to a newcomer.
  enum class GiveWay { Kept, Closed, Refused };
  // On the host's thread, for one that has a standing: a connection that
  // waits for a request gives way refused, so that a request its client is
  // about to send reads the refusal rather than a reset, or closed when
  // `free_descriptor` asks for its descriptor at once. One whose answer
  // waits to be taken is closed.
  GiveWay give_way(Clock::time_point now, bool free_descriptor);
  // Answers the refusal of a call with no place at once, whatever its
  // request, and holds the connection until the client closes it or
  // kRefusalLinger passes. False when it could not be written (closed).
  bool refuse(Clock::time_point now);
  // When the connection waits for a request or holds a refusal: its
  // deadline; when it works on one: none, and `busy` is set; closed or
  // listening: none.
  std::optional<Clock::time_point> waiting_until(bool& busy);
  bool closed();

 private:
  // Writing: an answer the socket could not take at once is being written.
  enum class Phase { Reading, Busy, Writing, Listening, Refused, Closed };

  void read_request_locked();
  bool refuse_locked(Clock::time_point now);
  void linger_locked();
  void on_header(beast::error_code error);
  void on_read(beast::error_code error);
  void answer_locked(Response response);
  void after_answer_locked(beast::error_code error);
  void close_locked();
  // Its request is there, only not yet read: it is about to be answered.
  bool request_arrived_unread_locked();
  // Reads and drops what the client sent and we have not read, at most
  // kMaxDrainedBytes, so that closing does not reset the connection.
  void drain_locked();
  void write_next();

  // Held while a thread other than the host's works the socket (an answer
  // and the start of the read after it), and by the host's thread when it
  // closes a connection that waits, so that the two never touch the socket
  // at once.
  std::mutex mutex_;
  Phase phase_ = Phase::Busy;         // guarded by mutex_
  Clock::time_point deadline_{};      // guarded by mutex_
  // The call whose page's going the socket's wait watches for; 0 once it
  // is answered (an earlier call's wait may still be pending).
  std::uint64_t watched_call_ = 0;    // guarded by mutex_
  // The answers written whole on it (a page's kept connection has many).
  std::size_t answered_ = 0;          // guarded by mutex_
  // Held with a refusal: its client has sent bytes since, or before it.
  bool heard_ = false;                // guarded by mutex_
  // The bytes of the answer being written, counted in the host's held
  // answers until it is written or the connection closes.
  std::size_t answer_bytes_ = 0;      // guarded by mutex_

  LoopbackHost& host_;
  tcp::socket socket_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<Response> response_;
  std::optional<http::response_serializer<http::string_body>> serializer_;
  std::deque<std::shared_ptr<const std::string>> outbox_;
  std::size_t outbox_bytes_ = 0;
  bool writing_ = false;
  // Whatever a listener sends after its request is read here and dropped.
  std::array<char, 512> ignored_input_{};
};

// Everything runs on the thread that called `run`, inside `io_`, but an
// answer's write (and the start of the read after it), which runs on the
// thread that has the answer (see pending_); the other public calls that
// may come from other threads only post to it.
class LoopbackHost final : public WebHost, public std::enable_shared_from_this<LoopbackHost> {
 public:
  explicit LoopbackHost(LoopbackHostOptions options)
      : options_(std::move(options)), token_(resolve_token(std::move(options_.token))) {}

  int run(ShellHandlers handlers) override;
  void emit(std::string_view event, const nlohmann::json& payload) override;
  void request_exit(int status) override;
  bool open_with_default_handler(const std::string& address) override;
  bool has_listener() const override { return listener_count_.load() > 0; }
  // Its browser runs on this machine and would save a download into the
  // user's download folder without asking; the program does the same
  // itself, since no page route hands files out.
  void ask_save_place(SaveFileQuestion, SavePlaceResponder answer) override {
    answer(SavePlace{SavePlaceKind::DownloadFolder, {}});
  }

  void handle(const std::shared_ptr<Connection>& connection, Request request);
  void drop_listener(const std::shared_ptr<Connection>& connection);
  // The page of the call `id` has gone before its answer.
  void abandon_call(std::uint64_t id);
  std::chrono::milliseconds header_deadline() const { return options_.header_deadline; }
  std::chrono::milliseconds body_deadline() const { return options_.body_deadline; }
  std::chrono::milliseconds answer_deadline() const { return options_.answer_deadline; }
  std::chrono::milliseconds refusal_linger() const { return options_.refusal_linger; }
  // The time on the host's clock.
  Clock::time_point now() const { return options_.clock ? options_.clock() : Clock::now(); }
  // From any thread: an answer of `bytes` waits to be taken until
  // `deadline`; the host's thread looks at it then, and lets the answers
  // waiting longest go once they hold more than kMaxHeldAnswerBytes.
  void hold_answer(std::size_t bytes, Clock::time_point deadline);
  // From any thread: an answer held is written or dropped.
  void release_answer(std::size_t bytes) { held_answer_bytes_ -= bytes; }
  // On the host's thread: looks at the waiting connections no later than
  // `when`.
  void sweep_by(Clock::time_point when);

 private:
  struct PendingCall {
    std::shared_ptr<Connection> connection;
    unsigned version = 11;
    bool keep_alive = true;
    std::shared_ptr<std::function<void()>> on_client_gone;
  };

  bool listen();
  void accept_next();
  void take_connection(tcp::socket socket);
  bool make_room(bool free_descriptor);
  // Closes the held refusal that goes first; false when none is held.
  bool let_go_of_refusal();
  void hold_refused(const std::shared_ptr<Connection>& connection);
  // Closes the answers waiting longest while the held answers are over
  // their bound, but the last.
  void let_go_of_answers();
  void sweep();
  void wait_for_signal();
  void keep_events_alive();
  void consider_exit(int status);
  void force_exit(int status);
  void end_loop(int status);
  bool carries_token(const Request& request) const;
  bool is_loopback_host(std::string_view host) const;
  bool is_own_origin(std::string_view origin) const;
  // The address of the page a request comes from: its Origin, or the own
  // origin when it has none (a browser sends none with the page's own
  // loads); nothing when the Origin is another one.
  std::optional<std::string_view> page_address(const Request& request) const;
  void serve_page(const std::shared_ptr<Connection>& connection, std::string_view path, unsigned version,
                  bool keep_alive, bool set_cookie);
  void open_events(const std::shared_ptr<Connection>& connection);
  void call_command(const std::shared_ptr<Connection>& connection, Request request, std::string name,
                    std::string page);
  void deliver_reply(std::uint64_t id, IpcReply reply);
  std::optional<PendingCall> take_pending(std::uint64_t id);
  void broadcast(const std::shared_ptr<const std::string>& text);
  void reap_when_ended(pid_t child);

  LoopbackHostOptions options_;
  const std::string token_;
  // Declared first among the run-time members so that connections held by
  // the members below are gone before it.
  asio::io_context io_;
  tcp::acceptor acceptor_{io_};
  asio::steady_timer keep_alive_timer_{io_};
  asio::steady_timer accept_backoff_timer_{io_};
  // Every connection accepted and not yet seen closed, oldest first, and
  // the timer that closes those that wait past their deadlines (armed for
  // `sweep_at_`). Touched only on the host's thread.
  std::deque<std::weak_ptr<Connection>> connections_;
  // Connections holding a refusal for their clients to read, oldest first,
  // beyond the bound of `connections_`.
  std::deque<std::weak_ptr<Connection>> refused_;
  // Taken from the descriptor limit once the host listens.
  ConnectionBounds bounds_;
  asio::steady_timer sweep_timer_{io_};
  std::optional<Clock::time_point> sweep_at_;
  std::optional<asio::signal_set> signals_;
  ShellHandlers handlers_;
  std::uint16_t port_ = 0;
  std::string own_origin_;
  // The calls waiting for their answers. An answer comes on the thread
  // that has it (a task or blocking thread of the shell) and is written
  // from there: its connection waits for nothing else meanwhile, and the
  // page then gets its answer without this thread first waking for it.
  std::mutex pending_mutex_;
  std::map<std::uint64_t, PendingCall> pending_;  // guarded by pending_mutex_
  bool answers_closed_ = false;                   // guarded by pending_mutex_: the loop has ended
  // Events handed to `emit` and not yet sent: an answer that would overtake
  // one goes through this thread's queue behind it instead, so an event
  // still reaches the page before the answer of the command that sent it.
  std::atomic<std::size_t> events_in_flight_ = 0;
  // The bytes of the answers waiting to be taken (see hold_answer).
  std::atomic<std::size_t> held_answer_bytes_ = 0;
  std::uint64_t next_call_ = 1;
  // Oldest first: a stream over the bound closes the first.
  std::deque<std::shared_ptr<Connection>> listeners_;
  // The size of `listeners_`, readable from any thread.
  std::atomic<std::size_t> listener_count_ = 0;
  int signals_received_ = 0;
  bool stopping_ = false;
  int exit_status_ = 0;
};

void Connection::read_request() {
  const std::scoped_lock lock(mutex_);
  read_request_locked();
}

void Connection::read_request_locked() {
  if (phase_ == Phase::Closed) return;
  phase_ = Phase::Reading;
  deadline_ = host_.now() + host_.header_deadline();
  parser_.emplace();
  parser_->body_limit(kMaxRequestBodyBytes);
  http::async_read_header(
      socket_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code error, std::size_t) { self->on_header(error); });
}

void Connection::on_header(beast::error_code error) {
  if (error || parser_->is_done()) return on_read(error);
  Clock::time_point deadline;
  {
    const std::scoped_lock lock(mutex_);
    if (phase_ != Phase::Reading) return;
    deadline_ = host_.now() + host_.body_deadline();
    deadline = deadline_;
  }
  host_.sweep_by(deadline);
  http::async_read(socket_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code error, std::size_t) { self->on_read(error); });
}

void Connection::on_read(beast::error_code error) {
  {
    const std::scoped_lock lock(mutex_);
    // Closed, or refused while the read was under way.
    if (phase_ != Phase::Reading) return;
    phase_ = Phase::Busy;
  }
  // Once answered, the connection waits for its next request again, no
  // later than a header deadline from now.
  host_.sweep_by(host_.now() + host_.header_deadline());
  if (error == http::error::body_limit || error == http::error::header_limit) {
    // The rest of the request is not read, so the connection cannot go on.
    answer(empty_response(http::status::payload_too_large, 11, false));
    return;
  }
  if (error) {
    close();
    return;
  }
  host_.handle(shared_from_this(), parser_->release());
}

void Connection::answer(Response response) {
  const std::scoped_lock lock(mutex_);
  answer_locked(std::move(response));
}

void Connection::answer_locked(Response response) {
  if (phase_ == Phase::Closed) return;
  // The watch for the page's going ends with the answer. It is left to end
  // by itself rather than cancelled: a cancel would wake the host's thread
  // for every answer only to run a handler that does nothing. It ends at
  // the page's next bytes, read at the same wake, or at the close, and then
  // finds its call answered.
  watched_call_ = 0;
  response_.emplace(std::move(response));
  serializer_.emplace(*response_);
  beast::error_code error;
  while (!error && !serializer_->is_done()) http::write_some(socket_, *serializer_, error);
  if (error == asio::error::would_block) {
    // The rest waits for the caller to take it, within its deadline.
    phase_ = Phase::Writing;
    deadline_ = host_.now() + host_.answer_deadline();
    // What the answer holds, not only what it says.
    answer_bytes_ = response_->body().capacity();
    host_.hold_answer(answer_bytes_, deadline_);
    http::async_write(socket_, *serializer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
      const std::scoped_lock lock(self->mutex_);
      self->after_answer_locked(error);
    });
    return;
  }
  after_answer_locked(error);
}

void Connection::after_answer_locked(beast::error_code error) {
  const bool keep_alive = response_->keep_alive();
  serializer_.reset();
  response_.reset();
  if (answer_bytes_ > 0) host_.release_answer(std::exchange(answer_bytes_, 0));
  if (phase_ == Phase::Closed) return;
  ++answered_;
  if (error || !keep_alive) {
    close_locked();
    return;
  }
  read_request_locked();
}

bool Connection::send_text(std::shared_ptr<const std::string> text) {
  if (outbox_bytes_ + text->size() > kMaxQueuedEventBytes) return false;
  outbox_bytes_ += text->size();
  outbox_.push_back(std::move(text));
  if (!writing_) write_next();
  return true;
}

void Connection::write_next() {
  writing_ = true;
  asio::async_write(socket_, asio::buffer(*outbox_.front()),
                    [self = shared_from_this()](beast::error_code error, std::size_t) {
                      self->writing_ = false;
                      self->outbox_bytes_ -= self->outbox_.front()->size();
                      self->outbox_.pop_front();
                      if (error) {
                        self->host_.drop_listener(self);
                        return;
                      }
                      if (!self->outbox_.empty()) self->write_next();
                    });
}

void Connection::watch_while_answered(std::uint64_t id) {
  const std::scoped_lock lock(mutex_);
  if (phase_ != Phase::Busy) return;
  watched_call_ = id;
  socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this(), id](beast::error_code error) {
    bool gone = false;
    {
      const std::scoped_lock lock(self->mutex_);
      if (error == asio::error::operation_aborted || self->phase_ != Phase::Busy || self->watched_call_ != id) return;
      std::array<char, 1> byte{};
      const ssize_t peeked =
          error ? 0 : ::recv(self->socket_.native_handle(), byte.data(), byte.size(), MSG_PEEK | MSG_DONTWAIT);
      if (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        // Woken for nothing: go on watching.
      } else if (peeked > 0) {
        // The page sent its next request before this answer: it is there.
        return;
      } else {
        gone = true;
        self->close_locked();
      }
    }
    if (gone) {
      self->host_.abandon_call(id);
    } else {
      self->watch_while_answered(id);
    }
  });
}

bool Connection::close_if_waiting(Clock::time_point now) {
  const std::scoped_lock lock(mutex_);
  if ((phase_ != Phase::Reading && phase_ != Phase::Refused && phase_ != Phase::Writing) || now < deadline_) {
    return false;
  }
  close_locked();
  return true;
}

bool Connection::request_arrived_unread_locked() {
  beast::error_code error;
  return socket_.available(error) > 0 && !error;
}

std::optional<Connection::Standing> Connection::place_standing() {
  const std::scoped_lock lock(mutex_);
  if (phase_ == Phase::Writing) return Standing{3, answered_, deadline_};
  if (phase_ != Phase::Reading || request_arrived_unread_locked()) return std::nullopt;
  const bool begun = buffer_.size() > 0 || (parser_ && parser_->got_some());
  return Standing{begun ? 2 : answered_ > 0 ? 1 : 0, answered_, deadline_};
}

std::optional<Connection::Standing> Connection::refusal_standing() {
  const std::scoped_lock lock(mutex_);
  if (phase_ != Phase::Refused) return std::nullopt;
  if (!heard_ && request_arrived_unread_locked()) heard_ = true;
  return Standing{heard_ ? 1 : answered_ > 0 ? 2 : 0, answered_, deadline_};
}

Connection::GiveWay Connection::give_way(Clock::time_point now, bool free_descriptor) {
  const std::scoped_lock lock(mutex_);
  if (phase_ == Phase::Writing) {
    close_locked();
    return GiveWay::Closed;
  }
  if (phase_ != Phase::Reading) return GiveWay::Kept;
  if (free_descriptor) {
    close_locked();
    return GiveWay::Closed;
  }
  return refuse_locked(now) ? GiveWay::Refused : GiveWay::Closed;
}

bool Connection::refuse(Clock::time_point now) {
  const std::scoped_lock lock(mutex_);
  return refuse_locked(now);
}

bool Connection::refuse_locked(Clock::time_point now) {
  if (phase_ == Phase::Closed) return false;
  static const std::string refusal = [] {
    std::string body = R"({"code":)";
    core::append_json_string(body, kNoPlaceCode);
    body += R"(,"message":)";
    core::append_json_string(body, kNoPlaceMessage);
    body += "}";
    return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: " + std::string(kJsonMediaType) +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  }();
  // A read under way ends (its handler finds the connection refused).
  beast::error_code error;
  socket_.cancel(error);
  // Far smaller than an empty socket takes at once.
  const std::size_t written = socket_.write_some(asio::buffer(refusal), error);
  if (error || written != refusal.size()) {
    close_locked();
    return false;
  }
  // The end of sending tells the client the answer is whole; closing at
  // once would reset the connection when its request comes after, and the
  // reset may reach it before the refusal is read.
  socket_.shutdown(tcp::socket::shutdown_send, error);
  phase_ = Phase::Refused;
  deadline_ = now + host_.refusal_linger();
  // Part of a request read before the refusal counts as heard.
  heard_ = buffer_.size() > 0 || (parser_ && parser_->got_some());
  linger_locked();
  return true;
}

void Connection::linger_locked() {
  socket_.async_read_some(asio::buffer(ignored_input_), [self = shared_from_this()](beast::error_code error,
                                                                                     std::size_t) {
    const std::scoped_lock lock(self->mutex_);
    if (self->phase_ != Phase::Refused) return;
    if (error) {
      self->close_locked();
      return;
    }
    self->heard_ = true;
    self->linger_locked();
  });
}

std::optional<Clock::time_point> Connection::waiting_until(bool& busy) {
  const std::scoped_lock lock(mutex_);
  busy = phase_ == Phase::Busy;
  if (phase_ == Phase::Reading || phase_ == Phase::Refused || phase_ == Phase::Writing) return deadline_;
  return std::nullopt;
}

bool Connection::closed() {
  const std::scoped_lock lock(mutex_);
  return phase_ == Phase::Closed;
}

void Connection::watch_for_end() {
  {
    const std::scoped_lock lock(mutex_);
    if (phase_ == Phase::Closed) return;
    phase_ = Phase::Listening;
  }
  socket_.async_read_some(asio::buffer(ignored_input_), [self = shared_from_this()](beast::error_code error,
                                                                                     std::size_t) {
    if (error) {
      self->host_.drop_listener(self);
      return;
    }
    self->watch_for_end();
  });
}

void Connection::close() {
  const std::scoped_lock lock(mutex_);
  close_locked();
}

void Connection::close_locked() {
  if (phase_ == Phase::Closed) return;
  phase_ = Phase::Closed;
  // The answer's bytes are freed once its write ends, at once after this.
  if (answer_bytes_ > 0) host_.release_answer(std::exchange(answer_bytes_, 0));
  beast::error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_send, ignored);
  drain_locked();
  socket_.close(ignored);
}

void Connection::drain_locked() {
  // A request the client sent and we never read would make the close a
  // reset, and a client still sending would then be told its connection
  // broke, not the answer or refusal already on its way.
  std::array<char, 4096> dropped{};
  for (std::size_t drained = 0; drained < kMaxDrainedBytes;) {
    const ssize_t got = ::recv(socket_.native_handle(), dropped.data(), dropped.size(), MSG_DONTWAIT);
    if (got <= 0) return;
    drained += static_cast<std::size_t>(got);
  }
}

bool LoopbackHost::listen() {
  beast::error_code error;
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), options_.port);
  acceptor_.open(endpoint.protocol(), error);
  if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
  if (!error) acceptor_.bind(endpoint, error);
  if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
  if (!error) port_ = acceptor_.local_endpoint(error).port();
  if (error) {
    std::fprintf(stderr, "Kelvra could not start: cannot listen on 127.0.0.1:%u: %s\n", static_cast<unsigned>(options_.port),
                 error.message().c_str());
    return false;
  }
  own_origin_ = "http://127.0.0.1:" + std::to_string(port_);
  rlimit descriptors{};
  if (getrlimit(RLIMIT_NOFILE, &descriptors) == 0) bounds_ = connection_bounds(descriptors.rlim_cur);
  return true;
}

int LoopbackHost::run(ShellHandlers handlers) {
  handlers_ = std::move(handlers);
  // The application could not be built: the status of every such start.
  constexpr int kNotBuiltStatus = 101;
  if (!listen()) return kNotBuiltStatus;
  // Taken before the address is announced: from then on an interrupt is
  // an exit request, never the default end of the process.
  signals_.emplace(io_, SIGINT, SIGTERM);
  if (handlers_.ready) {
    if (auto ready = handlers_.ready(); !ready) {
      signals_.reset();
      std::fprintf(stderr, "kelvra: %s\n", ready.error().c_str());
      return 1;
    }
  }
  const std::string address = own_origin_ + "/?token=" + token_;
  if (options_.on_listening) {
    options_.on_listening(address);
  } else {
    std::fputs((address + "\n").c_str(), stdout);
    std::fflush(stdout);
  }

  wait_for_signal();
  accept_next();
  keep_events_alive();
  io_.run();

  // Let go of the signals and close every connection now rather than when
  // the host is destroyed, so that no page waits on a server that is gone.
  signals_.reset();
  beast::error_code ignored;
  acceptor_.close(ignored);
  keep_alive_timer_.cancel();
  accept_backoff_timer_.cancel();
  sweep_timer_.cancel();
  for (auto* held : {&connections_, &refused_}) {
    for (const auto& connection : *held) {
      if (const auto open = connection.lock()) open->close();
    }
    held->clear();
  }
  for (const auto& listener : listeners_) listener->close();
  listeners_.clear();
  listener_count_ = 0;
  const std::scoped_lock lock(pending_mutex_);
  answers_closed_ = true;
  for (auto& [id, call] : pending_) call.connection->close();
  pending_.clear();
  return exit_status_;
}

void LoopbackHost::accept_next() {
  acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
    if (error == asio::error::operation_aborted) return;
    if (!error) {
      take_connection(std::move(socket));
    } else if (error == asio::error::no_descriptors || error.value() == ENFILE ||
               error == asio::error::no_buffer_space || error == asio::error::no_memory) {
      // The pending connection stays queued while nothing can take it: let
      // one waiting connection go and try again later, not at once, which
      // would only fail again and keep a core busy.
      make_room(true);
      accept_backoff_timer_.expires_after(kAcceptBackoff);
      accept_backoff_timer_.async_wait([this](beast::error_code waited) {
        if (!waited) accept_next();
      });
      return;
    }
    accept_next();
  });
}

void LoopbackHost::take_connection(tcp::socket socket) {
  // A look that is due (on a clock a test drives, or behind a busy loop)
  // comes first, so that what has passed its deadline makes room.
  if (sweep_at_ && *sweep_at_ <= now()) {
    sweep_timer_.cancel();
    sweep_at_.reset();
    sweep();
  }
  std::erase_if(connections_, [](const std::weak_ptr<Connection>& connection) {
    const auto open = connection.lock();
    return !open || open->closed();
  });
  const auto connection = std::make_shared<Connection>(*this, std::move(socket));
  if (connections_.size() >= bounds_.open && !make_room(false)) {
    // Every connection works on a call or listens: the newcomer is told so
    // rather than waiting for one of them.
    if (connection->refuse(now())) hold_refused(connection);
    return;
  }
  connections_.push_back(connection);
  connection->read_request();
  sweep_by(now() + options_.header_deadline);
}

bool LoopbackHost::make_room(bool free_descriptor) {
  // A refusal held for its reader is the first to go.
  if (free_descriptor && let_go_of_refusal()) return true;
  // The connection that stands first gives way.
  auto first = connections_.end();
  std::optional<Connection::Standing> best;
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    const auto open = it->lock();
    if (!open) continue;
    if (const auto standing = open->place_standing(); standing && (!best || *standing < *best)) {
      best = standing;
      first = it;
      // Of those never sent a byte, the one taken first has waited longest,
      // and none goes before it.
      if (standing->order == 0) break;
    }
  }
  if (first == connections_.end()) return false;
  const auto open = first->lock();
  const Connection::GiveWay gave = open->give_way(now(), free_descriptor);
  if (gave == Connection::GiveWay::Kept) return false;
  connections_.erase(first);
  if (gave == Connection::GiveWay::Refused) hold_refused(open);
  return true;
}

bool LoopbackHost::let_go_of_refusal() {
  auto first = refused_.end();
  std::optional<Connection::Standing> best;
  for (auto it = refused_.begin(); it != refused_.end(); ++it) {
    const auto held = it->lock();
    if (!held) continue;
    if (const auto standing = held->refusal_standing(); standing && (!best || *standing < *best)) {
      best = standing;
      first = it;
    }
  }
  if (first == refused_.end()) return false;
  if (const auto held = first->lock()) held->close();
  refused_.erase(first);
  return true;
}

void LoopbackHost::hold_refused(const std::shared_ptr<Connection>& connection) {
  std::erase_if(refused_, [](const std::weak_ptr<Connection>& held) {
    const auto open = held.lock();
    return !open || open->closed();
  });
  if (refused_.size() >= kMaxRefusedConnections) let_go_of_refusal();
  refused_.push_back(connection);
  sweep_by(now() + options_.refusal_linger);
}

void LoopbackHost::hold_answer(std::size_t bytes, Clock::time_point deadline) {
  const bool over = (held_answer_bytes_ += bytes) > kMaxHeldAnswerBytes;
  asio::post(io_, [host = weak_from_this(), deadline, over] {
    const std::shared_ptr<LoopbackHost> self = host.lock();
    if (!self) return;
    self->sweep_by(deadline);
    if (over) self->let_go_of_answers();
  });
}

void LoopbackHost::let_go_of_answers() {
  while (held_answer_bytes_ > kMaxHeldAnswerBytes) {
    // The answers waiting, those waiting longest first: the last stays
    // alone, however large.
    std::vector<std::pair<Clock::time_point, std::shared_ptr<Connection>>> waiting;
    for (const auto& connection : connections_) {
      const auto open = connection.lock();
      if (!open) continue;
      if (const auto standing = open->place_standing(); standing && standing->order == 3) {
        waiting.emplace_back(standing->since, open);
      }
    }
    if (waiting.size() < 2) return;
    const auto oldest = std::ranges::min_element(waiting, {}, &decltype(waiting)::value_type::first);
    oldest->second->close();
  }
}

void LoopbackHost::sweep_by(Clock::time_point when) {
  if (stopping_ || (sweep_at_ && *sweep_at_ <= when)) return;
  sweep_at_ = when;
  // Timed from now on the host's clock, which a test may drive.
  sweep_timer_.expires_after(std::max(when - now(), Clock::duration::zero()));
  sweep_timer_.async_wait([this](beast::error_code error) {
    if (error) return;
    sweep_at_.reset();
    sweep();
  });
}

void LoopbackHost::sweep() {
  const Clock::time_point now = this->now();
  std::optional<Clock::time_point> next;
  const auto look_by = [&next](Clock::time_point when) {
    if (!next || when < *next) next = when;
  };
  for (auto* held : {&connections_, &refused_}) {
    std::erase_if(*held, [&](const std::weak_ptr<Connection>& connection) {
      const auto open = connection.lock();
      if (!open || open->close_if_waiting(now)) return true;
      bool busy = false;
      if (const auto until = open->waiting_until(busy)) {
        look_by(*until);
      } else if (busy) {
        // It may wait for its next request from any moment on.
        look_by(now + options_.header_deadline);
      }
      return open->closed();
    });
  }
  if (next) sweep_by(*next);
}

void LoopbackHost::wait_for_signal() {
  signals_->async_wait([this](beast::error_code error, int) {
    if (error) return;
    // The first interrupt asks for the exit like any other request; a
    // second one means it, even while a page still holds the exit.
    if (++signals_received_ == 1) {
      consider_exit(0);
    } else {
      force_exit(0);
    }
    wait_for_signal();
  });
}

void LoopbackHost::keep_events_alive() {
  keep_alive_timer_.expires_after(std::chrono::seconds(kEventKeepAliveSeconds));
  keep_alive_timer_.async_wait([this](beast::error_code error) {
    if (error) return;
    static const auto comment = std::make_shared<const std::string>(kKeepAliveComment);
    broadcast(comment);
    keep_events_alive();
  });
}

void LoopbackHost::consider_exit(int status) {
  if (stopping_) return;
  if (handlers_.exit_requested && !handlers_.exit_requested()) return;
  end_loop(status);
}

void LoopbackHost::force_exit(int status) {
  if (stopping_) return;
  if (handlers_.exit_forced) handlers_.exit_forced();
  end_loop(status);
}

void LoopbackHost::end_loop(int status) {
  stopping_ = true;
  exit_status_ = status;
  io_.stop();
}

void LoopbackHost::emit(std::string_view event, const nlohmann::json& payload) {
  std::string text = "event: ";
  text += event;
  text += "\ndata: ";
  text += core::print_json_value(payload);
  text += "\n\n";
  ++events_in_flight_;
  asio::post(io_, [this, text = std::make_shared<const std::string>(std::move(text))] {
    broadcast(text);
    --events_in_flight_;
  });
}

void LoopbackHost::request_exit(int status) {
  asio::post(io_, [this, status] { consider_exit(status); });
}

bool LoopbackHost::open_with_default_handler(const std::string& address) {
  // The address goes to the opener as one argument, never through a shell.
  std::string program = "xdg-open";
  std::string argument = address;
  std::array<char*, 3> arguments{program.data(), argument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments.data(), environ) != 0) return false;
  asio::post(io_, [this, child] { reap_when_ended(child); });
  return true;
}

void LoopbackHost::reap_when_ended(pid_t child) {
  // Looked at on the host's own loop, never waited for by a thread: an
  // opener that has ended is reaped at the next look, so it never stays a
  // zombie, and the loop's end drops the looks with the process.
  int status = 0;
  const pid_t reaped = waitpid(child, &status, WNOHANG);
  if (reaped == child || (reaped < 0 && errno != EINTR)) return;
  auto timer = std::make_shared<asio::steady_timer>(io_, kOpenerReapInterval);
  timer->async_wait([this, child, timer](beast::error_code error) {
    if (!error) reap_when_ended(child);
  });
}

bool LoopbackHost::carries_token(const Request& request) const {
  if (const auto header = request.find(beast_view(kTokenHeader)); header != request.end()) {
    if (same_token(view(header->value()), token_)) return true;
  }
  for (auto [it, end] = request.equal_range(http::field::cookie); it != end; ++it) {
    if (const auto value = item_value(view(it->value()), ';', kTokenCookie); value && same_token(*value, token_)) {
      return true;
    }
  }
  return false;
}

bool LoopbackHost::is_loopback_host(std::string_view host) const {
  const std::string port = ":" + std::to_string(port_);
  return host == "127.0.0.1" + port || equals_ignoring_case(host, "localhost" + port);
}

bool LoopbackHost::is_own_origin(std::string_view origin) const {
  return origin == own_origin_ || origin == "http://localhost:" + std::to_string(port_);
}

std::optional<std::string_view> LoopbackHost::page_address(const Request& request) const {
  const auto origin = request.find(http::field::origin);
  if (origin == request.end()) return own_origin_;
  if (!is_own_origin(view(origin->value()))) return std::nullopt;
  return view(origin->value());
}

void LoopbackHost::handle(const std::shared_ptr<Connection>& connection, Request request) {
  const unsigned version = request.version();
  const bool keep_alive = request.keep_alive();
  const auto refuse = [&](http::status status) { connection->answer(empty_response(status, version, keep_alive)); };

  const auto host = request.find(http::field::host);
  if (host == request.end() || !is_loopback_host(view(host->value()))) return refuse(http::status::forbidden);
  // Another site's page may hold the cookie's requests too: none of its
  // requests is answered, on any route.
  const std::optional<std::string_view> page = page_address(request);
  if (!page) return refuse(http::status::forbidden);

  const std::string_view target = view(request.target());
  const std::size_t query_start = target.find('?');
  const std::string_view path = target.substr(0, query_start);
  const std::string_view query = query_start == std::string_view::npos ? "" : target.substr(query_start + 1);
  const bool is_get = request.method() == http::verb::get;

  // A page load may bring the token in its address; its answer then sets
  // the cookie that every later request of the page carries.
  bool token_in_query = false;
  if (!carries_token(request)) {
    const auto from_query = item_value(query, '&', kTokenQueryKey);
    if (!is_get || !from_query || !same_token(*from_query, token_)) return refuse(http::status::forbidden);
    token_in_query = true;
  }

  if (is_get) {
    if (path == kEventsPath) return open_events(connection);
    return serve_page(connection, path, version, keep_alive, token_in_query);
  }
  if (request.method() == http::verb::post && path.starts_with(kIpcPrefix)) {
    std::string name(path.substr(kIpcPrefix.size()));
    // Copied before the request moves on.
    std::string page_text(*page);
    return call_command(connection, std::move(request), std::move(name), std::move(page_text));
  }
  refuse(request.method() == http::verb::post ? http::status::not_found : http::status::method_not_allowed);
}

void LoopbackHost::serve_page(const std::shared_ptr<Connection>& connection, std::string_view path, unsigned version,
                              bool keep_alive, bool set_cookie) {
  PageResponse page{.status = 404, .media_type = {}, .body = {}, .content_security_policy = std::nullopt};
  if (options_.pages) page = options_.pages(path);
  // A status outside the HTTP range would make the response unwritable.
  const unsigned status = page.status >= 100 && page.status <= 599 ? static_cast<unsigned>(page.status) : 500;
  Response response = make_response(status, version, keep_alive, page.media_type, std::move(page.body));
  if (page.content_security_policy) response.set("Content-Security-Policy", *page.content_security_policy);
  if (page.media_type.starts_with("text/html")) response.set(http::field::cache_control, "no-store");
  if (set_cookie) {
    response.set(http::field::set_cookie,
                 std::string(kTokenCookie) + "=" + token_ + "; HttpOnly; SameSite=Strict; Path=/");
  }
  connection->answer(std::move(response));
}

void LoopbackHost::open_events(const std::shared_ptr<Connection>& connection) {
  static const auto head = std::make_shared<const std::string>(kEventStreamHead);
  // A page that opens its stream again leaves the old one to close; one
  // that never does is closed here, the oldest first.
  while (listeners_.size() >= bounds_.event_streams) {
    const std::shared_ptr<Connection> oldest = listeners_.front();
    drop_listener(oldest);
  }
  listeners_.push_back(connection);
  listener_count_ = listeners_.size();
  connection->send_text(head);
  connection->watch_for_end();
}

void LoopbackHost::drop_listener(const std::shared_ptr<Connection>& connection) {
  const auto found = std::find(listeners_.begin(), listeners_.end(), connection);
  if (found == listeners_.end()) return;
  listeners_.erase(found);
  listener_count_ = listeners_.size();
  connection->close();
}

void LoopbackHost::broadcast(const std::shared_ptr<const std::string>& text) {
  // Copied first: a listener that falls behind is dropped from the set.
  const std::vector<std::shared_ptr<Connection>> listeners(listeners_.begin(), listeners_.end());
  for (const auto& listener : listeners) {
    if (!listener->send_text(text)) drop_listener(listener);
  }
}

void LoopbackHost::call_command(const std::shared_ptr<Connection>& connection, Request request, std::string name,
                                std::string page) {
  const unsigned version = request.version();
  const bool keep_alive = request.keep_alive();

  if (options_.permission) {
    if (auto refusal = options_.permission(page, name)) {
      return connection->answer(
          json_response(http::status::forbidden, version, keep_alive, json_string_text(*refusal)));
    }
  }

  IpcRequest ipc{.name = name, .payload = nlohmann::json::object(), .bytes_payload = false, .on_client_gone = {}};
  const std::string& body = request.body();
  if (!body.empty()) {
    if (auto value = core::parse_json_value(body)) {
      ipc.payload = std::move(*value);
    } else {
      // Not a JSON value: handed on as raw bytes for the command to refuse.
      ipc.bytes_payload = true;
      ipc.payload = nlohmann::json::binary(std::vector<std::uint8_t>(body.begin(), body.end()));
    }
  }

  const std::uint64_t id = next_call_++;
  auto on_client_gone = std::make_shared<std::function<void()>>();
  ipc.on_client_gone = on_client_gone;
  {
    const std::scoped_lock lock(pending_mutex_);
    pending_.emplace(id, PendingCall{.connection = connection,
                                     .version = version,
                                     .keep_alive = keep_alive,
                                     .on_client_gone = std::move(on_client_gone)});
  }
  IpcResponder respond = [host = weak_from_this(), id](IpcReply reply) {
    // The host may be gone by the time a late task answers.
    const std::shared_ptr<LoopbackHost> self = host.lock();
    if (!self) return;
    if (self->events_in_flight_ == 0) return self->deliver_reply(id, std::move(reply));
    LoopbackHost* const target = self.get();
    asio::post(target->io_, [target, id, reply = std::move(reply)]() mutable {
      target->deliver_reply(id, std::move(reply));
    });
  };
  const bool known = handlers_.dispatch && handlers_.dispatch(std::move(ipc), std::move(respond));
  if (!known) {
    take_pending(id);
    connection->answer(json_response(http::status::bad_request, version, keep_alive,
                                     json_string_text(unknown_command_text(name))));
    return;
  }
  connection->watch_while_answered(id);
}

void LoopbackHost::abandon_call(std::uint64_t id) {
  std::optional<PendingCall> call = take_pending(id);
  if (call && call->on_client_gone && *call->on_client_gone) (*call->on_client_gone)();
}

std::optional<LoopbackHost::PendingCall> LoopbackHost::take_pending(std::uint64_t id) {
  const std::scoped_lock lock(pending_mutex_);
  const auto found = pending_.find(id);
  // Only the first answer to a call counts, and none once the loop has
  // ended and closed the call's connection.
  if (answers_closed_ || found == pending_.end()) return std::nullopt;
  PendingCall call = std::move(found->second);
  pending_.erase(found);
  return call;
}

void LoopbackHost::deliver_reply(std::uint64_t id, IpcReply reply) {
  std::optional<PendingCall> call = take_pending(id);
  if (!call) return;
  if (reply) {
    call->connection->answer(json_response(http::status::ok, call->version, call->keep_alive, std::move(*reply)));
  } else {
    call->connection->answer(json_response(http::status::bad_request, call->version, call->keep_alive,
                                           core::print_json_value(reply.error())));
  }
}

}  // namespace

ConnectionBounds connection_bounds(std::uint64_t descriptor_limit) {
  constexpr std::uint64_t kKept =
      kProgramDescriptors + kStoreDescriptors + kArchiveDescriptors + kCopyDescriptors + kMaxRefusedConnections;
  const std::uint64_t room = descriptor_limit > kKept ? descriptor_limit - kKept : 0;
  const auto open = static_cast<std::size_t>(
      std::clamp<std::uint64_t>(room, kFewestOpenConnections, kMaxOpenConnections));
  return {.open = open, .event_streams = std::clamp<std::size_t>(open / 4, 1, kMaxEventStreams)};
}

WebHostHandle make_loopback_host(LoopbackHostOptions options) {
  return std::make_shared<LoopbackHost>(std::move(options));
}

}  // namespace kelvra::desktop
