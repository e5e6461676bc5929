/*
 * Checks the one-shot digest against published values, then uses it as the reference for the
 * stream fed in pieces.
 */
#include "core/text/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "core/text/hex.h"

namespace kelvra::core::sha256_test {
namespace {

// FIPS 180-4's example "abc" and the empty text, in both forms.
TEST(Sha256Digest, GivesTheStandardDigest) {
  const std::string abc = "abc";
  const auto digest = sha256_digest(std::span(reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()));
  std::string hex;
  hex_text_of_bytes(digest, hex);
  EXPECT_EQ(hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256_hex(abc), hex);
  EXPECT_EQ(sha256_hex(std::string_view()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// The stream's digest is the whole text's, however the text is cut.
TEST(Sha256Stream, CutsDoNotChangeTheDigest) {
  // A stream finished without any add gives the digest of the empty text.
  EXPECT_EQ(Sha256Stream().finish(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  std::string text;
  // The cast keeps the low eight bits, so the text also holds zero bytes and bytes above 0x7F.
  for (int i = 0; i < 1000; ++i) text += static_cast<char>(i * 7);
  // SHA-256 works on 64-byte blocks: 63 makes pieces straddle them, 64 matches them, and 999
  // leaves one last byte.
  for (const std::size_t cut : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{999}}) {
    Sha256Stream stream;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t at = 0; at < text.size(); at += cut) {
      stream.add(std::span(bytes + at, std::min(cut, text.size() - at)));
    }
    EXPECT_EQ(stream.finish(), sha256_hex(text)) << cut;
  }
}

}  // namespace
}  // namespace kelvra::core::sha256_test
