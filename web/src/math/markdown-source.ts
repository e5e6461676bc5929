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

interface Failed {
  from: number;
  limit: number;
}

// The searches of one run of prose. A search that found nothing before its
// limit is remembered, so a later opener in the same stretch does not scan it
// again, and backtick runs are indexed once: an answer full of unmatched
// openers stays linear.
class ProseText {
  private lastParagraph = { from: -1, end: -1 };
  private failed = new Map<string, Failed>();

  constructor(readonly text: string) {}

  paragraphEnd(from: number): number {
    const last = this.lastParagraph;
    if (from >= last.from && from <= last.end) return last.end;
    PARAGRAPH_END.lastIndex = from;
    const match = PARAGRAPH_END.exec(this.text);
    const end = match ? match.index : this.text.length;
    this.lastParagraph = { from, end };
    return end;
  }

  private knownToFail(key: string, from: number, limit: number): boolean {
    const failed = this.failed.get(key);
    return failed !== undefined && failed.limit === limit && from >= failed.from;
  }

  private fail(key: string, from: number, limit: number): -1 {
    this.failed.set(key, { from, limit });
    return -1;
  }

  // The position of the backslash of the first "\<close>" at or after `from`
  // and before `limit` that is not itself escaped, or -1.
  closing(close: string, from: number, limit: number): number {
    if (this.knownToFail(close, from, limit)) return -1;
    const { text } = this;
    for (let at = text.indexOf(`\\${close}`, from); at >= 0 && at < limit; at = text.indexOf(`\\${close}`, at + 1)) {
      let start = at;
      while (start > from && text[start - 1] === '\\') start -= 1;
      if ((at - start) % 2 === 0) return at;
    }
    return this.fail(close, from, limit);
  }

  // The end of the first run of exactly `length` backticks at or after
  // `from` and before `limit`, or -1.
  backtickClose(length: number, from: number, limit: number): number {
    const starts = this.backtickRuns().get(length);
    if (!starts) return -1;
    let low = 0;
    let high = starts.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (starts[middle] < from) low = middle + 1;
      else high = middle;
    }
    return low < starts.length && starts[low] < limit ? starts[low] + length : -1;
  }

  private runs: Map<number, number[]> | null = null;

  // Where each run of backticks starts, by its length, in order.
  private backtickRuns(): Map<number, number[]> {
    if (this.runs) return this.runs;
    const runs = new Map<number, number[]>();
    const { text } = this;
    for (let at = text.indexOf('`'); at >= 0; at = text.indexOf('`', at)) {
      const runStart = at;
      while (text[at] === '`') at += 1;
      const length = at - runStart;
      const starts = runs.get(length);
      if (starts) starts.push(runStart);
      else runs.set(length, [runStart]);
    }
    this.runs = runs;
    return runs;
  }
}

// The rewritten text, kept in parts; what it holds of its last line is
// tracked so a display can take that line apart.
class Output {
  private parts: string[] = [];
  line = '';

  push(chunk: string): void {
    if (chunk === '') return;
    this.parts.push(chunk);
    const lineBreak = chunk.lastIndexOf('\n');
    this.line = lineBreak < 0 ? this.line + chunk : chunk.slice(lineBreak + 1);
  }

  // Removes the last `count` characters, all of them on the last line.
  dropFromLine(count: number): void {
    this.line = this.line.slice(0, this.line.length - count);
    let left = count;
    while (left > 0) {
      const last = this.parts.pop()!;
      if (last.length > left) this.parts.push(last.slice(0, last.length - left));
      left -= Math.min(left, last.length);
    }
  }

  toString(): string {
    return this.parts.join('');
  }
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

const SPECIAL = /[`\\]/g;

function rewriteProse(text: string): string {
  const prose = new ProseText(text);
  const out = new Output();
  let i = 0;
  while (i < text.length) {
    SPECIAL.lastIndex = i;
    const special = SPECIAL.exec(text);
    if (!special) {
      out.push(text.slice(i));
      break;
    }
    out.push(text.slice(i, special.index));
    i = special.index;

    if (text[i] === '`') {
      let runEnd = i;
      while (text[runEnd] === '`') runEnd += 1;
      const end = prose.backtickClose(runEnd - i, runEnd, prose.paragraphEnd(i));
      const through = end < 0 ? runEnd : end;
      out.push(text.slice(i, through));
      i = through;
      continue;
    }

    let next = i;
    while (text[next] === '\\') next += 1;
    if ((next - i) % 2 === 0 || next >= text.length) {
      out.push(text.slice(i, next));
      i = next;
      continue;
    }
    // An odd run: its last backslash acts on the character after it.
    const open = next - 1;
    out.push(text.slice(i, open));
    const kind = text[next];
    const end =
      kind === '(' ? rewriteInline(prose, open, out) : kind === '[' ? rewriteDisplay(prose, open, out) : -1;
    if (end >= 0) {
      i = end;
      continue;
    }
    out.push(text.slice(open, next + 1));
    i = next + 1;
  }
  return out.toString();
}

// "\(…\)" on one line becomes "$…$". Answers where the text goes on, or -1.
function rewriteInline(prose: ProseText, open: number, out: Output): number {
  const { text } = prose;
  const lineEnd = text.indexOf('\n', open);
  const close = prose.closing(')', open + 2, lineEnd < 0 ? text.length : lineEnd);
  if (close < 0) return -1;
  const latex = text.slice(open + 2, close);
  if (latex.trim() === '') return -1;
  out.push(inlineDollars(latex));
  return close + 2;
}

// "\[…\]" becomes a "$$" block on lines of its own, splitting the paragraph
// around it; inside a table row, where a block cannot stand, it stays in the
// line as an inline formula. Answers where the text goes on, or -1.
function rewriteDisplay(prose: ProseText, open: number, out: Output): number {
  const { text } = prose;
  const close = prose.closing(']', open + 2, prose.paragraphEnd(open));
  if (close < 0) return -1;
  let latex = text.slice(open + 2, close);
  if (latex.trim() === '') return -1;
  const end = close + 2;

  const before = out.line;
  const restEnd = text.indexOf('\n', end);
  const after = text.slice(end, restEnd < 0 ? text.length : restEnd);
  if (!latex.includes('\n') && (before.includes('|') || after.includes('|'))) {
    out.push(inlineDollars(latex));
    return end;
  }

  const prefix = linePrefix(before);
  const fence = '$'.repeat(Math.max(2, longestRun(latex, '$') + 1));
  if (before.slice(prefix.raw.length).trim() === '') {
    // The delimiter opens its line: the fence takes its place after the
    // line's markers.
    out.dropFromLine(before.length - prefix.raw.length);
    out.push(fence);
  } else {
    out.dropFromLine(before.length - before.replace(/[ \t]+$/, '').length);
    out.push('\n' + prefix.continuation + fence);
  }

  // The formula's own lines keep the prefixes they were written with; its
  // first and last lines are moved off the delimiters' lines when they hold
  // anything.
  const firstBreak = latex.indexOf('\n');
  if (firstBreak >= 0 && latex.slice(0, firstBreak).trim() === '') latex = latex.slice(firstBreak);
  else latex = '\n' + prefix.continuation + latex.replace(/^[ \t]+/, '');
  latex = latex.replace(/\n[ \t>]*$/, '');
  out.push(latex + '\n' + prefix.continuation + fence);

  const trailing = /^[ \t]*/.exec(after)![0].length;
  if (after.trim() !== '') out.push('\n' + prefix.continuation);
  return end + trailing;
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
