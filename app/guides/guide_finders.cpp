/*
 * Searches stored guide JSON and compares it with the open document, answering null or a plain
 * truth value where nothing fits. The pointers returned lead into the JSON passed in, so they are
 * valid only while it lives unchanged.
 */
#include "app/guides/guide_finders.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/json/member.h"

namespace kelvra::app {

namespace {

// The first element of the array whose member `key` equals `wanted` as a
// JSON value (numbers by value, an absent member counting as null).
const nlohmann::json* first_guide_element_with(const nlohmann::json& elements, std::string_view key,
                                               const nlohmann::json& wanted) {
  // Needed because iterating an object would visit its member values, and iterating a text or
  // number would visit that value itself.
  if (!elements.is_array()) return nullptr;
  for (const nlohmann::json& element : elements) {
    if (core::json_member_or_null(element, key) == wanted) return &element;
  }
  return nullptr;
}

}  // namespace

const nlohmann::json* guide_find_step_by_id(const nlohmann::json& steps, const nlohmann::json& step_id) {
  return first_guide_element_with(steps, "id", step_id);
}

const nlohmann::json* guide_find_case_by_id(const nlohmann::json& cases, const nlohmann::json& case_id) {
  return first_guide_element_with(cases, "id", case_id);
}

// If the chosen case has no label, null is compared, so a passed card without a label matches.
const nlohmann::json* guide_find_passed_case_by_label(const nlohmann::json& cards, const nlohmann::json& chosen) {
  if (!cards.is_array()) return nullptr;
  const nlohmann::json& label = core::json_member_or_null(chosen, "label");
  for (const nlohmann::json& card : cards) {
    const std::string* status = core::json_text_member(card, "status");
    if (status != nullptr && *status == "passed" && core::json_member_or_null(card, "label") == label) return &card;
  }
  return nullptr;
}

bool guide_document_differs(const std::optional<Document>& document, const nlohmann::json& value) {
  const std::string* document_id = core::json_text_member(value, "documentId");
  // The order matters: both null tests come before the dereferences on the right.
  return !document || document_id == nullptr || *document_id != document->id;
}

bool guide_document_holds_item(const std::optional<Document>& document, const nlohmann::json& value,
                               const ItemRef& reference) {
  // The first operand being true proves that a document is present, which the arrow access after
  // it relies on.
  return !guide_document_differs(document, value) && std::ranges::find(document->items, reference) != document->items.end();
}

}  // namespace kelvra::app
