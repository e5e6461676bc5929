/*
 * Builds the JSON facts for one revision in two stages: a short read of the revision from the
 * store, then an awaited analysis. Errors of the first stage fail the task, while an error of the
 * second is written into the facts.
 */
#include "app/commands/question_facts.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/errors_json.h"
#include "app/json/math_json.h"
#include "app/service/notebook_reads.h"
#include "app/store/math_revisions.h"
#include "core/value_json/rational_json.h"
#include "core/wire/math_result_json.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kRevisionUnavailable = "The original mathematical revision is unavailable.";

// Optional values are written as null, not left out, so these keys are present in both the
// available and the unavailable answer. A domain other than `Complex` is written as "real".
nlohmann::json revision_members(const MathRevision& revision) {
  return nlohmann::json{
      {"domain", revision.domain == core::Domain::Complex ? "complex" : "real"},
      {"evaluationArgument", revision.evaluation_argument ? core::wire_write_rational_value(*revision.evaluation_argument)
                                                          : nlohmann::json(nullptr)},
      {"expression", revision.expression},
      {"inputProfile", revision.input_profile ? nlohmann::json(*revision.input_profile) : nlohmann::json(nullptr)},
      {"parameter", core::wire_write_rational_value(revision.parameter)},
      {"revisionId", revision.id},
  };
}

}  // namespace

Task<Result<nlohmann::json>> read_question_facts(ServiceHandle service, std::string notebook_id,
                                                 std::optional<std::string> revision_id) {
  if (!revision_id) co_return nlohmann::json{{"revisionId", nullptr}, {"state", "absent"}};
  // The store lock is held only while the state is read.
  auto state = with_store_reading(*service, [&](NotebookStore& store) {
    return store_read_math_state(store.connection, notebook_id, revision_id);
  });
  if (!state) co_return std::unexpected(std::move(state.error()));
  // A read can succeed and still carry no requested revision; that case gets its own message,
  // while an error of the read itself is passed on unchanged above.
  if (!state->requested) co_return std::unexpected(new_app_error("not_found", kRevisionUnavailable));
  MathRevision revision = std::move(*state->requested);
  // The members are copied out before the next statement moves `revision` into the analysis.
  nlohmann::json facts = revision_members(revision);
  auto evaluated = co_await evaluate_and_save_math_result(std::move(service), std::move(revision));
  if (evaluated) {
    facts["state"] = "available";
    facts["facts"] = core::wire_write_math_result_value(evaluated->result);
    // A null `evaluation` means the analysis succeeded without one; when the analysis fails the
    // key is absent.
    facts["evaluation"] =
        evaluated->evaluation ? wire_write_evaluation_value(*evaluated->evaluation) : nlohmann::json(nullptr);
  } else {
    facts["state"] = "unavailable";
    facts["diagnostic"] = wire_write_app_error_value(evaluated.error());
  }
  co_return facts;
}

}  // namespace kelvra::app
