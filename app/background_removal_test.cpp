#include "app/background_removal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/testing/temp_folder.h"

namespace kelvra::app::background_removal_test {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

void write_file(const fs::path& path) { std::ofstream(path) << "bytes"; }

TEST(BackgroundRemoval, TheNameGoesAtOnceAndALinkIsNeverFollowed) {
  const TempFolder root;
  write_file(root.path() / "big.sqlite3");
  unlink_in_background(root.path() / "big.sqlite3");
  EXPECT_FALSE(fs::exists(root.path() / "big.sqlite3"));

  write_file(root.path() / "kept.txt");
  fs::create_symlink(root.path() / "kept.txt", root.path() / "link");
  unlink_in_background(root.path() / "link");
  EXPECT_FALSE(fs::is_symlink(root.path() / "link"));
  EXPECT_TRUE(fs::exists(root.path() / "kept.txt"));

  unlink_in_background(root.path() / "missing");  // nothing to do, nothing fails
}

TEST(BackgroundRemoval, AFolderLeavesItsPlaceAtOnceAndIsGoneSoonAfter) {
  const TempFolder root;
  fs::create_directories(root.path() / "copy" / "work");
  write_file(root.path() / "copy" / "work" / "paginas.sqlite3");
  fs::create_directory(root.path() / "aside");
  remove_folder_in_background(root.path() / "copy" / "work", root.path() / "aside" / "work");
  EXPECT_FALSE(fs::exists(root.path() / "copy" / "work"));
  EXPECT_TRUE(fs::is_empty(root.path() / "copy"));

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::is_empty(root.path() / "aside") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(fs::is_empty(root.path() / "aside"));

  // A folder that cannot be moved aside is removed in place.
  remove_folder_in_background(root.path() / "copy", root.path() / "no-such-folder" / "copy");
  EXPECT_FALSE(fs::exists(root.path() / "copy"));
}

}  // namespace
}  // namespace kelvra::app::background_removal_test
