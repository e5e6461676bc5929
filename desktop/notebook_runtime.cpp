#include "desktop/notebook_runtime.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/errors_json.h"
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

nlohmann::json startup_status_value(const NotebookRuntime& runtime, const EnvironmentLookup& environment) {
  nlohmann::json languages = nlohmann::json::array();
  for (auto& name : preferred_languages(environment)) languages.push_back(std::move(name));
  return {
      {"debug", false},
      {"error", runtime.failure ? app::wire_write_app_error_value(*runtime.failure) : nlohmann::json(nullptr)},
      {"interface", runtime.interface},
      {"languages", std::move(languages)},
      {"platform", kPlatformName},
      {"startedAtMs", runtime.started_at_ms ? nlohmann::json(std::max<std::int64_t>(*runtime.started_at_ms, 0))
                                            : nlohmann::json(nullptr)},
      {"status", runtime_status_name(runtime_status(runtime))},
      {"storePath", runtime.data_folder
                        ? nlohmann::json(core::utf8_lossy((*runtime.data_folder / kNotebookStoreFileName).string()))
                        : nlohmann::json(nullptr)},
  };
}

nlohmann::json startup_status_value(const NotebookRuntime& runtime) {
  return startup_status_value(runtime, process_environment());
}

}  // namespace kelvra::desktop
