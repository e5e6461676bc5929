/*
 * Turns an item's stored meaning into a scalar item, or into the refusal that explains why it
 * cannot be read. A reading already kept with the meaning is used first; otherwise the JSON is
 * checked for its family and then its payload is read. The equation question has a shorter path
 * that looks at two payload members and falls back to the full reading when they do not settle it.
 */
#include "app/scalar_items/item_meaning.h"

#include <memory>
#include <utility>
#include <variant>

#include "app/scalar_items/context_inputs.h"
#include "core/json/member_lookups.h"
#include "core/value_json/meaning_json.h"

namespace kelvra::app {

Result<core::ScalarItem> read_scalar_item_meaning(const Item& item) {
  if (item.meaning && item.meaning->kept_scalar()) return *item.meaning->kept_scalar();
  return read_scalar_meaning(item.meaning ? &**item.meaning : nullptr);
}

Result<std::shared_ptr<const core::ScalarItem>> share_scalar_item_meaning(const Item& item) {
  // Hands out the kept reading itself, where the function above copies it.
  if (item.meaning && item.meaning->kept_scalar()) return item.meaning->kept_scalar();
  auto read = read_scalar_meaning(item.meaning ? &**item.meaning : nullptr);
  if (!read) return std::unexpected(std::move(read.error()));
  return std::make_shared<const core::ScalarItem>(std::move(*read));
}

// A null `meaning` stands for an item without one. The checks run from absent meaning to family to
// payload, so a payload is judged just when its family matches.
Result<core::ScalarItem> read_scalar_meaning(const nlohmann::json* meaning) {
  if (meaning == nullptr) {
    return std::unexpected(new_app_error("interpretation_needed", "This item needs an interpretation."));
  }
  // Exact JSON equality: an extra key or another version is another reader's.
  const nlohmann::json* family = core::json_member(*meaning, "family");
  if (family == nullptr || !core::json_strictly_equal(*family, scalar_meaning_family())) {
    return std::unexpected(family_unavailable_error());
  }
  const nlohmann::json* payload = core::json_member(*meaning, "payload");
  if (payload == nullptr) return std::unexpected(invalid_data_error());
  auto read = core::wire_read_scalar_item_value(*payload);
  if (!read) return std::unexpected(invalid_data_error());
  return std::move(*read);
}

bool scalar_item_is_equation(const core::ScalarItem& item) {
  const auto* relation = std::get_if<core::item::Relation>(&item);
  return relation != nullptr && relation->op == "eq";
}

Result<bool> scalar_meaning_is_equation(const Item& item) {
  if (item.meaning && item.meaning->kept_scalar()) return scalar_item_is_equation(*item.meaning->kept_scalar());
  if (item.meaning) {
    const nlohmann::json* family = item.meaning->family();
    const nlohmann::json* payload = core::json_member(*item.meaning, "payload");
    // This shortcut can answer only true, and does so without reading the two sides. Everything
    // else, such as `x < 3`, a bare expression or a foreign family, goes on to the full reading,
    // which supplies false or the proper refusal.
    if (family != nullptr && core::json_strictly_equal(*family, scalar_meaning_family()) && payload != nullptr) {
      const std::string* kind = core::json_text_member(*payload, "kind");
      const std::string* op = core::json_text_member(*payload, "operator");
      if (kind != nullptr && *kind == "relation" && op != nullptr && *op == "eq") return true;
    }
  }
  auto meaning = read_scalar_item_meaning(item);
  if (!meaning) return std::unexpected(std::move(meaning.error()));
  return scalar_item_is_equation(*meaning);
}

}  // namespace kelvra::app
