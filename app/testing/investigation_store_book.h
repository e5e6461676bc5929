#pragma once

// Test support for the investigation domain stores on a real store: a
// notebook with an algebra group "g1" of scope "s" (its member "m" reads
// a=3), items of any family whose second version records a context, and
// finished guides of a profile listing their cases.

#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/store/math_document_state.h"
#include "app/store/record_readers.h"
#include "app/testing/algebra_groups.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/view_test_records.h"
#include "core/json/format.h"

namespace kelvra::app::testing {

struct InvestigationStoreBook {
  InvestigationStoreBook() : rows(fixture.connection(), fixture.notebook_id) {
    const ItemRef member = rows.item("m", "a=3");
    group = rows.group("g1", rows.context("c-s"), {member}, {{"s:a", "m"}});
  }

  StoreConnection& db() { return fixture.connection(); }

  // An item of `family` whose version `<name>-v2` records `context_id`.
  ItemRef item(const std::string& name, std::string_view family, std::optional<std::string> context_id) {
    const ItemRef ref = insert_test_item(db(), fixture.notebook_id, name, family_meaning(family, 9));
    Item item = store_read_math_item(db(), "math_items", fixture.notebook_id, ref.version_id).value();
    item.id = name + "-v2";
    item.context_version_id = std::move(context_id);
    insert_test_row(db(), "math_items", item.id, fixture.notebook_id, wire_write_item_json(item).value());
    return ItemRef{item.item_id, item.id};
  }

  // A finished guide of `profile` whose result lists `cases`.
  std::string guide(std::string_view profile, const nlohmann::json& cases) {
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

  MathDocumentState state() const {
    MathDocumentState state;
    state.notebook_id = fixture.notebook_id;
    return state;
  }

  TestNotebook fixture;
  AlgebraGroupRows rows;
  ScopeRef group;
  int guides = 0;
};

inline nlohmann::json item_ref_value(const ItemRef& ref) {
  return {{"itemId", ref.item_id}, {"versionId", ref.version_id}};
}

}  // namespace kelvra::app::testing
