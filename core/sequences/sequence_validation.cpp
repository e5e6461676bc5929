/*
 * Checks a sequence specification and returns the first failure found. Names and starting index
 * come first, then the rules of the list, explicit rule or recurrence, then limits over the whole
 * definition and the final index. Each expression tree is walked with its own node count, and the
 * counts are added up for the definition's total. The early checks matter to the later ones, which
 * do arithmetic on the starting index.
 */
#include "core/sequences/sequence_validation.h"

#include <variant>

#include "core/meaning.h"
#include "core/sequences/term_result.h"

namespace kelvra::core {
namespace {

MathOutcome<void> sequence_validation_fail(std::string_view code, std::string_view message) {
  return std::unexpected(math_error_with_code(code, message));
}

constexpr std::string_view kSequenceSeedsMessage =
    "Supply one to eight consecutive initial terms inside the declared domain.";

}  // namespace

// Walks the tree from the root down, and the caller starts each expression with depth 0 and a node
// count of 0. An initial term must not use the index or an earlier term. For a rule,
// largest_offset is the number of initial terms, so an explicit rule passes 0 and every reference
// to an earlier term is refused.
MathOutcome<void> sequences_check_expression(const SequenceExpr& expression, std::uint64_t depth,
                                             std::uint64_t& node_count, std::string_view index_name,
                                             std::uint64_t largest_offset, bool initial_term) {
  ++node_count;
  // Tested before going into the children, so the recursion itself stays bounded on a very deep
  // tree. The root has depth 0, so a limit of 64 allows a chain of 65 nodes.
  if (depth > kSequenceExpressionDepthLimit || node_count > kSequenceExpressionNodeLimit) {
    return sequence_validation_fail("expression_limit", "Keep each expression within 128 nodes and depth 64.");
  }
  if (const auto* index = expression.as<sequence_expr::Index>()) {
    if (initial_term || index->id != index_name) {
      return sequence_validation_fail("invalid_index", "Use the declared bound index only in the term rule.");
    }
  } else if (const auto* parameter = expression.as<sequence_expr::Parameter>()) {
    if (!is_valid_input_name(parameter->id)) {
      return sequence_validation_fail("invalid_parameter", "Use a valid local parameter identifier.");
    }
  } else if (const auto* previous = expression.as<sequence_expr::Previous>()) {
    // Offset 0 would make a term depend on itself. With two initial terms the offsets 1 and 2 pass
    // and 3 is refused, because the first computed term has only two terms before it.
    if (initial_term || previous->offset == 0 || previous->offset > largest_offset) {
      return sequence_validation_fail("invalid_recurrence",
                                      "A recurrence may reference only its declared earlier terms.");
    }
  }
  // Siblings share node_count by reference, so the limit covers the whole tree, while depth grows
  // only along one branch.
  for (const SequenceExpr* child : sequences_expression_children(expression)) {
    if (auto checked = sequences_check_expression(*child, depth + 1, node_count, index_name, largest_offset,
                                                  initial_term);
        !checked) {
      return checked;
    }
  }
  return {};
}

// The body gets a count of its own, so nodes of the initial terms don't use up its limit. The
// running total grows only when the check succeeds.
MathOutcome<void> sequences_check_term_rule(std::string_view index_name, std::uint64_t& running_total,
                                            const SequenceExpr& body, std::size_t seed_count) {
  std::uint64_t count = 0;
  if (auto checked = sequences_check_expression(body, 0, count, index_name, seed_count, false); !checked) {
    return checked;
  }
  running_total += count;
  return {};
}

// The pointers lead into the definition itself, so they are valid only while it lives and its
// lists are not changed. Initial terms come before the rule.
std::vector<const SequenceExpr*> sequences_definition_expressions(const SequenceDefinition& definition) {
  std::vector<const SequenceExpr*> expressions;
  if (const auto* terms = std::get_if<sequence_definition::Terms>(&definition)) {
    for (const auto& value : terms->values) expressions.push_back(&value);
  } else if (const auto* explicit_rule = std::get_if<sequence_definition::Explicit>(&definition)) {
    expressions.push_back(&explicit_rule->body);
  } else {
    const auto& recurrence = std::get<sequence_definition::Recurrence>(definition);
    for (const auto& seed : recurrence.seeds) expressions.push_back(&seed);
    expressions.push_back(&recurrence.body);
  }
  return expressions;
}

std::set<std::string> sequences_definition_parameters(const SequenceSpecification& spec) {
  std::set<std::string> names;
  for (const SequenceExpr* expression : sequences_definition_expressions(*spec.definition)) {
    // A name used in several expressions enters the set once, so the parameter limit counts
    // distinct names.
    names.merge(sequences_parameter_names(*expression));
  }
  return names;
}

MathOutcome<void> sequences_validate_definition(const SequenceSpecification& spec) {
  if (spec.kind != "sequence" || !is_valid_input_name(spec.name) || !is_valid_input_name(spec.index) ||
      spec.name == spec.index || spec.first < 0 || spec.first > kSequenceIndexLimit) {
    return sequence_validation_fail(
        "invalid_sequence",
        "Choose distinct sequence/index names and a nonnegative starting index up to 1,000,000,000.");
  }
  // first ≤ 10^9 here, so first + a count of a few hundred stays in range.
  const std::int64_t first = spec.first;
  std::uint64_t total = 0;
  const SequenceDefinition& definition = *spec.definition;
  const auto* terms = std::get_if<sequence_definition::Terms>(&definition);
  if (terms) {
    const auto count = static_cast<std::int64_t>(terms->values.size());
    // The sum is reached only after the size test. A list of four terms from 3 must end at 6, and
    // an empty list from 3 must end at 2.
    if (terms->values.size() > kSequenceListLimit || !spec.last || *spec.last != first + count - 1) {
      return sequence_validation_fail("invalid_sequence",
                                      "The finite list determines its ending index and holds at most 256 terms.");
    }
    for (const auto& value : terms->values) {
      std::uint64_t count_of_value = 0;
      if (auto checked = sequences_check_expression(value, 0, count_of_value, spec.index, 0, true); !checked) {
        return checked;
      }
      total += count_of_value;
    }
  } else if (const auto* explicit_rule = std::get_if<sequence_definition::Explicit>(&definition)) {
    if (auto checked = sequences_check_term_rule(spec.index, total, explicit_rule->body, 0); !checked) {
      return checked;
    }
  } else {
    const auto& recurrence = std::get<sequence_definition::Recurrence>(definition);
    const std::size_t seeds = recurrence.seeds.size();
    // An end, if given, must not cut off initial terms: two of them from 0 need a last index of at
    // least 1.
    if (seeds < 1 || seeds > kSequenceSeedLimit ||
        (spec.last && *spec.last < first + static_cast<std::int64_t>(seeds) - 1)) {
      return sequence_validation_fail("invalid_recurrence", kSequenceSeedsMessage);
    }
    for (const auto& seed : recurrence.seeds) {
      std::uint64_t count_of_seed = 0;
      if (auto checked = sequences_check_expression(seed, 0, count_of_seed, spec.index, 0, true); !checked) {
        return checked;
      }
      total += count_of_seed;
    }
    if (auto checked = sequences_check_term_rule(spec.index, total, recurrence.body, seeds); !checked) {
      return checked;
    }
  }
  // Expressions that each pass can still be too much together: 33 list terms of 128 nodes make
  // 4,224, over the limit of 4,096.
  if (total > kSequenceDefinitionNodeLimit ||
      sequences_definition_parameters(spec).size() > kSequenceParameterLimit) {
    return sequence_validation_fail("expression_limit", "Keep the definition within 4,096 nodes and sixteen parameters.");
  }
  // An empty list ends one before its start, for example at 4 when it starts at 5. Without this
  // exception the next test would refuse it for ending before the first index.
  const bool empty_list = terms && terms->values.empty() && spec.last && *spec.last == first - 1;
  if (spec.last && !empty_list && (*spec.last < first || *spec.last > kSequenceIndexLimit)) {
    return sequence_validation_fail("invalid_sequence",
                                    "The final index must be inside the supported domain and follow the first index.");
  }
  return {};
}

}  // namespace kelvra::core
