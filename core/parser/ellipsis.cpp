/*
 * Replaces each ellipsis mark in a list of terms by the terms it stands for.
 * scalar_expand_ellipsis walks the list once and, at a mark, offers the finished output before it
 * and the raw entries after it to pattern_reading, which compares shapes and numbers, and then to
 * arithmetic_reading, which compares exact values. A reading that does not apply hands over to the
 * next; an error ends the whole expansion.
 */
#include "core/parser/ellipsis.h"

#include <string>

#include "core/latex.h"
#include "core/rewrite.h"
#include "core/weigh.h"

namespace kelvra::core {
namespace {

MathError count_error() {
  return math_error_with_code("ellipsis_count",
                              "The terms before the ellipsis do not change, so it does not say how many there are.");
}

MathError step_error() {
  return math_error_with_code("ellipsis_step",
                              "The terms before the ellipsis do not show how they go on to the one after it.");
}

MathError limit_error() { return math_error_with_code("ellipsis_limit", "An ellipsis is read for at most 10 000 terms."); }

// A term split into its sign, its shape and the rationals in it. Terms that agree in sign, shape
// and count of rationals differ only in their numbers, so one can be stepped to the next position
// by position.
struct Pattern {
  bool negative = false;
  std::string shape;
  std::vector<BoundedRational> numbers;

  bool same_pattern(const Pattern& other) const {
    return negative == other.negative && shape == other.shape && numbers.size() == other.numbers.size();
  }
};

Pattern pattern_of(const EllipsisEntry& entry) {
  Pattern pattern;
  pattern.negative = entry.negative;
  pattern.shape = expr_shape_text(*entry.term, pattern.numbers);
  return pattern;
}

// The outcome of one reading: made terms, not applicable, or an error.
struct Reading {
  std::optional<std::vector<EllipsisEntry>> made;
  std::optional<MathError> error;
};

// Tries periods of 1, 2 and 3 terms, shortest first, comparing the last two periods before the
// mark with the one after it. For 1 − 2 + 3 − 4 + … + 9 − 10, period 1 fails on the signs; period
// 2 sees (1, 2), (3, 4) and (9, 10), steps both numbers by 2 and makes 5, −6, 7, −8.
Reading pattern_reading(const std::vector<EllipsisEntry>& before, const std::vector<EllipsisEntry>& after) {
  const std::size_t length = before.size();
  for (std::size_t p = 1; p <= kEllipsisMaxPeriod; ++p) {
    if (length < 2 * p || after.size() < p) continue;
    std::vector<Pattern> first;
    std::vector<Pattern> last;
    std::vector<Pattern> next;
    bool applies = true;
    for (std::size_t k = 0; k < p && applies; ++k) {
      // A second mark where the next period should stand is no term to read.
      if (after[k].is_mark()) {
        applies = false;
        break;
      }
      first.push_back(pattern_of(before[length - 2 * p + k]));
      last.push_back(pattern_of(before[length - p + k]));
      next.push_back(pattern_of(after[k]));
      applies = first[k].same_pattern(last[k]) && last[k].same_pattern(next[k]);
    }
    if (!applies) continue;

    std::vector<std::vector<BoundedRational>> steps(p);
    bool all_zero = true;
    for (std::size_t k = 0; k < p; ++k) {
      for (std::size_t j = 0; j < last[k].numbers.size(); ++j) {
        auto step = rational_subtract(last[k].numbers[j], first[k].numbers[j]);
        if (!step) return {std::nullopt, step.error()};
        if (*step != rational_zero()) all_zero = false;
        steps[k].push_back(std::move(*step));
      }
    }
    // One moving number is enough. With none, as in 1 + 1 + … + 1, no count can be told, and the
    // error also keeps arithmetic_reading from being tried.
    if (all_zero) return {std::nullopt, count_error()};

    std::vector<std::vector<BoundedRational>> current(p);
    for (std::size_t k = 0; k < p; ++k) current[k] = last[k].numbers;
    std::vector<EllipsisEntry> made;
    bool reached = false;
    // All numbers of the period advance together until the whole period equals the one after the
    // mark, which is not added here because the caller still appends it. A step that misses the
    // target, as 2, 4, …, 7 does, runs to the cap and the next period is tried.
    while (made.size() < kEllipsisMadeTermLimit) {
      bool equal = true;
      for (std::size_t k = 0; k < p; ++k) {
        for (std::size_t j = 0; j < current[k].size(); ++j) {
          auto sum = rational_add(current[k][j], steps[k][j]);
          if (!sum) return {std::nullopt, sum.error()};
          current[k][j] = std::move(*sum);
          if (current[k][j] != next[k].numbers[j]) equal = false;
        }
      }
      if (equal) {
        reached = true;
        break;
      }
      for (std::size_t k = 0; k < p; ++k) {
        const EllipsisEntry& model = before[length - p + k];
        made.push_back(EllipsisEntry{model.negative, expr_fill_numbers(*model.term, current[k])});
      }
    }
    if (reached) return {std::move(made), std::nullopt};
  }
  return {};
}

// Reads neighbours of different shape by value: 1/2 + 1 + … + 3 steps by 1/2, makes 3/2, 2 and
// 5/2, then meets 3. A term without an exact value, a zero step or an overshoot gives no reading
// rather than an error of its own.
Reading arithmetic_reading(const std::vector<EllipsisEntry>& before, const std::vector<EllipsisEntry>& after) {
  const std::size_t length = before.size();
  if (length < 2 || after.empty() || after.front().is_mark()) return {};
  if (before[length - 1].negative || after.front().negative) return {};
  auto a = evaluate_expr_exactly(*before[length - 2].term);
  auto b = evaluate_expr_exactly(*before[length - 1].term);
  auto c = evaluate_expr_exactly(*after.front().term);
  if (!a || !b || !c) return {};
  if (before[length - 2].negative) *a = rational_negate(*a);
  auto step = rational_subtract(*b, *a);
  if (!step) return {std::nullopt, step.error()};
  if (*step == rational_zero()) return {};
  const bool rising = !rational_is_negative(*step);
  BoundedRational current = *b;
  std::vector<EllipsisEntry> made;
  while (made.size() < kEllipsisMadeTermLimit) {
    auto next = rational_add(current, *step);
    if (!next) return {std::nullopt, next.error()};
    current = std::move(*next);
    if (current == *c) return {std::move(made), std::nullopt};
    if (rising ? current > *c : current < *c) return {};
    made.push_back(EllipsisEntry{false, make_rational(current)});
  }
  return {};
}

}  // namespace

Expr expr_fill_numbers(const Expr& term, const std::vector<BoundedRational>& numbers) {
  std::size_t next = 0;
  // Each rational visited takes the next number, so the rewrite must meet them in the order in
  // which expr_shape_text gathered them.
  return rewrite_expr_with_rule(term, [&](const Expr& node) -> std::optional<Expr> {
    if (!node.is<expr::Rational>() || next >= numbers.size()) return std::nullopt;
    return make_rational(numbers[next++]);
  });
}

MathOutcome<std::vector<EllipsisEntry>> scalar_expand_ellipsis(const std::vector<EllipsisEntry>& entries) {
  std::vector<EllipsisEntry> output;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].is_mark()) {
      output.push_back(entries[i]);
      if (output.size() > kEllipsisTermLimit) return std::unexpected(limit_error());
      continue;
    }
    const std::vector<EllipsisEntry> after(entries.begin() + static_cast<std::ptrdiff_t>(i) + 1, entries.end());
    // output holds no marks by now, so terms made for an earlier mark count as written ones for a
    // later mark.
    Reading reading = pattern_reading(output, after);
    if (reading.error) return std::unexpected(std::move(*reading.error));
    if (!reading.made) {
      reading = arithmetic_reading(output, after);
      if (reading.error) return std::unexpected(std::move(*reading.error));
    }
    if (!reading.made) return std::unexpected(step_error());
    for (auto& entry : *reading.made) output.push_back(std::move(entry));
    if (output.size() > kEllipsisTermLimit) return std::unexpected(limit_error());
  }
  return output;
}

}  // namespace kelvra::core
