// Reading a typed line of mathematics into tokens, in the reader's notation.
import {
  FUNCTION_MEANINGS,
  LCM_GCD_NAMES,
  OF_WORDS,
  SOURCE_ROW,
  SQUARE_ROOT_NAMES,
  SQUARE_ROOT_SIGNS,
  countingKind,
  countingLetter,
  joiningWords,
  rowSpelling,
  type NotationRow,
} from './rows';

// A `join` is a word joining two relations ("or").
export type TokenKind = 'number' | 'letter' | 'symbol' | 'command' | 'sign' | 'open' | 'close' | 'join';

export interface MathToken {
  kind: TokenKind;
  text: string;
  // Where the token was read in the line.
  start: number;
  end: number;
}

// Function names typed without a backslash, longest spellings first.
const BARE_FUNCTIONS = [
  'arcsen', 'arcsin', 'arccos', 'arctg', 'arctan', 'cotg', 'cosec', 'cot', 'csc',
  'sen', 'sin', 'cos', 'tg', 'tan', 'sec', 'log', 'ln', 'exp',
];
// Names a LaTeX command may begin with, longest first.
const COMMAND_FUNCTIONS = [...new Set([...BARE_FUNCTIONS, 'cotan'])].sort((a, b) => b.length - a.length);
const FUNCTION_NAMES: ReadonlySet<string> = new Set(COMMAND_FUNCTIONS);

const SKIPPED_COMMANDS = new Set([
  'left', 'right', 'big', 'Big', 'bigg', 'Bigg', 'bigl', 'bigr', 'Bigl', 'Bigr', 'displaystyle', 'quad', 'qquad',
]);
const SIGN_COMMANDS: Record<string, string> = {
  cdot: '·', times: '×', div: '÷', pm: '±', mp: '∓',
  le: '≤', leq: '≤', leqslant: '≤', ge: '≥', geq: '≥', geqslant: '≥', ne: '≠', neq: '≠',
  lor: '∨', vee: '∨', land: '∧', wedge: '∧', lt: '<', gt: '>', in: '∈', notin: '∉',
};
// The signs that relate two sides, with their LaTeX. A typed "~" is drawn as
// the tilde it is, since no notation row reads it as "≈".
export const RELATION_SIGNS: Record<string, string> = {
  '=': '=', '<': '<', '>': '>', '≤': '\\le', '≥': '\\ge', '≠': '\\ne', '<=': '\\le', '>=': '\\ge', '∈': '\\in', '∉': '\\notin',
  '≈': '\\approx', '~': '\\sim',
};
const isRelation = (token: MathToken) => token.kind === 'sign' && Object.prototype.hasOwnProperty.call(RELATION_SIGNS, token.text);
export const STRUCTURE_COMMANDS: ReadonlySet<string> = new Set([
  'sqrt', 'frac', 'dfrac', 'tfrac', 'text', 'mathrm', 'operatorname', 'mathbf', 'overline', 'bar', 'vec', 'hat',
]);
const GREEK_SYMBOLS: Record<string, string> = {
  α: 'alpha', β: 'beta', γ: 'gamma', δ: 'delta', ε: 'varepsilon', θ: 'theta', λ: 'lambda', μ: 'mu', ν: 'nu',
  π: 'pi', ρ: 'rho', σ: 'sigma', τ: 'tau', φ: 'varphi', ω: 'omega', Δ: 'Delta', Σ: 'Sigma', Ω: 'Omega', '∞': 'infty',
  '∅': 'emptyset', '∪': 'cup', '∩': 'cap',
};
const SUPERSCRIPT_DIGITS = '⁰¹²³⁴⁵⁶⁷⁸⁹';
const SUBSCRIPT_DIGITS = '₀₁₂₃₄₅₆₇₈₉';

export const isFunctionName = (name: string) => FUNCTION_NAMES.has(name);
export const isLcmGcd = (name: string) => LCM_GCD_NAMES.has(name);

const LETTER = /\p{L}/u;
const isLetter = (ch: string | undefined) => ch !== undefined && LETTER.test(ch);
const isBlank = (ch: string | undefined) => ch !== undefined && /\s/u.test(ch);

// The row's joining word that starts at `at`: a whole word with a blank
// before it and a blank or the end of the line after it.
function joiningWordAt(line: string, at: number, row: NotationRow): string | null {
  if (!isBlank(line[at - 1])) return null;
  const ends = (word: string) => at + word.length === line.length || isBlank(line[at + word.length]);
  return joiningWords(row).find((word) => line.startsWith(word, at) && ends(word)) ?? null;
}

// The words typed for ∈ and ∞ where the keyboard lacks the signs: "x in {2, 3}",
// "x in (-inf, 4)", "[2, infinity)". They are read as the marker reads them,
// whole words of Latin letters in any case; "in" only after a blank and
// before more of the line, so that it never cuts a name ("sin", "min").
const LATIN_WORD = /[A-Za-z]+/y;
const isLatinLetter = (ch: string | undefined) => ch !== undefined && /[A-Za-z]/.test(ch);

function signWordAt(line: string, at: number): { kind: TokenKind; text: string; end: number } | null {
  if (isLatinLetter(line[at - 1]) || line[at - 1] === '\\') return null;
  const word = matchAt(LATIN_WORD, line, at)?.[0];
  if (word === undefined) return null;
  const end = at + word.length;
  const lower = word.toLowerCase();
  if (lower === 'in' && isBlank(line[at - 1]) && end < line.length) return { kind: 'sign', text: '∈', end };
  if (lower === 'inf' || lower === 'infinity') return { kind: 'symbol', text: GREEK_SYMBOLS['∞'], end };
  return null;
}

const SPACING = /(?:\s+|\\[,;:! ]|\\\\)+/y;
const LCM_GCD =
  /(?:\\(?:operatorname|text|mathrm)\{\s*(lcm|gcd|ppcm|pgcd|mcm|mcd|mmc|mdc|m\.?m\.?c\.?|m\.?d\.?c\.?)\s*\}|(lcm|gcd|ppcm|pgcd|mcm|mcd|mmc|mdc|m\.?m\.?c\.?|m\.?d\.?c\.?))(?=\s*(?:\(|\\left\())/y;
const OF_FOLLOWS = new RegExp(`\\s*(?:\\\\text\\{\\s*(?:${OF_WORDS.join('|')})\\s*\\}|(?:${OF_WORDS.join('|')})(?!\\p{L}))`, 'uy');
const COUNTING = new RegExp(
  `([0-9]+|[${SUPERSCRIPT_DIGITS}]+)([CPAV])(['′]?)([0-9]+|[${SUBSCRIPT_DIGITS}]+)(?![\\p{L}\\p{N}_.,])`,
  'uy',
);
const GROUPED_NUMBER = /[0-9]{1,3}(?:,[0-9]{3})+(?:\.[0-9]+)?/y;
const POINT_NUMBER = /[0-9]+(?:\.[0-9]+)?/y;
const ANY_DECIMAL_NUMBER = /[0-9]+(?:[.,][0-9]+)?/y;
const COMMAND = /\\([A-Za-z]+)/y;
const ABSOLUTE_VALUE = /abs\s*\(/y;
const SUPERSCRIPT_RUN = new RegExp(`[${SUPERSCRIPT_DIGITS}]+`, 'uy');

function matchAt(pattern: RegExp, text: string, at: number): RegExpExecArray | null {
  pattern.lastIndex = at;
  return pattern.exec(text);
}

function plainDigits(text: string, script: string): string {
  return [...text].map((ch) => (script.includes(ch) ? String(script.indexOf(ch)) : ch)).join('');
}


export function tokenizeTyped(line: string, row: NotationRow = SOURCE_ROW): MathToken[] {
  const tokens: MathToken[] = [];
  let i = 0;
  let depth = 0;
  const argumentLists: number[] = [];
  let openBars = 0;
  const semicolonIsComma = row.pointSeparator.trim() === ',';

  const last = () => tokens[tokens.length - 1];
  const push = (kind: TokenKind, text: string, start: number, end: number) => {
    tokens.push({ kind, text, start, end });
    i = end;
  };
  const opening = (text: string, start: number, end: number) => {
    const previous = last();
    depth += 1;
    if (previous && previous.kind === 'command' && isLcmGcd(previous.text)) argumentLists.push(depth);
    push('open', text, start, end);
  };
  const closing = (text: string, start: number, end: number) => {
    if (argumentLists.length > 0 && argumentLists[argumentLists.length - 1] === depth) argumentLists.pop();
    depth = Math.max(0, depth - 1);
    push('close', text, start, end);
  };
  const bar = (start: number, end: number, force?: 'open' | 'close') => {
    const previous = last();
    const closes =
      force === 'close' ||
      (force === undefined &&
        openBars > 0 &&
        previous !== undefined &&
        (['number', 'letter', 'symbol', 'close'] as TokenKind[]).includes(previous.kind));
    if (closes) {
      openBars = Math.max(0, openBars - 1);
      closing('|', start, end);
    } else {
      openBars += 1;
      opening('|', start, end);
    }
  };
  const inArgumentList = () => argumentLists.length > 0 && argumentLists[argumentLists.length - 1] === depth;
  const afterLetter = (at: number) => isLetter(line[at - 1]);

  while (i < line.length) {
    const spacing = matchAt(SPACING, line, i);
    if (spacing && spacing[0].length > 0) {
      i += spacing[0].length;
      continue;
    }
    const start = i;
    const ch = line[i];

    const lcm = matchAt(LCM_GCD, line, i);
    if (lcm) {
      // "m.m.c." and "m.d.c." are the dotted forms of the Portuguese names.
      const meaning = FUNCTION_MEANINGS.get((lcm[1] ?? lcm[2]).replace(/\./g, ''))!;
      push('command', row.functions[meaning], start, start + lcm[0].length);
      continue;
    }

    if (ch === '%' || line.startsWith('\\%', i)) {
      push('symbol', '%', start, start + (ch === '%' ? 1 : 2));
      const of = matchAt(OF_FOLLOWS, line, i);
      if (of) push('sign', row.words.of, i, i + of[0].length);
      continue;
    }

    if (!afterLetter(i)) {
      const counting = matchAt(COUNTING, line, i);
      if (counting) {
        const kind = countingKind(counting[2])!;
        const n = plainDigits(counting[1], SUPERSCRIPT_DIGITS);
        const k = plainDigits(counting[4], SUBSCRIPT_DIGITS);
        push('number', `{}^{${n}}${countingLetter(kind, row)}${counting[3]}_{${k}}`, start, start + counting[0].length);
        continue;
      }
    }

    // x² is x to the power 2: a run of superscript digits is a power.
    const superscript = matchAt(SUPERSCRIPT_RUN, line, i);
    if (superscript) {
      const end = start + superscript[0].length;
      push('sign', '^', start, start);
      push('number', plainDigits(superscript[0], SUPERSCRIPT_DIGITS), start, end);
      continue;
    }

    if (ch >= '0' && ch <= '9') {
      const pattern = inArgumentList() ? POINT_NUMBER : row.decimal === '.' ? null : ANY_DECIMAL_NUMBER;
      const found = pattern
        ? matchAt(pattern, line, i)
        : (matchAt(GROUPED_NUMBER, line, i) ?? matchAt(POINT_NUMBER, line, i));
      let text = found![0];
      let end = start + text.length;
      if (line[end] === '°' || line[end] === 'º') {
        text += '°';
        end += 1;
      }
      push('number', text, start, end);
      continue;
    }

    if (line.startsWith('\\{', i)) {
      opening('{', start, start + 2);
      continue;
    }
    if (line.startsWith('\\}', i)) {
      closing('}', start, start + 2);
      continue;
    }

    const command = matchAt(COMMAND, line, i);
    if (command) {
      const name = command[1];
      const fn = COMMAND_FUNCTIONS.find((candidate) => name.startsWith(candidate));
      if (fn) {
        push('command', rowSpelling(fn, row), start, start + 1 + fn.length);
      } else if (SKIPPED_COMMANDS.has(name)) {
        i = start + command[0].length;
      } else if (name === 'lvert') {
        i = start + command[0].length;
        bar(start, i, 'open');
      } else if (name === 'rvert') {
        i = start + command[0].length;
        bar(start, i, 'close');
      } else if (name === 'vert') {
        i = start + command[0].length;
        bar(start, i);
      } else if (Object.prototype.hasOwnProperty.call(SIGN_COMMANDS, name)) {
        push('sign', SIGN_COMMANDS[name], start, start + command[0].length);
      } else if (STRUCTURE_COMMANDS.has(name)) {
        push('command', name, start, start + command[0].length);
      } else {
        push('symbol', name, start, start + command[0].length);
      }
      continue;
    }
    if (ch === '\\') {
      // A backslash before anything else stands for that character.
      const next = line[i + 1];
      if (next === undefined) {
        push('sign', '\\', start, start + 1);
      } else {
        push('sign', next, start, start + 2);
      }
      continue;
    }

    const signWord = signWordAt(line, i);
    if (signWord !== null) {
      push(signWord.kind, signWord.text, start, signWord.end);
      continue;
    }

    const joining = tokens.length > 0 ? joiningWordAt(line, i, row) : null;
    if (joining !== null) {
      push('join', joining, start, start + joining.length);
      continue;
    }

    if (!afterLetter(i)) {
      const fn = BARE_FUNCTIONS.find((name) => line.startsWith(name, i) && !isLetter(line[i + name.length]));
      if (fn) {
        push('command', rowSpelling(fn, row), start, start + fn.length);
        continue;
      }
      const root = [...SQUARE_ROOT_NAMES].find((name) => line.startsWith(name, i) && !isLetter(line[i + name.length]));
      if (root) {
        push('command', 'sqrt', start, start + root.length);
        continue;
      }
      // abs(…) is the absolute value, as the item reader reads it: the word
      // only before its bracket, so that "abs" alone stays three letters.
      if (matchAt(ABSOLUTE_VALUE, line, i)) {
        push('command', 'abs', start, start + 3);
        continue;
      }
    }

    if (line.startsWith('<=', i) || line.startsWith('>=', i)) {
      push('sign', line.slice(i, i + 2), start, start + 2);
      continue;
    }
    // "+-" is what a keyboard without the sign types for ±, as the marker reads it.
    if (line.startsWith('+-', i) || line.startsWith('+\u2212', i)) {
      push('sign', '±', start, start + 2);
      continue;
    }

    const codePoint = line.codePointAt(i)!;
    const char = String.fromCodePoint(codePoint);
    const end = start + char.length;
    if (SQUARE_ROOT_SIGNS.has(char)) push('command', 'sqrt', start, end);
    else if (char === '∛') push('command', 'cuberoot', start, end);
    else if (char === 'ℯ') push('letter', 'e', start, end);
    else if (Object.prototype.hasOwnProperty.call(GREEK_SYMBOLS, char)) push('symbol', GREEK_SYMBOLS[char], start, end);
    else if (isLetter(char)) push('letter', char, start, end);
    else if (char === '|') {
      i = end;
      bar(start, end);
    } else if (char === '(' || char === '[' || char === '{') opening(char, start, end);
    else if (char === ')' || char === ']' || char === '}') closing(char, start, end);
    else if (char === ';' && semicolonIsComma) push('sign', ',', start, end);
    else push('sign', char, start, end);
  }
  keepLettersUnjoined(tokens);
  turnIntervalBrackets(tokens);
  return tokens;
}

// A joining word of one letter (Portuguese "e", also Euler's number) joins
// only between two relations; elsewhere ("2 e ^x") it stays the letter.
function keepLettersUnjoined(tokens: MathToken[]): void {
  tokens.forEach((token, i) => {
    if (token.kind !== 'join' || [...token.text].length !== 1) return;
    const between = tokens.slice(0, i).some(isRelation) && tokens.slice(i + 1).some(isRelation);
    if (!between) tokens[i] = { ...token, kind: 'letter' };
  });
}

const VALUE_ENDS: readonly TokenKind[] = ['number', 'letter', 'symbol', 'close'];

// Intervals may be written with a bracket turned outwards ("]−3, 3[",
// "[0, 1["): a "]" that closes nothing opens an interval, and a "[" left open
// right after a value closes one. Which brackets pair is the parser's to judge.
function turnIntervalBrackets(tokens: MathToken[]): void {
  const opened: number[] = [];
  tokens.forEach((token, i) => {
    if (token.kind === 'open') opened.push(i);
    else if (token.kind === 'close') {
      if (opened.length > 0) opened.pop();
      else if (token.text === ']') {
        tokens[i] = { ...token, kind: 'open' };
        opened.push(i);
      }
    }
  });
  for (const i of opened) {
    const before = tokens[i - 1];
    if (tokens[i].text === '[' && before !== undefined && VALUE_ENDS.includes(before.kind)) tokens[i] = { ...tokens[i], kind: 'close' };
  }
}
