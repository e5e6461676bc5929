/*
 * Combines the analyses of single pieces into one set of properties for the whole function. A loop
 * over the pieces gathers where each is defined, what image it has on its share of the declared
 * domain, and flags that can only be cleared. After the loop the gathered domains are merged and
 * tested against the declared domain, and that result gates totality, range and injectivity alike.
 * A failed set operation or piece analysis ends the whole computation with its error.
 */
#include "core/functions/piecewise_properties.h"

#include <optional>
#include <utility>
#include <vector>

#include "core/functions/declared_functions.h"
#include "core/functions/domain_inclusion.h"
#include "core/functions/domain_sets.h"
#include "core/functions/expression_domain.h"
#include "core/functions/function_properties.h"

namespace kelvra::core {
namespace {

constexpr const char* kPiecewiseInclusionUnresolvedDetail = "The complete piece image or inclusion is unresolved.";

}  // namespace

MathOutcome<FunctionProperties> functions_analyze_piecewise_properties(const FunctionSpec& spec,
                                                                       const function_expr::Piecewise& pieces,
                                                                       const FunctionBindings& bindings,
                                                                       ComputationBudget& budget) {
  // Coverage holds where the pieces are defined, even beyond the declared domain. The images stay
  // separate for the pairwise test, while their intervals are also pooled for the union.
  RealDomain coverage;
  std::vector<RealDomain> images;
  RealDomain image_intervals;
  // With no pieces these flags all stay true, so the cover test has to withhold totality: an empty
  // coverage does not contain a domain such as [0,1].
  bool all_domains = true;
  bool all_total = true;
  bool all_injective = true;
  bool all_ranges = true;

  for (const Piece& piece : pieces.cases) {
    // The domain step needs the bindings already substituted. The piece analysis below receives
    // the unsubstituted body together with the bindings instead.
    const FunctionExpr value = functions_substitute_symbols(*piece.value, bindings);
    auto natural = functions_expression_domain(value, piece.argument, budget);
    if (!natural) return std::unexpected(natural.error());
    // An absent expression domain is not an error. The piece adds nothing to the coverage, and the
    // combined expression domain is withheld.
    if (!*natural) {
      all_domains = false;
    } else {
      auto defined = domain_intersect(**natural, piece.domain, budget);
      if (!defined) return std::unexpected(defined.error());
      // Only intervals are copied into the coverage, so excluded points must first become interval
      // ends. For 1/x on [-1,1] the split yields [-1,0) and (0,1].
      auto split = domain_split_at_exclusions(*defined, budget);
      if (!split) return std::unexpected(split.error());
      coverage.intervals.insert(coverage.intervals.end(), split->intervals.begin(), split->intervals.end());
    }

    // Limits the piece to inputs the function really takes, so a piece on [5,6] adds no image
    // values when the declared domain is [0,1].
    auto claimed = domain_intersect(spec.domain, piece.domain, budget);
    if (!claimed) return std::unexpected(claimed.error());
    const FunctionSpec piece_spec{.kind = "functionSpec",
                                  .name = spec.name,
                                  .argument = spec.argument,
                                  .body = *piece.value,
                                  .domain = std::move(*claimed),
                                  .codomain = spec.codomain};
    auto properties = functions_analyze_properties(piece_spec, bindings, budget);
    if (!properties) return std::unexpected(properties.error());

    if (properties->totality.outcome != "established") all_total = false;
    if (properties->injectivity.outcome != "established") all_injective = false;
    if (!properties->range) {
      all_ranges = false;
      continue;
    }
    for (const RealDomain& earlier : images) {
      auto disjoint = domain_disjoint(*properties->range, earlier, budget);
      if (!disjoint) return std::unexpected(disjoint.error());
      if (!*disjoint) all_injective = false;
    }
    // Copied before the range is moved into the list below; in the other order the intervals would
    // be read from a moved-from object.
    image_intervals.intervals.insert(image_intervals.intervals.end(), properties->range->intervals.begin(),
                                     properties->range->intervals.end());
    images.push_back(std::move(*properties->range));
  }

  // Merging joins touching pieces, so [0,1] and (1,2] become [0,2] before the containment test.
  auto covered = domain_merge_intervals(coverage, budget);
  if (!covered) return std::unexpected(covered.error());
  auto cover = domain_contains_domain(spec.domain, *covered, budget);
  if (!cover) return std::unexpected(cover.error());
  const bool total_together = all_total && *cover == DomainInclusion::contained;

  std::optional<RealDomain> range;
  Decision codomain_inclusion = decision_unavailable(kPiecewiseInclusionUnresolvedDetail);
  // Without full coverage the union would describe only part of the function, so no range is given
  // then.
  if (all_ranges && total_together) {
    auto united = domain_merge_intervals(image_intervals, budget);
    if (!united) return std::unexpected(united.error());
    // A negative answer keeps the unavailable decision set above; it is not reported as a
    // refutation.
    if (functions_codomain_covers(spec, budget, *united)) {
      codomain_inclusion = decision_established("Every piece image is contained in the codomain.");
    }
    range = std::move(*united);
  }

  Decision totality = total_together
                          ? decision_established("The pieces cover the declared domain and are defined there.")
                          : decision_unavailable("The pieces do not establish totality on the declared domain.");
  // Tests the range while it is still in place, since the return statement moves it out.
  Decision range_status = range ? decision_established("The exact piece images are combined.")
                                : decision_unavailable("A piece has no established exact image.");
  Decision injectivity = all_injective && total_together
                             ? decision_established("Each piece is injective and their images are disjoint.")
                             : decision_unavailable("Piece injectivity or disjoint images are unresolved.");
  return FunctionProperties{
      .expression_domain = all_domains ? std::optional<RealDomain>(std::move(*covered)) : std::nullopt,
      .totality = std::move(totality),
      .range = std::move(range),
      .range_status = std::move(range_status),
      .codomain_inclusion = std::move(codomain_inclusion),
      .injectivity = std::move(injectivity)};
}

}  // namespace kelvra::core
