#pragma once

// The read side the front end meets first: the notebook list, pages of list
// summaries and the open view of one notebook. Every read here only reads;
// the caller holds the store lock.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/notebook_json.h"
#include "app/json/tutor_json.h"
#include "app/store/sql.h"

namespace kelvra::app {

// Everything the notebook screen shows when a notebook is opened.
using OpenNotebookView = NotebookView;

// The summaries listing never answers more than this many notebooks a page.
inline constexpr std::uint64_t kNotebookSummaryPageMax = 200;

// Checks the id, then reads the open view.
Result<OpenNotebookView> store_open_notebook(StoreConnection& connection, std::string_view notebook_id,
                                             const std::optional<std::string>& before_message_id,
                                             const std::optional<std::string>& before_revision_id);
// The open view without the id check (the notebook creation reads it for the
// notebook it has just written).
Result<OpenNotebookView> store_read_open_view(StoreConnection& connection, std::string_view notebook_id,
                                              const std::optional<std::string>& before_message_id,
                                              const std::optional<std::string>& before_revision_id);

// Every notebook, most recently updated first.
Result<std::vector<NotebookSummary>> store_list_notebooks(StoreConnection& connection);
// Whether the store holds a notebook at all.
Result<bool> store_has_notebooks(StoreConnection& connection);
// Whether the store holds the notebook `notebook_id`.
Result<bool> store_holds_notebook(StoreConnection& connection, std::string_view notebook_id);
// One page of list summaries updated strictly before `before_updated_at`;
// the page size is held to 1..200.
Result<nlohmann::json> store_list_notebook_summaries(StoreConnection& connection, std::uint64_t limit,
                                                     const std::optional<std::string>& before_updated_at);

// One list summary: the notebook and what it is about (the selected item of
// its math document, or else its current polynomial) with the start of the
// student's latest question.
Result<nlohmann::json> build_notebook_summary(StoreConnection& connection, std::string_view notebook_id);

}  // namespace kelvra::app
