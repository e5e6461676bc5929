#include "core/probability/distribution.h"

#include <gmpxx.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json/format.h"
#include "core/json/member.h"
#include "core/probability/errors.h"
#include "core/probability/events.h"
#include "core/probability/limits.h"
#include "core/probability/model.h"
#include "core/probability/paging.h"
#include "core/probability/probability_arguments.h"
#include "core/probability/values.h"
#include "core/probability/walk.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {

namespace {

struct DistributionValueOrder {
  bool operator()(const BoundedRational& a, const BoundedRational& b) const { return rational_compare(a, b) < 0; }
};

// A value's mass and the members it lists, with the length of their JSON
// text as one list, measured as each was kept.
struct DistributionValueRow {
  BoundedRational mass = rational_zero();
  std::vector<nlohmann::json> members;
  std::size_t members_text_size = 2;
};

// What one scan of the space gathers.
struct DistributionScan {
  std::uint64_t scanned = 0;
  BoundedRational conditional_mass = rational_zero();
  BoundedRational first_sum = rational_zero();
  BoundedRational second_sum = rational_zero();
  std::map<BoundedRational, DistributionValueRow, DistributionValueOrder> values;
  bool exact = true;
  std::size_t member_bytes = 0;
  // Working values, reused from one outcome to the next so the scan does not
  // allocate for each product and sum.
  BoundedRational weighted;
  BoundedRational squared;
  BoundedRational squared_weighted;
  BoundedRational sum;
};

// total += amount, computed in `sum`; total keeps its value when the sum
// leaves the bound, as a stopped scan reports the mass it had examined. The sum
// is copied back into the room `total` has, where a swap through a moved
// temporary would allocate a fresh value's denominator every time.
MathOutcome<void> distribution_accumulate(BoundedRational& total, const BoundedRational& amount, BoundedRational& sum) {
  if (auto added = rational_add_into(sum, total, amount); !added) return added;
  total = sum;
  return {};
}

// A value the variable takes where the condition holds, with the outcome's
// mass, added to the moments and to its row of values; the row, for a
// member to be kept in, or null once the values are past their limit.
template <typename Value>
MathOutcome<DistributionValueRow*> distribution_record_value(DistributionScan& scan, Value&& value,
                                                             const BoundedRational& mass) {
  if (auto product = rational_multiply_into(scan.weighted, value, mass); !product) {
    return std::unexpected(std::move(product.error()));
  }
  if (auto product = rational_multiply_into(scan.squared, value, value); !product) {
    return std::unexpected(std::move(product.error()));
  }
  if (auto product = rational_multiply_into(scan.squared_weighted, scan.squared, mass); !product) {
    return std::unexpected(std::move(product.error()));
  }
  if (auto added = distribution_accumulate(scan.conditional_mass, mass, scan.sum); !added) {
    return std::unexpected(std::move(added.error()));
  }
  // A stopped scan reports only the mass it examined, so the moments and
  // each value's mass are summed in their own room, with no copy.
  if (auto added = rational_add_into(scan.first_sum, scan.first_sum, scan.weighted); !added) {
    return std::unexpected(std::move(added.error()));
  }
  if (auto added = rational_add_into(scan.second_sum, scan.second_sum, scan.squared_weighted); !added) {
    return std::unexpected(std::move(added.error()));
  }
  if (!scan.exact) return nullptr;
  auto found = scan.values.find(value);
  if (found == scan.values.end()) {
    if (scan.values.size() >= kProbabilityDistributionValueLimit) {
      scan.values.clear();
      scan.exact = false;
      return nullptr;
    }
    // A value met first takes the outcome's mass as it is, the sum of it
    // alone.
    found = scan.values.emplace(std::forward<Value>(value), DistributionValueRow{mass, {}}).first;
  } else if (auto added = rational_add_into(found->second.mass, found->second.mass, mass); !added) {
    return std::unexpected(std::move(added.error()));
  }
  return &found->second;
}

// Whether the outcome is to be kept among the row's members, its text then
// counted in the row's and the scan's measures; the caller puts it in.
bool distribution_member_fits(DistributionScan& scan, DistributionValueRow& row, const nlohmann::json& outcome) {
  if (row.members.size() >= kProbabilityDistributionMembersPerValue) return false;
  // A member kept takes its text and one byte more; the measure stops
  // once the text cannot fit what is left.
  const std::size_t room = kProbabilityDistributionMemberByteLimit - scan.member_bytes;
  const std::size_t bytes = room == 0 ? 1 : json_value_text_size_up_to(outcome, room - 1) + 1;
  if (bytes > room) return false;
  scan.member_bytes += bytes;
  // Its text and, after the first, the comma before it.
  row.members_text_size += row.members.empty() ? bytes - 1 : bytes;
  return true;
}

// The value of the variable is computed on every outcome, the condition
// tested after it, so a variable undefined outside the condition still
// stops the scan.
MathOutcome<void> probability_distribution_scan_step(const ProbabilityModel& model, const VariableExpr& definition,
                                                     const EventExpr& condition, DistributionScan& scan,
                                                     const nlohmann::json& outcome, const BoundedRational& mass,
                                                     ComputationBudget& budget) {
  ++scan.scanned;
  auto value = probability_variable_value(model, definition, outcome, budget);
  if (!value) return std::unexpected(value.error());
  auto holds = probability_event_contains_outcome(model, condition, outcome, budget);
  if (!holds) return std::unexpected(holds.error());
  if (!*holds) return {};
  auto row = distribution_record_value(scan, std::move(*value), mass);
  if (!row) return std::unexpected(std::move(row.error()));
  if (*row != nullptr && distribution_member_fits(scan, **row, outcome)) (*row)->members.push_back(outcome);
  return {};
}

// The same step on the listed atom at `rank`, with the same charges: its
// value and the condition read by its place where they can be, its written
// outcome made only once something reads it and then moved into the
// members where it is kept.
MathOutcome<void> probability_distribution_atom_step(const ProbabilityModel& model, const VariableExpr& definition,
                                                     const EventExpr& condition, DistributionScan& scan,
                                                     std::size_t rank, const BoundedRational& mass,
                                                     ComputationBudget& budget) {
  ++scan.scanned;
  std::optional<nlohmann::json> written;
  const auto outcome = [&]() -> nlohmann::json& {
    if (!written) {
      written = probability_atom_outcome(std::get<space::Atoms>(model.specification->space).outcomes[rank].id);
    }
    return *written;
  };
  const BoundedRational* value = probability_variable_atom_value(model, definition, rank);
  std::optional<BoundedRational> computed;
  if (value != nullptr) {
    if (auto charged = count_integer_operations(budget, 1); !charged) return charged;
  } else {
    auto read = probability_variable_value(model, definition, outcome(), budget);
    if (!read) return std::unexpected(std::move(read.error()));
    value = &computed.emplace(std::move(*read));
  }
  bool holds = false;
  if (const auto answer = probability_event_outcome_free_answer(condition)) {
    if (auto charged = count_integer_operations(budget, 1); !charged) return charged;
    holds = *answer;
  } else {
    auto contains = probability_event_contains_outcome(model, condition, outcome(), budget);
    if (!contains) return std::unexpected(std::move(contains.error()));
    holds = *contains;
  }
  if (!holds) return {};
  auto row = computed ? distribution_record_value(scan, std::move(*computed), mass)
                      : distribution_record_value(scan, *value, mass);
  if (!row) return std::unexpected(std::move(row.error()));
  if (*row != nullptr && distribution_member_fits(scan, **row, outcome())) {
    (*row)->members.push_back(std::move(outcome()));
  }
  return {};
}

nlohmann::json distribution_partial_answer(const DistributionScan& scan, const MathError& stop) {
  return json_object_of("diagnostic", json_object_of("code", stop.code, "message", stop.message),
                        "distributionStatus", "unavailable", "examinedMass",
                        wire_write_rational_value(scan.conditional_mass), "kind", "distribution", "momentsStatus",
                        "unavailable", "scanned", scan.scanned, "status", "partial");
}

// The answer of both doors; `listed`, when given, takes the listed rows.
MathOutcome<nlohmann::json> variable_distribution_answer(const ProbabilityModel& model, const EventExpr& condition,
                                                         const BoundedRational& denominator,
                                                         const ProbabilityArguments& arguments, ComputationBudget& budget,
                                                         std::vector<ProbabilityDistributionRow>* listed) {
  const std::optional<std::string>& variable_id = arguments.variable_id;
  if (!variable_id) return std::unexpected(invalid_probability_error("Choose a variable."));
  auto variable = probability_find_declared_variable(model, *variable_id);
  if (!variable) return std::unexpected(variable.error());
  const VariableExpr& definition = (*variable)->definition;
  if (auto fits = probability_validate_variable_in_model(model, definition, budget); !fits) {
    return std::unexpected(fits.error());
  }

  DistributionScan scan;
  auto walked =
      probability_space_lists_atoms(model)
          ? probability_scan_atoms(model, budget,
                                   [&](std::size_t rank, const BoundedRational& mass, ComputationBudget& inner) {
                                     return probability_distribution_atom_step(model, definition, condition, scan,
                                                                               rank, mass, inner);
                                   })
          : probability_scan_outcomes(
                model, budget,
                [&](const nlohmann::json& outcome, const BoundedRational& mass, ComputationBudget& inner) {
                  return probability_distribution_scan_step(model, definition, condition, scan, outcome, mass, inner);
                });
  if (!walked) return distribution_partial_answer(scan, walked.error());

  auto expectation = rational_divide(scan.first_sum, denominator);
  if (!expectation) return std::unexpected(expectation.error());
  auto second_moment = rational_divide(scan.second_sum, denominator);
  if (!second_moment) return std::unexpected(second_moment.error());
  auto expectation_squared = rational_multiply(*expectation, *expectation);
  if (!expectation_squared) return std::unexpected(expectation_squared.error());
  auto variance = rational_subtract(*second_moment, *expectation_squared);
  if (!variance) return std::unexpected(variance.error());

  auto page = probability_read_page_arguments(arguments.counting);
  if (!page) return std::unexpected(page.error());
  const std::size_t value_count = scan.values.size();
  // An offset past 64 bits lies past every table.
  const std::size_t offset = page->offset.fits_ulong_p()
                                 ? static_cast<std::size_t>(std::min<unsigned long>(page->offset.get_ui(), value_count))
                                 : value_count;
  nlohmann::json rows = nlohmann::json::array();
  std::size_t row_bytes = 0;
  auto row = scan.values.begin();
  std::advance(row, static_cast<std::ptrdiff_t>(offset));
  // Room for every row the page may list, so the numbers are not moved as
  // the list grows; each row's probability is worked out in one room reused
  // from row to row and copied once into the row listed.
  if (listed != nullptr) {
    const std::size_t left = value_count - offset;
    listed->reserve(listed->size() + (page->count < left ? static_cast<std::size_t>(page->count) : left));
  }
  BoundedRational probability;
  for (std::uint64_t built = 0; built < page->count && row != scan.values.end(); ++built, ++row) {
    if (auto divided = rational_divide_into(probability, row->second.mass, denominator); !divided) {
      return std::unexpected(divided.error());
    }
    nlohmann::json written =
        json_object_of("members", nlohmann::json::array(), "membersExtent", "prefix", "probability",
                       wire_write_rational_value(probability), "value", wire_write_rational_value(row->first));
    // Measured with its members' list empty ("[]"), whose length the scan
    // kept, and then filled.
    const std::size_t written_bytes = json_value_text_size(written) - 2 + row->second.members_text_size;
    written["members"] = nlohmann::json(std::move(row->second.members));
    row_bytes += written_bytes;
    if (row_bytes > kProbabilityPageByteLimit) break;
    rows.push_back(std::move(written));
    if (listed != nullptr) {
      ProbabilityDistributionRow& made = listed->emplace_back();
      made.value = row->first;
      made.probability = probability;
      made.text_size = written_bytes;
    }
  }
  // Past the end, the offset reached is the end itself.
  const std::size_t reached = offset + rows.size();
  const bool exhausted = reached >= value_count;
  nlohmann::json next_cursor =
      exhausted ? nlohmann::json(nullptr)
                : json_object_of("offset", mpz_class(page->offset + static_cast<unsigned long>(rows.size())).get_str());
  return json_object_of("distributionStatus", scan.exact ? "exact" : "limitExceeded", "exhausted", exhausted,
                        "expectation", wire_write_rational_value(*expectation), "kind", "distribution",
                        "momentsStatus", "exact", "nextCursor", std::move(next_cursor), "rows", std::move(rows),
                        "secondMoment", wire_write_rational_value(*second_moment), "status", "exact", "valueCount",
                        scan.exact ? nlohmann::json(value_count) : nlohmann::json(nullptr), "variableId",
                        *variable_id, "variance", wire_write_rational_value(*variance));
}

}  // namespace

MathOutcome<nlohmann::json> probability_variable_distribution(const ProbabilityModel& model,
                                                              const EventExpr& condition,
                                                              const BoundedRational& denominator,
                                                              const ProbabilityArguments& arguments,
                                                              ComputationBudget& budget) {
  return variable_distribution_answer(model, condition, denominator, arguments, budget, nullptr);
}

MathOutcome<nlohmann::json> probability_variable_distribution_listing(
    const ProbabilityModel& model, const EventExpr& condition, const BoundedRational& denominator,
    const ProbabilityArguments& arguments, ComputationBudget& budget, std::vector<ProbabilityDistributionRow>& listed) {
  return variable_distribution_answer(model, condition, denominator, arguments, budget, &listed);
}

}  // namespace kelvra::core
