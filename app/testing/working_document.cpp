/*
 * Feeds text through accept_expression_item on the shared context and hands the accepted item back
 * as JSON, which item_ref_of can turn into an ItemRef.
 */
#include "app/testing/working_document.h"

#include <nlohmann/json.hpp>

#include "app/json/question_context_json.h"
#include "core/json/codec.h"
#include "core/json/codec_value.h"

namespace kelvra::app::testing {

nlohmann::json WorkingDocument::accept(std::string text) {
  auto outcome = run(accept_expression_item(context, std::move(text)));
  EXPECT_TRUE(outcome) << (outcome ? "" : outcome.error().message);
  if (!outcome) return nullptr;
  const auto* accepted = std::get_if<ItemAccepted>(&*outcome);
  // The streamed message is evaluated only when the check fails, so this get does not run after an
  // acceptance.
  EXPECT_NE(accepted, nullptr) << std::get<ItemNotAccepted>(*outcome).code;
  return accepted != nullptr ? core::write_json_value(accepted->item) : nlohmann::json(nullptr);
}

ItemRef item_ref_of(const nlohmann::json& reference) {
  auto read = core::read_json_value<ItemRef>(reference);
  return read ? std::move(*read) : ItemRef{};
}

void WorkingDocument::fill_document_to(std::size_t count) {
  // Counts on from the present size: with 3 items and a count of 5 it accepts y = 3 and y = 4, and
  // stops at the first refusal.
  for (std::size_t k = context.document.item_count(); k < count; ++k) {
    ASSERT_TRUE(accept("y = " + std::to_string(k)).is_object()) << k;
  }
}

}  // namespace kelvra::app::testing
