/*
 * Moves the update state from stage to stage and gives its types their JSON form. A check records
 * an offer, a fetch hands out the release with its generation, progress and outcome come back
 * under that generation, and an apply takes the finished package. The functions take no lock and
 * do no file or network work themselves.
 */
#include "desktop/updates/update_state.h"

#include <utility>

#include "core/json/codec.h"

namespace kelvra::desktop {

using core::json_field;
using core::JsonUnknownKeys;

// The names have no enumerators beside them: their order alone ties them to None, Found, Fetching,
// Ready and Failed.
const core::JsonEnum<UpdateStage>& json_enum(core::JsonType<UpdateStage>) {
  static const core::JsonEnum<UpdateStage> names{"none", "found", "fetching", "ready", "failed"};
  return names;
}

const core::JsonRecord<UpdateOffer>& json_record(core::JsonType<UpdateOffer>) {
  static const core::JsonRecord<UpdateOffer> record(
      "UpdateOffer", JsonUnknownKeys::Skip,
      {json_field<&UpdateOffer::version>("version"), json_field<&UpdateOffer::notes>("notes"),
       json_field<&UpdateOffer::size>("size"), json_field<&UpdateOffer::how>("how"),
       json_field<&UpdateOffer::store>("store")});
  return record;
}

const core::JsonRecord<UpdateStatus>& json_record(core::JsonType<UpdateStatus>) {
  static const core::JsonRecord<UpdateStatus> record(
      "UpdateStatus", JsonUnknownKeys::Skip,
      {json_field<&UpdateStatus::stage>("stage"), json_field<&UpdateStatus::version>("version"),
       json_field<&UpdateStatus::received>("received"), json_field<&UpdateStatus::total>("total"),
       json_field<&UpdateStatus::why>("why"), json_field<&UpdateStatus::installed>("installed")});
  return record;
}

app::AppError update_unavailable_error() {
  return app::new_app_error(std::string(kUpdateUnavailableCode), "The update is not available.");
}
app::AppError update_missing_error() {
  return app::new_app_error("update_missing", "There is no version to download.");
}
app::AppError update_not_ready_error() {
  return app::new_app_error("update_not_ready", "The new version is not downloaded yet.");
}
app::AppError update_install_failed_error() {
  return app::new_app_error("update_install_failed", "The new version could not be put in place.");
}

UpdateOffer update_offer_of(const UpdateRelease& release) {
  UpdateOffer offer;
  offer.version = release.version;
  offer.notes = release.notes;
  offer.size = release.size;
  return offer;
}

// `why` is kept as a view, so the text must outlive the outcome; the kUpdateWhy constants do.
UpdateDownloadOutcome update_download_failure(std::string_view why) {
  UpdateDownloadOutcome outcome;
  outcome.why = why;
  return outcome;
}

UpdateOffer record_update_offer(UpdateState& state, const UpdateRelease& release) {
  // The stored offer is answered, so new notes or a new size for the same version are ignored
  // while it is found, fetching or ready.
  if (state.offer && state.offer->version == release.version && state.status.stage != UpdateStage::Failed) {
    return *state.offer;
  }
  UpdateOffer offer = update_offer_of(release);
  state.status = UpdateStatus{};
  state.status.stage = UpdateStage::Found;
  state.status.version = offer.version;
  state.status.total = offer.size;
  state.offer = offer;
  state.release = release;
  state.package.reset();
  // Raised even when a failed version is offered again, so an outcome of its earlier download
  // cannot end the new one.
  ++state.generation;
  return offer;
}

app::Result<UpdateFetchStart> begin_update_fetch(UpdateState& state) {
  switch (state.status.stage) {
    case UpdateStage::None:
      return std::unexpected(update_missing_error());
    case UpdateStage::Fetching:
    case UpdateStage::Ready:
    {
      UpdateFetchStart unchanged;
      unchanged.status = state.status;
      return unchanged;
    }
    // A failed download can be tried again without a new check; the generation then stays the
    // same.
    case UpdateStage::Found:
    case UpdateStage::Failed:
      break;
  }
  state.status = UpdateStatus{};
  state.status.stage = UpdateStage::Fetching;
  if (state.offer) {
    state.status.version = state.offer->version;
    state.status.total = state.offer->size;
  }
  if (!state.release) {
    // Left at Fetching, later fetches would be answered as already running, with no download
    // behind them.
    state.status.stage = UpdateStage::Found;
    return std::unexpected(update_missing_error());
  }
  UpdateFetchStart start;
  start.status = state.status;
  start.release = state.release;
  start.generation = state.generation;
  return start;
}

void note_update_progress(UpdateState& state, std::uint64_t generation, std::uint64_t received,
                          std::optional<std::uint64_t> total) {
  // The stage is tested too: progress that comes in after the end must not touch a ready or failed
  // status.
  if (generation != state.generation || state.status.stage != UpdateStage::Fetching) return;
  state.status.received = received;
  // Without a reported total, the size from the offer stays.
  if (total) state.status.total = total;
}

bool finish_update_download(UpdateState& state, std::uint64_t generation, const UpdateDownloadOutcome& outcome) {
  if (generation != state.generation) return false;
  if (outcome.package) {
    state.package = outcome.package;
    state.status.stage = UpdateStage::Ready;
  } else {
    state.status.stage = UpdateStage::Failed;
    state.status.why = std::string(outcome.why);
  }
  return true;
}

app::Result<UpdateApplyStart> begin_update_apply(const UpdateState& state) {
  if (state.status.stage != UpdateStage::Ready || !state.release || !state.package) {
    return std::unexpected(update_not_ready_error());
  }
  // Both are copies, so the caller can install after it lets go of the state.
  return UpdateApplyStart{.release = *state.release, .package = *state.package};
}

void fail_update_install(UpdateState& state) {
  // The package path is kept, yet begin_update_apply refuses this stage: the way on is a new fetch
  // or a new offer.
  state.status.stage = UpdateStage::Failed;
  state.status.why = std::string(kUpdateWhyInstall);
}

}  // namespace kelvra::desktop
