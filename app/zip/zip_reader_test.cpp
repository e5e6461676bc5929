/*
 * Round-trips small archives through ZipReader: the shared helpers write the members, the reader
 * opens the file by descriptor, and the bytes that come out are compared with those that went in.
 * One case reads ordinary members at two chunk sizes, one changes a stored byte before opening,
 * and one puts the archive behind a hole so that offsets no longer fit in 32 bits. In each case
 * the file is complete before the reader opens it.
 */
#include "app/zip/zip_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/file_descriptor.h"
#include "app/testing/must.h"
#include "app/testing/temp_folder.h"
#include "app/testing/zip_archives.h"

namespace kelvra::app::zip_reader_test {
namespace {

namespace fs = std::filesystem;
using testing::must;
using testing::TempFolder;

using Member = testing::ZipTestMember;
using testing::write_zip_archive;

// Joins the chunks in the order the sink gets them, so a lost, repeated or misplaced chunk shows
// up when the caller compares the result.
std::string read_whole(const ZipReader& reader, std::size_t index, std::size_t chunk) {
  std::vector<std::uint8_t> buffer(chunk);
  std::string out;
  must(reader.read_member(index, buffer, [&](std::span<const std::uint8_t> bytes) -> Result<void> {
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return {};
  }));
  return out;
}

// The i / 7 term keeps the bytes from repeating every 256 positions, so data shifted by a whole
// chunk does not match by chance. Position 1 gives 131, position 2 gives 262 & 0xFF = 6, and
// position 7 gives (917 + 1) & 0xFF = 150.
std::string pattern(std::size_t n) {
  std::string out(n, '\0');
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return out;
}

TEST(ZipReader, ReadsOurArchivesBackExactly) {
  const TempFolder folder;
  const fs::path path = folder.path() / "a.zip";
  const std::vector<Member> members = {
      {"first.json", R"({"a":1})"}, {"big.bin", pattern(3 * 1024 * 1024 + 17)}, {"empty", ""}};
  write_zip_archive(path, members);

  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  const ZipReader reader = must(ZipReader::open(fd.get()));
  ASSERT_EQ(reader.members().size(), members.size());
  std::vector<ZipExpectedMember> expected;
  for (std::size_t i = 0; i < members.size(); ++i) {
    SCOPED_TRACE(members[i].name);
    EXPECT_EQ(reader.members()[i].name, members[i].name);
    EXPECT_EQ(reader.members()[i].size, members[i].bytes.size());
    EXPECT_TRUE(reader.members()[i].plain);
    EXPECT_EQ(reader.find(members[i].name), i);
    // Neither size divides the big member evenly: its 3145745 bytes leave a last chunk of 745
    // bytes at 1000 and of 17 bytes at 1 MiB, so the short final read is covered both times.
    for (const std::size_t chunk : {std::size_t{1000}, std::size_t{1024 * 1024}}) {
      EXPECT_EQ(read_whole(reader, i, chunk), members[i].bytes);
    }
    expected.push_back({members[i].name, members[i].bytes.size()});
  }
  EXPECT_TRUE(reader.check_members(expected));
  // The text is 7 bytes long, so a limit equal to the size is accepted and one byte less is
  // refused.
  EXPECT_EQ(reader.read_member_text(0, 7).value_or(""), R"({"a":1})");
  EXPECT_EQ(reader.read_member_text(0, 6).error().code, "copy_error");
}

TEST(ZipReader, RefusesAMemberWhoseBytesChanged) {
  const TempFolder folder;
  const fs::path path = folder.path() / "a.zip";
  write_zip_archive(path, {{"x", "hello world"}});
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const auto at = bytes.find("hello");
  ASSERT_NE(at, std::string::npos);
  // "jello world" is as long as before, so the headers still agree on the size and open succeeds;
  // only the CRC-32 taken over the data differs, which shows when the member is read.
  bytes[at] = 'j';
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  const ZipReader reader = must(ZipReader::open(fd.get()));
  std::vector<std::uint8_t> buffer(64);
  // This sink accepts everything, so the error has to come from the reader and not from the
  // callback.
  auto read = reader.read_member(0, buffer, [](std::span<const std::uint8_t>) -> Result<void> { return {}; });
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().code, "copy_error");
}

// Writes at file offsets from `start` on, leaving a hole before it, so an
// archive can lie past 4 GiB in a file that takes a few kilobytes of disk.
class SparseFileSink final : public ZipSink {
 public:
  SparseFileSink(int fd, std::uint64_t start) : fd_(fd), end_(start) {}
  std::uint64_t position() const override { return end_; }
  Result<void> append(std::span<const std::uint8_t> bytes) override {
    if (auto written = overwrite(end_, bytes); !written) return written;
    end_ += bytes.size();
    return {};
  }
  Result<void> overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    // A partial write counts as a failure here and is not continued, unlike in the real file sink.
    if (::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset)) != static_cast<ssize_t>(bytes.size())) {
      return std::unexpected(new_app_error("copy_error", "short write"));
    }
    return {};
  }
  Result<void> flush() override { return {}; }

 private:
  int fd_;
  std::uint64_t end_;
};

// An archive whose later members and central directory start past
// 0xFFFFFFFE ends with the ZIP64 end records, which the ZIP layer follows,
// and passes its consistency check of local headers against the directory.
TEST(ZipReader, ReadsAnArchiveWhoseMembersLiePastFourGibibytes) {
  const TempFolder folder;
  const fs::path path = folder.path() / "far.zip";
  const std::vector<Member> members = {{"near", pattern(400)}, {"far", pattern(5000)}};
  {
    const FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    // The first header starts 200 bytes below the limit, and the 400 data bytes of "near" alone
    // carry the next header past it. One archive thus has a plain offset and a ZIP64 offset side
    // by side.
    SparseFileSink sink(fd.get(), kZipLargestPlainOffset - 200);
    testing::write_zip_members(sink, members);
  }
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  const ZipReader reader = must(ZipReader::open(fd.get()));
  ASSERT_EQ(reader.members().size(), 2u);
  for (std::size_t i = 0; i < members.size(); ++i) {
    EXPECT_TRUE(reader.members()[i].plain);
    EXPECT_EQ(read_whole(reader, i, 4096), members[i].bytes);
  }
}

}  // namespace
}  // namespace kelvra::app::zip_reader_test
