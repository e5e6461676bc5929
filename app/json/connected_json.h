#pragma once

// Stored versions of connected-algebra groups. A Scope is one version of a
// group of math items sharing symbols; a System is one version of the
// equations and unknowns chosen inside a scope version. Both are written
// whole: an absent parent or branch as null, every list as an array (empty
// included). Readers skip keys they do not know and refuse a key given twice.
//
//   Scope: id, scopeId, notebookId, parentId, title, contextVersionId,
//     members, bindings, branchOf, createdAt
//   System: id, systemId, notebookId, parentId, scope, equations, unknowns,
//     createdAt
//   ScopeBinding (failures call it "Binding"): symbolId, providerItemId

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/errors.h"
#include "app/json/connected_group_request.h"
#include "app/json/guide_json.h"
#include "app/json/math_document_json.h"
#include "app/json/question_context_json.h"
#include "core/expr.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"
#include "core/polynomial_lines/math_result.h"
#include "core/rational.h"

namespace kelvra::app {

// Which member item provides one shared symbol of a scope.
struct ScopeBinding {
  std::string symbol_id;
  std::string provider_item_id;

  friend bool operator==(const ScopeBinding&, const ScopeBinding&) = default;
};

struct Scope {
  std::string id;        // this version
  std::string scope_id;  // the scope across its versions
  std::string notebook_id;
  std::optional<std::string> parent_id;  // none: the first version
  std::string title;
  std::string context_version_id;  // the scalar context version the group uses
  std::vector<ItemRef> members;
  std::vector<ScopeBinding> bindings;
  std::optional<ScopeRef> branch_of;
  std::string created_at;

  friend bool operator==(const Scope&, const Scope&) = default;
};

struct System {
  std::string id;         // this version
  std::string system_id;  // the system across its versions
  std::string notebook_id;
  std::optional<std::string> parent_id;
  ScopeRef scope;
  std::vector<ItemRef> equations;
  std::vector<std::string> unknowns;
  std::string created_at;

  friend bool operator==(const System&, const System&) = default;
};

// What a group command leaves selected: an item of the group or none, the
// group, and a system of it or none (none written as null).
struct ConnectedSelection {
  std::optional<std::string> item_id;
  std::string scope_id;
  std::optional<std::string> system_id;
};

// The path of a node inside a member's expression: the index of each child
// taken from the root.
using NodePath = std::vector<std::size_t>;

// Where a definedness condition comes from: the member and the node's path.
struct ConditionOrigin {
  ItemRef item;
  NodePath node_path;
};

// A definedness condition: the expression must be nonzero.
struct DefinednessCondition {
  core::Expr expression;
  std::vector<ConditionOrigin> origins;
  std::string relation = "nonzero";
};

// What an operation on a group was worked from. Before the members resolve,
// everything the group and its context could have supplied (the group's
// members as the closure, every binding and given value, and no condition);
// once they resolve, what the resolution used.
struct ConnectedOperationInputs {
  std::vector<ItemRef> assumptions;  // the context's, in its order
  std::vector<ItemRef> closure;      // every member read, in first-read order
  std::vector<DefinednessCondition> conditions;
  std::string context_version_id;
  core::Domain domain = core::Domain::Real;
  // What was asked about: the one item, or else the system (as the request
  // gave it once the members resolve, its reference before).
  std::vector<ItemRef> requested_items;
  std::optional<core::JsonBox> requested_system;
  bool resolved = false;  // before, the record says its resolution is incomplete
  ScopeRef scope;
  std::vector<ScopeBinding> symbol_bindings;
  std::vector<nlohmann::json> used_givens;  // the context's given value entries
};

// How an operation on a group ended.
enum class ConnectedOutcome { established, refuted, unavailable, canceled, needs_context, limit_exceeded };

// The self-describing record of one operation on a group: the request it
// was asked with (its operation and arguments are echoed), the profile and
// checker, the inputs used, the outcome, and the operation's result record
// or the diagnostic of its failure.
struct ConnectedOperationRecord {
  ConnectedOperationRequest request;
  ProfileId profile;
  ProfileId checker;
  std::string context_version_id;
  ScopeRef scope;
  ConnectedOperationInputs inputs;
  ConnectedOutcome outcome = ConnectedOutcome::unavailable;
  std::optional<AppError> diagnostic;
  // The operation's result record (its own JSON form), none unless it ran.
  std::optional<core::JsonBox> result;
};

// A binding that does not hold, or a call no binding covers: the member,
// the binding's provider (none for a call) and the symbol.
struct GroupGraphGap {
  ItemRef item;
  std::optional<std::string> provider_item_id;  // left out when none
  std::string symbol_id;
};

struct ConnectedGroupGraph {
  std::map<std::string, std::vector<std::string>> edges;
  std::vector<GroupGraphGap> missing;
  std::map<std::string, std::string> symbols;
};

const core::JsonRecord<GroupGraphGap>& json_record(core::JsonType<GroupGraphGap>);
const core::JsonRecord<ConnectedGroupGraph>& json_record(core::JsonType<ConnectedGroupGraph>);

// One operation the connected profile lists: its id and version, and the
// arguments it takes when the profile names them.
struct ConnectedProfileOperation {
  std::string id;
  std::optional<std::vector<std::string>> arguments;  // left out when the profile names none
  std::uint32_t version = 0;
};

// Refuses a key it does not know, so that nothing of the profile's list is
// lost on its way to the window.
const core::JsonRecord<ConnectedProfileOperation>& json_record(core::JsonType<ConnectedProfileOperation>);

// What the algebra workspace shows of one group version: its context,
// whether the current document still lists the version, and the group; with,
// for a system read, the system and its equations, and otherwise the
// dependency graph and the members, to which an item read adds the item and
// the profile's capability.
struct ConnectedGroupRead {
  Context context;
  bool dependencies_current = false;
  Scope scope;
  std::optional<System> system;
  std::vector<std::optional<Item>> equations;  // none for an equation that is no longer a member
  std::optional<ConnectedGroupGraph> graph;
  std::vector<Item> members;
  std::optional<Item> item;
  // An item read's: the operations of the profile its capability lists.
  std::optional<std::vector<ConnectedProfileOperation>> operations;
};

// An exact given value in the form a context of `version` stores it:
// {kind: "rational", value} in a version 2 context, the bare rational in any
// other.
nlohmann::json wire_write_given_rational_value(const core::BoundedRational& value,
                                               std::optional<std::uint32_t> version);

// The lines of a group review as its answer reports them, by the role each
// was reviewed in. A line retained in the draft keeps its text as the draft
// held it (null when it held none).
struct ConnectedRetainedLine {
  std::size_t index = 0;
  core::JsonBox text;
};

// A line that gives a symbol its value: the entry the new context keeps,
// {sources, symbolId, value}.
struct ConnectedGivenLine {
  std::size_t index = 0;
  std::string text;
  std::vector<nlohmann::json> sources;  // the line's, as its items keep them
  std::string symbol_id;
  core::BoundedRational value;
  std::optional<std::uint32_t> context_version;  // of the context that keeps it
};

// A line accepted as a meaning or a definition: the item version it makes,
// and each symbol it uses by id, display name and role.
struct ConnectedMeaningLine {
  std::size_t index = 0;
  std::string mode;  // "acceptMeaning" or "definition"
  std::string text;
  ItemRef item;
  ItemMeaning meaning;
  std::string notation;
  std::vector<ContextSymbol> symbols;
};

using ConnectedReviewLine = std::variant<ConnectedRetainedLine, ConnectedGivenLine, ConnectedMeaningLine>;

// What the review of a proposed group answers: the new group and context
// versions, their dependency report and one record per line, the document
// version it was made against, and the proposal, echoed as received, to
// accept.
struct ConnectedGroupReviewAnswer {
  ConnectedGroupGraph graph;
  std::vector<ConnectedReviewLine> items;
  std::optional<std::string> base_document_id;
  Context context;
  ConnectedGroupRequest proposal;
  Scope scope;
};

// What the review of a proposed system version answers.
struct ConnectedSystemReviewAnswer {
  std::optional<std::string> base_document_id;
  ConnectedGroupRequest proposal;
  System system;
};

// The facts of a question about a group's member or system: the group
// version the question names, its context, the closure of items the tutor is
// told about (in the order taken, each with its reference), the symbols they
// use (whose given values the facts carry), and the request it was asked
// with, echoed as received.
struct ConnectedQuestionFacts {
  ConnectedGroupRequest request;
  ScopeRef named;
  Scope scope;
  Context context;
  std::vector<ItemRef> closure;
  std::vector<std::shared_ptr<const Item>> closure_items;  // in the closure's order
  std::set<std::string, std::less<>> used_symbols;
};

const core::JsonRecord<ConditionOrigin>& json_record(core::JsonType<ConditionOrigin>);
const core::JsonRecord<DefinednessCondition>& json_record(core::JsonType<DefinednessCondition>);
const core::JsonEnum<ConnectedOutcome>& json_enum(core::JsonType<ConnectedOutcome>);

// {assumptions, closure, conditions, contextVersionId, domain, requested,
// resolutionStatus ("incomplete", only before the members resolve), scope,
// symbolBindings, usedGivens}.
nlohmann::json wire_write_connected_operation_inputs_value(const ConnectedOperationInputs& inputs);
// {arguments, checker, contextVersionId, diagnostic, inputs, operation,
// outcome, profile, result, scope}: a missing result or diagnostic as null,
// the operation and arguments as the request gave them (null when left out).
nlohmann::json wire_write_connected_operation_record_value(const ConnectedOperationRecord& record);
// {context, dependenciesCurrent, scope}, with {equations (null for none),
// system} or {graph, members}, and an item read's {item, capability
// {operations, profile, status "ready"}}.
nlohmann::json wire_write_connected_group_read_value(const ConnectedGroupRead& read);
// {sources, symbolId, value}: a given line's entry as its context keeps it.
nlohmann::json wire_write_connected_given_entry_value(const ConnectedGivenLine& line);
// {index, mode, text}, with a given line's {given} entry, or a meaning line's
// {item, meaning, notation, symbols}.
nlohmann::json wire_write_connected_review_line_value(const ConnectedReviewLine& line);
// {baseDocumentId (null when none), context, graph, items,
// mappingRequiresConfirmation (true), proposal, scope}.
nlohmann::json wire_write_connected_group_review_value(const ConnectedGroupReviewAnswer& answer);
// {baseDocumentId (null when none), proposal, system}.
nlohmann::json wire_write_connected_system_review_value(const ConnectedSystemReviewAnswer& answer);
// {closure (the items), context, inputs {assumptions, closure (their
// references), contextVersionId, scope (the named version), usedGivens},
// requested, scope}.
nlohmann::json wire_write_connected_question_facts_value(const ConnectedQuestionFacts& facts);

const core::JsonRecord<ScopeBinding>& json_record(core::JsonType<ScopeBinding>);
const core::JsonRecord<Scope>& json_record(core::JsonType<Scope>);
const core::JsonRecord<System>& json_record(core::JsonType<System>);
const core::JsonRecord<ConnectedSelection>& json_record(core::JsonType<ConnectedSelection>);

nlohmann::json wire_write_scope_value(const Scope& scope);
nlohmann::json wire_write_system_value(const System& system);
// The stored texts; they fail only past the nesting limit.
core::JsonResult<std::string> wire_write_scope_json(const Scope& scope);
core::JsonResult<std::string> wire_write_system_json(const System& system);

core::JsonResult<Scope> wire_read_scope_json(std::string_view text);
core::JsonResult<System> wire_read_system_json(std::string_view text);
core::JsonResult<Scope> wire_read_scope_value(const nlohmann::json& value);
core::JsonResult<System> wire_read_system_value(const nlohmann::json& value);

// The family every connected item is interpreted in: {"id":"scalar-v1",
// "version":2}. The store tells a connected item by it, and the connected
// foundation reads and writes the items' meanings with it.
const nlohmann::json& connected_meaning_family();

// Key positions in declared order; any other key answers the field count
// (one past the last position), which the readers skip.
std::size_t wire_read_scope_field(std::string_view key);
std::size_t wire_read_system_field(std::string_view key);
std::size_t wire_read_scope_ref_field(std::string_view key);
std::size_t wire_read_system_ref_field(std::string_view key);

}  // namespace kelvra::app
