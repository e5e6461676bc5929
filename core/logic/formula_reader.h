#pragma once

// Reads the text of one formula (LaTeX commands, Unicode symbols, ASCII
// spellings or keywords) over a declared signature, the local objects in
// scope and the truth words of a notation row; or one object term. Nothing
// is guessed: an undeclared name is refused, not declared on the fly. Every
// reading is a pure function of its arguments.
//
// The reader bounds its own work (parentheses count as nodes, formula and
// term nesting are limited apart), which differs from logic_check_formula:
// callers that evaluate or store a formula still run that check on it.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/logic/formula.h"
#include "core/notation.h"

namespace kelvra::core::logic {

// The whole text, counted in Unicode scalar values before any change and
// before anything else is looked at, the signature included.
inline constexpr std::size_t kLogicMaxFormulaCharacters = 1024;
// Syntax nodes of one reading, formula and term nodes counted together.
inline constexpr std::size_t kLogicMaxReaderNodes = 128;
// Connective levels in progress, and term nesting, each bounded apart.
inline constexpr std::size_t kLogicMaxReaderDepth = 32;

enum class LogicTokenKind {
  Not,
  And,
  Or,
  Implies,
  Iff,
  Forall,
  Exists,
  True,
  False,
  Equals,
  NotEquals,
  Open,
  Close,
  Comma,
  Dot,
  Identifier,
};

struct LogicToken {
  LogicTokenKind kind = LogicTokenKind::Identifier;
  std::string text;  // the identifier's text; empty for every other kind

  friend bool operator==(const LogicToken&, const LogicToken&) = default;
};

// The local objects in scope: display name → parameter id.
using ParameterIdsByName = std::map<std::string, std::string>;

// Checks the length, trims blanks and "$" at both ends, applies the LaTeX
// replacements in order and splits what is left into tokens.
MathOutcome<std::vector<LogicToken>> logic_tokenize(std::string_view text);

// The formula written in `text`. The text's length is measured first, then
// the signature is checked, then the text is read. Quantifiers get the binder ids
// "<prefix>:b0", "<prefix>:b1", ... in the order they appear, so two readings
// with one prefix give equal formulas. `row` gives the truth words.
MathOutcome<Formula> logic_read_formula_in_notation(std::string_view text, const std::vector<Symbol>& signature,
                                                    const ParameterIdsByName& parameters,
                                                    std::string_view binder_prefix, const Notation& row);

// The same, with the truth words of the source notation row.
MathOutcome<Formula> logic_read_formula(std::string_view text, const std::vector<Symbol>& signature,
                                        const ParameterIdsByName& parameters, std::string_view binder_prefix);

// One object term, with nothing after it.
MathOutcome<Term> logic_read_term(std::string_view text, const std::vector<Symbol>& signature,
                                  const ParameterIdsByName& parameters);

}  // namespace kelvra::core::logic
