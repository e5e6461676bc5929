// The service writes a sequence's LaTeX with every sum in brackets and every
// power's base in brackets, so that the text reads back one way. On screen
// the brackets that change nothing are left out: around a whole side, around
// a sum that is itself a term of a sum, and around a lone letter or number
// ("\left(m\right)^{2}" is m²). A sum added to a negative ("+-") is a
// subtraction.

const OPEN = '\\left(';
const CLOSE = '\\right)';

// Where a bracketed sum stands as a whole side, a term of a sum, or the
// content of a group, so its brackets can go.
const FREE_BEFORE = ['', '{', '=', OPEN, ',\\;', '\\\\', '+'];
const FREE_AFTER = ['', '}', '+', '-', CLOSE, ',\\;', '\\\\', '\\quad', '\\end{', '&'];
const LONE = /^(?:[A-Za-z]|\d+(?:\.\d+)?)$/;

// The index of the `\right)` that closes the `\left(` at `open`, or -1.
function closingAt(latex: string, open: number): number {
  let depth = 0;
  for (let at = open; at < latex.length; at += 1) {
    if (latex.startsWith(OPEN, at)) {
      depth += 1;
      at += OPEN.length - 1;
    } else if (latex.startsWith(CLOSE, at)) {
      depth -= 1;
      if (depth === 0) return at;
      at += CLOSE.length - 1;
    }
  }
  return -1;
}

const endsWithAny = (text: string, ends: readonly string[]) => ends.some((end) => (end === '' ? text.trimEnd() === '' : text.trimEnd().endsWith(end)));
const startsWithAny = (text: string, starts: readonly string[]) => starts.some((start) => (start === '' ? text.trim() === '' : text.trimStart().startsWith(start)));

function dropOnePair(latex: string): string | null {
  for (let open = latex.indexOf(OPEN); open >= 0; open = latex.indexOf(OPEN, open + 1)) {
    const close = closingAt(latex, open);
    if (close < 0) return null;
    const inner = latex.slice(open + OPEN.length, close);
    const before = latex.slice(0, open);
    const after = latex.slice(close + CLOSE.length);
    const lone = LONE.test(inner.trim());
    // A minus or a factor before brackets takes the whole sum inside: only
    // a lone letter or number may lose them there.
    if (lone || (endsWithAny(before, FREE_BEFORE) && startsWithAny(after, FREE_AFTER))) return `${before}${inner}${after}`;
  }
  return null;
}

export function shownSequenceLatex(latex: string): string {
  let shown = latex.replace(/\+\s*-/g, '-');
  for (let next = dropOnePair(shown); next !== null; next = dropOnePair(shown)) shown = next;
  return shown;
}
