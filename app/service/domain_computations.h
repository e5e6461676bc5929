#pragma once

// Tracked domain computations: one exact operation of a domain workspace,
// run for the front end under the caller's request id so that
// cancel_math_operation can stop it. The frame is the same for every domain;
// a domain brings its member (how its snapshot is read, what runs on the
// blocking worker, its sentences, and the optional steps below):
//
//   1. a member whose answers are kept with the command's receipt first
//      looks for the answer kept for these arguments, and sends it without
//      computing;
//   2. the snapshot is read once under the store guard, which is released,
//      and bound to the member's body;
//   3. "notebookId" and "requestId" must be texts, read after the snapshot
//      or, for a member that asks, before it; "<notebookId>:<requestId>" is
//      registered in the service's computation table with a fresh cancel
//      flag, refused while the same key runs;
//   4. the budget starts with that flag (its two seconds cover the wait and
//      the work together), then the request waits up to two seconds for a
//      computation permit, looking at the flag every tick; a wait that ends
//      without one is refused, or answered by the member's own mapping;
//   5. the body runs on a blocking worker with the request's record and the
//      budget (a member may keep its answer in the service's cache of
//      answers);
//   6. the registration is removed whatever the outcome, and only then is
//      the answer recorded, for a member that records, or sent unchanged.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/domain_computation_request.h"
#include "app/run_time/run_time.h"
#include "app/service/computation.h"
#include "app/service/notebook_service.h"
#include "app/store/sql.h"
#include "core/budget.h"

namespace kelvra::app {

// A body bound to the snapshot it works on, run on the blocking worker with
// the request's record and its budget.
using DomainComputationBody =
    std::function<Result<nlohmann::json>(const DomainComputationRequest&, core::ComputationBudget&)>;

// What a member binds for one request under the store guard: its body, and
// what becomes of the answer once the request has left the computation
// table. Without `record` the answer is the reply, unchanged; with it, the
// answer (the body's, or the member's answer to a wait that ended) is
// recorded through the service, and what it gives back is the reply.
// `kept`, when bound, is asked first, once the permit is held, on the
// thread that holds the request: the answer kept for the request (or the
// refusal the body would give before computing), which spares the hand-over
// to a blocking thread and back; none sends the body there.
struct BoundDomainComputation {
  DomainComputationBody body;
  std::function<Result<nlohmann::json>(NotebookService&, nlohmann::json answer)> record{};
  std::function<std::optional<Result<nlohmann::json>>(core::ComputationBudget&)> kept{};
};

struct DomainComputationMember {
  // request_in_progress while the same request id runs in the notebook.
  std::string_view in_progress_message;
  // computation_error when the worker ends without an answer.
  std::string_view failure_message;
  // The snapshot the computation works on, read under the store guard.
  std::function<Result<MathDocumentState>(StoreConnection&, const DomainComputationRequest&)> load;
  // The blocking body: the domain operation on the snapshot.
  std::function<Result<nlohmann::json>(const MathDocumentState&, const DomainComputationRequest&,
                                       core::ComputationBudget&)>
      compute;
  // Instead of `load` and `compute`, for a member whose body needs more than
  // a document state (the whole review input, the service's cache of
  // answers) or whose answer is recorded: reads its snapshot under the store
  // guard and binds the body.
  std::function<Result<BoundDomainComputation>(StoreConnection&, const DomainComputationRequest&, NotebookService&)>
      bind{};
  // For a member whose answers are kept with the command's receipt: the
  // answer kept for these arguments, none when the command is new. Read
  // under the store guard before anything else.
  std::function<Result<std::optional<nlohmann::json>>(StoreConnection&, const DomainComputationRequest&)> replay{};
  // The ids are read before the snapshot, so a request without them never
  // loads; otherwise the snapshot's refusal comes before theirs.
  bool ids_before_snapshot = false;
  // A wait that ended without a permit as the member answers it; none
  // refuses it: canceled, computation_limit, or computation_unavailable when
  // the permits are closed.
  std::function<Result<nlohmann::json>(PermitWaitEnd)> wait_end{};
  // The records the member reads of the request, read for it alone where
  // the command arrives: the request on one item and what its loader reads,
  // unless the member names others.
  DomainRecords reads = DomainRecords::item;
};

// A request's entries in the computation table, all under one cancel flag,
// removed when the request ends however it ends. A table broken meanwhile
// keeps them: nothing reads a broken table again.
class ComputationRegistration {
 public:
  ComputationRegistration(NotebookService& service, std::vector<std::string> keys, core::CancelFlag flag)
      : service_(&service), keys_(std::move(keys)), flag_(std::move(flag)) {}
  ComputationRegistration(ComputationRegistration&& other) noexcept
      : service_(std::exchange(other.service_, nullptr)),
        keys_(std::move(other.keys_)),
        flag_(std::move(other.flag_)) {}
  ComputationRegistration(const ComputationRegistration&) = delete;
  ComputationRegistration& operator=(const ComputationRegistration&) = delete;
  ComputationRegistration& operator=(ComputationRegistration&&) = delete;
  ~ComputationRegistration();

  const core::CancelFlag& flag() const { return flag_; }

 private:
  NotebookService* service_;
  std::vector<std::string> keys_;
  core::CancelFlag flag_;
};

// The three lookups of the one domain computation table
// (domain_computations.cpp), through which run_math_operation picks its
// computation. The member of a domain by its profile id (the family id, for
// logic); none for a domain whose computation this build does not have, and
// for any other text.
const DomainComputationMember* find_domain_computation(std::string_view profile);

// The profile of the domain computation a run_math_operation request names
// by its arguments: a `profile` its domain is named by, else the arguments
// that domain alone takes (`constructionRef`, a given `scope` or `system`,
// `proofRef`); none when the item decides.
std::optional<std::string_view> requested_domain(const DomainNaming& naming);

// The computation of an item whose family runs in its own domain; none for
// the others, which take the registered operations.
const DomainComputationMember* item_domain_computation(const Item& item);

// The frame above with the given member, which outlives the request.
Task<Result<nlohmann::json>> run_domain_computation(ServiceHandle service, const DomainComputationMember& member,
                                                    DomainComputationRequest request);

}  // namespace kelvra::app
