/*
 * Puts the rows an investigation test starts from straight into a notebook's tables. The
 * constructor writes the group and its member, after which item() and guide() can be called in any
 * order and as often as needed. Both return what a test needs to refer to the new rows.
 */
#include "app/testing/investigation_store_book.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

// `rows` borrows the connection of `fixture`, so `fixture` must stay declared before it in the
// struct.
InvestigationStoreBook::InvestigationStoreBook() : rows(fixture.connection(), fixture.notebook_id) {
  const ItemRef member = rows.item("m", "a=3");
  group = rows.group("g1", rows.context("c-s"), {member}, {{"s:a", "m"}});
}

StoreConnection& InvestigationStoreBook::db() { return fixture.connection(); }

// Inserts a first version, reads it back and stores the changed copy under a new version id. The
// item id stays the same, so both rows are versions of one item, and the returned reference names
// the second.
ItemRef InvestigationStoreBook::item(const std::string& name, std::string_view family,
                                     std::optional<std::string> context_id) {
  const ItemRef ref = insert_test_item(db(), fixture.notebook_id, name, family_meaning(family, 9));
  Item item = store_read_math_item(db(), "math_items", fixture.notebook_id, ref.version_id).value();
  item.id = name + "-v2";
  item.context_version_id = std::move(context_id);
  insert_test_row(db(), "math_items", item.id, fixture.notebook_id, wire_write_item_json(item).value());
  return ItemRef{item.item_id, item.id};
}

// Numbers the guides guide-1, guide-2 and so on; the one id goes into both the request and its
// attempt. A failed insert is recorded as a test failure, yet the id is still returned.
std::string InvestigationStoreBook::guide(std::string_view profile, const nlohmann::json& cases) {
  const std::string id = "guide-" + std::to_string(++guides);
  const nlohmann::json data{{"anchor", {{"profile", {{"id", profile}, {"version", 1}}}}},
                            {"id", id},
                            {"notebookId", fixture.notebook_id},
                            {"question", "Why?"}};
  EXPECT_TRUE(store_execute(db(), "INSERT INTO requests VALUES(?1,?2,'guide',NULL,NULL,NULL,'complete',NULL)",
                            {id, fixture.notebook_id}));
  EXPECT_TRUE(store_execute(db(), "INSERT INTO guide_attempts VALUES(?1,?2,?3,'',?4)",
                            {id, fixture.notebook_id, core::print_json_value(data),
                             core::print_json_value(nlohmann::json{{"cases", cases}})}));
  return id;
}

// Carries the notebook id alone; nothing is loaded from the store.
MathDocumentState InvestigationStoreBook::state() const {
  MathDocumentState state;
  state.notebook_id = fixture.notebook_id;
  return state;
}

nlohmann::json item_ref_value(const ItemRef& ref) { return {{"itemId", ref.item_id}, {"versionId", ref.version_id}}; }

}  // namespace kelvra::app::testing
