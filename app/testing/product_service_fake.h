#pragma once

// A stateful fake of the product's service over the loopback fake server:
// it mails six-digit codes (which tests read instead of a mailbox), opens
// sessions, keeps accounts with their contacts, locales and devices, and
// checks the proofs of devices that forgot an account with libsodium
// itself, independently of the program's own signing. Scripted responses
// (`script`) still answer first, one request each.
//
// The rules it keeps:
// - Every /v1/ request needs the header kelvra-version, else 426 "old".
// - POST /v1/codes {to}: an address with one "@", neither first nor last,
//   else 400 "contact"; a second code within 60 s is 429 "wait" with
//   `seconds`; else 6 random digits, 5 tries, 10 minutes, and 204.
// - POST /v1/sessions {to, code, device_key, device_name, locale?, zone?}:
//   a wrong code is 400 "code" with `left` 4 to 0, then "spent"; a code
//   older than 10 minutes is "late"; the right one answers 200 {session,
//   account, locale} and registers the key with the account of the address.
// - Every bearer request: no known session is 401 "session", a let-go
//   device 401 "device_let_go", a closed account 403 "closed".
// - POST /v1/devices/gone: 204 only for a key registered with that account,
//   `at` within 300 s of the clock, a signature that holds, used once (the
//   key is then unregistered); else 401 "proof". Every notice is recorded.
// - /v1/notebook/…: the account's notebook commands and events (see
//   fake_relay.h).
// - GET /fake/code?to=<address> answers {"code"} or 404; GET /fake/gone
//   answers [{"account", "accepted"}]; POST /fake/advance?seconds=N moves
//   the fake's clock on (a walk that asks the same address twice need not
//   sit out the wait); POST /fake/offline?on=1 (or 0) makes every /v1/
//   request find no service (or finds it again).
// - Help, lessons, scenes, recordings, voice clips, copies and readings:
//   see fake_teaching.h.
// - Live sessions, the desk and the listening WebSocket (/v1/live/…, and
//   the controls /fake/live/…): see fake_live.h.
// - Updates: the manifest, the package and their faults (see
//   fake_updates.h).
// - With `tls` the fake speaks HTTPS with a certificate no client trusts:
//   the settings then name an https origin, and nothing gets through.
// - POST /v1/notebook/upload/…: a carry-up's pieces and its end (see
//   fake_carry.h); an accepted store becomes the account's store.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/providers/service_settings.h"
#include "app/testing/fake_carry.h"
#include "app/testing/fake_http_server.h"
#include "app/testing/fake_updates.h"

namespace kelvra::app::testing {

class FakeLive;
class FakeRelay;

// How long after one code the same address waits for the next.
inline constexpr std::int64_t kFakeCodeWaitSeconds = 60;
// How long a mailed code is good for, and how many wrong tries it takes.
inline constexpr std::int64_t kFakeCodeLifetimeSeconds = 600;
inline constexpr int kFakeCodeTries = 5;
// How far a device proof's time may lie from the fake's clock.
inline constexpr std::int64_t kFakeProofWindowSeconds = 300;

struct FakeGoneNotice {
  std::string account;
  std::string device_key;
  std::int64_t at = 0;
  bool accepted = false;
  bool operator==(const FakeGoneNotice&) const = default;
};

class ProductServiceFake {
 public:
  explicit ProductServiceFake(FakeHttpServerOptions options = {});
  ~ProductServiceFake();
  ProductServiceFake(const ProductServiceFake&) = delete;
  ProductServiceFake& operator=(const ProductServiceFake&) = delete;

  // "http://127.0.0.1:PORT".
  std::string origin() const;
  // The origin, a valid public key of the fake's own, and plain loopback.
  ServiceSettings settings() const;

  // The code last mailed to the address (letter case ignored), while it is
  // kept; the account the address belongs to.
  std::optional<std::string> code_for(std::string_view to) const;
  std::optional<std::string> account_of(std::string_view to) const;
  std::vector<RecordedRequest> requests() const;
  std::vector<FakeGoneNotice> gone_notices() const;

  // The next request is answered with this response, whatever it asks.
  void script(FakeResponse response);
  // The session token, or the account id of the next new account, that the
  // next successful sign-in hands out in place of a random one.
  void next_session_token(std::string token);
  void next_account_id(std::string id);
  // The account's sessions are over (401 "session"), its devices are let go
  // (401 "device_let_go"), or it is closed (403 "closed").
  void end_sessions(std::string_view account);
  void let_go_device(std::string_view account);
  void close_account(std::string_view account);
  // A voice clip at "voice/book/clip.mp3"; the copy file of a carried store,
  // with the content-disposition it goes out with (none: no header).
  void put_voice_clip(std::string path, std::string bytes);
  void set_copy_file(std::string bytes, std::optional<std::string> disposition);
  // The account's store at the fake; none until one is set or carried up.
  std::optional<std::filesystem::path> account_store(std::string_view account) const;
  // Every carry-up piece and end received, in order.
  std::vector<FakeCarryPiece> carry_pieces() const;
  std::vector<FakeCarryFinish> carry_finishes() const;
  // The clock, in whole seconds since 1970, of codes, sessions and proofs.
  void set_clock(std::function<std::int64_t()> clock);
  // The account's notebook commands run over a copy of this store from now
  // on (see FakeRelay::set_account_store).
  void set_account_store(std::string_view account, const std::filesystem::path& database_file);
  // While offline every /v1/ request finds no service: the connection
  // closes unanswered.
  void set_offline(bool offline);
  // The notebook side's controls: its stores and its event streams.
  FakeRelay& relay();
  // The live side's controls: its sockets' messages and what they do.
  FakeLive& live();
  // The update side (see fake_updates.h): a package offered from now on,
  // the next fault, another offered version (none: nothing), a folder of
  // packages, and how many package requests carried a Range.
  void put_update(FakeUpdatePackage package);
  void set_update_fault(FakeUpdateFault fault);
  bool offer_update(std::optional<std::string> version);
  bool load_update_folder(const std::filesystem::path& folder);
  std::size_t update_range_requests() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  FakeHttpServer server_;  // stops before the state goes
  bool tls_ = false;
};

// The one line the fake program prints: {"origin":…,"publicKey":…}.
std::string fake_service_line(const ProductServiceFake& fake);

}  // namespace kelvra::app::testing
