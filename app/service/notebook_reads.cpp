/*
 * Both operations follow one path: skip the work when an analysis is already there, otherwise
 * compute it on the blocking side and save it under a store lock taken afresh. They differ in how
 * a failed computation comes back: as the call's error in one, inside the view in the other.
 */
#include "app/service/notebook_reads.h"

#include <utility>

#include "app/service/computation.h"
#include "app/store/math_revisions.h"
#include "app/store/result_lookups.h"

namespace kelvra::app {

Task<Result<StoredMathResult>> evaluate_and_save_math_result(ServiceHandle service, MathRevision revision) {
  auto stored = with_store(*service, [&](NotebookStore& store) {
    return store_read_math_result(store.connection, revision.id);
  });
  if (!stored) co_return std::unexpected(std::move(stored.error()));
  // The outer check covers a failed read; the inner one finds whether a row existed, and an empty
  // optional falls through to the computation.
  if (*stored) co_return std::move(**stored);

  auto analyze = [revision] { return analyze_math_revision(revision); };
  auto analysis = co_await run_blocking_computation(*service, std::move(analyze));
  if (!analysis) co_return std::unexpected(std::move(analysis.error()));
  auto saved = with_store(*service, [&](NotebookStore& store) {
    return store_save_math_result(store.connection, revision.id, analysis->result, analysis->evaluation);
  });
  if (!saved) co_return std::unexpected(std::move(saved.error()));
  co_return std::move(*analysis);
}

Task<Result<OpenNotebookView>> complete_view_math_result(ServiceHandle service, OpenNotebookView view) {
  if (view.result || !view.math_revision) co_return std::move(view);
  auto analyze = [revision = *view.math_revision] { return analyze_math_revision(revision); };
  auto analysis = co_await run_blocking_computation(*service, std::move(analyze));
  if (!analysis) {
    view.computation_diagnostic = std::move(analysis.error());
    co_return std::move(view);
  }
  auto saved = with_store(*service, [&](NotebookStore& store) {
    return store_save_math_result(store.connection, view.math_revision->id, analysis->result, analysis->evaluation);
  });
  if (!saved) co_return std::unexpected(std::move(saved.error()));
  // Moved only after the save, which reads both parts through the lambda's reference.
  view.result = std::move(analysis->result);
  view.evaluation = std::move(analysis->evaluation);
  co_return std::move(view);
}

}  // namespace kelvra::app
