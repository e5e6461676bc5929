#pragma once

// The shell's own synchronous commands that need nothing of the window:
// opening an outside link, the queue of copies opened from the command
// line, and the answer to a page's request for the camera or microphone.

#include <deque>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "app/errors.h"
#include "app/run_time/breakable_mutex.h"
#include "core/json/json_box.h"
#include "desktop/platform/web_host.h"
#include "desktop/url.h"

namespace kelvra::desktop {

// Hands an address to the desktop's default program for its scheme; false
// when the desktop refuses it (`WebHost::open_with_default_handler`).
using LinkOpener = std::function<bool(const std::string& address)>;

// `open_external_link` {url}: opens an ordinary http or https link, or a
// mail to one plain address, with the serialised form of the parsed URL.
// `args` is the command's argument value. Answers null.
app::Result<nlohmann::json> open_external_link(const nlohmann::json& args, const LinkOpener& opener);

// True when the URL belongs to the origin the front end is served from:
// the application's own scheme, or its host name as reached over http.
bool is_own_page(const Url& url);

// Grants the camera and the microphone to the application's own page on
// display and refuses everything else, including any address that does not
// parse.
bool decide_webview_permission(std::string_view page_address, PermissionKind kind);

// Copies opened from the command line, oldest first, each the record
// {id, name}, waiting for the front end to take them.
struct OpenedCopies {
  app::BreakableMutex<std::deque<core::JsonBox>> entries;

  // Appends a record; a broken queue drops it.
  void queue(core::JsonBox record);
};

// `copy_opened` {}: removes and answers the oldest queued record; null when
// the queue is empty or broken. Never fails.
nlohmann::json copy_opened(OpenedCopies& copies);

}  // namespace kelvra::desktop
