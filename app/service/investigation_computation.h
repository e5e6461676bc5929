#pragma once

// The blocking body the investigation domains (integers and sequences, and
// later probability, counting and data) share in the tracked-computation
// frame: the item's context step gives what a result depends on; with the
// request (less its `requestId`) and the domain's profile it makes the
// fingerprint under which an equal earlier reply is kept, so a repeated
// request over an unchanged item is answered without computing, with the new
// request's arguments.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/document/limits.h"
#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/domain_computation_request.h"
#include "app/json/item_operation_answer.h"
#include "app/json/item_ref.h"
#include "app/json/item_request.h"
#include "app/json/review_load_request.h"
#include "app/service/command_answer.h"
#include "app/service/domain_computations.h"
#include "app/service/notebook_service.h"
#include "app/store/domains/investigation_contexts.h"
#include "core/budget.h"

namespace kelvra::app {

// The shape of the kept replies; part of every fingerprint.
inline constexpr int kInvestigationAnswerVersion = 1;

// Longer fingerprints are not kept: a request that large is too rare to be
// asked again.
inline constexpr std::size_t kInvestigationFingerprintMaxBytes = kRecordMaxBytes;

using InvestigationContextStep = Result<nlohmann::json> (*)(const MathDocumentState&, const ItemRequest&);
using InvestigationOperation = Result<ItemOperationAnswer> (*)(const MathDocumentState&, const ItemRequest&,
                                                               core::ComputationBudget&);
// The operation given what the context step answered for the request, with
// its text, which it answers as its answer's `inputs` instead of making them
// again.
using InvestigationOperationOnInputs = Result<ItemOperationAnswer> (*)(const MathDocumentState&, const ItemRequest&,
                                                                       InvestigationInputs inputs,
                                                                       core::ComputationBudget&);
// The inputs with their text; none when a text of them is not UTF-8.
std::optional<InvestigationInputs> investigation_inputs_of(nlohmann::json value);

// The review input of a request with the request as the review reads it
// (an item named by `versionId` named by `item`), and the request's inputs
// when its loader found them kept with the store connection (the context
// step makes them otherwise).
struct InvestigationRequest {
  MathDocumentState state;
  ItemRequest request;
  std::shared_ptr<const InvestigationInputs> inputs;
};
Result<InvestigationRequest> load_investigation_request(StoreConnection& connection, const ItemRequest& request,
                                                        const ReviewLoadRequest& load);
// How a domain loads its review input from what the store reads of the
// request (`load`); data items load theirs with their captured contexts,
// versions and rows.
using InvestigationLoader = Result<InvestigationRequest> (*)(StoreConnection& connection, const ItemRequest& request,
                                                             const ReviewLoadRequest& load);
// Whether a request's work is bounded small before it starts (the
// engine's own limits and the sizes the request names, each a named
// constant of its domain): such a request is computed on the thread that
// holds it and its permit, as its kept answer is looked up, sparing the
// hand-over to a blocking thread and back.
using InvestigationShortRun = bool (*)(const MathDocumentState&, const ItemRequest&);

struct InvestigationDomain {
  std::string_view profile;
  InvestigationContextStep context;
  InvestigationOperation operation;
  // A reply whose result has the status "partial" is computed again each
  // time rather than kept.
  bool recompute_partial;
  InvestigationLoader load = &load_investigation_request;
  // For a domain whose reply's `inputs` is the context step's answer: its
  // operation taking that answer. A kept reply then leaves its inputs out,
  // and a repeated request is answered with the inputs it has just made,
  // which the fingerprint holds equal to them, so they are neither made
  // twice nor copied in and out of the kept replies.
  InvestigationOperationOnInputs operation_on_inputs = nullptr;
  // For a domain with such an operation whose reply's `inputs` may hold
  // more than the context step's answer (a data comparison adds its
  // model's): its kept reply keeps the inputs it answered, and a repeated
  // request is answered with those, the inputs made for its fingerprint
  // freed.
  bool kept_reply_holds_inputs = false;
  // For a domain whose context step copies versioned records alone, reached
  // from what the request names of its item (the item version, its context
  // in this table, the group version that context links, the group's members
  // and context), beside the document and ink the state was read at: the
  // table of its contexts. Its requests' inputs are then kept with the store
  // connection (see keep_investigation_inputs).
  std::string_view context_table = {};
  // For a domain some of whose requests are bounded small: which ones. Their
  // kept answer is looked up, and when none is kept the operation run, under
  // the permit on the thread that holds the request, with the same budget
  // and cancel flag, so that a cancel is answered as it is on a blocking
  // thread.
  InvestigationShortRun runs_short = nullptr;
  // For a domain some of whose requests read nothing of the notebook but
  // the item they name and its records (store_load_named_item_alone): how
  // that item is collected, and which requests those are, asked of the
  // state so loaded; each of them also runs short. Such a request is loaded
  // with its item alone rather than with the whole document; any other is
  // loaded by `load`. `names_found_item` says whether `load` names the item
  // found by `versionId` as the request's item, as load_investigation_request
  // does.
  NamedItemCollector collect_item = nullptr;
  InvestigationShortRun reads_item_alone = nullptr;
  bool names_found_item = true;
};

// Gives `loaded` its inputs, with their text, found kept with the connection
// or made now by the domain's context step and kept, under the item and
// context version the request names, the document and the ink revision.
// Inputs that cannot be made are left to the context step, which answers
// its refusal. Nothing is kept for a domain without a context table.
void keep_investigation_inputs(StoreConnection& connection, const InvestigationDomain& domain,
                               InvestigationRequest& loaded);
// What captured inputs kept with the connection are kept under, beside the
// kind of value kept: the profile, the notebook, the item as the request sent
// it, the context version it names, the document version and the ink
// revision, which are all a capture of versioned records depends on.
std::string investigation_inputs_identity(std::string_view profile, const MathDocumentState& state,
                                          const nlohmann::json& item_as_sent,
                                          const std::optional<std::string>& context_version);

// {"arguments": the request less requestId, "inputs", "profile", "version"}
// as compact text with sorted keys.
std::string investigation_fingerprint(const ItemRequest& request, const nlohmann::json& inputs,
                                      std::string_view profile);
// The same key of inputs whose text is known.
std::string investigation_fingerprint(const ItemRequest& request, const InvestigationInputs& inputs,
                                      std::string_view profile);

// The body: context step (unless `kept_inputs` are given), fingerprint, the
// budget checked, the kept reply (with the request's own arguments) or the
// operation, kept when allowed. A reply is answered and kept with each
// member written once as its text (core/json/format.h's prepared texts), so
// that a kept reply is answered with no tree to copy or write again. What it
// is done with (the written tree, the reply the cache let go to make room,
// inputs no reply took) is freed on `blocking`, so the answer does not wait
// for it.
Result<nlohmann::json> run_investigation_body(const InvestigationDomain& domain, const MathDocumentState& state,
                                              const ItemRequest& request, core::ComputationBudget& budget,
                                              ComputationResultCache& cache, boost::asio::thread_pool& blocking,
                                              const InvestigationInputs* kept_inputs = nullptr);

// A member of the frame for the domain, which outlives every request.
DomainComputationMember investigation_member(const InvestigationDomain& domain, std::string_view failure_message);

// A review of the family: the review input is loaded under the store lock
// (an item named by `versionId` named by `item`), then `review` runs on a
// blocking worker under a permit taken without waiting on the proposal
// (read where the command arrives, investigation_proposal_of), which names
// the item the loader found when it found one; nothing is stored. It
// answers the command's answer: the review's record written once, there.
using InvestigationProposalReview =
    std::function<CommandAnswer(const MathDocumentState&, const std::optional<ItemRef>& named)>;
// A raised `stop` ends the review: its budgets share it (the loaded
// state's `stop`), and a review it reached answers `canceled`.
Task<CommandAnswer> run_investigation_review(ServiceHandle service, ReviewLoadRequest load,
                                             InvestigationProposalReview review, core::CancelFlag stop = nullptr);

// The review of a proposal read where the command arrives: a proposal that
// reads an item names the one the loader found. The review answers its
// family's record, which `write` writes as the answer. Made in the source
// beside this header for each family's proposal and answer records (an
// item's request, a review request, an integer and a sequence review), so
// that the files naming a review need not read the library's definitions.
template <typename Proposal, typename Answer>
InvestigationProposalReview investigation_proposal_review(
    Proposal proposal, Result<Answer> (*review)(const MathDocumentState&, const Proposal&),
    nlohmann::json (*write)(const Answer&));
// The same for a review that answers its JSON already.
template <typename Proposal>
InvestigationProposalReview investigation_proposal_review(
    Proposal proposal, Result<nlohmann::json> (*review)(const MathDocumentState&, const Proposal&));

// A read of an item of the family on its loaded review input, answering the
// command's answer: a read that answers its family's record has it written
// there, by investigation_item_read.
using InvestigationReview = std::function<CommandAnswer(const MathDocumentState&, const ItemRequest& item)>;
// The read answering `read`'s record as `write` writes it. Made in the
// source beside this header for each family's record.
template <typename Answer>
InvestigationReview investigation_item_read(Result<Answer> (*read)(const MathDocumentState&, const ItemRequest&),
                                            nlohmann::json (*write)(const Answer&));

// The request `read` takes, naming the version found: an item's request, or
// one with the record of its own the family reads.
using InvestigationNamedRequest = ItemRequest (*)(const ItemRef& found);

// read_math_item for an item of the family: the version `versionId` must be
// among the items of the review `load` gives (else invalid_request
// `missing`); its state is read by `read` on the review loaded for it, under
// a permit taken without waiting.
Task<CommandAnswer> read_investigation_item(ServiceHandle service, ItemReadRequest request, InvestigationReview read,
                                            std::string_view missing,
                                            InvestigationLoader load = &load_investigation_request,
                                            InvestigationNamedRequest named = &item_request_naming);

}  // namespace kelvra::app
