#pragma once

// Reading ZIP archives that arrive from outside. Every archive is treated as
// hostile: it is read through one descriptor the caller opened, the ZIP
// layer checks its headers against each other, and a member is only ever a
// name to look up with a size to read, never a path.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/errors.h"

namespace kelvra::app {

// A member as the central directory declares it.
struct ZipMemberInfo {
  std::string name;
  std::uint64_t size = 0;
  // Stored, unencrypted, a regular file, and a name that cannot climb out of
  // a folder ("/", "\\" and ".." nowhere in it).
  bool plain = false;
};

// One expected member: the name to find and the bytes it must declare.
struct ZipExpectedMember {
  std::string_view name;
  std::uint64_t size = 0;
};

// Receives a member's bytes in order.
using ZipChunkSink = std::function<Result<void>(std::span<const std::uint8_t>)>;

class ZipReader {
 public:
  // Reads the archive on `fd`, which stays the caller's (the reader works on
  // a duplicate of it, so both see the same open file). Failures are
  // "copy_error" with the ZIP layer's text.
  static Result<ZipReader> open(int fd);

  ZipReader(ZipReader&&) noexcept;
  ZipReader& operator=(ZipReader&&) noexcept;
  ~ZipReader();

  // In central-directory order.
  const std::vector<ZipMemberInfo>& members() const;
  // The size of the archive file itself.
  std::uint64_t file_size() const;

  // Refuses an archive whose members are not exactly `expected`, each once,
  // plain, and declaring the expected size (which no member may declare
  // beyond the file's own size). The order is not checked here.
  Result<void> check_members(std::span<const ZipExpectedMember> expected) const;

  // Reads the member at `index` in chunks of at most `buffer.size()` bytes
  // into `sink`, exactly the declared size and no byte more; the ZIP layer
  // checks the CRC-32 at its end.
  Result<void> read_member(std::size_t index, std::span<std::uint8_t> buffer, const ZipChunkSink& sink) const;
  // The whole member; refused before reading when it declares more than
  // `limit` bytes.
  Result<std::string> read_member_text(std::size_t index, std::uint64_t limit) const;
  // The index of the member called `name`, if there is one.
  std::optional<std::size_t> find(std::string_view name) const;

 private:
  struct State;
  explicit ZipReader(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace kelvra::app
