/*
 * Adds counting items to the workspace held by a NumberItemsBuilder, so that their parameters can
 * be bound to letters of its algebra group. counting stores a context and an item joined by ids
 * derived from the item id, and context uses the same rule to find the former again. Most
 * specifications start as a copy of a simpler one and replace the parts that differ, so a change
 * to assign_roles_specification reaches those built on it. ref, local and scalar only build JSON
 * and leave the workspace alone.
 */
#include "app/testing/counting_items.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

// The draw finds its pool by the id "people", and the three labels match its size of 3. Ordered
// without repetition gives 5 * 4 * 3 = 60.
core::CountingSpecification assign_roles_specification() {
  using namespace core;
  return CountingSpecification{
      .kind = "countingInvestigation",
      .name = "Assign roles",
      .parameters = {},
      .pools = {pool::Named{"people",
                            "People",
                            {core::Member{"ana", "Ana"}, core::Member{"ben", "Ben"}, core::Member{"cai", "Cai"},
                             core::Member{"dev", "Dev"}, core::Member{"eli", "Eli"}}}},
      .root = choice::Draw{"roles", "people", size_ref::Literal{"3"}, "ordered", "forbidden",
                           std::vector<std::string>{"Chair", "Secretary", "Treasurer"}},
  };
}

// Keeps the pool of people and replaces the draw, dropping the role labels. The size refers to the
// parameter by its id; k = 2 gives 10 groups.
core::CountingSpecification choose_group_specification() {
  using namespace core;
  CountingSpecification specification = assign_roles_specification();
  specification.name = "Choose a group";
  specification.parameters = {CountingParameter{"k", "k"}};
  specification.root = choice::Draw{"group", "people", size_ref::Parameter{"k"}, "unordered", "forbidden", {}};
  return specification;
}

// The parameter list is replaced whole, so n comes before k, and the draw must name the new pool,
// as "people" is gone.
core::CountingSpecification choose_from_numbers_specification() {
  using namespace core;
  CountingSpecification specification = choose_group_specification();
  specification.name = "Choose numbers";
  specification.parameters = {CountingParameter{"n", "n"}, CountingParameter{"k", "k"}};
  specification.pools = {pool::Indexed{"numbers", "Numbers", size_ref::Parameter{"n"}}};
  specification.root = choice::Draw{"group", "numbers", size_ref::Parameter{"k"}, "unordered", "forbidden", {}};
  return specification;
}

// The draw alone gives 10 groups; requiring zero occurrences of Ana removes the 6 that hold her
// and leaves C(4, 3) = 4.
core::CountingSpecification groups_without_ana_specification() {
  using namespace core;
  CountingSpecification specification = assign_roles_specification();
  specification.name = "Groups without Ana";
  specification.root = choice::Constrained{
      "without-ana", choice::Draw{"group", "people", size_ref::Literal{"3"}, "unordered", "forbidden", {}},
      predicate::Occurrences{{{"memberId", "ana"}, {"poolId", "people"}}, "eq", size_ref::Literal{"0"}}};
  return specification;
}

// Four places with two equal pairs give 4! / (2! * 2!) = 6.
core::choice::MultisetArrangement abba_arrangement(std::string id) {
  using namespace core;
  return choice::MultisetArrangement{
      std::move(id), {Inventory{"A", "A", size_ref::Literal{"2"}}, Inventory{"B", "B", size_ref::Literal{"2"}}}};
}

CountingItemsBuilder::CountingItemsBuilder() { numbers.group.symbols({"a", "b", "c", "d", "e"}); }

// Parameter ids are stored as listed and not compared with the specification, so a test can leave
// one out or name an unknown one.
CountingItemsBuilder& CountingItemsBuilder::counting(const std::string& item_id,
                                                     const core::CountingSpecification& specification,
                                                     const std::vector<std::pair<std::string, std::string>>& bindings,
                                                     bool linked) {
  CountingContext context;
  context.id = item_id + "-context";
  context.notebook_id = "nb";
  context.scope_id = item_id + "-scope";
  context.profile = counting_profile_value();
  // Without the link only this scope is left unset; an "@" binding still names a symbol of the
  // group.
  if (linked) context.scalar_scope = ScopeRef{"S", "S@1"};
  for (const auto& [parameter_id, bound] : bindings) {
    // "@c" becomes the symbol "S:c", "3" a local value, and "" a local binding without one. Each
    // branch is wrapped in ValueBinding because the conditional needs one common type.
    ValueBinding value = bound.starts_with('@') ? ValueBinding(binding::Scalar{numbers.group.symbol(bound.substr(1))})
                         : bound.empty()        ? ValueBinding(binding::Local{})
                                                : ValueBinding(binding::Local{bound});
    context.bindings.push_back(CountingInputBinding{parameter_id, std::move(value), {}, std::nullopt});
  }
  workspace().counting_contexts.push_back(std::move(context));

  Item item;
  item.id = item_id + "@1";
  item.notebook_id = "nb";
  item.item_id = item_id;
  item.authored_text = specification.name;
  item.scope_id = item_id + "-scope";
  // The specification is written to JSON here, so changing the caller's object later does not
  // affect the item.
  item.meaning = nlohmann::json{{"family", counting_family_value()},
                                {"payload", core::wire_write_counting_specification_value(specification)}};
  item.context_version_id = item_id + "-context";
  // The item is listed in the document but not among the group's members, unlike one added by
  // ConnectedGroupBuilder::add.
  workspace().document->items.push_back(ItemRef{item.item_id, item.id});
  workspace().items.push_back(std::move(item));
  return *this;
}

Item& CountingItemsBuilder::item(const std::string& item_id) { return numbers.item(item_id); }

// An unknown id fails the test and then yields the first context, since a reference must be
// returned; that needs at least one context to exist.
CountingContext& CountingItemsBuilder::context(const std::string& item_id) {
  for (CountingContext& context : workspace().counting_contexts) {
    if (context.id == item_id + "-context") return context;
  }
  ADD_FAILURE() << "no counting context of " << item_id;
  return workspace().counting_contexts.front();
}

nlohmann::json CountingItemsBuilder::request(const std::string& item_id, std::string operation) {
  return NumberItemsBuilder::request(item_id, std::move(operation));
}

nlohmann::json CountingItemsBuilder::ref(const std::string& item_id) {
  return {{"itemId", item_id}, {"versionId", item_id + "@1"}};
}

// The value is sent as given, so a test can pass JSON of any type, not only text.
nlohmann::json CountingItemsBuilder::local(const std::string& parameter_id, nlohmann::json value) {
  return {{"parameterId", parameter_id},
          {"binding", {{"kind", "local"}, {"value", std::move(value)}}},
          {"sources", nlohmann::json::array()}};
}

// Not static like local, because the letter is turned into a symbol id with this group's prefix:
// "c" gives "S:c".
nlohmann::json CountingItemsBuilder::scalar(const std::string& parameter_id, std::string_view letter) const {
  return {{"parameterId", parameter_id},
          {"binding", {{"kind", "scalar"}, {"symbolId", numbers.group.symbol(letter)}}},
          {"sources", nlohmann::json::array()}};
}

MathDocumentState& CountingItemsBuilder::workspace() { return numbers.workspace(); }

}  // namespace kelvra::app::testing
