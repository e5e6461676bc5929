// Reads, from a draft of formulas, the symbols it uses and the role and
// arity each use shows: a name applied to arguments where a formula stands
// is a predicate, one applied inside a term a function, a name standing
// alone as a term (beside "=" or among arguments) a constant, and a name
// standing alone as a formula a predicate of no arguments. Quantified
// names and the truth words are left out. The student still sees and
// corrects every declaration before anything is reviewed.
import { newUuid } from '../../bridge/ids';
import type { SymbolDraft } from './model';

const MAX_SYMBOLS = 16;
const KEYWORDS = new Set(['not', 'and', 'or', 'true', 'false']);
const QUANTIFIERS = new Set(['forall', 'exists', '∀', '∃']);
const TRUTH_WORDS = new Set(['T', 'F', 'V']);

type Token = { kind: 'name'; text: string } | { kind: 'quantifier' } | { kind: 'open' } | { kind: 'close' } | { kind: 'comma' } | { kind: 'equals' } | { kind: 'other' };

function tokens(line: string): Token[] {
  const text = line.replace(/\\(forall|exists)/g, (_, word: string) => (word === 'forall' ? '∀' : '∃')).replace(/\\[A-Za-z]+/g, ' ');
  const result: Token[] = [];
  for (let at = 0; at < text.length; ) {
    const rest = text.slice(at);
    const name = /^[A-Za-z][A-Za-z0-9_]*/.exec(rest);
    if (name) {
      const word = name[0];
      result.push(QUANTIFIERS.has(word) ? { kind: 'quantifier' } : KEYWORDS.has(word) ? { kind: 'other' } : { kind: 'name', text: word });
      at += word.length;
      continue;
    }
    const arrow = /^(<->|<=>|->|=>)/.exec(rest);
    if (arrow) {
      result.push({ kind: 'other' });
      at += arrow[0].length;
      continue;
    }
    if (rest.startsWith('!=')) {
      result.push({ kind: 'equals' });
      at += 2;
      continue;
    }
    const char = text[at];
    if (QUANTIFIERS.has(char)) result.push({ kind: 'quantifier' });
    else if (char === '(' || char === '{') result.push({ kind: 'open' });
    else if (char === ')' || char === '}') result.push({ kind: 'close' });
    else if (char === ',') result.push({ kind: 'comma' });
    else if (char === '=' || char === '≠') result.push({ kind: 'equals' });
    else if (!/\s/.test(char)) result.push({ kind: 'other' });
    at += 1;
  }
  return result;
}

interface Use {
  name: string;
  role: string;
  arity: number;
}

// The index of the bracket closing the one at `open`, and the number of
// arguments between them.
function argumentsAt(list: Token[], open: number): { close: number; count: number } {
  let depth = 0;
  let commas = 0;
  for (let at = open; at < list.length; at += 1) {
    const kind = list[at].kind;
    if (kind === 'open') depth += 1;
    else if (kind === 'close') {
      depth -= 1;
      if (depth === 0) return { close: at, count: at === open + 1 ? 0 : commas + 1 };
    } else if (kind === 'comma' && depth === 1) commas += 1;
  }
  return { close: list.length, count: commas + 1 };
}

function usesOf(line: string): Use[] {
  const list = tokens(line);
  const bound = new Set<string>();
  const uses: Use[] = [];
  // One entry per open bracket: whether it holds arguments (a term place).
  const frames: boolean[] = [];
  let argumentOpen = -1;
  list.forEach((token, at) => {
    if (token.kind === 'open') {
      frames.push(at === argumentOpen);
      return;
    }
    if (token.kind === 'close') {
      frames.pop();
      return;
    }
    if (token.kind === 'quantifier') {
      const next = list[at + 1];
      if (next?.kind === 'name') bound.add(next.text);
      return;
    }
    if (token.kind !== 'name' || list[at - 1]?.kind === 'quantifier') return;
    const inTerm = frames.includes(true) || list[at - 1]?.kind === 'equals';
    if (list[at + 1]?.kind === 'open') {
      const { close, count } = argumentsAt(list, at + 1);
      argumentOpen = at + 1;
      const term = inTerm || list[close + 1]?.kind === 'equals';
      uses.push({ name: token.text, role: term ? 'function' : 'predicate', arity: count });
      return;
    }
    if (bound.has(token.text)) return;
    if (inTerm || list[at + 1]?.kind === 'equals') uses.push({ name: token.text, role: 'constant', arity: 0 });
    else if (!TRUTH_WORDS.has(token.text)) uses.push({ name: token.text, role: 'predicate', arity: 0 });
  });
  return uses;
}

// The declared symbols with those the draft uses and the list lacks added
// after them (a name keeps its first declaration), blank rows dropped; at
// most 16 symbols. A draft that adds nothing leaves the list as it is.
export function readDeclarations(text: string, existing: readonly SymbolDraft[]): SymbolDraft[] {
  const kept = existing.filter((symbol) => symbol.name.trim() !== '');
  const names = new Set(kept.map((symbol) => symbol.name.trim()));
  const result = [...kept];
  for (const use of text.split('\n').flatMap(usesOf)) {
    if (names.has(use.name) || result.length >= MAX_SYMBOLS) continue;
    names.add(use.name);
    result.push({ id: newUuid(), name: use.name, role: use.role, arity: String(use.arity) });
  }
  return result.length > kept.length ? result : [...existing];
}
