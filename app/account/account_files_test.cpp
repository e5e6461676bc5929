#include "app/account/account_files.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <latch>
#include <thread>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/temp_folder.h"

// The file calls a write makes, recorded by calls this test binary puts in
// front of the system's own (each passes the call on), for files under one
// folder only: the order of fsync and rename is what makes a write last at
// a power loss, and nothing else can see it.
namespace kelvra::app::file_steps {
std::atomic<bool> recording{false};
std::mutex mutex;
std::string folder;  // only files under it are recorded
std::vector<std::string> steps;
int failing_fsync = 0;  // an errno the next fsync of a file fails with

std::string path_of(int fd) {
  char link[4096];
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(proc.c_str(), link, sizeof link);
  return length > 0 ? std::string(link, static_cast<std::size_t>(length)) : std::string();
}

bool watched(const std::string& path) {
  return recording.load() && !folder.empty() && path.starts_with(folder);
}

std::string name_of(const std::string& path) { return std::filesystem::path(path).filename().string(); }
}  // namespace kelvra::app::file_steps

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  namespace steps = kelvra::app::file_steps;
  if (steps::recording.load()) {
    const std::string path = steps::path_of(fd);
    struct stat file {};
    const bool is_folder = ::fstat(fd, &file) == 0 && S_ISDIR(file.st_mode);
    if (steps::watched(path) || (is_folder && path + "/" == steps::folder)) {
      std::lock_guard lock(steps::mutex);
      steps::steps.push_back(is_folder ? "fsync folder" : "fsync " + steps::name_of(path));
      if (!is_folder && steps::failing_fsync != 0) {
        errno = std::exchange(steps::failing_fsync, 0);
        return -1;
      }
    }
  }
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
  using Rename = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
  namespace steps = kelvra::app::file_steps;
  if (steps::watched(from)) {
    std::lock_guard lock(steps::mutex);
    steps::steps.push_back("rename " + steps::name_of(from) + " " + steps::name_of(to));
  }
  return real(from, to);
}

namespace kelvra::app::account_files_test {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_text(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

mode_t permissions_of(const fs::path& path) {
  struct stat file {};
  EXPECT_EQ(::stat(path.c_str(), &file), 0);
  return file.st_mode & 0777;
}

// Records the file calls of `write` under `folder`.
template <typename Write>
std::vector<std::string> steps_of(const fs::path& folder, Write write, int failing_fsync = 0) {
  {
    std::lock_guard lock(file_steps::mutex);
    file_steps::steps.clear();
    file_steps::folder = folder.string() + "/";
    file_steps::failing_fsync = failing_fsync;
  }
  file_steps::recording = true;
  write();
  file_steps::recording = false;
  std::lock_guard lock(file_steps::mutex);
  return file_steps::steps;
}

// The bytes reach the disk before the name moves to them, and the move
// reaches it after: a power loss leaves the old file or the new one, whole.
// A write whose bytes cannot be made to last moves nothing. Every account
// file goes through the one writer; the readings file shows it.
TEST(AccountFiles, AWriteLastsBeforeItsNameMovesAndTheMoveLastsAfter) {
  const TempFolder root;
  const fs::path path = root.path() / "local.json";
  write_text(path, "old");
  const auto written = steps_of(root.path(), [&] { ASSERT_TRUE(write_file_atomically(path, "new").has_value()); });
  ASSERT_EQ(written.size(), 3u) << ::testing::PrintToString(written);
  ASSERT_TRUE(written[0].starts_with("fsync local.json.")) << written[0];
  const std::string temporary = written[0].substr(std::string("fsync ").size());
  EXPECT_EQ(written[1], "rename " + temporary + " local.json");
  EXPECT_EQ(written[2], "fsync folder");
  EXPECT_EQ(read_text(path), "new");

  const auto readings = steps_of(root.path(), [&] {
    ASSERT_TRUE(add_readings(root.path(), std::vector<Reading>{{1, "n"}}).has_value());
  });
  ASSERT_EQ(readings.size(), 3u) << ::testing::PrintToString(readings);
  EXPECT_TRUE(readings[0].starts_with("fsync readings.json.")) << readings[0];
  EXPECT_TRUE(readings[1].starts_with("rename readings.json.")) << readings[1];
  EXPECT_EQ(readings[2], "fsync folder");

  const auto failed = steps_of(root.path(), [&] { EXPECT_FALSE(write_file_atomically(path, "lost").has_value()); }, EIO);
  ASSERT_EQ(failed.size(), 1u) << ::testing::PrintToString(failed);
  EXPECT_TRUE(failed[0].starts_with("fsync local.json.")) << failed[0];
  EXPECT_EQ(read_text(path), "new");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root.path())) ++files;
  EXPECT_EQ(files, 2u) << "no temporary file is left";
}

TEST(AccountFiles, AtomicWriteReplacesTheFileWholeAndPrivately) {
  const TempFolder root;
  const fs::path path = root.path() / "new" / "copies.json";
  ASSERT_TRUE(write_file_atomically(path, "first").has_value());
  EXPECT_EQ(read_text(path), "first");
  EXPECT_EQ(permissions_of(path), 0600u);

  // A link planted at a temporary name is never followed.
  const fs::path outside = root.path() / "outside";
  write_text(outside, "keep");
  fs::create_symlink(outside, path.string() + ".tmp");
  ASSERT_TRUE(write_file_atomically(path, "second").has_value());
  EXPECT_EQ(read_text(path), "second");
  EXPECT_EQ(read_text(outside), "keep");
  // The writer's own temporary file is gone with the rename.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(path.parent_path())) ++entries;
  EXPECT_EQ(entries, 2u);

  // A folder that cannot be made: the account's sentence, never the file
  // system's, and nothing written.
  write_text(root.path() / "file", "x");
  const auto refused = write_file_atomically(root.path() / "file" / "copies.json", "third");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), new_app_error("account_unavailable", "The account is unavailable."));
}

// Writers that start together, each on its own thread, all joined before the
// caller reads what they left.
template <typename Write>
void write_at_once(std::size_t writers, Write write) {
  std::latch start(static_cast<std::ptrdiff_t>(writers));
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < writers; ++i) {
    threads.emplace_back([&start, &write, i] {
      start.arrive_and_wait();
      write(i);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

TEST(AccountFiles, ParallelWritersKeepEveryAcknowledgedValue) {
  constexpr std::size_t kWriters = 16;
  constexpr std::size_t kRounds = 3;
  const TempFolder folder;
  std::vector<std::vector<AppError>> failures(kWriters);
  write_at_once(kWriters, [&](std::size_t writer) {
    for (std::size_t round = 0; round < kRounds; ++round) {
      const std::string key = "kelvra-" + std::to_string(writer) + "-" + std::to_string(round);
      if (auto written = write_local_values(folder.path(), {{key, "v"}}, false); !written) {
        failures[writer].push_back(written.error());
      }
    }
  });
  for (std::size_t writer = 0; writer < kWriters; ++writer) {
    EXPECT_TRUE(failures[writer].empty()) << writer << ": " << failures[writer].front().message;
  }
  const nlohmann::json values = load_local_values(folder.path())["values"];
  EXPECT_EQ(values.size(), kWriters * kRounds);

  // The readings map and a plain rewrite under the same crowd.
  write_at_once(kWriters, [&](std::size_t writer) {
    const auto number = static_cast<std::int64_t>(writer);
    EXPECT_TRUE(add_readings(folder.path(), std::vector<Reading>{{number, "n"}}).has_value());
    EXPECT_TRUE(write_carried_mark(folder.path(), {{"at", number}}).has_value());
  });
  EXPECT_EQ(load_readings_file(folder.path()).size(), kWriters);
  EXPECT_TRUE(load_local_values(folder.path())["values"].size() == kWriters * kRounds);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, 3u) << "no temporary file stays behind";
}

TEST(AccountFiles, LocalValuesReadWhatTheFolderHolds) {
  struct Case {
    const char* name;
    std::optional<std::string_view> local;
    bool moved;
    nlohmann::json expected;
  };
  const Case cases[] = {
      {"missing", std::nullopt, false, {{"values", nlohmann::json::object()}, {"fresh", true}, {"moved", false}}},
      {"object", R"({"kelvra-paths":[1],"kelvra-voz":null})", true,
       {{"values", {{"kelvra-paths", {1}}, {"kelvra-voz", nullptr}}}, {"fresh", false}, {"moved", true}}},
      {"array", "[1,2]", false, {{"values", nlohmann::json::object()}, {"fresh", false}, {"moved", false}}},
      {"broken", R"({"kelvra-paths":)", false,
       {{"values", nlohmann::json::object()}, {"fresh", false}, {"moved", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    if (c.local) write_text(folder.path() / "local.json", *c.local);
    if (c.moved) write_text(folder.path() / "moved", "");
    EXPECT_EQ(load_local_values(folder.path()), c.expected);
  }
}

TEST(AccountFiles, ReadingsKeepTheLargestNumbersWithinTheLimit) {
  const TempFolder folder;
  EXPECT_TRUE(load_readings_file(folder.path()).empty());
  write_text(folder.path() / "readings.json", R"({"1":"a",)");
  EXPECT_TRUE(load_readings_file(folder.path()).empty());
  fs::remove(folder.path() / "readings.json");

  std::vector<Reading> full;
  for (std::int64_t number = 1; number <= static_cast<std::int64_t>(kReadingsLimit); ++number) {
    full.emplace_back(number, "n");
  }
  ASSERT_TRUE(add_readings(folder.path(), full).has_value());
  EXPECT_EQ(load_readings_file(folder.path()).size(), kReadingsLimit);

  // Two more than the limit: the two smallest numbers go, whichever came last.
  const std::vector<Reading> more = {{-4, "low"}, {30'001, "new"}, {5, "replaced"}};
  ASSERT_TRUE(add_readings(folder.path(), more).has_value());
  const ReadingsMap map = load_readings_file(folder.path());
  ASSERT_EQ(map.size(), kReadingsLimit);
  EXPECT_EQ(map.begin()->first, 2);
  EXPECT_EQ(map.rbegin()->first, 30'001);
  EXPECT_EQ(map.at(5), "replaced");
  EXPECT_FALSE(map.contains(-4));
  EXPECT_EQ(permissions_of(folder.path() / "readings.json"), 0600u);

  const TempFolder small;
  ASSERT_TRUE(add_readings(small.path(), std::vector<Reading>{{10, "b"}, {-2, "a"}, {10, "c"}}).has_value());
  EXPECT_EQ(read_text(small.path() / "readings.json"), R"({"-2":"a","10":"c"})");
}

// Whatever place a caller sends, the file stays one its reader takes: a
// place past its written bound is not kept (quotes are written as two bytes
// each), and a full map of the longest places (bytes that are no UTF-8,
// written as three each) reads back whole.
TEST(AccountFiles, TheReadingsFileNeverOutgrowsWhatItsReaderTakes) {
  const TempFolder folder;
  const std::string escaped(kReadingPlaceLimit / 2, '"');
  ASSERT_TRUE(add_readings(folder.path(), std::vector<Reading>{{1, escaped}, {2, escaped + '"'}}).has_value());
  ReadingsMap map = load_readings_file(folder.path());
  EXPECT_EQ(map.size(), 1u);
  EXPECT_TRUE(map.contains(1));

  std::vector<Reading> full;
  const std::string unreadable(kReadingPlaceLimit / 3, '\xff');
  for (std::int64_t number = 1; number <= static_cast<std::int64_t>(kReadingsLimit); ++number) {
    full.emplace_back(number, unreadable);
  }
  ASSERT_TRUE(add_readings(folder.path(), full).has_value());
  EXPECT_LE(fs::file_size(folder.path() / "readings.json"), kAccountFileLimit);
  EXPECT_EQ(load_readings_file(folder.path()).size(), kReadingsLimit);
}

TEST(AccountFiles, AReadingsFileThatCannotBeReadIsNeverRewritten) {
  const AppError unreadable = new_app_error("account_unavailable", "The account's readings cannot be read.");
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"past its limit", R"({"1":")" + std::string(kAccountFileLimit, 'a') + R"("})"},
      {"not JSON", R"({"1":"a",)"},
      {"not a readings map", R"({"one":"a"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    write_text(folder.path() / "readings.json", c.text);
    EXPECT_EQ(add_readings(folder.path(), std::vector<Reading>{{2, "b"}}).error(), unreadable);
    EXPECT_EQ(fs::file_size(folder.path() / "readings.json"), c.text.size());
  }
  const TempFolder folder;
  fs::create_directory(folder.path() / "readings.json");
  EXPECT_EQ(add_readings(folder.path(), std::vector<Reading>{{2, "b"}}).error(), unreadable);
  EXPECT_TRUE(fs::is_directory(folder.path() / "readings.json"));
}

TEST(AccountFiles, LocalValuesTakeTextsUnderTheirPrefixWithinLimits) {
  const AppError no_place = new_app_error("invalid_local", "This value has no place in an account.");
  const AppError texts = new_app_error("invalid_local", "An account keeps texts.");
  const AppError too_many = new_app_error("invalid_local", "These values are too many to keep.");
  std::string longest_key = "kelvra-" + std::string(kLocalValueKeyLimit - 7, 'k');
  // With the one value the file holds, 64 keys and then 65.
  nlohmann::json sixty_four = nlohmann::json::object();
  for (std::size_t i = 1; i < kLocalValuesCountLimit; ++i) sixty_four["kelvra-" + std::to_string(i)] = "v";
  nlohmann::json sixty_five = sixty_four;
  sixty_five["kelvra-extra"] = "v";
  struct Case {
    const char* name;
    nlohmann::json changes;
    std::optional<AppError> error;
  };
  const Case cases[] = {
      {"the bare prefix", {{"kelvra-", "a"}}, std::nullopt},
      {"the longest key", {{longest_key, "a"}}, std::nullopt},
      {"null for an absent key", {{"kelvra-none", nullptr}}, std::nullopt},
      {"not an object", nlohmann::json::array({1}), std::nullopt},
      {"sixty-four keys", sixty_four, std::nullopt},
      {"six bytes", {{"kelvra", "a"}}, no_place},
      {"a key too long", {{longest_key + "k", "a"}}, no_place},
      {"another prefix", {{"other-key", "a"}}, no_place},
      {"a number", {{"kelvra-n", 1}}, texts},
      {"an object", {{"kelvra-o", nlohmann::json::object()}}, texts},
      {"sixty-five keys", sixty_five, too_many},
      {"too many bytes", {{"kelvra-big", std::string(kLocalValuesTextLimit, 'b')}}, too_many},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    write_text(folder.path() / "local.json", R"({"kelvra-old":"x"})");
    write_text(folder.path() / "moved", "");
    const auto written = write_local_values(folder.path(), c.changes, true);
    if (c.error) {
      ASSERT_FALSE(written.has_value());
      EXPECT_EQ(written.error(), *c.error);
      EXPECT_EQ(read_text(folder.path() / "local.json"), R"({"kelvra-old":"x"})");
      EXPECT_TRUE(fs::exists(folder.path() / "moved"));
    } else {
      ASSERT_TRUE(written.has_value()) << written.error().message;
      EXPECT_FALSE(fs::exists(folder.path() / "moved"));
    }
  }

  const TempFolder folder;
  write_text(folder.path() / "moved", "");
  ASSERT_TRUE(write_local_values(folder.path(), {{"kelvra-b", "2"}, {"kelvra-a", "1"}}, false).has_value());
  ASSERT_TRUE(write_local_values(folder.path(), {{"kelvra-b", nullptr}, {"kelvra-c", "3"}}, false).has_value());
  EXPECT_EQ(read_text(folder.path() / "local.json"), R"({"kelvra-a":"1","kelvra-c":"3"})");
  EXPECT_EQ(permissions_of(folder.path() / "local.json"), 0600u);
  EXPECT_TRUE(fs::exists(folder.path() / "moved"));
}

TEST(AccountFiles, AccountFoldersMarksAndReadingPairs) {
  const TempFolder data;
  const fs::path folder = data.path() / "accounts" / "acc-1";
  ASSERT_TRUE(make_account_folder(folder).has_value());
  ASSERT_TRUE(make_account_folder(folder).has_value());
  EXPECT_EQ(permissions_of(data.path() / "accounts"), 0700u);
  EXPECT_EQ(permissions_of(folder), 0700u);
  write_text(data.path() / "accounts" / "plain", "x");
  const auto refused = make_account_folder(data.path() / "accounts" / "plain");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, "account_unavailable");

  const nlohmann::json mark = {{"at", 5}, {"declined", true}, {"notebooks", 0}, {"photographs", 0}};
  ASSERT_TRUE(write_carried_mark(folder, mark).has_value());
  EXPECT_EQ(read_text(folder / "carried.json"), R"({"at":5,"declined":true,"notebooks":0,"photographs":0})");
  EXPECT_EQ(permissions_of(folder / "carried.json"), 0600u);

  const std::vector<std::int64_t> keys = {4, -2, 4};
  EXPECT_EQ(pair_keys_with_text(keys, "nb"), (std::vector<Reading>{{4, "nb"}, {-2, "nb"}, {4, "nb"}}));
  EXPECT_TRUE(pair_keys_with_text({}, "nb").empty());
}

}  // namespace
}  // namespace kelvra::app::account_files_test
