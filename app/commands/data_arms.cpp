/*
 * Adapts the data workspace's commands to the service and the store. The four reads share
 * read_data_record, which finds the notebook and then runs the read it was given within the same
 * store access. The review and the two preparations turn their arguments into a request and await
 * the service step, and the row listing runs as a domain computation with a fixed operation.
 * Errors are passed on as they come.
 */
#include "app/commands/data_arms.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/foundation/data/reads.h"
#include "app/json/command_arguments.h"
#include "app/json/data_request.h"
#include "app/json/domain_computation_request.h"
#include "app/json/item_request.h"
#include "app/json/review_load_request.h"
#include "app/service/data_commands.h"
#include "app/service/data_computation.h"
#include "app/service/domain_computations.h"
#include "app/service/notebook_service.h"
#include "app/store/domains/data.h"
#include "app/store/domains/data_imports.h"
#include "app/store/notebook_state.h"
#include "app/store/view_investigation.h"
#include "core/data/data_json.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// One data read of the store, once the notebook is found.
using DataRecordRead = Result<json> (*)(StoreConnection& connection, const std::string& notebook_id, const json& args);

// `args` is a reference into the calling arm's frame. It stays valid because each arm awaits this
// task before it returns; a task kept for later would outlive it. The checks run in order, so a
// missing `notebookId` is reported before an unknown notebook, and `read` runs only after both
// have passed.
Task<CommandAnswer> read_data_record(ServiceHandle service, const json& args, DataRecordRead read) {
  co_return with_store_reading(*service, [&](NotebookStore& store) -> Result<json> {
    auto notebook_id = require_text_field(args, "notebookId");
    if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
    // Only the notebook's existence matters here; the value read is dropped.
    if (auto notebook = store_read_notebook(store.connection, *notebook_id); !notebook) {
      return std::unexpected(std::move(notebook.error()));
    }
    return read(store.connection, *notebook_id, args);
  });
}

}  // namespace

Task<CommandAnswer> read_data_view_arm(ServiceHandle service, std::string, json args) {
  co_return co_await read_data_record(std::move(service), args,
                                      [](StoreConnection& connection, const std::string& notebook_id, const json&) {
                                        return store_read_data_view(connection, notebook_id);
                                      });
}

Task<CommandAnswer> read_data_import_arm(ServiceHandle service, std::string, json args) {
  co_return co_await read_data_record(
      std::move(service), args, [](StoreConnection& connection, const std::string&, const json& args) {
        return store_read_data_import(connection, read_data_import_read_arguments(args));
      });
}

Task<CommandAnswer> read_data_original_arm(ServiceHandle service, std::string, json args) {
  co_return co_await read_data_record(std::move(service), args,
                                      [](StoreConnection& connection, const std::string&, const json& args) {
                                        return store_read_data_original(connection, read_data_original_arguments(args));
                                      });
}

Task<CommandAnswer> read_data_cell_origin_arm(ServiceHandle service, std::string, json args) {
  co_return co_await read_data_record(
      std::move(service), args, [](StoreConnection& connection, const std::string&, const json& args) -> Result<json> {
        // The item's rows are loaded first, and the cell is then looked up in them, within one
        // store access. Each of the two steps can refuse, and its error is the answer.
        auto input = store_load_data_item_review(connection, read_review_load_request(args));
        if (!input) return std::unexpected(std::move(input.error()));
        auto cell = read_data_cell_origin(*input, read_data_request(args));
        if (!cell) return std::unexpected(std::move(cell.error()));
        return core::wire_write_data_cell_value(*cell);
      });
}

Task<CommandAnswer> review_data_arm(ServiceHandle service, std::string, json args) {
  // `args` is moved into the request, so nothing may read it after this call.
  co_return co_await review_data(std::move(service), read_data_review_request(std::move(args)));
}

Task<CommandAnswer> prepare_trial_data_arm(ServiceHandle service, std::string, json args) {
  co_return co_await prepare_trial_data(std::move(service), read_trial_data_request(std::move(args)));
}

Task<CommandAnswer> prepare_empirical_probability_arm(ServiceHandle service, std::string, json args) {
  co_return co_await prepare_empirical_probability(std::move(service), read_empirical_probability_request(args));
}

Task<CommandAnswer> read_data_rows_arm(ServiceHandle service, std::string, json args) {
  // Null is made an empty object first, so a call without arguments passes the check below and is
  // judged as a request with no members.
  if (args.is_null()) args = json::object();
  // This check has to come before the assignment below: setting a member by key on a JSON array,
  // text or number throws instead of giving an error answer.
  if (!args.is_object()) co_return std::unexpected(invalid_request_error("Send the data request as an object."));
  // Set before the request is read, so it replaces any operation the caller sent: {"operation":
  // "x"} is read as "data_rows".
  args["operation"] = "data_rows";
  DomainComputationRequest request = read_domain_computation_request(std::move(args), kDataOperationMember.reads);
  // The request was read with this member's own `reads`, so the same member has to run it.
  co_return co_await run_domain_computation(std::move(service), kDataOperationMember, std::move(request));
}

}  // namespace kelvra::app
