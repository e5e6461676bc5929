#pragma once

// The one ZIP writer of the program, for copy files and notebook export
// archives alike. Members are stored (never compressed), dated 1980-01-01
// 00:00:00, mode 600, and every local header carries a ZIP64 extra field, so
// any member may pass 4 GiB. Sizes and CRC-32 are not known when a member
// starts: they are patched into its local header by seeking back when it
// ends. (The ZIP library we read with cannot put ZIP64 fields in every local
// header, hence a writer of our own.)

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/errors.h"

namespace kelvra::app {

// Where the archive's bytes go. Offsets count from the sink's own start,
// which need not be 0 (a test sink may pretend that gigabytes came before).
class ZipSink {
 public:
  virtual ~ZipSink() = default;
  // The offset of the next byte `append` writes.
  virtual std::uint64_t position() const = 0;
  virtual Result<void> append(std::span<const std::uint8_t> bytes) = 0;
  // Overwrites bytes already appended, at `offset`.
  virtual Result<void> overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
  // Everything appended is handed to the system.
  virtual Result<void> flush() = 0;
};

// A new file at `path` (created or truncated, mode 600) written through an
// 8 KiB buffer. Failures are "copy_error" with the system's text.
Result<std::unique_ptr<ZipSink>> open_zip_file_sink(const std::filesystem::path& path);
// The same over a file the caller has opened, empty, for writing: the sink
// writes through a duplicate of `fd`, which stays the caller's to flush,
// close or remove.
Result<std::unique_ptr<ZipSink>> open_zip_descriptor_sink(int fd);

// Header start offsets above this are written in the ZIP64 fields.
inline constexpr std::uint64_t kZipLargestPlainOffset = 0xFFFFFFFEu;
inline constexpr std::uint16_t kZipDosDate = 0x0021;  // 1980-01-01
inline constexpr std::uint16_t kZipDosTime = 0x0000;
inline constexpr std::uint32_t kZipUnixMode = 0100600;  // regular file, rw-------
inline constexpr std::uint16_t kZipVersionNeeded = 45;  // ZIP64

class ZipWriter {
 public:
  explicit ZipWriter(ZipSink& sink) : sink_(sink) {}

  // Ends the member in progress, if any, and starts `name` (plain ASCII,
  // no folders).
  Result<void> begin_member(std::string_view name);
  Result<void> write(std::span<const std::uint8_t> bytes);
  Result<void> write(std::string_view text);
  // Ends the last member, writes the central directory and the end records
  // and flushes the sink.
  Result<void> finish();

 private:
  struct Member {
    std::string name;
    std::uint64_t header_offset = 0;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
  };
  Result<void> end_member();

  ZipSink& sink_;
  std::vector<Member> members_;
  bool open_ = false;
};

}  // namespace kelvra::app
