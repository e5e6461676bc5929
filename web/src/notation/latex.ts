// Building LaTeX from a typed line: a recursive descent over its tokens, with
// a flat token-by-token form for lines that do not parse, so that every
// typed line gives some LaTeX.
import { NO_SOLUTION_WORDS, OF_WORDS, REMAINDER_WORDS, SOURCE_ROW, type NotationRow } from './rows';
import { RELATION_SIGNS, STRUCTURE_COMMANDS, isFunctionName, isLcmGcd, tokenizeTyped, type MathToken } from './tokenize';

// Functions LaTeX has commands for; every other name is an operator name.
const LATEX_FUNCTIONS: ReadonlySet<string> = new Set([
  'sin', 'cos', 'tan', 'cot', 'sec', 'csc', 'arcsin', 'arccos', 'arctan', 'log', 'ln', 'exp',
]);

export function functionLatex(name: string): string {
  return LATEX_FUNCTIONS.has(name) ? `\\${name}` : `\\operatorname{${name}}`;
}

const CLOSER: Record<string, string> = { '(': ')', '[': ']', '{': '}', '|': '|' };
const ALTERNATIVE_SIGNS: Record<string, string> = { '∨': '\\lor', '∧': '\\land', ',': ',\\;', ';': ';\\;' };
// Brackets that may pair without matching, as the ends of an interval.
const INTERVAL_OPENERS = new Set(['(', '[', ']']);
const INTERVAL_CLOSERS = new Set([')', ']', '[']);
const SUM_SIGNS: Record<string, string> = { '+': '+', '-': '-', '−': '-', '±': '\\pm', '∓': '\\mp' };
const TIMES_SIGNS = new Set(['·', '×', '*']);
const GATHERING_COMMANDS = new Set(['text', 'mathrm', 'operatorname', 'mathbf']);
const RAW_REMOVED = /[\\{}$&#^_%~]/g;

const has = (table: Record<string, string>, key: string) => Object.prototype.hasOwnProperty.call(table, key);
// A word set upright with a blank on each side, as in "x = 2 or x = 3".
const wordLatex = (word: string) => `\\text{ ${word} }`;
// A sign written as a command needs a blank before what follows it.
const spaced = (written: string) => (written.startsWith('\\') ? `${written} ` : written);

// Two operands and the operator between them, one blank on each side.
const joined = (left: string, operator: string, right: string) => `${left.trimEnd()} ${operator} ${right}`;

interface Node {
  latex: string;
  // The inside of a round bracket pair that is the whole node.
  round?: string;
  // The node is exactly one fraction.
  frac?: boolean;
  // The node is a sized round pair around exactly one fraction.
  sizedFrac?: boolean;
}

class Unparsed extends Error {}

class LineParser {
  private pos = 0;

  constructor(
    private readonly tokens: MathToken[],
    private readonly source: string,
  ) {}

  parseLine(): string {
    const node = this.alternatives();
    if (this.pos < this.tokens.length) throw new Unparsed();
    return node.latex;
  }

  private peek(): MathToken | undefined {
    return this.tokens[this.pos];
  }

  private take(): MathToken {
    const token = this.tokens[this.pos];
    if (!token) throw new Unparsed();
    this.pos += 1;
    return token;
  }

  private signIs(test: (text: string) => boolean): boolean {
    const token = this.peek();
    return token !== undefined && token.kind === 'sign' && test(token.text);
  }

  private alternatives(): Node {
    let node = this.relation();
    for (;;) {
      const token = this.peek();
      if (token?.kind === 'join') {
        this.take();
        node = { latex: joined(node.latex, wordLatex(token.text), this.relation().latex) };
      } else if (token?.kind === 'sign' && has(ALTERNATIVE_SIGNS, token.text)) {
        this.take();
        node = { latex: joined(node.latex, ALTERNATIVE_SIGNS[token.text], this.relation().latex) };
      } else {
        return node;
      }
    }
  }

  private relation(): Node {
    let node = this.sum();
    while (this.signIs((text) => has(RELATION_SIGNS, text))) {
      const sign = RELATION_SIGNS[this.take().text];
      node = { latex: joined(node.latex, sign, this.sum().latex) };
    }
    return node;
  }

  private sum(): Node {
    let node: Node;
    if (this.signIs((text) => has(SUM_SIGNS, text))) {
      const sign = SUM_SIGNS[this.take().text];
      node = { latex: `${spaced(sign)}${this.product().latex}` };
    } else {
      node = this.product();
    }
    while (this.signIs((text) => has(SUM_SIGNS, text))) {
      const sign = SUM_SIGNS[this.take().text];
      node = { latex: joined(node.latex, sign, this.product().latex) };
    }
    return node;
  }

  private product(): Node {
    let node = this.juxtaposition();
    for (;;) {
      const token = this.peek();
      if (!token || token.kind !== 'sign') return node;
      if (TIMES_SIGNS.has(token.text)) {
        this.take();
        node = { latex: joined(node.latex, '\\times', this.juxtaposition().latex) };
      } else if (token.text === ':' || token.text === '÷') {
        this.take();
        const sign = token.text === ':' ? ':' : '\\div';
        node = { latex: joined(node.latex, sign, this.divisor().latex) };
      } else if (OF_WORDS.includes(token.text)) {
        this.take();
        node = { latex: joined(node.latex, wordLatex(token.text), this.juxtaposition().latex) };
      } else if (token.text === '/') {
        node = this.fraction(node);
      } else {
        return node;
      }
    }
  }

  // After ":" and "÷": a juxtaposition with its own "/" fractions.
  private divisor(): Node {
    let node = this.juxtaposition();
    while (this.signIs((text) => text === '/')) node = this.fraction(node);
    return node;
  }

  private fraction(numerator: Node): Node {
    this.take();
    const denominator = this.factor();
    let rest = '';
    while (this.canBeginFactor()) rest += this.factor().latex;
    // The bar groups both parts: brackets around either say nothing more.
    const latex = `\\frac{${numerator.round ?? numerator.latex}}{${denominator.round ?? denominator.latex}}${rest}`;
    return rest === '' ? { latex, frac: true } : { latex };
  }

  private canBeginFactor(): boolean {
    const token = this.peek();
    return (
      token !== undefined &&
      (token.kind === 'number' || token.kind === 'letter' || token.kind === 'symbol' || token.kind === 'command' || token.kind === 'open')
    );
  }

  private juxtaposition(): Node {
    const factors = [this.factor()];
    while (this.canBeginFactor()) factors.push(this.factor());
    if (factors.length === 1) {
      const only = factors[0];
      return only.sizedFrac ? { latex: only.round!, frac: true } : only;
    }
    return { latex: factors.map((factor) => factor.latex).join('') };
  }

  private factor(): Node {
    const atom = this.atom();
    let base = atom.latex;
    let changed = false;
    while (this.signIs((text) => text === '!')) {
      this.take();
      base += '!';
      changed = true;
    }
    let sub: string | null = null;
    let sup: string | null = null;
    for (;;) {
      if (sub === null && this.signIs((text) => text === '_')) {
        this.take();
        sub = this.script();
      } else if (sup === null && this.signIs((text) => text === '^')) {
        this.take();
        sup = this.script();
      } else {
        break;
      }
    }
    if (sub === null && sup === null) return changed ? { latex: base } : atom;
    return { latex: `{${base}}${sub === null ? '' : `_${sub}`}${sup === null ? '' : `^${sup}`}` };
  }

  // A script, already wrapped in braces.
  private script(): string {
    let sign = '';
    if (this.signIs((text) => has(SUM_SIGNS, text))) sign = spaced(SUM_SIGNS[this.take().text]);
    const token = this.peek();
    if (token && token.kind === 'open') {
      const group = this.group(true);
      if (sign === '' && group.braced) return group.latex;
      return `{${sign}${group.latex}}`;
    }
    let latex = this.atom().latex;
    while (this.signIs((text) => text === '!')) {
      this.take();
      latex += '!';
    }
    return `{${sign}${latex}}`;
  }

  private atom(): Node {
    const token = this.peek();
    if (!token) throw new Unparsed();
    switch (token.kind) {
      case 'number':
      case 'letter':
      case 'symbol':
        this.take();
        return { latex: atomLatex(token) };
      case 'command':
        return this.command();
      case 'open': {
        const group = this.group(false);
        return group;
      }
      case 'sign':
        if (has(SUM_SIGNS, token.text)) {
          this.take();
          return { latex: `${spaced(SUM_SIGNS[token.text])}${this.factor().latex}` };
        }
        throw new Unparsed();
      default:
        throw new Unparsed();
    }
  }

  // A bracketed group; with `interval`, also brackets that pair as the ends
  // of an interval ("[0, 1)", "]−3, 3[").
  private groupInside(interval = false): { open: MathToken; inner: Node; close: MathToken } {
    const open = this.take();
    const inner = this.alternatives();
    const close = this.take();
    const pairs =
      close.text === CLOSER[open.text] || (interval && INTERVAL_OPENERS.has(open.text) && INTERVAL_CLOSERS.has(close.text));
    if (close.kind !== 'close' || !pairs) throw new Unparsed();
    return { open, inner, close };
  }

  private group(inScript: boolean): Node & { braced?: boolean } {
    const { open, inner, close } = this.groupInside(!inScript);
    const latex = inner.latex;
    // Sized, so that KaTeX spaces an outward bracket as an opening or a closing one.
    if (close.text !== CLOSER[open.text]) return { latex: `\\left${open.text}${latex}\\right${close.text}` };
    if (open.text === '|') return { latex: `\\left|${latex}\\right|` };
    if (inScript) return open.text === '{' ? { latex: `{${latex}}`, braced: true } : { latex };
    const sized = /\\(?:[dt]?frac|sqrt)/.test(latex);
    if (open.text === '(') {
      return sized
        ? { latex: `\\left(${latex}\\right)`, round: latex, sizedFrac: inner.frac === true }
        : { latex: `(${latex})`, round: latex };
    }
    if (open.text === '[') return { latex: sized ? `\\left[${latex}\\right]` : `[${latex}]` };
    return { latex: sized ? `\\left\\{${latex}\\right\\}` : `\\{${latex}\\}` };
  }

  // The argument of a structure command: a bracketed group without its
  // brackets, or one factor.
  private argument(): string {
    const token = this.peek();
    if (token && token.kind === 'open' && token.text !== '|') return this.groupInside().inner.latex;
    return this.factor().latex;
  }

  private command(): Node {
    const token = this.take();
    const name = token.text;
    if (isLcmGcd(name)) {
      const next = this.peek();
      if (!next || next.kind !== 'open') throw new Unparsed();
      return { latex: `\\operatorname{${name}}${this.group(false).latex}` };
    }
    if (isFunctionName(name)) {
      let scripts = '';
      let sub = false;
      let sup = false;
      for (;;) {
        if (!sub && this.signIs((text) => text === '_')) {
          this.take();
          scripts += `_${this.script()}`;
          sub = true;
        } else if (!sup && this.signIs((text) => text === '^')) {
          this.take();
          scripts += `^${this.script()}`;
          sup = true;
        } else {
          break;
        }
      }
      const next = this.peek();
      const head = `${functionLatex(name)}${scripts}`;
      if (next && next.kind === 'open') return { latex: `${head}${this.atom().latex}` };
      return { latex: `${head} ${this.factor().latex}` };
    }
    switch (name) {
      case 'abs': {
        const next = this.peek();
        if (!next || next.kind !== 'open') throw new Unparsed();
        return { latex: `\\left|${this.groupInside().inner.latex}\\right|` };
      }
      case 'sqrt': {
        const next = this.peek();
        if (next && next.kind === 'open' && next.text === '[') {
          const index = this.groupInside().inner.latex;
          return { latex: `\\sqrt[${index}]{${this.argument()}}` };
        }
        return { latex: `\\sqrt{${this.argument()}}` };
      }
      case 'cuberoot':
        return { latex: `\\sqrt[3]{${this.argument()}}` };
      case 'frac':
      case 'dfrac':
      case 'tfrac': {
        const numerator = this.argument();
        const denominator = this.argument();
        return { latex: `\\${name}{${numerator}}{${denominator}}`, frac: true };
      }
      default:
        break;
    }
    if (GATHERING_COMMANDS.has(name)) {
      const raw = this.gatherRaw();
      return { latex: name === 'text' ? `\\text{${raw}}` : `\\mathrm{${raw}}` };
    }
    if (STRUCTURE_COMMANDS.has(name)) return { latex: `\\${name}{${this.argument()}}` };
    throw new Unparsed();
  }

  // The raw text up to the matching closing brace.
  private gatherRaw(): string {
    const open = this.take();
    if (open.kind !== 'open' || open.text !== '{') throw new Unparsed();
    let level = 1;
    while (this.pos < this.tokens.length) {
      const token = this.take();
      if (token.kind === 'open') level += 1;
      if (token.kind === 'close') {
        level -= 1;
        if (level === 0) return this.source.slice(open.end, token.start).replace(RAW_REMOVED, '');
      }
    }
    throw new Unparsed();
  }
}

function atomLatex(token: MathToken): string {
  switch (token.kind) {
    case 'number': {
      const degree = token.text.endsWith('°');
      const digits = (degree ? token.text.slice(0, -1) : token.text).replace(/,/g, '{,}');
      return degree ? `${digits}^\\circ` : digits;
    }
    case 'letter':
      return /^[A-Za-z]$/.test(token.text) ? token.text : `\\text{${token.text}}`;
    case 'symbol':
      return `\\${token.text} `;
    default:
      return token.text;
  }
}

const FLAT_SIGNS: Record<string, string> = {
  ...ALTERNATIVE_SIGNS,
  ',': ',',
  ';': ';',
  ...RELATION_SIGNS,
  ...SUM_SIGNS,
  '·': '\\times',
  '×': '\\times',
  '*': '\\times',
  ':': ':',
  '÷': '\\div',
  '/': '/',
};

function flatToken(token: MathToken): string {
  switch (token.kind) {
    case 'number':
    case 'letter':
    case 'symbol':
      return atomLatex(token).trimEnd();
    case 'command':
      if (isFunctionName(token.text) || isLcmGcd(token.text)) return functionLatex(token.text);
      if (token.text === 'sqrt' || token.text === 'cuberoot') return '\\surd';
      if (token.text === 'abs') return '\\operatorname{abs}';
      return '';
    case 'open':
    case 'close':
      return token.text === '{' || token.text === '}' ? `\\${token.text}` : token.text;
    case 'join':
      return wordLatex(token.text);
    case 'sign':
      if (has(FLAT_SIGNS, token.text)) return FLAT_SIGNS[token.text];
      if (OF_WORDS.includes(token.text)) return wordLatex(token.text);
      return `\\text{${token.text.replace(RAW_REMOVED, '')}}`;
  }
}

export function flatLatex(tokens: MathToken[]): string {
  const parts: string[] = [];
  for (let i = 0; i < tokens.length; i += 1) {
    const token = tokens[i];
    if (token.kind === 'sign' && (token.text === '^' || token.text === '_') && i + 1 < tokens.length) {
      parts.push(`${token.text}{${flatToken(tokens[i + 1])}}`);
      i += 1;
      continue;
    }
    const written = flatToken(token);
    if (written !== '') parts.push(written);
  }
  return parts.join(' ');
}

const REMAINDER_LINE = new RegExp(`^(.*),\\s*(?:${REMAINDER_WORDS.join('|')})\\s+([0-9][0-9\\s]*)$`, 'su');
const VERTEX = /(?<![\p{L}\\])([xy])V(?!\p{L})/gu;

export function typedToLatex(line: string, row: NotationRow = SOURCE_ROW): string {
  const text = line.trim();
  if (text === '') return '';
  if (NO_SOLUTION_WORDS.has(text.toLowerCase())) return `\\text{${text}}`;
  const remainder = REMAINDER_LINE.exec(text);
  if (remainder) {
    const digits = remainder[2].replace(/\s+/g, '');
    return `${typedToLatex(remainder[1], row)},\\ \\text{${row.words.remainder}}\\ ${digits}`;
  }
  const prepared = text.replace(VERTEX, '$1_V');
  const tokens = tokenizeTyped(prepared, row);
  try {
    return new LineParser(tokens, prepared).parseLine().trim();
  } catch (error) {
    if (!(error instanceof Unparsed)) throw error;
    return flatLatex(tokens);
  }
}

export function lettersOf(line: string): string[] {
  const letters: string[] = [];
  for (const token of tokenizeTyped(line)) {
    if (token.kind === 'letter' && /^[A-Za-z]$/.test(token.text) && !letters.includes(token.text)) letters.push(token.text);
  }
  return letters;
}
