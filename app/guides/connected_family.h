#pragma once

// The guide family of a connected algebra group: a group of equations and
// definitions sharing letters, with its context of given values,
// assumptions and domain, and optionally a selected system. The chat model
// chooses among the sixteen operations of the connected-algebra profile; a
// proposed case changes the group's context on a copy of the captured group,
// and every step runs its operation on the cases it names. A case is never
// applied here: the change is made through the captured algebra group.

#include <span>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/guides/guide_family.h"
#include "app/json/guide_json.h"

namespace kelvra::app {

class ConnectedGuideFamily final : public GuideFamily {
 public:
  ProfileId profile_id() const override;
  // The connected-algebra profile document, parsed afresh.
  core::JsonBox guide_format() const override;
  // Every step's rule must be an operation of the profile at version 1.
  Result<void> check_operations(const GuidePlan& plan) const override;
  // The case's snapshot: the anchor's group with the case's context change.
  Result<GuideCase> bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                              GuideComputation& computation) const override;
  // One card per case the step names, each the whole record of the
  // operation run on that case's group under a budget of its own that the
  // check's cancel stops.
  GuideStep evaluate_case(const StepProposal& step, std::span<const GuideCase> cases, GuideComputation& computation,
                          const GuideCancelCheck& canceled) const override;
  // Always "scope_context_required".
  Result<MathRevision> apply_case(const GuidedCaseApplication& application, const GuideCase& chosen) const override;
};

// The one family object, alive for the whole run.
const GuideFamily* connected_guide_family();

}  // namespace kelvra::app
