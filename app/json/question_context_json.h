#pragma once

// Version references, the result selections of the domain workspaces, and
// the question context that says what a tutor question or a guide is about.
// Every record here is written the same way in both forms: the tag `kind`
// first, then the fields in the order below; values reach their readers with
// sorted keys.
//
// References: ItemRef {itemId, versionId}, ProofRef {proofId, versionId},
// ScopeRef {scopeId, versionId}, SystemRef {systemId, versionId},
// ConstructionRef {constructionId, versionId}. ProofRef refuses keys it does
// not know, the others skip them. Selection and question context bodies
// refuse unknown keys.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/json/ink_json.h"
#include "app/json/item_ref.h"
#include "app/json/proof_ref.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"

namespace kelvra::app {

struct ScopeRef {
  std::string scope_id;
  std::string version_id;

  friend bool operator==(const ScopeRef&, const ScopeRef&) = default;
};

struct SystemRef {
  std::string system_id;
  std::string version_id;

  friend bool operator==(const SystemRef&, const SystemRef&) = default;
};

struct ConstructionRef {
  std::string construction_id;
  std::string version_id;

  friend bool operator==(const ConstructionRef&, const ConstructionRef&) = default;
};

// Bodies shared by several selection families; each family names them its
// own way in failures.
namespace selection {

// A registered operation's result, by its arguments (any JSON, kept as given)
// and the path inside its result.
struct Operation {
  core::JsonBox arguments;
  std::string result_path;

  friend bool operator==(const Operation&, const Operation&) = default;
};

struct Input {
  std::string input_id;

  friend bool operator==(const Input&, const Input&) = default;
};

// Sequence results: one term, a run of terms, or a leading run.
struct Term {
  std::uint32_t index = 0;

  friend bool operator==(const Term&, const Term&) = default;
};

struct Range {
  std::uint32_t from = 0;
  std::uint32_t count = 0;

  friend bool operator==(const Range&, const Range&) = default;
};

struct Prefix {
  std::uint32_t count = 0;

  friend bool operator==(const Prefix&, const Prefix&) = default;
};

struct Parameter {
  std::string parameter_id;

  friend bool operator==(const Parameter&, const Parameter&) = default;
};

// A recorded run of a probability model.
struct Trial {
  std::string run_id;

  friend bool operator==(const Trial&, const Trial&) = default;
};

}  // namespace selection

struct SequenceSelection : std::variant<selection::Term, selection::Range, selection::Prefix> {
  using variant::variant;
};

struct IntegerSelection : std::variant<selection::Input, selection::Operation> {
  using variant::variant;
};

struct CountingSelection : std::variant<selection::Parameter, selection::Operation> {
  using variant::variant;
};

struct ProbabilitySelection : std::variant<selection::Trial, selection::Input, selection::Operation> {
  using variant::variant;
};

namespace question_context {

// A selection inside a data result, kept as the JSON the data workspace gave.
struct DataSelection {
  ItemRef item_ref;
  std::string context_id;
  core::JsonBox selection;

  friend bool operator==(const DataSelection&, const DataSelection&) = default;
};

// The selection contexts of the other domains share one shape.
template <typename Selection>
struct DomainSelection {
  ItemRef item_ref;
  std::string context_id;
  Selection selection;

  friend bool operator==(const DomainSelection&, const DomainSelection&) = default;
};

using ProbabilitySelection = DomainSelection<app::ProbabilitySelection>;
using CountingSelection = DomainSelection<app::CountingSelection>;
using IntegerSelection = DomainSelection<app::IntegerSelection>;
using SequenceSelection = DomainSelection<app::SequenceSelection>;

// The current mathematics, nothing more specific.
struct Current {
  friend bool operator==(const Current&, const Current&) = default;
};

struct SourceReading {
  std::vector<PagePassage> passages;

  friend bool operator==(const SourceReading&, const SourceReading&) = default;
};

struct Item {
  ItemRef item_ref;
  std::optional<std::string> context_version_id;

  friend bool operator==(const Item&, const Item&) = default;
};

struct GeometryObject {
  ConstructionRef construction_ref;
  ItemRef item_ref;

  friend bool operator==(const GeometryObject&, const GeometryObject&) = default;
};

struct ConnectedItem {
  ItemRef item_ref;
  ScopeRef scope_ref;

  friend bool operator==(const ConnectedItem&, const ConnectedItem&) = default;
};

struct ConnectedSystem {
  SystemRef system_ref;

  friend bool operator==(const ConnectedSystem&, const ConnectedSystem&) = default;
};

struct LogicProof {
  ProofRef proof_ref;

  friend bool operator==(const LogicProof&, const LogicProof&) = default;
};

struct LogicStep {
  ProofRef proof_ref;
  std::string step_id;

  friend bool operator==(const LogicStep&, const LogicStep&) = default;
};

struct WorkingStep {
  std::string step_id;

  friend bool operator==(const WorkingStep&, const WorkingStep&) = default;
};

struct GuideStep {
  std::string guide_id;
  std::string step_id;

  friend bool operator==(const GuideStep&, const GuideStep&) = default;
};

}  // namespace question_context

// What a tutor question or a guide is about. The alternatives follow the
// declared order of the tags.
struct QuestionContext
    : std::variant<question_context::DataSelection, question_context::ProbabilitySelection,
                   question_context::CountingSelection, question_context::Current, question_context::SourceReading,
                   question_context::Item, question_context::IntegerSelection, question_context::SequenceSelection,
                   question_context::GeometryObject, question_context::ConnectedItem, question_context::ConnectedSystem,
                   question_context::LogicProof, question_context::LogicStep, question_context::WorkingStep,
                   question_context::GuideStep> {
  using variant::variant;
};

const core::JsonRecord<ItemRef>& json_record(core::JsonType<ItemRef>);
const core::JsonRecord<ProofRef>& json_record(core::JsonType<ProofRef>);
const core::JsonRecord<ScopeRef>& json_record(core::JsonType<ScopeRef>);
const core::JsonRecord<SystemRef>& json_record(core::JsonType<SystemRef>);
const core::JsonRecord<ConstructionRef>& json_record(core::JsonType<ConstructionRef>);
const core::JsonTaggedFamily<SequenceSelection>& json_tagged(core::JsonType<SequenceSelection>);
const core::JsonTaggedFamily<IntegerSelection>& json_tagged(core::JsonType<IntegerSelection>);
const core::JsonTaggedFamily<CountingSelection>& json_tagged(core::JsonType<CountingSelection>);
const core::JsonTaggedFamily<ProbabilitySelection>& json_tagged(core::JsonType<ProbabilitySelection>);
const core::JsonTaggedFamily<QuestionContext>& json_tagged(core::JsonType<QuestionContext>);

nlohmann::json wire_write_question_context_value(const QuestionContext& context);
core::JsonResult<std::string> wire_write_question_context_json(const QuestionContext& context);
core::JsonResult<QuestionContext> wire_read_question_context_value(const nlohmann::json& value);
core::JsonResult<QuestionContext> wire_read_question_context_json(std::string_view text);

// The result selections on their own: the view states of the domain
// workspaces hold them as values, the question context bodies as content.
nlohmann::json wire_write_sequence_selection_value(const SequenceSelection& selection);
core::JsonResult<std::string> wire_write_sequence_selection_json(const SequenceSelection& selection);
core::JsonResult<SequenceSelection> wire_read_sequence_selection_value(const nlohmann::json& value);
core::JsonResult<SequenceSelection> wire_read_sequence_selection_content(const core::JsonNode& content);
nlohmann::json wire_write_integer_selection_value(const IntegerSelection& selection);
core::JsonResult<std::string> wire_write_integer_selection_json(const IntegerSelection& selection);
core::JsonResult<IntegerSelection> wire_read_integer_selection_value(const nlohmann::json& value);
core::JsonResult<IntegerSelection> wire_read_integer_selection_content(const core::JsonNode& content);
nlohmann::json wire_write_counting_selection_value(const CountingSelection& selection);
core::JsonResult<std::string> wire_write_counting_selection_json(const CountingSelection& selection);
core::JsonResult<CountingSelection> wire_read_counting_selection_value(const nlohmann::json& value);
core::JsonResult<CountingSelection> wire_read_counting_selection_content(const core::JsonNode& content);
nlohmann::json wire_write_probability_selection_value(const ProbabilitySelection& selection);
core::JsonResult<std::string> wire_write_probability_selection_json(const ProbabilitySelection& selection);
core::JsonResult<ProbabilitySelection> wire_read_probability_selection_value(const nlohmann::json& value);
core::JsonResult<ProbabilitySelection> wire_read_probability_selection_content(const core::JsonNode& content);

// Tag positions in declared order, or the unknown-variant failure.
core::JsonResult<std::size_t> wire_read_question_context_variant(std::string_view name);
core::JsonResult<std::size_t> wire_read_sequence_selection_variant(std::string_view name);
core::JsonResult<std::size_t> wire_read_integer_selection_variant(std::string_view name);
core::JsonResult<std::size_t> wire_read_counting_selection_variant(std::string_view name);
core::JsonResult<std::size_t> wire_read_probability_selection_variant(std::string_view name);

}  // namespace kelvra::app
