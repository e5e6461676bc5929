// What a small call costs on its way through `kelvra --serve`, with as
// little work behind it as there is, over one kept connection as the window
// sends its calls:
// - through the loopback host alone: a shell that answers each call from a
//   thread of its own at once, as the shell's task threads answer, so the
//   time is the host's reading, dispatch, watch and answer;
// - through the host and the shell: `list_notebooks` of an empty store,
//   through the shell's dispatch, the service wrapper, the runner and the
//   store guard.
// Each reports, beside the round trip, the processor time the server spent
// per call (every thread of the process but the client's) and the times its
// threads went to sleep per call (each one a wake to pay for).

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <nlohmann/json.hpp>

#include "desktop/platform/loopback_host.h"
#include "desktop/testing/shell_on_loopback.h"

namespace kelvra::desktop {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr std::string_view kToken = "call-path-bench-token";

double cpu_seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

long sleeps(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_nvcsw;
}

// One kept connection, as the window's calls go.
class KeptConnection {
 public:
  KeptConnection(std::uint16_t port, std::string_view token, std::string name, std::string body)
      : socket_(io_), request_{http::verb::post, "/ipc/" + name, 11} {
    socket_.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
    socket_.set_option(tcp::no_delay(true));
    request_.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    request_.set("X-Kelvra-Token", std::string(token));
    request_.keep_alive(true);
    request_.body() = std::move(body);
    request_.prepare_payload();
  }

  // One call and its answer; false when it was not answered 200.
  bool call() {
    http::write(socket_, request_);
    http::response<http::string_body> response;
    http::read(socket_, buffer_, response);
    return response.result() == http::status::ok;
  }

 private:
  asio::io_context io_;
  tcp::socket socket_;
  http::request<http::string_body> request_;
  beast::flat_buffer buffer_;
};

// Times `call` in the loop and reports the server's processor time per call.
template <typename Call>
void time_calls(benchmark::State& state, Call&& call) {
  for (int i = 0; i < 100; ++i) {
    if (!call()) {
      state.SkipWithError("a call was not answered");
      return;
    }
  }
  const double process_before = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
  const double client_before = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
  const long process_sleeps_before = sleeps(RUSAGE_SELF);
  const long client_sleeps_before = sleeps(RUSAGE_THREAD);
  for (auto _ : state) {
    if (!call()) {
      state.SkipWithError("a call was not answered");
      return;
    }
  }
  const double client = cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - client_before;
  const double server = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - process_before - client;
  const long client_sleeps = sleeps(RUSAGE_THREAD) - client_sleeps_before;
  const long server_sleeps = sleeps(RUSAGE_SELF) - process_sleeps_before - client_sleeps;
  const auto calls = static_cast<double>(state.iterations());
  state.counters["server_cpu_us"] = server * 1e6 / calls;
  state.counters["server_sleeps"] = static_cast<double>(server_sleeps) / calls;
}

// A shell whose one command is answered at once from a thread of its own.
class AnsweringThread {
 public:
  AnsweringThread() : thread_([this] { serve(); }) {}
  ~AnsweringThread() {
    {
      const std::scoped_lock lock(mutex_);
      ended_ = true;
    }
    woken_.notify_one();
    thread_.join();
  }

  void answer(IpcResponder respond) {
    {
      const std::scoped_lock lock(mutex_);
      waiting_.push_back(std::move(respond));
    }
    woken_.notify_one();
  }

 private:
  void serve() {
    std::unique_lock lock(mutex_);
    while (true) {
      woken_.wait(lock, [this] { return ended_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      IpcResponder respond = std::move(waiting_.front());
      waiting_.pop_front();
      lock.unlock();
      respond(std::string(R"({"notebooks":[]})"));
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable woken_;
  std::deque<IpcResponder> waiting_;
  bool ended_ = false;
  std::thread thread_;
};

void BM_call_through_loopback_host(benchmark::State& state) {
  AnsweringThread answering;
  std::promise<std::string> announced;
  LoopbackHostOptions options;
  options.token = std::string(kToken);
  options.on_listening = [&announced](const std::string& address) { announced.set_value(address); };
  WebHostHandle host = make_loopback_host(std::move(options));
  ShellHandlers handlers;
  handlers.dispatch = [&answering](IpcRequest request, IpcResponder respond) {
    // Set as the shell sets it for a service command.
    if (request.on_client_gone) *request.on_client_gone = [] {};
    answering.answer(std::move(respond));
    return true;
  };
  std::thread thread([&host, handlers] { host->run(handlers); });
  const std::string address = announced.get_future().get();
  const auto port = static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
  {
    KeptConnection connection(port, kToken, "list_notebooks", R"({"args":{}})");
    time_calls(state, [&connection] { return connection.call(); });
  }
  host->request_exit(0);
  thread.join();
}
BENCHMARK(BM_call_through_loopback_host)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

void BM_call_through_host_and_shell(benchmark::State& state) {
  testing::ShellOnLoopback served;
  {
    KeptConnection connection(served.port, testing::ShellOnLoopback::kToken, "list_notebooks",
                              R"({"args":{}})");
    time_calls(state, [&connection] { return connection.call(); });
  }
}
BENCHMARK(BM_call_through_host_and_shell)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

}  // namespace
}  // namespace kelvra::desktop
