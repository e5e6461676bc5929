/*
 * Turns typed text into a formula or a term, or returns the first error met. start_reading checks
 * the length, then the signature, then tokenizes, and gives the tokens to a FormulaReader that
 * serves one call. The reader climbs by precedence: connectives() joins the operands that unary()
 * reads, unary() branches to parentheses, negation, quantifiers, predicates or equalities, and
 * term() resolves names to ids. These methods share the token position, the stack of bound names
 * and the node and depth counters. An error ends the whole reading, so the counters are not
 * restored on that path.
 */
#include "core/logic/formula_reader.h"

#include <array>
#include <optional>
#include <utility>

#include "core/logic/formula_checks.h"
#include "core/logic/formula_reader_errors.h"
#include "core/text/replace.h"
#include "core/text/trim.h"
#include "core/text/unicode_classes.h"
#include "core/text/utf8.h"

namespace kelvra::core::logic {

namespace {

// Longer commands that begin like shorter ones come first.
constexpr std::array<std::pair<std::string_view, std::string_view>, 25> kLatexReplacements = {{
    {"\\Longleftrightarrow", "↔"},
    {"\\longleftrightarrow", "↔"},
    {"\\Leftrightarrow", "↔"},
    {"\\iff", "↔"},
    {"\\Longrightarrow", "→"},
    {"\\longrightarrow", "→"},
    {"\\Rightarrow", "→"},
    {"\\implies", "→"},
    {"\\sim", "¬"},
    {"\\leftrightarrow", "↔"},
    {"\\rightarrow", "→"},
    {"\\forall", "∀"},
    {"\\exists", "∃"},
    {"\\wedge", "∧"},
    {"\\land", "∧"},
    {"\\vee", "∨"},
    {"\\lor", "∨"},
    {"\\neg", "¬"},
    {"\\lnot", "¬"},
    {"\\top", "⊤"},
    {"\\bot", "⊥"},
    {"\\to", "→"},
    {"\\left", ""},
    {"\\right", ""},
    {"\\neq", "≠"},
}};

constexpr std::array<std::pair<std::string_view, LogicTokenKind>, 7> kKeywords = {{
    {"not", LogicTokenKind::Not},
    {"and", LogicTokenKind::And},
    {"or", LogicTokenKind::Or},
    {"forall", LogicTokenKind::Forall},
    {"exists", LogicTokenKind::Exists},
    {"true", LogicTokenKind::True},
    {"false", LogicTokenKind::False},
}};

// Braces give the same tokens as parentheses, so both group alike. "=" and the arrows typed with
// several characters are handled in logic_tokenize before this is asked.
std::optional<LogicTokenKind> single_character_token(char32_t c) {
  switch (c) {
    case U'~':
    case U'\u00AC':  // ¬
    case U'\u223C':  // ∼
      return LogicTokenKind::Not;
    case U'&':
    case U'\u2227':  // ∧
      return LogicTokenKind::And;
    case U'|':
    case U'\u2228':  // ∨
      return LogicTokenKind::Or;
    case U'\u2192':  // →
    case U'\u21D2':  // ⇒
    case U'\u27F9':  // ⟹
      return LogicTokenKind::Implies;
    case U'\u2194':  // ↔
    case U'\u21D4':  // ⇔
    case U'\u27FA':  // ⟺
      return LogicTokenKind::Iff;
    case U'\u2200':  // ∀
      return LogicTokenKind::Forall;
    case U'\u2203':  // ∃
      return LogicTokenKind::Exists;
    case U'\u22A4':  // ⊤
      return LogicTokenKind::True;
    case U'\u22A5':  // ⊥
      return LogicTokenKind::False;
    case U'\u2260':  // ≠
      return LogicTokenKind::NotEquals;
    case U'(':
    case U'{':
      return LogicTokenKind::Open;
    case U')':
    case U'}':
      return LogicTokenKind::Close;
    case U',':
      return LogicTokenKind::Comma;
    case U'.':
      return LogicTokenKind::Dot;
    default:
      return std::nullopt;
  }
}

MathError unsupported_character(char32_t c) {
  std::string message = "The logic profile does not interpret ‘";
  append_utf8(message, c);
  message += "’. The original text remains available.";
  return math_error_with_code("unsupported_notation", message);
}

// Blanks at both ends, then any "$" at both ends, then the LaTeX commands.
std::string prepared_text(std::string_view text) {
  // Outer blanks go first, as they would hide the "$" signs from the steps below. " $$P & Q$$ "
  // becomes "P & Q"; blanks just inside the signs remain and are skipped by the tokenizer.
  std::string prepared = trimmed_utf8(text);
  const std::size_t first = prepared.find_first_not_of('$');
  // Text made of "$" alone counts as empty. Past this line some other character exists, so
  // find_last_not_of is sure to find one.
  if (first == std::string::npos) return {};
  prepared.erase(0, first);
  prepared.erase(prepared.find_last_not_of('$') + 1);
  // The table order is a rule. With "\to" ahead of "\top", "\top" would turn into "→p", and with
  // "\right" ahead of "\rightarrow", "arrow" would be left behind. "\left" and "\right" are
  // replaced by nothing, so "\left(" is read as "(".
  for (const auto& [command, symbol] : kLatexReplacements) replace_every(prepared, command, symbol);
  return prepared;
}

// The binding strength of a binary connective and the minimum precedence its
// right operand is read at.
struct Binding {
  int precedence;
  int right;
};

// A higher number binds tighter. A right side read one level higher groups to the left: P & Q & R
// is (P & Q) & R. Implies reads its right side at its own level, so P -> Q -> R is P -> (Q -> R).
// Other kinds give nullopt, which ends the loop in connectives().
std::optional<Binding> binary_binding(LogicTokenKind kind) {
  switch (kind) {
    case LogicTokenKind::And:
      return Binding{4, 5};
    case LogicTokenKind::Or:
      return Binding{3, 4};
    case LogicTokenKind::Implies:
      return Binding{2, 2};
    case LogicTokenKind::Iff:
      return Binding{1, 2};
    default:
      return std::nullopt;
  }
}

// Above the precedence of all four connectives, so a negation takes a single operand: ~P & Q is
// (~P) & Q.
constexpr int kNegationOperandPrecedence = 5;

// Iff is the default case, so the kind must be one that binary_binding accepts.
Formula connect(LogicTokenKind kind, Formula left, Formula right) {
  switch (kind) {
    case LogicTokenKind::And:
      return formula::And{std::move(left), std::move(right)};
    case LogicTokenKind::Or:
      return formula::Or{std::move(left), std::move(right)};
    case LogicTokenKind::Implies:
      return formula::Implies{std::move(left), std::move(right)};
    default:
      return formula::Iff{std::move(left), std::move(right)};
  }
}

MathError node_limit_error() {
  return math_error_with_code("logic_limit", "A formula admits at most 128 syntax nodes.");
}
MathError expected_identifier_error() {
  return math_error_with_code("invalid_formula", "Expected a declared identifier.");
}

// The state of one reading; made for one call.
class FormulaReader {
 public:
  FormulaReader(std::vector<LogicToken> tokens, const Notation& row, const std::vector<Symbol>& signature,
                const ParameterIdsByName& parameters, std::string_view binder_prefix)
      : tokens_(std::move(tokens)),
        row_(row),
        signature_(signature),
        parameters_(parameters),
        binder_prefix_(binder_prefix) {}

  MathOutcome<Formula> whole_formula() {
    // 1 is the lowest precedence, so all four connectives are admitted. Tokens left over, as in "P
    // Q" or "P)", are refused below.
    auto formula = connectives(1);
    if (!formula) return formula;
    if (position_ != tokens_.size()) {
      return std::unexpected(
          math_error_with_code("invalid_formula", "There is notation after the formula; review its grouping."));
    }
    return formula;
  }

  MathOutcome<Term> whole_term() {
    auto read = term(0);
    if (!read) return read;
    if (position_ != tokens_.size()) {
      return std::unexpected(math_error_with_code("invalid_term", "Expected a single object term."));
    }
    return read;
  }

 private:
  const LogicToken* peek(std::size_t ahead = 0) const {
    return position_ + ahead < tokens_.size() ? &tokens_[position_ + ahead] : nullptr;
  }
  bool next_is(LogicTokenKind kind) const { return peek() != nullptr && peek()->kind == kind; }

  // Called for each operand in unary(), each binary connective and each term. Parentheses cost one
  // too, because unary() runs again inside them: "P & Q" counts 3 and "(P)" counts 2, with P and Q
  // propositional.
  MathOutcome<void> count_node() {
    if (++nodes_ > kLogicMaxReaderNodes) return std::unexpected(node_limit_error());
    return {};
  }

  // The signature check has ruled out repeated names, so the first match is the only one.
  const Symbol* symbol_named(std::string_view name) const {
    for (const Symbol& symbol : signature_) {
      if (symbol.name == name) return &symbol;
    }
    return nullptr;
  }

  const Symbol* predicate_named(std::string_view name) const {
    for (const Symbol& symbol : signature_) {
      if (symbol.name == name && symbol.role == Role::Predicate) return &symbol;
    }
    return nullptr;
  }

  const std::string* bound_variable(std::string_view name) const {
    // Searches from the innermost quantifier outwards, so in ∀x ∃x M(x) the variable belongs to
    // ∃x.
    for (auto entry = bound_.rbegin(); entry != bound_.rend(); ++entry) {
      if (entry->first == name) return &entry->second;
    }
    return nullptr;
  }

  // Reads an operand, then folds in connectives of at least the given precedence. For "P & Q | ~P
  // -> Q <-> P" read at 1, "&" reads its right side at 5 and stops before "|", "|" reads at 4 and
  // stops before "->", and "->" reads at 2 and stops before "<->". The result is (((P & Q) | ~P)
  // -> Q) <-> P.
  MathOutcome<Formula> connectives(int minimum) {
    // Counts nested calls, which bounds the recursion: parentheses, negations, quantifier bodies
    // and right operands each add a level.
    if (++depth_ > kLogicMaxReaderDepth) {
      return std::unexpected(math_error_with_code("logic_limit", "Formula nesting exceeds 32 levels."));
    }
    auto left = unary();
    if (!left) return left;
    while (const LogicToken* token = peek()) {
      const auto binding = binary_binding(token->kind);
      // A weaker connective stays unread, for a caller with a lower minimum to pick up.
      if (!binding || binding->precedence < minimum) break;
      const LogicTokenKind kind = token->kind;
      ++position_;
      auto right = connectives(binding->right);
      if (!right) return right;
      if (auto counted = count_node(); !counted) return std::unexpected(counted.error());
      *left = connect(kind, std::move(*left), std::move(*right));
      // The right side was read at 2 and so stopped before another "<->". Finding one here means P
      // <-> Q <-> R, which is refused rather than grouped to one side. (P <-> Q) <-> R passes,
      // because its left part is a single operand.
      if (kind == LogicTokenKind::Iff && next_is(LogicTokenKind::Iff)) {
        return std::unexpected(math_error_with_code("ambiguous_formula", "Parenthesise a chain of biconditionals."));
      }
    }
    --depth_;
    return left;
  }

  MathOutcome<Formula> unary() {
    if (auto counted = count_node(); !counted) return std::unexpected(counted.error());
    const LogicToken* token = peek();
    // With no token left, equality() goes on to term(), which reports the missing identifier.
    if (token == nullptr) return equality();
    switch (token->kind) {
      case LogicTokenKind::True:
        ++position_;
        return formula::Truth{};
      case LogicTokenKind::False:
        ++position_;
        return formula::Falsity{};
      case LogicTokenKind::Open: {
        ++position_;
        // Starts again at 1, so weak connectives are admitted inside parentheses whatever the
        // caller's minimum was.
        auto inner = connectives(1);
        if (!inner) return inner;
        if (!next_is(LogicTokenKind::Close)) {
          return std::unexpected(math_error_with_code("invalid_formula", "Close the formula's parentheses."));
        }
        ++position_;
        return inner;
      }
      case LogicTokenKind::Not: {
        ++position_;
        auto operand = connectives(kNegationOperandPrecedence);
        if (!operand) return operand;
        return formula::Not{std::move(*operand)};
      }
      case LogicTokenKind::Forall:
      case LogicTokenKind::Exists:
        return quantifier(token->kind == LogicTokenKind::Forall);
      case LogicTokenKind::Identifier:
        return identifier_formula(token->text);
      default:
        return equality();
    }
  }

  MathOutcome<Formula> quantifier(bool universal) {
    ++position_;
    if (!next_is(LogicTokenKind::Identifier)) return std::unexpected(expected_identifier_error());
    std::string name = peek()->text;
    ++position_;
    // Ids are numbered in reading order under the caller's prefix, such as "r:b0" and "r:b1", so
    // two quantifiers written with one name still get different ids.
    std::string binder_id = binder_prefix_;
    binder_id += ":b";
    binder_id += std::to_string(binder_counter_++);
    // Stores copies, since the name and the id are moved into the result later. The entry has to
    // exist while the body is read and be gone before the text after it, or a later term would
    // resolve to a closed quantifier.
    bound_.emplace_back(name, binder_id);
    if (next_is(LogicTokenKind::Dot)) ++position_;
    // Reads at 1 whatever surrounds the quantifier, so the body reaches as far right as it can: ∀x
    // M(x) & P is ∀x (M(x) & P).
    auto body = connectives(1);
    bound_.pop_back();
    if (!body) return body;
    if (universal) return formula::Forall{std::move(binder_id), std::move(name), std::move(*body)};
    return formula::Exists{std::move(binder_id), std::move(name), std::move(*body)};
  }

  MathOutcome<Formula> identifier_formula(const std::string& text) {
    // A truth word of the notation row gives way to names in use: it is a constant only when no
    // symbol, bound variable or parameter has that name and no "(" follows.
    if (const auto truth = read_truth_word(row_, text);
        truth && symbol_named(text) == nullptr && bound_variable(text) == nullptr && !parameters_.contains(text) &&
        !(peek(1) != nullptr && peek(1)->kind == LogicTokenKind::Open)) {
      ++position_;
      if (*truth) return formula::Truth{};
      return formula::Falsity{};
    }
    if (const Symbol* predicate = predicate_named(text)) {
      ++position_;
      auto arguments = predicate_arguments(predicate->arity);
      if (!arguments) return std::unexpected(arguments.error());
      return formula::Predicate{predicate->id, std::move(*arguments)};
    }
    return equality();
  }

  MathOutcome<Formula> equality() {
    auto left = term(0);
    if (!left) return std::unexpected(left.error());
    bool negated = false;
    if (next_is(LogicTokenKind::NotEquals)) {
      negated = true;
    } else if (!next_is(LogicTokenKind::Equals)) {
      return std::unexpected(
          math_error_with_code("invalid_formula", "Use a declared predicate or an equality between terms."));
    }
    ++position_;
    auto right = term(0);
    if (!right) return std::unexpected(right.error());
    Formula equal = formula::Equal{std::move(*left), std::move(*right)};
    // An inequality has no node kind of its own; c != d becomes the negation of c = d.
    if (negated) return formula::Not{std::move(equal)};
    return equal;
  }

  MathOutcome<std::vector<Term>> predicate_arguments(std::uint64_t arity) {
    std::vector<Term> arguments;
    // Arity 0 consumes nothing, so for a propositional A the "(" in "A(c)" is left for the caller
    // to refuse.
    if (arity == 0) return arguments;
    if (!next_is(LogicTokenKind::Open)) {
      return std::unexpected(math_error_with_code("arity_mismatch", "Supply arguments in parentheses."));
    }
    ++position_;
    auto first = term(0);
    if (!first) return std::unexpected(first.error());
    arguments.push_back(std::move(*first));
    while (true) {
      if (next_is(LogicTokenKind::Comma)) {
        ++position_;
        auto another = term(0);
        if (!another) return std::unexpected(another.error());
        arguments.push_back(std::move(*another));
        // A third argument is refused as soon as it has been read. One or two are compared with
        // the arity at the closing parenthesis, so a unary M given (a, a) fails there.
        if (arguments.size() == 3) {
          return std::unexpected(math_error_with_code("arity_mismatch", "This profile admits at most two arguments."));
        }
        continue;
      }
      if (next_is(LogicTokenKind::Close)) {
        ++position_;
        if (arguments.size() == arity) return arguments;
      }
      return std::unexpected(
          math_error_with_code("arity_mismatch", "Expected " + std::to_string(arity) + " arguments."));
    }
  }

  // Looks a name up among bound variables, then parameters, then symbols, so a quantifier may
  // reuse a constant's name within its body. The result carries ids rather than written names.
  MathOutcome<Term> term(std::size_t depth) {
    if (auto counted = count_node(); !counted) return std::unexpected(counted.error());
    if (depth > kLogicMaxReaderDepth) {
      return std::unexpected(math_error_with_code("logic_limit", "Term nesting exceeds 32 levels."));
    }
    if (!next_is(LogicTokenKind::Identifier)) return std::unexpected(expected_identifier_error());
    // Refers into tokens_, which does not change during a reading, so it stays valid after
    // position_ moves on.
    const std::string& text = peek()->text;
    ++position_;
    if (const std::string* binder_id = bound_variable(text)) return term::Variable{*binder_id};
    if (const auto parameter = parameters_.find(text); parameter != parameters_.end()) {
      return term::Parameter{parameter->second};
    }
    const Symbol* symbol = symbol_named(text);
    if (symbol == nullptr) return std::unexpected(error_symbol_needs_declaration(text));
    switch (symbol->role) {
      case Role::Constant:
        return term::Constant{symbol->id};
      case Role::FreeVariable:
        return term::Variable{symbol->id};
      case Role::Predicate:
        return std::unexpected(math_error_with_code("invalid_term", "A predicate is a formula, not an object term."));
      case Role::Function:
        break;
    }
    if (!next_is(LogicTokenKind::Open)) {
      return std::unexpected(math_error_with_code("arity_mismatch", "Supply the function arguments."));
    }
    ++position_;
    term::Apply application{symbol->id, {}};
    // A third argument is read before the count is judged, never a fourth.
    constexpr std::size_t kMostArgumentsRead = 3;
    // Reads at least one argument, so "f()" fails on the missing identifier. From the second round
    // on, the comma seen by the loop condition is skipped first.
    do {
      if (!application.arguments.empty()) ++position_;
      auto argument = term(depth + 1);
      if (!argument) return argument;
      application.arguments.push_back(std::move(*argument));
    } while (application.arguments.size() < kMostArgumentsRead && next_is(LogicTokenKind::Comma));
    if (!next_is(LogicTokenKind::Close) || application.arguments.size() != symbol->arity) {
      return std::unexpected(
          math_error_with_code("arity_mismatch", "The function's arity differs from its declaration."));
    }
    ++position_;
    return application;
  }

  std::vector<LogicToken> tokens_;
  std::size_t position_ = 0;
  std::vector<std::pair<std::string, std::string>> bound_;  // (written name, binder id), innermost last
  // This and the next two members refer to the caller's arguments, so a reader must not be used
  // after they are gone.
  const Notation& row_;
  const std::vector<Symbol>& signature_;
  const ParameterIdsByName& parameters_;
  std::string binder_prefix_;
  std::size_t binder_counter_ = 0;
  std::size_t nodes_ = 0;
  std::size_t depth_ = 0;
};

// Before any other work on the text, the signature check included.
MathOutcome<void> check_text_length(std::string_view text) {
  if (count_scalars(text) > kLogicMaxFormulaCharacters) {
    return std::unexpected(math_error_with_code("logic_limit", "A formula admits at most 1,024 characters."));
  }
  return {};
}

MathOutcome<FormulaReader> start_reading(std::string_view text, const std::vector<Symbol>& signature,
                                         const ParameterIdsByName& parameters, std::string_view binder_prefix,
                                         const Notation& row) {
  if (auto length = check_text_length(text); !length) return std::unexpected(length.error());
  // The lookups by name rely on this check for unique names.
  if (auto checked = logic_check_signature(signature); !checked) return std::unexpected(checked.error());
  auto tokens = logic_tokenize(text);
  if (!tokens) return std::unexpected(tokens.error());
  return FormulaReader(std::move(*tokens), row, signature, parameters, binder_prefix);
}

}  // namespace

MathOutcome<std::vector<LogicToken>> logic_tokenize(std::string_view text) {
  // Counts the raw text, blanks and "$" included. start_reading has already done so for a full
  // reading; the tokenizer checks again because it can also be called by itself.
  if (auto length = check_text_length(text); !length) return std::unexpected(length.error());
  const std::u32string scalars = utf8_to_scalars(prepared_text(text));
  std::vector<LogicToken> tokens;
  // Gives a zero character past the end, so looking one or two places ahead needs no bounds test.
  const auto at = [&](std::size_t i) { return i < scalars.size() ? scalars[i] : U'\0'; };
  std::size_t i = 0;
  while (i < scalars.size()) {
    const char32_t c = scalars[i];
    if (is_unicode_white_space(c)) {
      ++i;
    } else if (c == U'!' && at(i + 1) == U'=') {
      tokens.push_back({LogicTokenKind::NotEquals, {}});
      i += 2;
    } else if (c == U'-' && at(i + 1) == U'>') {
      tokens.push_back({LogicTokenKind::Implies, {}});
      i += 2;
    } else if (c == U'<' && (at(i + 1) == U'-' || at(i + 1) == U'=') && at(i + 2) == U'>') {
      tokens.push_back({LogicTokenKind::Iff, {}});
      i += 3;
    } else if (c == U'=') {
      // Looks one character ahead so that "=>" becomes one arrow and not an equality followed by a
      // stray ">".
      const bool arrow = at(i + 1) == U'>';
      tokens.push_back({arrow ? LogicTokenKind::Implies : LogicTokenKind::Equals, {}});
      i += arrow ? 2 : 1;
    } else if (const auto kind = single_character_token(c)) {
      tokens.push_back({*kind, {}});
      ++i;
    } else if (is_ascii_letter(c)) {
      std::string identifier;
      while (i < scalars.size() && (is_ascii_letter(scalars[i]) || is_ascii_digit(scalars[i]) || scalars[i] == U'_')) {
        // The cast loses nothing, as the loop condition admits ASCII characters only.
        identifier.push_back(static_cast<char>(scalars[i]));
        ++i;
      }
      if (identifier.size() > kLogicMaxIdentifierBytes) {
        return std::unexpected(math_error_with_code("invalid_formula", "An identifier is too long."));
      }
      LogicToken token{LogicTokenKind::Identifier, std::move(identifier)};
      // Matches whole words and respects case: "and" is the connective, while "And" and "android"
      // stay identifiers.
      for (const auto& [word, kind] : kKeywords) {
        if (token.text == word) token = {kind, {}};
      }
      tokens.push_back(std::move(token));
    } else {
      // A "-", "<" or "!" that does not complete one of the signs above ends here too.
      return std::unexpected(unsupported_character(c));
    }
  }
  return tokens;
}

MathOutcome<Formula> logic_read_formula_in_notation(std::string_view text, const std::vector<Symbol>& signature,
                                                    const ParameterIdsByName& parameters,
                                                    std::string_view binder_prefix, const Notation& row) {
  auto reader = start_reading(text, signature, parameters, binder_prefix, row);
  if (!reader) return std::unexpected(reader.error());
  return reader->whole_formula();
}

MathOutcome<Formula> logic_read_formula(std::string_view text, const std::vector<Symbol>& signature,
                                        const ParameterIdsByName& parameters, std::string_view binder_prefix) {
  return logic_read_formula_in_notation(text, signature, parameters, binder_prefix, lookup_source_notation());
}

MathOutcome<Term> logic_read_term(std::string_view text, const std::vector<Symbol>& signature,
                                  const ParameterIdsByName& parameters) {
  // The prefix is empty because a term contains no quantifier and so makes no binder ids.
  auto reader = start_reading(text, signature, parameters, {}, lookup_source_notation());
  if (!reader) return std::unexpected(reader.error());
  return reader->whole_term();
}

}  // namespace kelvra::core::logic
