/*
 * Reads lines such as "a_1 = 3; a_{n+1} = 2a_n" into statements and judges later lines against the
 * sequence they define. Until `defined_at` is set, the statements of each line are gathered in the
 * working's definition and the line is marked as given; after that, lines are checked by the
 * sequence engine. A plain list of terms is turned into statements about single terms and takes
 * the same check. Text that cannot be read gives nullopt, while a line the engine cannot settle
 * gets the unavailable code, so a doubt never becomes "wrong".
 */
#include "app/marking/sequences_lines.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/member.h"
#include "core/sequences/definition_reader.h"
#include "core/sequences/sequence_claims.h"
#include "core/sequences/sequence_evaluator.h"
#include "core/sequences/term_rule_reader.h"
#include "core/text/trim.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {

namespace {

std::optional<std::int64_t> read_integer(std::string_view text) {
  std::int64_t value = 0;
  const char *end = text.data() + text.size();
  // `std::from_chars` takes a leading "-" but no "+", so the plus of "+1" goes first; `end` still
  // marks the end of the shortened view.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [stop, failure] = std::from_chars(text.data(), end, value);
  // The whole text must be the number: "1x", an empty text and a value too large for 64 bits all
  // give nullopt.
  if (text.empty() || failure != std::errc() || stop != end) return std::nullopt;
  return value;
}

// a_n, a_{n+1}, a_0, a_{12}: the letter, then "_" and the index, bare or in
// braces.
std::optional<SequenceStatement> read_term_side(std::string_view left) {
  // Three characters at least, so the index below has one or more and `front()` is valid.
  if (left.size() < 3 || std::isalpha(static_cast<unsigned char>(left[0])) == 0 || left[1] != '_') {
    return std::nullopt;
  }
  std::string_view index = left.substr(2);
  if (index.front() == '{') {
    // A lone "{" fails here, so past this point the index has two characters or more and `size() -
    // 2` cannot wrap round.
    if (index.back() != '}') return std::nullopt;
    index = index.substr(1, index.size() - 2);
  } else if (!std::ranges::all_of(index, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; })) {
    return std::nullopt;
  }
  std::string compact;
  for (const char c : index) {
    if (c != ' ') compact.push_back(c);
  }
  SequenceStatement statement;
  statement.name = std::string(1, left[0]);
  // A number is the term's own index: "a_{12}" gives offset 12 and leaves `index_name` empty,
  // which marks the statement as one about a fixed term.
  if (auto fixed = read_integer(compact)) {
    statement.offset = *fixed;
    return statement;
  }
  // An empty index is refused, and so is the sequence's own letter, as in a_{a+1}, since one
  // letter cannot name both.
  if (compact.empty() || std::isalpha(static_cast<unsigned char>(compact[0])) == 0 || compact[0] == left[0]) {
    return std::nullopt;
  }
  statement.index_name = std::string(1, compact[0]);
  if (compact.size() > 1) {
    auto offset = read_integer(std::string_view(compact).substr(1));
    // `read_integer` would also take a bare "1", so the sign is asked for: "n+1" gives index n
    // with offset 1, while "n1" is refused.
    if (!offset || (compact[1] != '+' && compact[1] != '-')) return std::nullopt;
    statement.offset = *offset;
  }
  return statement;
}

// The name of the sequence written as a term: followed by "_" or "[".
bool names_a_term(std::string_view text, std::string_view name) {
  // The letter may also stand without an index, so the search goes on from each find: in "a + a_n"
  // the second one counts.
  for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
    const std::size_t after = at + name.size();
    if (after < text.size() && (text[after] == '_' || text[after] == '[')) return true;
  }
  return false;
}

// 2a_n is two times the term a_n, as a student means it; the engine's
// reader needs the sign.
std::string with_products_of_terms(std::string_view text, std::string_view name) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const bool term_here = text.substr(at).starts_with(name) && at + name.size() < text.size() &&
                           (text[at + name.size()] == '_' || text[at + name.size()] == '[');
    // "2a_n + 3" becomes "2*a_n + 3". Only a digit directly before the term gets the sign; other
    // text passes through unchanged.
    if (term_here && at > 0 && std::isdigit(static_cast<unsigned char>(text[at - 1])) != 0) out.push_back('*');
    out.push_back(text[at]);
  }
  return out;
}

// A statement about one term, such as a_1 = 3, has no index letter.
bool is_fixed(const SequenceStatement &statement) { return statement.index_name.empty(); }
bool is_formula(const SequenceStatement &statement) {
  // Only a closed form for the plain index counts: a_n = 2n does, while a_{n+1} = 2a_n is a rule
  // and a_{n+1} = 2n has an offset.
  return !is_fixed(statement) && !statement.rule && statement.offset == 0;
}

// The definition gives every term: a closed form, or a rule with a first
// term.
bool defines_the_sequence(const std::vector<SequenceStatement> &definition) {
  const bool formula = std::ranges::any_of(definition, is_formula);
  const bool rule = std::ranges::any_of(definition, [](const SequenceStatement &s) { return s.rule; });
  // A rule such as a_{n+1} = 2a_n alone leaves every value open, so it waits for a fixed term.
  return formula || (rule && std::ranges::any_of(definition, is_fixed));
}

std::string statement_text(const SequenceStatement &statement) {
  return with_products_of_terms(statement.text, statement.name);
}

// What one statement of a checked line says of the defined sequence.
struct StatementVerdict {
  std::string verdict;  // "ok", "wrong" or "unjudged"
  // Set together with the two values below when the verdict is "wrong"; otherwise it is empty and
  // they are null.
  std::optional<std::int64_t> index;
  nlohmann::json actual;
  nlohmann::json claimed;
};

StatementVerdict unavailable() { return StatementVerdict{"unjudged", std::nullopt, nullptr, nullptr}; }

StatementVerdict check_statement(const core::ParsedSequenceDefinition &parsed, const SequenceStatement &statement) {
  const core::SequenceSpecification &specification = parsed.specification;
  // A statement about another sequence, or one giving a rule, is not compared with the definition.
  if (statement.name != specification.name || statement.rule) return unavailable();
  // A fresh budget for each statement, so a costly one does not use up the allowance of those
  // after it.
  core::ComputationBudget budget = core::start_computation_budget();
  const std::string right = with_products_of_terms(statement.right, statement.name);
  if (is_formula(statement)) {
    // Index letters are not renamed: a formula in k is left unjudged when the definition uses n.
    if (statement.index_name != specification.index) return unavailable();
    const core::SequenceArguments request =
        core::read_sequence_arguments({{"claim", "term"}, {"candidate", right}, {"scope", "declaredDomain"}});
    auto checked = core::sequences_check_formula(specification, parsed.parameter_values, request, budget);
    if (!checked) return unavailable();
    const std::string *outcome = core::json_text_member(*checked, "outcome");
    if (outcome != nullptr && *outcome == "established") return StatementVerdict{"ok", std::nullopt, nullptr, nullptr};
    const nlohmann::json &counterexample = core::json_member_or_null(*checked, "counterexample");
    // "wrong" needs both the outcome "refuted" and a counterexample with a whole-number index,
    // because the witness shown later is built from them. Anything less stays unjudged.
    if (outcome == nullptr || *outcome != "refuted" || !counterexample.is_object()) return unavailable();
    const nlohmann::json &at = core::json_member_or_null(counterexample, "index");
    if (!at.is_number_integer()) return unavailable();
    // Returns a copy, which is needed because `checked` is gone once the verdict is returned.
    const auto value_of = [&](std::string_view side) {
      return core::json_member_or_null(core::json_member_or_null(counterexample, side), "value");
    };
    return StatementVerdict{"wrong", at.get<std::int64_t>(), value_of("actual"), value_of("candidate")};
  }
  // Still here are formulas with an offset, such as a_{n+1} = 2n + 2, which are not judged.
  if (!is_fixed(statement)) return unavailable();
  // A term's value: the sequence's own term there against the value written.
  auto value = core::sequences_read_term_rule(right, specification.index, specification.name, 0);
  if (!value) return unavailable();
  // Evaluating the written value and computing the sequence's term draw on this one meter.
  core::SequenceMeter meter(budget);
  auto written = core::sequences_evaluate_expression(*value, statement.offset, parsed.parameter_values, {}, meter);
  core::SequenceEvaluator evaluator = core::sequences_new_evaluator(specification, parsed.parameter_values, meter);
  auto term = core::sequences_term(evaluator, statement.offset);
  // If either value cannot be computed there is nothing to compare, so the statement is unjudged
  // and not wrong.
  if (!written || !term) return unavailable();
  const nlohmann::json actual = core::wire_write_rational_value(*term);
  const nlohmann::json claimed = core::wire_write_rational_value(*written);
  // Compares values, not spellings. With a_1 = 3 and a_{n+1} = 2a_n, the statement a_3 = 10 is
  // wrong at index 3, with 12 as actual and 10 as claimed.
  if (*written == *term) return StatementVerdict{"ok", std::nullopt, nullptr, nullptr};
  return StatementVerdict{"wrong", statement.offset, actual, claimed};
}

// Puts the gathered statements together as one text, a statement to a line, and has the engine
// read it as a recurrence if one of them is a rule and as an explicit formula if not.
std::optional<core::ParsedSequenceDefinition> read_definition(const std::vector<SequenceStatement> &definition) {
  std::string text;
  std::optional<std::int64_t> first;
  bool rule = false;
  for (const SequenceStatement &statement : definition) {
    if (!text.empty()) text += "\n";
    text += statement_text(statement);
    // The sequence starts at the smallest index given, whatever the order: "a_2 = 5; a_1 = 3"
    // starts at 1. `value_or` lets the first fixed term be compared with itself.
    if (is_fixed(statement)) first = std::min(first.value_or(statement.offset), statement.offset);
    rule = rule || statement.rule;
  }
  const auto index = std::ranges::find_if(definition, [](const SequenceStatement &s) { return !is_fixed(s); });
  // Fixed terms alone name no index letter, and the engine's reader needs one.
  if (index == definition.end()) return std::nullopt;
  // A closed form alone starts where school sequences start, at 1.
  auto parsed = core::sequences_read_definition(text, definition.front().name, index->index_name, first.value_or(1),
                                                std::nullopt, rule ? "recurrence" : "explicit");
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

}  // namespace

// Takes the line apart at the semicolons and reads each part as one equation about a term. One
// part that cannot be read refuses the whole line, so callers never get half of it. "a_1 = 3;
// a_{n+1} = 2a_n" gives a fixed term at 1 and a rule in n with offset 1.
std::optional<std::vector<SequenceStatement>> read_sequence_statements(std::string_view text) {
  // Subscript characters (aₙ₊₁) as the engine writes them, a_{n+1}.
  auto normalized = core::sequences_normalize_text(text);
  if (!normalized) return std::nullopt;
  const std::string &line = *normalized;
  std::vector<SequenceStatement> statements;
  std::size_t from = 0;
  // The last part ends at `line.size()`, which sets `from` one past it and ends the loop. Empty
  // parts are skipped, so a semicolon at the end does no harm.
  while (from <= line.size()) {
    std::size_t end = line.find(';', from);
    if (end == std::string::npos) end = line.size();
    const std::string part = core::trimmed_utf8(std::string_view(line).substr(from, end - from));
    from = end + 1;
    if (part.empty()) continue;
    const std::size_t equals = part.find('=');
    // Exactly one "=" to a part: a chain such as a_1 = a_2 = 3 is refused.
    if (equals == std::string::npos || part.find('=', equals + 1) != std::string::npos) return std::nullopt;
    auto statement = read_term_side(core::trimmed_utf8(std::string_view(part).substr(0, equals)));
    if (!statement) return std::nullopt;
    statement->right = core::trimmed_utf8(std::string_view(part).substr(equals + 1));
    if (statement->right.empty()) return std::nullopt;
    statement->text = part;
    statement->rule = names_a_term(statement->right, statement->name);
    // All statements of a line must speak of the same sequence, since one name is later used for
    // the whole definition.
    if (!statements.empty() && statements.front().name != statement->name) return std::nullopt;
    statements.push_back(std::move(*statement));
  }
  if (statements.empty()) return std::nullopt;
  return statements;
}

namespace {

// The verdict of statements checked against the defined sequence.
LineVerdict verdict_of_statements(const SequenceWorking &working, const core::ParsedSequenceDefinition &parsed,
                                  const std::vector<SequenceStatement> &statements) {
  LineVerdict mark;
  std::optional<StatementVerdict> wrong;
  bool open = false;
  for (const SequenceStatement &statement : statements) {
    StatementVerdict checked = check_statement(parsed, statement);
    // Keeps the first wrong statement in the order written, and the witness describes that one.
    if (checked.verdict == "wrong" && !wrong) wrong = std::move(checked);
    open = open || checked.verdict == "unjudged";
  }
  // A wrong statement outweighs an unjudged one, and an unjudged one outweighs those that are
  // right: right and unjudged together give the unavailable code, not "ok".
  if (!wrong && open) return verdict_with_code(std::string(kSequenceUnavailableCode));
  // `defined_at` must be set here; both callers test it before they come this far.
  mark.against = *working.defined_at;
  mark.verdict = wrong ? "wrong" : "ok";
  if (wrong) {
    // The first index where the line and the sequence part: its term there
    // above, the line's value here.
    Witness witness;
    witness.symbol = parsed.specification.index;
    // The index can be read without a test because each "wrong" verdict of `check_statement`
    // carries one.
    witness.value = core::wire_write_rational_value(core::rational_from_integer(*wrong->index));
    witness.above.left = wrong->actual;
    witness.above.holds = true;
    witness.here.left = wrong->claimed;
    witness.here.holds = false;
    mark.witness = std::move(witness);
  }
  return mark;
}

// A listed term: a number with its sign and decimal mark as written, or a
// fraction of two ("−" already written "-").
bool is_listed_number(std::string_view part) {
  // At least one digit is needed, so a lone "-" or "/" is no term. Only the kinds of character are
  // looked at, not their order.
  bool digit = false;
  for (const char c : part) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != '-' && c != '.' && c != ',' && c != '/' && c != ' ') {
      return false;
    }
  }
  return digit;
}

}  // namespace

LineVerdict judge_sequence_line(SequenceWorking &working, const std::vector<SequenceStatement> &statements,
                                std::size_t index) {
  if (!working.defined_at) {
    for (const SequenceStatement &statement : statements) working.definition.push_back(statement);
    if (defines_the_sequence(working.definition)) working.defined_at = index;
    LineVerdict mark;
    mark.verdict = "given";
    return mark;
  }
  // Read anew from the statements for each line; once the sequence is defined, judging adds
  // nothing more to them.
  const std::optional<core::ParsedSequenceDefinition> parsed = read_definition(working.definition);
  if (!parsed) return verdict_with_code(std::string(kSequenceUnavailableCode));
  return verdict_of_statements(working, *parsed, statements);
}

std::optional<std::vector<std::string>> read_listed_terms(std::string_view text, const core::Notation &notation) {
  // A comma is a decimal mark in some notations: there the terms are parted
  // by semicolons.
  const char separator = notation.decimal == "," ? ';' : ',';
  std::vector<std::string> terms;
  bool goes_on = false;
  std::size_t from = 0;
  // An empty part is refused further down, so unlike in a line of statements, a separator at the
  // end ("2, 4,") makes the list unreadable.
  while (from <= text.size()) {
    std::size_t end = text.find(separator, from);
    if (end == std::string_view::npos) end = text.size();
    std::string part = core::trimmed_utf8(text.substr(from, end - from));
    from = end + 1;
    // The dots may only close the list: "2, 4, ..." is read as two terms, "2, 4, ..., 10" is
    // refused.
    if (goes_on) return std::nullopt;
    if (part == "..." || part == "\xE2\x80\xA6") {  // …
      goes_on = true;
      continue;
    }
    // The minus sign "−" takes three bytes in UTF-8, hence the length replaced.
    if (part.starts_with("\xE2\x88\x92")) part.replace(0, 3, "-");  // −
    // The limit is tested before the term is added, and a list that is too long is refused, not
    // cut short.
    if (part.empty() || !is_listed_number(part) || terms.size() >= kListedTermLimit) return std::nullopt;
    // With semicolons between the terms a comma is a decimal mark, so "1,5" goes on as "1.5".
    if (separator == ';') std::replace(part.begin(), part.end(), ',', '.');
    terms.push_back(std::move(part));
  }
  // A single number is not taken for a list, even with dots after it.
  if (terms.size() < 2) return std::nullopt;
  return terms;
}

LineVerdict judge_listed_terms(const SequenceWorking &working, const std::vector<std::string> &terms) {
  if (!working.defined_at || working.definition.empty()) return verdict_with_code(std::string(kSequenceUnavailableCode));
  const std::optional<core::ParsedSequenceDefinition> parsed = read_definition(working.definition);
  if (!parsed) return verdict_with_code(std::string(kSequenceUnavailableCode));
  const core::SequenceSpecification &specification = parsed->specification;
  std::vector<SequenceStatement> statements;
  for (std::size_t k = 0; k < terms.size(); ++k) {
    SequenceStatement statement;
    statement.name = specification.name;
    // Terms are counted from the sequence's first index without gaps. With first index 1, the list
    // "3, 6, 12" claims a_1 = 3, a_2 = 6 and a_3 = 12, so a list that skips a term is judged wrong
    // where the values part.
    statement.offset = specification.first + static_cast<std::int64_t>(k);
    statement.right = terms[k];
    statement.text = specification.name + "_" + std::to_string(statement.offset) + " = " + terms[k];
    statements.push_back(std::move(statement));
  }
  return verdict_of_statements(working, *parsed, statements);
}

}  // namespace kelvra::app
