#include "app/service/carry_task.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/account/account_files.h"
#include "app/account/carry_marks.h"
#include "app/diagnostics.h"
#include "app/providers/carry_upload.h"
#include "app/service/relay.h"
#include "app/store/notebook_store.h"
#include "app/store/sql.h"

namespace kelvra::app {

namespace {

namespace fs = std::filesystem;

void remove_carry_question(const fs::path& folder) { ::unlink(resolve_app_file(folder, kCarryQuestionFile).c_str()); }

void send_failed(NotebookService& service, const AppError& error) {
  service.events(nlohmann::json{{"kind", "carry"}, {"stage", "failed"}, {"code", error.code}});
}

// What the store looked like to the service before the snapshot: the slot
// (its generation) and how many commits its store had made. A carry-up that
// finds either moved at its set-aside has sent a store that is no longer
// the one here.
struct StoreCommits {
  std::uint64_t generation = 0;
  std::optional<std::uint64_t> commits;
  bool operator==(const StoreCommits&) const = default;
};

StoreCommits store_commits_of(StoreSlot& slot) {
  StoreCommits seen{slot.generation, std::nullopt};
  if (slot.store) seen.commits = store_commit_count(slot.store->connection);
  return seen;
}

Result<StoreCommits> read_store_commits(NotebookService& service) {
  auto slot = service.store.lock();
  if (!slot) return std::unexpected(new_app_error("storage_unavailable", "The notebook store is unavailable."));
  return store_commits_of(**slot);
}

// Under the store lock, held throughout so that no command works on the
// store while its files move: the commit check, the closing of the slot's
// store when it is this folder's, and the mark.
Result<void> set_store_aside(NotebookService& service, const fs::path& folder, const StoreCommits& before,
                             const nlohmann::json& summary) {
  auto slot = service.store.lock();
  if (!slot) return std::unexpected(new_app_error("storage_unavailable", "The notebook store is unavailable."));
  StoreSlot& state = **slot;
  if (store_commits_of(state) != before) return std::unexpected(new_app_error(kCarryErrorCode, kCarryStoreChanged));
  if (state.store && same_folder(state.folder, folder)) close_slot_store(service, state);
  return mark_store_carried(folder, summary);
}

// The readings of the folder grouped by notebook, numbers ascending.
std::map<std::string, std::vector<std::int64_t>> reading_groups(const fs::path& folder) {
  std::map<std::string, std::vector<std::int64_t>> groups;
  for (const auto& [number, notebook] : load_readings_file(folder)) groups[notebook].push_back(number);
  return groups;
}

}  // namespace

Task<void> run_carry_up(ServiceHandle service) {
  NotebookService& carrying = *service;
  const auto folder = current_account_folder(carrying.account);
  if (!folder) co_return;
  const fs::path store = *folder / kNotebookDatabaseFileName;

  // A store brought into the account before the account existed is carried
  // up only once the student says so; one without notebooks needs no
  // question.
  if (has_carry_question(folder) && file_exists(store)) {
    const std::int64_t notebooks = count_store_notebooks(store).value_or(0);
    if (notebooks >= 1) {
      carrying.events(nlohmann::json{{"kind", "carry"}, {"stage", "ask"}, {"notebooks", notebooks}});
      co_return;
    }
    remove_carry_question(*folder);
  }

  carrying.events(nlohmann::json{{"kind", "carry"}, {"stage", "sending"}});
  const auto before = read_store_commits(carrying);
  if (!before) {
    send_failed(carrying, before.error());
    co_return;
  }
  nlohmann::json summary;
  if (!file_exists(store)) {
    summary = nlohmann::json{{"at", unix_time_now()}, {"notebooks", 0}, {"photographs", 0}};
  } else {
    auto carried = co_await carry_up_store(*folder, store, carrying.account, carrying.account_client, carrying.blocking,
                                           carrying.carry_pace);
    if (!carried) {
      write_failure_diagnostic("the store was not carried up", carried.error());
      send_failed(carrying, carried.error());
      // The flag stays up meanwhile: the next try waits for a later command.
      co_await sleep_for(carrying.carry_pace.failure_hold);
      co_return;
    }
    summary = std::move(*carried);
  }

  if (auto aside = set_store_aside(carrying, *folder, *before, summary); !aside) {
    send_failed(carrying, aside.error());
    co_return;
  }

  // The service learns which readings belong to which notebook; whatever it
  // answers, the next group follows. The store is carried up now, so each
  // group goes to the service the way the runner sends any command of a
  // carried store.
  for (auto& [notebook, numbers] : reading_groups(*folder)) {
    purge_kept_store_once(*service);
    start_events_follower(service);
    nlohmann::json args{{"notebookId", notebook}, {"requests", std::move(numbers)}};
    (void)co_await relay_notebook_command(service, "account_link_readings", std::move(args));
  }
  const auto notebooks = summary.find("notebooks");
  carrying.events(nlohmann::json{{"kind", "carried"},
                                 {"notebooks", notebooks == summary.end() ? nlohmann::json(nullptr) : *notebooks}});
}

}  // namespace kelvra::app
