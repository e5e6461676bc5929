#pragma once

// The checks every family of items linked to a shared algebra group makes
// alike when it reviews a proposed item: the version it replaces with that
// version's context, the group it names, its bindings (each typed, or bound
// to a symbol of the group, its sources and copy record only ever the
// reviewed original's), the value copied into one of them, and the new
// context version accepting it would record. Nothing is written.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/ids.h"
#include "app/document/limits.h"
#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/group_links/references.h"
#include "app/json/integers_json.h"
#include "app/json/math_document_json.h"
#include "app/json/question_context_json.h"
#include "app/json/review_request.h"
#include "core/errors.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

// The first binding whose identity (`identity`: the input's or the
// parameter's id member) is `id`, or null.
template <typename Binding>
const Binding* find_binding_by_id(std::string_view id, const std::vector<Binding>& bindings,
                                  std::string Binding::*identity) {
  const auto found = std::ranges::find(bindings, id, identity);
  return found == bindings.end() ? nullptr : &*found;
}

// Largest context version a review records, measured as its stored text.
inline constexpr std::size_t kReviewedContextMaxBytes = kRecordMaxBytes;

// The version a review replaces, with its recorded context.
template <typename FamilyContext>
struct ReviewedReplacement {
  const Item* item = nullptr;
  const FamilyContext* context = nullptr;
};

// The request's `replaceItem`, when it counts: the version it names (the
// lookup's refusals), which must be of the family and listed by the current
// document (`not_current` otherwise), with its recorded context (the
// finder's refusal). None without one.
template <typename FamilyContext, typename IsFamily, typename FindContext>
Result<std::optional<ReviewedReplacement<FamilyContext>>> read_reviewed_replacement(const MathDocumentState& state,
                                                                                    const ReviewRequest& request,
                                                                                    IsFamily is_family,
                                                                                    FindContext find_context,
                                                                                    std::string_view not_current) {
  using Replacement = ReviewedReplacement<FamilyContext>;
  if (!request.replace_item) return std::optional<Replacement>{};
  auto item = find_document_item(state, *request.replace_item);
  if (!item) return std::unexpected(std::move(item.error()));
  if (!is_family(**item) || !state.document || !refs_contain(**item, state.document->items)) {
    return std::unexpected(invalid_request_error(not_current));
  }
  Result<const FamilyContext*> context = find_context(state, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  return std::optional<Replacement>(Replacement{*item, *context});
}

// The request's `scopeRef`, when it counts: invalid_data unless it reads as
// a group reference, "Select a current shared group." unless the current
// document lists exactly that version.
Result<std::optional<ScopeRef>> read_reviewed_shared_group(const MathDocumentState& state,
                                                           const ReviewRequest& request);

// The elements of the request's `bindings`, in order: none when the key is
// absent; invalid_data for a value that is no array (null included).
Result<std::vector<const nlohmann::json*>> reviewed_binding_elements(const ReviewRequest& request);

// The request's `bindings`, each read by `read`: none when the key is
// absent; invalid_data for a value that is no array (null included) or an
// element that does not read.
template <typename Binding, typename Read>
Result<std::vector<Binding>> read_reviewed_bindings(const ReviewRequest& request, Read read) {
  auto elements = reviewed_binding_elements(request);
  if (!elements) return std::unexpected(std::move(elements.error()));
  std::vector<Binding> bindings;
  bindings.reserve(elements->size());
  for (const nlohmann::json* element : *elements) {
    auto bound = read(*element);
    if (!bound) return std::unexpected(invalid_data_error());
    bindings.push_back(std::move(*bound));
  }
  return bindings;
}

// Checks one binding, in array order, and gives a typed value its canonical
// text (`canonical`: text to the engine's canonical text or its error). The
// identity must be declared (`is_declared`) and not repeat one of `earlier`:
// "Choose declared parameter identities.". A source or a copy record is
// never typed in: it must be that of `original` (the replaced context's
// binding of the same identity; null when there is none or nothing is
// replaced), unchanged: "Source references are captured through the
// reviewed original.", "Copy a value through its captured operation.". A
// symbol needs the group (`group`, the request's `scopeRef`): "Select a
// shared group for this binding.", the group's lookups, "Choose a symbol of
// this shared group.". Then the canonical reader's error.
template <typename Binding, typename IsDeclared, typename Canonical>
Result<void> check_reviewed_binding(const MathDocumentState& state, IsDeclared is_declared,
                                    std::string Binding::*identity, const Binding* original,
                                    const std::optional<ScopeRef>& group, const std::vector<Binding>& earlier,
                                    Canonical canonical, Binding& bound) {
  const std::string& id = bound.*identity;
  if (!is_declared(id) || find_binding_by_id(id, earlier, identity) != nullptr) {
    return std::unexpected(invalid_request_error("Choose declared parameter identities."));
  }
  if (!bound.sources.empty() &&
      (original == nullptr || !std::ranges::equal(bound.sources, original->sources, core::json_strictly_equal))) {
    return std::unexpected(invalid_request_error("Source references are captured through the reviewed original."));
  }
  if (bound.copied_from && (original == nullptr || !original->copied_from ||
                            !core::json_strictly_equal(*bound.copied_from, *original->copied_from))) {
    return std::unexpected(invalid_request_error("Copy a value through its captured operation."));
  }
  if (const auto* scalar = std::get_if<binding::Scalar>(&bound.binding)) {
    if (!group) return std::unexpected(invalid_request_error("Select a shared group for this binding."));
    // Each binding resolves the group anew; nothing is kept between them.
    auto scope = resolve_connected_group_ref(state, connected_group_naming_of(*group));
    if (!scope) return std::unexpected(std::move(scope.error()));
    auto context = find_connected_group_context(state, **scope);
    if (!context) return std::unexpected(std::move(context.error()));
    if (std::ranges::find((*context)->symbols, scalar->symbol_id, &ContextSymbol::id) == (*context)->symbols.end()) {
      return std::unexpected(invalid_request_error("Choose a symbol of this shared group."));
    }
    return {};
  }
  auto& local = std::get<binding::Local>(bound.binding);
  if (!local.value) return {};
  core::MathOutcome<std::string> text = canonical(*local.value);
  if (!text) return std::unexpected(math_error_to_app_error(text.error()));
  local.value = std::move(*text);
  return {};
}

// The request's bindings checked for a specification that declares
// `declared_count` identities (`is_declared`): read (read_reviewed_bindings),
// one for each ("Supply exactly one binding for each parameter."), then each
// in array order (check_reviewed_binding) against the binding of the same
// identity in `replaced` (the replaced context's bindings; null when nothing
// is replaced).
template <typename Binding, typename Read, typename IsDeclared, typename Canonical>
Result<std::vector<Binding>> review_linked_bindings(const MathDocumentState& state, const ReviewRequest& request,
                                                    Read read, std::size_t declared_count, IsDeclared is_declared,
                                                    std::string Binding::*identity,
                                                    const std::vector<Binding>* replaced,
                                                    const std::optional<ScopeRef>& group, Canonical canonical) {
  auto sent = read_reviewed_bindings<Binding>(request, read);
  if (!sent) return std::unexpected(std::move(sent.error()));
  if (sent->size() != declared_count) {
    return std::unexpected(invalid_request_error("Supply exactly one binding for each parameter."));
  }
  std::vector<Binding> bindings;
  bindings.reserve(sent->size());
  for (Binding& bound : *sent) {
    const Binding* original = replaced != nullptr ? find_binding_by_id(bound.*identity, *replaced, identity) : nullptr;
    if (auto checked =
            check_reviewed_binding(state, is_declared, identity, original, group, bindings, canonical, bound);
        !checked) {
      return std::unexpected(std::move(checked.error()));
    }
    bindings.push_back(std::move(bound));
  }
  return bindings;
}

// A typed input value: none for null or the empty text; `canonical`'s text
// (or its error, code and message kept) for any other text; invalid_request
// `not_text` for every other JSON value.
Result<std::optional<std::string>> read_typed_input_text(const nlohmann::json& value, std::string_view not_text,
                                                         core::MathOutcome<std::string> (*canonical)(std::string_view));

// The copy record of a value copied out of `source_value`: the source value
// as sent and the value.
struct CopiedValueRecord {
  core::JsonBox source;
  std::string value;
};

const core::JsonRecord<CopiedValueRecord>& json_record(core::JsonType<CopiedValueRecord>);

// The copy record {source, value}, written into a box.
core::JsonBox copied_value_record(const nlohmann::json& source_value, const std::string& value);

// The copied `value` lands on the first binding whose identity is the text
// member `receiving_key` of the `sourceValue`, which becomes a typed binding
// of that value without sources, its copy record {source: the sourceValue as
// sent, value}. "Choose the receiving parameter." when there is none.
template <typename Binding>
Result<void> receive_reviewed_copied_value(std::string value, const nlohmann::json& source_value,
                                           std::string_view receiving_key, std::string Binding::*identity,
                                           std::vector<Binding>& bindings) {
  const std::string* receiving = core::json_text_member(source_value, receiving_key);
  const auto bound = receiving == nullptr ? bindings.end() : std::ranges::find(bindings, *receiving, identity);
  if (bound == bindings.end()) return std::unexpected(invalid_request_error("Choose the receiving parameter."));
  bound->copied_from = copied_value_record(source_value, value);
  bound->binding = binding::Local{std::move(value)};
  bound->sources.clear();
  return {};
}

// The new context version a reviewed proposal records: a fresh id, the
// state's notebook, the replaced context's scope and that context as its
// parent (else a fresh scope and no parent), the profile, the group, the
// bindings and the derivation. Measured as its stored text (`write`):
// invalid_data when it does not write, `too_large` past
// kReviewedContextMaxBytes.
template <typename FamilyContext, typename Binding, typename Write>
Result<FamilyContext> build_reviewed_context(const MathDocumentState& state, const FamilyContext* replaced,
                                             core::JsonBox profile, std::optional<ScopeRef> group,
                                             std::vector<Binding> bindings, std::optional<core::JsonBox> derivation,
                                             Write write, std::string_view too_large) {
  FamilyContext context;
  context.copied_from = std::move(derivation);
  context.id = new_uuid_text();
  context.notebook_id = state.notebook_id;
  if (replaced != nullptr) {
    context.scope_id = replaced->scope_id;
    context.parent_id = replaced->id;
  } else {
    context.scope_id = new_uuid_text();
  }
  context.profile = std::move(profile);
  context.scalar_scope = std::move(group);
  context.bindings = std::move(bindings);
  auto stored = write(context);
  if (!stored) return std::unexpected(invalid_data_error());
  if (stored->size() > kReviewedContextMaxBytes) return std::unexpected(invalid_request_error(too_large));
  return context;
}

// The current document's id as a review answers it (none without one),
// after the check of the review command's `baseDocumentId`: when present
// (null included) it must be that id, or null without one, else
// stale_document "Review the current notebook.".
Result<std::optional<std::string>> check_reviewed_base_document(const MathDocumentState& state,
                                                                const ReviewRequest& request);

}  // namespace kelvra::app
