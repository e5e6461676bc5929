/*
 * Vets what a page or the command line hands to the shell before anything acts on it. A link is
 * parsed, judged on its parsed parts and passed on in serialised form, and one that fails a check
 * comes back as a coded error before the opener is called. Permission answers rest on the same
 * parser. The queue of opened copies is filled and drained under one lock, so a record is handed
 * out once.
 */
#include "desktop/shell_commands.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

namespace kelvra::desktop {

namespace {

constexpr std::string_view kInvalidUrlCode = "invalid_url";
constexpr std::string_view kOpenFailedCode = "open_failed";

constexpr std::string_view kNoLinkMessage = "Choose an HTTP or HTTPS link.";
constexpr std::string_view kUnparsedLinkMessage = "This link is not a valid URL.";
constexpr std::string_view kWebLinkRulesMessage = "Only ordinary HTTP and HTTPS links can open here.";
constexpr std::string_view kMailRulesMessage = "Only a mail to one plain address can open here.";
constexpr std::string_view kBrowserFailedMessage = "The browser could not open this link.";
constexpr std::string_view kMailFailedMessage = "The mail application could not open.";

bool is_plain_address_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '@' || c == '.' ||
         c == '-' || c == '_' || c == '+';
}

// One address and nothing else: no subject, body or second recipient can
// ride along, and an escaped "@" does not count as one.
bool is_plain_mail_link(const Url& url) {
  if (url.query || url.fragment) return false;
  const std::string path = url.serialize_path();
  return std::count(path.begin(), path.end(), '@') == 1 &&
         std::all_of(path.begin(), path.end(), is_plain_address_character);
}

bool is_ordinary_web_link(const Url& url) {
  return (url.scheme == "http" || url.scheme == "https") && url.username.empty() && url.password.empty() &&
         url.host.has_value();
}

}  // namespace

app::Result<nlohmann::json> open_external_link(const nlohmann::json& args, const LinkOpener& opener) {
  if (!args.is_object()) return std::unexpected(app::new_app_error(kInvalidUrlCode, kNoLinkMessage));
  const auto found = args.find("url");
  if (found == args.end() || !found->is_string()) {
    return std::unexpected(app::new_app_error(kInvalidUrlCode, kNoLinkMessage));
  }
  // The string check above has to come first, because `get_ref` throws on a value of another type.
  const std::optional<Url> url = parse_url(found->get_ref<const std::string&>());
  if (!url) return std::unexpected(app::new_app_error(kInvalidUrlCode, kUnparsedLinkMessage));

  const bool mail = url->scheme == "mailto";
  if (mail) {
    if (!is_plain_mail_link(*url)) return std::unexpected(app::new_app_error(kInvalidUrlCode, kMailRulesMessage));
  } else if (!is_ordinary_web_link(*url)) {
    return std::unexpected(app::new_app_error(kInvalidUrlCode, kWebLinkRulesMessage));
  }

  // The parsed form, not the text as sent: what was checked is what opens.
  if (!opener(url->serialize())) {
    return std::unexpected(app::new_app_error(kOpenFailedCode, mail ? kMailFailedMessage : kBrowserFailedMessage));
  }
  return nlohmann::json(nullptr);
}

bool is_own_page(const Url& url) {
  // The whole host is compared, so a longer name that merely begins with the own host does not
  // match; port and path play no part.
  return url.scheme == kAppScheme || (url.host && url.host->serialize() == kAppHost);
}

bool decide_webview_permission(std::string_view page_address, PermissionKind kind) {
  if (kind != PermissionKind::Camera && kind != PermissionKind::Microphone) return false;
  const std::optional<Url> url = parse_url(page_address);
  return url && is_own_page(*url);
}

void OpenedCopies::queue(core::JsonBox record) {
  auto guard = entries.lock();
  if (!guard) return;
  (*guard)->push_back(std::move(record));
}

nlohmann::json copy_opened(OpenedCopies& copies) {
  auto guard = copies.entries.lock();
  // The empty case must leave here, since `front` on an empty deque is undefined.
  if (!guard || (*guard)->empty()) return nullptr;
  nlohmann::json oldest = std::move(*(*guard)->front());
  (*guard)->pop_front();
  return oldest;
}

}  // namespace kelvra::desktop
