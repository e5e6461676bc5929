/*
 * Holds the lazily written meaning of an item and the field tables by which the document records
 * go to and from JSON. A meaning either owns its JSON or shares a scalar statement that becomes
 * JSON on first need, and mutable access moves it from the second state to the first. The
 * json_record tables serve reading, text writing and value writing alike, so the wire functions
 * only pick a direction. The codec at the end joins the two by passing a meaning through as plain
 * JSON.
 */
#include "app/json/math_document_json.h"

#include <mutex>

#include "core/json/codec_value.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

// The state that copies of one meaning share. The first three fields are filled by position from
// the make_shared call in the constructor below, so their order must match its arguments. `family`
// is borrowed, and `json` holds the written value only after value() has run.
struct ItemMeaning::Kept {
  std::shared_ptr<const core::ScalarItem> scalar;
  const nlohmann::json* family;
  ScalarWriter write;
  std::once_flag written;
  core::JsonBox json;

  const nlohmann::json& value() {
    // Copies may be read from several threads at once: call_once lets one of them run the writer
    // while the others wait for its result. Should the writer throw, the flag stays unset and the
    // next reader tries again.
    std::call_once(written, [this] { json = write(*scalar); });
    return *json;
  }
};

ItemMeaning::ItemMeaning(std::shared_ptr<const core::ScalarItem> scalar, const nlohmann::json& family,
                         ScalarWriter write)
    : kept_(std::make_shared<Kept>(std::move(scalar), &family, write)) {}

const nlohmann::json& ItemMeaning::operator*() const { return kept_ ? kept_->value() : *value_; }

// A meaning that is not const picks this overload even for a plain read and so gives up its
// statement. Read through a const reference to keep it.
nlohmann::json& ItemMeaning::operator*() {
  if (kept_) {
    // The only holder moves the written JSON out; a shared one copies it.
    if (kept_.use_count() == 1) {
      // The JSON may not have been asked for yet, so it has to be written before the move takes
      // it.
      kept_->value();
      value_ = std::move(kept_->json);
    } else {
      value_ = kept_->value();
    }
    // Comes last, because value_ was filled from this state. From here on family() and
    // kept_scalar() answer from value_ alone.
    kept_.reset();
  }
  return *value_;
}

// The object is const here, so the question may cause the JSON to be written but does not drop the
// statement.
bool ItemMeaning::empty() const { return (**this).empty(); }

const nlohmann::json* ItemMeaning::family() const {
  return kept_ ? kept_->family : core::json_member(*value_, "family");
}

// The static empty pointer gives the returned reference something lasting to refer to when no
// statement is kept.
const std::shared_ptr<const core::ScalarItem>& ItemMeaning::kept_scalar() const {
  static const std::shared_ptr<const core::ScalarItem> none;
  return kept_ ? kept_->scalar : none;
}

bool operator==(const ItemMeaning& a, const ItemMeaning& b) {
  // Copies that share one state are equal without writing any JSON. The first test keeps two
  // meanings that both hold no statement from passing as equal here, since their null pointers
  // would match; those compare by value, as do two meanings made apart from the same statement.
  if (a.kept_ && a.kept_ == b.kept_) return true;
  return *a == *b;
}
bool operator==(const ItemMeaning& a, const core::JsonBox& b) { return *a == *b; }
bool operator==(const ItemMeaning& a, const nlohmann::json& b) { return *a == b; }

using core::JsonFieldOptions;
using core::JsonOmit;
using core::JsonPresence;
using core::JsonUnknownKeys;
using core::json_field;

namespace {

// The document's reference lists: older versions were written without the
// lists they did not use, so absent reads as empty and empty is not written.
// A present list must still be an array.
constexpr JsonFieldOptions kReferenceList = core::kJsonLeftOutWhenEmpty;

// Leading optional fields: absent or null read as none, and an array form
// may stop before them.
constexpr JsonFieldOptions kLeadingOptional = core::kJsonMayEndBefore;

// A context's version number and a step's per-domain evidence are written
// only when held.
constexpr JsonFieldOptions kLeadingOmittable = core::kJsonLeftOutWhenAbsent;

}  // namespace

// The order of this list is part of the stored form: it sets the order of the written keys and the
// place of each field in the array form. Moving a field changes what an existing array means, as
// in [[],[],[],[],null,"d","n",null,[],[]], where the sixth place is the id.
const core::JsonRecord<Document>& json_record(core::JsonType<Document>) {
  static const core::JsonRecord<Document> record(
      "Document", JsonUnknownKeys::Skip,
      {json_field<&Document::constructions>("constructions", kReferenceList),
       json_field<&Document::connected_scopes>("algebraScopes", kReferenceList),
       json_field<&Document::connected_systems>("algebraSystems", kReferenceList),
       json_field<&Document::proofs>("proofs", kReferenceList),
       json_field<&Document::review_batch_id>("reviewBatchId", kLeadingOptional),
       json_field<&Document::id>("id"), json_field<&Document::notebook_id>("notebookId"),
       json_field<&Document::parent_id>("parentId"), json_field<&Document::items>("items"),
       json_field<&Document::working_step_ids>("workingStepIds")});
  return record;
}

// No field here carries an option, so each key is written even when its value is null, and an
// array must fill all 11 places.
const core::JsonRecord<Item>& json_record(core::JsonType<Item>) {
  static const core::JsonRecord<Item> record(
      "Item", JsonUnknownKeys::Skip,
      {json_field<&Item::id>("id"), json_field<&Item::notebook_id>("notebookId"),
       json_field<&Item::item_id>("itemId"), json_field<&Item::parent_version_id>("parentVersionId"),
       json_field<&Item::authored_text>("authoredText"), json_field<&Item::sources>("sources"),
       json_field<&Item::scope_id>("scopeId"), json_field<&Item::meaning>("meaning"),
       json_field<&Item::interpretation_diagnostic>("interpretationDiagnostic"),
       json_field<&Item::context_version_id>("contextVersionId"), json_field<&Item::created_at>("createdAt")});
  return record;
}

const core::JsonRecord<ContextSymbol>& json_record(core::JsonType<ContextSymbol>) {
  static const core::JsonRecord<ContextSymbol> record(
      "Symbol", JsonUnknownKeys::Skip,
      {json_field<&ContextSymbol::id>("id"), json_field<&ContextSymbol::name>("name"),
       json_field<&ContextSymbol::role>("role")});
  return record;
}

// Only the version may be left out in writing. The test is whether it is held and not what it is,
// so a version of 0 is written.
const core::JsonRecord<Context>& json_record(core::JsonType<Context>) {
  static const core::JsonRecord<Context> record(
      "Context", JsonUnknownKeys::Skip,
      {json_field<&Context::version>("version", kLeadingOmittable), json_field<&Context::id>("id"),
       json_field<&Context::notebook_id>("notebookId"), json_field<&Context::parent_id>("parentId"),
       json_field<&Context::scope_id>("scopeId"), json_field<&Context::domain>("domain"),
       json_field<&Context::symbols>("symbols"), json_field<&Context::given_values>("givenValues"),
       json_field<&Context::evaluation_argument>("evaluationArgument"),
       json_field<&Context::assumptions>("assumptions"),
       json_field<&Context::target_symbol_id>("targetSymbolId")});
  return record;
}

// The seven evidence fields stand first, so an array form starts with seven places for them, null
// where there is none, and the id is the eighth. The conclusion is not optional: null is accepted
// for it, but a missing key is an error.
const core::JsonRecord<Step>& json_record(core::JsonType<Step>) {
  static const core::JsonRecord<Step> record(
      "Step", JsonUnknownKeys::Skip,
      {json_field<&Step::data>("data", kLeadingOmittable),
       json_field<&Step::probability>("probability", kLeadingOmittable),
       json_field<&Step::counting>("counting", kLeadingOmittable),
       json_field<&Step::integer>("integer", kLeadingOmittable),
       json_field<&Step::sequence>("sequence", kLeadingOmittable),
       json_field<&Step::algebra>("algebra", kLeadingOmittable),
       json_field<&Step::logic>("logic", kLeadingOmittable), json_field<&Step::id>("id"),
       json_field<&Step::notebook_id>("notebookId"), json_field<&Step::premises>("premises"),
       json_field<&Step::conclusion>("conclusion"), json_field<&Step::context_version_id>("contextVersionId"),
       json_field<&Step::relation>("relation"), json_field<&Step::rule>("rule"),
       json_field<&Step::explanation>("explanation"), json_field<&Step::evidence_ids>("evidenceIds")});
  return record;
}

// The value writers return nlohmann::json, whose objects sort their keys. Printing such a value
// does not give the declared order, so text for the store has to come from the text writers.
nlohmann::json wire_write_document_value(const Document& document) { return core::write_json_value(document); }
core::JsonResult<std::string> wire_write_document_json(const Document& document) {
  return core::write_json_text(document);
}
nlohmann::json wire_write_item_value(const Item& item) { return core::write_json_value(item); }
core::JsonResult<std::string> wire_write_item_json(const Item& item) { return core::write_json_text(item); }
nlohmann::json wire_write_context_value(const Context& context) { return core::write_json_value(context); }
core::JsonResult<std::string> wire_write_context_json(const Context& context) {
  return core::write_json_text(context);
}
nlohmann::json wire_write_context_symbol_value(const ContextSymbol& symbol) { return core::write_json_value(symbol); }
nlohmann::json wire_write_step_value(const Step& step) { return core::write_json_value(step); }
core::JsonResult<std::string> wire_write_step_json(const Step& step) { return core::write_json_text(step); }

core::JsonResult<Item> wire_parse_item(std::string_view text) { return core::read_json_text<Item>(text); }
core::JsonResult<Context> wire_parse_context(std::string_view text) { return core::read_json_text<Context>(text); }
core::JsonResult<Document> wire_read_document_json(std::string_view text) {
  return core::read_json_text<Document>(text);
}
core::JsonResult<Context> wire_read_context_json(std::string_view text) {
  return core::read_json_text<Context>(text);
}

std::optional<ItemRef> step_concluded_item(const Step& step) {
  const nlohmann::json* ref = core::json_member(step.conclusion, "ref");
  // The size test turns away a reference with an extra key. {"itemId":"j","versionId":"jv"} gives
  // the item j at version jv, while the same object with a third member gives none.
  if (ref == nullptr || !ref->is_object() || ref->size() != 2) return std::nullopt;
  const std::string* item_id = core::json_text_member(*ref, "itemId");
  const std::string* version_id = core::json_text_member(*ref, "versionId");
  if (item_id == nullptr || version_id == nullptr) return std::nullopt;
  return ItemRef{*item_id, *version_id};
}

}  // namespace kelvra::app

namespace kelvra::core {

// Reads into a local box first, so a failed read leaves `out` as it was. A meaning that was read
// holds its JSON only, and its kept_scalar() is null.
bool JsonCodec<app::ItemMeaning>::read(const JsonNode& node, JsonReadContext& context, app::ItemMeaning& out) {
  JsonBox value;
  if (!JsonCodec<JsonBox>::read(node, context, value)) return false;
  out = app::ItemMeaning(std::move(value));
  return true;
}

// The parameter is const, so the dereference picks the const overload and writing an item does not
// cost it its kept statement. The two value writers below rely on the same.
void JsonCodec<app::ItemMeaning>::write_text(const app::ItemMeaning& value, JsonTextWriter& writer) {
  JsonCodec<nlohmann::json>::write_text(*value, writer);
}

nlohmann::json JsonCodec<app::ItemMeaning>::write_value(const app::ItemMeaning& value) { return *value; }

void JsonCodec<app::ItemMeaning>::write_value_into(const app::ItemMeaning& value, nlohmann::json& out) {
  out = *value;
}

}  // namespace kelvra::core
