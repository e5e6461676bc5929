/*
 * Translates slips to their code texts and back, and assembles the slot lists and records that
 * describe a slip found on an expression. Both translations use one array indexed by the slip's
 * number, so its order has to follow the enum. make_slip_candidate builds its slot list through
 * push_place_slot, which puts "place" after the slots the caller supplied.
 */
#include "core/slips/catalogue.h"

#include <utility>

#include "core/expression/plain_text.h"

namespace kelvra::core {

// Position is the only link to the enum: TermCancelled is 17 and must find "term-cancelled" at
// index 17. The compiler rejects a list that is too long, but a short one compiles and leaves
// empty texts at the end, and two swapped entries go unnoticed.
const std::array<std::string_view, kSlipCount> kSlipCodes = {
    "minus-square",             // 0
    "add-first",                // 1
    "fractions-across",         // 2
    "exponents-multiplied",     // 3
    "minus-first-term",         // 4
    "moved-keeps-sign",         // 5
    "one-member",               // 6
    "proportion-in-line",       // 7
    "square-of-sum",            // 8
    "square-of-difference",     // 9
    "difference-as-square",     // 10
    "square-not-offset",        // 11
    "root-lost",                // 12
    "factor-signs",             // 13
    "term-not-multiplied",      // 14
    "term-inside-fraction",     // 15
    "one-term-divided",         // 16
    "term-cancelled",           // 17
    "minus-a-negative",         // 18
    "minus-times-minus",        // 19
    "difference-reversed",      // 20
    "coefficient-sign",         // 21
    "quotient-reversed",        // 22
    "coefficient-in-power",     // 23
    "part-not-raised",          // 24
    "power-of-negative",        // 25
    "unlike-terms",             // 26
    "product-of-ends",          // 27
    "decimal-point",            // 28
    "square-by-its-ends",       // 29
    "divided-by-unknown",       // 30
    "product-not-zero",         // 31
    "minus-lost",               // 32
    "exponents-divided",        // 33
    "exponents-added",          // 34
    "zero-power-zero",          // 35
    "negative-power-negative",  // 36
    "square-not-rooted",        // 37
    "root-of-sum",              // 38
    "simplified-one-part",      // 39
    "denominator-kept",         // 40
    "divisor-not-inverted",     // 41
    "sign-became-equals",       // 42
    "sign-not-turned",          // 43
    "lcm-as-product",           // 44
    "lcm-gcd-swapped",          // 45
    "division-as-product",      // 46
    "percent-as-whole",         // 47
    "common-factor-left",       // 48
    "negative-factor-signs",    // 49
    "cube-by-its-ends",         // 50
    "power-by-its-ends",        // 51
    "remainder-dropped",        // 52
    "formula-minus-b",          // 53
    "discriminant-sign",        // 54
    "inside-for-outside",       // 55
    "one-end-lost",             // 56
    "excluded-kept",            // 57
    "absolute-one-case",        // 58
    "absolute-one-side",        // 59
    "substitution-sign",        // 60
    "members-not-alike",        // 61
    "coordinates-swapped",      // 62
    "coordinate-sign",          // 63
    "intercept-on-x",           // 64
    "slope-upside-down",        // 65
    "slope-sign",               // 66
    "parabola-upside-down",     // 67
    "vertex-sign",              // 68
    "trig-swapped",             // 69
    "trig-value-swapped",       // 70
    "ratio-inverted",           // 71
    "times-for-divide",         // 72
    "angles-to-half-turn",      // 73
    "quotient-zero",            // 74
    "solution-lost",            // 75
    "period-not-divided",       // 76
    "angle-swapped",            // 77
    "root-extraneous",          // 78
    "rounding-wrong",           // 79
    "exponent-taken-wrong",     // 80
};

// The index is not checked, so the slip's number must be below kSlipCount; check a number from
// outside before casting it to Slip.
std::string_view slip_code(Slip slip) { return kSlipCodes[static_cast<std::size_t>(slip)]; }

std::optional<Slip> slip_from_code(std::string_view code) {
  for (std::size_t number = 0; number < kSlipCount; ++number) {
    // The cast is valid because `number` stays below 81, which fits the enum's byte.
    if (kSlipCodes[number] == code) return static_cast<Slip>(number);
  }
  return std::nullopt;
}

// Takes the list by value, so a caller that moves its list in avoids a copy. A "place" slot
// already present is kept, and a lookup that takes the first match would find that older one.
std::vector<SlipSlot> push_place_slot(std::vector<SlipSlot> slots, const Expr& place) {
  slots.push_back(SlipSlot{"place", expr_text(place)});
  return slots;
}

// `place` is read after `wrong` and `right` have been built, so it must not refer to an object the
// caller moves into either of them.
SlipCandidate make_slip_candidate(Slip code, Expr wrong, Expr right, bool with_parts, std::span<const SlipSlot> slots,
                                  const Expr& place) {
  SlipCandidate candidate;
  std::vector<SlipSlot> copied;
  // Leaves room for the extra slot, so two given slots become three without a second allocation of
  // the list.
  copied.reserve(slots.size() + 1);
  copied.assign(slots.begin(), slots.end());
  candidate.slots = push_place_slot(std::move(copied), place);
  // Copies both trees, so it has to come before the moves below, which would leave nothing
  // reliable to copy.
  if (with_parts) candidate.parts = SlipParts{{wrong}, {right}};
  candidate.wrong = std::move(wrong);
  candidate.right = std::move(right);
  candidate.code = code;
  return candidate;
}

}  // namespace kelvra::core
