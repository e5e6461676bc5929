#pragma once

// Downloading an update package to disk while the student works. The
// package goes into the cache folder's `updates/` as `<version>.part`, with
// a sidecar that names the address, the server's validator (ETag or
// Last-Modified) and the bytes kept. An interrupted download resumes with
// Range and If-Range when a validator was given; a 206 whose Content-Range
// continues the part appends, and anything else starts again from the first
// byte. The package is hashed as it arrives; a complete part is verified
// against the release's signature and only then renamed `<version>.zip`; a
// part that fails the check is removed.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/errors.h"
#include "app/run_time/run_time.h"
#include "desktop/updates/minisign.h"
#include "desktop/updates/update_manifest.h"
#include "desktop/updates/update_state.h"

namespace kelvra::app {
class ProviderHttpClient;
}

namespace kelvra::desktop {

// The package may not grow past the manifest's size; without one, past this.
inline constexpr std::uint64_t kMaxUnsizedUpdatePackage = std::uint64_t{512} * 1024 * 1024;
// A download that receives nothing for this long is given up (its part is
// kept for the next try).
inline constexpr std::chrono::milliseconds kUpdateStallTimeout{30'000};
// The name of the folder inside the cache folder.
inline constexpr std::string_view kUpdateCacheFolderName = "updates";

// The cache folder's `updates/`, made when missing (mode 700) and refused
// when it is a link or another user's.
app::Result<std::filesystem::path> update_cache_folder(const std::filesystem::path& cache_folder);

std::filesystem::path update_part_path(const std::filesystem::path& folder, std::string_view version);
std::filesystem::path update_sidecar_path(const std::filesystem::path& folder, std::string_view version);
std::filesystem::path update_package_path(const std::filesystem::path& folder, std::string_view version);

// Removes the files of every version but `keep` (none: all of them).
void remove_other_update_files(const std::filesystem::path& folder, std::optional<std::string_view> keep);

// Whether the file is the release's package: its signature reads, holds
// for `key`, and its trusted comment names the release's version and this
// platform.
// Whether the release's signature holds for the digest of a package.
bool update_signature_holds(const MinisignPublicKey& key, const UpdateRelease& release, const MinisignDigest& digest);
bool update_package_verified(const std::filesystem::path& file, const MinisignPublicKey& key,
                             const UpdateRelease& release);

struct UpdateDownloadRequest {
  std::shared_ptr<app::ProviderHttpClient> client;
  UpdateRelease release;
  std::filesystem::path folder;
  MinisignPublicKey key;
  std::chrono::milliseconds stall_timeout = kUpdateStallTimeout;
  // Called after every piece with the bytes the package holds so far and
  // the whole size the response announced (none when it announced none).
  std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)> progress;
};

// Downloads and verifies; the outcome is the package's path, or `why`
// "network" (the part kept when it can go on) or "signature".
app::Task<UpdateDownloadOutcome> fetch_update_package(UpdateDownloadRequest request);

}  // namespace kelvra::desktop
