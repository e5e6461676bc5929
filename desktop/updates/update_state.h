#pragma once

// The update state the four update commands share: the stage and progress,
// the offered release, and the verified package on disk. It lives in
// memory only; a new process starts in stage none.
//
// Every replacement of the offer raises the generation. A download is tied
// to the generation it started under, so an outcome that arrives after a
// newer offer replaced its own is dropped (with its file) instead of being
// taken for the newer one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/errors.h"
#include "app/run_time/breakable_mutex.h"
#include "core/json/codec.h"
#include "desktop/updates/update_manifest.h"

namespace kelvra::desktop {

enum class UpdateStage { None, Found, Fetching, Ready, Failed };

struct UpdateOffer {
  std::string version;
  std::string notes;
  std::optional<std::uint64_t> size;
  std::string how = "restart";
  std::optional<std::string> store;
  bool operator==(const UpdateOffer&) const = default;
};

struct UpdateStatus {
  UpdateStage stage = UpdateStage::None;
  std::optional<std::string> version;
  std::uint64_t received = 0;
  std::optional<std::uint64_t> total;
  std::optional<std::string> why;
  std::string installed;
  bool operator==(const UpdateStatus&) const = default;
};

const core::JsonEnum<UpdateStage>& json_enum(core::JsonType<UpdateStage>);
const core::JsonRecord<UpdateOffer>& json_record(core::JsonType<UpdateOffer>);
const core::JsonRecord<UpdateStatus>& json_record(core::JsonType<UpdateStatus>);

// Causes of a failure, as `why` writes them.
inline constexpr std::string_view kUpdateWhyNetwork = "network";
inline constexpr std::string_view kUpdateWhySignature = "signature";
inline constexpr std::string_view kUpdateWhyInstall = "install";

struct UpdateState {
  // Its `installed` member always holds the empty text.
  UpdateStatus status;
  std::optional<UpdateOffer> offer;
  std::optional<UpdateRelease> release;
  // The downloaded and verified package.
  std::optional<std::filesystem::path> package;
  std::uint64_t generation = 0;
};

struct Updates {
  app::BreakableMutex<UpdateState> state;
};

inline constexpr std::string_view kUpdateUnavailableCode = "update_unavailable";
app::AppError update_unavailable_error();
app::AppError update_missing_error();
app::AppError update_not_ready_error();
app::AppError update_install_failed_error();

// The offer of a release.
UpdateOffer update_offer_of(const UpdateRelease& release);

// Records a check's newer release: the same version already offered (and
// not failed) changes nothing; anything else resets the status to found and
// replaces offer and release, dropping a held package. Answers the offer
// now held.
UpdateOffer record_update_offer(UpdateState& state, const UpdateRelease& release);

// What `update_fetch` starts: the status it answers and, when a download
// must start, the release and its generation.
struct UpdateFetchStart {
  UpdateStatus status;
  std::optional<UpdateRelease> release;
  std::uint64_t generation = 0;
};
app::Result<UpdateFetchStart> begin_update_fetch(UpdateState& state);

// The running download's progress; a download of an older generation
// changes nothing.
void note_update_progress(UpdateState& state, std::uint64_t generation, std::uint64_t received,
                          std::optional<std::uint64_t> total);

// How a download ended: the verified package, or the cause of its failure.
struct UpdateDownloadOutcome {
  std::optional<std::filesystem::path> package;
  std::string_view why;
};

UpdateDownloadOutcome update_download_failure(std::string_view why);

// Records the end of a download of `generation`. False when the offer was
// replaced since: nothing changed and the caller removes the package.
bool finish_update_download(UpdateState& state, std::uint64_t generation, const UpdateDownloadOutcome& outcome);

// What `update_apply` installs: the release and the package, when ready.
struct UpdateApplyStart {
  UpdateRelease release;
  std::filesystem::path package;
};
app::Result<UpdateApplyStart> begin_update_apply(const UpdateState& state);

// A failed install: stage failed, `why` "install"; the rest stays.
void fail_update_install(UpdateState& state);

}  // namespace kelvra::desktop
