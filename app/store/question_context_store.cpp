#include "app/store/question_context_store.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "app/foundation/counting/identity.h"
#include "app/foundation/data/identity.h"
#include "app/foundation/integers/identity.h"
#include "app/foundation/probability/identity.h"
#include "app/foundation/sequences/identity.h"
#include "app/json/construction_json.h"
#include "app/json/geometry_items.h"
#include "app/json/math_document_json.h"
#include "app/store/domains/connected.h"
#include "app/store/domains/geometry.h"
#include "app/store/domains/logic.h"
#include "app/store/page_store.h"
#include "app/store/record_readers.h"
#include "core/json/codec.h"
#include "core/text/unicode_classes.h"

namespace kelvra::app {

namespace {

using Facts = Result<std::optional<nlohmann::json>>;

Facts facts_value(nlohmann::json facts) { return std::optional<nlohmann::json>(std::move(facts)); }

Facts source_reading_facts(StoreConnection& connection, std::string_view notebook_id,
                           const question_context::SourceReading& reading) {
  auto texts = store_check_page_passages(connection, notebook_id, reading.passages, false);
  if (!texts) return std::unexpected(std::move(texts.error()));
  std::string joined;
  for (std::size_t i = 0; i < texts->size(); ++i) {
    if (i > 0) joined += "\n\n";
    joined += (*texts)[i];
  }
  if (core::utf8_to_scalars(joined).size() > kQuestionReadingMaxChars) {
    return std::unexpected(new_app_error("context_limit", "Select a shorter passage for this question."));
  }
  nlohmann::json passages = nlohmann::json::array();
  for (const auto& passage : reading.passages) passages.push_back(wire_write_page_passage_value(passage));
  return facts_value(
      {{"interpretationState", "source-reading"}, {"passages", std::move(passages)}, {"reading", std::move(joined)}});
}

// The investigation families, each with the refusal for an item recorded
// without its context and the refusal for a question about one of its items
// or selections. Their facts come from their domains' stores, which this
// build does not hold: a question about them is refused rather than sent
// without the thing it names.
struct DomainFamily {
  std::string_view id;
  std::string_view missing_context;
  std::string_view unreadable;
};
constexpr std::array<DomainFamily, 5> kDomainFamilies{{
    {kDataFamilyId, "Choose the Data context.", "The companion cannot read Data items in this notebook yet."},
    {kProbabilityFamilyId, "Choose the Probability context.",
     "The companion cannot read Probability items in this notebook yet."},
    {kCountingFamilyId, "Choose the Counting context.",
     "The companion cannot read Counting items in this notebook yet."},
    {kIntegerFamilyId, "Choose the Numbers context.",
     "The companion cannot read Numbers items in this notebook yet."},
    {kSequenceFamilyId, "Choose the recorded sequence context.",
     "The companion cannot read sequence items in this notebook yet."},
}};

Facts domain_unreadable(const DomainFamily& domain) {
  return std::unexpected(new_app_error("context_unavailable", std::string(domain.unreadable)));
}

const DomainFamily& domain_family(std::string_view id) {
  return *std::ranges::find(kDomainFamilies, id, &DomainFamily::id);
}

// The facts of a construction's object or of a function or geometry item.
Facts geometry_facts(StoreConnection& connection, std::string_view notebook_id, const nlohmann::json& payload) {
  auto facts = store_load_geometry_question_facts(connection, notebook_id, payload);
  if (!facts) return std::unexpected(std::move(facts.error()));
  return facts_value(std::move(*facts));
}

// The `family` member of an item's meaning, or null.
nlohmann::json meaning_family(const Item& item) {
  if (!item.meaning || !item.meaning->is_object()) return nullptr;
  const auto found = item.meaning->find("family");
  return found == item.meaning->end() ? nlohmann::json(nullptr) : *found;
}

std::string family_id(const nlohmann::json& family) {
  if (!family.is_object()) return {};
  const auto found = family.find("id");
  return found != family.end() && found->is_string() ? found->get<std::string>() : std::string();
}

Facts item_facts(StoreConnection& connection, std::string_view notebook_id, const question_context::Item& question) {
  auto item = store_read_math_item(connection, "math_items", notebook_id, question.item_ref.version_id);
  if (!item) return std::unexpected(std::move(item.error()));
  if (item->item_id != question.item_ref.item_id || item->context_version_id != question.context_version_id) {
    return std::unexpected(
        new_app_error("invalid_request", "This question does not match the item's recorded context."));
  }
  const nlohmann::json family = meaning_family(*item);
  const std::string id = family_id(family);
  for (const auto& domain : kDomainFamilies) {
    if (id != domain.id) continue;
    if (!item->context_version_id) {
      return std::unexpected(new_app_error("invalid_request", std::string(domain.missing_context)));
    }
    return domain_unreadable(domain);
  }
  if (is_scalar_family_v3_value(family)) {
    return geometry_facts(connection, notebook_id, {{"item", core::write_json_value(question.item_ref)}});
  }

  nlohmann::json context = nullptr;
  if (item->context_version_id) {
    auto read = store_read_record_json(connection, "math_contexts", notebook_id, *item->context_version_id);
    if (!read) return std::unexpected(std::move(read.error()));
    context = std::move(*read);
  }
  return facts_value({{"context", std::move(context)}, {"item", wire_write_item_value(*item)}});
}

Facts working_step_facts(StoreConnection& connection, std::string_view notebook_id,
                         const question_context::WorkingStep& question) {
  auto step = store_read_working_step(connection, "math_steps", notebook_id, question.step_id);
  if (!step) return std::unexpected(std::move(step.error()));
  // A step saved by a domain workspace is described by its first evidence.
  const std::array<std::pair<const std::optional<nlohmann::json>*, std::string_view>, 5> evidence{{
      {&step->data, "saved-data-result"},
      {&step->probability, "saved-probability-result"},
      {&step->counting, "saved-counting-result"},
      {&step->integer, "saved-integer-result"},
      {&step->sequence, "saved-sequence-result"},
  }};
  for (const auto& [member, state] : evidence) {
    if (!member->has_value()) continue;
    const auto& value = **member;
    nlohmann::json inputs = nullptr;
    if (value.is_object()) {
      if (const auto found = value.find("inputs"); found != value.end()) inputs = *found;
    }
    return facts_value(
        {{"inputs", std::move(inputs)}, {"interpretationState", state}, {"step", wire_write_step_value(*step)}});
  }
  auto context = store_read_record_json(connection, "math_contexts", notebook_id, step->context_version_id);
  if (!context) return std::unexpected(std::move(context.error()));
  nlohmann::json premises = nlohmann::json::array();
  for (const auto& premise : step->premises) {
    auto item = store_read_math_item(connection, "math_items", notebook_id, premise.version_id);
    if (!item) return std::unexpected(std::move(item.error()));
    premises.push_back(wire_write_item_value(*item));
  }
  return facts_value(
      {{"context", std::move(*context)}, {"premises", std::move(premises)}, {"step", wire_write_step_value(*step)}});
}

Facts algebra_facts(StoreConnection& connection, std::string_view notebook_id, const nlohmann::json& payload) {
  auto facts = store_load_algebra_question_facts(connection, notebook_id, payload);
  if (!facts) return std::unexpected(std::move(facts.error()));
  return facts_value(std::move(*facts));
}

Facts logic_facts(StoreConnection& connection, std::string_view notebook_id, const ProofRef& proof,
                  const std::optional<std::string>& step_id) {
  auto facts = store_load_logic_question_facts(connection, notebook_id, proof, step_id);
  if (!facts) return std::unexpected(std::move(facts.error()));
  return facts_value(std::move(*facts));
}

Facts context_facts(StoreConnection& connection, std::string_view notebook_id, const QuestionContext& context) {
  namespace qc = question_context;
  if (const auto* reading = std::get_if<qc::SourceReading>(&context)) {
    return source_reading_facts(connection, notebook_id, *reading);
  }
  if (const auto* item = std::get_if<qc::Item>(&context)) return item_facts(connection, notebook_id, *item);
  if (const auto* step = std::get_if<qc::WorkingStep>(&context)) {
    return working_step_facts(connection, notebook_id, *step);
  }
  if (std::holds_alternative<qc::Current>(context) || std::holds_alternative<qc::GuideStep>(context)) {
    return std::optional<nlohmann::json>();
  }
  if (const auto* algebra = std::get_if<qc::AlgebraItem>(&context)) {
    return algebra_facts(connection, notebook_id,
                         {{"scope", core::write_json_value(algebra->scope_ref)},
                          {"item", core::write_json_value(algebra->item_ref)}});
  }
  if (const auto* algebra = std::get_if<qc::AlgebraSystem>(&context)) {
    return algebra_facts(connection, notebook_id, {{"system", core::write_json_value(algebra->system_ref)}});
  }
  if (const auto* proof = std::get_if<qc::LogicProof>(&context)) {
    return logic_facts(connection, notebook_id, proof->proof_ref, std::nullopt);
  }
  if (const auto* step = std::get_if<qc::LogicStep>(&context)) {
    return logic_facts(connection, notebook_id, step->proof_ref, step->step_id);
  }
  if (const auto* object = std::get_if<qc::GeometryObject>(&context)) {
    return geometry_facts(connection, notebook_id,
                          {{"constructionRef", wire_write_construction_ref_value(object->construction_ref)},
                           {"objectRef", core::write_json_value(object->item_ref)}});
  }
  if (std::holds_alternative<qc::DataSelection>(context)) {
    return domain_unreadable(domain_family(kDataFamilyId));
  }
  if (std::holds_alternative<qc::ProbabilitySelection>(context)) {
    return domain_unreadable(domain_family(kProbabilityFamilyId));
  }
  if (std::holds_alternative<qc::CountingSelection>(context)) {
    return domain_unreadable(domain_family(kCountingFamilyId));
  }
  if (std::holds_alternative<qc::IntegerSelection>(context)) {
    return domain_unreadable(domain_family(kIntegerFamilyId));
  }
  // What is left is a sequence selection.
  return domain_unreadable(domain_family(kSequenceFamilyId));
}

}  // namespace

Result<std::optional<nlohmann::json>> store_build_question_context(StoreConnection& connection,
                                                                   std::string_view notebook_id,
                                                                   const QuestionContext& context) {
  auto facts = context_facts(connection, notebook_id, context);
  if (!facts || !*facts) return facts;
  return std::optional<nlohmann::json>(
      nlohmann::json{{"facts", std::move(**facts)},
                     {"mathematicalRevisionId", nullptr},
                     {"questionContext", wire_write_question_context_value(context)},
                     {"sourceMaterialPolicy", kSourceMaterialPolicy}});
}

}  // namespace kelvra::app
