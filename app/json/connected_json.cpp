/*
 * Turns the connected-algebra types into JSON, and scopes and systems back again. Two techniques
 * share the work: static record tables pair struct fields with key names and serve readers and
 * writers alike, while the larger answers are assembled by hand from smaller writers. A group
 * review, for instance, passes its lines one by one to the line writer, which passes a given line
 * on to the entry and rational writers. The tables are built on first use and then only read, so
 * the functions need no order of calls.
 */
#include "app/json/connected_json.h"

#include <nlohmann/json.hpp>

#include "app/identity/connected.h"
#include "app/json/command_arguments.h"
#include "core/algebra/scalar_family.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/json/name_match.h"
#include "core/value_json/expr_json.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {

using core::json_field;
using core::JsonUnknownKeys;

// The table is a function-local static, built on the first call, so the returned reference stays
// valid for later callers. The tables below work the same way.
const core::JsonRecord<ConditionOrigin>& json_record(core::JsonType<ConditionOrigin>) {
  static const core::JsonRecord<ConditionOrigin> record(
      "ConditionOrigin", JsonUnknownKeys::Skip,
      {json_field<&ConditionOrigin::item>("item"), json_field<&ConditionOrigin::node_path>("nodePath")});
  return record;
}

// The relation is written from the struct like the other fields, so a condition built without one
// carries the default "nonzero".
const core::JsonRecord<DefinednessCondition>& json_record(core::JsonType<DefinednessCondition>) {
  static const core::JsonRecord<DefinednessCondition> record(
      "DefinednessCondition", JsonUnknownKeys::Skip,
      {json_field<&DefinednessCondition::expression>("expression"),
       json_field<&DefinednessCondition::origins>("origins"), json_field<&DefinednessCondition::relation>("relation")});
  return record;
}

// A gap without a provider loses the providerItemId key altogether, unlike a scope's parentId,
// which is written as null. A consumer must therefore test for the key's presence, not for null.
const core::JsonRecord<GroupGraphGap>& json_record(core::JsonType<GroupGraphGap>) {
  static const core::JsonRecord<GroupGraphGap> record(
      "GroupGraphGap", JsonUnknownKeys::Skip,
      {json_field<&GroupGraphGap::item>("item"),
       json_field<&GroupGraphGap::provider_item_id>("providerItemId", core::kJsonLeftOutWhenAbsent),
       json_field<&GroupGraphGap::symbol_id>("symbolId")});
  return record;
}

// The record name given here differs from the C++ type. Record names appear in read failures, as
// in "expected struct Scope", so renaming one changes error texts.
const core::JsonRecord<ConnectedGroupGraph>& json_record(core::JsonType<ConnectedGroupGraph>) {
  static const core::JsonRecord<ConnectedGroupGraph> record(
      "AlgebraGroupGraph", JsonUnknownKeys::Skip,
      {json_field<&ConnectedGroupGraph::edges>("edges"), json_field<&ConnectedGroupGraph::missing>("missing"),
       json_field<&ConnectedGroupGraph::symbols>("symbols")});
  return record;
}

// Absent arguments drop the key, which keeps "the profile names none" distinct from a list that is
// present but empty.
const core::JsonRecord<ConnectedProfileOperation>& json_record(core::JsonType<ConnectedProfileOperation>) {
  static const core::JsonRecord<ConnectedProfileOperation> record(
      "ProfileOperation", JsonUnknownKeys::Refuse,
      {json_field<&ConnectedProfileOperation::id>("id"),
       json_field<&ConnectedProfileOperation::arguments>("arguments", core::kJsonLeftOutWhenAbsent),
       json_field<&ConnectedProfileOperation::version>("version")});
  return record;
}

// Names pair with enumerators by position, so a new or moved enumerator needs the same change
// here. For example needs_context, the fifth enumerator, takes the fifth name, "needsContext".
const core::JsonEnum<ConnectedOutcome>& json_enum(core::JsonType<ConnectedOutcome>) {
  static const core::JsonEnum<ConnectedOutcome> names{"established", "refuted",      "unavailable",
                                                      "canceled",    "needsContext", "limitExceeded"};
  return names;
}

// The requested system wins over the requested items when both are set. The first dereference
// opens the optional and the second the box, so the system's JSON comes out as one object, while
// items come out as an array of references.
nlohmann::json wire_write_connected_operation_inputs_value(const ConnectedOperationInputs& inputs) {
  nlohmann::json requested = inputs.requested_system ? nlohmann::json(**inputs.requested_system)
                                                     : core::write_json_value(inputs.requested_items);
  // Arguments alternate key and value. The requested JSON is moved in because it is not read again
  // afterwards.
  nlohmann::json written = core::json_object_of(
      "assumptions", core::write_json_value(inputs.assumptions), "closure", core::write_json_value(inputs.closure),
      "conditions", core::write_json_value(inputs.conditions), "contextVersionId", inputs.context_version_id,
      "domain", core::write_json_value(inputs.domain), "requested", std::move(requested), "scope",
      core::write_json_value(inputs.scope), "symbolBindings", core::write_json_value(inputs.symbol_bindings),
      "usedGivens", nlohmann::json(inputs.used_givens));
  // Resolved inputs carry no such key at all. Objects keep their keys sorted, so adding it last
  // still places it between "requested" and "scope".
  if (!inputs.resolved) written["resolutionStatus"] = "incomplete";
  return written;
}

// Arguments and operation are echoed from the request, not from what was worked out. The context
// version and scope appear twice, at the top from the record and inside "inputs" from its own
// fields; nothing here compares them, so the code that fills the record sets both.
nlohmann::json wire_write_connected_operation_record_value(const ConnectedOperationRecord& record) {
  const ConnectedOperationRequest& request = record.request;
  return core::json_object_of(
      "arguments", *request.arguments, "checker", core::write_json_value(record.checker), "contextVersionId",
      record.context_version_id, "diagnostic",
      record.diagnostic ? wire_write_app_error_value(*record.diagnostic) : nlohmann::json(), "inputs",
      wire_write_connected_operation_inputs_value(record.inputs), "operation", json_given_or_null(request.operation),
      "outcome", core::write_json_value(record.outcome), "profile", core::write_json_value(record.profile), "result",
      record.result ? nlohmann::json(**record.result) : nlohmann::json(), "scope",
      core::write_json_value(record.scope));
}

// The shape depends on which optionals are set: a system decides first, then an item. The three
// keys built here are common to the system, item and plain group reads.
nlohmann::json wire_write_connected_group_read_value(const ConnectedGroupRead& read) {
  nlohmann::json answer = core::json_object_of("context", wire_write_context_value(read.context),
                                               "dependenciesCurrent", read.dependencies_current, "scope",
                                               wire_write_scope_value(read.scope));
  if (read.system) {
    nlohmann::json equations = nlohmann::json::array();
    // A lost equation becomes null instead of being dropped, so positions hold: equations A, none,
    // C are written as [A, null, C].
    for (const std::optional<Item>& equation : read.equations) {
      equations.push_back(equation ? wire_write_item_value(*equation) : nlohmann::json());
    }
    answer["equations"] = std::move(equations);
    answer["system"] = wire_write_system_value(*read.system);
    // Returning here leaves graph, members, item and capability out of a system read, even if the
    // struct holds values for them.
    return answer;
  }
  nlohmann::json members = nlohmann::json::array();
  for (const Item& member : read.members) members.push_back(wire_write_item_value(member));
  // A missing graph is still written, as null, while the members are an array even when there are
  // none.
  answer["graph"] = read.graph ? core::write_json_value(*read.graph) : nlohmann::json();
  answer["members"] = std::move(members);
  // A plain group read ends here, without null placeholders for the item or its capability.
  if (!read.item) return answer;
  answer["item"] = wire_write_item_value(*read.item);
  // The operations come from the read, or null when it has none; the profile id, its version and
  // the status are constants.
  answer["capability"] = core::json_object_of(
      "operations", read.operations ? core::write_json_value(*read.operations) : nlohmann::json(), "profile",
      core::json_object_of("id", kConnectedAlgebraProfileId, "version", 1), "status", "ready");
  return answer;
}

// Compares an optional with a plain number, so an absent version counts as different from 2 and
// gives the bare form. Versions 1, 3 and none all return at the check; only 2 gets the tagged
// object.
nlohmann::json wire_write_given_rational_value(const core::BoundedRational& value,
                                               std::optional<std::uint32_t> version) {
  nlohmann::json rational = core::wire_write_rational_value(value);
  if (version != 2u) return rational;
  nlohmann::json tagged = nlohmann::json::object();
  tagged["kind"] = "rational";
  tagged["value"] = std::move(rational);
  return tagged;
}

// The context version is not written itself; it only selects the form of the value.
nlohmann::json wire_write_connected_given_entry_value(const ConnectedGivenLine& line) {
  return core::json_object_of("sources", nlohmann::json(line.sources), "symbolId", line.symbol_id, "value",
                              wire_write_given_rational_value(line.value, line.context_version));
}

// The variant's alternative picks the shape. Retained and given lines have a fixed mode, while a
// meaning line brings its own, since it covers two modes.
nlohmann::json wire_write_connected_review_line_value(const ConnectedReviewLine& line) {
  if (const auto* retained = std::get_if<ConnectedRetainedLine>(&line)) {
    return core::json_object_of("index", retained->index, "mode", "retainDraft", "text", *retained->text);
  }
  if (const auto* given = std::get_if<ConnectedGivenLine>(&line)) {
    return core::json_object_of("given", wire_write_connected_given_entry_value(*given), "index", given->index,
                                "mode", "given", "text", given->text);
  }
  // This is the last alternative left. A further one added to the variant without a branch above
  // would make std::get throw std::bad_variant_access.
  const auto& meaning = std::get<ConnectedMeaningLine>(line);
  return core::json_object_of("index", meaning.index, "item", core::write_json_value(meaning.item), "meaning",
                              *meaning.meaning, "mode", meaning.mode, "notation", meaning.notation, "symbols",
                              core::write_json_value(meaning.symbols), "text", meaning.text);
}

namespace {

// Keeps the key in the answer with an explicit null when there is no base document.
nlohmann::json base_document_value(const std::optional<std::string>& id) {
  return id ? nlohmann::json(*id) : nlohmann::json(nullptr);
}

}  // namespace

// Lines are written in the order held, and each also carries its own index. The proposal is echoed
// as received, so it can be sent back for acceptance unchanged.
nlohmann::json wire_write_connected_group_review_value(const ConnectedGroupReviewAnswer& answer) {
  nlohmann::json items = nlohmann::json::array();
  for (const ConnectedReviewLine& line : answer.items) items.push_back(wire_write_connected_review_line_value(line));
  return core::json_object_of("baseDocumentId", base_document_value(answer.base_document_id), "context",
                              wire_write_context_value(answer.context), "graph", core::write_json_value(answer.graph),
                              "items", std::move(items), "mappingRequiresConfirmation", true, "proposal",
                              answer.proposal.as_received(), "scope", wire_write_scope_value(answer.scope));
}

// Shares the base document and proposal handling with the group review, but has no context, graph
// or confirmation flag.
nlohmann::json wire_write_connected_system_review_value(const ConnectedSystemReviewAnswer& answer) {
  return core::json_object_of("baseDocumentId", base_document_value(answer.base_document_id), "proposal",
                              answer.proposal.as_received(), "system", wire_write_system_value(answer.system));
}

// The closure is written twice in different forms: whole items at the top level and bare
// references inside "inputs". Likewise the outer scope is the full version and the inner one only
// its reference.
nlohmann::json wire_write_connected_question_facts_value(const ConnectedQuestionFacts& facts) {
  nlohmann::json items = nlohmann::json::array();
  // Each pointer is dereferenced without a check, so the closure must hold no null items.
  for (const std::shared_ptr<const Item>& item : facts.closure_items) items.push_back(wire_write_item_value(*item));
  nlohmann::json used_givens = nlohmann::json::array();
  for (const nlohmann::json& given : facts.context.given_values) {
    const nlohmann::json& symbol = core::json_member_or_null(given, "symbolId");
    // The string test has to come first, because get_ref throws on a value of another type; an
    // entry with a missing or non-text symbolId is passed over. With used symbols {s:x} and givens
    // for s:x and s:y, only the whole s:x entry is kept.
    if (symbol.is_string() && facts.used_symbols.contains(symbol.get_ref<const std::string&>())) {
      used_givens.push_back(given);
    }
  }
  nlohmann::json inputs = core::json_object_of(
      "assumptions", core::write_json_value(facts.context.assumptions), "closure",
      core::write_json_value(facts.closure), "contextVersionId", facts.context.id, "scope",
      core::write_json_value(facts.named), "usedGivens", std::move(used_givens));
  return core::json_object_of("closure", std::move(items), "context", wire_write_context_value(facts.context),
                              "inputs", std::move(inputs), "requested", facts.request.as_received(), "scope",
                              wire_write_scope_value(facts.scope));
}

// The order also gives the positions of the array form: ["s:x","i1"] reads as symbol s:x provided
// by item i1.
const core::JsonRecord<ScopeBinding>& json_record(core::JsonType<ScopeBinding>) {
  static const core::JsonRecord<ScopeBinding> record(
      "Binding", JsonUnknownKeys::Skip,
      {json_field<&ScopeBinding::symbol_id>("symbolId"),
       json_field<&ScopeBinding::provider_item_id>("providerItemId")});
  return record;
}

// Field order is part of the format. It sets the key order of the written text, the positions of
// the ten-element array form and the numbers wire_read_scope_field answers, so inserting a field
// in the middle shifts all three.
const core::JsonRecord<Scope>& json_record(core::JsonType<Scope>) {
  static const core::JsonRecord<Scope> record(
      "Scope", JsonUnknownKeys::Skip,
      {json_field<&Scope::id>("id"), json_field<&Scope::scope_id>("scopeId"),
       json_field<&Scope::notebook_id>("notebookId"), json_field<&Scope::parent_id>("parentId"),
       json_field<&Scope::title>("title"), json_field<&Scope::context_version_id>("contextVersionId"),
       json_field<&Scope::members>("members"), json_field<&Scope::bindings>("bindings"),
       json_field<&Scope::branch_of>("branchOf"), json_field<&Scope::created_at>("createdAt")});
  return record;
}

// The order binds here as it does for a scope, with eight fields. The scope is a required
// reference, so null is refused there, while parentId may be null or left out.
const core::JsonRecord<System>& json_record(core::JsonType<System>) {
  static const core::JsonRecord<System> record(
      "System", JsonUnknownKeys::Skip,
      {json_field<&System::id>("id"), json_field<&System::system_id>("systemId"),
       json_field<&System::notebook_id>("notebookId"), json_field<&System::parent_id>("parentId"),
       json_field<&System::scope>("scope"), json_field<&System::equations>("equations"),
       json_field<&System::unknowns>("unknowns"), json_field<&System::created_at>("createdAt")});
  return record;
}

const core::JsonRecord<ConnectedSelection>& json_record(core::JsonType<ConnectedSelection>) {
  static const core::JsonRecord<ConnectedSelection> record(
      "AlgebraSelection", JsonUnknownKeys::Skip,
      {json_field<&ConnectedSelection::item_id>("itemId"), json_field<&ConnectedSelection::scope_id>("scopeId"),
       json_field<&ConnectedSelection::system_id>("systemId")});
  return record;
}

// The JSON value sorts its keys by name, whereas the text writers below keep the declared order;
// the two outputs differ as bytes but hold the same data.
nlohmann::json wire_write_scope_value(const Scope& scope) { return core::write_json_value(scope); }

nlohmann::json wire_write_system_value(const System& system) { return core::write_json_value(system); }

core::JsonResult<std::string> wire_write_scope_json(const Scope& scope) { return core::write_json_text(scope); }

core::JsonResult<std::string> wire_write_system_json(const System& system) { return core::write_json_text(system); }

// Reading from text can still see a repeated key and refuses it. The value readers below start
// from an already built object, which holds one entry per key.
core::JsonResult<Scope> wire_read_scope_json(std::string_view text) { return core::read_json_text<Scope>(text); }

core::JsonResult<System> wire_read_system_json(std::string_view text) { return core::read_json_text<System>(text); }

core::JsonResult<Scope> wire_read_scope_value(const nlohmann::json& value) {
  return core::read_json_value<Scope>(value);
}

core::JsonResult<System> wire_read_system_value(const nlohmann::json& value) {
  return core::read_json_value<System>(value);
}

// Built once and returned by reference, so callers share one object and can keep the reference.
const nlohmann::json& connected_meaning_family() {
  static const nlohmann::json family = core::json_object_of("id", core::kScalarFamilyId, "version", 2);
  return family;
}

// Matching is exact, including case: "createdAt" answers 9 and "CreatedAt" answers 10, the field
// count.
std::size_t wire_read_scope_field(std::string_view key) { return core::skipping_record_field<Scope>(key); }

std::size_t wire_read_system_field(std::string_view key) { return core::skipping_record_field<System>(key); }

std::size_t wire_read_scope_ref_field(std::string_view key) { return core::skipping_record_field<ScopeRef>(key); }

std::size_t wire_read_system_ref_field(std::string_view key) { return core::skipping_record_field<SystemRef>(key); }

}  // namespace kelvra::app
