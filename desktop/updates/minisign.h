#pragma once

// Minisign signatures, checked with libsodium. Only the pre-hashed form is
// taken: the signature covers the BLAKE2b-512 digest of the file, so a
// package of any size is read once, in pieces, and never held whole. The
// legacy form (the file itself signed) is refused. The global signature
// covers the signature and its trusted comment, so neither can be changed
// or moved to another file.

#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kelvra::desktop {

inline constexpr std::size_t kMinisignKeyIdBytes = 8;
inline constexpr std::size_t kMinisignDigestBytes = 64;
// Signature files are a few hundred bytes; anything much longer is not one.
inline constexpr std::size_t kMaxMinisignSignatureText = 4096;

struct MinisignPublicKey {
  std::array<std::uint8_t, kMinisignKeyIdBytes> key_id{};
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> key{};
};

struct MinisignSignature {
  std::array<std::uint8_t, kMinisignKeyIdBytes> key_id{};
  std::array<std::uint8_t, crypto_sign_BYTES> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, crypto_sign_BYTES> global_signature{};
};

using MinisignDigest = std::array<std::uint8_t, kMinisignDigestBytes>;

// The key of a public-key file's text (an untrusted comment line, then the
// key line), or of the key line alone. None for anything else.
std::optional<MinisignPublicKey> read_minisign_public_key(std::string_view text);
// The key of the build setting: the whole key file in standard base64.
std::optional<MinisignPublicKey> read_minisign_public_key_setting(std::string_view base64_file);

// The four lines of a signature file (line ends "\n" or "\r\n"). None when
// a line is missing, malformed or not base64, or the signature is not the
// pre-hashed kind.
std::optional<MinisignSignature> read_minisign_signature(std::string_view text);

// The BLAKE2b-512 digest of the data, fed in pieces.
class MinisignHasher {
 public:
  MinisignHasher();
  void update(std::span<const std::uint8_t> bytes);
  MinisignDigest finish();

 private:
  crypto_generichash_state state_{};
};

// The digest of a file's bytes; none when it cannot be read.
std::optional<MinisignDigest> minisign_file_digest(const std::filesystem::path& file);

// Whether the signature was made by `key` over the digest, and its trusted
// comment by the same key.
bool minisign_signature_holds(const MinisignPublicKey& key, const MinisignSignature& signature,
                              const MinisignDigest& digest);

}  // namespace kelvra::desktop
