#pragma once

// Test support: the shell served by a real loopback host on its own thread,
// as the program runs it with --serve, over a temporary data folder.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "app/run_time/run_time.h"
#include "app/testing/temp_folder.h"
#include "desktop/platform/loopback_host.h"
#include "desktop/shell.h"

namespace kelvra::desktop::testing {

struct LoopbackReply {
  unsigned status = 0;
  std::string body;
  bool answered = false;  // false when the connection ended without an answer
};

class ShellOnLoopback {
 public:
  static constexpr std::string_view kToken = "shell-on-loopback-token";

  ShellOnLoopback() : run_time(1, 2) {
    std::promise<std::string> announced;
    LoopbackHostOptions host_options;
    host_options.token = std::string(kToken);
    host_options.on_listening = [&announced](const std::string& address) { announced.set_value(address); };
    host = make_loopback_host(std::move(host_options));
    ShellOptions options;
    options.identifier = "com.kelvra.app.notebook";
    options.data_folder = folder.path() / "data";
    options.local_folder = folder.path() / "local";
    options.download_folder = folder.path() / "downloads";
    shell = std::make_shared<Shell>(host, std::move(options), run_time);
    auto address = announced.get_future();
    ended = run_ended.get_future().share();
    thread = std::thread([this, handlers = shell_handlers(shell)] {
      status = host->run(handlers);
      run_ended.set_value();
    });
    if (address.wait_for(std::chrono::seconds(60)) != std::future_status::ready) std::abort();
    const std::string text = address.get();
    port = static_cast<std::uint16_t>(std::stoi(text.substr(text.rfind(':') + 1)));
  }

  // After a failed test the page streams are gone by now, so an exit request
  // is soon let through.
  ~ShellOnLoopback() {
    if (!thread.joinable()) return;
    do {
      host->request_exit(0);
    } while (ended.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
    thread.join();
  }

  ShellOnLoopback(const ShellOnLoopback&) = delete;
  ShellOnLoopback& operator=(const ShellOnLoopback&) = delete;

  // `POST /ipc/<name>` with the body the pages send, over a connection of
  // its own.
  LoopbackReply post_command(std::string_view name, std::string body = R"({"args":{}})") const {
    namespace http = boost::beast::http;
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    boost::beast::error_code error;
    socket.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), port), error);
    if (error) return {};
    http::request<http::string_body> request{http::verb::post, "/ipc/" + std::string(name), 11};
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    request.set("X-Kelvra-Token", std::string(kToken));
    request.body() = std::move(body);
    request.prepare_payload();
    http::write(socket, request, error);
    if (error) return {};
    boost::beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response, error);
    if (error) return {};
    return {response.result_int(), response.body(), true};
  }

  // The host's exit status once it has ended by itself.
  int wait_for_exit() {
    thread.join();
    return status;
  }

  app::testing::TempFolder folder;
  app::ServiceRunTime run_time;
  WebHostHandle host;
  ShellHandle shell;
  std::thread thread;
  std::promise<void> run_ended;
  std::shared_future<void> ended;
  int status = -1;
  std::uint16_t port = 0;
};

}  // namespace kelvra::desktop::testing
