// Moving typed lines and LaTeX between notations, and reading LaTeX back as
// plain text.
import {
  FUNCTION_MEANINGS,
  LCM_GCD_NAMES,
  OF_WORDS,
  REMAINDER_WORDS,
  SOURCE_ROW,
  SOURCE_ROW_ID,
  type FunctionMeaning,
  type NotationRow,
} from './rows';
import { functionLatex } from './latex';
import { tokenizeTyped } from './tokenize';

const LETTER = /\p{L}/u;
const isLetter = (ch: string | undefined) => ch !== undefined && LETTER.test(ch);
const isDigit = (ch: string | undefined) => ch !== undefined && ch >= '0' && ch <= '9';
const OPENERS: Record<string, string> = { '(': ')', '[': ']', '{': '}' };
const CLOSERS = new Set([')', ']', '}']);

function functionMap(to: NotationRow, from: NotationRow): Map<string, string> {
  const map = new Map<string, string>();
  if (from.id === SOURCE_ROW_ID) {
    for (const [name, meaning] of FUNCTION_MEANINGS) map.set(name, to.functions[meaning]);
  }
  for (const [meaning, name] of Object.entries(from.functions) as [FunctionMeaning, string][]) {
    map.set(name, to.functions[meaning]);
  }
  return map;
}

// The end of a `\text(...)` or `\text{...}` starting at `at`, or -1.
function textEnd(line: string, at: number): number {
  const open = line[at + 5];
  const close = OPENERS[open];
  if (!line.startsWith('\\text', at) || (open !== '(' && open !== '{')) return -1;
  let level = 0;
  for (let i = at + 5; i < line.length; i += 1) {
    if (line[i] === open) level += 1;
    else if (line[i] === close) {
      level -= 1;
      if (level === 0) return i + 1;
    }
  }
  return line.length;
}

const REMAINDER_AHEAD = new RegExp(`^\\s*(?:${REMAINDER_WORDS.join('|')})\\s*[0-9]`, 'u');

export function convertTypedNotation(line: string, to: NotationRow, from: NotationRow = SOURCE_ROW): string {
  if (to.id === from.id) return line;
  const names = functionMap(to, from);
  const fromSeparator = from.pointSeparator.trim();
  const toSeparator = to.pointSeparator.trim();
  const fromGroupsWithSpace = /\s/u.test(from.thousands);
  // The joining words ("ou" → "or") by where they start, read as the line is.
  const joins = new Map(tokenizeTyped(line, from).filter((token) => token.kind === 'join').map((token) => [token.start, token]));
  const stack: { closer: string; argumentList: boolean }[] = [];
  let lastWord: string | null = null;
  let out = '';
  let i = 0;

  while (i < line.length) {
    const ch = line[i];
    const end = textEnd(line, i);
    if (end >= 0) {
      out += line.slice(i, end);
      i = end;
      lastWord = null;
      continue;
    }
    const join = joins.get(i);
    if (join) {
      out += join.text === from.answers.or ? to.answers.or : to.answers.and;
      i = join.end;
      lastWord = null;
      continue;
    }
    if (isLetter(ch) && !isLetter(line[i - 1]) && line[i - 1] !== '\\') {
      let j = i;
      while (j < line.length && isLetter(line[j])) j += 1;
      const word = line.slice(i, j);
      out += names.get(word) ?? word;
      lastWord = word;
      i = j;
      continue;
    }
    const inArgumentList = stack.length > 0 && stack[stack.length - 1].argumentList;
    if (Object.prototype.hasOwnProperty.call(OPENERS, ch)) {
      stack.push({ closer: OPENERS[ch], argumentList: ch === '(' && lastWord !== null && LCM_GCD_NAMES.has(lastWord) });
      out += ch;
    } else if (CLOSERS.has(ch)) {
      if (stack.length > 0 && stack[stack.length - 1].closer === ch) stack.pop();
      out += ch;
    } else if (!inArgumentList && ch === from.decimal && isDigit(line[i - 1]) && isDigit(line[i + 1])) {
      out += to.decimal;
    } else if (!inArgumentList && fromGroupsWithSpace && ch === from.thousands && isDigit(line[i - 1]) && isDigit(line[i + 1])) {
      out += to.thousands;
    } else if (
      !inArgumentList &&
      stack.length > 0 &&
      ch === fromSeparator &&
      !(ch === from.decimal && isDigit(line[i - 1]) && isDigit(line[i + 1])) &&
      !REMAINDER_AHEAD.test(line.slice(i + 1))
    ) {
      out += toSeparator;
    } else {
      out += ch;
    }
    if (!/\s/u.test(ch)) lastWord = null;
    i += 1;
  }

  const ofWords = OF_WORDS.join('|');
  const remainderWords = REMAINDER_WORDS.join('|');
  return out
    .replace(new RegExp(`%(\\s*)(?:${ofWords})(?!\\p{L})`, 'gu'), `%$1${to.words.of}`)
    .replace(new RegExp(`,(\\s*)(?:${remainderWords})(?=\\s*[0-9])`, 'gu'), `,$1${to.words.remainder}`);
}

export function localizeLatex(latex: string, row: NotationRow): string {
  if (row.id === SOURCE_ROW_ID) return latex;
  const sourceNames = new Map<string, FunctionMeaning>(
    (Object.entries(SOURCE_ROW.functions) as [FunctionMeaning, string][]).map(([meaning, name]) => [name, meaning]),
  );
  const separator = row.pointSeparator.trim();
  return latex
    .replace(/\\operatorname\{([^{}]*)\}(\p{L})?/gu, (whole, name: string, after: string | undefined) => {
      const meaning = sourceNames.get(name);
      if (!meaning) return whole;
      const written = functionLatex(row.functions[meaning]);
      const needsBlank = after !== undefined && !written.endsWith('}');
      return `${written}${needsBlank ? ' ' : ''}${after ?? ''}`;
    })
    .replace(/\{,\}/g, row.decimal === ',' ? '{,}' : row.decimal)
    .replace(/;\\;/g, `${separator}\\;`)
    .replace(/\\text\{ de \}/g, `\\text{ ${row.words.of} }`)
    .replace(/\\text\{resto\}/g, `\\text{${row.words.remainder}}`);
}

export function localizeNumbers(text: string, row: NotationRow): string {
  if (row.id === SOURCE_ROW_ID) return text;
  return text.replace(/(?<=[0-9]),(?=[0-9])|;\s*|\u202f(?=[0-9]{3})/g, (found) => {
    if (found === ',') return row.decimal;
    if (found === '\u202f') return row.thousands;
    return row.pointSeparator;
  });
}

const PLAIN_COMMANDS: Record<string, string> = {
  alpha: 'α', beta: 'β', gamma: 'γ', delta: 'δ', epsilon: 'ε', varepsilon: 'ε', theta: 'θ', lambda: 'λ', mu: 'μ',
  nu: 'ν', pi: 'π', rho: 'ρ', sigma: 'σ', tau: 'τ', phi: 'φ', varphi: 'φ', omega: 'ω', Delta: 'Δ', Sigma: 'Σ',
  Omega: 'Ω', Gamma: 'Γ', Theta: 'Θ', Lambda: 'Λ', Pi: 'Π', Phi: 'Φ', chi: 'χ', psi: 'ψ', xi: 'ξ', zeta: 'ζ', eta: 'η',
  kappa: 'κ', iota: 'ι', upsilon: 'υ',
  sqrt: '√', cdot: '×', times: '×', div: '÷', pm: '±', le: '≤', leq: '≤', ge: '≥', geq: '≥', ne: '≠', neq: '≠',
  lor: '∨', vee: '∨', infty: '∞', approx: '≈', sim: '~', left: '', right: '', quad: ' ', qquad: ' ',
};

export function latexToPlain(latex: string): string {
  return latex
    .replace(/\\([A-Za-z]+)|\\([^A-Za-z])|[{}\-·]/g, (found, name: string | undefined, other: string | undefined) => {
      if (name !== undefined) return Object.prototype.hasOwnProperty.call(PLAIN_COMMANDS, name) ? PLAIN_COMMANDS[name] : name;
      if (other !== undefined) return /[,;:! \\]/.test(other) ? ' ' : other;
      if (found === '{') return '(';
      if (found === '}') return ')';
      if (found === '-') return '−';
      return ' × ';
    });
}

export function hasUnbalancedBrackets(text: string): boolean {
  const expected: string[] = [];
  for (const ch of text.replace(/\\[{}]/g, '')) {
    if (Object.prototype.hasOwnProperty.call(OPENERS, ch)) expected.push(OPENERS[ch]);
    else if (CLOSERS.has(ch) && expected.pop() !== ch) return true;
  }
  return expected.length > 0;
}
