#pragma once

// Every guide belongs to one mathematical profile. What differs between
// profiles (the rules and case fields the chat model may use, how a proposed
// case is bound to the captured notebook state, how a step is checked with
// the exact engines and how a checked case is applied) sits behind one
// interface; the rest of the guides is written once against it. Families
// hold no mutable state, live for the whole run and may be used from any
// thread at once.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/errors.h"
#include "app/json/guide_json.h"
#include "app/json/math_json.h"
#include "core/budget.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// At most this many counted units of work fit in one guide check, however
// they are spread over binding and evaluation.
inline constexpr std::uint64_t kGuideWorkLimit = 32;

// Answers true once the guide request has been canceled.
using GuideCancelCheck = std::function<bool()>;

// The working record of one guide check, shared by every family call of it.
// Both budgets carry the request's cancel as their outside hook, so an engine
// running inside a family stops with the budget's own "canceled" failure.
struct GuideComputation {
  explicit GuideComputation(GuideCancelCheck canceled);
  GuideComputation(const GuideComputation&) = delete;
  GuideComputation& operator=(const GuideComputation&) = delete;

  std::uint64_t work_count = 0;
  core::VisitBudget visits;
  core::ComputationBudget budget;
};

// Counts one unit of work before it is done: "guide_computation_limit" once
// the count passes kGuideWorkLimit (the work is then not done).
Result<void> count_guide_work(GuideComputation& computation);

// The first bound case whose id is `id`, byte for byte; none is null.
const GuideCase* find_guide_case(std::span<const GuideCase> cases, std::string_view id);

// The case a step names, after the two checks every case of a step makes
// before its work: the cancel check ("canceled" "Guide checking stopped.")
// and one unit of guide work. A case id no bound case has answers `unknown`.
Result<const GuideCase*> next_step_case(std::span<const GuideCase> cases, std::string_view id,
                                        GuideComputation& computation, const GuideCancelCheck& canceled,
                                        const AppError& unknown);

// The case a person chose to apply in place of the captured state: the
// first bound case with that id other than "current"; not_found "Choose a
// proposed case." when there is none (or no id).
Result<const GuideCase*> find_proposed_guide_case(std::span<const GuideCase> cases,
                                                  const std::optional<std::string>& id);

// What applying a checked case rests on: the notebook's current mathematics.
struct GuidedCaseApplication {
  std::optional<MathRevision> current;
};

class GuideFamily {
 public:
  virtual ~GuideFamily() = default;

  // The family's profile, version 1.
  virtual ProfileId profile_id() const = 0;
  // The definitions given to the chat model, made afresh on every call: an
  // object holding at least "checkerVersion" beside the rule catalogue and
  // the case-value formats. Boxed, so that a file that only writes it out
  // needs the JSON library's declarations alone.
  virtual core::JsonBox guide_format() const = 0;
  // Checks every step's operation against the family's catalogue; the first
  // failing step refuses the whole plan with "invalid_guide_format".
  virtual Result<void> check_operations(const GuidePlan& plan) const = 0;
  // Validates one proposed case (first the reserved "current" with empty
  // values), applies it to the anchor's snapshot and computes what it needs.
  virtual Result<GuideCase> bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                                      GuideComputation& computation) const = 0;
  // Evaluates one step on the cases it names; never fails as a whole: a
  // refusal met inside becomes the step's status and diagnostic.
  virtual GuideStep evaluate_case(const StepProposal& step, std::span<const GuideCase> cases,
                                  GuideComputation& computation, const GuideCancelCheck& canceled) const = 0;
  // The revised mathematics a checked case stands for, or the family's
  // refusal that says where the change is made instead.
  virtual Result<MathRevision> apply_case(const GuidedCaseApplication& application,
                                          const GuideCase& chosen) const = 0;
};

// The family of a profile, or "unsupported_guide_profile". The comparison
// is exact: letter case, surrounding spaces and the version all count.
Result<const GuideFamily*> guide_family_for_profile(const ProfileId& profile);

// The system message of a guide's chat request: the fixed instruction, the
// plan's shape for this profile, then the family's definitions as compact
// JSON with sorted keys after "Definitions:" and one line break.
std::string render_guide_instruction(const GuideFamily& family);

}  // namespace kelvra::app
