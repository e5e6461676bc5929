#pragma once

// A line comparison written as one short text, so that a table row states
// the whole outcome, witness included:
//   "equivalent", "unavailable <code>", "error <code>",
//   "at x=0: v=0 holds | v=-2 fails" (each line's value left − right, or its
//   approximate LaTeX, or "undefined", and its verdict when it states one),
//   "root x -\sqrt{2} previous", "approx x 1.260 previous",
//   "angle x 150^\circ previous" ("next" when only the next line has it).

#include <sstream>
#include <string>
#include <string_view>
#include <variant>

#include "core/comparison/line_comparison.h"

namespace kelvra::core::testing {

inline std::string describe_evaluation(const ItemEvaluation& evaluation) {
  std::ostringstream out;
  if (evaluation.value_latex) {
    out << *evaluation.value_latex;
  } else if (evaluation.value) {
    out << "v=" << *evaluation.value;
  } else {
    out << "undefined";
  }
  if (evaluation.holds) out << (*evaluation.holds ? " holds" : " fails");
  return out.str();
}

inline std::string describe_witness(const LineWitness& witness) {
  const auto side = [](bool previous) { return previous ? " previous" : " next"; };
  std::ostringstream out;
  if (const auto* values = std::get_if<line_witness::Values>(&witness)) {
    out << "at";
    for (const auto& [name, value] : values->values) {
      out << ' ' << symbol_display_name(name) << '=';
      if (const auto* number = value.as<expr::Rational>()) {
        out << number->value;
      } else {
        out << '?';
      }
    }
    out << ": " << describe_evaluation(values->previous) << " | " << describe_evaluation(values->next);
  } else if (const auto* root = std::get_if<line_witness::RootPoint>(&witness)) {
    out << "root " << symbol_display_name(root->unknown) << ' ' << root->latex << side(root->previous_holds);
  } else if (const auto* approximate = std::get_if<line_witness::ApproximateRoot>(&witness)) {
    out << "approx " << symbol_display_name(approximate->unknown) << ' ' << approximate->text
        << side(approximate->previous_solves);
  } else if (const auto* angle = std::get_if<line_witness::PeriodicDifference>(&witness)) {
    out << "angle " << symbol_display_name(angle->unknown) << ' ' << angle->angle_latex
        << side(angle->previous_solves);
  }
  return out.str();
}

// Only the kind of the comparison: "same", "differs" or "unavailable".
inline std::string_view comparison_outcome(const LineComparison& compared) {
  return std::holds_alternative<line_comparison::Equivalent>(compared) ? "same"
         : std::holds_alternative<line_comparison::Differs>(compared)  ? "differs"
                                                                       : "unavailable";
}

inline std::string describe_comparison(const MathOutcome<LineComparison>& comparison) {
  if (!comparison) return "error " + comparison.error().code;
  if (std::holds_alternative<line_comparison::Equivalent>(*comparison)) return "equivalent";
  if (const auto* unavailable = std::get_if<line_comparison::Unavailable>(&*comparison)) {
    return "unavailable " + unavailable->code;
  }
  return describe_witness(*std::get<line_comparison::Differs>(*comparison).witness);
}

}  // namespace kelvra::core::testing
