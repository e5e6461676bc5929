#pragma once

// What every workspace view state shares: one JSON row per notebook and
// workspace, read whole, changed in memory and written back with one upsert,
// and the check of a selection against the notebook's current math document.
// These run inside the caller's transaction and open none of their own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/store/sql.h"

namespace kelvra::app {

// The notebook's row of the view table `table` (keyed by notebook_id, its
// state in `data`) parsed as JSON, or `default_state` when the notebook has
// none.
Result<nlohmann::json> store_read_view_row(StoreConnection& connection, std::string_view table,
                                           std::string_view notebook_id, const nlohmann::json& default_state);

// Writes `state` as compact text with sorted keys through `upsert_sql`
// (?1 the notebook id, ?2 the text).
Result<void> store_upsert_view_row(StoreConnection& connection, std::string_view upsert_sql,
                                   std::string_view notebook_id, const nlohmann::json& state);

// The byte length of a value's compact JSON text (sorted keys), the measure of
// every view size limit.
std::size_t view_json_size(const nlohmann::json& value);

// Characters of a text counted as Unicode scalar values.
std::size_t view_text_characters(std::string_view text);

// The id of the notebook's current math document; none without a head row or
// with a NULL head.
Result<std::optional<std::string>> store_read_document_head(StoreConnection& connection,
                                                            std::string_view notebook_id);

// The current math document, or none when the notebook has no head.
Result<std::optional<Document>> store_read_current_document(StoreConnection& connection,
                                                            std::string_view notebook_id);

// The stored generation of a state: its `generation` when that is a
// non-negative whole number, else 0.
std::uint64_t stored_view_generation(const nlohmann::json& state);

}  // namespace kelvra::app
