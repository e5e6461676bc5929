#include "desktop/notebook_runtime.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/errors_json.h"
#include "app/testing/temp_folder.h"

namespace kelvra::desktop::notebook_runtime_test {
namespace {

using nlohmann::json;

EnvironmentLookup environment_of(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(std::string(name));
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

app::AppError stored_failure() {
  app::AppError failure = app::new_app_error("storage_locked", "Another Kelvra window has the notebooks open.");
  failure.transport = app::TransportDetails{app::TransportPhase::Connect, app::TransportIoKind::TimedOut, 110};
  failure.until = 1700000000000;
  return failure;
}

TEST(PreferredLanguagesTest, FollowTheLocaleVariablesInTheirOrderOfPrecedence) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> variables;
    std::vector<std::string> languages;
  };
  const Case cases[] = {
      {"nothing set", {}, {}},
      {"codeset and modifier dropped", {{"LANG", "pt_PT.UTF-8@euro"}}, {"pt-PT"}},
      {"portable locales name no language", {{"LC_ALL", "C.UTF-8"}, {"LANG", "POSIX"}}, {}},
      {"LC_ALL overrides the others", {{"LC_ALL", "de_DE"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "es_ES"}}, {"de-DE"}},
      {"LC_MESSAGES overrides LANG", {{"LC_MESSAGES", "fr_FR.UTF-8"}, {"LANG", "es_ES.UTF-8"}}, {"fr-FR"}},
      {"an empty variable counts as unset", {{"LC_ALL", ""}, {"LANG", "es_ES"}}, {"es-ES"}},
      {"LANGUAGE comes first, in its order",
       {{"LANGUAGE", "pt_BR:pt::en"}, {"LANG", "en_GB.UTF-8"}},
       {"pt-BR", "pt", "en", "en-GB"}},
      {"repeats are left out", {{"LANGUAGE", "pt_PT:pt_PT.UTF-8:pt"}, {"LANG", "pt_PT.UTF-8"}}, {"pt-PT", "pt"}},
      {"a path or a name that is not text is no language name",
       {{"LANGUAGE", "/usr/lib/locale/x:d\xFF"}, {"LANG", "it_IT"}},
       {"it-IT"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(preferred_languages(environment_of(c.variables)), c.languages) << c.what;
  }
}

TEST(NotebookRuntimeTest, ServiceHandleFollowsTheStartOutcomes) {
  app::testing::TempFolder folder;
  app::ServiceRunTime run_time;
  NotebookRuntime runtime;

  auto opening = runtime_service_handle(runtime);
  ASSERT_FALSE(opening);
  EXPECT_EQ(opening.error(), app::new_app_error("storage_opening", "The notebook store is still opening."));

  apply_runtime_start(runtime, std::unexpected(app::new_app_error("storage_unavailable", "first")));
  apply_runtime_start(runtime, std::unexpected(stored_failure()));
  EXPECT_FALSE(runtime.opening);
  // The later failure replaces the earlier one and is answered whole.
  EXPECT_EQ(runtime_service_handle(runtime).error(), stored_failure());

  auto no_folder = start_notebook_runtime(std::nullopt, app::EventSink(), run_time);
  ASSERT_FALSE(no_folder);
  EXPECT_EQ(no_folder.error(),
            app::new_app_error("storage_unavailable", "The application data folder is unavailable."));

  runtime.opening = true;
  apply_runtime_start(runtime, start_notebook_runtime(folder.path(), app::EventSink(), run_time));
  ASSERT_TRUE(runtime.service);
  EXPECT_FALSE(runtime.failure);
  EXPECT_FALSE(runtime.opening);
  auto handle = runtime_service_handle(runtime);
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->get(), runtime.service.get());
  EXPECT_EQ(runtime.service.use_count(), 2);
}

TEST(NotebookRuntimeTest, BrokenSlotRefusesEveryHandle) {
  app::ServiceRunTime run_time;
  NotebookRuntime runtime;
  apply_runtime_start(runtime, std::unexpected(stored_failure()));
  NotebookRuntimeSlot slot(run_time, app::EventSink(), std::move(runtime));
  EXPECT_EQ(slot_service_handle(slot).error(), stored_failure());
  slot.runtime.mark_broken();
  EXPECT_EQ(slot_service_handle(slot).error(),
            app::new_app_error("storage_unavailable", "The notebook runtime is unavailable."));
}

TEST(StartupStatusTest, DescribesEachStateWithSortedKeys) {
  const auto environment = environment_of({{"LANG", "pt_PT.UTF-8"}});
  NotebookRuntime runtime;
  runtime.interface = "notebook";

  // Opening before any outcome, without a data folder or a start time.
  EXPECT_EQ(startup_status_value(runtime, environment)->dump(),
            R"({"debug":false,"error":null,"interface":"notebook","languages":["pt-PT"],"platform":"linux",)"
            R"("startedAtMs":null,"status":"opening","storePath":null})");

  apply_runtime_start(runtime, std::unexpected(stored_failure()));
  runtime.started_at_ms = 1234;
  json blocked = startup_status_value(runtime, environment_of({}));
  EXPECT_EQ(blocked["status"], "blocked");
  EXPECT_EQ(blocked["error"], app::wire_write_app_error_value(stored_failure()));
  EXPECT_TRUE(blocked["startedAtMs"].is_number_integer());
  EXPECT_EQ(blocked["startedAtMs"], 1234);
  EXPECT_EQ(blocked["languages"], json::array());

  // A retry under way keeps the previous failure visible.
  runtime.opening = true;
  runtime.data_folder = std::filesystem::path("/data/k\xFFlvra");
  json retrying = startup_status_value(runtime, environment);
  EXPECT_EQ(retrying["status"], "opening");
  EXPECT_EQ(retrying["error"]["code"], "storage_locked");
  // A folder name that is not UTF-8 is written with replacement characters.
  EXPECT_EQ(retrying["storePath"], "/data/k\xEF\xBF\xBDlvra/notebooks.sqlite3");

  app::testing::TempFolder folder;
  app::ServiceRunTime run_time;
  runtime.data_folder = folder.path();
  apply_runtime_start(runtime, start_notebook_runtime(folder.path(), app::EventSink(), run_time));
  json ready = startup_status_value(runtime, environment);
  EXPECT_EQ(ready["status"], "ready");
  EXPECT_TRUE(ready["error"].is_null());
  EXPECT_EQ(ready["storePath"], (folder.path() / "notebooks.sqlite3").string());
}

}  // namespace
}  // namespace kelvra::desktop::notebook_runtime_test
