// Kelvra's written turns: text with formulas between single or double
// dollar signs, and three marks of her own: \hl{…} lights a part, \errada{…}
// marks a wrong part and \blank is a slot to fill. The text comes from the
// service, so the marks are read here and drawn by the page; only the
// formulas themselves go to the typesetter.

export type Mark = 'hl' | 'errada';

export type TutorPiece =
  | { kind: 'text'; text: string }
  | { kind: 'math'; latex: string; display: boolean }
  | { kind: 'mark'; mark: Mark; pieces: TutorPiece[] }
  | { kind: 'blank' };

const MARK_OPENING = /\\(hl|errada)\{|\\blank(?![A-Za-z])/;

// The end of the group opened just before `from` (the index after its
// closing brace), or -1 when it does not close.
function groupEnd(text: string, from: number): number {
  let depth = 1;
  for (let at = from; at < text.length; at += 1) {
    const ch = text[at];
    if (ch === '\\') at += 1;
    else if (ch === '{') depth += 1;
    else if (ch === '}' && --depth === 0) return at + 1;
  }
  return -1;
}

// Splits at the marks of the top level; `plain` reads what lies between.
function splitMarks(text: string, plain: (part: string) => TutorPiece[], inner: (part: string) => TutorPiece[]): TutorPiece[] | null {
  const pieces: TutorPiece[] = [];
  let last = 0;
  const opening = new RegExp(MARK_OPENING.source, 'g');
  for (let match = opening.exec(text); match !== null; match = opening.exec(text)) {
    const start = match.index;
    pieces.push(...plain(text.slice(last, start)));
    if (match[1] === undefined) {
      pieces.push({ kind: 'blank' });
      last = start + match[0].length;
    } else {
      const end = groupEnd(text, start + match[0].length);
      if (end < 0) return null;
      pieces.push({ kind: 'mark', mark: match[1] as Mark, pieces: inner(text.slice(start + match[0].length, end - 1)) });
      last = end;
    }
    opening.lastIndex = last;
  }
  pieces.push(...plain(text.slice(last)));
  return pieces;
}

// True when every mark of the formula stands outside any group of its own.
function marksAtTopLevel(latex: string): boolean {
  let depth = 0;
  for (let at = 0; at < latex.length; at += 1) {
    const ch = latex[at];
    if (ch === '\\') {
      const rest = latex.slice(at);
      if (depth > 0 && /^\\(hl\{|errada\{|blank(?![A-Za-z]))/.test(rest)) return false;
      at += 1;
    } else if (ch === '{') depth += 1;
    else if (ch === '}') depth = Math.max(0, depth - 1);
  }
  return true;
}

// The formula with its marks taken out, for a mark inside a structure of
// the formula (a fraction's part), which cannot be drawn apart from it.
const unmarked = (latex: string) => latex.replace(/\\(hl|errada)\{/g, '{').replace(/\\blank(?![A-Za-z])/g, '\\square ');

function readFormula(latex: string, display: boolean): TutorPiece[] {
  const math = (part: string): TutorPiece[] => (part.trim() === '' ? [] : [{ kind: 'math', latex: part, display }]);
  if (!marksAtTopLevel(latex)) return math(unmarked(latex));
  return splitMarks(latex, math, (inner) => readFormula(inner, display)) ?? math(unmarked(latex));
}

// The pieces of a turn's text, in order. A dollar sign after a backslash is
// a dollar sign; a formula or a mark left open is text.
export function readTutorText(text: string): TutorPiece[] {
  const pieces: TutorPiece[] = [];
  const markAt = new RegExp(MARK_OPENING.source, 'y');
  let prose = '';
  let at = 0;
  const flush = () => {
    if (prose !== '') pieces.push({ kind: 'text', text: prose });
    prose = '';
  };
  while (at < text.length) {
    if (text.startsWith('\\$', at)) {
      prose += '$';
      at += 2;
      continue;
    }
    markAt.lastIndex = at;
    const mark = markAt.exec(text);
    if (mark !== null) {
      const end = mark[1] === undefined ? at + mark[0].length : groupEnd(text, at + mark[0].length);
      if (end >= 0) {
        flush();
        if (mark[1] === undefined) pieces.push({ kind: 'blank' });
        else pieces.push({ kind: 'mark', mark: mark[1] as Mark, pieces: readTutorText(text.slice(at + mark[0].length, end - 1)) });
        at = end;
        continue;
      }
    }
    if (text[at] !== '$') {
      prose += text[at];
      at += 1;
      continue;
    }
    const display = text.startsWith('$$', at);
    const fence = display ? '$$' : '$';
    let close = at + fence.length;
    while (close < text.length && !(text.startsWith(fence, close) && text[close - 1] !== '\\')) close += 1;
    if (close >= text.length) {
      prose += text.slice(at);
      break;
    }
    flush();
    pieces.push(...readFormula(text.slice(at + fence.length, close), display));
    at = close + fence.length;
  }
  flush();
  return pieces;
}
