#include "desktop/platform/loopback_host.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <nlohmann/json.hpp>

#include "app/testing/held_bytes.h"
#include "app/testing/no_free_descriptors.h"

namespace kelvra::desktop::loopback_host_test {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;
using app::testing::lowest_free_descriptor;
using app::testing::NoFreeDescriptors;

constexpr std::string_view kToken = "test-token-0123456789";
constexpr std::string_view kCsp = "default-src 'self'";

std::string header(const Response& response, std::string_view name) {
  const auto found = response.find(beast::string_view(name.data(), name.size()));
  return found == response.end() ? std::string() : std::string(found->value().data(), found->value().size());
}

// A receive buffer that takes a few kilobytes: a client that does not read
// leaves a large answer waiting in the host.
constexpr int kSmallReceiveBuffer = 4096;

// A blocking client on its own connection; `receive_buffer`, the bytes its
// socket takes before it reads them.
class Client {
 public:
  explicit Client(std::uint16_t port, std::optional<int> receive_buffer = std::nullopt) : socket_(io_) {
    socket_.open(tcp::v4());
    if (receive_buffer) socket_.set_option(asio::socket_base::receive_buffer_size(*receive_buffer));
    socket_.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
  }
  void send(const Request& request) { http::write(socket_, request); }
  void send_raw(std::string_view text) { asio::write(socket_, asio::buffer(text.data(), text.size())); }
  // Sends the request's head and its body in two writes, as some clients
  // do: what a write that was reset answers, else nothing.
  beast::error_code send_in_two_writes(const Request& request) {
    std::ostringstream head;
    head << request.base();
    beast::error_code error;
    asio::write(socket_, asio::buffer(head.str()), error);
    if (!error) asio::write(socket_, asio::buffer(request.body()), error);
    return error;
  }
  // The error the connection has been left with (a reset), 0 when none.
  int pending_error() {
    int error = 0;
    socklen_t length = sizeof error;
    getsockopt(socket_.native_handle(), SOL_SOCKET, SO_ERROR, &error, &length);
    return error;
  }
  // Reads until the host ends the connection: the bytes that came.
  std::size_t read_to_end() {
    std::size_t total = buffer_.size();
    std::array<char, 65536> bytes{};
    beast::error_code error;
    while (!error) total += socket_.read_some(asio::buffer(bytes), error);
    return total;
  }
  // `body_limit`: none for the parser's own.
  Response receive(std::optional<std::uint64_t> body_limit = std::nullopt) {
    http::response_parser<http::string_body> parser;
    if (body_limit) parser.body_limit(*body_limit);
    http::read(socket_, buffer_, parser);
    return parser.release();
  }
  Response exchange(const Request& request) {
    send(request);
    return receive();
  }
  // Waits until the host closes the connection; false when bytes came first.
  bool ends() {
    std::array<char, 1> byte{};
    beast::error_code error;
    socket_.read_some(asio::buffer(byte), error);
    return error == asio::error::eof || error == asio::error::connection_reset;
  }
  // Raw bytes up to and including `delimiter`.
  std::string read_until(const std::string& delimiter) {
    const std::size_t length = asio::read_until(socket_, asio::dynamic_buffer(raw_), delimiter);
    std::string text = raw_.substr(0, length);
    raw_.erase(0, length);
    return text;
  }

 private:
  asio::io_context io_;
  tcp::socket socket_;
  beast::flat_buffer buffer_;
  std::string raw_;
};

class LoopbackHostTest : public ::testing::Test {
 protected:
  void start(LoopbackHostOptions options = {}) {
    options.port = 0;
    options.token = std::string(kToken);
    options.pages = [](std::string_view path) {
      if (path == "/app.js") return PageResponse{200, "text/javascript", "let a;", std::nullopt};
      if (path == "/gone.png") return PageResponse{404, "text/plain", "no such file", std::nullopt};
      return PageResponse{200, "text/html; charset=utf-8", "<p>" + std::string(path), std::string(kCsp)};
    };
    if (!options.clock) options.clock = [this] { return std::chrono::steady_clock::now() + advanced(); };
    std::promise<std::string> announced;
    options.on_listening = [&announced](const std::string& address) { announced.set_value(address); };
    host_ = make_loopback_host(std::move(options));

    ShellHandlers handlers;
    handlers.ready = [] { return std::expected<void, std::string>(); };
    handlers.dispatch = [this](IpcRequest request, IpcResponder respond) { return dispatch(request, respond); };
    handlers.exit_requested = [this] {
      ++exit_asks_;
      return allow_exit_.load();
    };
    auto address = announced.get_future();
    thread_ = std::thread([this, handlers] { status_ = host_->run(handlers); });
    ASSERT_EQ(address.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    address_ = address.get();
    const std::string prefix = "http://127.0.0.1:";
    ASSERT_TRUE(address_.starts_with(prefix)) << address_;
    port_ = static_cast<std::uint16_t>(std::stoi(address_.substr(prefix.size())));
    EXPECT_EQ(address_, prefix + std::to_string(port_) + "/?token=" + std::string(kToken));
  }

  void TearDown() override {
    if (!thread_.joinable()) return;
    // A host's thread still held in a call is let go, so that it can end.
    let_go();
    allow_exit_ = true;
    host_->request_exit(0);
    thread_.join();
  }

  int stop(int status) {
    host_->request_exit(status);
    thread_.join();
    return status_;
  }

  // The fake shell: "echo" answers its payload, "fail" an error object,
  // "later" keeps its responder for the test to answer, "large" answers
  // kLargeAnswerBytes at once, "hold" keeps the host's thread until the test
  // lets it go and then answers; other names are unknown.
  bool dispatch(const IpcRequest& request, const IpcResponder& respond) {
    dispatch_threads_.push_back(std::this_thread::get_id());
    if (request.name == "large") {
      std::string answer(kLargeAnswerBytes + 2, 'a');
      answer.front() = answer.back() = '"';
      respond(std::move(answer));
      ++large_answers_;
      return true;
    }
    if (request.name == "hold") {
      holding_.set_value();
      let_go_future_.wait();
      respond(std::string("{}"));
      return true;
    }
    if (request.name == "echo") {
      if (request.bytes_payload) {
        respond(std::unexpected(nlohmann::json("command echo expected a value for key args but the IPC call used a bytes payload")));
      } else {
        respond(request.payload->dump());
      }
      return true;
    }
    if (request.name == "fail") {
      respond(std::unexpected(nlohmann::json{{"code", "invalid_request"}, {"message", "No."}}));
      return true;
    }
    if (request.name == "later") {
      host_thread_ = ::gettid();
      if (request.on_client_gone) *request.on_client_gone = [this] { ++gone_; };
      const std::scoped_lock lock(later_mutex_);
      later_.push_back(respond);
      return true;
    }
    return false;
  }

  Request request(http::verb verb, std::string target, std::string body = {}) const {
    Request request{verb, target, 11};
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port_));
    request.set("X-Kelvra-Token", std::string(kToken));
    if (verb == http::verb::post) {
      request.body() = std::move(body);
      request.prepare_payload();
    }
    return request;
  }

  // Lets a "hold" call go on (once).
  void let_go() {
    std::call_once(let_go_once_, [this] { let_go_.set_value(); });
  }

  // The host's clock, moved on by the test.
  std::chrono::nanoseconds advanced() const { return std::chrono::nanoseconds(advanced_.load()); }
  void advance_clock(std::chrono::nanoseconds by) { advanced_ += by.count(); }

  // Waits until the host has answered `count` "large" calls.
  void wait_for_large_answers(int count) {
    for (int i = 0; i < 3000 && large_answers_ < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(large_answers_, count) << "the large calls never reached the shell";
  }

  std::vector<IpcResponder> wait_for_later_calls(std::size_t count) {
    for (int i = 0; i < 3000; ++i) {
      {
        const std::scoped_lock lock(later_mutex_);
        if (later_.size() >= count) return later_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the calls never reached the shell";
    return {};
  }

  // The host's thread, from a /proc/self/task/<tid>/ file.
  std::string host_thread_file(std::string_view name) const {
    std::ifstream file("/proc/self/task/" + std::to_string(host_thread_.load()) + "/" + std::string(name));
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  // The times the host's thread has gone to sleep.
  long host_sleeps() const {
    const std::string status = host_thread_file("status");
    const std::string key = "\nvoluntary_ctxt_switches:";
    const std::size_t at = status.find(key);
    return at == std::string::npos ? -1 : std::stol(status.substr(at + key.size()));
  }
  // Waits until the host's thread sleeps (waiting for its sockets).
  void wait_until_host_sleeps() const {
    for (int i = 0; i < 30'000; ++i) {
      const std::string stat = host_thread_file("stat");
      const std::size_t end = stat.rfind(')');
      if (end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'S') return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "the host's thread never slept";
  }

  WebHostHandle host_;
  std::thread thread_;
  int status_ = -1;
  std::string address_;
  std::uint16_t port_ = 0;
  std::atomic<bool> allow_exit_ = true;
  std::atomic<int> exit_asks_ = 0;
  // Touched only on the host's thread.
  std::vector<std::thread::id> dispatch_threads_;
  std::mutex later_mutex_;
  std::vector<IpcResponder> later_;
  std::atomic<int> gone_ = 0;
  std::atomic<pid_t> host_thread_ = 0;
  std::atomic<std::int64_t> advanced_ = 0;
  std::atomic<int> large_answers_ = 0;
  std::promise<void> holding_;
  std::promise<void> let_go_;
  std::shared_future<void> let_go_future_ = let_go_.get_future().share();
  std::once_flag let_go_once_;
  // Far more than a socket takes before its client reads.
  static constexpr std::size_t kLargeAnswerBytes = std::size_t{4} << 20;
};

TEST_F(LoopbackHostTest, AnswersOnlyRequestsWithTheTokenAndALoopbackHost) {
  start();
  const std::string port = std::to_string(port_);
  struct Case {
    const char* what;
    std::string host;
    std::optional<std::string> token;
    unsigned status;
  };
  const std::vector<Case> cases = {
      {"token in header", "127.0.0.1:" + port, std::string(kToken), 200},
      {"localhost name", "LocalHost:" + port, std::string(kToken), 200},
      {"no token", "127.0.0.1:" + port, std::nullopt, 403},
      {"wrong token", "127.0.0.1:" + port, std::string(kToken) + "x", 403},
      {"token prefix", "127.0.0.1:" + port, std::string(kToken.substr(1)), 403},
      {"foreign host", "kelvra.example:" + port, std::string(kToken), 403},
      {"other port", "127.0.0.1:1", std::string(kToken), 403},
      {"no port", "localhost", std::string(kToken), 403},
  };
  Client client(port_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Request get{http::verb::get, "/", 11};
    get.set(http::field::host, c.host);
    if (c.token) get.set("X-Kelvra-Token", *c.token);
    const Response response = client.exchange(get);
    EXPECT_EQ(response.result_int(), c.status);
    if (c.status == 403) {
      EXPECT_EQ(response.body(), "");
    }
  }
}

TEST_F(LoopbackHostTest, TokenInThePageAddressSetsTheCookieThatLaterRequestsCarry) {
  start();
  Client client(port_);
  Request first = request(http::verb::get, "/?token=" + std::string(kToken));
  first.erase("X-Kelvra-Token");
  const Response loaded = client.exchange(first);
  EXPECT_EQ(loaded.result_int(), 200);
  EXPECT_EQ(loaded.body(), "<p>/");
  EXPECT_EQ(header(loaded, "Set-Cookie"),
            "kelvra-token=" + std::string(kToken) + "; HttpOnly; SameSite=Strict; Path=/");

  Request later = request(http::verb::get, "/notebook");
  later.erase("X-Kelvra-Token");
  later.set(http::field::cookie, "theme=dark; kelvra-token=" + std::string(kToken));
  const Response served = client.exchange(later);
  EXPECT_EQ(served.result_int(), 200);
  EXPECT_EQ(header(served, "Set-Cookie"), "");

  // The address form is for page loads only.
  Request command = request(http::verb::post, "/ipc/echo?token=" + std::string(kToken), "{}");
  command.erase("X-Kelvra-Token");
  EXPECT_EQ(client.exchange(command).result_int(), 403);
}

TEST_F(LoopbackHostTest, PagesAreWhatThePageServerAnswers) {
  start();
  Client client(port_);
  const Response html = client.exchange(request(http::verb::get, "/some/route"));
  EXPECT_EQ(html.result_int(), 200);
  EXPECT_EQ(html.body(), "<p>/some/route");
  EXPECT_EQ(header(html, "Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(header(html, "Cache-Control"), "no-store");
  EXPECT_EQ(header(html, "Content-Security-Policy"), kCsp);

  const Response script = client.exchange(request(http::verb::get, "/app.js"));
  EXPECT_EQ(script.body(), "let a;");
  EXPECT_EQ(header(script, "Content-Type"), "text/javascript");
  EXPECT_EQ(header(script, "Cache-Control"), "");

  const Response missing = client.exchange(request(http::verb::get, "/gone.png"));
  EXPECT_EQ(missing.result_int(), 404);
  EXPECT_EQ(missing.body(), "no such file");
}

TEST_F(LoopbackHostTest, CommandsAreDispatchedOnTheHostThreadAndAnswered) {
  start();
  struct Case {
    const char* name;
    std::string body;
    unsigned status;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"echo", R"({"args":{"n":1}})", 200, R"({"args":{"n":1}})"},
      {"echo", "", 200, "{}"},
      {"echo", "{not json",
       400, R"("command echo expected a value for key args but the IPC call used a bytes payload")"},
      {"fail", "{}", 400, R"({"code":"invalid_request","message":"No."})"},
      {"nope", "{}", 400, R"("Command nope not found")"},
  };
  Client client(port_);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.body);
    const Response response = client.exchange(request(http::verb::post, std::string("/ipc/") + c.name, c.body));
    EXPECT_EQ(response.result_int(), c.status);
    EXPECT_EQ(response.body(), c.answer);
    EXPECT_EQ(header(response, "Content-Type"), "application/json");
  }
  const std::thread::id host_thread = thread_.get_id();
  EXPECT_EQ(dispatch_threads_.size(), cases.size());
  for (const auto id : dispatch_threads_) EXPECT_EQ(id, host_thread);
}

TEST_F(LoopbackHostTest, CallsAnsweredOutOfOrderReachTheirOwnRequests) {
  start();
  Client first(port_);
  Client second(port_);
  first.send(request(http::verb::post, "/ipc/later", R"({"args":1})"));
  wait_for_later_calls(1);
  second.send(request(http::verb::post, "/ipc/later", R"({"args":2})"));
  const auto both = wait_for_later_calls(2);
  ASSERT_EQ(both.size(), 2u);

  both[1](std::string(R"({"answer":2})"));
  EXPECT_EQ(second.receive().body(), R"({"answer":2})");
  both[0](std::string(R"({"answer":1})"));
  both[0](std::string(R"({"answer":"twice"})"));
  EXPECT_EQ(first.receive().body(), R"({"answer":1})");
  // The second answer to the same call was dropped: the connection is free
  // for the next request.
  EXPECT_EQ(first.exchange(request(http::verb::post, "/ipc/echo", "{}")).body(), "{}");
}

// An answer is written from the thread that gives it; one larger than the
// socket takes at once is finished by the host's loop while that thread
// goes on (here the client's own, which reads only after answering), and
// the connection then serves the next request.
TEST_F(LoopbackHostTest, AnAnswerTooLargeToWriteAtOnceArrivesWholeWithoutHoldingItsThread) {
  start();
  Client client(port_);
  client.send(request(http::verb::post, "/ipc/later", "{}"));
  const auto calls = wait_for_later_calls(1);
  ASSERT_EQ(calls.size(), 1u);
  constexpr std::size_t kAnswerBytes = std::size_t{32} << 20;
  const std::string answer = "\"" + std::string(kAnswerBytes, 'a') + "\"";
  calls[0](answer);
  const Response received = client.receive(answer.size());
  EXPECT_EQ(received.result_int(), 200);
  EXPECT_TRUE(received.body() == answer) << received.body().size() << " bytes of " << answer.size();
  EXPECT_EQ(client.exchange(request(http::verb::post, "/ipc/echo", "{}")).body(), "{}");
}

TEST_F(LoopbackHostTest, CommandsFromOtherOriginsOrRefusedByThePermissionGet403) {
  std::vector<std::pair<std::string, std::string>> asked;
  LoopbackHostOptions options;
  options.permission = [&asked](std::string_view page, std::string_view command) -> std::optional<std::string> {
    asked.emplace_back(page, command);
    if (command == "fail") return "Not for this page.";
    return std::nullopt;
  };
  start(std::move(options));
  const std::string own = "http://127.0.0.1:" + std::to_string(port_);
  Client client(port_);

  Request foreign = request(http::verb::post, "/ipc/echo", "{}");
  foreign.set(http::field::origin, "http://kelvra.example");
  EXPECT_EQ(client.exchange(foreign).result_int(), 403);

  Request same = request(http::verb::post, "/ipc/echo", "{}");
  same.set(http::field::origin, own);
  EXPECT_EQ(client.exchange(same).result_int(), 200);

  const Response refused = client.exchange(request(http::verb::post, "/ipc/fail", "{}"));
  EXPECT_EQ(refused.result_int(), 403);
  EXPECT_EQ(refused.body(), R"("Not for this page.")");

  const std::vector<std::pair<std::string, std::string>> expected = {{own, "echo"}, {own, "fail"}};
  EXPECT_EQ(asked, expected);
}

TEST_F(LoopbackHostTest, BodyOverTheLimitIsRefusedBeforeItIsRead) {
  start();
  Client client(port_);
  client.send_raw("POST /ipc/echo HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                  "\r\nX-Kelvra-Token: " + std::string(kToken) +
                  "\r\nContent-Length: " + std::to_string(kMaxRequestBodyBytes + 1) + "\r\n\r\n");
  EXPECT_EQ(client.receive().result_int(), 413);
  EXPECT_TRUE(dispatch_threads_.empty());
}

// A request whose headers or body keep it waiting past their deadline is
// closed; a call being worked on is not, however long it takes.
TEST_F(LoopbackHostTest, ARequestThatKeepsItsHeadersOrBodyWaitingIsClosed) {
  LoopbackHostOptions options;
  options.header_deadline = std::chrono::milliseconds(50);
  options.body_deadline = std::chrono::milliseconds(50);
  start(std::move(options));
  Client working(port_);
  working.send(request(http::verb::post, "/ipc/later", "{}"));
  const auto calls = wait_for_later_calls(1);
  ASSERT_EQ(calls.size(), 1u);

  Client silent(port_);
  Client half_headers(port_);
  half_headers.send_raw("POST /ipc/echo HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n");
  Client half_body(port_);
  half_body.send_raw("POST /ipc/echo HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                     "\r\nX-Kelvra-Token: " + std::string(kToken) + "\r\nContent-Length: 10\r\n\r\n{\"a\"");
  EXPECT_TRUE(silent.ends());
  EXPECT_TRUE(half_headers.ends());
  EXPECT_TRUE(half_body.ends());
  // The deadlines above have passed while the call was worked on: it is
  // still answered on its connection.
  calls[0](std::string(R"({"answer":1})"));
  EXPECT_EQ(working.receive().body(), R"({"answer":1})");
  EXPECT_TRUE(dispatch_threads_.size() == 1u);
}

// The refusal of a call that finds no place, as the page reads it.
void expect_no_place_refusal(const Response& response) {
  EXPECT_EQ(response.result_int(), 503u);
  EXPECT_EQ(header(response, "Content-Type"), "application/json");
  EXPECT_EQ(response.body(), R"({"code":")" + std::string(kNoPlaceCode) + R"(","message":")" +
                                 std::string(kNoPlaceMessage) + R"("})");
}

// Opens `count` connections that send nothing (every other one starts a
// request it never finishes), oldest first.
std::vector<tcp::socket> idle_connections(asio::io_context& io, std::uint16_t port, std::size_t count) {
  std::vector<tcp::socket> idle;
  idle.reserve(count);
  const std::string half = "POST /ipc/echo HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
  for (std::size_t i = 0; i < count; ++i) {
    idle.emplace_back(io);
    idle.back().connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
    if (i % 2 == 1) asio::write(idle.back(), asio::buffer(half));
  }
  return idle;
}

// The bounds of this process's descriptor limit, as the host takes them.
ConnectionBounds own_bounds() {
  rlimit limit{};
  EXPECT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  return connection_bounds(limit.rlim_cur);
}

// More idle connections than the host holds: the oldest make room, and the
// window's own call is answered while the flood waits, as is the next call
// on the page's kept connection, which is not what gives way while the
// flood's own connections can. A connection that gives way holds a
// refusal, which a request its client sends late reads instead of a reset.
// The flood is the test's own loopback sockets, closed when the test ends.
TEST_F(LoopbackHostTest, AFloodOfIdleConnectionsLeavesRoomForTheWindowsCalls) {
  start();
  Client kept(port_);
  EXPECT_EQ(kept.exchange(request(http::verb::post, "/ipc/echo", R"({"args":0})")).body(), R"({"args":0})");
  asio::io_context io;
  std::vector<tcp::socket> flood = idle_connections(io, port_, own_bounds().open + 16);
  Client window(port_);
  EXPECT_EQ(window.exchange(request(http::verb::post, "/ipc/echo", R"({"args":1})")).body(), R"({"args":1})");
  EXPECT_EQ(window.exchange(request(http::verb::post, "/ipc/echo", R"({"args":2})")).body(), R"({"args":2})");
  EXPECT_EQ(kept.exchange(request(http::verb::post, "/ipc/echo", R"({"args":4})")).body(), R"({"args":4})");
  http::write(flood.front(), request(http::verb::post, "/ipc/echo", R"({"args":3})"));
  beast::flat_buffer buffer;
  Response refused;
  http::read(flood.front(), buffer, refused);
  expect_no_place_refusal(refused);
  beast::error_code error;
  for (auto& socket : flood) socket.close(error);
}

// Under a fast flood of idle connections more refusals are made than are
// held, and every call of the page is still answered or refused with the
// reason, never reset: the held refusals let go are the flood's, and the
// page's kept connection, which a client sends its next call on in two
// writes, is not the one that gives way. Refusals are held until more come
// (their linger is long), so only their bound lets them go.
TEST_F(LoopbackHostTest, UnderAFloodEveryCallIsAnsweredOrRefusedWithTheReasonAndNeverReset) {
  LoopbackHostOptions options;
  options.refusal_linger = std::chrono::hours(1);
  start(std::move(options));
  Client kept(port_);
  EXPECT_EQ(kept.exchange(request(http::verb::post, "/ipc/echo", R"({"args":0})")).body(), R"({"args":0})");
  asio::io_context io;
  std::vector<tcp::socket> flood = idle_connections(io, port_, own_bounds().open + 2 * kMaxRefusedConnections);
  Client window(port_);
  EXPECT_EQ(window.exchange(request(http::verb::post, "/ipc/echo", R"({"args":1})")).body(), R"({"args":1})");
  const auto answered_or_refused = [](const Response& response) {
    if (response.result_int() == 200) {
      EXPECT_EQ(response.body(), R"({"args":2})");
    } else {
      expect_no_place_refusal(response);
    }
  };
  ASSERT_FALSE(kept.send_in_two_writes(request(http::verb::post, "/ipc/echo", R"({"args":2})")));
  answered_or_refused(kept.receive());
  EXPECT_EQ(kept.pending_error(), 0);
  // A fresh connection of the page, in the flood, the same.
  Client fresh(port_);
  ASSERT_FALSE(fresh.send_in_two_writes(request(http::verb::post, "/ipc/echo", R"({"args":2})")));
  answered_or_refused(fresh.receive());
  EXPECT_EQ(fresh.pending_error(), 0);
  beast::error_code error;
  for (auto& socket : flood) socket.close(error);
}

// Every place held by connections that wait after their calls: the one
// that gives way to a newcomer is one that made a single call, not the
// page's kept connection, which has answered call after call, though it has
// waited longer since its last.
TEST_F(LoopbackHostTest, APagesKeptConnectionOutlastsConnectionsThatMadeOneCall) {
  constexpr rlim_t kLowLimit = 128;
  const std::size_t places = connection_bounds(kLowLimit).open;
  {
    NoFreeDescriptors limit(kLowLimit);
    ASSERT_TRUE(limit.lowered());
    start();
  }
  Client kept(port_);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(kept.exchange(request(http::verb::post, "/ipc/echo", "{}")).body(), "{}");
  std::vector<std::unique_ptr<Client>> once;
  for (std::size_t i = 0; i + 1 < places; ++i) {
    once.push_back(std::make_unique<Client>(port_));
    EXPECT_EQ(once.back()->exchange(request(http::verb::post, "/ipc/echo", "{}")).body(), "{}");
  }
  Client window(port_);
  EXPECT_EQ(window.exchange(request(http::verb::post, "/ipc/echo", R"({"args":1})")).body(), R"({"args":1})");
  EXPECT_EQ(kept.exchange(request(http::verb::post, "/ipc/echo", R"({"args":2})")).body(), R"({"args":2})");
  expect_no_place_refusal(once.front()->receive());
}

// A caller that never reads its answer holds its place no longer than the
// answer's deadline on the host's clock: then the answer is dropped and the
// place given back, while an answer still within its deadline is written
// whole once its caller reads.
TEST_F(LoopbackHostTest, AnAnswerNotTakenWithinItsDeadlineGivesItsPlaceBack) {
  start();
  Client late(port_, kSmallReceiveBuffer);
  late.send(request(http::verb::post, "/ipc/large", "{}"));
  wait_for_large_answers(1);
  advance_clock(kAnswerDeadline / 2);
  Client in_time(port_, kSmallReceiveBuffer);
  in_time.send(request(http::verb::post, "/ipc/large", "{}"));
  wait_for_large_answers(2);
  advance_clock(kAnswerDeadline / 2 + std::chrono::milliseconds(1));
  // A newcomer finds the deadline passed.
  Client window(port_);
  EXPECT_EQ(window.exchange(request(http::verb::post, "/ipc/echo", R"({"args":1})")).body(), R"({"args":1})");
  EXPECT_LT(late.read_to_end(), kLargeAnswerBytes);
  const Response whole = in_time.receive(kLargeAnswerBytes + 2);
  EXPECT_EQ(whole.body().size(), kLargeAnswerBytes + 2);
}

// Callers that never read their large answers, more than the host has
// places: the window's next call is still answered (the answer waiting
// longest gives way), and the answers the host holds for them stay within
// their bound rather than growing with the callers.
TEST_F(LoopbackHostTest, CallersThatNeverReadLeaveTheWindowAnsweredAndHoldTheirAnswersToABound) {
  constexpr rlim_t kLowLimit = 128;
  const std::size_t places = connection_bounds(kLowLimit).open;
  {
    NoFreeDescriptors limit(kLowLimit);
    ASSERT_TRUE(limit.lowered());
    start();
  }
  const std::int64_t before = app::testing::held_bytes();
  std::vector<std::unique_ptr<Client>> never_reading;
  for (std::size_t i = 0; i < places + 4; ++i) {
    never_reading.push_back(std::make_unique<Client>(port_, kSmallReceiveBuffer));
    never_reading.back()->send(request(http::verb::post, "/ipc/large", "{}"));
  }
  wait_for_large_answers(static_cast<int>(places + 4));
  Client window(port_);
  EXPECT_EQ(window.exchange(request(http::verb::post, "/ipc/echo", R"({"args":1})")).body(), R"({"args":1})");
  EXPECT_EQ(window.exchange(request(http::verb::post, "/ipc/echo", R"({"args":2})")).body(), R"({"args":2})");
  const std::int64_t held = app::testing::held_bytes() - before;
  EXPECT_LT(held, static_cast<std::int64_t>(kMaxHeldAnswerBytes + 2 * kLargeAnswerBytes))
      << held << " bytes held for " << never_reading.size() << " answers of " << kLargeAnswerBytes;
}

// A call already sent on a connection that waits for it to be read is not
// what gives way when a newcomer needs a place. Every place waits with its
// call sent while the host's thread was held, the newcomer queued before
// them, so the host takes the newcomer before it reads any of the calls:
// each is answered, and the newcomer takes the place of the one that had
// nothing sent.
TEST_F(LoopbackHostTest, ACallAlreadySentIsAnsweredWhenANewcomerNeedsItsPlace) {
  constexpr rlim_t kLowLimit = 128;
  const std::size_t places = connection_bounds(kLowLimit).open;
  {
    NoFreeDescriptors limit(kLowLimit);
    ASSERT_TRUE(limit.lowered());
    start();
  }
  std::vector<std::unique_ptr<Client>> waiting;
  for (std::size_t i = 0; i + 1 < places; ++i) {
    waiting.push_back(std::make_unique<Client>(port_));
    EXPECT_EQ(waiting.back()->exchange(request(http::verb::post, "/ipc/echo", "{}")).body(), "{}");
  }
  Client holder(port_);
  holder.send(request(http::verb::post, "/ipc/hold", "{}"));
  ASSERT_EQ(holding_.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  asio::io_context io;
  tcp::socket newcomer(io);
  newcomer.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port_));
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    waiting[i]->send(request(http::verb::post, "/ipc/echo", "{\"args\":" + std::to_string(i) + "}"));
  }
  http::write(newcomer, request(http::verb::post, "/ipc/echo", R"({"args":"new"})"));
  let_go();
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    SCOPED_TRACE(i);
    const Response answer = waiting[i]->receive();
    EXPECT_EQ(answer.result_int(), 200u);
    EXPECT_EQ(answer.body(), "{\"args\":" + std::to_string(i) + "}");
  }
  EXPECT_EQ(holder.receive().body(), "{}");
  beast::flat_buffer buffer;
  Response answer;
  http::read(newcomer, buffer, answer);
  EXPECT_EQ(answer.body(), R"({"args":"new"})");
}

// A page that opens event streams and never closes them takes no more
// places than the streams' bound: the oldest is closed, and the window's
// calls are answered whatever the number of streams.
TEST_F(LoopbackHostTest, EventStreamsOverTheirBoundCloseTheOldestAndACallIsStillAnswered) {
  start();
  const ConnectionBounds bounds = own_bounds();
  ASSERT_LT(bounds.event_streams, bounds.open);
  std::vector<std::unique_ptr<Client>> streams;
  for (std::size_t i = 0; i < bounds.open + 4; ++i) {
    streams.push_back(std::make_unique<Client>(port_));
    streams.back()->send(request(http::verb::get, "/events"));
    EXPECT_TRUE(streams.back()->read_until("\r\n\r\n").starts_with("HTTP/1.1 200 OK\r\n"));
  }
  Client window(port_);
  EXPECT_EQ(window.exchange(request(http::verb::post, "/ipc/echo", R"({"args":1})")).body(), R"({"args":1})");
  EXPECT_TRUE(streams.front()->ends());
  EXPECT_TRUE(streams[streams.size() - bounds.event_streams - 1]->ends());
  host_->emit("kelvra-progress", nlohmann::json::object());
  for (std::size_t i = streams.size() - bounds.event_streams; i < streams.size(); ++i) {
    EXPECT_EQ(streams[i]->read_until("\n\n"), "event: kelvra-progress\ndata: {}\n\n");
  }
}

// When every place works on a call, a newcomer is answered at once with
// the refusal and its reason, not left without an answer.
TEST_F(LoopbackHostTest, ACallThatFindsEveryPlaceWorkingIsRefusedWithTheReason) {
  start();
  const std::size_t places = own_bounds().open;
  std::vector<std::unique_ptr<Client>> working;
  for (std::size_t i = 0; i < places; ++i) {
    working.push_back(std::make_unique<Client>(port_));
    working.back()->send(request(http::verb::post, "/ipc/later", "{}"));
  }
  ASSERT_EQ(wait_for_later_calls(places).size(), places);
  Client newcomer(port_);
  expect_no_place_refusal(newcomer.exchange(request(http::verb::post, "/ipc/echo", "{}")));
  EXPECT_TRUE(newcomer.ends());
  // A place that frees up takes the next call.
  later_[0](std::string(R"({"answer":1})"));
  EXPECT_EQ(working[0]->receive().body(), R"({"answer":1})");
  Client next(port_);
  EXPECT_EQ(next.exchange(request(http::verb::post, "/ipc/echo", "{}")).body(), "{}");
}

// Another site's page may make the browser send the cookie: no route
// answers a request from another origin, the event stream included. The
// page's own loads, which carry no Origin, are answered.
TEST_F(LoopbackHostTest, ARequestFromAnotherOriginIsRefusedOnEveryRoute) {
  start();
  const std::string own = "http://127.0.0.1:" + std::to_string(port_);
  struct Case {
    http::verb verb;
    const char* target;
    std::optional<std::string> origin;
    unsigned status;
  };
  const std::vector<Case> cases = {
      {http::verb::get, "/events", "http://kelvra.example", 403},
      {http::verb::get, "/events", "null", 403},
      {http::verb::get, "/app.js", "http://kelvra.example", 403},
      {http::verb::get, "/", "http://localhost.kelvra.example:1", 403},
      {http::verb::post, "/ipc/echo", "http://kelvra.example", 403},
      {http::verb::get, "/app.js", std::nullopt, 200},
      {http::verb::get, "/app.js", own, 200},
      {http::verb::post, "/ipc/echo", "http://localhost:" + std::to_string(port_), 200},
      {http::verb::get, "/events", own, 200},
      {http::verb::get, "/events", std::nullopt, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " from " + c.origin.value_or("no origin"));
    Client client(port_);
    Request asked = request(c.verb, c.target, "{}");
    if (c.origin) asked.set(http::field::origin, *c.origin);
    client.send(asked);
    // The head only: a stream answered would never end.
    const std::string head = client.read_until("\r\n\r\n");
    EXPECT_TRUE(head.starts_with("HTTP/1.1 " + std::to_string(c.status) + " ")) << head;
    if (c.status == 403) {
      EXPECT_NE(head.find("Content-Length: 0\r\n"), std::string::npos) << head;
    }
  }
}

// The connections' bound leaves the descriptors the store, the archive and
// the copies need below any limit, and the streams' bound stays below it.
TEST(ConnectionBoundsTest, TheBoundsLeaveTheDescriptorsTheProgramNeeds) {
  constexpr std::uint64_t kKept =
      kProgramDescriptors + kStoreDescriptors + kArchiveDescriptors + kCopyDescriptors + kMaxRefusedConnections;
  struct Case {
    std::uint64_t limit;
    std::size_t open;
  };
  const std::vector<Case> cases = {
      {0, kFewestOpenConnections},
      {kKept, kFewestOpenConnections},
      {128, 128 - kKept},
      {200, 200 - kKept},
      {kKept + kMaxOpenConnections, kMaxOpenConnections},
      {1024, kMaxOpenConnections},
      {RLIM_INFINITY, kMaxOpenConnections},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    const ConnectionBounds bounds = connection_bounds(c.limit);
    EXPECT_EQ(bounds.open, c.open);
    EXPECT_GE(bounds.event_streams, 1u);
    EXPECT_LT(bounds.event_streams, bounds.open);
    EXPECT_LE(bounds.event_streams, kMaxEventStreams);
  }
}

// The CPU time the thread has used so far.
std::chrono::nanoseconds thread_cpu_time(std::thread& thread) {
  clockid_t clock{};
  timespec used{};
  if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0 || clock_gettime(clock, &used) != 0) {
    ADD_FAILURE() << "the host thread's clock cannot be read";
    return {};
  }
  return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

// A connection the host cannot take for want of descriptors waits in the
// queue while the host backs off, using next to no time of its thread, and
// is answered once descriptors are free again.
TEST_F(LoopbackHostTest, AcceptingWithoutDescriptorsBacksOffAndAnswersOnceTheyAreFree) {
  start();
  asio::io_context io;
  tcp::socket waiting(io);
  waiting.open(tcp::v4());
  const std::string call = "POST /ipc/echo HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                           "\r\nX-Kelvra-Token: " + std::string(kToken) +
                           "\r\nContent-Length: 10\r\n\r\n{\"args\":3}";
  NoFreeDescriptors limit;
  ASSERT_TRUE(limit.lowered());
  const std::chrono::nanoseconds cpu_before = thread_cpu_time(thread_);
  const auto wall_before = std::chrono::steady_clock::now();
  waiting.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port_));
  asio::write(waiting, asio::buffer(call));
  // Some backoffs pass; a host that retried at once would keep its thread
  // busy all along, and one that had taken the connection would have
  // answered it.
  std::this_thread::sleep_for(kAcceptBackoff * 5);
  const std::chrono::nanoseconds cpu_used = thread_cpu_time(thread_) - cpu_before;
  const auto wall_passed = std::chrono::steady_clock::now() - wall_before;
  EXPECT_EQ(waiting.available(), 0u);
  limit.restore();
  EXPECT_LT(cpu_used * 4, wall_passed) << cpu_used.count() << " ns of " << wall_passed.count();
  beast::flat_buffer buffer;
  Response answer;
  http::read(waiting, buffer, answer);
  EXPECT_EQ(answer.result_int(), 200u);
  EXPECT_EQ(answer.body(), R"({"args":3})");
  Client window(port_);
  EXPECT_EQ(window.exchange(request(http::verb::post, "/ipc/echo", R"({"args":4})")).body(), R"({"args":4})");
}

// Waits for `socket` to have bytes to read, up to a guard that only a host
// that never answers reaches: false then.
bool readable_before_guard(tcp::socket& socket) {
  constexpr int kGuardMilliseconds = 60'000;
  pollfd watched{.fd = socket.native_handle(), .events = POLLIN, .revents = 0};
  return poll(&watched, 1, kGuardMilliseconds) == 1;
}

// Idle kept connections hold every descriptor the process may open: one of
// them is let go for the call that waits in the queue, which is answered
// while the limit still holds, long before any of them would reach its
// deadline.
TEST_F(LoopbackHostTest, IdleConnectionsAtTheDescriptorLimitMakeRoomForACall) {
  LoopbackHostOptions options;
  options.header_deadline = std::chrono::hours(1);
  start(std::move(options));
  std::vector<std::unique_ptr<Client>> idle;
  for (int i = 0; i < 3; ++i) {
    idle.push_back(std::make_unique<Client>(port_));
    EXPECT_EQ(idle.back()->exchange(request(http::verb::post, "/ipc/echo", "{}")).body(), "{}");
  }
  asio::io_context io;
  tcp::socket waiting(io);
  waiting.open(tcp::v4());
  NoFreeDescriptors limit;
  ASSERT_TRUE(limit.lowered());
  waiting.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port_));
  http::write(waiting, request(http::verb::post, "/ipc/echo", R"({"args":5})"));
  ASSERT_TRUE(readable_before_guard(waiting)) << "the call waiting at the descriptor limit was never answered";
  beast::flat_buffer buffer;
  Response answer;
  http::read(waiting, buffer, answer);
  EXPECT_EQ(answer.body(), R"({"args":5})");
  EXPECT_TRUE(idle.front()->ends());
}

// At a low descriptor limit the host holds fewer connections: idle ones
// give way while descriptors are still free, rather than once they run out
// and every call waits for the accept to back off.
TEST_F(LoopbackHostTest, AtALowDescriptorLimitIdleConnectionsGiveWayBeforeDescriptorsRunOut) {
  constexpr rlim_t kLowLimit = 128;
  const std::size_t places = connection_bounds(kLowLimit).open;
  ASSERT_LT(places, kMaxOpenConnections);
  {
    // Taken when the host starts listening.
    NoFreeDescriptors limit(kLowLimit);
    ASSERT_TRUE(limit.lowered());
    start();
  }
  asio::io_context io;
  std::vector<tcp::socket> idle = idle_connections(io, port_, places + 1);
  Client window(port_);
  EXPECT_EQ(window.exchange(request(http::verb::post, "/ipc/echo", R"({"args":6})")).body(), R"({"args":6})");
  // The oldest gave way when the last came in, before the window's call.
  EXPECT_GT(idle.front().available(), 0u);
  beast::error_code error;
  for (auto& socket : idle) socket.close(error);
}

// A page that closes its connection before the answer is told to the
// shell, once, and the late answer goes nowhere; a call answered to a page
// that stayed is never reported gone.
TEST_F(LoopbackHostTest, ACallWhosePageHasGoneIsReportedAndItsLateAnswerDropped) {
  start();
  {
    Client leaving(port_);
    leaving.send(request(http::verb::post, "/ipc/later", "{}"));
    wait_for_later_calls(1);
  }
  for (int i = 0; i < 3000 && gone_ == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(gone_, 1);
  Client staying(port_);
  staying.send(request(http::verb::post, "/ipc/later", "{}"));
  const auto calls = wait_for_later_calls(2);
  ASSERT_EQ(calls.size(), 2u);
  calls[0](std::string(R"({"late":true})"));
  calls[1](std::string(R"({"answer":2})"));
  EXPECT_EQ(staying.receive().body(), R"({"answer":2})");
  EXPECT_EQ(staying.exchange(request(http::verb::post, "/ipc/echo", "{}")).body(), "{}");
  EXPECT_EQ(gone_, 1);
}

// An answer given on another thread is written there without waking the
// host's thread, which sleeps once a call, until the next request comes; a
// call whose page goes after earlier calls on its connection were answered
// is still reported gone.
TEST_F(LoopbackHostTest, AnAnswerFromAnotherThreadLeavesTheHostAsleep) {
  start();
  auto client = std::make_unique<Client>(port_);
  constexpr int kCalls = 20;
  long first_sleeps = 0;
  long last_sleeps = 0;
  for (int i = 0; i < kCalls; ++i) {
    client->send(request(http::verb::post, "/ipc/later", "{}"));
    const auto calls = wait_for_later_calls(static_cast<std::size_t>(i) + 1);
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(i) + 1);
    wait_until_host_sleeps();
    (i == 0 ? first_sleeps : last_sleeps) = host_sleeps();
    calls[static_cast<std::size_t>(i)](std::string("{}"));
    ASSERT_EQ(client->receive().body(), "{}");
  }
  // One sleep a call waits for its request; a wake for each answer would
  // make it two.
  EXPECT_LT(last_sleeps - first_sleeps, (kCalls - 1) * 3 / 2) << "over " << kCalls - 1 << " calls";
  client->send(request(http::verb::post, "/ipc/later", "{}"));
  wait_for_later_calls(kCalls + 1);
  client.reset();
  for (int i = 0; i < 3000 && gone_ == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(gone_, 1);
}

TEST_F(LoopbackHostTest, EmittedEventsReachEveryListener) {
  start();
  std::vector<std::unique_ptr<Client>> listeners;
  for (int i = 0; i < 2; ++i) {
    listeners.push_back(std::make_unique<Client>(port_));
    listeners.back()->send(request(http::verb::get, "/events"));
    const std::string head = listeners.back()->read_until("\r\n\r\n");
    EXPECT_TRUE(head.starts_with("HTTP/1.1 200 OK\r\n")) << head;
    EXPECT_NE(head.find("Content-Type: text/event-stream\r\n"), std::string::npos) << head;
  }
  // One listener goes away; the others keep receiving.
  listeners.push_back(std::make_unique<Client>(port_));
  listeners.back()->send(request(http::verb::get, "/events"));
  listeners.back()->read_until("\r\n\r\n");
  listeners.pop_back();

  host_->emit("kelvra-progress", nlohmann::json{{"stage", "ready"}, {"done", 2}});
  host_->emit("kelvra-copy-opened", nlohmann::json::object());
  for (const auto& listener : listeners) {
    EXPECT_EQ(listener->read_until("\n\n"), "event: kelvra-progress\ndata: {\"done\":2,\"stage\":\"ready\"}\n\n");
    EXPECT_EQ(listener->read_until("\n\n"), "event: kelvra-copy-opened\ndata: {}\n\n");
  }
}

TEST_F(LoopbackHostTest, ExitIsAskedOfTheShellAndEndsRunWithItsStatus) {
  allow_exit_ = false;
  start();
  std::raise(SIGTERM);
  host_->request_exit(3);
  for (int i = 0; i < 3000 && exit_asks_ < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(exit_asks_, 2);
  Client client(port_);
  EXPECT_EQ(client.exchange(request(http::verb::get, "/")).result_int(), 200);

  allow_exit_ = true;
  EXPECT_EQ(stop(7), 7);
}

TEST_F(LoopbackHostTest, InterruptEndsRunWithStatusZero) {
  start();
  std::raise(SIGINT);
  thread_.join();
  EXPECT_EQ(status_, 0);
}

}  // namespace
}  // namespace kelvra::desktop::loopback_host_test
