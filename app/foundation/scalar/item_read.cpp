/*
 * Decodes the stored item and its optional context, then picks one of three outcomes for the
 * "capability" member it adds: a historical-premise diagnostic, the item's workspace, or a
 * solution under assumptions. Input that does not decode fails the whole call, while an evaluation
 * that fails still gives a successful answer whose capability is "unavailable".
 */
#include "app/foundation/scalar/item_read.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/json/errors_json.h"
#include "app/json/math_document_json.h"
#include "app/json/math_json.h"
#include "app/scalar_items/evaluation.h"
#include "app/scalar_items/workspace.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

json unavailable_capability(const AppError& error) {
  return json{{"status", "unavailable"},
              {"result", nullptr},
              {"diagnostic", json{{"code", error.code}, {"message", error.message}}}};
}

}  // namespace

Result<nlohmann::json> scalar_item_read_answer(nlohmann::json read) {
  const json* item_value = core::json_member(read, "item");
  if (item_value == nullptr) return std::unexpected(invalid_data_error());
  auto item = core::read_json_value<Item>(*item_value);
  if (!item) return std::unexpected(invalid_data_error());

  std::optional<Context> context;
  // An absent context and a null one both leave the optional empty; any other value must decode,
  // even when the premise check below would settle the answer.
  if (const json* context_value = core::json_member(read, "context");
      context_value != nullptr && !context_value->is_null()) {
    auto read_context = core::read_json_value<Context>(*context_value);
    if (!read_context) return std::unexpected(invalid_data_error());
    context = std::move(*read_context);
  }

  json capability;
  // Only a literal JSON false takes this branch, so a missing or null member counts as current. It
  // comes first, so stale premises are neither decoded nor evaluated.
  if (const json* current = core::json_member(read, "dependenciesCurrent"); current != nullptr && *current == false) {
    capability = unavailable_capability(
        new_app_error("historical_premise",
                      "A premise belongs to an earlier or removed item. Its saved evidence remains available in Working."));
  } else if (!context || context->assumptions.empty()) {
    capability = core::write_json_value(scalar_item_workspace(*item, context ? &*context : nullptr));
  } else {
    // The list is required only here, once the context names at least one assumption; the other
    // branches ignore it, even if malformed.
    const json* assumptions_value = core::json_member(read, "assumptions");
    if (assumptions_value == nullptr) return std::unexpected(invalid_data_error());
    auto assumptions = core::read_json_value<std::vector<Item>>(*assumptions_value);
    if (!assumptions) return std::unexpected(invalid_data_error());
    std::uint64_t counter = 0;
    auto solution =
        prepare_constrained_scalar_evaluation(*item, *context, StateItems(std::move(*assumptions)), counter);
    capability = solution ? json{{"status", "ready"},
                                 {"result", wire_write_equation_solution_value(*solution)},
                                 {"diagnostic", nullptr}}
                          : unavailable_capability(solution.error());
  }
  // Added last, because the member pointers above point into this same object.
  read["capability"] = std::move(capability);
  return read;
}

}  // namespace kelvra::app
