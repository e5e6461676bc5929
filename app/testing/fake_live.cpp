/*
 * Plays the live-session part of the product service in memory: HTTP requests create and change
 * sessions, turns, desks and tickets, while a listening WebSocket is scripted by a mode. A ticket
 * handed out by a listen request is what admit later consumes, and on_message then records each
 * message and shapes its reply by the current mode. The control paths and the direct accessors
 * read and set that same state. One non-recursive mutex guards it all, so no method may call
 * another locking method while holding it.
 */
#include "app/testing/fake_live.h"

#include <algorithm>
#include <utility>

#include "app/testing/fake_json_reply.h"
#include "core/json/member.h"
#include "core/text/decimal_integer.h"

namespace kelvra::app::testing {

namespace {

using Json = nlohmann::json;

constexpr std::string_view kFakeLiveSessions = "/v1/live/sessions";
constexpr std::string_view kFakeLiveDesk = "/v1/live/desk";
constexpr std::size_t kFakeLiveIdBytes = 16;     // 32 hex digits
constexpr std::size_t kFakeTicketBytes = 24;     // 48 hex digits
constexpr std::uint32_t kFakeWavRate = 8'000;    // samples a second, one byte each
constexpr std::uint32_t kFakeWavSamples = 800;   // a tenth of a second
constexpr std::size_t kFakeMaxFloodItems = 100'000;


FakeResponse live_refused(unsigned status, std::string_view error) { return fake_json_reply(status, {{"error", error}}); }

FakeResponse live_no_content() {
  FakeResponse response;
  response.status = 204;
  return response;
}

// Appends the lowest `bytes` bytes of the value, least significant first, as WAV headers need: 836
// (0x344) in 4 bytes becomes 44 03 00 00.
void put_le(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

std::string fake_silent_wav() {
  std::string wav = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: a 44-byte header plus 800 samples is 844, less
  // 8 is 836.
  put_le(wav, 36 + kFakeWavSamples, 4);
  wav += "WAVEfmt ";
  put_le(wav, 16, 4);            // the format chunk's size
  put_le(wav, 1, 2);             // PCM
  put_le(wav, 1, 2);             // one channel
  put_le(wav, kFakeWavRate, 4);  // samples a second
  // Equals the sample rate only because there is one channel of one byte a sample; change either
  // and this must change too.
  put_le(wav, kFakeWavRate, 4);  // bytes a second
  put_le(wav, 1, 2);             // bytes a sample
  put_le(wav, 8, 2);             // bits a sample
  wav += "data";
  // The data size is in bytes, here the same as the sample count. It is even, so no padding byte
  // has to follow the data.
  put_le(wav, kFakeWavSamples, 4);
  wav.append(kFakeWavSamples, static_cast<char>(0x80));  // silence in unsigned 8-bit samples
  return wav;
}

bool FakeLive::serves(std::string_view path) { return path.starts_with(kFakeLivePathPrefix); }

// The exact desk and sessions paths are matched first, then anything below a session id. `path`
// must come without its query, since it is compared whole; the query is read from request.target.
FakeResponse FakeLive::answer(const std::string& account, const RecordedRequest& request, std::string_view path,
                              const Json& body) {
  std::lock_guard lock(mutex_);
  const std::string& method = request.method;
  if (path == kFakeLiveDesk) {
    if (method == "GET") {
      const auto found = desks_.find(account);
      return fake_json_reply(200, {{"desk", found == desks_.end() ? Json(nullptr) : found->second}});
    }
    if (method == "PUT") {
      desks_[account] = body;
      return live_no_content();
    }
    return live_refused(405, "method");
  }
  if (path == kFakeLiveSessions) {
    if (method == "POST") {
      std::string id = fake_random_hex(kFakeLiveIdBytes);
      // The start number grows by one for each session of any account. It is the only record of
      // order, because the map is sorted by random id.
      sessions_[id] = Session{account, next_start_++, false, Json::array()};
      return fake_json_reply(200, {{"id", id}});
    }
    if (method == "GET") {
      const std::optional<std::string> before_text = fake_query_value(request.target, "before");
      // A `before` that does not read as a number counts as absent, so the whole list is returned
      // rather than an error.
      const std::optional<std::int64_t> before =
          before_text ? core::read_signed_decimal_int64(*before_text) : std::nullopt;
      Json list = Json::array();
      for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
        const Session& session = it->second;
        // The bound itself is left out: before=3 lists the sessions started at 1 and 2.
        if (session.account != account || (before && session.started >= *before)) continue;
        list.push_back({{"id", it->first},
                        {"seconds", 30 * session.turns.size()},  // a minute an exchange
                        {"ended", session.ended},
                        {"started", session.started}});
      }
      // Start numbers are unique, so the order is fully determined although std::sort is not
      // stable.
      std::sort(list.begin(), list.end(), [](const Json& a, const Json& b) { return a["started"] > b["started"]; });
      return fake_json_reply(200, {{"sessions", list}});
    }
    return live_refused(405, "method");
  }
  if (!path.starts_with(std::string(kFakeLiveSessions) + "/")) return live_refused(404, "path");
  std::string_view rest = path.substr(kFakeLiveSessions.size() + 1);
  // "ab/turns" splits into id "ab" and action "turns". Without a slash, find gives npos, the id
  // takes the whole rest and the action is empty.
  const std::size_t slash = rest.find('/');
  const std::string id(rest.substr(0, slash));
  const std::string_view action = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  const auto found = sessions_.find(id);
  // A session of another account gets the same answer as an unknown one, so a client cannot tell
  // the two apart.
  if (found == sessions_.end() || found->second.account != account) return live_refused(404, "live_session");
  Session& session = found->second;
  if (action.empty() && method == "GET") {
    return fake_json_reply(200, {{"id", id}, {"ended", session.ended}, {"turns", session.turns}});
  }
  if (action.empty() && method == "DELETE") {
    // This leaves `session` dangling, so nothing may touch it afterwards.
    sessions_.erase(found);
    return live_no_content();
  }
  // The method is checked before the action, so a GET of an unknown action is 405, not 404.
  if (method != "POST") return live_refused(405, "method");
  if (action == "end") {
    // Ending twice is harmless and answers 204 again; of the actions below, only a new turn is
    // refused for it.
    session.ended = true;
    return live_no_content();
  }
  if (action == "turns") {
    if (session.ended) return live_refused(409, "ended");
    // The student's turn as it was heard, and the tutor's, each by who said it.
    const std::string number = std::to_string(session.turns.size() / 2 + 1);
    const Json said = body.is_object() && body.contains("said") && body["said"].is_string() ? body["said"] : Json("");
    const Json person = {{"by", "person"}, {"id", number + "-person"}, {"said", said}};
    // "parts" must equal the number of "spoken" texts.
    Json kelvra = {{"by", "kelvra"},
                         {"id", number},
                         {"text", kFakeLiveReplyText},
                         {"parts", 2},
                         {"spoken", Json::array({"If x is 3, then x squared is 9.",
                                                 "Squaring multiplies a number by itself."})}};
    // A tutor who looks at what she is shown: she offers the first lesson
    // she may offer, and speaks of the first wrong line in view.
    const Json* offered = body.is_object() ? core::json_member(body, "offered") : nullptr;
    // Cards of another shape or with another kind of ref are passed over, and "cards" is left out
    // entirely when none fits.
    if (offered != nullptr && offered->is_array()) {
      for (const Json& card : *offered) {
        const Json* ref = card.is_object() ? core::json_member(card, "ref") : nullptr;
        if (ref != nullptr && ref->is_string() && ref->get<std::string>().starts_with("lesson:")) {
          kelvra["cards"] = Json::array({card});
          break;
        }
      }
    }
    const Json* view = body.is_object() ? core::json_member(body, "view") : nullptr;
    const Json* lines = view != nullptr && view->is_object() ? core::json_member(*view, "lines") : nullptr;
    const Json* tab = view != nullptr && view->is_object() ? core::json_member(*view, "tab") : nullptr;
    // Without a text "tab" no line is looked at, since "about" needs both the tab and the line.
    if (lines != nullptr && lines->is_array() && tab != nullptr && tab->is_string()) {
      for (const Json& line : *lines) {
        const Json* mark = line.is_object() ? core::json_member(line, "mark") : nullptr;
        if (mark != nullptr && *mark == "wrong") {
          kelvra["about"] = {{"tab", *tab}, {"line", core::json_member_or_null(line, "line")}};
          break;
        }
      }
    }
    // Both turns are added together and only here, which keeps the count even; the exchange number
    // and the listed seconds rely on that.
    session.turns.push_back(person);
    session.turns.push_back(kelvra);
    return fake_json_reply(200, {{"quiet", false}, {"person", person}, {"kelvra", kelvra}});
  }
  if (action == "voice") {
    FakeResponse voice;
    voice.headers = {{"Content-Type", "audio/wav"}};
    voice.chunks = {fake_silent_wav()};
    return voice;
  }
  if (action == "heard") {
    // The raw request body is tested, not the parsed `body`, because a recording is not JSON.
    if (request.body.empty()) return live_refused(422, "unheard");
    return fake_json_reply(200, {{"said", kFakeLiveSaid}});
  }
  if (action == "listen") {
    std::string ticket = fake_random_hex(kFakeTicketBytes);
    // The ticket is bound to this session's id. Asking again adds another ticket and leaves
    // earlier ones usable.
    tickets_[ticket] = Ticket{id};
    return fake_json_reply(200, {{"ticket", ticket}});
  }
  return live_refused(404, "path");
}

// An unmatched path, or a known one with the wrong method, gives nullopt, leaving the answer to
// the caller.
std::optional<FakeResponse> FakeLive::control(std::string_view method, std::string_view path,
                                              std::string_view target) {
  std::lock_guard lock(mutex_);
  if (method == "GET" && path == "/fake/live/heard-packets") return fake_json_reply(200, {{"count", packets_}});
  if (method == "GET" && path == "/fake/live/messages") {
    Json list = Json::array();
    for (const FakeSocketMessage& message : messages_) {
      // Binary bytes are given as a length because dump() throws on a string that is not valid
      // UTF-8.
      list.push_back({{"text", message.text},
                      {"bytes", message.text ? Json(message.bytes) : Json(message.bytes.size())}});
    }
    return fake_json_reply(200, list);
  }
  if (method == "POST" && path == "/fake/live/socket") {
    const std::optional<std::string> mode = fake_query_value(target, "mode");
    const std::optional<std::string> items = fake_query_value(target, "items");
    // -1: no count of items that a flood may send.
    const std::int64_t count = items ? core::read_signed_decimal_int64(*items).value_or(-1) : -1;
    if (mode == "answer") {
      mode_ = FakeSocketMode::Answer;
    } else if (mode == "close") {
      mode_ = FakeSocketMode::Close;
    } else if (mode == "stall") {
      mode_ = FakeSocketMode::Stall;
    } else if (mode == "flood" && count >= 0 && static_cast<std::size_t>(count) <= kFakeMaxFloodItems) {
      mode_ = FakeSocketMode::Flood;
      flood_items_ = static_cast<std::size_t>(count);
    } else {
      return live_refused(400, "mode");
    }
    return live_no_content();
  }
  return std::nullopt;
}

// Returning nullopt lets the socket in; a response turns the upgrade down.
std::optional<FakeResponse> FakeLive::admit(const RecordedRequest& upgrade) {
  std::lock_guard lock(mutex_);
  const std::string_view target = upgrade.target;
  const std::string_view path = target.substr(0, target.find('?'));
  const std::string prefix = std::string(kFakeLiveSessions) + "/";
  constexpr std::string_view kListenEnd = "/listen";
  if (!path.starts_with(prefix) || !path.ends_with(kListenEnd)) return live_refused(404, "path");
  // What lies between prefix and ending is the id: "/v1/live/sessions/ab/listen" has 27
  // characters, and 27 - 18 - 7 leaves the 2 of "ab".
  const std::string session(path.substr(prefix.size(), path.size() - prefix.size() - kListenEnd.size()));
  const std::optional<std::string> ticket = fake_query_value(target, "ticket");
  const auto found = ticket ? tickets_.find(*ticket) : tickets_.end();
  if (found == tickets_.end() || found->second.session != session) return live_refused(401, "ticket");
  // Erasing under the same lock as the lookup makes the ticket single-use even for two upgrades at
  // once. An attempt with the wrong session returns earlier and does not spend it.
  tickets_.erase(found);
  return std::nullopt;
}

// The message is recorded and counted before the mode is applied, so tests see it even when the
// socket closes or stalls. A text other than the exact "done" message gets no words of its own.
FakeSocketReply FakeLive::on_message(const FakeSocketMessage& message) {
  std::lock_guard lock(mutex_);
  messages_.push_back(message);
  FakeSocketReply reply;
  if (!message.text) {
    // Counted before the text is made, so the first piece is answered "heard 1 pieces". The count
    // runs on across sockets.
    ++packets_;
    reply.texts.push_back(Json{{"words", "heard " + std::to_string(packets_) + " pieces"}}.dump());
  } else if (message.bytes == R"({"type":"done"})") {
    reply.texts.push_back(Json{{"end", true}, {"words", kFakeLiveWords}}.dump());
  }
  switch (mode_) {
    case FakeSocketMode::Answer:
      break;
    case FakeSocketMode::Close:
      reply.close = true;
      break;
    case FakeSocketMode::Stall:
      // Drops the answer built above, so a stalled socket sends nothing for this message.
      reply.texts.clear();
      reply.stall = true;
      break;
    case FakeSocketMode::Flood:
      // Added after the normal answer, on every message: with 2 items, "flood 1" and "flood 2"
      // follow it.
      for (std::size_t item = 1; item <= flood_items_; ++item) {
        reply.texts.push_back(Json{{"words", "flood " + std::to_string(item)}}.dump());
      }
      break;
  }
  return reply;
}

// Unlike the control path, this sets no upper bound on items and replaces the flood count whatever
// the mode.
void FakeLive::set_socket_mode(FakeSocketMode mode, std::size_t items) {
  std::lock_guard lock(mutex_);
  mode_ = mode;
  flood_items_ = items;
}

// Returns a copy, so the caller can read it while sockets go on adding messages.
std::vector<FakeSocketMessage> FakeLive::socket_messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::size_t FakeLive::heard_packets() const {
  std::lock_guard lock(mutex_);
  return packets_;
}

void FakeLive::on_socket_end() {
  {
    std::lock_guard lock(mutex_);
    ++ended_sockets_;
  }
  // Notified after the lock is released, so a woken waiter does not run straight into a held
  // mutex.
  socket_ended_.notify_all();
}

bool FakeLive::wait_for_ended_sockets(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The count is a total since construction, so sockets that ended before the call satisfy it at
  // once. The predicate also covers spurious wakes; false means the timeout passed first.
  return socket_ended_.wait_for(lock, timeout, [&] { return ended_sockets_ >= count; });
}

// Tells a desk never kept (nullopt) from one kept as JSON null, which the GET request answers
// alike.
std::optional<nlohmann::json> FakeLive::desk(std::string_view account) const {
  std::lock_guard lock(mutex_);
  const auto found = desks_.find(account);
  if (found == desks_.end()) return std::nullopt;
  return found->second;
}

}  // namespace kelvra::app::testing
