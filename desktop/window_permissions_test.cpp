#include "desktop/window_permissions.h"

#include <gtest/gtest.h>

namespace kelvra::desktop::window_permissions_test {
namespace {

constexpr std::string_view kOwnPage = "kelvra://kelvra.localhost/index.html";

TEST(WindowPermissions, TheWindowHoldsTheCoreDefaultGrantsOnly) {
  EXPECT_EQ(granted_shell_commands().size(), 92u);
  const struct {
    std::string_view command;
    bool allowed;
  } cases[] = {
      // Application commands, with or without a handler, never meet the list.
      {"startup_status", true},
      {"no_such_command", true},
      {"plugin:event|listen", true},
      {"plugin:event|unlisten", true},
      {"plugin:window|inner_size", true},
      {"plugin:window|set_size", false},
      {"plugin:window|set_position", false},
      {"plugin:window|set_title", false},
      {"plugin:window|close", false},
      {"plugin:webview|create_webview", false},
      {"plugin:dialog|message", false},
      {"plugin:dialog|open", false},
      {"plugin:opener|open_url", false},
      {"plugin:updater|check", false},
      {"plugin:photos|pick", false},
      {"plugin:event", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const auto decision = check_command_permission(kOwnPage, c.command);
    EXPECT_EQ(decision.has_value(), c.allowed);
    if (!decision) {
      EXPECT_EQ(decision.error(), "Command " + std::string(c.command) + " not allowed by ACL");
    }
  }
}

TEST(WindowPermissions, PagesOfAnyOtherOriginMayCallNothing) {
  const struct {
    std::string_view page;
    std::string_view extra_own_origin;
    bool own;
  } cases[] = {
      {"kelvra://kelvra.localhost/index.html", "", true},
      {"KELVRA://kelvra.localhost/", "", true},
      {"http://kelvra.localhost/index.html", "", true},
      {"https://Kelvra.Localhost/notebooks", "", true},
      {"http://kelvra.localhost.example.com/", "", false},
      {"https://example.com/?next=kelvra://kelvra.localhost/", "", false},
      {"https://kelvra.localhost@example.com/", "", false},
      {"about:blank", "", false},
      {"", "", false},
      {"http://127.0.0.1:8123/index.html", "http://127.0.0.1:8123", true},
      {"http://127.0.0.1:8123/", "http://127.0.0.1:8123/", true},
      {"http://127.0.0.1:8124/", "http://127.0.0.1:8123", false},
      {"http://127.0.0.1/", "http://127.0.0.1:8123", false},
      {"http://127.0.0.1:8123/", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(is_own_page_address(c.page, c.extra_own_origin), c.own);
    EXPECT_EQ(check_command_permission(c.page, "startup_status", c.extra_own_origin).has_value(), c.own);
  }
  EXPECT_EQ(check_command_permission("https://example.com/", "startup_status").error(),
            "Command startup_status not allowed by ACL");
}

}  // namespace
}  // namespace kelvra::desktop::window_permissions_test
