#include "core/text/sha256.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "core/text/hex.h"

namespace kelvra::core {

namespace {

// SHA-256 of the crypto library, which uses the processor's SHA
// instructions where it has them: copies of the store hash hundreds of
// megabytes. Fetched once; a library without it cannot vouch for anything,
// so the program stops.
const EVP_MD* sha256_method() {
  static EVP_MD* const method = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  if (method == nullptr) std::abort();
  return method;
}

std::string sha256_digest_hex(const unsigned char* digest, unsigned int length) {
  std::string hex;
  hex_text_of_bytes(std::span<const unsigned char>(digest, length), hex);
  return hex;
}

}  // namespace

std::array<std::uint8_t, kSha256DigestBytes> sha256_digest(std::span<const std::uint8_t> bytes) {
  // The library's plain SHA-256 state lives on the stack: a simulated run
  // hashes one short block message per trial, and the digest context's
  // allocation and method set-up would cost more than the hashing. The same
  // processor code runs either way. The interface is marked deprecated in
  // favour of the digest contexts, hence the pragmas.
  std::array<std::uint8_t, kSha256DigestBytes> out{};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  SHA256_CTX state;
  if (SHA256_Init(&state) != 1 || SHA256_Update(&state, bytes.data(), bytes.size()) != 1 ||
      SHA256_Final(out.data(), &state) != 1) {
    std::abort();
  }
#pragma GCC diagnostic pop
  return out;
}

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
  const auto digest = sha256_digest(bytes);
  return sha256_digest_hex(digest.data(), static_cast<unsigned int>(digest.size()));
}

std::string sha256_hex(std::string_view text) {
  return sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Sha256Stream::Sha256Stream() : context_(EVP_MD_CTX_new()) {
  if (context_ == nullptr || EVP_DigestInit_ex(context_, sha256_method(), nullptr) != 1) std::abort();
}

Sha256Stream::~Sha256Stream() { EVP_MD_CTX_free(context_); }

void Sha256Stream::add(std::span<const std::uint8_t> bytes) {
  if (EVP_DigestUpdate(context_, bytes.data(), bytes.size()) != 1) std::abort();
}

std::string Sha256Stream::finish() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context_, digest.data(), &length) != 1) std::abort();
  return sha256_digest_hex(digest.data(), length);
}

}  // namespace kelvra::core
