#pragma once

// The copy file: one account's whole notebook store as a ZIP archive of five
// stored members, the manifest first. Copies that arrive are hostile until
// every check passed: they are read through one descriptor, every member's
// declared size is checked against the manifest before any byte is read, and
// each payload member is hashed while it is read (and, when restoring,
// while it is extracted), so what is checked is what is used.

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/errors.h"
#include "app/json/copy_json.h"
#include "app/store/store_copy.h"
#include "core/json/json_box.h"

namespace boost::asio {
class thread_pool;
}  // namespace boost::asio

namespace kelvra::app {

inline constexpr std::string_view kCopyManifestMember = "copia.json";
inline constexpr std::string_view kCopyDatabaseMember = "paginas.sqlite3";
inline constexpr std::string_view kCopyLearningMember = "aprender.json";
inline constexpr std::string_view kCopySettingsMember = "definicoes.json";
inline constexpr std::string_view kCopyReadingsMember = "leituras.json";
// The payload members in the order they are written and listed.
inline constexpr std::string_view kCopyPayloadMembers[] = {kCopyDatabaseMember, kCopyLearningMember,
                                                           kCopySettingsMember, kCopyReadingsMember};

inline constexpr std::uint64_t kCopyManifestLimit = 1024 * 1024;
inline constexpr std::uint64_t kCopyJsonMemberLimit = 8 * 1024 * 1024;
// Database members are streamed and hashed through one buffer of this size.
inline constexpr std::size_t kCopyStreamChunkBytes = 1024 * 1024;
inline constexpr std::uint64_t kCopyFormat = 1;
inline constexpr std::string_view kCopyAppVersion = "0.1.7";
inline constexpr std::string_view kCopyWorkFolderPrefix = "kelvra-copia-";
// A work folder moved aside to be removed without the answer waiting is
// renamed with this after the prefix.
inline constexpr std::string_view kCopyRemovedFolderInfix = "removed-";
inline constexpr std::string_view kCopyFileNamePrefix = "Kelvra-copy-";
inline constexpr std::string_view kCopyFileNameSuffix = ".kelvra";
inline constexpr std::size_t kCopyFileNameDayChars = 10;

inline constexpr std::string_view kCopyManifestTooLarge = "The copy's first entry is too large.";

enum class CopyReadFailureKind { Newer, Broken, OtherAccount };

// Why a copy file cannot be used; `shown` is the copy's account's shown name
// for OtherAccount, empty otherwise.
struct CopyReadFailure {
  CopyReadFailureKind kind = CopyReadFailureKind::Broken;
  std::string shown;
  bool operator==(const CopyReadFailure&) const = default;
};

// A JSON payload member, already encoded.
struct CopyJsonMember {
  std::string_view name;
  std::string_view bytes;
};

// A copy opened for restoring: `work_folder` holds the copy's database as
// "notebooks.sqlite3", migrated to the current schema. The caller removes the
// folder when done.
struct OpenedCopy {
  std::filesystem::path work_folder;
  First first;
  core::JsonBox learning;
  core::JsonBox readings;
};

using CopyOpenFailure = std::variant<CopyReadFailure, AppError>;

// What one copy is made of: the live store's database, where the copy goes
// (its per-copy folder), whose it is and when, and the three JSON values it
// carries (readings as readings_to_json_object makes them).
struct CopyMakeInputs {
  std::string database_path;
  std::filesystem::path copy_folder;
  Made account;
  std::int64_t made = 0;
  std::string day;
  bool with_photographs = true;
  core::JsonBox learning = core::JsonBox::object();
  core::JsonBox settings = core::JsonBox::object();
  core::JsonBox readings = core::JsonBox::object();
  // A folder on the copy folder's file system that what goes is moved into
  // and removed from without the answer waiting; empty: removed in place.
  std::filesystem::path removal_folder;
  // Where the blocks of what goes are freed (a blocking pool of the run
  // time); none: before the answer.
  boost::asio::thread_pool* removal_lane = nullptr;
};

// A copy file made: where it is, its file name and size, and what its
// manifest says of it.
struct MadeCopy {
  std::filesystem::path path;
  std::string name;
  std::uint64_t bytes = 0;
  std::int64_t made = 0;
  std::int64_t pages = 0;
  std::int64_t photographs = 0;
  bool with_photographs = false;
};

// The day a file's name carries: the first ten ASCII digits and hyphens of
// `day` as the window sends it (every other character skipped), so that no
// text of the window reaches a name.
std::string file_name_day(std::string_view day);

// "Kelvra-copy-{}.kelvra" with the file_name_day of `day`.
std::string copy_default_file_name(std::string_view day);

// The zero-filled buffer database members pass through.
std::vector<std::uint8_t> copy_new_chunk_buffer();

// Writes the archive at `target`: the manifest, the database file's bytes,
// then `json_members` in order. The cancel flag is looked at before every
// chunk of the database and once at the end.
Result<void> copy_write_archive(const std::filesystem::path& target, const First& first,
                                const std::filesystem::path& database, std::span<const CopyJsonMember> json_members,
                                const std::atomic<bool>& cancel);

// Makes the copy file "Kelvra-copy-{day}.kelvra" in the copy folder: the
// database copied (photographs stripped or not) into a work folder there,
// counted and hashed, then the archive written. The work folder goes
// whatever happens; a failed or called-off make leaves no copy file. Blocks
// for seconds to minutes: meant for a blocking worker.
Result<MadeCopy> copy_make_file(const CopyMakeInputs& inputs, const std::atomic<bool>& cancel);

// The manifest alone, found by name, its members unchecked.
Result<First> copy_read_manifest(const std::filesystem::path& path);

// The manifest after every check of the file passed, members hashed.
std::expected<First, CopyReadFailure> copy_verify_file(const std::filesystem::path& path,
                                                       std::string_view account_id);

// Verifies the file and extracts it, in one pass over one descriptor, into a
// new work folder in `base_folder`; nothing is left behind on failure.
std::expected<OpenedCopy, CopyOpenFailure> copy_open_for_restore(const std::filesystem::path& path,
                                                                 std::string_view account_id,
                                                                 const std::filesystem::path& base_folder);

// A new folder "kelvra-copia-{uuid}" (mode 700) in `folder`, made with any
// missing parents.
Result<std::filesystem::path> copy_make_work_folder(const std::filesystem::path& folder);

// Removes `folder` with all it holds: in place when `removal_folder` is
// empty, else moved into it under a name its prune takes and removed on
// `lane`, off the waiting path.
void copy_remove_folder(const std::filesystem::path& folder, const std::filesystem::path& removal_folder,
                        boost::asio::thread_pool* lane);

}  // namespace kelvra::app
