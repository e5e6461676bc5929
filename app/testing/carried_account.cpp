/*
 * Drives service commands against the fake and inspects what reached it. Commands go through
 * `test`, which is built from the fake's settings; requests are read back from `fake`, and events
 * from `test`. The fake's clock is real time plus `ahead`, so moving that one counter moves the
 * fake's time. Sign-in comes before the carried mark, because the mark's folder is named after the
 * account the fake holds for the address.
 */
#include "app/testing/carried_account.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

nlohmann::json answer_or_failure(const CommandAnswer& answer) {
  EXPECT_TRUE(answer) << (answer ? "" : answer.error().code + ": " + answer.error().message);
  // A failed answer is recorded without stopping the test and becomes a null value.
  return answer ? *answer : nlohmann::json();
}

CarriedAccountTest::CarriedAccountTest() {
  // `ahead` is read again at each call, so later changes take effect at once.
  fake.set_clock([this] { return unix_time_now() + ahead.load(); });
}

CommandAnswer CarriedAccountTest::run(std::string name, nlohmann::json args) {
  return test.run(std::move(name), std::move(args));
}

void CarriedAccountTest::sign_in(std::string_view to) {
  // One second past the wait; the steps add up over repeated sign-ins.
  ahead += kFakeCodeWaitSeconds + 1;
  ASSERT_TRUE(run("account_send_code", {{"to", to}}));
  const CommandAnswer entered =
      run("account_sign_in", {{"to", to}, {"code", fake.code_for(to).value_or("")}, {"deviceName", "Linux"}});
  // An answer can arrive and still refuse, so a missing or false "ok" fails too.
  ASSERT_TRUE(entered && entered->value("ok", false)) << (entered ? entered->dump() : entered.error().code);
}

// For an address without an account, folder() then ends in "none".
std::string CarriedAccountTest::account(std::string_view to) const { return fake.account_of(to).value_or("none"); }

std::filesystem::path CarriedAccountTest::folder(std::string_view to) const {
  return test.folder.path() / kAccountsFolder / account(to);
}

void CarriedAccountTest::mark_carried(std::string_view to) {
  ASSERT_TRUE(write_carried_mark(folder(to), {{"at", 1}, {"notebooks", 0}, {"photographs", 0}}));
}

void CarriedAccountTest::sign_in_carried() {
  sign_in();
  mark_carried();
}

std::vector<RecordedRequest> CarriedAccountTest::requests_to(std::string_view method, std::string_view target) const {
  std::vector<RecordedRequest> found;
  for (auto& request : fake.requests()) {
    if (request.method == method && request.target == target) found.push_back(request);
  }
  return found;
}

bool CarriedAccountTest::wait_for_requests_to(std::string_view method, std::string_view target, std::size_t count,
                                              std::chrono::milliseconds timeout) const {
  // The steady clock is independent of `ahead`. The count is checked before the time, so a zero
  // timeout still looks once and a count of 0 succeeds immediately.
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (requests_to(method, target).size() < count) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::vector<nlohmann::json> CarriedAccountTest::events_of_kind(std::string_view kind) {
  std::lock_guard lock(test.events_mutex);
  std::vector<nlohmann::json> found;
  for (const nlohmann::json& event : test.events) {
    // value() throws on anything but an object, so the type is tested first.
    if (event.is_object() && event.value("kind", "") == kind) found.push_back(event);
  }
  return found;
}

CommandAnswer CarriedAccountTest::run(std::string name) { return run(std::move(name), nlohmann::json::object()); }

}  // namespace kelvra::app::testing
