#pragma once

// A service of the program over the product service's fake, signed in the
// way a student signs in: a mailed code asked for and entered. The fake's
// clock runs ahead of the real one, moved on before each code, so that the
// same address may ask again at once.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/account/account_files.h"
#include "app/account/known_accounts.h"
#include "app/testing/product_service_fake.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::testing {

// The answer of a command that must not fail: a failure is reported, and
// answers null.
inline nlohmann::json answer_of(const CommandAnswer& answer,
                                std::source_location asked = std::source_location::current()) {
  EXPECT_TRUE(answer) << (answer ? "" : answer.error().code + ": " + answer.error().message) << " (line "
                      << asked.line() << ")";
  return answer ? *answer : nlohmann::json();
}

// A command's refusal with its word.
inline nlohmann::json refused(std::string_view word) { return nlohmann::json{{"ok", false}, {"refused", word}}; }

class SignedInService {
 public:
  SignedInService() {
    fake.set_clock([this] { return unix_time_now() + ahead.load(); });
  }

  CommandAnswer run(std::string name, nlohmann::json args = nlohmann::json::object()) {
    return test.run(std::move(name), std::move(args));
  }

  // Signs in with a code the fake mailed to the address.
  bool sign_in(std::string_view to) {
    ahead += kFakeCodeWaitSeconds + 1;
    const CommandAnswer sent = run("account_send_code", {{"to", to}});
    EXPECT_TRUE(sent && (*sent)["ok"] == true);
    const CommandAnswer entered =
        run("account_sign_in", {{"to", to}, {"code", fake.code_for(to).value_or("")}, {"deviceName", "Linux"}});
    EXPECT_TRUE(entered && (*entered)["ok"] == true) << (entered ? entered->dump() : entered.error().message);
    return entered && (*entered)["ok"] == true;
  }

  bool signed_in() {
    const CommandAnswer status = run("account_status");
    return status && status->value("signedIn", false);
  }

  std::filesystem::path folder_of(std::string_view to) const {
    return test.folder.path() / kAccountsFolder / fake.account_of(to).value_or("none");
  }

  // The requests the fake received with this method and path (the query
  // left out).
  std::vector<RecordedRequest> requests_to(std::string_view method, std::string_view path) const {
    std::vector<RecordedRequest> found;
    for (RecordedRequest& request : fake.requests()) {
      if (request.method == method && std::string_view(request.target).substr(0, request.target.find('?')) == path) {
        found.push_back(std::move(request));
      }
    }
    return found;
  }

  // The readings file of the account, as an object (empty when missing).
  nlohmann::json readings_of(std::string_view to) const {
    std::ifstream in(folder_of(to) / "readings.json");
    if (!in) return nlohmann::json::object();
    return nlohmann::json::parse(in);
  }

  ProductServiceFake fake;
  std::atomic<std::int64_t> ahead{0};
  TestService test{fake.settings()};
};

}  // namespace kelvra::app::testing
