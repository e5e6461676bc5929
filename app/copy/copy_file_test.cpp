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

#include "app/store/ids.h"
#include "app/store/notebook_store.h"
#include "app/testing/must.h"
#include "app/testing/temp_folder.h"
#include "app/testing/zip_archives.h"

namespace kelvra::app::copy_file_test {
namespace {

namespace fs = std::filesystem;
using testing::must;
using testing::TempFolder;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The bytes of an empty notebook store, made once.
const std::string& store_bytes() {
  static const std::string bytes = [] {
    const TempFolder folder;
    { must(open_notebook_store(folder.path().string())); }
    return read_file(folder.path() / kNotebookDatabaseFileName);
  }();
  return bytes;
}

using Member = testing::ZipTestMember;

// A copy file in pieces: its manifest and its members, the manifest's own
// member written from `first` unless `manifest_text` replaces it.
struct Parts {
  First first;
  std::vector<Member> payload;
  std::string manifest_text;
  std::size_t manifest_at = 0;  // its place among the members
};

CopyEntry entry_of(const Member& member) {
  return CopyEntry{member.name, member.bytes.size(), sha256_hex(member.bytes)};
}

Parts good_parts(const std::string& database = store_bytes()) {
  Parts parts;
  parts.payload = {{"paginas.sqlite3", database},
                   {"aprender.json", R"({"k":1})"},
                   {"definicoes.json", "{}"},
                   {"leituras.json", R"({"a":"b"})"}};
  parts.first = First{.format = 1,
                      .made = 1765000000,
                      .app = "0.1.7",
                      .account = {"acc-1", "Ana"},
                      .pages = 0,
                      .photographs = 0,
                      .with_photographs = true,
                      .store = kNotebookStoreVersion,
                      .entries = {}};
  for (const Member& member : parts.payload) parts.first.entries.push_back(entry_of(member));
  return parts;
}

std::string archive_of(const Parts& parts) {
  std::vector<Member> members = parts.payload;
  const std::string manifest =
      parts.manifest_text.empty() ? must(wire_write_copy_manifest_json(parts.first)) : parts.manifest_text;
  members.insert(members.begin() + static_cast<std::ptrdiff_t>(parts.manifest_at), {"copia.json", manifest});
  const TempFolder folder;
  const fs::path path = folder.path() / "copy.zip";
  testing::write_zip_archive(path, members);
  return read_file(path);
}

// Our archives end with a plain end record; these patch their headers.
std::uint32_t get32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}
void put(std::string& bytes, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}
std::size_t central_entry(const std::string& bytes, std::size_t index) {
  std::size_t at = get32(bytes, bytes.size() - 22 + 16);
  for (std::size_t i = 0; i < index; ++i) {
    at += 46 + (get32(bytes, at + 28) & 0xFFFF) + (get32(bytes, at + 30) & 0xFFFF) + (get32(bytes, at + 32) & 0xFFFF);
  }
  return at;
}
std::size_t local_header(const std::string& bytes, std::size_t index) {
  return get32(bytes, central_entry(bytes, index) + 42);
}

// Makes member `index` declare `size` bytes: ZIP64 sizes in its central
// entry (the directory grows by the extra field) and in its local header.
void declare_size(std::string& bytes, std::size_t index, std::uint64_t size) {
  const std::size_t local = local_header(bytes, index);
  const std::size_t name_bytes = get32(bytes, local + 26) & 0xFFFF;
  put(bytes, local + 30 + name_bytes + 4, size, 8);
  put(bytes, local + 30 + name_bytes + 12, size, 8);
  const std::size_t central = central_entry(bytes, index);
  const std::size_t central_name = get32(bytes, central + 28) & 0xFFFF;
  put(bytes, central + 20, 0xFFFFFFFF, 4);
  put(bytes, central + 24, 0xFFFFFFFF, 4);
  put(bytes, central + 30, 20, 2);
  std::string extra(20, '\0');
  put(extra, 0, 1, 2);
  put(extra, 2, 16, 2);
  put(extra, 4, size, 8);
  put(extra, 12, size, 8);
  bytes.insert(central + 46 + central_name, extra);
  put(bytes, bytes.size() - 22 + 12, get32(bytes, bytes.size() - 22 + 12) + 20, 4);
}

using FailureKind = CopyReadFailureKind;

struct HostileCase {
  const char* name;
  std::function<void(Parts&)> change_parts;
  std::function<void(std::string&)> change_bytes;
  // What verifying and then opening for restore answer; no value: accepted.
  std::optional<FailureKind> verified;
  std::optional<FailureKind> opened;
};

std::vector<HostileCase> hostile_cases() {
  const auto broken = FailureKind::Broken;
  const auto newer = FailureKind::Newer;
  std::vector<HostileCase> cases = {
      {"truncated in a member", {}, [](std::string& b) { b.resize(b.find("SQLite format 3") + 100); }, broken, broken},
      {"truncated in the central directory", {},
       [](std::string& b) { b.resize(central_entry(b, 2) + 10); }, broken, broken},
      {"a byte of the database changed", {},
       [](std::string& b) { b[b.find("SQLite format 3") + 200] ^= 1; }, broken, broken},
      {"a digest changed", [](Parts& p) { p.first.entries[1].sha256[0] ^= 1; }, {}, broken, broken},
      {"a digest in capitals",
       [](Parts& p) {
         for (char& c : p.first.entries[0].sha256) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
       },
       {}, broken, broken},
      {"a byte count changed", [](Parts& p) { p.first.entries[2].bytes += 1; }, {}, broken, broken},
      {"a sixth member", [](Parts& p) { p.payload.push_back({"extra.txt", "x"}); }, {}, broken, broken},
      {"an entry no member holds",
       [](Parts& p) {
         p.payload.pop_back();
         p.payload.push_back({"other.json", "{}"});
       },
       {}, broken, broken},
      {"duplicate names", [](Parts& p) { p.payload[2] = p.payload[1]; }, {}, broken, broken},
      {"copia.json not first", [](Parts& p) { p.manifest_at = 4; }, {}, broken, broken},
      {"copia.json over 1 MiB",
       [](Parts& p) {
         nlohmann::json manifest = nlohmann::json::parse(must(wire_write_copy_manifest_json(p.first)));
         manifest["pad"] = std::string(kCopyManifestLimit, 'x');
         p.manifest_text = manifest.dump();
       },
       {}, broken, broken},
      {"a 9 MiB JSON member",
       [](Parts& p) {
         p.payload[1].bytes = "\"" + std::string(9 * 1024 * 1024, 'a') + "\"";
         p.first.entries[1] = entry_of(p.payload[1]);
       },
       {}, broken, broken},
      {"a member declared at 2^40 bytes in a small file",
       [](Parts& p) {
         p.payload[1].bytes = "1";
         p.first.entries[1] = CopyEntry{"aprender.json", std::uint64_t{1} << 40, sha256_hex("1")};
       },
       [](std::string& b) { declare_size(b, 2, std::uint64_t{1} << 40); }, broken, broken},
      {"a deflated member", {},
       [](std::string& b) {
         put(b, central_entry(b, 3) + 10, 8, 2);
         put(b, local_header(b, 3) + 8, 8, 2);
       },
       broken, broken},
      {"an encrypted member", {},
       [](std::string& b) {
         put(b, central_entry(b, 3) + 8, 1, 2);
         put(b, local_header(b, 3) + 6, 1, 2);
       },
       broken, broken},
      {"a symbolic-link member", {}, [](std::string& b) { put(b, central_entry(b, 4) + 38, 0120777u << 16, 4); },
       broken, broken},
      {"a name climbing out", [](Parts& p) { p.payload[3].name = p.first.entries[3].name = "../x"; }, {}, broken,
       broken},
      {"an absolute name", [](Parts& p) { p.payload[3].name = p.first.entries[3].name = "/etc/x"; }, {}, broken,
       broken},
      {"format -1", [](Parts& p) { p.manifest_text = R"({"format":-1})"; }, {}, broken, broken},
      {"format 1.0",
       [](Parts& p) {
         nlohmann::json manifest = nlohmann::json::parse(must(wire_write_copy_manifest_json(p.first)));
         manifest["format"] = 1.0;
         p.manifest_text = manifest.dump();
       },
       {}, broken, broken},
      {"a manifest that is not JSON", [](Parts& p) { p.manifest_text = "{\"format\":1,"; }, {}, broken, broken},
      {"format 2", [](Parts& p) { p.first.format = 2; }, {}, newer, newer},
      {"store 17", [](Parts& p) { p.first.store = 17; }, {}, newer, newer},
      {"format 0", [](Parts& p) { p.first.format = 0; }, {}, std::nullopt, std::nullopt},
      {"a database that is not SQLite",
       [](Parts& p) {
         p.payload[0].bytes = std::string(4096, 'z');
         p.first.entries[0] = entry_of(p.payload[0]);
       },
       {}, std::nullopt, broken},
      {"not a ZIP archive", {}, [](std::string& b) { b = "not a zip"; }, broken, broken},
  };
  return cases;
}

// Everything the base folder holds, and what sits beside it.
std::vector<fs::path> listing(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& item : fs::recursive_directory_iterator(folder)) out.push_back(item.path());
  std::sort(out.begin(), out.end());
  return out;
}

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
    const auto before = listing(root.path());

    const auto verified = copy_verify_file(path, "acc-1");
    EXPECT_EQ(verified ? std::nullopt : std::optional(verified.error().kind), c.verified);
    auto opened = copy_open_for_restore(path, "acc-1", base);
    if (!c.opened) {
      ASSERT_TRUE(opened);
      fs::remove_all(opened->work_folder);
    } else {
      ASSERT_FALSE(opened);
      ASSERT_TRUE(std::holds_alternative<CopyReadFailure>(opened.error()));
      EXPECT_EQ(std::get<CopyReadFailure>(opened.error()).kind, *c.opened);
    }
    EXPECT_EQ(listing(root.path()), before);
  }
}

TEST(CopyFile, AnotherAccountIsToldOnlyAfterEveryCheck) {
  const TempFolder root;
  const fs::path path = root.path() / "in.kelvra";
  write_file(path, archive_of(good_parts()));
  EXPECT_EQ(copy_verify_file(path, "acc-2").error(), (CopyReadFailure{FailureKind::OtherAccount, "Ana"}));
  auto opened = copy_open_for_restore(path, "acc-2", root.path() / "base");
  ASSERT_FALSE(opened);
  EXPECT_EQ(std::get<CopyReadFailure>(opened.error()), (CopyReadFailure{FailureKind::OtherAccount, "Ana"}));
  EXPECT_TRUE(fs::is_empty(root.path() / "base"));

  // The same file with a changed digest is broken, not another account's.
  Parts altered = good_parts();
  altered.first.entries[3].sha256[5] ^= 1;
  write_file(path, archive_of(altered));
  EXPECT_EQ(copy_verify_file(path, "acc-2").error().kind, FailureKind::Broken);
}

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
  EXPECT_EQ(opened.work_folder.filename().string().size(), std::string("kelvra-copia-").size() + 36);
  EXPECT_EQ((fs::status(opened.work_folder).permissions() & fs::perms::all), fs::perms::owner_all);
  EXPECT_TRUE(fs::is_regular_file(opened.work_folder / kNotebookDatabaseFileName));
  EXPECT_EQ(opened.first, parts.first);
  EXPECT_EQ(opened.learning, nlohmann::json({{"k", 1}}));
  EXPECT_EQ(opened.readings, nlohmann::json({{"a", "b"}}));

  // JSON members whose bytes are not JSON come back as null once their
  // digests matched.
  Parts garbled = good_parts();
  garbled.payload[1].bytes = "{oops";
  garbled.payload[3].bytes = "";
  garbled.first.entries[1] = entry_of(garbled.payload[1]);
  garbled.first.entries[3] = entry_of(garbled.payload[3]);
  write_file(path, archive_of(garbled));
  auto reopened = copy_open_for_restore(path, "acc-1", root.path() / "base");
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(reopened->learning.is_null());
  EXPECT_TRUE(reopened->readings.is_null());
}

TEST(CopyFile, TheWriterMakesTheArchiveTheReadersCheck) {
  const TempFolder root;
  const Parts parts = good_parts();
  write_file(root.path() / "db", parts.payload[0].bytes);
  std::vector<CopyJsonMember> json;
  for (std::size_t i = 1; i < parts.payload.size(); ++i) json.push_back({parts.payload[i].name, parts.payload[i].bytes});
  const fs::path target = root.path() / copy_default_file_name("2026-12-15T10:00");
  const std::atomic<bool> go{false};
  must(copy_write_archive(target, parts.first, root.path() / "db", json, go));
  EXPECT_EQ(read_file(target), archive_of(parts));
  EXPECT_EQ(copy_verify_file(target, "acc-1").value_or(First{}), parts.first);
  EXPECT_EQ(must(copy_read_manifest(target)), parts.first);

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
