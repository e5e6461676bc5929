#include "desktop/command_line_copies.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/copy/copies_on_disk.h"
#include "app/testing/temp_folder.h"

namespace kelvra::desktop::command_line_copies_test {
namespace {

namespace fs = std::filesystem;
using app::testing::TempFolder;
using nlohmann::json;

// The base folder is process-wide; every test sets the same one.
const fs::path& process_base_folder() {
  static const TempFolder root;
  static const bool set = app::copy_set_base_folder(root.path()).has_value();
  EXPECT_TRUE(set);
  return root.path();
}

struct Taken {
  std::vector<json> emitted;
  std::vector<json> queued;
};

Taken take(const std::vector<std::string>& arguments, OpenedCopies& copies) {
  Taken taken;
  take_command_line_copies(arguments, copies, [&](const json& record) { taken.emitted.push_back(record); });
  for (json entry = copy_opened(copies); !entry.is_null(); entry = copy_opened(copies)) taken.queued.push_back(entry);
  return taken;
}

TEST(CommandLineCopiesTest, StagesQueuesAndAnnouncesEachCopyInArgumentOrder) {
  const fs::path& base = process_base_folder();
  const TempFolder sources;
  std::ofstream(sources.file("second.kelvra")) << "2";
  std::ofstream(sources.file("first.kelvra")) << "1";

  OpenedCopies copies;
  const Taken taken =
      take({"--verbose", sources.file("second.kelvra"), "notes.txt", sources.file("first.kelvra")}, copies);

  ASSERT_EQ(taken.emitted.size(), 2U);
  EXPECT_EQ(taken.emitted[0]["name"], "second.kelvra");
  EXPECT_EQ(taken.emitted[1]["name"], "first.kelvra");
  EXPECT_EQ(taken.queued, taken.emitted);
  const std::string staged_name = "kelvra-copia-recebida-" + taken.emitted[0]["id"].get<std::string>() + ".kelvra";
  EXPECT_TRUE(fs::is_regular_file(base / staged_name));
}

TEST(CommandLineCopiesTest, SkipsEverythingThatIsNotAStageableCopyFile) {
  process_base_folder();
  const TempFolder sources;
  for (const char* name : {"CAPS.KELVRA", "Mixed.Kelvra", ".kelvra", "a.kelvra.bak", "bad\xff.kelvra"}) {
    std::ofstream(sources.file(name)) << "x";
  }
  ASSERT_EQ(::mkfifo(sources.file("pipe.kelvra").c_str(), 0600), 0);

  OpenedCopies copies;
  const Taken taken = take(
      {
          sources.file("CAPS.KELVRA"),
          sources.file("Mixed.Kelvra"),
          sources.file(".kelvra"),
          sources.file("a.kelvra.bak"),
          sources.file("bad\xff.kelvra"),
          sources.file("missing.kelvra"),
          sources.file("pipe.kelvra"),
          "a.kelvra",
          "./a.kelvra",
          "https://example.com/a.kelvra",
          "",
      },
      copies);
  EXPECT_TRUE(taken.emitted.empty());
  EXPECT_TRUE(taken.queued.empty());
}

TEST(CommandLineCopiesTest, StillAnnouncesACopyTheBrokenQueueCannotHold) {
  process_base_folder();
  const TempFolder sources;
  std::ofstream(sources.file("a.kelvra")) << "a";
  OpenedCopies copies;
  copies.entries.mark_broken();
  const Taken taken = take({sources.file("a.kelvra")}, copies);
  EXPECT_EQ(taken.emitted.size(), 1U);
  EXPECT_TRUE(taken.queued.empty());
}

TEST(CommandLineCopiesTest, TakesTheExtensionAfterTheLastDotOfTheLastComponent) {
  EXPECT_TRUE(is_copy_file_argument("/home/ana/a.b.kelvra"));
  EXPECT_TRUE(is_copy_file_argument("/home/ana/..kelvra"));
  EXPECT_TRUE(is_copy_file_argument("/x.y/z.kelvra"));
  EXPECT_FALSE(is_copy_file_argument("/home/ana.kelvra/notes"));
  EXPECT_FALSE(is_copy_file_argument("/home/ana/a.kelvra/"));
  EXPECT_FALSE(is_copy_file_argument("/home/ana/kelvra"));
}

}  // namespace
}  // namespace kelvra::desktop::command_line_copies_test
