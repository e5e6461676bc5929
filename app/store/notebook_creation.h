#pragma once

// A notebook's birth: its row, its first (empty) ink source, its first
// editing records and its first page records, written together inside the
// caller's transaction so a notebook never exists half made.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/review_load_request.h"
#include "app/store/sql.h"

namespace kelvra::core {
struct Notation;
}  // namespace kelvra::core

namespace kelvra::app {

// Notebook names are short labels for the list, counted in characters.
inline constexpr std::size_t kNotebookTitleMaxCharacters = 200;

// The title without surrounding white space, 1 to 200 characters; otherwise
// invalid_request "Use a notebook name between 1 and 200 characters.".
Result<std::string> validate_notebook_title(std::string_view title);

// The notation code a command names in its `notation` member when the
// notation table has exactly that code, else "pt". Never fails.
std::string notation_code_or_source(const std::optional<std::string>& notation);

// The notation code the notebook writes its mathematics in. An id that names
// no notebook is the store's missing row, storage_error like every other
// store failure, not not_found.
Result<std::string> store_read_notation_code(StoreConnection& connection, std::string_view notebook_id);

// The row of the notation table the notebook `notebookId` writes in: "pt"
// when the table has no row for its code. A `notebookId` that is absent or
// not text is invalid_request "Name the notebook."; the notebook's read
// fails as store_read_notation_code fails. Never null.
Result<const core::Notation*> store_read_notebook_notation(StoreConnection& connection,
                                                           const ItemVersionArguments& ids);

// Writes a new notebook at revision 1 with the given (already validated)
// title and notation and answers its fresh id.
Result<std::string> store_insert_new_notebook(StoreConnection& connection, std::string_view title,
                                              std::string_view notation);

}  // namespace kelvra::app
