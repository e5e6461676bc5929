/*
 * Checks the folder work around a store that has been carried up: writing carried.json, setting
 * the store aside under a dated name, and purging it later. The folder tests use real files in a
 * temporary folder, with short texts in place of databases, because only names and contents matter
 * here. Most of them compare the complete set of names left behind, so a file too many fails as
 * surely as one missing. The purge table starts from folders as a crash would leave them, then
 * runs the purge at a chosen time.
 */
#include "app/account/carry_marks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "app/account/account_files.h"
#include "app/testing/temp_folder.h"

namespace kelvra::app::carry_marks_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::TempFolder;

// The stream is a temporary, closed at the end of the statement, so the text is in the file before
// the code under test looks at it.
void write_text(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// A file that cannot be opened reads as the empty text, since the iterator over it is at its end
// from the start.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The order of a directory_iterator is unspecified; a set makes the comparison independent of it.
// Subfolders are listed by name too, but not entered.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The suffix goes between the day and the extension: on 30 December 2026, "-2" gives
// "notebooks.carried-20261230-2.sqlite3".
std::string today_kept_name(std::string_view suffix = "") {
  return "notebooks.carried-" + utc_day_digits(unix_time_now()) + std::string(suffix) + ".sqlite3";
}

TEST(CarryMarks, DaysAreUtcDigitsFrom1970) {
  EXPECT_EQ(utc_day_digits(0), "19700101");
  // A time before 1970 is held at the first day instead of giving a day in 1969.
  EXPECT_EQ(utc_day_digits(-5), "19700101");
  // The last second of the first day; one second more, 86,400, begins the next.
  EXPECT_EQ(utc_day_digits(86'399), "19700101");
  EXPECT_EQ(utc_day_digits(86'400), "19700102");
  // 19,782 whole days: 19,723 reach 1 January 2024 and 59 more reach 29 February.
  EXPECT_EQ(utc_day_digits(1'709'164'800), "20240229");  // a leap day
}

TEST(CarryMarks, OnlyKeptStoreNamesArePurged) {
  // The refused names are near misses: a counter of three digits or none, a day of seven digits or
  // with a letter in it, a log's ending after the extension. A slash is refused anywhere, so an
  // accepted name stays inside the folder it is joined to.
  const std::pair<std::string_view, bool> cases[] = {
      {"notebooks.carried-20261230.sqlite3", true},
      {"notebooks.carried-20261230-2.sqlite3", true},
      {"notebooks.carried-20261230-99.sqlite3", true},
      {"notebooks.carried-20261230-100.sqlite3", false},
      {"notebooks.carried-20261230-.sqlite3", false},
      {"notebooks.carried-2026123.sqlite3", false},
      {"notebooks.carried-2026123x.sqlite3", false},
      {"notebooks.carried-20261230.sqlite3-wal", false},
      {"notebooks.sqlite3", false},
      {"../notebooks.carried-20261230.sqlite3", false},
      {"notebooks.carried-20261230/x.sqlite3", false},
      {"", false},
  };
  for (const auto& [name, kept] : cases) EXPECT_EQ(is_kept_store_name(name), kept) << name;
}

TEST(CarryMarks, TheMarkComesWithTheStoreSetAsideAndASameDayNameTakenGetsTheNext) {
  const TempFolder folder;
  write_text(folder.path() / "notebooks.sqlite3", "store");
  write_text(folder.path() / "notebooks.sqlite3-wal", "log");
  // A store set aside earlier the same day keeps its name.
  write_text(folder.path() / today_kept_name(), "earlier");
  // The clock is read before the call and again after it, so keptUntil can be held between two
  // bounds without fixing the time.
  const std::int64_t before = unix_time_now();
  ASSERT_TRUE(mark_store_carried(folder.path(), json{{"at", 7}, {"notebooks", 2}, {"photographs", 1}}));

  const json mark = json::parse(read_text(folder.path() / "carried.json"));
  EXPECT_EQ(mark["keptAs"], today_kept_name("-2"));
  EXPECT_GE(mark["keptUntil"].get<std::int64_t>(), before + kKeptStoreSeconds);
  EXPECT_LE(mark["keptUntil"].get<std::int64_t>(), unix_time_now() + kKeptStoreSeconds);
  // keptUntil is copied from the mark because its exact second is not known here. The comparison
  // shows that the caller's fields pass through unchanged and that nothing beyond keptAs and
  // keptUntil is added.
  EXPECT_EQ(mark, json({{"at", 7},
                        {"notebooks", 2},
                        {"photographs", 1},
                        {"keptAs", today_kept_name("-2")},
                        {"keptUntil", mark["keptUntil"]}}));
  // The log takes the new name together with its store: SQLite finds a write-ahead log by the
  // database's name, and one left behind would be lost to the kept store.
  EXPECT_EQ(names_in(folder.path()), (std::set<std::string>{"carried.json", today_kept_name(), today_kept_name("-2"),
                                                            today_kept_name("-2") + "-wal"}));
  EXPECT_EQ(read_text(folder.path() / today_kept_name("-2")), "store");
  EXPECT_EQ(read_text(folder.path() / today_kept_name()), "earlier");
}

TEST(CarryMarks, AFolderWithoutAStoreGetsTheMarkAlone) {
  const TempFolder folder;
  ASSERT_TRUE(mark_store_carried(folder.path(), json{{"at", 0}, {"notebooks", 0}, {"photographs", 0}}));
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"carried.json"});
  // keptAs is filled in even though no file bears that name.
  EXPECT_EQ(json::parse(read_text(folder.path() / "carried.json"))["keptAs"], today_kept_name());
}

TEST(CarryMarks, AStoreThatCannotMoveLeavesNoMark) {
  const TempFolder folder;
  write_text(folder.path() / "notebooks.sqlite3", "store");
  // A folder in the way of every name of the day: the store stays.
  for (int n = 1; n <= kKeptStoreNamesPerDay; ++n) {
    // The first name of the day has no counter and the later ones run from "-2" to the limit, so
    // the loop takes up every name that could be tried.
    fs::create_directory(folder.path() / (n == 1 ? today_kept_name() : today_kept_name("-" + std::to_string(n))));
  }
  const auto marked = mark_store_carried(folder.path(), json{{"at", 1}});
  ASSERT_FALSE(marked);
  EXPECT_EQ(marked.error(), new_app_error("carry_error", "The store carried up could not be set aside."));
  // A mark left here would claim a move that did not happen.
  EXPECT_FALSE(fs::exists(folder.path() / "carried.json"));
  EXPECT_EQ(read_text(folder.path() / "notebooks.sqlite3"), "store");
}

TEST(CarryMarks, AnUnwritableMarkIsTheMarksError) {
  const TempFolder folder;
  write_text(folder.path() / "notebooks.sqlite3", "store");
  // A folder under the mark's name makes the write fail whatever rights the test runs with.
  fs::create_directory(folder.path() / "carried.json");
  const auto marked = mark_store_carried(folder.path(), json{{"at", 1}});
  ASSERT_FALSE(marked);
  EXPECT_EQ(marked.error(), new_app_error("carry_error", "The mark of the store carried up could not be written."));
  EXPECT_TRUE(fs::exists(folder.path() / "notebooks.sqlite3"));
}

// Marks as a carry-up (or a crash during one) left them, and what the purge
// leaves of the folder at a given moment.
TEST(CarryMarks, ThePurgeFinishesACutMoveAndRemovesOnlyTheKeptStoreOnceItsTimeHasPassed) {
  const std::string kept = "notebooks.carried-20261230.sqlite3";
  const json mark{{"at", 1}, {"keptAs", kept}, {"keptUntil", 1000}};
  struct Case {
    const char* what;
    json mark;
    std::vector<std::string> files;
    std::int64_t now;
    // The whole folder after the purge; carried.json is in each set because the purge leaves the
    // mark itself in place.
    std::set<std::string> left;
  };
  // With keptUntil at 1000 the kept store stays at 999 and goes at 1000, together with its "-wal"
  // and "-shm". The crash cases run at 5, long before that, so they show only the move being
  // finished. A log whose store has already moved follows it; a log beside a new
  // "notebooks.sqlite3" belongs to that one and stays.
  const Case cases[] = {
      {"kept until later",
       mark,
       {kept, kept + "-shm", "readings.json"},
       999,
       {"carried.json", kept, kept + "-shm", "readings.json"}},
      {"its time has come",
       mark,
       {kept, kept + "-wal", kept + "-shm", "readings.json", "notebooks.carried-x"},
       1000,
       {"carried.json", "readings.json", "notebooks.carried-x"}},
      {"a crash before the move",
       mark,
       {"notebooks.sqlite3", "notebooks.sqlite3-wal"},
       5,
       {"carried.json", kept, kept + "-wal"}},
      {"a crash after the store moved",
       mark,
       {kept, "notebooks.sqlite3-wal"},
       5,
       {"carried.json", kept, kept + "-wal"}},
      {"a new store beside the kept one keeps its log",
       mark,
       {kept, "notebooks.sqlite3", "notebooks.sqlite3-wal"},
       5,
       {"carried.json", kept, "notebooks.sqlite3", "notebooks.sqlite3-wal"}},
      {"a leftover copy goes",
       mark,
       {kept, "carry.sqlite3", "levar.sqlite3", "carry.sqlite3-wal"},
       5,
       {"carried.json", kept}},
      {"never without keptUntil", json{{"keptAs", kept}}, {kept}, 1'000'000, {"carried.json", kept}},
      {"a declined mark names no store",
       json{{"at", 1}, {"declined", true}},
       {"notebooks.sqlite3"},
       1'000'000,
       {"carried.json", "notebooks.sqlite3"}},
      {"a name that is no kept store's",
       json{{"keptAs", "notebooks.sqlite3"}, {"keptUntil", 0}},
       {"notebooks.sqlite3"},
       5,
       {"carried.json", "notebooks.sqlite3"}},
      {"a mark that is no object", json::array(), {kept}, 1'000'000, {"carried.json", kept}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempFolder folder;
    write_text(folder.path() / "carried.json", c.mark.dump());
    for (const std::string& file : c.files) write_text(folder.path() / file, file);
    // Asked before the purge, which finishes the move and so turns the answer to false. A log
    // still waiting to follow its store does not count.
    EXPECT_EQ(kept_store_still_in_place(folder.path()), std::string_view(c.what) == "a crash before the move");
    purge_kept_store(folder.path(), c.now);
    EXPECT_EQ(names_in(folder.path()), c.left);
    EXPECT_FALSE(kept_store_still_in_place(folder.path()));
  }
  // No mark: nothing but a leftover copy goes.
  const TempFolder unmarked;
  // Without a mark nothing tells when the kept store's time is over, so it stays however late it
  // is.
  write_text(unmarked.path() / kept, "x");
  write_text(unmarked.path() / "carry.sqlite3", "x");
  purge_kept_store(unmarked.path(), 1'000'000);
  EXPECT_EQ(names_in(unmarked.path()), std::set<std::string>{kept});
}

}  // namespace
}  // namespace kelvra::app::carry_marks_test
