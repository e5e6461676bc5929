#pragma once

// Installing a downloaded package by a swap on restart. `update_apply`
// unpacks the package beside the program, into `.kelvra-next/`, with a
// `ready` file naming the version written last; the program then starts
// itself again. First thing at start, before any thread exists, a `ready`
// that names a newer version has the new `kelvra` exchanged with the
// running one in one rename, the folder moved to `.kelvra-previous/` (one
// kept) and the new program started. A kill at any moment leaves one whole
// `kelvra`: the next start finishes or cleans up what it finds.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <expected>

namespace kelvra::desktop {

inline constexpr std::string_view kNextProgramFolder = ".kelvra-next";
inline constexpr std::string_view kPreviousProgramFolder = ".kelvra-previous";
inline constexpr std::string_view kReadyMarker = "ready";
inline constexpr std::string_view kProgramFileName = "kelvra";
// A package holds the program and a few files beside it.
inline constexpr std::size_t kMaxPackageMembers = 64;
inline constexpr std::uint64_t kMaxUnpackedBytes = std::uint64_t{1} << 30;
// A version is a few characters; a longer `ready` is not ours.
inline constexpr std::size_t kMaxReadyBytes = 64;

// The running program's file, from /proc/self/exe.
std::optional<std::filesystem::path> running_program_path();

// Whether the user may replace files in the program's folder. A folder the
// user cannot write belongs to a system package, whose manager updates it.
bool program_folder_writable(const std::filesystem::path& folder);

// Unpacks the package into `<folder>/.kelvra-next/` (replacing what an
// earlier try left there): stored members with plain names (no leading
// dot, none twice, not `ready`), `kelvra` among them, at most
// kMaxPackageMembers and kMaxUnpackedBytes, each created new and synced,
// then `ready` with the version, then the folder synced. A failure removes
// the folder again and answers its description.
std::expected<void, std::string> unpack_update_package(const std::filesystem::path& package,
                                                       const std::filesystem::path& folder, std::string_view version);

// Removes `.kelvra-next/` and all it holds; failures are ignored.
void remove_next_program_folder(const std::filesystem::path& folder);

enum class PendingUpdate {
  None,        // no `.kelvra-next/`
  Removed,     // an unfinished or broken one, removed
  MovedAside,  // a version not newer than the running one, moved aside
  Swapped,     // the new `kelvra` is in place: start it
};

// The start-up step: what it found and did in `folder`.
PendingUpdate swap_pending_update(const std::filesystem::path& folder, std::string_view running_version);

// Puts the previous program back after the new one could not be started.
bool swap_back_update(const std::filesystem::path& folder);

// The process's arguments, kept at start for the restart.
void remember_program_arguments(int argc, char** argv);

// Replaces the process with `program`, given the remembered arguments.
// Answers only when that failed, with the system's description.
std::string exec_program(const std::filesystem::path& program);

// What `main` runs first: swaps in a pending update of the running
// program's folder and starts it. Returns when there is none, or when the
// new program could not be started (it is then swapped back and the cause
// written to standard error).
void run_pending_update(std::string_view running_version);

}  // namespace kelvra::desktop
