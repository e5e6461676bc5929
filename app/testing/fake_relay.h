#pragma once

// The notebook side of the product service's fake: each account's store,
// answered by a real notebook service over it, and each account's stream of
// notebook events.
//
// - POST /v1/notebook/<name> with the command's arguments as its body runs
//   the command on the account's store (made empty at the first command,
//   or the one handed over by set_account_store) and answers 200 with the
//   envelope {"ok": true, "value"} or {"ok": false, "error": {"code",
//   "message", "until"?}}.
// - GET /v1/notebook/events answers a server-sent event stream that stays
//   open: every event of the account's notebook service goes to its open
//   streams as one "data:" line, and a comment goes out whenever a stream
//   has been quiet for the comment interval.
//
// - A photographed page is read as the service reads it, with the
//   service's own page-reading keys: by the page reader set with
//   set_page_reader, else by none (`extract_pages` then refuses it with
//   image_recognition_unavailable, as a service without a reader would).
//
// The product service's fake checks the session first and hands the rest
// here; tests reach the controls through ProductServiceFake::relay().

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "app/testing/fake_http_server.h"

namespace kelvra::app::testing {

inline constexpr std::string_view kFakeNotebookPathPrefix = "/v1/notebook/";
// What the service sends down a quiet stream, and how often.
inline constexpr std::chrono::milliseconds kFakeEventCommentInterval{15'000};
inline constexpr std::string_view kFakeEventComment = ": keep-alive\n\n";
// The service's own page-reading keys, never a device's.
inline constexpr std::string_view kFakeServiceMathpixId = "fake-service-mathpix";
inline constexpr std::string_view kFakeServiceMathpixKey = "fake-service-mathpix-key";

class FakeRelay {
 public:
  FakeRelay();
  ~FakeRelay();
  FakeRelay(const FakeRelay&) = delete;
  FakeRelay& operator=(const FakeRelay&) = delete;

  // The answer to a request of the signed-in `account` whose path begins
  // with kFakeNotebookPathPrefix; `body` is the request's body as JSON.
  FakeResponse answer(const std::string& account, const RecordedRequest& request, std::string_view path,
                      const nlohmann::json& body);

  // The account's store becomes a copy of this database file (closed, with
  // no log beside it); the account's commands then run over it.
  void set_account_store(std::string_view account, const std::filesystem::path& database_file);
  // The accounts' notebook services made from now on read photographed
  // pages at this loopback origin (a fake of the page reader), with the
  // service's own keys.
  void set_page_reader(std::string origin);
  // The folder of the account's store.
  std::filesystem::path account_folder(std::string_view account) const;

  // Sent to each open stream of the account as they are.
  void send_event_bytes(std::string_view account, std::string bytes);
  // Open and later streams send nothing at all while silent, not even the
  // comment.
  void set_events_silent(bool silent);
  // Streams opened from now on send their comment this often.
  void set_comment_interval(std::chrono::milliseconds interval);
  // Ends every open stream; the connections close.
  void end_event_streams();
  // Waits at most `timeout` until `count` streams are open.
  bool wait_for_event_streams(std::size_t count, std::chrono::milliseconds timeout) const;
  std::size_t open_event_streams() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace kelvra::app::testing
