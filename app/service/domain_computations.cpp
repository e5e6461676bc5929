#include "app/service/domain_computations.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/foundation/connected/connected_runner.h"
#include "app/foundation/connected/identity.h"
#include "app/foundation/counting/identity.h"
#include "app/foundation/data/identity.h"
#include "app/foundation/geometry/identity.h"
#include "app/foundation/integers/identity.h"
#include "app/foundation/probability/identity.h"
#include "app/foundation/sequences/identity.h"
#include "app/json/command_arguments.h"
#include "app/service/computation.h"
#include "app/service/geometry_computation.h"
#include "app/store/domains/connected.h"
#include "app/store/item_review_store.h"

namespace kelvra::app {

namespace {

// The connected member's snapshot: the document's items and contexts as the
// registered operations read them, with the document's groups and systems
// and those the request names. Nothing more: the review loader would also
// prepare a batch from the draft on every run.
Result<MathDocumentState> load_connected_snapshot(StoreConnection& connection, const nlohmann::json& args) {
  auto shared = store_load_operation_state(connection, args);
  if (!shared) return std::unexpected(std::move(shared.error()));
  MathDocumentState state = **shared;
  if (auto groups = store_resolve_algebra_refs(connection, state, args); !groups) {
    return std::unexpected(std::move(groups.error()));
  }
  return state;
}

// Connected replies are never cached.
const DomainComputationMember kConnectedMember{
    .in_progress_message = "This request is already running.",
    .failure_message = "The connected calculation could not finish.",
    .load = load_connected_snapshot,
    .compute = run_connected_operation,
};

// Domains by profile id; a domain whose computation is not built has no
// member, and its requests are refused as a family without a reader.
struct DomainComputationRow {
  std::string_view profile;
  const DomainComputationMember* member;
};

constexpr DomainComputationRow kDomainComputations[] = {
    {kFiniteProbabilityProfileId, nullptr},
    {kFiniteDataProfileId, nullptr},
    {kFiniteCountingProfileId, nullptr},
    {kIntegerNumberTheoryProfileId, nullptr},
    {kRationalSequencesProfileId, nullptr},
    {kFunctionsGeometryProfileId, &kGeometryOperationMember},
    {kConnectedAlgebraProfileId, &kConnectedMember},
};

AppError permit_wait_error(PermitWaitEnd end) {
  switch (end) {
    case PermitWaitEnd::Canceled:
      return new_app_error("canceled", "The calculation was canceled.");
    case PermitWaitEnd::DeadlineReached:
      return new_app_error("computation_limit", "The calculation reached its deadline while waiting.");
    case PermitWaitEnd::Closed:
      break;
  }
  return new_app_error("computation_unavailable", "Computation permits are unavailable.");
}

// The member's body with its snapshot, read under the store guard.
Result<DomainComputationBody> bind_body(const DomainComputationMember& member, NotebookStore& store,
                                        const nlohmann::json& args, NotebookService& service) {
  if (member.bind) return member.bind(store.connection, args, service);
  auto snapshot = member.load(store.connection, args);
  if (!snapshot) return std::unexpected(std::move(snapshot.error()));
  return DomainComputationBody(
      [compute = member.compute, snapshot = std::move(*snapshot)](const nlohmann::json& args,
                                                                  core::ComputationBudget& budget) {
        return compute(snapshot, args, budget);
      });
}

}  // namespace

ComputationRegistration::~ComputationRegistration() {
  if (service_ == nullptr) return;
  if (auto table = service_->computations.lock()) (*table)->erase(key_);
}

Result<ComputationRegistration> register_computation(NotebookService& service, std::string key,
                                                     std::string_view in_progress_message) {
  auto table = service.computations.lock();
  if (!table) return std::unexpected(new_app_error("request_unavailable", "Computation tracking is unavailable."));
  core::CancelFlag flag = core::make_cancel_flag();
  if (!(*table)->try_emplace(key, flag).second) {
    return std::unexpected(new_app_error("request_in_progress", in_progress_message));
  }
  return ComputationRegistration(service, std::move(key), std::move(flag));
}

const DomainComputationMember* find_domain_computation(std::string_view profile) {
  for (const DomainComputationRow& row : kDomainComputations) {
    if (row.profile == profile) return row.member;
  }
  return nullptr;
}

Task<Result<nlohmann::json>> run_domain_computation(ServiceHandle service, const DomainComputationMember& member,
                                                    nlohmann::json args) {
  // The computation works on this snapshot; the store is not touched again.
  auto body =
      with_store_reading(*service, [&](NotebookStore& store) { return bind_body(member, store, args, *service); });
  if (!body) co_return std::unexpected(std::move(body.error()));
  auto notebook_id = require_text_field(args, "notebookId");
  if (!notebook_id) co_return std::unexpected(std::move(notebook_id.error()));
  auto request_id = require_text_field(args, "requestId");
  if (!request_id) co_return std::unexpected(std::move(request_id.error()));
  auto registration = register_computation(*service, *notebook_id + ":" + *request_id, member.in_progress_message);
  if (!registration) co_return std::unexpected(std::move(registration.error()));

  // Started before the wait: the two seconds cover waiting and computing.
  core::ComputationBudget budget = core::start_cancelable_computation_budget(registration->flag());
  const auto wait_deadline = std::chrono::steady_clock::now() + kPermitWaitAllowance;
  auto canceled = [flag = registration->flag()] { return flag->load(); };
  auto permit = co_await wait_for_computation_permit(service->computation_permits, canceled, wait_deadline);
  if (!permit) co_return std::unexpected(permit_wait_error(permit.error()));

  // The package: the permit returns to the semaphore when the job is dropped
  // on the blocking thread, whatever the body answered.
  auto job = [body = std::move(*body), args = std::move(args), budget = std::move(budget),
              permit = std::move(*permit)]() mutable { return body(args, budget); };
  auto outcome = co_await run_service_job(*service, std::move(job));
  if (!outcome) co_return std::unexpected(new_app_error("computation_error", member.failure_message));
  co_return std::move(*outcome);
}

}  // namespace kelvra::app
