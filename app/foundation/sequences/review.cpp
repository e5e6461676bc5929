/*
 * Turns a proposed sequence and the workspace it belongs to into the specification and parameter
 * context that would be stored, or into the first refusal met. sequences_review_item copies the
 * plain fields into one record, and the helpers above it then choose the definition, index the
 * parameter entries and find a binding for each parameter the definition uses.
 * preview_sequence_review runs that same review and evaluates its result under a single budget, so
 * that a failure of the mathematics becomes a diagnostic inside a successful answer. The workspace
 * is read through const references, and the entry pointers held during a review point into the
 * request, which must outlive them.
 */
#include "app/foundation/sequences/review.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/exact_inputs/request_inputs.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/foundation/sequences/function_conversion.h"
#include "app/foundation/sequences/sequence_items.h"
#include "app/group_links/references.h"
#include "app/json/command_arguments.h"
#include "app/json/errors_json.h"
#include "app/scalar_items/review_helpers.h"
#include "core/json/codec.h"
#include "core/sequences/definition_reader.h"
#include "core/sequences/sequence_latex.h"
#include "core/sequences/sequence_operations.h"
#include "core/sequences/sequence_validation.h"
#include "core/sequences/totality.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// A referenced item version that must be listed by the current document.
Result<const Item*> review_listed_item(const MathDocumentState& workspace, const core::JsonGiven<ItemRef>& reference,
                                       const AppError& unlisted) {
  // An item can still be found after the document has stopped listing it, so there are two tests
  // with two errors: a failed lookup passes on its own error, and the caller's `unlisted` error is
  // used just for an item that was found but is not listed.
  auto item = find_referenced_item(workspace, reference.value);
  if (!item) return std::unexpected(std::move(item.error()));
  // A workspace without a document counts as listing nothing; testing that first also guards the
  // dereference.
  if (!workspace.document || !refs_contain(**item, workspace.document->items)) return std::unexpected(unlisted);
  return *item;
}

// A sent specification that does not read as a definition is invalid_data.
Result<core::SequenceSpecification> review_read_sent_specification(
    const core::JsonGiven<core::SequenceSpecification>& sent) {
  // A member that was sent but could not be read has an empty value, which differs from a member
  // left out. Callers test for the latter before they call.
  if (!sent.value) return std::unexpected(invalid_data_error());
  return *sent.value;
}

// The definition and the parameter values that came with it.
struct ReviewSource {
  core::SequenceSpecification specification;
  // Filled by a converted function or by typed text; a structured specification brings no values.
  core::ParameterValues values;
};

// The request's fields once their presence has been checked. An empty `last` means an unbounded
// sequence here, because a request that left `last` out has already been refused.
struct ReviewFields {
  std::int64_t first = 0;
  std::optional<std::int64_t> last;
  std::string name;
  std::string index;
  std::string text;
};

// Uses the first source present and does not look at the others. When a function and a
// specification are both sent, the function is converted here and the caller then puts the sent
// specification in place of the result.
Result<ReviewSource> review_definition_source(const MathDocumentState& workspace,
                                              const SequenceReviewRequest& request, const ReviewFields& fields) {
  if (core::json_given_not_null(request.source_function)) {
    auto item =
        review_listed_item(workspace, *request.source_function, invalid_request_error("Choose the current function."));
    if (!item) return std::unexpected(std::move(item.error()));
    // This budget covers the conversion alone and follows the workspace's stop signal; a preview
    // starts another for its evaluation.
    core::ComputationBudget budget = core::start_cancelable_computation_budget(workspace.stop);
    // The proposed index and bounds take part in the conversion, so the fields can make it fail
    // for a function that is itself fine: k*x + b with the index named k clashes with the
    // parameter k.
    auto converted =
        convert_sequence_function_item(workspace, **item, fields.index, fields.first, fields.last, budget);
    if (!converted) return std::unexpected(std::move(converted.error()));
    core::SequenceSpecification specification{"sequence", fields.name, fields.index, fields.first, fields.last,
                                              core::SequenceDefinition(core::sequence_definition::Explicit{
                                                  std::move(converted->body)}),
                                              std::move(converted->conversion)};
    // The values travel beside the specification, not inside it, so they survive when the caller
    // replaces the specification.
    return ReviewSource{std::move(specification), std::move(converted->source_values)};
  }
  if (request.specification) {
    auto read = review_read_sent_specification(*request.specification);
    if (!read) return std::unexpected(std::move(read.error()));
    return ReviewSource{std::move(*read), {}};
  }
  // The mode is needed for typed text alone, so its absence is refused here and not among the
  // field checks.
  if (!request.mode) return std::unexpected(missing_argument_error("mode"));
  // Typed text can give values as well as the formula: "c = 3; a_n = c*n + k + b" yields the value
  // 3 for c, while k and b are used without one.
  auto parsed =
      core::sequences_read_definition(fields.text, fields.name, fields.index, fields.first, fields.last, *request.mode);
  if (!parsed) return std::unexpected(math_error_to_app_error(parsed.error()));
  return ReviewSource{std::move(parsed->specification), std::move(parsed->parameter_values)};
}

// A sent specification must describe the sequence the fields name, and may
// never carry conversion evidence: only a review makes that.
Result<void> review_sent_specification_agrees(const core::SequenceSpecification& sent, const ReviewFields& fields) {
  // Two empty `last` values compare equal, so an unbounded specification agrees with an unbounded
  // proposal. A specification starting at 1 is refused when the field says 0.
  if (sent.first != fields.first || sent.last != fields.last || sent.name != fields.name ||
      sent.index != fields.index) {
    return std::unexpected(invalid_request_error("The structured definition must match its reviewed fields."));
  }
  if (sent.conversion) {
    return std::unexpected(invalid_request_error("Function conversion evidence is created by the review operation."));
  }
  return {};
}

// The parameter entries by the parameter they name.
Result<std::map<std::string, const SequenceParameterEntry*>> review_parameter_entries(
    const SequenceReviewRequest& request, const std::set<std::string>& used) {
  // The pointers refer to elements of the request's own list, so the map must not outlive the
  // request.
  std::map<std::string, const SequenceParameterEntry*> entries;
  // No list, or one without a value, gives an empty map and no refusal; the parameters then look
  // for their values elsewhere.
  if (!request.parameters || !request.parameters->value) return entries;
  const std::vector<SequenceParameterEntry>& listed = *request.parameters->value;
  // Tested before the loop so that seventeen entries for one name are refused for their number and
  // not as duplicates.
  if (listed.size() > kSequenceParameterEntriesMax) {
    return std::unexpected(invalid_request_error("Use at most sixteen parameters."));
  }
  for (const SequenceParameterEntry& entry : listed) {
    if (!entry.name) return std::unexpected(missing_argument_error("name"));
    const std::string& name = *entry.name;
    // The order of the two tests matters: an unused name stops before anything is inserted, and
    // emplace reports a second entry for the same name by returning false.
    if (!used.contains(name) || !entries.emplace(name, &entry).second) {
      return std::unexpected(invalid_request_error("Map each used parameter once."));
    }
  }
  return entries;
}

// Binds a parameter to a symbol of the shared group. The binding holds the symbol's id and no
// value, so a symbol whose value turns out to be unusable passes here and shows up when the values
// are resolved.
Result<std::optional<SequenceBinding>> review_scalar_binding(const MathDocumentState& workspace,
                                                             const std::optional<ScopeRef>& scope,
                                                             const std::string& symbol_id) {
  if (!scope) return std::unexpected(invalid_request_error("Choose a shared group for this parameter."));
  auto group = resolve_connected_group_ref(workspace, connected_group_naming_of(*scope));
  if (!group) return std::unexpected(std::move(group.error()));
  auto context = find_connected_group_context(workspace, **group);
  if (!context) return std::unexpected(std::move(context.error()));
  if (!contains_scalar_symbol((*context)->symbols, symbol_id)) {
    return std::unexpected(invalid_request_error("Choose a scalar symbol in the selected group."));
  }
  return std::optional<SequenceBinding>(binding::Scalar{symbol_id});
}

// An error here refuses the whole review, while an empty optional is a success that leaves the
// parameter unbound. An entry ends the search even when it holds no value: {"name": "k"} alone
// leaves k unbound, although the source or the replaced item might have had something for it.
Result<std::optional<SequenceBinding>> review_parameter_binding(const MathDocumentState& workspace,
                                                                const std::optional<ScopeRef>& scope,
                                                                const SequenceParameterEntry* entry,
                                                                const std::string& id,
                                                                const core::ParameterValues& source_values,
                                                                const SequenceContext* replaced) {
  if (entry != nullptr) {
    // A symbol id takes precedence; a value sent in the same entry is not read.
    if (entry->scalar_symbol_id) return review_scalar_binding(workspace, scope, *entry->scalar_symbol_id);
    auto value = read_sequence_parameter_value(entry->value);
    if (!value) return std::unexpected(std::move(value.error()));
    if (!*value) return std::optional<SequenceBinding>();
    return std::optional<SequenceBinding>(binding::ExactLocal{std::move(*value)});
  }
  if (const auto source = source_values.find(id); source != source_values.end()) {
    return std::optional<SequenceBinding>(binding::ExactLocal{source->second});
  }
  if (replaced != nullptr) {
    // The old binding is copied as it stands, even one into a group that is no longer selected.
    // The caller tests for that case.
    const auto retained = std::ranges::find(replaced->parameters, id, &SequenceParameter::name);
    if (retained != replaced->parameters.end()) return retained->binding;
  }
  return std::optional<SequenceBinding>();
}

// The count of terms shown: six, or fewer when the sequence ends sooner.
std::int64_t review_preview_count(const core::SequenceSpecification& specification) {
  if (!specification.last) return kSequencePreviewTerms;
  // Casting the first operand makes the whole sum wide. With first 0 and last at the 64-bit
  // maximum, the count is one more than 64 bits can hold. First 0 and last 2 give 3; last 9 gives
  // 10, cut to 6; a last before first gives at most 0.
  const core::SequenceWideIndex remaining =
      static_cast<core::SequenceWideIndex>(*specification.last) - specification.first + 1;
  return static_cast<std::int64_t>(std::clamp<core::SequenceWideIndex>(remaining, 0, kSequencePreviewTerms));
}

}  // namespace

// Each step returns on its first failure, so the order of the steps decides which message a
// request with several faults receives. Moving a step changes results that callers can see.
Result<SequenceReview> sequences_review_item(const MathDocumentState& workspace,
                                             const SequenceReviewRequest& request) {
  ReviewFields fields;
  if (!request.first) return std::unexpected(invalid_request_error("Choose the starting index."));
  fields.first = *request.first;
  // `last` has three states: left out is refused, null means unbounded, and anything else must be
  // an integer. Unboundedness thus has to be stated and is not assumed.
  if (!request.last) {
    return std::unexpected(invalid_request_error("Choose a final index or confirm an unbounded sequence."));
  }
  if (!request.last->null) {
    fields.last = request.last->value;
    // Without this test a `last` that could not be read, such as 2.0, would stay empty and pass
    // for an unbounded sequence.
    if (!fields.last) return std::unexpected(invalid_request_error("Choose an integer final index."));
  }
  if (!request.name) return std::unexpected(missing_argument_error("name"));
  fields.name = *request.name;
  if (!request.index) return std::unexpected(missing_argument_error("index"));
  fields.index = *request.index;

  // Stays null for a new item; below, that decides between fresh and inherited ids and whether old
  // bindings can be retained.
  const SequenceContext* replaced = nullptr;
  if (core::json_given_not_null(request.replace_item)) {
    auto item = review_listed_item(workspace, *request.replace_item,
                                   new_app_error("stale_item", "Review the current sequence version."));
    if (!item) return std::unexpected(std::move(item.error()));
    auto context = find_sequence_item_context(workspace, **item);
    if (!context) return std::unexpected(std::move(context.error()));
    replaced = *context;
  }

  std::optional<ScopeRef> scope;
  if (core::json_given_not_null(request.scope_ref)) {
    if (!request.scope_ref->value) return std::unexpected(invalid_data_error());
    const ScopeRef& read = *request.scope_ref->value;
    // The listing is tested before the group is resolved, so an outdated group version is reported
    // as stale_scope and not with the resolver's error.
    if (!workspace.document || !reference_listed(read, workspace.document->connected_scopes)) {
      return std::unexpected(new_app_error("stale_scope", "Choose the current shared group."));
    }
    // Just the success of this call matters; the group itself is looked up again when a parameter
    // is bound to one of its symbols.
    auto group = resolve_connected_group_ref(workspace, connected_group_naming_of(read));
    if (!group) return std::unexpected(std::move(group.error()));
    scope = read;
  }
  if (request.text) fields.text = *request.text;

  auto source = review_definition_source(workspace, request, fields);
  if (!source) return std::unexpected(std::move(source.error()));
  if (request.specification) {
    // A specification sent beside a function replaces its conversion; the
    // function's values stay for the parameters left unbound.
    auto read = review_read_sent_specification(*request.specification);
    if (!read) return std::unexpected(std::move(read.error()));
    if (auto agrees = review_sent_specification_agrees(*read, fields); !agrees) {
      return std::unexpected(std::move(agrees.error()));
    }
    source->specification = std::move(*read);
  }
  // Placed after the replacement above so that the specification finally returned is the one
  // validated, whatever its source.
  if (auto valid = core::sequences_validate_definition(source->specification); !valid) {
    return std::unexpected(math_error_to_app_error(valid.error()));
  }

  // The sorted set fixes the order of the context's parameters and decides which entry names are
  // accepted.
  const std::set<std::string> used = core::sequences_definition_parameters(source->specification);
  auto entries = review_parameter_entries(request, used);
  if (!entries) return std::unexpected(std::move(entries.error()));

  SequenceContext context;
  context.id = new_uuid_text();
  context.notebook_id = workspace.notebook_id;
  context.scope_id = replaced != nullptr ? replaced->scope_id : new_uuid_text();
  if (replaced != nullptr) context.parent_id = replaced->id;
  context.profile = sequence_profile_value();
  context.scalar_scope = scope;
  // Runs over the used parameters and not over the entries, so a parameter nobody mentioned still
  // gets its place, unbound if need be.
  for (const std::string& id : used) {
    const auto entry = entries->find(id);
    auto bound = review_parameter_binding(workspace, scope, entry == entries->end() ? nullptr : entry->second, id,
                                          source->values, replaced);
    if (!bound) return std::unexpected(std::move(bound.error()));
    // An entry that names a symbol without a group was refused while binding, so this catches a
    // scalar binding retained from the replaced item after the group was dropped.
    if (*bound && std::holds_alternative<binding::Scalar>(**bound) && !scope) {
      return std::unexpected(invalid_request_error("Retain the selected shared group or choose a local value."));
    }
    context.parameters.push_back(SequenceParameter{id, id, std::move(*bound)});
  }
  return SequenceReview{std::move(source->specification), std::move(context), std::move(fields.text)};
}

Result<SequenceReviewAnswer> preview_sequence_review(const MathDocumentState& workspace,
                                                    const SequenceReviewRequest& request) {
  // Comes before the review, so a stale document is reported ahead of any fault in the fields.
  if (!names_current_document(workspace, request.base_document_id)) {
    return std::unexpected(new_app_error("stale_document", "Review the current document."));
  }
  auto review = sequences_review_item(workspace, request);
  if (!review) return std::unexpected(std::move(review.error()));

  core::ComputationBudget budget = core::start_cancelable_computation_budget(workspace.stop);
  // Resolution, the terms and the totality check draw on the same budget.
  auto values = resolve_sequence_parameter_values(workspace, review->context, budget);
  json preview;
  core::SequenceTotality totality;
  if (values) {
    core::SequenceArguments window;
    // The window begins at the sequence's own first index, which need not be 0.
    window.from_index = json(review->specification.first);
    window.count = json(review_preview_count(review->specification));
    auto terms = core::sequences_evaluate_operation(review->specification, *values, "sequence_terms", window, budget);
    preview = terms ? std::move(*terms)
                    : json{{"diagnostic", wire_write_app_error_value(math_error_to_app_error(terms.error()))}};
    // Runs even when the terms failed, so the answer can hold a diagnostic and a totality result
    // together.
    totality = core::sequences_check_totality(review->specification, *values, budget);
  } else {
    preview = json{{"diagnostic", wire_write_app_error_value(values.error())}};
    totality = core::SequenceTotality{.outcome = "unavailable", .detail = values.error().message, .index = {}};
  }
  // Must be made before the specification is moved into the answer below.
  std::string notation = core::sequences_definition_latex(review->specification);
  return SequenceReviewAnswer{.authored_text = std::move(review->text),
                              .base_document_id = workspace.document
                                                      ? std::optional<std::string>(workspace.document->id)
                                                      : std::nullopt,
                              .base_draft_id = workspace.current_draft.id,
                              .context = std::move(review->context),
                              .notation = std::move(notation),
                              .preview = std::move(preview),
                              .specification = std::move(review->specification),
                              .totality = std::move(totality)};
}

}  // namespace kelvra::app
