/*
 * Finds a recorded clip by its three-part name, first in the media folder and then at the service,
 * and answers it as base64 with a media type. `fetch_voice_clip` checks the name before it turns
 * to either source, because the name goes into the service path unescaped. Whatever keeps the
 * folder from giving a clip, be it a missing file, a link, a file over the limit or a failed read,
 * is simply none and leads on to the service. Only when that has none too does the caller get an
 * error.
 */
#include "app/providers/voice_clips.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/document/ids.h"
#include "app/file_descriptor.h"
#include "app/providers/provider_transport.h"

namespace kelvra::app {

namespace {

constexpr std::size_t kClipPathSegments = 3;
constexpr std::string_view kMediaClipType = "audio/mpeg";
constexpr std::string_view kVoiceUnavailableCode = "voice_unavailable";

// Plain ranges instead of the C library's character tests, so the locale cannot let further
// letters in.
bool is_name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// One or more parts of name characters joined by single dots.
bool is_clip_segment(std::string_view segment) {
  // True while the current part has at least one character. A dot without one is refused, which
  // catches a leading dot and a double one: in "a..b" the first dot resets the flag and the second
  // fails. The final return refuses an empty segment and a trailing dot.
  bool part_begun = false;
  for (const char c : segment) {
    if (c == '.') {
      if (!part_begun) return false;
      part_begun = false;
    } else if (is_name_character(c)) {
      part_begun = true;
    } else {
      return false;
    }
  }
  return part_begun;
}

// Keeps empty segments, so "eve//x.mp3" gives "eve", "" and "x.mp3", and the empty one is refused
// later. The views point into the text behind `file`, which must outlive them.
std::vector<std::string_view> path_segments(std::string_view file) {
  std::vector<std::string_view> segments;
  while (true) {
    const std::size_t slash = file.find('/');
    segments.push_back(file.substr(0, slash));
    if (slash == std::string_view::npos) return segments;
    file.remove_prefix(slash + 1);
  }
}

AppError unavailable_error() {
  return new_app_error(kVoiceUnavailableCode, "The clip is not on this device, and could not be fetched.");
}

VoiceClip clip_answer(std::string_view bytes, std::optional<std::string_view> type) {
  VoiceClip clip{.base64 = base64_text(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())),
                 .type = std::nullopt};
  if (type) clip.type = std::string(*type);
  return clip;
}

// The whole regular file behind `fd`, when it holds at most the clip limit.
std::optional<std::string> read_whole_clip(int fd) {
  struct stat status {};
  // Asks the open descriptor and not the path, so the file that was checked is the file that is
  // read. The size is tested before the buffer is allocated.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  if (status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) > kMaxVoiceClipBytes) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t read = 0;
  while (read < bytes.size()) {
    const ssize_t step = ::read(fd, bytes.data() + read, bytes.size() - read);
    if (step < 0 && errno == EINTR) continue;
    // Zero here means that the file became shorter after its size was taken; a partial clip is not
    // returned.
    if (step <= 0) return std::nullopt;
    read += static_cast<std::size_t>(step);
  }
  return bytes;
}

// Holds references to its arguments across its waits, so the caller has to keep them alive until
// the task is done.
Task<std::optional<VoiceClip>> fetch_service_clip(const VoiceClipSources& sources, std::string_view file,
                                                  const std::optional<std::string>& hash) {
  std::string path = std::string(kVoicePathPrefix) + std::string(file);
  // A malformed hash is left out and the clip is still asked for. The check leaves only
  // hexadecimal digits, so nothing in the query needs escaping.
  if (hash && is_recording_hash(*hash)) path += "?hash=" + *hash;
  ServiceRequest request{.method = HttpMethod::Get,
                         .path = std::move(path),
                         .body = std::nullopt,
                         .timeout = kVoiceFetchTimeout,
                         .with_session = true,
                         .bytes = std::nullopt,
                         .reply_limit = kVoiceReplyLimit};
  std::shared_ptr<const AccountClient> client = sources.client;
  std::optional<std::string> session = account_snapshot_state(sources.account).session_token;
  auto fetched = co_await fetch_response_body(std::move(client), std::move(request), std::move(session), {});
  // An answer with an error status has a body too, which must not pass for a clip.
  if (!fetched || !is_success_status(static_cast<std::uint16_t>(fetched->head.status))) co_return std::nullopt;
  auto body = co_await read_provider_body(fetched->exchange, kVoiceReplyLimit);
  if (!body) co_return std::nullopt;
  std::optional<std::string_view> type = fetched->head.header("content-type");
  // A content type that is not a media type costs only the type: the clip is still answered,
  // without one.
  if (type && !is_media_type(*type)) type.reset();
  co_return clip_answer(*body, type);
}

}  // namespace

// Built on the first call and shared by later ones. An absent type leaves its key out of the JSON.
const core::JsonRecord<VoiceClip>& json_record(core::JsonType<VoiceClip>) {
  static const core::JsonRecord<VoiceClip> record(
      "VoiceClip", core::JsonUnknownKeys::Refuse,
      {core::json_field<&VoiceClip::base64>("base64"),
       core::json_field<&VoiceClip::type>("type", core::kJsonLeftOutWhenAbsent)});
  return record;
}

bool is_voice_clip_path(std::string_view file) {
  const std::vector<std::string_view> segments = path_segments(file);
  if (segments.size() != kClipPathSegments) return false;
  for (const std::string_view segment : segments) {
    if (!is_clip_segment(segment)) return false;
  }
  const std::string_view clip = segments.back();
  // The ending is matched by case, so "x.MP3" is not a clip. The size test asks for something
  // before the ending.
  return clip.size() > kVoiceClipEnding.size() && clip.ends_with(kVoiceClipEnding);
}

bool is_recording_hash(std::string_view hash) {
  if (hash.size() != kRecordingHashDigits) return false;
  for (const char c : hash) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

std::optional<std::string> read_media_clip(const std::filesystem::path& media_folder, std::string_view file) {
  if (!is_voice_clip_path(file)) return std::nullopt;
  std::optional<FileDescriptor> folder;
  // Opened without O_NOFOLLOW, so the media folder itself may be a link; the segments below it may
  // not.
  folder.emplace(::open(media_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder->get() < 0) return std::nullopt;
  const std::vector<std::string_view> segments = path_segments(file);
  // Stops before the last segment, which is opened as a file below. For "eve/viii/viii.1.mp3" the
  // loop opens "eve" and then "viii".
  for (std::size_t at = 0; at + 1 < segments.size(); ++at) {
    const std::string name(segments[at]);
    // O_NOFOLLOW speaks only for the last part of a path, hence one name at a time. The result
    // goes into a variable first because `emplace` closes the old folder, which this call still
    // needs.
    const int below = ::openat(folder->get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    folder.emplace(below);  // the folder above is closed
    if (folder->get() < 0) return std::nullopt;
  }
  const std::string name(segments.back());
  // Opening a pipe that has no writer would block without O_NONBLOCK. With it the open returns,
  // and the regular-file check then refuses the pipe.
  const FileDescriptor clip(::openat(folder->get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (clip.get() < 0) return std::nullopt;
  return read_whole_clip(clip.get());
}

// Takes its arguments by value, so the coroutine owns them while `fetch_service_clip` works on
// references to them.
Task<Result<VoiceClip>> fetch_voice_clip(VoiceClipSources sources, std::string file, std::optional<std::string> hash) {
  if (!is_voice_clip_path(file)) {
    co_return std::unexpected(new_app_error(kVoiceUnavailableCode, "The clip's name is not one."));
  }
  if (sources.media_folder) {
    // A clip from the folder is answered at once, without a request and without a look at the
    // hash.
    if (auto bytes = read_media_clip(*sources.media_folder, file)) co_return clip_answer(*bytes, kMediaClipType);
  }
  auto fetched = co_await fetch_service_clip(sources, file, hash);
  if (!fetched) co_return std::unexpected(unavailable_error());
  co_return std::move(*fetched);
}

}  // namespace kelvra::app
