#pragma once

// A notebook service over a fresh temporary data folder, with its own run
// time, for tests that go through the service entry as the IPC wrappers do.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/commands/service_entry.h"
#include "app/marking/marking_memo.h"
#include "app/service/notebook_service.h"
#include "app/testing/copies_base_folder.h"
#include "app/testing/temp_folder.h"
#include "core/json/format.h"
#include "core/json/member_lookups.h"

namespace kelvra::app::testing {

// A command that must fail with this code and message.
inline void expect_command_error(const CommandAnswer& answer, std::string_view code, std::string_view message) {
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().code, code);
  EXPECT_EQ(answer.error().message, message);
}

class TestService {
 public:
  // Without a product service unless settings are given (the environment is
  // not read).
  TestService() : TestService(std::nullopt) {}
  explicit TestService(const std::optional<ServiceSettings>& settings) {
    test_copies_base_folder();
    // Each test judges cold: a marking or a judged prefix kept by an earlier
    // test would answer its groups without the judging it may be testing.
    clear_marker_memos();
    start(settings);
  }
  ~TestService() {
    // A follower of the service's events ends once the service is gone; it
    // is let end while the run time still runs, so nothing of its stream is
    // left behind.
    const auto following = service ? service->events_follower_running : nullptr;
    service.reset();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (following && following->load() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Builds the service anew over the same data folder, as the program's next
  // start does.
  void restart(const std::optional<ServiceSettings>& settings) {
    service.reset();
    start(settings);
  }

  // The answer as the window reads it: a member the service wrote once as
  // its text (a computation's reply, kept that way), or a list of such
  // texts (the marks of a marking), is read back, so that a test reads every
  // answer member by member.
  CommandAnswer run(std::string name, nlohmann::json args) {
    CommandAnswer answer = run_time.run(run_service_command(service, std::move(name), std::move(args)));
    if (answer && answer->is_object()) {
      for (auto& member : *answer) {
        const bool texts = core::prepared_json_text_of(member) ||
                           (member.is_array() && !member.empty() && core::prepared_json_text_of(member.front()));
        if (!texts) continue;
        if (auto read = core::parse_prepared_json_texts(member)) member = std::move(*read);
      }
    }
    return answer;
  }

  // Forgets the answers the service keeps, so that a repeated request is
  // computed again (the benchmarks' goals are for computing).
  void forget_answers() {
    if (auto kept = service->result_cache->lock()) (*kept)->clear();
  }

  // Waits (at most ten seconds) until a tracked request, keyed
  // "<notebook id>:<request id>", is in the service's computation table.
  void wait_until_registered(const std::string& key) {
    auto registered = [&] {
      auto table = service->computations.lock();
      return table && (*table)->contains(key);
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!registered() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(registered()) << key;
  }

  // Creates a notebook through the service and answers its id.
  std::string create_notebook(const std::string& title = "Test notebook") {
    auto created = run("create_notebook", {{"commandId", "create-" + std::to_string(++commands_)}, {"title", title}});
    if (!created) std::abort();
    return (*created)["notebook"]["id"].get<std::string>();
  }

  // One value of a query whose ?1 is the notebook id: -1 or an empty text
  // when the store cannot be reached or the query answers nothing.
  std::int64_t count(const std::string& notebook_id, const char* sql) {
    auto guard = lock_notebook_store(*service);
    if (!guard) return -1;
    auto value = store_query_value<std::int64_t>(guard->connection(), sql, {notebook_id});
    return value ? *value : -1;
  }
  std::string query_text(const std::string& notebook_id, const char* sql) {
    auto guard = lock_notebook_store(*service);
    if (!guard) return {};
    auto value = store_query_value<std::string>(guard->connection(), sql, {notebook_id});
    return value ? *value : std::string();
  }

  // The envelope of a notebook edit at the notebook's current revision.
  // The notebook's current math document as stored, null before the first.
  nlohmann::json current_document(const std::string& notebook_id) {
    const std::string text = query_text(
        notebook_id,
        "SELECT data FROM math_documents WHERE id=(SELECT document_id FROM math_document_heads WHERE notebook_id=?1)");
    return text.empty() ? nlohmann::json() : nlohmann::json::parse(text);
  }

  nlohmann::json edit(const std::string& notebook_id, nlohmann::json payload) {
    auto guard = lock_notebook_store(*service);
    if (!guard) std::abort();
    auto revision = store_query_value<std::int64_t>(guard->connection(),
                                                    "SELECT revision FROM notebooks WHERE id=?1", {notebook_id});
    if (!revision) std::abort();
    return {{"commandId", "edit-" + std::to_string(++commands_)},
            {"notebookId", notebook_id},
            {"expectedRevision", *revision},
            {"payload", std::move(payload)}};
  }

  // Keeps the expression as the notebook's current mathematics and answers
  // the new revision's id.
  std::string accept(const std::string& notebook_id, const std::string& expression) {
    EXPECT_TRUE(run("save_expression_draft", edit(notebook_id, {{"expression", expression}})));
    auto accepted = run("accept_expression", edit(notebook_id, {{"expression", expression}}));
    EXPECT_TRUE(accepted) << (accepted ? "" : accepted.error().message);
    return accepted ? (*accepted)["changes"]["mathematics"]["revision"]["id"].get<std::string>() : std::string();
  }

  // The events of one request so far, in order.
  std::vector<nlohmann::json> events_of(const std::string& request_id) {
    std::lock_guard lock(events_mutex);
    std::vector<nlohmann::json> found;
    for (const nlohmann::json& event : events) {
      if (event.value("requestId", "") == request_id) found.push_back(event);
    }
    return found;
  }

  // The first event of this kind for the request, waiting up to `timeout`
  // for it; null (and a test failure) when none came.
  nlohmann::json wait_for_event(const std::string& request_id, std::string_view kind,
                                std::chrono::milliseconds timeout = std::chrono::milliseconds(8000)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      for (const nlohmann::json& event : events_of(request_id)) {
        if (core::json_member_or_null(event, "kind") == kind) return event;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "no " << kind << " for " << request_id;
    return nullptr;
  }

  TempFolder folder;
  std::mutex events_mutex;
  std::vector<nlohmann::json> events;  // what the service emitted, in order
  // Called with each event as it is sent, on the sending thread, before it
  // is kept; set before the work that sends it starts.
  std::function<void(const nlohmann::json&)> on_event;
  ServiceRunTime run_time;
  ServiceHandle service;

 private:
  void start(const std::optional<ServiceSettings>& settings) {
    auto built = build_notebook_service(folder.path(), EventSink([this](const nlohmann::json& event) {
                                          if (on_event) on_event(event);
                                          std::lock_guard lock(events_mutex);
                                          events.push_back(event);
                                        }),
                                        run_time, settings);
    if (!built) std::abort();
    service = std::move(*built);
  }

  int commands_ = 0;
};

// mark_lines' answer for `lines` in `notation` as JSON text, or its failure
// as "failed <code>: <message>", judged with no marking or judged prefix
// kept before or after.
inline std::string mark_lines_text(TestService& test, const std::vector<std::string_view>& lines,
                                   std::string_view notation) {
  clear_marker_memos();
  nlohmann::json written = nlohmann::json::array();
  for (std::string_view text : lines) written.push_back({{"text", text}});
  auto marked = test.run("mark_lines", {{"lines", std::move(written)}, {"notation", notation}});
  clear_marker_memos();
  return marked ? marked->dump() : "failed " + marked.error().code + ": " + marked.error().message;
}

}  // namespace kelvra::app::testing
