/*
 * Builds a stored ZIP archive front to back on a ZipSink. Each member gets a local header with
 * placeholders, then its data, and end_member goes back to fill in the CRC-32 and sizes; the
 * Member records kept along the way supply the central directory that finish writes. The calls
 * must run begin_member, write as often as needed, then the next begin_member or finish, because
 * write and end_member work on the last record. ZipFileSink puts the bytes in a file through a
 * small buffer, and its position is what the header and directory offsets are taken from.
 */
#include "app/zip/zip_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <limits>

#include "app/zip/archive_errors.h"
#include "app/file_descriptor.h"

namespace kelvra::app {

namespace {

constexpr std::size_t kFileSinkBufferBytes = 8 * 1024;
// Written low byte first, each signature starts with the letters "PK" in the file.
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint16_t kZip64ExtraTag = 0x0001;
// The high byte, 3, says Unix, which tells readers to take the upper half of the external
// attributes as a Unix mode.
constexpr std::uint16_t kMadeByUnix = (3u << 8) | kZipVersionNeeded;
// All ones in a 32-bit field means that the real value stands in a ZIP64 field. A value equal to
// it therefore cannot be written plainly, which is why sizes are compared with >=. The 16-bit
// count below works the same way.
constexpr std::uint32_t kNoPlainSize = 0xFFFFFFFFu;
constexpr std::uint16_t kNoPlainCount = 0xFFFFu;
// Offset of the CRC-32 within a local header; the two sizes follow it.
constexpr std::uint64_t kLocalCrcOffset = 14;
constexpr std::uint64_t kLocalHeaderFixedBytes = 30;

// Collects header fields low byte first whatever the host's byte order: u16(0x1234) adds 34, then
// 12. The view points into the vector, so take it after the last field has been added.
class ZipHeaderBytes {
 public:
  void u16(std::uint16_t value) {
    out_.push_back(static_cast<std::uint8_t>(value));
    out_.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  void u32(std::uint32_t value) {
    u16(static_cast<std::uint16_t>(value));
    u16(static_cast<std::uint16_t>(value >> 16));
  }
  void u64(std::uint64_t value) {
    u32(static_cast<std::uint32_t>(value));
    u32(static_cast<std::uint32_t>(value >> 32));
  }
  void text(std::string_view value) { out_.insert(out_.end(), value.begin(), value.end()); }
  std::span<const std::uint8_t> view() const { return out_; }
  std::size_t size() const { return out_.size(); }

 private:
  std::vector<std::uint8_t> out_;
};

bool needs_zip64_offset(std::uint64_t offset) { return offset > kZipLargestPlainOffset; }

// The first `written_` bytes of the archive are in the file and `buffer_` holds those that follow.
// All writes name their offset through pwrite, so the file position that a duplicated descriptor
// shares with the caller's is neither used nor moved. Buffered bytes are not written on
// destruction; flush has to come first.
class ZipFileSink final : public ZipSink {
 public:
  explicit ZipFileSink(int fd) : fd_(fd) {}
  ~ZipFileSink() override = default;

  std::uint64_t position() const override { return written_ + buffer_.size(); }

  Result<void> append(std::span<const std::uint8_t> bytes) override {
    // With 8000 bytes buffered, 300 more would make 8300, over 8192, so the buffer goes out first
    // and the 300 start a new one.
    if (buffer_.size() + bytes.size() > kFileSinkBufferBytes) {
      if (auto flushed = flush(); !flushed) return flushed;
    }
    // The buffer is empty whenever this branch is taken, since any earlier content plus a piece
    // this large exceeds the limit above. That keeps the bytes in order.
    if (bytes.size() >= kFileSinkBufferBytes) return write_all(bytes);
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return {};
  }

  Result<void> overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    // The target may still be in the buffer. Without this flush, the old bytes would be written
    // later over the patch.
    if (auto flushed = flush(); !flushed) return flushed;
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pwrite(fd_.get(), bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(copy_io_error_from_errno());
      }
      done += static_cast<std::size_t>(n);
    }
    return {};
  }

  // Hands the bytes to the system but does not force them to disk. The buffer is emptied after a
  // failed write too, so a second call does not retry it.
  Result<void> flush() override {
    if (buffer_.empty()) return {};
    auto written = write_all(buffer_);
    buffer_.clear();
    return written;
  }

 private:
  Result<void> write_all(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pwrite(fd_.get(), bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(written_));
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(copy_io_error_from_errno());
      }
      done += static_cast<std::size_t>(n);
      // Advances with each partial write, so the next pwrite continues where this one stopped.
      written_ += static_cast<std::uint64_t>(n);
    }
    return {};
  }

  FileDescriptor fd_;
  std::uint64_t written_ = 0;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace

Result<std::unique_ptr<ZipSink>> open_zip_file_sink(const std::filesystem::path& path) {
  // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, instead of
  // truncating the file it points to.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected(copy_io_error_from_errno());
  return std::make_unique<ZipFileSink>(fd);
}

Result<std::unique_ptr<ZipSink>> open_zip_descriptor_sink(int fd) {
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return std::unexpected(copy_io_error_from_errno());
  return std::make_unique<ZipFileSink>(own);
}

Result<void> ZipWriter::begin_member(std::string_view name) {
  // Must come before the new record is pushed, because end_member patches the last one.
  if (auto ended = end_member(); !ended) return ended;
  Member member{.name = std::string(name), .header_offset = sink_.position()};
  ZipHeaderBytes header;
  header.u32(kLocalHeaderSignature);
  header.u16(kZipVersionNeeded);
  header.u16(0);  // flags: sizes are patched in, no data descriptor
  header.u16(0);  // stored
  header.u16(kZipDosTime);
  header.u16(kZipDosDate);
  header.u32(0);  // CRC-32, patched
  // Set for members of any size, since the size is not known yet; readers take it from the extra
  // field.
  header.u32(kNoPlainSize);
  header.u32(kNoPlainSize);
  header.u16(static_cast<std::uint16_t>(name.size()));
  // Tag and length, 2 bytes each, plus two 8-byte sizes.
  header.u16(20);
  header.text(name);
  header.u16(kZip64ExtraTag);
  // Sizes only: the header's own offset stands in the central directory.
  // Readers that check a local header against its directory entry (libzip's
  // consistency check) refuse a local field the directory format gives no
  // place to, so a copy past 4 GiB would not open again.
  header.u16(16);
  header.u64(0);  // uncompressed size, patched
  header.u64(0);  // compressed size, patched
  if (auto appended = sink_.append(header.view()); !appended) return appended;
  // Recorded only once its header is appended, so a failed header leaves no entry for the
  // directory.
  members_.push_back(std::move(member));
  open_ = true;
  return {};
}

// Needs a member in progress. The CRC-32 starts at 0 and is carried from call to call, so the way
// the data is split does not matter. An empty piece skips the loop and leaves it unchanged.
Result<void> ZipWriter::write(std::span<const std::uint8_t> bytes) {
  Member& member = members_.back();
  // zlib's length is an unsigned int: hash in pieces it can take.
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t piece = std::min<std::size_t>(bytes.size() - done, std::numeric_limits<uInt>::max());
    member.crc = static_cast<std::uint32_t>(::crc32(member.crc, bytes.data() + done, static_cast<uInt>(piece)));
    done += piece;
  }
  member.size += bytes.size();
  return sink_.append(bytes);
}

Result<void> ZipWriter::write(std::string_view text) {
  return write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Result<void> ZipWriter::end_member() {
  // Makes the call harmless before the first member and in an archive with none.
  if (!open_) return {};
  open_ = false;
  const Member& member = members_.back();
  ZipHeaderBytes crc;
  crc.u32(member.crc);
  if (auto patched = sink_.overwrite(member.header_offset + kLocalCrcOffset, crc.view()); !patched) return patched;
  ZipHeaderBytes sizes;
  sizes.u64(member.size);
  sizes.u64(member.size);
  // Skips the name and the extra field's tag and length. For "a.json" at offset 0 this is 30 + 6 +
  // 4 = 40, so the sizes fill bytes 40 to 55 and the data starts at 56.
  const std::uint64_t extra_sizes = member.header_offset + kLocalHeaderFixedBytes + member.name.size() + 4;
  return sink_.overwrite(extra_sizes, sizes.view());
}

Result<void> ZipWriter::finish() {
  if (auto ended = end_member(); !ended) return ended;
  const std::uint64_t directory_offset = sink_.position();
  for (const Member& member : members_) {
    const bool large_size = member.size >= kNoPlainSize;
    const bool large_offset = needs_zip64_offset(member.header_offset);
    // The extra field holds just the values whose 32-bit fields are all ones, in the fixed order
    // sizes, then offset: 0, 8, 16 or 24 bytes. The entry's extra length further down adds 4 for
    // tag and length, while the length inside the field does not.
    const std::uint16_t extra_bytes = static_cast<std::uint16_t>((large_size ? 16 : 0) + (large_offset ? 8 : 0));
    ZipHeaderBytes entry;
    entry.u32(kCentralHeaderSignature);
    entry.u16(kMadeByUnix);
    entry.u16(kZipVersionNeeded);
    entry.u16(0);
    entry.u16(0);
    entry.u16(kZipDosTime);
    entry.u16(kZipDosDate);
    entry.u32(member.crc);
    entry.u32(large_size ? kNoPlainSize : static_cast<std::uint32_t>(member.size));
    entry.u32(large_size ? kNoPlainSize : static_cast<std::uint32_t>(member.size));
    entry.u16(static_cast<std::uint16_t>(member.name.size()));
    entry.u16(static_cast<std::uint16_t>(extra_bytes == 0 ? 0 : extra_bytes + 4));
    entry.u16(0);  // comment
    entry.u16(0);  // disk
    entry.u16(0);  // internal attributes
    entry.u32(kZipUnixMode << 16);
    entry.u32(large_offset ? kNoPlainSize : static_cast<std::uint32_t>(member.header_offset));
    entry.text(member.name);
    if (extra_bytes != 0) {
      entry.u16(kZip64ExtraTag);
      entry.u16(extra_bytes);
      if (large_size) {
        entry.u64(member.size);
        entry.u64(member.size);
      }
      if (large_offset) entry.u64(member.header_offset);
    }
    if (auto appended = sink_.append(entry.view()); !appended) return appended;
  }
  const std::uint64_t end_offset = sink_.position();
  const std::uint64_t directory_bytes = end_offset - directory_offset;
  // One value that does not fit is enough to add the ZIP64 records: 65535 members, a directory
  // starting at 0xFFFFFFFF or later, or one of at least 0xFFFFFFFF bytes.
  const bool zip64_end = members_.size() >= kNoPlainCount || needs_zip64_offset(directory_offset) ||
                         directory_bytes >= kNoPlainSize;
  ZipHeaderBytes tail;
  if (zip64_end) {
    tail.u32(kZip64EndSignature);
    tail.u64(44);  // the record's size after this field
    tail.u16(kMadeByUnix);
    tail.u16(kZipVersionNeeded);
    tail.u32(0);
    tail.u32(0);
    tail.u64(members_.size());
    tail.u64(members_.size());
    tail.u64(directory_bytes);
    tail.u64(directory_offset);
    tail.u32(kZip64LocatorSignature);
    tail.u32(0);
    // The locator gives the offset of the ZIP64 end record, which starts right where the directory
    // ends.
    tail.u64(end_offset);
    tail.u32(1);
  }
  // With ZIP64 records present, count, size and offset are all marked, even those that would fit,
  // so readers take all of them from the ZIP64 record.
  const auto count = static_cast<std::uint16_t>(zip64_end ? kNoPlainCount : members_.size());
  tail.u32(kEndSignature);
  tail.u16(0);
  tail.u16(0);
  tail.u16(count);
  tail.u16(count);
  tail.u32(zip64_end ? kNoPlainSize : static_cast<std::uint32_t>(directory_bytes));
  tail.u32(zip64_end ? kNoPlainSize : static_cast<std::uint32_t>(directory_offset));
  tail.u16(0);  // no comment
  if (auto appended = sink_.append(tail.view()); !appended) return appended;
  return sink_.flush();
}

}  // namespace kelvra::app
