/*
 * Tests the known-accounts list, from pure ordering and lookup up to files on disk and writers on
 * several threads. The disk tests each use a fresh temporary folder and write some files by hand,
 * so that reading is also checked against text the code did not write. The account list is
 * compared as whole JSON, which fixes its order, its field names and its nulls at once.
 */
#include "app/account/known_accounts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/account/contact.h"
#include "app/testing/temp_folder.h"
#include "core/json/codec_value.h"

namespace kelvra::app::known_accounts_test {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Takes the list by value: the sort works on a copy, so one constant list can serve several cases.
std::vector<std::string> ids_in_order(std::vector<KnownAccount> accounts, const std::optional<std::string>& current) {
  order_known_accounts(accounts, current);
  std::vector<std::string> ids;
  for (const KnownAccount& account : accounts) ids.push_back(account.id);
  return ids;
}

TEST(KnownAccounts, TheCurrentAccountFirstThenTheLatest) {
  // The last number is the time of use: B at 9 is the latest, then C at 7, then A at 5.
  const std::vector<KnownAccount> accounts = {
      {"A", "", "", std::nullopt, 5}, {"B", "", "", std::nullopt, 9}, {"C", "", "", std::nullopt, 7}};
  using Ids = std::vector<std::string>;
  EXPECT_EQ(ids_in_order(accounts, "B"), (Ids{"B", "C", "A"}));
  EXPECT_EQ(ids_in_order(accounts, std::nullopt), (Ids{"B", "C", "A"}));
  // The telling case: A is the oldest and still comes first for being current, and the others
  // follow by time. With B current, the order is the same as with no current account.
  EXPECT_EQ(ids_in_order(accounts, "A"), (Ids{"A", "B", "C"}));
  // A current id that is not in the list matches no entry, so time alone decides.
  EXPECT_EQ(ids_in_order(accounts, "gone"), (Ids{"B", "C", "A"}));
  // Equal times keep the file's order.
  const std::vector<KnownAccount> ties = {
      {"x", "", "", std::nullopt, 1}, {"y", "", "", std::nullopt, 1}, {"z", "", "", std::nullopt, 1}};
  // Only z moves to the front; x and y tie and stay as they were, which an unstable sort would not
  // promise.
  EXPECT_EQ(ids_in_order(ties, "z"), (Ids{"z", "x", "y"}));
  EXPECT_EQ(ids_in_order({}, "z"), Ids{});
}

TEST(KnownAccounts, TheListAnswerReadsTheFileAndTheFolders) {
  const TempFolder data;
  // Nothing has been saved yet, so the missing known.json must give an empty list and not an
  // error.
  EXPECT_EQ(core::write_json_value(account_list_answer(data.path())),
            (nlohmann::json{{"accounts", nlohmann::json::array()}, {"ok", true}}));

  // Saved out of order on purpose. The current b comes first although its time is 1, then "a/b" at
  // 9, then "a" at 5.
  const Known known{"b",
                    {{"a", "ana•••@x.pt", "d1", 4, 5},
                     {"b", "+3519•••\u00a0678", "d2", std::nullopt, 1},
                     {"a/b", "éva•••@x.pt", "d3", std::nullopt, 9}}};
  ASSERT_TRUE(save_known_accounts(data.path(), known).has_value());
  fs::create_directories(data.path() / "accounts" / "a");
  std::ofstream(data.path() / "accounts" / "a" / "carried.json") << "{}";
  // Puts a mark exactly where the id "a/b" would lead if it were joined to the path. The entry
  // must still come out as not carried, which shows that the id was refused before the disk was
  // looked at.
  fs::create_directories(data.path() / "accounts" / "a" / "b");
  std::ofstream(data.path() / "accounts" / "a" / "b" / "carried.json") << "{}";

  // The initial is empty for a shown form that begins with a plus sign, and "éva" gives "É", so
  // the change to upper case must reach beyond ASCII.
  const nlohmann::json expected = {{"accounts",
                                    {{{"carried", false},
                                      {"current", true},
                                      {"id", "b"},
                                      {"initial", ""},
                                      {"pages", nullptr},
                                      {"shown", "+3519•••\u00a0678"}},
                                     {{"carried", false},
                                      {"current", false},
                                      {"id", "a/b"},
                                      {"initial", "É"},
                                      {"pages", nullptr},
                                      {"shown", "éva•••@x.pt"}},
                                     {{"carried", true},
                                      {"current", false},
                                      {"id", "a"},
                                      {"initial", "A"},
                                      {"pages", 4},
                                      {"shown", "ana•••@x.pt"}}}},
                                   {"ok", true}};
  EXPECT_EQ(core::write_json_value(account_list_answer(data.path())), expected);

  // The saved order comes back, not the listed one: making the answer did not rewrite the file.
  EXPECT_EQ(load_known_accounts(data.path()), known);
  struct stat file {};
  ASSERT_EQ(::stat((data.path() / "accounts").c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((data.path() / "accounts" / "known.json").c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600u);

  // A file that does not read is no account at all.
  std::ofstream(data.path() / "accounts" / "known.json") << R"({"current":"a","accounts":[{"id":"a"}]} x)";
  // Text after the closing brace spoils the whole file; the account before it is not kept.
  EXPECT_EQ(load_known_accounts(data.path()), Known{});
}

TEST(KnownAccounts, ShownFormAndDigestFollowTheContact) {
  KnownAccount entry{"a", "old", "old-digest", std::nullopt, 0};
  set_contact_shown_and_digest(std::nullopt, entry);
  EXPECT_EQ(entry, (KnownAccount{"a", "old", "old-digest", std::nullopt, 0}));

  // Outer spaces and capitals both go, so another spelling of the address below gives the same
  // digest.
  set_contact_shown_and_digest(" Ana@Example.PT ", entry);
  EXPECT_EQ(entry.shown, "ana•••@example.pt");
  EXPECT_EQ(entry.digest, contact_digest("ana@example.pt"));
  EXPECT_EQ(known_contact_digest("ana@EXAMPLE.pt"), entry.digest);

  // A contact with no normal form is taken trimmed.
  set_contact_shown_and_digest("  not a contact ", entry);
  EXPECT_EQ(entry.digest, contact_digest("not a contact"));

  const std::vector<KnownAccount> accounts = {
      {"a", "", "d1", std::nullopt, 0}, {"b", "", "d2", std::nullopt, 0}, {"c", "", "d2", std::nullopt, 0}};
  // Two entries share "d2". Comparing addresses shows that the first one is found, and that it is
  // the caller's own element and not a copy.
  EXPECT_EQ(find_known_account_by_digest(accounts, "d2"), &accounts[1]);
  EXPECT_EQ(find_known_account_by_digest(accounts, "d3"), nullptr);
  EXPECT_EQ(find_known_account_by_digest({}, "d1"), nullptr);
}

TEST(KnownAccounts, FoldersAndKeptContacts) {
  const TempFolder data;
  EXPECT_EQ(known_account_folder(data.path(), "acc-1"), data.path() / "accounts" / "acc-1");
  // "" and "." would name the accounts folder itself, ".." and "../x" would leave it, "/" would
  // replace the path, and "a/b" would lie inside another account's folder.
  for (const char* refused : {"", ".", "..", "/", "a/b", "../x"}) {
    EXPECT_EQ(known_account_folder(data.path(), refused), std::nullopt) << refused;
  }
  const fs::path folder = data.path() / "accounts" / "acc-1";
  EXPECT_EQ(known_account_contact(data.path(), "acc-1"), std::nullopt);
  fs::create_directories(folder);
  std::ofstream(folder / "account.json") << R"({"session":"t","contact":" Ana@X.pt"})";
  EXPECT_EQ(known_account_contact(data.path(), "acc-1"), "ana@x.pt");
  // The file is read as it was written, with its space and capitals; only known_account_contact
  // normalises.
  EXPECT_EQ(account_read_kept_file(folder / "account.json"), (Kept{"t", " Ana@X.pt", std::nullopt}));
  // Opening the stream again empties the file first, so only this cut-off JSON is left in it.
  std::ofstream(folder / "account.json") << R"({"contact":)";
  EXPECT_EQ(account_read_kept_file(folder / "account.json"), std::nullopt);
  EXPECT_EQ(known_account_contact(data.path(), "acc-1"), std::nullopt);
}

TEST(KnownAccounts, ChangesAtOnceAreAllKept) {
  constexpr std::size_t kWriters = 16;
  const TempFolder data;
  std::latch start(kWriters);
  std::vector<std::thread> writers;
  for (std::size_t i = 0; i < kWriters; ++i) {
    writers.emplace_back([&, i] {
      start.arrive_and_wait();
      // Each writer adds one row to what it has just read. If reading and writing were not under
      // one lock, two writers could start from the same list and the later save would drop the
      // other's row, leaving fewer than 16.
      EXPECT_TRUE(change_known_accounts(data.path(), [i](Known& known) {
                    KnownAccount& row = known.accounts.emplace_back();
                    row.id = "acc-" + std::to_string(i);
                    return true;
                  }).has_value());
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(load_known_accounts(data.path()).accounts.size(), kWriters);

  // A change that answers false writes nothing.
  const fs::path file = data.path() / "accounts" / "known.json";
  // With the file gone, any write at all would show by bringing it back, even one with unchanged
  // contents.
  fs::remove(file);
  ASSERT_TRUE(change_known_accounts(data.path(), [](Known&) { return false; }).has_value());
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace kelvra::app::known_accounts_test
