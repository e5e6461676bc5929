#pragma once

// The recipe of a trial run and the samplers that turn one uniform draw of
// a trial's stream into one outcome of the model. A sampler is built once
// per run and shared by all its trials; its draw depends only on the stream,
// so a trial's outcome is a function of the seed, its index and the model.

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/probability/copies.h"
#include "core/probability/event_expr.h"
#include "core/probability/model.h"
#include "core/probability/trial_stream.h"
#include "core/rational.h"

namespace kelvra::core {

struct ProbabilitySpecification;

// One thing counted on every trial: the trials on which a declared event
// holds, or the values of a declared random variable.
struct TrialMeasurement {
  std::string id;
  // "event" or "variable".
  std::string kind;
};

// The fields of a request the engine reads; other keys are the caller's.
struct TrialRequestFields {
  TrialSeed seed{};
  std::uint64_t start_index = 0;
  std::uint64_t requested_count = 0;
  std::vector<TrialMeasurement> measurements;
};

// The member `key` of an object as an unsigned 64-bit integer: a JSON
// number read as a non-negative integer; fractions, exponents, negative
// numbers and other values give none.
std::optional<std::uint64_t> trial_json_unsigned(const nlohmann::json& object, std::string_view key);

// Whether a request (the run's recipe) is well formed; the first problem.
MathOutcome<void> read_trial_request(const nlohmann::json& request);
// The same checks, answering the fields once they pass.
MathOutcome<TrialRequestFields> read_trial_request_fields(const nlohmann::json& request);

// A uniform law over the whole space: the rank drawn below the cardinality
// is the outcome.
struct RankSampler {
  mpz_class bound;
};

// Every other case: the retained outcomes in enumeration order, outcome i
// owning the draws from the previous cumulative bound up to its own.
struct TicketSampler {
  std::vector<nlohmann::json> outcomes;
  std::vector<mpz_class> cumulative;
  mpz_class total;
};

using TrialSampler = std::variant<RankSampler, TicketSampler>;

// The tag of the sampler and stream algorithm every run record names: a
// record written under another one cannot be replayed here.
inline constexpr std::string_view kTrialSamplerTag = "finite-probability-sampler-v1";

// Whole-number tickets for the probabilities: scaled by their least common
// denominator, divided by the counts' common divisor, summed in order.
MathOutcome<TicketSampler> build_ticket_sampler(const std::vector<ProbabilitySamplingPair>& outcomes);

// Which sampling preparation fills a ticket sampler's list: a new run's or
// a replay's (they differ only in the sentence of the preparation's limit).
enum class TrialSamplingRoad { kRun, kReplay };

// The rank sampler for a uniform law, the whole space as condition and a
// root that can be addressed by rank; the ticket sampler otherwise.
MathOutcome<TrialSampler> choose_trial_sampler(const ProbabilityModel& model, const EventExpr& condition,
                                               const BoundedRational& condition_probability,
                                               TrialSamplingRoad road, ComputationBudget& budget);

// What a run and a replay draw from: the prepared model, the condition read
// from the request's "given" with its probability, and the sampler.
struct TrialSetting {
  ProbabilityModel model;
  EventExpr condition;
  BoundedRational condition_probability;
};
// The model, the condition and its probability; a condition of probability
// zero fails with undefined_conditioning and `zero_mass_message`.
MathOutcome<TrialSetting> prepare_trial_setting(const ProbabilitySpecification& specification,
                                                const nlohmann::json& input_statuses, const nlohmann::json& request,
                                                std::string_view zero_mass_message, ComputationBudget& budget);

// The outcome of one trial. A rank the model has no outcome for fails with
// invalid_probability and `unavailable_message`.
MathOutcome<nlohmann::json> draw_trial_outcome(const ProbabilityModel& model, const TrialSampler& sampler,
                                               TrialStream& stream, ComputationBudget& budget,
                                               std::string_view unavailable_message);

}  // namespace kelvra::core
