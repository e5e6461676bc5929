#pragma once

// A service of the program signed in through the product service's fake,
// whose account folder holds the carried mark as a carry-up leaves it: every
// notebook command but the device's own then goes to the fake, which runs it
// over the account's store there.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/account/account_files.h"
#include "app/account/account_state.h"
#include "app/account/known_accounts.h"
#include "app/testing/fake_json_reply.h"
#include "app/testing/fake_relay.h"
#include "app/testing/product_service_fake.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::testing {

inline nlohmann::json answer_or_failure(const CommandAnswer& answer) {
  EXPECT_TRUE(answer) << (answer ? "" : answer.error().code + ": " + answer.error().message);
  return answer ? *answer : nlohmann::json();
}

class CarriedAccountTest : public ::testing::Test {
 protected:
  static constexpr std::string_view kAddress = "ada@example.org";

  CarriedAccountTest() {
    fake.set_clock([this] { return unix_time_now() + ahead.load(); });
  }

  CommandAnswer run(std::string name, nlohmann::json args = nlohmann::json::object()) {
    return test.run(std::move(name), std::move(args));
  }

  // Signs in with a mailed code; the fake's clock moves on first, so the
  // same address may ask again at once.
  void sign_in(std::string_view to = kAddress) {
    ahead += kFakeCodeWaitSeconds + 1;
    ASSERT_TRUE(run("account_send_code", {{"to", to}}));
    const CommandAnswer entered =
        run("account_sign_in", {{"to", to}, {"code", fake.code_for(to).value_or("")}, {"deviceName", "Linux"}});
    ASSERT_TRUE(entered && entered->value("ok", false)) << (entered ? entered->dump() : entered.error().code);
  }

  std::string account(std::string_view to = kAddress) const { return fake.account_of(to).value_or("none"); }
  std::filesystem::path folder(std::string_view to = kAddress) const {
    return test.folder.path() / kAccountsFolder / account(to);
  }

  // The mark a carry-up leaves once the store has gone up.
  void mark_carried(std::string_view to = kAddress) {
    ASSERT_TRUE(write_carried_mark(folder(to), {{"at", 1}, {"notebooks", 0}, {"photographs", 0}}));
  }

  void sign_in_carried() {
    sign_in();
    mark_carried();
  }

  std::vector<RecordedRequest> requests_to(std::string_view method, std::string_view target) const {
    std::vector<RecordedRequest> found;
    for (auto& request : fake.requests()) {
      if (request.method == method && request.target == target) found.push_back(request);
    }
    return found;
  }

  // Waits at most `timeout` until `count` requests went to the target.
  bool wait_for_requests_to(std::string_view method, std::string_view target, std::size_t count,
                            std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (requests_to(method, target).size() < count) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  std::vector<nlohmann::json> events_of_kind(std::string_view kind) {
    std::lock_guard lock(test.events_mutex);
    std::vector<nlohmann::json> found;
    for (const nlohmann::json& event : test.events) {
      if (event.is_object() && event.value("kind", "") == kind) found.push_back(event);
    }
    return found;
  }

  ProductServiceFake fake;
  std::atomic<std::int64_t> ahead{0};
  TestService test{fake.settings()};
};

}  // namespace kelvra::app::testing
