// The sentences of a block's text as the voice reads them: spans into the
// marked-up source (never inside `$…$` or `**…**`), and the words spoken for
// each, in Portuguese, the voiced edition's language.

const ASCII_PUNCTUATION = /[!-/:-@[-`{-~]/;
const SENTENCE_END = '.!?…';
// What may close a sentence after its full stop: quotes, brackets, italics.
const CLOSING = '.!?…»”"\')*';
// What may open the next sentence.
const OPENING = /[\p{Lu}\d$*«“"(—–]/u;

/**
 * The sentences of a text, as [start, end) spans of its source, without the
 * blanks between them.
 * @param {string} text
 * @returns {[number, number][]}
 */
export function sentence_spans(text) {
  const spans = [];
  const skipBlanks = (at) => {
    while (at < text.length && /\s/.test(text[at])) at += 1;
    return at;
  };
  let start = skipBlanks(0);
  let math = false;
  let bold = false;
  for (let at = start; at < text.length; at += 1) {
    const c = text[at];
    if (c === '\\' && at + 1 < text.length && ASCII_PUNCTUATION.test(text[at + 1])) {
      at += 1;
      continue;
    }
    if (c === '$') {
      math = !math;
      continue;
    }
    if (math) continue;
    if (c === '*' && text[at + 1] === '*') {
      bold = !bold;
      at += 1;
      continue;
    }
    if (bold || !SENTENCE_END.includes(c)) continue;
    let end = at + 1;
    // A closing "**" would reopen bold: a sentence never ends inside it.
    while (end < text.length && CLOSING.includes(text[end]) && !(text[end] === '*' && text[end + 1] === '*')) end += 1;
    if (end >= text.length || !/\s/.test(text[end])) continue;
    const next = skipBlanks(end);
    if (next >= text.length || !OPENING.test(text[next])) continue;
    spans.push([start, end]);
    start = next;
    at = next - 1;
  }
  let end = text.length;
  while (end > start && /\s/.test(text[end - 1])) end -= 1;
  if (end > start) spans.push([start, end]);
  return spans;
}

/**
 * The plain form of marked-up text: escaped `*` and `$` stay, other `*` go,
 * `$…$` gives its inside, blanks run together and the ends are trimmed.
 * @param {string} text
 * @param {(math: string) => string} [math] what a formula's inside becomes
 * @returns {string}
 */
export function plain_text(text, math = (inside) => inside) {
  let out = '';
  let formula = null;
  for (let at = 0; at < text.length; at += 1) {
    const c = text[at];
    if (c === '\\' && at + 1 < text.length && ASCII_PUNCTUATION.test(text[at + 1])) {
      if (formula !== null) formula += c + text[at + 1];
      else out += text[at + 1];
      at += 1;
    } else if (c === '$') {
      if (formula === null) formula = '';
      else {
        out += math(formula);
        formula = null;
      }
    } else if (formula !== null) formula += c;
    else if (c !== '*') out += c;
  }
  if (formula !== null) out += math(formula);
  return out.replace(/\s+/g, ' ').trim();
}

// A formula as words the synthesiser reads well enough.
export function spoken_math(latex) {
  return latex
    .replace(/\\frac\{([^{}]*)\}\{([^{}]*)\}/g, ' $1 sobre $2 ')
    .replace(/\\(cdot|times)/g, ' vezes ')
    .replace(/\\div/g, ' a dividir por ')
    .replace(/\^\{?2\}?/g, ' ao quadrado ')
    .replace(/\^\{?3\}?/g, ' ao cubo ')
    .replace(/\^/g, ' elevado a ')
    .replace(/\\[a-zA-Z]+/g, ' ')
    .replace(/\\./g, ' ')
    .replace(/[{}_]/g, ' ');
}

/**
 * What the voice says for a span of a text.
 * @param {string} text
 * @param {[number, number]} span
 * @returns {string}
 */
export function spoken_sentence(text, [start, end]) {
  return plain_text(text.slice(start, end), spoken_math)
    // Literal stars and backslashes are not read out.
    .replace(/[*\\]/g, ' ')
    .replace(/\s+/g, ' ')
    .replace(/ ([.,;:!?…])/g, '$1')
    .trim();
}
