#pragma once

// The four update commands over the shell's `Updates`: `update_check` (a
// task: it waits for the update service), and `update_fetch`,
// `update_status` and `update_apply`, answered at once. The updater's
// settings are registered by the setup step of the release build only; in
// any other build `update_check` answers null and the other three work on
// the empty state.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/environment.h"
#include "app/errors.h"
#include "app/run_time/run_time.h"
#include "desktop/updates/minisign.h"
#include "desktop/updates/update_download.h"
#include "desktop/updates/update_state.h"

namespace kelvra::app {
class ProviderHttpClient;
}

namespace kelvra::desktop {

struct AppConfig;

// How long a check may wait for the manifest.
inline constexpr std::chrono::milliseconds kUpdateCheckTimeout{30'000};
// The variable a build for the tests reads in place of the build's key.
inline constexpr std::string_view kTestUpdaterKeyVariable = "KELVRA_TEST_UPDATER_KEY";

// What the updater is built from.
struct UpdaterRegistration {
  // The manifest's address, target and architecture filled in.
  std::string manifest_url;
  // The key setting: a minisign public-key file in base64.
  std::string key_setting;
  bool allow_plain_loopback = false;
  // The cache folder; packages go into its `updates/`.
  std::optional<std::filesystem::path> cache_folder;
  // The program a restart starts, and whose folder an update replaces it in.
  std::optional<std::filesystem::path> program;
  std::shared_ptr<app::ProviderHttpClient> client;
  std::chrono::milliseconds stall_timeout = kUpdateStallTimeout;
};

// The registration of this run: the configuration's endpoint and key, and
// in a build for the tests the test origin and key from the environment.
UpdaterRegistration updater_registration(const AppConfig& config, const app::EnvironmentLookup& environment,
                                         std::optional<std::filesystem::path> cache_folder);

// Builds the updater: its key. None when the key setting is not a key.
std::optional<MinisignPublicKey> build_updater_key(const UpdaterRegistration& registration);

// The shell's update state with the registration the setup step made (none
// outside the release build).
struct UpdateService {
  Updates updates;
  std::optional<UpdaterRegistration> registration;
};
using UpdateServiceHandle = std::shared_ptr<UpdateService>;

// The answers, as JSON text.
app::Task<app::Result<std::string>> update_check(UpdateServiceHandle service);
app::Result<std::string> update_fetch(const UpdateServiceHandle& service, app::ServiceRunTime& run_time);
app::Result<std::string> update_status(UpdateService& service);

// What `update_apply` asks of the shell around the restart.
struct UpdateRestartHooks {
  // Stops the notebook service as a released exit does.
  std::function<void()> stop_service;
  // Starts it again when the restart failed.
  std::function<void()> reopen_service;
};

// Verifies the package again, unpacks it beside the program, stops the
// service and starts the program again; answers only when that failed.
app::Result<std::string> update_apply(UpdateService& service, const UpdateRestartHooks& hooks);

// The download task the fetch starts (exposed for the tests, which await it).
app::Task<void> download_update_package(UpdateServiceHandle service, UpdateRelease release, std::uint64_t generation);

}  // namespace kelvra::desktop
