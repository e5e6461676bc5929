#pragma once

// Saving a notebook as an archive file in the user's Downloads folder. The
// archive is written into a file of that folder that has no name yet (a
// hidden temporary name beside the final one where the file system has no
// unnamed files), flushed, and only then given its final name, which never
// replaces an existing file: a final name always holds a complete archive,
// and a process killed while writing leaves nothing behind. One export
// runs at a time; cancelling one sets its flag and the writer stops at its
// next check.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/run_time/breakable_mutex.h"
#include "app/run_time/run_time.h"
#include "app/store/notebook_archive.h"
#include "desktop/notebook_runtime.h"

namespace kelvra::desktop {

// Whether a running export ends stopped or published: its cancel and its
// publication each claim it, and the first claim holds, so that a cancel
// answers true exactly when no archive is published after it.
class ExportSettlement {
 public:
  // Claims the export for its cancel; false when its publication claimed it.
  bool claim_cancel();
  // Claims the export for its publication; false when its cancel claimed it.
  bool claim_publication();

 private:
  enum Claim : int { kOpen, kCanceled, kPublishing };
  std::atomic<int> claim_{kOpen};
};

struct ExportEntry {
  std::string notebook_id;
  std::shared_ptr<std::atomic<bool>> cancel;
  std::shared_ptr<ExportSettlement> settlement;
};

// The running export, by the export id its caller chose; at most one entry.
struct ExportState {
  app::BreakableMutex<std::unordered_map<std::string, ExportEntry>> exports;
};

// At most this many bytes of a notebook's title name its export: with the
// day, a number and the ending, the name stays far below the 255 bytes file
// systems allow, the temporary name beside it included.
inline constexpr std::size_t kExportTitleBytes = 100;

// "<title>-<day>.kelvra": the notebook's title made safe for a file name on
// every system the file may reach (controls, path separators, the
// characters Windows refuses and the direction controls become spaces,
// runs of spaces one; no dot or space at either end; cut to
// kExportTitleBytes at a whole character; "Kelvra" when nothing is left),
// then the file_name_day of `day` (the window's own day), left out when
// empty.
std::string export_file_name(std::string_view title, std::string_view day);

// Writes the archive under a temporary name in `folder` and publishes it as
// `final_name`, or under the first of its numbered forms ("name (1).kelvra")
// that no file holds (blocking work). Answers {durability, path,
// publication, warning}. With a settlement, the archive is published only
// once its publication claimed it; a cancel that claimed it first leaves no
// file.
app::Result<nlohmann::json> publish_export_archive(const std::filesystem::path& folder, std::string_view final_name,
                                                   app::ExportSnapshot snapshot,
                                                   ExportSettlement* settlement = nullptr);

// What an export needs from the shell.
struct ExportContext {
  std::shared_ptr<ExportState> state;
  RuntimeSlot runtime;
  app::ServiceRunTime* run_time = nullptr;
  // Where Downloads is; made when missing at the moment of the export.
  std::optional<std::filesystem::path> download_folder;
};

app::Task<app::Result<nlohmann::json>> save_export_notebook(ExportContext context, nlohmann::json args);
// {"canceled": true} when the export named was running and is stopped before
// it published; {"canceled": false} when there is no such export or it
// published all the same.
app::Result<nlohmann::json> cancel_export_notebook(ExportState& state, const nlohmann::json& args);

}  // namespace kelvra::desktop
