// The tutor's Markdown before and around parsing: LaTeX's own delimiters
// "\(…\)" and "\[…\]" rewritten into the dollar forms the Markdown parser
// reads, and the rules for which addresses an answer may link to.
//
// The rewrite works on the source text because the parser would otherwise
// read "\(" and "\[" as escaped punctuation and run emphasis through the
// formula. Code spans and fenced code blocks are copied untouched.

// A formula longer than this is shown as its source in a code element:
// typesetting it would hold the page for too long.
export const MAX_MATH_CHARACTERS = 8192;

function longestRun(text: string, ch: string): number {
  let longest = 0;
  let current = 0;
  for (const c of text) {
    current = c === ch ? current + 1 : 0;
    if (current > longest) longest = current;
  }
  return longest;
}

// ---- Container prefixes ----------------------------------------------------

// The block quote markers and list markers that open a line; a formula moved
// onto lines of its own repeats them so it stays inside the same quote or
// list item.
const CONTAINER_PART = /^(?:[ \t]*>[ \t]?|[ \t]*(?:[-+*]|\d{1,9}[.)])(?:[ \t]+|$))/;

interface LinePrefix {
  // The prefix as written on its line.
  raw: string;
  // The same prefix for a following line of the same containers: list
  // markers become the spaces they take up.
  continuation: string;
}

function linePrefix(line: string): LinePrefix {
  let raw = '';
  let continuation = '';
  let rest = line;
  for (;;) {
    const match = CONTAINER_PART.exec(rest);
    if (!match || match[0] === '') break;
    const part = match[0];
    raw += part;
    continuation += part.includes('>') ? part : part.replace(/[^\t]/g, ' ');
    rest = rest.slice(part.length);
  }
  const indent = /^[ \t]*/.exec(rest)![0];
  return { raw: raw + indent, continuation: continuation + indent };
}

// ---- Fenced code blocks ----------------------------------------------------

const FENCE_OPEN = /^(?:[ \t]*>[ \t]?|[ \t]*(?:[-+*]|\d{1,9}[.)])[ \t]+)*[ \t]*(`{3,}|~{3,})(.*)$/;

interface Block {
  text: string;
  code: boolean;
}

function isFenceClose(line: string, fence: string): boolean {
  const match = /^(?:[ \t]*>[ \t]?)*[ \t]*(`{3,}|~{3,})[ \t]*$/.exec(line);
  return match !== null && match[1][0] === fence[0] && match[1].length >= fence.length;
}

// The text cut into runs of lines outside and inside fenced code blocks; an
// unclosed fence runs to the end of the text.
function splitFences(text: string): Block[] {
  const lines = text.match(/[^\n]*\n|[^\n]+$/g) ?? [];
  const blocks: Block[] = [];
  let current: Block = { text: '', code: false };
  let fence: string | null = null;
  const push = (code: boolean) => {
    if (current.text !== '') blocks.push(current);
    current = { text: '', code };
  };
  for (const line of lines) {
    const bare = line.replace(/\r?\n$/, '');
    if (fence === null) {
      const open = FENCE_OPEN.exec(bare);
      if (open && !(open[1][0] === '`' && open[2].includes('`'))) {
        fence = open[1];
        push(true);
      }
      current.text += line;
    } else {
      current.text += line;
      if (isFenceClose(bare, fence)) {
        fence = null;
        push(false);
      }
    }
  }
  push(false);
  return blocks;
}

// ---- Prose -------------------------------------------------------------------

// A line holding nothing but spaces and quote markers ends a paragraph:
// neither a code span nor a formula continues past it.
const PARAGRAPH_END = /\n[ \t>]*(?:\r?\n|$)/g;

function paragraphEnd(text: string, from: number): number {
  PARAGRAPH_END.lastIndex = from;
  const match = PARAGRAPH_END.exec(text);
  return match ? match.index : text.length;
}

// The position of the backslash of the first "\<close>" at or after `from`
// and before `limit` that is not itself escaped, or -1.
function findClosing(text: string, close: string, from: number, limit: number): number {
  for (let at = text.indexOf(`\\${close}`, from); at >= 0 && at < limit; at = text.indexOf(`\\${close}`, at + 1)) {
    let start = at;
    while (start > from && text[start - 1] === '\\') start -= 1;
    if ((at - start) % 2 === 0) return at;
  }
  return -1;
}

function inlineDollars(latex: string): string {
  // Two dollars alone in a paragraph read as a display, so an inline formula
  // that needs a longer fence than one dollar takes three or more.
  const needed = longestRun(latex, '$') + 1;
  const fence = '$'.repeat(needed === 2 ? 3 : needed);
  // The parser strips one space on each side, as in a code span; the spaces
  // keep a "$" at the edge of the formula from joining the fence.
  const pad = latex.startsWith('$') || latex.endsWith('$') ? ' ' : '';
  return `${fence}${pad}${latex}${pad}${fence}`;
}

function rewriteProse(text: string): string {
  let out = '';
  let i = 0;
  while (i < text.length) {
    const ch = text[i];
    if (ch === '`') {
      let runEnd = i;
      while (text[runEnd] === '`') runEnd += 1;
      const length = runEnd - i;
      const limit = paragraphEnd(text, i);
      let end = -1;
      for (let at = text.indexOf('`', runEnd); at >= 0 && at < limit; ) {
        let close = at;
        while (text[close] === '`') close += 1;
        if (close - at === length) {
          end = close;
          break;
        }
        at = text.indexOf('`', close);
      }
      if (end < 0) {
        out += text.slice(i, runEnd);
        i = runEnd;
      } else {
        out += text.slice(i, end);
        i = end;
      }
      continue;
    }
    if (ch !== '\\') {
      out += ch;
      i += 1;
      continue;
    }
    let next = i;
    while (text[next] === '\\') next += 1;
    const escapes = next - i;
    if (escapes % 2 === 0 || next >= text.length) {
      out += text.slice(i, next);
      i = next;
      continue;
    }
    // An odd run: its last backslash acts on the character after it.
    out += text.slice(i, next - 1);
    const open = next - 1;
    const kind = text[next];
    if (kind === '(' || kind === '[') {
      const done = kind === '(' ? rewriteInline(text, open, out) : rewriteDisplay(text, open, out);
      if (done) {
        out = done.out;
        i = done.end;
        continue;
      }
    }
    out += text.slice(open, next + 1);
    i = next + 1;
  }
  return out;
}

interface Rewritten {
  out: string;
  end: number;
}

// "\(…\)" on one line becomes "$…$".
function rewriteInline(text: string, open: number, out: string): Rewritten | null {
  const lineEnd = text.indexOf('\n', open);
  const close = findClosing(text, ')', open + 2, lineEnd < 0 ? text.length : lineEnd);
  if (close < 0) return null;
  const latex = text.slice(open + 2, close);
  if (latex.trim() === '') return null;
  return { out: out + inlineDollars(latex), end: close + 2 };
}

// "\[…\]" becomes a "$$" block on lines of its own, splitting the paragraph
// around it; inside a table row, where a block cannot stand, it stays in the
// line as an inline formula.
function rewriteDisplay(text: string, open: number, out: string): Rewritten | null {
  const close = findClosing(text, ']', open + 2, paragraphEnd(text, open));
  if (close < 0) return null;
  let latex = text.slice(open + 2, close);
  if (latex.trim() === '') return null;
  const end = close + 2;

  const lineStart = out.lastIndexOf('\n') + 1;
  const before = out.slice(lineStart);
  const restEnd = text.indexOf('\n', end);
  const after = text.slice(end, restEnd < 0 ? text.length : restEnd);
  if (!latex.includes('\n') && (before + after).includes('|')) {
    return { out: out + inlineDollars(latex), end };
  }

  const prefix = linePrefix(before);
  const fence = '$'.repeat(Math.max(2, longestRun(latex, '$') + 1));
  let result: string;
  if (before.slice(prefix.raw.length).trim() === '') {
    result = out.slice(0, lineStart) + prefix.raw + fence;
  } else {
    result = out.replace(/[ \t]+$/, '') + '\n' + prefix.continuation + fence;
  }

  // The formula's own lines keep the prefixes they were written with; its
  // first and last lines are moved off the delimiters' lines when they hold
  // anything.
  const firstBreak = latex.indexOf('\n');
  if (firstBreak >= 0 && latex.slice(0, firstBreak).trim() === '') latex = latex.slice(firstBreak);
  else latex = '\n' + prefix.continuation + latex.replace(/^[ \t]+/, '');
  latex = latex.replace(/\n[ \t>]*$/, '');
  result += latex + '\n' + prefix.continuation + fence;

  const trailing = /^[ \t]*/.exec(after)![0].length;
  if (after.trim() !== '') result += '\n' + prefix.continuation;
  return { out: result, end: end + trailing };
}

// The source with "\(…\)" as inline and "\[…\]" as display mathematics.
export function rewriteBracketMath(text: string): string {
  if (!text.includes('\\(') && !text.includes('\\[')) return text;
  return splitFences(text)
    .map((block) => (block.code ? block.text : rewriteProse(block.text)))
    .join('');
}

// ---- Addresses -----------------------------------------------------------------

// An http or https address without a user name or password, in the form the
// browser reads it, or null for any other address.
export function webAddress(url: string): string | null {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return null;
  }
  if (parsed.protocol !== 'http:' && parsed.protocol !== 'https:') return null;
  if (parsed.username !== '' || parsed.password !== '') return null;
  return parsed.href;
}

// A link keeps an in-page anchor or a web address; anything else is dropped.
export function linkAddress(url: string): string | null {
  if (url.startsWith('#')) return url;
  return webAddress(url);
}
