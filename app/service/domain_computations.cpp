#include "app/service/domain_computations.h"

#include <chrono>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/document/item_family_ids.h"
#include "app/identity/connected.h"
#include "app/identity/counting.h"
#include "app/identity/data.h"
#include "app/identity/geometry.h"
#include "app/identity/integers.h"
#include "app/identity/logic.h"
#include "app/identity/probability.h"
#include "app/identity/sequences.h"
#include "app/json/command_arguments.h"
#include "app/service/connected_computation.h"
#include "app/service/counting_computation.h"
#include "app/service/data_computation.h"
#include "app/service/geometry_computation.h"
#include "app/service/integers_computation.h"
#include "app/service/logic_computation.h"
#include "app/service/probability_computation.h"
#include "app/service/sequences_computation.h"
#include "app/service/service_helpers.h"

namespace kelvra::app {

namespace {

// How a run_math_operation request names a domain when its `profile` does
// not: by the arguments only that domain's operations carry.
bool names_construction(const DomainNaming& naming) { return naming.construction_ref.has_value(); }

bool names_group_or_system(const DomainNaming& naming) {
  return core::json_given_not_null(naming.scope) || core::json_given_not_null(naming.system);
}

bool names_proof(const DomainNaming& naming) { return naming.proof_ref.has_value(); }

// The one table that picks the computation of a run_math_operation request,
// and the one a new domain adds its row to. A domain is found by the id its
// requests name it with (`profile`, when `by_profile`), then by the
// arguments it alone takes (`by_arguments`, asked in the table's order once
// no row's profile was named), then by the family of the item the run names
// (`item_family`, empty for a domain whose items are not run by their
// family). A domain whose computation is not built has no member, and its
// requests are refused as a family without a reader.
struct DomainComputationRow {
  std::string_view profile;
  const DomainComputationMember* member;
  bool by_profile;
  bool (*by_arguments)(const DomainNaming& naming);
  std::string_view item_family;
};

constexpr DomainComputationRow kDomainComputations[] = {
    {kFiniteProbabilityProfileId, &kProbabilityOperationMember, true, nullptr, kProbabilityFamilyId},
    {kFiniteDataProfileId, &kDataOperationMember, true, nullptr, kDataFamilyId},
    {kFiniteCountingProfileId, &kCountingOperationMember, true, nullptr, kCountingFamilyId},
    {kIntegerNumberTheoryProfileId, &kIntegerOperationMember, true, nullptr, kIntegerFamilyId},
    {kRationalSequencesProfileId, &kSequenceOperationMember, true, nullptr, kSequenceFamilyId},
    {kFunctionsGeometryProfileId, &kGeometryOperationMember, true, names_construction, {}},
    {kConnectedAlgebraProfileId, &kConnectedOperationMember, false, names_group_or_system, {}},
    {kLogicFamilyId, &kLogicOperationMember, false, names_proof, kLogicFamilyId},
};

// The request's key, "<notebookId>:<requestId>", both of them texts.
Result<std::string> computation_key(const DomainComputationRequest& request) {
  auto notebook_id = require_text_member(request.notebook_id, "notebookId");
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  auto request_id = require_text_member(request.request_id, "requestId");
  if (!request_id) return std::unexpected(std::move(request_id.error()));
  return *notebook_id + ":" + *request_id;
}

// Registers `key` with a fresh cancel flag: refused when the table is
// broken, request_in_progress with the message given while the key is
// registered.
Result<ComputationRegistration> register_computation(NotebookService& service, std::string key,
                                                     std::string_view in_progress_message) {
  auto table = service.computations.lock();
  if (!table) return std::unexpected(computation_tracking_unavailable_error());
  core::CancelFlag flag = core::make_cancel_flag();
  if (!(*table)->try_emplace(key, flag).second) {
    return std::unexpected(new_app_error("request_in_progress", in_progress_message));
  }
  return ComputationRegistration(service, {std::move(key)}, std::move(flag));
}

AppError permit_wait_error(PermitWaitEnd end) {
  switch (end) {
    case PermitWaitEnd::Canceled:
      return calculation_canceled_error();
    case PermitWaitEnd::DeadlineReached:
      return new_app_error("computation_limit", "The calculation reached its deadline while waiting.");
    case PermitWaitEnd::Closed:
      break;
  }
  return new_app_error("computation_unavailable", "Computation permits are unavailable.");
}

// The member's body with its snapshot, read under the store guard.
Result<BoundDomainComputation> bind_computation(const DomainComputationMember& member, NotebookStore& store,
                                                const DomainComputationRequest& request,
                                                NotebookService& service) {
  if (member.bind) return member.bind(store.connection, request, service);
  auto snapshot = member.load(store.connection, request);
  if (!snapshot) return std::unexpected(std::move(snapshot.error()));
  return BoundDomainComputation{
      .body = [compute = member.compute, snapshot = std::move(*snapshot)](const DomainComputationRequest& request,
                                                                          core::ComputationBudget& budget) {
        return compute(snapshot, request, budget);
      }};
}

// The request's one wait for a computation permit: up to the allowance,
// ended early by its cancel flag.
Task<std::expected<Permit, PermitWaitEnd>> wait_for_tracked_permit(NotebookService& service, core::CancelFlag flag) {
  const auto deadline = std::chrono::steady_clock::now() + kPermitWaitAllowance;
  co_return co_await wait_for_computation_permit(service.computation_permits, request_flag_test(std::move(flag)),
                                                 deadline);
}

}  // namespace

ComputationRegistration::~ComputationRegistration() {
  if (service_ == nullptr) return;
  if (auto table = service_->computations.lock()) {
    for (const std::string& key : keys_) (*table)->erase(key);
  }
}

const DomainComputationMember* find_domain_computation(std::string_view profile) {
  for (const DomainComputationRow& row : kDomainComputations) {
    if (row.profile == profile) return row.member;
  }
  return nullptr;
}

std::optional<std::string_view> requested_domain(const DomainNaming& naming) {
  if (naming.profile) {
    for (const DomainComputationRow& row : kDomainComputations) {
      if (row.by_profile && row.profile == *naming.profile) return row.profile;
    }
  }
  for (const DomainComputationRow& row : kDomainComputations) {
    if (row.by_arguments != nullptr && row.by_arguments(naming)) return row.profile;
  }
  return std::nullopt;
}

const DomainComputationMember* item_domain_computation(const Item& item) {
  for (const DomainComputationRow& row : kDomainComputations) {
    if (!row.item_family.empty() && item_has_family_id(item, row.item_family)) return row.member;
  }
  return nullptr;
}

Task<Result<nlohmann::json>> run_domain_computation(ServiceHandle service, const DomainComputationMember& member,
                                                    DomainComputationRequest request) {
  if (member.replay) {
    auto replayed =
        with_store(*service, [&](NotebookStore& store) { return member.replay(store.connection, request); });
    if (!replayed) co_return std::unexpected(std::move(replayed.error()));
    if (*replayed) co_return std::move(**replayed);
  }
  // The computation works on this snapshot; the store is not touched again
  // until the answer is recorded.
  auto read_snapshot = [&] {
    return with_store_reading(*service,
                              [&](NotebookStore& store) { return bind_computation(member, store, request, *service); });
  };
  std::optional<BoundDomainComputation> bound;
  if (!member.ids_before_snapshot) {
    auto read = read_snapshot();
    if (!read) co_return std::unexpected(std::move(read.error()));
    bound = std::move(*read);
  }
  auto key = computation_key(request);
  if (!key) co_return std::unexpected(std::move(key.error()));
  if (!bound) {
    auto read = read_snapshot();
    if (!read) co_return std::unexpected(std::move(read.error()));
    bound = std::move(*read);
  }
  auto registered = register_computation(*service, std::move(*key), member.in_progress_message);
  if (!registered) co_return std::unexpected(std::move(registered.error()));
  std::optional<ComputationRegistration> registration(std::move(*registered));

  // Started before the wait: the two seconds cover waiting and computing.
  core::ComputationBudget budget = core::start_cancelable_computation_budget(registration->flag());
  auto permit = co_await wait_for_tracked_permit(*service, registration->flag());
  Result<nlohmann::json> answer = nlohmann::json();
  if (!permit) {
    answer = member.wait_end ? member.wait_end(permit.error())
                             : Result<nlohmann::json>(std::unexpect, permit_wait_error(permit.error()));
  } else {
    // Asked under the permit, which returns to the semaphore as soon as the
    // kept answer is found, as a body's does on its blocking thread.
    std::optional<Result<nlohmann::json>> kept;
    if (bound->kept) {
      auto ask = [&bound, &budget] { return bound->kept(budget); };
      auto asked = run_job_catching(ask);
      if (asked) {
        kept = std::move(*asked);
      } else {
        log_ended_computation(asked.error());
        kept = std::unexpected(new_app_error("computation_error", member.failure_message));
      }
    }
    if (kept) {
      { [[maybe_unused]] Permit spent = std::move(*permit); }
      answer = std::move(*kept);
    } else {
      // The package: the permit returns to the semaphore when the job is
      // dropped on the blocking thread, whatever the body answered.
      auto job = [body = std::move(bound->body), request = std::move(request), budget = std::move(budget),
                  permit = std::move(*permit)]() mutable { return body(request, budget); };
      auto outcome = co_await run_service_job(*service, std::move(job));
      if (outcome) {
        answer = std::move(*outcome);
      } else {
        log_ended_computation(outcome.error());
        answer = std::unexpected(new_app_error("computation_error", member.failure_message));
      }
    }
  }
  registration.reset();
  if (!answer || !bound->record) co_return std::move(answer);
  co_return bound->record(*service, std::move(*answer));
}

}  // namespace kelvra::app
