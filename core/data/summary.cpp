/*
 * Turns the numeric cells of one column into a JSON summary of exact rationals. The column is
 * resolved first, its cells are then gathered as pointers into the rows under the missing-value
 * policy, and the gathered values are charged to the budget, sorted and summarised. Quartiles,
 * extremes and the box plot are all read from that one sorted vector, so the sort has to come
 * before them. The rows must stay alive and unmoved until the summary is built. A failure travels
 * up as std::unexpected and ends the computation at that step.
 */
#include "core/data/summary.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data/cell_keys.h"
#include "core/data/data_json.h"
#include "core/data/exact_number.h"
#include "core/data/specification.h"
#include "core/json/member.h"

namespace kelvra::core::data {
namespace {

// A statistic that does not exist, such as the mean of no values, becomes JSON null, so its member
// is still present in the summary.
nlohmann::json summary_rational_or_null(const std::optional<DataRational>& value) {
  return value ? wire_write_data_rational_value(*value) : nlohmann::json();
}

// Values ascending, equal values by row id.
bool numeric_value_less(const NumericValue& a, const NumericValue& b) {
  const int order = cmp(a.value->value, b.value->value);
  if (order != 0) return order < 0;
  // The tie-break fixes which rows the quantile evidence names when equal values meet at a
  // position.
  return a.row->id < b.row->id;
}

// The sums a summary needs, over one common denominator L of the values:
// each value a/b is N/L with N = a·(L/b), so the sum is ΣN/L and the squared
// deviations from the mean n⁻¹ΣN/L sum to (n·ΣN² − (ΣN)²)/(n·L²), found
// with products and sums of integers where the fold value by value reduces
// a fraction at every step. Exact either way: the reduced results are the
// same numbers.
struct CommonDenominatorSums {
  // Starts at 1, so an empty sum reads 0/1. It changes only by taking a least common multiple, so
  // it stays positive.
  mpz_class denominator = 1;  // L
  mpz_class sum;              // ΣN
  mpz_class absolute_sum;     // Σ|N|
  mpz_class square_sum;       // ΣN²
  mpz_class largest;          // max |N|

  // Whether no step of the fold value by value passes the arithmetic bound,
  // so it cannot fail where these sums succeed. Each step's value is a
  // fraction whose reduced parts are at most these unreduced ones: a
  // running sum ΣN/L, at most Σ|N| over L; a deviation (nN − ΣN)/(nL), at
  // most n·max|N| + |ΣN| over nL; its square, the squares of those; a
  // running sum of squares, at most n·(n·ΣN² − (ΣN)²) over (nL)².
  bool fold_fits(std::size_t n) const {
    const mpz_class count = static_cast<unsigned long>(n);
    const mpz_class deviation_bound = count * largest + abs(sum);
    const mpz_class deviation_denominator = count * denominator;
    // Squaring can double the number of bits, so both parts of a deviation are held to half the
    // limit. That also covers (nL)², the denominator of the running sum of squares, which
    // therefore has no test of its own below.
    const std::size_t square_root_limit = kDataArithmeticBitLimit / 2;
    return data_integer_fits(denominator, kDataArithmeticBitLimit) &&
           data_integer_fits(absolute_sum, kDataArithmeticBitLimit) &&
           data_integer_fits(deviation_bound, square_root_limit) &&
           data_integer_fits(deviation_denominator, square_root_limit) &&
           data_integer_fits(mpz_class(count * squares_numerator(n)), kDataArithmeticBitLimit);
  }

  // n·ΣN² − (ΣN)².
  mpz_class squares_numerator(std::size_t n) const {
    // n must be the number of values summed. The result is then never negative, and it is zero
    // when all values are equal. For N = 1 and 2 it is 2·5 − 3² = 1.
    return mpz_class(static_cast<unsigned long>(n)) * square_sum - sum * sum;
  }

  DataRational sum_value() const {
    mpq_class value(sum, denominator);
    // Building an mpq_class from two integers does not reduce it, and GMP's rational functions
    // expect the reduced form.
    value.canonicalize();
    return DataRational{std::move(value)};
  }

  DataRational squares_value(std::size_t n) const {
    // For the values 1 and 2 with L = 1 this is 1/(2·1²) = 1/2, the sum of the squared deviations
    // (1/2)² + (1/2)².
    mpq_class value(squares_numerator(n), mpz_class(static_cast<unsigned long>(n)) * denominator * denominator);
    value.canonicalize();
    return DataRational{std::move(value)};
  }
};

// The sums of the values; none when their common denominator passes the
// arithmetic bound.
std::optional<CommonDenominatorSums> common_denominator_sums(const std::vector<NumericValue>& values) {
  // With 1/2 and then −1/3: the first value gives L = 2 and N = 1. The second widens L to 6, which
  // turns the sums into ΣN = 3, Σ|N| = 3, ΣN² = 9, and adds N = −2. The end is ΣN = 1, Σ|N| = 5,
  // ΣN² = 13, max |N| = 3, so the sum is 1/6.
  CommonDenominatorSums sums;
  mpz_class widened;
  mpz_class factor;
  mpz_class scaled;
  for (const NumericValue& entry : values) {
    const mpq_class& value = entry.value->value;
    // Zero means that L is not yet a multiple of this denominator. Otherwise the sums can take the
    // value as they are.
    if (mpz_divisible_p(sums.denominator.get_mpz_t(), value.get_den_mpz_t()) == 0) {
      mpz_lcm(widened.get_mpz_t(), sums.denominator.get_mpz_t(), value.get_den_mpz_t());
      // Only L is bounded here, the sums are left to fold_fits. An empty result is no error: the
      // caller then folds value by value.
      if (!data_integer_fits(widened, kDataArithmeticBitLimit)) return std::nullopt;
      mpz_divexact(factor.get_mpz_t(), widened.get_mpz_t(), sums.denominator.get_mpz_t());
      // The sums so far count in units of 1/L. A finer unit multiplies the plain ones by the
      // factor and the squares by its square; leaving one out would mix two units.
      sums.sum *= factor;
      sums.absolute_sum *= factor;
      sums.largest *= factor;
      sums.square_sum *= factor * factor;
      // The old L lands in the scratch integer, where the next widening overwrites it.
      std::swap(sums.denominator, widened);
    }
    // mpz_divexact is correct only when the division leaves no remainder. L is a multiple of the
    // denominator by now, so it leaves none.
    mpz_divexact(scaled.get_mpz_t(), sums.denominator.get_mpz_t(), value.get_den_mpz_t());
    scaled *= value.get_num();
    sums.sum += scaled;
    mpz_addmul(sums.square_sum.get_mpz_t(), scaled.get_mpz_t(), scaled.get_mpz_t());
    if (sgn(scaled) < 0) {
      // Subtracting a negative N adds its magnitude.
      sums.absolute_sum -= scaled;
    } else {
      sums.absolute_sum += scaled;
    }
    if (mpz_cmpabs(scaled.get_mpz_t(), sums.largest.get_mpz_t()) > 0) sums.largest = abs(scaled);
  }
  return sums;
}

// The box plot of sorted values between fences made from the quartiles.
MathOutcome<nlohmann::json> summary_box_plot(const std::vector<NumericValue>& sorted, const DataRational& q1,
                                             const DataRational& q3) {
  // The fences lie 3/2 of the interquartile range outside the quartiles. Multiplying by 3 and then
  // dividing by 2 stays in exact arithmetic, and each step can fail on its own. With q1 = 2 and q3
  // = 4 the range is 2, the step 3, and the fences are −1 and 7.
  auto iqr = data_subtract(q3, q1);
  if (!iqr) return std::unexpected(std::move(iqr.error()));
  auto tripled = data_multiply(*iqr, rational_from_i64(3));
  if (!tripled) return std::unexpected(std::move(tripled.error()));
  auto step = data_divide(*tripled, rational_from_i64(2));
  if (!step) return std::unexpected(std::move(step.error()));
  auto lower = data_subtract(q1, *step);
  if (!lower) return std::unexpected(std::move(lower.error()));
  auto upper = data_add(q3, *step);
  if (!upper) return std::unexpected(std::move(upper.error()));

  // The values are sorted, so those below the lower fence come first and
  // those above the upper one last (the fences are in order: the step is
  // not negative); a search finds both ends of the values inside.
  const auto inside_from = std::partition_point(
      sorted.begin(), sorted.end(), [&](const NumericValue& entry) { return entry.value->value < lower->value; });
  // The search starts where the inside begins. "Not above" here and "below" in the first search
  // keep a value equal to a fence inside.
  const auto above_from = std::partition_point(
      inside_from, sorted.end(), [&](const NumericValue& entry) { return entry.value->value <= upper->value; });
  // The whiskers are the outermost values inside the fences, not the fences themselves. The test
  // also guards std::prev, which needs a value before above_from.
  const DataRational* lower_whisker = inside_from != above_from ? inside_from->value : nullptr;
  const DataRational* upper_whisker = inside_from != above_from ? std::prev(above_from)->value : nullptr;
  nlohmann::json outliers = nlohmann::json::array();
  const auto list_outlier = [&](const NumericValue& entry) {
    if (outliers.size() < kBoxPlotOutlierLimit) {
      outliers.push_back(json_object_of("rowId", entry.row->id, "value", wire_write_data_rational_value(*entry.value)));
    }
  };
  // Low outliers are listed before high ones, so the limit cuts from the high end. The count comes
  // from the distances between iterators and does not depend on the limit.
  std::for_each(sorted.begin(), inside_from, list_outlier);
  std::for_each(above_from, sorted.end(), list_outlier);
  const std::size_t outlier_count =
      static_cast<std::size_t>((inside_from - sorted.begin()) + (sorted.end() - above_from));
  const auto whisker = [](const DataRational* value) {
    return value != nullptr ? wire_write_data_rational_value(*value) : nlohmann::json();
  };
  return json_object_of("lowerFence", wire_write_data_rational_value(*lower), "upperFence",
                        wire_write_data_rational_value(*upper), "lowerWhisker", whisker(lower_whisker),
                        "upperWhisker", whisker(upper_whisker), "outliers", std::move(outliers), "outlierCount",
                        outlier_count);
}

}  // namespace

namespace {

// The shared body of both data_numeric_values overloads, which differ only in the cell_at they
// pass. The kind of the column is checked before any cell is read. Invalid cells are reported
// ahead of missing ones, so a column with both fails with invalid_cell even when missing values
// are excluded.
template <typename CellAt>
MathOutcome<NumericValues> numeric_values_of(const std::vector<const Row*>& rows, CellAt&& cell_at,
                                             const Column& column, const nlohmann::json& base_counts,
                                             bool exclude_missing, ComputationBudget& budget) {
  if (column.kind != ColumnKind::Numeric) {
    return std::unexpected(math_error_with_code("numeric_column_required", "Choose a numeric column."));
  }
  NumericValues result;
  result.values.reserve(rows.size());
  auto tally = data_tally_cells(rows, cell_at, budget, [&](const Row& row, const CellValue& value) {
    const auto* number = std::get_if<cell_value::Numeric>(&value);
    // Pointers into the row and its cell are kept, not copies of the number.
    if (number != nullptr) result.values.push_back(NumericValue{&row, &number->value});
    return number != nullptr;
  });
  if (!tally) return std::unexpected(std::move(tally.error()));
  const auto [missing, invalid] = *tally;
  if (invalid > 0) {
    return std::unexpected(math_error_with_code(
        "invalid_cell",
        "Correct or explicitly exclude " + std::to_string(invalid) + " invalid values in " + column.name + "."));
  }
  if (missing > 0 && !exclude_missing) {
    return std::unexpected(math_error_with_code(
        "missing_policy_required", column.name + " has " + std::to_string(missing) +
                                       " missing values. Choose whether this analysis excludes them."));
  }
  // The three members are set after the base counts are taken over, so they replace base members
  // of the same names. `invalid` is always 0 here, since a larger number has already returned.
  result.counts = base_counts;
  (*result.counts)["contributing"] = result.values.size();
  (*result.counts)["missing"] = missing;
  (*result.counts)["invalid"] = invalid;
  return result;
}

}  // namespace

MathOutcome<NumericValues> data_numeric_values(const std::vector<const Row*>& rows, const Column& column,
                                               const nlohmann::json& base_counts, bool exclude_missing,
                                               ComputationBudget& budget) {
  return numeric_values_of(rows, data_column_cells_in_order(rows, column.id), column, base_counts, exclude_missing,
                           budget);
}

MathOutcome<NumericValues> data_numeric_values(const std::vector<const Row*>& rows,
                                               std::span<const CellValue* const> cells, const Column& column,
                                               const nlohmann::json& base_counts, bool exclude_missing,
                                               ComputationBudget& budget) {
  // The index goes straight into the span, so `cells` must be in step with `rows` and at least as
  // long.
  return numeric_values_of(
      rows, [&](std::size_t index) { return cells[index]; }, column, base_counts, exclude_missing, budget);
}

// Splits the position (n − 1)·numerator/denominator into a whole index i and a remainder, then
// moves from the value at i towards the next by the share w. For 1, 2, 3, 4 and 1/4 the position
// is 3/4: i = 0, j = 1, w = 3/4, and the value is 1 + 3/4·(2 − 1) = 7/4.
MathOutcome<Quantile> data_quantile(const std::vector<NumericValue>& sorted, std::uint64_t numerator,
                                    std::uint64_t denominator) {
  // Returning here also keeps size() − 1 below from wrapping round.
  if (sorted.empty()) return Quantile{};
  // The product is formed as an mpz_class, so it cannot overflow.
  const mpz_class position = mpz_class(static_cast<unsigned long>(numerator)) * (sorted.size() - 1);
  const mpz_class below = position / static_cast<unsigned long>(denominator);
  const mpz_class remainder = position % static_cast<unsigned long>(denominator);
  const std::size_t i = below.get_ui();
  // A whole position uses one value, and j = i keeps the fraction 1 from reaching past the end.
  // With a remainder the position is below n − 1, so i + 1 is still a valid index.
  const std::size_t j = remainder == 0 ? i : i + 1;
  mpq_class weight(remainder, static_cast<unsigned long>(denominator));
  weight.canonicalize();
  const DataRational w{weight};
  const DataRational rest{mpq_class(1) - weight};

  DataRational value = *sorted[i].value;
  // On a whole position no arithmetic is done, so none can fail at the bound.
  if (remainder != 0) {
    auto gap = data_subtract(*sorted[j].value, *sorted[i].value);
    if (!gap) return std::unexpected(std::move(gap.error()));
    auto share = data_multiply(w, *gap);
    if (!share) return std::unexpected(std::move(share.error()));
    auto sum = data_add(*sorted[i].value, *share);
    if (!sum) return std::unexpected(std::move(sum.error()));
    value = std::move(*sum);
  }
  // Positions, row ids and weights run in parallel: 1 − w belongs to i and w to j. On a whole
  // position the same row appears twice, with weights 1 and 0.
  nlohmann::json evidence = json_object_of(
      "positions", nlohmann::json::array({i, j}), "rowIds", nlohmann::json::array({sorted[i].row->id, sorted[j].row->id}),
      "weights", nlohmann::json::array({wire_write_data_rational_value(rest), wire_write_data_rational_value(w)}),
      "convention", kQuantileConvention);
  return Quantile{std::move(value), std::move(evidence)};
}

MathOutcome<nlohmann::json> data_summary_statistics(std::vector<NumericValue> values, const nlohmann::json& counts,
                                                    std::string_view unit_label, ComputationBudget& budget) {
  const std::size_t n = values.size();
  // The sort is charged before it runs, so an exhausted budget stops the work ahead of it.
  if (auto charged = count_data_operations(budget, data_sort_operations(n)); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  {
    // Each value is paired with a double computed once, so that most comparisons need not touch
    // the exact fractions.
    struct Hinted {
      double hint;
      NumericValue value;
    };
    std::vector<Hinted> hinted;
    hinted.reserve(values.size());
    for (const NumericValue& entry : values) hinted.push_back({data_order_hint(entry.value->value), entry});
    std::stable_sort(hinted.begin(), hinted.end(), [](const Hinted& a, const Hinted& b) {
      // Only hints that compare as equal go on to the exact comparison and the row id. The order
      // is right as long as differing hints never contradict the exact values.
      if (const int order = data_compare_order_hints(a.hint, b.hint); order != 0) return order < 0;
      return numeric_value_less(a.value, b.value);
    });
    for (std::size_t at = 0; at < hinted.size(); ++at) values[at] = hinted[at].value;
  }

  // The sum and the squared deviations are folded value by value, each
  // step bounded, unless the common-denominator sums show that no step can
  // pass the bound: then they give the same values, and only the charges
  // are made one by one.
  const std::optional<CommonDenominatorSums> common = common_denominator_sums(values);
  // False both when no common denominator fitted and when a step of the fold might pass the bound.
  const bool summed = common && common->fold_fits(n);
  DataRational sum = rational_from_i64(0);
  // Runs on through both loops, so the ticks of the second continue those of the first.
  std::uint64_t tick = 0;
  for (const NumericValue& entry : values) {
    if (auto charged = count_data_operations_at_tick(budget, 1, ++tick); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    // Skipping comes after the charge, so the budget spent does not depend on which way the sums
    // are found.
    if (summed) continue;
    if (auto added = data_add_into(sum, sum, *entry.value); !added) return std::unexpected(std::move(added.error()));
  }
  if (summed) sum = common->sum_value();

  // These stay empty for no values, and the sample variance also for a single one; the summary
  // shows them as null.
  std::optional<DataRational> mean;
  std::optional<DataRational> variance_n;
  std::optional<DataRational> variance_sample;
  if (n > 0) {
    const DataRational count = rational_from_i64(static_cast<std::int64_t>(n));
    auto divided = data_divide(sum, count);
    if (!divided) return std::unexpected(std::move(divided.error()));
    mean = std::move(*divided);
    DataRational squares = rational_from_i64(0);
    DataRational deviation;
    DataRational squared;
    for (const NumericValue& entry : values) {
      // Three operations for the subtraction, the multiplication and the addition below.
      if (auto charged = count_data_operations_at_tick(budget, 3, ++tick); !charged) {
        return std::unexpected(std::move(charged.error()));
      }
      if (summed) continue;
      if (auto step = data_subtract_into(deviation, *entry.value, *mean); !step) {
        return std::unexpected(std::move(step.error()));
      }
      if (auto step = data_multiply_into(squared, deviation, deviation); !step) {
        return std::unexpected(std::move(step.error()));
      }
      if (auto step = data_add_into(squares, squares, squared); !step) return std::unexpected(std::move(step.error()));
    }
    if (summed) squares = common->squares_value(n);
    auto population = data_divide(squares, count);
    if (!population) return std::unexpected(std::move(population.error()));
    variance_n = std::move(*population);
    // The sample variance divides by n − 1, which would be zero for one value.
    if (n >= 2) {
      auto sample = data_divide(squares, rational_from_i64(static_cast<std::int64_t>(n - 1)));
      if (!sample) return std::unexpected(std::move(sample.error()));
      variance_sample = std::move(*sample);
    }
  }

  auto q1 = data_quantile(values, 1, 4);
  if (!q1) return std::unexpected(std::move(q1.error()));
  auto median = data_quantile(values, 1, 2);
  if (!median) return std::unexpected(std::move(median.error()));
  auto q3 = data_quantile(values, 3, 4);
  if (!q3) return std::unexpected(std::move(q3.error()));

  std::optional<DataRational> iqr;
  nlohmann::json box_plot;
  // Both quartiles exist or neither does. Without them the box plot stays null.
  if (q1->value && q3->value) {
    auto difference = data_subtract(*q3->value, *q1->value);
    if (!difference) return std::unexpected(std::move(difference.error()));
    iqr = std::move(*difference);
    auto plot = summary_box_plot(values, *q1->value, *q3->value);
    if (!plot) return std::unexpected(std::move(plot.error()));
    box_plot = std::move(*plot);
  }

  std::optional<DataRational> minimum;
  std::optional<DataRational> maximum;
  std::optional<DataRational> range;
  if (n > 0) {
    // The values are sorted, so the extremes are the two ends.
    minimum = *values.front().value;
    maximum = *values.back().value;
    auto difference = data_subtract(*maximum, *minimum);
    if (!difference) return std::unexpected(std::move(difference.error()));
    range = std::move(*difference);
  }

  // A variance of 1/4 gives the exact root 1/2, while one of 1/2 has no rational root and is
  // written by its radicand.
  const auto root_or_null = [](const std::optional<DataRational>& variance) {
    return variance ? wire_write_data_square_root_value(data_square_root(*variance)) : nlohmann::json();
  };
  nlohmann::json summary = json_object_of(
      "counts", counts, "n", n, "sum", wire_write_data_rational_value(sum), "mean", summary_rational_or_null(mean),
      "minimum", summary_rational_or_null(minimum), "maximum", summary_rational_or_null(maximum), "range",
      summary_rational_or_null(range), "q1", summary_rational_or_null(q1->value), "median",
      summary_rational_or_null(median->value), "q3", summary_rational_or_null(q3->value), "iqr",
      summary_rational_or_null(iqr));
  summary["varianceN"] = summary_rational_or_null(variance_n);
  summary["varianceSample"] = summary_rational_or_null(variance_sample);
  summary["standardDeviationN"] = root_or_null(variance_n);
  summary["standardDeviationSample"] = root_or_null(variance_sample);
  // Moves the evidence out of the quantiles, so this must remain their last use. For no values
  // each piece is null.
  summary["quantileEvidence"] = json_object_of("q1", std::move(*q1->evidence), "median", std::move(*median->evidence),
                                               "q3", std::move(*q3->evidence));
  summary["boxPlot"] = std::move(box_plot);
  summary["unitLabel"] = unit_label;
  // An empty label stays empty instead of becoming "()²".
  summary["varianceUnit"] = unit_label.empty() ? std::string() : "(" + std::string(unit_label) + ")²";
  summary["convention"] = kQuantileConvention;
  return summary;
}

MathOutcome<nlohmann::json> data_summary(const DataAnalysisInput& input) {
  auto column = data_argument_column(input, "columnId");
  if (!column) return std::unexpected(std::move(column.error()));
  auto values = data_numeric_values(input.included_rows, **column, input.filter_counts,
                                    data_excludes_missing(input.recipe), input.budget);
  if (!values) return std::unexpected(std::move(values.error()));
  // Only the vector is moved from; the counts are a separate member and remain valid for the same
  // call.
  return data_summary_statistics(std::move(values->values), values->counts, (*column)->unit_label, input.budget);
}

}  // namespace kelvra::core::data
