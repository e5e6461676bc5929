// The front end's typed command map against the program: every name the
// window can send must reach a served command. The map's names are kept in
// one list file that the front end's map is held to by its own test.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "core/testing/source_folders.h"
#include "desktop/shell.h"

namespace kelvra::desktop::window_commands_test {
namespace {

TEST(WindowCommandsTest, EveryNameTheWindowCanSendIsServed) {
  const auto path = core::test_support::source_folder("web/src/bridge") / "command-names.json";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_TRUE(nlohmann::json::accept(text)) << path;
  const nlohmann::json names = nlohmann::json::parse(text);
  ASSERT_TRUE(names.is_array()) << path;

  const auto served_names = dispatched_command_names();
  const std::set<std::string_view> served(served_names.begin(), served_names.end());
  std::set<std::string> seen;
  for (const nlohmann::json& name : names) {
    ASSERT_TRUE(name.is_string()) << name.dump();
    const std::string text_of_name = name.get<std::string>();
    EXPECT_TRUE(seen.insert(text_of_name).second) << text_of_name << " is listed twice";
    EXPECT_TRUE(served.contains(text_of_name)) << text_of_name << " is sent by the window but not served";
  }
  // Every interface asks for the start-up status first: a list without it
  // is not the window's.
  EXPECT_TRUE(seen.contains("startup_status"));
}

}  // namespace
}  // namespace kelvra::desktop::window_commands_test
