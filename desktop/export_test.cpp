/*
 * Checks exports as the pages ask for them, by posting commands to a shell over the loopback host;
 * by calling publish_export_archive directly on a snapshot; and from a forked child killed while
 * it publishes. Replies are held against the files on disk. Cancelling is tested without racing a
 * real writer: entries are put straight into the shell's export map and their flag and settlement
 * are watched. The remaining tests cover the file name built from title and day, and the choice of
 * the Downloads folder from settings text.
 */
#include "desktop/export.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/zip/zip_reader.h"
#include "app/file_descriptor.h"
#include "app/service/notebook_service.h"
#include "app/document/ids.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/temp_folder.h"
#include "core/text/sha256.h"
#include "desktop/copy_hand.h"
#include "desktop/platform/xdg_folders.h"
#include "desktop/testing/shell_on_loopback.h"

namespace kelvra::desktop::export_test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The shell over the loopback host with one notebook, called as the pages
// call it.
class ExportingShell {
 public:
  // The title given here is what the exported files are named by. A refused creation has no
  // "notebook" member, so at() throws and the test ends before it starts.
  ExportingShell() {
    const json created = call("create_notebook", {{"commandId", "create-1"}, {"title", "Exported"}});
    notebook = created.at("notebook").at("id").get<std::string>();
  }

  // The answer, or the refusal's {code, message}.
  json call(std::string_view name, const json& args) {
    const testing::LoopbackReply reply = program.post_command(name, json{{"args", args}}.dump());
    EXPECT_TRUE(reply.answered) << name;
    // Parsing is told not to throw: a body that is not JSON becomes a discarded value, for which
    // contains() answers false.
    return json::parse(reply.body, nullptr, false);
  }

  fs::path downloads() const { return program.folder.path() / "downloads"; }

  std::set<std::string> downloaded() const {
    std::set<std::string> names;
    // A folder not made yet counts as empty, where the iterator would throw. An empty set
    // therefore means that no file was written, not that no folder was made.
    if (!fs::exists(downloads())) return names;
    for (const auto& entry : fs::directory_iterator(downloads())) names.insert(entry.path().filename().string());
    return names;
  }

  // Bypasses the command and its tracking: no entry is put in the export map, and the cancel flag
  // is a new one that nobody else holds. Publishing consumes its snapshot, so each publication
  // needs another call.
  app::ExportSnapshot snapshot() {
    auto service = slot_service_handle(*program.shell->runtime).value();
    return app::begin_notebook_export(*service, notebook, std::make_shared<std::atomic<bool>>(false), nullptr)
        .value();
  }

  testing::ShellOnLoopback program;
  std::string notebook;
};

TEST(ExportTest, PublishesOneCompleteArchiveUnderAFreshNameInDownloads) {
  ExportingShell shell;
  // An empty export id is accepted, as the command only asks that it be a string.
  const json saved =
      shell.call("save_export_notebook", {{"notebookId", shell.notebook}, {"exportId", ""}, {"day", "2026-12-31"}});
  ASSERT_TRUE(saved.contains("path")) << saved.dump();
  // "synced" stands for the flush of the folder after the naming; if that flush failed, the
  // archive would still be published, with "unconfirmed" and a warning.
  EXPECT_EQ(saved.at("durability"), "synced");
  EXPECT_EQ(saved.at("publication"), "complete");
  EXPECT_TRUE(saved.at("warning").is_null());

  const fs::path path = saved.at("path").get<std::string>();
  EXPECT_EQ(path.parent_path(), shell.downloads());
  // Named by the notebook's title and the student's day.
  EXPECT_EQ(path.filename(), "Exported-2026-12-31.kelvra");
  // No temporary name is left beside it.
  EXPECT_EQ(shell.downloaded(), std::set<std::string>{path.filename().string()});
  app::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  auto archive = app::ZipReader::open(fd.get());
  ASSERT_TRUE(archive.has_value()) << archive.error().message;
  // Stops the test here, since the next line reads the first member.
  ASSERT_FALSE(archive->members().empty());
  EXPECT_EQ(archive->members()[0].name, "notebook.json");

  // The export is no longer tracked: the next one is accepted, and takes
  // the next number of the same name.
  const json again =
      shell.call("save_export_notebook", {{"notebookId", shell.notebook}, {"exportId", "2"}, {"day", "2026-12-31"}});
  EXPECT_EQ(fs::path(again.value("path", "")).filename(), "Exported-2026-12-31 (1).kelvra") << again.dump();
  EXPECT_EQ(shell.downloaded().size(), 2u);
}

TEST(ExportTest, TheNameIsTheTitleMadeSafeForAFileName) {
  const std::string day = "2026-12-31";
  // Refused characters become spaces before the ends are trimmed: "../../etc/passwd" turns into
  // ".. .. etc passwd", and trimming dots and spaces from the front leaves "etc passwd". The title
  // holding a NUL gives its length, 19, because a plain literal would end at the NUL.
  const struct {
    std::string title;
    std::string name;
  } cases[] = {
      {"Quadratics", "Quadratics-2026-12-31.kelvra"},
      {"Equações do 2.º grau", "Equações do 2.º grau-2026-12-31.kelvra"},
      {"../../etc/passwd", "etc passwd-2026-12-31.kelvra"},
      {"C:\\Users\\ana", "C Users ana-2026-12-31.kelvra"},
      {"a<b>c:d\"e|f?g*h", "a b c d e f g h-2026-12-31.kelvra"},
      {std::string("one\ntwo\tthree\0four\x7f", 19), "one two three four-2026-12-31.kelvra"},
      {"notes\u202Eplh.exe", "notes plh.exe-2026-12-31.kelvra"},
      {"  . My   notes .. ", "My notes-2026-12-31.kelvra"},
      {"<>:\"/\\|?*", "Kelvra-2026-12-31.kelvra"},
      {"..", "Kelvra-2026-12-31.kelvra"},
      {"", "Kelvra-2026-12-31.kelvra"},
      {"bad \xff byte", "bad \uFFFD byte-2026-12-31.kelvra"},
      {std::string(300, 'a'), std::string(kExportTitleBytes, 'a') + "-2026-12-31.kelvra"},
      // Three bytes each: a character is never cut.
      {[] { std::string t; for (int k = 0; k < 50; ++k) t += "€"; return t; }(),
       [] { std::string t; for (std::size_t k = 0; k < kExportTitleBytes / 3; ++k) t += "€"; return t; }() +
           "-2026-12-31.kelvra"},
      // The cut leaves no space at the end.
      {std::string(kExportTitleBytes - 1, 'a') + " b", std::string(kExportTitleBytes - 1, 'a') + "-2026-12-31.kelvra"},
  };
  // The cut works in bytes. Fifty "€" are 150 bytes; byte 100 lies inside a character, so the cut
  // steps back to 99 and keeps 33 of them. In the last case the cut at 100 leaves 99 letters and a
  // space, and a second trim removes the space.
  for (const auto& c : cases) EXPECT_EQ(export_file_name(c.title, day), c.name) << c.title;
  // The day is the window's only as far as its digits and hyphens go.
  EXPECT_EQ(export_file_name("Notes", "../2026-12-31T10:00"), "Notes-2026-12-31.kelvra");
  // Without a day the hyphen before it goes too.
  EXPECT_EQ(export_file_name("Notes", ""), "Notes.kelvra");
}

TEST(ExportTest, RefusesBeforeAnythingIsWritten) {
  ExportingShell shell;
  // Upper-case hex digits pass the shape test, so this id gets as far as the service. The cast is
  // needed because toupper is undefined for negative char values.
  const std::string upper = [&] {
    std::string text = shell.notebook;
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  }();
  struct Case {
    json args;
    const char* code;
    const char* message;
  };
  const std::string id = shell.notebook;
  // The variants of the id differ from it in one respect each: 35 characters, 37 characters, or
  // the right length with one character outside the hex digits and the hyphen; "g" is the letter
  // just past the range.
  const Case cases[] = {
      {{{"exportId", "e"}}, "invalid_request", "Choose a notebook to export."},
      {{{"notebookId", 7}, {"exportId", "e"}}, "invalid_request", "Choose a notebook to export."},
      {{{"notebookId", id.substr(1)}, {"exportId", "e"}}, "invalid_request", "Choose a notebook to export."},
      {{{"notebookId", id + "a"}, {"exportId", "e"}}, "invalid_request", "Choose a notebook to export."},
      {{{"notebookId", "g" + id.substr(1)}, {"exportId", "e"}}, "invalid_request", "Choose a notebook to export."},
      {{{"notebookId", "_" + id.substr(1)}, {"exportId", "e"}}, "invalid_request", "Choose a notebook to export."},
      {{{"notebookId", id}}, "invalid_request", "Supply the export identity."},
      {{{"notebookId", id}, {"exportId", 1}}, "invalid_request", "Supply the export identity."},
      // Past the shape test, the service judges the id.
      {{{"notebookId", upper}, {"exportId", "e"}}, "not_found", "This notebook is unavailable."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    const json refused = shell.call("save_export_notebook", c.args);
    EXPECT_EQ(refused.value("code", ""), c.code) << refused.dump();
    EXPECT_EQ(refused.value("message", ""), c.message);
  }
  EXPECT_TRUE(shell.downloaded().empty());
}

TEST(ExportTest, OneExportAtATimeAndACancelReachesOnlyItsOwnNotebook) {
  ExportingShell shell;
  // The test plays the running export itself: it keeps the flag and the settlement that the map
  // entry shares, and no writer stands behind them.
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  auto settlement = std::make_shared<ExportSettlement>();
  (*shell.program.shell->exports->exports.lock())->emplace("running", ExportEntry{shell.notebook, cancel, settlement});

  // The ids differ, and it is still refused: what counts is that the map is not empty.
  const json busy = shell.call("save_export_notebook", {{"notebookId", shell.notebook}, {"exportId", "other"}});
  EXPECT_EQ(busy.value("code", ""), "export_busy");
  EXPECT_EQ(busy.value("message", ""), "An export is already being written.");
  // The Downloads folder may exist by now, since the command makes it before it looks at the map;
  // it must hold no file.
  EXPECT_TRUE(shell.downloaded().empty());

  // As long as a real id, but not the entry's. The cancel compares the two as text and refuses
  // before it claims anything, so the settlement stays open for the proper cancel below.
  const std::string other_notebook(36, '-');
  const json wrong = shell.call("cancel_export_notebook", {{"exportId", "running"}, {"notebookId", other_notebook}});
  EXPECT_EQ(wrong.value("message", ""), "This export belongs to another notebook.");
  EXPECT_FALSE(cancel->load());
  // No such export: nothing was stopped.
  EXPECT_EQ(shell.call("cancel_export_notebook", {{"exportId", "unknown"}}), (json{{"canceled", false}}));
  EXPECT_FALSE(cancel->load());
  EXPECT_EQ(shell.call("cancel_export_notebook", {{"exportId", "running"}, {"notebookId", shell.notebook}}),
            (json{{"canceled", true}}));
  // The claim comes first and the flag is raised only when it was won, so a raised flag goes with
  // the answer true.
  EXPECT_TRUE(cancel->load());
  // Once canceled, its publication finds it claimed.
  EXPECT_FALSE(settlement->claim_publication());

  // An export whose publication claimed it first is not stopped.
  auto publishing = std::make_shared<ExportSettlement>();
  auto left_running = std::make_shared<std::atomic<bool>>(false);
  // Stands for an export that has finished writing and is about to take its final name.
  ASSERT_TRUE(publishing->claim_publication());
  (*shell.program.shell->exports->exports.lock())->clear();
  (*shell.program.shell->exports->exports.lock())
      ->emplace("publishing", ExportEntry{shell.notebook, left_running, publishing});
  // The claim is lost to the publication, so the answer is false and the flag must stay down: an
  // archive is about to appear after all.
  EXPECT_EQ(shell.call("cancel_export_notebook", {{"exportId", "publishing"}, {"notebookId", shell.notebook}}),
            (json{{"canceled", false}}));
  EXPECT_FALSE(left_running->load());
}

TEST(ExportTest, PublicationNeverReplacesAFileAndLeavesNoTemporaryName) {
  ExportingShell shell;
  const fs::path folder = shell.program.folder.path() / "publish";
  fs::create_directories(folder);
  const auto write = [](const fs::path& path, const std::string& text) { std::ofstream(path) << text; };
  write(folder / "taken.kelvra", "kept");
  write(folder / ".leftover.kelvra.partial", "old");

  struct Case {
    const char* name;
    const char* message;
  };
  // Both are refused before the folder is opened. The second fails because the last part of the
  // path, "name.kelvra", is not the whole name given.
  const Case cases[] = {
      {"", "The export file name is invalid."},
      {"sub/name.kelvra", "The export file name is invalid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto published = publish_export_archive(folder, c.name, shell.snapshot());
    ASSERT_FALSE(published.has_value());
    EXPECT_EQ(published.error().code, "export_error");
    EXPECT_EQ(published.error().message, c.message);
  }
  // A hidden file of the temporary name that is not this export's is left
  // as it is: the archive is written without a name.
  auto beside = publish_export_archive(folder, "leftover.kelvra", shell.snapshot());
  // Holds where the folder's file system has unnamed files. Elsewhere the export would open this
  // very hidden name with O_EXCL, find it taken and be refused.
  ASSERT_TRUE(beside.has_value()) << beside.error().message;
  std::ifstream foreign(folder / ".leftover.kelvra.partial");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(foreign), {}), "old");

  // A name a file holds is never replaced: the export takes the next free
  // number, and past the last one it is refused.
  auto numbered = publish_export_archive(folder, "taken.kelvra", shell.snapshot());
  ASSERT_TRUE(numbered.has_value()) << numbered.error().message;
  EXPECT_EQ(fs::path(numbered->at("path").get<std::string>()).filename(), "taken (1).kelvra");
  // "(1)" is already held by the export above, so filling 2 to kMaxDownloadNameNumber leaves no
  // candidate free.
  for (unsigned number = 2; number <= kMaxDownloadNameNumber; ++number) {
    write(folder / ("taken (" + std::to_string(number) + ").kelvra"), "kept");
  }
  auto full = publish_export_archive(folder, "taken.kelvra", shell.snapshot());
  ASSERT_FALSE(full.has_value());
  EXPECT_EQ(full.error().message, "An export with this name already exists. It has been preserved.");
  std::ifstream kept(folder / "taken.kelvra");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // The numbered files were put there on purpose and are skipped; what remains must match
    // exactly, so a stray temporary name would show.
    if (!entry.path().filename().string().starts_with("taken (")) names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"taken.kelvra", "leftover.kelvra", ".leftover.kelvra.partial"}));

  // A canceled writer leaves nothing behind either.
  auto snapshot = shell.snapshot();
  // Raised before the writing starts, so the writer gives up at a check and the naming step is
  // never reached.
  snapshot.cancel = std::make_shared<std::atomic<bool>>(true);
  EXPECT_FALSE(publish_export_archive(folder, "canceled.kelvra", std::move(snapshot)).has_value());
  EXPECT_FALSE(fs::exists(folder / "canceled.kelvra"));
  EXPECT_FALSE(fs::exists(folder / ".canceled.kelvra.partial"));
  // So does a cancel that claimed the export after its writer's last check.
  ExportSettlement late;
  // The snapshot's own flag stays down here, so the archive is written to its end; only the lost
  // claim keeps it from getting a name.
  ASSERT_TRUE(late.claim_cancel());
  EXPECT_FALSE(publish_export_archive(folder, "late.kelvra", shell.snapshot(), &late).has_value());
  EXPECT_FALSE(fs::exists(folder / "late.kelvra"));
  EXPECT_FALSE(fs::exists(folder / ".late.kelvra.partial"));
}

TEST(ExportTest, TheDownloadsFolderComesFromTheUserDirsSettingsElseHome) {
  app::testing::TempFolder folder;
  const fs::path home = folder.path() / "home";
  const fs::path config = folder.path() / "config";
  fs::create_directories(config);
  // The variables are passed in as a function, so the test neither reads nor changes those of the
  // process. The inner lambda must copy what it captures: the parameters it uses are gone once the
  // outer one returns.
  const auto environment = [&](std::optional<std::string> xdg_config, std::optional<std::string> home_value) {
    return [=](std::string_view name) -> std::optional<std::string> {
      if (name == "XDG_CONFIG_HOME") return xdg_config;
      if (name == "HOME") return home_value;
      return std::nullopt;
    };
  };
  // Without settings: ~/Downloads, made when the export needs it.
  EXPECT_EQ(download_folder_location(environment(config.string(), home.string())), home / "Downloads");
  EXPECT_EQ(download_folder_location(environment(std::nullopt, std::nullopt)), std::nullopt);
  // The location was worked out above while `home` did not exist: finding it touches no folder,
  // and only ensure_download_folder makes one.
  fs::create_directories(home);
  EXPECT_EQ(ensure_download_folder(home / "Downloads").value(), home / "Downloads");
  EXPECT_TRUE(fs::is_directory(home / "Downloads"));
  EXPECT_EQ(ensure_download_folder(std::nullopt).error().message, "Your Downloads folder is unavailable.");

  std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Baixadas\"\n";
  // The setting wins although ~/Downloads exists by now, and the comment line before it is passed
  // over.
  EXPECT_EQ(download_folder_location(environment(config.string(), home.string())), home / "Baixadas");

  const std::optional<fs::path> none;
  // $HOME counts only as a whole word, followed by a slash or the closing quote, so "$HOMEWARD"
  // gives nothing. Spaces around the line and a carriage return at its end are put up with; a
  // relative or unquoted path is not.
  const std::pair<const char*, std::optional<fs::path>> settings[] = {
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"", home / "Downloads"},
      {"  XDG_DOWNLOAD_DIR=\"/srv/in\"  \r", fs::path("/srv/in")},
      {"XDG_DOWNLOAD_DIR=\"$HOME\"", home},
      {"XDG_DOWNLOAD_DIR=\"relative/x\"", none},
      {"XDG_DOWNLOAD_DIR=$HOME/unquoted", none},
      {"XDG_DOWNLOAD_DIR=\"$HOMEWARD\"", none},
      {"# XDG_DOWNLOAD_DIR=\"/commented\"", none},
      {"XDG_MUSIC_DIR=\"$HOME/Music\"", none},
  };
  for (const auto& [text, expected] : settings) {
    EXPECT_EQ(read_download_dir_setting(text, home), expected) << text;
  }
  // A setting that needs $HOME gives nothing when there is no home, rather than a path without its
  // beginning.
  EXPECT_EQ(read_download_dir_setting("XDG_DOWNLOAD_DIR=\"$HOME/x\"", std::nullopt), none);
}

// The child of the kill test: publishes archives of the notebook one after
// another and reports each one after it was published.
[[noreturn]] void run_exporter(const fs::path& store_folder, const std::string& notebook_id,
                               const fs::path& downloads, int round, int report_fd) {
  // The child opens a store of its own after the fork. It leaves by _exit, so the exit handlers
  // and unwritten output inherited from the test process are not run a second time. The codes 2 to
  // 5 tell which step failed, and the parent prints them.
  auto store = app::open_notebook_store(store_folder.string());
  if (!store) _exit(2);
  for (int index = 0;; ++index) {
    auto snapshot = app::store_open_export_snapshot(*store, notebook_id, std::make_shared<std::atomic<bool>>(false),
                                                    nullptr);
    if (!snapshot) _exit(3);
    // Round and index make the name unique over the whole test, so each publication adds one file
    // and files can be counted against reports.
    const std::string name = "round-" + std::to_string(round) + "-" + std::to_string(index) + ".kelvra";
    if (!publish_export_archive(downloads, name, std::move(*snapshot))) _exit(4);
    // Sent only after the archive has its final name, so a report always has its file. A write
    // this small enters a pipe whole or not at all, so the parent never reads half a number.
    if (write(report_fd, &index, sizeof index) != sizeof index) _exit(5);
  }
}

TEST(ExportTest, AKilledExportNeverLeavesAFinalNameOnAnUnfinishedArchive) {
  constexpr int kRounds = 8;
  constexpr int kImages = 4;
  // 4 MiB, so four images give each archive 16 MiB to write and a kill has time to fall in the
  // middle of one.
  constexpr std::size_t kImageBytes = 4u << 20;
  app::testing::TempFolder folder;
  const fs::path downloads = folder.path() / "downloads";
  fs::create_directories(downloads);
  std::string notebook_id;
  {
    auto store = app::testing::open_test_store(folder);
    notebook_id = app::testing::add_test_notebook(store);
    for (int i = 0; i < kImages; ++i) {
      // Each image is filled with its own number, so the four have different digests.
      const app::SqlBytes bytes(kImageBytes, static_cast<std::uint8_t>(i));
      const std::string digest = core::sha256_hex(std::span<const std::uint8_t>(bytes));
      ASSERT_TRUE(app::store_execute(store.connection, "INSERT INTO image_assets VALUES(?1,?2,?3,?4,?5)",
                                     {app::new_uuid_text(), notebook_id, digest,
                                      json{{"sha256", digest}, {"mime", "image/png"}}.dump(), bytes})
                      .has_value());
    }
  }

  // The seed is fixed, so the delays are the same in every run, though where in the writing a kill
  // falls still varies.
  std::mt19937 random(20261220);
  std::uniform_int_distribution<int> delay_us(0, 40000);
  int published = 0;
  for (int round = 0; round < kRounds; ++round) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_fds[0]);
      run_exporter(folder.path(), notebook_id, downloads, round, pipe_fds[1]);
    }
    // The parent must give up its write end: while it stayed open, the reading loop below would
    // never meet the end of the pipe and would wait forever.
    close(pipe_fds[1]);
    // After the first export of the round (so a loaded machine cannot starve
    // the test), at a random moment of those that follow.
    pollfd ready{.fd = pipe_fds[0], .events = POLLIN, .revents = 0};
    // Also wakes when the child has left without a report, since that closes the pipe; the check
    // of the exit status then tells the two apart.
    ASSERT_EQ(poll(&ready, 1, 60'000), 1) << "the exporter never published";
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    // SIGKILL cannot be caught, so the child gets no chance to tidy up, and what is in the folder
    // is what publishing left at that instant.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exporter stopped by itself with " << WEXITSTATUS(status);
    // The pipe keeps the reports sent before the kill; they are read until none is left.
    int index = 0;
    while (read(pipe_fds[0], &index, sizeof index) == sizeof index) ++published;
    close(pipe_fds[0]);
  }

  // Every name holds a whole archive: an unfinished one leaves nothing, not
  // even a hidden temporary name.
  int finals = 0;
  for (const auto& entry : fs::directory_iterator(downloads)) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.starts_with(".")) << name;
    ++finals;
    SCOPED_TRACE(name);
    app::FileDescriptor fd(::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC));
    auto archive = app::ZipReader::open(fd.get());
    ASSERT_TRUE(archive.has_value()) << archive.error().message;
    // One member for notebook.json and one for each image, five in all.
    EXPECT_EQ(archive->members().size(), 1u + kImages);
  }
  // Not an equality: a child killed between naming a file and reporting it leaves a whole archive
  // that was not counted, at most one a round.
  EXPECT_GE(finals, published);
}

}  // namespace
}  // namespace kelvra::desktop::export_test
