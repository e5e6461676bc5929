#include "app/commands/guide_capture.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/commands/connected_guides.h"
#include "app/commands/counting_guides.h"
#include "app/commands/data_guides.h"
#include "app/commands/geometry_guides.h"
#include "app/commands/integers_guides.h"
#include "app/commands/logic_guides.h"
#include "app/commands/probability_guides.h"
#include "app/commands/scalar_guides.h"
#include "app/commands/sequences_guides.h"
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
#include "app/json/guide_json.h"
#include "app/json/guide_snapshot_json.h"
#include "app/math/identity.h"
#include "app/service/notebook_reads.h"
#include "app/store/guide_store.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// The payload members that name a captured item or group of a family this
// build does not have yet.
bool names_domain_target(const nlohmann::json& payload) {
  static constexpr std::array<std::string_view, 3> kTargets = {"item", "scope", "system"};
  for (std::string_view key : kTargets) {
    const nlohmann::json* member = core::json_member(payload, key);
    if (member != nullptr && member->is_object()) return true;
  }
  return false;
}

// The current mathematics frozen with its exact analysis, as the anchor of
// a polynomial guide.
Task<Result<GuideAnchor>> capture_current_mathematics(ServiceHandle service, const OpenNotebookView& view) {
  if (!view.math_revision) {
    co_return std::unexpected(
        new_app_error("mathematics_required", "Accept mathematics before requesting a guide."));
  }
  auto analysis = co_await evaluate_and_save_math_result(service, *view.math_revision);
  if (!analysis) co_return std::unexpected(std::move(analysis.error()));
  Snapshot snapshot{*view.math_revision, std::move(analysis->result), std::move(analysis->evaluation)};
  GuideAnchor anchor;
  anchor.profile = ProfileId{std::string(kPolynomialGuideProfileId), 1};
  anchor.math_revision_id = view.math_revision->id;
  anchor.source_origin = view.math_origin;
  anchor.source_revision_id = view.source_revision.id;
  anchor.snapshot = wire_write_snapshot_value(snapshot);
  co_return anchor;
}

// The families whose start_guide captures a target the payload names, by
// profile id as the apply table keys them. Each row answers nothing when the
// payload names no target of its own, and the first row that answers
// captures the guide. The data, probability, counting, integer and sequence
// items come first, then a construction or a function item before the groups, the
// proofs and the plain items: every one of them is an item too.
struct GuideCaptureRow {
  std::string_view profile;
  Task<Result<std::optional<nlohmann::json>>> (*capture)(ServiceHandle, const nlohmann::json&,
                                                         const OpenNotebookView&);
};
constexpr std::array<GuideCaptureRow, 10> kGuideCaptureRows{{
    {kFiniteDataProfileId, &capture_data_guide},
    {kFiniteProbabilityProfileId, &capture_probability_guide},
    {kFiniteCountingProfileId, &capture_counting_guide},
    {kIntegerNumberTheoryProfileId, &capture_integer_guide},
    {kRationalSequencesProfileId, &capture_sequence_guide},
    {kRealFunctionsProfileId, &capture_real_functions_guide},
    {kEuclideanPlaneProfileId, &capture_euclidean_plane_guide},
    {kConnectedAlgebraProfileId, &capture_connected_guide},
    {kLogicProfileId, &capture_logic_guide},
    {kScalarAlgebraProfileId, &capture_scalar_item_guide},
}};

// The context of retry_guide: the anchor its stored attempt holds, with the
// math revision it names only for a guide on the current mathematics.
Result<nlohmann::json> stored_guide_context(NotebookService& service, const nlohmann::json& payload,
                                            const std::string& notebook_id) {
  auto attempt = with_store_reading(service, [&](NotebookStore& store) -> Result<nlohmann::json> {
    auto guide_id = require_text_field(payload, "guideId");
    if (!guide_id) return std::unexpected(std::move(guide_id.error()));
    return store_read_guide_attempt(store.connection, notebook_id, *guide_id);
  });
  if (!attempt) return std::unexpected(std::move(attempt.error()));
  const nlohmann::json& anchor = core::json_member_or_null(*attempt, "anchor");
  const nlohmann::json& profile_id = core::json_member_or_null(core::json_member_or_null(anchor, "profile"), "id");
  const bool polynomial = profile_id == kPolynomialGuideProfileId;
  return nlohmann::json{
      {"guideAnchor", anchor},
      {"mathematicalRevisionId", polynomial ? core::json_member_or_null(anchor, "mathRevisionId") : nullptr}};
}

}  // namespace

std::vector<std::string_view> guide_capture_profiles() {
  std::vector<std::string_view> profiles;
  for (const GuideCaptureRow& row : kGuideCaptureRows) profiles.push_back(row.profile);
  return profiles;
}

Task<Result<nlohmann::json>> guide_request_context(ServiceHandle service, std::string name, nlohmann::json args,
                                                   std::string notebook_id, const OpenNotebookView& view) {
  const nlohmann::json& payload = core::json_member_or_null(args, "payload");
  if (name == "retry_guide") co_return stored_guide_context(*service, payload, notebook_id);
  for (const GuideCaptureRow& row : kGuideCaptureRows) {
    auto captured = co_await row.capture(service, args, view);
    if (!captured) co_return std::unexpected(std::move(captured.error()));
    if (*captured) co_return std::move(**captured);
  }
  if (names_domain_target(payload)) {
    co_return std::unexpected(new_app_error("unsupported_guide_profile",
                                            "This mathematical profile is unavailable in this version of Kelvra."));
  }
  auto anchor = co_await capture_current_mathematics(service, view);
  if (!anchor) co_return std::unexpected(std::move(anchor.error()));
  co_return nlohmann::json{{"guideAnchor", wire_write_guide_anchor_value(*anchor)},
                           {"mathematicalRevisionId", anchor->math_revision_id}};
}

}  // namespace kelvra::app
