/*
 * Plays an account service over HTTP from maps held in memory, so that sign-in, sessions and
 * devices can be tried without a real one. A request that is not scripted reaches State::answer,
 * which holds one mutex throughout, sorts the request by path and hands it to a handler here or to
 * the relay, teaching, live, updates or carry part. Sign-in needs a mailed code first; it then
 * yields a token that leads through sessions to an account and one of its devices. The public
 * methods read or change that same state from the test's side.
 */
#include "app/testing/product_service_fake.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/testing/fake_carry.h"
#include "app/testing/fake_json_reply.h"
#include "app/testing/fake_live.h"
#include "app/testing/fake_relay.h"
#include "app/testing/fake_teaching.h"
#include "app/testing/fake_updates.h"
#include "app/testing/temp_folder.h"
#include "core/json/parse.h"
#include "core/text/decimal_integer.h"

namespace kelvra::app::testing {

namespace {

// First line of the message a device signs when it forgets an account. The signer must use exactly
// these bytes, the newline included, or the signature will not verify.
constexpr std::string_view kGonePurpose = "kelvra-device-gone-v1\n";
constexpr std::size_t kKeyBytes = crypto_sign_PUBLICKEYBYTES;
constexpr std::size_t kSignatureBytes = crypto_sign_BYTES;
// Exclusive upper bound for the random draw, so codes run from 0 to 999999 and fit six digits once
// padded.
constexpr std::uint32_t kCodeRange = 1'000'000;
constexpr std::size_t kSessionTokenBytes = 16;  // 32 hex digits
constexpr std::size_t kAccountIdBytes = 6;      // 12 hex digits
constexpr std::size_t kDeviceIdBytes = 4;
// Account numbers count up from here: the first account made gets 100000, the second 100001.
constexpr int kFirstAccountNumber = 100'000;  // six digits
// A walk moves the clock by minutes; a day is far more than it needs.
constexpr std::int64_t kFakeMaxAdvanceSeconds = 86'400;

using Json = nlohmann::json;

// A code waiting to be used. Only wrong answers lower `left`, and `sent_at` comes from now(), so
// advancing the clock ages the code too.
struct FakeCode {
  std::string code;
  int left = kFakeCodeTries;
  std::int64_t sent_at = 0;
};

// A device signed in to an account. `key` keeps the base64 text as it was received, and devices
// are matched by comparing that text, not the decoded bytes. A let-go device stays in the list but
// its sessions are refused; an accepted gone notice removes the entry altogether.
struct FakeDevice {
  std::string id;
  std::string name;
  std::string key;
  std::int64_t seen = 0;
  bool let_go = false;
};

// `contact` must agree with the by_contact map, which leads from the address back to this
// account's id, so a change to one needs a change to the other.
struct FakeAccount {
  std::string id;
  std::string contact;
  std::string locale;
  std::int64_t created = 0;
  std::string number;
  std::vector<FakeDevice> devices;
  bool closed = false;
};

// Holds ids rather than pointers, since devices move when their vector grows or shrinks and
// accounts can be deleted. bearer looks both up afresh for every request it checks.
struct FakeSession {
  std::string account;
  std::string device;
};

std::int64_t system_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}


std::string url_safe_base64(const unsigned char* bytes, std::size_t size) {
  // The encoded length counts a terminating zero, which the resize below cuts off: 32 bytes need a
  // buffer of 44 and leave 43 characters.
  std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  text.resize(text.find('\0'));
  return text;
}

// The bytes of URL-safe base64 without padding, when they are exactly `size`.
std::optional<std::vector<unsigned char>> decode_base64(std::string_view text, std::size_t size) {
  std::vector<unsigned char> bytes(size);
  std::size_t length = 0;
  const char* end = nullptr;
  // The output buffer is exactly `size` bytes, so longer input fails in the call itself. Shorter
  // input is caught by the length. Because an end pointer is passed, decoding may stop early at a
  // foreign character without an error, so the end must also be compared with the end of the text.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      length != size || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return bytes;
}

std::string lower_case(std::string_view text) {
  std::string out(text);
  // The parameter is unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for bytes outside ASCII.
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// An address: one "@", neither first nor last; kept in lower case.
std::optional<std::string> fake_address(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  const std::size_t at = text.find('@');
  // "a@b" passes with `at` 1; "@b" fails at 0, "a@" fails because nothing follows, and "a@b@c"
  // fails on the second search. The npos test comes first, as the later ones need a real position.
  if (at == std::string::npos || at == 0 || at + 1 == text.size() || text.find('@', at + 1) != std::string::npos) {
    return std::nullopt;
  }
  return lower_case(text);
}

FakeResponse json_response(unsigned status, const Json& body) { return fake_json_reply(status, body); }

FakeResponse refusal(unsigned status, std::string_view error) { return json_response(status, {{"error", error}}); }

// No answer at all: the connection closes as soon as the request is read.
FakeResponse unreachable() {
  FakeResponse response;
  response.no_head = true;
  response.close_after = 0;
  return response;
}

FakeResponse no_content() {
  FakeResponse response;
  response.status = 204;
  return response;
}

// Gives null both for a missing key and for a body that is not an object, so handlers need only
// test the type of what they get and never the body itself.
Json member(const Json& body, std::string_view key) {
  if (!body.is_object()) return nullptr;
  const auto found = body.find(key);
  return found == body.end() ? Json(nullptr) : *found;
}

}  // namespace

// All that outlives a single request. The mutex is not recursive: answer takes it once, and the
// handlers below run with it held, so none of them may lock it again or call a public method that
// does.
struct ProductServiceFake::State {
  mutable std::mutex mutex;
  std::function<std::int64_t()> clock = system_seconds;
  std::string public_key;
  std::map<std::string, FakeCode> codes;          // by address
  // Kept apart from the codes because a used code is erased at once, while the wait before the
  // next mail to that address still has to run out.
  std::map<std::string, std::int64_t> last_sent;  // by address
  std::map<std::string, FakeAccount> accounts;    // by id
  std::map<std::string, std::string> by_contact;  // address → id
  std::map<std::string, FakeSession> sessions;    // by token
  std::vector<FakeGoneNotice> gone;
  // One-shot presets for the next sign-in: each is cleared once it has been handed out, after
  // which random values return.
  std::optional<std::string> next_token;
  std::optional<std::string> next_account;
  // Only ever grows, so the number of a deleted account is not given out again.
  int accounts_made = 0;
  std::int64_t advanced = 0;  // seconds added by /fake/advance
  bool offline = false;       // /v1/ requests find no service
  FakeRelay relay;
  FakeTeaching teaching;
  FakeLive live;
  FakeUpdates updates;
  // Must stay declared before `carry`, whose initializer takes its path; members are built in the
  // order of declaration.
  TempFolder uploads;  // the carry-ups being assembled
  FakeCarry carry{uploads.path()};

  // An accepted carry-up's store becomes the account's store at the fake.
  void keep_account_store(std::string_view account, const std::filesystem::path& database_file) {
    // Called back from carry.answer while answer holds the mutex, so it goes to the relay
    // directly. The uploaded file is removed only after the relay has been given it, and a failed
    // removal does not fail the request.
    relay.set_account_store(account, database_file);
    std::error_code ignored;
    std::filesystem::remove(database_file, ignored);
  }

  // The advance is added to whichever clock is set: with a clock at 1000 and 60 seconds advanced,
  // the result is 1060. Codes, waits, device times and proofs all use this, never the bare clock.
  std::int64_t now() const { return clock() + advanced; }

  // The order of the tests is part of the behaviour. Control paths come before the offline test,
  // so that POST /fake/offline?on=0 can still bring the service back, and the version test comes
  // before any handler can change state.
  FakeResponse answer(const RecordedRequest& request) {
    std::lock_guard lock(mutex);
    const std::string_view target = request.target;
    const std::string_view path = target.substr(0, target.find('?'));
    const std::string& method = request.method;
    if (path.starts_with(kFakeUpdatesControlPrefix)) {
      return updates.control(method, path, target);
    }
    if (path.starts_with("/fake/")) return control(method, path, target);
    if (!path.starts_with("/v1/")) return refusal(404, "path");
    if (offline) return unreachable();
    if (!request.header("kelvra-version")) return refusal(426, "old");
    Json body = nullptr;
    // An upload's pieces are bytes, not JSON.
    const bool piece = path.starts_with(kFakeUploadPath) && !path.ends_with("/end");
    if (!request.body.empty() && !piece) {
      // A body that does not parse leaves `body` null, and the handler then refuses it for the
      // field it misses: broken JSON sent to /v1/codes gives 400 "contact".
      if (auto parsed = core::parse_json_value(request.body)) body = std::move(*parsed);
    }
    // These three routes take no bearer: the first two lead up to a session, and a gone notice
    // carries a signature as its own proof.
    if (method == "POST" && path == "/v1/codes") return send_code(body);
    if (method == "POST" && path == "/v1/sessions") return sign_in(body);
    if (method == "POST" && path == "/v1/devices/gone") return device_gone(body);
    if (FakeLive::serves(path)) {
      FakeSession session;
      if (auto refused = bearer(request, session)) return *refused;
      return live.answer(session.account, request, path, body);
    }
    if (FakeUpdates::serves(path)) return updates.answer(request, path);
    if (FakeTeaching::serves(path)) {
      FakeSession session;
      // The session check is not enforced here. Teaching receives its verdict, empty for a good
      // session, along with whether an authorization header was sent at all, and can tell a caller
      // without a session from one with a bad one.
      return teaching.answer(request, path,
                             FakeCaller{request.header("authorization").has_value(), bearer(request, session)});
    }
    // Tested before the bearer, so that an unknown path is 404 even for a caller without a
    // session, instead of 401.
    const bool known_path = path == "/v1/sessions" || path == "/v1/account" || path == "/v1/account/locale" ||
                            path == "/v1/account/email" || path == "/v1/account/email/confirm" ||
                            path.starts_with(kFakeNotebookPathPrefix);
    if (!known_path) return refusal(404, "path");
    FakeSession session;
    if (auto refused = bearer(request, session)) return *refused;
    // Must come before the notebook test below, since upload paths lie under the notebook prefix
    // and would otherwise go to the relay.
    if (method == "POST" && path.starts_with(kFakeUploadPath)) {
      return carry.answer(
          session.account, target, request.body,
          [this](std::string_view id, const std::filesystem::path& file) { keep_account_store(id, file); });
    }
    if (path.starts_with(kFakeNotebookPathPrefix)) return relay.answer(session.account, request, path, body);
    // Cannot throw: bearer has just found this account, and the lock has been held since.
    FakeAccount& account = accounts.at(session.account);
    if (method == "DELETE" && path == "/v1/sessions") {
      sessions.erase(token_of(request));
      return no_content();
    }
    if (method == "GET" && path == "/v1/account") return account_view(account, session);
    if (method == "PUT" && path == "/v1/account/locale") return set_locale(account, body);
    if (method == "POST" && path == "/v1/account/email") return email(account, body);
    if (method == "POST" && path == "/v1/account/email/confirm") return email_confirm(account, body);
    if (method == "DELETE" && path == "/v1/account") return delete_account(account.id);
    return refusal(404, "path");
  }

  FakeResponse control(std::string_view method, std::string_view path, std::string_view target) {
    // The live side looks first; an empty result means the path is not one of its own and the
    // tests below go on.
    if (auto answered = live.control(method, path, target)) return *answered;
    if (method == "GET" && path == "/fake/code") {
      const std::optional<std::string> to = fake_query_value(target, "to");
      const auto found = to ? codes.find(lower_case(*to)) : codes.end();
      if (found == codes.end()) return refusal(404, "code");
      return json_response(200, {{"code", found->second.code}});
    }
    if (method == "GET" && path == "/fake/gone") {
      Json list = Json::array();
      for (const auto& notice : gone) list.push_back({{"account", notice.account}, {"accepted", notice.accepted}});
      return json_response(200, list);
    }
    if (method == "POST" && path == "/fake/advance") {
      const std::optional<std::string> text = fake_query_value(target, "seconds");
      const std::optional<std::int64_t> seconds = text ? core::read_signed_decimal_int64(*text) : std::nullopt;
      // The limit holds for one call, while calls add up: two advances of 60 move the clock by
      // 120. Missing text, text that is no number and negative values are all 400, so the clock
      // never goes back this way.
      if (!seconds || *seconds < 0 || *seconds > kFakeMaxAdvanceSeconds) return refusal(400, "seconds");
      advanced += *seconds;
      return no_content();
    }
    if (method == "POST" && path == "/fake/offline") {
      // Any value but "0" switches offline on, and so does leaving the parameter out, because an
      // empty optional differs from "0".
      offline = fake_query_value(target, "on") != "0";
      return no_content();
    }
    return refusal(404, "path");
  }

  // Mails a code to the address, unless one went there within the wait.
  std::optional<FakeResponse> mail_code(const std::string& address) {
    // With a code sent at 1000, a request at 1045 is refused with `seconds` 15, and one at 1060
    // goes through. A refusal changes nothing, so asking again does not lengthen the wait.
    const std::int64_t at = now();
    if (const auto last = last_sent.find(address);
        last != last_sent.end() && at - last->second < kFakeCodeWaitSeconds) {
      return json_response(429, {{"error", "wait"}, {"seconds", kFakeCodeWaitSeconds - (at - last->second)}});
    }
    std::array<char, 8> digits{};
    // The padding keeps leading zeros, so a draw of 42 becomes "000042". Six digits and the
    // terminating zero fit the eight characters.
    std::snprintf(digits.data(), digits.size(), "%06u", static_cast<unsigned>(randombytes_uniform(kCodeRange)));
    // Replaces an earlier code for the address, which stops working at once, and starts again with
    // the full number of tries.
    codes[address] = FakeCode{digits.data(), kFakeCodeTries, at};
    last_sent[address] = at;
    return std::nullopt;
  }

  // The code's verdict; none when it is the right one (then it is used up).
  std::optional<FakeResponse> check_code(const std::string& address, const Json& code) {
    const auto found = codes.find(address);
    if (found == codes.end()) return json_response(400, {{"error", "code"}, {"left", 0}});
    FakeCode& kept = found->second;
    // Age is tested before the tries, so an old code is "late" even when it is also spent. At
    // exactly 600 seconds it is still good.
    if (now() - kept.sent_at > kFakeCodeLifetimeSeconds) return refusal(400, "late");
    // A spent code stays in the map so that it can be told from one never sent. Even the right
    // digits are refused now, until a new code replaces it.
    if (kept.left == 0) return refusal(400, "spent");
    if (!code.is_string() || code.get_ref<const std::string&>() != kept.code) {
      // A code that is missing or not a string costs a try as well. The first wrong answer reports
      // 4 left and the fifth reports 0; the sixth gets "spent".
      --kept.left;
      return json_response(400, {{"error", "code"}, {"left", kept.left}});
    }
    codes.erase(found);
    return std::nullopt;
  }

  FakeResponse send_code(const Json& body) {
    const std::optional<std::string> address = fake_address(member(body, "to"));
    if (!address) return refusal(400, "contact");
    if (auto refused = mail_code(*address)) return *refused;
    return no_content();
  }

  FakeResponse sign_in(const Json& body) {
    const std::optional<std::string> address = fake_address(member(body, "to"));
    if (!address) return refusal(400, "contact");
    if (auto refused = check_code(*address, member(body, "code"))) return *refused;
    const Json key = member(body, "device_key");
    if (!key.is_string() || !decode_base64(key.get_ref<const std::string&>(), kKeyBytes)) {
      return refusal(400, "device_key");
    }
    const Json name = member(body, "device_name");
    const Json locale = member(body, "locale");
    std::string id;
    // A known address signs in to its existing account. The locale in the request counts only when
    // an account is made; later it changes through set_locale.
    if (const auto found = by_contact.find(*address); found != by_contact.end()) {
      id = found->second;
    } else {
      id = next_account.value_or("acc-" + fake_random_hex(kAccountIdBytes));
      // Cleared only in this branch, so a preset id waits through sign-ins to existing accounts
      // until a new one is made.
      next_account.reset();
      FakeAccount made{id,
                       *address,
                       locale.is_string() ? locale.get<std::string>() : "en",
                       now(),
                       std::to_string(kFirstAccountNumber + accounts_made++),
                       {},
                       false};
      accounts[id] = std::move(made);
      by_contact[*address] = id;
    }
    FakeAccount& account = accounts.at(id);
    const std::string key_text = key.get<std::string>();
    // The same key signing in again finds its old entry and keeps its device id, so repeated
    // sign-ins do not pile up devices.
    auto device = std::ranges::find(account.devices, key_text, &FakeDevice::key);
    if (device == account.devices.end()) {
      account.devices.push_back(FakeDevice{"dev-" + fake_random_hex(kDeviceIdBytes), "", key_text, 0, false});
      // The push may move the vector's storage, which makes the earlier iterator invalid, so it is
      // taken again from the new end.
      device = account.devices.end() - 1;
    }
    device->name = name.is_string() ? name.get<std::string>() : "";
    device->seen = now();
    // Signing in again takes a let-go device back. Sessions are tied to the device id, so older
    // sessions of this device that are still in the map work again too.
    device->let_go = false;
    std::string token = next_token.value_or(fake_random_hex(kSessionTokenBytes));
    next_token.reset();
    sessions[token] = FakeSession{id, device->id};
    return json_response(200, {{"session", token}, {"account", id}, {"locale", account.locale}});
  }

  // Returns an empty string when the header is absent or does not start with exactly "Bearer ";
  // bearer then looks that up like any other token.
  static std::string token_of(const RecordedRequest& request) {
    constexpr std::string_view kBearer = "Bearer ";
    const std::optional<std::string> header = request.header("authorization");
    if (!header || !header->starts_with(kBearer)) return {};
    return header->substr(kBearer.size());
  }

  // Returns the refusal, or nothing when the session is good; `session` is written only in that
  // second case. A closed account is reported before a let-go device, so closing an account whose
  // devices were let go gives 403, not 401.
  std::optional<FakeResponse> bearer(const RecordedRequest& request, FakeSession& session) const {
    const auto found = sessions.find(token_of(request));
    if (found == sessions.end() || !accounts.contains(found->second.account)) return refusal(401, "session");
    const FakeAccount& account = accounts.at(found->second.account);
    if (account.closed) return refusal(403, "closed");
    const auto device = std::ranges::find(account.devices, found->second.device, &FakeDevice::id);
    if (device == account.devices.end() || device->let_go) return refusal(401, "device_let_go");
    session = found->second;
    return std::nullopt;
  }

  FakeResponse account_view(FakeAccount& account, const FakeSession& session) {
    Json devices = Json::array();
    for (FakeDevice& device : account.devices) {
      // Reading the account counts as a sign of life for the asking device only; the others keep
      // the time they were last seen.
      if (device.id == session.device) device.seen = now();
      devices.push_back({{"id", device.id},
                         {"name", device.name},
                         {"seen", device.seen},
                         {"this", device.id == session.device},
                         {"let_go", device.let_go}});
    }
    return json_response(200, {{"id", account.id},
                               {"created", account.created},
                               {"email_needed", false},
                               {"number", account.number},
                               {"contacts", Json::array({{{"kind", "email"}, {"value", account.contact}}})},
                               {"devices", devices},
                               {"locale", account.locale}});
  }

  FakeResponse set_locale(FakeAccount& account, const Json& body) {
    const Json locale = member(body, "locale");
    if (!locale.is_string() || locale.get_ref<const std::string&>().empty()) return refusal(400, "locale");
    account.locale = locale.get<std::string>();
    return no_content();
  }

  // An address held by another account.
  bool taken(const FakeAccount& account, const std::string& address) const {
    const auto found = by_contact.find(address);
    // The account's own address does not count as taken, so confirming the address it already has
    // is allowed.
    return found != by_contact.end() && found->second != account.id;
  }

  FakeResponse email(const FakeAccount& account, const Json& body) {
    const std::optional<std::string> address = fake_address(member(body, "to"));
    if (!address) return refusal(400, "contact");
    // Comes before the mailing, so a refused address gets no code and starts no wait.
    if (taken(account, *address)) return refusal(409, "email_taken");
    if (auto refused = mail_code(*address)) return *refused;
    return no_content();
  }

  FakeResponse email_confirm(FakeAccount& account, const Json& body) {
    const std::optional<std::string> address = fake_address(member(body, "to"));
    if (!address) return refusal(400, "contact");
    // Asked again here because another account may have claimed the address since the code was
    // mailed. It comes before check_code so that this refusal leaves the code unused.
    if (taken(account, *address)) return refusal(409, "email_taken");
    if (auto refused = check_code(*address, member(body, "code"))) return *refused;
    // The old entry must go before the new one is written: when both addresses are the same, the
    // other order would erase the entry just made.
    by_contact.erase(account.contact);
    account.contact = *address;
    by_contact[*address] = account.id;
    return json_response(200, Json::object());
  }

  // Takes the id by value because the caller passes the id stored inside the account. A reference
  // would dangle after the erase, and the sweep of the sessions still needs it. The contact is
  // likewise read before the account goes. Wait times stay, so the address must still sit out its
  // 60 seconds.
  FakeResponse delete_account(std::string id) {
    by_contact.erase(accounts.at(id).contact);
    accounts.erase(id);
    std::erase_if(sessions, [&](const auto& entry) { return entry.second.account == id; });
    return no_content();
  }

  // The proof's own check, from the bytes the device signs.
  FakeResponse device_gone(const Json& body) {
    const Json account_id = member(body, "account");
    const Json key = member(body, "device_key");
    const Json at = member(body, "at");
    const Json proof = member(body, "proof");
    FakeGoneNotice notice;
    // Each usable field is copied before anything is judged, so that even a malformed notice is
    // recorded with what it did contain.
    if (account_id.is_string()) notice.account = account_id.get<std::string>();
    if (key.is_string()) notice.device_key = key.get<std::string>();
    if (at.is_number_integer()) notice.at = at.get<std::int64_t>();
    const bool well_formed = account_id.is_string() && key.is_string() && at.is_number_integer() && proof.is_string();
    FakeAccount* account = nullptr;
    std::vector<FakeDevice>::iterator device;
    if (well_formed) {
      if (auto found = accounts.find(notice.account); found != accounts.end()) {
        account = &found->second;
        device = std::ranges::find(account->devices, notice.device_key, &FakeDevice::key);
        // From here on a non-null `account` also means that `device` points at a real entry. The
        // uses of `device` below depend on this.
        if (device == account->devices.end()) account = nullptr;
      }
    }
    // The window reaches both ways and includes its ends: with the clock at 1000, a proof dated
    // 700 or 1300 is in time and one dated 699 is not.
    if (account != nullptr && std::abs(now() - notice.at) <= kFakeProofWindowSeconds) {
      const auto public_key = decode_base64(notice.device_key, kKeyBytes);
      const auto signature = decode_base64(proof.get_ref<const std::string&>(), kSignatureBytes);
      // After the purpose line come the account, the key as base64 text and the time in decimal,
      // each closed by a newline: for account "acc-1", key K and time 1000 that is "acc-1", "K"
      // and "1000" on their own lines. The signer must build the same bytes.
      const std::string message = std::string(kGonePurpose) + notice.account + "\n" + notice.device_key + "\n" +
                                  std::to_string(notice.at) + "\n";
      // The order guards the pointers: the signature is verified only when both the key and the
      // signature decoded to their full sizes.
      notice.accepted =
          public_key && signature &&
          crypto_sign_verify_detached(signature->data(), reinterpret_cast<const unsigned char*>(message.data()),
                                      message.size(), public_key->data()) == 0;
    }
    if (notice.accepted) {
      // Copied before the erase, which leaves `device` invalid, because the sessions of that
      // device are still to be found by its id.
      const std::string device_id = device->id;
      account->devices.erase(device);
      std::erase_if(sessions, [&](const auto& entry) { return entry.second.device == device_id; });
    }
    // Recorded only once the verdict is settled, so that the stored copy carries the right
    // `accepted`. Every failure then gets the same 401, whichever check it failed.
    gone.push_back(notice);
    if (!notice.accepted) return refusal(401, "proof");
    return no_content();
  }
};

ProductServiceFake::ProductServiceFake(FakeHttpServerOptions options)
    : state_(std::make_shared<State>()), server_(options), tls_(options.tls) {
  // Must come before the key pair is made. A result of 1 means libsodium was already initialized,
  // as with a second fake in one process, so only a negative result is a failure.
  if (sodium_init() < 0) std::abort();
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};
  crypto_sign_keypair(public_key.data(), secret_key.data());
  // Nothing here signs with the secret half, so it is wiped at once; only the public key is kept,
  // for the settings.
  sodium_memzero(secret_key.data(), secret_key.size());
  state_->public_key = url_safe_base64(public_key.data(), public_key.size());
  // The handlers hold shared ownership of the state instead of pointing at this object, so the
  // state lives as long as any of them does.
  server_.handle_unscripted([state = state_](const RecordedRequest& request) { return state->answer(request); });
  server_.record_no_bodies_under(kFakeUploadPath);
  // The listening socket: its ticket admits it, with no version header or
  // bearer of its own.
  server_.handle_sockets(FakeSocketHandler{
      .admit = [state = state_](const RecordedRequest& upgrade) -> std::optional<FakeResponse> {
        {
          // The lock covers only the offline flag and is released before the live side is called.
          // Socket callbacks thus reach `live` without this mutex, unlike its HTTP requests, which
          // arrive with it held.
          std::lock_guard lock(state->mutex);
          if (state->offline) return unreachable();
        }
        return state->live.admit(upgrade);
      },
      .on_message = [state = state_](const RecordedRequest&, const FakeSocketMessage& message) {
        return state->live.on_message(message);
      },
      .on_end = [state = state_](const RecordedRequest&) { state->live.on_socket_end(); }});
  // Done last because the URL is known only once the server exists.
  state_->updates.set_origin(server_.url());
}

ProductServiceFake::~ProductServiceFake() = default;

std::string ProductServiceFake::origin() const { return server_.url(); }

// The last field is true when the fake speaks plain HTTP and false with TLS.
ServiceSettings ProductServiceFake::settings() const { return ServiceSettings{origin(), state_->public_key, !tls_}; }

// Also returns a code that is late or spent, since one leaves the map only when it is used or
// replaced.
std::optional<std::string> ProductServiceFake::code_for(std::string_view to) const {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->codes.find(lower_case(to));
  if (found == state_->codes.end()) return std::nullopt;
  return found->second.code;
}

std::optional<std::string> ProductServiceFake::account_of(std::string_view to) const {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->by_contact.find(lower_case(to));
  if (found == state_->by_contact.end()) return std::nullopt;
  return found->second;
}

std::vector<RecordedRequest> ProductServiceFake::requests() const { return server_.requests(); }

std::vector<FakeGoneNotice> ProductServiceFake::gone_notices() const {
  std::lock_guard lock(state_->mutex);
  return state_->gone;
}

// Goes to the server's own queue. A request answered from there never reaches State::answer, so it
// changes no code, session or account.
void ProductServiceFake::script(FakeResponse response) { server_.respond(std::move(response)); }

void ProductServiceFake::next_session_token(std::string token) {
  std::lock_guard lock(state_->mutex);
  state_->next_token = std::move(token);
}

void ProductServiceFake::next_account_id(std::string id) {
  std::lock_guard lock(state_->mutex);
  state_->next_account = std::move(id);
}

// The devices stay registered, so signing in again with the same key gets the same device id back.
void ProductServiceFake::end_sessions(std::string_view account) {
  std::lock_guard lock(state_->mutex);
  std::erase_if(state_->sessions, [&](const auto& entry) { return entry.second.account == account; });
}

// Affects every device the account has now and leaves the sessions in place, which is why they
// fail as "device_let_go" and not as "session". An unknown account is ignored.
void ProductServiceFake::let_go_device(std::string_view account) {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->accounts.find(std::string(account));
  if (found == state_->accounts.end()) return;
  for (FakeDevice& device : found->second.devices) device.let_go = true;
}

// Nothing here opens the account again. Signing in still hands out a session, but requests that
// need it are refused with 403.
void ProductServiceFake::close_account(std::string_view account) {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->accounts.find(std::string(account));
  if (found != state_->accounts.end()) found->second.closed = true;
}

void ProductServiceFake::put_voice_clip(std::string path, std::string bytes) {
  std::lock_guard lock(state_->mutex);
  state_->teaching.put_voice_clip(std::move(path), std::move(bytes));
}

void ProductServiceFake::set_copy_file(std::string bytes, std::optional<std::string> disposition) {
  std::lock_guard lock(state_->mutex);
  state_->teaching.set_copy_file(std::move(bytes), std::move(disposition));
}

std::optional<std::filesystem::path> ProductServiceFake::account_store(std::string_view account) const {
  std::filesystem::path store = state_->relay.account_folder(account) / "notebooks.sqlite3";
  std::error_code missing;
  // The overload with an error code does not throw; a path that cannot be examined counts as no
  // store.
  if (!std::filesystem::exists(store, missing)) return std::nullopt;
  return store;
}

std::vector<FakeCarryPiece> ProductServiceFake::carry_pieces() const {
  std::lock_guard lock(state_->mutex);
  return state_->carry.pieces();
}

std::vector<FakeCarryFinish> ProductServiceFake::carry_finishes() const {
  std::lock_guard lock(state_->mutex);
  return state_->carry.finishes();
}

// The clock is called while the mutex is held, so it must not call the locking methods of this
// fake, or it would deadlock. Seconds already advanced stay added on top of the new clock.
void ProductServiceFake::set_clock(std::function<std::int64_t()> clock) {
  std::lock_guard lock(state_->mutex);
  state_->clock = std::move(clock);
}

void ProductServiceFake::set_account_store(std::string_view account, const std::filesystem::path& database_file) {
  state_->relay.set_account_store(account, database_file);
}

void ProductServiceFake::set_offline(bool offline) {
  std::lock_guard lock(state_->mutex);
  state_->offline = offline;
}

// The reference points into the state, so it must not be used after the fake is gone.
FakeRelay& ProductServiceFake::relay() { return state_->relay; }

FakeLive& ProductServiceFake::live() { return state_->live; }
void ProductServiceFake::put_update(FakeUpdatePackage package) {
  std::lock_guard lock(state_->mutex);
  state_->updates.put(std::move(package));
}

void ProductServiceFake::set_update_fault(FakeUpdateFault fault) {
  std::lock_guard lock(state_->mutex);
  state_->updates.set_fault(fault);
}

bool ProductServiceFake::offer_update(std::optional<std::string> version) {
  std::lock_guard lock(state_->mutex);
  return state_->updates.offer(std::move(version));
}

bool ProductServiceFake::load_update_folder(const std::filesystem::path& folder) {
  std::lock_guard lock(state_->mutex);
  return state_->updates.load_folder(folder);
}

std::size_t ProductServiceFake::update_range_requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->updates.range_requests();
}

std::string fake_service_line(const ProductServiceFake& fake) {
  const ServiceSettings settings = fake.settings();
  // The ordered variant writes the keys in the order given here, so the line always starts with
  // the origin.
  return nlohmann::ordered_json{{"origin", settings.origin}, {"publicKey", settings.public_key}}.dump();
}

std::string fake_random_hex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  // libsodium needs room for two digits per byte and a terminating zero, which is dropped
  // afterwards: 4 bytes take a buffer of 9 and return 8 digits. Zero bytes give an empty string.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  hex.pop_back();
  return hex;
}

}  // namespace kelvra::app::testing
