#pragma once

// Where copy files live. One private base folder (the application's cache
// folder, or a fresh folder of our own in the system's temporary folder)
// holds the copies received in chunks or opened with the program, the work
// folders of restores, and the copies folder with one folder per copy made.
// Nothing here is ever reached through a symbolic link, and every file is
// created anew, private to its owner. What is older than a day goes, and
// finished copies and received ones are each held within a count and a size.
//
// The table of running copies lets a copy be called off by its id.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/copy/copy_file.h"
#include "app/errors.h"
#include "app/json/copy_json.h"
#include "core/json/json_box.h"

namespace kelvra::app {

inline constexpr std::string_view kCopiesFolderName = "kelvra-copias";
// The name of a received copy: the prefix, its copy id, the suffix.
inline constexpr std::string_view kReceivedCopyPrefix = "kelvra-copia-recebida-";
inline constexpr std::string_view kReceivedCopySuffix = ".kelvra";
// Beside a received copy while its restore enters notebooks: their ids.
inline constexpr std::string_view kEnteredIdsSuffix = ".entered";
// Beside a received copy once its restore is over: what it answered.
inline constexpr std::string_view kRestoredSuffix = ".restored";
inline constexpr std::string_view kCopyFileExtension = ".kelvra";
// The name a copy is known by when its path has no file name.
inline constexpr std::string_view kUnnamedCopyName = "Kelvra-copy.kelvra";
inline constexpr std::string_view kCopiesRecordFile = "copies.json";
// The fallback base folder's name pattern in the system's temporary folder.
inline constexpr std::string_view kPrivateBaseFolderPattern = "kelvra-copias-XXXXXX";

inline constexpr std::size_t kCopyIdMaxChars = 64;
inline constexpr std::size_t kReceivedChunkLimit = 1024 * 1024;
// Received copies, work folders and copy folders last this long after their
// last change; a second more and they go.
inline constexpr std::int64_t kCopyKeepSeconds = 86'400;
// What the copies folder holds of finished copies when a new one is made:
// at most this many, of at most this many bytes together, the newest kept
// first. Each is a whole copy of the store, and the window hands a copy on
// within moments of its making, so a few cover a failed hand retried.
inline constexpr std::size_t kHeldCopiesLimit = 4;
inline constexpr std::uint64_t kHeldCopiesBytes = std::uint64_t{1} << 30;
// A copy coming in stops while this much is still free on the file system
// it is written to: the store itself and the rest of the machine go on
// writing.
inline constexpr std::uint64_t kCopyRoomBytes = std::uint64_t{256} << 20;

// The bytes the file system of `folder` has free for this user; none when it
// cannot say.
std::optional<std::uint64_t> copy_free_bytes(const std::filesystem::path& folder);
// How a received copy reads what its file system has free.
using CopyFreeBytesReading = std::optional<std::uint64_t> (*)(const std::filesystem::path& folder);

// What the base folder holds of received copies: as many, and as many bytes
// together, as the copies folder holds of finished copies (a received copy
// is as whole a copy of a store as a made one), on a file system that keeps
// kCopyRoomBytes free. The count and the bytes only say which older copies
// go; a copy larger than the bytes alone is still taken, kept alone, since
// a store that grew past them must still come back. Only the room refuses.
struct ReceivedCopiesBound {
  std::size_t copies = kHeldCopiesLimit;
  std::uint64_t bytes = kHeldCopiesBytes;
  std::uint64_t room = kCopyRoomBytes;
  CopyFreeBytesReading free_bytes = copy_free_bytes;
};
inline constexpr ReceivedCopiesBound kReceivedCopiesBound{};

inline constexpr std::string_view kBadCopyIdMessage = "This file is not one.";
inline constexpr std::string_view kBadChunkMessage = "These bytes are not one.";
inline constexpr std::string_view kNotAMadeCopyMessage = "Only a copy Kelvra made can be handed.";
inline constexpr std::string_view kNoRoomMessage = "There is no room for the copy.";

// "storage_unwritable" "There is no room for the copy.".
AppError copy_no_room_error();

// Whether a file system with `free_bytes` free can take `adding` more bytes
// and still keep `room` free; one that cannot say counts as having none.
bool copy_fits_room(std::optional<std::uint64_t> free_bytes, std::uint64_t adding, std::uint64_t room);
// The same for the file system of `folder`.
bool copy_has_room(const std::filesystem::path& folder, std::uint64_t adding, std::uint64_t room = kCopyRoomBytes);

// Checks `folder` as a base folder: made (with its parents) when missing,
// refused when it is a symbolic link, not a folder, or another user's, and
// set to mode 700. Answers the folder.
Result<std::filesystem::path> copy_check_base_folder(const std::filesystem::path& folder);

// Makes `folder` the base folder for the rest of the process when it passes
// copy_check_base_folder and no base folder is set yet (else it changes
// nothing), then removes what the base folder holds of more than a day ago.
// A refused folder is answered; copies then go to a private folder.
Result<void> copy_set_base_folder(const std::filesystem::path& folder);

// The base folder; while none is set, a fresh private folder in the system's
// temporary folder, made on first use and kept as the base folder.
Result<std::filesystem::path> copy_base_folder();

// Removes the entries of `folder` whose last change lies more than
// kCopyKeepSeconds before `now` (whole seconds since 1970): in the base
// folder the received copies and work folders, in the copies folder the
// per-copy folders (plain files there stay). In the copies folder it also
// removes, whatever their age, the folders of copies no copy is being made
// in that still hold a work folder (a copy the process was killed in), and
// the finished copies past kHeldCopiesLimit or kHeldCopiesBytes, oldest
// first. Failures are ignored.
void copy_prune_base_folder(const std::filesystem::path& base, std::int64_t now);
void copy_prune_copies_folder(const std::filesystem::path& copies, std::int64_t now);

// A new, empty per-copy folder (a fresh UUID) in the copies folder, after
// pruning it.
Result<std::filesystem::path> copy_new_copy_folder();

// Removes the finished copy whose file is `file` (a copy Kelvra made, as
// copy_hand_file judges it) with its per-copy folder: the window has kept
// it. Every other copy stays, finished or being made (another window may
// still be handing its own); so does a copy being made under that path.
// Failures are ignored.
void copy_remove_kept_copy(const std::filesystem::path& file);

// The received copy of `id` in `folder`: 1 to 64 ASCII letters, digits and
// "-", else "invalid_request" "This file is not one.".
Result<std::filesystem::path> copy_received_path(const std::filesystem::path& folder, std::string_view id);
Result<std::filesystem::path> copy_received_path_in_base(std::string_view id);

enum class ReceivedChunkKind { Appended, LengthMismatch };

// After appending, the file's new length; on a mismatch, its current one.
struct ReceivedChunk {
  ReceivedChunkKind kind = ReceivedChunkKind::Appended;
  std::uint64_t length = 0;
  bool operator==(const ReceivedChunk&) const = default;
};

// Appends a chunk (at most 1 MiB, else "invalid_request" "These bytes are
// not one.") to the received copy of `id` in `base` when `offset` is the
// file's length; otherwise writes nothing and answers the length, so the
// sender can go on from there. Offset 0 starts a new file (and drops what
// lay beside the old one), after checking
// `base` as copy_check_base_folder does and removing what it holds of more
// than a day ago.
//
// The received copies stay within `bound`: before a chunk is written, the
// other received copies go, the least recently changed first, until the
// copies and their bytes with this one's fit (a copy past the bytes alone
// is kept alone). A chunk that would leave less than the bound's room free,
// once what goes is counted, is refused with copy_no_room_error and nothing
// is written or removed: on a full disk the first chunk already is.
Result<ReceivedChunk> copy_write_received_chunk(const std::filesystem::path& base, std::string_view id,
                                                std::span<const std::uint8_t> bytes, std::uint64_t offset,
                                                const ReceivedCopiesBound& bound = kReceivedCopiesBound);

// The file beside the received copy at `received` that names the notebooks
// a restore of it entered. It is written before the entering commits, so a
// restore cut short after the commit can still finish what follows it.
std::filesystem::path copy_entered_ids_path(const std::filesystem::path& received);
Result<void> copy_write_entered_ids(const std::filesystem::path& received, const std::vector<std::string>& ids);
// The ids written there; none when the file is missing or unreadable.
std::vector<std::string> copy_read_entered_ids(const std::filesystem::path& received);
// Removes the received copy and its list of entered ids; failures are
// ignored. The record of a finished restore stays, to go with the day-old
// files (or with a new copy received under the same id).
void copy_remove_received(const std::filesystem::path& received);

// The file beside the received copy at `received` that keeps what its
// restore answered, for the account it was restored for. It is written
// before the received copy goes, so a restore asked again after its answer
// was lost (the process killed in between) answers the same instead of
// finding no copy.
std::filesystem::path copy_restored_path(const std::filesystem::path& received);
Result<void> copy_write_restored(const std::filesystem::path& received, std::string_view account_id,
                                 const nlohmann::json& answer);
// The answer recorded there for `account_id`; none when the file is
// missing, unreadable or another account's.
std::optional<core::JsonBox> copy_read_restored(const std::filesystem::path& received, std::string_view account_id);

// A copy file opened with the program, taken in as a received copy.
struct OpenedCopyFile {
  std::string id;
  std::filesystem::path path;
  // The opened path's file name, invalid UTF-8 replaced.
  std::string name;
};

// Copies the regular file at `path` to the received copy of a fresh id in
// the base folder, within `bound` as copy_write_received_chunk keeps it
// (without the room for the whole file, copy_no_room_error). Other failures
// are "copy_error" with the system's text.
Result<OpenedCopyFile> copy_take_opened_file(const std::filesystem::path& path,
                                             const ReceivedCopiesBound& bound = kReceivedCopiesBound);

// The canonical form of `path` when it names a regular ".kelvra" file in a
// per-copy folder of the copies folder; else "invalid_request" "Only a copy
// Kelvra made can be handed.".
Result<std::filesystem::path> copy_hand_file(const std::filesystem::path& path);

// The account folder's record of the last kept copy; both values absent when
// it is missing or unreadable.
Copies copy_read_copies_record(const std::filesystem::path& account_folder);
Result<void> copy_write_copies_record(const std::filesystem::path& account_folder, const Copies& copies);

// The cancel flag of a running copy, shared with the table while it runs.
using CopyCancelFlag = std::shared_ptr<std::atomic<bool>>;

// Registers a new flag under `id` (replacing an entry of the same id) until
// the registration ends, and the per-copy folder the copy is made in, which
// no prune then removes.
class RunningCopy {
 public:
  explicit RunningCopy(std::string id, std::filesystem::path folder = {});
  ~RunningCopy();
  RunningCopy(const RunningCopy&) = delete;
  RunningCopy& operator=(const RunningCopy&) = delete;
  const std::atomic<bool>& cancel() const { return *flag_; }

 private:
  std::string id_;
  std::filesystem::path folder_;
  CopyCancelFlag flag_;
};

// Sets the cancel flag of the copy running under `id` and wakes its watcher;
// an unknown id changes nothing.
void copy_cancel_by_id(std::string_view id);

// The body of the blocking task that makes one copy: runs under `id` in the
// table of running copies, carries the readings of `account_folder`, and on
// any failure (a cancel included) removes the per-copy folder with all in it.
Result<MadeCopy> copy_make_task(const std::string& id, CopyMakeInputs inputs,
                                const std::filesystem::path& account_folder);

}  // namespace kelvra::app
