#include "core/parser/item_reader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <memory>
#include <set>
#include <type_traits>
#include <variant>

#include "core/latex.h"
#include "core/parser/expression_parser.h"
#include "core/parser/tokenizer.h"
#include "core/rational_forms/approximate.h"
#include "core/rewrite.h"
#include "core/text/replace.h"
#include "core/text/text_memo.h"
#include "core/text/unicode_classes.h"

namespace kelvra::core {
namespace {

using Kind = ScalarTokenKind;

constexpr std::string_view kApprox = "\xE2\x89\x88";  // ≈

MathError value_before_approx_error() {
  return interpretation_needed_error("Write \xE2\x89\x88 after a value: x = 900/19 \xE2\x89\x88 47,368.");
}

std::string trim_end(std::string_view text) {
  std::u32string scalars = utf8_to_scalars(text);
  while (!scalars.empty() && is_unicode_white_space(scalars.back())) scalars.pop_back();
  return scalars_to_utf8(scalars);
}

std::string trim(std::string_view text) {
  std::u32string scalars = utf8_to_scalars(text);
  std::size_t first = 0;
  while (first < scalars.size() && is_unicode_white_space(scalars[first])) ++first;
  while (scalars.size() > first && is_unicode_white_space(scalars.back())) scalars.pop_back();
  return scalars_to_utf8(std::u32string_view(scalars).substr(first));
}

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A decimal number as the platform reads one: an optional sign, digits, a
// point, an exponent. Infinities and NaN are no number a student writes.
std::optional<double> read_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || read.ec != std::errc() || read.ptr != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// S = {x ∈ ℝ | x > 2} is read as the relation x > 2.
std::string unwrap_set_builder(std::string text) {
  // Trimming only takes white space away, so without an "S" there is none to find.
  if (text.find('S') == std::string::npos) return text;
  const std::string trimmed = trim(text);
  std::string_view rest(trimmed);
  if (!rest.starts_with('S')) return text;
  rest.remove_prefix(1);
  while (!rest.empty() && is_white(rest.front())) rest.remove_prefix(1);
  if (!rest.starts_with('=')) return text;
  rest.remove_prefix(1);
  while (!rest.empty() && is_white(rest.front())) rest.remove_prefix(1);
  if (!rest.starts_with('{') || !rest.ends_with('}') || rest.size() < 2) return text;
  const std::string_view content = rest.substr(1, rest.size() - 2);
  const auto split = content.find_first_of("|:");
  if (split == std::string_view::npos) return text;
  return std::string(content.substr(split + 1));
}

// x = 90° + k·180°, k ∈ ℤ loses its parameter clause.
std::string drop_parameter_clause(std::string text) {
  constexpr std::string_view kElement = "\xE2\x88\x88";  // ∈
  const auto at = text.rfind(kElement);
  if (at == std::string::npos) return text;
  std::string after = trim(std::string_view(text).substr(at + kElement.size()));
  while (!after.empty() && after.back() == ')') after.pop_back();
  after = trim(after);
  if (after != "Z" && after != "\xE2\x84\xA4") return text;  // ℤ
  std::string before = trim_end(std::string_view(text).substr(0, at));
  if (before.empty() || (before.back() != 'k' && before.back() != 'm' && before.back() != 'n')) return text;
  before.pop_back();
  before = trim_end(before);
  if (!before.empty() && before.back() == '(') before.pop_back();
  before = trim_end(before);
  if (!before.empty() && (before.back() == ',' || before.back() == ';')) before.pop_back();
  return trim_end(before);
}

std::string rewrite_notations(std::string text) {
  static constexpr std::pair<std::string_view, std::string_view> kRewrites[] = {
      {"\\left\\{", "{"},       {"\\right\\}", "}"},        {"\\{", "{"},
      {"\\}", "}"},             {"\\mathbb{Z}", "\xE2\x84\xA4"}, {"\\mathbb Z", "\xE2\x84\xA4"},
      {"\\mathbb{R}", "\xE2\x84\x9D"}, {"\\mathbb R", "\xE2\x84\x9D"}, {"\\mid", "|"},
      {"\\colon", ":"},         {"\\,", " "},               {"\\;", " "},
  };
  // Every pattern starts with a backslash and no replacement writes one.
  if (text.find('\\') == std::string::npos) return drop_parameter_clause(unwrap_set_builder(std::move(text)));
  for (const auto& [from, to] : kRewrites) replace_every(text, from, to);
  // "\in" becomes ∈, until one is followed by a letter (\infty, \int): that
  // one and every later one stay as written.
  for (std::size_t at = text.find("\\in"); at != std::string::npos; at = text.find("\\in", at)) {
    const std::size_t after = at + 3;
    if (after < text.size() && ((text[after] >= 'a' && text[after] <= 'z') || (text[after] >= 'A' && text[after] <= 'Z'))) {
      break;
    }
    text.replace(at, 3, "\xE2\x88\x88");
  }
  return drop_parameter_clause(unwrap_set_builder(std::move(text)));
}

// Checks the number written after one "≈" as the value of `reading` rounded
// to the places written. Every "≈" of a line checks the same value, so it is
// computed once and kept in `value`.
std::optional<MathError> check_rounding(const ScalarReading& reading, std::string_view written_number,
                                        std::optional<double>& value) {
  std::string number = trim(written_number);
  replace_every(number, "{,}", ".");
  replace_every(number, ",", ".");
  const auto written = read_decimal(number);
  if (!written) return interpretation_needed_error("Write a number after \xE2\x89\x88: 935/7 \xE2\x89\x88 133,6.");
  const auto point = number.find('.');
  const std::size_t places_found =
      point == std::string::npos ? 0 : utf8_to_scalars(std::string_view(number).substr(point + 1)).size();
  const std::size_t places = std::min<std::size_t>(places_found, INT_MAX);

  if (!value) {
    const Expr* checked = nullptr;
    if (const auto* expression = std::get_if<item::Expression>(&reading.item)) {
      checked = &expression->value;
    } else if (const auto* relation = std::get_if<item::Relation>(&reading.item); relation && relation->op == "eq") {
      checked = &relation->right;
    }
    if (checked == nullptr) return value_before_approx_error();
    auto budget = start_computation_budget();
    const auto approximate = approximate_expr_value(*checked, budget);
    if (!approximate) return value_before_approx_error();
    value = *approximate;
  }
  const double tolerance = 0.5 * std::pow(10.0, -static_cast<double>(places)) * 1.000000001 + 1e-12;
  if (std::fabs(*value - *written) > tolerance) {
    return math_error_with_code(
        "rounding_wrong", "The number after \xE2\x89\x88 is not the value before it rounded to the places written.");
  }
  return std::nullopt;
}

// The relations after the first, joined by one kind of sign.
MathOutcome<ScalarItem> read_relations(ScalarParser& parser, Expr left) {
  const ScalarToken relation = parser.tokens[parser.position++];
  auto right = scalar_parse_expression(parser);
  if (!right) return std::unexpected(right.error());
  ScalarRelation first{relation.text, std::move(left), std::move(*right)};

  std::optional<Kind> joiner;
  std::vector<ScalarRelation> relations;
  while (parser.position < parser.tokens.size() &&
         (parser.tokens[parser.position].kind == Kind::And || parser.tokens[parser.position].kind == Kind::Or)) {
    const Kind kind = parser.tokens[parser.position].kind;
    if (joiner && *joiner != kind) {
      return std::unexpected(interpretation_needed_error("Use one kind of sign, \xE2\x88\xA7 or \xE2\x88\xA8, between the relations of a line."));
    }
    joiner = kind;
    ++parser.position;
    auto side = scalar_parse_expression(parser);
    if (!side) return std::unexpected(side.error());
    if (parser.position >= parser.tokens.size() || parser.tokens[parser.position].kind != Kind::Relation) {
      return std::unexpected(interpretation_needed_error("Each part joined by \xE2\x88\xA7 or \xE2\x88\xA8 must be a relation."));
    }
    const std::string op = parser.tokens[parser.position++].text;
    auto other = scalar_parse_expression(parser);
    if (!other) return std::unexpected(other.error());
    relations.push_back(ScalarRelation{op, std::move(*side), std::move(*other)});
  }
  if (!joiner) return ScalarItem(item::Relation{first.op, std::move(first.left), std::move(first.right)});
  relations.insert(relations.begin(), std::move(first));
  return ScalarItem(item::Joined{*joiner == Kind::And ? "and" : "or", std::move(relations)});
}

MathOutcome<ScalarItem> read_item(ScalarParser& parser) {
  const auto& tokens = parser.tokens;
  const bool definition = tokens.size() >= 5 && tokens[0].kind == Kind::Symbol && tokens[1].kind == Kind::Open &&
                          tokens[2].kind == Kind::Symbol && tokens[3].kind == Kind::Close &&
                          tokens[4].kind == Kind::Relation && tokens[4].text == "eq";
  if (definition) {
    if (tokens[0].letter == tokens[2].letter) {
      return std::unexpected(
          math_error_with_code("symbol_role", "A function and its bound argument need distinct symbols."));
    }
    std::string function = format_symbol_id(parser.prefix, tokens[0].letter);
    std::string argument = format_symbol_id(parser.prefix, tokens[2].letter);
    parser.position = 5;
    auto body = scalar_parse_expression(parser);
    if (!body) return std::unexpected(body.error());
    return ScalarItem(item::FunctionDefinition{std::move(function), std::move(argument), std::move(*body)});
  }
  auto first = scalar_parse_expression(parser);
  if (!first) return std::unexpected(first.error());
  if (parser.position >= tokens.size() || tokens[parser.position].kind != Kind::Relation) {
    return ScalarItem(item::Expression{std::move(*first)});
  }
  return read_relations(parser, std::move(*first));
}

// Whether `child` goes on the sum or the product `parent` is, as a written
// 1 + 2 + 3 is read as sums inside sums: it stands on its parent's level.
bool continues_chain(const Expr& parent, const Expr& child) {
  return (parent.is<expr::Add>() && child.is<expr::Add>()) ||
         (parent.is<expr::Multiply>() && child.is<expr::Multiply>());
}

// The levels of `expression`, itself included: one for each part that holds
// another (a bracket of another operation, a root, a fraction, a power, a
// function), while a sum or a product written out is one level however many
// terms it has. The tree is at most kScalarNodeLimit deep, so the walk's own
// depth is bounded.
std::size_t nesting_levels(const Expr& expression) {
  std::size_t deepest = 0;
  for (const Expr* child : expr_children(expression)) {
    const std::size_t levels = nesting_levels(*child);
    deepest = std::max(deepest, continues_chain(expression, *child) ? levels - 1 : levels);
  }
  return deepest + 1;
}

// The ids of the symbols `item` names, a trigonometric call with no exact
// value standing as one by its key.
std::set<std::string> item_symbol_ids(const ScalarItem& item) {
  std::set<std::string> ids;
  for (const Expr* expression : scalar_item_expressions(item)) collect_expr_symbols(*expression, ids);
  if (const auto* function = std::get_if<item::FunctionDefinition>(&item)) {
    ids.insert(function->function);
    ids.insert(function->argument);
  }
  return ids;
}

// The role of the symbol `id` in an item that is the function definition
// `function`, or none.
std::string_view symbol_role(const item::FunctionDefinition* function, std::string_view id) {
  if (function != nullptr && id == function->function) return "function";
  if (function != nullptr && id == function->argument) return "boundArgument";
  return "scalar";
}

// The symbols of `item`, whose ids are `ids`, in their byte order.
std::vector<ScalarSymbol> item_symbols(const ScalarItem& item, const std::set<std::string>& ids) {
  const auto* function = std::get_if<item::FunctionDefinition>(&item);
  std::vector<ScalarSymbol> symbols;
  symbols.reserve(ids.size());
  for (const std::string& id : ids) {
    symbols.push_back(ScalarSymbol{id, std::string(symbol_display_name(id)), std::string(symbol_role(function, id))});
  }
  return symbols;
}

// An item without "≈": the notation rewrites, the item and its symbols.
MathOutcome<ScalarReading> read_exact_item(std::string written, std::string_view prefix) {
  const std::string rewritten = rewrite_notations(std::move(written));
  auto tokens = scalar_tokenize(rewritten);
  if (!tokens) return std::unexpected(tokens.error());
  ScalarParser parser;
  parser.tokens = std::move(*tokens);
  parser.prefix = std::string(prefix);
  parser.ellipsis_written =
      std::ranges::any_of(parser.tokens, [](const ScalarToken& token) { return token.kind == Kind::Ellipsis; });
  auto item = read_item(parser);
  if (!item) return std::unexpected(item.error());
  if (parser.position < parser.tokens.size()) {
    return std::unexpected(interpretation_needed_error("Separate the statements or clarify this reading."));
  }

  const std::set<std::string> ids = item_symbol_ids(*item);
  if (ids.size() > kScalarSymbolLimit) {
    return std::unexpected(math_error_with_code("syntax_limit", "This item exceeds 16 symbols."));
  }
  static_assert(kScalarTreeDepthLimit == 48, "the sentence names the bound");
  for (const Expr* expression : scalar_item_expressions(*item)) {
    if (nesting_levels(*expression) > kScalarTreeDepthLimit) {
      return std::unexpected(math_error_with_code("syntax_limit", "This item nests more than 48 levels."));
    }
  }
  ScalarReading reading;
  reading.symbols = item_symbols(*item, ids);
  reading.conditions = std::move(parser.conditions);
  reading.item = std::move(*item);
  return reading;
}

// Puts `prefix` before every symbol id in `node`: the ids a reading under
// the empty prefix gives (":x", ":dx") become those it gives under `prefix`.
// An empty derivative letter names no symbol and stays empty.
void prefix_symbol_ids(Expr& node, std::string_view prefix) {
  static_assert(std::variant_size_v<ExprVariant> == 19, "every kind of node is walked");
  const auto child = [prefix](Expr& e) { prefix_symbol_ids(e, prefix); };
  std::visit(
      [&]<typename V>(V& v) {
        if constexpr (std::is_same_v<V, expr::Symbol>) {
          v.id.insert(0, prefix);
        } else if constexpr (std::is_same_v<V, expr::Call>) {
          v.function.insert(0, prefix);
          child(*v.argument);
        } else if constexpr (std::is_same_v<V, expr::Derivative>) {
          if (!v.by.empty()) v.by.insert(0, prefix);
          child(*v.of);
          if (v.at) child(**v.at);
        } else if constexpr (std::is_same_v<V, expr::Add>) {
          for (Expr& term : v.terms) child(term);
        } else if constexpr (std::is_same_v<V, expr::Multiply>) {
          for (Expr& factor : v.factors) child(factor);
        } else if constexpr (std::is_same_v<V, expr::Common>) {
          for (Expr& operand : v.of) child(operand);
        } else if constexpr (std::is_same_v<V, expr::Negate> || std::is_same_v<V, expr::Absolute> ||
                             std::is_same_v<V, expr::Factorial>) {
          child(*v.value);
        } else if constexpr (std::is_same_v<V, expr::IntegerPower>) {
          child(*v.base);
        } else if constexpr (std::is_same_v<V, expr::Root> || std::is_same_v<V, expr::NthRoot>) {
          child(*v.radicand);
        } else if constexpr (std::is_same_v<V, expr::Real>) {
          child(*v.argument);
        } else if constexpr (std::is_same_v<V, expr::Trig>) {
          child(*v.angle);
        } else if constexpr (std::is_same_v<V, expr::Divide>) {
          child(*v.numerator);
          child(*v.denominator);
        } else if constexpr (std::is_same_v<V, expr::Power>) {
          child(*v.base);
          child(*v.exponent);
        } else if constexpr (std::is_same_v<V, expr::Count>) {
          child(*v.n);
          child(*v.k);
        } else {
          static_assert(std::is_same_v<V, expr::Rational> || std::is_same_v<V, expr::Constant>);
        }
      },
      node.variant());
}

// The reading under `prefix` of the text `kept` was read from under the empty
// prefix. Every id the reader writes for a letter is the prefix, ":" and the
// letter, so under the empty prefix exactly those begin with ":"; a
// trigonometric call's key begins with "trig:", is written with the letters'
// display names and takes no prefix. The kept symbols are therefore the
// symbols under `prefix` once their letters' ids are prefixed (a letter keeps
// its role, the definition's ids taking the same prefix), and only a key's
// place in the byte order may move.
ScalarReading prefixed_reading(const ScalarReading& kept, std::string_view prefix) {
  ScalarReading reading{.symbols = {}, .conditions = kept.conditions, .item = kept.item};
  if (prefix.empty()) {
    reading.symbols = kept.symbols;
    return reading;
  }
  auto* function = std::get_if<item::FunctionDefinition>(&reading.item);
  if (function != nullptr) {
    function->function.insert(0, prefix);
    function->argument.insert(0, prefix);
  }
  for (Expr* expression : scalar_item_expressions(reading.item)) prefix_symbol_ids(*expression, prefix);
  reading.symbols.reserve(kept.symbols.size());
  bool keys = false;
  for (const ScalarSymbol& symbol : kept.symbols) {
    if (!symbol.id.starts_with(':')) {
      keys = true;
      reading.symbols.push_back(ScalarSymbol{symbol.id, symbol.name, std::string(symbol_role(function, symbol.id))});
      continue;
    }
    std::string id;
    id.reserve(prefix.size() + symbol.id.size());
    id.append(prefix).append(symbol.id);
    reading.symbols.push_back(ScalarSymbol{std::move(id), symbol.name, symbol.role});
  }
  if (!keys) return reading;
  std::ranges::sort(reading.symbols, {}, &ScalarSymbol::id);
  // A prefixed id that met a key would be one symbol: the list is then made
  // from the tree, as a reading under `prefix` makes it.
  const auto same_id = [](const ScalarSymbol& a, const ScalarSymbol& b) { return a.id == b.id; };
  if (std::ranges::adjacent_find(reading.symbols, same_id) != reading.symbols.end()) {
    reading.symbols = item_symbols(reading.item, item_symbol_ids(reading.item));
  }
  return reading;
}

// The exact reading is a pure function of its text and prefix, and one
// check of a working reads the same few lines many times over (every
// question about a line reads it again), under several prefixes. The
// prefix only ever stands before the ":" of a symbol id, and nothing the
// reader decides looks at it (the count of symbols stays, the conditions
// write display names), so a text is read once under the empty prefix and
// its ids are then given the prefix asked. The kept reading is shared, so a
// text read again is copied once, straight into the reading asked for.
using KeptReading = std::shared_ptr<const ScalarReading>;

MathOutcome<KeptReading> kept_exact_reading(const std::string& written) {
  static TextMemo<KeptReading> memo;
  // The memo keeps a view of `written` while reading, so it is read from a copy.
  return memo.parse(written, [&](std::string_view) -> MathOutcome<KeptReading> {
    auto reading = read_exact_item(written, "");
    if (!reading) return std::unexpected(std::move(reading.error()));
    return std::make_shared<const ScalarReading>(std::move(*reading));
  });
}

MathOutcome<ScalarReading> read_exact_item_kept(const std::string& written, std::string_view prefix) {
  auto kept = kept_exact_reading(written);
  if (!kept) return std::unexpected(std::move(kept.error()));
  return prefixed_reading(**kept, prefix);
}

// The text as the exact reader reads it: "\\approx" written as "≈".
std::string approx_written(std::string_view text) {
  std::string written(text);
  replace_every(written, "\\approx", kApprox);
  return written;
}

}  // namespace

MathOutcome<ScalarReading> read_scalar_item(std::string_view text, std::string_view prefix) {
  // Refused before any rewrite, so that every pass below stays short.
  if (text.size() > kMaxItemBytes) return std::unexpected(scalar_item_too_long_error());
  const std::string written = approx_written(text);
  // In "v ≈ a ≈ b" the value is the part before the first "≈", and the
  // number after each "≈" must be that value rounded, checked left to right.
  std::size_t at = written.find(kApprox);
  if (at == std::string::npos) return read_exact_item_kept(written, prefix);
  auto reading = read_exact_item_kept(written.substr(0, at), prefix);
  if (!reading) return reading;
  std::optional<double> value;
  while (at != std::string::npos) {
    const std::size_t number = at + kApprox.size();
    at = written.find(kApprox, number);
    const std::string_view part = std::string_view(written).substr(number, at == std::string::npos ? at : at - number);
    if (auto failure = check_rounding(*reading, part, value)) return std::unexpected(std::move(*failure));
  }
  return reading;
}

MathOutcome<std::shared_ptr<const ScalarReading>> share_scalar_reading(std::string_view text) {
  if (text.size() > kMaxItemBytes) return std::unexpected(scalar_item_too_long_error());
  const std::string written = approx_written(text);
  if (written.find(kApprox) == std::string::npos) return kept_exact_reading(written);
  // A rounded value is checked as the whole reading checks it.
  auto reading = read_scalar_item(text, "");
  if (!reading) return std::unexpected(std::move(reading.error()));
  return std::make_shared<const ScalarReading>(std::move(*reading));
}

MathOutcome<Meaning> read_scalar_definition(std::string_view text, std::string_view prefix,
                                            std::string_view bound_prefix, bool definition_required) {
  if (text.size() > kMaxItemBytes) return std::unexpected(scalar_item_too_long_error());
  std::string written(text);
  replace_every(written, "\\coloneqq", ":=");
  replace_every(written, "!=", "\xE2\x89\xA0");  // ≠
  const bool marked = written.find(":=") != std::string::npos;
  replace_every(written, ":=", "=");
  auto reading = read_scalar_item(written, prefix);
  if (!reading) return std::unexpected(reading.error());

  return std::visit(
      [&](auto& v) -> MathOutcome<Meaning> {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, item::Expression>) {
          return Meaning(std::move(v));
        } else if constexpr (std::is_same_v<V, item::Relation>) {
          if (!marked && !definition_required) return Meaning(std::move(v));
          const auto* symbol = v.left.template as<expr::Symbol>();
          if (symbol == nullptr || v.op != "eq") {
            return std::unexpected(math_error_with_code("definition_required",
                                                        "A scalar definition needs one named symbol on the left."));
          }
          return Meaning(item::ScalarDefinition{symbol->id, std::move(v.right)});
        } else if constexpr (std::is_same_v<V, item::FunctionDefinition>) {
          std::string argument = std::string(bound_prefix) + ":" + std::string(symbol_display_name(v.argument));
          Expr body = rename_expr_symbols(v.body, SymbolRenames{{v.argument, argument}});
          return Meaning(item::FunctionDefinition{std::move(v.function), std::move(argument), std::move(body)});
        } else {
          return std::unexpected(math_error_with_code("relation_unavailable",
                                                      "Relations joined by \xE2\x88\xA7 or \xE2\x88\xA8 are read by "
                                                      "the step checker only."));
        }
      },
      reading->item);
}

}  // namespace kelvra::core
