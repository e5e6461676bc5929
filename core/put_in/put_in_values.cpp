/*
 * Reads written lines into keys and stated values, and puts such values into an expression or a
 * relation. Texts enter through read_put_in_item, which turns a reading error into an empty
 * optional, and read_trig_of_letter decides whether a node is a key. Collecting, reading
 * assignments and replacing all rest on that one test, so they agree on what a key is. Stated
 * values must be free of keys and are handed out as LaTeX.
 */
#include "core/put_in/put_in_values.h"

#include <type_traits>
#include <variant>

#include "core/latex.h"
#include "core/parser/item_reader.h"
#include "core/parser/notation_rewrites.h"
#include "core/rewrite.h"
#include "core/weigh.h"

namespace kelvra::core {
namespace {

// A call of any other name is no key itself; collect_put_in_keys goes on to its children instead.
bool is_put_in_function(std::string_view function) {
  return function == "sen" || function == "cos" || function == "tg";
}

// The argument must be a bare symbol, so sen(2x) is no key. The symbol's display name is stored,
// not its id, to match the keys built by put_in_letter_key and put_in_call_key.
std::optional<PutInKey> call_of_letter(std::string_view function, const Expr& argument) {
  if (!is_put_in_function(function)) return std::nullopt;
  const auto* symbol = argument.as<expr::Symbol>();
  if (symbol == nullptr) return std::nullopt;
  return put_in_call_key(std::string(function), std::string(symbol_display_name(symbol->id)));
}

// A value free of keys, as LaTeX.
std::optional<std::string> letter_free_value(const Expr& expression) {
  PutInKeySet keys;
  collect_put_in_keys(expression, keys);
  // The test looks at the tree as written and simplifies nothing, so x - x is refused too,
  // although its letters cancel.
  if (!keys.empty()) return std::nullopt;
  return exact_value_latex(expression);
}

std::optional<Expr> read_expression_item(std::string_view text) {
  std::optional<ScalarItem> item = read_put_in_item(text);
  if (!item) return std::nullopt;
  auto* expression = std::get_if<item::Expression>(&*item);
  if (expression == nullptr) return std::nullopt;
  return std::move(expression->value);
}

}  // namespace

// The function stays empty because key comparison covers every field; any text there would make
// two keys of the same letter differ.
PutInKey put_in_letter_key(std::string letter) { return {PutInKey::Kind::Letter, {}, std::move(letter)}; }

PutInKey put_in_call_key(std::string function, std::string letter) {
  return {PutInKey::Kind::Call, std::move(function), std::move(letter)};
}

std::optional<ScalarItem> read_put_in_item(std::string_view text) {
  MathOutcome<ScalarReading> reading = read_scalar_item(text, kPutInPrefix);
  if (!reading) return std::nullopt;
  return std::move(reading->item);
}

std::optional<PutInKey> read_trig_of_letter(const Expr& node) {
  if (const auto* symbol = node.as<expr::Symbol>()) {
    return put_in_letter_key(std::string(symbol_display_name(symbol->id)));
  }
  if (const auto* trig = node.as<expr::Trig>()) return call_of_letter(trig->function, *trig->angle);
  if (const auto* real = node.as<expr::Real>()) return call_of_letter(real->function, *real->argument);
  return std::nullopt;
}

void collect_put_in_keys(const Expr& expression, PutInKeySet& keys) {
  if (std::optional<PutInKey> key = read_trig_of_letter(expression)) {
    keys.insert(std::move(*key));
    // Stopping here keeps the letter inside a call from being counted: sen x gives one key, while
    // sen x + x gives two because x also stands alone.
    return;
  }
  // The shared child list treats a derivative as a leaf; a put-in looks inside.
  if (const auto* derivative = expression.as<expr::Derivative>()) {
    collect_put_in_keys(*derivative->of, keys);
    // The point of evaluation is optional, and its letters count like those of the differentiated
    // expression.
    if (derivative->at) collect_put_in_keys(**derivative->at, keys);
    return;
  }
  for (const Expr* child : expr_children(expression)) collect_put_in_keys(*child, keys);
}

std::optional<PutInKeySet> put_in_item_keys(std::string_view text) {
  std::optional<ScalarItem> item = read_put_in_item(text);
  // An empty optional means that the text does not qualify; an item without letters, such as 2 +
  // 3, gives an empty set instead.
  if (!item || std::holds_alternative<item::FunctionDefinition>(*item)) return std::nullopt;
  PutInKeySet keys;
  for (const Expr* expression : scalar_item_expressions(*item)) collect_put_in_keys(*expression, keys);
  return keys;
}

std::string exact_value_latex(const Expr& expression) {
  // Exact evaluation also reduces, so 2/4 becomes 1/2. If it fails, the expression keeps its
  // written form, and no error is passed on.
  if (MathOutcome<BoundedRational> value = evaluate_expr_exactly(expression)) return rational_to_latex(*value);
  return expr_to_latex(expression);
}

std::optional<std::pair<PutInKey, std::string>> read_trig_equation_sides(std::string_view text) {
  std::optional<ScalarItem> item = read_put_in_item(text);
  if (!item) return std::nullopt;
  const auto* relation = std::get_if<item::Relation>(&*item);
  if (relation == nullptr || relation->op != "eq") return std::nullopt;
  std::optional<PutInKey> left = read_trig_of_letter(relation->left);
  std::optional<PutInKey> right = read_trig_of_letter(relation->right);
  // Exactly one side must be a key. x = y has two, so neither side could be the value, and x + 1 =
  // 3 has none.
  if (left.has_value() == right.has_value()) return std::nullopt;
  // The value is the side opposite the key, so 3 = x reads the same as x = 3.
  std::optional<std::string> value = letter_free_value(left ? relation->right : relation->left);
  if (!value) return std::nullopt;
  return std::pair{left ? std::move(*left) : std::move(*right), std::move(*value)};
}

std::optional<PutInAssignment> read_put_in_assignment(std::string_view typed) {
  // A line with a single value is settled here; only a text that fails this reading is searched
  // for a plus-minus sign.
  if (auto single = read_trig_equation_sides(typed)) {
    return PutInAssignment{std::move(single->first), {std::move(single->second)}};
  }
  // The rewritten text needs its own variable, since the view below points into it until the
  // function returns.
  const std::string written = write_typed_plus_minus(typed);
  const std::string_view text = written;
  constexpr std::string_view kPlusMinus = "\u00B1";
  const std::size_t at = text.find(kPlusMinus);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string before(text.substr(0, at));
  const std::string_view after = text.substr(at + kPlusMinus.size());
  // The sign is dropped for the first value and replaced by "-" for the second: x = ±2 is read as
  // "x = 2" and "x = -2". Because no "+" is written, x = 1 ± 2 turns into "x = 1  2", which does
  // not read.
  auto plus = read_trig_equation_sides(before + std::string(after));
  if (!plus) return std::nullopt;
  auto minus = read_trig_equation_sides(before + "-" + std::string(after));
  // Both readings must name the same key, since the assignment stores only one for its two values.
  if (!minus || minus->first != plus->first) return std::nullopt;
  return PutInAssignment{std::move(plus->first), {std::move(plus->second), std::move(minus->second)}};
}

std::optional<std::string> read_put_in_value(std::string_view text) {
  std::optional<Expr> expression = read_expression_item(text);
  if (!expression) return std::nullopt;
  return letter_free_value(*expression);
}

std::optional<PutInKey> read_put_in_key(std::string_view text) {
  std::optional<Expr> expression = read_expression_item(text);
  if (!expression) return std::nullopt;
  return read_trig_of_letter(*expression);
}

std::optional<std::string> put_in_values(std::string_view text, const PutInValues& values) {
  std::optional<ScalarItem> item = read_put_in_item(text);
  if (!item) return std::nullopt;

  std::map<PutInKey, Expr> replacements;
  // Every value is read and checked before anything is replaced, so one bad value refuses the
  // whole request even if its key does not occur in the item.
  for (const auto& [key, value_text] : values) {
    std::optional<Expr> value = read_expression_item(value_text);
    if (!value) return std::nullopt;
    PutInKeySet used;
    collect_put_in_keys(*value, used);
    if (!used.empty()) return std::nullopt;
    // A negative number is put in as the negation of its size, so it is
    // written with its sign outside: 2·(−3), not 2·−3 read as one literal.
    if (const auto* number = value->as<expr::Rational>(); number != nullptr && rational_is_negative(number->value)) {
      *value = Expr(expr::Negate{make_rational(rational_abs(number->value))});
    }
    replacements.insert_or_assign(key, std::move(*value));
  }

  bool changed = false;
  const ExprRewriteRule rule = [&](const Expr& node) -> std::optional<Expr> {
    std::optional<PutInKey> key = read_trig_of_letter(node);
    if (!key) return std::nullopt;
    auto found = replacements.find(*key);
    // A key without a value is left to the rewrite, which can still reach inside it: with only x =
    // 30 given, sen x + x becomes sen(30) + 30.
    if (found == replacements.end()) return std::nullopt;
    changed = true;
    return found->second;
  };

  std::optional<ScalarItem> result;
  if (const auto* expression = std::get_if<item::Expression>(&*item)) {
    result = ScalarItem(item::Expression{rewrite_expr_with_rule(expression->value, rule)});
  } else if (const auto* relation = std::get_if<item::Relation>(&*item)) {
    // Both sides are rewritten under the unchanged operator, so 2x + 1 = 7 with x = 3 stays an
    // equation.
    result = ScalarItem(item::Relation{relation->op, rewrite_expr_with_rule(relation->left, rule),
                                       rewrite_expr_with_rule(relation->right, rule)});
  } else {
    return std::nullopt;
  }
  // The rule sets this flag during the rewrites above, so it can be tested only after them. It
  // records that a replacement took place, not that the text came out different.
  if (!changed) return std::nullopt;
  return scalar_item_to_latex(*result);
}

}  // namespace kelvra::core
