/*
 * Turns expression trees into LaTeX, and into keys and symbol sets built from the same trees.
 * expr_to_latex and unwrapped_latex call each other down the tree: the parent passes the level it
 * needs, the child is written bare, and brackets are added if the child binds more loosely.
 * Trigonometric angles take a separate path that adds degree signs, and append_shape is a second
 * walk that pulls the numbers out of the text. Apart from the declared notation read for counting
 * letters, results depend on the arguments.
 */
#include "core/latex.h"

#include <type_traits>

#include "core/exact_values.h"
#include "core/notation.h"

namespace kelvra::core {
namespace {

// Precedence of the nodes that have one; every other node brings its own
// brackets (or is atomic) and is never wrapped.
constexpr int kAddLevel = 1;
constexpr int kMultiplyLevel = 2;
// Same level as a product. A negation asks its operand for level 3, so a product inside it gets
// brackets, -(2 · x), while a power does not, -x^2.
constexpr int kNegateLevel = 2;
// The highest level a node can have. Asking for 4 therefore wraps a power as well, as bases and
// factorials do.
constexpr int kPowerLevel = 3;
// Lower than any level asked for, so expr_to_latex has to test for it before comparing; otherwise
// atoms would be wrapped everywhere.
constexpr int kNoLevel = -1;

int own_level(const Expr& node) {
  if (node.is<expr::Add>()) return kAddLevel;
  if (node.is<expr::Multiply>()) return kMultiplyLevel;
  if (node.is<expr::Negate>()) return kNegateLevel;
  if (node.is<expr::IntegerPower>() || node.is<expr::Power>()) return kPowerLevel;
  return kNoLevel;
}

std::string wrap(std::string text) { return "\\left(" + text + "\\right)"; }

// Compares the display name, not the id. Names other than these two letters are passed on
// unchanged.
std::string angle_symbol(std::string_view id) {
  const std::string_view name = symbol_display_name(id);
  if (name == "\xCE\xB1") return "\\alpha";  // α
  if (name == "\xCE\xB2") return "\\beta";   // β
  return std::string(name);
}

// The letters come from the declared notation. Any `which` other than "comb" and "arr" gets the
// arrangement letter with a prime, so "arr_rep" gives A' where arrangements are written A.
std::string count_letter(std::string_view which) {
  const notation::Counting& counting = lookup_declared_source_notation().counting;
  if (which == "comb") return counting.combinations;
  if (which == "arr") return counting.arrangements;
  return counting.arrangements + "'";
}

// The terms of a sum, each written by `write`: " - " before a negated term,
// " + " before any other term after the first.
template <typename Write>
std::string sum_to_latex(const std::vector<Expr>& terms, Write&& write) {
  std::string out;
  for (std::size_t i = 0; i < terms.size(); ++i) {
    if (const auto* negated = terms[i].as<expr::Negate>()) {
      out += i == 0 ? "-" : " - ";
      // `write` receives the value without its Negate, since the sign is already out. The flag
      // tells it that a minus stands in front.
      out += write(*negated->value, true);
    } else {
      if (i > 0) out += " + ";
      out += write(terms[i], false);
    }
  }
  return out;
}

std::string derivative_to_latex(const expr::Derivative& d) {
  const std::string of = expr_to_latex(*d.of, 0);
  // Order 0 is the plain differential d(...), and is settled before `by` is looked at.
  if (d.order == 0) return "d\\left(" + of + "\\right)";
  const auto* of_symbol = d.of->as<expr::Symbol>();
  if (!d.by.empty()) {
    // The order goes on the d above and on the variable below, as in d^{2}y over dx^{2}. Order 1
    // is left unwritten.
    const std::string sup = d.order == 1 ? "" : "^{" + std::to_string(d.order) + "}";
    const std::string by(symbol_display_name(d.by));
    if (of_symbol != nullptr) {
      return "\\frac{d" + sup + std::string(symbol_display_name(of_symbol->id)) + "}{d" + by + sup + "}";
    }
    return "\\frac{d" + sup + "}{d" + by + sup + "}\\left(" + of + "\\right)";
  }
  // Without a variable the order is shown as that many primes: order 2 of f gives f''.
  const std::string primes(d.order, '\'');
  if (of_symbol != nullptr) {
    std::string out = std::string(symbol_display_name(of_symbol->id)) + primes;
    if (d.at) out += "\\left(" + expr_to_latex(**d.at, 0) + "\\right)";
    return out;
  }
  return "\\left(" + of + "\\right)" + primes;
}

std::string trig_to_latex(const expr::Trig& t) {
  std::string out = "\\operatorname{" + t.function + "} ";
  const Expr& angle = *t.angle;
  // Sums come before the exact value test, so 15 + 5 is typeset as a sum with a degree sign on
  // each number, although trig_symbol_key reduces the same angle to 20.
  if (angle.is<expr::Add>()) return out + wrap(trig_angle_to_latex(angle));
  if (auto value = expr_rational_value(angle)) return out + rational_to_latex(*value) + "^\\circ";
  // A number or a single symbol follows the function name without brackets; other angles, such as
  // 2 · x, are wrapped below.
  if (const auto* symbol = angle.as<expr::Symbol>()) return out + angle_symbol(symbol->id);
  return out + wrap(expr_to_latex(angle, 0));
}

std::string join_latex(const std::vector<Expr>& list, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += separator;
    out += expr_to_latex(list[i], 0);
  }
  return out;
}

// Writes a node without brackets of its own. The level given to each child holds the bracket
// rules: 0 where braces or brackets already enclose it, higher where a loose child would be
// misread.
std::string unwrapped_latex(const Expr& node) {
  return std::visit(
      [&]<typename V>(const V& v) -> std::string {
        if constexpr (std::is_same_v<V, expr::Rational>) {
          return rational_to_latex(v.value);
        } else if constexpr (std::is_same_v<V, expr::Symbol>) {
          return std::string(symbol_display_name(v.id));
        } else if constexpr (std::is_same_v<V, expr::Negate>) {
          return "-" + expr_to_latex(*v.value, 3);
        } else if constexpr (std::is_same_v<V, expr::Add>) {
          return sum_to_latex(v.terms, [](const Expr& term, bool negated) {
            // After a minus, a nested sum must keep its brackets, a - (b + c), so level 2 is asked
            // for. After a plus they change nothing, and level 1 leaves them out.
            return expr_to_latex(term, negated ? 2 : 1);
          });
        } else if constexpr (std::is_same_v<V, expr::Multiply>) {
          std::string out;
          for (std::size_t i = 0; i < v.factors.size(); ++i) {
            // 2\sqrt{3}: a root right after a number is joined to it.
            if (i > 0 && !(v.factors[i].template is<expr::Root>() && v.factors[i - 1].template is<expr::Rational>())) {
              out += " \\cdot ";
            }
            // Level 2 wraps a sum used as a factor, (a + b) · c, and leaves powers bare.
            out += expr_to_latex(v.factors[i], 2);
          }
          return out;
        } else if constexpr (std::is_same_v<V, expr::Divide>) {
          return "\\frac{" + expr_to_latex(*v.numerator, 0) + "}{" + expr_to_latex(*v.denominator, 0) + "}";
        } else if constexpr (std::is_same_v<V, expr::IntegerPower>) {
          // Level 4 wraps a base that is itself a power, so x^2 raised to 3 becomes (x^{2})^{3}
          // and not a double superscript, which LaTeX rejects.
          return expr_to_latex(*v.base, 4) + "^{" + std::to_string(v.exponent) + "}";
        } else if constexpr (std::is_same_v<V, expr::Power>) {
          return expr_to_latex(*v.base, 4) + "^{" + expr_to_latex(*v.exponent, 0) + "}";
        } else if constexpr (std::is_same_v<V, expr::Call>) {
          return std::string(symbol_display_name(v.function)) + wrap(expr_to_latex(*v.argument, 0));
        } else if constexpr (std::is_same_v<V, expr::Root>) {
          return "\\sqrt{" + expr_to_latex(*v.radicand, 0) + "}";
        } else if constexpr (std::is_same_v<V, expr::NthRoot>) {
          return "\\sqrt[" + std::to_string(v.index) + "]{" + expr_to_latex(*v.radicand, 0) + "}";
        } else if constexpr (std::is_same_v<V, expr::Common>) {
          return std::string("\\operatorname{") + (v.greatest ? "mdc" : "mmc") + "}" + wrap(join_latex(v.of, ", "));
        } else if constexpr (std::is_same_v<V, expr::Absolute>) {
          return "\\left|" + expr_to_latex(*v.value, 0) + "\\right|";
        } else if constexpr (std::is_same_v<V, expr::Trig>) {
          return trig_to_latex(v);
        } else if constexpr (std::is_same_v<V, expr::Constant>) {
          return v.name == "pi" ? "\\pi" : "e";
        } else if constexpr (std::is_same_v<V, expr::Real>) {
          return "\\operatorname{" + v.function + "}" + wrap(expr_to_latex(*v.argument, 0));
        } else if constexpr (std::is_same_v<V, expr::Derivative>) {
          return derivative_to_latex(v);
        } else if constexpr (std::is_same_v<V, expr::Factorial>) {
          return expr_to_latex(*v.value, 4) + "!";
        } else {
          // A node kind added to the variant without its own branch stops the build here.
          static_assert(std::is_same_v<V, expr::Count>);
          // The empty group gives the leading superscript something to attach to, as in
          // {}^{5}C_{2}.
          return "{}^{" + expr_to_latex(*v.n, 0) + "}" + count_letter(v.which) + "_{" + expr_to_latex(*v.k, 0) + "}";
        }
      },
      node.variant());
}

// Declared early because the list helper and append_shape call each other.
void append_shape(const Expr& node, std::string& out, std::vector<BoundedRational>& numbers);

void append_shape_list(const std::vector<Expr>& list, std::string& out, std::vector<BoundedRational>& numbers) {
  out += '[';
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ',';
    append_shape(list[i], out, numbers);
  }
  out += ']';
}

// Each kind leaves its own marks in the text, so trees of different structure are told apart while
// their rationals are masked.
void append_shape(const Expr& node, std::string& out, std::vector<BoundedRational>& numbers) {
  const auto child = [&](const Expr& e) { append_shape(e, out, numbers); };
  std::visit(
      [&]<typename V>(const V& v) {
        if constexpr (std::is_same_v<V, expr::Rational>) {
          out += '#';
          // The mark and the number are added together, so the nth "#" written by a call belongs
          // to the nth number that call appended.
          numbers.push_back(v.value);
        } else if constexpr (std::is_same_v<V, expr::Symbol>) {
          // The raw id goes in, for example "s:x", not the display name used for typesetting.
          out += v.id;
        } else if constexpr (std::is_same_v<V, expr::Constant>) {
          out += v.name;
        } else if constexpr (std::is_same_v<V, expr::Negate>) {
          out += "-(";
          child(*v.value);
          out += ')';
        } else if constexpr (std::is_same_v<V, expr::Add>) {
          out += '+';
          append_shape_list(v.terms, out, numbers);
        } else if constexpr (std::is_same_v<V, expr::Multiply>) {
          out += '*';
          append_shape_list(v.factors, out, numbers);
        } else if constexpr (std::is_same_v<V, expr::Divide>) {
          out += '(';
          child(*v.numerator);
          out += ")/(";
          child(*v.denominator);
          out += ')';
        } else if constexpr (std::is_same_v<V, expr::IntegerPower>) {
          out += '(';
          child(*v.base);
          // Integer exponents stay in the text, as do root indexes and derivative orders. So 2x
          // and 3x share a shape, but x^2 and x^3 do not.
          out += ")^" + std::to_string(v.exponent);
        } else if constexpr (std::is_same_v<V, expr::Power>) {
          out += '(';
          child(*v.base);
          out += ")^(";
          child(*v.exponent);
          out += ')';
        } else if constexpr (std::is_same_v<V, expr::Call>) {
          out += v.function + "(";
          child(*v.argument);
          out += ')';
        } else if constexpr (std::is_same_v<V, expr::Root>) {
          out += "\xE2\x88\x9A(";  // √
          child(*v.radicand);
          out += ')';
        } else if constexpr (std::is_same_v<V, expr::NthRoot>) {
          out += "\xE2\x88\x9A" + std::to_string(v.index) + "(";
          child(*v.radicand);
          out += ')';
        } else if constexpr (std::is_same_v<V, expr::Common>) {
          out += v.greatest ? "mdc" : "mmc";
          append_shape_list(v.of, out, numbers);
        } else if constexpr (std::is_same_v<V, expr::Trig>) {
          // The degree mark keeps a trigonometric call apart from a Real call of the same function
          // name, which gets an "r" instead.
          out += v.function + "\xC2\xB0(";  // °
          child(*v.angle);
          out += ')';
        } else if constexpr (std::is_same_v<V, expr::Real>) {
          out += v.function + "r(";
          child(*v.argument);
          out += ')';
        } else if constexpr (std::is_same_v<V, expr::Derivative>) {
          out += "d" + std::to_string(v.order) + v.by + "(";
          child(*v.of);
          // The point is bracketed even when absent, so a derivative without one ends in "@()".
          out += ")@(";
          if (v.at) child(**v.at);
          out += ')';
        } else if constexpr (std::is_same_v<V, expr::Factorial>) {
          out += '(';
          child(*v.value);
          out += ")!";
        } else if constexpr (std::is_same_v<V, expr::Absolute>) {
          out += '|';
          child(*v.value);
          out += '|';
        } else {
          static_assert(std::is_same_v<V, expr::Count>);
          out += v.which + "(";
          child(*v.n);
          out += ',';
          child(*v.k);
          out += ')';
        }
      },
      node.variant());
}

std::string_view latex_relation_symbol(std::string_view op) {
  if (op == "eq") return "=";
  if (op == "ne") return "\\ne";
  if (op == "lt") return "<";
  if (op == "le") return "\\le";
  if (op == "gt") return ">";
  // Reached for "ge", and for any other operator not listed above.
  return "\\ge";
}

}  // namespace

std::string expr_to_latex(const Expr& expression, int level) {
  std::string text = unwrapped_latex(expression);
  const int own = own_level(expression);
  // For example, a sum (level 1) asked for at level 2 is wrapped, while a product (level 2) is
  // not. Equal levels stay bare.
  if (own != kNoLevel && own < level) return wrap(std::move(text));
  return text;
}

std::string relation_to_latex(std::string_view op, const Expr& left, const Expr& right) {
  return expr_to_latex(left, 0) + " " + std::string(latex_relation_symbol(op)) + " " + expr_to_latex(right, 0);
}

std::string item_to_latex(const item::Expression& item) { return expr_to_latex(item.value, 0); }

std::string item_to_latex(const item::Relation& item) { return relation_to_latex(item.op, item.left, item.right); }

std::string item_to_latex(const item::FunctionDefinition& item) {
  return std::string(symbol_display_name(item.function)) + "(" + std::string(symbol_display_name(item.argument)) +
         ") = " + expr_to_latex(item.body, 0);
}

std::string item_to_latex(const item::Joined& item) {
  std::string out;
  for (std::size_t i = 0; i < item.relations.size(); ++i) {
    // Any joiner other than "and" is written as "or".
    if (i > 0) out += item.joiner == "and" ? " \\land " : " \\lor ";
    const ScalarRelation& relation = item.relations[i];
    out += relation_to_latex(relation.op, relation.left, relation.right);
  }
  return out;
}

std::string scalar_item_to_latex(const ScalarItem& item) {
  // Overload resolution picks the writer, so each kind of item needs an item_to_latex overload.
  return std::visit([](const auto& v) { return item_to_latex(v); }, item);
}

// Puts the degree sign on the numbers, going through negations and sums to reach them: 30 + x
// becomes 30° + x.
std::string trig_angle_to_latex(const Expr& angle) {
  if (const auto* value = angle.as<expr::Rational>()) return rational_to_latex(value->value) + "^\\circ";
  if (const auto* symbol = angle.as<expr::Symbol>()) return angle_symbol(symbol->id);
  if (const auto* negated = angle.as<expr::Negate>()) return "-" + trig_angle_to_latex(*negated->value);
  if (const auto* sum = angle.as<expr::Add>()) {
    return sum_to_latex(sum->terms, [](const Expr& term, bool) { return trig_angle_to_latex(term); });
  }
  // Other forms, such as products, are written as ordinary expressions without a degree sign.
  return expr_to_latex(angle, 0);
}

std::string trig_symbol_key(std::string_view function, const Expr& angle) {
  std::string key = "trig:" + std::string(function) + " ";
  // Uses the reduced value and a plain degree character instead of the LaTeX command, so 15 + 5
  // and 20 give the same key, "trig:sen 20°".
  if (auto value = expr_rational_value(angle)) return key + rational_to_latex(*value) + "\xC2\xB0";
  return key + expr_to_latex(angle, 0);
}

std::string expr_shape_text(const Expr& expression, std::vector<BoundedRational>& numbers) {
  std::string out;
  // Numbers are appended to what the vector already holds; pass an empty one if positions must
  // line up with this text alone.
  append_shape(expression, out, numbers);
  return out;
}

bool text_has_differential_call(std::string_view text) {
  // A rejected match does not end the search: it resumes one character on, so "and(x) + d(x)" is
  // still found through its second "d(".
  for (std::size_t at = text.find("d("); at != std::string_view::npos; at = text.find("d(", at + 1)) {
    if (at == 0) return true;
    const char before = text[at - 1];
    const bool letter = (before >= 'a' && before <= 'z') || (before >= 'A' && before <= 'Z');
    // The bytes of a non-ASCII letter are not in these ranges, so "d(" straight after such a
    // letter counts as a differential.
    if (!letter && before != '\\') return true;
  }
  return false;
}

void collect_expr_symbols(const Expr& expression, std::set<std::string>& symbols) {
  if (const auto* symbol = expression.as<expr::Symbol>()) {
    symbols.insert(symbol->id);
  } else if (const auto* call = expression.as<expr::Call>()) {
    // The name of a called function is collected like a variable, whereas for a Real call only the
    // argument contributes.
    symbols.insert(call->function);
    collect_expr_symbols(*call->argument, symbols);
  } else if (const auto* real = expression.as<expr::Real>()) {
    collect_expr_symbols(*real->argument, symbols);
  } else if (const auto* derivative = expression.as<expr::Derivative>()) {
    collect_expr_symbols(*derivative->of, symbols);
    // The prime form has no variable, and an empty id must not enter the set.
    if (!derivative->by.empty()) symbols.insert(derivative->by);
    if (derivative->at) collect_expr_symbols(**derivative->at, symbols);
  } else if (const auto* trig = expression.as<expr::Trig>()) {
    // The key stands for the whole call: the letters of its angle are not
    // symbols of their own.
    if (auto angle = expr_rational_value(*trig->angle)) {
      // An exact value, or the undefined tangent of 90°, is no unknown quantity.
      if (!std::holds_alternative<TrigNoExactValue>(trig_exact_value(trig->function, *angle))) return;
    }
    symbols.insert(trig_symbol_key(trig->function, *trig->angle));
  } else {
    for (const Expr* child : expr_children(expression)) collect_expr_symbols(*child, symbols);
  }
}

}  // namespace kelvra::core
