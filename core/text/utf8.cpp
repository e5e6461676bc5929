/*
 * Checks, repairs, counts and cuts UTF-8 text. Validation, repair, counting of ill-formed text and
 * decoding of the first scalar share one step, which measures the sequence at a position or, on a
 * fault, how many bytes to skip. The functions that cut text look only at continuation bits
 * (10xxxxxx) and do not validate. They return views into the caller's bytes, which must outlive
 * the result.
 */
#include "core/text/utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kelvra::core {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at `at`, or 0 when it is
// ill-formed; on 0, `subpart` receives the length of the maximal ill-formed
// subpart (at least 1), which is what one replacement character stands for.
std::size_t well_formed_length(std::string_view s, std::size_t at, std::size_t& subpart) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t lead = byte(at);
  subpart = 1;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // Bounds of the second byte only; some leads narrow them below, and later bytes take the full
  // 0x80 to 0xBF.
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    // Continuation bytes, 0xC0, 0xC1 and 0xF5 upwards cannot start a sequence, so the fault is
    // this one byte.
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (at + k >= s.size()) return 0;
    const std::uint8_t next = byte(at + k);
    const std::uint8_t lo = k == 1 ? low : 0x80;
    const std::uint8_t hi = k == 1 ? high : 0xBF;
    if (next < lo || next > hi) return 0;
    // Counts the bytes accepted so far. For E2 88 followed by "x" the third byte fails with
    // subpart at 2, so the pair is one fault and "x" is read afresh.
    subpart = k + 1;
  }
  return length;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t at = 0;
  std::size_t subpart = 0;
  while (at < bytes.size()) {
    // Stored records are mostly ASCII: eight such bytes are passed at once.
    if (at + 8 <= bytes.size()) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes.data() + at, sizeof word);
      // Tests the top bit of all eight bytes together, so the machine's byte order does not
      // matter.
      if ((word & 0x8080808080808080ULL) == 0) {
        at += 8;
        continue;
      }
    }
    const std::size_t length = well_formed_length(bytes, at, subpart);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  std::size_t at = 0;
  std::size_t subpart = 0;
  while (at < bytes.size()) {
    const std::size_t length = well_formed_length(bytes, at, subpart);
    if (length == 0) {
      out.append(kReplacementCharacter);
      at += subpart;
    } else {
      out.append(bytes.substr(at, length));
      at += length;
    }
  }
  return out;
}

std::size_t count_scalars(std::string_view bytes) {
  std::size_t count = 0;
  if (is_valid_utf8(bytes)) {
    for (const char byte : bytes) {
      // In well-formed text each scalar has exactly one byte that is not a continuation, so
      // counting those is enough.
      if ((static_cast<std::uint8_t>(byte) & 0xC0U) != 0x80U) ++count;
    }
    return count;
  }
  std::size_t at = 0;
  std::size_t subpart = 0;
  while (at < bytes.size()) {
    const std::size_t length = well_formed_length(bytes, at, subpart);
    // A fault counts as one scalar, which matches the single U+FFFD that utf8_lossy writes for it.
    at += length == 0 ? subpart : length;
    ++count;
  }
  return count;
}

std::string_view first_scalars(std::string_view bytes, std::size_t count) {
  auto continues = [](char byte) { return (static_cast<std::uint8_t>(byte) & 0xC0U) == 0x80U; };
  std::size_t at = 0;
  std::size_t taken = 0;
  while (at < bytes.size() && taken < count) {
    // Stepping once before looking at continuation bits ensures progress even when the text starts
    // with a stray one.
    ++at;
    while (at < bytes.size() && continues(bytes[at])) ++at;
    ++taken;
  }
  return bytes.substr(0, at);
}

std::string_view first_bytes_of_whole_scalars(std::string_view bytes, std::size_t max_bytes) {
  if (bytes.size() <= max_bytes) return bytes;
  // bytes[cut] is the first byte left out, and it exists because the text is longer than
  // max_bytes. If it is a continuation, the cut moves back to its lead: "a" then C3 A9 with a
  // limit of 2 gives "a".
  std::size_t cut = max_bytes;
  while (cut > 0 && (static_cast<std::uint8_t>(bytes[cut]) & 0xC0U) == 0x80U) --cut;
  return bytes.substr(0, cut);
}

std::optional<char32_t> first_scalar_value(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  std::size_t subpart = 0;
  const std::size_t length = well_formed_length(bytes, 0, subpart);
  if (length == 0) return std::nullopt;
  // The lead byte keeps 7, 5, 4 or 3 bits by length; each continuation 6.
  constexpr std::uint8_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  // The length is 1 to 4 here, so entry 0 only fills the table. C3 A9 gives 0x03, then 0x03 * 64 +
  // 0x29 = 0xE9.
  char32_t value = static_cast<std::uint8_t>(bytes[0]) & kLeadBits[length];
  for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (static_cast<std::uint8_t>(bytes[k]) & 0x3FU);
  return value;
}

std::string_view last_scalars(std::string_view bytes, std::size_t count) {
  auto continues = [](char byte) { return (static_cast<std::uint8_t>(byte) & 0xC0U) == 0x80U; };
  // Walks back from the end, passing continuation bytes until a lead is reached; a count beyond
  // the text's scalars returns all of it.
  std::size_t at = bytes.size();
  std::size_t taken = 0;
  while (at > 0 && taken < count) {
    --at;
    while (at > 0 && continues(bytes[at])) --at;
    ++taken;
  }
  return bytes.substr(at);
}

}  // namespace kelvra::core
