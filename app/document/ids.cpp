#include "app/document/ids.h"

#include <pthread.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "core/text/hex.h"

namespace kelvra::app {

namespace {

// 128 bits, of which 122 are random once the version and variant are set.
constexpr std::size_t kUuidBytes = 16;
constexpr std::array<std::size_t, 5> kUuidGroupBytes{4, 2, 2, 2, 6};

// Counts the forks of the process: a child must not hand out the bytes its
// parent still holds.
std::atomic<std::uint64_t> forks{0};

void ensure_random_source() {
  // sodium_init is safe to call from several threads and answers 1 once it
  // has run; only -1 means the random source is unusable.
  static const bool ready = sodium_init() >= 0 && pthread_atfork(nullptr, nullptr, [] { ++forks; }) == 0;
  if (!ready) std::abort();
}

// Random bytes are drawn from the source a block at a time, each thread its
// own: every draw is a system call, and a marked working makes a few ids for
// each of its lines. A byte handed out is wiped from the block.
constexpr std::size_t kRandomBlockBytes = 16 * kUuidBytes;

struct RandomBlock {
  std::array<std::uint8_t, kRandomBlockBytes> bytes{};
  std::size_t used = kRandomBlockBytes;
  std::uint64_t forks = 0;
};

void draw_random_bytes(std::span<std::uint8_t> out) {
  thread_local RandomBlock block;
  const std::uint64_t forked = forks.load(std::memory_order_relaxed);
  if (block.used + out.size() > block.bytes.size() || block.forks != forked) {
    randombytes_buf(block.bytes.data(), block.bytes.size());
    block.used = 0;
    block.forks = forked;
  }
  const std::span<std::uint8_t> drawn = std::span(block.bytes).subspan(block.used, out.size());
  std::ranges::copy(drawn, out.begin());
  sodium_memzero(drawn.data(), drawn.size());
  block.used += out.size();
}

}  // namespace

std::string new_uuid_text() {
  ensure_random_source();
  std::array<std::uint8_t, kUuidBytes> bytes{};
  draw_random_bytes(bytes);
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

  // 8-4-4-4-12 digits.
  std::string text;
  text.reserve(36);
  std::size_t from = 0;
  for (const std::size_t group : kUuidGroupBytes) {
    if (from > 0) text.push_back('-');
    core::hex_text_of_bytes(std::span(bytes).subspan(from, group), text);
    from += group;
  }
  return text;
}

std::string base64_text(std::span<const std::uint8_t> bytes) {
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();  // the terminating NUL
  return text;
}

namespace {

constexpr std::uint8_t kNotBase64 = 0xFF;

// The value of each base64 digit; kNotBase64 for every other byte.
constexpr std::array<std::uint8_t, 256> base64_digit_values() {
  std::array<std::uint8_t, 256> values{};
  values.fill(kNotBase64);
  constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < kDigits.size(); ++i) values[static_cast<unsigned char>(kDigits[i])] = static_cast<std::uint8_t>(i);
  return values;
}
constexpr std::array<std::uint8_t, 256> kBase64DigitValues = base64_digit_values();

std::uint8_t base64_digit(char c) { return kBase64DigitValues[static_cast<unsigned char>(c)]; }

}  // namespace

// Decoded by table rather than by the crypto library's constant-time
// decoder: nothing decoded here is secret, and copies arrive as hundreds of
// megabytes of it.
std::optional<std::vector<std::uint8_t>> base64_bytes(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  const std::size_t groups = text.size() / 4;
  std::vector<std::uint8_t> bytes(groups * 3 - padding);
  const std::size_t whole_groups = padding > 0 ? groups - 1 : groups;
  std::uint8_t* out = bytes.data();
  for (std::size_t group = 0; group < whole_groups; ++group) {
    const char* in = text.data() + group * 4;
    const std::uint8_t a = base64_digit(in[0]);
    const std::uint8_t b = base64_digit(in[1]);
    const std::uint8_t c = base64_digit(in[2]);
    const std::uint8_t d = base64_digit(in[3]);
    if (((a | b | c | d) & 0x80) != 0) return std::nullopt;
    const std::uint32_t value = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6) | d;
    *out++ = static_cast<std::uint8_t>(value >> 16);
    *out++ = static_cast<std::uint8_t>(value >> 8);
    *out++ = static_cast<std::uint8_t>(value);
  }
  if (padding == 0) return bytes;
  // The last group: two or three digits, the bits beyond the bytes zero.
  const char* in = text.data() + whole_groups * 4;
  const std::uint8_t a = base64_digit(in[0]);
  const std::uint8_t b = base64_digit(in[1]);
  const std::uint8_t c = padding == 1 ? base64_digit(in[2]) : 0;
  if (((a | b | c) & 0x80) != 0) return std::nullopt;
  if (padding == 2 ? (b & 0x0F) != 0 : (c & 0x03) != 0) return std::nullopt;
  const std::uint32_t value = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6);
  *out++ = static_cast<std::uint8_t>(value >> 16);
  if (padding == 1) *out = static_cast<std::uint8_t>(value >> 8);
  return bytes;
}

}  // namespace kelvra::app
