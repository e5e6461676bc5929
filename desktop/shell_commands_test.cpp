/*
 * Pins down the shell's window-free commands with tables of inputs and exact answers. Link tests
 * pass a recording opener in place of the desktop, so they can check both the answer and the
 * address that would have been opened. Permission tests call the decision directly with page
 * addresses, and the queue tests run through filling, draining and a broken lock. The messages are
 * spelled out again here, so a changed wording in the commands fails a test.
 */
#include "desktop/shell_commands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvra::desktop::shell_commands_test {
namespace {

using nlohmann::json;

constexpr const char* kNoLink = "Choose an HTTP or HTTPS link.";
constexpr const char* kNotAUrl = "This link is not a valid URL.";
constexpr const char* kNotOrdinary = "Only ordinary HTTP and HTTPS links can open here.";
constexpr const char* kNotPlainMail = "Only a mail to one plain address can open here.";

// Records what would have been handed to the desktop.
struct RecordingOpener {
  // Stays empty when a link is refused, which is how the tests see that nothing reached the
  // desktop.
  std::vector<std::string> opened;
  // The answer given to the command; false plays a desktop that refuses the address, which is
  // still recorded.
  bool succeeds = true;

  LinkOpener callable() {
    // The callable keeps a pointer to this recorder, so the recorder must outlive it and must not
    // be moved meanwhile.
    return [this](const std::string& address) {
      opened.push_back(address);
      return succeeds;
    };
  }
};

TEST(OpenExternalLinkTest, OpensOnlyOrdinaryWebLinksAndPlainMailAddresses) {
  struct Case {
    json args;
    // The address handed on, or the invalid_url message.
    std::optional<std::string> opened;
    // Read only when `opened` is empty; the accepted cases leave it blank.
    std::string refusal;
  };
  const Case cases[] = {
      {{{"url", "HTTPS://EXAMPLE.COM"}}, "https://example.com/", ""},
      {{{"url", " https://example.com:8443/a b?q=1#top "}}, "https://example.com:8443/a%20b?q=1#top", ""},
      {{{"url", "http://[::1]:8080/"}}, "http://[::1]:8080/", ""},
      {{{"url", "mailto:ana.silva2@example.com"}}, "mailto:ana.silva2@example.com", ""},
      {{{"url", "MAILTO:first-last_x+tag@example.com"}}, "mailto:first-last_x+tag@example.com", ""},
      {{{"url", "mailto:@example.com"}}, "mailto:@example.com", ""},
      {{{"url", "http://user@example.com/"}}, std::nullopt, kNotOrdinary},
      {{{"url", "http://:secret@example.com/"}}, std::nullopt, kNotOrdinary},
      {{{"url", "ftp://example.com/"}}, std::nullopt, kNotOrdinary},
      {{{"url", "file:///etc/passwd"}}, std::nullopt, kNotOrdinary},
      {{{"url", "javascript:alert(1)"}}, std::nullopt, kNotOrdinary},
      {{{"url", "kelvra://kelvra.localhost/index.html"}}, std::nullopt, kNotOrdinary},
      {{{"url", "mailto:a@example.com?subject=Hi"}}, std::nullopt, kNotPlainMail},
      {{{"url", "mailto:a@example.com#x"}}, std::nullopt, kNotPlainMail},
      {{{"url", "mailto:a@example.com?"}}, std::nullopt, kNotPlainMail},
      {{{"url", "mailto:example.com"}}, std::nullopt, kNotPlainMail},
      {{{"url", "mailto:a@b@example.com"}}, std::nullopt, kNotPlainMail},
      {{{"url", "mailto:a%40example.com"}}, std::nullopt, kNotPlainMail},
      {{{"url", "mailto:a,b@example.com"}}, std::nullopt, kNotPlainMail},
      {{{"url", "mailto:jo\xC3\xA3o@example.com"}}, std::nullopt, kNotPlainMail},
      {{{"url", "mailto://a@example.com"}}, std::nullopt, kNotPlainMail},
      {{{"url", "just some words"}}, std::nullopt, kNotAUrl},
      {{{"url", "https://ex ample.com/"}}, std::nullopt, kNotAUrl},
      {{{"url", ""}}, std::nullopt, kNotAUrl},
      {{{"url", 42}}, std::nullopt, kNoLink},
      {{{"url", nullptr}}, std::nullopt, kNoLink},
      {json::object(), std::nullopt, kNoLink},
      {json::array({"https://example.com/"}), std::nullopt, kNoLink},
      {json("https://example.com/"), std::nullopt, kNoLink},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.args.dump());
    // A fresh recorder for each case, so an address from an earlier case cannot satisfy or spoil
    // this one.
    RecordingOpener opener;
    const app::Result<json> answer = open_external_link(test.args, opener.callable());
    if (test.opened) {
      // Fatal on purpose: reading the value of a failed answer below would be undefined.
      ASSERT_TRUE(answer.has_value()) << answer.error().message;
      EXPECT_TRUE(answer->is_null());
      EXPECT_EQ(opener.opened, std::vector<std::string>{*test.opened});
    } else {
      ASSERT_FALSE(answer.has_value());
      EXPECT_EQ(answer.error(), app::new_app_error("invalid_url", test.refusal));
      // A refusal has to come before the opener is called, not just be reported afterwards.
      EXPECT_TRUE(opener.opened.empty());
    }
  }
}

TEST(OpenExternalLinkTest, ReportsTheDesktopsRefusalPerKindOfLink) {
  RecordingOpener opener;
  // Both links below pass every check, so the error can come only from the opener's false.
  opener.succeeds = false;
  const app::Result<json> web = open_external_link({{"url", "https://example.com/"}}, opener.callable());
  ASSERT_FALSE(web.has_value());
  EXPECT_EQ(web.error(), app::new_app_error("open_failed", "The browser could not open this link."));

  const app::Result<json> mail = open_external_link({{"url", "mailto:a@example.com"}}, opener.callable());
  ASSERT_FALSE(mail.has_value());
  EXPECT_EQ(mail.error(), app::new_app_error("open_failed", "The mail application could not open."));
}

TEST(DecideWebviewPermissionTest, GrantsCameraAndMicrophoneToTheOwnPageOnly) {
  struct Case {
    const char* page;
    PermissionKind kind;
    bool granted;
  };
  const Case cases[] = {
      {"kelvra://kelvra.localhost/index.html", PermissionKind::Camera, true},
      {"kelvra://kelvra.localhost/index.html", PermissionKind::Microphone, true},
      {"KELVRA://anything/else", PermissionKind::Camera, true},
      {"http://kelvra.localhost/", PermissionKind::Camera, true},
      {"https://KELVRA.localhost:8443/lesson?x=1", PermissionKind::Microphone, true},
      {"kelvra://kelvra.localhost/index.html", PermissionKind::Location, false},
      {"kelvra://kelvra.localhost/index.html", PermissionKind::Notifications, false},
      {"kelvra://kelvra.localhost/index.html", PermissionKind::ClipboardRead, false},
      {"kelvra://kelvra.localhost/index.html", PermissionKind::Other, false},
      {"https://example.com/", PermissionKind::Camera, false},
      {"https://kelvra.localhost.example.com/", PermissionKind::Camera, false},
      {"https://example.com/kelvra.localhost?kelvra.localhost", PermissionKind::Camera, false},
      {"https://kelvra.localhost@example.com/", PermissionKind::Camera, false},
      {"kelvra-evil://example.com/", PermissionKind::Camera, false},
      {"", PermissionKind::Camera, false},
      {"not an address", PermissionKind::Microphone, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.page);
    EXPECT_EQ(decide_webview_permission(test.page, test.kind), test.granted);
  }
}

TEST(CopyOpenedTest, AnswersEachQueuedCopyOnceOldestFirst) {
  OpenedCopies copies;
  // An empty queue answers null, the same as after the last record is taken below.
  EXPECT_TRUE(copy_opened(copies).is_null());
  const json first = {{"id", "1"}, {"name", "a.kelvra"}};
  const json second = {{"id", "2"}, {"name", "b.kelvra"}};
  copies.queue(first);
  copies.queue(second);
  EXPECT_EQ(copy_opened(copies), first);
  EXPECT_EQ(copy_opened(copies), second);
  EXPECT_TRUE(copy_opened(copies).is_null());
}

TEST(CopyOpenedTest, ABrokenQueueTakesNothingAndAnswersNull) {
  OpenedCopies copies;
  copies.queue({{"id", "1"}, {"name", "a.kelvra"}});
  // Breaking the lock with one record inside covers both sides: the second `queue` is dropped
  // without an error, and the record already waiting is no longer handed out.
  copies.entries.mark_broken();
  copies.queue({{"id", "2"}, {"name", "b.kelvra"}});
  EXPECT_TRUE(copy_opened(copies).is_null());
}

}  // namespace
}  // namespace kelvra::desktop::shell_commands_test
