#include "core/probability/distribution.h"

#include <gmpxx.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/json/codec.h"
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

// Whether an integer part keeps within the bound of every exact value.
bool distribution_part_fits(const mpz_class& part) {
  return mpz_sizeinbase(part.get_mpz_t(), 2) <= kRationalBitLimit;
}

// An exact sum of many fractions, kept as a numerator over a common
// multiple of the denominators met: a term whose denominator divides it
// costs one division and one multiply-add, where a sum in lowest terms
// would take greatest common divisors on every term. Parts within the bound
// say the sum in lowest terms is within it too; only past the bound is the
// sum brought to lowest terms to see whether it really leaves it, so a sum
// leaves the bound on the very term where a sum kept in lowest terms does.
class DistributionSum {
 public:
  // Adds numerator / denominator (the denominator positive). A sum that
  // would leave the bound keeps the value it had.
  MathOutcome<void> add(const mpz_class& numerator, const mpz_class& denominator) {
    mpz_tdiv_qr(scale_.get_mpz_t(), spare_.get_mpz_t(), denominator_.get_mpz_t(), denominator.get_mpz_t());
    if (sgn(spare_) != 0) {
      // The common denominator grows to the least common multiple.
      mpz_gcd(spare_.get_mpz_t(), denominator_.get_mpz_t(), denominator.get_mpz_t());
      mpz_divexact(spare_.get_mpz_t(), denominator.get_mpz_t(), spare_.get_mpz_t());
      numerator_ *= spare_;
      denominator_ *= spare_;
      mpz_divexact(scale_.get_mpz_t(), denominator_.get_mpz_t(), denominator.get_mpz_t());
    }
    mpz_addmul(numerator_.get_mpz_t(), numerator.get_mpz_t(), scale_.get_mpz_t());
    if (distribution_part_fits(numerator_) && distribution_part_fits(denominator_)) return {};
    auto reduced = rational_check_bound(mpq_class(numerator_, denominator_));
    if (!reduced) {
      // `scale_` still takes the term's denominator to the common one.
      mpz_submul(numerator_.get_mpz_t(), numerator.get_mpz_t(), scale_.get_mpz_t());
      return std::unexpected(std::move(reduced.error()));
    }
    numerator_ = reduced->numerator();
    denominator_ = reduced->denominator();
    return {};
  }

  // The sum in lowest terms.
  MathOutcome<BoundedRational> value() const { return rational_check_bound(mpq_class(numerator_, denominator_)); }

 private:
  mpz_class numerator_ = 0;
  mpz_class denominator_ = 1;
  // Working values, reused from one term to the next.
  mpz_class scale_;
  mpz_class spare_;
};

// A member a value's row lists: a listed atom by its place in the list,
// written only with the row, or any other outcome as it was written.
using DistributionMember = std::variant<std::size_t, nlohmann::json>;

// A value's mass and the members it lists, with the length of their JSON
// text as one list, measured as each was kept.
struct DistributionValueRow {
  BoundedRational mass = rational_zero();
  std::vector<DistributionMember> members;
  std::size_t members_text_size = 2;
};

// What one scan of the space gathers.
struct DistributionScan {
  std::uint64_t scanned = 0;
  DistributionSum conditional_mass;
  DistributionSum first_sum;
  DistributionSum second_sum;
  std::map<BoundedRational, DistributionValueRow, DistributionValueOrder> values;
  bool exact = true;
  std::size_t member_bytes = 0;
  // Working values, reused from one outcome to the next so the scan does not
  // allocate for each product.
  BoundedRational weighted;
  BoundedRational squared;
  BoundedRational squared_weighted;
  mpz_class term_numerator;
  mpz_class term_denominator;
};

// Whether value, value² and value² · mass are surely within the bound:
// each part's limbs, counted whole, leave room for the product's. A value
// or mass too large to tell is multiplied out in lowest terms instead.
bool distribution_products_surely_fit(const BoundedRational& value, const BoundedRational& mass) {
  const auto bits = [](const mpz_class& part) { return mpz_size(part.get_mpz_t()) * GMP_NUMB_BITS; };
  return 2 * bits(value.numerator()) + bits(mass.numerator()) <= kRationalBitLimit &&
         2 * bits(value.denominator()) + bits(mass.denominator()) <= kRationalBitLimit;
}

// The outcome's mass and its terms of the moments, value · mass and
// value² · mass, added to their sums in that order, each product checked
// within the bound as a product in lowest terms would be: a stopped scan
// has the mass examined up to the sum that left the bound.
MathOutcome<void> distribution_add_moments(DistributionScan& scan, const BoundedRational& value,
                                           const BoundedRational& mass) {
  if (!distribution_products_surely_fit(value, mass)) {
    if (auto product = rational_multiply_into(scan.weighted, value, mass); !product) return product;
    if (auto product = rational_multiply_into(scan.squared, value, value); !product) return product;
    if (auto product = rational_multiply_into(scan.squared_weighted, scan.squared, mass); !product) return product;
    if (auto added = scan.conditional_mass.add(mass.numerator(), mass.denominator()); !added) return added;
    if (auto added = scan.first_sum.add(scan.weighted.numerator(), scan.weighted.denominator()); !added) {
      return added;
    }
    return scan.second_sum.add(scan.squared_weighted.numerator(), scan.squared_weighted.denominator());
  }
  if (auto added = scan.conditional_mass.add(mass.numerator(), mass.denominator()); !added) return added;
  // A whole value leaves the mass's denominator as the terms'.
  const bool whole = value.denominator() == 1;
  mpz_class& numerator = scan.term_numerator;
  mpz_class& denominator = scan.term_denominator;
  mpz_mul(numerator.get_mpz_t(), value.numerator().get_mpz_t(), mass.numerator().get_mpz_t());
  if (!whole) mpz_mul(denominator.get_mpz_t(), value.denominator().get_mpz_t(), mass.denominator().get_mpz_t());
  if (auto added = scan.first_sum.add(numerator, whole ? mass.denominator() : denominator); !added) return added;
  mpz_mul(numerator.get_mpz_t(), numerator.get_mpz_t(), value.numerator().get_mpz_t());
  if (!whole) mpz_mul(denominator.get_mpz_t(), denominator.get_mpz_t(), value.denominator().get_mpz_t());
  return scan.second_sum.add(numerator, whole ? mass.denominator() : denominator);
}

// A value the variable takes where the condition holds, with the outcome's
// mass, added to the moments and to its row of values; the row, for a
// member to be kept in, or null once the values are past their limit.
template <typename Value>
MathOutcome<DistributionValueRow*> distribution_record_value(DistributionScan& scan, Value&& value,
                                                             const BoundedRational& mass) {
  if (auto added = distribution_add_moments(scan, value, mass); !added) {
    return std::unexpected(std::move(added.error()));
  }
  if (!scan.exact) return nullptr;
  // Values often come in increasing order: a value past the greatest so far
  // has its place at the end, found with one comparison; any other's place
  // is found once, for the look-up and the insertion both.
  auto found = scan.values.end();
  if (!scan.values.empty() && rational_compare(std::prev(found)->first, value) >= 0) {
    found = scan.values.lower_bound(value);
  }
  if (found == scan.values.end() || rational_compare(found->first, value) != 0) {
    if (scan.values.size() >= kProbabilityDistributionValueLimit) {
      scan.values.clear();
      scan.exact = false;
      return nullptr;
    }
    // A value met first takes the outcome's mass as it is, the sum of it
    // alone.
    found = scan.values.emplace_hint(found, std::forward<Value>(value), DistributionValueRow{mass, {}});
  } else if (auto added = rational_add_into(found->second.mass, found->second.mass, mass); !added) {
    return std::unexpected(std::move(added.error()));
  }
  return &found->second;
}

// Whether a member whose text is `size` bytes is to be kept among the row's
// members, its text then counted in the row's and the scan's measures; the
// caller puts it in.
bool distribution_member_fits(DistributionScan& scan, DistributionValueRow& row, std::size_t size) {
  if (row.members.size() >= kProbabilityDistributionMembersPerValue) return false;
  // A member kept takes its text and one byte more.
  const std::size_t room = kProbabilityDistributionMemberByteLimit - scan.member_bytes;
  if (size >= room) return false;
  const std::size_t bytes = size + 1;
  scan.member_bytes += bytes;
  // Its text and, after the first, the comma before it.
  row.members_text_size += row.members.empty() ? bytes - 1 : bytes;
  return true;
}

// The same for a written outcome, measured only as far as what is left.
bool distribution_outcome_fits(DistributionScan& scan, DistributionValueRow& row, const nlohmann::json& outcome) {
  if (row.members.size() >= kProbabilityDistributionMembersPerValue) return false;
  const std::size_t room = kProbabilityDistributionMemberByteLimit - scan.member_bytes;
  if (room == 0) return false;
  return distribution_member_fits(scan, row, json_value_text_size_up_to(outcome, room - 1));
}

// The written outcome of a listed atom, {"id": ..., "kind": "atom"}, as the
// model writes it.
void distribution_write_atom_outcome(std::string_view id, JsonTextWriter& writer) {
  static const std::size_t id_key_size = json_string_size("id");
  static const std::size_t kind_key_size = json_string_size("kind");
  writer.open('{');
  writer.key("id", id_key_size);
  writer.string(id);
  writer.key("kind", kind_key_size);
  writer.raw(R"("atom")");
  writer.close('}');
}

// Measured once with an empty id: an outcome's text is that with the id's
// own text in place of the empty one.
std::size_t distribution_atom_outcome_text_size(std::string_view id) {
  static const std::size_t around_id = [] {
    JsonTextWriter writer(JsonTextWriter::Output::SizeOnly);
    distribution_write_atom_outcome("", writer);
    return writer.size() - json_string_size("");
  }();
  return around_id + json_string_size(id);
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
  if (*row != nullptr && distribution_outcome_fits(scan, **row, outcome)) (*row)->members.emplace_back(outcome);
  return {};
}

// The same step on the listed atom at `rank`, with the same charges: its
// value and the condition read by its place where they can be, its written
// outcome made only when something must read it; a member kept is kept by
// its place.
MathOutcome<void> probability_distribution_atom_step(const ProbabilityModel& model, const VariableExpr& definition,
                                                     const EventExpr& condition, DistributionScan& scan,
                                                     std::size_t rank, const BoundedRational& mass,
                                                     ComputationBudget& budget) {
  ++scan.scanned;
  const std::string& id = std::get<space::Atoms>(model.specification->space).outcomes[rank].id;
  std::optional<nlohmann::json> written;
  const auto outcome = [&]() -> const nlohmann::json& {
    if (!written) written = probability_atom_outcome(id);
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
  if (*row != nullptr && distribution_member_fits(scan, **row, distribution_atom_outcome_text_size(id))) {
    (*row)->members.emplace_back(rank);
  }
  return {};
}

nlohmann::json distribution_partial_answer(const DistributionScan& scan, const BoundedRational& examined,
                                           const MathError& stop) {
  return json_object_of("diagnostic", json_object_of("code", stop.code, "message", stop.message),
                        "distributionStatus", "unavailable", "examinedMass", wire_write_rational_value(examined),
                        "kind", "distribution", "momentsStatus", "unavailable", "scanned", scan.scanned, "status",
                        "partial");
}

// The row of a value as the answer lists it, with its members in key
// order; a measuring writer takes the members' length the scan kept.
void distribution_write_row(const ProbabilityModel& model, const BoundedRational& value,
                            const BoundedRational& probability, const DistributionValueRow& row,
                            JsonTextWriter& writer) {
  static const std::size_t members_key_size = json_string_size("members");
  static const std::size_t extent_key_size = json_string_size("membersExtent");
  static const std::size_t probability_key_size = json_string_size("probability");
  static const std::size_t value_key_size = json_string_size("value");
  writer.open('{');
  writer.key("members", members_key_size);
  if (writer.measures_only()) {
    writer.raw_length(row.members_text_size);
  } else {
    const auto& atoms = std::get_if<space::Atoms>(&model.specification->space);
    writer.open('[');
    for (const DistributionMember& member : row.members) {
      writer.comma_if_needed();
      if (const std::size_t* rank = std::get_if<std::size_t>(&member)) {
        distribution_write_atom_outcome(atoms->outcomes[*rank].id, writer);
      } else {
        JsonCodec<nlohmann::json>::write_text(std::get<nlohmann::json>(member), writer);
      }
    }
    writer.close(']');
  }
  writer.key("membersExtent", extent_key_size);
  writer.raw(R"("prefix")");
  writer.key("probability", probability_key_size);
  JsonCodec<BoundedRational>::write_text(probability, writer);
  writer.key("value", value_key_size);
  JsonCodec<BoundedRational>::write_text(value, writer);
  writer.close('}');
}

// The same row as a value.
nlohmann::json distribution_row_value(const ProbabilityModel& model, const BoundedRational& value,
                                      const BoundedRational& probability, DistributionValueRow& row) {
  nlohmann::json members = nlohmann::json::array();
  members.get_ref<nlohmann::json::array_t&>().reserve(row.members.size());
  for (DistributionMember& member : row.members) {
    if (const std::size_t* rank = std::get_if<std::size_t>(&member)) {
      members.push_back(probability_atom_outcome(std::get<space::Atoms>(model.specification->space).outcomes[*rank].id));
    } else {
      members.push_back(std::move(std::get<nlohmann::json>(member)));
    }
  }
  return json_object_of("members", std::move(members), "membersExtent", "prefix", "probability",
                        wire_write_rational_value(probability), "value", wire_write_rational_value(value));
}

// The answer of both doors; `listed`, when given, takes the listed rows,
// and the answer then carries its rows as their written text.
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
  if (!walked) {
    // The mass examined is a sum that stayed within the bound.
    auto examined = scan.conditional_mass.value();
    if (!examined) return std::unexpected(examined.error());
    return distribution_partial_answer(scan, *examined, walked.error());
  }

  auto first_sum = scan.first_sum.value();
  if (!first_sum) return std::unexpected(first_sum.error());
  auto second_sum = scan.second_sum.value();
  if (!second_sum) return std::unexpected(second_sum.error());
  auto expectation = rational_divide(*first_sum, denominator);
  if (!expectation) return std::unexpected(expectation.error());
  auto second_moment = rational_divide(*second_sum, denominator);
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
  // The rows as values, or, for the listing, as one text written row by
  // row, each row's text made apart first to see whether it fits the page.
  nlohmann::json rows = nlohmann::json::array();
  std::string rows_text = "[";
  std::size_t row_count = 0;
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
  BoundedRational divided;
  const bool whole_condition = rational_is_one(denominator);
  while (row_count < page->count && row != scan.values.end()) {
    // Over a condition of probability one, a value's probability is its mass.
    if (!whole_condition) {
      if (auto made = rational_divide_into(divided, row->second.mass, denominator); !made) {
        return std::unexpected(made.error());
      }
    }
    BoundedRational& probability = whole_condition ? row->second.mass : divided;
    JsonTextWriter writer(listed != nullptr ? JsonTextWriter::Output::SortedText : JsonTextWriter::Output::SizeOnly);
    distribution_write_row(model, row->first, probability, row->second, writer);
    row_bytes += writer.size();
    if (row_bytes > kProbabilityPageByteLimit) break;
    ++row_count;
    if (listed == nullptr) {
      rows.push_back(distribution_row_value(model, row->first, probability, row->second));
      ++row;
      continue;
    }
    if (row_count > 1) rows_text += ',';
    rows_text += std::move(writer).take();
    // The scan's values are not read again: each listed one is moved out.
    ProbabilityDistributionRow& made = listed->emplace_back();
    made.probability = std::move(probability);
    auto value = scan.values.extract(row++);
    made.value = std::move(value.key());
  }
  rows_text += ']';
  // Past the end, the offset reached is the end itself.
  const std::size_t reached = offset + row_count;
  const bool exhausted = reached >= value_count;
  nlohmann::json next_cursor =
      exhausted ? nlohmann::json(nullptr)
                : json_object_of("offset", mpz_class(page->offset + static_cast<unsigned long>(row_count)).get_str());
  return json_object_of("distributionStatus", scan.exact ? "exact" : "limitExceeded", "exhausted", exhausted,
                        "expectation", wire_write_rational_value(*expectation), "kind", "distribution",
                        "momentsStatus", "exact", "nextCursor", std::move(next_cursor), "rows",
                        listed != nullptr ? prepared_json_text(rows_text) : std::move(rows), "secondMoment",
                        wire_write_rational_value(*second_moment), "status", "exact", "valueCount",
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
