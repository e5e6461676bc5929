/*
 * Turns the context a question was asked in into the stored records that answer it. The public
 * read picks a helper by the context's variant alternative; the helper reads through the caller's
 * connection and wraps what it got in the matching records alternative, and the first failed read
 * ends the call with that read's own error. Investigation families share one table, reached either
 * from a typed selection or from a plain item whose meaning names its family. The two functions at
 * the end classify what was read: whether the records are of a computed kind, and which saved
 * domain result a step carries.
 */
#include "app/store/question_context_store.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/identity/counting.h"
#include "app/identity/data.h"
#include "app/identity/integers.h"
#include "app/identity/probability.h"
#include "app/identity/sequences.h"
#include "app/json/geometry_items.h"
#include "app/json/geometry_json.h"
#include "app/store/domains/counting.h"
#include "app/store/domains/data.h"
#include "app/store/domains/geometry.h"
#include "app/store/domains/integers.h"
#include "app/store/domains/probability.h"
#include "app/store/domains/sequences.h"
#include "app/store/page_store.h"
#include "app/store/record_readers.h"
#include "core/json/codec_value.h"

namespace kelvra::app {

namespace {

using Records = Result<QuestionRecords>;

Records reading_records(StoreConnection& connection, std::string_view notebook_id,
                        const question_context::SourceReading& reading) {
  // One failed check refuses the whole reading, so a result is not built from part of the
  // passages.
  auto texts = store_check_page_passages(connection, notebook_id, reading.passages, false);
  if (!texts) return std::unexpected(std::move(texts.error()));
  return question_records::Reading{reading.passages, std::move(*texts)};
}

using InvestigationRead = Result<MathDocumentState> (*)(StoreConnection&, std::string_view notebook_id,
                                                        const ItemRef& item, std::string_view context_id,
                                                        const std::optional<nlohmann::json>& selection);

// The investigation families whose records this build reads, each with the
// refusal for an item recorded without its context and its store's read.
struct InvestigationKind {
  // Key for callers that already know the family from the type of the selection.
  question_records::InvestigationFamily family;
  // Key for a plain item, compared with the id inside its meaning's family member.
  std::string_view id;
  // Used by item_records alone; the selection paths take the context id from the question itself.
  std::string_view missing_context;
  // One signature for all families, so a family whose store read takes no selection needs an
  // adapter that drops it.
  InvestigationRead read;
};
// Searched in two ways: by family in investigation_records and by id in item_records. Every family
// passed to investigation_records needs a row here, because that lookup dereferences its result
// directly. Ids must differ between rows, since the scan by id stops at the first match. The
// lambdas capture nothing, which lets them convert to the plain function pointer in the row.
constexpr InvestigationKind kInvestigationKinds[] = {
    {question_records::InvestigationFamily::integers, kIntegerFamilyId, "Choose the Numbers context.",
     [](StoreConnection& connection, std::string_view notebook_id, const ItemRef& item, std::string_view context_id,
        const std::optional<nlohmann::json>&) {
       // The selection does not narrow this read; investigation_records still returns it beside
       // the state.
       return IntegerStore::read_question(connection, notebook_id, item, context_id);
     }},
    {question_records::InvestigationFamily::sequences, kSequenceFamilyId, "Choose the recorded sequence context.",
     [](StoreConnection& connection, std::string_view notebook_id, const ItemRef& item, std::string_view context_id,
        const std::optional<nlohmann::json>&) {
       return SequenceStore::read_question(connection, notebook_id, item, context_id);
     }},
    {question_records::InvestigationFamily::probability, kProbabilityFamilyId, "Choose the Probability context.",
     store_read_probability_question},
    {question_records::InvestigationFamily::counting, kCountingFamilyId, "Choose the Counting context.",
     [](StoreConnection& connection, std::string_view notebook_id, const ItemRef& item, std::string_view context_id,
        const std::optional<nlohmann::json>&) {
       return CountingStore::read_question(connection, notebook_id, item, context_id);
     }},
    {question_records::InvestigationFamily::data, kDataFamilyId, "Choose the Data context.",
     [](StoreConnection& connection, std::string_view notebook_id, const ItemRef& item, std::string_view context_id,
        const std::optional<nlohmann::json>& selection) {
       // Here the selection does reach the store, so the state read can depend on it.
       return store_read_data_question(connection, notebook_id, item, context_id, selection);
     }},
};

// An investigation item asked about in its recorded context, with the
// selection (none for the whole item).
Records investigation_records(StoreConnection& connection, std::string_view notebook_id,
                              question_records::InvestigationFamily family, const ItemRef& item,
                              std::string_view context_id, std::optional<nlohmann::json> selection) {
  const auto& kind = *std::ranges::find(kInvestigationKinds, family, &InvestigationKind::family);
  // The read borrows the selection by reference, so it has to come before the move into the result
  // below.
  auto state = kind.read(connection, notebook_id, item, context_id, selection);
  if (!state) return std::unexpected(std::move(state.error()));
  return question_records::Investigation{family, item, std::move(selection), std::move(*state)};
}

// A construction's object or a function or geometry item.
Records geometry_records(StoreConnection& connection, std::string_view notebook_id, nlohmann::json request) {
  // The payload is taken from the request first; the request itself then moves into the result, so
  // whoever uses the state also has what was asked for.
  auto state = store_read_geometry_question(connection, notebook_id, read_review_load_payload(request));
  if (!state) return std::unexpected(std::move(state.error()));
  return question_records::Geometry{std::move(request), std::move(*state)};
}

// The `family` member of an item's meaning, or null.
nlohmann::json meaning_family(const Item& item) {
  // An absent meaning and one that is not an object both count as having no family. For example,
  // {"family": {"id": "x"}} yields {"id": "x"}, while {} or a bare string yields null.
  if (!item.meaning || !(*item.meaning)->is_object()) return nullptr;
  const auto found = (*item.meaning)->find("family");
  return found == (*item.meaning)->end() ? nlohmann::json(nullptr) : *found;
}

// Gives an empty string for anything without a usable id: null, a non-object, a missing id, or one
// of another type such as {"id": 7}. Testing for a string first matters because get would throw on
// the number.
std::string family_id(const nlohmann::json& family) {
  if (!family.is_object()) return {};
  const auto found = family.find("id");
  return found != family.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Tries three readings in turn: an investigation when the family id has a table row, geometry when
// the family is a scalar one, and otherwise the item with its context.
Records item_records(StoreConnection& connection, std::string_view notebook_id,
                     const question_context::Item& question) {
  auto item = store_read_math_item(connection, "math_items", notebook_id, question.item_ref.version_id);
  if (!item) return std::unexpected(std::move(item.error()));
  // The lookup went by version id alone, so the item id still has to be compared. The context is
  // compared as well: an item recorded without one does not match a question that names one.
  if (item->item_id != question.item_ref.item_id || item->context_version_id != question.context_version_id) {
    return std::unexpected(
        new_app_error("invalid_request", "This question does not match the item's recorded context."));
  }
  // A copy, so it stays valid whatever happens to the item later.
  const nlohmann::json family = meaning_family(*item);
  const std::string id = family_id(family);
  for (const InvestigationKind& kind : kInvestigationKinds) {
    if (id != kind.id) continue;
    // The context is optional on an item but required by the investigation read, so it must be
    // tested before the dereference in the next call.
    if (!item->context_version_id) return std::unexpected(new_app_error("invalid_request", kind.missing_context));
    return investigation_records(connection, notebook_id, kind.family, question.item_ref, *item->context_version_id,
                                 std::nullopt);
  }
  // Reached only when no table row matched, so an investigation family takes precedence over this
  // test.
  if (is_scalar_family_v3_value(family)) {
    // The nested braces build a JSON object with the single key "item", not an array.
    return geometry_records(connection, notebook_id, {{"item", core::write_json_value(question.item_ref)}});
  }

  // Stays null for an item recorded without a context. A context that is named but cannot be read
  // is an error instead, so null does not hide a failed read.
  nlohmann::json context = nullptr;
  if (item->context_version_id) {
    auto read = store_read_record_json(connection, "math_contexts", notebook_id, *item->context_version_id);
    if (!read) return std::unexpected(std::move(read.error()));
    context = std::move(*read);
  }
  // The item is moved last because its context id is still needed above.
  return question_records::OfItem{std::move(*item), std::move(context)};
}

Records working_step_records(StoreConnection& connection, std::string_view notebook_id,
                             const question_context::WorkingStep& question) {
  auto step = store_read_working_step(connection, "math_steps", notebook_id, question.step_id);
  if (!step) return std::unexpected(std::move(step.error()));
  // A step saved by a domain workspace is described by that result alone.
  if (saved_step_result(*step)) return question_records::OfStep{std::move(*step), nullptr, {}};
  auto context = store_read_record_json(connection, "math_contexts", notebook_id, step->context_version_id);
  if (!context) return std::unexpected(std::move(context.error()));
  // Premises keep the step's order, and one unreadable premise fails the whole question rather
  // than leaving a gap.
  std::vector<Item> premises;
  for (const auto& premise : step->premises) {
    auto item = store_read_math_item(connection, "math_items", notebook_id, premise.version_id);
    if (!item) return std::unexpected(std::move(item.error()));
    premises.push_back(std::move(*item));
  }
  // Moving the step has to wait until its context id and premises have been used.
  return question_records::OfStep{std::move(*step), std::move(*context), std::move(premises)};
}

// The request comes in one of two shapes, {"scope", "item"} for an item or {"system"} for a whole
// system, and is returned with the records.
Records connected_records(StoreConnection& connection, std::string_view notebook_id, nlohmann::json request) {
  auto records = store_read_connected_question(connection, notebook_id, read_review_load_payload(request));
  if (!records) return std::unexpected(std::move(records.error()));
  return question_records::Connected{std::move(request), std::move(*records)};
}

// Without a step id the question is about the proof as a whole.
Records logic_records(StoreConnection& connection, std::string_view notebook_id, const ProofRef& proof,
                      const std::optional<std::string>& step_id) {
  auto records = store_read_logic_question(connection, notebook_id, proof, step_id);
  if (!records) return std::unexpected(std::move(records.error()));
  return question_records::Logic{std::move(*records)};
}

}  // namespace

// A variant holds one alternative at a time, so the order of these tests does not affect the
// outcome. The final std::get does depend on them: it throws for any alternative not handled
// earlier, so a new kind of context needs its own branch before it.
Result<QuestionRecords> store_read_question_records(StoreConnection& connection, std::string_view notebook_id,
                                                    const QuestionContext& context) {
  namespace qc = question_context;
  if (const auto* reading = std::get_if<qc::SourceReading>(&context)) {
    return reading_records(connection, notebook_id, *reading);
  }
  if (const auto* item = std::get_if<qc::Item>(&context)) return item_records(connection, notebook_id, *item);
  if (const auto* step = std::get_if<qc::WorkingStep>(&context)) {
    return working_step_records(connection, notebook_id, *step);
  }
  // These contexts succeed with no records and without touching the store.
  if (std::holds_alternative<qc::Current>(context) || std::holds_alternative<qc::GuideStep>(context)) {
    return question_records::None{};
  }
  if (const auto* algebra = std::get_if<qc::ConnectedItem>(&context)) {
    return connected_records(connection, notebook_id,
                           {{"scope", core::write_json_value(algebra->scope_ref)},
                            {"item", core::write_json_value(algebra->item_ref)}});
  }
  if (const auto* algebra = std::get_if<qc::ConnectedSystem>(&context)) {
    return connected_records(connection, notebook_id, {{"system", core::write_json_value(algebra->system_ref)}});
  }
  if (const auto* proof = std::get_if<qc::LogicProof>(&context)) {
    return logic_records(connection, notebook_id, proof->proof_ref, std::nullopt);
  }
  if (const auto* step = std::get_if<qc::LogicStep>(&context)) {
    return logic_records(connection, notebook_id, step->proof_ref, step->step_id);
  }
  if (const auto* object = std::get_if<qc::GeometryObject>(&context)) {
    return geometry_records(connection, notebook_id,
                            {{"constructionRef", wire_write_construction_ref_value(object->construction_ref)},
                             {"objectRef", core::write_json_value(object->item_ref)}});
  }
  if (const auto* data = std::get_if<qc::DataSelection>(&context)) {
    // The data workspace's selection as it gave it; null selects nothing.
    std::optional<nlohmann::json> selection;
    // A JSON null must become an empty optional; an optional holding null would count as a
    // selection being present.
    if (!data->selection->is_null()) selection = *data->selection;
    return investigation_records(connection, notebook_id, question_records::InvestigationFamily::data,
                                 data->item_ref, data->context_id, std::move(selection));
  }
  // The typed selection is written to its wire form so that it fits the JSON parameter shared by
  // all families.
  if (const auto* probability = std::get_if<qc::ProbabilitySelection>(&context)) {
    return investigation_records(connection, notebook_id, question_records::InvestigationFamily::probability,
                                 probability->item_ref, probability->context_id,
                                 wire_write_probability_selection_value(probability->selection));
  }
  if (const auto* counting = std::get_if<qc::CountingSelection>(&context)) {
    return investigation_records(connection, notebook_id, question_records::InvestigationFamily::counting,
                                 counting->item_ref, counting->context_id,
                                 wire_write_counting_selection_value(counting->selection));
  }
  if (const auto* integer = std::get_if<qc::IntegerSelection>(&context)) {
    return investigation_records(connection, notebook_id, question_records::InvestigationFamily::integers,
                                 integer->item_ref, integer->context_id,
                                 wire_write_integer_selection_value(integer->selection));
  }
  // What is left is a sequence selection.
  const auto& sequence = std::get<qc::SequenceSelection>(context);
  return investigation_records(connection, notebook_id, question_records::InvestigationFamily::sequences,
                               sequence.item_ref, sequence.context_id,
                               wire_write_sequence_selection_value(sequence.selection));
}

// True for the two alternatives that carry a state from a domain store's question read. A step
// with a saved domain result is held as OfStep and so gives false; saved_step_result is what
// recognises it.
bool question_facts_are_computed(const QuestionRecords& records) {
  return std::holds_alternative<question_records::Investigation>(records) ||
         std::holds_alternative<question_records::Geometry>(records);
}

// The returned value points into the step's own JSON rather than copying it, so the step must
// outlive it and stay unchanged. working_step_records uses only whether there is a result, and can
// therefore move the step afterwards.
std::optional<SavedStepResult> saved_step_result(const Step& step) {
  // Pointers to the members avoid copying their JSON. The order is a priority: a step holding both
  // counting and sequence results is reported as "saved-counting-result".
  const std::array<std::pair<const std::optional<core::JsonBox>*, std::string_view>, 5> results{{
      {&step.data, "saved-data-result"},
      {&step.probability, "saved-probability-result"},
      {&step.counting, "saved-counting-result"},
      {&step.integer, "saved-integer-result"},
      {&step.sequence, "saved-sequence-result"},
  }};
  for (const auto& [member, state] : results) {
    // The first dereference opens the optional and the second the box, so the address taken is
    // that of the JSON value itself.
    if (const auto& result = *member) return SavedStepResult{&**result, state};
  }
  return std::nullopt;
}

}  // namespace kelvra::app
