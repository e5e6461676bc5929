#include "app/copy/copies_on_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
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

// What a received copy reads of its disk's free space, set by each test;
// none while the disk cannot say.
std::optional<std::uint64_t> fake_free_bytes;
std::optional<std::uint64_t> read_fake_free_bytes(const fs::path&) { return fake_free_bytes; }

// The ids of the received copies in `folder`, in order.
std::vector<std::string> received_ids(const fs::path& folder) {
  constexpr std::string_view kPrefix = "kelvra-copia-recebida-";
  constexpr std::string_view kSuffix = ".kelvra";
  std::vector<std::string> ids;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(kPrefix) && name.ends_with(kSuffix)) {
      ids.push_back(name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size()));
    }
  }
  std::ranges::sort(ids);
  return ids;
}

// A base folder of received copies laid with given lengths and ages, each
// sparse so that its length counts while the disk holds none of it.
class ReceivedCopies {
 public:
  ReceivedCopies() : now_(unix_time_now()) {}
  fs::path path(const std::string& id) const { return folder_.path() / ("kelvra-copia-recebida-" + id + ".kelvra"); }
  // A copy written here is changed now, after every copy laid before it.
  void lay(const std::string& id, std::uint64_t bytes, std::int64_t age) const {
    write_file(path(id), "");
    fs::resize_file(path(id), bytes);
    set_change_time(path(id), now_ - age);
  }
  std::vector<std::string> held() const { return received_ids(folder_.path()); }
  std::uint64_t length(const std::string& id) const { return fs::exists(path(id)) ? fs::file_size(path(id)) : 0; }
  Result<ReceivedChunk> write(const std::string& id, std::string_view bytes, std::uint64_t offset,
                              const ReceivedCopiesBound& bound) const {
    return copy_write_received_chunk(folder_.path(), id, bytes_of(bytes), offset, bound);
  }

 private:
  TempFolder folder_;
  std::int64_t now_;
};

// Received copies are held as finished copies are: as many, of as many
// bytes together, the least recently changed going first to make room for
// the one being written, and a copy that alone passes the bytes kept alone
// rather than refused.
TEST(CopiesOnDisk, ReceivedCopiesStayWithinTheirBoundAndALargeOneIsKeptAlone) {
  ASSERT_EQ(kReceivedCopiesBound.copies, 4u);
  ASSERT_EQ(kReceivedCopiesBound.bytes, kHeldCopiesBytes);
  fake_free_bytes = std::uint64_t{1} << 40;
  const ReceivedCopiesBound bound{.copies = 3, .bytes = 100, .room = 0, .free_bytes = read_fake_free_bytes};
  struct Case {
    const char* shown;
    std::vector<std::pair<std::string, std::uint64_t>> laid;  // newest first
    std::string id;
    std::uint64_t offset;
    std::vector<std::string> held;
  };
  const Case cases[] = {
      {"a new copy makes the least recently changed go, past the count",
       {{"r1", 10}, {"r2", 10}, {"r3", 10}},
       "new",
       0,
       {"new", "r1", "r2"}},
      {"the copies and their bytes may reach the bound exactly",
       {{"r1", 57}, {"r2", 40}, {"r3", 1}},
       "new",
       0,
       {"new", "r1", "r2"}},
      {"a copy growing past what the others leave makes them go, oldest first",
       {{"big", 60}, {"r1", 30}, {"r2", 8}},
       "big",
       60,
       {"big", "r1"}},
      {"a copy starting past the bytes alone is kept alone",
       {{"huge", 120}, {"r1", 1}},
       "huge",
       120,
       {"huge"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const ReceivedCopies copies;
    std::int64_t age = 10;
    for (const auto& [id, bytes] : c.laid) copies.lay(id, bytes, age += 10);
    const auto written = copies.write(c.id, "abc", c.offset, bound);
    ASSERT_TRUE(written.has_value()) << written.error().message;
    EXPECT_EQ(written->length, c.offset + 3);
    EXPECT_EQ(copies.held(), c.held);
  }

  // What went lost its entered ids with it, but kept the record of its
  // restore.
  const ReceivedCopies copies;
  copies.lay("old", 10, 40);
  write_file(copies.path("old").string() + ".entered", "[]");
  write_file(copies.path("old").string() + ".restored", "{}");
  ASSERT_TRUE(copies.write("new", "abc", 0, {.copies = 1, .bytes = 100, .room = 0, .free_bytes = read_fake_free_bytes}));
  EXPECT_FALSE(fs::exists(copies.path("old").string() + ".entered"));
  EXPECT_TRUE(fs::exists(copies.path("old").string() + ".restored"));
}

// A copy is refused for the disk alone: a chunk that would leave less than
// the room free, once what goes is counted, and every chunk on a disk
// already below its room or one that cannot say, the first one included,
// and then nothing is written or removed.
TEST(CopiesOnDisk, AReceivedChunkIsRefusedOnlyWhenTheDiskHasNoRoomForIt) {
  constexpr std::uint64_t kRoom = 1000;
  const ReceivedCopiesBound bound{.copies = 1, .bytes = 100, .room = kRoom, .free_bytes = read_fake_free_bytes};
  // What the disk holds of a small copy written whole, which goes when a
  // copy past the count comes in.
  const auto held_by_disk = [](const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return static_cast<std::uint64_t>(status.st_blocks) * 512;
  };
  struct Case {
    const char* shown;
    std::optional<std::uint64_t> free;
    std::size_t chunk;
    std::uint64_t offset;  // 0: a new copy; else a copy of that length grows
    bool other;            // an older copy, written whole, that the count makes go
    bool taken;
  };
  const Case cases[] = {
      {"a chunk just fitting above the room", kRoom + 11, 11, 5, false, true},
      {"a chunk one byte past what the room leaves", kRoom + 10, 11, 5, false, false},
      {"a first chunk one byte past what the room leaves", kRoom + 10, 11, 0, false, false},
      {"an empty first chunk on a disk at its room", kRoom, 0, 0, false, true},
      {"an empty first chunk on a disk already full", 0, 0, 0, false, false},
      {"an empty chunk on a disk below its room", kRoom - 1, 0, 5, false, false},
      {"a first chunk on a disk that cannot say", std::nullopt, 1, 0, false, false},
      {"a chunk the copy that goes makes room for", kRoom + 1, 0, 5, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const ReceivedCopies copies;
    if (c.offset > 0) copies.lay("c", c.offset, 1);
    std::size_t chunk = c.chunk;
    std::uint64_t free = c.free.value_or(0);
    if (c.other) {
      write_file(copies.path("other"), std::string(4096, 'o'));
      set_change_time(copies.path("other"), unix_time_now() - 100);
      // One byte more than it frees, which the room above the reserve
      // takes; then two, which it does not.
      chunk = held_by_disk(copies.path("other")) + 1;
      fake_free_bytes = free;
      const auto refused = copies.write("c", std::string(chunk + 1, 'x'), c.offset, bound);
      EXPECT_EQ(refused.error(), new_app_error("storage_unwritable", "There is no room for the copy."));
      EXPECT_TRUE(fs::exists(copies.path("other")));
    }
    fake_free_bytes = c.free;
    const std::string bytes(chunk, 'x');
    const auto written = copies.write("c", bytes, c.offset, bound);
    if (c.taken) {
      ASSERT_TRUE(written.has_value()) << written.error().message;
      EXPECT_EQ(copies.length("c"), c.offset + chunk);
      EXPECT_EQ(copies.held(), std::vector<std::string>{"c"});
      continue;
    }
    EXPECT_EQ(written.error(), new_app_error("storage_unwritable", "There is no room for the copy."));
    EXPECT_EQ(copies.length("c"), c.offset);
    EXPECT_EQ(fs::exists(copies.path("c")), c.offset > 0);
  }

  // Nor is a copy opened with the program taken in on a full disk. (The
  // base folder is shared: the bound leaves its other copies be.)
  const ReceivedCopiesBound opened{.copies = 1000, .bytes = kHeldCopiesBytes, .room = kRoom,
                                   .free_bytes = read_fake_free_bytes};
  const TempFolder source_folder;
  const fs::path source = source_folder.path() / "copy.kelvra";
  write_file(source, "PK");
  const std::vector<std::string> before = received_ids(base());
  fake_free_bytes = 0;
  EXPECT_EQ(copy_take_opened_file(source, opened).error(), new_app_error("storage_unwritable", kNoRoomMessage));
  EXPECT_EQ(received_ids(base()), before);
  fake_free_bytes = kRoom + 2;
  const auto taken = copy_take_opened_file(source, opened);
  ASSERT_TRUE(taken.has_value()) << taken.error().message;
  EXPECT_EQ(read_file(taken->path), "PK");
  fs::remove(taken->path);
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
