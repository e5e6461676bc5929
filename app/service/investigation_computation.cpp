#include "app/service/investigation_computation.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/counting_json.h"
#include "app/json/integers_json.h"
#include "app/json/integers_review_request.h"
#include "app/json/linked_item_state.h"
#include "app/json/probability_context_json.h"
#include "app/json/review_load_request.h"
#include "app/json/review_request.h"
#include "app/json/sequences_item_json.h"
#include "app/json/sequences_review_request.h"
#include "app/service/computation.h"
#include "app/service/service_helpers.h"
#include "app/store/domains/investigation_contexts.h"
#include "app/store/sql.h"
#include "core/json/format.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// A reply as it is kept: without its arguments, which each request answers
// as its own, nor its inputs when they are made again for each request.
json kept_reply_members(const json& reply, bool without_inputs) {
  json kept = json::object();
  auto& members = kept.get_ref<json::object_t&>();
  for (const auto& [key, member] : reply.get_ref<const json::object_t&>()) {
    if (key != "arguments" && (!without_inputs || key != "inputs")) members.emplace_hint(members.end(), key, member);
  }
  return kept;
}

// The answer written as its reply, each member once as its text (a
// prepared text, which the reply writer copies as it is): the answer and the
// kept reply share that one writing, and a kept reply is answered without a
// tree. `inputs_text`, when given, is the text of the answer's inputs,
// written already and taken as it is. None for an answer with a member whose
// text cannot be written (not UTF-8): that answer is answered and kept as
// the tree it writes, and refused where it is written, as it always was.
std::optional<json> written_reply(const ItemOperationAnswer& answer, const std::string* inputs_text) {
  json written = json::object();
  auto& members = written.get_ref<json::object_t&>();
  const auto add = [&](std::string_view key, const json& member) {
    // A member the operation wrote as its text already is taken as it is.
    if (core::prepared_json_text_of(member)) {
      members.emplace_hint(members.end(), key, member);
      return true;
    }
    auto text = core::print_json_reply(member);
    if (!text) return false;
    members.emplace_hint(members.end(), key, core::prepared_json_text(*text));
    return true;
  };
  if (!add("arguments", item_operation_arguments(answer))) return std::nullopt;
  if (inputs_text != nullptr) {
    members.emplace_hint(members.end(), "inputs", core::prepared_json_text(*inputs_text));
  } else if (!add("inputs", *answer.inputs.value)) {
    return std::nullopt;
  }
  if ((answer.operation && !add("operation", json(*answer.operation))) ||
      !add("profile", item_operation_profile_value(answer.profile_id)) || !add("result", *answer.result)) {
    return std::nullopt;
  }
  return written;
}

bool answer_is_partial(const ItemOperationAnswer& answer) {
  const std::string* status = core::json_text_member(*answer.result, "status");
  return status != nullptr && *status == "partial";
}

// The key of the request with its inputs, `inputs_text` being their reply
// text (null when a text of them is not UTF-8).
std::string fingerprint_of(const ItemRequest& request, const json& inputs, const std::string* inputs_text,
                           std::string_view profile) {
  json arguments = request.as_received();
  if (arguments.is_object()) arguments.erase("requestId");
  // The inputs hold the captured context, a copy of the item: the key is
  // put together from its members' texts, in sorted key order, rather than
  // from an object holding a copy of them. The reply writer gives dump()'s
  // bytes; a text that is not UTF-8 is refused by dump() itself, as before.
  auto arguments_text = core::print_json_reply(arguments);
  auto profile_text = core::print_json_reply(json(profile));
  if (!arguments_text || inputs_text == nullptr || !profile_text) {
    return json{{"arguments", std::move(arguments)},
                {"inputs", inputs},
                {"profile", profile},
                {"version", kInvestigationAnswerVersion}}
        .dump();
  }
  std::string key = "{\"arguments\":";
  key.reserve(key.size() + arguments_text->size() + inputs_text->size() + profile_text->size() + 40);
  key += *arguments_text;
  key += ",\"inputs\":";
  key += *inputs_text;
  key += ",\"profile\":";
  key += *profile_text;
  key += ",\"version\":";
  key += std::to_string(kInvestigationAnswerVersion);
  key += '}';
  return key;
}

}  // namespace

Result<InvestigationRequest> load_investigation_request(StoreConnection& connection, const ItemRequest& request,
                                                        const ReviewLoadRequest& load) {
  auto loaded = store_load_named_item_review(connection, load);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  InvestigationRequest named{.state = std::move(loaded->review.state), .request = request, .inputs = nullptr};
  if (loaded->named) named.request.name_item(*loaded->named);
  return named;
}

namespace {

// The request loaded with its item alone when the domain's operation reads
// no more of it, else as the domain loads it; with whether it was loaded
// alone, and so runs short.
Result<InvestigationRequest> load_domain_request(StoreConnection& connection, const InvestigationDomain& domain,
                                                 const ItemRequest& request, const ReviewLoadRequest& load,
                                                 bool& alone) {
  alone = false;
  if (domain.collect_item != nullptr) {
    if (auto thin = store_load_named_item_alone(connection, load, domain.collect_item)) {
      InvestigationRequest named{.state = std::move(thin->review.state), .request = request, .inputs = nullptr};
      if (domain.names_found_item && thin->named) named.request.name_item(*thin->named);
      if (domain.reads_item_alone(named.state, named.request)) {
        alone = true;
        return named;
      }
    }
  }
  return domain.load(connection, request, load);
}

}  // namespace

void keep_investigation_inputs(StoreConnection& connection, const InvestigationDomain& domain,
                               InvestigationRequest& loaded) {
  if (domain.context_table.empty() || loaded.inputs != nullptr) return;
  std::string key = store_kept_key(
      "investigationInputs", investigation_inputs_identity(domain.profile, loaded.state, loaded.request.item_as_sent(),
                                                           loaded.request.context_version_id));
  auto kept = store_find_derived_as<InvestigationInputs>(connection, key);
  if (kept == nullptr) {
    auto captured = domain.context(loaded.state, loaded.request);
    if (!captured) return;
    auto inputs = investigation_inputs_of(std::move(*captured));
    if (!inputs) return;
    const std::size_t bytes = inputs->text.size();
    kept = std::make_shared<const InvestigationInputs>(std::move(*inputs));
    store_keep_derived(connection,
                       {"math_items", "math_contexts", "math_documents", "algebra_scope_versions", domain.context_table},
                       std::move(key), kept, bytes);
  }
  loaded.inputs = std::move(kept);
}

std::string investigation_inputs_identity(std::string_view profile, const MathDocumentState& state,
                                          const json& item_as_sent,
                                          const std::optional<std::string>& context_version) {
  std::string identity(profile);
  identity.append(1, '\x1f').append(state.notebook_id);
  identity.append(1, '\x1f').append(core::print_json_value(item_as_sent));
  identity.append(1, '\x1f').append(context_version ? core::print_json_value(json(*context_version)) : "");
  identity.append(1, '\x1f').append(state.document ? state.document->id : "\x1e");
  identity.append(1, '\x1f').append(state.source_revision_id);
  return identity;
}

std::optional<InvestigationInputs> investigation_inputs_of(json value) {
  auto text = core::print_json_reply(value);
  if (!text) return std::nullopt;
  return InvestigationInputs{.value = std::move(value), .text = std::move(*text)};
}

std::string investigation_fingerprint(const ItemRequest& request, const json& inputs, std::string_view profile) {
  const auto inputs_text = core::print_json_reply(inputs);
  return fingerprint_of(request, inputs, inputs_text ? &*inputs_text : nullptr, profile);
}

std::string investigation_fingerprint(const ItemRequest& request, const InvestigationInputs& inputs,
                                      std::string_view profile) {
  return fingerprint_of(request, inputs.value, &inputs.text, profile);
}

namespace {

// What a request's body starts from: its fingerprint, the budget checked,
// and the inputs made for it when none were kept with the connection, with
// the text of them the fingerprint holds (none when it cannot be written).
struct InvestigationStart {
  std::string key;
  std::optional<json> made_inputs;
  std::optional<std::string> made_inputs_text;
};

// The text of the request's inputs, written already: the kept inputs' or
// the made inputs' own; null when it cannot be written.
const std::string* written_inputs_text(const InvestigationInputs* kept_inputs, const InvestigationStart& start) {
  if (kept_inputs != nullptr) return &kept_inputs->text;
  return start.made_inputs_text ? &*start.made_inputs_text : nullptr;
}

Result<InvestigationStart> start_investigation(const InvestigationDomain& domain, const MathDocumentState& state,
                                               const ItemRequest& request, core::ComputationBudget& budget,
                                               const InvestigationInputs* kept_inputs) {
  // Inputs kept with the connection are copied only for an operation that
  // runs: a kept reply takes their text.
  InvestigationStart start;
  if (kept_inputs == nullptr) {
    auto made = domain.context(state, request);
    if (!made) return std::unexpected(std::move(made.error()));
    start.made_inputs = std::move(*made);
    if (auto text = core::print_json_reply(*start.made_inputs)) start.made_inputs_text = std::move(*text);
    start.key = fingerprint_of(request, *start.made_inputs, written_inputs_text(nullptr, start), domain.profile);
  } else {
    start.key = investigation_fingerprint(request, *kept_inputs, domain.profile);
  }
  if (auto charged = core::check_computation_budget(budget, 0); !charged) {
    return std::unexpected(math_error_to_app_error(charged.error()));
  }
  return start;
}

// The reply kept under the request's fingerprint with the request's own
// arguments (and inputs, for a domain whose operation takes them); none
// when no reply is kept, the inputs made then left to the operation.
std::optional<json> kept_investigation_answer(const InvestigationDomain& domain, const ItemRequest& request,
                                              ComputationResultCache& cache, boost::asio::thread_pool& blocking,
                                              const InvestigationInputs* kept_inputs, InvestigationStart& start) {
  std::optional<json> found_reply;
  if (auto kept = cache.lock()) {
    if (auto found = (*kept)->find(start.key); found != (*kept)->end()) found_reply = found->second;
  }
  if (!found_reply) return std::nullopt;
  json reply = std::move(*found_reply);
  reply["arguments"] = request.as_received();
  const bool answers_inputs =
      domain.operation_on_inputs != nullptr && !domain.kept_reply_holds_inputs && reply.is_object();
  const std::string* inputs_text = written_inputs_text(kept_inputs, start);
  if (answers_inputs && inputs_text == nullptr) {
    reply["inputs"] = std::move(*start.made_inputs);
  } else {
    if (answers_inputs) reply["inputs"] = core::prepared_json_text(*inputs_text);
    // Made for the fingerprint alone, or answered as its text.
    if (start.made_inputs) free_on_blocking_pool(blocking, std::move(*start.made_inputs));
  }
  return reply;
}

// The operation on a request no reply is kept for, its reply kept when
// allowed.
Result<json> compute_investigation(const InvestigationDomain& domain, const MathDocumentState& state,
                                   const ItemRequest& request, core::ComputationBudget& budget,
                                   ComputationResultCache& cache, boost::asio::thread_pool& blocking,
                                   const InvestigationInputs* kept_inputs, InvestigationStart start) {
  const bool on_inputs = domain.operation_on_inputs != nullptr;
  const bool kept_without_inputs = on_inputs && !domain.kept_reply_holds_inputs;
  Result<ItemOperationAnswer> answer = std::unexpected(invalid_data_error());
  if (on_inputs) {
    // Inputs kept with the connection are shared, not copied; made ones are
    // handed over with their text.
    InvestigationInputs inputs =
        start.made_inputs ? InvestigationInputs{.value = std::move(*start.made_inputs),
                                                .text = std::move(start.made_inputs_text).value_or(std::string())}
                          : *kept_inputs;
    answer = domain.operation_on_inputs(state, request, std::move(inputs), budget);
  } else {
    answer = domain.operation(state, request, budget);
    // The inputs the operation did not take, made for the fingerprint alone.
    if (start.made_inputs) free_on_blocking_pool(blocking, std::move(*start.made_inputs));
  }
  if (!answer) return std::unexpected(std::move(answer.error()));
  const bool kept = start.key.size() <= kInvestigationFingerprintMaxBytes &&
                    !(domain.recompute_partial && answer_is_partial(*answer));
  // The answer's inputs are the ones the operation took, whose text is known.
  const std::string* inputs_text =
      kept_without_inputs && !answer->inputs.text.empty() ? &answer->inputs.text : nullptr;
  auto written = written_reply(*answer, inputs_text);
  if (!written) {
    json reply = write_item_operation_answer(std::move(*answer));
    if (kept) {
      if (json left = keep_computation_reply(cache, start.key, kept_reply_members(reply, kept_without_inputs));
          !left.is_null()) {
        free_on_blocking_pool(blocking, std::move(left));
      }
    }
    return reply;
  }
  // Written once, the answer is done with; it is freed in one job with the
  // reply the cache let go.
  json left =
      kept ? keep_computation_reply(cache, start.key, kept_reply_members(*written, kept_without_inputs)) : json();
  free_on_blocking_pool(blocking, std::pair<ItemOperationAnswer, json>(std::move(*answer), std::move(left)));
  return std::move(*written);
}

// A request loaded under the store guard, and the start of its body when
// the kept answers were asked before its computation was handed over.
struct InvestigationCall {
  InvestigationRequest loaded;
  std::optional<InvestigationStart> start;
};

}  // namespace

Result<json> run_investigation_body(const InvestigationDomain& domain, const MathDocumentState& state,
                                    const ItemRequest& request, core::ComputationBudget& budget,
                                    ComputationResultCache& cache, boost::asio::thread_pool& blocking,
                                    const InvestigationInputs* kept_inputs) {
  auto start = start_investigation(domain, state, request, budget, kept_inputs);
  if (!start) return std::unexpected(std::move(start.error()));
  if (auto kept = kept_investigation_answer(domain, request, cache, blocking, kept_inputs, *start)) return *kept;
  return compute_investigation(domain, state, request, budget, cache, blocking, kept_inputs, std::move(*start));
}

DomainComputationMember investigation_member(const InvestigationDomain& domain, std::string_view failure_message) {
  return DomainComputationMember{
      .in_progress_message = "This calculation is already running.",
      .failure_message = failure_message,
      .load = {},
      .compute = {},
      .bind = [&domain](StoreConnection& connection, const DomainComputationRequest& request,
                        NotebookService& service) -> Result<BoundDomainComputation> {
        bool alone = false;
        auto loaded = load_domain_request(connection, domain, request.item, request.load, alone);
        if (!loaded) return std::unexpected(std::move(loaded.error()));
        keep_investigation_inputs(connection, domain, *loaded);
        const bool inputs_kept = loaded->inputs != nullptr;
        auto call = std::make_shared<InvestigationCall>(InvestigationCall{.loaded = std::move(*loaded), .start = {}});
        // The body reads the request as loaded, not the arguments as sent.
        BoundDomainComputation bound{
            .body = [&domain, call, cache = service.result_cache, &blocking = service.blocking](
                        const DomainComputationRequest&, core::ComputationBudget& budget) {
              const InvestigationRequest& loaded = call->loaded;
              if (call->start) {
                return compute_investigation(domain, loaded.state, loaded.request, budget, *cache, blocking,
                                             loaded.inputs.get(), std::move(*call->start));
              }
              return run_investigation_body(domain, loaded.state, loaded.request, budget, *cache, blocking,
                                            loaded.inputs.get());
            }};
        // With its inputs kept, a request's fingerprint is quick to make: its
        // kept answer is found before the computation is handed over. A
        // request bounded small is answered there, kept or computed.
        if (inputs_kept || domain.runs_short != nullptr) {
          bound.kept = [&domain, call, inputs_kept, alone, cache = service.result_cache,
                        &blocking = service.blocking](
                           core::ComputationBudget& budget) -> std::optional<Result<json>> {
            const InvestigationRequest& loaded = call->loaded;
            // Asked only where it decides: inputs made here must be for a
            // short request, and a kept answer found needs no answer of it.
            auto short_request = [&] {
              return domain.runs_short != nullptr && domain.runs_short(loaded.state, loaded.request);
            };
            std::optional<bool> runs_short;
            if (alone) runs_short = true;
            if (!inputs_kept && !runs_short) {
              runs_short = short_request();
              if (!*runs_short) return std::nullopt;
            }
            auto start = start_investigation(domain, loaded.state, loaded.request, budget, loaded.inputs.get());
            if (!start) return Result<json>(std::unexpect, std::move(start.error()));
            if (auto kept = kept_investigation_answer(domain, loaded.request, *cache, blocking, loaded.inputs.get(),
                                                      *start)) {
              return Result<json>(std::move(*kept));
            }
            if (!runs_short) runs_short = short_request();
            if (*runs_short) {
              return compute_investigation(domain, loaded.state, loaded.request, budget, *cache, blocking,
                                           loaded.inputs.get(), std::move(*start));
            }
            call->start = std::move(*start);
            return std::nullopt;
          };
        }
        return bound;
      },
  };
}

namespace {

// A proposal that reads an item names the one the loader found.
template <typename Proposal>
void name_found_item(Proposal& proposal, const std::optional<ItemRef>& named) {
  if constexpr (requires { proposal.name_item(*named); }) {
    if (named) proposal.name_item(*named);
  }
}

}  // namespace

template <typename Proposal, typename Answer>
InvestigationProposalReview investigation_proposal_review(
    Proposal proposal, Result<Answer> (*review)(const MathDocumentState&, const Proposal&),
    json (*write)(const Answer&)) {
  return [proposal = std::move(proposal), review, write](const MathDocumentState& state,
                                                         const std::optional<ItemRef>& named) mutable
         -> CommandAnswer {
    name_found_item(proposal, named);
    auto answer = review(state, proposal);
    if (!answer) return std::unexpected(std::move(answer.error()));
    return write(*answer);
  };
}

template <typename Proposal>
InvestigationProposalReview investigation_proposal_review(
    Proposal proposal, Result<json> (*review)(const MathDocumentState&, const Proposal&)) {
  return [proposal = std::move(proposal), review](const MathDocumentState& state,
                                                  const std::optional<ItemRef>& named) mutable {
    name_found_item(proposal, named);
    return review(state, proposal);
  };
}

template InvestigationProposalReview investigation_proposal_review(
    ItemRequest, Result<json> (*)(const MathDocumentState&, const ItemRequest&));
template InvestigationProposalReview investigation_proposal_review(
    ReviewRequest, Result<json> (*)(const MathDocumentState&, const ReviewRequest&));
template InvestigationProposalReview investigation_proposal_review(
    IntegerReviewRequest, Result<IntegerReviewAnswer> (*)(const MathDocumentState&, const IntegerReviewRequest&),
    json (*)(const IntegerReviewAnswer&));
template InvestigationProposalReview investigation_proposal_review(
    ReviewRequest, Result<CountingReviewAnswer> (*)(const MathDocumentState&, const ReviewRequest&),
    json (*)(const CountingReviewAnswer&));
template InvestigationProposalReview investigation_proposal_review(
    SequenceReviewRequest, Result<SequenceReviewAnswer> (*)(const MathDocumentState&, const SequenceReviewRequest&),
    json (*)(const SequenceReviewAnswer&));
template InvestigationProposalReview investigation_proposal_review(
    ReviewRequest, Result<ProbabilityReviewAnswer> (*)(const MathDocumentState&, const ReviewRequest&),
    json (*)(const ProbabilityReviewAnswer&));

template <typename Answer>
InvestigationReview investigation_item_read(Result<Answer> (*read)(const MathDocumentState&, const ItemRequest&),
                                            json (*write)(const Answer&)) {
  return [read, write](const MathDocumentState& state, const ItemRequest& item) -> CommandAnswer {
    auto answer = read(state, item);
    if (!answer) return std::unexpected(std::move(answer.error()));
    return write(*answer);
  };
}

template InvestigationReview investigation_item_read(
    Result<SequenceItemState> (*)(const MathDocumentState&, const ItemRequest&), json (*)(const SequenceItemState&));
template InvestigationReview investigation_item_read(
    Result<IntegerItemState> (*)(const MathDocumentState&, const ItemRequest&), json (*)(const IntegerItemState&));
template InvestigationReview investigation_item_read(
    Result<CountingItemState> (*)(const MathDocumentState&, const ItemRequest&), json (*)(const CountingItemState&));
template InvestigationReview investigation_item_read(
    Result<ProbabilityItemState> (*)(const MathDocumentState&, const ItemRequest&),
    json (*)(const ProbabilityItemState&));

Task<CommandAnswer> run_investigation_review(ServiceHandle service, ReviewLoadRequest load,
                                             InvestigationProposalReview review, core::CancelFlag stop) {
  if (stop && stop->load(std::memory_order_acquire)) co_return std::unexpected(calculation_canceled_error());
  auto loaded = with_store_reading(
      *service, [&](NotebookStore& store) { return store_load_named_item_review(store.connection, load); });
  if (!loaded) co_return std::unexpected(std::move(loaded.error()));
  auto answer = [review = std::move(review), named = std::move(loaded->named)](const MathDocumentState& state) {
    return review(state, named);
  };
  co_return co_await run_stoppable_review(*service, std::move(loaded->review.state), std::move(stop),
                                          std::move(answer));
}

Task<CommandAnswer> read_investigation_item(ServiceHandle service, ItemReadRequest request, InvestigationReview read,
                                            std::string_view missing, InvestigationLoader load,
                                            InvestigationNamedRequest named) {
  auto loaded =
      with_store_reading(*service, [&](NotebookStore& store) { return load(store.connection, request.item, request.load); });
  if (!loaded) co_return std::unexpected(std::move(loaded.error()));
  const std::optional<std::string>& version_id = request.version_id;
  const auto recorded = !version_id ? loaded->state.items.end()
                                    : std::ranges::find(loaded->state.items, *version_id, &Item::id);
  if (recorded == loaded->state.items.end()) co_return std::unexpected(invalid_request_error(missing));
  ItemRequest item = named(ItemRef{recorded->item_id, recorded->id});
  auto answer = [read = std::move(read), state = std::move(loaded->state), item = std::move(item)]() -> CommandAnswer {
    return read(state, item);
  };
  co_return co_await run_blocking_computation(*service, std::move(answer));
}

}  // namespace kelvra::app
