#pragma once

// The application's configuration. Every value is fixed when the program is
// built; nothing here is read from a file or the environment at run time,
// except that a build made for the tests may run as the notebook build
// (desktop/test_identifier.h). The identifier, the update service's origin
// and the update signing key are build settings (CMake cache entries), so a
// test or private build can change them without touching the code.

#include <string_view>

#include "core/json/json_box.h"

namespace kelvra::desktop {

// The one window the program opens, as the host creates it.
struct WindowSettings {
  std::string_view label;
  // The embedded page the window shows first.
  std::string_view entry_page;
  std::string_view title;
  // Inner sizes in logical pixels. There is no maximum size, and no fixed
  // position: the system places the window.
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool resizable = false;
  bool maximizable = false;
  bool minimizable = false;
  bool closable = false;
  bool decorated = false;
  bool visible = false;
  bool focused = false;
  bool centered = false;
  bool fullscreen = false;
  bool maximized = false;
  bool always_on_top = false;
  // When off, the shell leaves drags over the window alone and the page
  // receives the standard drag-and-drop events itself.
  bool native_drag_drop = false;
  bool zoom_hotkeys = false;
  bool private_browsing = false;
};

// What the updater is built from.
struct UpdaterSettings {
  // The service origin followed by "/v1/updates/{{target}}/{{arch}}"; the
  // updater fills in the operating system and the processor architecture.
  std::string_view endpoint;
  // Base64 text of a minisign public-key file.
  std::string_view pubkey;
};

struct PackageInfo {
  std::string_view name;
  std::string_view version;
  std::string_view package_name;
};

struct AppConfig {
  std::string_view product_name;
  std::string_view executable_name;
  // Compared by the updater; a semantic version.
  std::string_view version;
  std::string_view identifier;
  WindowSettings main_window;
  // The content security policy of every build that serves the embedded
  // front end.
  std::string_view production_policy;
  // The policy used only while the front end comes from the development
  // server; the shipped program never uses it.
  std::string_view development_policy;
  std::string_view development_url;
  UpdaterSettings updater;
  PackageInfo package;

  // The policy sent with every HTML response.
  std::string_view policy_in_effect(bool development_mode) const {
    return development_mode ? development_policy : production_policy;
  }

  // The updater's settings as the JSON object the updater reads:
  // {"endpoints": [endpoint], "pubkey": key}.
  core::JsonBox updater_json() const;
};

// The configuration of this run: the build's, with the identifier that
// start-up settled on.
const AppConfig& app_config();

// Gives this run another identifier. Start-up calls it once on the main
// thread, before the folders are chosen and the window or the service
// exist; the text must live as long as the program.
void replace_app_identifier(std::string_view identifier);

}  // namespace kelvra::desktop
