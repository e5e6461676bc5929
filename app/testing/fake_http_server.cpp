/*
 * Serves scripted HTTP and WebSocket answers on a loopback port, plain or over TLS, from one
 * thread running an io_context. Every accepted connection is a coroutine that reads a request, has
 * the Mailbox record it and choose the response, and then writes head, chunks and live body with
 * the scripted pauses, stalls and closes. The Mailbox is shared with the test's threads: its mutex
 * guards script and records, and its condition variable wakes the waiting calls. A FakeBodyStream
 * has its own lock and reaches the server thread only by posting to it.
 */
#include "app/testing/fake_http_server.h"

// Boost 1.74's awaitable needs <utility> first on GCC 12.
#include <utility>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <thread>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace kelvra::app::testing {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

// Request bodies of provider tests are small; a page image is the largest.
constexpr std::size_t kMaxRecordedBodyBytes = 16 << 20;

bool same_name(std::string_view a, std::string_view b) {
  // Header names ignore case. The parameters are unsigned because std::tolower is undefined for
  // negative char values.
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::optional<std::string> find_header(const FakeHeaders& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return value;
  }
  return std::nullopt;
}

struct Mailbox {
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::deque<FakeResponse> responses;
  std::vector<RecordedRequest> requests;
  // Counts connections that ended under the server: a read or write that failed, a broken
  // handshake, an ended WebSocket. A close scripted by close_after is not counted.
  std::size_t disconnects = 0;
  std::function<FakeResponse(const RecordedRequest&)> unscripted;
  // Shared, so a connection keeps the handler it was admitted with when a test installs another.
  std::shared_ptr<FakeSocketHandler> sockets;
  std::string unrecorded_body_target;  // empty: every body is recorded

  // Records the request, then picks the answer: the scripted queue first, the handler only once
  // the queue is empty, and a 500 when there is neither.
  FakeResponse next(RecordedRequest request) {
    std::unique_lock lock(mutex);
    if (!unrecorded_body_target.empty() && request.target.starts_with(unrecorded_body_target)) {
      // Only the record loses its body; the handler below still gets the whole request.
      requests.push_back(RecordedRequest{request.method, request.target, request.headers, {}});
    } else {
      requests.push_back(request);
    }
    // Notified before an answer is chosen, so a test can see the request while its response is
    // still delayed or stalled.
    changed.notify_all();
    if (responses.empty() && unscripted) {
      // The handler keeps state of its own and may be slow: it runs without
      // the mailbox's lock, so tests read the requests meanwhile.
      auto handler = unscripted;
      lock.unlock();
      // This runs on the server's one thread, so no other connection moves on until the handler
      // returns.
      return handler(request);
    }
    if (responses.empty()) {
      FakeResponse missing;
      missing.status = 500;
      missing.chunks = {"no scripted response"};
      return missing;
    }
    FakeResponse response = std::move(responses.front());
    responses.pop_front();
    return response;
  }

  // The handler of WebSocket upgrades, once the upgrade is recorded; none
  // without one.
  std::shared_ptr<FakeSocketHandler> socket_handler(const RecordedRequest& upgrade) {
    std::lock_guard lock(mutex);
    // Left unrecorded here, the upgrade goes on to next() as an ordinary request and is recorded
    // there, once.
    if (!sockets) return nullptr;
    requests.push_back(upgrade);
    changed.notify_all();
    return sockets;
  }

  void note_disconnect() {
    std::lock_guard lock(mutex);
    ++disconnects;
    changed.notify_all();
  }
};

std::string head_text(const FakeResponse& response) {
  std::string text = "HTTP/1.1 " + std::to_string(response.status) + " Scripted\r\n";
  for (const auto& [name, value] : response.headers) text += name + ": " + value + "\r\n";
  // Chunks "ab" and "cde" give Content-Length 5, counting also those that close_after will hold
  // back, so the client sees a body cut short. A live stream has no known length: its body ends
  // when the connection closes. A length or transfer encoding set by the test stands as given.
  if (!response.stream && !find_header(response.headers, "content-length") &&
      !find_header(response.headers, "transfer-encoding")) {
    std::size_t total = 0;
    for (const auto& chunk : response.chunks) total += chunk.size();
    text += "Content-Length: " + std::to_string(total) + "\r\n";
  }
  return text + "\r\n";
}

// Suspends this connection only; the thread goes on serving the others.
asio::awaitable<void> pause(std::chrono::milliseconds duration) {
  if (duration.count() <= 0) co_return;
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  boost::system::error_code ignored;
  co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
}

// Holds the connection until the client drops it.
template <typename Stream>
asio::awaitable<void> hold(Stream& stream, Mailbox& mailbox) {
  char sink[512];
  boost::system::error_code error;
  while (!error) co_await stream.async_read_some(asio::buffer(sink), asio::redirect_error(asio::use_awaitable, error));
  mailbox.note_disconnect();
}

// Sends a streamed body as it is written, until it ends or the client
// goes. The server's one thread runs this and every wake-up, so a wake
// posted between a take that found nothing and the wait cancels the wait.
template <typename Stream>
asio::awaitable<void> pump(Stream& stream, FakeBodyStream& body, Mailbox& mailbox) {
  auto executor = co_await asio::this_coro::executor;
  // The wake-up holds the timer weakly because a posted one may run after the pump has returned
  // and its timer is gone.
  auto timer = std::make_shared<asio::steady_timer>(executor);
  body.attach([executor, weak = std::weak_ptr(timer)] {
    // Wake-ups come from the test's threads, and a timer must not be used from two threads at
    // once, so the cancel is posted to the server's.
    asio::post(executor, [weak] {
      if (auto alive = weak.lock()) alive->cancel();
    });
  });
  // Let go however the pump ends, the server stopping included.
  struct Detach {
    FakeBodyStream& body;
    ~Detach() { body.attach(nullptr); }
  } detach{body};
  boost::system::error_code error;
  // Answers false once the client is gone. The piece is taken by reference, so the caller has to
  // await the send at once, while the string still lives.
  const auto send = [&](const std::string& piece) -> asio::awaitable<bool> {
    co_await asio::async_write(stream, asio::buffer(piece), asio::redirect_error(asio::use_awaitable, error));
    co_return !error;
  };
  while (true) {
    FakeBodyStream::Taken taken = body.take();
    if (!taken.quiet) {
      for (const std::string& piece : taken.pieces) {
        if (!co_await send(piece)) {
          body.client_gone();
          mailbox.note_disconnect();
          co_return;
        }
      }
    }
    // Checked after sending, so pieces written before the end still go out. The connection then
    // closes, which marks the end of the body.
    if (taken.ended) co_return;
    // A piece written while the last ones were being sent found no wait to
    // cancel: look again before waiting, or it would wait for the next one.
    if (!taken.quiet && !taken.pieces.empty()) continue;
    // A quiet stream sends no idle pieces either, so a client that leaves during the quiet is not
    // noticed until a later write fails.
    const bool idles = !taken.quiet && body.idle_every().count() > 0;
    if (idles) {
      timer->expires_after(body.idle_every());
    } else {
      // Never expires: only a wake-up ends this wait.
      timer->expires_at(asio::steady_timer::time_point::max());
    }
    boost::system::error_code waited;
    co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, waited));
    // A cancelled wait sets `waited` and goes back to take(); only a wait that ran its full time
    // sends the idle piece. The time is set anew on each round, so a written piece puts the next
    // idle one off.
    if (!waited && idles && !co_await send(body.idle_piece())) {
      body.client_gone();
      mailbox.note_disconnect();
      co_return;
    }
  }
}

// An admitted WebSocket connection: each message goes to the handler, whose
// reply is carried out.
template <typename Stream>
asio::awaitable<void> serve_socket(Stream& stream, http::request<http::string_body> upgrade,
                                   const RecordedRequest& request, FakeSocketHandler& handler, Mailbox& mailbox) {
  // Wraps the connection by reference; the stream itself stays with the caller.
  boost::beast::websocket::stream<Stream&> socket(stream);
  boost::system::error_code error;
  // The upgrade request was already read from the connection, so it is passed in rather than read
  // again.
  co_await socket.async_accept(upgrade, asio::redirect_error(asio::use_awaitable, error));
  while (!error) {
    boost::beast::flat_buffer incoming;
    co_await socket.async_read(incoming, asio::redirect_error(asio::use_awaitable, error));
    if (error) break;
    const FakeSocketMessage message{socket.got_text(), boost::beast::buffers_to_string(incoming.data())};
    const FakeSocketReply reply = handler.on_message(request, message);
    for (const std::string& text : reply.texts) {
      socket.text(true);
      co_await socket.async_write(asio::buffer(text), asio::redirect_error(asio::use_awaitable, error));
      // Leaves only the loop over the texts; the check after it ends the connection.
      if (error) break;
    }
    if (error) break;
    // Texts go out before the close, so one reply can say something and then hang up. A reply that
    // also asks to stall is closed.
    if (reply.close) {
      co_await socket.async_close(boost::beast::websocket::close_code::normal,
                                  asio::redirect_error(asio::use_awaitable, error));
      break;
    }
    if (reply.stall) {
      // Nothing more is read until the server stops.
      asio::steady_timer never(co_await asio::this_coro::executor, asio::steady_timer::time_point::max());
      co_await never.async_wait(asio::redirect_error(asio::use_awaitable, error));
      break;
    }
  }
  // Called before the disconnect is counted, so a test that waited for the disconnect finds the
  // handler's work done.
  if (handler.on_end) handler.on_end(request);
  mailbox.note_disconnect();
}

// Answers requests on one connection until it ends. Answers false when the
// connection is to be closed.
template <typename Stream>
asio::awaitable<void> serve(Stream& stream, std::shared_ptr<Mailbox> mailbox) {
  // Outlives the single request: bytes read past the end of one belong to the next.
  boost::beast::flat_buffer buffer;
  while (true) {
    http::request_parser<http::string_body> parser;
    // A body over 16 << 20 = 16777216 bytes fails the read and ends the connection without an
    // answer.
    parser.body_limit(kMaxRecordedBodyBytes);
    boost::system::error_code error;
    co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, error));
    // A client closing an idle connection after its answers also lands here and counts as a
    // disconnect.
    if (error) {
      mailbox->note_disconnect();
      co_return;
    }
    auto& message = parser.get();
    // The parser is made anew for the next request: its body moves out.
    RecordedRequest request{std::string(message.method_string()), std::string(message.target()), {},
                            std::move(message.body())};
    // Repeated fields are kept as entries of their own; only the body has moved out, so the
    // upgrade check below still finds its headers.
    for (const auto& field : message) request.headers.emplace_back(field.name_string(), field.value());
    if (boost::beast::websocket::is_upgrade(message)) {
      if (auto sockets = mailbox->socket_handler(request)) {
        // Without an admit function every upgrade is admitted.
        std::optional<FakeResponse> refused = sockets->admit ? sockets->admit(request) : std::nullopt;
        if (!refused) {
          co_await serve_socket(stream, std::move(message), request, *sockets, *mailbox);
          co_return;
        }
        // A refusal uses the status, headers and chunks of the response; its delays and its stall
        // and close marks play no part. The connection closes after it.
        const FakeResponse& answer = *refused;
        if (answer.no_head) co_return;
        co_await asio::async_write(stream, asio::buffer(head_text(answer)),
                                   asio::redirect_error(asio::use_awaitable, error));
        for (const std::string& chunk : answer.chunks) {
          if (!error) co_await asio::async_write(stream, asio::buffer(chunk), asio::redirect_error(asio::use_awaitable, error));
        }
        co_return;
      }
    }
    const FakeResponse response = mailbox->next(std::move(request));

    co_await pause(response.delay_before_head);
    // `sent` is the number of chunks already written. With chunks "a" and "b" and close_after 1,
    // the head and "a" go out and the connection closes; 0 stops right after the head. An unset
    // mark equals no count, and a stall wins over a close at the same count.
    auto stop_at = [&](std::size_t sent) -> std::optional<bool> {  // true: hold, false: close
      if (response.stall_after == sent) return true;
      if (response.close_after == sent) return false;
      return std::nullopt;
    };
    if (response.no_head) {
      // No chunk is ever sent without a head, so any close_after value closes here, whatever its
      // number.
      if (response.close_after) co_return;
      co_await hold(stream, *mailbox);
      co_return;
    }
    co_await asio::async_write(stream, asio::buffer(head_text(response)),
                               asio::redirect_error(asio::use_awaitable, error));
    // Runs once past the last chunk, so that a mark equal to the number of chunks still takes
    // effect; the break below keeps that round from reading beyond the list.
    for (std::size_t sent = 0; !error && sent <= response.chunks.size(); ++sent) {
      if (auto stop = stop_at(sent)) {
        if (*stop) co_await hold(stream, *mailbox);
        co_return;
      }
      if (sent == response.chunks.size()) break;
      if (sent > 0) co_await pause(response.delay_between_chunks);
      co_await asio::async_write(stream, asio::buffer(response.chunks[sent]),
                                 asio::redirect_error(asio::use_awaitable, error));
    }
    if (error) {
      mailbox->note_disconnect();
      co_return;
    }
    // The chunks go out first, then the live body. Without a stream the loop returns to read the
    // next request on the same connection.
    if (response.stream) {
      co_await pump(stream, *response.stream, *mailbox);
      co_return;
    }
  }
}

// A certificate for 127.0.0.1 signed by its own key: valid in form, trusted
// by nobody.
void install_self_signed_certificate(asio::ssl::context& context) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = X509_new();
  // X.509 versions count from zero, so 2 means version 3.
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
  X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
  // Valid for 3600 seconds, one hour, from its making.
  X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
  X509_set_pubkey(certificate, key);
  // The name belongs to the certificate and is not freed here. Using it as the issuer too is what
  // makes the certificate self-issued.
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(certificate, name);
  // Signed last, because the signature covers every field set above.
  X509_sign(certificate, key, EVP_sha256());
  SSL_CTX_use_certificate(context.native_handle(), certificate);
  SSL_CTX_use_PrivateKey(context.native_handle(), key);
  // The TLS context holds references of its own, so these are released.
  X509_free(certificate);
  EVP_PKEY_free(key);
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Needs two characters after the sign: "%41" becomes "A", while a trailing "%4" is copied as
    // it stands. A plus sign stays a plus.
    if (text[i] == '%' && i + 2 < text.size()) {
      const std::string hex(text.substr(i + 1, 2));
      char* end = nullptr;
      const long value = std::strtol(hex.c_str(), &end, 16);
      // Both characters must have been read as the number; "%4g" stops after one and stays
      // undecoded.
      if (end == hex.c_str() + 2) {
        out.push_back(static_cast<char>(value));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

struct FakeHttpServer::State {
  explicit State(bool tls) : tls(tls) {
    if (tls) install_self_signed_certificate(ssl);
    acceptor.open(tcp::v4());
    // Port 0 lets the system choose a free port, which the server's constructor reads back.
    acceptor.bind(tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    acceptor.listen();
  }

  asio::awaitable<void> accept_loop() {
    while (true) {
      boost::system::error_code error;
      tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, error));
      if (error) co_return;
      // Each connection runs on its own, so a stalled one does not keep others from being
      // accepted.
      asio::co_spawn(context, connection(std::move(socket)), asio::detached);
    }
  }

  asio::awaitable<void> connection(tcp::socket socket) {
    // The head and each piece of the body go out as writes of their own;
    // with Nagle's rule the second waits for the client's delayed
    // acknowledgement of the first, some 40 ms that no real answer costs.
    boost::system::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    if (!tls) {
      co_await serve(socket, mailbox);
      co_return;
    }
    // serve() is a template over the stream, so the same code answers over TLS and over the plain
    // socket.
    asio::ssl::stream<tcp::socket> stream(std::move(socket), ssl);
    boost::system::error_code error;
    co_await stream.async_handshake(asio::ssl::stream_base::server, asio::redirect_error(asio::use_awaitable, error));
    if (error) {
      mailbox->note_disconnect();
      co_return;
    }
    co_await serve(stream, mailbox);
  }

  bool tls;
  // The order of these members matters. Destroying the context destroys the coroutines still
  // suspended on it, and they use the mailbox and the TLS context, which must therefore be
  // declared before it. The acceptor needs the context and so comes after.
  std::shared_ptr<Mailbox> mailbox = std::make_shared<Mailbox>();
  asio::ssl::context ssl{asio::ssl::context::tls_server};
  asio::io_context context;
  tcp::acceptor acceptor{context};
  std::thread thread;
};

std::optional<std::string> RecordedRequest::header(std::string_view name) const { return find_header(headers, name); }

void FakeBodyStream::write(std::string piece) {
  {
    std::lock_guard lock(mutex_);
    // Pieces after the end, or after the client has gone, are dropped without a word.
    if (ended_ || gone_) return;
    pieces_.push_back(std::move(piece));
  }
  // wake() takes the same mutex, so the lock above has to be released first.
  wake();
}

void FakeBodyStream::end() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  wake();
}

void FakeBodyStream::set_quiet(bool quiet) {
  {
    std::lock_guard lock(mutex_);
    quiet_ = quiet;
  }
  // Leaving the quiet wakes the pump, which then sends everything gathered meanwhile.
  wake();
}

bool FakeBodyStream::open() const {
  std::lock_guard lock(mutex_);
  return !ended_ && !gone_;
}

// Hands the pump the waiting pieces and empties the queue in one locked step, so none is sent
// twice. While quiet they stay queued.
FakeBodyStream::Taken FakeBodyStream::take() {
  std::lock_guard lock(mutex_);
  Taken taken;
  taken.quiet = quiet_;
  if (!quiet_) {
    taken.pieces.assign(std::make_move_iterator(pieces_.begin()), std::make_move_iterator(pieces_.end()));
    pieces_.clear();
  }
  // An end is an end even while quiet: what waited is dropped.
  taken.ended = ended_;
  return taken;
}

void FakeBodyStream::attach(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

void FakeBodyStream::client_gone() {
  std::lock_guard lock(mutex_);
  // From now on write() does nothing and open() answers false, which tells a writer to stop.
  gone_ = true;
  pieces_.clear();
}

void FakeBodyStream::wake() {
  // Under the lock, so that no wake-up is posted once the server has let go
  // (the wake-up only posts).
  std::lock_guard lock(mutex_);
  if (wake_) wake_();
}

FakeHttpServer::FakeHttpServer(FakeHttpServerOptions options)
    : state_(std::make_unique<State>(options.tls)), tls_(options.tls) {
  port_ = state_->acceptor.local_endpoint().port();
  // Spawned before the thread starts: run() returns at once when there is no work.
  asio::co_spawn(state_->context, state_->accept_loop(), asio::detached);
  // The thread borrows the state by plain pointer; the destructor joins it before the state goes.
  state_->thread = std::thread([state = state_.get()] { state->context.run(); });
}

FakeHttpServer::~FakeHttpServer() {
  // Drops connections wherever they wait, stalled ones included, but the join still waits for a
  // handler that is running.
  state_->context.stop();
  state_->thread.join();
}

std::string FakeHttpServer::url(std::string_view path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void FakeHttpServer::respond(FakeResponse response) {
  std::lock_guard lock(state_->mailbox->mutex);
  // Responses are used in the order their requests arrive, over all connections together.
  state_->mailbox->responses.push_back(std::move(response));
}

void FakeHttpServer::handle_unscripted(std::function<FakeResponse(const RecordedRequest&)> handler) {
  std::lock_guard lock(state_->mailbox->mutex);
  state_->mailbox->unscripted = std::move(handler);
}

void FakeHttpServer::handle_sockets(FakeSocketHandler handler) {
  std::lock_guard lock(state_->mailbox->mutex);
  state_->mailbox->sockets = std::make_shared<FakeSocketHandler>(std::move(handler));
}

void FakeHttpServer::record_no_bodies_under(std::string_view target_prefix) {
  std::lock_guard lock(state_->mailbox->mutex);
  state_->mailbox->unrecorded_body_target = target_prefix;
}

std::vector<RecordedRequest> FakeHttpServer::requests() const {
  std::lock_guard lock(state_->mailbox->mutex);
  return state_->mailbox->requests;
}

bool FakeHttpServer::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mailbox->mutex);
  // The count is the total since the server started, not since this call, so a number already
  // reached answers at once. False means the time ran out.
  return state_->mailbox->changed.wait_for(lock, timeout, [&] { return state_->mailbox->requests.size() >= count; });
}

bool FakeHttpServer::wait_for_disconnects(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mailbox->mutex);
  return state_->mailbox->changed.wait_for(lock, timeout, [&] { return state_->mailbox->disconnects >= count; });
}

std::uint16_t closed_loopback_port() {
  asio::io_context context;
  // Binding finds a port that was free; once closed, connecting to it is refused as long as
  // nothing else takes it.
  tcp::acceptor acceptor(context, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
  const std::uint16_t port = acceptor.local_endpoint().port();
  acceptor.close();
  return port;
}

// Finds the first parameter of that name, comparing names undecoded: in "/a?x=1&y=%41", "y" gives
// "A". A parameter without '=' gives an empty string, and an absent one gives none.
std::optional<std::string> fake_query_value(std::string_view target, std::string_view name) {
  const std::size_t question = target.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t equals = pair.find('=');
    if (pair.substr(0, equals) == name) {
      return percent_decoded(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

}  // namespace kelvra::app::testing
