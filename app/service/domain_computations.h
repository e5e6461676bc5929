#pragma once

// Tracked domain computations: one exact operation of a domain workspace,
// run for the front end under the caller's request id so that
// cancel_math_operation can stop it. Every domain shares one frame and
// differs only in its member (how the snapshot is loaded, what runs on the
// blocking worker, its sentences):
//
//   1. the snapshot is read once under the store guard, which is released;
//   2. "notebookId" and "requestId" must be texts; "<notebookId>:<requestId>"
//      is registered in the service's computation table with a fresh cancel
//      flag, refused while the same key runs;
//   3. the budget starts with that flag (its two seconds cover the wait and
//      the work together), then the request waits up to two seconds for a
//      computation permit, looking at the flag every tick;
//   4. the member's body runs on a blocking worker with the snapshot, the
//      full arguments and the budget; its answer is the reply, unchanged
//      (a member may keep it in the service's cache of answers);
//   5. the registration is removed whatever the outcome.

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/run_time/run_time.h"
#include "app/service/notebook_service.h"
#include "app/store/math_document_state.h"
#include "app/store/sql.h"
#include "core/budget.h"

namespace kelvra::app {

// A body bound to the snapshot it works on, run on the blocking worker with
// the full arguments and the request's budget.
using DomainComputationBody =
    std::function<Result<nlohmann::json>(const nlohmann::json& args, core::ComputationBudget&)>;

struct DomainComputationMember {
  // request_in_progress while the same request id runs in the notebook.
  std::string_view in_progress_message;
  // computation_error when the worker ends without an answer.
  std::string_view failure_message;
  // The snapshot the computation works on, read under the store guard.
  std::function<Result<MathDocumentState>(StoreConnection&, const nlohmann::json& args)> load;
  // The blocking body: the domain operation on the snapshot.
  std::function<Result<nlohmann::json>(const MathDocumentState&, const nlohmann::json& args,
                                       core::ComputationBudget&)>
      compute;
  // Instead of `load` and `compute`, for a member whose body needs more than
  // a document state (the whole review input, the service's cache of
  // answers): reads its snapshot under the store guard and binds the body.
  std::function<Result<DomainComputationBody>(StoreConnection&, const nlohmann::json& args, NotebookService&)> bind{};
};

// One request's entry in the computation table, removed when the request
// ends however it ends. A table broken meanwhile keeps it: nothing reads a
// broken table again.
class ComputationRegistration {
 public:
  ComputationRegistration(NotebookService& service, std::string key, core::CancelFlag flag)
      : service_(&service), key_(std::move(key)), flag_(std::move(flag)) {}
  ComputationRegistration(ComputationRegistration&& other) noexcept
      : service_(std::exchange(other.service_, nullptr)), key_(std::move(other.key_)), flag_(std::move(other.flag_)) {}
  ComputationRegistration(const ComputationRegistration&) = delete;
  ComputationRegistration& operator=(const ComputationRegistration&) = delete;
  ComputationRegistration& operator=(ComputationRegistration&&) = delete;
  ~ComputationRegistration();

  const core::CancelFlag& flag() const { return flag_; }

 private:
  NotebookService* service_;
  std::string key_;
  core::CancelFlag flag_;
};

// Registers `key` with a fresh cancel flag: request_unavailable
// "Computation tracking is unavailable." when the table is broken,
// request_in_progress with the message given while the key is registered.
Result<ComputationRegistration> register_computation(NotebookService& service, std::string key,
                                                     std::string_view in_progress_message);

// The member of a domain by its profile id; none for a domain whose
// computation this build does not have, and for any other text.
const DomainComputationMember* find_domain_computation(std::string_view profile);

// The frame above with the given member, which outlives the request.
Task<Result<nlohmann::json>> run_domain_computation(ServiceHandle service, const DomainComputationMember& member,
                                                    nlohmann::json args);

}  // namespace kelvra::app
