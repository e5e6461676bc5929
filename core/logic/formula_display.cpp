/*
 * Writes a formula or a term as one line of plain text or LaTeX in a single walk over the tree.
 * Each public function makes a FormulaWriter for one call; formula() picks a write() overload by
 * node kind, and that calls back into formula() and term() for the parts. The state carried along
 * the walk is the names of the quantifiers being written: quantifier() adds its name before the
 * body and removes it afterwards, and term() looks there before it turns to the signature.
 */
#include "core/logic/formula_display.h"

#include <set>
#include <string_view>
#include <type_traits>

namespace kelvra::core::logic {

namespace {

// The connective symbols of one way of writing.
struct Symbols {
  std::string_view conjunction;
  std::string_view disjunction;
  std::string_view implication;
  std::string_view biconditional;
  std::string_view universal;
  std::string_view existential;
  std::string_view truth;
  std::string_view falsity;
  std::string_view negation;
};

constexpr Symbols kPlainSymbols{"∧", "∨", "→", "↔", "∀", "∃", "⊤", "⊥", "¬"};
// Commands that end in a letter are followed by a blank or a non-letter in
// every place the walk writes them.
constexpr Symbols kLatexSymbols{"\\land", "\\lor", "\\to", "\\leftrightarrow", "\\forall ", "\\exists ",
                                "\\top",  "\\bot", "\\neg"};

// A name as LaTeX: one character as itself, a longer one upright, with the
// characters LaTeX reserves escaped.
std::string latex_name(std::string_view name) {
  if (name.size() <= 1) return std::string(name);
  std::string text = "\\mathrm{";
  for (const char c : name) {
    switch (c) {
      case '_':
      case '{':
      case '}':
      case '#':
      case '$':
      case '%':
      case '&':
        text.push_back('\\');
        text.push_back(c);
        break;
      case '\\':
        // The trailing blank ends the command, so a letter that follows is not taken as part of
        // it.
        text += "\\backslash ";
        break;
      case '~':
        text += "\\sim ";
        break;
      case '^':
        text += "\\hat{}";
        break;
      default:
        text.push_back(c);
    }
  }
  text.push_back('}');
  return text;
}

const Symbol* symbol_with_id(const std::vector<Symbol>& signature, std::string_view id) {
  for (const Symbol& symbol : signature) {
    if (symbol.id == id) return &symbol;
  }
  return nullptr;
}

// One display: the plain names of the quantifiers being written (which also
// decide clashes) and, for LaTeX, how each of them is written there.
class FormulaWriter {
 public:
  FormulaWriter(const std::vector<Symbol>& signature, const ParameterNamesById& parameter_names, bool latex)
      : signature_(signature), parameter_names_(parameter_names), latex_(latex) {}

  BinderNamesById binder_names;

  std::string formula(const Formula& f) {
    // The cast hands std::visit the variant under Formula. The node's type selects the overload,
    // so a new node kind does not compile until it has a write() of its own.
    return std::visit([&](const auto& node) { return write(node); }, static_cast<const Formula::variant&>(f));
  }

  std::string term(const Term& t) {
    if (const auto* variable = std::get_if<term::Variable>(&t)) {
      if (const auto bound = binder_names.find(variable->id); bound != binder_names.end()) {
        // In LaTeX mode an entry of binder_names needs its partner in latex_binder_names_, or at()
        // throws. quantifier() sets and erases the two together; logic_display_term fills
        // binder_names alone but writes plain text.
        return latex_ ? latex_binder_names_.at(variable->id) : bound->second;
      }
      return symbol_name(variable->id);
    }
    if (const auto* parameter = std::get_if<term::Parameter>(&t)) {
      const auto named = parameter_names_.find(parameter->id);
      return name(named != parameter_names_.end() ? named->second : parameter->id);
    }
    if (const auto* constant = std::get_if<term::Constant>(&t)) return symbol_name(constant->symbol_id);
    const auto& application = std::get<term::Apply>(t);
    return symbol_name(application.symbol_id) + "(" + arguments(application.arguments) + ")";
  }

 private:
  const Symbols& symbols() const { return latex_ ? kLatexSymbols : kPlainSymbols; }
  std::string name(std::string_view text) const { return latex_ ? latex_name(text) : std::string(text); }

  std::string symbol_name(std::string_view id) const {
    const Symbol* symbol = symbol_with_id(signature_, id);
    return name(symbol != nullptr ? std::string_view(symbol->name) : id);
  }

  std::string arguments(const std::vector<Term>& terms) {
    std::string text;
    for (std::size_t i = 0; i < terms.size(); ++i) {
      if (i > 0) text += ", ";
      text += term(terms[i]);
    }
    return text;
  }

  std::string write(const formula::Predicate& node) {
    std::string text = symbol_name(node.symbol_id);
    // A predicate without arguments is written bare, as "A" rather than "A()".
    if (!node.arguments.empty()) text += "(" + arguments(node.arguments) + ")";
    return text;
  }
  std::string write(const formula::Equal& node) { return term(node.left) + " = " + term(node.right); }
  std::string write(const formula::Truth&) { return std::string(symbols().truth); }
  std::string write(const formula::Falsity&) { return std::string(symbols().falsity); }
  std::string write(const formula::Not& node) {
    // The parentheses do not depend on the body, so a binary one ends up with two pairs: "¬((A ∧
    // B))".
    return std::string(symbols().negation) + "(" + formula(*node.body) + ")";
  }
  std::string write(const formula::And& node) { return binary(node, symbols().conjunction); }
  std::string write(const formula::Or& node) { return binary(node, symbols().disjunction); }
  std::string write(const formula::Implies& node) { return binary(node, symbols().implication); }
  std::string write(const formula::Iff& node) { return binary(node, symbols().biconditional); }
  std::string write(const formula::Forall& node) { return quantifier(node, symbols().universal); }
  std::string write(const formula::Exists& node) { return quantifier(node, symbols().existential); }

  template <class Node>
  std::string binary(const Node& node, std::string_view connective) {
    // The left side is finished before the right one starts, so its quantifier names are free
    // again and a sibling on the right may reuse them.
    std::string text = "(" + formula(*node.left) + " ";
    text += connective;
    return text + " " + formula(*node.right) + ")";
  }

  template <class Node>
  std::string quantifier(const Node& node, std::string_view symbol) {
    // Collects the names to avoid: all symbols, all local objects and the enclosing quantifiers,
    // whether or not the body mentions them.
    std::set<std::string_view> used;
    for (const Symbol& s : signature_) used.insert(s.name);
    for (const auto& [id, display_name] : parameter_names_) used.insert(display_name);
    for (const auto& [id, shown] : binder_names) used.insert(shown);
    std::string shown = node.display_name;
    std::string latex_shown = name(node.display_name);
    // Tries the bare name, then _1, _2 and so on. With constants c and c_1 declared, a quantifier
    // named c becomes c_2. Clashes are judged on the plain name in both modes, so text and LaTeX
    // number alike; LaTeX sets the number as a subscript, c_{2}.
    for (std::size_t counter = 1; used.contains(shown); ++counter) {
      shown = node.display_name + "_" + std::to_string(counter);
      latex_shown = name(node.display_name) + "_{" + std::to_string(counter) + "}";
    }
    // Has to be in place before the body is written, since term() finds the name through the
    // binder id. Nested quantifiers need distinct ids: an inner one with the same id would erase
    // the outer entry when it ends.
    binder_names[node.binder_id] = shown;
    latex_binder_names_[node.binder_id] = latex_shown;
    std::string body = formula(*node.body);
    binder_names.erase(node.binder_id);
    latex_binder_names_.erase(node.binder_id);
    return std::string(symbol) + (latex_ ? latex_shown : shown) + " (" + body + ")";
  }

  // Refers to the caller's argument, as does the next member, so a writer must not outlive the
  // call that made it.
  const std::vector<Symbol>& signature_;
  const ParameterNamesById& parameter_names_;
  bool latex_;
  BinderNamesById latex_binder_names_;
};

}  // namespace

std::string logic_display_formula(const Formula& formula, const std::vector<Symbol>& signature,
                                  const ParameterNamesById& parameter_names) {
  return FormulaWriter(signature, parameter_names, false).formula(formula);
}

std::string logic_display_term(const Term& term, const std::vector<Symbol>& signature,
                               const ParameterNamesById& parameter_names, const BinderNamesById& binder_names) {
  FormulaWriter writer(signature, parameter_names, false);
  // Supplies the names of quantifiers that enclose the term but are not written here. They win
  // over a symbol with the same id.
  writer.binder_names = binder_names;
  return writer.term(term);
}

std::string logic_formula_to_latex(const Formula& formula, const std::vector<Symbol>& signature,
                                   const ParameterNamesById& parameter_names) {
  return FormulaWriter(signature, parameter_names, true).formula(formula);
}

}  // namespace kelvra::core::logic
