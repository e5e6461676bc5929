#include "app/background_removal.h"

#include <gtest/gtest.h>

#include <fstream>

#include <boost/asio/thread_pool.hpp>

#include "app/testing/temp_folder.h"

namespace kelvra::app::background_removal_test {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

void write_file(const fs::path& path) { std::ofstream(path) << "bytes"; }

TEST(BackgroundRemoval, TheNameGoesAtOnceAndALinkIsNeverFollowed) {
  const TempFolder root;
  boost::asio::thread_pool lane(1);
  write_file(root.path() / "big.sqlite3");
  unlink_in_background(root.path() / "big.sqlite3", &lane);
  EXPECT_FALSE(fs::exists(root.path() / "big.sqlite3"));

  write_file(root.path() / "kept.txt");
  fs::create_symlink(root.path() / "kept.txt", root.path() / "link");
  unlink_in_background(root.path() / "link", &lane);
  EXPECT_FALSE(fs::is_symlink(root.path() / "link"));
  EXPECT_TRUE(fs::exists(root.path() / "kept.txt"));

  unlink_in_background(root.path() / "missing", &lane);  // nothing to do, nothing fails
  write_file(root.path() / "here.sqlite3");
  unlink_in_background(root.path() / "here.sqlite3", nullptr);
  EXPECT_FALSE(fs::exists(root.path() / "here.sqlite3"));
  lane.join();
}

TEST(BackgroundRemoval, AFolderLeavesItsPlaceAtOnceAndIsGoneOnceItsLaneIsDone) {
  const TempFolder root;
  fs::create_directories(root.path() / "copy" / "work");
  write_file(root.path() / "copy" / "work" / "paginas.sqlite3");
  fs::create_directory(root.path() / "aside");
  boost::asio::thread_pool lane(1);
  remove_folder_in_background(root.path() / "copy" / "work", root.path() / "aside" / "work", &lane);
  EXPECT_FALSE(fs::exists(root.path() / "copy" / "work"));
  EXPECT_TRUE(fs::is_empty(root.path() / "copy"));
  // The run time waits for its blocking work before it ends, as here.
  lane.join();
  EXPECT_TRUE(fs::is_empty(root.path() / "aside"));

  // Without a lane the folder is gone before the call returns.
  fs::create_directories(root.path() / "copy" / "again");
  remove_folder_in_background(root.path() / "copy" / "again", root.path() / "aside" / "again", nullptr);
  EXPECT_TRUE(fs::is_empty(root.path() / "aside"));

  // A folder that cannot be moved aside is removed in place.
  remove_folder_in_background(root.path() / "copy", root.path() / "no-such-folder" / "copy", nullptr);
  EXPECT_FALSE(fs::exists(root.path() / "copy"));
}

}  // namespace
}  // namespace kelvra::app::background_removal_test
