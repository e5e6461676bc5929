/*
 * Sends HTTP requests through one curl multi handle driven by an Asio run time, and hands back the
 * answer as a head followed by body chunks that tasks await. start() checks the request, sets up a
 * curl handle and posts it to the client's strand. There, curl's socket and timer callbacks become
 * Asio waits, whose completions are fed back into curl. Arriving bytes queue in the transfer until
 * an await takes them. Once a request is posted, its state belongs to that strand, so other
 * threads reach it by posting. Cancelling, dropping the exchange or destroying the client leads to
 * abandon().
 */
#include "app/providers/provider_http_client.h"

#include <poll.h>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

namespace kelvra::app {

namespace asio = boost::asio;
using Strand = asio::strand<asio::any_io_executor>;

namespace {

// A long quiet answer (the product service's event stream) is kept through
// links that drop idle connections, and a link gone dead is found: probes
// start after this much quiet and follow at this interval.
constexpr long kProviderKeepAliveIdleSeconds = 30;
constexpr long kProviderKeepAliveIntervalSeconds = 15;

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char above 0x7f can have.
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Header names are tokens; values may not break the request's framing.
bool valid_header(const HttpHeader& header) {
  if (header.name.empty()) return false;
  for (unsigned char c : header.name) {
    // Refuses control characters, the space, DEL, bytes above ASCII and the colon, which would end
    // the name early.
    if (c <= ' ' || c >= 0x7f || c == ':') return false;
  }
  // A CR or LF would start a new header line. A NUL would cut the value short, because start()
  // passes the joined line to curl as a C string.
  return header.value.find_first_of("\r\n", 0) == std::string::npos && header.value.find('\0') == std::string::npos;
}

HttpClientFailure build_failure() {
  HttpClientFailure failure;
  failure.stage = HttpFailureStage::Build;
  return failure;
}

// An answer that ended before its head: the peer closed the connection.
HttpClientFailure ended_before_head() {
  HttpClientFailure failure;
  failure.ended_early = true;
  return failure;
}

// Sorts a curl result into the stage, timeout, system error and early end that
// provider_transport_error() reads. A code not listed in the switch keeps the default stage,
// Transfer. It needs the easy handle still alive, since the timing and the system error are read
// from it.
HttpClientFailure classify_curl_failure(CURLcode code, CURL* easy) {
  HttpClientFailure failure;
  switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_NOT_BUILT_IN:
      return build_failure();
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
      failure.stage = HttpFailureStage::Connect;
      break;
    default:
      break;
  }
  curl_off_t pretransfer = 0;
  curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
  if (code == CURLE_OPERATION_TIMEDOUT) {
    failure.timed_out = true;
    // Nothing was sent yet: the connection was never established.
    if (pretransfer == 0) failure.stage = HttpFailureStage::Connect;
  }
  long os_errno = 0;
  curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &os_errno);
  if (os_errno != 0) failure.os_error = static_cast<int>(os_errno);
  // Set even when a system error was found, because provider_transport_error() looks at `os_error`
  // first. A receive error with ECONNRESET is thus reported as a reset, and one without a number
  // as an unexpected end.
  if (code == CURLE_PARTIAL_FILE || code == CURLE_GOT_NOTHING || code == CURLE_RECV_ERROR) failure.ended_early = true;
  return failure;
}

// Whether the address may be reached: https anywhere; plain http only to a
// loopback literal, and only when the client allows it.
bool address_allowed(const std::string& url, const ProviderHttpClientOptions& options) {
  // Parsing with curl's own URL code makes this check read the address the way the request will.
  // Any parse failure leaves `allowed` false.
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return false;
  bool allowed = false;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
      const std::string_view scheme_text(scheme);
      const std::string_view host_text(host);
      // Hosts are compared as text and nothing is resolved, so the name `localhost` does not pass
      // for plain http. Curl gives an IPv6 host with its brackets, hence their presence here.
      allowed = scheme_text == "https" ||
                (scheme_text == "http" && options.allow_plain_loopback &&
                 (host_text == "127.0.0.1" || host_text == "[::1]"));
    }
    // Curl allocates both strings for the caller. Either may still be null if its lookup failed,
    // which curl_free accepts.
    curl_free(scheme);
    curl_free(host);
  }
  curl_url_cleanup(parsed);
  return allowed;
}

// The request line's method when it is not the one curl's own option
// names; none for POST and GET.
const char* custom_method_name(HttpMethod method) {
  switch (method) {
    case HttpMethod::Put:
      return "PUT";
    case HttpMethod::Delete:
      return "DELETE";
    case HttpMethod::Post:
    case HttpMethod::Get:
      break;
  }
  return nullptr;
}

// A POST and a PUT always carry their body (an empty one as Content-Length
// 0); a DELETE only when it has one; a GET never.
bool sends_body(const ProviderHttpRequest& request) {
  switch (request.method) {
    case HttpMethod::Post:
    case HttpMethod::Put:
      return true;
    case HttpMethod::Delete:
      return !request.body.empty();
    case HttpMethod::Get:
      break;
  }
  return false;
}

// Asio's view of one socket that curl owns. It is shared between the table and the pending waits,
// so a wait that completes after the socket was dropped still finds a valid object and sees
// `removed`.
struct SocketWatch {
  SocketWatch(const Strand& strand, curl_socket_t socket) : descriptor(strand, socket) {}
  asio::posix::stream_descriptor descriptor;
  int wanted = 0;  // CURL_POLL_IN, CURL_POLL_OUT or both
  bool reading = false;
  bool writing = false;
  bool removed = false;
};

// Hands a value to an awaiting task on the task's own executor, keeping its
// run time busy until then.
template <typename Handler, typename Value>
void deliver(Handler handler, Value value) {
  auto executor = asio::get_associated_executor(handler);
  auto work = asio::make_work_guard(executor);
  auto resume = work.get_executor();
  // Posting instead of calling matters because serve() is reached from curl's header and body
  // callbacks: the awaiting task must not resume inside one of them.
  asio::post(resume,
             [handler = std::move(handler), value = std::move(value), work = std::move(work)]() mutable {
               handler(std::move(value));
               work.reset();
             });
}

}  // namespace

// Owns the multi handle and what curl needs from Asio. Curl holds a raw pointer to it as callback
// data, so the destructor detaches the callbacks before anything else. Pending socket waits hold
// it strongly, the timer only weakly.
struct ProviderHttpClient::Core : std::enable_shared_from_this<ProviderHttpClient::Core> {
  explicit Core(ProviderHttpClientOptions options, CURLM* multi) : options(options), multi(multi) {}
  ~Core();

  // The strand of the run time the client is bound to (the first caller's).
  Strand bind(const asio::any_io_executor& executor) {
    std::lock_guard lock(bind_mutex);
    if (!strand) {
      // The first caller's executor is kept for the client's whole life; later calls get the same
      // strand even from another executor. The timer is created with the strand, so on_timer() can
      // use it without a check once a transfer has been added.
      strand.emplace(asio::make_strand(executor));
      timer.emplace(*strand);
    }
    return *strand;
  }

  void add(const std::shared_ptr<ProviderTransfer>& transfer);
  void remove(ProviderTransfer& transfer);
  void shutdown();
  void on_socket_ready(const std::shared_ptr<SocketWatch>& watch, int flags);
  void arm(const std::shared_ptr<SocketWatch>& watch);
  void collect_finished();

  static int on_socket(CURL* easy, curl_socket_t socket, int what, void* client, void* socket_data);
  static int on_timer(CURLM* multi, long timeout_ms, void* client);

  ProviderHttpClientOptions options;
  CURLM* multi;
  std::mutex bind_mutex;  // guards only the binding of `strand` and `timer`
  std::optional<Strand> strand;
  // Strand-only state from here on.
  std::optional<asio::steady_timer> timer;
  std::map<curl_socket_t, std::shared_ptr<SocketWatch>> sockets;
  std::unordered_map<CURL*, std::shared_ptr<ProviderTransfer>> transfers;
};

// One transfer; all state is touched only on the client's strand.
struct ProviderTransfer : std::enable_shared_from_this<ProviderTransfer> {
  // Waiting becomes Running in add(), then Complete or Failed in finish(). A transfer that cannot
  // start goes to Failed, and Abandoned can follow any of the others. The client's table holds a
  // transfer only while it is Running.
  enum class State { Waiting, Running, Complete, Failed, Abandoned };

  ~ProviderTransfer() {
    // The handle goes first, because curl does not copy the header list and may refer to it until
    // the handle is cleaned up.
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (header_list != nullptr) curl_slist_free_all(header_list);
  }

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self);

  // Offers the parked await what has arrived.
  void serve() {
    if (!parked) return;
    // The await is moved out before it runs. It may resume a paused transfer, and curl can then
    // deliver data at once and call serve() again; that nested call finds nothing parked and
    // returns. An await that answers false is put back to wait for the next event.
    auto waiter = std::move(parked);
    parked = nullptr;
    if (!waiter()) parked = std::move(waiter);
  }

  // Called once curl reports the transfer done. The state and failure are set before serve(),
  // since a parked await chooses its answer from them.
  void finish(CURLcode result) {
    if (result == CURLE_OK) {
      state = State::Complete;
    } else {
      state = State::Failed;
      failure = classify_curl_failure(result, easy);
    }
    if (auto owner = core.lock()) owner->remove(*this);
    serve();
  }

  void abandon() {
    if (state == State::Abandoned) return;
    // Only a running transfer is known to curl. One still Waiting is just marked, and add() then
    // skips it.
    if (auto owner = core.lock(); owner != nullptr && state == State::Running) owner->remove(*this);
    state = State::Abandoned;
    // Chunks not yet read are dropped, and a parked await is answered with a cancellation.
    chunks.clear();
    serve();
  }

  // Lets a paused transfer go on once the reader has caught up.
  void resume_if_paused() {
    if (!paused || state != State::Running || buffered >= kMaxBufferedBodyBytes) return;
    // Cleared before the call, because curl_easy_pause can deliver the held data immediately, and
    // on_body() may then need to set it again.
    paused = false;
    curl_easy_pause(easy, CURLPAUSE_CONT);
  }

  template <typename Handler>
  void await_head(Handler handler) {
    // There is one slot for a waiting task, so awaits on an exchange must follow one another; a
    // second would replace the first.
    parked = [self = this, handler = std::move(handler)]() mutable -> bool {
      if (self->state == State::Abandoned) {
        deliver(std::move(handler), ProviderOutcome<ProviderResponseHead>(std::unexpected(ProviderCanceled{})));
      } else if (self->head_done) {
        // Tested before the failure, so a transfer that got its head and broke later still hands
        // the head over. It is copied, so asking again gives the same answer.
        deliver(std::move(handler), ProviderOutcome<ProviderResponseHead>(self->head));
      } else if (self->state == State::Failed || self->state == State::Complete) {
        HttpClientFailure failure = self->failure.value_or(ended_before_head());
        deliver(std::move(handler), ProviderOutcome<ProviderResponseHead>(std::unexpected(
                                        provider_transport_error(failure, TransportPhase::Send))));
      } else {
        return false;
      }
      return true;
    };
    serve();
  }

  template <typename Handler>
  void await_chunk(Handler handler) {
    using Outcome = ProviderOutcome<std::optional<std::string>>;
    parked = [self = this, handler = std::move(handler)]() mutable -> bool {
      if (self->state == State::Abandoned) {
        deliver(std::move(handler), Outcome(std::unexpected(ProviderCanceled{})));
      } else if (!self->chunks.empty()) {
        std::string chunk = std::move(self->chunks.front());
        self->chunks.pop_front();
        self->buffered -= chunk.size();
        deliver(std::move(handler), Outcome(std::optional<std::string>(std::move(chunk))));
        // Comes after the chunk has been counted off: the transfer may go on only when `buffered`
        // has fallen below the limit.
        self->resume_if_paused();
      } else if (self->state == State::Failed) {
        // Before the head the request still counts as being sent; after it, the answer was being
        // read.
        const auto phase = self->head_done ? TransportPhase::Read : TransportPhase::Send;
        deliver(std::move(handler),
                Outcome(std::unexpected(provider_transport_error(self->failure.value_or(HttpClientFailure{}), phase))));
      } else if (self->state == State::Complete) {
        // An empty optional marks the end of the body. Empty chunks are never queued, so the two
        // cannot be confused.
        deliver(std::move(handler), Outcome(std::optional<std::string>()));
      } else {
        return false;
      }
      return true;
    };
    serve();
  }

  // The client's table holds its running transfers, so a transfer holds
  // the client only weakly: a run time that stops before the client's last
  // work has run then frees both, and curl closes the connection.
  std::weak_ptr<ProviderHttpClient::Core> core;
  Strand strand;
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  State state = State::Waiting;
  bool head_done = false;
  ProviderResponseHead head;
  std::deque<std::string> chunks;
  std::size_t buffered = 0;
  bool paused = false;
  std::optional<HttpClientFailure> failure;
  // The await in progress: answers true once it has been given its value.
  std::move_only_function<bool()> parked;

  ProviderTransfer(const std::shared_ptr<ProviderHttpClient::Core>& core, Strand strand)
      : core(core), strand(std::move(strand)) {}

  // Fails a transfer that never started, for the await that waits on it.
  void fail_to_start() {
    state = State::Failed;
    failure = build_failure();
    serve();
  }
};

// Curl calls this once per header line. Each path returns the full length, because curl treats any
// other value as an error and ends the transfer. For `Content-Type: text/plain` the stored name is
// `Content-Type` and the value `text/plain`, without the space after the colon.
std::size_t ProviderTransfer::on_header(char* data, std::size_t size, std::size_t count, void* self) {
  auto& transfer = *static_cast<ProviderTransfer*>(self);
  const std::size_t length = size * count;
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (transfer.head_done) return length;  // trailers are not part of the head
  // The empty line closes a block of headers. A status below 200 is interim, so its headers are
  // dropped and the head stays open.
  if (line.empty()) {
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200) {
      transfer.head.status = status;
      transfer.head_done = true;
      transfer.serve();
    } else {
      transfer.head.headers.clear();  // an interim answer; the final one follows
    }
    return length;
  }
  if (line.starts_with("HTTP/")) {
    // A status line starts a new block, so headers collected before it do not belong to this
    // answer.
    transfer.head.headers.clear();
    return length;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return length;
  const std::string_view value = trim_header_spaces(line.substr(colon + 1));
  transfer.head.headers.push_back(HttpHeader{std::string(line.substr(0, colon)), std::string(value)});
  return length;
}

std::size_t ProviderTransfer::on_body(char* data, std::size_t size, std::size_t count, void* self) {
  auto& transfer = *static_cast<ProviderTransfer*>(self);
  const std::size_t length = size * count;
  if (length == 0) return 0;
  // The limit is tested before the chunk is added, so the queue can pass it by up to one chunk. On
  // a pause curl keeps these bytes and delivers them again after resuming, which is why they must
  // not be queued here.
  if (transfer.buffered >= kMaxBufferedBodyBytes) {
    transfer.paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  transfer.chunks.emplace_back(data, length);
  transfer.buffered += length;
  transfer.serve();
  return length;
}

ProviderHttpClient::Core::~Core() {
  // curl closes its own sockets: asio must forget them first, and curl must
  // not call back into a client that is going away.
  curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, nullptr);
  curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, nullptr);
  for (auto& [socket, watch] : sockets) {
    boost::system::error_code ignored;
    // The flag is set before the cancel so that a wait whose completion is already queued does
    // nothing when it runs.
    watch->removed = true;
    watch->descriptor.cancel(ignored);
    watch->descriptor.release();
  }
  sockets.clear();
  // Handles leave the multi handle before the transfers are released, since releasing one may
  // clean up its easy handle. The multi handle itself goes last.
  for (auto& [easy, transfer] : transfers) curl_multi_remove_handle(multi, easy);
  transfers.clear();
  curl_multi_cleanup(multi);
}

void ProviderHttpClient::Core::add(const std::shared_ptr<ProviderTransfer>& transfer) {
  // A cancellation posted earlier may already have moved the transfer to Abandoned; starting it
  // then would run a request nobody awaits.
  if (transfer->state != ProviderTransfer::State::Waiting) return;
  transfers.emplace(transfer->easy, transfer);
  transfer->state = ProviderTransfer::State::Running;
  if (curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
    // If curl refuses the handle, the table entry is undone and the waiting task gets a Build
    // failure instead of waiting forever.
    transfers.erase(transfer->easy);
    transfer->fail_to_start();
  }
}

void ProviderHttpClient::Core::remove(ProviderTransfer& transfer) {
  curl_multi_remove_handle(multi, transfer.easy);
  // The transfer may be kept alive only by this table.
  auto keep = transfer.shared_from_this();
  transfers.erase(transfer.easy);
}

void ProviderHttpClient::Core::shutdown() {
  // Works on a copy, because abandon() erases each transfer from the table being walked. Finished
  // transfers are no longer listed, so their remaining chunks stay readable.
  std::vector<std::shared_ptr<ProviderTransfer>> running;
  for (auto& [easy, transfer] : transfers) running.push_back(transfer);
  for (auto& transfer : running) transfer->abandon();
  if (timer) timer->cancel();
}

void ProviderHttpClient::Core::collect_finished() {
  int pending = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &pending)) {
    if (message->msg != CURLMSG_DONE) continue;
    auto found = transfers.find(message->easy_handle);
    if (found == transfers.end()) continue;
    // This copy keeps the transfer alive while finish() erases it from the table. The result is
    // passed by value, as curl's message becomes invalid once the handle is removed.
    auto transfer = found->second;
    transfer->finish(message->data.result);
  }
}

// Starts the waits curl asked for that are not already pending. The `reading` and `writing` flags
// allow one wait per direction, so calling this repeatedly does not stack them up.
void ProviderHttpClient::Core::arm(const std::shared_ptr<SocketWatch>& watch) {
  auto self = shared_from_this();
  if ((watch->wanted & CURL_POLL_IN) && !watch->reading) {
    watch->reading = true;
    watch->descriptor.async_wait(asio::posix::descriptor_base::wait_read,
                                 [self, watch](const boost::system::error_code& error) {
                                   watch->reading = false;
                                   if (watch->removed || error == asio::error::operation_aborted) return;
                                   // A failed wait is passed on as an error flag, so curl examines
                                   // the socket and decides how the transfer ends.
                                   self->on_socket_ready(watch, error ? CURL_CSELECT_ERR : CURL_CSELECT_IN);
                                 });
  }
  if ((watch->wanted & CURL_POLL_OUT) && !watch->writing) {
    watch->writing = true;
    watch->descriptor.async_wait(asio::posix::descriptor_base::wait_write,
                                 [self, watch](const boost::system::error_code& error) {
                                   watch->writing = false;
                                   if (watch->removed || error == asio::error::operation_aborted) return;
                                   self->on_socket_ready(watch, error ? CURL_CSELECT_ERR : CURL_CSELECT_OUT);
                                 });
  }
  // The run time waits for edges: readiness left over from before the waits
  // were armed would never wake them, so it is looked for once by hand.
  pollfd probe{.fd = watch->descriptor.native_handle(), .events = 0, .revents = 0};
  if (watch->wanted & CURL_POLL_IN) probe.events |= POLLIN;
  if (watch->wanted & CURL_POLL_OUT) probe.events |= POLLOUT;
  // The zero timeout makes this a check that never blocks the strand.
  if (probe.events != 0 && ::poll(&probe, 1, 0) > 0) {
    int flags = 0;
    if (probe.revents & POLLIN) flags |= CURL_CSELECT_IN;
    if (probe.revents & POLLOUT) flags |= CURL_CSELECT_OUT;
    if (probe.revents & (POLLERR | POLLHUP)) flags |= CURL_CSELECT_ERR;
    // Posted because arm() also runs inside on_socket(), a curl callback, from which curl must not
    // be entered again.
    asio::post(*strand, [self, watch, flags] {
      if (!watch->removed) self->on_socket_ready(watch, flags);
    });
  }
}

void ProviderHttpClient::Core::on_socket_ready(const std::shared_ptr<SocketWatch>& watch, int flags) {
  int running = 0;
  curl_multi_socket_action(multi, watch->descriptor.native_handle(), flags, &running);
  collect_finished();
  // The call into curl may have dropped this socket through on_socket(), so the flag is checked
  // again before new waits start.
  if (!watch->removed) arm(watch);
}

int ProviderHttpClient::Core::on_socket(CURL* /*easy*/, curl_socket_t socket, int what, void* client,
                                        void* /*socket_data*/) {
  auto& core = *static_cast<Core*>(client);
  auto found = core.sockets.find(socket);
  if (what == CURL_POLL_REMOVE) {
    if (found != core.sockets.end()) {
      // Holds the watch past the erase, so the steps below still have an object to work on.
      auto watch = found->second;
      core.sockets.erase(found);
      watch->removed = true;
      boost::system::error_code ignored;
      watch->descriptor.cancel(ignored);
      watch->descriptor.release();  // curl closes the socket itself
    }
    return 0;
  }
  if (found == core.sockets.end()) {
    found = core.sockets.emplace(socket, std::make_shared<SocketWatch>(*core.strand, socket)).first;
  }
  // Curl reports the full set it wants each time, so the value replaces the old one. Going from
  // reading to writing drops CURL_POLL_IN, although a read wait already pending stays until it
  // completes.
  found->second->wanted = what;
  core.arm(found->second);
  return 0;
}

int ProviderHttpClient::Core::on_timer(CURLM* /*multi*/, long timeout_ms, void* client) {
  auto& core = *static_cast<Core*>(client);
  // Curl passes a negative timeout to delete its timer.
  if (timeout_ms < 0) {
    core.timer->cancel();
    return 0;
  }
  // Setting a new expiry cancels the previous wait, whose handler then returns on its error. A
  // timeout of 0 also goes through the timer, so curl is not re-entered from its own callback.
  core.timer->expires_after(std::chrono::milliseconds(timeout_ms));
  std::weak_ptr<Core> weak = core.weak_from_this();
  core.timer->async_wait([weak](const boost::system::error_code& error) {
    if (error) return;
    auto self = weak.lock();
    if (self == nullptr) return;
    int running = 0;
    curl_multi_socket_action(self->multi, CURL_SOCKET_TIMEOUT, 0, &running);
    self->collect_finished();
  });
  return 0;
}

// Posts the abandon of a transfer when its cancel flag is set; the stop
// callback does nothing else, as no lock may be taken there.
struct ProviderCancelWatch {
  struct Post {
    std::weak_ptr<ProviderTransfer> transfer;
    Strand strand;
    void operator()() const {
      // The callback runs on whichever thread requests the stop, or in the constructor if that has
      // already happened. Posting moves the work to the strand, and the weak pointer lets the
      // transfer be freed in the meantime.
      asio::post(strand, [transfer = transfer] {
        if (auto alive = transfer.lock()) alive->abandon();
      });
    }
  };
  ProviderCancelWatch(const std::stop_token& cancel, Post post) : callback(cancel, std::move(post)) {}
  std::stop_callback<Post> callback;
};

std::string_view trim_header_spaces(std::string_view text) {
  const auto is_space_or_tab = [](char byte) { return byte == ' ' || byte == '\t'; };
  while (!text.empty() && is_space_or_tab(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space_or_tab(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::string_view> ProviderResponseHead::header(std::string_view name) const {
  for (const auto& header : headers) {
    if (equal_ignoring_case(header.name, name)) return std::string_view(header.value);
  }
  return std::nullopt;
}

ProviderExchange::ProviderExchange(std::shared_ptr<ProviderTransfer> transfer, std::stop_token cancel)
    : transfer_(std::move(transfer)), cancel_(std::move(cancel)) {
  // Held through a pointer because a stop callback cannot be moved, while the exchange can.
  watch_ = std::make_unique<ProviderCancelWatch>(cancel_, ProviderCancelWatch::Post{transfer_, transfer_->strand});
}

ProviderExchange::ProviderExchange(ProviderExchange&&) noexcept = default;
ProviderExchange& ProviderExchange::operator=(ProviderExchange&& other) noexcept {
  if (this != &other) {
    // The request this exchange held is given up before the new one is taken over.
    abandon();
    watch_ = std::move(other.watch_);
    transfer_ = std::move(other.transfer_);
    cancel_ = std::move(other.cancel_);
  }
  return *this;
}

ProviderExchange::~ProviderExchange() { abandon(); }

void ProviderExchange::abandon() {
  // Removing the callback first waits for one already running on another thread. The posted step
  // then owns the transfer and keeps it alive until the strand has abandoned it.
  watch_.reset();
  if (transfer_ == nullptr) return;
  auto transfer = std::move(transfer_);
  transfer_ = nullptr;
  Strand strand = transfer->strand;
  asio::post(strand, [transfer = std::move(transfer)] { transfer->abandon(); });
}

bool ProviderExchange::canceled_now() {
  // An exchange without a transfer, whether moved from or already abandoned, also counts as
  // canceled, so later calls keep giving the same answer.
  if (transfer_ != nullptr && !cancel_.stop_requested()) return false;
  abandon();
  return true;
}

namespace {

// Parks one await with the transfer, on its strand.
template <typename Outcome, typename Park>
Task<Outcome> await_transfer(std::shared_ptr<ProviderTransfer> transfer, Park park) {
  auto initiate = [transfer = std::move(transfer), park](auto handler) {
    // The await is parked on the strand because that is where `parked` may be touched. The
    // captured pointer keeps the transfer alive until then.
    asio::post(transfer->strand, [transfer, park, handler = std::move(handler)]() mutable {
      park(*transfer, std::move(handler));
    });
  };
  // The completion signature carries just the outcome, so failures come back as values and are not
  // thrown.
  co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(Outcome)>(std::move(initiate),
                                                                                        asio::use_awaitable);
}

}  // namespace

Task<ProviderOutcome<ProviderResponseHead>> ProviderExchange::head() {
  using Outcome = ProviderOutcome<ProviderResponseHead>;
  if (canceled_now()) co_return std::unexpected(ProviderCanceled{});
  Outcome outcome = co_await await_transfer<Outcome>(
      transfer_, [](ProviderTransfer& transfer, auto handler) { transfer.await_head(std::move(handler)); });
  // A cancel that arrives during the await wins over an answer that came in at the same time; the
  // answer is dropped.
  if (canceled_now()) co_return std::unexpected(ProviderCanceled{});
  co_return outcome;
}

Task<ProviderOutcome<std::optional<std::string>>> ProviderExchange::next_chunk() {
  using Outcome = ProviderOutcome<std::optional<std::string>>;
  if (canceled_now()) co_return std::unexpected(ProviderCanceled{});
  Outcome outcome = co_await await_transfer<Outcome>(
      transfer_, [](ProviderTransfer& transfer, auto handler) { transfer.await_chunk(std::move(handler)); });
  if (canceled_now()) co_return std::unexpected(ProviderCanceled{});
  co_return outcome;
}

ProviderHttpClient::ProviderHttpClient(std::shared_ptr<Core> core) : core_(std::move(core)) {}

ProviderHttpClient::~ProviderHttpClient() {
  std::optional<Strand> strand;
  {
    std::lock_guard lock(core_->bind_mutex);
    // Copied under the lock that guards the binding. A client that never got as far as binding has
    // no strand and no transfers, so its core is simply released.
    strand = core_->strand;
  }
  // The posted step takes over the core, so it outlives the client until shutdown has run on the
  // strand.
  if (strand) asio::post(*strand, [core = std::move(core_)] { core->shutdown(); });
}

Task<ProviderOutcome<ProviderExchange>> ProviderHttpClient::start(ProviderHttpRequest request,
                                                                   std::stop_token cancel) {
  if (cancel.stop_requested()) co_return std::unexpected(ProviderCanceled{});
  auto fail_build = [] {
    return std::unexpected(ProviderInterruption(provider_transport_error(build_failure(), TransportPhase::Send)));
  };
  // Both checks come before bind(), so a refused request does not decide which run time the client
  // belongs to.
  if (!address_allowed(request.url, core_->options)) co_return fail_build();
  if (!std::ranges::all_of(request.headers, valid_header)) co_return fail_build();

  Strand strand = core_->bind(co_await asio::this_coro::executor);
  auto transfer = std::make_shared<ProviderTransfer>(core_, strand);
  transfer->easy = curl_easy_init();
  if (transfer->easy == nullptr) co_return fail_build();
  CURL* easy = transfer->easy;
  bool set = true;
  // Collects the result of every option, so the single check before the request is posted covers
  // them all.
  auto option = [&set](CURLcode code) { set = set && code == CURLE_OK; };
  option(curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()));
  option(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, core_->options.allow_plain_loopback ? "http,https" : "https"));
  option(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
  option(curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L));
  option(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L));
  option(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
  option(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
  option(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kProviderConnectTimeout.count())));
  option(curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L));
  option(curl_easy_setopt(easy, CURLOPT_TCP_KEEPIDLE, kProviderKeepAliveIdleSeconds));
  option(curl_easy_setopt(easy, CURLOPT_TCP_KEEPINTVL, kProviderKeepAliveIntervalSeconds));
  if (sends_body(request)) {
    option(curl_easy_setopt(easy, CURLOPT_POST, 1L));
    // The size must be set before the body is copied: curl copies that many bytes, and without it
    // would stop at the first NUL.
    option(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size())));
    option(curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.data()));
  } else {
    option(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
  }
  // A PUT or DELETE goes out as the POST or GET of the same shape would,
  // under its own name.
  if (const char* name = custom_method_name(request.method)) {
    option(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, name));
  }
  for (const auto& header : request.headers) {
    curl_slist* grown = curl_slist_append(transfer->header_list, (header.name + ": " + header.value).c_str());
    // A failed append leaves the old list untouched and still owned by the transfer, whose
    // destructor frees it on this early return.
    if (grown == nullptr) co_return fail_build();
    transfer->header_list = grown;
  }
  // No "Expect: 100-continue" pause before a large body: the answer would
  // wait a second for an interim reply some servers never send.
  curl_slist* grown = curl_slist_append(transfer->header_list, "Expect:");
  if (grown == nullptr) co_return fail_build();
  transfer->header_list = grown;
  option(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->header_list));
  option(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &ProviderTransfer::on_header));
  // Curl gets a raw pointer here; the client's table keeps the transfer alive while curl is
  // running it.
  option(curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get()));
  option(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &ProviderTransfer::on_body));
  option(curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get()));
  if (!set) co_return fail_build();

  // Built before the request is posted. If the cancel flag was set meanwhile, the abandon is
  // queued ahead of the start, and add() then leaves the transfer alone.
  ProviderExchange exchange(transfer, std::move(cancel));
  asio::post(strand, [transfer] {
    if (auto core = transfer->core.lock()) {
      core->add(transfer);
    } else if (transfer->state == ProviderTransfer::State::Waiting) {
      // With the core gone nothing would ever run this transfer, so it is failed here and an await
      // on it still gets an answer.
      transfer->fail_to_start();
    }
  });
  co_return exchange;
}

std::shared_ptr<ProviderHttpClient> build_provider_http_client(ProviderHttpClientOptions options) {
  // The static runs curl's global setup once, even with several threads calling. A failure is
  // remembered, so later calls return null too.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) return nullptr;
  CURLM* multi = curl_multi_init();
  if (multi == nullptr) return nullptr;
  auto core = std::make_shared<ProviderHttpClient::Core>(options, multi);
  bool set = curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &ProviderHttpClient::Core::on_socket) == CURLM_OK &&
             curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, core.get()) == CURLM_OK &&
             curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &ProviderHttpClient::Core::on_timer) == CURLM_OK &&
             curl_multi_setopt(multi, CURLMOPT_TIMERDATA, core.get()) == CURLM_OK;
  // The core already owns the multi handle, so dropping it here cleans that up as well.
  if (!set) return nullptr;
  return std::make_shared<ProviderHttpClient>(std::move(core));
}

}  // namespace kelvra::app
