/*
 * Reads each page command's arguments and runs it against the notebook store, answering the
 * store's value or its error. Import steps, page reads and forgetting make one store call and do
 * not suspend. Finishing an import is the long path: receipt, permit, original, image work, then
 * the page. It enters the store three times and lets go in between, so the notebook can change
 * while the image is prepared.
 */
#include "app/commands/page_arms.h"

#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/page_command_json.h"
#include "app/pages/image_intake.h"
#include "app/service/computation.h"
#include "app/store/forget_notebook.h"
#include "app/store/page_imports.h"
#include "app/store/page_reads.h"
#include "app/store/receipts.h"
#include "core/json/codec_value.h"

namespace kelvra::app {

Task<CommandAnswer> page_import_arm(ServiceHandle service, std::string name, nlohmann::json args) {
  const PageImportArguments command = read_page_import_arguments(name, args);
  co_return with_store(
      *service, [&](NotebookStore& store) { return store_run_page_import_command(store.connection, command); });
}

Task<CommandAnswer> page_read_arm(ServiceHandle service, std::string name, nlohmann::json args) {
  const PageReadArguments command = read_page_read_arguments(name, args);
  co_return with_store_reading(
      *service, [&](NotebookStore& store) { return store_run_page_read_command(store.connection, command); });
}

Task<CommandAnswer> delete_page_arm(ServiceHandle service, std::string, nlohmann::json args) {
  const DeletePageArguments command = read_delete_page_arguments(args);
  auto forgotten =
      with_store(*service, [&](NotebookStore& store) { return store_forget_notebook(store.connection, command); });
  if (!forgotten) co_return std::unexpected(std::move(forgotten.error()));
  co_return core::write_json_value(*forgotten);
}

Task<CommandAnswer> finish_page_import_arm(ServiceHandle service, std::string name, nlohmann::json args) {
  // The receipt is looked up before the finish arguments are read, so a repeated command needs
  // neither the permit nor the staged original.
  auto replayed = with_store(*service, [&](NotebookStore& store) {
    return replay_command_receipt(store.connection, name, read_received_command(args));
  });
  if (!replayed) co_return std::unexpected(std::move(replayed.error()));
  if (*replayed) co_return std::move(**replayed);

  const FinishPageImportArguments finish = read_finish_page_import_arguments(args);
  // The permit comes before the load, so commands waiting in the queue hold no image bytes in
  // memory.
  auto permit = co_await wait_for_image_permit(*service);
  if (!permit) co_return std::unexpected(std::move(permit.error()));
  auto original =
      with_store(*service, [&](NotebookStore& store) { return store_load_finished_import(store.connection, finish); });
  if (!original) co_return std::unexpected(std::move(original.error()));

  // Named, not a temporary of the co_await expression: GCC 12 mishandles
  // class temporaries with captures there.
  auto prepare = [original = std::move(*original), permit = std::move(*permit)]() mutable {
    return prepare_page_image(std::move(original));
  };
  auto prepared = co_await run_service_job(*service, std::move(prepare));
  // Two failures are told apart: the outer result says the job gave no answer, the inner one
  // carries the intake's own refusal.
  if (!prepared) {
    co_return std::unexpected(
        new_app_error("image_invalid", "Image processing was interrupted. The original remains staged."));
  }
  if (!*prepared) co_return std::unexpected(std::move(prepared->error()));
  co_return with_store(*service, [&](NotebookStore& store) {
    // The last use of args, which the receipt and finish readers above needed whole, so only here
    // may it be moved from.
    return apply_finish_page_import(store, name, read_received_mutation(std::move(args)), std::move(**prepared));
  });
}

}  // namespace kelvra::app
