#include "app/foundation/integers/review.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/foundation/integers/copied_values.h"
#include "app/foundation/integers/investigations.h"
#include "app/foundation/integers/sources.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/group_links/references.h"
#include "app/json/command_arguments.h"
#include "app/store/ids.h"
#include "core/json/member.h"
#include "core/text/replace.h"
#include "core/text/trim.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

constexpr std::string_view kDefaultIntegerInvestigationName = "Numbers";

// The replaced version with what the review reuses of it.
struct ReplacedInteger {
  const Item* item = nullptr;
  const IntegerContext* context = nullptr;
  IntegerSpecification specification;
};

bool present_and_not_null(const json* member) { return member != nullptr && !member->is_null(); }

Result<std::optional<ReplacedInteger>> read_replaced_integer(const MathDocumentState& workspace, const json& request) {
  const json* replace = core::json_member(request, "replaceItem");
  if (!present_and_not_null(replace)) return std::optional<ReplacedInteger>{};
  auto item = find_document_item(workspace, json{{"item", *replace}});
  if (!item) return std::unexpected(std::move(item.error()));
  if (!workspace.document || !refs_contain(**item, workspace.document->items)) {
    return std::unexpected(new_app_error("stale_item", "Review the current Numbers item."));
  }
  auto context = find_integer_item_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto specification = read_integer_item_specification(**item);
  if (!specification) return std::unexpected(std::move(specification.error()));
  return ReplacedInteger{*item, *context, std::move(*specification)};
}

Result<std::optional<ScopeRef>> read_integer_shared_group(const MathDocumentState& workspace, const json& request) {
  const json* member = core::json_member(request, "scopeRef");
  if (!present_and_not_null(member)) return std::optional<ScopeRef>{};
  auto group = read_scope_ref_value(*member);
  if (!group) return std::unexpected(std::move(group.error()));
  if (!workspace.document ||
      std::ranges::find(workspace.document->algebra_scopes, *group) == workspace.document->algebra_scopes.end()) {
    return std::unexpected(new_app_error("stale_scope", "Select the current shared group."));
  }
  if (auto resolved = resolve_algebra_group_ref(workspace, json{{"scope", *member}}); !resolved) {
    return std::unexpected(std::move(resolved.error()));
  }
  return std::optional<ScopeRef>(std::move(*group));
}

// Rows typed as text: one a line or comma, "name = value", or a bare value
// named after its place among the non-empty pieces.
std::vector<json> integer_rows_from_text(std::string text) {
  for (const std::string_view environment :
       {"\\begin{aligned}", "\\end{aligned}", "\\begin{gathered}", "\\end{gathered}"}) {
    core::replace_every(text, environment, "");
  }
  core::replace_every(text, "\\\\", "\n");
  core::replace_every(text, "&", "");
  std::vector<json> rows;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find_first_of("\n,", start), text.size());
    const std::string piece = core::trimmed_utf8(std::string_view(text).substr(start, end - start));
    start = end + 1;
    if (piece.empty()) continue;
    const std::size_t equals = piece.find('=');
    if (equals == std::string::npos) {
      rows.push_back(json{{"name", "n" + std::to_string(rows.size() + 1)}, {"value", piece}});
    } else {
      rows.push_back(json{{"name", core::trimmed_utf8(std::string_view(piece).substr(0, equals))},
                          {"value", core::trimmed_utf8(std::string_view(piece).substr(equals + 1))}});
    }
  }
  return rows;
}

// The input of the replaced investigation a row keeps: by its `id` when that
// is a text, by its name when it has no `id` at all.
const NamedInput* retained_integer_input(const std::optional<ReplacedInteger>& replaced, const json& row,
                                         const std::string& name) {
  if (!replaced) return nullptr;
  const json* id = core::json_member(row, "id");
  for (const NamedInput& input : replaced->specification.inputs) {
    if (id == nullptr ? input.name == name : id->is_string() && input.id == id->get_ref<const std::string&>()) {
      return &input;
    }
  }
  return nullptr;
}

Result<ValueBinding> read_integer_row_binding(const MathDocumentState& workspace, const json& row, const json& request,
                                              const std::optional<ScopeRef>& group) {
  if (const std::string* symbol = core::json_text_member(row, "scalarSymbolId")) {
    if (!group) return std::unexpected(invalid_request_error("Select the shared group for this binding."));
    auto scope = resolve_algebra_group_ref(workspace, json{{"scope", core::json_member_or_null(request, "scopeRef")}});
    if (!scope) return std::unexpected(std::move(scope.error()));
    auto context = find_algebra_group_context(workspace, **scope);
    if (!context) return std::unexpected(std::move(context.error()));
    if (std::ranges::find((*context)->symbols, *symbol, &ContextSymbol::id) == (*context)->symbols.end()) {
      return std::unexpected(invalid_request_error("Select a symbol from this shared group."));
    }
    return ValueBinding(binding::Scalar{*symbol});
  }
  auto value = read_integer_input_value(core::json_member_or_null(row, "value"));
  if (!value) return std::unexpected(std::move(value.error()));
  return ValueBinding(binding::Local{std::move(*value)});
}

// One row as the investigation's input and the context's binding.
Result<void> bind_integer_row(const MathDocumentState& workspace, const json& request, const json& row,
                              const std::optional<ReplacedInteger>& replaced, const std::optional<ScopeRef>& group,
                              const std::optional<CopiedIntegerValue>& copied, IntegerReview& review) {
  auto name = require_text_field(row, "name");
  if (!name) return std::unexpected(std::move(name.error()));
  const NamedInput* retained = retained_integer_input(replaced, row, *name);
  if (retained == nullptr && present_and_not_null(core::json_member(row, "id"))) {
    return std::unexpected(invalid_request_error("Retain a declared input identity or omit it for a new input."));
  }
  auto binding = read_integer_row_binding(workspace, row, request, group);
  if (!binding) return std::unexpected(std::move(binding.error()));

  InputBinding bound{retained != nullptr ? retained->id : new_uuid_text(), std::move(*binding), {}, std::nullopt};
  if (replaced) {
    const auto& earlier = replaced->context->bindings;
    const auto same = std::ranges::find(earlier, bound.input_id, &InputBinding::input_id);
    if (same != earlier.end() && same->binding == bound.binding) {
      bound.sources = same->sources;
      bound.copied_from = same->copied_from;
    }
  }
  if (copied) bound.copied_from = copied->record;
  review.specification.inputs.push_back(NamedInput{bound.input_id, std::move(*name)});
  review.context.bindings.push_back(std::move(bound));
  return {};
}

}  // namespace

Result<IntegerReview> integers_review_item(const MathDocumentState& workspace, const nlohmann::json& request) {
  const std::string* text = core::json_text_member(request, "text");
  if (text != nullptr && text->size() > kIntegerReviewTextMaxBytes) {
    return std::unexpected(invalid_request_error("Keep a Numbers review within 32 KiB."));
  }
  auto replaced = read_replaced_integer(workspace, request);
  if (!replaced) return std::unexpected(std::move(replaced.error()));
  auto group = read_integer_shared_group(workspace, request);
  if (!group) return std::unexpected(std::move(group.error()));

  std::vector<json> rows;
  if (const json* inputs = core::json_member(request, "inputs")) {
    if (!inputs->is_array()) return std::unexpected(invalid_request_error("Supply named input rows."));
    rows.assign(inputs->begin(), inputs->end());
  } else {
    rows = integer_rows_from_text(text != nullptr ? *text : std::string());
  }
  std::optional<CopiedIntegerValue> copied;
  if (const json* source = core::json_member(request, "sourceValue"); present_and_not_null(source)) {
    auto copy = copy_integer_from_calculation(workspace, *source);
    if (!copy) return std::unexpected(std::move(copy.error()));
    if (rows.size() != 1) {
      return std::unexpected(invalid_request_error("Copy one selected value into one named input."));
    }
    if (rows[0].is_object()) rows[0]["value"] = copy->value;
    copied = std::move(*copy);
  }
  if (rows.empty() || rows.size() > kIntegerInputsMax) {
    return std::unexpected(invalid_request_error("Supply one to sixteen named inputs."));
  }

  IntegerReview review;
  review.text = text != nullptr ? *text : std::string();
  const std::string* name = core::json_text_member(request, "name");
  review.specification.kind = kIntegerInvestigationKind;
  review.specification.name =
      core::trimmed_utf8(name != nullptr ? std::string_view(*name) : kDefaultIntegerInvestigationName);
  review.context.id = new_uuid_text();
  review.context.notebook_id = workspace.notebook_id;
  if (*replaced) {
    review.context.scope_id = (*replaced)->context->scope_id;
    review.context.parent_id = (*replaced)->context->id;
  } else {
    review.context.scope_id = new_uuid_text();
  }
  review.context.profile = integer_profile_value();
  review.context.scalar_scope = *group;
  for (const json& row : rows) {
    if (auto bound = bind_integer_row(workspace, request, row, *replaced, *group, copied, review); !bound) {
      return std::unexpected(std::move(bound.error()));
    }
  }
  if (auto valid = validate_integer_specification(review.specification); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  return review;
}

Result<nlohmann::json> preview_integer_review(const MathDocumentState& workspace, const nlohmann::json& request) {
  const json current_document = workspace.document ? json(workspace.document->id) : json(nullptr);
  if (const json* base = core::json_member(request, "baseDocumentId"); base != nullptr && *base != current_document) {
    return std::unexpected(new_app_error("stale_document", "Review the current notebook."));
  }
  auto review = integers_review_item(workspace, request);
  if (!review) return std::unexpected(std::move(review.error()));
  core::ComputationBudget budget = core::start_computation_budget();
  auto values = resolve_integer_input_values(workspace, review->context, budget);
  if (!values) return std::unexpected(std::move(values.error()));
  return core::json_object_of("authoredText", review->text, "baseDocumentId", current_document, "baseDraftId",
                              workspace.current_draft.id, "context", wire_write_integer_context_value(review->context),
                              "notation", integer_inputs_latex(review->specification, review->context), "specification",
                              wire_write_integer_specification_value(review->specification), "values", json(*values));
}

}  // namespace kelvra::app
