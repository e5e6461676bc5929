/*
 * Turns expressions and whole sequence definitions into LaTeX text. One recursive writer handles
 * every expression and appends to a single output string that is passed down, so nested nodes
 * build no strings of their own to be joined later. The definition writer picks a layout by the
 * form of the definition, writes the heads and bounds around it, and calls the same writer for
 * each body, seed or list value. Index arithmetic near the ends of the 64-bit range is done in a
 * wider type and printed by a separate helper.
 */
#include "core/sequences/sequence_latex.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>

#include "core/rational.h"
#include "core/sequences/sequence_evaluator.h"

namespace kelvra::core {
namespace {

void sequence_latex_write(const SequenceExpr& expression, std::string_view index_name,
                          std::string_view sequence_name, std::string& out) {
  namespace se = sequence_expr;
  std::visit(
      [&](const auto& node) {
        using V = std::decay_t<decltype(node)>;
        // Passes both names down unchanged, because a Previous node at any depth needs the
        // sequence name as well as the index name.
        const auto write = [&](const SequenceExpr& child) {
          sequence_latex_write(child, index_name, sequence_name, out);
        };
        if constexpr (std::is_same_v<V, se::Rational>) {
          out += rational_to_latex(node.value);
        } else if constexpr (std::is_same_v<V, se::Index>) {
          out += index_name;
        } else if constexpr (std::is_same_v<V, se::Parameter>) {
          for (const char c : node.id) {
            // A bare underscore would start a subscript in math mode, so a parameter named r_1 is
            // written r\_1.
            if (c == '_') {
              out += "\\_";
            } else {
              out += c;
            }
          }
        } else if constexpr (std::is_same_v<V, se::Previous>) {
          out.append(sequence_name).append("_{").append(index_name).append("-");
          out += std::to_string(node.offset);
          out += "}";
        } else if constexpr (std::is_same_v<V, se::Negate>) {
          out += "-\\left(";
          write(*node.value);
          out += "\\right)";
        } else if constexpr (std::is_same_v<V, se::Add>) {
          out += "\\left(";
          write(*node.left);
          out += "+";
          write(*node.right);
          out += "\\right)";
        } else if constexpr (std::is_same_v<V, se::Multiply>) {
          // No parentheses are needed around the factors: a sum brings its own from the Add
          // branch, so (n + 1) times 2 still reads correctly.
          write(*node.left);
          out += "\\cdot ";
          write(*node.right);
        } else if constexpr (std::is_same_v<V, se::Divide>) {
          out += "\\frac{";
          write(*node.left);
          out += "}{";
          write(*node.right);
          out += "}";
        } else {
          // Stops the build when a new node kind is added without a branch, instead of letting it
          // be written as a power.
          static_assert(std::is_same_v<V, se::IntegerPower>);
          out += "\\left(";
          write(*node.base);
          out += "\\right)^{";
          write(*node.exponent);
          out += "}";
        }
      },
      expression.variant());
}

// An index computed wide (first − 1, first + k), in decimal: the values
// validation lets through fit 64 bits, and the others do not wrap.
std::string sequence_latex_index(SequenceWideIndex value) {
  // Zero takes this branch, so the digit loop below, which would write nothing for it, only meets
  // values past 64 bits.
  if (value >= std::numeric_limits<std::int64_t>::min() && value <= std::numeric_limits<std::int64_t>::max()) {
    return std::to_string(static_cast<std::int64_t>(value));
  }
  const bool negative = value < 0;
  // Working on the magnitude keeps each remainder between 0 and 9, where the sign would otherwise
  // make it negative.
  SequenceWideIndex magnitude = negative ? -value : value;  // far inside the wide range
  std::string digits;
  while (magnitude != 0) {
    // The lowest digit comes out first, so each one goes in front of those already written.
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  }
  return negative ? "-" + digits : digits;
}

// name_{index}=
void sequence_latex_term_head(const SequenceSpecification& spec, std::string_view index, std::string& out) {
  out.append(spec.name).append("_{").append(index).append("}=");
}

}  // namespace

std::string sequences_expression_latex(const SequenceExpr& expression, std::string_view index_name,
                                       std::string_view sequence_name) {
  std::string out;
  sequence_latex_write(expression, index_name, sequence_name, out);
  return out;
}

std::string sequences_definition_latex(const SequenceSpecification& spec) {
  std::string out;
  const SequenceDefinition& definition = *spec.definition;
  if (const auto* explicit_rule = std::get_if<sequence_definition::Explicit>(&definition)) {
    sequence_latex_term_head(spec, spec.index, out);
    sequence_latex_write(explicit_rule->body, spec.index, spec.name, out);
  } else if (const auto* terms = std::get_if<sequence_definition::Terms>(&definition)) {
    out += "(";
    for (std::size_t i = 0; i < terms->values.size(); ++i) {
      if (i != 0) out += ",\\;";
      sequence_latex_write(terms->values[i], spec.index, spec.name, out);
    }
    out.append(")_{").append(spec.index).append("=").append(std::to_string(spec.first)).append("}^{");
    // Validation never lets a list through without its last index; the index
    // before the first stands in.
    out += spec.last ? std::to_string(*spec.last) : sequence_latex_index(SequenceWideIndex{spec.first} - 1);
    out += "}";
  } else {
    const auto& recurrence = std::get<sequence_definition::Recurrence>(definition);
    out += "\\begin{gathered}";
    // Seed k belongs to index first + k, and the rule takes over at first plus the number of
    // seeds. With first = 0 and two seeds the text shows a_{0}, a_{1} and then n\ge 2.
    for (std::size_t k = 0; k < recurrence.seeds.size(); ++k) {
      if (k != 0) out += ",\\;";
      sequence_latex_term_head(spec, sequence_latex_index(SequenceWideIndex{spec.first} + k), out);
      sequence_latex_write(recurrence.seeds[k], spec.index, spec.name, out);
    }
    // Ends the first row of the gathered block, so the rule stands on a line below the seeds.
    out += "\\\\";
    sequence_latex_term_head(spec, spec.index, out);
    sequence_latex_write(recurrence.body, spec.index, spec.name, out);
    out.append("\\quad(").append(spec.index).append("\\ge ");
    out += sequence_latex_index(SequenceWideIndex{spec.first} + recurrence.seeds.size());
    out += ")\\end{gathered}";
  }
  return out;
}

}  // namespace kelvra::core
