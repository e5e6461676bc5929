/*
 * Pins down how formulas, single terms and tokens are read by comparing each whole outcome, value
 * or error, with one built by hand. The expected trees do not come from the reader: helpers
 * assemble them from the symbol ids of the standard signature and from binder ids under the prefix
 * "t", so the signature, the helpers and the reading calls have to change together. Long inputs
 * are generated to sit just inside a limit and just past it. Separate tests cover truth words by
 * notation row, the order of the length and signature checks, and repeatable binder ids.
 */
#include "core/logic/formula_reader.h"

#include <gtest/gtest.h>

#include "core/logic/testing/formula_builders.h"

namespace kelvra::core::logic::formula_reader_test {
namespace {

using namespace logic::testing;

// P, Q, R, S propositional; M, N unary and L binary predicates; constants a,
// b, c, d; functions f (unary) and g (binary); the free variable z.
std::vector<Symbol> standard_signature() {
  // Ids differ from display names, so a reading that kept the written name instead of the id would
  // not match. F, V, T and x are left undeclared, and the rows on truth words and unknown names
  // depend on that.
  return {predicate_symbol("sP", "P", 0), predicate_symbol("sQ", "Q", 0), predicate_symbol("sR", "R", 0),
          predicate_symbol("sS", "S", 0), predicate_symbol("sM", "M", 1), predicate_symbol("sN", "N", 1),
          predicate_symbol("sL", "L", 2), constant_symbol("ca", "a"),     constant_symbol("cb", "b"),
          constant_symbol("cc", "c"),     constant_symbol("cd", "d"),     function_symbol("ff", "f", 1),
          function_symbol("fg", "g", 2),  free_variable_symbol("vz", "z")};
}

const Formula P = atom("sP");
const Formula Q = atom("sQ");
const Formula R = atom("sR");
const Formula S = atom("sS");
const Term a = cnst("ca");
const Term b = cnst("cb");
const Term c = cnst("cc");
Formula M(Term t) { return pred("sM", {std::move(t)}); }
Formula N(Term t) { return pred("sN", {std::move(t)}); }
Formula L(Term s, Term t) { return pred("sL", {std::move(s), std::move(t)}); }
Term f(Term t) { return apply("ff", {std::move(t)}); }
// Matches only readings made with the prefix "t"; a test that passes another prefix has to spell
// out its binder ids. The counter is the quantifier's position in the text, starting at 0, not its
// nesting depth.
Term bound(int counter) { return var("t:b" + std::to_string(counter)); }
// The written name goes in beside the binder id, since two quantifiers may share a name: ∀x ∃x
// M(x) has binders t:b0 and t:b1, both named x.
Formula all(int counter, std::string name, Formula body) {
  return forall("t:b" + std::to_string(counter), std::move(body), std::move(name));
}
Formula some(int counter, std::string name, Formula body) {
  return exists("t:b" + std::to_string(counter), std::move(body), std::move(name));
}

// The return type is fixed to a formula outcome, so rows that expect a term or a token list build
// their std::unexpected directly.
MathOutcome<Formula> fails(std::string code, std::string message) {
  return std::unexpected(MathError{std::move(code), std::move(message)});
}

std::string repeated(std::string_view piece, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

// The count is of arrows, so the text holds one more atom than that: 2 gives "P -> P -> P".
std::string implication_chain(std::size_t implications) { return repeated("P -> ", implications) + "P"; }
// Counts the f calls only, without the enclosing M: 2 gives "M(f(f(a)))". The tests expect 32
// calls to be read and 33 to exceed the term nesting limit.
std::string nested_applications(std::size_t count) {
  return "M(" + repeated("f(", count) + "a" + std::string(count, ')') + ")";
}
Formula nested_applications_formula(std::size_t count) {
  Term inner = a;
  for (std::size_t i = 0; i < count; ++i) inner = f(std::move(inner));
  return M(std::move(inner));
}
// Wraps from the inside out because implication groups to the right: 2 gives P -> (P -> P). 31
// implications fit the formula nesting limit and 32 do not.
Formula implication_chain_formula(std::size_t implications) {
  Formula chain = P;
  for (std::size_t i = 0; i < implications; ++i) chain = implies(P, std::move(chain));
  return chain;
}
// 31 negations over the atom are still read; one more sign gives the nesting error.
Formula negations(std::size_t count) {
  Formula body = P;
  for (std::size_t i = 0; i < count; ++i) body = neg(std::move(body));
  return body;
}
// Starts from one atom, so the loop adds atoms - 1 conjunctions, each with the chain so far on its
// left. With 64 atoms the tree is 63 conjunctions deep and is still expected to be read: a chain
// grouped to the left does not use up the 32 nesting levels, unlike the implications above.
Formula left_conjunction(std::size_t atoms) {
  Formula chain = P;
  for (std::size_t i = 1; i < atoms; ++i) chain = conj(std::move(chain), P);
  return chain;
}

// The limits stand here as literal text, not taken from the header's constants, so changing a
// limit means changing these messages and the lengths of the generated rows as well.
const MathError kNesting{"logic_limit", "Formula nesting exceeds 32 levels."};
const MathError kNodes{"logic_limit", "A formula admits at most 128 syntax nodes."};
const MathError kExpectedIdentifier{"invalid_formula", "Expected a declared identifier."};
// Expected when a complete formula ends before the text does. In "P()" the predicate takes no
// arguments, so P is already whole and the parenthesis is left over.
const MathError kTrailing{"invalid_formula", "There is notation after the formula; review its grouping."};
// Implication binds tighter than the biconditional, so "P <-> Q -> R <-> S" is a chain too, with Q
// -> R as its middle part.
const MathError kChain{"ambiguous_formula", "Parenthesise a chain of biconditionals."};
// Covers a call that is cut off as well as a wrong count: "M(g(a, b" fails here because g is never
// closed, whereas "M(g(a, b)" closes g and fails on the arguments of M.
const MathError kFunctionArity{"arity_mismatch", "The function's arity differs from its declaration."};

MathOutcome<Formula> error(const MathError& e) { return std::unexpected(e); }

TEST(LogicReadFormula, ReadsTextIntoFormulasOrRefusesIt) {
  struct Case {
    std::string text;
    MathOutcome<Formula> expected;
  };
  // In "∀ M(a)" the M is taken as the variable to bind, which leaves (a), a lone term, as the
  // body. F by itself is a truth word, but F(a) is an undeclared symbol, and after ∃F it is a
  // variable. For the node limit, 64 atoms and 63 conjunctions make 127 nodes; one group brings
  // that to 128, which is read, and a second makes 129, which is refused.
  const Case cases[] = {
      // A quantifier reaches as far right as it can, also as an operand.
      {"\\forall x. M(x) \\to Q", all(0, "x", implies(M(bound(0)), Q))},
      {"(∀x M(x)) → Q", implies(all(0, "x", M(bound(0))), Q)},
      {"P ∧ ∀x N(x) ∨ R", conj(P, all(0, "x", disj(N(bound(0)), R)))},
      {"¬∀x M(x) ∨ Q", neg(all(0, "x", disj(M(bound(0)), Q)))},
      // Precedence and grouping.
      {"P & Q | R", disj(conj(P, Q), R)},
      {"P | Q & R", disj(P, conj(Q, R))},
      {"~P & Q", conj(neg(P), Q)},
      {"P & Q & R", conj(conj(P, Q), R)},
      {"P | Q | R", disj(disj(P, Q), R)},
      {"P -> Q -> R", implies(P, implies(Q, R))},
      {"P <-> Q -> R", iff(P, implies(Q, R))},
      {"P -> Q <-> R", iff(implies(P, Q), R)},
      {"P and Q or not R", disj(conj(P, Q), neg(R))},
      {"P <-> Q <-> R", error(kChain)},
      {"(P <-> Q) <-> R", iff(iff(P, Q), R)},
      {"P <-> (Q <-> R)", iff(P, iff(Q, R))},
      {"P <-> Q -> R <-> S", error(kChain)},
      // Quantifiers: dots are optional, binder ids count in order of appearance.
      {"∀x∀y L(x,y)", all(0, "x", all(1, "y", L(bound(0), bound(1))))},
      {"forall x exists y L(x, y)", all(0, "x", some(1, "y", L(bound(0), bound(1))))},
      {"∀x. M(x)", all(0, "x", M(bound(0)))},
      {"∀x M(x) ∧ ∃x N(x)", all(0, "x", conj(M(bound(0)), some(1, "x", N(bound(1)))))},
      {"(∀x M(x)) ∧ ∃x N(x)", conj(all(0, "x", M(bound(0))), some(1, "x", N(bound(1))))},
      {"∀x ∃x M(x)", all(0, "x", some(1, "x", M(bound(1))))},
      {"∀x, M(x)", error(kExpectedIdentifier)},
      {"∀ M(a)", fails("invalid_formula", "Use a declared predicate or an equality between terms.")},
      {"∃ (P)", error(kExpectedIdentifier)},
      // Bound variables shadow parameters and symbols in term position; a
      // predicate name in formula position is the predicate.
      {"∀a M(a)", all(0, "a", M(bound(0)))},
      {"∀M M(M)", all(0, "M", M(bound(0)))},
      {"M(p1) ∧ M(d)", conj(M(param("id1")), M(param("idd")))},
      {"∀p1 M(p1)", all(0, "p1", M(bound(0)))},
      {"M(z)", M(var("vz"))},
      // Blanks and dollar signs around the formula, LaTeX delimiters.
      {"$P \\land Q$", conj(P, Q)},
      {" \t P ∧ Q \u00A0", conj(P, Q)},
      {"$$P$$", P},
      {"\\left(P \\lor Q\\right) \\land R", conj(disj(P, Q), R)},
      {"", error(kExpectedIdentifier)},
      {"  $ $$  ", error(kExpectedIdentifier)},
      // Equalities.
      {"a != b", neg(equal(a, b))},
      {"a \\neq b", neg(equal(a, b))},
      {"a ≠ f(b)", neg(equal(a, f(b)))},
      {"g(a, z) = c", equal(apply("fg", {a, var("vz")}), c)},
      {"a = b = c", error(kTrailing)},
      {"a", fails("invalid_formula", "Use a declared predicate or an equality between terms.")},
      {"a =", error(kExpectedIdentifier)},
      {"(P", fails("invalid_formula", "Close the formula's parentheses.")},
      {"P)", error(kTrailing)},
      // Truth words of the source row, and the keywords.
      {"V", truth()},
      {"F -> V", implies(falsity(), truth())},
      {"F(a)", fails("symbol_needs_declaration", "Declare the role and arity of F.")},
      {"∃F F = a", some(0, "F", equal(bound(0), a))},
      {"T", fails("symbol_needs_declaration", "Declare the role and arity of T.")},
      {"true", truth()},
      {"⊤ ∧ \\top", conj(truth(), truth())},
      {"false | ⊥ | \\bot", disj(disj(falsity(), falsity()), falsity())},
      {"True", fails("symbol_needs_declaration", "Declare the role and arity of True.")},
      // Predicate and function arguments.
      {"M", fails("arity_mismatch", "Supply arguments in parentheses.")},
      {"M(a, b)", fails("arity_mismatch", "Expected 1 arguments.")},
      {"L(a)", fails("arity_mismatch", "Expected 2 arguments.")},
      {"L(a b)", fails("arity_mismatch", "Expected 2 arguments.")},
      {"M(a, b, c)", fails("arity_mismatch", "This profile admits at most two arguments.")},
      {"L(a, b, c)", fails("arity_mismatch", "This profile admits at most two arguments.")},
      {"M()", error(kExpectedIdentifier)},
      {"P()", error(kTrailing)},
      {"M(M)", fails("invalid_term", "A predicate is a formula, not an object term.")},
      {"M(f)", fails("arity_mismatch", "Supply the function arguments.")},
      {"M(f(a, b))", error(kFunctionArity)},
      {"M(g(a))", error(kFunctionArity)},
      {"M(g(a, b, c))", error(kFunctionArity)},
      {"M(g(a, b, c, a))", error(kFunctionArity)},
      {"M(g(a, b", error(kFunctionArity)},
      {"M(g(a, b)", fails("arity_mismatch", "Expected 1 arguments.")},
      // Limits at their edges.
      {repeated("~", 31) + "P", negations(31)},
      {repeated("~", 32) + "P", error(kNesting)},
      {implication_chain(31), implication_chain_formula(31)},
      {implication_chain(32), error(kNesting)},
      {nested_applications(32), nested_applications_formula(32)},
      {nested_applications(33), fails("logic_limit", "Term nesting exceeds 32 levels.")},
      {repeated("P & ", 63) + "P", left_conjunction(64)},
      {repeated("P & ", 64) + "P", error(kNodes)},
      // A group costs one node more than its content.
      {"(P) & " + repeated("P & ", 62) + "P", left_conjunction(64)},
      {"(P) & (P) & " + repeated("P & ", 61) + "P", error(kNodes)},
      {std::string(32, 'x'),
       fails("symbol_needs_declaration", "Declare the role and arity of " + std::string(32, 'x') + ".")},
      {std::string(33, 'x'), fails("invalid_formula", "An identifier is too long.")},
      {"x_1", fails("symbol_needs_declaration", "Declare the role and arity of x_1.")},
      {"1x",
       fails("unsupported_notation", "The logic profile does not interpret ‘1’. The original text remains available.")},
      {"M(x]",
       fails("unsupported_notation", "The logic profile does not interpret ‘]’. The original text remains available.")},
      {"P ∧ é",
       fails("unsupported_notation", "The logic profile does not interpret ‘é’. The original text remains available.")},
      {"\\left(P\\right\\}", fails("unsupported_notation",
                                   "The logic profile does not interpret ‘\\’. The original text remains available.")},
      // Characters, not bytes: a no-break space is two bytes.
      {"P" + repeated("\u00A0", 1023), P},
      {"P" + repeated("\u00A0", 1024), fails("logic_limit", "A formula admits at most 1,024 characters.")},
  };
  // The name d is also a constant of the signature. The row "M(p1) ∧ M(d)" expects the id idd, so
  // a local object takes precedence over a symbol of the same name.
  const ParameterIdsByName parameters = {{"p1", "id1"}, {"d", "idd"}};
  for (const auto& c : cases) {
    // Shortens the trace to 80 bytes, as the limit rows run to a thousand characters and more.
    SCOPED_TRACE(c.text.size() > 80 ? c.text.substr(0, 80) + "…" : c.text);
    const auto read = logic_read_formula(c.text, standard_signature(), parameters, "t");
    EXPECT_EQ(read, c.expected) << describe(read) << " instead of " << describe(c.expected);
  }
}

// A truth word counts only if no symbol or local object bears that name. The row decides which
// letters are truth words: V is true under "pt", while under "en" T is true and V is just an
// undeclared name.
TEST(LogicReadFormula, TakesTruthWordsFromTheRowWhenNoNameClaimsThem) {
  const struct {
    const char* what;
    const char* row;
    std::vector<Symbol> signature;
    ParameterIdsByName parameters;
    std::string text;
    MathOutcome<Formula> expected;
  } cases[] = {
      {"English true word", "en", standard_signature(), {}, "T -> F", implies(truth(), falsity())},
      {"V is no English word",
       "en",
       standard_signature(),
       {},
       "V",
       fails("symbol_needs_declaration", "Declare the role and arity of V.")},
      {"a constant named V",
       "pt",
       {constant_symbol("cv", "V"), constant_symbol("cc", "c")},
       {},
       "V = c",
       equal(cnst("cv"), cnst("cc"))},
      {"a predicate named F", "pt", {predicate_symbol("pf", "F", 0)}, {}, "F", atom("pf")},
      {"a parameter named V", "pt", standard_signature(), {{"V", "pv"}}, "V = a", equal(param("pv"), a)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(logic_read_formula_in_notation(c.text, c.signature, c.parameters, "t", lookup_notation(c.row)),
              c.expected)
        << c.what;
  }
}

// The signature is faulty throughout, so the error returned shows which check ran first: an
// overlong text hides the signature fault, and a short one reveals it although the text never uses
// the bad symbol.
TEST(LogicReadFormula, MeasuresTheTextThenChecksTheSignature) {
  std::vector<Symbol> signature = standard_signature();
  // The id is new and the name is short, so the fault lies in the name being a keyword: "and" is
  // read as a connective and could never reach this constant.
  signature.push_back(constant_symbol("cx", "and"));
  const MathError faulty_signature{"invalid_signature",
                                   "Symbols need unique identities and distinct identifiers of at most 32 characters."};
  const MathError too_long{"logic_limit", "A formula admits at most 1,024 characters."};
  EXPECT_EQ(logic_read_formula(repeated("P", 1025), signature, {}, "t"), error(too_long));
  EXPECT_EQ(logic_read_formula("P", signature, {}, "t"), error(faulty_signature));
  // The term reader has to keep the same order of checks as the formula reader.
  EXPECT_EQ(logic_read_term(repeated("a", 1025), signature, {}).error(), too_long);
  EXPECT_EQ(logic_read_term("a", signature, {}).error(), faulty_signature);
}

TEST(LogicReadFormula, EqualTextsAndPrefixesGiveEqualBinderIds) {
  // The inner ∀x shadows the outer one only inside its own body: x in L(x, y) is item7:b0, while x
  // in M(x) is item7:b2.
  const std::string text = "∀x ∃y (L(x, y) ∧ ∀x M(x))";
  const auto first = logic_read_formula(text, standard_signature(), {}, "item7");
  const auto second = logic_read_formula(text, standard_signature(), {}, "item7");
  // Stops the test on a failed reading, because the value is dereferenced below.
  ASSERT_TRUE(first.has_value()) << first.error();
  EXPECT_EQ(first, second);
  const Formula expected = forall(
      "item7:b0",
      exists("item7:b1", conj(L(var("item7:b0"), var("item7:b1")), forall("item7:b2", M(var("item7:b2")), "x")), "y"),
      "x");
  EXPECT_EQ(*first, expected);
}

TEST(LogicReadTerm, ReadsOneObjectTerm) {
  // Text left over after a complete term is refused, whether it is another term or an equality.
  // The last row has 1,025 characters and would trim down to "a", so it shows that the length is
  // measured before the blanks are removed.
  const struct {
    std::string text;
    MathOutcome<Term> expected;
  } cases[] = {
      {"g(f(a), z)", apply("fg", {f(a), var("vz")})},
      {" d ", param("idd")},
      {"p1", param("id1")},
      {"a b", std::unexpected(MathError{"invalid_term", "Expected a single object term."})},
      {"a = b", std::unexpected(MathError{"invalid_term", "Expected a single object term."})},
      {"M", std::unexpected(MathError{"invalid_term", "A predicate is a formula, not an object term."})},
      {"$ $", std::unexpected(kExpectedIdentifier)},
      {"x", std::unexpected(MathError{"symbol_needs_declaration", "Declare the role and arity of x."})},
      {"a" + repeated(" ", 1024),
       std::unexpected(MathError{"logic_limit", "A formula admits at most 1,024 characters."})},
  };
  for (const auto& c : cases) {
    // The second reading serves only the failure message; it gives the same result because a
    // reading depends on nothing but its arguments.
    EXPECT_EQ(logic_read_term(c.text, standard_signature(), {{"p1", "id1"}, {"d", "idd"}}), c.expected)
        << c.text << " read as "
        << describe(logic_read_term(c.text, standard_signature(), {{"p1", "id1"}, {"d", "idd"}}));
  }
}

// Leaves the text empty, as token equality compares the text as well as the kind.
LogicToken token(LogicTokenKind kind) { return {kind, {}}; }
LogicToken identifier(std::string text) { return {LogicTokenKind::Identifier, std::move(text)}; }

TEST(LogicTokenize, ReplacesLatexCommandsInOrderThenSplitsTokens) {
  using K = LogicTokenKind;
  // Each command between two atoms; the order of the replacements keeps
  // longer commands whole (\longleftrightarrow is not \long + \leftrightarrow,
  // \top is not \to + p).
  const struct {
    const char* command;
    LogicTokenKind kind;
  } commands[] = {
      {"\\Longleftrightarrow", K::Iff},
      {"\\longleftrightarrow", K::Iff},
      {"\\Leftrightarrow", K::Iff},
      {"\\iff", K::Iff},
      {"\\Longrightarrow", K::Implies},
      {"\\longrightarrow", K::Implies},
      {"\\Rightarrow", K::Implies},
      {"\\implies", K::Implies},
      {"\\sim", K::Not},
      {"\\leftrightarrow", K::Iff},
      {"\\rightarrow", K::Implies},
      {"\\forall", K::Forall},
      {"\\exists", K::Exists},
      {"\\wedge", K::And},
      {"\\land", K::And},
      {"\\vee", K::Or},
      {"\\lor", K::Or},
      {"\\neg", K::Not},
      {"\\lnot", K::Not},
      {"\\top", K::True},
      {"\\bot", K::False},
      {"\\to", K::Implies},
      {"\\neq", K::NotEquals},
  };
  // Expecting exactly three tokens also catches a command replaced only in part, since its
  // remaining letters or backslash would add a token or give an error.
  for (const auto& c : commands) {
    EXPECT_EQ(logic_tokenize(std::string("P ") + c.command + " Q"),
              (std::vector<LogicToken>{identifier("P"), token(c.kind), identifier("Q")}))
        << c.command;
  }
  // Keywords match whole words in lower case only, so "andy", "And" and "exists_" stay
  // identifiers. Braces give the same tokens as parentheses. When a character cannot start any
  // token, the error names that one: "P <- Q" stops at ‘<’, before the dash is considered, and
  // "\alpha" stops at its backslash.
  const struct {
    std::string text;
    MathOutcome<std::vector<LogicToken>> expected;
  } cases[] = {
      {"\\left(P\\right)", std::vector<LogicToken>{token(K::Open), identifier("P"), token(K::Close)}},
      {"{P}", std::vector<LogicToken>{token(K::Open), identifier("P"), token(K::Close)}},
      {"=> <=> ⇒ ⟹ ⇔ ⟺ ∼ ¬ <->",
       std::vector<LogicToken>{token(K::Implies), token(K::Iff), token(K::Implies), token(K::Implies), token(K::Iff),
                               token(K::Iff), token(K::Not), token(K::Not), token(K::Iff)}},
      {"a=b!=c≠d,.",
       std::vector<LogicToken>{identifier("a"), token(K::Equals), identifier("b"), token(K::NotEquals), identifier("c"),
                               token(K::NotEquals), identifier("d"), token(K::Comma), token(K::Dot)}},
      {"x=", std::vector<LogicToken>{identifier("x"), token(K::Equals)}},
      {"not andy And exists_ forall", std::vector<LogicToken>{token(K::Not), identifier("andy"), identifier("And"),
                                                              identifier("exists_"), token(K::Forall)}},
      {"x_1y2", std::vector<LogicToken>{identifier("x_1y2")}},
      {"P ! Q",
       std::unexpected(MathError{"unsupported_notation",
                                 "The logic profile does not interpret ‘!’. The original text remains available."})},
      {"P <- Q",
       std::unexpected(MathError{"unsupported_notation",
                                 "The logic profile does not interpret ‘<’. The original text remains available."})},
      {"P - Q",
       std::unexpected(MathError{"unsupported_notation",
                                 "The logic profile does not interpret ‘-’. The original text remains available."})},
      {"\\alpha",
       std::unexpected(MathError{"unsupported_notation",
                                 "The logic profile does not interpret ‘\\’. The original text remains available."})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(logic_tokenize(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace kelvra::core::logic::formula_reader_test
