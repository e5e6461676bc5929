/*
 * Turns one checking step into display cards by dispatching on the primitive's name to a small
 * card builder. The builders share two checks: polynomial_root_evidence supports the root and
 * comparison cards and is the fallback for form cards, while polynomial_text_matches reads a text
 * and compares coefficients for the template and identity cards. Engine failures pass through
 * from_engine and end the step at once, whereas a claim that merely turns out false still yields a
 * card. The only shared state is the work count: an evaluation or template asks for one unit and
 * an identity for two.
 */
#include "app/guides/polynomial_case_checker.h"

#include <array>
#include <utility>

#include "app/guides/polynomial_family.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/polynomial_lines/polynomial_analysis.h"
#include "core/rational.h"
#include "core/text/replace.h"
#include "core/value_json/rational_json.h"
#include "core/wire/math_result_json.h"

namespace kelvra::app {

namespace {

using core::BoundedRational;

// The two verdicts a recomputed claim can get. The explanation card carries neither, because
// nothing was computed for it.
constexpr std::string_view kPassed = "passed";
constexpr std::string_view kFailed = "failed";

// One error covers a form that was not named, a name that is not known and a known form the
// analysis did not record, so callers cannot tell the three apart by code or message.
AppError form_unavailable_error() {
  return new_app_error("form_unavailable", "This form is unavailable over the selected number domain.");
}

// Bridges the engine's error type to the app's, so that callers can test and forward one kind of
// failure. The outcome is taken by value and its content moved out, so large rationals or parsed
// lines need no copy.
template <typename T>
Result<T> from_engine(core::MathOutcome<T> outcome) {
  if (!outcome) return std::unexpected(math_error_to_app_error(outcome.error()));
  return std::move(*outcome);
}

// Only writes the claim; it does not test it. template_card has already refused a = 0 when it
// calls this, and form_card calls it only once a completed square has been found in the snapshot.
std::string nonzero_coefficient_prerequisite(const Snapshot& snapshot) {
  return "a = " + core::format_fraction_text(snapshot.result.coefficients.a) + " \u2260 0";
}

// Takes the list by value so that a temporary from polynomial_base_prerequisites can be extended
// in place. The added text goes last, which keeps the domain and parameter line first on the card.
std::vector<std::string> with_prerequisite(std::vector<std::string> prerequisites, std::string added) {
  prerequisites.push_back(std::move(added));
  return prerequisites;
}

nlohmann::json rational_value(const BoundedRational& value) { return core::wire_write_rational_value(value); }

nlohmann::json coefficients_value(const Snapshot& snapshot) {
  return core::write_json_value(snapshot.result.coefficients);
}

// A form primitive names its form directly or through an argument of the
// step's operation.
std::optional<std::string> form_name_of(const nlohmann::json& primitive, const Operation& operation) {
  // A direct "form" wins over "fromArgument". With {"fromArgument": "form"} and the arguments
  // {"form": "completedSquare"}, the lookup goes through the operation and gives
  // "completedSquare".
  if (auto form = core::json_optional_text(primitive, "form")) return form;
  const std::optional<std::string> argument = core::json_optional_text(primitive, "fromArgument");
  if (!argument) return std::nullopt;
  return core::json_optional_text(operation.arguments, *argument);
}

// Looks the named form up among the recorded ones, then finds the strongest evidence for it: first
// a verified identity, then the root classification. The status can be a plain pass because a form
// without either kind of evidence returns an error instead of a card.
Result<std::vector<MathCard>> form_card(const nlohmann::json& primitive, const Operation& operation,
                                        const Snapshot& snapshot) {
  const std::optional<std::string> name = form_name_of(primitive, operation);
  if (!name) return std::unexpected(form_unavailable_error());
  const core::Forms& forms = snapshot.result.forms;
  std::string text;
  std::string_view label;
  // The expanded form is a plain text that needs no presence test, while the other two are
  // optional. A known name whose form is absent falls through to the same error as an unknown
  // name.
  if (*name == "expanded") {
    text = forms.expanded;
    label = "Expanded form";
  } else if (*name == "factored" && forms.factored) {
    text = *forms.factored;
    label = "Factored form";
  } else if (*name == "completedSquare" && forms.completed_square) {
    text = *forms.completed_square;
    label = "Completed square";
  } else {
    return std::unexpected(form_unavailable_error());
  }

  // A verified identity that ends in this very form backs it; otherwise the
  // root classification does.
  nlohmann::json evidence;
  // The comparison is on the exact text, so an identity whose right side is equal in value but
  // written differently does not count. The first verified match is taken.
  for (const core::IdentityCheck& check : snapshot.result.checks) {
    if (check.verified && check.right == text) {
      evidence = core::write_json_value(check);
      break;
    }
  }
  // A default-constructed JSON value is null, which here means that the loop found no check. If
  // the root evidence fails too, the whole card fails.
  if (evidence.is_null()) {
    auto roots = polynomial_root_evidence(snapshot);
    if (!roots) return std::unexpected(std::move(roots.error()));
    evidence = std::move(*roots);
  }
  std::vector<std::string> prerequisites = polynomial_base_prerequisites(snapshot);
  // Completing the square divides by the leading coefficient, so this form rests on one more
  // assumption than the others.
  if (*name == "completedSquare") {
    prerequisites = with_prerequisite(std::move(prerequisites), nonzero_coefficient_prerequisite(snapshot));
  }
  return std::vector<MathCard>{
      make_math_card(label, std::move(text), std::nullopt, kPassed, std::move(prerequisites), std::move(evidence))};
}

// Recomputes p at the recorded argument and compares the result with the recorded value. For x^2 -
// 3x + 2 at -1/2, Horner's rule gives (-1/2 - 3)(-1/2) + 2 = 15/4.
Result<std::vector<MathCard>> evaluation_card(const Snapshot& snapshot, GuideComputation& computation) {
  // The unit is asked for before the evaluation is looked at, so a spent allowance is reported
  // even when the case has no argument.
  if (auto counted = count_guide_work(computation); !counted) return std::unexpected(std::move(counted.error()));
  if (!snapshot.evaluation) {
    return std::unexpected(new_app_error("evaluation_required", "Choose an evaluation argument for this case."));
  }
  const BoundedRational& argument = snapshot.evaluation->argument;
  auto value = from_engine(core::polynomial_evaluate_at(snapshot.result.coefficients, argument));
  if (!value) return std::unexpected(std::move(value.error()));
  // The card shows the recomputed value, so a wrong recorded value is seen
  // next to the right one.
  std::string latex = "p(" + core::rational_to_latex(argument) + ")=" + core::rational_to_latex(*value);
  // Both sides are exact rationals, so plain equality is enough and no tolerance is involved: a
  // recorded 4 against a computed 15/4 fails.
  const std::string_view status = *value == snapshot.evaluation->value ? kPassed : kFailed;
  nlohmann::json evidence = {{"relation", "rationalHorner"},
                             {"argument", rational_value(argument)},
                             {"value", rational_value(*value)},
                             {"coefficients", coefficients_value(snapshot)}};
  return std::vector<MathCard>{make_math_card("Exact evaluation", std::move(latex), std::nullopt, status,
                                              polynomial_base_prerequisites(snapshot), std::move(evidence))};
}

// Needs no engine call and cannot fail, hence the plain vector instead of a Result. Its evidence
// is JSON null and its status makes no claim of a pass.
std::vector<MathCard> explanation_card(const Snapshot& snapshot) {
  return {make_math_card("Explore this case", std::nullopt, "The companion's explanation refers to the displayed case.",
                         "explanation", polynomial_base_prerequisites(snapshot), nullptr)};
}

std::string root_set_latex(const core::MathResult& result) {
  // The whole-domain case has to come before the test for an empty list, since a polynomial that
  // is zero everywhere would otherwise risk being shown as having no roots.
  if (result.root_set == "all") return result.domain == core::Domain::Complex ? "x\\in\\mathbb{C}" : "x\\in\\mathbb{R}";
  if (result.roots.empty()) return "\\varnothing";
  std::string latex;
  for (const core::Root& root : result.roots) {
    if (!latex.empty()) latex += ",\\quad ";
    latex += root.exact;
    // Each root is listed once, with its multiplicity as a note: x^2 + 2x + 1 gives -1 with
    // "(multiplicity 2)" and not -1 twice.
    if (root.multiplicity > 1) {
      latex += "\\;\\text{(multiplicity " + std::to_string(root.multiplicity) + ")}";
    }
  }
  return latex;
}

Result<std::vector<MathCard>> root_card(const Snapshot& snapshot) {
  auto evidence = polynomial_root_evidence(snapshot);
  if (!evidence) return std::unexpected(std::move(evidence.error()));
  // Read the prerequisite before the evidence is moved into the card below. Both successful paths
  // of polynomial_root_evidence set this text, so the card gets two prerequisites.
  std::vector<std::string> prerequisites =
      with_prerequisite(polynomial_base_prerequisites(snapshot),
                        core::json_optional_text(*evidence, "prerequisite").value_or(""));
  return std::vector<MathCard>{make_math_card("Roots in the selected domain", root_set_latex(snapshot.result),
                                              std::nullopt, kPassed, std::move(prerequisites), std::move(*evidence))};
}

// Fills a rule's template with this case's exact numbers and checks that the resulting text still
// is the case's polynomial. For 2x^2 + 3x + 1 the derived values are b/a = 3/2, b/(2a) = 3/4 and
// b^2/(4a) = 9/8, so the completed square reads 2(x + 3/4)^2 + 1 - 9/8.
Result<std::vector<MathCard>> template_card(const nlohmann::json& primitive, const Snapshot& snapshot,
                                            GuideComputation& computation) {
  const core::Coefficients& coefficients = snapshot.result.coefficients;
  // All three quotients below have a in the divisor, so this must come before them. It also gives
  // the student a specific message in place of a division error.
  if (core::rational_is_zero(coefficients.a)) {
    return std::unexpected(
        new_app_error("quadratic_required", "This template requires a nonzero quadratic coefficient."));
  }
  const BoundedRational two = core::rational_from_integer(2);
  const BoundedRational four = core::rational_from_integer(4);
  // The derived values are computed whether or not the template mentions them, so an engine
  // failure in one of them refuses the template even if its placeholder does not occur.
  auto b_over_a = from_engine(core::rational_divide(coefficients.b, coefficients.a));
  if (!b_over_a) return std::unexpected(std::move(b_over_a.error()));
  auto two_a = from_engine(core::rational_multiply(coefficients.a, two));
  if (!two_a) return std::unexpected(std::move(two_a.error()));
  auto b_over_2a = from_engine(core::rational_divide(coefficients.b, *two_a));
  if (!b_over_2a) return std::unexpected(std::move(b_over_2a.error()));
  auto b_squared = from_engine(core::rational_multiply(coefficients.b, coefficients.b));
  if (!b_squared) return std::unexpected(std::move(b_squared.error()));
  auto four_a = from_engine(core::rational_multiply(coefficients.a, four));
  if (!four_a) return std::unexpected(std::move(four_a.error()));
  auto b_squared_over_4a = from_engine(core::rational_divide(*b_squared, *four_a));
  if (!b_squared_over_4a) return std::unexpected(std::move(b_squared_over_4a.error()));

  std::string filled = core::json_optional_text(primitive, "template").value_or("");
  // The closing brace is part of each key, so {b} cannot match the start of {b_over_a} and the
  // order of the entries does not matter. The constant term is called {d} because c already stands
  // for the parameter. The entries point at locals and at the snapshot, which outlive the loop.
  const std::array<std::pair<std::string_view, const BoundedRational*>, 6> placeholders{{
      {"{a}", &coefficients.a},
      {"{b}", &coefficients.b},
      {"{d}", &coefficients.constant},
      {"{b_over_a}", &*b_over_a},
      {"{b_over_2a}", &*b_over_2a},
      {"{b_squared_over_4a}", &*b_squared_over_4a},
  }};
  for (const auto& [placeholder, value] : placeholders) {
    core::replace_every(filled, placeholder, core::rational_to_latex(*value));
  }

  // Checks the very text that will be displayed, LaTeX fractions included, so the verdict and the
  // card cannot drift apart.
  auto matches = polynomial_text_matches(filled, snapshot, computation);
  if (!matches) return std::unexpected(std::move(matches.error()));
  // Built before the return statement because it copies the filled text, which is then moved into
  // the card.
  nlohmann::json evidence = {{"relation", "coefficientEquality"},
                             {"left", snapshot.result.forms.expanded},
                             {"right", filled},
                             {"coefficients", coefficients_value(snapshot)}};
  return std::vector<MathCard>{make_math_card(
      core::json_optional_text(primitive, "label").value_or("Identity"), std::move(filled), std::nullopt,
      *matches ? kPassed : kFailed,
      with_prerequisite(polynomial_base_prerequisites(snapshot), nonzero_coefficient_prerequisite(snapshot)),
      std::move(evidence))};
}

// Compares each side with the case's polynomial instead of comparing the sides with each other.
// Two equal sides that describe some other polynomial therefore fail, as they should for a claim
// about this case.
Result<std::vector<MathCard>> identity_card(const Operation& operation, const Snapshot& snapshot,
                                            GuideComputation& computation) {
  // The plan check has made sure both sides are texts.
  const std::string left = core::json_optional_text(operation.arguments, "left").value_or("");
  const std::string right = core::json_optional_text(operation.arguments, "right").value_or("");
  // Each call asks for its own unit of work. The right side is read even when the left did not
  // match, so the evidence can say which side is wrong; only an error on the left stops earlier.
  auto left_matches = polynomial_text_matches(left, snapshot, computation);
  if (!left_matches) return std::unexpected(std::move(left_matches.error()));
  auto right_matches = polynomial_text_matches(right, snapshot, computation);
  if (!right_matches) return std::unexpected(std::move(right_matches.error()));
  const bool both = *left_matches && *right_matches;
  nlohmann::json evidence = {{"relation", "coefficientEquality"},
                             {"leftMatches", *left_matches},
                             {"rightMatches", *right_matches},
                             {"coefficients", coefficients_value(snapshot)}};
  return std::vector<MathCard>{make_math_card(both ? "Checked identity" : "Does not match this polynomial",
                                              left + " = " + right, std::nullopt, both ? kPassed : kFailed,
                                              polynomial_base_prerequisites(snapshot), std::move(evidence))};
}

std::string_view discriminant_sign_text(const BoundedRational& discriminant) {
  const int sign = core::rational_sign(discriminant);
  if (sign == 0) return "= 0";
  return sign < 0 ? "< 0" : "> 0";
}

struct Vieta {
  BoundedRational center;
  // Discriminant over 4a^2. It is negative when the roots are not real: x^2 + 1 has discriminant
  // -4, so this is -1 and the product is 0 - (-1) = 1.
  BoundedRational offset_squared;
  BoundedRational sum;
  BoundedRational product;
  BoundedRational expected_sum;
  BoundedRational expected_product;
};

// Requires a nonzero a, which polynomial_root_evidence has tested. For x^2 - 3x + 2 with
// discriminant 1 the center is 3/2 and the squared offset 1/4, giving the sum 3 and the product
// 9/4 - 1/4 = 2. The first arithmetic step that fails ends the computation.
core::MathOutcome<Vieta> compute_vieta(const core::Coefficients& coefficients, const BoundedRational& discriminant) {
  const BoundedRational two = core::rational_from_integer(2);
  const BoundedRational four = core::rational_from_integer(4);
  Vieta vieta;
  auto two_a = core::rational_multiply(coefficients.a, two);
  if (!two_a) return std::unexpected(std::move(two_a.error()));
  auto center = core::rational_divide(core::rational_negate(coefficients.b), *two_a);
  if (!center) return std::unexpected(std::move(center.error()));
  vieta.center = std::move(*center);
  auto a_squared = core::rational_multiply(coefficients.a, coefficients.a);
  if (!a_squared) return std::unexpected(std::move(a_squared.error()));
  auto four_a_squared = core::rational_multiply(*a_squared, four);
  if (!four_a_squared) return std::unexpected(std::move(four_a_squared.error()));
  auto offset_squared = core::rational_divide(discriminant, *four_a_squared);
  if (!offset_squared) return std::unexpected(std::move(offset_squared.error()));
  vieta.offset_squared = std::move(*offset_squared);
  auto sum = core::rational_multiply(vieta.center, two);
  if (!sum) return std::unexpected(std::move(sum.error()));
  vieta.sum = std::move(*sum);
  auto center_squared = core::rational_multiply(vieta.center, vieta.center);
  if (!center_squared) return std::unexpected(std::move(center_squared.error()));
  // (m + s)(m - s) = m^2 - s^2, so the squared offset is all that is needed. This is where the
  // recorded discriminant enters the comparison; the sum depends on the coefficients alone.
  auto product = core::rational_subtract(*center_squared, vieta.offset_squared);
  if (!product) return std::unexpected(std::move(product.error()));
  vieta.product = std::move(*product);
  auto expected_sum = core::rational_divide(core::rational_negate(coefficients.b), coefficients.a);
  if (!expected_sum) return std::unexpected(std::move(expected_sum.error()));
  vieta.expected_sum = std::move(*expected_sum);
  auto expected_product = core::rational_divide(coefficients.constant, coefficients.a);
  if (!expected_product) return std::unexpected(std::move(expected_product.error()));
  vieta.expected_product = std::move(*expected_product);
  return vieta;
}

}  // namespace

std::string_view polynomial_domain_name(core::Domain domain) {
  return domain == core::Domain::Complex ? "complex numbers" : "real numbers";
}

// Domain and parameter come from the revision, that is the input of the case, while the root texts
// use the domain stored in the result.
std::vector<std::string> polynomial_base_prerequisites(const Snapshot& snapshot) {
  return {"x ranges over " + std::string(polynomial_domain_name(snapshot.revision.domain)) +
          "; c = " + core::format_fraction_text(snapshot.revision.parameter)};
}

// Copies the label and status into owned strings, so callers may pass literals or temporaries that
// end with the call.
MathCard make_math_card(std::string_view label, std::optional<std::string> latex, std::optional<std::string> text,
                        std::string_view status, std::vector<std::string> prerequisites, nlohmann::json evidence) {
  return MathCard{std::string(label),  std::move(latex),         std::move(text),
                  std::string(status), std::move(prerequisites), std::move(evidence)};
}

// A readable text with other coefficients answers false; a text the engine refuses, such as "x^3",
// is an error. Callers turn the first into a failed card and the second into a failed step.
Result<bool> polynomial_text_matches(std::string_view text, const Snapshot& snapshot, GuideComputation& computation) {
  if (auto counted = count_guide_work(computation); !counted) return std::unexpected(std::move(counted.error()));
  auto line = from_engine(core::polynomial_read_text(text));
  // Reading comes before the parameter is put in, so a text may contain c itself and is compared
  // at this case's value of it.
  if (!line) return std::unexpected(std::move(line.error()));
  // In the order of the powers of x: constant, x, x².
  auto powers = from_engine(core::polynomial_line_coefficients_at(*line, snapshot.revision.parameter));
  if (!powers) return std::unexpected(std::move(powers.error()));
  const core::Coefficients& expected = snapshot.result.coefficients;
  // For x^2 - 3x + 2 the powers are 2, -3, 1. Mixing up this order with the a, b, constant order
  // of Coefficients would still compile and would reject most correct texts.
  return (*powers)[0] == expected.constant && (*powers)[1] == expected.b && (*powers)[2] == expected.a;
}

// Collects the recorded classification, then adds a prerequisite text and, for a quadratic, the
// recomputed identities. A quadratic whose numbers disagree gives no evidence at all, so callers
// need not inspect the object before showing a pass.
Result<nlohmann::json> polynomial_root_evidence(const Snapshot& snapshot) {
  const core::MathResult& result = snapshot.result;
  const core::Coefficients& coefficients = result.coefficients;
  // A missing degree or discriminant is written as null, so these keys are present in every case,
  // whereas "vieta" exists only for quadratics.
  nlohmann::json evidence = {
      {"relation", "rootClassification"},
      {"degree", result.degree ? nlohmann::json(*result.degree) : nlohmann::json(nullptr)},
      {"domain", core::write_json_value(result.domain)},
      {"rootSet", result.root_set},
      {"roots", core::write_json_value(result.roots)},
      {"discriminant", result.discriminant ? rational_value(*result.discriminant) : nlohmann::json(nullptr)},
  };
  // Leaves before the discriminant is required and before anything is divided by a. The text
  // separates a true linear case from a constant one, which includes the zero polynomial.
  if (core::rational_is_zero(coefficients.a)) {
    evidence["prerequisite"] = core::rational_is_zero(coefficients.b)
                                   ? "a = b = 0; constant = " + core::format_fraction_text(coefficients.constant)
                                   : "a = 0; b = " + core::format_fraction_text(coefficients.b) + " \u2260 0";
    return evidence;
  }
  if (!result.discriminant) {
    return std::unexpected(new_app_error("missing_evidence", "The quadratic discriminant is unavailable."));
  }
  auto vieta = from_engine(compute_vieta(coefficients, *result.discriminant));
  if (!vieta) return std::unexpected(std::move(vieta.error()));
  // Rejects a discriminant that does not fit the coefficients. For x^2 - 3x + 2 with a recorded 2,
  // the squared offset is 1/2 and the product 9/4 - 1/2 = 7/4, which is not 2.
  if (vieta->sum != vieta->expected_sum || vieta->product != vieta->expected_product) {
    return std::unexpected(new_app_error("check_failed", "The root identities could not be established."));
  }
  evidence["prerequisite"] = "a = " + core::format_fraction_text(coefficients.a) +
                             " \u2260 0; \u0394 = " + core::format_fraction_text(*result.discriminant) + " " +
                             std::string(discriminant_sign_text(*result.discriminant)) +
                             "; domain: " + std::string(polynomial_domain_name(result.domain));
  // The flag can be written as a constant because a mismatch has already returned above.
  evidence["vieta"] = {{"center", rational_value(vieta->center)},
                       {"offsetSquared", rational_value(vieta->offset_squared)},
                       {"sum", rational_value(vieta->sum)},
                       {"product", rational_value(vieta->product)},
                       {"verified", true}};
  return evidence;
}

// An empty span gives an empty list. No work is counted here, and cards already built are dropped
// when a later case fails.
Result<std::vector<MathCard>> polynomial_case_cards(std::span<const GuideCase* const> cases) {
  std::vector<MathCard> cards;
  cards.reserve(cases.size());
  for (const GuideCase* guide_case : cases) {
    auto snapshot = read_case_snapshot(*guide_case);
    if (!snapshot) return std::unexpected(std::move(snapshot.error()));
    const core::MathResult& result = snapshot->result;
    // An analysis that did not record whether it depends on c is counted
    // like one that does: the root count is true either way.
    std::string text;
    // The size of the list counts distinct roots, since a double root is one entry with a
    // multiplicity: x^2 over the complex numbers says "1 distinct root".
    if (result.depends_on_c.value_or(true)) {
      const std::size_t count = result.roots.size();
      text = std::to_string(count) + " distinct " + (count == 1 ? "root" : "roots") + " in " +
             std::string(polynomial_domain_name(result.domain)) + ".";
    } else {
      text = "This definition does not depend on c; cases with equal domain and evaluation input coincide.";
    }
    // Must succeed before the card is built, as the card's fixed "passed" rests on it.
    auto evidence = polynomial_root_evidence(*snapshot);
    if (!evidence) return std::unexpected(std::move(evidence.error()));
    cards.push_back(make_math_card(guide_case->label, "p(x)=" + result.forms.expanded, std::move(text), "passed",
                                   polynomial_base_prerequisites(*snapshot), std::move(*evidence)));
  }
  return cards;
}

// The comparison is the one primitive that reads `cases`; the others that need a case take it from
// `snapshot`.
Result<std::vector<MathCard>> polynomial_check_primitive(const nlohmann::json& primitive, const Operation& operation,
                                                         const Snapshot& snapshot,
                                                         std::span<const GuideCase* const> cases,
                                                         GuideComputation& computation) {
  // A missing name becomes an empty string, which matches no branch and ends in the same error as
  // an unknown name.
  const std::string kind = core::json_optional_text(primitive, "primitive").value_or("");
  if (kind == "form") return form_card(primitive, operation, snapshot);
  if (kind == "comparison") return polynomial_case_cards(cases);
  if (kind == "evaluation") return evaluation_card(snapshot, computation);
  if (kind == "explanation") return explanation_card(snapshot);
  if (kind == "root_evidence") return root_card(snapshot);
  if (kind == "template_identity") return template_card(primitive, snapshot, computation);
  if (kind == "coefficient_identity") return identity_card(operation, snapshot, computation);
  return std::unexpected(new_app_error("unsupported_primitive", "This checking primitive is unavailable."));
}

}  // namespace kelvra::app
