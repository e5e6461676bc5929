/*
 * Checks the two things a caller chooses for a notebook, its title and its notation, and writes
 * the first rows of a new one. store_insert_new_notebook takes its values as already checked and
 * runs its statements in an order where each finds the rows it points to. The two read functions
 * answer a stored notebook's notation, first as a code and then as a row of the table.
 */
#include "app/store/notebook_creation.h"

#include <utility>

#include "app/document/ids.h"
#include "app/json/ink_json.h"
#include "app/store/editing_state.h"
#include "app/store/module_migrations.h"
#include "app/store/page_markings.h"
#include "app/store/store_error.h"
#include "core/notation.h"
#include "core/text/trim.h"
#include "core/text/unicode_classes.h"

namespace kelvra::app {

Result<std::string> validate_notebook_title(std::string_view title) {
  const std::u32string scalars = core::utf8_to_scalars(title);
  const std::u32string_view trimmed = core::trim_unicode_white_space(scalars);
  // Trimmed first and counted in Unicode scalars, not bytes: "  Algebra  " is 7 characters, and
  // 200 times "é" passes though it is 400 bytes of UTF-8.
  if (trimmed.empty() || trimmed.size() > kNotebookTitleMaxCharacters) {
    return std::unexpected(new_app_error("invalid_request", "Use a notebook name between 1 and 200 characters."));
  }
  return core::scalars_to_utf8(trimmed);
}

std::string notation_code_or_source(const std::optional<std::string>& notation) {
  if (notation && core::find_notation(*notation) != nullptr) return *notation;
  return std::string(core::kSourceNotationCode);
}

Result<std::string> store_read_notation_code(StoreConnection& connection, std::string_view notebook_id) {
  auto code = store_query_value<std::string>(connection, "SELECT notation FROM notebooks WHERE id=?1", {notebook_id});
  if (!code) return std::unexpected(storage_error_to_app_error(std::move(code.error())));
  return std::move(*code);
}

Result<const core::Notation*> store_read_notebook_notation(StoreConnection& connection,
                                                           const ItemVersionArguments& ids) {
  const std::optional<std::string>& notebook_id = ids.notebook_id;
  if (!notebook_id) return std::unexpected(new_app_error("invalid_request", "Name the notebook."));
  auto code = store_read_notation_code(connection, *notebook_id);
  if (!code) return std::unexpected(std::move(code.error()));
  // Points into the notation table, so the caller does not own it; a code without a row gives the
  // table's fallback.
  return &core::lookup_notation(*code);
}

Result<std::string> store_insert_new_notebook(StoreConnection& connection, std::string_view title,
                                              std::string_view notation) {
  std::string notebook_id = new_uuid_text();
  // current_source_id is left out because the source does not exist yet; the UPDATE below sets it.
  // No transaction is opened here, so after a failure at a later step the caller has to roll back
  // the rows already written.
  if (auto done = store_execute_mapped(connection,
                          "INSERT INTO notebooks(id,title,revision,updated_at,notation) "
                          "VALUES(?1,?2,1,strftime('%Y-%m-%dT%H:%M:%fZ','now'),?3)",
                          {notebook_id, title, notation});
      !done) {
    return std::unexpected(std::move(done.error()));
  }

  SourceRevision source{.id = new_uuid_text(), .parent_id = std::nullopt, .active_stroke_ids = {}};
  auto source_text = wire_write_source_revision_json(source);
  if (!source_text) return std::unexpected(invalid_data_error());
  // No column list: the values must match the table's columns in number and order.
  if (auto done = store_execute_mapped(connection, "INSERT INTO sources VALUES(?1,?2,?3,1)",
                          {source.id, notebook_id, std::move(*source_text)});
      !done) {
    return std::unexpected(std::move(done.error()));
  }
  if (auto done = store_execute_mapped(connection, "UPDATE notebooks SET current_source_id=?1 WHERE id=?2", {source.id, notebook_id});
      !done) {
    return std::unexpected(std::move(done.error()));
  }

  if (auto done = store_init_editing_state(connection, notebook_id, false); !done) {
    return std::unexpected(std::move(done.error()));
  }
  if (auto done = store_ensure_page_heads(connection, notebook_id); !done) return std::unexpected(std::move(done.error()));
  if (auto done = store_note_page_list_rows(connection, notebook_id); !done) return std::unexpected(std::move(done.error()));
  return notebook_id;
}

}  // namespace kelvra::app
