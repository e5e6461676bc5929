/*
 * Turns typed text into a sequence specification, its LaTeX and exact parameter values. Names are
 * checked and the text normalized first; supplied terms then take a short path of their own.
 * Otherwise the text is cut into statements, and each one either fails or becomes the term rule,
 * an initial value or a parameter. The mode then decides how rule and initial values combine. The
 * rule and initial values may come in either order, but a parameter has to be given before another
 * parameter's equation uses it.
 */
#include "core/sequences/definition_reader.h"

#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/budget.h"
#include "core/meaning.h"
#include "core/sequences/sequence_claim_helpers.h"
#include "core/sequences/sequence_latex.h"
#include "core/sequences/sequence_validation.h"
#include "core/sequences/term_rule_reader.h"
#include "core/text/decimal_integer.h"
#include "core/text/trim.h"

namespace kelvra::core {
namespace {

MathOutcome<ParsedSequenceDefinition> definition_reader_fail(std::string_view code, std::string_view message) {
  return std::unexpected(math_error_with_code(code, message));
}

// The pieces between the separators, each trimmed; with `keep_empty` every
// piece counts, otherwise empty ones are dropped.
std::vector<std::string> definition_reader_pieces(std::string_view text, std::string_view separators,
                                                  bool keep_empty) {
  std::vector<std::string> pieces;
  std::size_t from = 0;
  // Each character in `separators` cuts on its own. The piece after the last separator is handled
  // before the return, so with `keep_empty` the text "1, 2," gives "1", "2" and an empty piece.
  while (true) {
    const std::size_t at = text.find_first_of(separators, from);
    std::string piece = trimmed_utf8(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (keep_empty || !piece.empty()) pieces.push_back(std::move(piece));
    if (at == std::string_view::npos) return pieces;
    from = at + 1;
  }
}

MathOutcome<ParsedSequenceDefinition> definition_reader_finish(SequenceSpecification spec,
                                                               ParameterValues parameters) {
  // Supplied terms rely on this check, as their path has no other validation.
  if (auto valid = sequences_validate_definition(spec); !valid) return std::unexpected(valid.error());
  // The LaTeX has to be built before the return moves the specification away.
  std::string latex = sequences_definition_latex(spec);
  return ParsedSequenceDefinition{std::move(spec), std::move(latex), std::move(parameters)};
}

MathOutcome<ParsedSequenceDefinition> definition_reader_terms(std::string_view normalized,
                                                              std::string_view sequence_name,
                                                              std::string_view index_name, std::int64_t first) {
  // Both spellings of the ellipsis are refused before the text is cut, so the dots never reach the
  // term reader as a piece.
  if (normalized.find("...") != std::string_view::npos || normalized.find("\u2026") != std::string_view::npos) {
    return definition_reader_fail("interpretation_needed",
                                  "Choose a rule for the ellipsis, or retain only the supplied finite terms.");
  }
  // `rest` is a view into this string, which therefore has to live until the terms are read.
  std::string text = trimmed_utf8(normalized);
  std::string_view rest = text;
  while (rest.starts_with('[')) rest.remove_prefix(1);
  while (rest.ends_with(']')) rest.remove_suffix(1);
  std::vector<SequenceExpr> values;
  // Cutting an empty text would still give one empty piece. With this test, "" and "[]" mean zero
  // terms instead of a failed read.
  if (!rest.empty()) {
    // Empty pieces are kept so that a gap as in "1,,3" goes to the reader instead of silently
    // moving 3 down one index.
    for (const std::string& piece : definition_reader_pieces(rest, ",\n;", true)) {
      auto value = sequences_read_term_rule(piece, index_name, sequence_name, 0);
      if (!value) return std::unexpected(value.error());
      values.push_back(std::move(*value));
    }
  }
  // Computed wide: a first index near the ends of the signed range is
  // refused by validation, whatever last index stands beside it.
  const SequenceWideIndex wide_last = SequenceWideIndex{first} + static_cast<SequenceWideIndex>(values.size()) - 1;
  // Three terms from 4 end at 4 + 3 - 1 = 6, and no terms from 3 end at 2, one below the first
  // index. Two terms from the largest 64-bit value would end one past it, so the result is held at
  // that value; no terms from the lowest value are held at the lowest in the same way.
  const std::int64_t last =
      wide_last > std::numeric_limits<std::int64_t>::max()   ? std::numeric_limits<std::int64_t>::max()
      : wide_last < std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::min()
                                                             : static_cast<std::int64_t>(wide_last);
  return definition_reader_finish(SequenceSpecification{"sequence", std::string(sequence_name),
                                                        std::string(index_name), first, last,
                                                        SequenceDefinition(sequence_definition::Terms{std::move(values)}),
                                                        std::nullopt},
                                  {});
}

}  // namespace

MathOutcome<ParsedSequenceDefinition> sequences_read_definition(std::string_view text,
                                                                std::string_view sequence_name,
                                                                std::string_view index_name, std::int64_t first,
                                                                std::optional<std::int64_t> last,
                                                                std::string_view mode) {
  if (!is_valid_input_name(sequence_name) || !is_valid_input_name(index_name)) {
    return definition_reader_fail("invalid_sequence", "Choose valid sequence and index names.");
  }
  const auto normalized = sequences_normalize_text(text);
  if (!normalized) return std::unexpected(normalized.error());
  // Supplied terms are cut by their own separators and evaluate nothing.
  if (mode == "terms") return definition_reader_terms(*normalized, sequence_name, index_name, first);
  // Empty pieces are dropped here, so blank lines and a closing semicolon do no harm.
  const std::vector<std::string> statements = definition_reader_pieces(*normalized, "\n;", false);
  ComputationBudget budget = start_computation_budget();
  SequenceMeter meter(budget);

  std::optional<SequenceExpr> rule;
  // Ordered by index, so the initial values can be typed in any order and still be walked upwards
  // when the recurrence is built.
  std::map<std::int64_t, SequenceExpr> initial_values;
  ParameterValues parameters;
  for (const std::string& statement : statements) {
    // Only the first equals sign divides the statement; a later one stays in the right side for
    // the rule reader.
    const std::size_t equals = statement.find('=');
    if (equals == std::string::npos) {
      // A bare formula can be the rule in explicit mode, but just once: in "n^2; n^3" the second
      // statement fails.
      if (mode == "explicit" && !rule) {
        auto read = sequences_read_term_rule(statement, index_name, sequence_name, 0);
        if (!read) return std::unexpected(read.error());
        rule = std::move(*read);
        continue;
      }
      return definition_reader_fail("interpretation_needed", "Write each initial value and recurrence as an equation.");
    }
    const std::string left = trimmed_utf8(std::string_view(statement).substr(0, equals));
    const std::string_view right = std::string_view(statement).substr(equals + 1);
    const std::string_view left_view = left;
    // The character after the name decides. With the sequence a, "a_0" and "a[0]" are terms, while
    // "ab" goes on to the parameter branch. The size test comes first so that this character
    // exists.
    if (left_view.size() > sequence_name.size() && left_view.starts_with(sequence_name) &&
        (left_view[sequence_name.size()] == '_' || left_view[sequence_name.size()] == '[')) {
      const std::string_view after_name = left_view.substr(sequence_name.size());
      const auto index = sequences_read_term_index(after_name);
      if (!index) return std::unexpected(index.error());
      // Whatever follows the index is refused: "a_{n} + 1 = 3" would otherwise be taken as a rule
      // for a_n.
      if (!trimmed_utf8(after_name.substr(index->consumed)).empty()) {
        return definition_reader_fail("invalid_index", "Remove trailing notation after the term index.");
      }
      // A plain integer index marks an initial value. Anything else has to be the index name with
      // an offset, and so defines the rule.
      if (const auto at = read_signed_decimal_int64(trimmed_utf8(index->text))) {
        auto value = sequences_read_term_rule(right, index_name, sequence_name, 0);
        if (!value) return std::unexpected(value.error());
        // emplace keeps the entry already there and reports false, so a repeated index is an error
        // even when both values agree.
        if (!initial_values.emplace(*at, std::move(*value)).second) {
          return definition_reader_fail("invalid_recurrence", "Each initial index needs one value.");
        }
        continue;
      }
      const auto shift = sequences_read_index_offset(index->text, index_name);
      if (!shift) return std::unexpected(shift.error());
      if (rule) return definition_reader_fail("interpretation_needed", "Group one term rule with its initial values.");
      // The shift restates the rule for a_n: "a_{n+1} = a_n + 2" has shift 1 and is read as
      // a_{n-1} + 2.
      auto read = sequences_read_term_rule(right, index_name, sequence_name, *shift);
      if (!read) return std::unexpected(read.error());
      rule = std::move(*read);
      continue;
    }
    // What is left can only be a parameter. The index and sequence names are refused because they
    // already have a meaning inside rules.
    if (!is_valid_input_name(left) || left == index_name || left == sequence_name) {
      return definition_reader_fail("interpretation_needed",
                                    "Identify the sequence rule, initial terms and parameter values.");
    }
    const auto expression = sequences_read_term_rule(right, index_name, sequence_name, 0);
    if (!expression) return std::unexpected(expression.error());
    // Parameters are evaluated at once, with index 0 and the parameters read so far. So "c = n +
    // 1" gives 1, and "d = c + 1" fails when c comes later.
    auto value = sequences_evaluate_expression(*expression, 0, parameters, {}, meter);
    if (!value) return std::unexpected(value.error());
    if (!parameters.emplace(left, std::move(*value)).second) {
      return definition_reader_fail("invalid_parameter", "Give each parameter one value.");
    }
  }

  // Tested before the mode, so initial values without a rule get this error whatever the mode is.
  if (!rule) return std::unexpected(sequence_rule_missing_error());
  SequenceDefinition definition;
  if (mode == "explicit") {
    // An explicit definition has no place for initial values, so they are refused rather than
    // dropped.
    if (!initial_values.empty()) {
      return definition_reader_fail("interpretation_needed",
                                    "Initial equations belong to a recurrence; select that definition form.");
    }
    definition = sequence_definition::Explicit{std::move(*rule)};
  } else if (mode == "recurrence") {
    std::vector<SequenceExpr> seeds;
    // The number of seeds already stored gives the next expected offset. From first index 0, the
    // indices 0, 1 pass, while 1 alone fails at once because 0 was expected.
    for (auto& [at, value] : initial_values) {
      // Exact in 128 bits: first + i cannot wrap round to a listed index.
      if (SequenceWideIndex{at} != SequenceWideIndex{first} + static_cast<SequenceWideIndex>(seeds.size())) {
        return definition_reader_fail("invalid_recurrence", "Initial terms must be consecutive from the declared first index.");
      }
      seeds.push_back(std::move(value));
    }
    definition = sequence_definition::Recurrence{std::move(seeds), std::move(*rule)};
  } else {
    return definition_reader_fail("interpretation_needed", "Choose supplied terms, an explicit formula or a recurrence.");
  }
  SequenceSpecification spec{"sequence",           std::string(sequence_name), std::string(index_name), first, last,
                             std::move(definition), std::nullopt};
  // Validated before the parameters are compared, so an invalid definition reports its own error
  // and not an unused parameter.
  if (auto valid = sequences_validate_definition(spec); !valid) return std::unexpected(valid.error());
  const std::set<std::string> used = sequences_definition_parameters(spec);
  for (const auto& [name, value] : parameters) {
    // Use inside another parameter's equation does not count. In "c = 2; d = c + 1; a_n = d*n" the
    // definition mentions d alone, so c is refused.
    if (!used.contains(name)) {
      return definition_reader_fail("invalid_parameter", "A supplied parameter is not used by this definition.");
    }
  }
  return definition_reader_finish(std::move(spec), std::move(parameters));
}

}  // namespace kelvra::core
