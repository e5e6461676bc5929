/*
 * Decides whether a real function can be read over an integer index range and, if so, rewrites its
 * body as a sequence rule. A conversion defines the function item, runs the domain check, renames
 * the body's symbols while collecting the exact values bound to them, and last writes a record of
 * what was established. Definition and domain check spend from the one budget the caller passes
 * in, while parameter text is evaluated on a budget of its own. The first failing step ends the
 * work with an app error, so no half-built conversion is returned.
 */
#include "app/foundation/sequences/function_conversion.h"

#include <compare>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "app/document/ids.h"
#include "app/foundation/item_refs.h"
#include "app/function_items/function_definitions.h"
#include "app/json/geometry_items.h"
#include "core/expr.h"
#include "core/functions/exact_eval.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/real_domain.h"
#include "core/json/codec.h"
#include "core/json/member_lookups.h"
#include "core/sequences/term_rule_reader.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {

namespace {

// The indices a conversion covers; `last` null when the sequence goes on.
struct ConversionIndexDomain {
  std::int64_t first = 0;
  std::optional<std::int64_t> last;
};

// What a conversion established, kept with the sequence's specification as
// its evidence.
struct FunctionConversionRecord {
  // The function's whole domain as defined, not cut down to the indices; `index_domain` holds the
  // range that was checked against it.
  core::RealDomain domain;
  std::string domain_check_evidence_id;
  ItemRef function;
  ConversionIndexDomain index_domain;
  std::string outcome;
  ScopeRef scope;
};

// An empty `last` is written as null rather than left out, so an endless sequence from 1 reads
// {"first": 1, "last": null}.
const core::JsonRecord<ConversionIndexDomain>& json_record(core::JsonType<ConversionIndexDomain>) {
  static const core::JsonRecord<ConversionIndexDomain> record(
      "ConversionIndexDomain", core::JsonUnknownKeys::Skip,
      {core::json_field<&ConversionIndexDomain::first>("first"),
       core::json_field<&ConversionIndexDomain::last>("last")});
  return record;
}

// Member names and JSON keys are tied only by these strings: a member can be renamed freely, but
// changing a string changes the written record.
const core::JsonRecord<FunctionConversionRecord>& json_record(core::JsonType<FunctionConversionRecord>) {
  static const core::JsonRecord<FunctionConversionRecord> record(
      "FunctionConversionRecord", core::JsonUnknownKeys::Skip,
      {core::json_field<&FunctionConversionRecord::domain>("domain"),
       core::json_field<&FunctionConversionRecord::domain_check_evidence_id>("domainCheckEvidenceId"),
       core::json_field<&FunctionConversionRecord::function>("function"),
       core::json_field<&FunctionConversionRecord::index_domain>("indexDomain"),
       core::json_field<&FunctionConversionRecord::outcome>("outcome"),
       core::json_field<&FunctionConversionRecord::scope>("scope")});
  return record;
}

}  // namespace

namespace {

const char* const kFunctionParameterNamesClash = "Give each function parameter a name apart from the index and the others.";

// The exact rational value of a constant expression of the functions engine,
// none when it evaluates to anything else.
Result<std::optional<core::BoundedRational>> conversion_exact_rational(const core::FunctionExpr& expression,
                                                                       core::ComputationBudget& budget) {
  // Three outcomes leave here: an engine error, an empty optional when evaluation succeeds with
  // something other than a rational, and the value. A bound of sqrt(2) takes the second way, which
  // lets each caller refuse in its own words.
  auto value = core::functions_evaluate_exact(expression, {}, budget);
  if (!value) return std::unexpected(math_error_to_app_error(value.error()));
  const auto* rational = std::get_if<core::function_expr::Rational>(&value->variant());
  if (rational == nullptr) return std::optional<core::BoundedRational>();
  return std::optional<core::BoundedRational>(rational->value);
}

Result<bool> conversion_index_inside(const core::RealDomain& domain, std::int64_t index,
                                     core::ComputationBudget& budget) {
  // The index goes in as the fraction index/1, so membership is decided in exact arithmetic and no
  // rounding can carry it across a bound.
  auto membership = core::domain_contains_value_exact(domain, core::functions_make_small_rational(index, 1), budget);
  if (!membership) return std::unexpected(math_error_to_app_error(membership.error()));
  // An index whose membership cannot be settled exactly is not known to be
  // inside, so it cannot be converted.
  return *membership == core::DomainMembership::inside;
}

}  // namespace

Result<void> check_sequence_function_conversion(const core::RealDomain& domain, std::int64_t first,
                                                std::optional<std::int64_t> last, core::ComputationBudget& budget) {
  // A union of intervals is refused here, and so is a domain with no interval at all, which is
  // what makes front() below valid.
  if (domain.intervals.size() != 1 || !domain.periodic_exclusions.empty()) {
    return std::unexpected(invalid_request_error("Sequence conversion needs one interval and finite rational exclusions."));
  }
  const core::Interval& interval = domain.intervals.front();
  // An absent bound means the interval has no end on that side, so there is nothing to evaluate.
  // The three stars step through the pointer, the optional and the holder of the expression.
  for (const auto* bound : {&interval.lower, &interval.upper}) {
    if (!*bound) continue;
    auto value = conversion_exact_rational(***bound, budget);
    if (!value) return std::unexpected(std::move(value.error()));
    if (!*value) return std::unexpected(invalid_request_error("Sequence conversion needs rational interval bounds."));
  }
  // Testing the two ends is enough for the bounds: in a single interval, every integer between two
  // inside points is inside as well. Only an excluded point can still remove one of them, which
  // the last loop looks for.
  for (const std::optional<std::int64_t>& index : {std::optional<std::int64_t>(first), last}) {
    if (!index) continue;
    auto inside = conversion_index_inside(domain, *index, budget);
    if (!inside) return std::unexpected(std::move(inside.error()));
    if (!*inside) {
      return std::unexpected(invalid_request_error("The integer index domain extends outside the function's domain."));
    }
  }
  // `first` is known to be inside by now, so an endless sequence lacks only a missing upper bound.
  if (!last && interval.upper) {
    return std::unexpected(invalid_request_error("An unbounded sequence needs a function domain unbounded above."));
  }
  // `highest` stays empty for an endless sequence, which switches off the upper comparison in the
  // loop.
  const core::BoundedRational lowest = core::rational_from_integer(first);
  const std::optional<core::BoundedRational> highest =
      last ? std::optional(core::rational_from_integer(*last)) : std::nullopt;
  for (const core::FunctionExpr& point : domain.excluded_points) {
    // A point must be rational even when it lies outside the chosen indices: R\{pi} is refused
    // from 4 on just as from 0.
    auto value = conversion_exact_rational(point, budget);
    if (!value) return std::unexpected(std::move(value.error()));
    if (!*value) return std::unexpected(invalid_request_error("Sequence conversion needs rational excluded points."));
    // Compared directly rather than by a difference, which could pass the
    // rational bound for indices far apart from the point.
    const core::BoundedRational& excluded = **value;
    // Denominator 1 marks an integer, so 5/2 is passed over. With 3 excluded, indices from 4 on
    // skip it as too low, 1 to 2 skip it as too high, and 1 onward reaches the refusal.
    if (excluded.denominator() != 1) continue;
    if (core::rational_compare(excluded, lowest) == std::strong_ordering::less) continue;
    if (highest && core::rational_compare(excluded, *highest) == std::strong_ordering::greater) continue;
    return std::unexpected(invalid_request_error("The function excludes an integer in the chosen sequence domain."));
  }
  return {};
}

Result<std::optional<core::BoundedRational>> read_sequence_parameter_value(const nlohmann::json& value) {
  if (core::json_is_null(value)) return std::optional<core::BoundedRational>();
  if (const std::string* text = core::json_as_text(value)) {
    auto expression = core::sequences_read_term_rule(*text, "n", "a", 0);
    if (!expression) return std::unexpected(math_error_to_app_error(expression.error()));
    core::ComputationBudget budget = core::start_computation_budget();
    core::SequenceMeter meter(budget);
    const core::ParameterValues no_parameters;
    auto evaluated = core::sequences_evaluate_expression(*expression, 0, no_parameters, {}, meter);
    if (!evaluated) return std::unexpected(math_error_to_app_error(evaluated.error()));
    return std::optional<core::BoundedRational>(std::move(*evaluated));
  }
  // Plain JSON numbers end up here and are refused, so two has to arrive as the text "2" or as a
  // numerator and denominator. The reader's own error is replaced by the general one.
  auto rational = core::wire_read_rational_struct_value(value);
  if (!rational) return std::unexpected(invalid_data_error());
  return std::optional<core::BoundedRational>(std::move(*rational));
}

Result<ConvertedFunction> convert_sequence_function_item(const MathDocumentState& workspace, const Item& function,
                                                         std::string_view index, std::int64_t first,
                                                         std::optional<std::int64_t> last,
                                                         core::ComputationBudget& budget) {
  auto defined = define_function_item(workspace, function, budget);
  if (!defined) return std::unexpected(std::move(defined.error()));
  // A reference into `defined`, which must therefore stay alive and unmoved until the record is
  // written.
  const core::FunctionSpec& spec = defined->spec;
  if (auto checked = check_sequence_function_conversion(spec.domain, first, last, budget); !checked) {
    return std::unexpected(std::move(checked.error()));
  }

  ConvertedFunction converted;
  core::FunctionBindings renamed;
  // The argument is entered before the loop and skipped inside it, so it becomes the index
  // whatever its display name is, and is not counted as a parameter.
  renamed.emplace(spec.argument, core::functions_make_symbol(std::string(index)));
  // Display name → symbol id, so two symbols sharing a name are caught.
  std::map<std::string, std::string, std::less<>> named;
  for (const std::string& symbol : core::functions_free_symbols(spec.body)) {
    if (symbol == spec.argument) continue;
    const std::string name(core::symbol_display_name(symbol));
    // Without this, renaming would merge different symbols: S:k + k would become k + k with one
    // value for both. emplace reports a name already taken by returning false in `second`.
    if (name == index || !named.emplace(name, symbol).second) {
      return std::unexpected(invalid_request_error(kFunctionParameterNamesClash));
    }
    renamed.emplace(symbol, core::functions_make_symbol(name));
    const auto bound = defined->bindings.find(symbol);
    // An unbound symbol has been renamed already but gets no entry in `source_values`; a value for
    // it has to be supplied before the rule can be evaluated.
    if (bound == defined->bindings.end()) continue;
    // Read as the sequence items read a linked letter: a measured value is
    // left unevaluated in the group's bindings, and is no exact value.
    const auto* rational = std::get_if<core::function_expr::Rational>(&bound->second.variant());
    if (rational == nullptr) {
      return std::unexpected(invalid_request_error("This conversion requires exact rational parameters."));
    }
    // Keyed by the display name, because that is what the renamed body refers to. Names are unique
    // by now, so no earlier value is overwritten.
    converted.source_values.insert_or_assign(name, rational->value);
  }
  // The renaming has to come before the translation, which looks for the index under its new name.
  auto body = core::sequences_expr_from_function(core::functions_substitute_symbols(spec.body, renamed), index);
  if (!body) return std::unexpected(math_error_to_app_error(body.error()));
  converted.body = std::move(*body);

  auto scope = read_function_scope_ref(function);
  if (!scope) return std::unexpected(std::move(scope.error()));
  // Built only after every check has passed, which is why the outcome can be a constant; a refused
  // conversion leaves no record.
  const FunctionConversionRecord record{.domain = spec.domain,
                                       .domain_check_evidence_id = new_uuid_text(),
                                       .function = item_ref_of_version(function),
                                       .index_domain = {.first = first, .last = last},
                                       .outcome = "established",
                                       .scope = *scope};
  converted.conversion = core::write_json_box(record);
  return converted;
}

}  // namespace kelvra::app
