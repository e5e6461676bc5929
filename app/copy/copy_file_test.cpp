/*
 * Checks the archive reader and writer against archives built in memory from known good parts,
 * which a test may alter before or after encoding, then saved in a temporary folder. Verifying and
 * opening for restore run on the same file, because both must reject bad input while only opening
 * creates folders that could be left behind. The writer is held to the exact bytes the test
 * builder produces, and the manifest reader and the file naming are tested on their own.
 */
#include "app/copy/copy_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/store/notebook_store.h"
#include "app/testing/must.h"
#include "app/testing/temp_folder.h"
#include "app/testing/copy_archives.h"

namespace kelvra::app::copy_file_test {
namespace {

namespace fs = std::filesystem;
using testing::must;
using testing::TempFolder;
using testing::archive_of;
using testing::central_entry;
using testing::entry_of;
using testing::FailureKind;
using testing::good_parts;
using testing::hostile_cases;
using testing::HostileCase;
using testing::local_header;
using testing::Parts;
using testing::put;
using testing::read_file;
using testing::write_file;

// Everything the base folder holds, and what sits beside it.
std::vector<fs::path> listing(const fs::path& folder) {
  // Directory iteration has no fixed order, so the paths are sorted to make two listings of the
  // same tree compare equal.
  std::vector<fs::path> out;
  for (const auto& item : fs::recursive_directory_iterator(folder)) out.push_back(item.path());
  std::sort(out.begin(), out.end());
  return out;
}

// Each case alters the parts before encoding, the finished bytes after it, or both. Its `verified`
// and `opened` hold the expected failure kind, and an empty one means that call must accept the
// file, so the two calls may differ on the same input.
TEST(CopyFile, HostileCopiesAreRefusedAndLeaveNothing) {
  for (const HostileCase& c : hostile_cases()) {
    SCOPED_TRACE(c.name);
    const TempFolder root;
    const fs::path base = root.path() / "base" / "inner";
    fs::create_directories(base);
    Parts parts = good_parts();
    if (c.change_parts) c.change_parts(parts);
    std::string bytes = archive_of(parts);
    if (c.change_bytes) c.change_bytes(bytes);
    const fs::path path = root.path() / "in.kelvra";
    write_file(path, bytes);
    // Taken once the input file and the empty base exist, so whatever the two calls add or remove
    // anywhere under the root shows up as a difference.
    const auto before = listing(root.path());

    const auto verified = copy_verify_file(path, "acc-1");
    EXPECT_EQ(verified ? std::nullopt : std::optional(verified.error().kind), c.verified);
    auto opened = copy_open_for_restore(path, "acc-1", base);
    if (!c.opened) {
      ASSERT_TRUE(opened);
      // A successful open hands its work folder to the caller, so the test removes it before the
      // listings are compared.
      fs::remove_all(opened->work_folder);
    } else {
      ASSERT_FALSE(opened);
      ASSERT_TRUE(std::holds_alternative<CopyReadFailure>(opened.error()));
      EXPECT_EQ(std::get<CopyReadFailure>(opened.error()).kind, *c.opened);
    }
    EXPECT_EQ(listing(root.path()), before);
  }
}

// The file is sound and belongs to "acc-1", so asking as "acc-2" fails on the account alone, and
// the failure carries the shown name "Ana".
TEST(CopyFile, AnotherAccountIsToldOnlyAfterEveryCheck) {
  const TempFolder root;
  const fs::path path = root.path() / "in.kelvra";
  write_file(path, archive_of(good_parts()));
  EXPECT_EQ(copy_verify_file(path, "acc-2").error(), (CopyReadFailure{FailureKind::OtherAccount, "Ana"}));
  auto opened = copy_open_for_restore(path, "acc-2", root.path() / "base");
  ASSERT_FALSE(opened);
  EXPECT_EQ(std::get<CopyReadFailure>(opened.error()), (CopyReadFailure{FailureKind::OtherAccount, "Ana"}));
  // The base folder itself stays behind here, created for the extraction; only the work folder
  // inside it has to be gone.
  EXPECT_TRUE(fs::is_empty(root.path() / "base"));

  // The same file with a changed digest is broken, not another account's.
  Parts altered = good_parts();
  // Flipping one bit always gives a different digest, so the file now has two reasons to be
  // refused. Broken has to win, which keeps the account name from being reported out of a file
  // that failed its checks.
  altered.first.entries[3].sha256[5] ^= 1;
  write_file(path, archive_of(altered));
  EXPECT_EQ(copy_verify_file(path, "acc-2").error().kind, FailureKind::Broken);
}

// The link's target is a good copy for the right account, so the link is the only reason to
// refuse. The base folder must not even be created, unlike in the other-account case, where the
// refusal comes later.
TEST(CopyFile, AReceivedPathSwappedForALinkIsRefused) {
  const TempFolder root;
  write_file(root.path() / "real.kelvra", archive_of(good_parts()));
  fs::create_symlink(root.path() / "real.kelvra", root.path() / "in.kelvra");
  EXPECT_EQ(copy_verify_file(root.path() / "in.kelvra", "acc-1").error().kind, FailureKind::Broken);
  EXPECT_FALSE(copy_open_for_restore(root.path() / "in.kelvra", "acc-1", root.path() / "base"));
  EXPECT_FALSE(fs::exists(root.path() / "base"));
}

TEST(CopyFile, OpeningForRestoreExtractsTheCheckedBytes) {
  const TempFolder root;
  const fs::path path = root.path() / "in.kelvra";
  Parts parts = good_parts();
  write_file(path, archive_of(parts));
  auto result = copy_open_for_restore(path, "acc-1", root.path() / "base");
  ASSERT_TRUE(result);
  const OpenedCopy& opened = *result;
  EXPECT_EQ(opened.work_folder.parent_path(), root.path() / "base");
  EXPECT_TRUE(opened.work_folder.filename().string().starts_with("kelvra-copia-"));
  // A uuid in text form is 32 hex digits and 4 hyphens, hence 36 characters after the prefix.
  EXPECT_EQ(opened.work_folder.filename().string().size(), std::string("kelvra-copia-").size() + 36);
  // The mask keeps the nine read, write and execute bits, so a set-group bit inherited from the
  // parent folder does not upset the comparison with mode 700.
  EXPECT_EQ((fs::status(opened.work_folder).permissions() & fs::perms::all), fs::perms::owner_all);
  EXPECT_TRUE(fs::is_regular_file(opened.work_folder / kNotebookDatabaseFileName));
  EXPECT_EQ(opened.first, parts.first);
  EXPECT_EQ(*opened.learning, nlohmann::json({{"k", 1}}));
  EXPECT_EQ(*opened.readings, nlohmann::json({{"a", "b"}}));

  // JSON members whose bytes are not JSON come back as null once their
  // digests matched.
  Parts garbled = good_parts();
  garbled.payload[1].bytes = "{oops";
  garbled.payload[3].bytes = "";
  // The entries are rebuilt from the garbled bytes so that sizes and digests match again; with the
  // old entries the file would be refused as broken before its JSON was parsed.
  garbled.first.entries[1] = entry_of(garbled.payload[1]);
  garbled.first.entries[3] = entry_of(garbled.payload[3]);
  write_file(path, archive_of(garbled));
  auto reopened = copy_open_for_restore(path, "acc-1", root.path() / "base");
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(reopened->learning->is_null());
  EXPECT_TRUE(reopened->readings->is_null());
}

TEST(CopyFile, TheWriterMakesTheArchiveTheReadersCheck) {
  const TempFolder root;
  const Parts parts = good_parts();
  write_file(root.path() / "db", parts.payload[0].bytes);
  std::vector<CopyJsonMember> json;
  // Starts at 1 because payload 0 is the database, which the writer streams from a path. The
  // members are views, so `parts` has to outlive the write.
  for (std::size_t i = 1; i < parts.payload.size(); ++i) json.push_back({parts.payload[i].name, parts.payload[i].bytes});
  const fs::path target = root.path() / copy_default_file_name("2026-12-15T10:00");
  const std::atomic<bool> go{false};
  must(copy_write_archive(target, parts.first, root.path() / "db", json, go));
  // Byte equality pins member order and header fields too, so a change to the writer's layout
  // needs the same change in the test builder.
  EXPECT_EQ(read_file(target), archive_of(parts));
  EXPECT_EQ(copy_verify_file(target, "acc-1").value_or(First{}), parts.first);
  EXPECT_EQ(must(copy_read_manifest(target)), parts.first);

  // The flag is already set when the call starts, so the look before the first database chunk ends
  // the write.
  const std::atomic<bool> stop{true};
  auto canceled = copy_write_archive(target, parts.first, root.path() / "db", json, stop);
  ASSERT_FALSE(canceled);
  EXPECT_EQ(canceled.error(), new_app_error("copy_canceled", "The copy was called off. No file was left."));
}

TEST(CopyFile, ReadingTheManifestAloneFindsItByName) {
  const TempFolder root;
  const fs::path path = root.path() / "in.kelvra";
  struct Case {
    const char* name;
    std::function<void(Parts&)> change;
    std::optional<AppError> error;
  };
  // The oversized text is 1,048,577 spaces, one byte past the limit. It is no manifest either, so
  // getting the size error shows that the size is judged before the content. The last case is
  // valid JSON that lacks the other fields.
  const Case cases[] = {
      {"not first", [](Parts& p) { p.manifest_at = 2; }, std::nullopt},
      {"over 1 MiB", [](Parts& p) { p.manifest_text = std::string(kCopyManifestLimit + 1, ' '); },
       new_app_error("copy_error", "The copy's first entry is too large.")},
      {"not a manifest", [](Parts& p) { p.manifest_text = R"({"format":1})"; }, invalid_data_error()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parts parts = good_parts();
    c.change(parts);
    write_file(path, archive_of(parts));
    const auto read = copy_read_manifest(path);
    if (c.error) {
      EXPECT_EQ(read.error(), *c.error);
    } else {
      EXPECT_EQ(read.value_or(First{}), parts.first);
    }
  }
}

TEST(CopyFile, DefaultFileNameTakesTenDigitsOrHyphensOfTheDay) {
  // In the last row the letters, slash and space are skipped and 1, 2, 3, -, 4, 5, 6, 7, 8, 9 make
  // up the ten, so the trailing 01234 is dropped. A day with no digit or hyphen leaves the day
  // part empty.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"2026-12-15T10:00", "Kelvra-copy-2026-12-15.kelvra"},
      {"day", "Kelvra-copy-.kelvra"},
      {"", "Kelvra-copy-.kelvra"},
      {"a1b2/3-4 5678901234", "Kelvra-copy-123-456789.kelvra"},
  };
  for (const auto& [day, name] : cases) EXPECT_EQ(copy_default_file_name(day), name) << day;
}

}  // namespace
}  // namespace kelvra::app::copy_file_test
