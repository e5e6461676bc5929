/*
 * Runs the copy commands of a TestService from end to end: one store makes a copy, another
 * receives it in base64 chunks, reads what it holds, and restores it. The id answered by
 * copy_receive ties the steps together, so receiving has to come before reading or restoring. Made
 * copies, received copies and work folders lie under one base folder that does not depend on the
 * service asked, so tests compare folder lists from before and after instead of expecting empty
 * ones. The fixtures prepare a store worth copying, a carried account, and a store that refused
 * copies must leave unchanged.
 */
#include "app/service/copy_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/commands/copy_arms.h"
#include "app/account/account_files.h"
#include "app/account/account_state.h"
#include "app/copy/copies_on_disk.h"
#include "app/document/ids.h"
#include "app/store/sql.h"
#include "app/store/store_copy.h"
#include "app/testing/carried_account.h"
#include "app/testing/copy_archives.h"
#include "app/testing/must.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/page_store_records.h"
#include "app/testing/photographed_pages.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::copy_commands_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::must;
using testing::TestService;
constexpr auto expect_error = testing::expect_command_error;

// A command error is recorded as a non-fatal failure and turned into a null json, so the calling
// test goes on. The error is only read when the check fails, since gtest evaluates the streamed
// message in that case alone.
json must_answer(const CommandAnswer& answer) {
  EXPECT_TRUE(answer) << answer.error().code << ": " << answer.error().message;
  return answer.value_or(json());
}

// Sends `bytes` as copy_receive does from the front end, chunk after chunk
// (an empty file as one empty chunk), and answers the received copy's id.
// A given id receives the file afresh under that id.
std::string receive(TestService& test, const std::string& bytes, std::size_t chunk = kReceivedChunkLimit,
                    std::string id = {}) {
  std::size_t offset = 0;
  // The body runs before the length is tested, which is what sends an empty file as one chunk.
  // With 10,000 bytes and a chunk of 4096 the offsets are 0, 4096 and 8192, and the last piece
  // holds 1808 bytes.
  do {
    const std::string piece = bytes.substr(offset, chunk);
    const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size());
    const json answer =
        must_answer(test.run("copy_receive", {{"id", id}, {"offset", offset}, {"bytes", base64_text(view)}}));
    EXPECT_EQ(answer["ok"], true);
    offset += piece.size();
    EXPECT_EQ(answer["received"], offset);
    // An empty id in the first command asks for a new one; the pieces after it must carry the id
    // just answered, or they would not reach the same file.
    id = answer.value("id", "");
  } while (offset < bytes.size());
  return id;
}

fs::path base_folder() { return must(copy_base_folder()); }

// The work folders of restores in the base folder.
std::vector<fs::path> work_folders() {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(base_folder())) {
    const std::string name = entry.path().filename().string();
    // Received copies lie in the same folder, so names with their prefix are left out: a copy just
    // received must not count as a work folder left behind.
    if (name.starts_with(kCopyWorkFolderPrefix) && !name.starts_with(kReceivedCopyPrefix)) found.push_back(entry.path());
  }
  // Directory iteration has no fixed order, and callers compare two of these lists for equality.
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<fs::path> copy_folders() {
  std::vector<fs::path> found;
  const fs::path copies = base_folder() / kCopiesFolderName;
  // The iterator below would throw on a folder that does not exist, as is the case before a copy
  // was ever made; that counts as no folders.
  if (!fs::exists(copies)) return found;
  for (const auto& entry : fs::directory_iterator(copies)) found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

// Sums the stored image bytes per notebook while holding the store's lock. A notebook without
// image rows has no key here, so looking it up with [] gives 0 and looking it up with at() throws.
std::map<std::string, std::int64_t> image_bytes_by_notebook(TestService& test) {
  auto guard = must(lock_notebook_store(*test.service));
  auto query = must(store_prepare(guard.connection(),
                                  "SELECT notebook_id, SUM(length(bytes)) FROM image_assets GROUP BY notebook_id"));
  std::map<std::string, std::int64_t> bytes;
  for (auto& [notebook, total] : must(store_query_all<std::string, std::int64_t>(query))) bytes[notebook] = total;
  return bytes;
}

std::map<std::string, std::int64_t> row_counts(TestService& test) {
  auto guard = must(lock_notebook_store(*test.service));
  return testing::table_row_counts(guard.connection());
}

// The account's own files, as they are on disk (missing ones as "-").
std::map<std::string, std::string> account_files(const TestService& test) {
  std::map<std::string, std::string> files;
  for (const std::string_view name : {kReadingsFile, kCopiesRecordFile}) {
    files[std::string(name)] = read_account_file(test.folder.path() / name).value_or("-");
  }
  return files;
}

// A device store of two notebooks, one photographed page in each, one of
// them read; the account keeps learning values, settings and readings.
class CopyCommandsTest : public ::testing::Test {
 protected:
  // The order matters: pages need the notebook ids, and the reading needs the page version
  // answered for the first page. Only that page gets a text, so only its photograph may be left
  // out of a copy made without photographs.
  void SetUp() override {
    read_notebook = source.create_notebook("Read");
    unread_notebook = source.create_notebook("Unread");
    const std::string version = testing::add_photographed_page(source, read_notebook, "import-1",
                                                               testing::seeded_photograph(1));
    testing::add_photographed_page(source, unread_notebook, "import-2", testing::seeded_photograph(2));
    must_answer(source.run("save_page_reading",
                           source.edit(read_notebook, {{"pageVersionId", version}, {"text", "x = 1"}})));
    // Three values are kept, but the restore test expects only kelvra-paths under "learnt"; the
    // other two are there to show that they do not travel with a copy.
    must(write_file_atomically(source.folder.path() / kLocalValuesFile,
                               R"({"kelvra-paths":[1,2],"kelvra-voz":"on","other":true})"));
    // Reading 9 names a notebook the store does not have. A restore must bring in reading 7 and
    // drop this one.
    must(add_readings(source.folder.path(), std::vector<Reading>{{7, read_notebook}, {9, "elsewhere"}}));
  }

  // The fixed day gives the file name a known value. The id names the running copy for
  // copy_cancel, so tests that make two copies side by side pass ids of their own.
  json make(bool with_photographs, const std::string& id = "make-1") {
    return must_answer(
        source.run("copy_make", {{"withPhotographs", with_photographs}, {"day", "2026-12-20"}, {"id", id}}));
  }

  TestService source;
  std::string read_notebook;
  std::string unread_notebook;
};

// Each round restores into a fresh target, once with photographs and once without, then sends the
// same file again to show that a second restore finds both notebooks already there.
TEST_F(CopyCommandsTest, AMadeCopyIsReadAndRestoredIntoAnotherStore) {
  const auto source_images = image_bytes_by_notebook(source);
  for (const bool with_photographs : {true, false}) {
    SCOPED_TRACE(with_photographs);
    const json made = make(with_photographs);
    EXPECT_EQ(made["ok"], true);
    EXPECT_EQ(made["name"], "Kelvra-copy-2026-12-20.kelvra");
    EXPECT_EQ(made["pages"], 2);
    EXPECT_EQ(made["photographs"], 2);
    EXPECT_EQ(made["withPhotographs"], with_photographs);
    const fs::path path = made["path"].get<std::string>();
    EXPECT_EQ(made["bytes"], fs::file_size(path));
    EXPECT_EQ(path.filename(), made["name"].get<std::string>());

    TestService target;
    // Taken before the copy is received, since the base folder may hold work folders from
    // elsewhere; the restore has to bring the list back to this state.
    const auto folders = work_folders();
    // A small chunk splits a copy larger than 4096 bytes over several commands; the second receive
    // further down uses the full chunk limit instead.
    const std::string id = receive(target, testing::read_file(path), 4096);
    const json read = must_answer(target.run("copy_read", {{"id", id}}));
    // Reading only compares the copy with the store: both notebooks are still missing and none is
    // kept, and the restore after it still finds two to enter.
    EXPECT_EQ(read, (json{{"app", "0.1.7"},
                          {"kept", 0},
                          {"made", made["made"]},
                          {"missing", 2},
                          {"ok", true},
                          {"pages", 2},
                          {"photographs", 2},
                          {"shown", ""},
                          {"withPhotographs", with_photographs}}));

    const json restored = must_answer(target.run("copy_restore", {{"id", id}}));
    std::vector<std::string> ids = {read_notebook, unread_notebook};
    // Notebook ids do not follow the order of creation, while the answer lists them sorted.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(restored, (json{{"entered", 2},
                              {"enteredIds", ids},
                              {"kept", 0},
                              {"learnt", {{"kelvra-paths", {1, 2}}}},
                              {"ok", true},
                              {"total", 2}}));
    // The counts must match in both rounds, so leaving photographs out may empty an image's bytes
    // but must not drop rows from the counted tables.
    EXPECT_EQ(row_counts(target), row_counts(source));
    // A page still to be read keeps its photograph in every copy.
    auto images = image_bytes_by_notebook(target);
    EXPECT_EQ(images[unread_notebook], source_images.at(unread_notebook));
    EXPECT_EQ(images[read_notebook], with_photographs ? source_images.at(read_notebook) : 0);
    // Only the readings of the notebooks that came in.
    EXPECT_EQ(load_readings_file(target.folder.path()), (ReadingsMap{{7, read_notebook}}));
    // Both notebooks of the store came from this copy (entered 2 of total 2), so the copy's own
    // time and page count become the target's last copy record.
    EXPECT_EQ(copy_read_copies_record(target.folder.path()), (Copies{made["made"].get<std::int64_t>(), 2}));
    EXPECT_FALSE(fs::exists(must(copy_received_path_in_base(id))));
    EXPECT_EQ(work_folders(), folders);

    // The same copy again brings nothing and changes no account file.
    const auto files = account_files(target);
    const std::string again = receive(target, testing::read_file(path));
    EXPECT_EQ(must_answer(target.run("copy_read", {{"id", again}}))["missing"], 0);
    const json second = must_answer(target.run("copy_restore", {{"id", again}}));
    EXPECT_EQ(second["entered"], 0);
    EXPECT_EQ(second["enteredIds"], json::array());
    EXPECT_EQ(second["kept"], 2);
    EXPECT_EQ(account_files(target), files);
    EXPECT_FALSE(fs::exists(must(copy_received_path_in_base(again))));
  }
}

// Replays the inner steps of a restore by hand up to the commit, then lets the command finish the
// rest: the readings, the copy record and the removal of the files beside the received copy.
TEST_F(CopyCommandsTest, ARestoreCutShortAfterItsCommitIsFinishedByTheNext) {
  const json made = make(true);
  TestService target;
  const std::string id = receive(target, testing::read_file(made["path"].get<std::string>()));
  const fs::path received = must(copy_received_path_in_base(id));
  // What a restore killed right after its commit leaves: the notebooks in,
  // their ids beside the received copy, no readings and no record.
  {
    auto opened = copy_open_for_restore(received, "", base_folder());
    ASSERT_TRUE(opened);
    auto guard = must(lock_notebook_store(*target.service));
    // Passed into store_enter_copy so that the ids are written down as part of entering the
    // notebooks. A later restore can tell from them which notebooks this copy brought.
    const auto record = [&](const std::vector<std::string>& ids) { return copy_write_entered_ids(received, ids); };
    EXPECT_EQ(must(store_enter_copy(guard.connection(), (opened->work_folder / kNotebookDatabaseFileName).string(),
                                    record)).size(),
              2u);
    // Opening the copy made this work folder, and no command runs here that would clear it away.
    // The store's guard also ends with this block, before copy_restore is sent.
    fs::remove_all(opened->work_folder);
  }
  const json restored = must_answer(target.run("copy_restore", {{"id", id}}));
  // The store already holds both notebooks, yet they count as entered because the ids beside the
  // copy name them. Without those ids the answer would be the one of a repeated restore, entered 0
  // and kept 2.
  EXPECT_EQ(restored["entered"], 2);
  EXPECT_EQ(restored["kept"], 0);
  EXPECT_EQ(load_readings_file(target.folder.path()), (ReadingsMap{{7, read_notebook}}));
  EXPECT_EQ(copy_read_copies_record(target.folder.path()), (Copies{made["made"].get<std::int64_t>(), 2}));
  EXPECT_FALSE(fs::exists(received));
  EXPECT_FALSE(fs::exists(copy_entered_ids_path(received)));
}

// A restore over but killed before its received copy went: asked again it
// answers its record and lets the copy go, but only for the account it
// restored for and the copy it restored; otherwise the copy is restored as
// it lies.
TEST_F(CopyCommandsTest, ARestoreOverAnswersItsRecordForItsOwnAccountAndCopyOnly) {
  const json made = make(true);
  const std::string bytes = testing::read_file(made["path"].get<std::string>());
  // No store holds notebooks with the ids "first" and "second", so an answer equal to this one can
  // only have come from the written record, not from a restore that was carried out.
  const json recorded = {{"entered", 2},          {"enteredIds", {"first", "second"}}, {"kept", 0},
                         {"learnt", json::object()}, {"ok", true},                        {"total", 2}};
  struct Case {
    const char* what;
    bool own_account;
    bool received_again;
    bool answered;
  };
  // The record is answered only when the account matches and the copy was not sent again; each of
  // the other two rows breaks one of these conditions.
  const Case cases[] = {
      {"its own account", true, false, true},
      {"another account", false, false, false},
      {"a copy received anew under its id", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestService target;
    const std::string id = receive(target, bytes);
    const fs::path received = must(copy_received_path_in_base(id));
    // Resolved from the target's own account, so that the first case writes exactly the account
    // the command will compare with.
    const std::string account = must(resolve_copy_place(target.service->account, base_folder())).account;
    must(copy_write_restored(received, c.own_account ? account : account + "-other", recorded));
    // The same bytes under the same id start the file again at offset 0. Even an identical copy
    // counts as new, and the record beside it no longer answers for it.
    if (c.received_again) receive(target, bytes, kReceivedChunkLimit, id);
    const auto before = row_counts(target);
    const json answer = must_answer(target.run("copy_restore", {{"id", id}}));
    EXPECT_EQ(answer == recorded, c.answered) << answer.dump();
    // Answering from the record leaves the row counts alone, while a real restore adds the copy's
    // two notebooks to the empty target. The received copy is gone after either path.
    EXPECT_EQ(row_counts(target) == before, c.answered);
    EXPECT_FALSE(fs::exists(received));
    // The record lies in the shared base folder and outlives this target, so it is cleared before
    // the next case. Removing a file that does not exist is no error here.
    fs::remove(copy_restored_path(received));
  }
}

TEST_F(CopyCommandsTest, RestoringIntoAStoreWithOtherNotebooksKeepsItsLastCopyRecord) {
  const json made = make(true);
  TestService target;
  // Command ids are the front end's random ones, never shared between stores.
  must_answer(target.run("create_notebook", {{"commandId", "own-notebook"}, {"title", "Own"}}));
  const std::string id = receive(target, testing::read_file(made["path"].get<std::string>()));
  const json restored = must_answer(target.run("copy_restore", {{"id", id}}));
  EXPECT_EQ(restored["entered"], 2);
  // Two notebooks from the copy and one of the store's own make three. Entered being below the
  // total is what separates this case from the restore that does write a record.
  EXPECT_EQ(restored["total"], 3);
  // Not every notebook came from the copy: the record stays as it was.
  EXPECT_FALSE(fs::exists(target.folder.path() / kCopiesRecordFile));
}

TEST_F(CopyCommandsTest, SizesAndKeptCopiesAreRecorded) {
  const json sizes = must_answer(source.run("copy_sizes", json::object()));
  EXPECT_EQ(sizes["pages"], 2);
  EXPECT_EQ(sizes["photographs"], 2);
  EXPECT_EQ(sizes["lastMade"], nullptr);
  EXPECT_EQ(sizes["pagesAtLast"], nullptr);
  // The smaller size leaves out the photograph of the one page that was read; the unread page's
  // photograph counts in both sizes.
  EXPECT_GT(sizes["withPhotographs"].get<std::int64_t>(), sizes["withoutPhotographs"].get<std::int64_t>());

  struct Case {
    json args;
    Copies recorded;
  };
  // Only whole numbers that fit a signed 64-bit integer are recorded, negative ones included;
  // text, fractions and 9223372036854775808, one past the largest, become no value. The cases
  // share one store, so the later empty ones also show that copy_kept overwrites the former record
  // instead of merging with it.
  const Case cases[] = {
      {{{"made", 1'765'000'000}, {"pages", 2}}, {1'765'000'000, 2}},
      {{{"made", -5}, {"pages", "2"}}, {-5, std::nullopt}},
      {{{"made", 1.5}, {"pages", 9'223'372'036'854'775'807}}, {std::nullopt, 9'223'372'036'854'775'807}},
      {{{"made", 9'223'372'036'854'775'808u}}, {}},
      {json::object(), {}},
      {json::array(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(must_answer(source.run("copy_kept", c.args)), (json{{"ok", true}}));
    EXPECT_EQ(copy_read_copies_record(source.folder.path()), c.recorded);
    const json after = must_answer(source.run("copy_sizes", json::object()));
    EXPECT_EQ(after["lastMade"], c.recorded.last_made ? json(*c.recorded.last_made) : json(nullptr));
    EXPECT_EQ(after["pagesAtLast"], c.recorded.pages_at_last ? json(*c.recorded.pages_at_last) : json(nullptr));
  }
}

// Two windows each make a copy; the one kept by the first leaves the cache,
// while the second's, still being handed, stays.
TEST_F(CopyCommandsTest, AKeptCopyLeavesTheOtherCopiesInTheCache) {
  const json first = make(false, "window-1");
  const json second = make(false, "window-2");
  const fs::path first_file = first["path"].get<std::string>();
  const fs::path second_file = second["path"].get<std::string>();
  ASSERT_TRUE(fs::exists(first_file) && fs::exists(second_file));
  // A path that a NUL would cut to the first copy's is refused before
  // anything is written or removed.
  using namespace std::string_literals;
  // The s suffix keeps the NUL and the text after it in the string. As a plain literal it would
  // end at the NUL, and the path would simply be the first copy's own.
  expect_error(source.run("copy_kept", {{"made", 7}, {"pages", 2}, {"path", first_file.string() + "\0.txt"s}}),
               "invalid_request", "Only a copy Kelvra made can be handed.");
  EXPECT_TRUE(fs::exists(first_file));
  EXPECT_EQ(copy_read_copies_record(source.folder.path()), Copies{});
  EXPECT_EQ(must_answer(source.run("copy_kept", {{"made", first["made"]}, {"pages", 2}, {"path", first_file}})),
            (json{{"ok", true}}));
  // Each made copy has a folder of its own, so the whole folder goes with the kept file, and the
  // second copy's folder is not touched.
  EXPECT_FALSE(fs::exists(first_file.parent_path()));
  EXPECT_TRUE(fs::exists(second_file));
  EXPECT_EQ(must(copy_hand_file(second_file)), fs::canonical(second_file));
  EXPECT_EQ(copy_read_copies_record(source.folder.path()), (Copies{first["made"].get<std::int64_t>(), 2}));
}

TEST_F(CopyCommandsTest, PhotographsStayInUnlessPlainlyFalse) {
  // Only a JSON false leaves photographs out. A missing value, null, 0 and the text "false" keep
  // them in, so a malformed request yields a fuller copy and not one that lacks pictures.
  const std::pair<json, bool> cases[] = {
      {json::object(), true}, {{{"withPhotographs", "false"}}, true}, {{{"withPhotographs", 0}}, true},
      {{{"withPhotographs", nullptr}}, true}, {{{"withPhotographs", false}}, false},
  };
  for (const auto& [args, with_photographs] : cases) {
    EXPECT_EQ(read_copy_make_args(args).with_photographs, with_photographs) << args.dump();
  }
  EXPECT_EQ(must_answer(source.run("copy_make", {{"withPhotographs", "false"}}))["withPhotographs"], true);
}

class CarriedCopyTest : public testing::CarriedAccountTest {};

// The copy of a carried store comes from the service; the device's own
// store is not copied, and a service that makes none leaves nothing here.
TEST_F(CarriedCopyTest, ACarriedStoreIsNotCopiedOnTheDevice) {
  sign_in_carried();
  // Compared after the refused command: an equal list shows that the device neither fell back to
  // copying its own store nor left an empty folder.
  const auto before = copy_folders();
  expect_error(run("copy_make", {{"id", "carried"}}), "copy_error", "The service did not make the copy.");
  EXPECT_EQ(copy_folders(), before);
}

TEST_F(CopyCommandsTest, ACancelledCopyLeavesNoFolder) {
  // Enough bytes that the copy is still running when the cancel comes.
  {
    auto guard = must(lock_notebook_store(*source.service));
    // Eight images of 4 MiB add 32 MiB to the unread notebook, whose photographs go into every
    // copy.
    for (int i = 0; i < 8; ++i) testing::add_test_image(guard.connection(), unread_notebook, 4 * 1024 * 1024);
  }
  const auto before = copy_folders();
  // The loop polls this flag from the main thread, so it is atomic. The answer is a plain
  // variable: the maker writes it before setting the flag, and it is read only after the join.
  std::atomic<bool> finished{false};
  CommandAnswer answer;
  std::thread maker([&] {
    answer = source.run("copy_make", {{"id", "stop-me"}, {"day", "2026-12-20"}});
    finished = true;
  });
  // The cancel is repeated because one that arrives before the copy is registered does nothing and
  // still answers ok. One of the later ones then meets the running copy.
  while (!finished) {
    EXPECT_EQ(must_answer(source.run("copy_cancel", {{"id", "stop-me"}})), (json{{"ok", true}}));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  maker.join();
  expect_error(answer, "copy_canceled", "The copy was called off. No file was left.");
  // No folder of its own stays; making room for it may have let the oldest
  // held copy go.
  for (const fs::path& folder : copy_folders()) {
    // Each folder left must have been there before. Comparing the lists for equality would fail
    // whenever an older copy was dropped to make room.
    EXPECT_NE(std::find(before.begin(), before.end(), folder), before.end()) << folder;
  }
  // Nothing runs under an id that is not registered.
  EXPECT_EQ(must_answer(source.run("copy_cancel", {{"id", "nothing"}})), (json{{"ok", true}}));
}

TEST(CopyReceiveTest, ChunksAreTakenAtTheFileLengthOnly) {
  TestService test;
  // Without an id the service makes one, 36 characters long. The received count is in decoded
  // bytes: four base64 characters here give 3.
  const json first = must_answer(test.run("copy_receive", {{"offset", 0}, {"bytes", "YWJj"}}));
  const std::string id = first["id"];
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(first, (json{{"id", id}, {"ok", true}, {"received", 3}}));

  struct Case {
    json args;
    json answer;
  };
  // The cases run in order on one file, so each depends on the length left by the one before.
  // Starting from 3 bytes, the first brings it to 5; offsets 9 and 3 are then refused with the
  // true length, from which a sender can go on; the empty pieces at 5 change nothing; and the
  // restarts leave 2, 1 and 0 bytes.
  const Case cases[] = {
      {{{"id", id}, {"offset", 3}, {"bytes", "ZGU="}}, {{"id", id}, {"ok", true}, {"received", 5}}},
      {{{"id", id}, {"offset", 9}, {"bytes", "eA=="}}, {{"ok", false}, {"received", 5}, {"refused", "offset"}}},
      {{{"id", id}, {"offset", 3}, {"bytes", "eA=="}}, {{"ok", false}, {"received", 5}, {"refused", "offset"}}},
      {{{"id", id}, {"offset", 5}, {"bytes", ""}}, {{"id", id}, {"ok", true}, {"received", 5}}},
      {{{"id", id}, {"offset", 5}}, {{"id", id}, {"ok", true}, {"received", 5}}},
      // Offset 0, and anything that is not a whole number from 0 up, starts
      // the file again.
      {{{"id", id}, {"offset", -4}, {"bytes", "eHk="}}, {{"id", id}, {"ok", true}, {"received", 2}}},
      {{{"id", id}, {"offset", 2.0}, {"bytes", "eA=="}}, {{"id", id}, {"ok", true}, {"received", 1}}},
      {{{"id", id}, {"offset", "1"}}, {{"id", id}, {"ok", true}, {"received", 0}}},
      {{{"id", "never-seen"}, {"offset", 4}, {"bytes", "eA=="}}, {{"ok", false}, {"received", 0}, {"refused", "offset"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(must_answer(test.run("copy_receive", c.args)), c.answer);
  }

  const std::string chunk_text(kReceivedChunkLimit, 'x');
  const std::span<const std::uint8_t> chunk(reinterpret_cast<const std::uint8_t*>(chunk_text.data()),
                                            chunk_text.size());
  const std::string too_long = base64_text(chunk) + "eA==";
  // Base64 is taken only in its strict form: no line break or space, no foreign character, full
  // padding, and no leftover bits set, as they are in "YR==". The last entry is a chunk of exactly
  // the limit with one more group of four characters; the chunk without that group is accepted
  // below.
  for (const std::string& bytes : {std::string("YWJj\n"), std::string("YQ"), std::string("YR=="),
                                   std::string("YW Jj"), std::string("Y*Jj"), too_long}) {
    // Cut to eight characters because the last entry is as long as a whole encoded chunk.
    SCOPED_TRACE(bytes.substr(0, 8));
    expect_error(test.run("copy_receive", {{"id", id}, {"offset", 0}, {"bytes", bytes}}), "invalid_request",
                 "These bytes are not one.");
  }
  EXPECT_EQ(must_answer(test.run("copy_receive", {{"id", id}, {"offset", 0}, {"bytes", base64_text(chunk)}}))["received"],
            kReceivedChunkLimit);

  // The id becomes part of a path in the base folder, so underscores, 65 characters and path
  // separators are refused by each command that takes the id of a received copy.
  for (const std::string& bad : {std::string("a_b"), std::string(65, 'a'), std::string("../x")}) {
    for (const char* command : {"copy_receive", "copy_read", "copy_restore"}) {
      SCOPED_TRACE(std::string(command) + " " + bad);
      expect_error(test.run(command, {{"id", bad}}), "invalid_request", "This file is not one.");
    }
  }
  // Only copy_receive can do without an id, by making a new one; the other two have nothing to
  // open.
  for (const char* command : {"copy_read", "copy_restore"}) {
    expect_error(test.run(command, json::object()), "invalid_request", "This file is not one.");
  }
}

// The received copies in the base folder.
std::vector<fs::path> received_copies() {
  // The list is left unsorted, so it serves for counting or for comparing a single entry.
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(base_folder())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(kReceivedCopyPrefix) && name.ends_with(kReceivedCopySuffix)) found.push_back(entry.path());
  }
  return found;
}

// New copies sent one after another never hold more than the bound, the one
// being sent always kept; a copy grown past the bound of bytes still takes
// its chunks, kept alone, while the disk has room; and the store goes on
// taking writes.
TEST(CopyReceiveTest, ACopyPastTheBoundOfBytesIsStillReceivedAndKeptAlone) {
  TestService test;
  std::string last;
  // Two copies more than the bound, so that older ones have to go at least twice while the newest
  // stays readable.
  for (std::size_t copy = 0; copy < kReceivedCopiesBound.copies + 2; ++copy) {
    last = receive(test, "copy " + std::to_string(copy));
    EXPECT_LE(received_copies().size(), kReceivedCopiesBound.copies);
    EXPECT_EQ(testing::read_file(must(copy_received_path_in_base(last))), "copy " + std::to_string(copy));
  }

  // A copy grown past the bound of bytes (a sparse file: the disk holds
  // none of it) takes the next chunk, and the others go.
  const fs::path grown = must(copy_received_path_in_base(last));
  fs::resize_file(grown, kReceivedCopiesBound.bytes + 1);
  // The offset has to equal the file's length, which is now the bound plus 1; the three bytes sent
  // bring it to the bound plus 4.
  EXPECT_EQ(must_answer(test.run("copy_receive",
                                 {{"id", last}, {"offset", kReceivedCopiesBound.bytes + 1}, {"bytes", "YWJj"}})),
            json({{"id", last}, {"ok", true}, {"received", kReceivedCopiesBound.bytes + 4}}));
  EXPECT_EQ(received_copies(), std::vector<fs::path>{grown});

  must_answer(test.run("create_notebook", {{"commandId", "after-the-copies"}, {"title", "After"}}));
  // The newest copy is the one kept, so even a few bytes under a new id push out the grown file
  // that is over the bound.
  EXPECT_EQ(testing::read_file(must(copy_received_path_in_base(receive(test, "small")))), "small");
  EXPECT_FALSE(fs::exists(grown));
}

// The bytes of a copy's database: a store with one notebook, changed by
// `sql`.
std::string copy_database_with(const std::string& sql) {
  const testing::TempFolder folder;
  {
    // The store is closed at the end of this block, before its file is read as bytes. The folder
    // outlives both and is deleted when the function returns.
    NotebookStore store = testing::open_test_store(folder);
    testing::add_test_notebook(store, "Copied");
    if (!sql.empty()) must(store_execute_batch(store.connection, sql).has_value());
  }
  return testing::read_file(folder.path() / kNotebookDatabaseFileName);
}

// A store with a notebook and account files of its own, which no refused
// copy may change.
class HostileCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    must_answer(target.run("create_notebook", {{"commandId", "own-notebook"}, {"title", "Own"}}));
    must(add_readings(target.folder.path(), std::vector<Reading>{{1, "own"}}));
    // Values unlike those a copy would bring, so that a refused restore that still wrote the
    // record would show in the file comparison.
    must(copy_write_copies_record(target.folder.path(), Copies{5, 1}));
  }

  // Receives the copy, reads and restores it, and answers both answers
  // once they agreed; nothing of the store or the account may change, and
  // no work folder may stay.
  json read_and_restore(const std::string& bytes) {
    const auto counts = row_counts(target);
    const auto files = account_files(target);
    const auto folders = work_folders();
    const std::string id = receive(target, bytes);
    const json read = must_answer(target.run("copy_read", {{"id", id}}));
    // Works on the same received file as copy_read, so a refusal by the first command must leave
    // that file in place for the second to give the same answer.
    const json restored = must_answer(target.run("copy_restore", {{"id", id}}));
    EXPECT_EQ(read, restored);
    EXPECT_EQ(row_counts(target), counts);
    EXPECT_EQ(account_files(target), files);
    EXPECT_EQ(work_folders(), folders);
    // A refused copy stays where it was received.
    EXPECT_TRUE(fs::exists(must(copy_received_path_in_base(id))));
    return restored;
  }

  TestService target;
};

// A refused copy is an answer with ok false, not a command error, so it passes through must_answer
// like a success.
const json kBroken = {{"ok", false}, {"refused", "broken"}};
const Made kDevice{"", ""};

TEST_F(HostileCopyTest, RefusedCopiesChangeNothing) {
  for (const testing::HostileCase& c : testing::hostile_cases()) {
    // Cases without an expected failure on opening have no refusal to compare with here.
    if (!c.opened) continue;
    SCOPED_TRACE(c.name);
    testing::Parts parts = testing::good_parts(testing::store_bytes(), kDevice);
    // Changes to the parts come before packing and give a well-formed archive with wrong contents;
    // changes to the bytes come after it and damage the archive itself.
    if (c.change_parts) c.change_parts(parts);
    std::string bytes = testing::archive_of(parts);
    if (c.change_bytes) c.change_bytes(bytes);
    // Only a copy from a newer format has a word of its own; the other kinds of failure share
    // "broken".
    const json refused = *c.opened == CopyReadFailureKind::Newer ? json{{"ok", false}, {"refused", "newer"}} : kBroken;
    EXPECT_EQ(read_and_restore(bytes), refused);
  }

  struct Case {
    const char* name;
    std::string database;
    Made account;
    json answer;
  };
  // The extra trigger or view makes an otherwise good database broken. A copy of another account
  // is intact, so its answer says whose it is instead.
  const Case cases[] = {
      {"a trigger writing a marker table",
       copy_database_with("CREATE TABLE marker(x);"
                          "CREATE TRIGGER mark AFTER INSERT ON notebooks BEGIN INSERT INTO marker VALUES(1); END;"),
       kDevice, kBroken},
      {"a view", copy_database_with("CREATE VIEW seen AS SELECT id FROM notebooks;"), kDevice, kBroken},
      {"another account", copy_database_with(""), {"acc-2", "Ana"},
       {{"ok", false}, {"refused", "account"}, {"shown", "Ana"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_and_restore(testing::archive_of(testing::good_parts(c.database, c.account))), c.answer);
  }
}

TEST_F(HostileCopyTest, ACopysOwnTableNamesAreNeverSql) {
  // The doubled quote is how SQL writes a quote inside a quoted name. The table is really called
  // x"; DROP TABLE notebooks; -- and would end the quoting early if code pasted the name into a
  // statement unescaped.
  const std::string database = copy_database_with(R"(CREATE TABLE "x""; DROP TABLE notebooks; --"(a);)");
  const std::string id = receive(target, testing::archive_of(testing::good_parts(database, kDevice)));
  const json restored = must_answer(target.run("copy_restore", {{"id", id}}));
  // An unknown table does not make the copy broken: its one notebook joins the target's own, and
  // the table itself is not carried over.
  EXPECT_EQ(restored["entered"], 1);
  EXPECT_EQ(restored["total"], 2);
  const auto counts = row_counts(target);
  EXPECT_EQ(counts.at("notebooks"), 2);
  EXPECT_FALSE(counts.contains(R"(x"; DROP TABLE notebooks; --)"));
}

TEST_F(HostileCopyTest, AReceivedCopySwappedForALinkIsRefused) {
  const testing::TempFolder elsewhere;
  const fs::path good = elsewhere.path() / "good.kelvra";
  // The file behind the link is a good copy, so the refusal can only come from the link and not
  // from the contents.
  testing::write_file(good, testing::archive_of(testing::good_parts(copy_database_with(""), kDevice)));
  const std::string id = receive(target, "x");
  const fs::path received = must(copy_received_path_in_base(id));
  fs::remove(received);
  fs::create_symlink(good, received);
  const auto counts = row_counts(target);
  const auto folders = work_folders();
  EXPECT_EQ(must_answer(target.run("copy_read", {{"id", id}})), kBroken);
  EXPECT_EQ(must_answer(target.run("copy_restore", {{"id", id}})), kBroken);
  EXPECT_EQ(row_counts(target), counts);
  EXPECT_EQ(work_folders(), folders);
}

TEST(CopyCommandNamesTest, OnlyTheSevenNamesAreCopyCommands) {
  TestService test;
  // Near misses of real names: the bare prefix, an unknown ending, one character too many, and a
  // capital letter. Names are matched whole and by case.
  for (const char* name : {"copy_", "copy_hand", "copy_sizes_", "copy_Make"}) {
    expect_error(test.run(name, json::object()), "unknown_command", "This notebook command is unavailable.");
  }
}

}  // namespace
}  // namespace kelvra::app::copy_commands_test
