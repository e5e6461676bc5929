#include "app/service/service_helpers.h"

#include <algorithm>

#include "app/identity/logic.h"
#include "app/json/marking_json.h"
#include "app/store/domains/logic_proof_records.h"
#include "app/store/math_document_store.h"
#include "core/json/codec_value.h"

namespace kelvra::app {
namespace {

const nlohmann::json& null_value() {
  static const nlohmann::json null;
  return null;
}

// The named member of an object; null for a missing member or a value that
// is not an object, so that reading never throws.
const nlohmann::json& member_of(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return null_value();
  const auto member = object.find(key);
  return member == object.end() ? null_value() : *member;
}

}  // namespace

AppError logic_edit_preparation_error() {
  return new_app_error("preparation_error", "The logical edit could not be prepared.");
}

AppError image_job_interrupted_error() {
  return new_app_error("image_invalid", "Image processing was interrupted. The original remains staged.");
}

AppError computation_tracking_unavailable_error() {
  return new_app_error("request_unavailable", "Computation tracking is unavailable.");
}

AppError trial_tracking_unavailable_error() {
  return new_app_error("request_unavailable", "Trial tracking is unavailable.");
}

AppError guide_without_checked_cases_error() {
  return new_app_error("guide_unavailable", "This guide has no checked cases.");
}

bool is_logic_family_payload(const std::optional<nlohmann::json>& payload) {
  if (!payload) return false;
  const nlohmann::json& id = member_of(member_of(*payload, "family"), "id");
  return id.is_string() && id.get_ref<const nlohmann::json::string_t&>() == kLogicFamilyId;
}

Result<std::optional<Proof>> find_proof_version(const std::optional<nlohmann::json>& reference,
                                                std::span<const Proof> proofs) {
  if (!reference) return std::optional<Proof>();
  const auto ref = core::read_json_value<ProofRef>(*reference);
  if (!ref) return std::unexpected(invalid_data_error());
  const auto match = std::ranges::find_if(proofs, [&](const Proof& proof) {
    return proof.proof_id == ref->proof_id && proof.id == ref->version_id;
  });
  if (match == proofs.end()) return std::unexpected(new_app_error("not_found", "The exact proof version is unavailable."));
  return std::optional<Proof>(*match);
}

std::optional<nlohmann::json> logic_proof_dependency_value(const std::optional<Proof>& proof) {
  if (!proof) return std::nullopt;
  nlohmann::json premises = nlohmann::json::array();
  for (const ItemRef& premise : proof->premises) premises.push_back(core::write_json_value(premise));
  nlohmann::json dependencies = nlohmann::json::object();
  dependencies["contextVersionId"] = proof->context_version_id;
  dependencies["goal"] = proof->goal ? core::write_json_value(*proof->goal) : nlohmann::json();
  dependencies["premises"] = std::move(premises);
  nlohmann::json value = nlohmann::json::object();
  value["contextVersionId"] = proof->context_version_id;
  value["dependencyVersions"] = std::move(dependencies);
  value["proofRef"] = core::write_json_value(proof_ref_of(*proof));
  return value;
}

nlohmann::json set_diagnostic_code(nlohmann::json result, std::string_view code) {
  if (!result.is_object()) return result;
  nlohmann::json& diagnostic = result["diagnostic"];
  // A diagnostic of another type cannot hold a code; it is replaced rather
  // than letting the assignment throw.
  if (!diagnostic.is_object()) diagnostic = nlohmann::json::object();
  diagnostic["code"] = code;
  return result;
}

void collect_notebook_first_lines(std::span<const nlohmann::json> rows, nlohmann::json& index) {
  if (!index.is_object()) index = nlohmann::json::object();
  for (const nlohmann::json& row : rows) {
    const nlohmann::json& notebook_id = member_of(row, "notebookId");
    if (!notebook_id.is_string()) continue;
    nlohmann::json entry = nlohmann::json::object();
    entry["firstLine"] = member_of(row, "firstLine");
    entry["notation"] = member_of(row, "notation");
    index[notebook_id.get_ref<const nlohmann::json::string_t&>()] = std::move(entry);
  }
}

AppError missing_entry_for_key_error() { return new_app_error("internal_error", "no entry found for key"); }

void collect_relation_rows(std::span<const nlohmann::json> relations, std::vector<RelationRow>& out) {
  out.reserve(out.size() + relations.size());
  for (const nlohmann::json& relation : relations) {
    RelationRow row;
    const nlohmann::json& relation_operator = member_of(relation, "operator");
    if (relation_operator.is_string()) row.relation = relation_operator.get_ref<const nlohmann::json::string_t&>();
    row.left = member_of(relation, "left");
    row.right = member_of(relation, "right");
    const nlohmann::json& holds = member_of(relation, "holds");
    row.holds = holds.is_boolean() && holds.get_ref<const nlohmann::json::boolean_t&>();
    out.push_back(std::move(row));
  }
}

nlohmann::json read_notebook_id_value(const nlohmann::json& reply) {
  return member_of(member_of(reply, "notebook"), "id");
}

}  // namespace kelvra::app
