#include "desktop/updates/minisign.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "app/document/ids.h"
#include "app/file_descriptor.h"

namespace kelvra::desktop {

namespace {

constexpr std::string_view kKeyAlgorithm = "Ed";
constexpr std::string_view kPrehashedAlgorithm = "ED";
constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::size_t kAlgorithmBytes = 2;
constexpr std::size_t kKeyLineBytes = kAlgorithmBytes + kMinisignKeyIdBytes + crypto_sign_PUBLICKEYBYTES;
constexpr std::size_t kSignatureLineBytes = kAlgorithmBytes + kMinisignKeyIdBytes + crypto_sign_BYTES;
constexpr std::size_t kReadPiece = 1 << 20;

// The next line of `text` without its "\n" or "\r\n"; `text` moves past it.
std::optional<std::string_view> next_line(std::string_view& text) {
  if (text.empty()) return std::nullopt;
  const std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

bool starts_with_algorithm(const std::vector<std::uint8_t>& bytes, std::string_view algorithm) {
  return bytes.size() >= kAlgorithmBytes && bytes[0] == static_cast<std::uint8_t>(algorithm[0]) &&
         bytes[1] == static_cast<std::uint8_t>(algorithm[1]);
}

template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, const std::vector<std::uint8_t>& bytes, std::size_t from) {
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), N, out.begin());
}

std::optional<MinisignPublicKey> read_key_line(std::string_view line) {
  const auto bytes = app::base64_bytes(line);
  if (!bytes || bytes->size() != kKeyLineBytes || !starts_with_algorithm(*bytes, kKeyAlgorithm)) return std::nullopt;
  MinisignPublicKey key;
  copy_into(key.key_id, *bytes, kAlgorithmBytes);
  copy_into(key.key, *bytes, kAlgorithmBytes + kMinisignKeyIdBytes);
  return key;
}

}  // namespace

std::optional<MinisignPublicKey> read_minisign_public_key(std::string_view text) {
  std::string_view rest = text;
  auto first = next_line(rest);
  if (!first) return std::nullopt;
  if (!first->starts_with(kUntrustedPrefix)) return rest.empty() ? read_key_line(*first) : std::nullopt;
  auto key_line = next_line(rest);
  if (!key_line || !rest.empty()) return std::nullopt;
  return read_key_line(*key_line);
}

std::optional<MinisignPublicKey> read_minisign_public_key_setting(std::string_view base64_file) {
  const auto bytes = app::base64_bytes(base64_file);
  if (!bytes) return std::nullopt;
  return read_minisign_public_key(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

std::optional<MinisignSignature> read_minisign_signature(std::string_view text) {
  if (text.size() > kMaxMinisignSignatureText) return std::nullopt;
  std::string_view rest = text;
  const auto untrusted = next_line(rest);
  const auto signature_line = next_line(rest);
  const auto trusted = next_line(rest);
  const auto global_line = next_line(rest);
  if (!untrusted || !signature_line || !trusted || !global_line) return std::nullopt;
  // Nothing may follow but an empty last line.
  while (auto extra = next_line(rest)) {
    if (!extra->empty()) return std::nullopt;
  }
  if (!untrusted->starts_with(kUntrustedPrefix) || !trusted->starts_with(kTrustedPrefix)) return std::nullopt;
  const auto signature = app::base64_bytes(*signature_line);
  if (!signature || signature->size() != kSignatureLineBytes || !starts_with_algorithm(*signature, kPrehashedAlgorithm)) {
    return std::nullopt;
  }
  const auto global = app::base64_bytes(*global_line);
  if (!global || global->size() != crypto_sign_BYTES) return std::nullopt;
  MinisignSignature out;
  copy_into(out.key_id, *signature, kAlgorithmBytes);
  copy_into(out.signature, *signature, kAlgorithmBytes + kMinisignKeyIdBytes);
  out.trusted_comment = std::string(trusted->substr(kTrustedPrefix.size()));
  copy_into(out.global_signature, *global, 0);
  return out;
}

MinisignHasher::MinisignHasher() { crypto_generichash_init(&state_, nullptr, 0, kMinisignDigestBytes); }

void MinisignHasher::update(std::span<const std::uint8_t> bytes) {
  crypto_generichash_update(&state_, bytes.data(), bytes.size());
}

MinisignDigest MinisignHasher::finish() {
  MinisignDigest digest{};
  crypto_generichash_final(&state_, digest.data(), digest.size());
  return digest;
}

std::optional<MinisignDigest> minisign_file_digest(const std::filesystem::path& file) {
  app::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) return std::nullopt;
  std::vector<std::uint8_t> buffer(kReadPiece);
  MinisignHasher hasher;
  for (;;) {
    const ssize_t count = ::read(fd.get(), buffer.data(), buffer.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (count == 0) break;
    hasher.update(std::span(buffer).first(static_cast<std::size_t>(count)));
  }
  return hasher.finish();
}

bool minisign_signature_holds(const MinisignPublicKey& key, const MinisignSignature& signature,
                              const MinisignDigest& digest) {
  if (sodium_init() < 0) return false;
  if (signature.key_id != key.key_id) return false;
  if (crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(), key.key.data()) != 0) {
    return false;
  }
  std::vector<std::uint8_t> covered(signature.signature.begin(), signature.signature.end());
  covered.insert(covered.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  return crypto_sign_verify_detached(signature.global_signature.data(), covered.data(), covered.size(),
                                     key.key.data()) == 0;
}

}  // namespace kelvra::desktop
