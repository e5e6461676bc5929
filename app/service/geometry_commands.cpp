/*
 * Loads a notebook's state through the store and then evaluates the proposed function or
 * construction in a closure that owns its data, so the evaluation does not need the store. Reviews
 * pass the closure to run_stoppable_review, which can end early on a cancel flag; the reads pass
 * theirs to run_blocking_computation. A failed load ends the command with the store's error before
 * a computation starts. The check of a change's dependents stands apart: it works on a state and a
 * change that its caller already has.
 */
#include "app/service/geometry_commands.h"

#include <algorithm>
#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/document/document_commands.h"
#include "app/exact_inputs/request_inputs.h"
#include "app/foundation/counting/links.h"
#include "app/foundation/geometry/commands.h"
#include "app/foundation/geometry/reads.h"
#include "app/foundation/integers/links.h"
#include "app/foundation/probability/links.h"
#include "app/foundation/sequences/links.h"
#include "app/json/command_arguments.h"
#include "app/json/geometry_items.h"
#include "app/json/review_load_request.h"
#include "app/service/computation.h"
#include "app/store/domains/geometry.h"
#include "app/store/record_readers.h"
#include "core/json/member.h"

namespace kelvra::app {

Result<void> check_geometry_change_dependents(std::string_view name, const MathDocumentState& state,
                                              const MathDocumentChange& change) {
  const DocumentCommandRow* row = find_document_command_row(name);
  // A name without a row passes just like a row that does not change constructions; neither is an
  // error here.
  if (row == nullptr || !row->changes_construction) return {};
  using DependentCheck = Result<void> (*)(const MathDocumentState&, const MathDocumentChange&);
  // The order decides which refusal is reported: if both a sequence and a probability item lost
  // their group, the sequence's error is returned and the later checks do not run.
  static constexpr std::array<DependentCheck, 4> kDependentChecks = {
      require_sequence_groups_listed, require_integer_groups_listed, require_counting_groups_listed,
      require_probability_groups_listed};
  for (const DependentCheck check : kDependentChecks) {
    if (auto checked = check(state, change); !checked) return checked;
  }
  return {};
}

// The parameters are taken by value because a coroutine can outlive the call that made it;
// references to the caller's objects could dangle once it suspends.
Task<CommandAnswer> review_geometry(ServiceHandle service, std::string name, GeometryReviewRequest request,
                                    core::CancelFlag stop) {
  // A null flag means that the review cannot be canceled. Looking at it first spares a review
  // canceled early the load from the store.
  if (stop && stop->load(std::memory_order_acquire)) co_return std::unexpected(calculation_canceled_error());
  auto loaded = with_store_reading(
      *service, [&](NotebookStore& store) { return store_load_geometry_item_review(store.connection, request.load); });
  if (!loaded) co_return std::unexpected(std::move(loaded.error()));
  // The name and the proposal are moved out of the coroutine's parameters, so request.proposal
  // must not be used below; the load above needed request.load and had to come first.
  auto answer = [name = std::move(name), proposal = std::move(request.proposal)](const MathDocumentState& state) {
    return review_function_or_construction(state, proposal, name);
  };
  co_return co_await run_stoppable_review(*service, std::move(loaded->state), std::move(stop), std::move(answer));
}

Result<GeometryRequest> load_geometry_request(StoreConnection& connection, GeometryReviewRequest request) {
  auto loaded = store_load_named_geometry_item_review(connection, request.load);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  // If the load named no item, the proposal stays as it was sent. The renaming must come before
  // the proposal is moved into the result.
  if (loaded->named) request.proposal.name_item_in_place_of_version(*loaded->named);
  return GeometryRequest{.input = std::move(loaded->review.state), .body = std::move(request.proposal)};
}

Task<CommandAnswer> read_geometry_construction(ServiceHandle service, GeometryReviewRequest request) {
  auto loaded = with_store_reading(*service, [&](NotebookStore& store) {
    return load_geometry_request(store.connection, std::move(request));
  });
  if (!loaded) co_return std::unexpected(std::move(loaded.error()));
  // The closure owns the loaded request, so nothing it reads belongs to the store.
  auto answer = [loaded = std::move(*loaded)]() -> CommandAnswer {
    auto read = read_function_or_construction(loaded.input, loaded.body);
    if (!read) return std::unexpected(std::move(read.error()));
    // The size is checked on the written JSON, so an answer over the limit becomes an error even
    // though the read succeeded.
    return check_response_size(write_geometry_read_value(*read));
  };
  co_return co_await run_blocking_computation(*service, std::move(answer));
}

Result<GeometryRead> read_function_item(const MathDocumentState& input, const FunctionItemReadRequest& request) {
  const std::optional<std::string>& version_id = request.read.version_id;
  // A missing version id is mapped to the end of the list, so it gets the same refusal as an id
  // that matches no item.
  const auto recorded = !version_id ? input.items.end() : std::ranges::find(input.items, *version_id, &Item::id);
  if (recorded == input.items.end()) {
    return std::unexpected(invalid_request_error("Choose a recorded function version."));
  }
  // The request is const, so a copy is given the reference, made of the item's id and the id of
  // the version found.
  GeometryItemRequest named = request.item;
  named.name_item(ItemRef{recorded->item_id, recorded->id});
  return read_function_or_construction(input, named);
}

Task<CommandAnswer> read_function_math_item(ServiceHandle service, FunctionItemReadRequest request) {
  auto loaded = with_store_reading(*service, [&](NotebookStore& store) {
    return store_load_geometry_item_review(store.connection, request.read.load);
  });
  if (!loaded) co_return std::unexpected(std::move(loaded.error()));
  // The whole request is moved in, since the read needs both its version id and its item; the load
  // above had to use it first.
  auto answer = [state = std::move(loaded->state), request = std::move(request)]() -> CommandAnswer {
    auto read = read_function_item(state, request);
    if (!read) return std::unexpected(std::move(read.error()));
    return check_response_size(write_geometry_read_value(*read));
  };
  co_return co_await run_blocking_computation(*service, std::move(answer));
}

}  // namespace kelvra::app
