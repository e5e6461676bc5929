#pragma once

// The update service's manifest for this platform and what it offers. The
// manifest is a small JSON object; of its members only `version`, `notes`,
// `size`, `url` and `signature` are read, and any other is passed over. A
// manifest that offers nothing usable (no plain version, a version not newer
// than the running one, no https address, no signature text) offers nothing
// newer: the program never tries a package it cannot check.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvra::desktop {

// A manifest is a few hundred bytes; anything past this is refused unread.
inline constexpr std::size_t kMaxUpdateManifestBytes = 64 * 1024;

// The operating system and processor names of the update address.
inline constexpr std::string_view kUpdateTarget = "linux";
#if defined(__x86_64__)
inline constexpr std::string_view kUpdateArch = "x86_64";
#elif defined(__aarch64__)
inline constexpr std::string_view kUpdateArch = "aarch64";
#else
#error "the updater knows no package for this processor"
#endif

// A plain x.y.z version: three decimal numbers without sign or leading zero.
using UpdateVersion = std::array<std::uint64_t, 3>;
std::optional<UpdateVersion> read_update_version(std::string_view text);
// Whether `offered` is a plain version newer than the plain version `running`.
bool update_version_newer(std::string_view offered, std::string_view running);

// What the manifest of a newer version offers.
struct UpdateRelease {
  std::string version;
  // Trimmed of white space at both ends; empty when there are none.
  std::string notes;
  // Only when the manifest writes a non-negative integer without sign,
  // fraction or exponent.
  std::optional<std::uint64_t> size;
  std::string url;
  // A minisign signature file's text.
  std::string signature;
  bool operator==(const UpdateRelease&) const = default;
};

enum class ManifestFailure { TooLarge, NotJson };

struct ManifestReading {
  // None: nothing newer is offered.
  std::optional<UpdateRelease> release;
  std::optional<ManifestFailure> failure;
};

// Reads the manifest. `allow_plain_loopback` admits an http address of
// 127.0.0.1 or [::1] (a build for the tests, against a loopback fake).
ManifestReading read_update_manifest(std::string_view text, std::string_view running_version,
                                     bool allow_plain_loopback);

// The configured endpoint with "{{target}}" and "{{arch}}" filled in.
std::string update_manifest_url(std::string_view endpoint);

// The trusted comment a package of `version` must be signed with, so that
// an old signed package is never taken for a new one.
std::string update_trusted_comment(std::string_view version);

}  // namespace kelvra::desktop
