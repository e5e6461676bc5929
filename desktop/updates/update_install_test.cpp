/*
 * Runs the installer on real files in temporary folders, with short shell scripts as the programs.
 * The swap tests compare file contents to tell which program is in place. Tests that exec, change
 * user or get killed do so in a forked child, because those steps would end or alter the test
 * process; the parent judges them by exit status and by what the script wrote to a file.
 */
#include "desktop/updates/update_install.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "app/store/notebook_store.h"
#include "app/testing/killed_child.h"
#include "app/testing/temp_folder.h"
#include "app/testing/zip_archives.h"
#include "desktop/testing/update_packages.h"

namespace kelvra::desktop {
namespace {

namespace fs = std::filesystem;
using app::testing::ZipTestMember;
using testing::read_test_file;
using testing::write_test_file;

// The two scripts differ in their text, so reading the file back shows which one a swap left in
// place.
constexpr std::string_view kOldProgram = "#!/bin/sh\necho old\n";
constexpr std::string_view kNewProgram = "#!/bin/sh\necho new\n";

// An installed program and a place for its package, made anew for each test. The package lies
// outside the program folder, so the folder holds just what the installer puts there.
struct ProgramFolder {
  // Declared first because the two paths below are built from it, and members are initialised in
  // the order of their declaration.
  app::testing::TempFolder scratch;
  fs::path folder = scratch.path() / "program";
  fs::path package = scratch.path() / "0.1.8.zip";

  ProgramFolder() {
    fs::create_directories(folder);
    write_test_file(folder / "kelvra", kOldProgram);
  }
  void pack(const std::vector<ZipTestMember>& members) const { app::testing::write_zip_archive(package, members); }
  fs::path next() const { return folder / kNextProgramFolder; }
};

TEST(UpdateInstall, APackageIsUnpackedBesideTheProgramWithReadyLast) {
  ProgramFolder test;
  test.pack({{"kelvra", std::string(kNewProgram)}, {"LICENSE", "text"}});
  ASSERT_TRUE(unpack_update_package(test.package, test.folder, "0.1.8"));
  EXPECT_EQ(read_test_file(test.next() / "kelvra"), kNewProgram);
  EXPECT_EQ(read_test_file(test.next() / "LICENSE"), "text");
  EXPECT_EQ(read_test_file(test.next() / "ready"), "0.1.8");
  struct stat info {};
  ASSERT_EQ(::stat((test.next() / "kelvra").c_str(), &info), 0);
  // The mode is exact whatever umask the test runs under, since the installer sets it again after
  // creating the file.
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  // An earlier try's leftovers are replaced.
  ASSERT_TRUE(unpack_update_package(test.package, test.folder, "0.1.8"));
}

TEST(UpdateInstall, EveryRefusedShapeLeavesNoFolder) {
  // Each case has one defect. All but the first include the program, so a refusal there cannot
  // come from the check for a missing program.
  const struct {
    const char* why;
    std::vector<ZipTestMember> members;
  } cases[] = {
      {"no program", {{"README", "x"}}},
      {"a leading dot", {{"kelvra", "x"}, {".hidden", "x"}}},
      {"a folder name", {{"kelvra", "x"}, {"lib/x.so", "x"}}},
      {"a climbing name", {{"kelvra", "x"}, {"..", "x"}}},
      {"the marker's name", {{"kelvra", "x"}, {"ready", "0.9.9"}}},
      {"a name twice", {{"kelvra", "x"}, {"kelvra", "y"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ProgramFolder test;
    test.pack(c.members);
    EXPECT_FALSE(unpack_update_package(test.package, test.folder, "0.1.8"));
    // Holds both for a refusal before the folder is made and for one after it, where the installer
    // has to remove it.
    EXPECT_FALSE(fs::exists(test.next()));
  }
  ProgramFolder many;
  std::vector<ZipTestMember> members{{"kelvra", "x"}};
  // With the program this makes 65 members, one more than the limit of 64.
  for (std::size_t i = 0; i < kMaxPackageMembers; ++i) members.push_back({"f" + std::to_string(i), "x"});
  many.pack(members);
  EXPECT_FALSE(unpack_update_package(many.package, many.folder, "0.1.8")) << "too many members";
  ProgramFolder not_zip;
  write_test_file(not_zip.package, "not an archive");
  EXPECT_FALSE(unpack_update_package(not_zip.package, not_zip.folder, "0.1.8"));
}

TEST(UpdateInstall, TheStartSwapsInANewerVersionAndCleansUpAnythingElse) {
  ProgramFolder test;
  test.pack({{"kelvra", std::string(kNewProgram)}});
  ASSERT_TRUE(unpack_update_package(test.package, test.folder, "0.1.8"));
  // Running 0.1.7 with 0.1.8 pending is the full path: exchange the programs, then move the folder
  // aside.
  EXPECT_EQ(swap_pending_update(test.folder, "0.1.7"), PendingUpdate::Swapped);
  EXPECT_EQ(read_test_file(test.folder / "kelvra"), kNewProgram);
  EXPECT_EQ(read_test_file(test.folder / kPreviousProgramFolder / "kelvra"), kOldProgram);
  EXPECT_FALSE(fs::exists(test.next()));
  // The swap used up the pending folder, so a second start finds nothing to do.
  EXPECT_EQ(swap_pending_update(test.folder, "0.1.8"), PendingUpdate::None);
  // The new program could not start: the old one goes back.
  ASSERT_TRUE(swap_back_update(test.folder));
  EXPECT_EQ(read_test_file(test.folder / "kelvra"), kOldProgram);

  // A version not newer is moved aside, one without `ready` removed.
  ASSERT_TRUE(unpack_update_package(test.package, test.folder, "0.1.7"));
  // The marker equals the running version, as after a restart cut short between the exchange and
  // the move.
  EXPECT_EQ(swap_pending_update(test.folder, "0.1.7"), PendingUpdate::MovedAside);
  EXPECT_EQ(read_test_file(test.folder / "kelvra"), kOldProgram);
  EXPECT_FALSE(fs::exists(test.next()));
  // Built by hand to look like an unpacking killed before its last step: the program is there, the
  // marker is not.
  fs::create_directories(test.next());
  write_test_file(test.next() / "kelvra", kNewProgram);
  EXPECT_EQ(swap_pending_update(test.folder, "0.1.7"), PendingUpdate::Removed);
  EXPECT_EQ(read_test_file(test.folder / "kelvra"), kOldProgram);
  EXPECT_FALSE(fs::exists(test.next()));
}

// The user a root test becomes to meet a folder it may not write: the
// conventional "nobody".
constexpr uid_t kUnprivilegedUser = 65534;

// Whether `folder` is writable before and after its owner takes away its
// own right to write it: 0 when it was and then was not, else 1 or 2.
int writable_then_not(const fs::path& folder) {
  const bool before = program_folder_writable(folder);
  // Leaves the owner read and search rights, so the folder can still be examined and write access
  // alone is missing.
  if (::chmod(folder.c_str(), S_IRUSR | S_IXUSR) != 0) return 2;
  const bool after = program_folder_writable(folder);
  return before && !after ? 0 : 1;
}

TEST(UpdateInstall, AFolderTheUserCannotWriteIsNotUpdated) {
  ProgramFolder test;
  EXPECT_TRUE(program_folder_writable(test.folder));
  // A file in the folder's place is no program folder.
  EXPECT_FALSE(program_folder_writable(test.folder / "kelvra"));
  if (::geteuid() != 0) {
    EXPECT_EQ(writable_then_not(test.folder), 0);
    // Gives the write right back, without which the entries in the folder could not be removed
    // afterwards.
    fs::permissions(test.folder, fs::perms::owner_all);
    return;
  }
  // Root writes every folder, so the case runs in a child that has become
  // an ordinary user owning the folder.
  fs::permissions(test.scratch.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  // The folder has to belong to the user the child becomes; otherwise the ownership check would
  // refuse it before its mode mattered.
  ASSERT_EQ(::chown(test.folder.c_str(), kUnprivilegedUser, kUnprivilegedUser), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The order is fixed: after setuid the process is no longer root and could not change its
    // groups. Status 3 marks a failure here, apart from the 0, 1 and 2 of writable_then_not.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedUser) != 0 || ::setuid(kUnprivilegedUser) != 0) {
      ::_exit(3);
    }
    ::_exit(writable_then_not(test.folder));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Not the user's own folder: a system package's, whatever its mode.
  fs::permissions(test.folder, fs::perms::owner_all);
  // The parent is still root and could write here, so the refusal comes from the ownership check:
  // the folder now belongs to the other user.
  EXPECT_FALSE(program_folder_writable(test.folder));
}

TEST(UpdateInstall, ARestartRunsTheProgramWithTheSameArguments) {
  ProgramFolder test;
  const fs::path said = test.scratch.path() / "said";
  // The script records its own path and two arguments, which shows what the exec handed over.
  write_test_file(test.folder / "kelvra", "#!/bin/sh\necho \"$0 $1 $2\" > '" + said.string() + "'\n");
  fs::permissions(test.folder / "kelvra", fs::perms::owner_all);
  const pid_t child = ::fork();
  // The child leaves through _exit, so the destructor of its copy of the fixture does not run and
  // delete the folder the parent still needs.
  if (child == 0) {
    const char* arguments[] = {"kelvra", "--serve", "/tmp/x.kelvra", nullptr};
    remember_program_arguments(3, const_cast<char**>(arguments));
    (void)exec_program(test.folder / "kelvra");
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Zero is the script's own status; 3 would mean that exec_program returned.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The first word is the full path and not the remembered "kelvra", because for a script the
  // system puts the script's path in place of argv[0].
  EXPECT_EQ(read_test_file(said), (test.folder / "kelvra").string() + " --serve /tmp/x.kelvra\n");
  // A program that cannot be started answers why.
  EXPECT_FALSE(exec_program(test.folder / "missing").empty());
}

TEST(UpdateInstall, TheRestartedProgramTakesTheNotebookLock) {
  ProgramFolder test;
  const fs::path store = test.scratch.path() / "store";
  fs::create_directories(store);
  const fs::path said = test.scratch.path() / "said";
  // With -n, flock gives up at once if the lock is held. The shell creates the output file before
  // flock runs, so a refused lock leaves it empty.
  write_test_file(test.folder / "kelvra", "#!/bin/sh\nflock -n '" + (store / "notebook.lock").string() +
                                              "' echo taken > '" + said.string() + "'\n");
  fs::permissions(test.folder / "kelvra", fs::perms::owner_all);
  const pid_t child = ::fork();
  if (child == 0) {
    // Held in a local that is still alive at the exec, so the lock is let go by the exec closing
    // its descriptor and not by a destructor.
    auto lock = app::open_notebook_lock(store);
    if (!lock) ::_exit(4);
    (void)exec_program(test.folder / "kelvra");
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  EXPECT_EQ(read_test_file(said), "taken\n");
}

TEST(UpdateInstall, NoDescriptorGoesOnIntoTheRestartedProgram) {
  ProgramFolder test;
  const fs::path said = test.scratch.path() / "said";
  // The script looks up the descriptor number given as its first argument among its own open
  // descriptors.
  write_test_file(test.folder / "kelvra", "#!/bin/sh\nif [ -e /proc/self/fd/$1 ]; then echo open; else echo closed; fi > '" +
                                              said.string() + "'\n");
  fs::permissions(test.folder / "kelvra", fs::perms::owner_all);
  const pid_t child = ::fork();
  if (child == 0) {
    // Opened as a library or a socket might be: without close-on-exec.
    const int inherited = ::open(test.package.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    // A descriptor keeps its number across an exec, so the number is enough for the script to look
    // for it.
    const std::string number = std::to_string(inherited);
    const char* arguments[] = {"kelvra", number.c_str(), nullptr};
    remember_program_arguments(2, const_cast<char**>(arguments));
    (void)exec_program(test.folder / "kelvra");
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(read_test_file(said), "closed\n");
}

// Kill -9 at any moment of the swap leaves one whole program, old or new,
// and the next start finishes or cleans up.
TEST(UpdateInstall, AKillDuringTheSwapLeavesOneWholeProgram) {
  // The fixed seed repeats the same delays from run to run, though where a delay falls within the
  // swap still varies.
  std::mt19937 random(20261230);
  std::uniform_int_distribution<int> delay_us(0, 400);
  int old_seen = 0;
  int new_seen = 0;
  for (int round = 0; round < 40; ++round) {
    ProgramFolder test;
    test.pack({{"kelvra", std::string(kNewProgram)}});
    ASSERT_TRUE(unpack_update_package(test.package, test.folder, "0.1.8"));
    // The child writes one byte before the swap and another after it, so the parent can follow how
    // far it came.
    const auto run = app::testing::run_reporting_child(
        [&test](int reports) {
          char started = 's';
          (void)::write(reports, &started, 1);
          (void)swap_pending_update(test.folder, "0.1.7");
          char done = 'd';
          (void)::write(reports, &done, 1);
          ::_exit(0);
        },
        std::chrono::microseconds(delay_us(random)), 'd');
    (void)run;
    const std::string program = read_test_file(test.folder / "kelvra");
    ASSERT_TRUE(program == kOldProgram || program == kNewProgram) << program;
    const bool is_new = program == kNewProgram;
    (is_new ? new_seen : old_seen)++;
    // The next start, of whichever program is there.
    (void)swap_pending_update(test.folder, is_new ? "0.1.8" : "0.1.7");
    // Holds for both outcomes. If the old program was found, the pending folder was still whole
    // and this start swaps it in; if the new one was found, there was at most a folder left to
    // move aside.
    EXPECT_EQ(read_test_file(test.folder / "kelvra"), kNewProgram);
    EXPECT_FALSE(fs::exists(test.next()));
  }
  EXPECT_GT(old_seen + new_seen, 0);
}

}  // namespace
}  // namespace kelvra::desktop
