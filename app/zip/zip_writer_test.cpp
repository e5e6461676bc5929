/*
 * Writes a two-member archive into memory and decodes it again by hand, field by field, at the
 * positions the ZIP format lays down. A cursor goes through the local headers and their data, then
 * the directory entries, then the end records, and each stop is computed from the sizes found or
 * expected before it, so a stray or missing byte makes the later checks fail as well. The sink's
 * adjustable base runs the same archive below and above the 32-bit limit without gigabytes of
 * data.
 */
#include "app/zip/zip_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kelvra::app::zip_writer_test {
namespace {

// An archive in memory whose first byte stands at `base`, as if that many
// bytes had been written before it.
class MemorySink final : public ZipSink {
 public:
  // Offsets passed in and out are absolute; the byte at offset `at` is bytes_[at - base_].
  explicit MemorySink(std::uint64_t base) : base_(base) {}
  std::uint64_t position() const override { return base_ + bytes_.size(); }
  Result<void> append(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return {};
  }
  Result<void> overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    // Copies over existing bytes and never grows the vector, so the whole range must have been
    // appended before.
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset - base_));
    return {};
  }
  Result<void> flush() override { return {}; }

  std::uint64_t u16(std::uint64_t at) const { return le(at, 2); }
  std::uint64_t u32(std::uint64_t at) const { return le(at, 4); }
  std::uint64_t u64(std::uint64_t at) const { return le(at, 8); }
  std::string text(std::uint64_t at, std::size_t n) const {
    const auto from = bytes_.begin() + static_cast<std::ptrdiff_t>(at - base_);
    return {from, from + static_cast<std::ptrdiff_t>(n)};
  }
  // The absolute offset of the first `signature` at or after `from`.
  std::uint64_t find(std::uint32_t signature, std::uint64_t from) const {
    // Compares at every byte, so a match inside member data would count too; start the search past
    // the data. The bound leaves room for four bytes at the last position.
    for (std::uint64_t at = from; at + 4 <= position(); ++at) {
      if (u32(at) == signature) return at;
    }
    ADD_FAILURE() << "no record " << std::hex << signature;
    // The failure is already recorded; returning `from` lets the remaining checks run.
    return from;
  }

 private:
  std::uint64_t le(std::uint64_t at, int n) const {
    std::uint64_t value = 0;
    // Goes from the highest byte down: the bytes 2D 03 give 0x03 first, then 0x03 << 8 | 0x2D =
    // 0x032D. `at` throws on an offset outside the archive instead of reading past it.
    for (int i = n - 1; i >= 0; --i) value = (value << 8) | bytes_.at(at - base_ + static_cast<std::uint64_t>(i));
    return value;
  }
  std::uint64_t base_;
  std::vector<std::uint8_t> bytes_;
};

// Spelled out apart from the writer's own constants, so a wrong signature there does not match
// here.
constexpr std::uint32_t kLocal = 0x04034b50;
constexpr std::uint32_t kCentral = 0x02014b50;
constexpr std::uint32_t kZip64End = 0x06064b50;
constexpr std::uint32_t kEnd = 0x06054b50;
// The CRC-32 check value of "123456789".
constexpr std::uint32_t kCheckCrc = 0xCBF43926;

// Two members, "a.json" holding "123456789" (written in two pieces) and an
// empty "b", with the archive starting at each base: the second header
// starts past 0xFFFFFFFE only for the higher bases, and only then does its
// directory entry carry its offset (local headers carry the sizes alone).
TEST(ZipWriter, HeadersCarryZip64SizesAndLargeOffsets) {
  // The first member takes 30 + 6 + 20 + 9 = 65 bytes and the second 51, so the second header is
  // at base + 65 and the directory at base + 116. At 0xFFFFFFFE the first offset is the largest
  // that is still written plainly; at 0xFFFFFFFF it equals the marker and moves to the ZIP64 field
  // too.
  for (const std::uint64_t base : {std::uint64_t{0}, std::uint64_t{0xFFFFFFFE}, std::uint64_t{0xFFFFFFFF},
                                   std::uint64_t{0x1'2345'6789}}) {
    SCOPED_TRACE(base);
    MemorySink sink(base);
    ZipWriter writer(sink);
    ASSERT_TRUE(writer.begin_member("a.json"));
    ASSERT_TRUE(writer.write(std::string_view("1234")));
    // The expected CRC-32 comes out only if the first piece's value is carried into this call.
    ASSERT_TRUE(writer.write(std::string_view("56789")));
    ASSERT_TRUE(writer.begin_member("b"));
    ASSERT_TRUE(writer.finish());

    struct Expected {
      std::string name;
      std::uint64_t size;
      std::uint32_t crc;
    };
    const Expected members[] = {{"a.json", 9, kCheckCrc}, {"b", 0, 0}};
    std::uint64_t local = base;
    std::vector<std::uint64_t> offsets;
    for (const Expected& member : members) {
      SCOPED_TRACE(member.name);
      offsets.push_back(local);
      EXPECT_EQ(sink.u32(local), kLocal);
      EXPECT_EQ(sink.u16(local + 4), 45u);
      EXPECT_EQ(sink.u16(local + 6), 0u);   // no data descriptor
      EXPECT_EQ(sink.u16(local + 8), 0u);   // stored
      EXPECT_EQ(sink.u16(local + 10), 0u);  // 00:00:00
      EXPECT_EQ(sink.u16(local + 12), 0x21u);
      EXPECT_EQ(sink.u32(local + 14), member.crc);
      // All ones even for 9 bytes or none: the true sizes are checked in the extra field below.
      EXPECT_EQ(sink.u32(local + 18), 0xFFFFFFFFu);
      EXPECT_EQ(sink.u32(local + 22), 0xFFFFFFFFu);
      EXPECT_EQ(sink.u16(local + 26), member.name.size());
      EXPECT_EQ(sink.u16(local + 28), 20u);
      EXPECT_EQ(sink.text(local + 30, member.name.size()), member.name);
      const std::uint64_t extra = local + 30 + member.name.size();
      EXPECT_EQ(sink.u16(extra), 1u);
      EXPECT_EQ(sink.u16(extra + 2), 16u);
      EXPECT_EQ(sink.u64(extra + 4), member.size);
      EXPECT_EQ(sink.u64(extra + 12), member.size);
      const std::uint64_t data = extra + 20;
      EXPECT_EQ(sink.text(data, member.size), member.name == "b" ? "" : "123456789");
      local = data + member.size;
    }

    // The directory follows the last member's data with nothing in between.
    std::uint64_t central = local;
    for (std::size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(members[i].name);
      const bool large = offsets[i] > kZipLargestPlainOffset;
      EXPECT_EQ(sink.u32(central), kCentral);
      EXPECT_EQ(sink.u16(central + 4), (3u << 8) | 45u);  // made on Unix
      EXPECT_EQ(sink.u32(central + 16), members[i].crc);
      EXPECT_EQ(sink.u32(central + 20), members[i].size);
      EXPECT_EQ(sink.u32(central + 24), members[i].size);
      EXPECT_EQ(sink.u32(central + 38), 0100600u << 16);
      EXPECT_EQ(sink.u32(central + 42), large ? 0xFFFFFFFFu : offsets[i]);
      const std::uint64_t name_bytes = sink.u16(central + 28);
      const std::uint64_t extra_bytes = sink.u16(central + 30);
      // 4 bytes of tag and length plus the 8-byte offset; the sizes fit their plain fields and are
      // left out.
      EXPECT_EQ(extra_bytes, large ? 12u : 0u);
      if (large) {
        EXPECT_EQ(sink.u64(central + 46 + name_bytes + 4), offsets[i]);
      }
      // 46 is the fixed part of a directory entry.
      central += 46 + name_bytes + extra_bytes;
    }

    // `local` has passed both members and is now the directory's offset, which alone decides here,
    // as two members and a directory of about a hundred bytes stay far below the other limits.
    const bool zip64_end = local > kZipLargestPlainOffset;
    if (zip64_end) {
      EXPECT_EQ(sink.u32(central), kZip64End);
      // Within the ZIP64 end record, 24 is the member count and 48 the directory's offset.
      EXPECT_EQ(sink.u64(central + 24), 2u);
      EXPECT_EQ(sink.u64(central + 48), local);
    }
    // Steps over the 56-byte ZIP64 record and its 20-byte locator when they are present; otherwise
    // the end record is found at `central` itself.
    const std::uint64_t end = sink.find(kEnd, central);
    EXPECT_EQ(sink.u16(end + 10), zip64_end ? 0xFFFFu : 2u);
    EXPECT_EQ(sink.u32(end + 16), zip64_end ? 0xFFFFFFFFu : local);
    // The end record is 22 bytes without a comment and must be the last thing written. For base 0
    // that is 116 + 99 directory bytes + 22 = 237.
    EXPECT_EQ(end + 22, sink.position());  // no comment
  }
}

}  // namespace
}  // namespace kelvra::app::zip_writer_test
