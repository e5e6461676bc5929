// The product service's fake, driven through the account's own client: the
// rules the account commands' tests and the walks rely on.

#include "app/testing/product_service_fake.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sqlite3.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/providers/account_requests.h"
#include "app/providers/provider_transport.h"
#include "app/testing/fake_relay.h"
#include "app/testing/temp_folder.h"
#include "core/text/sha256.h"

namespace kelvra::app {
namespace {

using testing::FakeGoneNotice;
using testing::FakeResponse;
using testing::ProductServiceFake;
using Json = nlohmann::json;

// Starting value of the fixture's clock. Times in these tests are this number plus whatever a test
// adds, so waits and ages do not depend on how fast the machine runs.
constexpr std::int64_t kFakeStart = 1'700'000'000;

// Whether the text is `prefix` and then `count` characters from `alphabet`.
bool is_made_of(std::string_view text, std::string_view prefix, std::size_t count, std::string_view alphabet) {
  // The length must match exactly, so "acc-" with a count of 12 needs 16 characters. Passing this
  // line also means the prefix is there, which keeps the substr below within range.
  if (!text.starts_with(prefix) || text.size() != prefix.size() + count) return false;
  return text.substr(prefix.size()).find_first_not_of(alphabet) == std::string_view::npos;
}

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kLowerHex = "0123456789abcdef";

// A device key of the test's own, made and used with libsodium directly.
struct SeededKey {
  // The seed bytes count up from `first`, so a given number yields the same key pair in every run
  // and different numbers yield different keys. SeededKey(100), for example, is seeded with the
  // bytes 100 to 131.
  explicit SeededKey(std::uint8_t first) {
    std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
    for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<unsigned char>(first + i);
    crypto_sign_seed_keypair(public_key.data(), secret_key.data(), seed.data());
    text = base64(public_key.data(), public_key.size());
  }

  static std::string base64(const unsigned char* bytes, std::size_t size) {
    // The encoded length from libsodium counts the closing NUL, so the buffer is one longer than
    // the text and is cut at the NUL below. A 32-byte public key takes 44 bytes here and ends as
    // 43 characters.
    std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes, size, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(out.find('\0'));
    return out;
  }

  // The proof body; `signed_account` is what the signature covers.
  Json proof(const std::string& account, std::int64_t at, std::optional<std::string> signed_account = {}) const {
    // The signature covers exactly these bytes: the fixed first line, the account, the key text
    // and the decimal time, each closed by a newline, the last one too. Only this message uses
    // `signed_account`; the body below still names `account`, so giving a different value makes a
    // proof whose signature does not match what it claims.
    const std::string message =
        "kelvra-device-gone-v1\n" + signed_account.value_or(account) + "\n" + text + "\n" + std::to_string(at) + "\n";
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    // The length output may be null because a detached signature always fills crypto_sign_BYTES.
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), secret_key.data());
    return {
        {"account", account}, {"device_key", text}, {"at", at}, {"proof", base64(signature.data(), signature.size())}};
  }

  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};
  // The public key in URL-safe base64 without padding. The same text goes into the sign-in, the
  // signed message and the proof body, so the three can be matched.
  std::string text;
};

class ProductServiceFakeTest : public ::testing::Test {
 protected:
  ProductServiceFakeTest() {
    // The lambda holds its own share of the counter, so the clock stays valid for as long as the
    // fake keeps the function. Tests move time by adding to `now`.
    fake.set_clock([now = now] { return now->load(); });
  }

  ServiceOutcome send(HttpMethod method, std::string path, std::optional<Json> body = std::nullopt,
                      std::optional<std::string> token = std::nullopt) {
    // Whether a token is present is read here, before the next statement moves the token away.
    // Swapping the two would flag the request from a moved-from value.
    ServiceRequest request{method, std::move(path), std::move(body), kServiceRequestTimeout, token.has_value()};
    return run_time.run(send_service_request(client, std::move(request), std::move(token)));
  }

  // The refusal word, or "" for a success of the given status.
  std::string outcome_word(const ServiceOutcome& outcome, std::uint16_t success) {
    // Only the exact status counts as success, so a 200 where the caller expects 204 is still
    // handed to build_refusal_answer. A missing outcome gets its own text because there is no
    // reply to take a word from.
    if (!outcome) return "no reply";
    if (outcome->status == success) return "";
    return build_refusal_answer(outcome)["refused"].get<std::string>();
  }

  // The session of a sign-in with the code the fake mailed.
  std::string sign_in(const std::string& to, const SeededKey& key) {
    // Signing in takes two requests: one has a code mailed, the next trades it for a session. The
    // clock is then moved past the wait between codes, so a test can sign in again with the same
    // address at once instead of being told to wait.
    EXPECT_EQ(outcome_word(send(HttpMethod::Post, "/v1/codes", Json{{"to", to}}), 204), "");
    // If no code was mailed, an empty one is sent, so the failure shows up as a failed expectation
    // below and not as a read of an empty optional.
    const ServiceOutcome signed_in = send(
        HttpMethod::Post, "/v1/sessions",
        Json{{"to", to}, {"code", fake.code_for(to).value_or("")}, {"device_key", key.text}, {"device_name", "Linux"}});
    EXPECT_TRUE(signed_in && signed_in->status == 200);
    *now += testing::kFakeCodeWaitSeconds;
    // The expectations above do not stop the test, so a sign-in without a reply must still return
    // something, here an empty token.
    return signed_in ? signed_in->body->value("session", "") : "";
  }

  // A request without the version header, straight over the HTTPS client.
  std::pair<long, Json> bare_get(std::string path, HttpMethod method = HttpMethod::Get) {
    // Plain HTTP has to be allowed because the fake's origin is an http address on 127.0.0.1.
    auto http = build_provider_http_client(ProviderHttpClientOptions{.allow_plain_loopback = true});
    ProviderHttpRequest request{fake.origin() + path, {}, "", method};
    // The coroutine takes the client and the request as parameters and captures nothing.
    // Parameters live in the coroutine's own frame, while captures would belong to the temporary
    // lambda and could be gone after a suspension.
    return run_time.run(
        [](std::shared_ptr<ProviderHttpClient> http, ProviderHttpRequest request) -> Task<std::pair<long, Json>> {
          auto exchange = co_await http->start(std::move(request), {});
          // A failed exchange is reported as status 0 with a null body, which cannot be mistaken
          // for an HTTP status a test expects.
          if (!exchange) co_return std::pair<long, Json>{0, nullptr};
          auto head = co_await exchange->head();
          auto body = co_await read_provider_body(*exchange, kServiceReplyLimit);
          if (!head || !body) co_return std::pair<long, Json>{0, nullptr};
          // An empty body, as with a 204, becomes null because Json::parse throws on empty input.
          co_return std::pair<long, Json>{head->status, body->empty() ? Json(nullptr) : Json::parse(*body)};
        }(std::move(http), std::move(request)));
  }

  // The order of these members matters. The client is built from the settings of `fake`, so `fake`
  // has to come first, and destruction in reverse order lets the client and the run time go before
  // the service they talk to.
  std::shared_ptr<std::atomic<std::int64_t>> now = std::make_shared<std::atomic<std::int64_t>>(kFakeStart);
  ProductServiceFake fake;
  ServiceRunTime run_time{2, 1};
  std::shared_ptr<const AccountClient> client = build_account_client(fake.settings());
};

TEST_F(ProductServiceFakeTest, ACodeTakesFiveWrongTriesThenIsSpentAndGoesLateAfterTenMinutes) {
  const std::string to = "Ana@Example.org";
  // An address without "@" is refused as a contact, and the request for the proper address right
  // after it is not told to wait.
  EXPECT_EQ(outcome_word(send(HttpMethod::Post, "/v1/codes", Json{{"to", "ana.example.org"}}), 204), "contact");
  EXPECT_EQ(outcome_word(send(HttpMethod::Post, "/v1/codes", Json{{"to", to}}), 204), "");
  // The code was asked for with capitals and is found in lower case, so addresses are compared
  // without regard to case.
  const std::optional<std::string> code = fake.code_for("ana@example.org");
  ASSERT_TRUE(code.has_value());
  EXPECT_TRUE(is_made_of(*code, "", 6, kDigits)) << *code;

  *now += 18;
  // The wait between two codes is 60 seconds and 18 have passed, so 42 remain.
  const ServiceOutcome wait = send(HttpMethod::Post, "/v1/codes", Json{{"to", to}});
  EXPECT_EQ(build_refusal_answer(wait), Json::parse(R"({"ok":false,"refused":"wait","seconds":42})"));

  // The wrong guess has to differ from the real code, which could itself be 000000.
  const std::string wrong = *code == "000000" ? "111111" : "000000";
  const SeededKey key(1);
  const Json attempt{{"to", to}, {"code", wrong}, {"device_key", key.text}, {"device_name", "Linux"}};
  // All five wrong tries are answered with "code" while `left` runs from 4 down to 0. Only the
  // sixth request meets a spent code.
  for (int left = 4; left >= 0; --left) {
    const ServiceOutcome refused = send(HttpMethod::Post, "/v1/sessions", attempt);
    EXPECT_EQ(build_refusal_answer(refused), (Json{{"ok", false}, {"refused", "code"}, {"left", left}}));
  }
  Json right = attempt;
  right["code"] = *code;
  // The correct code no longer helps once the tries are used up.
  EXPECT_EQ(outcome_word(send(HttpMethod::Post, "/v1/sessions", right), 200), "spent");

  *now += testing::kFakeCodeWaitSeconds;
  EXPECT_EQ(outcome_word(send(HttpMethod::Post, "/v1/codes", Json{{"to", to}}), 204), "");
  // This is the second code, with its tries unused, so the refusal below can only come from its
  // age, one second past the lifetime.
  right["code"] = *fake.code_for(to);
  *now += testing::kFakeCodeLifetimeSeconds + 1;
  EXPECT_EQ(outcome_word(send(HttpMethod::Post, "/v1/sessions", right), 200), "late");
}

TEST_F(ProductServiceFakeTest, TheRightCodeOpensASessionOfTheAddresssOneAccount) {
  const SeededKey key(1);
  const std::string first = sign_in("ben@example.org", key);
  EXPECT_TRUE(is_made_of(first, "", 32, kLowerHex)) << first;
  const std::optional<std::string> account = fake.account_of("BEN@example.org");
  ASSERT_TRUE(account.has_value());
  EXPECT_TRUE(is_made_of(*account, "acc-", 12, kLowerHex)) << *account;

  fake.next_session_token("tok-chosen-0123456789");
  // A second device key signs in with the same address. It gets the prepared token but the same
  // account, because the address decides the account and not the device.
  EXPECT_EQ(sign_in("ben@example.org", SeededKey(40)), "tok-chosen-0123456789");
  EXPECT_EQ(fake.account_of("ben@example.org"), account);
  fake.next_account_id("acc-chosen");
  // The reverse case: a key already known from one account signs in with a new address and gets a
  // separate account.
  sign_in("cora@example.org", key);
  EXPECT_EQ(fake.account_of("cora@example.org"), "acc-chosen");

  // The first session is used on purpose, to show that the later sign-ins did not end it.
  const ServiceOutcome view = send(HttpMethod::Get, "/v1/account", std::nullopt, first);
  ASSERT_TRUE(view && view->status == 200);
  EXPECT_EQ((*view->body)["id"], *account);
  EXPECT_EQ((*view->body)["email_needed"], false);
  EXPECT_TRUE(is_made_of((*view->body)["number"].get<std::string>(), "", 6, kDigits));
  EXPECT_EQ((*view->body)["contacts"], Json::parse(R"([{"kind":"email","value":"ben@example.org"}])"));
  // Two keys signed in to this account. The sign-in for the other address used the first key again
  // but adds nothing here. Devices are listed in the order they came, and "this" marks the one
  // whose session is asking.
  ASSERT_EQ((*view->body)["devices"].size(), 2u);
  EXPECT_EQ((*view->body)["devices"][0]["name"], "Linux");
  EXPECT_EQ((*view->body)["devices"][0]["this"], true);
  EXPECT_EQ((*view->body)["devices"][1]["this"], false);
  EXPECT_EQ((*view->body)["locale"], "en");
}

TEST_F(ProductServiceFakeTest, EveryBearerRequestNeedsALiveSessionDeviceAndAccount) {
  const SeededKey key(1);
  const auto view_word = [&](const std::string& token) {
    return outcome_word(send(HttpMethod::Get, "/v1/account", std::nullopt, token), 200);
  };
  // An unknown token and a missing one get the same word.
  EXPECT_EQ(view_word("tok-never-handed-out"), "session");
  EXPECT_EQ(outcome_word(send(HttpMethod::Get, "/v1/account"), 200), "session");

  std::string token = sign_in("dan@example.org", key);
  const std::string account = *fake.account_of("dan@example.org");
  EXPECT_EQ(view_word(token), "");
  EXPECT_EQ(outcome_word(send(HttpMethod::Put, "/v1/account/locale", Json{{"locale", "pt-PT"}}, token), 204), "");
  EXPECT_EQ((*send(HttpMethod::Get, "/v1/account", std::nullopt, token)->body)["locale"], "pt-PT");
  fake.end_sessions(account);
  EXPECT_EQ(view_word(token), "session");

  // Each cause needs a new sign-in, since the step before it has made the last token useless. The
  // device key stays the same throughout, so a key that was let go can be registered again.
  token = sign_in("dan@example.org", key);
  fake.let_go_device(account);
  EXPECT_EQ(view_word(token), "device_let_go");
  // Even signing out is answered with the refusal for a device that was let go, and the client's
  // helper has to recognise that as being signed out.
  EXPECT_TRUE(is_signed_out_reply(send(HttpMethod::Delete, "/v1/sessions", std::nullopt, token)));

  token = sign_in("dan@example.org", key);
  fake.close_account(account);
  EXPECT_EQ(view_word(token), "closed");
  // A closed account cannot be deleted through its old session either.
  EXPECT_EQ(outcome_word(send(HttpMethod::Delete, "/v1/account", std::nullopt, token), 204), "closed");

  // This request carries neither version header nor token. Getting 426 and not "session" shows
  // that the version is checked first.
  const auto [status, body] = bare_get("/v1/account");
  EXPECT_EQ(status, 426);
  EXPECT_EQ(body, Json::parse(R"({"error":"old"})"));
}

TEST_F(ProductServiceFakeTest, SigningOutAndDeletingEndTheSessionAndTheAccount) {
  const SeededKey key(1);
  std::string token = sign_in("eve@example.org", key);
  EXPECT_EQ(outcome_word(send(HttpMethod::Delete, "/v1/sessions", std::nullopt, token), 204), "");
  EXPECT_EQ(outcome_word(send(HttpMethod::Get, "/v1/account", std::nullopt, token), 200), "session");

  // Signing out ended only that one session; the address can sign in again for the deletion that
  // follows.
  token = sign_in("eve@example.org", key);
  const std::string account = *fake.account_of("eve@example.org");
  EXPECT_EQ(outcome_word(send(HttpMethod::Delete, "/v1/account", std::nullopt, token), 204), "");
  // After a deletion the old token reads as an unknown session, unlike after close_account, where
  // the word is "closed".
  EXPECT_EQ(outcome_word(send(HttpMethod::Get, "/v1/account", std::nullopt, token), 200), "session");
  EXPECT_EQ(fake.account_of("eve@example.org"), std::nullopt);
  sign_in("eve@example.org", key);
  // The address was freed by the deletion, so signing in again opens a new account and does not
  // bring the old one back.
  EXPECT_NE(fake.account_of("eve@example.org"), account);
}

TEST_F(ProductServiceFakeTest, AnAddressChangesWithItsOwnCodeUnlessAnotherAccountHoldsIt) {
  const SeededKey key(1);
  sign_in("taken@example.org", key);
  const std::string token = sign_in("fay@example.org", key);
  const std::string account = *fake.account_of("fay@example.org");
  const auto email_word = [&](std::string path, Json body, std::uint16_t success) {
    return outcome_word(send(HttpMethod::Post, std::move(path), std::move(body), token), success);
  };
  // The address is held in lower case by the other account, so the capital letter does not get it
  // through.
  EXPECT_EQ(email_word("/v1/account/email", {{"to", "Taken@example.org"}}, 204), "email_taken");
  // An address with nothing before the "@" is not a contact.
  EXPECT_EQ(email_word("/v1/account/email", {{"to", "@example.org"}}, 204), "contact");
  EXPECT_EQ(email_word("/v1/account/email", {{"to", "fay.new@example.org"}}, 204), "");
  const std::string code = *fake.code_for("fay.new@example.org");
  const std::string wrong = code == "000000" ? "111111" : "000000";
  const ServiceOutcome refused =
      send(HttpMethod::Post, "/v1/account/email/confirm", Json{{"to", "fay.new@example.org"}, {"code", wrong}}, token);
  // A wrong code costs one of the five tries and leaves the address as it was, which the next line
  // checks.
  EXPECT_EQ(build_refusal_answer(refused), Json::parse(R"({"ok":false,"refused":"code","left":4})"));
  EXPECT_EQ(fake.account_of("fay@example.org"), account);

  const ServiceOutcome confirmed =
      send(HttpMethod::Post, "/v1/account/email/confirm", Json{{"to", "fay.new@example.org"}, {"code", code}}, token);
  ASSERT_TRUE(confirmed && confirmed->status == 200);
  // A confirmed change answers 200 with an empty object, whereas asking for the code answers 204.
  EXPECT_EQ(confirmed->body, Json::object());
  EXPECT_EQ(fake.account_of("fay.new@example.org"), account);
  // The address is moved, not added: the old one no longer leads to the account.
  EXPECT_EQ(fake.account_of("fay@example.org"), std::nullopt);
}

TEST_F(ProductServiceFakeTest, OnlyAFreshSignedProofOfTheKeyRegisteredForThatAccountPassesOnce) {
  const SeededKey gone_key(1);
  const SeededKey other_key(100);
  sign_in("gil@example.org", gone_key);
  sign_in("hal@example.org", other_key);
  const std::string account = *fake.account_of("gil@example.org");
  const std::string other = *fake.account_of("hal@example.org");
  const auto gone = [&](const Json& proof) {
    return outcome_word(send(HttpMethod::Post, "/v1/devices/gone", proof), 204);
  };

  // The clock stands still for the rest of this test, so the ages below are exact.
  const std::int64_t at = now->load();
  // The order of these proofs matters: the refused ones come first and must leave the key
  // registered, or the valid one would fail too.
  EXPECT_EQ(gone(gone_key.proof(account, at - 600)),
            "proof");  // ten minutes old
  EXPECT_EQ(gone(other_key.proof(account, at)),
            "proof");  // another account's key
  // The body names the real account while the signature covers "acc-altered".
  EXPECT_EQ(gone(gone_key.proof(account, at, std::string("acc-altered"))),
            "proof");                                      // the account altered
  // An age of 299 seconds is accepted where 600 was not. Acceptance also removes the key from the
  // account.
  EXPECT_EQ(gone(gone_key.proof(account, at - 299)), "");  // valid
  // The time differs from the accepted proof, so this is a new and correct signature; it fails
  // because the key is no longer registered.
  EXPECT_EQ(gone(gone_key.proof(account, at)),
            "proof");  // replayed: the key is gone

  const std::vector<FakeGoneNotice> notices = fake.gone_notices();
  // Refused notices are recorded as well, in the order they were sent, so the valid one is at
  // index 3.
  ASSERT_EQ(notices.size(), 5u);
  EXPECT_EQ(notices[3], (FakeGoneNotice{account, gone_key.text, at - 299, true}));
  for (std::size_t i : {0u, 1u, 2u, 4u}) EXPECT_FALSE(notices[i].accepted) << i;
  // The other account's device is untouched.
  EXPECT_EQ(gone(other_key.proof(other, at)), "");

  const auto [status, listed] = bare_get("/fake/gone");
  EXPECT_EQ(status, 200);
  // The notice for the other account was sent after the copy above was taken, which makes six. The
  // endpoint lists only the account and whether the notice was accepted.
  ASSERT_EQ(listed.size(), 6u);
  EXPECT_EQ(listed[3], (Json{{"account", account}, {"accepted", true}}));
}

TEST_F(ProductServiceFakeTest, TheControlEndpointsAndTheProgramsLine) {
  EXPECT_EQ(outcome_word(send(HttpMethod::Post, "/v1/codes", Json{{"to", "ida+tag@example.org"}}), 204), "");
  // The query has to be percent-decoded, "%2B" to "+" and "%40" to "@", and then compared without
  // regard to case.
  const auto [status, body] = bare_get("/fake/code?to=IDA%2Btag%40example.org");
  EXPECT_EQ(status, 200);
  EXPECT_EQ(body, (Json{{"code", *fake.code_for("ida+tag@example.org")}}));
  EXPECT_EQ(bare_get("/fake/code?to=nobody%40example.org").first, 404);

  // The walk's way past the wait for a second code to the same address.
  EXPECT_EQ(outcome_word(send(HttpMethod::Post, "/v1/codes", Json{{"to", "ida+tag@example.org"}}), 204), "wait");
  // The test's own counter is not touched here; the endpoint moves the fake's time. After 59 of
  // the 60 seconds the answer is still "wait", and one more second is enough, so the limit itself
  // counts as waited.
  EXPECT_EQ(bare_get("/fake/advance?seconds=59", HttpMethod::Post).first, 204);
  EXPECT_EQ(outcome_word(send(HttpMethod::Post, "/v1/codes", Json{{"to", "ida+tag@example.org"}}), 204), "wait");
  EXPECT_EQ(bare_get("/fake/advance?seconds=1", HttpMethod::Post).first, 204);
  EXPECT_EQ(outcome_word(send(HttpMethod::Post, "/v1/codes", Json{{"to", "ida+tag@example.org"}}), 204), "");
  // Time cannot be moved backwards through the endpoint.
  EXPECT_EQ(bare_get("/fake/advance?seconds=-5", HttpMethod::Post).first, 400);

  const std::string line = testing::fake_service_line(fake);
  const std::string expected_start = R"({"origin":")" + fake.origin() + R"(","publicKey":")";
  ASSERT_TRUE(line.starts_with(expected_start)) << line;
  EXPECT_TRUE(line.ends_with("\"}")) << line;
  // An unpadded base64 text of a 32-byte key has 43 characters.
  EXPECT_EQ(line.substr(expected_start.size(), 43), fake.settings().public_key);
  // After the key come only the closing quote and brace, so the line has no further field and no
  // newline.
  EXPECT_EQ(line.size(), expected_start.size() + 43 + 2);
  EXPECT_TRUE(fake.origin().starts_with("http://127.0.0.1:"));
  EXPECT_TRUE(is_service_public_key(fake.settings().public_key));
  EXPECT_TRUE(fake.settings().plain_loopback);
}

TEST_F(ProductServiceFakeTest, NotebookCommandsRunOverTheAccountsOwnStoreUnlessTheServiceIsOffline) {
  const SeededKey key(1);
  const auto notebook = [&](std::string name, Json args, const std::string& token) {
    return send(HttpMethod::Post, "/v1/notebook/" + std::move(name), std::move(args), token);
  };
  // The session is checked for notebook commands as for account requests.
  EXPECT_EQ(outcome_word(notebook("list_notebooks", Json::object(), "tok-never-handed-out"), 200), "session");
  const std::string token = sign_in("kim@example.org", key);
  const ServiceOutcome made = notebook("create_notebook", Json{{"commandId", "c1"}, {"title", "Up there"}}, token);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->status, 200);
  EXPECT_EQ((*made->body)["ok"], true);
  const ServiceOutcome listed = notebook("list_notebooks", Json::object(), token);
  ASSERT_TRUE(listed);
  EXPECT_EQ((*listed->body)["value"].size(), 1u);
  // The arguments are missing on purpose. A refusal by the command itself still comes with status
  // 200 and is told by "ok" in the body, unlike the refusals of the account requests.
  const ServiceOutcome refused = notebook("rename_notebook", Json::object(), token);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 200);
  EXPECT_EQ((*refused->body)["ok"], false);
  EXPECT_TRUE((*refused->body)["error"]["code"].is_string());
  EXPECT_TRUE((*refused->body)["error"]["message"].is_string());
  EXPECT_TRUE(std::filesystem::exists(fake.relay().account_folder(*fake.account_of("kim@example.org")) /
                                      "notebooks.sqlite3"));

  EXPECT_EQ(bare_get("/fake/offline?on=1", HttpMethod::Post).first, 204);
  // Offline means no outcome at all, not a refusal with a word. The control endpoints keep
  // answering, otherwise the walk could not switch the service back on.
  EXPECT_FALSE(notebook("list_notebooks", Json::object(), token));
  EXPECT_FALSE(send(HttpMethod::Post, "/v1/codes", Json{{"to", "kim@example.org"}}));
  EXPECT_EQ(bare_get("/fake/offline?on=0", HttpMethod::Post).first, 204);
  EXPECT_TRUE(notebook("list_notebooks", Json::object(), token));
}

TEST_F(ProductServiceFakeTest, AScriptedResponseAnswersBeforeTheFakesRules) {
  FakeResponse scripted;
  scripted.status = 503;
  scripted.chunks = {R"({"error":"busy"})"};
  fake.script(scripted);
  EXPECT_EQ(outcome_word(send(HttpMethod::Post, "/v1/codes", Json{{"to", "jo@example.org"}}), 204), "busy");
  // The script is used up by one request. The same request now succeeds and is not told to wait,
  // so the scripted answer did not count as a mailed code.
  EXPECT_EQ(outcome_word(send(HttpMethod::Post, "/v1/codes", Json{{"to", "jo@example.org"}}), 204), "");
}

// A store file of two notebooks and one photograph, as bytes.
std::string small_store_bytes(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / "small.sqlite3";
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // The counts here, two notebooks and one photograph, are the ones the finished upload has to
  // report.
  EXPECT_EQ(sqlite3_exec(db,
                         "CREATE TABLE notebooks(id TEXT); INSERT INTO notebooks VALUES('a'),('b');"
                         "CREATE TABLE image_assets(id TEXT, bytes BLOB); INSERT INTO image_assets "
                         "VALUES('p', zeroblob(5000));",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // The database is closed before the file is read, so the bytes are those of a finished store.
  sqlite3_close(db);
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ProductServiceFakeTest, AnUploadIsAssembledInOrderAndCheckedAtItsEnd) {
  const std::string token = sign_in("kim@example.org", SeededKey(3));
  const std::string account = *fake.account_of("kim@example.org");
  const testing::TempFolder folder;
  const std::string bytes = small_store_bytes(folder.path());
  // The second piece takes everything from `half` on, so an odd size loses no byte.
  const std::size_t half = bytes.size() / 2;
  const std::string id = "0f0e0d0c-0b0a-4908-8706-050403020100";
  const auto piece = [&](std::string_view upload, std::size_t offset, std::string part,
                         std::optional<std::string> session) {
    // The session is checked for presence before it is moved into the call below. The part goes
    // out as raw bytes, not as JSON.
    ServiceRequest request{HttpMethod::Post,
                           "/v1/notebook/upload/" + std::string(upload) + "?offset=" + std::to_string(offset),
                           std::nullopt, kServiceRequestTimeout, session.has_value()};
    return outcome_word(
        run_time.run(send_service_bytes(client, std::move(request), std::move(part), std::move(session))), 200);
  };
  const auto end = [&](std::string_view upload, std::string sha256, std::size_t size) {
    return send(HttpMethod::Post, "/v1/notebook/upload/" + std::string(upload) + "/end",
                Json{{"sha256", std::move(sha256)}, {"size", size}}, token);
  };

  EXPECT_EQ(piece(id, 0, bytes.substr(0, half), std::nullopt), "session");
  // Nothing is held yet, so the only offset that fits is 0.
  EXPECT_EQ(piece(id, half, bytes.substr(half), token), "offset");  // out of order
  EXPECT_EQ(piece(id, 0, bytes.substr(0, half), token), "");
  // Sending a piece again replaces it and does not append: the next piece still fits at `half`.
  EXPECT_EQ(piece(id, 0, bytes.substr(0, half), token), "");  // taken again
  EXPECT_EQ(piece(id, half, bytes.substr(half), token), "");
  EXPECT_EQ(piece("not-an-id", 0, "x", token), "upload");
  const ServiceOutcome accepted = end(id, core::sha256_hex(bytes), bytes.size());
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->status, 200);
  EXPECT_EQ(accepted->body, Json::parse(R"({"ok":true,"value":{"entered":2,"kept":0,"notebooks":2,"photographs":1,
                                          "verified":true}})"));
  ASSERT_TRUE(fake.account_store(account));
  // The store kept for the account has to equal the upload byte for byte.
  std::ifstream kept(*fake.account_store(account), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), bytes);
  const std::vector<testing::FakeCarryPiece> pieces = fake.carry_pieces();
  // Six pieces were sent and four are recorded. The first record is the one that came out of
  // order, so the piece without a session left none.
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0], (testing::FakeCarryPiece{id, half, bytes.size() - half}));

  // Spent once finished; a wrong size or digest is not whole.
  const Json refused_whole =
      Json::parse(R"({"ok":false,"error":{"code":"carry_whole","message":"The upload was not taken."}})");
  EXPECT_EQ(end(id, core::sha256_hex(bytes), bytes.size())->status, 404);
  // A spent id can be started again from offset 0, here with the whole file as one piece.
  EXPECT_EQ(piece(id, 0, bytes, token), "");
  // The digest is right and only the size is off by one, which is enough for a refusal.
  EXPECT_EQ(end(id, core::sha256_hex(bytes), bytes.size() + 1)->body, refused_whole);
  EXPECT_EQ(piece(id, 0, "not a store", token), "");
  // Digest and size (11 characters) both match here, so the refusal is about the content, which is
  // no store.
  EXPECT_EQ(end(id, core::sha256_hex("not a store"), 11)->body, refused_whole);
  // The four include the attempt that was answered with 404.
  EXPECT_EQ(fake.carry_finishes().size(), 4u);
  EXPECT_TRUE(fake.carry_finishes()[0].accepted);
  EXPECT_FALSE(fake.carry_finishes()[3].accepted);
}

}  // namespace
}  // namespace kelvra::app
