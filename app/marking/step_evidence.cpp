/*
 * Puts a relation already decided into the working's document, and prepares the factors of a zero
 * product for later case checks. Failures of the calls themselves travel up as errors, while a
 * line that yields no factors gives an empty optional, so marking goes on without cases.
 */
#include "app/marking/step_evidence.h"

#include <utility>
#include <variant>
#include <vector>

#include "app/marking/cases_and_roots.h"
#include "app/marking/document_items.h"
#include "app/reading/written_lines.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

Task<Result<ItemRef>> record_step_evidence(const StepEvidenceRequest& request) {
  const ItemNaming premise = item_naming_of(request.premise);
  auto recorded = co_await append_working_step_and_read(request.context, premise, request.conclusion, request.relation);
  if (!recorded) co_return std::unexpected(std::move(recorded.error()));
  if (const auto* refused = std::get_if<RefusedStep>(&*recorded)) {
    // A full document is no inconsistency: the caller marks its line too long.
    if (refused->error.code == kDocumentLimitCode) co_return std::unexpected(refused->error);
    co_return std::unexpected(
        marking_inconsistent_error(request.line_index, request.line, request.asked, refused->error.code));
  }
  const RecordedStep& step = std::get<RecordedStep>(*recorded);
  // The outcomes are compared as text: asked "established" but recorded "refuted" ends in an
  // error, never in a conclusion item.
  if (step.outcome != request.asked) {
    co_return std::unexpected(
        marking_inconsistent_error(request.line_index, request.line, request.asked, step.outcome));
  }
  co_return step.conclusion;
}

Task<Result<std::optional<FactorItems>>> save_factor_items(MarkerContext& context, std::string expression,
                                                           std::uint64_t line_index, std::uint64_t thread_index,
                                                           const ItemRef& source) {
  const std::vector<std::string> factors = read_zero_product_factors(expression);
  if (factors.empty()) co_return std::optional<FactorItems>();
  const std::size_t items = context.document.item_count();
  // Tested before subtracting because the counts are unsigned: two items past the limit must give
  // room 0, not a wrapped huge number.
  const std::size_t room = items > kMarkerItemLimit ? 0 : kMarkerItemLimit - items;
  // The working's document never holds more than its limit of items.
  if (factors.size() > room) co_return std::optional<FactorItems>();

  FactorItems saved;
  for (const std::string& factor : factors) {
    auto accepted = co_await accept_expression_item(context, factor + "=0");
    if (!accepted) co_return std::unexpected(std::move(accepted.error()));
    // A factor not accepted is skipped without an error, so positions in saved.factors can differ
    // from those in factors; case indexes taken later refer to the saved list.
    if (const auto* item = std::get_if<ItemAccepted>(&*accepted)) saved.factors.push_back(item->item);
  }
  if (saved.factors.empty()) co_return std::optional<FactorItems>();
  saved.source = source;
  saved.line_index = line_index;
  // May name a thread not opened yet: settle_new_statement passes the index its next thread will
  // get.
  saved.thread_index = thread_index;
  co_return std::optional<FactorItems>(std::move(saved));
}

}  // namespace kelvra::app
