#pragma once

// The product service fake's teaching side: help messages and counted help
// events, lesson answers, scenes and their voiced lines, heard recordings,
// voice clips, the copy of a carried store and the readings of rows and
// pages. The owner answers the version header and looks at the bearer
// first; it holds its lock while this answers, and around every change.
//
// The rules it keeps:
// - POST /v1/help {device, from, text}: 200 {"received": n}, n counting the
//   messages; POST /v1/visit: 204. Neither needs a session.
// - POST /v1/answers: 200 {"resposta", "request"}; POST
//   /v1/scenes/<name>/ask: 200 {"text", "again"}; POST /v1/scenes/say
//   {lines: [...]}: 200 {"sounds": one base64 sound per line, "kind"},
//   another `lines` 400 "lines". A session is not needed, but one sent must
//   be live.
// - POST /v1/heard (session): an empty body 422 "unheard", else 200
//   {"said": kFakeHeardText}.
// - GET /v1/voice/<voice>/<book>/<clip> (no session needed): the clip put
//   there, as audio/mpeg, else 404 "clip".
// - GET /v1/notebook/copy?photographs=yes|no (session): the copy file set,
//   with its content-disposition when one was given, else 404 "copy".
// - POST /v1/readings/row and /v1/readings/page (session): 200 with a
//   reading ({"latex", "confidence", "request"}; {"text", "lines",
//   "durationMs", "request"}).
// Request numbers count from 1, shared by lessons and readings.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/testing/fake_http_server.h"

namespace kelvra::app::testing {

inline constexpr std::string_view kFakeHeardText = "two plus two is four";
inline constexpr std::string_view kFakeLessonAnswer = "A half, $\\frac{1}{2}$, is one of two equal parts.";
inline constexpr std::string_view kFakeRowLatex = "x+1=2";
inline constexpr std::string_view kFakePageText = "2 + 2 = 4";

// Whether the request came with a bearer token, and the refusal of that
// token when it is not a live session's.
struct FakeCaller {
  bool sent_token = false;
  std::optional<FakeResponse> refused;
};

class FakeTeaching {
 public:
  // Whether `path` (without its query) is one of the routes above.
  static bool serves(std::string_view path);

  FakeResponse answer(const RecordedRequest& request, std::string_view path, const FakeCaller& caller);

  void put_voice_clip(std::string path, std::string bytes) { clips_[std::move(path)] = std::move(bytes); }
  void set_copy_file(std::string bytes, std::optional<std::string> disposition) {
    copy_ = std::move(bytes);
    copy_disposition_ = std::move(disposition);
  }

 private:
  std::map<std::string, std::string> clips_;  // by "voice/book/clip.mp3"
  std::optional<std::string> copy_;
  std::optional<std::string> copy_disposition_;
  std::int64_t messages_ = 0;
  std::int64_t next_request_ = 1;
  std::int64_t scene_rounds_ = 0;
};

}  // namespace kelvra::app::testing
