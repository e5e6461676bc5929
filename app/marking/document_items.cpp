/*
 * Each coroutine makes one direct call on the context's document, with no co_await, and returns
 * what it gives; a step also carries the context's answer flag and the statement and condition in
 * force.
 */
#include "app/marking/document_items.h"

#include <utility>

namespace kelvra::app {

Task<Result<ItemOutcome>> accept_expression_item(MarkerContext& context, std::string expression) {
  co_return context.document.accept_expression(std::move(expression));
}

Task<Result<StepRecording>> append_working_step_and_read(MarkerContext& context, const ItemNaming& premise,
                                                         std::string conclusion, std::string relation) {
  co_return context.document.append_step(premise, std::move(conclusion), std::move(relation), context.answer,
                                         context.statement_in_force, context.condition_in_force);
}

}  // namespace kelvra::app
