/*
 * Builds the application's configuration from compile definitions and literals, and stops the
 * build when a setting is absent or the version is malformed or disagrees with the version header.
 * The finished constant is copied into one mutable object for the run, which readers reach by
 * reference and start-up may give another identifier. The updater's part is turned into JSON on
 * request, through a small record type that owns its strings.
 */
#include "desktop/app_config.h"

#include <string>
#include <vector>

#include "core/json/codec.h"
#include "desktop/version.h"

// The build settings arrive as compile definitions of this file alone.
#ifndef KELVRA_APP_IDENTIFIER
#error "KELVRA_APP_IDENTIFIER must be defined by the build"
#endif
#ifndef KELVRA_PROJECT_VERSION
#error "KELVRA_PROJECT_VERSION must be defined by the build"
#endif
#ifndef KELVRA_UPDATE_ORIGIN
#error "KELVRA_UPDATE_ORIGIN must be defined by the build"
#endif
#ifndef KELVRA_UPDATER_PUBKEY
#error "KELVRA_UPDATER_PUBKEY must be defined by the build"
#endif

namespace kelvra::desktop {

namespace {

// Three dot-separated decimal numbers without leading zeros: the updater
// compares versions as semantic versions and cannot read anything else.
constexpr bool is_plain_semantic_version(std::string_view text) {
  // Works piece by piece between dots. "1.20.3" yields three pieces and passes; "1.02.3" fails on
  // the leading zero, and "1.2." on the empty piece after the last dot. A lone "0" is allowed, so
  // "0.1.0" passes.
  int parts = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('.', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    if (part.empty() || (part.size() > 1 && part[0] == '0')) return false;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
    }
    ++parts;
    // This test comes before `start` moves on, so a final dot still gets its empty piece examined.
    if (end == text.size()) break;
    start = end + 1;
  }
  return parts == 3;
}

constexpr std::string_view kProjectVersion = KELVRA_PROJECT_VERSION;
// Both sides are string views, so the characters are compared, at compile time.
static_assert(kProjectVersion == kApplicationVersion,
              "the project version in CMakeLists.txt and kApplicationVersion must agree");
static_assert(is_plain_semantic_version(kProjectVersion));

// The origin under which the webview reaches the shell's IPC endpoint over
// plain http, next to the ipc: scheme.
#define KELVRA_IPC_SOURCES "'self' ipc: http://ipc.localhost"
// The development server of the front end.
#define KELVRA_DEV_SERVER "127.0.0.1:4317"

// Adjacent literals join into one string, so each piece but the last must end in "; " or two
// directives would run together.
constexpr std::string_view kProductionPolicy =
    "default-src 'self'; "
    "script-src 'self'; "
    "style-src 'self' 'unsafe-inline'; "
    "font-src 'self' data:; "
    "img-src 'self' data: blob:; "
    "connect-src " KELVRA_IPC_SOURCES "; "
    "media-src 'self' blob:";

// Keeps the directives in the same order as the production policy, because the test compares the
// two position by position. The development server is reached over http and, for its socket, over
// ws.
constexpr std::string_view kDevelopmentPolicy =
    "default-src 'self'; "
    "script-src 'self' 'unsafe-inline'; "
    "style-src 'self' 'unsafe-inline'; "
    "font-src 'self' data:; "
    "img-src 'self' data: blob:; "
    "connect-src " KELVRA_IPC_SOURCES " http://" KELVRA_DEV_SERVER " ws://" KELVRA_DEV_SERVER "; "
    "media-src 'self' blob:";

// The initialisers must follow the order in which the members are declared. The update origin has
// to be a string literal, since it is joined to the path after it at compile time. The views point
// at literals, which live as long as the program.
constexpr AppConfig kBuiltConfig{
    .product_name = "Kelvra",
    .executable_name = "kelvra",
    .version = kProjectVersion,
    .identifier = KELVRA_APP_IDENTIFIER,
    .main_window =
        {
            .label = "main",
            .entry_page = "index.html",
            .title = "Kelvra",
            .width = 1280,
            .height = 832,
            .min_width = 420,
            .min_height = 640,
            .resizable = true,
            .maximizable = true,
            .minimizable = true,
            .closable = true,
            .decorated = true,
            .visible = true,
            .focused = true,
            .centered = false,
            .fullscreen = false,
            .maximized = false,
            .always_on_top = false,
            .native_drag_drop = false,
            .zoom_hotkeys = false,
            .private_browsing = false,
        },
    .production_policy = kProductionPolicy,
    .development_policy = kDevelopmentPolicy,
    .development_url = "http://" KELVRA_DEV_SERVER "/",
    .updater =
        {
            .endpoint = KELVRA_UPDATE_ORIGIN "/v1/updates/{{target}}/{{arch}}",
            .pubkey = KELVRA_UPDATER_PUBKEY,
        },
    .package =
        {
            .name = "Kelvra",
            .version = kProjectVersion,
            .package_name = "kelvra-desktop",
        },
};

#undef KELVRA_IPC_SOURCES
#undef KELVRA_DEV_SERVER

// The run's configuration starts as the build's; only start-up replaces a
// value of it, before anything else reads it.
constinit AppConfig g_run_config = kBuiltConfig;

// The updater's settings as it reads them.
struct UpdaterJson {
  // A list because the updater reads an array, although one endpoint is put in it.
  std::vector<std::string> endpoints;
  std::string pubkey;
};

const core::JsonRecord<UpdaterJson>& json_record(core::JsonType<UpdaterJson>) {
  // Built at the first call and reused after; the language makes that first construction of a
  // local static thread-safe.
  static const core::JsonRecord<UpdaterJson> record(
      "UpdaterJson", core::JsonUnknownKeys::Skip,
      {core::json_field<&UpdaterJson::endpoints>("endpoints"), core::json_field<&UpdaterJson::pubkey>("pubkey")});
  return record;
}

}  // namespace

core::JsonBox AppConfig::updater_json() const {
  // The views are copied into strings because the record owns its text. The {{target}} and
  // {{arch}} marks pass through unfilled. Each call writes a new box.
  return core::write_json_box(UpdaterJson{{std::string(updater.endpoint)}, std::string(updater.pubkey)});
}

// The reference names the run's one object, so a holder sees an identifier replaced later.
const AppConfig& app_config() { return g_run_config; }

// Stores the view without copying the characters and takes no lock, so it must not run while
// another thread reads the configuration.
void replace_app_identifier(std::string_view identifier) { g_run_config.identifier = identifier; }

}  // namespace kelvra::desktop
