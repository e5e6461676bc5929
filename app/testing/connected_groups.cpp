/*
 * Fills one MathDocumentState through chained calls: the constructor seeds a scope, its context
 * and a document that refers to the scope, and later calls append to these or to the item and
 * system lists. Both member overloads end in add, which lists the item in the scope, the document
 * and the item store together. Ids are made from the scope or item id with fixed suffixes, so a
 * reference can be written before its target is added. bind and system_of look nothing up, and
 * tests may leave them dangling.
 */
#include "app/testing/connected_groups.h"

#include <utility>

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

std::optional<nlohmann::json> connected_meaning_of(std::string_view text, const std::string& scope_id,
                                                   const std::string& item_id) {
  auto meaning = core::read_scalar_definition(text, scope_id, item_id + ":bound", false);
  EXPECT_TRUE(meaning) << text << ": " << (meaning ? "" : meaning.error().message);
  // EXPECT_TRUE records the failure but lets the test run on, so this return keeps the empty
  // result from being dereferenced below.
  if (!meaning) return std::nullopt;
  return std::move(*write_connected_item_meaning(*meaning));
}

// Takes the full symbol id, not the letter. json::array() stores an empty array, where bare braces
// would store null.
nlohmann::json connected_given_value(std::string symbol_id, nlohmann::json value) {
  return {{"symbolId", std::move(symbol_id)}, {"value", std::move(value)}, {"sources", nlohmann::json::array()}};
}

// The argument is moved into scope_id_ first, so the body reads only the field.
ConnectedGroupBuilder::ConnectedGroupBuilder(std::string scope_id) : scope_id_(std::move(scope_id)) {
  workspace.notebook_id = "nb";
  workspace.notation = "pt";
  workspace.source_revision_id = "revision-1";
  Scope group;
  group.id = scope_id_ + "@1";
  group.scope_id = scope_id_;
  group.notebook_id = "nb";
  group.title = "Group " + scope_id_;
  // Must stay the same text as the context's id below, or the scope names a context that is not
  // there.
  group.context_version_id = scope_id_ + "-context";
  workspace.scopes.push_back(std::move(group));
  Context context;
  context.id = scope_id_ + "-context";
  context.notebook_id = "nb";
  context.scope_id = scope_id_;
  workspace.contexts.push_back(std::move(context));
  Document document;
  document.id = "document-1";
  document.notebook_id = "nb";
  document.connected_scopes.push_back(ScopeRef{scope_id_, scope_id_ + "@1"});
  workspace.document = std::move(document);
}

// A text that does not read is still added, as an item with its authored text and no meaning.
ConnectedGroupBuilder& ConnectedGroupBuilder::member(const std::string& item_id, std::string_view text) {
  Item item = member_item(item_id, text);
  item.meaning = connected_meaning_of(text, scope_id_, item_id);
  return add(std::move(item));
}

// The authored text is rendered from the meaning, so the two agree without any parsing.
ConnectedGroupBuilder& ConnectedGroupBuilder::member(const std::string& item_id, const core::Meaning& meaning) {
  Item item = member_item(item_id, core::scalar_item_latex(meaning));
  item.meaning = write_connected_item_meaning(meaning);
  return add(std::move(item));
}

// The reference is copied out before the item is moved away. Ids are not checked, so adding one
// twice lists it twice.
ConnectedGroupBuilder& ConnectedGroupBuilder::add(Item item) {
  const ItemRef reference{item.item_id, item.id};
  group().members.push_back(reference);
  workspace.document->items.push_back(reference);
  workspace.items.push_back(std::move(item));
  return *this;
}

ConnectedGroupBuilder& ConnectedGroupBuilder::bind(std::string_view letter, std::string provider_item_id) {
  group().bindings.push_back(ScopeBinding{symbol(letter), std::move(provider_item_id)});
  return *this;
}

// Appends without looking for an earlier value, so a second call for the same letter leaves two
// entries.
ConnectedGroupBuilder& ConnectedGroupBuilder::given(std::string_view letter, nlohmann::json value) {
  context().given_values.push_back(connected_given_value(symbol(letter), std::move(value)));
  return *this;
}

ConnectedGroupBuilder& ConnectedGroupBuilder::given(std::string_view letter, std::int64_t numerator,
                                                    std::int64_t denominator) {
  return given(letter, rational_value(numerator, denominator));
}

ConnectedGroupBuilder& ConnectedGroupBuilder::saved_system(const std::vector<std::string>& equations,
                                                           std::string_view unknowns) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < equations.size(); ++i) {
    items.push_back("e" + std::to_string(i));
    member(items.back(), equations[i]);
  }
  return system_of(items, unknowns);
}

// Each char of unknowns is one symbol: "xy" in group "S" gives "S:x" and "S:y". The system id is
// fixed, so a second call stores another system under the same id.
ConnectedGroupBuilder& ConnectedGroupBuilder::system_of(const std::vector<std::string>& item_ids,
                                                        std::string_view unknowns) {
  System system;
  system.id = "T@1";
  system.system_id = "T";
  system.scope = ScopeRef{scope_id_, scope_id_ + "@1"};
  for (const std::string& item : item_ids) system.equations.push_back(ref(item));
  for (char letter : unknowns) system.unknowns.push_back(symbol(std::string(1, letter)));
  workspace.systems.push_back(std::move(system));
  return *this;
}

ConnectedGroupBuilder& ConnectedGroupBuilder::symbols(std::initializer_list<std::string_view> letters,
                                                      std::string_view role) {
  for (std::string_view letter : letters) {
    context().symbols.push_back(ContextSymbol{symbol(letter), std::string(letter), std::string(role)});
  }
  return *this;
}

Item ConnectedGroupBuilder::member_item(const std::string& item_id, std::string_view text) const {
  Item item;
  item.id = item_id + "@1";
  item.notebook_id = "nb";
  item.item_id = item_id;
  item.authored_text = std::string(text);
  item.scope_id = scope_id_;
  return item;
}

std::string ConnectedGroupBuilder::symbol(std::string_view letter) const {
  return scope_id_ + ":" + std::string(letter);
}

ItemRef ConnectedGroupBuilder::ref(const std::string& item_id) { return ItemRef{item_id, item_id + "@1"}; }

// The parts travel as decimal text, and value() is taken without a check, so they must form a
// rational.
nlohmann::json ConnectedGroupBuilder::rational_value(std::int64_t numerator, std::int64_t denominator) {
  return core::wire_write_rational_value(
      core::rational_from_parts(std::to_string(numerator), std::to_string(denominator)).value());
}

// The constructor puts the group first; a test that adds scopes must append them, and must not
// empty the list.
Scope& ConnectedGroupBuilder::group() { return workspace.scopes.front(); }

Context& ConnectedGroupBuilder::context() { return workspace.contexts.front(); }

// Built from scope_id_, so editing the scope in workspace does not change what is requested.
nlohmann::json ConnectedGroupBuilder::request() const {
  return nlohmann::json{{"scope", {{"scopeId", scope_id_}, {"versionId", scope_id_ + "@1"}}}};
}

}  // namespace kelvra::app::testing
