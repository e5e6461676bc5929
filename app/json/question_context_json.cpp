/*
 * Declares how version references, domain selections and the question context map to JSON, and
 * wraps the shared codecs in functions for each family. A read or write of one of these types uses
 * the record or tagged family declared for it and works through the fields, going down into nested
 * references and selections. The declarations are function-local statics, built on first use and
 * then shared. Their order carries meaning: variants follow the alternatives of the C++ variant,
 * and fields follow the written order and the array form.
 */
#include "app/json/question_context_json.h"

#include "core/json/codec_value.h"
#include "core/json/name_match.h"

namespace kelvra::app {

using core::JsonUnknownKeys;
using core::json_field;
using core::json_unit_variant;
using core::json_variant;

namespace {

// Built for each family that has it, as its position differs: 1 in the integer and counting
// families, 2 in the probability family. Swapping the fields would change the written text and the
// meaning of an array body.
core::JsonVariantDecl operation_variant() {
  return json_variant("operation", "Operation", JsonUnknownKeys::Refuse,
                      {json_field<&selection::Operation::arguments>("arguments"),
                       json_field<&selection::Operation::result_path>("resultPath")});
}

core::JsonVariantDecl input_variant() {
  return json_variant("input", "Input", JsonUnknownKeys::Refuse,
                      {json_field<&selection::Input::input_id>("inputId")});
}

// Body needs members named item_ref, context_id and selection, so the data selection fits here
// without being a DomainSelection. The type of its selection member decides how that part is read:
// any JSON for data, a tagged family for the others, where an unknown inner tag fails the whole
// body.
template <typename Body>
core::JsonVariantDecl domain_selection_variant(std::string_view tag, std::string_view display) {
  return json_variant(tag, display, JsonUnknownKeys::Refuse,
                      {json_field<&Body::item_ref>("itemRef"), json_field<&Body::context_id>("contextId"),
                       json_field<&Body::selection>("selection")});
}

}  // namespace

const core::JsonRecord<ItemRef>& json_record(core::JsonType<ItemRef>) {
  // Besides an object, an array such as ["i","v"] reads as item_id "i" and version_id "v", so the
  // two fields must keep this order.
  static const core::JsonRecord<ItemRef> record(
      "ItemRef", JsonUnknownKeys::Skip,
      {json_field<&ItemRef::item_id>("itemId"), json_field<&ItemRef::version_id>("versionId")});
  return record;
}

const core::JsonRecord<ProofRef>& json_record(core::JsonType<ProofRef>) {
  // An extra key here fails the whole context: a logicProof whose proofRef has a `note` is
  // refused, while a geometryObject with that key in its constructionRef reads.
  static const core::JsonRecord<ProofRef> record(
      "ProofRef", JsonUnknownKeys::Refuse,
      {json_field<&ProofRef::proof_id>("proofId"), json_field<&ProofRef::version_id>("versionId")});
  return record;
}

const core::JsonRecord<ScopeRef>& json_record(core::JsonType<ScopeRef>) {
  // Skipped keys are not kept: a reference read with an extra key is written back with these two
  // alone.
  static const core::JsonRecord<ScopeRef> record(
      "ScopeRef", JsonUnknownKeys::Skip,
      {json_field<&ScopeRef::scope_id>("scopeId"), json_field<&ScopeRef::version_id>("versionId")});
  return record;
}

const core::JsonRecord<SystemRef>& json_record(core::JsonType<SystemRef>) {
  static const core::JsonRecord<SystemRef> record(
      "SystemRef", JsonUnknownKeys::Skip,
      {json_field<&SystemRef::system_id>("systemId"), json_field<&SystemRef::version_id>("versionId")});
  return record;
}

const core::JsonRecord<ConstructionRef>& json_record(core::JsonType<ConstructionRef>) {
  static const core::JsonRecord<ConstructionRef> record(
      "ConstructionRef", JsonUnknownKeys::Skip,
      {json_field<&ConstructionRef::construction_id>("constructionId"),
       json_field<&ConstructionRef::version_id>("versionId")});
  return record;
}

const core::JsonTaggedFamily<SequenceSelection>& json_tagged(core::JsonType<SequenceSelection>) {
  // Positions match the variant's alternatives, so [1,2,5] is a range with from 2 and count 5. The
  // numbers are unsigned 32-bit, and an index of -1 is refused, not wrapped.
  static const core::JsonTaggedFamily<SequenceSelection> family(
      "SequenceSelection",
      {json_variant("term", "Term", JsonUnknownKeys::Refuse, {json_field<&selection::Term::index>("index")}),
       json_variant("range", "Range", JsonUnknownKeys::Refuse,
                    {json_field<&selection::Range::from>("from"), json_field<&selection::Range::count>("count")}),
       json_variant("prefix", "Prefix", JsonUnknownKeys::Refuse, {json_field<&selection::Prefix::count>("count")})});
  return family;
}

const core::JsonTaggedFamily<IntegerSelection>& json_tagged(core::JsonType<IntegerSelection>) {
  static const core::JsonTaggedFamily<IntegerSelection> family("IntegerSelection",
                                                               {input_variant(), operation_variant()});
  return family;
}

const core::JsonTaggedFamily<CountingSelection>& json_tagged(core::JsonType<CountingSelection>) {
  // Tags of other families are unknown here: kind `trial` fails with a message that lists
  // `parameter` and `operation`.
  static const core::JsonTaggedFamily<CountingSelection> family(
      "CountingSelection", {json_variant("parameter", "Parameter", JsonUnknownKeys::Refuse,
                                         {json_field<&selection::Parameter::parameter_id>("parameterId")}),
                            operation_variant()});
  return family;
}

const core::JsonTaggedFamily<ProbabilitySelection>& json_tagged(core::JsonType<ProbabilitySelection>) {
  // Three variants give positions 0 to 2; a tag of 3 is refused with that range in the message.
  static const core::JsonTaggedFamily<ProbabilitySelection> family(
      "ProbabilitySelection",
      {json_variant("trial", "Trial", JsonUnknownKeys::Refuse, {json_field<&selection::Trial::run_id>("runId")}),
       input_variant(), operation_variant()});
  return family;
}

const core::JsonTaggedFamily<QuestionContext>& json_tagged(core::JsonType<QuestionContext>) {
  namespace qc = question_context;
  // The names under qc are the context bodies, not the bare selections of the same name in the
  // outer namespace. `current` names no C++ type, so its place, index 3, ties it to Current; a new
  // variant must go at the same place here and in the type, and shifts the numeric tags after it.
  // The algebra tags are carried by ConnectedItem and ConnectedSystem. In item, contextVersionId
  // may be left out of an object and is written as null when empty, but the array form needs both
  // elements.
  static const core::JsonTaggedFamily<QuestionContext> family(
      "QuestionContext",
      {domain_selection_variant<qc::DataSelection>("dataSelection", "DataSelection"),
       domain_selection_variant<qc::ProbabilitySelection>("probabilitySelection", "ProbabilitySelection"),
       domain_selection_variant<qc::CountingSelection>("countingSelection", "CountingSelection"),
       json_unit_variant("current", "Current"),
       json_variant("sourceReading", "SourceReading", JsonUnknownKeys::Refuse,
                    {json_field<&qc::SourceReading::passages>("passages")}),
       json_variant("item", "Item", JsonUnknownKeys::Refuse,
                    {json_field<&qc::Item::item_ref>("itemRef"),
                     json_field<&qc::Item::context_version_id>("contextVersionId")}),
       domain_selection_variant<qc::IntegerSelection>("integerSelection", "IntegerSelection"),
       domain_selection_variant<qc::SequenceSelection>("sequenceSelection", "SequenceSelection"),
       json_variant("geometryObject", "GeometryObject", JsonUnknownKeys::Refuse,
                    {json_field<&qc::GeometryObject::construction_ref>("constructionRef"),
                     json_field<&qc::GeometryObject::item_ref>("itemRef")}),
       json_variant("algebraItem", "AlgebraItem", JsonUnknownKeys::Refuse,
                    {json_field<&qc::ConnectedItem::item_ref>("itemRef"),
                     json_field<&qc::ConnectedItem::scope_ref>("scopeRef")}),
       json_variant("algebraSystem", "AlgebraSystem", JsonUnknownKeys::Refuse,
                    {json_field<&qc::ConnectedSystem::system_ref>("systemRef")}),
       json_variant("logicProof", "LogicProof", JsonUnknownKeys::Refuse,
                    {json_field<&qc::LogicProof::proof_ref>("proofRef")}),
       json_variant("logicStep", "LogicStep", JsonUnknownKeys::Refuse,
                    {json_field<&qc::LogicStep::proof_ref>("proofRef"), json_field<&qc::LogicStep::step_id>("stepId")}),
       json_variant("workingStep", "WorkingStep", JsonUnknownKeys::Refuse,
                    {json_field<&qc::WorkingStep::step_id>("stepId")}),
       json_variant("guideStep", "GuideStep", JsonUnknownKeys::Refuse,
                    {json_field<&qc::GuideStep::guide_id>("guideId"), json_field<&qc::GuideStep::step_id>("stepId")})});
  return family;
}

// Gives the value directly, where the text writer gives a result that can hold a failure. Object
// keys come out sorted, so the tag is not first here as it is in the text.
nlohmann::json wire_write_question_context_value(const QuestionContext& context) {
  return core::write_json_value(context);
}

core::JsonResult<std::string> wire_write_question_context_json(const QuestionContext& context) {
  return core::write_json_text(context);
}

// A JSON value holds one member per key, so a repeated key is gone before this runs; the text
// reader reports it as a duplicate field.
core::JsonResult<QuestionContext> wire_read_question_context_value(const nlohmann::json& value) {
  return core::read_json_value<QuestionContext>(value);
}

core::JsonResult<QuestionContext> wire_read_question_context_json(std::string_view text) {
  return core::read_json_text<QuestionContext>(text);
}

nlohmann::json wire_write_sequence_selection_value(const SequenceSelection& selection) {
  return core::write_json_value(selection);
}
core::JsonResult<std::string> wire_write_sequence_selection_json(const SequenceSelection& selection) {
  return core::write_json_text(selection);
}
core::JsonResult<SequenceSelection> wire_read_sequence_selection_value(const nlohmann::json& value) {
  return core::read_json_value<SequenceSelection>(value);
}
// Content is the form in which a context body reads its selection, and it lets the tag be a
// position as well as a name.
core::JsonResult<SequenceSelection> wire_read_sequence_selection_content(const core::JsonNode& content) {
  return core::read_json_node<SequenceSelection>(content, core::JsonRoad::Content);
}
core::JsonResult<std::size_t> wire_read_sequence_selection_variant(std::string_view name) {
  return core::match_json_variant<SequenceSelection>(name);
}

nlohmann::json wire_write_integer_selection_value(const IntegerSelection& selection) {
  return core::write_json_value(selection);
}
core::JsonResult<std::string> wire_write_integer_selection_json(const IntegerSelection& selection) {
  return core::write_json_text(selection);
}
core::JsonResult<IntegerSelection> wire_read_integer_selection_value(const nlohmann::json& value) {
  return core::read_json_value<IntegerSelection>(value);
}
core::JsonResult<IntegerSelection> wire_read_integer_selection_content(const core::JsonNode& content) {
  return core::read_json_node<IntegerSelection>(content, core::JsonRoad::Content);
}
// `operation` gives 1 here but 2 in the probability family, so an index means nothing apart from
// its family.
core::JsonResult<std::size_t> wire_read_integer_selection_variant(std::string_view name) {
  return core::match_json_variant<IntegerSelection>(name);
}

nlohmann::json wire_write_counting_selection_value(const CountingSelection& selection) {
  return core::write_json_value(selection);
}
core::JsonResult<std::string> wire_write_counting_selection_json(const CountingSelection& selection) {
  return core::write_json_text(selection);
}
core::JsonResult<CountingSelection> wire_read_counting_selection_value(const nlohmann::json& value) {
  return core::read_json_value<CountingSelection>(value);
}
core::JsonResult<CountingSelection> wire_read_counting_selection_content(const core::JsonNode& content) {
  return core::read_json_node<CountingSelection>(content, core::JsonRoad::Content);
}
core::JsonResult<std::size_t> wire_read_counting_selection_variant(std::string_view name) {
  return core::match_json_variant<CountingSelection>(name);
}

nlohmann::json wire_write_probability_selection_value(const ProbabilitySelection& selection) {
  return core::write_json_value(selection);
}
core::JsonResult<std::string> wire_write_probability_selection_json(const ProbabilitySelection& selection) {
  return core::write_json_text(selection);
}
// Takes the tag by name: [0,"run-1"] fails here, while the content reader below turns it into a
// trial with run_id "run-1".
core::JsonResult<ProbabilitySelection> wire_read_probability_selection_value(const nlohmann::json& value) {
  return core::read_json_value<ProbabilitySelection>(value);
}
core::JsonResult<ProbabilitySelection> wire_read_probability_selection_content(const core::JsonNode& content) {
  return core::read_json_node<ProbabilitySelection>(content, core::JsonRoad::Content);
}
core::JsonResult<std::size_t> wire_read_probability_selection_variant(std::string_view name) {
  return core::match_json_variant<ProbabilitySelection>(name);
}

// Case counts: `current` gives 3, while `Current`, the display name used in failures, is an
// unknown variant.
core::JsonResult<std::size_t> wire_read_question_context_variant(std::string_view name) {
  return core::match_json_variant<QuestionContext>(name);
}

}  // namespace kelvra::app
