// The words of every slip code: a title, the fact built from what the
// detector found, the rule, and for most codes a short reminder.
//
// Texts are written as templates: `{name}` is a detected value (plain typed
// text, set as a formula through the source notation row) and `$...$` is a
// formula in LaTeX, where «name» stands for a value. Besides its own slots,
// every detection carries `wrong` (the line as the slip leaves it) and `right`
// (the line worked correctly). A fact whose values are not all known falls
// back to the rule, so an explanation is never shown with a hole in it.
//
// A code that detectors raise in more than one place words its fact or its
// rule for each: the text is then a table of templates, and the first key
// that holds picks one. A key "slot=value" holds when the slot has that
// value, a key "slot" when the slot has any value; the key "" always holds
// and comes last.
import type { TextSegments } from '../math/marked';
import { typedToLatex } from '../notation/latex';

export const SLIP_CODES = [
  'minus-square', 'add-first', 'fractions-across', 'exponents-multiplied', 'minus-first-term',
  'moved-keeps-sign', 'one-member', 'proportion-in-line', 'square-of-sum', 'square-of-difference',
  'difference-as-square', 'square-not-offset', 'root-lost', 'factor-signs', 'term-not-multiplied',
  'term-inside-fraction', 'one-term-divided', 'term-cancelled', 'minus-a-negative', 'minus-times-minus',
  'difference-reversed', 'coefficient-sign', 'quotient-reversed', 'coefficient-in-power', 'part-not-raised',
  'power-of-negative', 'unlike-terms', 'product-of-ends', 'decimal-point', 'square-by-its-ends',
  'divided-by-unknown', 'product-not-zero', 'minus-lost', 'exponents-divided', 'exponents-added',
  'zero-power-zero', 'negative-power-negative', 'square-not-rooted', 'root-of-sum', 'simplified-one-part',
  'denominator-kept', 'divisor-not-inverted', 'sign-became-equals', 'sign-not-turned', 'lcm-as-product',
  'lcm-gcd-swapped', 'division-as-product', 'percent-as-whole', 'common-factor-left', 'negative-factor-signs',
  'cube-by-its-ends', 'power-by-its-ends', 'power-exponent-kept', 'power-coefficient-lost',
  'product-of-derivatives', 'quotient-rule-order', 'chain-factor-lost', 'constant-kept', 'remainder-dropped',
  'quotient-zero', 'formula-minus-b', 'discriminant-sign', 'inside-for-outside', 'one-end-lost',
  'excluded-kept', 'absolute-one-case', 'absolute-one-side', 'coordinates-swapped', 'coordinate-sign',
  'intercept-on-x', 'slope-upside-down', 'slope-sign', 'parabola-upside-down', 'vertex-sign', 'trig-swapped',
  'trig-value-swapped', 'ratio-inverted', 'times-for-divide', 'angles-to-half-turn', 'solution-lost',
  'period-not-divided', 'angle-swapped', 'substitution-sign', 'members-not-alike', 'root-extraneous',
  'rounding-wrong', 'exponent-taken-wrong',
] as const;

export type SlipCode = (typeof SLIP_CODES)[number];

// Detected values by slot name.
export type SlipValues = Readonly<Record<string, string | undefined>>;

export interface SlipWords {
  title: string;
  fact: (values?: SlipValues) => TextSegments;
  rule: (values?: SlipValues) => TextSegments;
  remind?: () => TextSegments;
}

export type SlipTable = Record<SlipCode, SlipWords>;

// One template, or templates chosen by the values (see the header).
type Template = string | Readonly<Record<string, string>>;

// title, fact, rule and an optional reminder.
type SlipTexts = readonly [string, Template, Template, string?];

const PIECE = /\{([a-z_0-9]+)\}|\$([^$]+)\$/g;
const INNER = /«([a-z_0-9]+)»/g;

// The slot names a template reads, in order; for a table, the slots that
// choose and then those of every template in it.
export function slotsOf(template: Template): string[] {
  if (typeof template !== 'string') {
    const keys = Object.keys(template).filter((key) => key !== '');
    return [...keys.map((key) => key.split('=')[0]), ...Object.values(template).flatMap(slotsOf)];
  }
  return [...template.matchAll(PIECE)].flatMap((m) =>
    m[1] ? [m[1]] : [...m[2].matchAll(INNER)].map((inner) => inner[1]),
  );
}

function known(value: string | undefined): value is string {
  return value !== undefined && value.trim() !== '';
}

// The template that fits where the slip was found.
function pick(template: Template, values: SlipValues): string {
  if (typeof template === 'string') return template;
  for (const [key, text] of Object.entries(template)) {
    if (key === '') return text;
    const [slot, wanted] = key.split('=');
    const value = values[slot];
    if (wanted === undefined ? known(value) : value === wanted) return text;
  }
  return template[''];
}

// Turns a template into segments; null when a value it needs is missing.
// Inside a formula, «name» sets a value in place as a group. A value of
// alternatives joined by "∨" (outside brackets) is written as a student says
// it, each alternative a formula and `or`, the language's word, between them.
function render(template: string, values: SlipValues, or = 'or'): TextSegments | null {
  const out: TextSegments = [];
  let at = 0;
  const valueOf = (name: string): string | null => {
    const value = values[name];
    return known(value) ? typedToLatex(value) : null;
  };
  for (const m of template.matchAll(PIECE)) {
    if (m.index > at) out.push({ text: template.slice(at, m.index) });
    if (m[1]) {
      const value = valueOf(m[1]);
      if (value === null) return null;
      // Alternatives inside brackets stay one formula.
      const raw = values[m[1]] ?? '';
      const alternatives = /[()[\]{}]/.test(raw) ? [raw] : raw.split('∨').map((part) => part.trim());
      if (alternatives.length > 1 && alternatives.every((part) => part !== '')) {
        alternatives.forEach((part, k) => {
          if (k > 0) out.push({ text: ` ${or} ` });
          out.push({ math: typedToLatex(part) });
        });
      } else {
        out.push({ math: value });
      }
    } else {
      let missing = false;
      const math = m[2].replace(INNER, (_, name: string) => {
        const value = valueOf(name);
        missing ||= value === null;
        return `{${value ?? ''}}`;
      });
      if (missing) return null;
      out.push({ math });
    }
    at = m.index + m[0].length;
  }
  if (at < template.length) out.push({ text: template.slice(at) });
  return out;
}

// A rule may add a clause when a value is known: "base§addition", where the
// addition reads the values and is left out when one is missing.
function build([title, fact, rule, remind]: SlipTexts, or: string): SlipWords {
  const ruleOf = (values: SlipValues = {}): TextSegments => {
    const [ruleBase, ruleMore] = pick(rule, values).split('§');
    const more = ruleMore === undefined ? null : render(ruleMore, values);
    return [...(render(ruleBase, {}) ?? []), ...(more ?? [])];
  };
  const words: SlipWords = {
    title,
    fact: (values = {}) => render(pick(fact, values), values, or) ?? ruleOf(values),
    rule: ruleOf,
  };
  if (remind !== undefined) words.remind = () => render(remind, {}) ?? [];
  return words;
}

// `or` is the language's word between alternatives.
function table(texts: Record<SlipCode, SlipTexts>, or: string): SlipTable {
  return Object.fromEntries(SLIP_CODES.map((code) => [code, build(texts[code], or)])) as SlipTable;
}

const english: Record<SlipCode, SlipTexts> = {
  'minus-square': ['The sign before a power', 'You calculated $-«a»^{2}$ as if it were $(-«a»)^{2}$.', '$-a^{2}$ is $-(a^{2})$: the square applies only to $a$.§ So $-«a»^{2}=-«square»$.', '$-a^{2}$ is $-(a^{2})$: the square applies only to $a$, and the sign stays outside.'],
  'add-first': ['Multiplication comes before addition', 'You added {first} before multiplying by {by}.', 'Multiply and divide before you add and subtract.', 'Products first, then sums.'],
  'fractions-across': ['Adding fractions', 'You added the numerators {numerators} and the denominators {denominators} separately.', 'To add fractions, write them over a common denominator first; then add the numerators.', '$\\frac{a}{b}+\\frac{c}{d}$ is not $\\frac{a+c}{b+d}$.'],
  'exponents-multiplied': ['Multiplying powers of the same base', 'You multiplied the exponents {m} and {n}, but the powers were being multiplied.', 'When you multiply powers of the same base, add the exponents: $a^{m}\\cdot a^{n}=a^{m+n}$.', '$a^{m}\\cdot a^{n}=a^{m+n}$; you multiply exponents only for a power of a power.'],
  'minus-first-term': ['A minus before brackets', 'The minus changed only {first}, the first term in the brackets.', 'A minus before brackets changes the sign of every term inside.', '$-(a+b)=-a-b$: every term changes sign.'],
  'moved-keeps-sign': ['Moving a term to the other side', 'You moved {term} to the other side without changing its sign.', 'A term that goes to the other side of the equation changes its sign.', 'Change side, change sign.'],
  'one-member': ['Both sides of the equation', 'You applied {k} to one side only; {place} stayed as it was.', 'Whatever you do to one side of an equation, do to the other side too.', 'Multiply or divide both sides, never one.'],
  'proportion-in-line': ['Cross-multiplying', 'In {a}/{b} = {c}/{d} you multiplied along the line instead of across.', 'In $\\frac{a}{b}=\\frac{c}{d}$ the products across are equal: $ad=bc$.', '$\\frac{a}{b}=\\frac{c}{d}$ gives $ad=bc$.'],
  'square-of-sum': ['The square of a sum', 'You wrote {square} as {parts} and left out the middle term.', '$(a+b)^{2}=a^{2}+2ab+b^{2}$.', '$(a+b)^{2}$ has three terms: $a^{2}+2ab+b^{2}$.'],
  'square-of-difference': ['The square of a difference', 'You wrote {square} as {parts} and left out the middle term.', '$(a-b)^{2}=a^{2}-2ab+b^{2}$.', '$(a-b)^{2}$ has three terms: $a^{2}-2ab+b^{2}$.'],
  'difference-as-square': ['A difference of squares', 'You wrote {difference} as a square, but it is a difference of squares.', '$a^{2}-b^{2}=(a-b)(a+b)$.', '$a^{2}-b^{2}=(a-b)(a+b)$, not $(a-b)^{2}$.'],
  'square-not-offset': ['Completing the square', 'You added {added} to complete the square and did not take it away again.', 'When you complete the square, take away what you added so the expression keeps its value.'],
  'root-lost': ['A solution lost', 'You kept the solution {kept} and lost {lost}.', 'An equation such as $x^{2}=a$ with $a>0$ has two solutions: $\\sqrt{a}$ and $-\\sqrt{a}$.', 'A square root taken to solve gives two solutions: plus and minus.'],
  'factor-signs': ['The signs of the factors', 'You wrote {wrong}, but the factors should give {right}.', 'Multiply the factors back out to check the signs: the product must give the expression you started from.'],
  'term-not-multiplied': ['Multiplying every term', 'You wrote {wrong}: a term was not multiplied. It should be {right}.', { 'form=bracket': 'When you multiply out a bracket, multiply every term inside it by the factor in front: $k(a+b)=ka+kb$.', '': 'When you multiply both sides of an equation, multiply every term, including the terms without fractions.' }, 'Multiply every term, not just one.'],
  'term-inside-fraction': ['A term and a fraction', 'You wrote {wrong}, putting a term inside the fraction; it should be {right}.', 'A whole term added to a fraction goes over the denominator only after you multiply it by that denominator.'],
  'one-term-divided': ['Dividing a whole side', 'You divided only one term: {wrong} instead of {right}.', 'When you divide a side of an equation, divide every term of it.', 'Divide every term, not just one.'],
  'term-cancelled': ['Canceling in a fraction', 'You canceled {term}, a term of a sum, as if it were a factor.', 'You may cancel only factors common to the whole numerator and the whole denominator, never terms of a sum.', 'Cancel factors, never terms.'],
  'minus-a-negative': ['Subtracting a negative number', 'You wrote {wrong}; subtracting a negative number gives {right}.', 'Subtracting a negative number is adding its opposite: $a-(-b)=a+b$.', '$a-(-b)=a+b$.'],
  'minus-times-minus': ['Minus times minus', { 'op=divide': 'You wrote {wrong}, but the quotient of two negative numbers is positive: {right}.', '': 'You wrote {wrong}, but the product of two negative numbers is positive: {right}.' }, { 'op=divide': 'The quotient of two negative numbers is positive.', '': 'The product of two negative numbers is positive.' }, 'Minus times minus gives plus.'],
  'difference-reversed': ['The order of a subtraction', 'You subtracted in the wrong order: {wrong} instead of {right}.', 'Subtraction is not commutative: $a-b=-(b-a)$.', '$a-b$ and $b-a$ are opposites.'],
  'coefficient-sign': ['The sign of the coefficient', 'You divided by the coefficient without its sign; the coefficient is {coefficient}.', 'When you divide by the coefficient of the unknown, divide by it with its sign.', 'Divide by the coefficient, sign included.'],
  'quotient-reversed': ['Dividing by the coefficient', 'You divided the wrong way round in {equation}: {given} instead of {value}.', 'From $ax=b$ you get $x=\\frac{b}{a}$: the coefficient goes in the denominator.', '$ax=b$ gives $x=\\frac{b}{a}$, not $\\frac{a}{b}$.'],
  'coefficient-in-power': ['A coefficient and a power', 'You wrote {wrong}: the power was applied to the coefficient too. It should be {right}.', 'In $ax^{n}$ the exponent applies only to $x$, not to $a$.', '$2x^{2}$ is $2\\cdot x^{2}$, not $(2x)^{2}$.'],
  'part-not-raised': ['A power of a product or a fraction', { 'form=fraction': 'You raised only part of the fraction: {wrong} instead of {right}.', '': 'You raised only part of the product: {wrong} instead of {right}.' }, { 'form=fraction': 'A power of a fraction raises the numerator and the denominator: $\\left(\\frac{a}{b}\\right)^{n}=\\frac{a^{n}}{b^{n}}$.', '': 'A power of a product raises every factor: $(ab)^{n}=a^{n}b^{n}$.' }, '$(ab)^{n}=a^{n}b^{n}$ and $\\left(\\frac{a}{b}\\right)^{n}=\\frac{a^{n}}{b^{n}}$: every part.'],
  'power-of-negative': ['A power of a negative number', 'You wrote {wrong}; the sign of the power should give {right}.', 'A negative number raised to an even power is positive; to an odd power, negative.', 'Even power, positive; odd power, negative.'],
  'unlike-terms': ['Adding unlike terms', 'You joined {first} and {second}, which are not like terms.', 'Only like terms, with the same letters and the same exponents, can be added into one.', 'Add only like terms.'],
  'product-of-ends': ['Multiplying brackets', 'You kept only {firsts} and {lasts}: the first terms and the last terms multiplied.', 'To multiply two brackets, multiply every term of one by every term of the other.', 'Every term by every term.'],
  'decimal-point': ['The decimal point', 'You wrote {wrong}; with the decimal point in place it is {right}.', 'In a product of decimals, the result has as many decimal places as the factors together.'],
  'square-by-its-ends': ['The square of a sum', 'You squared only the two ends of {square}; it expands to {expanded}.', 'The square of a sum is not the sum of the squares: $(a+b)^{2}=a^{2}+2ab+b^{2}$.', '$(a+b)^{2}\\neq a^{2}+b^{2}$.'],
  'divided-by-unknown': ['Dividing by the unknown', 'You divided by an expression with the unknown and lost a solution: {wrong}.', 'Do not divide by an expression that can be zero; factor it out instead, so no solution is lost.', 'Factor out the unknown; never divide by it.'],
  'product-not-zero': ['A product equal to a number', 'You wrote {wrong}, treating the product as if it were zero.', 'A product equal to zero means a factor is zero. That works only with zero on the other side.', 'Only $=0$ splits a product into factors.'],
  'minus-lost': ['A minus sign lost', 'You lost the minus sign of {term}.', 'Carry every sign from one line to the next.'],
  'exponents-divided': ['Dividing powers of the same base', 'You divided the exponents {m} and {n}; they should be subtracted.', 'When you divide powers of the same base, subtract the exponents: $\\frac{a^{m}}{a^{n}}=a^{m-n}$.', '$\\frac{a^{m}}{a^{n}}=a^{m-n}$.'],
  'exponents-added': ['A power of a power', 'You added the exponents {m} and {n}; in a power of a power they are multiplied.', 'A power of a power multiplies the exponents: $(a^{m})^{n}=a^{mn}$.', '$(a^{m})^{n}=a^{mn}$.'],
  'zero-power-zero': ['The zero power', 'You took a power of {base} with exponent 0 as 0; it is 1.', 'For $a\\neq 0$, $a^{0}=1$.', '$a^{0}=1$, not 0.'],
  'negative-power-negative': ['A negative exponent', 'You made a power of {base} with a negative exponent into a negative number.', 'A negative exponent means the inverse, not a negative number: $a^{-n}=\\frac{1}{a^{n}}$.', '$a^{-n}=\\frac{1}{a^{n}}$.'],
  'square-not-rooted': ['The square root', 'You wrote {wrong}; the square root of the square is {right}.', 'To undo a square, take the square root of both sides.'],
  'root-of-sum': ['The root of a sum', 'You took the root of each term: {wrong} instead of {right}.', 'The root of a sum is not the sum of the roots: $\\sqrt{a+b}\\neq\\sqrt{a}+\\sqrt{b}$.', '$\\sqrt{a+b}\\neq\\sqrt{a}+\\sqrt{b}$.'],
  'simplified-one-part': ['Simplifying a fraction', 'You divided only the numerator or only the denominator: {wrong} instead of {right}.', 'To simplify a fraction, divide the numerator and the denominator by the same number.', 'Numerator and denominator by the same number.'],
  'denominator-kept': ['Clearing the denominators', 'You multiplied by the denominator but kept it: {wrong} instead of {right}.', 'Once you multiply both sides by the denominator, the fraction goes away.'],
  'divisor-not-inverted': ['Dividing by a fraction', 'You multiplied by {divisor} instead of by its inverse {inverse}.', 'Dividing by a fraction is multiplying by its inverse: $\\frac{a}{b}\\div\\frac{c}{d}=\\frac{a}{b}\\cdot\\frac{d}{c}$.', 'Divide by a fraction: multiply by its inverse.'],
  'sign-became-equals': ['Keep the inequality sign', 'You wrote {wrong} with an equals sign; the inequality should be {right}.', 'Solving an inequality, keep its sign on every line.'],
  'sign-not-turned': ['Turning the inequality', { 'why=base': 'The base {base} is less than 1, so the function decreases and the sign turns: {wrong} instead of {right}.', '': 'You multiplied or divided by a negative number and kept the sign: {wrong} instead of {right}.' }, { 'why=base': 'A logarithm or a power whose base lies between 0 and 1 decreases: passing to the insides or to the exponents turns the sign.', '': 'Multiplying or dividing both sides of an inequality by a negative number turns the sign round.' }, 'Negative factor, turn the sign.'],
  'lcm-as-product': ['The least common multiple', 'You took the product {product} instead of the least common multiple {lcm}.', 'The least common multiple is the product of the common and the other prime factors, each with its greatest exponent; it is often smaller than the product.', 'The lcm is often smaller than the product.'],
  'lcm-gcd-swapped': ['Lcm or gcd', 'You found {wrong}, the other one of the two: the answer is {right}.', 'The gcd takes the common prime factors with the smallest exponent; the lcm takes all of them with the greatest.', 'Gcd: common, smallest. Lcm: all, greatest.'],
  'division-as-product': ['Dividing, not multiplying', 'You multiplied {dividend} by {divisor} where you had to divide.', 'Read the operation again before you calculate.'],
  'percent-as-whole': ['A percentage', 'You used the percentage as a whole number: {wrong} instead of {right}.', 'A percentage is a fraction of 100: $p\\%=\\frac{p}{100}$.', '$p\\%$ of $a$ is $\\frac{p}{100}\\cdot a$.'],
  'common-factor-left': ['Taking out a common factor', 'You took out {factor} but left it inside the brackets as well.', 'After taking out a common factor, divide every term inside by it; multiplying back must give the start.'],
  'negative-factor-signs': ['Taking out a negative factor', 'You took out {factor} and did not change the signs inside the brackets.', 'Taking out a negative factor changes the sign of every term inside the brackets.', 'Out with a minus, every sign inside changes.'],
  'cube-by-its-ends': ['The cube of a sum', 'You wrote {cube} as {ends}, cubing only the two ends.', '$(a+b)^{3}=a^{3}+3a^{2}b+3ab^{2}+b^{3}$.', '$(a+b)^{3}\\neq a^{3}+b^{3}$.'],
  'power-by-its-ends': ['A power of a sum', 'You raised the two terms only: {wrong} instead of {right}.', 'A power of a sum is not the sum of the powers.', '$(a+b)^{n}\\neq a^{n}+b^{n}$.'],
  'power-exponent-kept': ['The derivative of a power', 'You kept the exponent: {wrong} instead of {right}.', 'The derivative of $x^{n}$ is $nx^{n-1}$: the exponent goes down by one.', '$(x^{n})\'=nx^{n-1}$.'],
  'power-coefficient-lost': ['The derivative of a power', 'You lost the factor that comes down: {wrong} instead of {right}.', 'The derivative of $x^{n}$ is $nx^{n-1}$: the exponent comes down as a factor.', '$(x^{n})\'=nx^{n-1}$.'],
  'product-of-derivatives': ['The derivative of a product', 'You multiplied the derivatives: {wrong} instead of {right}.', '$(uv)\'=u\'v+uv\'$.', '$(uv)\'\\neq u\'v\'$.'],
  'quotient-rule-order': ['The derivative of a quotient', 'You got the numerator of the quotient rule wrong: {wrong} instead of {right}.', '$\\left(\\frac{u}{v}\\right)\'=\\frac{u\'v-uv\'}{v^{2}}$.', 'In the quotient rule, $u\'v$ comes first and $uv\'$ is subtracted.'],
  'chain-factor-lost': ['The chain rule', 'You forgot the derivative of the inside: {wrong} instead of {right}.', 'The derivative of $f(g(x))$ is $f\'(g(x))\\cdot g\'(x)$.', 'Multiply by the derivative of the inside.'],
  'constant-kept': ['The derivative of a constant', 'You kept a constant: {wrong} instead of {right}.', 'The derivative of a constant is 0.', 'A constant has derivative 0.'],
  'remainder-dropped': ['The remainder of a division', 'You left out the remainder {remainder}.', 'A division that does not come out exact has a remainder; write it.'],
  'quotient-zero': ['A zero in the quotient', 'You left out a zero in the quotient: {wrong} instead of {right}.', 'When a figure brought down is still smaller than the divisor, write 0 in the quotient.', 'Too small to divide: write 0.'],
  'formula-minus-b': ['The quadratic formula: −b', 'You used b instead of −b: {wrong} instead of {right}.', 'The formula begins with $-b$: $x=\\frac{-b\\pm\\sqrt{b^{2}-4ac}}{2a}$.', 'The formula starts with $-b$.'],
  'discriminant-sign': ['The discriminant', 'You took the sign of 4ac wrongly: {wrong} instead of {right}.', 'The discriminant is $b^{2}-4ac$; when $a$ or $c$ is negative, $-4ac$ becomes a sum.', '$\\Delta=b^{2}-4ac$, signs included.'],
  'inside-for-outside': ['Between or outside the roots', 'You wrote the solutions {wrong}, the other side of the roots: it is {right}.', 'For $ax^{2}+bx+c$ with $a>0$, the values are negative between the roots and positive outside them.', 'Sketch the parabola to see where it is above or below.'],
  'one-end-lost': ['Both ends of the solution', 'You kept {kept} and lost the other part of the solution, {lost}.', 'A quadratic inequality usually has a solution on both sides of the roots, or between them; write all of it.'],
  'excluded-kept': ['A value that is not allowed', { 'why=condition': 'You kept {excluded} as a solution, but the condition written after the equation in line 1 leaves it out.', 'why=logarithm': 'You kept {excluded} as a solution, but line 1 then takes the logarithm of a number that is not positive, which has no value.', 'why=radicand': 'You kept {excluded} as a solution, but line 1 then has a negative number under a square root, which has no real value.', '': 'You kept {excluded} as a solution, but it makes a denominator zero.' }, { 'why=condition': 'A condition written with the equation (x > 0, x ∈ ℕ, …) leaves out values that solve it; check every solution against the condition.', 'why=logarithm': 'A logarithm is defined only for positive numbers; check every solution in the first line.', 'why=radicand': 'A square root of a negative number has no real value; check every solution in the first line.', '': 'Values that make a denominator zero are not solutions; check every solution against them.' }, 'Check where the first line is defined before you answer.'],
  'rounding-wrong': ['Rounding', 'You wrote {written}, but the value rounded to the places you wrote is {right}.', 'To round, look at the first digit after the last place you keep: 5 or more rounds up, 4 or less leaves the digit as it is.', 'Look at the next digit before you round.'],
  'exponent-taken-wrong': ['A number as a power', { 'why=logarithm': '{base} to the power {exponent} is {number}, not {written}: {wrong} instead of {right}.', '': 'You took {number} as {base} to the power {written}, but {number} is {base} to the power {exponent}: {wrong} instead of {right}.' }, { 'why=logarithm': 'Passing from a logarithm to its inside, the number becomes a power of the base: for $a>1$, $\\log_{a} u<k$ holds where $0<u<a^{k}$.', '': 'Write the number as a power of the same base, then compare the exponents: for $a>1$, $a^{u}>a^{k}$ holds where $u>k$.' }, 'Both sides as powers of one base.'],
  'root-extraneous': ['A root that squaring brought in', 'You kept {excluded} as a solution, but it does not solve the first line: squaring both sides brought it in.', 'Squaring both sides can bring in roots; put each one back into the first line and keep only those that solve it.', 'Put the roots back into the first line.'],
  'absolute-one-case': ['Both cases of the absolute value', 'You solved only the case {case}; the other case is missing.', '$|x|=a$ with $a>0$ gives $x=a$ or $x=-a$.', '$|x|=a$ gives two cases.'],
  'absolute-one-side': ['An absolute-value inequality', 'You kept one side only: {wrong} instead of {right}.', '$|x|<a$ means $-a<x<a$; $|x|>a$ means $x<-a$ or $x>a$.', '$|x|<a$: between; $|x|>a$: outside.'],
  'coordinates-swapped': ['The order of the coordinates', 'You swapped the coordinates: {wrong} instead of {right}.', 'A point is written $(x, y)$: the first coordinate is along the horizontal axis.', 'First $x$, then $y$.'],
  'coordinate-sign': ['The sign of a coordinate', 'A coordinate has the wrong sign: {wrong} instead of {right}.', 'Left of the origin, $x$ is negative; below it, $y$ is negative.'],
  'intercept-on-x': ['The y-intercept', 'You took the point on the x axis: {wrong} instead of {right}.', 'In $y=mx+b$, $b$ is where the line cuts the $y$ axis.', '$b$ is read on the $y$ axis.'],
  'slope-upside-down': ['The slope', 'You divided the run by the rise: {wrong} instead of {right}.', 'The slope is rise over run: $m=\\frac{\\Delta y}{\\Delta x}$.', '$m=\\frac{\\Delta y}{\\Delta x}$.'],
  'slope-sign': ['The sign of the slope', 'The slope has the wrong sign: {wrong} instead of {right}.', { rise: 'Subtract in the same order above and below the fraction: $m=\\frac{y_{2}-y_{1}}{x_{2}-x_{1}}$.', '': 'A line that goes down from left to right has a negative slope.' }, 'Going down, negative slope.'],
  'parabola-upside-down': ['Which way the parabola opens', 'You drew the parabola the other way up: {wrong} instead of {right}.', 'In $y=ax^{2}+bx+c$ the parabola opens upward when $a>0$ and downward when $a<0$.', '$a>0$ opens up; $a<0$ opens down.'],
  // A parabola, written or drawn, names its function; the vertex formula, the
  // axis and the vertex point are worked from x = −b/(2a).
  'vertex-sign': ['The vertex', 'The vertex is {vertex}, not {wrong}.', { function: 'In $y=a(x-h)^{2}+k$ the vertex is $(h, k)$: $(x-3)^{2}$ gives $h=3$.', '': 'The vertex, and the axis of symmetry through it, lie at $x=-\\frac{b}{2a}$: keep the minus in front.' }, '$(x-h)^{2}$ puts the vertex at $x=h$.'],
  'trig-swapped': ['Sine or cosine', 'You used {function} where {other} belongs.', 'Sine is opposite over hypotenuse, cosine is adjacent over hypotenuse, tangent is opposite over adjacent.', 'Sin: opposite. Cos: adjacent.'],
  'trig-value-swapped': ['The value of a ratio', 'You took the value of the other ratio: {wrong} instead of {right}.', 'For 30° and 60°, the sine of one angle is the cosine of the other; check which one the angle takes.'],
  'ratio-inverted': ['The ratio upside down', 'You wrote {wrong}; the ratio is {ratio}.', 'Set the ratio with the right side on top: opposite or adjacent over hypotenuse, opposite over adjacent.'],
  'times-for-divide': ['Multiplying or dividing', 'You multiplied where you had to divide: {wrong} instead of {right}.', 'To find a side from a ratio, see whether the unknown is on top or below; if it is below, divide.'],
  'angles-to-half-turn': ['The angles of a triangle', 'You wrote {wrong}; the angles make a half turn: {right}.', 'The angles of a triangle add up to 180°.', 'Three angles, 180°.'],
  'solution-lost': ['A solution lost', { 'how=both': 'You kept {kept} and lost the solution {lost}, and the other solutions of {among}.', 'how=others': 'You kept {kept} and lost the other solutions of {among}.', '': 'You kept {kept} and lost the solution {lost}.' }, 'A trigonometric equation usually has two solutions in each turn; look for both.', 'Look for the second solution in the turn.'],
  'period-not-divided': ['The period', 'You kept the period {divided} without dividing it.', 'From $kx=\\alpha+2\\pi n$, divide everything by $k$, the period too.', 'Divide the period by $k$ as well.'],
  'angle-swapped': ['The angle', 'You took the other angle: {wrong} instead of {right}.', 'Check which angle the ratio belongs to: the sides opposite and adjacent depend on it.'],
  'substitution-sign': ['Substituting a value', 'You substituted {value} without brackets, and its sign was lost.', 'When you substitute a negative value, put it in brackets.', 'Negative values go in brackets.'],
  'members-not-alike': ['Combining the equations', 'You combined sides that do not match: {wrong} instead of {right}.', 'When you add or subtract two equations, combine left side with left side and right side with right side.'],
};

const portuguese: Record<SlipCode, SlipTexts> = {
  'minus-square': ['O sinal antes de uma potência', 'Calculaste $-«a»^{2}$ como se fosse $(-«a»)^{2}$.', '$-a^{2}$ é $-(a^{2})$: o quadrado aplica-se só a $a$.§ Por isso $-«a»^{2}=-«square»$.', '$-a^{2}$ é $-(a^{2})$: o quadrado aplica-se só a $a$, e o sinal fica de fora.'],
  'add-first': ['A multiplicação vem antes da adição', 'Somaste {first} antes de multiplicar por {by}.', 'Multiplica e divide antes de somar e subtrair.', 'Primeiro os produtos, depois as somas.'],
  'fractions-across': ['Somar frações', 'Somaste os numeradores {numerators} e os denominadores {denominators} em separado.', 'Para somar frações, reduz primeiro ao mesmo denominador; depois soma os numeradores.', '$\\frac{a}{b}+\\frac{c}{d}$ não é $\\frac{a+c}{b+d}$.'],
  'exponents-multiplied': ['Multiplicar potências da mesma base', 'Multiplicaste os expoentes {m} e {n}, mas eram as potências que se multiplicavam.', 'Para multiplicar potências da mesma base, somam-se os expoentes: $a^{m}\\cdot a^{n}=a^{m+n}$.', '$a^{m}\\cdot a^{n}=a^{m+n}$; os expoentes multiplicam-se só na potência de uma potência.'],
  'minus-first-term': ['Um menos antes de parênteses', 'O menos mudou só {first}, o primeiro termo dentro dos parênteses.', 'Um menos antes de parênteses muda o sinal de todos os termos lá dentro.', '$-(a+b)=-a-b$: todos os termos mudam de sinal.'],
  'moved-keeps-sign': ['Passar um termo para o outro membro', 'Passaste {term} para o outro membro sem lhe trocar o sinal.', 'Um termo que passa para o outro membro da equação troca de sinal.', 'Muda de membro, muda de sinal.'],
  'one-member': ['Os dois membros da equação', 'Aplicaste {k} só a um membro; {place} ficou como estava.', 'O que fazes a um membro de uma equação fazes também ao outro.', 'Multiplica ou divide os dois membros, nunca só um.'],
  'proportion-in-line': ['Multiplicar em cruz', 'Em {a}/{b} = {c}/{d} multiplicaste em linha em vez de em cruz.', 'Em $\\frac{a}{b}=\\frac{c}{d}$ os produtos cruzados são iguais: $ad=bc$.', '$\\frac{a}{b}=\\frac{c}{d}$ dá $ad=bc$.'],
  'square-of-sum': ['O quadrado de uma soma', 'Escreveste {square} como {parts} e esqueceste o termo do meio.', '$(a+b)^{2}=a^{2}+2ab+b^{2}$.', '$(a+b)^{2}$ tem três termos: $a^{2}+2ab+b^{2}$.'],
  'square-of-difference': ['O quadrado de uma diferença', 'Escreveste {square} como {parts} e esqueceste o termo do meio.', '$(a-b)^{2}=a^{2}-2ab+b^{2}$.', '$(a-b)^{2}$ tem três termos: $a^{2}-2ab+b^{2}$.'],
  'difference-as-square': ['Uma diferença de quadrados', 'Escreveste {difference} como um quadrado, mas é uma diferença de quadrados.', '$a^{2}-b^{2}=(a-b)(a+b)$.', '$a^{2}-b^{2}=(a-b)(a+b)$, não $(a-b)^{2}$.'],
  'square-not-offset': ['Completar o quadrado', 'Juntaste {added} para completar o quadrado e não o tiraste depois.', 'Ao completar o quadrado, tira o que juntaste para a expressão manter o valor.'],
  'root-lost': ['Uma solução perdida', 'Ficaste com a solução {kept} e perdeste {lost}.', 'Uma equação como $x^{2}=a$ com $a>0$ tem duas soluções: $\\sqrt{a}$ e $-\\sqrt{a}$.', 'A raiz quadrada usada para resolver dá duas soluções: mais e menos.'],
  'factor-signs': ['Os sinais dos fatores', 'Escreveste {wrong}, mas os fatores deviam dar {right}.', 'Desenvolve os fatores para verificar os sinais: o produto tem de dar a expressão de partida.'],
  'term-not-multiplied': ['Multiplicar todos os termos', 'Escreveste {wrong}: ficou um termo por multiplicar. Devia ser {right}.', { 'form=bracket': 'Ao desembaraçar de parênteses, multiplica todos os termos lá dentro pelo fator da frente: $k(a+b)=ka+kb$.', '': 'Ao multiplicar os dois membros de uma equação, multiplica todos os termos, também os que não têm frações.' }, 'Multiplica todos os termos, não só um.'],
  'term-inside-fraction': ['Um termo e uma fração', 'Escreveste {wrong}, pondo um termo dentro da fração; devia ser {right}.', 'Um termo inteiro somado a uma fração só vai para cima do denominador depois de multiplicado por esse denominador.'],
  'one-term-divided': ['Dividir um membro inteiro', 'Dividiste só um termo: {wrong} em vez de {right}.', 'Ao dividir um membro de uma equação, divide todos os seus termos.', 'Divide todos os termos, não só um.'],
  'term-cancelled': ['Simplificar uma fração', 'Cortaste {term}, um termo de uma soma, como se fosse um fator.', 'Só podes cortar fatores comuns a todo o numerador e a todo o denominador, nunca termos de uma soma.', 'Cortam-se fatores, nunca termos.'],
  'minus-a-negative': ['Subtrair um número negativo', 'Escreveste {wrong}; subtrair um número negativo dá {right}.', 'Subtrair um número negativo é somar o seu simétrico: $a-(-b)=a+b$.', '$a-(-b)=a+b$.'],
  'minus-times-minus': ['Menos vezes menos', { 'op=divide': 'Escreveste {wrong}, mas o quociente de dois números negativos é positivo: {right}.', '': 'Escreveste {wrong}, mas o produto de dois números negativos é positivo: {right}.' }, { 'op=divide': 'O quociente de dois números negativos é positivo.', '': 'O produto de dois números negativos é positivo.' }, 'Menos vezes menos dá mais.'],
  'difference-reversed': ['A ordem de uma subtração', 'Subtraíste pela ordem errada: {wrong} em vez de {right}.', 'A subtração não é comutativa: $a-b=-(b-a)$.', '$a-b$ e $b-a$ são simétricos.'],
  'coefficient-sign': ['O sinal do coeficiente', 'Dividiste pelo coeficiente sem o sinal; o coeficiente é {coefficient}.', 'Ao dividir pelo coeficiente da incógnita, divide por ele com o seu sinal.', 'Divide pelo coeficiente, com o sinal.'],
  'quotient-reversed': ['Dividir pelo coeficiente', 'Dividiste ao contrário em {equation}: {given} em vez de {value}.', 'De $ax=b$ sai $x=\\frac{b}{a}$: o coeficiente fica no denominador.', '$ax=b$ dá $x=\\frac{b}{a}$, não $\\frac{a}{b}$.'],
  'coefficient-in-power': ['Um coeficiente e uma potência', 'Escreveste {wrong}: a potência ficou também no coeficiente. Devia ser {right}.', 'Em $ax^{n}$ o expoente aplica-se só a $x$, não a $a$.', '$2x^{2}$ é $2\\cdot x^{2}$, não $(2x)^{2}$.'],
  'part-not-raised': ['Potência de um produto ou de uma fração', { 'form=fraction': 'Elevaste só parte da fração: {wrong} em vez de {right}.', '': 'Elevaste só parte do produto: {wrong} em vez de {right}.' }, { 'form=fraction': 'A potência de uma fração eleva o numerador e o denominador: $\\left(\\frac{a}{b}\\right)^{n}=\\frac{a^{n}}{b^{n}}$.', '': 'A potência de um produto eleva todos os fatores: $(ab)^{n}=a^{n}b^{n}$.' }, '$(ab)^{n}=a^{n}b^{n}$ e $\\left(\\frac{a}{b}\\right)^{n}=\\frac{a^{n}}{b^{n}}$: todas as partes.'],
  'power-of-negative': ['Potência de um número negativo', 'Escreveste {wrong}; o sinal da potência devia dar {right}.', 'Um número negativo elevado a um expoente par dá positivo; a um expoente ímpar, negativo.', 'Expoente par, positivo; ímpar, negativo.'],
  'unlike-terms': ['Somar termos não semelhantes', 'Juntaste {first} e {second}, que não são termos semelhantes.', 'Só os termos semelhantes, com as mesmas letras e os mesmos expoentes, se juntam num só.', 'Só se somam termos semelhantes.'],
  'product-of-ends': ['Multiplicar parênteses', 'Ficaste só com {firsts} e {lasts}: os primeiros termos e os últimos multiplicados.', 'Para multiplicar dois parênteses, multiplica cada termo de um por cada termo do outro.', 'Cada termo por cada termo.'],
  'decimal-point': ['A vírgula decimal', 'Escreveste {wrong}; com a vírgula no sítio fica {right}.', 'Num produto de decimais, o resultado tem tantas casas decimais como os fatores juntos.'],
  'square-by-its-ends': ['O quadrado de uma soma', 'Elevaste ao quadrado só as pontas de {square}; o desenvolvimento é {expanded}.', 'O quadrado de uma soma não é a soma dos quadrados: $(a+b)^{2}=a^{2}+2ab+b^{2}$.', '$(a+b)^{2}\\neq a^{2}+b^{2}$.'],
  'divided-by-unknown': ['Dividir pela incógnita', 'Dividiste por uma expressão com a incógnita e perdeste uma solução: {wrong}.', 'Não dividas por uma expressão que pode ser zero; põe-na em evidência, para não perderes soluções.', 'Põe a incógnita em evidência; nunca dividas por ela.'],
  'product-not-zero': ['Um produto igual a um número', 'Escreveste {wrong}, como se o produto fosse zero.', 'Um produto igual a zero quer dizer que um fator é zero. Isso só vale com zero no outro membro.', 'Só $=0$ separa um produto em fatores.'],
  'minus-lost': ['Um sinal menos perdido', 'Perdeste o sinal menos de {term}.', 'Leva todos os sinais de uma linha para a seguinte.'],
  'exponents-divided': ['Dividir potências da mesma base', 'Dividiste os expoentes {m} e {n}; deviam ser subtraídos.', 'Para dividir potências da mesma base, subtraem-se os expoentes: $\\frac{a^{m}}{a^{n}}=a^{m-n}$.', '$\\frac{a^{m}}{a^{n}}=a^{m-n}$.'],
  'exponents-added': ['Potência de uma potência', 'Somaste os expoentes {m} e {n}; na potência de uma potência multiplicam-se.', 'A potência de uma potência multiplica os expoentes: $(a^{m})^{n}=a^{mn}$.', '$(a^{m})^{n}=a^{mn}$.'],
  'zero-power-zero': ['O expoente zero', 'Tomaste uma potência de {base} com expoente 0 como 0; é 1.', 'Para $a\\neq 0$, $a^{0}=1$.', '$a^{0}=1$, não 0.'],
  'negative-power-negative': ['Um expoente negativo', 'Transformaste uma potência de {base} com expoente negativo num número negativo.', 'Um expoente negativo quer dizer o inverso, não um número negativo: $a^{-n}=\\frac{1}{a^{n}}$.', '$a^{-n}=\\frac{1}{a^{n}}$.'],
  'square-not-rooted': ['A raiz quadrada', 'Escreveste {wrong}; a raiz quadrada do quadrado é {right}.', 'Para desfazer um quadrado, tira a raiz quadrada aos dois membros.'],
  'root-of-sum': ['A raiz de uma soma', 'Tiraste a raiz a cada termo: {wrong} em vez de {right}.', 'A raiz de uma soma não é a soma das raízes: $\\sqrt{a+b}\\neq\\sqrt{a}+\\sqrt{b}$.', '$\\sqrt{a+b}\\neq\\sqrt{a}+\\sqrt{b}$.'],
  'simplified-one-part': ['Simplificar uma fração', 'Dividiste só o numerador ou só o denominador: {wrong} em vez de {right}.', 'Para simplificar uma fração, divide o numerador e o denominador pelo mesmo número.', 'Numerador e denominador pelo mesmo número.'],
  'denominator-kept': ['Tirar os denominadores', 'Multiplicaste pelo denominador mas mantiveste-o: {wrong} em vez de {right}.', 'Depois de multiplicar os dois membros pelo denominador, a fração desaparece.'],
  'divisor-not-inverted': ['Dividir por uma fração', 'Multiplicaste por {divisor} em vez de pelo seu inverso {inverse}.', 'Dividir por uma fração é multiplicar pelo seu inverso: $\\frac{a}{b}\\div\\frac{c}{d}=\\frac{a}{b}\\cdot\\frac{d}{c}$.', 'Dividir por uma fração: multiplicar pelo inverso.'],
  'sign-became-equals': ['Manter o sinal da inequação', 'Escreveste {wrong} com um sinal de igual; a inequação devia ser {right}.', 'Ao resolver uma inequação, mantém o seu sinal em todas as linhas.'],
  'sign-not-turned': ['Inverter o sinal da inequação', { 'why=base': 'A base {base} é menor do que 1, por isso a função é decrescente e o sinal inverte-se: {wrong} em vez de {right}.', '': 'Multiplicaste ou dividiste por um número negativo e mantiveste o sinal: {wrong} em vez de {right}.' }, { 'why=base': 'Um logaritmo ou uma potência de base entre 0 e 1 é decrescente: ao passar aos argumentos ou aos expoentes, o sinal inverte-se.', '': 'Multiplicar ou dividir os dois membros de uma inequação por um número negativo inverte o sinal.' }, 'Fator negativo, inverte o sinal.'],
  'lcm-as-product': ['O mínimo múltiplo comum', 'Usaste o produto {product} em vez do mínimo múltiplo comum {lcm}.', 'O m.m.c. é o produto dos fatores primos comuns e não comuns, cada um com o maior expoente; muitas vezes é menor do que o produto.', 'O m.m.c. é muitas vezes menor do que o produto.'],
  'lcm-gcd-swapped': ['m.m.c. ou m.d.c.', 'Calculaste {wrong}, o outro dos dois: a resposta é {right}.', 'O m.d.c. usa os fatores primos comuns com o menor expoente; o m.m.c. usa todos, com o maior.', 'm.d.c.: comuns, menor. m.m.c.: todos, maior.'],
  'division-as-product': ['Dividir, não multiplicar', 'Multiplicaste {dividend} por {divisor} onde tinhas de dividir.', 'Lê outra vez a operação antes de calcular.'],
  'percent-as-whole': ['Uma percentagem', 'Usaste a percentagem como número inteiro: {wrong} em vez de {right}.', 'Uma percentagem é uma fração de 100: $p\\%=\\frac{p}{100}$.', '$p\\%$ de $a$ é $\\frac{p}{100}\\cdot a$.'],
  'common-factor-left': ['Pôr um fator em evidência', 'Puseste {factor} em evidência mas deixaste-o também dentro dos parênteses.', 'Depois de pôr um fator comum em evidência, divide por ele cada termo de dentro; ao multiplicar de volta tens de obter o início.'],
  'negative-factor-signs': ['Pôr em evidência um fator negativo', 'Puseste {factor} em evidência sem trocar os sinais dentro dos parênteses.', 'Pôr em evidência um fator negativo troca o sinal de todos os termos dentro dos parênteses.', 'Sai com menos, trocam todos os sinais de dentro.'],
  'cube-by-its-ends': ['O cubo de uma soma', 'Escreveste {cube} como {ends}, elevando ao cubo só as pontas.', '$(a+b)^{3}=a^{3}+3a^{2}b+3ab^{2}+b^{3}$.', '$(a+b)^{3}\\neq a^{3}+b^{3}$.'],
  'power-by-its-ends': ['Potência de uma soma', 'Elevaste só os dois termos: {wrong} em vez de {right}.', 'A potência de uma soma não é a soma das potências.', '$(a+b)^{n}\\neq a^{n}+b^{n}$.'],
  'power-exponent-kept': ['A derivada de uma potência', 'Mantiveste o expoente: {wrong} em vez de {right}.', 'A derivada de $x^{n}$ é $nx^{n-1}$: o expoente desce um.', '$(x^{n})\'=nx^{n-1}$.'],
  'power-coefficient-lost': ['A derivada de uma potência', 'Perdeste o fator que desce: {wrong} em vez de {right}.', 'A derivada de $x^{n}$ é $nx^{n-1}$: o expoente desce como fator.', '$(x^{n})\'=nx^{n-1}$.'],
  'product-of-derivatives': ['A derivada de um produto', 'Multiplicaste as derivadas: {wrong} em vez de {right}.', '$(uv)\'=u\'v+uv\'$.', '$(uv)\'\\neq u\'v\'$.'],
  'quotient-rule-order': ['A derivada de um quociente', 'Erraste o numerador da regra do quociente: {wrong} em vez de {right}.', '$\\left(\\frac{u}{v}\\right)\'=\\frac{u\'v-uv\'}{v^{2}}$.', 'Na regra do quociente, $u\'v$ vem primeiro e $uv\'$ subtrai-se.'],
  'chain-factor-lost': ['A derivada da função composta', 'Esqueceste a derivada de dentro: {wrong} em vez de {right}.', 'A derivada de $f(g(x))$ é $f\'(g(x))\\cdot g\'(x)$.', 'Multiplica pela derivada de dentro.'],
  'constant-kept': ['A derivada de uma constante', 'Mantiveste uma constante: {wrong} em vez de {right}.', 'A derivada de uma constante é 0.', 'Uma constante tem derivada 0.'],
  'remainder-dropped': ['O resto de uma divisão', 'Deixaste de fora o resto {remainder}.', 'Uma divisão que não é exata tem resto; escreve-o.'],
  'quotient-zero': ['Um zero no quociente', 'Faltou um zero no quociente: {wrong} em vez de {right}.', 'Quando o algarismo que baixas ainda dá um número menor do que o divisor, escreve 0 no quociente.', 'Pequeno demais para dividir: escreve 0.'],
  'formula-minus-b': ['A fórmula resolvente: −b', 'Usaste b em vez de −b: {wrong} em vez de {right}.', 'A fórmula começa com $-b$: $x=\\frac{-b\\pm\\sqrt{b^{2}-4ac}}{2a}$.', 'A fórmula começa com $-b$.'],
  'discriminant-sign': ['O binómio discriminante', 'Erraste o sinal de 4ac: {wrong} em vez de {right}.', 'O binómio discriminante é $b^{2}-4ac$; quando $a$ ou $c$ é negativo, $-4ac$ passa a soma.', '$\\Delta=b^{2}-4ac$, com os sinais.'],
  'inside-for-outside': ['Entre as raízes ou fora delas', 'Escreveste as soluções {wrong}, do outro lado das raízes: é {right}.', 'Para $ax^{2}+bx+c$ com $a>0$, os valores são negativos entre as raízes e positivos fora delas.', 'Esboça a parábola para ver onde está acima ou abaixo.'],
  'one-end-lost': ['As duas partes da solução', 'Ficaste com {kept} e perdeste a outra parte da solução, {lost}.', 'Uma inequação do segundo grau tem muitas vezes solução dos dois lados das raízes, ou entre elas; escreve-a toda.'],
  'excluded-kept': ['Um valor que não é permitido', { 'why=condition': 'Mantiveste {excluded} como solução, mas a condição escrita depois da equação na linha 1 exclui-o.', 'why=logarithm': 'Mantiveste {excluded} como solução, mas a linha 1 fica então com o logaritmo de um número que não é positivo, que não existe.', 'why=radicand': 'Mantiveste {excluded} como solução, mas a linha 1 fica então com um número negativo debaixo de uma raiz quadrada, que não tem valor real.', '': 'Mantiveste {excluded} como solução, mas anula um denominador.' }, { 'why=condition': 'Uma condição escrita com a equação (x > 0, x ∈ ℕ, …) exclui valores que a verificam; compara cada solução com a condição.', 'why=logarithm': 'O logaritmo só existe para números positivos; verifica cada solução na primeira linha.', 'why=radicand': 'A raiz quadrada de um número negativo não tem valor real; verifica cada solução na primeira linha.', '': 'Os valores que anulam um denominador não são soluções; compara com eles cada solução.' }, 'Vê onde a primeira linha está definida antes de responder.'],
  'rounding-wrong': ['Arredondar', 'Escreveste {written}, mas o valor arredondado às casas que escreveste é {right}.', 'Para arredondar, olha para o primeiro algarismo depois da última casa que guardas: 5 ou mais arredonda para cima, 4 ou menos deixa o algarismo como está.', 'Olha para o algarismo seguinte antes de arredondar.'],
  'exponent-taken-wrong': ['Um número como potência', { 'why=logarithm': '{base} elevado a {exponent} é {number}, não {written}: {wrong} em vez de {right}.', '': 'Tomaste {number} como {base} elevado a {written}, mas {number} é {base} elevado a {exponent}: {wrong} em vez de {right}.' }, { 'why=logarithm': 'Ao passar de um logaritmo ao seu argumento, o número passa a uma potência da base: com $a>1$, $\\log_{a} u<k$ quando $0<u<a^{k}$.', '': 'Escreve o número como potência da mesma base e compara os expoentes: com $a>1$, $a^{u}>a^{k}$ quando $u>k$.' }, 'Os dois membros como potências da mesma base.'],
  'root-extraneous': ['Uma raiz que o quadrado trouxe', 'Mantiveste {excluded} como solução, mas não é solução da primeira linha: elevar os dois membros ao quadrado trouxe-a.', 'Elevar os dois membros ao quadrado pode trazer raízes; substitui cada uma na primeira linha e fica só com as que a verificam.', 'Substitui as raízes na primeira linha.'],
  'absolute-one-case': ['Os dois casos do módulo', 'Resolveste só o caso {case}; falta o outro caso.', '$|x|=a$ com $a>0$ dá $x=a$ ou $x=-a$.', '$|x|=a$ dá dois casos.'],
  'absolute-one-side': ['Uma inequação com módulo', 'Ficaste só com um lado: {wrong} em vez de {right}.', '$|x|<a$ quer dizer $-a<x<a$; $|x|>a$ quer dizer $x<-a$ ou $x>a$.', '$|x|<a$: entre; $|x|>a$: fora.'],
  'coordinates-swapped': ['A ordem das coordenadas', 'Trocaste as coordenadas: {wrong} em vez de {right}.', 'Um ponto escreve-se $(x; y)$: a primeira coordenada é a do eixo horizontal.', 'Primeiro $x$, depois $y$.'],
  'coordinate-sign': ['O sinal de uma coordenada', 'Uma coordenada tem o sinal errado: {wrong} em vez de {right}.', 'À esquerda da origem, $x$ é negativo; abaixo dela, $y$ é negativo.'],
  'intercept-on-x': ['A ordenada na origem', 'Usaste o ponto do eixo dos xx: {wrong} em vez de {right}.', 'Em $y=mx+b$, $b$ é onde a reta corta o eixo dos $y$.', '$b$ lê-se no eixo dos $y$.'],
  'slope-upside-down': ['O declive', 'Dividiste o deslocamento horizontal pelo vertical: {wrong} em vez de {right}.', 'O declive é a variação vertical sobre a horizontal: $m=\\frac{\\Delta y}{\\Delta x}$.', '$m=\\frac{\\Delta y}{\\Delta x}$.'],
  'slope-sign': ['O sinal do declive', 'O declive tem o sinal errado: {wrong} em vez de {right}.', { rise: 'Subtrai pela mesma ordem em cima e em baixo: $m=\\frac{y_{2}-y_{1}}{x_{2}-x_{1}}$.', '': 'Uma reta que desce da esquerda para a direita tem declive negativo.' }, 'A descer, declive negativo.'],
  'parabola-upside-down': ['Para onde abre a parábola', 'Desenhaste a parábola virada ao contrário: {wrong} em vez de {right}.', 'Em $y=ax^{2}+bx+c$ a parábola tem a concavidade para cima quando $a>0$ e para baixo quando $a<0$.', '$a>0$ para cima; $a<0$ para baixo.'],
  'vertex-sign': ['O vértice', 'O vértice é {vertex}, não {wrong}.', { function: 'Em $y=a(x-h)^{2}+k$ o vértice é $(h; k)$: $(x-3)^{2}$ dá $h=3$.', '': 'O vértice, e o eixo de simetria que passa por ele, estão em $x=-\\frac{b}{2a}$: mantém o menos da frente.' }, '$(x-h)^{2}$ põe o vértice em $x=h$.'],
  'trig-swapped': ['Seno ou cosseno', 'Usaste {function} onde devia estar {other}.', 'O seno é o cateto oposto sobre a hipotenusa, o cosseno o adjacente sobre a hipotenusa, a tangente o oposto sobre o adjacente.', 'Seno: oposto. Cosseno: adjacente.'],
  'trig-value-swapped': ['O valor de uma razão', 'Usaste o valor da outra razão: {wrong} em vez de {right}.', 'Para 30° e 60°, o seno de um ângulo é o cosseno do outro; vê qual é o do teu ângulo.'],
  'ratio-inverted': ['A razão ao contrário', 'Escreveste {wrong}; a razão é {ratio}.', 'Monta a razão com o lado certo em cima: oposto ou adjacente sobre a hipotenusa, oposto sobre adjacente.'],
  'times-for-divide': ['Multiplicar ou dividir', 'Multiplicaste onde tinhas de dividir: {wrong} em vez de {right}.', 'Para achar um lado a partir de uma razão, vê se a incógnita está em cima ou em baixo; se estiver em baixo, divide.'],
  'angles-to-half-turn': ['Os ângulos de um triângulo', 'Escreveste {wrong}; os ângulos fazem meia volta: {right}.', 'A soma dos ângulos de um triângulo é 180°.', 'Três ângulos, 180°.'],
  'solution-lost': ['Uma solução perdida', { 'how=both': 'Ficaste com {kept} e perdeste a solução {lost}, e as outras soluções de {among}.', 'how=others': 'Ficaste com {kept} e perdeste as outras soluções de {among}.', '': 'Ficaste com {kept} e perdeste a solução {lost}.' }, 'Uma equação trigonométrica tem em geral duas soluções em cada volta; procura as duas.', 'Procura a segunda solução na volta.'],
  'period-not-divided': ['O período', 'Mantiveste o período {divided} sem o dividir.', 'De $kx=\\alpha+2\\pi n$, divide tudo por $k$, também o período.', 'Divide também o período por $k$.'],
  'angle-swapped': ['O ângulo', 'Usaste o outro ângulo: {wrong} em vez de {right}.', 'Vê a que ângulo pertence a razão: os catetos oposto e adjacente dependem dele.'],
  'substitution-sign': ['Substituir um valor', 'Substituíste {value} sem parênteses e perdeu-se o sinal.', 'Ao substituir um valor negativo, põe-no entre parênteses.', 'Valores negativos vão entre parênteses.'],
  'members-not-alike': ['Combinar as equações', 'Combinaste membros que não correspondem: {wrong} em vez de {right}.', 'Ao somar ou subtrair duas equações, combina o primeiro membro com o primeiro e o segundo com o segundo.'],
};

// British usage differs in a few entries.
const british: Partial<Record<SlipCode, SlipTexts>> = {
  'term-cancelled': ['Cancelling in a fraction', 'You cancelled {term}, a term of a sum, as if it were a factor.', 'You may cancel only factors common to the whole numerator and the whole denominator, never terms of a sum.', 'Cancel factors, never terms.'],
  'square-by-its-ends': ['Squaring a bracket', 'You squared only the two ends of {square}; it expands to {expanded}.', 'Squaring a bracket is not squaring each term: $(a+b)^{2}=a^{2}+2ab+b^{2}$.', '$(a+b)^{2}\\neq a^{2}+b^{2}$.'],
  'lcm-as-product': ['The lowest common multiple', 'You took the product {product} instead of the lowest common multiple {lcm}.', 'The lowest common multiple is the product of the common and the other prime factors, each with its highest power; it is often smaller than the product.', 'The LCM is often smaller than the product.'],
  'lcm-gcd-swapped': ['LCM or HCF', 'You found {wrong}, the other one of the two: the answer is {right}.', 'The HCF takes the common prime factors with the lowest power; the LCM takes all of them with the highest.', 'HCF: common, lowest. LCM: all, highest.'],
  'percent-as-whole': ['A percentage', 'You used the percentage as a whole number: {wrong} instead of {right}.', 'A percentage is a number of parts per hundred: $p\\%=\\frac{p}{100}$.', '$p$ per cent of $a$ is $\\frac{p}{100}\\times a$.'],
};

export const slipTexts = { en: english, 'en-GB': { ...english, ...british }, pt: portuguese } as const;

export type SlipLanguage = keyof typeof slipTexts;

export const slipWords: Readonly<Record<SlipLanguage, SlipTable>> = {
  en: table(slipTexts.en, 'or'),
  'en-GB': table(slipTexts['en-GB'], 'or'),
  pt: table(slipTexts.pt, 'ou'),
};

// The slip words of a word table name ("en", "en-GB", "pt-BR"); English for
// a table without slip words.
export function slipWordsFor(tableName: string): SlipTable {
  if (tableName === 'en-GB') return slipWords['en-GB'];
  if (tableName.split('-')[0] === 'pt') return slipWords.pt;
  return slipWords.en;
}

// The title of a slip code; null for a code outside the catalogue.
export function slipTitleOf(words: SlipTable, code: string): string | null {
  return (words as Partial<Record<string, SlipWords>>)[code]?.title ?? null;
}

// The reminder of a slip code, else its rule with no values; null for a code
// outside the catalogue.
export function ruleToRemember(words: SlipTable, code: string): TextSegments | null {
  const entry = (words as Partial<Record<string, SlipWords>>)[code];
  if (!entry) return null;
  return entry.remind ? entry.remind() : entry.rule();
}
