/*
 * Writes expression trees as one line of Unicode text, with the node writers appending to one
 * shared output string. write_expr compares how tightly a node binds with what its surroundings
 * ask for, adds brackets if the node is looser, and leaves the rest to write_node, which picks the
 * text by node type and comes back to write_expr for the children. Sums and products are patched
 * as they grow: a piece is written first, and the plus or dot is inserted before it once its
 * opening character is known. The decimal writer and the two sign tables stand apart from this
 * recursion.
 */
#include "core/expression/plain_text.h"

#include <string_view>
#include <type_traits>

#include "core/exact_values.h"
#include "core/expression/expression_builders.h"

namespace kelvra::core {
namespace {

// How tightly each node binds: a sum loosest, then products and everything
// that starts with a sign, then powers, then atoms.
constexpr std::int32_t kSumLevel = 1;
// The levels must keep rising in this order, since write_expr compares them with <. Context 0 lies
// below them all and therefore adds no brackets.
constexpr std::int32_t kProductLevel = 2;
constexpr std::int32_t kPowerLevel = 3;
constexpr std::int32_t kAtomLevel = 4;

constexpr std::string_view kMiddleDot = "\u00B7";

// Finds a sign held inside the literal itself. A minus written as a Negate node is a different
// type, which is why the callers test for that one as well.
bool is_negative_literal(const Expr& node) {
  const auto* number = node.as<expr::Rational>();
  return number != nullptr && rational_is_negative(number->value);
}

// A negative or fractional literal ranks with products because its text contains a sign or a
// slash: 12 is an atom, but 3/4 under a quotient needs brackets, x/(3/4). A type without a line
// here counts as an atom, so a new type that binds more loosely has to be added.
std::int32_t own_level(const Expr& node) {
  if (node.is<expr::Add>()) return kSumLevel;
  if (node.is<expr::Multiply>() || node.is<expr::Divide>() || node.is<expr::Negate>()) return kProductLevel;
  if (const auto* number = node.as<expr::Rational>()) {
    return rational_is_negative(number->value) || !is_integer_rational(number->value) ? kProductLevel : kAtomLevel;
  }
  if (node.is<expr::IntegerPower>() || node.is<expr::Power>()) return kPowerLevel;
  return kAtomLevel;
}

// Declared ahead because the node writers and write_expr call each other.
void write_expr(const Expr& node, std::int32_t context, std::string& out);

void write_rational(const BoundedRational& value, std::string& out) {
  if (rational_is_negative(value)) {
    out += '-';
    // The magnitude at power level: an integer stays bare, a fraction gets
    // brackets, so -3/4 reads -(3/4) and never as (-3)/4.
    const BoundedRational magnitude = rational_abs(value);
    if (is_integer_rational(magnitude)) {
      out += magnitude.numerator().get_str();
    } else {
      out += '(';
      // Recurses one step at most: the magnitude is not negative, so the inner call goes straight
      // to the digits.
      write_rational(magnitude, out);
      out += ')';
    }
    return;
  }
  out += value.numerator().get_str();
  if (!is_integer_rational(value)) {
    out += '/';
    out += value.denominator().get_str();
  }
}

void write_negate(const expr::Negate& negate, std::string& out) {
  const Expr& inside = *negate.value;
  // Both cases rank as products, so write_expr at product level would leave them bare and the text
  // would read --3. The brackets are therefore forced: -(-3).
  if (inside.is<expr::Negate>() || is_negative_literal(inside)) {
    out += "-(";
    write_expr(inside, 0, out);
    out += ')';
  } else {
    out += '-';
    // Product level leaves a quotient open, -x/2, and brackets a sum, -(x+1).
    write_expr(inside, kProductLevel, out);
  }
}

void write_add(const expr::Add& sum, std::string& out) {
  bool first = true;
  for (const Expr& term : sum.terms) {
    const std::size_t start = out.size();
    // At sum level a nested sum gets no brackets: (x+y)+c reads x+y+c.
    write_expr(term, kSumLevel, out);
    // A term that opens with '-' brings its own sign, so x and -3 give x-3; otherwise a '+' is
    // slipped in before it. A term may also write nothing, such as a symbol with an empty name.
    // The size is compared first because out[start] would then be no character of the term.
    if (!first && (out.size() == start || out[start] != '-')) out.insert(start, 1, '+');
    first = false;
  }
}

// Whether a factor runs straight on from the one before it (2x, 3x^2, 2√3,
// 2π) rather than being set off by a dot.
bool joins_without_dot(const Expr& factor, const Expr& previous) {
  const bool previous_symbol = previous.is<expr::Symbol>();
  const bool previous_number = previous.is<expr::Rational>();
  // A letter runs on after anything except another letter: 2x, but x·y.
  if (factor.is<expr::Symbol>()) return !previous_symbol;
  if (const auto* power = factor.as<expr::IntegerPower>()) {
    // The base has to be a letter, so 3x^2 runs on while 2 and 2^3 stay apart. After a letter or
    // another integer power the dot is needed: x·y^2, x^2·y^2.
    return power->base->is<expr::Symbol>() && !previous_symbol && !previous.is<expr::IntegerPower>();
  }
  if (factor.is<expr::Root>()) return previous_number;
  if (const auto* constant = factor.as<expr::Constant>()) {
    // Other constants take the dot, as in x·e, where the bare letter could pass for a symbol.
    return constant->name == "pi" && (previous_number || previous_symbol);
  }
  return false;
}

void write_multiply(const expr::Multiply& product, std::string& out) {
  const Expr* previous = nullptr;
  for (const Expr& factor : product.factors) {
    if (previous == nullptr) {
      // Nothing stands before the first factor, so its sign can stay bare: -2x and not (-2)x.
      write_expr(factor, kProductLevel, out);
    } else if (factor.is<expr::Negate>() || factor.is<expr::Divide>() || is_negative_literal(factor)) {
      // Negate, Divide and negative literals rank as products and would come out bare, giving
      // 2·-3. They get dot and brackets regardless of level: 2·(-3), x·(1/2).
      out += kMiddleDot;
      out += '(';
      write_expr(factor, 0, out);
      out += ')';
    } else {
      const std::size_t start = out.size();
      write_expr(factor, kProductLevel, out);
      // Judged by the text and not by the node type: (x+1) and (x+1)^2 both open with a bracket,
      // which already separates them from the factor before.
      const bool bracketed = out.size() > start && out[start] == '(';
      if (!bracketed && !joins_without_dot(factor, *previous)) out.insert(start, kMiddleDot);
    }
    previous = &factor;
  }
}

void append_display_name(std::string_view id, std::string& out) { out += symbol_display_name(id); }

void write_root(const expr::Root& root, std::string& out) {
  out += "\u221A";
  // Without brackets nothing shows where the radicand ends. An unsigned integer or a single letter
  // can do without, √2 and √x; the rest is bracketed, as in √(3/4) and √(-4).
  const Expr& radicand = *root.radicand;
  if (const auto* number = radicand.as<expr::Rational>();
      number != nullptr && !rational_is_negative(number->value) && is_integer_rational(number->value)) {
    out += number->value.numerator().get_str();
  } else if (const auto* symbol = radicand.as<expr::Symbol>()) {
    append_display_name(symbol->id, out);
  } else {
    out += '(';
    write_expr(radicand, 0, out);
    out += ')';
  }
}

void write_trig(const expr::Trig& trig, std::string& out) {
  out += trig.function;
  out += ' ';
  // An angle with a rational value is replaced by that value and marked as degrees, so 20+10
  // prints as 30°. Any other angle keeps its shape and gets no degree sign. Atom level brackets
  // fractions and signs: (15/2)°, (-30)°.
  if (const std::optional<BoundedRational> degrees = expr_rational_value(*trig.angle)) {
    write_expr(make_rational(*degrees), kAtomLevel, out);
    out += "\u00B0";
  } else {
    write_expr(*trig.angle, kAtomLevel, out);
  }
}

void write_derivative(const expr::Derivative& derivative, std::string& out) {
  const Expr& of = *derivative.of;
  const auto* of_symbol = of.as<expr::Symbol>();
  // Settled before the mark is built, which would otherwise turn order 0 into ^0.
  if (derivative.order == 0) {
    out += "d(";
    write_expr(of, 0, out);
    out += ')';
    return;
  }
  // The order follows the d above the line but the variable below it: d^2y/dx^2. First order shows
  // no mark.
  const std::string mark = derivative.order == 1 ? std::string() : "^" + std::to_string(derivative.order);
  if (!derivative.by.empty()) {
    out += 'd';
    out += mark;
    if (of_symbol != nullptr) append_display_name(of_symbol->id, out);
    out += "/d";
    append_display_name(derivative.by, out);
    out += mark;
    // A single letter has already been written above the line, as in dy/dx. A longer expression
    // follows the quotient in brackets: d/dx(x^2+1).
    if (of_symbol == nullptr) {
      out += '(';
      write_expr(of, 0, out);
      out += ')';
    }
    return;
  }
  if (of_symbol != nullptr) {
    append_display_name(of_symbol->id, out);
    // Appends as many primes as the order says: f'' for order 2.
    out.append(derivative.order, '\'');
    if (derivative.at) {
      out += '(';
      write_expr(**derivative.at, 0, out);
      out += ')';
    }
    return;
  }
  out += '(';
  write_expr(of, 0, out);
  out += ')';
  out.append(derivative.order, '\'');
}

// Writes the node without outer brackets. Children have to go through write_expr, for a direct
// call to write_node would lose the brackets they may need.
void write_node(const Expr& node, std::string& out) {
  std::visit(
      [&out](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, expr::Rational>) {
          write_rational(v.value, out);
        } else if constexpr (std::is_same_v<V, expr::Symbol>) {
          append_display_name(v.id, out);
        } else if constexpr (std::is_same_v<V, expr::Negate>) {
          write_negate(v, out);
        } else if constexpr (std::is_same_v<V, expr::Add>) {
          write_add(v, out);
        } else if constexpr (std::is_same_v<V, expr::Multiply>) {
          write_multiply(v, out);
        } else if constexpr (std::is_same_v<V, expr::Divide>) {
          write_expr(*v.numerator, kProductLevel, out);
          out += '/';
          // The denominator is asked for one level more than the numerator: 2y on top stays bare,
          // but below it becomes x/(2y), because x/2y would read as (x/2)y.
          write_expr(*v.denominator, kPowerLevel, out);
        } else if constexpr (std::is_same_v<V, expr::IntegerPower>) {
          // Atom level, so a power used as a base is bracketed: (x^2)^3.
          write_expr(*v.base, kAtomLevel, out);
          out += '^';
          if (v.exponent < 0) {
            out += '(' + std::to_string(v.exponent) + ')';
          } else {
            out += std::to_string(v.exponent);
          }
        } else if constexpr (std::is_same_v<V, expr::Call> || std::is_same_v<V, expr::Real>) {
          // A Call names its function by a symbol id, which needs its display name; a Real already
          // holds the text to print.
          if constexpr (std::is_same_v<V, expr::Call>) {
            append_display_name(v.function, out);
          } else {
            out += v.function;
          }
          out += '(';
          write_expr(*v.argument, 0, out);
          out += ')';
        } else if constexpr (std::is_same_v<V, expr::Root>) {
          write_root(v, out);
        } else if constexpr (std::is_same_v<V, expr::Common>) {
          out += v.greatest ? "mdc(" : "mmc(";
          bool first = true;
          for (const Expr& item : v.of) {
            if (!first) out += ',';
            write_expr(item, 0, out);
            first = false;
          }
          out += ')';
        } else if constexpr (std::is_same_v<V, expr::Absolute>) {
          out += '|';
          write_expr(*v.value, 0, out);
          out += '|';
        } else if constexpr (std::is_same_v<V, expr::Trig>) {
          write_trig(v, out);
        } else if constexpr (std::is_same_v<V, expr::Constant>) {
          out += v.name == "pi" ? "\u03C0" : "e";
        } else if constexpr (std::is_same_v<V, expr::Derivative>) {
          write_derivative(v, out);
        } else if constexpr (std::is_same_v<V, expr::Power>) {
          write_expr(*v.base, kAtomLevel, out);
          out += "^(";
          write_expr(*v.exponent, 0, out);
          out += ')';
        } else if constexpr (std::is_same_v<V, expr::NthRoot>) {
          out += "\u221A[" + std::to_string(v.index) + "](";
          write_expr(*v.radicand, 0, out);
          out += ')';
        } else if constexpr (std::is_same_v<V, expr::Factorial>) {
          write_expr(*v.value, kAtomLevel, out);
          out += '!';
        } else if constexpr (std::is_same_v<V, expr::Count>) {
          // Any code besides "arr" and "comb" takes the primed form.
          out += v.which == "arr" ? "A(" : v.which == "comb" ? "C(" : "A'(";
          write_expr(*v.n, 0, out);
          out += ", ";
          write_expr(*v.k, 0, out);
          out += ')';
        } else {
          // The condition depends on V, so it is checked only if a type reaches this branch. A new
          // alternative in the variant then stops the build until it is given a text.
          static_assert(sizeof(V) == 0, "every variant has a text");
        }
      },
      node.variant());
}

void write_expr(const Expr& node, std::int32_t context, std::string& out) {
  // Equal levels need no brackets: 2y (level 2) is bare as a factor (context 2) and bracketed as a
  // denominator (context 3).
  if (own_level(node) < context) {
    out += '(';
    write_node(node, out);
    out += ')';
  } else {
    write_node(node, out);
  }
}

void write_relation(std::string_view op, const Expr& left, const Expr& right, std::string& out) {
  write_expr(left, 0, out);
  out += relation_symbol(op);
  write_expr(right, 0, out);
}

}  // namespace

std::string_view relation_symbol(std::string_view code) {
  if (code == "eq") return "=";
  if (code == "ne") return "\u2260";
  if (code == "lt") return "<";
  if (code == "le") return "\u2264";
  if (code == "gt") return ">";
  return "\u2265";
}

std::string format_expr_text(const Expr& expression, std::int32_t context) {
  std::string out;
  write_expr(expression, context, out);
  return out;
}

std::string expr_text(const Expr& expression) { return format_expr_text(expression, 0); }

// Goes through expr_from_rational, so the sign is a Negate over a Divide and -3/4 prints as -3/4.
// The same number as one literal inside a tree prints as -(3/4).
std::string rational_text(const BoundedRational& value) { return expr_text(expr_from_rational(value)); }

std::string format_relation_text(std::string_view op, const Expr& left, const Expr& right) {
  std::string out;
  write_relation(op, left, right, out);
  return out;
}

std::string format_scalar_item_text(const ScalarItem& item) {
  std::string out;
  std::visit(
      [&out](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, item::Expression>) {
          write_expr(v.value, 0, out);
        } else if constexpr (std::is_same_v<V, item::Relation>) {
          write_relation(v.op, v.left, v.right, out);
        } else if constexpr (std::is_same_v<V, item::FunctionDefinition>) {
          append_display_name(v.function, out);
          out += '(';
          append_display_name(v.argument, out);
          out += ")=";
          write_expr(v.body, 0, out);
        } else {
          // Joined is the last alternative left, and the assertion stops the build if another item
          // type is added without its own branch.
          static_assert(std::is_same_v<V, item::Joined>, "every item has a text");
          const std::string_view joiner = v.joiner == "and" ? "\u2227" : "\u2228";
          bool first = true;
          for (const ScalarRelation& relation : v.relations) {
            if (!first) out += joiner;
            write_relation(relation.op, relation.left, relation.right, out);
            first = false;
          }
        }
      },
      item);
  return out;
}

// The sign has to come through `negative`: a negative magnitude would put its own '-' among the
// digits that are counted and split below.
std::string write_decimal_digits(const mpz_class& magnitude, std::size_t places, bool negative, std::string_view mark) {
  std::string digits = magnitude.get_str();
  // Guarantees a digit before the mark: 5 with two places becomes 005, is split after the first
  // digit and gives 0.05. Without the padding, digits.size() - places could wrap around, both
  // being unsigned.
  if (digits.size() < places + 1) digits.insert(0, places + 1 - digits.size(), '0');
  std::string out = negative ? "-" : "";
  const std::size_t whole = digits.size() - places;
  out.append(digits, 0, whole);
  if (places > 0) {
    out += mark;
    out.append(digits, whole);
  }
  return out;
}

// Covers inequalities alone, so a code returned here is not "eq" or "ne". Unlike relation_symbol
// it has no fallback for text it does not know.
std::optional<std::string_view> relation_code_of_sign(std::string_view sign) {
  if (sign == "<") return "lt";
  if (sign == ">") return "gt";
  if (sign == "\u2264") return "le";
  if (sign == "\u2265") return "ge";
  return std::nullopt;
}

}  // namespace kelvra::core
