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
#include <nlohmann/json_fwd.hpp>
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

nlohmann::json answer_or_failure(const CommandAnswer& answer);

class CarriedAccountTest : public ::testing::Test {
 protected:
  static constexpr std::string_view kAddress = "ada@example.org";

  CarriedAccountTest();

  CommandAnswer run(std::string name, nlohmann::json args);
  // With the arguments an empty object.
  CommandAnswer run(std::string name);

  // Signs in with a mailed code; the fake's clock moves on first, so the
  // same address may ask again at once.
  void sign_in(std::string_view to = kAddress);

  std::string account(std::string_view to = kAddress) const;
  std::filesystem::path folder(std::string_view to = kAddress) const;

  // The mark a carry-up leaves once the store has gone up.
  void mark_carried(std::string_view to = kAddress);

  void sign_in_carried();

  std::vector<RecordedRequest> requests_to(std::string_view method, std::string_view target) const;

  // Waits at most `timeout` until `count` requests went to the target.
  bool wait_for_requests_to(std::string_view method, std::string_view target, std::size_t count,
                            std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const;

  std::vector<nlohmann::json> events_of_kind(std::string_view kind);

  ProductServiceFake fake;
  std::atomic<std::int64_t> ahead{0};
  TestService test{fake.settings()};
};

}  // namespace kelvra::app::testing
