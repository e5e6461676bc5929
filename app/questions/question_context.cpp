/*
 * Turns the records read for a question into the one JSON object that describes its subject.
 * assemble_question_object first settles the two kinds that need no facts, then facts_of picks a
 * builder by the variant's alternative, and the result is wrapped in the common envelope. Builders
 * move JSON out of the records, so a set of records serves a single call. An error from a builder
 * goes back to the caller unchanged, and no envelope is made.
 */
#include "app/questions/question_context.h"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include "app/foundation/connected/reads.h"
#include "app/foundation/counting/workspace.h"
#include "app/foundation/data/question_context.h"
#include "app/foundation/geometry/captured_inputs.h"
#include "app/foundation/integers/state.h"
#include "app/foundation/logic/reads.h"
#include "app/foundation/probability/workspace.h"
#include "app/foundation/sequences/state.h"
#include "app/json/connected_json.h"
#include "app/json/math_document_json.h"
#include "core/json/codec_value.h"
#include "core/text/unicode_classes.h"

namespace kelvra::app {

namespace {

using Facts = Result<nlohmann::json>;

// Joins the texts with a blank line and measures the joined result, so separators count towards
// the limit: two texts of 15999 characters make 32000 with the two newlines and pass, one
// character more is refused.
Facts reading_facts(const question_records::Reading& reading) {
  std::string joined;
  for (std::size_t i = 0; i < reading.texts.size(); ++i) {
    if (i > 0) joined += "\n\n";
    joined += reading.texts[i];
  }
  // Counts Unicode scalars where joined.size() would count bytes: an é in UTF-8 is two bytes but
  // one character here.
  if (core::utf8_to_scalars(joined).size() > kQuestionReadingMaxChars) {
    return std::unexpected(new_app_error("context_limit", "Select a shorter passage for this question."));
  }
  nlohmann::json passages = nlohmann::json::array();
  for (const auto& passage : reading.passages) passages.push_back(wire_write_page_passage_value(passage));
  return nlohmann::json{
      {"interpretationState", "source-reading"}, {"passages", std::move(passages)}, {"reading", std::move(joined)}};
}

// The context must hold a value even for an item without one; JSON null stands for that case. It
// is moved out, so records.context is spent afterwards.
Facts item_facts(question_records::OfItem& records) {
  return nlohmann::json{{"context", std::move(*records.context)}, {"item", wire_write_item_value(records.item)}};
}

// A saved result takes precedence and is described by its inputs and state. Only a step without
// one is described by its context and premises, so records.context is opened on that path alone.
Facts working_step_facts(question_records::OfStep& records) {
  if (const auto saved = saved_step_result(records.step)) {
    const nlohmann::json& value = *saved->value;
    // Stays null when the saved value is not an object or has no "inputs", so the key is present
    // in the facts either way.
    nlohmann::json inputs = nullptr;
    if (value.is_object()) {
      if (const auto found = value.find("inputs"); found != value.end()) inputs = *found;
    }
    return nlohmann::json{{"inputs", std::move(inputs)},
                          {"interpretationState", saved->state},
                          {"step", wire_write_step_value(records.step)}};
  }
  // Made an array explicitly, so a step without premises gives [] and not null.
  nlohmann::json premises = nlohmann::json::array();
  for (const Item& premise : records.premises) premises.push_back(wire_write_item_value(premise));
  return nlohmann::json{{"context", std::move(*records.context)},
                        {"premises", std::move(premises)},
                        {"step", wire_write_step_value(records.step)}};
}

// Each investigation family's facts builder: the item in its recorded
// context and, with a selection, what the selection picks out.
struct InvestigationFacts {
  question_records::InvestigationFamily family;
  // The last argument is nullopt when the question selects nothing within the item.
  Facts (*build)(const MathDocumentState&, const nlohmann::json& request, const std::optional<nlohmann::json>&);
};
// Every family an Investigation can carry needs a row here, because facts_of uses the row it finds
// without testing for the end of the table.
constexpr InvestigationFacts kInvestigationFacts[] = {
    {question_records::InvestigationFamily::integers, read_item_request_then<read_integer_selection_context>},
    {question_records::InvestigationFamily::sequences, read_item_request_then<read_sequence_selection_context>},
    {question_records::InvestigationFamily::probability,
     read_item_request_then<probability_selection_question_context>},
    {question_records::InvestigationFamily::counting, read_item_request_then<counting_selection_question_context>},
    {question_records::InvestigationFamily::data, read_data_request_then<build_data_question_context>},
};

// The facts of records that name something of the notebook: every kind but
// None and Answered.
Facts facts_of(QuestionRecords& records) {
  namespace qr = question_records;
  if (auto* reading = std::get_if<qr::Reading>(&records)) return reading_facts(*reading);
  if (auto* item = std::get_if<qr::OfItem>(&records)) return item_facts(*item);
  if (auto* step = std::get_if<qr::OfStep>(&records)) return working_step_facts(*step);
  if (auto* algebra = std::get_if<qr::Connected>(&records)) {
    // This builder returns typed facts, which still have to be written as JSON; the other domains'
    // builders return JSON already.
    auto facts = connected_question_facts(algebra->records, read_connected_group_request(*algebra->request));
    if (!facts) return std::unexpected(std::move(facts.error()));
    return wire_write_connected_question_facts_value(*facts);
  }
  if (auto* logic = std::get_if<qr::Logic>(&records)) return logic_question_facts(logic->records);
  if (auto* investigation = std::get_if<qr::Investigation>(&records)) {
    const nlohmann::json request{{"item", core::write_json_value(investigation->item)}};
    const auto& facts = *std::ranges::find(kInvestigationFacts, investigation->family, &InvestigationFacts::family);
    std::optional<nlohmann::json> selection;
    // Left empty when nothing was selected; otherwise the selected JSON is moved out of the
    // records.
    if (investigation->selection) selection = std::move(**investigation->selection);
    return facts.build(investigation->state, request, selection);
  }
  // The last alternative left. std::get throws for any other, so a new kind of record needs its
  // own branch above, and None and Answered must be handled before the call.
  const auto& geometry = std::get<qr::Geometry>(records);
  return capture_geometry_question_target(geometry.state, read_geometry_item_request(*geometry.request));
}

}  // namespace

Result<std::optional<nlohmann::json>> assemble_question_object(QuestionRecords records,
                                                               const QuestionContext& context) {
  // An empty optional is a success with nothing to say, which callers can tell from an error.
  if (std::holds_alternative<question_records::None>(records)) return std::optional<nlohmann::json>();
  if (auto* answered = std::get_if<question_records::Answered>(&records)) {
    // Returned as it stands, without the envelope added below.
    return std::optional<nlohmann::json>(std::move(*answered->object));
  }
  auto facts = facts_of(records);
  if (!facts) return std::unexpected(std::move(facts.error()));
  return std::optional<nlohmann::json>(
      nlohmann::json{{"facts", std::move(*facts)},
                     {"mathematicalRevisionId", nullptr},
                     {"questionContext", wire_write_question_context_value(context)},
                     {"sourceMaterialPolicy", kSourceMaterialPolicy}});
}

}  // namespace kelvra::app
