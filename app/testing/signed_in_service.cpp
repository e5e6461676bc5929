/*
 * Signs a test service in against the product service's fake and reads back what either side
 * recorded. The fake's clock is the real time plus a shared offset, which sign_in moves on before
 * it asks for a code and enters it. Account folders are found through the fake, which maps an
 * address to its account.
 */
#include "app/testing/signed_in_service.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

nlohmann::json answer_of(const CommandAnswer& answer, std::source_location asked) {
  // The default source location is taken at the call, so a failure names the test's own line.
  EXPECT_TRUE(answer) << (answer ? "" : answer.error().code + ": " + answer.error().message) << " (line "
                      << asked.line() << ")";
  return answer ? *answer : nlohmann::json();
}

nlohmann::json refused(std::string_view word) { return nlohmann::json{{"ok", false}, {"refused", word}}; }

SignedInService::SignedInService() {
  // The callback holds this object's address and reads the offset at each call, so later moves
  // take effect without setting the clock again.
  fake.set_clock([this] { return unix_time_now() + ahead.load(); });
}

CommandAnswer SignedInService::run(std::string name, nlohmann::json args) {
  return test.run(std::move(name), std::move(args));
}

bool SignedInService::sign_in(std::string_view to) {
  // One second past the wait, so a second call's request falls outside the wait begun by the
  // first.
  ahead += kFakeCodeWaitSeconds + 1;
  const CommandAnswer sent = run("account_send_code", {{"to", to}});
  EXPECT_TRUE(sent && (*sent)["ok"] == true);
  const CommandAnswer entered =
      run("account_sign_in", {{"to", to}, {"code", fake.code_for(to).value_or("")}, {"deviceName", "Linux"}});
  EXPECT_TRUE(entered && (*entered)["ok"] == true) << (entered ? entered->dump() : entered.error().message);
  return entered && (*entered)["ok"] == true;
}

bool SignedInService::signed_in() {
  const CommandAnswer status = run("account_status");
  // A failed status command counts as not signed in.
  return status && status->value("signedIn", false);
}

std::filesystem::path SignedInService::folder_of(std::string_view to) const {
  return test.folder.path() / kAccountsFolder / fake.account_of(to).value_or("none");
}

std::vector<RecordedRequest> SignedInService::requests_to(std::string_view method, std::string_view path) const {
  std::vector<RecordedRequest> found;
  for (RecordedRequest& request : fake.requests()) {
    // Without a '?', find gives npos and substr keeps the whole target; "/a?b=1" compares as "/a".
    if (request.method == method && std::string_view(request.target).substr(0, request.target.find('?')) == path) {
      found.push_back(std::move(request));
    }
  }
  return found;
}

nlohmann::json SignedInService::readings_of(std::string_view to) const {
  std::ifstream in(folder_of(to) / "readings.json");
  if (!in) return nlohmann::json::object();
  return nlohmann::json::parse(in);
}

CommandAnswer SignedInService::run(std::string name) { return run(std::move(name), nlohmann::json::object()); }

}  // namespace kelvra::app::testing
