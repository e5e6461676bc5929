#include "app/copy/copies_on_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/account/account_files.h"
#include "app/testing/copies_base_folder.h"
#include "app/testing/temp_folder.h"

namespace kelvra::app::copies_on_disk_test {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// The base folder is set once per process; every test asks for it through
// here, so they pass in any order.
const fs::path& base() { return testing::test_copies_base_folder(); }

void write_file(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

mode_t mode_of(const fs::path& path) {
  struct stat entry {};
  EXPECT_EQ(::lstat(path.c_str(), &entry), 0) << path;
  return entry.st_mode & 07777;
}

void set_change_time(const fs::path& path, std::int64_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool is_uuid_v4(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen != (text[i] == '-')) return false;
    if (!hyphen && !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    if (!hyphen && std::isupper(static_cast<unsigned char>(text[i]))) return false;
  }
  return text[14] == '4';
}

TEST(CopiesOnDisk, TheBaseFolderIsPrivateAndNeverALinkOrAnotherUsers) {
  EXPECT_EQ(mode_of(base()), 0700u);
  const TempFolder root;
  const fs::path open = root.path() / "open";
  fs::create_directory(open);
  fs::permissions(open, fs::perms(0755));
  EXPECT_EQ(copy_check_base_folder(open).value(), open);
  EXPECT_EQ(mode_of(open), 0700u);

  fs::create_directory_symlink(open, root.path() / "link");
  write_file(root.path() / "plain", "x");
  const fs::path foreign = root.path() / "foreign";
  fs::create_directory(foreign);
  ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  fs::permissions(foreign, fs::perms(0755));
  for (const char* name : {"link", "plain", "foreign"}) {
    SCOPED_TRACE(name);
    const auto refused = copy_check_base_folder(root.path() / name);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, "copy_error");
  }
  EXPECT_EQ(mode_of(foreign), 0755u);

  // Only the first folder set counts.
  EXPECT_TRUE(copy_set_base_folder(open).has_value());
  EXPECT_EQ(copy_base_folder().value(), base());
}

TEST(CopiesOnDisk, PruningTakesWhatChangedMoreThanADayAgo) {
  constexpr std::int64_t kNow = 2'000'000'000;
  const TempFolder root;
  struct Entry {
    const char* name;
    bool folder;
    std::int64_t age;
    bool stays;
  };
  const Entry in_base[] = {
      {"kelvra-copia-recebida-a.kelvra", false, 86'400, true},
      {"kelvra-copia-recebida-b.kelvra", false, 86'401, false},
      {"kelvra-copia-recebida-b.kelvra.entered", false, 86'401, false},
      {"kelvra-copia-recebida-b.kelvra.restored", false, 86'401, false},
      {"kelvra-copia-1234", true, 86'401, false},
      {"kelvra-copia-5678", true, 10, true},
      {"kelvra-copias", true, 90'000, true},
      {"notes.txt", false, 90'000, true},
  };
  const Entry in_copies[] = {
      {"old", true, 86'401, false},
      {"day", true, 86'400, true},
      {"future", true, -50, true},
      {"loose.kelvra", false, 90'000, true},
  };
  const fs::path copies = root.path() / "kelvra-copias";
  const auto make = [&](const fs::path& folder, std::span<const Entry> entries) {
    for (const Entry& entry : entries) {
      const fs::path path = folder / entry.name;
      if (entry.folder) {
        fs::create_directories(path);
        write_file(path / "inside", "x");
      } else {
        write_file(path, "x");
      }
    }
  };
  make(root.path(), in_base);
  make(copies, in_copies);
  for (const Entry& entry : in_copies) set_change_time(copies / entry.name, kNow - entry.age);
  for (const Entry& entry : in_base) set_change_time(root.path() / entry.name, kNow - entry.age);

  copy_prune_base_folder(root.path(), kNow);
  copy_prune_copies_folder(copies, kNow);
  for (const Entry& entry : in_base) EXPECT_EQ(fs::exists(root.path() / entry.name), entry.stays) << entry.name;
  for (const Entry& entry : in_copies) EXPECT_EQ(fs::exists(copies / entry.name), entry.stays) << entry.name;
}

// A copy cut short (its work folder still inside) goes whatever its age, a
// copy being made stays, and the finished copies are held within their
// count and size, newest first.
TEST(CopiesOnDisk, PruningTakesUnfinishedCopiesAndHoldsFinishedOnesWithinTheirBound) {
  constexpr std::int64_t kNow = 2'000'000'000;
  const TempFolder root;
  const fs::path copies = root.path() / "kelvra-copias";
  struct Entry {
    const char* name;
    bool unfinished;
    std::uint64_t bytes;
    std::int64_t age;
    bool stays;
  };
  const std::vector<Entry> entries = {
      {"killed", true, 10, 10, false},
      {"making", true, 10, 5, true},
      // Newest, but alone past the size bound; a sparse file, so the disk
      // holds none of it.
      {"huge", false, kHeldCopiesBytes + 1, 20, false},
      {"f0", false, 10, 100, true},
      {"f1", false, 10, 101, true},
      {"f2", false, 10, 102, true},
      {"f3", false, 10, 103, true},
      {"f4", false, 10, 104, false},
      {"f5", false, 10, 105, false},
  };
  for (const Entry& entry : entries) {
    const fs::path folder = copies / entry.name;
    fs::create_directories(folder);
    write_file(folder / "Kelvra.kelvra", "");
    fs::resize_file(folder / "Kelvra.kelvra", entry.bytes);
    if (entry.unfinished) fs::create_directories(folder / "kelvra-copia-work");
  }
  for (const Entry& entry : entries) set_change_time(copies / entry.name, kNow - entry.age);
  ASSERT_EQ(kHeldCopiesLimit, 4u);
  const RunningCopy making("making-job", copies / "making");
  copy_prune_copies_folder(copies, kNow);
  for (const Entry& entry : entries) EXPECT_EQ(fs::exists(copies / entry.name), entry.stays) << entry.name;
}

// Once a window has kept its copy, the cache lets that copy go; another
// window's finished copy, still to be handed, stays, and so does the copy
// being made.
TEST(CopiesOnDisk, AKeptCopyLeavesTheCacheAndEveryOtherCopyStays) {
  const fs::path copies = base() / "kelvra-copias";
  for (const char* name : {"kept-copy", "other-copy"}) {
    fs::create_directories(copies / name);
    write_file(copies / name / "Kelvra.kelvra", "copy");
  }
  fs::create_directories(copies / "being-made" / "kelvra-copia-work");
  write_file(copies / "being-made" / "Kelvra.kelvra", "");
  const RunningCopy making("being-made-job", copies / "being-made");
  // Only a copy Kelvra made is named: anything else removes nothing.
  for (const fs::path& named : {fs::path(), base() / "Kelvra.kelvra", copies / "being-made" / "Kelvra.kelvra"}) {
    copy_remove_kept_copy(named);
  }
  EXPECT_TRUE(fs::exists(copies / "kept-copy"));
  EXPECT_TRUE(fs::exists(copies / "being-made" / "kelvra-copia-work"));
  copy_remove_kept_copy(copies / "kept-copy" / "Kelvra.kelvra");
  EXPECT_FALSE(fs::exists(copies / "kept-copy"));
  EXPECT_EQ(read_file(copies / "other-copy" / "Kelvra.kelvra"), "copy");
  EXPECT_TRUE(fs::exists(copies / "being-made" / "kelvra-copia-work"));
  fs::remove_all(copies / "other-copy");
  fs::remove_all(copies / "being-made");
}

TEST(CopiesOnDisk, CopyIdsAreShortPlainWords) {
  const std::string longest(64, 'a');
  for (const std::string& id : {longest, std::string("Ab-9"), std::string("x")}) {
    EXPECT_EQ(copy_received_path("/b", id).value(), fs::path("/b/kelvra-copia-recebida-" + id + ".kelvra"));
  }
  for (const std::string& id : {longest + "a", std::string(), std::string("a_b"), std::string("a.b"),
                                std::string("../a"), std::string("a/b"), std::string("\xc3\xa1")}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(copy_received_path("/b", id).error(), new_app_error("invalid_request", "This file is not one."));
  }
  EXPECT_EQ(copy_received_path_in_base("abc").value(), base() / "kelvra-copia-recebida-abc.kelvra");
}

TEST(CopiesOnDisk, ReceivedChunksAppendOnlyAtTheFilesLength) {
  const TempFolder folder;
  const fs::path received = folder.path() / "kelvra-copia-recebida-c1.kelvra";
  // What a new receive finds of more than a day ago goes.
  const fs::path stale = folder.path() / "kelvra-copia-recebida-stale.kelvra";
  write_file(stale, "old");
  set_change_time(stale, unix_time_now() - 2 * kCopyKeepSeconds);
  using Kind = ReceivedChunkKind;
  struct Step {
    std::string_view bytes;
    std::uint64_t offset;
    ReceivedChunk answer;
    std::string_view content;
  };
  const Step steps[] = {
      {"abc", 2, {Kind::LengthMismatch, 0}, ""},  // nothing received yet
      {"abc", 0, {Kind::Appended, 3}, "abc"},
      {"de", 3, {Kind::Appended, 5}, "abcde"},
      {"xx", 3, {Kind::LengthMismatch, 5}, "abcde"},
      {"", 5, {Kind::Appended, 5}, "abcde"},
      {"zz", 0, {Kind::Appended, 2}, "zz"},  // starts again
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.offset);
    EXPECT_EQ(copy_write_received_chunk(folder.path(), "c1", bytes_of(step.bytes), step.offset).value(),
              step.answer);
    EXPECT_EQ(read_file(received), step.content);
  }
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_EQ(mode_of(received), 0600u);

  const std::string too_long(kReceivedChunkLimit + 1, 'x');
  EXPECT_EQ(copy_write_received_chunk(folder.path(), "c1", bytes_of(too_long), 2).error(),
            new_app_error("invalid_request", "These bytes are not one."));
  EXPECT_EQ(copy_write_received_chunk(folder.path(), "c_1", bytes_of("a"), 0).error().message,
            "This file is not one.");
  EXPECT_EQ(read_file(received), "zz");
}

// Received copies are held as finished copies are: as many, of as many
// bytes together, the least recently changed going first to make room for
// the one being written; a copy that alone passes the bound, or a chunk
// that would leave the disk less than the store's room, is refused and
// nothing is written or removed.
TEST(CopiesOnDisk, ReceivedCopiesStayWithinTheirBound) {
  // A copy written here is changed now, after every copy laid before it.
  const std::int64_t now = unix_time_now();
  const TempFolder folder;
  const auto received = [&folder](const std::string& id) {
    return folder.path() / ("kelvra-copia-recebida-" + id + ".kelvra");
  };
  // Sparse files: their lengths count, the disk holds none of their bytes.
  const auto lay = [&](const std::string& id, std::uint64_t bytes, std::int64_t age) {
    write_file(received(id), "");
    fs::resize_file(received(id), bytes);
    set_change_time(received(id), now - age);
  };
  ASSERT_EQ(kReceivedCopiesBound.copies, 4u);
  ASSERT_EQ(kReceivedCopiesBound.bytes, kHeldCopiesBytes);
  lay("r1", 10, 10);
  lay("r2", 10, 20);
  lay("r3", 10, 30);
  lay("r4", 10, 40);
  write_file(folder.path() / "kelvra-copia-recebida-r4.kelvra.restored", "{}");
  // A new copy makes the least recently changed one go, with what lay
  // beside it but the record of its restore.
  EXPECT_EQ(copy_write_received_chunk(folder.path(), "new", bytes_of("abc"), 0).value().length, 3u);
  EXPECT_FALSE(fs::exists(received("r4")));
  EXPECT_TRUE(fs::exists(folder.path() / "kelvra-copia-recebida-r4.kelvra.restored"));
  for (const char* id : {"r1", "r2", "r3", "new"}) EXPECT_TRUE(fs::exists(received(id))) << id;

  // A copy growing past what the others leave of the bytes makes them go,
  // oldest first.
  lay("big", kHeldCopiesBytes - 15, 5);
  EXPECT_EQ(copy_write_received_chunk(folder.path(), "big", bytes_of("xx"), kHeldCopiesBytes - 15).value().length,
            kHeldCopiesBytes - 13);
  for (const char* id : {"r2", "r3"}) EXPECT_FALSE(fs::exists(received(id))) << id;
  for (const char* id : {"r1", "new", "big"}) EXPECT_TRUE(fs::exists(received(id))) << id;

  // Past the bound alone, or past the disk's room, a chunk is refused.
  lay("huge", kHeldCopiesBytes, 1);
  const std::uint64_t disk = fs::space(folder.path()).capacity;
  const ReceivedCopiesBound no_room{.copies = 4, .bytes = kHeldCopiesBytes, .room = disk};
  struct Refused {
    const char* id;
    std::uint64_t offset;
    ReceivedCopiesBound bound;
  };
  for (const Refused& c : {Refused{"huge", kHeldCopiesBytes, kReceivedCopiesBound}, Refused{"r1", 10, no_room},
                           Refused{"fresh", 0, no_room}}) {
    SCOPED_TRACE(c.id);
    const std::uint64_t before = fs::exists(received(c.id)) ? fs::file_size(received(c.id)) : 0;
    EXPECT_EQ(copy_write_received_chunk(folder.path(), c.id, bytes_of("y"), c.offset, c.bound).error(),
              new_app_error("storage_unwritable", "There is no room for the copy."));
    EXPECT_EQ(fs::exists(received(c.id)) ? fs::file_size(received(c.id)) : 0, before);
  }
  for (const char* id : {"r1", "new", "big", "huge"}) EXPECT_TRUE(fs::exists(received(id))) << id;
}

TEST(CopiesOnDisk, AReceivedCopyIsNeverWrittenThroughALink) {
  const TempFolder folder;
  const fs::path outside = folder.path() / "outside";
  write_file(outside, "kept");
  const fs::path received = folder.path() / "kelvra-copia-recebida-c2.kelvra";
  fs::create_symlink(outside, received);

  const auto appended = copy_write_received_chunk(folder.path(), "c2", bytes_of("xx"), 4);
  ASSERT_FALSE(appended.has_value());
  EXPECT_EQ(appended.error().code, "copy_error");
  // A new copy replaces the link itself.
  EXPECT_EQ(copy_write_received_chunk(folder.path(), "c2", bytes_of("new"), 0).value().length, 3u);
  EXPECT_FALSE(fs::is_symlink(received));
  EXPECT_EQ(read_file(received), "new");
  EXPECT_EQ(read_file(outside), "kept");

  // Nor through a base folder that became a link.
  const fs::path linked_base = folder.path() / "base-link";
  fs::create_directory_symlink(folder.path(), linked_base);
  EXPECT_EQ(copy_write_received_chunk(linked_base, "c3", bytes_of("x"), 0).error().code, "copy_error");
  EXPECT_FALSE(fs::exists(folder.path() / "kelvra-copia-recebida-c3.kelvra"));
}

TEST(CopiesOnDisk, AnOpenedCopyIsTakenInUnderANewId) {
  const TempFolder source_folder;
  const fs::path source = source_folder.path() / "Álgebra 9.º ano.kelvra";
  static constexpr char kContent[] = "PK\x03\x04 with a \0 byte";
  const std::string bytes(kContent, sizeof kContent - 1);
  write_file(source, bytes);

  const auto first = copy_take_opened_file(source);
  const auto second = copy_take_opened_file(source);
  ASSERT_TRUE(first.has_value()) << first.error().message;
  ASSERT_TRUE(second.has_value()) << second.error().message;
  EXPECT_TRUE(is_uuid_v4(first->id)) << first->id;
  EXPECT_NE(second->id, first->id);
  EXPECT_EQ(first->name, "Álgebra 9.º ano.kelvra");
  EXPECT_EQ(first->path, base() / ("kelvra-copia-recebida-" + first->id + ".kelvra"));
  EXPECT_EQ(read_file(first->path), bytes);
  EXPECT_EQ(mode_of(first->path), 0600u);
  EXPECT_EQ(read_file(source), bytes);

  const fs::path odd = source_folder.path() / "c\xff.kelvra";
  write_file(odd, "c");
  EXPECT_EQ(copy_take_opened_file(odd).value().name, "c\xEF\xBF\xBD.kelvra");
}

TEST(CopiesOnDisk, OnlyARegularFileIsTakenIn) {
  const TempFolder source_folder;
  const fs::path pipe = source_folder.path() / "pipe.kelvra";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const fs::path folder = source_folder.path() / "folder.kelvra";
  fs::create_directory(folder);

  // A named pipe without a writer would block a plain open forever.
  EXPECT_EQ(copy_take_opened_file(pipe).error(), new_app_error("copy_error", "The copy file is not a regular file."));
  EXPECT_EQ(copy_take_opened_file(folder).error().code, "copy_error");
  EXPECT_EQ(copy_take_opened_file(source_folder.path() / "missing.kelvra").error(),
            new_app_error("copy_error", "No such file or directory"));
}

TEST(CopiesOnDisk, OnlyAMadeCopyIsHanded) {
  const fs::path copy_folder = copy_new_copy_folder().value();
  EXPECT_EQ(copy_folder.parent_path(), base() / "kelvra-copias");
  EXPECT_TRUE(is_uuid_v4(copy_folder.filename().string()));
  EXPECT_TRUE(fs::is_empty(copy_folder));
  const fs::path made = copy_folder / "Kelvra-copy-2026-12-15.kelvra";
  write_file(made, "copy");
  EXPECT_EQ(copy_hand_file(copy_folder / ".." / copy_folder.filename() / made.filename()).value(), made);

  const TempFolder outside;
  write_file(outside.path() / "a.kelvra", "x");
  write_file(copy_folder / "notes.txt", "x");
  write_file(base() / "kelvra-copias" / "loose.kelvra", "x");
  fs::create_directory(copy_folder / "inner.kelvra");
  fs::create_symlink(outside.path() / "a.kelvra", copy_folder / "link.kelvra");
  for (const fs::path& refused :
       {outside.path() / "a.kelvra", copy_folder / "notes.txt", base() / "kelvra-copias" / "loose.kelvra",
        copy_folder / "inner.kelvra", copy_folder / "link.kelvra", copy_folder / "missing.kelvra"}) {
    SCOPED_TRACE(refused.string());
    EXPECT_EQ(copy_hand_file(refused).error(),
              new_app_error("invalid_request", "Only a copy Kelvra made can be handed."));
  }
}

TEST(CopiesOnDisk, TheCopiesRecordReadsAsAbsentUnlessItIsSound) {
  const TempFolder account;
  EXPECT_EQ(copy_read_copies_record(account.path()), Copies{});
  ASSERT_TRUE(copy_write_copies_record(account.path(), Copies{1'700'000'000, 3}).has_value());
  EXPECT_EQ(read_file(account.path() / "copies.json"), R"({"last_made":1700000000,"pages_at_last":3})");
  EXPECT_EQ(copy_read_copies_record(account.path()), (Copies{1'700'000'000, 3}));
  EXPECT_EQ(mode_of(account.path() / "copies.json"), 0600u);
  write_file(account.path() / "copies.json", R"({"last_made":)");
  EXPECT_EQ(copy_read_copies_record(account.path()), Copies{});

  write_file(account.path() / "file", "x");
  EXPECT_EQ(copy_write_copies_record(account.path() / "file", Copies{}).error().code, "account_unavailable");
}

TEST(CopiesOnDisk, ACancelReachesTheCopyRunningUnderItsId) {
  copy_cancel_by_id("nobody");  // nothing to reach
  const RunningCopy first("job");
  {
    const RunningCopy other("other");
    const RunningCopy later("job");
    copy_cancel_by_id("job");
    EXPECT_TRUE(later.cancel());
    EXPECT_FALSE(first.cancel());
    EXPECT_FALSE(other.cancel());
  }
  // The later registration has ended; the first one's entry is gone with it.
  copy_cancel_by_id("job");
  EXPECT_FALSE(first.cancel());
}

}  // namespace
}  // namespace kelvra::app::copies_on_disk_test
