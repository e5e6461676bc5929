#include "app/copy/copy_staging.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/testing/temp_folder.h"

namespace kelvra::app::copy_staging_test {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// The staging folder is set once per process; every test here sets the same
// one first, so they pass in any order. It does not exist until the first
// copy, so its parents are created too.
const fs::path& process_staging_folder() {
  static const TempFolder root;
  static const fs::path folder = root.path() / "local" / "com.kelvra.app";
  set_copy_staging_folder(folder);
  return folder;
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

TEST(StageOpenedCopyTest, CopiesTheFileUnderANewIdentifier) {
  const fs::path& staging = process_staging_folder();
  const TempFolder source_folder;
  const fs::path source = source_folder.path() / "Álgebra 9.º ano.kelvra";
  static constexpr char kContent[] = "PK\x03\x04 with a \0 byte";
  const std::string bytes(kContent, sizeof kContent - 1);
  write_file(source, bytes);

  const Result<nlohmann::json> first = stage_opened_copy(source);
  const Result<nlohmann::json> second = stage_opened_copy(source);
  ASSERT_TRUE(first.has_value()) << first.error().message;
  ASSERT_TRUE(second.has_value()) << second.error().message;

  const std::string id = (*first)["id"].get<std::string>();
  EXPECT_TRUE(is_uuid_v4(id)) << id;
  EXPECT_EQ(*first, (nlohmann::json{{"id", id}, {"name", "Álgebra 9.º ano.kelvra"}}));
  EXPECT_NE((*second)["id"], id);
  EXPECT_EQ(read_file(staging / ("kelvra-copia-recebida-" + id + ".kelvra")), bytes);
  EXPECT_EQ(read_file(source), bytes);
}

TEST(StageOpenedCopyTest, OnlyTheFirstFolderSetCounts) {
  const fs::path& staging = process_staging_folder();
  const TempFolder later;
  set_copy_staging_folder(later.path());
  const TempFolder source_folder;
  write_file(source_folder.file("a.kelvra"), "a");

  const Result<nlohmann::json> staged = stage_opened_copy(source_folder.file("a.kelvra"));
  ASSERT_TRUE(staged.has_value()) << staged.error().message;
  const std::string name = "kelvra-copia-recebida-" + (*staged)["id"].get<std::string>() + ".kelvra";
  EXPECT_TRUE(fs::exists(staging / name));
  EXPECT_TRUE(fs::is_empty(later.path()));
}

TEST(StageOpenedCopyTest, ReplacesBytesOfTheNameThatAreNotUtf8) {
  process_staging_folder();
  const TempFolder source_folder;
  const fs::path source = source_folder.path() / "c\xff.kelvra";
  write_file(source, "c");
  const Result<nlohmann::json> staged = stage_opened_copy(source);
  ASSERT_TRUE(staged.has_value()) << staged.error().message;
  EXPECT_EQ((*staged)["name"], "c\xEF\xBF\xBD.kelvra");
}

TEST(StageOpenedCopyTest, RefusesWhatIsNotARegularFileWithTheSystemsWords) {
  process_staging_folder();
  const TempFolder source_folder;
  const fs::path pipe = source_folder.path() / "pipe.kelvra";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const fs::path folder = source_folder.path() / "folder.kelvra";
  fs::create_directory(folder);

  // A named pipe without a writer would block a plain open forever.
  const Result<nlohmann::json> from_pipe = stage_opened_copy(pipe);
  ASSERT_FALSE(from_pipe.has_value());
  EXPECT_EQ(from_pipe.error(), new_app_error("copy_error", "The copy file is not a regular file."));
  const Result<nlohmann::json> from_folder = stage_opened_copy(folder);
  ASSERT_FALSE(from_folder.has_value());
  EXPECT_EQ(from_folder.error().code, "copy_error");

  const Result<nlohmann::json> missing = stage_opened_copy(source_folder.path() / "missing.kelvra");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), new_app_error("copy_error", "No such file or directory"));
}

}  // namespace
}  // namespace kelvra::app::copy_staging_test
