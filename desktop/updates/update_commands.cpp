#include "desktop/updates/update_commands.h"

#include <cstdio>
#include <utility>

#include "app/providers/service_settings.h"
#include "app/providers/provider_http_client.h"
#include "app/providers/provider_transport.h"
#include "app/providers/test_provider_origin.h"
#include "app/run_time/background_task.h"
#include "desktop/app_config.h"
#include "desktop/updates/update_install.h"
#include "desktop/version.h"

namespace kelvra::desktop {

namespace {

constexpr long kNoContent = 204;
constexpr long kOk = 200;
constexpr std::string_view kNull = "null";

std::string written(const UpdateOffer& offer) { return core::write_json_text(offer).value_or(std::string(kNull)); }
std::string written(const UpdateStatus& status) { return core::write_json_text(status).value_or(std::string(kNull)); }

std::string held_offer(UpdateService& service) {
  auto state = service.updates.state.lock();
  if (!state || !(*state)->offer) return std::string(kNull);
  return written(*(*state)->offer);
}

// The manifest's newer release; none for nothing newer or a failed check.
app::Task<std::optional<UpdateRelease>> ask_for_release(const UpdaterRegistration& registration) {
  app::ProviderHttpRequest request;
  request.url = registration.manifest_url;
  request.method = app::HttpMethod::Get;
  request.headers.push_back({std::string(app::kServiceVersionHeader), std::string(app::kServiceClientVersion)});
  app::ProviderRequestRace race(co_await boost::asio::this_coro::executor, std::stop_token(),
                                std::chrono::steady_clock::now() + kUpdateCheckTimeout);
  auto exchange = co_await registration.client->start(std::move(request), race.token());
  if (!exchange) co_return std::nullopt;
  auto head = co_await exchange->head();
  if (!head || head->status == kNoContent || head->status != kOk) co_return std::nullopt;
  auto body = co_await app::read_provider_body(*exchange, kMaxUpdateManifestBytes);
  if (!body) co_return std::nullopt;
  co_return read_update_manifest(*body, kApplicationVersion, registration.allow_plain_loopback).release;
}

void log_install_failure(std::string_view text) {
  std::fprintf(stderr, "kelvra: the update could not be put in place: %.*s\n", static_cast<int>(text.size()),
               text.data());
}

app::Result<std::string> install_failed(UpdateService& service, std::string_view text) {
  log_install_failure(text);
  if (auto state = service.updates.state.lock()) fail_update_install(**state);
  return std::unexpected(update_install_failed_error());
}

}  // namespace

UpdaterRegistration updater_registration(const AppConfig& config, const app::EnvironmentLookup& environment,
                                         std::optional<std::filesystem::path> cache_folder) {
  UpdaterRegistration registration;
  registration.manifest_url = update_manifest_url(config.updater.endpoint);
  registration.key_setting = std::string(config.updater.pubkey);
  registration.cache_folder = std::move(cache_folder);
  registration.program = running_program_path();
  app::ProviderHttpClientOptions options;
  if (const auto origin = app::test_provider_origin(environment)) {
    registration.manifest_url = app::endpoint_at_origin(registration.manifest_url, *origin);
    registration.allow_plain_loopback = true;
    options.allow_plain_loopback = true;
  }
  if (app::test_provider_origin_allowed()) {
    if (auto key = environment(kTestUpdaterKeyVariable); key && !key->empty()) registration.key_setting = *key;
  }
  registration.client = app::build_provider_http_client(options);
  return registration;
}

std::optional<MinisignPublicKey> build_updater_key(const UpdaterRegistration& registration) {
  return read_minisign_public_key_setting(registration.key_setting);
}

app::Task<app::Result<std::string>> update_check(UpdateServiceHandle service) {
  if (!service->registration) co_return std::string(kNull);
  const UpdaterRegistration& registration = *service->registration;
  // A program the user cannot replace is its package manager's to update.
  if (!registration.program || !program_folder_writable(registration.program->parent_path())) {
    co_return std::string(kNull);
  }
  std::optional<UpdateRelease> release;
  if (registration.client && build_updater_key(registration)) release = co_await ask_for_release(registration);
  if (!release) {
    if (service->updates.state.is_broken()) co_return std::unexpected(update_unavailable_error());
    co_return held_offer(*service);
  }
  UpdateOffer offer;
  {
    auto state = service->updates.state.lock();
    if (!state) co_return std::unexpected(update_unavailable_error());
    offer = record_update_offer(**state, *release);
  }
  if (registration.cache_folder) {
    if (auto folder = update_cache_folder(*registration.cache_folder)) remove_other_update_files(*folder, offer.version);
  }
  co_return written(offer);
}

app::Task<void> download_update_package(UpdateServiceHandle service, UpdateRelease release, std::uint64_t generation) {
  const UpdaterRegistration& registration = *service->registration;
  UpdateDownloadOutcome outcome = update_download_failure(kUpdateWhyNetwork);
  const auto key = build_updater_key(registration);
  auto folder = registration.cache_folder ? update_cache_folder(*registration.cache_folder)
                                          : app::Result<std::filesystem::path>(std::unexpect, update_missing_error());
  if (!key) {
    outcome.why = kUpdateWhySignature;
  } else if (folder) {
    UpdateDownloadRequest request;
    request.client = registration.client;
    request.release = std::move(release);
    request.folder = *folder;
    request.key = *key;
    request.stall_timeout = registration.stall_timeout;
    request.progress = [&service, generation](std::uint64_t received, std::optional<std::uint64_t> total) {
      if (auto state = service->updates.state.lock()) note_update_progress(**state, generation, received, total);
    };
    outcome = co_await fetch_update_package(std::move(request));
  }
  bool taken = false;
  if (auto state = service->updates.state.lock()) taken = finish_update_download(**state, generation, outcome);
  if (!taken && outcome.package) {
    std::error_code ignored;
    std::filesystem::remove(*outcome.package, ignored);
  }
}

app::Result<std::string> update_fetch(const UpdateServiceHandle& service, app::ServiceRunTime& run_time) {
  UpdateFetchStart start;
  {
    auto state = service->updates.state.lock();
    if (!state) return std::unexpected(update_unavailable_error());
    auto begun = begin_update_fetch(**state);
    if (!begun) return std::unexpected(std::move(begun.error()));
    start = std::move(*begun);
    if (start.release && !service->registration) {
      // Only a registered updater records a release; without one there is
      // nothing to download it with.
      (*state)->status.stage = UpdateStage::Found;
      return std::unexpected(update_missing_error());
    }
  }
  if (start.release) {
    const std::uint64_t generation = start.generation;
    app::spawn_background_task(
        run_time, download_update_package(service, std::move(*start.release), generation),
        "kelvra: the update download stopped", [service, generation] {
          if (auto state = service->updates.state.lock()) {
            (void)finish_update_download(**state, generation, update_download_failure(kUpdateWhyNetwork));
          }
        });
  }
  return written(start.status);
}

app::Result<std::string> update_status(UpdateService& service) {
  UpdateStatus status;
  {
    auto state = service.updates.state.lock();
    if (!state) return std::unexpected(update_unavailable_error());
    status = (*state)->status;
  }
  status.installed = std::string(kApplicationVersion);
  return written(status);
}

app::Result<std::string> update_apply(UpdateService& service, const UpdateRestartHooks& hooks) {
  UpdateApplyStart start;
  {
    auto state = service.updates.state.lock();
    if (!state) return std::unexpected(update_unavailable_error());
    auto begun = begin_update_apply(**state);
    if (!begun) return std::unexpected(std::move(begun.error()));
    start = std::move(*begun);
  }
  if (!service.registration || !service.registration->program) {
    return install_failed(service, "the running program cannot be found");
  }
  const std::filesystem::path program = *service.registration->program;
  const std::filesystem::path folder = program.parent_path();
  // The package sat on disk since its download: it is checked again.
  const auto key = build_updater_key(*service.registration);
  if (!key || !update_package_verified(start.package, *key, start.release)) {
    return install_failed(service, "the package no longer passes its check");
  }
  if (auto unpacked = unpack_update_package(start.package, folder, start.release.version); !unpacked) {
    return install_failed(service, unpacked.error());
  }
  if (hooks.stop_service) hooks.stop_service();
  const std::string failure = exec_program(program);
  remove_next_program_folder(folder);
  if (hooks.reopen_service) hooks.reopen_service();
  return install_failed(service, failure);
}

}  // namespace kelvra::desktop
