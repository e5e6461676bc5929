#pragma once

// Records the view state tests stand on: math documents with their items,
// constructions, algebra groups and systems and logic proofs, written
// straight into their tables of a test store; and the two checks every view
// test makes.

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/connected_json.h"
#include "app/json/geometry_json.h"
#include "app/json/logic_json.h"
#include "app/json/math_document_json.h"
#include "app/store/sql.h"
#include "core/json/parse.h"

namespace kelvra::app::testing {

// A JSON text the test writes itself; a typo fails the test.
nlohmann::json parsed(std::string_view text);

void expect_refused(const Result<void>& result, std::string_view code, std::string_view message);

void insert_test_row(StoreConnection& connection, std::string_view table, std::string_view id,
                     std::string_view notebook_id, const std::string& data);

template <typename WriteResult>
std::string written_or_abort(WriteResult written) {
  if (!written) std::abort();
  return std::move(*written);
}

nlohmann::json family_meaning(std::string_view family_id, int version = 1);

// One item version; its version id is the item id with "-v" appended.
ItemRef insert_test_item(StoreConnection& connection, std::string_view notebook_id, std::string item_id,
                         std::optional<nlohmann::json> meaning, std::string authored_text = "x = 1");
// Without a meaning.
ItemRef insert_test_item(StoreConnection& connection, std::string_view notebook_id, std::string item_id);

void set_test_head(StoreConnection& connection, std::string_view notebook_id, std::string_view document_id);

// One working step concluding `conclusion` (an item reference written as
// {itemId, versionId}, or {value} for a value) from `premises`.
void insert_test_step(StoreConnection& connection, std::string_view notebook_id, std::string step_id,
                      std::vector<ItemRef> premises, nlohmann::json conclusion);

nlohmann::json concluding(const ItemRef& ref);

// Writes the document and makes it the notebook's current one.
void insert_current_document(StoreConnection& connection, Document document);

Document test_document(std::string_view notebook_id, std::string id, std::vector<ItemRef> items = {});

ConstructionRef insert_test_construction(StoreConnection& connection, std::string_view notebook_id,
                                         std::string construction_id, std::string version_id,
                                         std::vector<ItemRef> members);

ScopeRef insert_test_group(StoreConnection& connection, std::string_view notebook_id, std::string scope_id,
                           std::string version_id, std::vector<ItemRef> members);

SystemRef insert_test_system(StoreConnection& connection, std::string_view notebook_id, std::string system_id,
                             std::string version_id, ScopeRef group);

ProofRef insert_test_proof(StoreConnection& connection, std::string_view notebook_id, std::string proof_id,
                           std::string version_id, std::vector<ItemRef> premises = {},
                           std::optional<ItemRef> goal = std::nullopt);

// The stored `data` text of a view-state row, or none.
std::optional<std::string> stored_view_text(StoreConnection& connection, std::string_view table,
                                            std::string_view notebook_id);

std::optional<nlohmann::json> stored_view_row(StoreConnection& connection, std::string_view table,
                                              std::string_view notebook_id);

}  // namespace kelvra::app::testing
