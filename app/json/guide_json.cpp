/*
 * Ties the guide structs to their JSON keys and offers typed entry points for writing, reading and
 * key matching. Each json_record overload describes one struct: its name, its treatment of unknown
 * keys and its fields in order. The wire functions below hold no format knowledge of their own;
 * they pass the struct type to the generic core functions, which work from these descriptions. A
 * change to a record therefore affects writing, reading and key positions together.
 */
#include "app/json/guide_json.h"

#include "core/json/codec_value.h"
#include "core/json/name_match.h"

namespace kelvra::app {

using core::json_field;
using core::JsonUnknownKeys;

// The unnamed JsonType parameter carries no data and merely selects the overload for a struct. The
// record is a function-local static, built on the first call and shared by later ones, so the
// returned reference stays valid; the other overloads follow the same pattern. Refusal is set here
// on the record itself, although GuideAnchor and ResolvedGuide, which contain a ProfileId, skip
// unknown keys of their own.
const core::JsonRecord<ProfileId>& json_record(core::JsonType<ProfileId>) {
  static const core::JsonRecord<ProfileId> record(
      "ProfileId", JsonUnknownKeys::Refuse,
      {json_field<&ProfileId::id>("id"), json_field<&ProfileId::version>("version")});
  return record;
}

// Shared by StepProposal, which is proposed, and GuideStep, which is stored, so a new key here
// changes both formats.
const core::JsonRecord<Operation>& json_record(core::JsonType<Operation>) {
  static const core::JsonRecord<Operation> record(
      "Operation", JsonUnknownKeys::Refuse,
      {json_field<&Operation::rule_id>("ruleId"), json_field<&Operation::rule_version>("ruleVersion"),
       json_field<&Operation::case_ids>("caseIds"), json_field<&Operation::arguments>("arguments")});
  return record;
}

const core::JsonRecord<GuideAnchor>& json_record(core::JsonType<GuideAnchor>) {
  static const core::JsonRecord<GuideAnchor> record(
      "GuideAnchor", JsonUnknownKeys::Skip,
      {json_field<&GuideAnchor::profile>("profile"), json_field<&GuideAnchor::math_revision_id>("mathRevisionId"),
       json_field<&GuideAnchor::source_origin>("sourceOrigin"),
       json_field<&GuideAnchor::source_revision_id>("sourceRevisionId"),
       json_field<&GuideAnchor::snapshot>("snapshot")});
  return record;
}

// This record is written and not read, so its policy for unknown keys has no effect on reading.
const core::JsonRecord<CaseGuideDefinitions>& json_record(core::JsonType<CaseGuideDefinitions>) {
  static const core::JsonRecord<CaseGuideDefinitions> record(
      "CaseGuideDefinitions", JsonUnknownKeys::Skip,
      {json_field<&CaseGuideDefinitions::case_fields>("caseFields"),
       json_field<&CaseGuideDefinitions::case_rule>("caseRule"),
       json_field<&CaseGuideDefinitions::checker_version>("checkerVersion"),
       json_field<&CaseGuideDefinitions::operations>("operations")});
  return record;
}

const core::JsonRecord<GuideCase>& json_record(core::JsonType<GuideCase>) {
  static const core::JsonRecord<GuideCase> record(
      "GuideCase", JsonUnknownKeys::Skip,
      {json_field<&GuideCase::id>("id"), json_field<&GuideCase::label>("label"),
       json_field<&GuideCase::snapshot>("snapshot"), json_field<&GuideCase::diagnostic>("diagnostic")});
  return record;
}

const core::JsonRecord<MathCard>& json_record(core::JsonType<MathCard>) {
  static const core::JsonRecord<MathCard> record(
      "MathCard", JsonUnknownKeys::Skip,
      {json_field<&MathCard::label>("label"), json_field<&MathCard::latex>("latex"),
       json_field<&MathCard::text>("text"), json_field<&MathCard::status>("status"),
       json_field<&MathCard::prerequisites>("prerequisites"), json_field<&MathCard::evidence>("evidence")});
  return record;
}

// The first four fields match StepProposal in name and order; the rest belong to the checked step.
// wire_read_guide_step_field dereferences its match without a test and depends on Skip here: under
// Refuse an unknown key would give it a failed result.
const core::JsonRecord<GuideStep>& json_record(core::JsonType<GuideStep>) {
  static const core::JsonRecord<GuideStep> record(
      "GuideStep", JsonUnknownKeys::Skip,
      {json_field<&GuideStep::id>("id"), json_field<&GuideStep::title>("title"),
       json_field<&GuideStep::explanation>("explanation"), json_field<&GuideStep::operation>("operation"),
       json_field<&GuideStep::lens>("lens"), json_field<&GuideStep::cards>("cards"),
       json_field<&GuideStep::status>("status"), json_field<&GuideStep::diagnostic>("diagnostic")});
  return record;
}

// Skip is also what wire_read_resolved_guide_field depends on, for the same reason as with
// GuideStep.
const core::JsonRecord<ResolvedGuide>& json_record(core::JsonType<ResolvedGuide>) {
  static const core::JsonRecord<ResolvedGuide> record(
      "ResolvedGuide", JsonUnknownKeys::Skip,
      {json_field<&ResolvedGuide::profile>("profile"), json_field<&ResolvedGuide::checker_version>("checkerVersion"),
       json_field<&ResolvedGuide::title>("title"), json_field<&ResolvedGuide::status>("status"),
       json_field<&ResolvedGuide::cases>("cases"), json_field<&ResolvedGuide::steps>("steps"),
       json_field<&ResolvedGuide::definitions>("definitions")});
  return record;
}

const core::JsonRecord<CaseProposal>& json_record(core::JsonType<CaseProposal>) {
  static const core::JsonRecord<CaseProposal> record(
      "CaseProposal", JsonUnknownKeys::Refuse,
      {json_field<&CaseProposal::id>("id"), json_field<&CaseProposal::values>("values")});
  return record;
}

// Because of Refuse, a proposed step that brings its own "status" or "cards" is rejected instead
// of having them dropped.
const core::JsonRecord<StepProposal>& json_record(core::JsonType<StepProposal>) {
  static const core::JsonRecord<StepProposal> record(
      "StepProposal", JsonUnknownKeys::Refuse,
      {json_field<&StepProposal::id>("id"), json_field<&StepProposal::title>("title"),
       json_field<&StepProposal::explanation>("explanation"), json_field<&StepProposal::operation>("operation")});
  return record;
}

// The order of this list sets the positions that wire_read_guide_plan_field answers: "version" is
// 0, "profile" 1, "title" 2, "cases" 3 and "steps" 4. Inserting a field in the middle shifts those
// after it.
const core::JsonRecord<GuidePlan>& json_record(core::JsonType<GuidePlan>) {
  static const core::JsonRecord<GuidePlan> record(
      "GuidePlan", JsonUnknownKeys::Refuse,
      {json_field<&GuidePlan::version>("version"), json_field<&GuidePlan::profile>("profile"),
       json_field<&GuidePlan::title>("title"), json_field<&GuidePlan::cases>("cases"),
       json_field<&GuidePlan::steps>("steps")});
  return record;
}

// The value writers return plain JSON; the nesting limit matters to the text writers further down,
// which is why those return a JsonResult.
nlohmann::json wire_write_profile_id_value(const ProfileId& profile) { return core::write_json_value(profile); }
nlohmann::json wire_write_operation_value(const Operation& operation) { return core::write_json_value(operation); }
nlohmann::json wire_write_guide_anchor_value(const GuideAnchor& anchor) { return core::write_json_value(anchor); }
nlohmann::json wire_write_guide_case_value(const GuideCase& guide_case) {
  return core::write_json_value(guide_case);
}
nlohmann::json wire_write_math_card_value(const MathCard& card) { return core::write_json_value(card); }
nlohmann::json wire_write_guide_step_value(const GuideStep& step) { return core::write_json_value(step); }

core::JsonResult<std::string> wire_write_guide_step_json(const GuideStep& step) { return core::write_json_text(step); }
core::JsonResult<std::string> wire_write_resolved_guide_json(const ResolvedGuide& guide) {
  return core::write_json_text(guide);
}

// Takes the raw text of a plan. The records nested in it refuse unknown keys as well, so an extra
// key inside a case, a step or its operation fails the read just as one at the top does.
core::JsonResult<GuidePlan> wire_read_guide_plan_json(std::string_view text) {
  return core::read_json_text<GuidePlan>(text);
}
core::JsonResult<ResolvedGuide> wire_read_resolved_guide_json(std::string_view text) {
  return core::read_json_text<ResolvedGuide>(text);
}
// For a guide that is already parsed, such as one held inside a larger JSON value; it uses the
// same record as the text reader above.
core::JsonResult<ResolvedGuide> wire_read_resolved_guide_value(const nlohmann::json& value) {
  return core::read_json_value<ResolvedGuide>(value);
}
core::JsonResult<GuideAnchor> wire_read_guide_anchor_value(const nlohmann::json& value) {
  return core::read_json_value<GuideAnchor>(value);
}

// An unknown key comes back as a failure here, so the caller has to test the result before using
// the position.
core::JsonResult<std::size_t> wire_read_guide_plan_field(std::string_view key) {
  return core::match_json_record_field<GuidePlan>(key);
}
core::JsonResult<std::size_t> wire_read_step_proposal_field(std::string_view key) {
  return core::match_json_record_field<StepProposal>(key);
}
core::JsonResult<std::size_t> wire_read_operation_field(std::string_view key) {
  return core::match_json_record_field<Operation>(key);
}
// These records skip unknown keys, so matching never fails.
std::size_t wire_read_guide_step_field(std::string_view key) {
  // GuideStep has eight fields, at positions 0 to 7: "status" answers 6, and an unknown key
  // answers 8.
  return *core::match_json_record_field<GuideStep>(key);
}
std::size_t wire_read_resolved_guide_field(std::string_view key) {
  // With seven fields, an unknown key answers 7 here.
  return *core::match_json_record_field<ResolvedGuide>(key);
}

}  // namespace kelvra::app
