#pragma once

// The records of a step-by-step guide: the plan the chat model proposes
// (GuidePlan with its CaseProposal and StepProposal entries, read only), the
// checked guide stored with an attempt (ResolvedGuide with its GuideCase and
// GuideStep lists, each step with its Operation and MathCard list), and the
// GuideAnchor that says what a guide was made for.
//
// Every key is always written, an absent optional as null; a present
// `diagnostic` is the AppError object with its own optional members left out.
// The proposal records, ProfileId and Operation refuse keys they do not know
// (a plan with anything extra is not trusted); the stored records skip them.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/errors.h"
#include "app/json/errors_json.h"
#include "app/json/ink_json.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// A mathematical profile and its version ("scalar-algebra-v1", 1).
struct ProfileId {
  std::string id;
  std::uint32_t version = 0;

  friend bool operator==(const ProfileId&, const ProfileId&) = default;
};

// The rule application of a guide step: a registered rule, the cases it is
// applied to and its arguments, kept as given.
struct Operation {
  std::string rule_id;
  std::uint32_t rule_version = 0;
  std::vector<std::string> case_ids;
  core::JsonBox arguments;

  friend bool operator==(const Operation&, const Operation&) = default;
};

// What a guide was made for, so a later change of the notebook is noticed.
struct GuideAnchor {
  ProfileId profile;
  std::string math_revision_id;
  std::optional<InputOrigin> source_origin;
  std::string source_revision_id;
  core::JsonBox snapshot;

  friend bool operator==(const GuideAnchor&, const GuideAnchor&) = default;
};

// One checked case of a guide.
struct GuideCase {
  std::string id;
  std::string label;
  core::JsonBox snapshot;
  std::optional<AppError> diagnostic;

  friend bool operator==(const GuideCase&, const GuideCase&) = default;
};

struct MathCard {
  std::string label;
  std::optional<std::string> latex;
  std::optional<std::string> text;
  std::string status;
  std::vector<std::string> prerequisites;
  core::JsonBox evidence;

  friend bool operator==(const MathCard&, const MathCard&) = default;
};

struct GuideStep {
  std::string id;
  std::string title;
  std::string explanation;
  Operation operation;
  std::string lens;
  std::vector<MathCard> cards;
  std::string status;
  std::optional<AppError> diagnostic;

  friend bool operator==(const GuideStep&, const GuideStep&) = default;
};

// The checked guide stored in an attempt's `result`.
struct ResolvedGuide {
  ProfileId profile;
  std::uint32_t checker_version = 0;
  std::string title;
  std::string status;
  std::vector<GuideCase> cases;
  std::vector<GuideStep> steps;
  core::JsonBox definitions;

  friend bool operator==(const ResolvedGuide&, const ResolvedGuide&) = default;
};

// A case the chat model proposes: its id and its values, kept as given.
struct CaseProposal {
  std::string id;
  core::JsonBox values;

  friend bool operator==(const CaseProposal&, const CaseProposal&) = default;
};

struct StepProposal {
  std::string id;
  std::string title;
  std::string explanation;
  Operation operation;

  friend bool operator==(const StepProposal&, const StepProposal&) = default;
};

// The guide the chat model drafts, before any case is checked.
struct GuidePlan {
  std::uint32_t version = 0;
  ProfileId profile;
  std::string title;
  std::vector<CaseProposal> cases;
  std::vector<StepProposal> steps;

  friend bool operator==(const GuidePlan&, const GuidePlan&) = default;
};

// The definitions a family whose cases change its captured item gives the
// chat model: what each case field may hold, the rule its cases follow, the
// checker version and the operations catalogue, written, never read.
struct CaseGuideDefinitions {
  std::map<std::string, std::string> case_fields;
  std::string case_rule;
  std::uint32_t checker_version = 0;
  core::JsonBox operations;
};

const core::JsonRecord<ProfileId>& json_record(core::JsonType<ProfileId>);
const core::JsonRecord<Operation>& json_record(core::JsonType<Operation>);
const core::JsonRecord<GuideAnchor>& json_record(core::JsonType<GuideAnchor>);
const core::JsonRecord<GuideCase>& json_record(core::JsonType<GuideCase>);
const core::JsonRecord<MathCard>& json_record(core::JsonType<MathCard>);
const core::JsonRecord<GuideStep>& json_record(core::JsonType<GuideStep>);
const core::JsonRecord<ResolvedGuide>& json_record(core::JsonType<ResolvedGuide>);
const core::JsonRecord<CaseGuideDefinitions>& json_record(core::JsonType<CaseGuideDefinitions>);
const core::JsonRecord<CaseProposal>& json_record(core::JsonType<CaseProposal>);
const core::JsonRecord<StepProposal>& json_record(core::JsonType<StepProposal>);
const core::JsonRecord<GuidePlan>& json_record(core::JsonType<GuidePlan>);

nlohmann::json wire_write_profile_id_value(const ProfileId& profile);
nlohmann::json wire_write_operation_value(const Operation& operation);
nlohmann::json wire_write_guide_anchor_value(const GuideAnchor& anchor);
nlohmann::json wire_write_guide_case_value(const GuideCase& guide_case);
nlohmann::json wire_write_math_card_value(const MathCard& card);
nlohmann::json wire_write_guide_step_value(const GuideStep& step);

// Stored texts; they fail only past the nesting limit.
core::JsonResult<std::string> wire_write_guide_step_json(const GuideStep& step);
core::JsonResult<std::string> wire_write_resolved_guide_json(const ResolvedGuide& guide);

core::JsonResult<GuidePlan> wire_read_guide_plan_json(std::string_view text);
core::JsonResult<ResolvedGuide> wire_read_resolved_guide_json(std::string_view text);
core::JsonResult<ResolvedGuide> wire_read_resolved_guide_value(const nlohmann::json& value);
core::JsonResult<GuideAnchor> wire_read_guide_anchor_value(const nlohmann::json& value);

// Key positions in declared order. The proposal records and Operation refuse
// any other key with the unknown-field failure; GuideStep and ResolvedGuide
// answer the field count (one past the last position), which the readers skip.
core::JsonResult<std::size_t> wire_read_guide_plan_field(std::string_view key);
core::JsonResult<std::size_t> wire_read_step_proposal_field(std::string_view key);
core::JsonResult<std::size_t> wire_read_operation_field(std::string_view key);
std::size_t wire_read_guide_step_field(std::string_view key);
std::size_t wire_read_resolved_guide_field(std::string_view key);

}  // namespace kelvra::app
