/*
 * Signs accounts in and out and forgets them against real files in temporary folders, then checks
 * what is on disk, in the answers and in the errors. A test usually puts a device store in the
 * data folder, opens an AccountState over it, lets entry_of make or find the key, and hands the
 * entry to enter_account, which moves the store and key into accounts/<id>. That order matters:
 * the entry names a key file that must already exist when it is moved. Results are read back
 * through the small file helpers or through a second state opened on the same folder, so they rest
 * on the files and not only on memory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/account/account_files.h"
#include "app/account/account_state.h"
#include "app/account/contact.h"
#include "app/account/device_key.h"
#include "app/account/known_accounts.h"
#include "app/store/notebook_store.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/temp_folder.h"
#include "core/json/codec_value.h"

namespace kelvra::app::account_entry_test {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Passing this to open_account_state is what makes the status answer "service": true; a state
// opened without it answers "service": false and takes no account.
constexpr const char* kOrigin = "https://kelvra.test";
// The marked word is also in the seed of the last test, so one search finds either secret in a
// text.
constexpr const char* kToken = "tok-DISTINCTIVE-7f3a9c1e";

// Takes the bytes raw, whitespace included, so a whole file can be compared with a literal. A file
// that cannot be opened gives an empty text.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The mask drops the file type bits, so the result compares directly with 0700 or 0600. When stat
// fails the expectation records it and the zeroed struct gives mode 0, which matches neither.
mode_t mode_of(const fs::path& path) {
  struct stat file {};
  EXPECT_EQ(::stat(path.c_str(), &file), 0) << path;
  return file.st_mode & 0777;
}

// Looks at the entry itself, so a link counts as there even if its target is gone. The error_code
// form keeps a missing path from throwing.
bool is_there(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// A durable device store of two notebooks in `folder`, closed again.
void make_device_store(const fs::path& folder) {
  // ASSERT_TRUE needs a void function and returns only from this helper, not from the test that
  // called it.
  auto store = open_notebook_store(folder.string());
  ASSERT_TRUE(store.has_value());
  testing::add_test_notebook(*store, "one");
  testing::add_test_notebook(*store, "two");
}

// Opens the store of `folder` and answers its notebooks, after the quick
// check: a store that moved must be whole.
std::int64_t notebooks_in(const fs::path& folder) {
  auto store = open_notebook_store(folder.string());
  // No count can be -1, so a store that fails to open shows up as a mismatch and not as an empty
  // store.
  if (!store) return -1;
  auto count = store_query_value<std::int64_t>(store->connection, "SELECT COUNT(*) FROM notebooks");
  return count ? *count : -1;
}

// Loads the key before building the entry because the path may have no file yet: even in an empty
// data folder the load must succeed, and leaves the file for enter_account to move. The path is
// worked out from contact before contact is moved into the entry.
AccountEntry entry_of(const AccountState& state, std::string id, std::string contact) {
  fs::path key = device_key_path(state, contact);
  EXPECT_TRUE(load_device_key(key).has_value());
  return AccountEntry{std::move(id), kToken, std::move(contact), "pt-PT", std::move(key)};
}

// Follows one sign-in through its effects: the store and key leave the data folder, the marks
// appear, and the account becomes the current one.
TEST(AccountEntry, TheFirstSignInTakesTheDeviceStoreAndTheKey) {
  const TempFolder data;
  make_device_store(data.path());
  AccountState state = open_account_state(data.path(), std::string(kOrigin));
  EXPECT_EQ(current_account_folder(state), std::nullopt);
  EXPECT_EQ(account_status_answer(state), (nlohmann::json{{"service", true}, {"signedIn", false}}));
  EXPECT_EQ(account_local_answer(state)["none"], true);

  const AccountEntry entry = entry_of(state, "acc-1", "Ana@X.pt");
  EXPECT_EQ(entry.key_path, data.path() / "device.key");
  // Taken before the move and compared afterwards, so a new key made in the account folder would
  // not pass for the old one.
  const std::string key_text = load_device_key(entry.key_path).value().public_text();
  ASSERT_TRUE(enter_account(state, entry).has_value());

  const fs::path folder = data.path() / "accounts" / "acc-1";
  EXPECT_EQ(current_account_folder(state), folder);
  EXPECT_EQ(current_account_id(state), "acc-1");
  EXPECT_FALSE(is_there(data.path() / "notebooks.sqlite3"));
  EXPECT_FALSE(is_there(data.path() / "device.key"));
  // Both marks belong to a device store that moved in; an account that received no store has
  // neither, as the next test checks.
  EXPECT_TRUE(is_there(folder / "moved"));
  EXPECT_TRUE(is_there(folder / "carry-ask"));
  EXPECT_EQ(load_device_key(folder / "device.key").value().public_text(), key_text);
  EXPECT_EQ(notebooks_in(folder), 2);

  // The private file keeps the contact as it was typed, capitals included, while known.json below
  // holds only a masked form and a digest.
  EXPECT_EQ(account_read_kept_file(folder / "account.json"), (Kept{kToken, "Ana@X.pt", "pt-PT"}));
  const Known known = load_known_accounts(data.path());
  // Asserted, not just expected, because the row is indexed right after.
  ASSERT_EQ(known.accounts.size(), 1u);
  EXPECT_EQ(known.current, "acc-1");
  EXPECT_EQ(known.accounts[0].shown, "ana•••@x.pt");
  EXPECT_EQ(known.accounts[0].digest, contact_digest("ana@x.pt"));
  EXPECT_GT(known.accounts[0].used, 0);
  EXPECT_EQ(read_text(data.path() / "accounts" / "known.json").find(kToken), std::string::npos);

  for (const fs::path& private_folder : {data.path() / "accounts", folder}) EXPECT_EQ(mode_of(private_folder), 0700u);
  for (const char* file : {"account.json", "device.key", "moved", "carry-ask"})
    EXPECT_EQ(mode_of(folder / file), 0600u);
  EXPECT_EQ(mode_of(data.path() / "accounts" / "known.json"), 0600u);

  // Used twice, for the live state and for one reopened from disk, so the sign-in must have
  // written all that the answer needs.
  const nlohmann::json status = {{"service", true},       {"signedIn", true},       {"account", "acc-1"},
                                 {"contact", "Ana@X.pt"}, {"shown", "ana•••@x.pt"}, {"locale", "pt-PT"}};
  EXPECT_EQ(account_status_answer(state), status);
  EXPECT_EQ(account_state_value(state), (nlohmann::json{{"account", "acc-1"}, {"shown", "ana•••@x.pt"}}));
  EXPECT_EQ(copy_account_context(state, data.path()).value(), (CopyPlace{"acc-1", "ana•••@x.pt", folder}));

  // The next start finds the same account, and the contact finds its key.
  const AccountState reopened = open_account_state(data.path(), std::string(kOrigin));
  EXPECT_EQ(account_status_answer(reopened), status);
  EXPECT_EQ(device_key_path(reopened, " ana@x.PT"), folder / "device.key");
  EXPECT_EQ(device_key_path(reopened, "bia@x.pt"), data.path() / "device.key");
}

// The device store can be taken only once. The first account has it already, so the second gets no
// store and no marks.
TEST(AccountEntry, ASecondAccountStartsEmptyWithAKeyOfItsOwn) {
  const TempFolder data;
  make_device_store(data.path());
  AccountState state = open_account_state(data.path(), std::string(kOrigin));
  ASSERT_TRUE(enter_account(state, entry_of(state, "acc-1", "ana@x.pt")).has_value());
  const AccountEntry second = entry_of(state, "acc-2", "bia@x.pt");
  // The first sign-in moved device.key away, so this path was free again and entry_of has just
  // made a new key there. That is why the two public texts differ below.
  EXPECT_EQ(second.key_path, data.path() / "device.key");
  ASSERT_TRUE(enter_account(state, second).has_value());

  const fs::path folder = data.path() / "accounts" / "acc-2";
  EXPECT_EQ(current_account_folder(state), folder);
  EXPECT_FALSE(is_there(folder / "notebooks.sqlite3"));
  EXPECT_FALSE(is_there(folder / "moved"));
  EXPECT_FALSE(is_there(folder / "carry-ask"));
  EXPECT_NE(load_device_key(folder / "device.key").value().public_text(),
            load_device_key(data.path() / "accounts" / "acc-1" / "device.key").value().public_text());
  EXPECT_EQ(notebooks_in(data.path() / "accounts" / "acc-1"), 2);

  // Entering the first again reuses its row and its key.
  ASSERT_TRUE(enter_account(state, entry_of(state, "acc-1", "ana@x.pt")).has_value());
  const Known known = load_known_accounts(data.path());
  EXPECT_EQ(known.current, "acc-1");
  // Still two rows: signing in with a known id changes which one is current and adds no third.
  EXPECT_EQ(known.accounts.size(), 2u);
  // The contact led to the key in acc-1's own folder, so entry_of had no reason to make one in the
  // data folder.
  EXPECT_FALSE(is_there(data.path() / "device.key"));
}

// Covers two refusals, an id that is a path and a store in use, and checks after both that the
// disk is as before.
TEST(AccountEntry, RefusalsTouchNothing) {
  const TempFolder data;
  make_device_store(data.path());
  AccountState state = open_account_state(data.path(), std::string(kOrigin));

  // The folder the name points at, beside the data folder, is another
  // program's to have or not: it must be as it was.
  const fs::path outside = data.path().parent_path() / "x";
  const bool outside_was_there = is_there(outside);
  const auto bad_id =
      enter_account(state, AccountEntry{"../x", kToken, "ana@x.pt", std::nullopt, data.path() / "device.key"});
  EXPECT_EQ(bad_id.error(), new_app_error("account_unavailable", "The account's name is not one."));
  // Not even the accounts folder is made, so the id has to be judged before the first step that
  // writes.
  EXPECT_FALSE(is_there(data.path() / "accounts"));
  EXPECT_EQ(is_there(outside), outside_was_there);

  // The device store held by another opener stays where it is, and so does
  // the key.
  {
    // Held only inside this block, so the checks after it look at the disk once the lock is
    // released.
    auto held = open_notebook_lock(data.path());
    ASSERT_TRUE(held.has_value());
    // This also makes device.key, which gives the later check that the key stayed something to
    // find.
    const AccountEntry entry = entry_of(state, "acc-1", "ana@x.pt");
    EXPECT_EQ(enter_account(state, entry).error(),
              new_app_error("already_running", "Kelvra is already using this notebook store."));
  }
  EXPECT_TRUE(is_there(data.path() / "notebooks.sqlite3"));
  EXPECT_TRUE(is_there(data.path() / "device.key"));
  EXPECT_EQ(current_account_folder(state), std::nullopt);
  EXPECT_EQ(load_known_accounts(data.path()), Known{});
}

// A store whose last writer died leaves its last commits in the write-ahead
// log; they move with the store, folded into its file. A log another
// connection still holds open cannot be folded in, so nothing moves.
TEST(AccountEntry, TheWriteAheadLogIsFoldedInBeforeTheStoreMoves) {
  const TempFolder data;
  make_device_store(data.path());
  // A separate process is used so that its connection can end without closing, which leaves the
  // log on disk.
  const pid_t child = fork();
  if (child == 0) {
    auto store = open_notebook_store(data.path().string());
    // The child reports through its exit code, since a failed test assertion in it would not reach
    // the parent.
    if (!store) _exit(1);
    testing::add_test_notebook(*store, "three");
    _exit(0);  // no close: the commit stays in the log
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Without a log on disk the rest would prove nothing about folding it in.
  ASSERT_TRUE(is_there(data.path() / "notebooks.sqlite3-wal"));

  {
    auto reader = store_open_connection((data.path() / "notebooks.sqlite3").string());
    ASSERT_TRUE(reader.has_value());
    // SQLite touches the database file only when a statement runs. This query attaches the reader
    // to the log, so closing another connection is not the last close and cannot remove the log.
    ASSERT_TRUE(store_query_value<std::int64_t>(*reader, "SELECT COUNT(*) FROM notebooks").has_value());
    AccountState state = open_account_state(data.path(), std::string(kOrigin));
    EXPECT_EQ(enter_account(state, entry_of(state, "acc-1", "ana@x.pt")).error(),
              new_app_error("account_unavailable", "The account is unavailable."));
    EXPECT_TRUE(is_there(data.path() / "notebooks.sqlite3"));
    EXPECT_FALSE(is_there(data.path() / "accounts" / "acc-1" / "notebooks.sqlite3"));
  }

  AccountState state = open_account_state(data.path(), std::string(kOrigin));
  ASSERT_TRUE(enter_account(state, entry_of(state, "acc-1", "ana@x.pt")).has_value());
  // The log must be gone from both places: left behind it would lose the commit, and a copy beside
  // the moved store would mean it was not folded in.
  EXPECT_FALSE(is_there(data.path() / "notebooks.sqlite3-wal"));
  EXPECT_FALSE(is_there(data.path() / "accounts" / "acc-1" / "notebooks.sqlite3-wal"));
  // Two notebooks from make_device_store and the third from the child's log.
  EXPECT_EQ(notebooks_in(data.path() / "accounts" / "acc-1"), 3);
}

// Each state a crash can leave on the disk between the steps of a first
// sign-in; entering again finishes the work.
TEST(AccountEntry, EveryStepLeftHalfDoneIsFinishedByTheNextSignIn) {
  // The order is the order of the steps, so stop >= X means step X was done. MarksWritten, for
  // example, moves the key and writes both marks but leaves the store in the data folder and
  // account.json unwritten.
  enum Stop { FolderMade, KeyMoved, MarksWritten, StoreMoved, AccountWritten };
  for (const Stop stop : {FolderMade, KeyMoved, MarksWritten, StoreMoved, AccountWritten}) {
    // Names the state of a failed check by number, 0 for FolderMade to 4 for AccountWritten.
    SCOPED_TRACE(static_cast<int>(stop));
    const TempFolder data;
    make_device_store(data.path());
    ASSERT_TRUE(load_device_key(data.path() / "device.key").has_value());
    const std::string key_text = load_device_key(data.path() / "device.key").value().public_text();
    const fs::path folder = data.path() / "accounts" / "acc-1";
    ASSERT_TRUE(make_account_folder(folder).has_value());
    if (stop >= KeyMoved) fs::rename(data.path() / "device.key", folder / "device.key");
    if (stop >= MarksWritten) {
      std::ofstream(folder / "moved") << "";
      std::ofstream(folder / "carry-ask") << "";
    }
    if (stop >= StoreMoved) fs::rename(data.path() / "notebooks.sqlite3", folder / "notebooks.sqlite3");
    // Holds another session on purpose: the new sign-in must replace it with kToken, as checked
    // below, and not take the file as finished.
    if (stop >= AccountWritten) std::ofstream(folder / "account.json") << R"({"session":"old-session-token-0"})";

    AccountState state = open_account_state(data.path(), std::string(kOrigin));
    // No known.json exists in these states, so the contact is unknown. From KeyMoved on, this
    // makes a second key in the data folder, and the one already in the account folder has to win.
    const AccountEntry entry = entry_of(state, "acc-1", "ana@x.pt");
    ASSERT_TRUE(enter_account(state, entry).has_value());
    EXPECT_FALSE(is_there(data.path() / "notebooks.sqlite3"));
    EXPECT_EQ(notebooks_in(folder), 2);
    EXPECT_TRUE(is_there(folder / "moved"));
    EXPECT_TRUE(is_there(folder / "carry-ask"));
    EXPECT_EQ(load_known_accounts(data.path()).current, "acc-1");
    EXPECT_EQ(account_read_kept_file(folder / "account.json")->session, kToken);
    // The key that moved is the account's; before it moved, the sign-in's
    // own key goes with it.
    EXPECT_EQ(load_device_key(folder / "device.key").value().public_text(), key_text);
  }
}

TEST(AccountEntry, SigningOutKeepsTheAccountOnTheDevice) {
  const TempFolder data;
  AccountState state = open_account_state(data.path(), std::string(kOrigin));
  ASSERT_TRUE(enter_account(state, entry_of(state, "acc-1", "ana@x.pt")).has_value());
  ASSERT_TRUE(account_set_locale(state, "en").has_value());
  ASSERT_TRUE(account_set_contact(state, "ana@y.pt").has_value());
  // The contact is kept in two files, so the test makes both calls and then reads the new address
  // from account.json and from known.json.
  known_account_set_contact(state, "ana@y.pt");
  ASSERT_TRUE(record_account_marking_count(state, 7).has_value());
  const fs::path folder = data.path() / "accounts" / "acc-1";
  EXPECT_EQ(account_read_kept_file(folder / "account.json"), (Kept{kToken, "ana@y.pt", "en"}));
  Known known = load_known_accounts(data.path());
  EXPECT_EQ(known.accounts.at(0).shown, "ana•••@y.pt");
  EXPECT_EQ(known.accounts.at(0).digest, contact_digest("ana@y.pt"));
  EXPECT_EQ(known.accounts.at(0).pages, 7u);
  EXPECT_EQ(device_key_path(state, "ana@y.pt"), folder / "device.key");
  // The view's answer names the current account's id, so its locale is taken; it is also what
  // account.json holds after signing out.
  account_keep_view_locale(state, nlohmann::json{{"locale", "pt-PT"}, {"id", "acc-1"}});
  EXPECT_EQ(account_snapshot_state(state).locale, "pt-PT");

  ASSERT_TRUE(account_forget_session(state).has_value());
  EXPECT_EQ(current_account_folder(state), std::nullopt);
  EXPECT_EQ(account_status_answer(state), (nlohmann::json{{"service", true}, {"signedIn", false}}));
  // Only the session goes. Contact and locale stay, and known.json keeps the row with no current
  // account.
  EXPECT_EQ(account_read_kept_file(folder / "account.json"), (Kept{std::nullopt, "ana@y.pt", "pt-PT"}));
  known = load_known_accounts(data.path());
  EXPECT_EQ(known.current, std::nullopt);
  EXPECT_EQ(known.accounts.size(), 1u);
  EXPECT_EQ(copy_account_context(state, data.path()).error(),
            new_app_error("signed_out", "No account is open on this device."));
  // Recording with no account open is no error but writes nothing: pages stays 7 and does not
  // become 9.
  EXPECT_TRUE(record_account_marking_count(state, 9).has_value());
  EXPECT_EQ(load_known_accounts(data.path()).accounts.at(0).pages, 7u);

  // A broken lock answers its error and never a state.
  state.inner().mark_broken();
  const AppError broken = new_app_error("account_unavailable", "The account is unavailable.");
  EXPECT_EQ(account_forget_session(state).error(), broken);
  EXPECT_EQ(account_set_locale(state, "pt").error(), broken);
  // A snapshot has no error to return, so with the lock broken it answers an empty state.
  EXPECT_EQ(account_snapshot_state(state).folder, std::nullopt);
}

// Forgetting deletes a folder by name, so this checks the names that must be refused, the open
// account, and a link that leads out of the data folder.
TEST(AccountEntry, ForgettingRemovesOnlyWhatIsTheAccounts) {
  const TempFolder data;
  const TempFolder outside;
  AccountState state = open_account_state(data.path(), std::string(kOrigin));
  ASSERT_TRUE(enter_account(state, entry_of(state, "acc-1", "ana@x.pt")).has_value());
  // Entered last, acc-2 is the open account and acc-1 is the one that can be forgotten.
  ASSERT_TRUE(enter_account(state, entry_of(state, "acc-2", "bia@x.pt")).has_value());
  const fs::path accounts = data.path() / "accounts";
  std::ofstream(outside.path() / "keep") << "mine";
  fs::create_directory_symlink(outside.path(), accounts / "linked");

  // Joined to the accounts folder, "" and "." would name that folder itself, ".." the data folder,
  // "/" the root, and "a/b" something deeper than one account.
  for (const char* refused : {"", ".", "/", "..", "a/b"}) {
    EXPECT_EQ(forget_known_account(state, refused).value(), (nlohmann::json{{"ok", false}, {"refused", "account"}}))
        << refused;
  }
  // Another reason than for a bad name: the id is a real account, but it is in use.
  EXPECT_EQ(forget_known_account(state, "acc-2").value(), (nlohmann::json{{"ok", false}, {"refused", "open"}}));
  EXPECT_TRUE(is_there(accounts / "acc-1" / "account.json"));
  EXPECT_TRUE(is_there(accounts / "known.json"));

  // This entry has no row in known.json but a valid name. The link itself is removed and the
  // folder it points to keeps its file.
  const auto linked = forget_known_account(state, "linked");
  ASSERT_TRUE(linked.has_value());
  EXPECT_FALSE(is_there(accounts / "linked"));
  EXPECT_EQ(read_text(outside.path() / "keep"), "mine");

  // The answer already describes what remains, with the shorter list and the status of acc-2,
  // which stays open.
  const nlohmann::json answer = forget_known_account(state, "acc-1").value();
  EXPECT_FALSE(is_there(accounts / "acc-1"));
  EXPECT_TRUE(is_there(accounts / "acc-2" / "account.json"));
  EXPECT_EQ(answer["ok"], true);
  ASSERT_EQ(answer["accounts"].size(), 1u);
  EXPECT_EQ(answer["accounts"][0]["id"], "acc-2");
  EXPECT_EQ(answer["status"]["account"], "acc-2");
  EXPECT_EQ(load_known_accounts(data.path()).accounts.size(), 1u);

  // Without a service nothing is an account to forget.
  AccountState device = open_account_state(data.path());
  EXPECT_EQ(forget_known_account(device, "acc-2").value(), (nlohmann::json{{"ok", false}, {"refused", "open"}}));
  EXPECT_TRUE(is_there(accounts / "acc-2"));
}

TEST(AccountEntry, ReadingsAndLocalValuesGoToTheCurrentAccount) {
  const TempFolder data;
  // Given out of the file's order: the keys are written as texts, so "-1" comes before "3" below.
  const std::vector<std::int64_t> numbers = {3, -1};
  AccountState device = open_account_state(data.path());
  ASSERT_TRUE(record_readings(device, numbers, "nb-1").has_value());
  EXPECT_FALSE(is_there(data.path() / "readings.json"));
  EXPECT_EQ(account_status_answer(device), (nlohmann::json{{"service", false}}));
  EXPECT_EQ(account_local_answer(device)["none"], true);

  AccountState state = open_account_state(data.path(), std::string(kOrigin));
  // With a service but nobody signed in, the readings are accepted and dropped; they do not turn
  // up in the account entered next.
  ASSERT_TRUE(record_readings(state, numbers, "nb-1").has_value());
  ASSERT_TRUE(enter_account(state, entry_of(state, "acc-1", "ana@x.pt")).has_value());
  const fs::path folder = data.path() / "accounts" / "acc-1";
  ASSERT_TRUE(record_readings(state, {}, "nb-1").has_value());
  ASSERT_TRUE(record_readings(state, numbers, "").has_value());
  // An empty list and an empty notebook each succeed without making the file.
  EXPECT_FALSE(is_there(folder / "readings.json"));
  ASSERT_TRUE(record_readings(state, numbers, "nb-1").has_value());
  EXPECT_EQ(read_text(folder / "readings.json"), R"({"-1":"nb-1","3":"nb-1"})");

  // fresh is true because local.json does not exist yet, and moved is false because this data
  // folder had no device store to take.
  EXPECT_EQ(
      account_local_answer(state),
      (nlohmann::json{{"account", "acc-1"}, {"fresh", true}, {"moved", false}, {"values", nlohmann::json::object()}}));
  ASSERT_TRUE(write_local_values(folder, {{"kelvra-voz", "eve"}}, false).has_value());
  EXPECT_EQ(account_local_answer(state)["values"], (nlohmann::json{{"kelvra-voz", "eve"}}));
  // Writing made local.json, so the account is no longer fresh.
  EXPECT_EQ(account_local_answer(state)["fresh"], false);
}

// The session token goes only into account.json, and the key's seed stays
// in its own file: neither is in known.json, an answer or an error.
TEST(AccountEntry, SecretsStayInTheirOwnFiles) {
  const TempFolder data;
  const std::string seed = "SEED-DISTINCTIVE-0123456789abcde";
  // The seed has to be exactly this long to be read as a key.
  ASSERT_EQ(seed.size(), kDeviceSeedBytes);
  std::ofstream(data.path() / "device.key", std::ios::binary) << seed;
  AccountState state = open_account_state(data.path(), std::string(kOrigin));
  const AccountEntry entry{"acc-1", kToken, "ana@x.pt", std::nullopt, data.path() / "device.key"};
  ASSERT_TRUE(enter_account(state, entry).has_value());
  const fs::path folder = data.path() / "accounts" / "acc-1";
  // The file moves byte for byte; the key is not written anew.
  EXPECT_EQ(read_text(folder / "device.key"), seed);
  const DeviceKey key = load_device_key(folder / "device.key").value();

  // A braced list runs left to right, so forget_known_account comes after the other account
  // answers. It is refused because acc-1 is open, which keeps account.json in place for the last
  // check.
  std::vector<std::string> seen = {read_text(data.path() / "accounts" / "known.json"),
                                   account_status_answer(state).dump(),
                                   core::write_json_value(account_list_answer(data.path())).dump(),
                                   account_local_answer(state).dump(),
                                   forget_known_account(state, "acc-1").value().dump(),
                                   key.public_text(),
                                   wire_write_device_proof_value(make_device_proof(key, "acc-1", 1)).dump()};
  // Too short for a key, so loading it fails and its error text joins the texts searched.
  std::ofstream(folder / "short.key") << "x";
  seen.push_back(load_device_key(folder / "short.key").error().message);
  for (const std::string& text : seen) {
    EXPECT_EQ(text.find(kToken), std::string::npos) << text;
    EXPECT_EQ(text.find("DISTINCTIVE"), std::string::npos) << text;
  }
  // Shows that the token really was stored, so finding it nowhere else means something.
  EXPECT_NE(read_text(folder / "account.json").find(kToken), std::string::npos);
}

}  // namespace
}  // namespace kelvra::app::account_entry_test
