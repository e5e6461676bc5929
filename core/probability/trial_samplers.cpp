/*
 * Checks a trial run's request and turns uniform draws from a trial's stream into outcomes of a
 * probability model. A request is read field by field and the first failing check decides the
 * error. Model, condition and condition probability are then prepared, and from them one sampler
 * is chosen: a bare rank bound, or a table of cumulative whole-number tickets. Drawing takes one
 * number below the sampler's bound or total and maps it to an outcome, so the sampler itself is
 * never changed by a trial. Failures travel back as error values, and the budget is passed through
 * every costly step.
 */
#include "core/probability/trial_samplers.h"

#include <gmp.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "core/json/member.h"
#include "core/probability/errors.h"
#include "core/probability/events.h"
#include "core/probability/limits.h"
#include "core/probability/model.h"
#include "core/probability/walk.h"

namespace kelvra::core {

namespace {

const nlohmann::json* trial_request_member(const nlohmann::json& request, std::string_view key) {
  if (!request.is_object()) return nullptr;
  const auto found = request.find(key);
  return found == request.end() ? nullptr : &*found;
}

// Zero needs its own case because mpz_sizeinbase answers 1 for it.
std::size_t trial_bit_length(const mpz_class& value) {
  return sgn(value) == 0 ? 0 : mpz_sizeinbase(value.get_mpz_t(), 2);
}

}  // namespace

// The unsigned test comes first because is_number_integer also accepts unsigned values, and
// reading one above the signed maximum as int64 would turn it negative. The second branch serves
// numbers stored as signed, such as a plain C++ int. Floating-point values like 1e3 match neither.
std::optional<std::uint64_t> trial_json_unsigned(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json* value = trial_request_member(object, key);
  if (value == nullptr) return std::nullopt;
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  if (value->is_number_integer() && value->get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(value->get<std::int64_t>());
  }
  return std::nullopt;
}

MathOutcome<TrialRequestFields> read_trial_request_fields(const nlohmann::json& request) {
  TrialRequestFields fields;
  const nlohmann::json* seed = trial_request_member(request, "seed");
  // A missing or non-string seed still goes through read_trial_seed, so these cases fail with that
  // reader's own error.
  auto read_seed = read_trial_seed(seed != nullptr && seed->is_string() ? seed->get_ref<const std::string&>() : "");
  if (!read_seed) return std::unexpected(read_seed.error());
  fields.seed = *read_seed;

  const auto start = trial_json_unsigned(request, "startIndex");
  if (!start) return std::unexpected(invalid_probability_error("Use an unsigned trial start index."));
  fields.start_index = *start;

  const auto count = trial_json_unsigned(request, "requestedCount");
  if (!count || *count < 1 || *count > kTrialRequestedCountLimit) {
    return std::unexpected(invalid_probability_error("Request 1 to 100,000 trials."));
  }
  fields.requested_count = *count;
  // Subtracting from the maximum avoids the wrap that start + count could suffer. With a count of
  // 10, a start of max - 10 passes and max - 9 is refused.
  if (fields.start_index > std::numeric_limits<std::uint64_t>::max() - fields.requested_count) {
    return std::unexpected(invalid_probability_error("The trial range exceeds its 64-bit index."));
  }

  const nlohmann::json* measurements = trial_request_member(request, "measurements");
  // An empty array passes: a run may measure nothing.
  if (measurements == nullptr || !measurements->is_array() || measurements->size() > kTrialMeasurementLimit) {
    return std::unexpected(invalid_probability_error("Measure at most four events or variables."));
  }
  std::set<std::string, std::less<>> seen;
  for (const nlohmann::json& entry : *measurements) {
    const nlohmann::json* id = trial_request_member(entry, "id");
    // The length is counted in bytes, not characters, and the type test must precede get_ref,
    // which throws on a non-string.
    if (id == nullptr || !id->is_string() || id->get_ref<const std::string&>().empty() ||
        id->get_ref<const std::string&>().size() > kTrialMeasurementIdByteLimit) {
      return std::unexpected(invalid_probability_error("Choose a bounded measurement identity."));
    }
    const nlohmann::json* kind = trial_request_member(entry, "kind");
    const bool kind_known = kind != nullptr && kind->is_string() &&
                            (kind->get_ref<const std::string&>() == "event" ||
                             kind->get_ref<const std::string&>() == "variable");
    // Identities are unique across both kinds, so an event and a variable cannot share one. An
    // unknown kind short-circuits before the insert.
    if (!kind_known || !seen.insert(id->get<std::string>()).second) {
      return std::unexpected(invalid_probability_error("Choose distinct event or variable measurements."));
    }
    fields.measurements.push_back({id->get<std::string>(), kind->get<std::string>()});
  }
  return fields;
}

MathOutcome<void> read_trial_request(const nlohmann::json& request) {
  if (auto fields = read_trial_request_fields(request); !fields) return std::unexpected(fields.error());
  return {};
}

MathOutcome<TicketSampler> build_ticket_sampler(const std::vector<ProbabilitySamplingPair>& outcomes) {
  // Builds the least common multiple of the denominators; for 1/2, 1/3 and 1/6 it goes 1, 2, 6, 6.
  // Dividing by the gcd before multiplying is exact and keeps the intermediate value small.
  mpz_class common = 1;
  for (const ProbabilitySamplingPair& pair : outcomes) {
    const mpz_class& d = pair.probability.denominator();
    mpz_class divisor;
    mpz_gcd(divisor.get_mpz_t(), common.get_mpz_t(), d.get_mpz_t());
    common = (common / divisor) * d;
    // Checked after each denominator, so a long list stops at the first excess and does not keep
    // growing the number.
    if (trial_bit_length(common) > kTrialTicketBitLimit) {
      return std::unexpected(
          math_error_with_code(kCodeComputationLimit, "Sampling tickets exceed 512-bit scratch arithmetic."));
    }
  }
  TicketSampler sampler;
  sampler.outcomes.reserve(outcomes.size());
  sampler.cumulative.reserve(outcomes.size());
  // Zero is the neutral start, since gcd(0, x) is x.
  mpz_class divisor = 0;
  for (const ProbabilitySamplingPair& pair : outcomes) {
    sampler.outcomes.push_back(pair.outcome);
    // For now this vector holds each outcome's own ticket count; the loop below turns the counts
    // into running sums in place.
    sampler.cumulative.push_back(pair.probability.numerator() * (common / pair.probability.denominator()));
    mpz_gcd(divisor.get_mpz_t(), divisor.get_mpz_t(), sampler.cumulative.back().get_mpz_t());
  }
  mpz_class running = 0;
  for (mpz_class& tickets : sampler.cumulative) {
    // The divisor stays zero when the list is empty or every count is zero, and GMP aborts on
    // division by zero. Otherwise it shrinks the tickets: 2/5 and 2/5 give counts 2 and 2, reduced
    // to 1 and 1.
    if (sgn(divisor) != 0) tickets /= divisor;
    running += tickets;
    tickets = running;
  }
  // A common denominator within the limit doesn't bound the sum, because the numerators are not
  // required to add up to one.
  if (trial_bit_length(running) > kTrialTicketBitLimit) {
    return std::unexpected(math_error_with_code(kCodeComputationLimit, "Sampling ticket total exceeds 512 bits."));
  }
  sampler.total = running;
  return sampler;
}

MathOutcome<TrialSampler> choose_trial_sampler(const ProbabilityModel& model, const EventExpr& condition,
                                               const BoundedRational& condition_probability,
                                               TrialSamplingRoad road, ComputationBudget& budget) {
  // A model without a counting root counts as addressable; only a constrained root rules ranks
  // out.
  const bool addressed_by_rank =
      !model.counting_root || !std::holds_alternative<resolved_choice::Constrained>(*model.counting_root);
  if (!probability_model_has_law(model) && std::holds_alternative<event_expr::Whole>(condition) && addressed_by_rank) {
    return TrialSampler{RankSampler{model.cardinality}};
  }
  std::vector<ProbabilitySamplingPair> list;
  const ProbabilityOutcomeStep step =
      road == TrialSamplingRoad::kRun
          ? probability_trial_sampling_step(model, condition, condition_probability, list)
          : probability_replay_sampling_step(model, condition, condition_probability, list);
  // The list is read only after the scan succeeds, so a failed scan never yields a partial ticket
  // table.
  if (auto scanned = probability_scan_outcomes(model, budget, step); !scanned) {
    return std::unexpected(scanned.error());
  }
  auto tickets = build_ticket_sampler(list);
  if (!tickets) return std::unexpected(tickets.error());
  return TrialSampler{std::move(*tickets)};
}

MathOutcome<TrialSetting> prepare_trial_setting(const ProbabilitySpecification& specification,
                                                const nlohmann::json& input_statuses, const nlohmann::json& request,
                                                std::string_view zero_mass_message, ComputationBudget& budget) {
  auto model = prepare_probability_model(specification, input_statuses, budget);
  if (!model) return std::unexpected(model.error());
  auto condition = probability_read_event_value(*model, json_member_or_null(request, "given"), "given");
  if (!condition) return std::unexpected(condition.error());
  auto probability = probability_of_event(*model, *condition, budget);
  if (!probability) return std::unexpected(probability.error());
  // Conditioning on an event of probability zero is undefined, so this stops before a sampler can
  // be chosen.
  if (rational_is_zero(*probability)) {
    return std::unexpected(math_error_with_code("undefined_conditioning", zero_mass_message));
  }
  return TrialSetting{std::move(*model), std::move(*condition), std::move(*probability)};
}

MathOutcome<nlohmann::json> draw_trial_outcome(const ProbabilityModel& model, const TrialSampler& sampler,
                                               TrialStream& stream, ComputationBudget& budget,
                                               std::string_view unavailable_message) {
  if (const auto* rank = std::get_if<RankSampler>(&sampler)) {
    auto drawn = draw_below(stream, rank->bound, budget);
    if (!drawn) return std::unexpected(drawn.error());
    auto outcome = probability_outcome_at(model, *drawn, budget);
    if (!outcome) return std::unexpected(outcome.error());
    // Two layers are unwrapped here: the lookup may fail outright, or succeed and hold no outcome
    // for the rank.
    if (!*outcome) return std::unexpected(invalid_probability_error(unavailable_message));
    return std::move(**outcome);
  }
  const auto& tickets = std::get<TicketSampler>(sampler);
  // An empty table has a total of zero, and no draw lies below zero.
  if (tickets.outcomes.empty()) return std::unexpected(invalid_probability_error(unavailable_message));
  auto drawn = draw_below(stream, tickets.total, budget);
  if (!drawn) return std::unexpected(drawn.error());
  // The first outcome whose cumulative bound exceeds the draw.
  const auto owner = std::upper_bound(tickets.cumulative.begin(), tickets.cumulative.end(), *drawn);
  if (owner == tickets.cumulative.end()) return std::unexpected(invalid_probability_error(unavailable_message));
  // The position in the bounds is also the position in the outcomes, so both vectors must keep the
  // same order and length. With bounds 3, 5, 6 a draw of 3 belongs to the second outcome. An
  // outcome with zero tickets repeats the previous bound and is never chosen.
  return tickets.outcomes[static_cast<std::size_t>(owner - tickets.cumulative.begin())];
}

}  // namespace kelvra::core
