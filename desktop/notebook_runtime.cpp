#include "desktop/notebook_runtime.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/json/errors_json.h"
#include "core/json/codec.h"
#include "core/text/utf8.h"

namespace kelvra::desktop {

namespace {

// The locale variables that name the language of messages, strongest first:
// LC_ALL overrides every category, LC_MESSAGES the messages, LANG is the
// default for all of them.
constexpr std::string_view kLocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

bool is_language_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// "pt_PT.UTF-8@euro" → "pt-PT"; none for the portable locales and for
// anything that is not a plain language name (a locale given as a path).
std::optional<std::string> language_name(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return std::nullopt;
  std::string name(locale);
  std::replace(name.begin(), name.end(), '_', '-');
  if (!std::all_of(name.begin(), name.end(), is_language_name_char)) return std::nullopt;
  return name;
}

void add_language(std::vector<std::string>& languages, std::string_view locale) {
  auto name = language_name(locale);
  if (name && std::find(languages.begin(), languages.end(), *name) == languages.end()) {
    languages.push_back(std::move(*name));
  }
}

// The start-up status answer; each absent member is written as null.
struct StartupStatus {
  bool debug = false;
  std::optional<app::AppError> error;
  std::string interface;
  std::vector<std::string> languages;
  std::string platform;
  std::optional<std::int64_t> started_at_ms;
  std::string status;
  std::optional<std::string> store_path;
};

const core::JsonRecord<StartupStatus>& json_record(core::JsonType<StartupStatus>) {
  using core::json_field;
  using S = StartupStatus;
  static const core::JsonRecord<S> record(
      "StartupStatus", core::JsonUnknownKeys::Skip,
      {json_field<&S::debug>("debug"), json_field<&S::error>("error"), json_field<&S::interface>("interface"),
       json_field<&S::languages>("languages"), json_field<&S::platform>("platform"),
       json_field<&S::started_at_ms>("startedAtMs"), json_field<&S::status>("status"),
       json_field<&S::store_path>("storePath")});
  return record;
}

}  // namespace

RuntimeStatus runtime_status(const NotebookRuntime& runtime) {
  if (runtime.service) return RuntimeStatus::Ready;
  return runtime.opening ? RuntimeStatus::Opening : RuntimeStatus::Blocked;
}

std::string_view runtime_status_name(RuntimeStatus status) {
  switch (status) {
    case RuntimeStatus::Ready:
      return "ready";
    case RuntimeStatus::Opening:
      return "opening";
    case RuntimeStatus::Blocked:
      return "blocked";
  }
  return "blocked";
}

app::AppError runtime_unavailable_error() {
  return app::new_app_error("storage_unavailable", "The notebook runtime is unavailable.");
}

app::Result<app::BreakableMutex<NotebookRuntime>::Guard> lock_notebook_runtime(NotebookRuntimeSlot& slot) {
  auto guard = slot.runtime.lock();
  if (!guard) return std::unexpected(runtime_unavailable_error());
  return std::move(*guard);
}

app::Result<app::ServiceHandle> runtime_service_handle(const NotebookRuntime& runtime) {
  if (runtime.service) return runtime.service;
  if (!runtime.failure)
    return std::unexpected(app::new_app_error("storage_opening", "The notebook store is still opening."));
  return std::unexpected(*runtime.failure);
}

app::Result<app::ServiceHandle> slot_service_handle(NotebookRuntimeSlot& slot) {
  auto runtime = lock_notebook_runtime(slot);
  if (!runtime) return std::unexpected(std::move(runtime.error()));
  return runtime_service_handle(**runtime);
}

void apply_runtime_start(NotebookRuntime& runtime, app::Result<app::ServiceHandle> outcome) {
  runtime.opening = false;
  if (outcome) {
    runtime.service = std::move(*outcome);
    runtime.failure.reset();
  } else {
    runtime.failure = std::move(outcome.error());
  }
}

app::Result<app::ServiceHandle> start_notebook_runtime(std::optional<std::filesystem::path> data_folder,
                                                       app::EventSink events, app::ServiceRunTime& run_time) {
  if (!data_folder) {
    return std::unexpected(app::new_app_error("storage_unavailable", "The application data folder is unavailable."));
  }
  return app::build_notebook_service(*data_folder, std::move(events), run_time);
}

std::vector<std::string> preferred_languages(const EnvironmentLookup& environment) {
  std::vector<std::string> languages;
  if (auto list = environment("LANGUAGE")) {
    std::string_view rest = *list;
    while (true) {
      const auto colon = rest.find(':');
      add_language(languages, rest.substr(0, colon));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (std::string_view variable : kLocaleVariables) {
    auto locale = environment(variable);
    // An empty variable counts as unset, so the next one decides.
    if (!locale || locale->empty()) continue;
    add_language(languages, *locale);
    break;
  }
  return languages;
}

core::JsonBox startup_status_value(const NotebookRuntime& runtime, const EnvironmentLookup& environment) {
  StartupStatus status{.debug = false,
                       .error = runtime.failure,
                       .interface = runtime.interface,
                       .languages = preferred_languages(environment),
                       .platform = std::string(kPlatformName),
                       .started_at_ms = std::nullopt,
                       .status = std::string(runtime_status_name(runtime_status(runtime))),
                       .store_path = std::nullopt};
  if (runtime.started_at_ms) status.started_at_ms = std::max<std::int64_t>(*runtime.started_at_ms, 0);
  if (runtime.data_folder) {
    status.store_path = core::utf8_lossy((*runtime.data_folder / kNotebookStoreFileName).string());
  }
  return core::write_json_box(status);
}

core::JsonBox startup_status_value(const NotebookRuntime& runtime) {
  return startup_status_value(runtime, process_environment());
}

}  // namespace kelvra::desktop
