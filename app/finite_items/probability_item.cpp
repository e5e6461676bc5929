/*
 * Gathers what a computation on a probability item starts from: its checked specification, the
 * context recorded for it, and a snapshot of both together with the linked group. A specification
 * passes the family comparison, the payload reader and the engine's check in that order, unless
 * the workspace already keeps one for that item version. The snapshot has one shared routine and
 * two forms, plain values or prepared texts, and can be read back into a separate workspace. The
 * workspace passed in is never changed, and failures are returned as results.
 */
#include "app/finite_items/probability_item.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "app/document/item_family_ids.h"
#include "app/foundation/request_readers.h"
#include "app/group_links/linked_inputs.h"
#include "app/identity/probability.h"
#include "app/store/record_readers.h"
#include "core/json/codec.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/probability/check.h"
#include "core/probability/specification_json.h"

namespace kelvra::app {

// Built on the first call and then shared, so the returned reference stays valid for later
// callers.
const nlohmann::json& probability_family_value() {
  static const nlohmann::json value = {{"id", kProbabilityFamilyId}, {"version", 1}};
  return value;
}

// Evaluation compares a context's profile with this value and a snapshot is written with it, so
// changing it changes both what is accepted and what is captured.
const nlohmann::json& probability_profile_value() {
  static const nlohmann::json value = {{"id", kFiniteProbabilityProfileId}, {"version", 1}};
  return value;
}

// Looser than the reader below: an item of family version 2 is recognised here, yet its
// specification is refused.
bool is_probability_investigation(const Item& item) { return item_has_family_id(item, kProbabilityFamilyId); }

Result<core::ProbabilitySpecification> read_probability_item_specification(const Item& item) {
  if (!item.meaning) return std::unexpected(invalid_request_error("Review the meaning of this Probability item."));
  // A missing family reads as null and so gets the same refusal as a wrong one. The comparison is
  // strict on types, so version 1.0 does not match 1.
  if (!core::json_strictly_equal(core::json_member_or_null(*item.meaning, "family"), probability_family_value())) {
    return std::unexpected(new_app_error("family_unavailable", "This probability needs a compatible family reader."));
  }
  auto specification =
      core::wire_read_probability_specification_value(core::json_member_or_null(*item.meaning, "payload"));
  // The reader's own error is dropped for the general one; only the check below passes its code
  // and message on.
  if (!specification) return std::unexpected(invalid_data_error());
  // A payload can be well formed and still be invalid, for example when two outcomes share an id,
  // so reading alone is not enough.
  if (auto valid = core::validate_probability_specification(*specification); !valid) {
    return std::unexpected(math_error_to_app_error(valid.error()));
  }
  return std::move(*specification);
}

// Only an unreadable specification makes this fail. A text that cannot be written leaves its
// pointer null, so code using the texts must test for null.
Result<std::shared_ptr<KeptProbabilityVersion>> keep_probability_item_version(const Item& item) {
  auto read = read_probability_item_specification(item);
  if (!read) return std::unexpected(std::move(read.error()));
  auto made = std::make_shared<KeptProbabilityVersion>();
  // The specification is moved out of `read` here, so the texts below are written from the kept
  // object and `read` must not be used again.
  made->specification = std::make_shared<const core::ProbabilitySpecification>(std::move(*read));
  if (auto text = core::write_json_sorted_text(*made->specification)) {
    made->specification_text = std::make_shared<const std::string>(std::move(*text));
  }
  if (auto text = core::write_json_sorted_text(made->specification->law)) {
    made->law_text = std::make_shared<const std::string>(std::move(*text));
  }
  if (auto text = core::write_json_sorted_text(item)) {
    made->item_text = std::make_shared<const std::string>(std::move(*text));
  }
  return made;
}

// A kept version is returned as it is, without a new check, so its entry must have been made from
// this same item version. The shared pointer keeps the specification alive even if the entry is
// later dropped.
Result<std::shared_ptr<const core::ProbabilitySpecification>> find_probability_item_specification(
    const MathDocumentState& workspace, const Item& item) {
  if (const auto kept = workspace.probability_versions.find(item.id); kept != workspace.probability_versions.end()) {
    return kept->second->specification;
  }
  auto specification = read_probability_item_specification(item);
  if (!specification) return std::unexpected(std::move(specification.error()));
  return std::make_shared<const core::ProbabilitySpecification>(std::move(*specification));
}

// The answer points into the workspace's own vector, so it holds only until that vector is changed
// or destroyed.
Result<const ProbabilityContext*> find_item_probability_context(const MathDocumentState& workspace,
                                                                const Item& item) {
  if (item.context_version_id) {
    for (const ProbabilityContext& context : workspace.probability_contexts) {
      // The id alone is not enough: an item whose scope differs from the context's is refused even
      // when the recorded id exists.
      if (context.id == *item.context_version_id && context.notebook_id == item.notebook_id &&
          context.scope_id == item.scope_id) {
        return &context;
      }
    }
  }
  return std::unexpected(invalid_request_error("The recorded Probability context is unavailable."));
}

namespace {

// The captured context of the request's item, its item and context as
// `write_item` and `write` give them.
template <typename WriteItem, typename WriteContext>
Result<nlohmann::json> probability_item_context_with(const MathDocumentState& workspace, const ItemRequest& request,
                                                     WriteItem write_item, WriteContext write) {
  // The order fixes which refusal is reported when several apply: the item's lookup, then the
  // context's, then the writing of the context, and last the snapshot's own.
  auto item = find_document_item(workspace, request);
  if (!item) return std::unexpected(std::move(item.error()));
  auto context = find_item_probability_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  Result<nlohmann::json> written = write(**context);
  if (!written) return written;
  return write_linked_inputs_snapshot(workspace, **item, write_item(**item), std::move(*written),
                                      (*context)->scalar_scope, probability_profile_value());
}

// A record version as its sorted text, carried as a prepared text: the text
// kept with the connection for it when there is one, else written now. One
// whose text cannot be written stays a value, for the reply writer to
// refuse as it refuses any other.
template <typename Record, typename WriteValue>
nlohmann::json kept_or_written(const std::string* kept, const Record& record, WriteValue write_value) {
  if (kept != nullptr) return core::prepared_json_text(*kept);
  auto text = core::write_json_sorted_text(record);
  // Falling back to the plain value leaves the failure to the reply writer, so this function needs
  // no error path.
  if (!text) return write_value(record);
  return core::prepared_json_text(*text);
}

}  // namespace

Result<nlohmann::json> load_probability_item_context(const MathDocumentState& workspace, const ItemRequest& request) {
  return probability_item_context_with(
      workspace, request, [](const Item& item) { return wire_write_item_value(item); },
      [](const ProbabilityContext& context) -> Result<nlohmann::json> {
        return wire_write_probability_context_value(context);
      });
}

Result<nlohmann::json> load_probability_item_context_written(const MathDocumentState& workspace,
                                                             const ItemRequest& request) {
  return probability_item_context_with(
      workspace, request,
      [&](const Item& item) {
        const auto kept = workspace.probability_versions.find(item.id);
        // The pointer is null both when no version is kept and when its text could not be written;
        // either way the text is written now. It is borrowed from the workspace and used only
        // within this call.
        const std::string* text =
            kept != workspace.probability_versions.end() ? kept->second->item_text.get() : nullptr;
        return kept_or_written(text, item, [](const Item& value) { return wire_write_item_value(value); });
      },
      [&](const ProbabilityContext& context) -> Result<nlohmann::json> {
        // Context texts have a map of their own, keyed by context id, because a context is stored
        // apart from the item versions that record it.
        const auto kept = workspace.probability_context_texts.find(context.id);
        const std::string* text = kept != workspace.probability_context_texts.end() ? kept->second.get() : nullptr;
        return kept_or_written(text, context, [](const ProbabilityContext& value) {
          return wire_write_probability_context_value(value);
        });
      });
}

// The shared snapshot reader restores the group, the item and the rest; only the probability
// context is added here. A missing "context" reads as null, which the record parser refuses.
Result<MathDocumentState> read_captured_probability_context(const nlohmann::json& captured) {
  auto workspace = read_linked_inputs_snapshot(captured);
  if (!workspace) return workspace;
  auto context = parse_record_value<ProbabilityContext>(core::json_member_or_null(captured, "context"));
  if (!context) return std::unexpected(std::move(context.error()));
  workspace->probability_contexts.push_back(std::move(*context));
  return workspace;
}

}  // namespace kelvra::app
