#pragma once

// The recorded voice clips of the book reader and the lessons. A clip is
// named by its path "voice/book/clip.mp3" (the book may be "entries"); the
// name is checked before any path is built from it, so it can never leave
// the folders it names. The clip comes from the media folder named by
// KELVRA_MEDIA_DIR when it is there, a regular file reached without
// following a symbolic link; else it is fetched from the product's service
// under "/v1/voice/" and the same path, with the recording's hash.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/account/account_state.h"
#include "app/errors.h"
#include "app/providers/account_requests.h"
#include "app/run_time/run_time.h"
#include "core/json/codec.h"

namespace kelvra::app {

inline constexpr std::string_view kMediaFolderVariable = "KELVRA_MEDIA_DIR";
inline constexpr std::string_view kVoicePathPrefix = "/v1/voice/";
inline constexpr std::string_view kVoiceClipEnding = ".mp3";
// The longest clip is a paragraph read aloud: a few hundred kilobytes. A
// file past this is not one of ours.
inline constexpr std::size_t kMaxVoiceClipBytes = 8 << 20;
// The service's answer carries the clip; a reply past this is none.
inline constexpr std::size_t kVoiceReplyLimit = 16 << 20;
inline constexpr std::chrono::seconds kVoiceFetchTimeout{15};
// A recording's hash: 16 hexadecimal digits.
inline constexpr std::size_t kRecordingHashDigits = 16;

// Three segments "voice/book/clip.mp3", each one or more parts of letters,
// digits, "_" and "-" joined by single dots, the last ending in ".mp3" after
// a part of its own: "eve/viii/viii.1.mp3" is one, "a..b.mp3", ".mp3", ".."
// and "." are not.
bool is_voice_clip_path(std::string_view file);

bool is_recording_hash(std::string_view hash);

// The clip's bytes from the media folder: each segment opened below the
// last without following a link, the clip a regular file of at most
// kMaxVoiceClipBytes. None when the name is not a clip path or the clip is
// not there.
std::optional<std::string> read_media_clip(const std::filesystem::path& media_folder, std::string_view file);

// Where clips come from.
struct VoiceClipSources {
  std::optional<std::filesystem::path> media_folder;
  AccountState account;
  std::shared_ptr<const AccountClient> client;
};

// A clip as answered, {"base64", "type"}: its bytes in standard base64 and
// its media type ("audio/mpeg" from the media folder; the service's content
// type when it is one, else absent).
struct VoiceClip {
  std::string base64;
  std::optional<std::string> type;
};

const core::JsonRecord<VoiceClip>& json_record(core::JsonType<VoiceClip>);

// The clip. `voice_unavailable` "The clip's name is not one." for a name
// that is not a clip path, and `voice_unavailable` "The clip is not on this
// device, and could not be fetched." when neither has it.
Task<Result<VoiceClip>> fetch_voice_clip(VoiceClipSources sources, std::string file, std::optional<std::string> hash);

}  // namespace kelvra::app
