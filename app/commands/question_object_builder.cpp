#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/questions/question_context.h"
#include "app/store/question_context_store.h"

namespace kelvra::app {

// The store checks a question inside its transaction with the builders of
// every domain's facts, which stand above it.
Result<std::optional<nlohmann::json>> build_question_object(QuestionRecords records, const QuestionContext& context) {
  return assemble_question_object(std::move(records), context);
}

}  // namespace kelvra::app
