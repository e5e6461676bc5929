#pragma once

// The stored records of the notebook's math document: the document version,
// its item versions, the scalar context versions and the working steps. The
// store keeps each as compact text in declared order and reads it back with
// the keys in any order; keys that name no field are skipped by all five.
//
//   Document       constructions, algebraScopes, algebraSystems, proofs (each
//                  left out when empty, absent reads as empty), reviewBatchId
//                  (null), id, notebookId, parentId (null), items, workingStepIds
//   Item           id, notebookId, itemId, parentVersionId (null), authoredText,
//                  sources, scopeId, meaning (null), interpretationDiagnostic
//                  (null), contextVersionId (null), createdAt
//   Context        version (left out when absent), id, notebookId, parentId
//                  (null), scopeId, domain, symbols, givenValues,
//                  evaluationArgument (null), assumptions, targetSymbolId (null)
//   ContextSymbol  id, name, role (failures call it "Symbol")
//   Step           data, probability, counting, integer, sequence, algebra,
//                  logic (each left out when absent), id, notebookId, premises,
//                  conclusion (any JSON, null kept), contextVersionId, relation,
//                  rule (null), explanation (null), evidenceIds
//
// Sources, meanings, given values, the evaluation argument, the per-domain
// evidence, the conclusion and the rule are kept as generic JSON: their
// owners interpret them later.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/errors.h"
#include "app/json/errors_json.h"
#include "app/json/question_context_json.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"
#include "core/polynomial_lines/math_result.h"
#include "core/wire/math_result_json.h"

namespace kelvra::core {
struct ScalarItem;
}  // namespace kelvra::core

namespace kelvra::app {

// One version of the notebook's math document.
struct Document {
  std::vector<ConstructionRef> constructions;
  std::vector<ScopeRef> connected_scopes;
  std::vector<SystemRef> connected_systems;
  std::vector<ProofRef> proofs;
  std::optional<std::string> review_batch_id;
  std::string id;
  std::string notebook_id;
  std::optional<std::string> parent_id;
  std::vector<ItemRef> items;  // in document order
  std::vector<std::string> working_step_ids;

  friend bool operator==(const Document&, const Document&) = default;
};

// The stored meaning of an item version. A meaning made from a read scalar
// statement keeps that statement, so that the questions asked of the item
// need not read the JSON back, and writes its JSON only when the JSON is
// first asked for: most meanings a marking makes are never read as JSON.
// The JSON alone is what is stored, compared and sent. Copies share the
// statement and its JSON once written. Any mutable access to the JSON lets
// the kept statement go, so it never outlives the value it was written as.
class ItemMeaning {
 public:
  // Writes a kept statement's JSON, whose "family" member is the family
  // the meaning is made with.
  using ScalarWriter = nlohmann::json (*)(const core::ScalarItem&);

  ItemMeaning() noexcept = default;
  ItemMeaning(core::JsonBox value) : value_(std::move(value)) {}
  ItemMeaning(const nlohmann::json& value) : value_(value) {}
  ItemMeaning(nlohmann::json&& value) : value_(std::move(value)) {}
  // `family` outlives every meaning.
  ItemMeaning(std::shared_ptr<const core::ScalarItem> scalar, const nlohmann::json& family, ScalarWriter write);

  const nlohmann::json& operator*() const;
  nlohmann::json& operator*();
  const nlohmann::json* operator->() const { return &**this; }
  nlohmann::json* operator->() { return &**this; }
  // Read wherever the value itself is asked for.
  operator const nlohmann::json&() const { return **this; }

  // As the JSON's own empty().
  bool empty() const;

  // The JSON's "family" member, null when it has none; a kept statement's
  // is known without writing the JSON.
  const nlohmann::json* family() const;

  // The scalar statement this meaning was written from, when it was.
  const std::shared_ptr<const core::ScalarItem>& kept_scalar() const;

  friend bool operator==(const ItemMeaning& a, const ItemMeaning& b);
  friend bool operator==(const ItemMeaning& a, const core::JsonBox& b);
  friend bool operator==(const ItemMeaning& a, const nlohmann::json& b);

 private:
  // The statement and its JSON, written at most once, by whichever reader
  // comes first.
  struct Kept;
  core::JsonBox value_;
  std::shared_ptr<Kept> kept_;
};

// One version of a math item.
struct Item {
  std::string id;  // the version id
  std::string notebook_id;
  std::string item_id;  // shared by every version of the item
  std::optional<std::string> parent_version_id;
  std::string authored_text;
  std::vector<nlohmann::json> sources;
  std::string scope_id;
  std::optional<ItemMeaning> meaning;
  std::optional<AppError> interpretation_diagnostic;  // why there is no meaning
  std::optional<std::string> context_version_id;
  std::string created_at;

  friend bool operator==(const Item&, const Item&) = default;
};

// One symbol of a scalar context. Not the logic signature's symbol, though
// failures name both "Symbol".
struct ContextSymbol {
  std::string id;
  std::string name;
  std::string role;  // any text; "scalar" marks the symbols that take values

  friend bool operator==(const ContextSymbol&, const ContextSymbol&) = default;
};

// One version of the scalar context of math items.
struct Context {
  std::optional<std::uint32_t> version;
  std::string id;
  std::string notebook_id;
  std::optional<std::string> parent_id;
  std::string scope_id;
  core::Domain domain = core::Domain::Real;
  std::vector<ContextSymbol> symbols;
  std::vector<nlohmann::json> given_values;
  std::optional<core::JsonBox> evaluation_argument;
  std::vector<ItemRef> assumptions;
  std::optional<std::string> target_symbol_id;

  friend bool operator==(const Context&, const Context&) = default;
};

// One working step: a conclusion drawn from premise items, with each domain
// workspace's own evidence where it has some.
struct Step {
  std::optional<core::JsonBox> data;
  std::optional<core::JsonBox> probability;
  std::optional<core::JsonBox> counting;
  std::optional<core::JsonBox> integer;
  std::optional<core::JsonBox> sequence;
  std::optional<core::JsonBox> algebra;
  std::optional<core::JsonBox> logic;
  std::string id;
  std::string notebook_id;
  std::vector<ItemRef> premises;
  core::JsonBox conclusion;  // any JSON; a null conclusion is a value, not an absence
  std::string context_version_id;
  std::string relation;
  std::optional<core::JsonBox> rule;
  std::optional<std::string> explanation;
  std::vector<std::string> evidence_ids;

  friend bool operator==(const Step&, const Step&) = default;
};

const core::JsonRecord<Document>& json_record(core::JsonType<Document>);
const core::JsonRecord<Item>& json_record(core::JsonType<Item>);
const core::JsonRecord<ContextSymbol>& json_record(core::JsonType<ContextSymbol>);
const core::JsonRecord<Context>& json_record(core::JsonType<Context>);
const core::JsonRecord<Step>& json_record(core::JsonType<Step>);

// Writers: text for the store's data columns, values for answers and the
// records that embed these.
nlohmann::json wire_write_document_value(const Document& document);
core::JsonResult<std::string> wire_write_document_json(const Document& document);
nlohmann::json wire_write_item_value(const Item& item);
core::JsonResult<std::string> wire_write_item_json(const Item& item);
nlohmann::json wire_write_context_value(const Context& context);
core::JsonResult<std::string> wire_write_context_json(const Context& context);
nlohmann::json wire_write_context_symbol_value(const ContextSymbol& symbol);
nlohmann::json wire_write_step_value(const Step& step);
core::JsonResult<std::string> wire_write_step_json(const Step& step);

// Readers of one whole stored text (the row's data column).
core::JsonResult<Item> wire_parse_item(std::string_view text);
core::JsonResult<Context> wire_parse_context(std::string_view text);
core::JsonResult<Document> wire_read_document_json(std::string_view text);
core::JsonResult<Context> wire_read_context_json(std::string_view text);

// The item a step concludes: its conclusion's `ref` when that is exactly the
// reference object {itemId, versionId} of two texts; none for a step that
// concludes a value.
std::optional<ItemRef> step_concluded_item(const Step& step);

}  // namespace kelvra::app

namespace kelvra::core {

// An item's meaning is read and written as the JSON it holds.
template <>
struct JsonCodec<app::ItemMeaning> {
  static bool read(const JsonNode& node, JsonReadContext& context, app::ItemMeaning& out);
  static void write_text(const app::ItemMeaning& value, JsonTextWriter& writer);
  static nlohmann::json write_value(const app::ItemMeaning& value);
  static void write_value_into(const app::ItemMeaning& value, nlohmann::json& out);
};

}  // namespace kelvra::core
