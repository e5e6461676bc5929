// What a cheap command costs end to end: `list_notebooks` on a store of 100
// notebooks, started as a task on the service's run time (one task thread),
// through the IPC wrapper (runtime slot, service handle, the reply's JSON
// text), the service entry, the runner's name match, the store guard and
// the store read, and back to the waiting caller.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "app/commands/service_entry.h"
#include "app/service/notebook_service.h"
#include "app/testing/temp_folder.h"
#include "desktop/notebook_runtime.h"
#include "desktop/service_commands.h"

namespace kelvra::app {
namespace {

constexpr int kNotebooks = 100;

void BM_list_notebooks_round_trip(benchmark::State& state) {
  testing::TempFolder folder;
  ServiceRunTime run_time(1, 2);
  auto built = build_notebook_service(folder.path(), EventSink(), run_time);
  if (!built) {
    state.SkipWithError(built.error().message.c_str());
    return;
  }
  ServiceHandle service = std::move(*built);
  for (int i = 0; i < kNotebooks; ++i) {
    auto created = run_time.run(run_service_command(
        service, "create_notebook",
        {{"commandId", "bench-" + std::to_string(i)}, {"title", "Notebook " + std::to_string(i)}}));
    if (!created) {
      state.SkipWithError(created.error().message.c_str());
      return;
    }
  }
  desktop::NotebookRuntime runtime;
  runtime.data_folder = folder.path();
  runtime.interface = "notebook";
  desktop::apply_runtime_start(runtime, Result<ServiceHandle>(std::move(service)));
  auto slot = std::make_shared<desktop::NotebookRuntimeSlot>(run_time, EventSink(), std::move(runtime));
  const nlohmann::json payload = nlohmann::json::object();
  for (auto _ : state) {
    auto reply = run_time.run(desktop::run_ipc_service_command(slot, "list_notebooks", payload));
    if (!reply) {
      state.SkipWithError("list_notebooks failed");
      return;
    }
    benchmark::DoNotOptimize(reply);
  }
  if (auto guard = desktop::lock_notebook_runtime(*slot)) (*guard)->service.reset();
}
BENCHMARK(BM_list_notebooks_round_trip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kelvra::app
