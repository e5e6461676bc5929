#include "app/service/sequences_commands.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/foundation/sequences/review.h"
#include "app/json/sequences_item_json.h"
#include "app/service/investigation_computation.h"

namespace kelvra::app {

Task<CommandAnswer> review_sequence(ServiceHandle service, ReviewLoadRequest load, SequenceReviewRequest proposal,
                                    core::CancelFlag stop) {
  co_return co_await run_investigation_review(
      std::move(service), std::move(load), investigation_proposal_review(std::move(proposal), preview_sequence_review,
                                                                wire_write_sequence_review_answer_value),
      std::move(stop));
}

}  // namespace kelvra::app
