// apply_guided_case: a checked case of a stored guide made one ordinary,
// undoable edit of the notebook, through its domain's own workspace command
// or as a new revision of the current mathematics.

#include "app/commands/guide_requests.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/commands/connected_guides.h"
#include "app/commands/data_guides.h"
#include "app/commands/geometry_guides.h"
#include "app/commands/investigation_guides.h"
#include "app/commands/logic_guides.h"
#include "app/commands/scalar_guides.h"
#include "app/guides/guide_family.h"
#include "app/identity/connected.h"
#include "app/identity/counting.h"
#include "app/identity/data.h"
#include "app/identity/geometry.h"
#include "app/identity/integers.h"
#include "app/identity/logic.h"
#include "app/identity/probability.h"
#include "app/identity/scalar.h"
#include "app/identity/sequences.h"
#include "app/json/command_arguments.h"
#include "app/service/computation.h"
#include "app/store/command_applier.h"
#include "app/store/guide_store.h"
#include "app/store/math_revisions.h"
#include "app/store/receipts.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// The guides whose case is applied through its domain's own workspace
// command, or refused by its family in its own words, by profile id; every
// other profile revises the current mathematics.
struct GuidedCaseBranch {
  std::string_view profile;
  // The arguments are the service, the command name, the command's arguments and the stored
  // attempt, each passed by value so that the coroutine owns them across its suspensions.
  Task<CommandAnswer> (*apply)(ServiceHandle, std::string, nlohmann::json, nlohmann::json);
};
// The size is written out and must grow with the list. If it exceeded the number of entries, the
// rest would be filled with an empty profile and a null function pointer. Two profiles share the
// geometry function, which works from the attempt's snapshot and need not be told which one it
// serves.
constexpr std::array<GuidedCaseBranch, 10> kGuidedCaseBranches{{
    {kFiniteDataProfileId, &apply_data_guided_case},
    {kFiniteProbabilityProfileId, &refuse_investigation_guided_case},
    {kFiniteCountingProfileId, &refuse_investigation_guided_case},
    {kIntegerNumberTheoryProfileId, &refuse_investigation_guided_case},
    {kRationalSequencesProfileId, &refuse_investigation_guided_case},
    {kRealFunctionsProfileId, &apply_geometry_guided_case},
    {kEuclideanPlaneProfileId, &apply_geometry_guided_case},
    {kConnectedAlgebraProfileId, &apply_connected_guided_case},
    {kLogicProfileId, &apply_logic_guided_case},
    {kScalarAlgebraProfileId, &apply_scalar_guided_case},
}};

}  // namespace

bool has_guided_case_branch(std::string_view profile) {
  // Asks the same table that the dispatch below walks, so a new entry changes both answers
  // together.
  return std::ranges::any_of(kGuidedCaseBranches,
                             [profile](const GuidedCaseBranch& branch) { return branch.profile == profile; });
}

Task<CommandAnswer> apply_guided_case_request(ServiceHandle service, std::string name, nlohmann::json args) {
  // The receipt is looked up before the guide is. A case that was applied has moved the document
  // on, so the same request sent again would otherwise be refused as stale instead of getting its
  // first answer.
  auto replayed = with_store(*service, [&](NotebookStore& store) {
    return replay_command_receipt(store.connection, name, read_received_command(args));
  });
  if (!replayed) co_return std::unexpected(std::move(replayed.error()));
  if (*replayed) co_return std::move(**replayed);
  auto notebook_id = require_text_field(args, "notebookId");
  if (!notebook_id) co_return std::unexpected(std::move(notebook_id.error()));
  auto attempt = with_store_reading(*service, [&](NotebookStore& store) -> Result<nlohmann::json> {
    auto guide_id = require_text_field(core::json_member_or_null(args, "payload"), "guideId");
    if (!guide_id) return std::unexpected(std::move(guide_id.error()));
    return store_read_guide_attempt(store.connection, *notebook_id, *guide_id);
  });
  if (!attempt) co_return std::unexpected(std::move(attempt.error()));
  // This refers into `*attempt`, so it must not be read once the attempt has been moved. A missing
  // level reads as null, which matches no entry and leads to the general path below.
  const nlohmann::json& profile_id = core::json_member_or_null(
      core::json_member_or_null(core::json_member_or_null(*attempt, "anchor"), "profile"), "id");
  for (const GuidedCaseBranch& branch : kGuidedCaseBranches) {
    if (profile_id == branch.profile) {
      // The moves are harmless to the loop because a match leaves the function here; without one,
      // `args` is still whole for the code that follows.
      co_return co_await branch.apply(std::move(service), std::move(name), std::move(args), std::move(*attempt));
    }
  }
  // The families that change the current mathematics take one road.
  auto load = with_store_reading(*service, [&](NotebookStore& store) {
    return store_load_guided_case(store.connection, read_guided_case_arguments(args));
  });
  if (!load) co_return std::unexpected(std::move(load.error()));
  // The closure takes over the loaded case, as it runs apart from this coroutine and touches no
  // store. It answers failures as values, which the code after the await passes on.
  auto revise = [load = std::move(*load)]() -> Result<PreparedMathChange> {
    if (!load.state.current) {
      return std::unexpected(
          new_app_error("mathematics_required", "Accept mathematics before applying a guide case."));
    }
    // The family is picked by the anchor's stored profile, not by the arguments. A profile that
    // belongs to no family ends as an error here, before anything is written.
    auto family = guide_family_for_profile(load.anchor.profile);
    if (!family) return std::unexpected(std::move(family.error()));
    auto revised = (*family)->apply_case(GuidedCaseApplication{load.state.current}, load.chosen);
    if (!revised) return std::unexpected(std::move(revised.error()));
    return prepare_guided_case_change(std::move(*revised), load.state);
  };
  auto change = co_await run_blocking_computation(*service, std::move(revise));
  if (!change) co_return std::unexpected(std::move(change.error()));
  auto prepared = std::make_shared<const PreparedMathChange>(std::move(*change));
  // The change is entered only once it is fully prepared, under the same name and arguments that
  // the replay lookup at the top uses. `args` is moved here because this is its last use.
  co_return with_store(*service, [&](NotebookStore& store) {
    return apply_notebook_command_entry(store, name, read_received_mutation(std::move(args)), prepared);
  });
}

}  // namespace kelvra::app
