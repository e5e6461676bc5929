/*
 * Turns a request for a new or replaced integer item into a checked proposal: a specification
 * naming the inputs and a context version binding them. The replaced item and the group are
 * resolved first; then rows come from explicit inputs or from text, one copied value may fill a
 * single row, and the rows are bound in turn. An input and its binding share one id and the same
 * index in their lists. The first failure ends the review with its error. The preview runs the
 * same review, then resolves values and notation before moving the parts into its answer.
 */
#include "app/foundation/integers/review.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/document/ids.h"
#include "app/foundation/integers/copied_values.h"
#include "app/foundation/integers/investigations.h"
#include "app/foundation/integers/sources.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/group_links/references.h"
#include "app/json/command_arguments.h"
#include "core/json/member.h"
#include "core/text/replace.h"
#include "core/text/trim.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

constexpr std::string_view kDefaultIntegerInvestigationName = "Numbers";

// The replaced version with what the review reuses of it.
struct ReplacedInteger {
  // Both pointers are borrowed, so the state they point into must outlive this record. The
  // specification is held by value.
  const Item* item = nullptr;
  const IntegerContext* context = nullptr;
  IntegerSpecification specification;
};

// An absent or null reference gives an empty optional, which the rest of the review takes as a new
// item. That is a success, not a refusal.
Result<std::optional<ReplacedInteger>> read_replaced_integer(const MathDocumentState& workspace,
                                                             const IntegerReviewRequest& request) {
  if (!core::json_given_not_null(request.replace_item)) return std::optional<ReplacedInteger>{};
  auto item = find_referenced_item(workspace, request.replace_item->value);
  if (!item) return std::unexpected(std::move(item.error()));
  // A version can still be stored after the document has stopped listing it. Replacing it would
  // branch from an outdated item, so the exact reference must be in the document.
  if (!workspace.document || !refs_contain(**item, workspace.document->items)) {
    return std::unexpected(new_app_error("stale_item", "Review the current Numbers item."));
  }
  auto context = find_integer_item_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto specification = read_integer_item_specification(**item);
  if (!specification) return std::unexpected(std::move(specification.error()));
  return ReplacedInteger{*item, *context, std::move(*specification)};
}

// The group a scope reference names, as the group lookup reads it.
Result<std::optional<ScopeRef>> read_integer_shared_group(const MathDocumentState& workspace,
                                                          const IntegerReviewRequest& request) {
  if (!core::json_given_not_null(request.scope_ref)) return std::optional<ScopeRef>{};
  if (!request.scope_ref->value) return std::unexpected(invalid_data_error());
  const ScopeRef& group = *request.scope_ref->value;
  // The whole reference is compared, scope and version: with S@1 listed, a request naming S@0 is
  // stale.
  if (!workspace.document ||
      std::ranges::find(workspace.document->connected_scopes, group) == workspace.document->connected_scopes.end()) {
    return std::unexpected(new_app_error("stale_scope", "Select the current shared group."));
  }
  // The lookup serves here as a check, so a group that cannot be resolved is refused even when no
  // row links to it. The result is the reference itself, which the context records.
  if (auto resolved = resolve_connected_group_ref(workspace, connected_group_naming_of(group)); !resolved) {
    return std::unexpected(std::move(resolved.error()));
  }
  return std::optional<ScopeRef>(group);
}

// Rows typed as text: one a line or comma, "name = value", or a bare value
// named after its place among the non-empty pieces.
std::vector<IntegerInputRow> integer_rows_from_text(std::string text) {
  for (const std::string_view environment :
       {"\\begin{aligned}", "\\end{aligned}", "\\begin{gathered}", "\\end{gathered}"}) {
    core::replace_every(text, environment, "");
  }
  // A LaTeX row break becomes a line break and the alignment marks vanish, so "a &= 12\\b &= 18"
  // splits into "a = 12" and "b = 18" like plain text.
  core::replace_every(text, "\\\\", "\n");
  core::replace_every(text, "&", "");
  std::vector<IntegerInputRow> rows;
  std::size_t start = 0;
  // The bound includes text.size() so that the last piece, which has no separator after it, is
  // read too. Then start becomes size + 1 and the loop ends. Empty text gives one empty piece and
  // so no rows.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find_first_of("\n,", start), text.size());
    const std::string piece = core::trimmed_utf8(std::string_view(text).substr(start, end - start));
    start = end + 1;
    if (piece.empty()) continue;
    // The first equals sign splits the piece; a later one stays in the value and is left to the
    // value reader.
    const std::size_t equals = piece.find('=');
    if (equals == std::string::npos) {
      // The number counts the named rows before it as well: "a=3, 7" gives a and n2, not n1.
      rows.push_back(IntegerInputRow{"n" + std::to_string(rows.size() + 1), std::nullopt, std::nullopt, nlohmann::json(piece)});
    } else {
      rows.push_back(IntegerInputRow{core::trimmed_utf8(std::string_view(piece).substr(0, equals)), std::nullopt,
                                     std::nullopt, nlohmann::json(core::trimmed_utf8(std::string_view(piece).substr(equals + 1)))});
    }
  }
  return rows;
}

// The input of the replaced investigation a row keeps: by its `id` when that
// is a text, by its name when it has no `id` at all.
const NamedInput* retained_integer_input(const std::optional<ReplacedInteger>& replaced, const IntegerInputRow& row,
                                         const std::string& name) {
  if (!replaced) return nullptr;
  for (const NamedInput& input : replaced->specification.inputs) {
    // A row with a null id matches nothing, even if its name equals an earlier input's name, and
    // so becomes a new input.
    if (!row.id ? input.name == name : row.id->value && input.id == *row.id->value) return &input;
  }
  return nullptr;
}

Result<ValueBinding> read_integer_row_binding(const MathDocumentState& workspace, const IntegerInputRow& row,
                                              const std::optional<ScopeRef>& group) {
  // A symbol takes precedence over a typed value: when a row has both, the value is not read at
  // all.
  if (const auto& symbol = row.scalar_symbol_id) {
    if (!group) return std::unexpected(invalid_request_error("Select the shared group for this binding."));
    auto scope = resolve_connected_group_ref(workspace, connected_group_naming_of(*group));
    if (!scope) return std::unexpected(std::move(scope.error()));
    auto context = find_connected_group_context(workspace, **scope);
    if (!context) return std::unexpected(std::move(context.error()));
    if (std::ranges::find((*context)->symbols, *symbol, &ContextSymbol::id) == (*context)->symbols.end()) {
      return std::unexpected(invalid_request_error("Select a symbol from this shared group."));
    }
    return ValueBinding(binding::Scalar{*symbol});
  }
  // A row without a value is accepted here and gives a local binding that holds none, so an input
  // can be declared before it is filled.
  auto value = read_integer_input_value(row.value);
  if (!value) return std::unexpected(std::move(value.error()));
  return ValueBinding(binding::Local{std::move(*value)});
}

// One row as the investigation's input and the context's binding.
Result<void> bind_integer_row(const MathDocumentState& workspace, const IntegerInputRow& row,
                              const std::optional<ReplacedInteger>& replaced, const std::optional<ScopeRef>& group,
                              const std::optional<CopiedIntegerOrigin>& copied, IntegerReview& review) {
  if (!row.name) return std::unexpected(missing_argument_error("name"));
  const std::string& name = *row.name;
  const NamedInput* retained = retained_integer_input(replaced, row, name);
  // A text id that matches no earlier input is refused instead of being replaced by a fresh one,
  // since the caller meant to keep an identity. A null id passes.
  if (retained == nullptr && core::json_given_not_null(row.id)) {
    return std::unexpected(invalid_request_error("Retain a declared input identity or omit it for a new input."));
  }
  auto binding = read_integer_row_binding(workspace, row, group);
  if (!binding) return std::unexpected(std::move(binding.error()));

  InputBinding bound{retained != nullptr ? retained->id : new_uuid_text(), std::move(*binding), {}, std::nullopt};
  if (replaced) {
    const auto& earlier = replaced->context->bindings;
    const auto same = std::ranges::find(earlier, bound.input_id, &InputBinding::input_id);
    // The comparison uses the binding as read, not as typed: "003" against a stored 3 is unchanged
    // and keeps its sources and copy record. Changing 4 to 6 keeps the id but starts with neither.
    if (same != earlier.end() && same->binding == bound.binding) {
      bound.sources = same->sources;
      bound.copied_from = same->copied_from;
    }
  }
  // Set after the carry-over above, so a new copy replaces the earlier copy record.
  if (copied) bound.copied_from = wire_write_copied_integer_origin_value(*copied);
  // Both lists grow together, which keeps their indexes aligned. The id is copied into the input
  // before bound is moved away.
  review.specification.inputs.push_back(NamedInput{bound.input_id, name});
  review.context.bindings.push_back(std::move(bound));
  return {};
}

}  // namespace

Result<IntegerReview> integers_review_item(const MathDocumentState& workspace, const IntegerReviewRequest& request) {
  const std::optional<std::string>& text = request.text;
  // The size is counted in bytes and checked before any lookup or parsing; exactly 32768 bytes
  // still pass.
  if (text && text->size() > kIntegerReviewTextMaxBytes) {
    return std::unexpected(invalid_request_error("Keep a Numbers review within 32 KiB."));
  }
  auto replaced = read_replaced_integer(workspace, request);
  if (!replaced) return std::unexpected(std::move(replaced.error()));
  auto group = read_integer_shared_group(workspace, request);
  if (!group) return std::unexpected(std::move(group.error()));

  std::vector<IntegerInputRow> rows;
  // A given inputs member wins over the text. If it could not be read the review is refused, with
  // no fallback to the text, which would hide the mistake.
  if (request.inputs) {
    if (!request.inputs->value) return std::unexpected(invalid_request_error("Supply named input rows."));
    rows = *request.inputs->value;
  } else {
    rows = integer_rows_from_text(text.value_or(std::string()));
  }
  std::optional<CopiedIntegerOrigin> copied;
  if (core::json_given_not_null(request.source_value)) {
    // A source that did not read is handed on as an empty record, which leaves the answer to the
    // copy step.
    auto copy = copy_integer_from_calculation(workspace, request.source_value->value.value_or(IntegerCopySource{}));
    if (!copy) return std::unexpected(std::move(copy.error()));
    // Checked after the copy, so an error in the copy is reported before a wrong number of rows.
    if (rows.size() != 1) {
      return std::unexpected(invalid_request_error("Copy one selected value into one named input."));
    }
    // The copied value replaces whatever the row held: "g=1" with a copied -4 is bound as g = -4.
    rows[0].value = nlohmann::json(copy->value);
    copied = std::move(*copy);
  }
  if (rows.empty() || rows.size() > kIntegerInputsMax) {
    return std::unexpected(invalid_request_error("Supply one to sixteen named inputs."));
  }

  IntegerReview review;
  review.text = text.value_or(std::string());
  review.specification.kind = kIntegerInvestigationKind;
  review.specification.name =
      core::trimmed_utf8(request.name ? std::string_view(*request.name) : kDefaultIntegerInvestigationName);
  review.context.id = new_uuid_text();
  review.context.notebook_id = workspace.notebook_id;
  if (*replaced) {
    // A replacement stays in the scope of the earlier context and names that context as its
    // parent; a new item opens a scope of its own and has no parent.
    review.context.scope_id = (*replaced)->context->scope_id;
    review.context.parent_id = (*replaced)->context->id;
  } else {
    review.context.scope_id = new_uuid_text();
  }
  review.context.profile = integer_profile_value();
  // The group comes from this request alone. A replacement that leaves out the scope reference
  // gets a context without a group, even if the replaced one had it.
  review.context.scalar_scope = *group;
  for (const IntegerInputRow& row : rows) {
    if (auto bound = bind_integer_row(workspace, row, *replaced, *group, copied, review); !bound) {
      return std::unexpected(std::move(bound.error()));
    }
  }
  // Runs once all rows are bound, because distinct names can be judged only over the full list:
  // "a=1, a=2" binds both rows and is refused here.
  if (auto valid = validate_integer_specification(review.specification); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  return review;
}

Result<IntegerReviewAnswer> preview_integer_review(const MathDocumentState& workspace,
                                                   const IntegerReviewRequest& request) {
  // An absent id passes, while a null id claims that there is no document and is stale beside one.
  if (!names_current_document(workspace, request.base_document_id)) {
    return std::unexpected(new_app_error("stale_document", "Review the current notebook."));
  }
  auto review = integers_review_item(workspace, request);
  if (!review) return std::unexpected(std::move(review.error()));
  // The budget is tied to the workspace's stop signal, so resolving the values can be cancelled.
  core::ComputationBudget budget = core::start_cancelable_computation_budget(workspace.stop);
  auto values = resolve_integer_input_values(workspace, review->context, budget);
  if (!values) return std::unexpected(std::move(values.error()));
  // Built before the return statement, which moves the specification and the context out of the
  // review.
  std::string notation = integer_inputs_latex(review->specification, review->context);
  return IntegerReviewAnswer{.authored_text = std::move(review->text),
                             .base_document_id = workspace.document ? std::optional<std::string>(workspace.document->id)
                                                                    : std::nullopt,
                             .base_draft_id = workspace.current_draft.id,
                             .context = std::move(review->context),
                             .notation = std::move(notation),
                             .specification = std::move(review->specification),
                             .values = json(*values)};
}

}  // namespace kelvra::app
