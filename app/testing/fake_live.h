#pragma once

// The product service fake's live sessions: sessions with their turns, the
// voice of a reply's parts, heard recordings, the account's desk, and the
// listening WebSocket with single-use tickets. The owner answers the
// version header and the bearer first (every /v1/live/ request needs a live
// session, else 401 "session" and the like); it holds its lock while this
// answers. The WebSocket upgrade carries no bearer: its ticket admits it.
//
// The rules it keeps (a session of another account is 404 "live_session"):
// - POST /v1/live/sessions: 200 {"id"}, 32 lower-case hexadecimal digits.
// - GET /v1/live/sessions[?before=N]: 200 {"sessions": [{"id", "seconds",
//   "ended", "started"}]}, newest first; with `before`, only those started
//   (a count from 1, shared by the fake's sessions) before N.
// - GET /v1/live/sessions/<id>: 200 {"id", "ended", "turns": [each turn
//   given, then its answer, as the turns answer them]}.
// - POST /v1/live/sessions/<id>/turns, any JSON body: 200 {"quiet": false,
//   "person": {"by": "person", "id", "said": the body's "said"}, "kelvra":
//   {"by": "kelvra", "id", "text", "parts": 2, "spoken": [two texts]}}; the
//   text holds a little mathematics ("$x^2$") for typesetting. Kelvra's
//   turn also holds "cards" [the body's first "offered" card whose ref
//   begins "lesson:"] when there is one, and "about" {"tab", "line"} for the
//   first line of the body's "view" marked "wrong". An ended session is 409
//   "ended".
// - POST /v1/live/sessions/<id>/voice {"part", "turn", "voice"}: 200, a
//   short silent WAV (audio/wav) that a browser plays.
// - POST /v1/live/sessions/<id>/heard, the recording's bytes: an empty body
//   422 "unheard", else 200 {"said": kFakeLiveSaid}.
// - POST /v1/live/sessions/<id>/end: 204; DELETE /v1/live/sessions/<id>:
//   204, the session is gone.
// - POST /v1/live/sessions/<id>/listen: 200 {"ticket"}, good for one socket.
// - GET /v1/live/desk: 200 {"desk"} (null until one is kept); PUT
//   /v1/live/desk, any JSON body: 204, kept as the account's desk.
// - The WebSocket GET /v1/live/sessions/<id>/listen?ticket=T: a ticket not
//   handed out for that session, or used before, is 401 "ticket". Each
//   binary message (a piece of the recording) is answered {"words": …}, the
//   words heard so far; the text {"type":"done"} is answered {"end": true,
//   "words": kFakeLiveWords}. Every message received is recorded.
// - GET /fake/live/heard-packets: 200 {"count"}, the binary messages
//   received by every socket; GET /fake/live/messages: 200 [{"text",
//   "bytes"}] of every message (bytes as their length for binary ones).
// - POST /fake/live/socket?mode=M[&items=N]: what every socket does after
//   each message from now on: "answer" (the rules above), "close" (the
//   closing handshake after the answer), "stall" (nothing more is read) or
//   "flood" (N items {"words": "flood K"} after the answer). 204.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/fake_http_server.h"

namespace kelvra::app::testing {

inline constexpr std::string_view kFakeLivePathPrefix = "/v1/live/";
inline constexpr std::string_view kFakeLiveSaid = "what is x squared";
inline constexpr std::string_view kFakeLiveWords = "what is x squared";
inline constexpr std::string_view kFakeLiveReplyText = "If $x = 3$, then $x^2 = 9$: squaring multiplies a number by itself.";

enum class FakeSocketMode { Answer, Close, Stall, Flood };

// The fake's short silent sound, a WAV file.
std::string fake_silent_wav();

class FakeLive {
 public:
  static bool serves(std::string_view path);

  FakeResponse answer(const std::string& account, const RecordedRequest& request, std::string_view path,
                      const nlohmann::json& body);
  // The /fake/live/ controls; none for another path.
  std::optional<FakeResponse> control(std::string_view method, std::string_view path, std::string_view target);

  // The listening socket.
  std::optional<FakeResponse> admit(const RecordedRequest& upgrade);
  FakeSocketReply on_message(const FakeSocketMessage& message);

  void set_socket_mode(FakeSocketMode mode, std::size_t items = 0);
  std::vector<FakeSocketMessage> socket_messages() const;
  std::size_t heard_packets() const;
  // A listening socket has ended; waits at most `timeout` until `count`
  // have, so a test waits for the end instead of for a while.
  void on_socket_end();
  bool wait_for_ended_sockets(std::size_t count, std::chrono::milliseconds timeout) const;
  std::optional<nlohmann::json> desk(std::string_view account) const;

 private:
  struct Session {
    std::string account;
    std::int64_t started = 0;
    bool ended = false;
    nlohmann::json turns = nlohmann::json::array();
  };
  struct Ticket {
    std::string session;
  };

  mutable std::mutex mutex_;
  mutable std::condition_variable socket_ended_;
  std::size_t ended_sockets_ = 0;
  std::map<std::string, Session, std::less<>> sessions_;
  std::map<std::string, Ticket, std::less<>> tickets_;
  std::map<std::string, nlohmann::json, std::less<>> desks_;
  std::vector<FakeSocketMessage> messages_;
  std::size_t packets_ = 0;
  std::int64_t next_start_ = 1;
  FakeSocketMode mode_ = FakeSocketMode::Answer;
  std::size_t flood_items_ = 0;
};

}  // namespace kelvra::app::testing
