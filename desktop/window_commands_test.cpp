// The build holds the window's command names against the commands the
// program serves (desktop/tools/window_commands_check.cpp); this shows the
// check refuses what it must, on small lists.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "desktop/window_commands.h"

namespace kelvra::desktop::window_commands_test {
namespace {

TEST(WindowCommandsTest, TheWindowsNamesMustAllBeServedOnceWithTheStartUpStatus) {
  const std::vector<std::string_view> served = {"startup_status", "list_notebooks", "open_notebook"};
  struct Case {
    std::string_view names;
    std::vector<std::string> breaches;
  };
  const Case cases[] = {
      {R"(["list_notebooks", "startup_status"])", {}},
      {R"(["startup_status", "account_live_start"])", {"account_live_start is sent by the window but not served"}},
      {R"(["startup_status", "open_notebook", "open_notebook"])", {"open_notebook is listed twice"}},
      {R"(["list_notebooks"])", {"the window does not ask for startup_status"}},
      {R"(["startup_status", 7])", {"7 is not a command name"}},
      {R"({"startup_status": true})", {"the window's command names are not a JSON list"}},
      {"not JSON", {"the window's command names are not a JSON list"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_command_breaches(c.names, served), c.breaches) << c.names;
  }
}

}  // namespace
}  // namespace kelvra::desktop::window_commands_test
