/*
 * Gives the answers about one sequence item their JSON form, with a table for each struct that
 * ties its members to keys. The two writers at the end hand a struct to the generic value writer,
 * and the tables decide which keys come out. No reading function is offered here, though both
 * tables refuse unknown keys.
 */
#include "app/json/sequences_item_json.h"

#include "core/json/codec_value.h"
#include "core/value_json/rational_json.h"
#include "core/wire/sequences_json.h"

namespace kelvra::app {

using core::json_field;
using core::JsonUnknownKeys;
using core::kJsonLeftOutWhenAbsent;

const core::JsonRecord<SequenceReviewAnswer>& json_record(core::JsonType<SequenceReviewAnswer>) {
  using A = SequenceReviewAnswer;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. No field here is marked to be left out: an empty base_document_id is written as null.
  static const core::JsonRecord<A> record(
      "SequenceReviewAnswer", JsonUnknownKeys::Refuse,
      {json_field<&A::authored_text>("authoredText"), json_field<&A::base_document_id>("baseDocumentId"),
       json_field<&A::base_draft_id>("baseDraftId"), json_field<&A::context>("context"),
       json_field<&A::notation>("notation"), json_field<&A::preview>("preview"),
       json_field<&A::specification>("specification"), json_field<&A::totality>("totality")});
  return record;
}

const core::JsonRecord<SequenceItemState>& json_record(core::JsonType<SequenceItemState>) {
  using S = SequenceItemState;
  // The std::optional members carry kJsonLeftOutWhenAbsent; without it an empty one would be
  // written as null, as baseDocumentId is above.
  static const core::JsonRecord<S> record(
      "SequenceItemState", JsonUnknownKeys::Refuse,
      {json_field<&S::capability>("capability"), json_field<&S::context>("context"),
       json_field<&S::dependencies_current>("dependenciesCurrent", kJsonLeftOutWhenAbsent),
       json_field<&S::inputs>("inputs", kJsonLeftOutWhenAbsent), json_field<&S::item>("item"),
       json_field<&S::notation>("notation"),
       json_field<&S::specification>("specification", kJsonLeftOutWhenAbsent),
       json_field<&S::totality>("totality", kJsonLeftOutWhenAbsent),
       json_field<&S::values>("values", kJsonLeftOutWhenAbsent)});
  return record;
}

nlohmann::json wire_write_sequence_review_answer_value(const SequenceReviewAnswer& answer) {
  return core::write_json_value(answer);
}

nlohmann::json wire_write_sequence_item_state_value(const SequenceItemState& state) {
  return core::write_json_value(state);
}

}  // namespace kelvra::app
